/*
 * Keeps runs in leaves and steers to them by the length and run count that inner nodes cache for
 * each child. Lookups walk down from root_, by text offset in find and grow_at, by run number in
 * locate, which the position-based reads and edits start from. An edit changes one leaf, then
 * add_up carries the difference up the parent links into total_ and count_; grow_at does this on
 * its way down instead. Splits and merges only shift entries between neighbours. So insert must
 * split before it calls add_up, and erase must call add_up before any node is unlinked.
 */
#include "gui-toolkit/controls/logical-controls/StyleRunTree.h"

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "platform/core/Exception.h"

namespace orvo {

namespace {
constexpr int leaf_cap = StyleRunTree::leaf_capacity;
constexpr int fanout = StyleRunTree::fanout;
// With 64 runs per leaf and 32 children per inner node, these four limits come to 16, 8, 48 and
// 24.
constexpr int small_leaf = leaf_cap / 4;      // below this a leaf merges with a neighbour when both fit
constexpr int sparse_inner = fanout / 4;      // below this an inner node merges with a sibling
constexpr int built_leaf = leaf_cap * 3 / 4;  // fills of a sequence built whole: room left for splits
constexpr int built_inner = fanout * 3 / 4;
}  // namespace

// There is no virtual destructor, so a node has to be cast to Leaf or Inner, as is_leaf tells,
// before it is deleted. A null parent marks the root, and the upward walks stop there.
struct StyleRunTree::Node {
  Inner* parent = nullptr;
  bool is_leaf;
  explicit Node(bool leaf) : is_leaf(leaf) {}
};

struct StyleRunTree::Leaf : Node {
  int n = 0;
  int lengths[leaf_cap];
  Ref<TextStyle> styles[leaf_cap];

  Leaf() : Node(true) {}
  std::int64_t total() const {
    std::int64_t t = 0;
    for (int i = 0; i < n; ++i) t += lengths[i];
    return t;
  }
  // A free slot at `at`, the runs from there on moved one up.
  void open(int at) {
    // Runs from the top down so that no run is overwritten before it has moved. The caller makes
    // sure that n is below leaf_cap.
    for (int i = n; i > at; --i) {
      lengths[i] = lengths[i - 1];
      styles[i] = std::move(styles[i - 1]);
    }
    ++n;
  }
  void close(int at) {
    for (int i = at; i + 1 < n; ++i) {
      lengths[i] = lengths[i + 1];
      styles[i] = std::move(styles[i + 1]);
    }
    // Clearing the vacated slot matters when the last run is closed: the loop then moves nothing,
    // and the leaf would go on holding the erased style.
    styles[--n] = nullptr;
  }
  // Moves the runs [from, n) to the end of `to`.
  void move_tail(int from, Leaf& to) {
    for (int i = from; i < n; ++i) {
      to.lengths[to.n] = lengths[i];
      to.styles[to.n++] = std::move(styles[i]);
    }
    n = from;
  }
};

// Entry i of sizes and counts describes the subtree kids[i]; entries from n on are stale and must
// not be read. A node holds fanout children only for the moment between place and split_inner, so
// at rest there is a free slot for the next place.
struct StyleRunTree::Inner : Node {
  int n = 0;
  std::int64_t sizes[fanout];
  std::size_t counts[fanout];
  Node* kids[fanout];

  Inner() : Node(false) {}
  int index_of(const Node* k) const {
    for (int i = 0; i < n; ++i)
      if (kids[i] == k) return i;
    return -1;
  }
  void place(int at, Node* kid, std::int64_t size, std::size_t count) {
    for (int i = n; i > at; --i) {
      kids[i] = kids[i - 1];
      sizes[i] = sizes[i - 1];
      counts[i] = counts[i - 1];
    }
    kids[at] = kid;
    sizes[at] = size;
    counts[at] = count;
    // Relinking here is what lets splits and merges move a child by placing it in its new node,
    // with no separate step for the parent.
    kid->parent = this;
    ++n;
  }
  // Only forgets the entry: the child is neither deleted nor are the sums further up changed, so
  // callers do both where needed.
  void take_out(int at) {
    for (int i = at; i + 1 < n; ++i) {
      kids[i] = kids[i + 1];
      sizes[i] = sizes[i + 1];
      counts[i] = counts[i + 1];
    }
    --n;
  }
};

StyleRunTree::StyleRunTree() = default;
StyleRunTree::~StyleRunTree() { clear(); }

// The source is left empty, so its destructor does not free the nodes that now belong to this
// tree.
StyleRunTree::StyleRunTree(StyleRunTree&& o) noexcept : root_(o.root_), count_(o.count_), total_(o.total_) {
  o.root_ = nullptr;
  o.count_ = 0;
  o.total_ = 0;
}

StyleRunTree& StyleRunTree::operator=(StyleRunTree&& o) noexcept {
  // Without this test a self-move would clear the tree and lose its runs. Otherwise clear runs
  // first, so the swaps hand the other tree an empty state.
  if (this != &o) {
    clear();
    std::swap(root_, o.root_);
    std::swap(count_, o.count_);
    std::swap(total_, o.total_);
  }
  return *this;
}

void StyleRunTree::clear() noexcept {
  struct Walk {
    static void free(Node* n) {
      if (n->is_leaf) {
        delete static_cast<Leaf*>(n);
        return;
      }
      auto* in = static_cast<Inner*>(n);
      for (int i = 0; i < in->n; ++i) free(in->kids[i]);
      delete in;
    }
  };
  if (root_) Walk::free(root_);
  root_ = nullptr;
  count_ = 0;
  total_ = 0;
}

// ---- Finding --------------------------------------------------------------------------------------------

// A child is entered when the first run of the next one begins after key; so runs of length 0 (and
// subtrees of total 0) before key are passed over, and the last run beginning at or before key is reached.
StyleRunTree::Run StyleRunTree::find(std::int64_t key) const {
  ORVO_ASSERT(count_ > 0, "styles.size > 0");
  const Node* nd = root_;
  std::int64_t start = 0;
  std::size_t pos = 0;
  while (!nd->is_leaf) {
    auto* in = static_cast<const Inner*>(nd);
    int k = 0;
    // The last child is never tested, so a key past the end lands in the last run, and a negative
    // key stays in the first. With lengths 3, 0, 4, key 2 gives the first run and key 3 the third,
    // since the empty run ends where the third begins.
    while (k < in->n - 1 && start + in->sizes[k] <= key) {
      start += in->sizes[k];
      pos += in->counts[k++];
    }
    nd = in->kids[k];
  }
  auto* l = static_cast<const Leaf*>(nd);
  int i = 0;
  while (i < l->n - 1 && start + l->lengths[i] <= key) start += l->lengths[i++];
  return {l->styles[i].get(), static_cast<int>(start), l->lengths[i], pos + i};
}

// Delta may be negative, but must not take the run's length below 0, which check counts as broken.
// The returned length already includes delta, while start is unaffected.
StyleRunTree::Run StyleRunTree::grow_at(std::int64_t key, int delta) {
  ORVO_ASSERT(count_ > 0, "styles.size > 0");
  Node* nd = root_;
  std::int64_t start = 0;
  std::size_t pos = 0;
  while (!nd->is_leaf) {
    auto* in = static_cast<Inner*>(nd);
    int k = 0;
    while (k < in->n - 1 && start + in->sizes[k] <= key) {
      start += in->sizes[k];
      pos += in->counts[k++];
    }
    // Changed only after the child is chosen, so delta cannot influence the path. The run count
    // stays the same, so counts need no update.
    in->sizes[k] += delta;
    nd = in->kids[k];
  }
  auto* l = static_cast<Leaf*>(nd);
  int i = 0;
  while (i < l->n - 1 && start + l->lengths[i] <= key) start += l->lengths[i++];
  l->lengths[i] += delta;
  total_ += delta;
  return {l->styles[i].get(), static_cast<int>(start), l->lengths[i], pos + i};
}

// The leaf and slot of the run at position; position = count gives the slot after the last run.
StyleRunTree::Place StyleRunTree::locate(std::size_t position) const {
  Node* nd = root_;
  std::int64_t start = 0;
  while (!nd->is_leaf) {
    auto* in = static_cast<Inner*>(nd);
    int k = 0;
    // A position on the border of two children goes to slot 0 of the later one. Since the last
    // child is taken untested, position = count ends in the last leaf with slot equal to its n.
    // The tree must have a root.
    while (k < in->n - 1 && position >= in->counts[k]) {
      position -= in->counts[k];
      start += in->sizes[k++];
    }
    nd = in->kids[k];
  }
  return {static_cast<Leaf*>(nd), static_cast<int>(position), start};
}

StyleRunTree::Run StyleRunTree::at(std::size_t position) const {
  ORVO_ASSERT(position < count_, "position < styles.size");
  Place p = locate(position);
  std::int64_t start = p.start;
  for (int i = 0; i < p.slot; ++i) start += p.leaf->lengths[i];
  return {p.leaf->styles[p.slot].get(), static_cast<int>(start), p.leaf->lengths[p.slot], position};
}

namespace {
// The node types are template parameters because they are private to StyleRunTree and a free
// function cannot name them. The walk climbs until a node has a later sibling, then goes down that
// sibling's first children; null means n was in the last leaf.
template <class Leaf, class Node, class Inner>
const Leaf* next_leaf(const Node* n) {
  while (n->parent) {
    const Inner* p = n->parent;
    const int i = p->index_of(n);
    if (i + 1 < p->n) {
      n = p->kids[i + 1];
      while (!n->is_leaf) n = static_cast<const Inner*>(n)->kids[0];
      return static_cast<const Leaf*>(n);
    }
    n = p;
  }
  return nullptr;
}
}  // namespace

void StyleRunTree::visit_from(std::size_t position, bool (*fn)(void*, const Run&), void* ctx) const {
  if (position >= count_) return;
  Place p = locate(position);
  std::int64_t start = p.start;
  for (int i = 0; i < p.slot; ++i) start += p.leaf->lengths[i];
  int slot = p.slot;
  // The leaf pointer is kept across the calls of fn, so fn must not insert or erase runs in this
  // tree. Only the first leaf starts at slot; later ones start at 0.
  for (const Leaf* l = p.leaf; l; l = next_leaf<Leaf, Node, Inner>(l), slot = 0) {
    for (int i = slot; i < l->n; ++i, ++position) {
      if (!fn(ctx, Run{l->styles[i].get(), static_cast<int>(start), l->lengths[i], position})) return;
      start += l->lengths[i];
    }
  }
}

// ---- Editing --------------------------------------------------------------------------------------------

void StyleRunTree::add_up(Node* from, std::int64_t length_delta, std::ptrdiff_t count_delta) noexcept {
  for (Node* n = from; n->parent; n = n->parent) {
    Inner* p = n->parent;
    const int k = p->index_of(n);
    p->sizes[k] += length_delta;
    p->counts[k] += count_delta;
  }
  total_ += length_delta;
  count_ += count_delta;
}

void StyleRunTree::add_length(std::size_t position, int delta) {
  ORVO_ASSERT(position < count_, "position < styles.size");
  Place p = locate(position);
  p.leaf->lengths[p.slot] += delta;
  add_up(p.leaf, delta, 0);
}

void StyleRunTree::set_style(std::size_t position, Ref<TextStyle> style) {
  ORVO_ASSERT(position < count_, "position < styles.size");
  Place p = locate(position);
  // Lengths are untouched, so no cached sum changes.
  p.leaf->styles[p.slot] = std::move(style);
}

void StyleRunTree::insert(std::size_t position, Ref<TextStyle> style, int length) {
  ORVO_ASSERT(position <= count_, "position <= styles.size");
  // The first run needs a leaf to go into, as locate starts from root_ without testing it.
  if (!root_) root_ = new Leaf();
  Place p = locate(position);
  Leaf* l = p.leaf;
  int slot = p.slot;
  if (l->n == leaf_cap) {
    Leaf* right = split_leaf(l);
    // A full leaf of 64 splits into 32 and 32: slot 40 becomes slot 8 on the right, while slot 32
    // stays as an append to the left leaf. Either way the leaf has room for open.
    if (slot > l->n) {
      slot -= l->n;
      l = right;
    }
  }
  l->open(slot);
  l->lengths[slot] = length;
  l->styles[slot] = std::move(style);
  add_up(l, length, 1);
}

// A full leaf gives its second half to a new leaf right after it; the totals above do not change.
StyleRunTree::Leaf* StyleRunTree::split_leaf(Leaf* leaf) {
  auto* right = new Leaf();
  const int half = leaf->n / 2;
  std::int64_t moved = 0;
  for (int i = half; i < leaf->n; ++i) moved += leaf->lengths[i];
  const std::size_t runs = static_cast<std::size_t>(leaf->n - half);
  leaf->move_tail(half, *right);
  place_after(leaf, right, moved, runs);
  return right;
}

// Puts added (holding size and runs taken from left) right after left under the same parent, a new root
// when left is the root.
void StyleRunTree::place_after(Node* left, Node* added, std::int64_t size, std::size_t runs) {
  Inner* p = left->parent;
  if (!p) {
    p = new Inner();
    // total_ and count_ still describe left and added together here, because insert calls add_up
    // only after the split. With a total of 100 and 40 moved, the subtraction below leaves left
    // with 60 and added gets 40.
    p->place(0, left, total_, count_);
    root_ = p;
  }
  const int k = p->index_of(left);
  p->sizes[k] -= size;
  p->counts[k] -= runs;
  p->place(k + 1, added, size, runs);
  if (p->n == fanout) split_inner(p);
}

// Called when a node has just reached 32 children; 16 move to a new right sibling. place_after may
// fill the parent in turn, so splits can climb to the root, where a new root with two children
// ends them.
void StyleRunTree::split_inner(Inner* p) {
  auto* q = new Inner();
  const int half = p->n / 2;
  std::int64_t moved = 0;
  std::size_t runs = 0;
  for (int i = half; i < p->n; ++i) {
    q->place(q->n, p->kids[i], p->sizes[i], p->counts[i]);
    moved += p->sizes[i];
    runs += p->counts[i];
  }
  p->n = half;
  place_after(p, q, moved, runs);
}

void StyleRunTree::erase(std::size_t position) {
  ORVO_ASSERT(position < count_, "position < styles.size");
  Place p = locate(position);
  Leaf* l = p.leaf;
  // Read before close, which shifts later runs into this slot.
  const int length = l->lengths[p.slot];
  l->close(p.slot);
  add_up(l, -length, -1);
  if (l->n > 0) {
    merge_leaf_if_small(l);
  } else if (l == root_) {
    delete l;
    root_ = nullptr;
  } else {
    remove_empty_leaf(l);
  }
}

// The leaf's sums above are already 0. Inner nodes left without children go too (the root keeps two
// children or is dropped, so an empty chain always ends below it).
void StyleRunTree::remove_empty_leaf(Leaf* leaf) {
  Inner* p = leaf->parent;
  p->take_out(p->index_of(leaf));
  delete leaf;
  while (p->n == 0 && p->parent) {
    Inner* g = p->parent;
    g->take_out(g->index_of(p));
    delete p;
    p = g;
  }
  // p is now the nearest ancestor that still has children, and losing one may have left it sparse.
  merge_inner_if_sparse(p);
  drop_single_child_roots();
}

void StyleRunTree::merge_leaf_if_small(Leaf* leaf) {
  if (!leaf->parent || leaf->n >= small_leaf) return;
  Inner* p = leaf->parent;
  const int k = p->index_of(leaf);
  // Prefers the right neighbour and takes the left one only for a last child. Only leaves under
  // the same parent are considered, so an only child stays as it is.
  const int s = k + 1 < p->n ? k + 1 : k - 1;
  if (s < 0) return;
  auto* sib = static_cast<Leaf*>(p->kids[s]);
  // A small leaf may therefore remain: 15 runs beside 50 would make 65, over the limit of 64.
  if (sib->n + leaf->n > leaf_cap) return;
  Leaf* left = s < k ? sib : leaf;
  Leaf* right = s < k ? leaf : sib;
  // Always appends the right leaf to the left one, whichever was small, to keep the runs in order.
  right->move_tail(0, *left);
  const int li = p->index_of(left), ri = p->index_of(right);
  // The sums are joined before take_out, which shifts the entries after ri down.
  p->sizes[li] += p->sizes[ri];
  p->counts[li] += p->counts[ri];
  p->take_out(ri);
  delete right;
  merge_inner_if_sparse(p);
  drop_single_child_roots();
}

void StyleRunTree::merge_inner_if_sparse(Inner* p) {
  while (p->parent && p->n < sparse_inner) {
    Inner* g = p->parent;
    const int k = g->index_of(p);
    const int s = k > 0 ? k - 1 : k + 1;
    if (s >= g->n) return;
    auto* sib = static_cast<Inner*>(g->kids[s]);
    // Stricter than the leaf test: a joined node must stay below 32 children, since one with 32
    // would have to be split.
    if (sib->n + p->n >= fanout) return;
    Inner* left = s < k ? sib : p;
    Inner* right = s < k ? p : sib;
    const int li = g->index_of(left), ri = g->index_of(right);
    for (int i = 0; i < right->n; ++i) left->place(left->n, right->kids[i], right->sizes[i], right->counts[i]);
    g->sizes[li] += g->sizes[ri];
    g->counts[li] += g->counts[ri];
    g->take_out(ri);
    delete right;
    // The parent has lost a child and may now be sparse itself, so the test repeats one level up.
    p = g;
  }
}

void StyleRunTree::drop_single_child_roots() noexcept {
  while (root_ && !root_->is_leaf && static_cast<Inner*>(root_)->n == 1) {
    auto* old = static_cast<Inner*>(root_);
    root_ = old->kids[0];
    // Upward walks recognise the root by its null parent; the old link would lead them into the
    // deleted node.
    root_->parent = nullptr;
    delete old;
  }
}

void StyleRunTree::assign(std::vector<std::pair<Ref<TextStyle>, int>> runs) {
  clear();
  const std::size_t n = runs.size();
  if (n == 0) return;
  std::vector<Node*> level;
  std::vector<std::int64_t> sizes;
  std::vector<std::size_t> counts;
  const std::size_t leaves = (n + built_leaf - 1) / built_leaf;
  for (std::size_t k = 0, at = 0; k < leaves; ++k) {
    // Spreads the runs evenly rather than leaving a short last leaf: 100 runs need 3 leaves,
    // ending at 33, 66 and 100.
    const std::size_t end = n * (k + 1) / leaves;
    auto* leaf = new Leaf();
    for (std::size_t i = at; i < end; ++i) {
      leaf->lengths[leaf->n] = runs[i].second;
      leaf->styles[leaf->n++] = std::move(runs[i].first);
    }
    level.push_back(leaf);
    sizes.push_back(leaf->total());
    counts.push_back(end - at);
    at = end;
  }
  // Each pass groups one level under new inner nodes until a single node, the root, remains. Even
  // shares give each group at least two children: 25 nodes become groups of 12 and 13.
  while (level.size() > 1) {
    const std::size_t m = level.size(), groups = (m + built_inner - 1) / built_inner;
    std::vector<Node*> up;
    std::vector<std::int64_t> up_sizes;
    std::vector<std::size_t> up_counts;
    for (std::size_t g = 0, at = 0; g < groups; ++g) {
      const std::size_t end = m * (g + 1) / groups;
      auto* in = new Inner();
      std::int64_t total = 0;
      std::size_t runs_below = 0;
      for (std::size_t k = at; k < end; ++k) {
        in->place(in->n, level[k], sizes[k], counts[k]);
        total += sizes[k];
        runs_below += counts[k];
      }
      up.push_back(in);
      up_sizes.push_back(total);
      up_counts.push_back(runs_below);
      at = end;
    }
    level.swap(up);
    sizes.swap(up_sizes);
    counts.swap(up_counts);
  }
  root_ = level.front();
  total_ = sizes.front();
  count_ = n;
}

// ---- Checks ---------------------------------------------------------------------------------------------

bool StyleRunTree::check() const {
  struct Sums {
    std::int64_t size = 0;
    std::size_t count = 0;
    bool ok = true;
  };
  struct Walk {
    static Sums sums(const Node* n, const Inner* parent, int depth, int& leaf_depth) {
      Sums s;
      if (n->parent != parent) return {0, 0, false};
      if (n->is_leaf) {
        auto* l = static_cast<const Leaf*>(n);
        if (l->n > leaf_cap || (parent && l->n < 1)) return {0, 0, false};
        for (int i = 0; i < l->n; ++i) {
          if (!l->styles[i] || l->lengths[i] < 0) return {0, 0, false};
          s.size += l->lengths[i];
        }
        s.count = static_cast<std::size_t>(l->n);
        // The first leaf reached sets the depth that the other leaves must match.
        if (leaf_depth < 0) leaf_depth = depth;
        s.ok = leaf_depth == depth;
        return s;
      }
      auto* in = static_cast<const Inner*>(n);
      // Here a full inner node is an error, as is a root with a single child; small leaves and
      // sparse inner nodes pass, because merging is not always possible.
      if (in->n < 1 || in->n >= fanout || (!parent && in->n < 2)) return {0, 0, false};
      for (int i = 0; i < in->n; ++i) {
        Sums k = sums(in->kids[i], in, depth + 1, leaf_depth);
        if (!k.ok || k.size != in->sizes[i] || k.count != in->counts[i]) return {0, 0, false};
        s.size += k.size;
        s.count += k.count;
      }
      return s;
    }
  };
  if (!root_) return count_ == 0 && total_ == 0;
  int leaf_depth = -1;
  Sums s = Walk::sums(root_, nullptr, 0, leaf_depth);
  return s.ok && s.size == total_ && s.count == count_ && (count_ > 0 || root_->is_leaf);
}

int StyleRunTree::height() const noexcept {
  int h = 0;
  // Following first children is enough, because all leaves lie at the same depth. A lone leaf has
  // height 1.
  for (const Node* n = root_; n && !n->is_leaf; n = static_cast<const Inner*>(n)->kids[0]) ++h;
  return root_ ? h + 1 : 0;
}

// Counts whole nodes however few slots are in use, and leaves out the style objects they refer to.
std::size_t StyleRunTree::memory_bytes() const noexcept {
  struct Walk {
    static std::size_t bytes(const Node* n) {
      if (n->is_leaf) return sizeof(Leaf);
      auto* in = static_cast<const Inner*>(n);
      std::size_t b = sizeof(Inner);
      for (int i = 0; i < in->n; ++i) b += bytes(in->kids[i]);
      return b;
    }
  };
  return root_ ? Walk::bytes(root_) : 0;
}

}  // namespace orvo
