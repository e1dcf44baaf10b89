/*
 * Stores text in gap-buffer chunks at the leaves of a balanced tree whose inner nodes record the
 * size of each child's subtree. Reads and edits first map a position to a chunk and its start,
 * through the cached finger or a walk from the root. An edit then changes the chunk and passes the
 * size difference up the parent links, with the root's total kept in size_. Overfull chunks and
 * nodes split upwards, while erasing merges small neighbours and lowers the root. Steps that free
 * or join chunks must drop the finger before the next lookup.
 */
#include "platform/core/Rope.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace orvo {

namespace {
constexpr int fanout = 32;                            // children of an inner node at most
// With a fanout of 32 this is 8. A node splits as soon as it reaches 32 children, so between edits
// it holds at most 31 and the last array slot only serves the moment before a split.
constexpr int sparse_inner = fanout / 4;              // below this an inner node merges with a sibling
constexpr std::uint32_t small_chunk = Rope::max_chunk / 4;  // below this a chunk merges with a neighbour
constexpr std::uint32_t min_capacity = 16;
}  // namespace

// There is no virtual destructor, so a node must be cast to Leaf or Inner according to is_leaf
// before it is deleted.
struct Rope::Node {
  Inner* parent = nullptr;
  bool is_leaf;
  // The node's index among its parent's children, kept by Inner::place and take_out, so that an edit
  // corrects the sizes on its way up without searching each level.
  std::uint8_t slot = 0;
  explicit Node(bool leaf) : is_leaf(leaf) {}
};

// A gap buffer: text = buf[0, gs) + buf[ge, cap).
struct Rope::Leaf : Node {
  std::unique_ptr<char16_t[]> buf;
  std::uint32_t cap = 0, gs = 0, ge = 0;

  Leaf() : Node(true) {}
  // The gap is the only unused part of the buffer. With cap 16, gs 5 and ge 12 the size is 9, and
  // character 6 lies behind the gap at buf[13].
  std::uint32_t size() const { return cap - (ge - gs); }
  char16_t at(std::uint32_t i) const { return i < gs ? buf[i] : buf[i + (ge - gs)]; }
  char16_t& at(std::uint32_t i) { return i < gs ? buf[i] : buf[i + (ge - gs)]; }

  // The text goes to the front and the whole gap behind it. The old buffer is freed before the
  // copy, so s must not point into this chunk.
  void set_content(const char16_t* s, std::uint32_t n, std::uint32_t capacity) {
    cap = std::max(capacity, n);
    buf.reset(new char16_t[cap]);
    if (n) std::memcpy(buf.get(), s, n * sizeof(char16_t));
    gs = n;
    ge = cap;
  }
  // Only the characters between the old and new gap positions move, so repeated edits at one place
  // are cheap. With gs 5 and ge 12, moving to 2 shifts buf[2, 5) to buf[9, 12) and leaves the gap
  // at [2, 9). Source and target can overlap when the gap is short, hence memmove.
  void move_gap(std::uint32_t pos) {
    if (pos < gs) std::memmove(buf.get() + ge - (gs - pos), buf.get() + pos, (gs - pos) * sizeof(char16_t));
    else if (pos > gs) std::memmove(buf.get() + gs, buf.get() + ge, (pos - gs) * sizeof(char16_t));
    ge = ge - gs + pos;
    gs = pos;
  }
  // Room for n more characters; the buffer grows geometrically up to a full chunk.
  void reserve_more(std::uint32_t n) {
    if (ge - gs >= n) return;
    const std::uint32_t need = size() + n;
    // A buffer of 16 holding 10 characters that must take 20 more needs 30 and grows to 32.
    // Doubling stops at max_chunk, and callers keep size() + n within that limit.
    const std::uint32_t grown = std::max({need, std::min(Rope::max_chunk, cap * 2), min_capacity});
    std::unique_ptr<char16_t[]> nb(new char16_t[grown]);
    const std::uint32_t tail = cap - ge;
    std::memcpy(nb.get(), buf.get(), gs * sizeof(char16_t));
    // The tail is set against the end of the new buffer, so the added room widens the gap and gs
    // stays valid.
    std::memcpy(nb.get() + grown - tail, buf.get() + ge, tail * sizeof(char16_t));
    buf = std::move(nb);
    ge = grown - tail;
    cap = grown;
  }
  void insert(std::uint32_t pos, const char16_t* s, std::uint32_t n) {
    reserve_more(n);
    move_gap(pos);
    if (n == 1) buf[gs] = *s;  // a typed key: no call to memcpy
    else std::memcpy(buf.get() + gs, s, n * sizeof(char16_t));
    gs += n;
  }
  // No character is shifted out: once the gap starts at pos, widening it swallows the n characters
  // behind it. The caller ensures pos + n <= size().
  void erase(std::uint32_t pos, std::uint32_t n) {
    move_gap(pos);
    ge += n;
  }
  void copy_out(std::uint32_t from, std::uint32_t n, char16_t* out) const {
    if (from < gs) {
      const std::uint32_t k = std::min(n, gs - from);
      std::memcpy(out, buf.get() + from, k * sizeof(char16_t));
      out += k;
      from += k;
      n -= k;
    }
    if (n) std::memcpy(out, buf.get() + from + (ge - gs), n * sizeof(char16_t));
  }
  // The range covers the whole buffer, gap included. Insertion uses it to detect text that its own
  // memory moves would disturb.
  bool owns(const char16_t* p) const { return buf && p >= buf.get() && p < buf.get() + cap; }
};

struct Rope::Inner : Node {
  int n = 0;
  std::size_t sizes[fanout];
  Node* kids[fanout];

  Inner() : Node(false) {}
  int index_of(const Node* k) const { return k->slot; }
  void renumber_from(int at) {
    for (int i = at; i < n; ++i) kids[i]->slot = static_cast<std::uint8_t>(i);
  }
  std::size_t total() const {
    std::size_t t = 0;
    for (int i = 0; i < n; ++i) t += sizes[i];
    return t;
  }
  // Needs n < fanout on entry. It also rewrites the child's parent and slot, so it serves to move
  // a child from another node. Sizes recorded above this node are left to the caller.
  void place(int at, Node* kid, std::size_t size) {
    std::memmove(kids + at + 1, kids + at, (n - at) * sizeof(Node*));
    std::memmove(sizes + at + 1, sizes + at, (n - at) * sizeof(std::size_t));
    kids[at] = kid;
    sizes[at] = size;
    kid->parent = this;
    ++n;
    renumber_from(at);
  }
  // Only unlinks the child; the caller still has to delete it and correct the sizes further up.
  void take_out(int at) {
    std::memmove(kids + at, kids + at + 1, (n - at - 1) * sizeof(Node*));
    std::memmove(sizes + at, sizes + at + 1, (n - at - 1) * sizeof(std::size_t));
    --n;
    renumber_from(at);
  }
};

// ---- Building -------------------------------------------------------------------------------------------

namespace {

// The node types are private to Rope, so assign passes them in as template arguments. The caller
// owns the returned root, whose parent is null.
template <class Leaf, class Inner, class Node>
Node* build_tree(std::u16string_view text, std::size_t pieces_hint = 0) {
  const std::size_t n = text.size();
  if (n <= Rope::max_chunk) {
    auto* leaf = new Leaf();
    leaf->set_content(text.data(), static_cast<std::uint32_t>(n),
                      std::max<std::uint32_t>(static_cast<std::uint32_t>(n), min_capacity));
    return leaf;
  }
  // Rounds up so that the average chunk stays within load_fill. For 4000 characters this gives 3
  // chunks, and the proportional ends 1333, 2666 and 4000 spread the remainder instead of leaving
  // a tiny last chunk.
  const std::size_t count = std::max(pieces_hint, (n + Rope::load_fill - 1) / Rope::load_fill);
  std::vector<Node*> level;
  std::vector<std::size_t> sizes;
  level.reserve(count);
  sizes.reserve(count);
  for (std::size_t k = 0, at = 0; k < count; ++k) {
    const std::size_t end = n * (k + 1) / count;
    auto* leaf = new Leaf();
    leaf->set_content(text.data() + at, static_cast<std::uint32_t>(end - at), Rope::max_chunk);
    level.push_back(leaf);
    sizes.push_back(end - at);
    at = end;
  }
  // Inner levels three quarters full, so that the first splits are far off.
  constexpr std::size_t group = fanout * 3 / 4;
  while (level.size() > 1) {
    // Groups hold up to 24 nodes: 50 chunks make 3 groups ending at 16, 33 and 50, and the next
    // round joins those 3 under one root. The same pass treats all nodes of a level, so the leaves
    // end at one depth.
    const std::size_t m = level.size(), groups = (m + group - 1) / group;
    std::vector<Node*> up;
    std::vector<std::size_t> up_sizes;
    for (std::size_t g = 0, at = 0; g < groups; ++g) {
      const std::size_t end = m * (g + 1) / groups;
      auto* in = new Inner();
      std::size_t total = 0;
      for (std::size_t k = at; k < end; ++k) {
        in->place(in->n, level[k], sizes[k]);
        total += sizes[k];
      }
      up.push_back(in);
      up_sizes.push_back(total);
      at = end;
    }
    level.swap(up);
    sizes.swap(up_sizes);
  }
  return level.front();
}

}  // namespace

void Rope::assign(std::u16string_view text) {
  if (text.empty()) {
    clear();
    return;
  }
  // The text may lie in this rope: build first, then let the old tree go.
  Node* built = build_tree<Leaf, Inner, Node>(text);
  clear();
  root_ = built;
  size_ = text.size();
}

Rope::Rope(const Rope& other) {
  // The copy is built afresh from flat text, so its chunks are evenly filled and need not match
  // the source's layout. An empty source leaves the root null.
  if (other.size_) assign(other.to_u16string());
}

Rope& Rope::operator=(const Rope& other) {
  if (this != &other) {
    if (other.size_) assign(other.to_u16string());
    else clear();
  }
  return *this;
}

// Nodes stay where they are on the heap, so the finger remains valid for the new owner. The source
// must lose its own finger, or its lookups would reach chunks it no longer holds.
Rope::Rope(Rope&& o) noexcept : root_(o.root_), size_(o.size_), finger_(o.finger_), finger_start_(o.finger_start_) {
  o.root_ = nullptr;
  o.size_ = 0;
  o.finger_ = nullptr;
}

Rope& Rope::operator=(Rope&& o) noexcept {
  if (this != &o) {
    clear();
    root_ = o.root_;
    size_ = o.size_;
    finger_ = o.finger_;
    finger_start_ = o.finger_start_;
    o.root_ = nullptr;
    o.size_ = 0;
    o.finger_ = nullptr;
  }
  return *this;
}

Rope::~Rope() { clear(); }

void Rope::clear() noexcept {
  struct Walk {
    static void free(Node* n) {
      if (!n) return;
      if (n->is_leaf) {
        delete static_cast<Leaf*>(n);
        return;
      }
      auto* in = static_cast<Inner*>(n);
      for (int i = 0; i < in->n; ++i) free(in->kids[i]);
      delete in;
    }
  };
  Walk::free(root_);
  root_ = nullptr;
  size_ = 0;
  finger_ = nullptr;
}

// ---- Finding --------------------------------------------------------------------------------------------

// The chunk holding pos (the last chunk for pos = size), and where it starts.
Rope::Found Rope::find(std::size_t pos) const noexcept {
  if (finger_) {
    const std::size_t end = finger_start_ + finger_->size();
    // A position on the border of two chunks belongs to the right one, so the finger's end matches
    // only at the end of the text. The walk below follows the same rule with its >= test.
    if (pos >= finger_start_ && (pos < end || (pos == end && end == size_))) return {finger_, finger_start_};
  }
  // Without a finger the tree must have a root, so callers deal with the empty rope first.
  Node* n = root_;
  std::size_t start = 0;
  while (!n->is_leaf) {
    auto* in = static_cast<Inner*>(n);
    int k = 0;
    while (k < in->n - 1 && pos - start >= in->sizes[k]) start += in->sizes[k++];
    n = in->kids[k];
  }
  // The cached start survives edits inside this chunk, since they change only what follows it, and
  // the end is computed from the chunk's current size.
  finger_ = static_cast<Leaf*>(n);
  finger_start_ = start;
  return {finger_, start};
}

char16_t Rope::at(std::size_t i) const noexcept {
  Found f = find(i);
  return f.leaf->at(static_cast<std::uint32_t>(i - f.start));
}

void Rope::set(std::size_t i, char16_t c) noexcept {
  Found f = find(i);
  f.leaf->at(static_cast<std::uint32_t>(i - f.start)) = c;
}

Rope::Piece Rope::piece_at(std::size_t pos, bool forward) const noexcept {
  if ((forward && pos >= size_) || (!forward && pos == 0)) return {nullptr, std::min(pos, size_), 0};
  // Going backward, the character before pos decides. For a chunk starting at 100 with gs 5,
  // position 105 gives the piece behind the gap going forward and the piece [100, 105) going
  // backward. The pointer holds only until the next edit.
  const std::size_t p = forward ? pos : pos - 1;
  Found f = find(p);
  const Leaf& l = *f.leaf;
  const std::uint32_t off = static_cast<std::uint32_t>(p - f.start);
  if (off < l.gs) return {l.buf.get(), f.start, l.gs};
  return {l.buf.get() + l.ge, f.start + l.gs, l.size() - l.gs};
}

void Rope::visit_pieces(std::size_t start, std::size_t length, void (*fn)(void*, const char16_t*, std::size_t),
                        void* ctx) const {
  // The range must lie within the text: past the end piece_at returns an empty piece, and start
  // would no longer advance.
  const std::size_t end = start + length;
  while (start < end) {
    Piece pc = piece_at(start, true);
    const std::size_t from = start - pc.start, k = std::min(pc.length - from, end - start);
    fn(ctx, pc.data + from, k);
    start += k;
  }
}

void Rope::copy_to(std::size_t start, std::size_t length, char16_t* out) const {
  for_each_piece(start, length, [&](const char16_t* p, std::size_t n) {
    std::memcpy(out, p, n * sizeof(char16_t));
    out += n;
  });
}

std::u16string Rope::to_u16string() const {
  std::u16string s;
  s.resize(size_);
  copy_to(0, size_, s.data());
  return s;
}

bool Rope::equals(std::u16string_view text) const noexcept {
  if (text.size() != size_) return false;
  bool same = true;
  std::size_t at = 0;
  // Stops comparing after the first difference.
  for_each_piece(0, size_, [&](const char16_t* p, std::size_t n) {
    if (same && std::memcmp(p, text.data() + at, n * sizeof(char16_t)) != 0) same = false;
    at += n;
  });
  return same;
}

bool Rope::operator==(const Rope& other) const {
  if (size_ != other.size_) return false;
  return equals(other.to_u16string());
}

// ---- Editing --------------------------------------------------------------------------------------------

void Rope::add_size(Node* from, std::ptrdiff_t delta) noexcept {
  // A node's size is stored in its parent, so the climb starts with from's own entry and ends at
  // the root, whose size is size_. A negative delta works through unsigned wraparound.
  for (Node* n = from; n->parent; n = n->parent) n->parent->sizes[n->slot] += delta;
  size_ += delta;
}

void Rope::insert(std::size_t pos, std::u16string_view text) {
  if (text.empty()) return;
  if (!root_) {
    assign(text);
    return;
  }
  Found f = find(pos);
  Leaf& l = *f.leaf;
  // A chunk may fill up to max_chunk exactly; one character more leads to a split.
  if (l.size() + text.size() <= max_chunk) {
    if (l.owns(text.data())) {
      // The chunk's own characters: copied first, since making room moves them.
      const std::u16string copy(text);
      l.insert(static_cast<std::uint32_t>(pos - f.start), copy.data(), static_cast<std::uint32_t>(copy.size()));
    } else {
      l.insert(static_cast<std::uint32_t>(pos - f.start), text.data(), static_cast<std::uint32_t>(text.size()));
    }
    add_size(&l, static_cast<std::ptrdiff_t>(text.size()));
    return;
  }
  insert_splitting(f, pos, text);
}

// The chunk's text with the insertion in it, cut into chunks: evenly, or, when the insertion is at the very
// end (appending), full chunks first so that a text built by appending stays dense.
void Rope::insert_splitting(Found f, std::size_t pos, std::u16string_view text) {
  Leaf* l = f.leaf;
  const std::uint32_t off = static_cast<std::uint32_t>(pos - f.start), old = l->size();
  // The combined text is gathered before the chunk is rewritten, so an insertion taken from this
  // very chunk is still read intact.
  std::u16string content;
  content.resize(old + text.size());
  l->copy_out(0, off, content.data());
  std::memcpy(content.data() + off, text.data(), text.size() * sizeof(char16_t));
  l->copy_out(off, old - off, content.data() + off + text.size());
  const std::size_t n = content.size();
  // Must be read before add_size changes size_. Adding 100 characters after a last chunk of 2000
  // gives 2100 in 2 chunks: 1920 and 180 when appending, 1050 and 1050 otherwise.
  const bool appending = pos == size_;
  const std::size_t count = (n + load_fill - 1) / load_fill;
  auto cut = [&](std::size_t k) { return appending ? std::min(n, k * load_fill) : n * k / count; };
  finger_ = nullptr;
  const std::uint32_t first = static_cast<std::uint32_t>(cut(1));
  l->set_content(content.data(), first, max_chunk);
  // The shortened chunk is recorded before siblings are added, because insert_after takes size_ as
  // the size of a left node that is the root.
  add_size(l, static_cast<std::ptrdiff_t>(first) - static_cast<std::ptrdiff_t>(old));
  Node* left = l;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t from = cut(k), to = cut(k + 1);
    auto* leaf = new Leaf();
    leaf->set_content(content.data() + from, static_cast<std::uint32_t>(to - from), max_chunk);
    insert_after(left, leaf, to - from);
    left = leaf;
  }
}

// Puts added right after left under the same parent (a new root when left is the root); every ancestor
// grows by added_size.
void Rope::insert_after(Node* left, Node* added, std::size_t added_size) {
  Inner* p = left->parent;
  if (!p) {
    p = new Inner();
    p->place(0, left, size_);
    root_ = p;
  }
  p->place(p->index_of(left) + 1, added, added_size);
  // place has already recorded the new size in p, so the correction starts one level higher. It
  // must come before split_inner, which relies on size_ when it makes a new root.
  add_size(p, static_cast<std::ptrdiff_t>(added_size));
  if (p->n == fanout) split_inner(p);
}

// A full inner node gives its second half to a new sibling; the totals above do not change.
void Rope::split_inner(Inner* p) {
  auto* q = new Inner();
  const int half = p->n / 2;
  std::size_t moved = 0;
  for (int i = half; i < p->n; ++i) {
    // place redirects each moved child's parent and slot to q. The stale entries left in p lie
    // beyond its reduced count and are not read.
    q->place(q->n, p->kids[i], p->sizes[i]);
    moved += p->sizes[i];
  }
  p->n = half;
  Inner* g = p->parent;
  if (!g) {
    g = new Inner();
    g->place(0, p, size_);
    root_ = g;
  }
  const int k = g->index_of(p);
  // Before this step the entry for p still covers both halves, so moved is taken from it and given
  // to q. The parent may now be full itself, and the split climbs on.
  g->sizes[k] -= moved;
  g->place(k + 1, q, moved);
  if (g->n == fanout) split_inner(g);
}

void Rope::erase(std::size_t pos, std::size_t n) {
  if (n == 0) return;
  if (n == size_) {
    clear();
    return;
  }
  // pos stays fixed because the following text slides down to it. With chunks of 1333, 1333 and
  // 1334, erasing 2000 at 1000 takes 333 from the first, removes the second whole and takes 334
  // from the third.
  while (n > 0) {
    Found f = find(pos);
    Leaf* l = f.leaf;
    const std::uint32_t off = static_cast<std::uint32_t>(pos - f.start);
    const std::uint32_t k = static_cast<std::uint32_t>(std::min<std::size_t>(n, l->size() - off));
    if (k == l->size()) {
      remove_leaf(l);  // the whole chunk goes; never the last one, since n < size
    } else {
      l->erase(off, k);
      add_size(l, -static_cast<std::ptrdiff_t>(k));
    }
    n -= k;
  }
  // The chunks on both sides of the cut may have become small.
  merge_leaf_if_small(find(std::min(pos, size_)).leaf);
  // Looked up anew, since the first merge may have deleted or joined the chunk to the left.
  if (pos > 0) merge_leaf_if_small(find(pos - 1).leaf);
}

// The leaf must have a parent. The finger goes first, as it may point at the chunk about to be
// deleted.
void Rope::remove_leaf(Leaf* leaf) {
  finger_ = nullptr;
  Inner* p = leaf->parent;
  const int k = p->index_of(leaf);
  const std::size_t s = p->sizes[k];
  p->take_out(k);
  delete leaf;
  add_size(p, -static_cast<std::ptrdiff_t>(s));
  // Inner nodes left without children go too.
  while (p->n == 0) {
    // The entry for p has already fallen to zero, so no size needs correcting. A parent exists
    // because erase keeps at least one character outside the removed chunks.
    Inner* g = p->parent;
    g->take_out(g->index_of(p));
    delete p;
    p = g;
  }
  merge_inner_if_sparse(p);
  drop_single_child_roots();
}

// A sparse inner node joins its left (or right) sibling when their children fit in one node.
void Rope::merge_inner_if_sparse(Inner* p) {
  // Joining takes a child from the parent, which may become sparse in turn, so the loop climbs. A
  // node of 7 joins a sibling of 24, giving 31, but not one of 25, which would make a full node.
  while (p->parent && p->n < sparse_inner) {
    Inner* g = p->parent;
    const int k = g->index_of(p);
    const int s = k > 0 ? k - 1 : k + 1;
    if (s >= g->n) return;
    auto* sib = static_cast<Inner*>(g->kids[s]);
    if (sib->n + p->n >= fanout) return;
    Inner* left = s < k ? sib : p;
    Inner* right = s < k ? p : sib;
    const int ri = g->index_of(right);
    for (int i = 0; i < right->n; ++i) left->place(left->n, right->kids[i], right->sizes[i]);
    // The two entries become one with the same sum, so the levels above stay correct. The right
    // entry has to be read before take_out overwrites it.
    g->sizes[g->index_of(left)] += g->sizes[ri];
    g->take_out(ri);
    delete right;
    p = g;
  }
}

void Rope::merge_leaf_if_small(Leaf* leaf) {
  if (!leaf->parent || leaf->size() >= small_chunk) return;
  Inner* p = leaf->parent;
  const int k = p->index_of(leaf);
  // The right neighbour is preferred, and only children of the same parent are considered, so a
  // small chunk that is an only child stays as it is.
  const int s = k + 1 < p->n ? k + 1 : k - 1;
  if (s < 0) return;
  auto* sib = static_cast<Leaf*>(p->kids[s]);
  // A chunk of 400 joins one of 1648, which makes exactly 2048, but not one of 1649.
  if (sib->size() + leaf->size() > max_chunk) return;
  // Either chunk may be the finger: the right one is about to be deleted.
  finger_ = nullptr;
  Leaf* left = s < k ? sib : leaf;
  Leaf* right = s < k ? leaf : sib;
  std::u16string tail(right->size(), u'\0');
  right->copy_out(0, right->size(), tail.data());
  left->reserve_more(static_cast<std::uint32_t>(tail.size()));
  left->insert(left->size(), tail.data(), static_cast<std::uint32_t>(tail.size()));
  const int li = p->index_of(left), ri = p->index_of(right);
  p->sizes[li] += p->sizes[ri];
  p->take_out(ri);
  delete right;
  merge_inner_if_sparse(p);
  drop_single_child_roots();
}

// A root with one child only adds a level to each walk. The new root's parent must become null,
// since add_size climbs until it finds none.
void Rope::drop_single_child_roots() noexcept {
  while (root_ && !root_->is_leaf && static_cast<Inner*>(root_)->n == 1) {
    auto* old = static_cast<Inner*>(root_);
    root_ = old->kids[0];
    root_->parent = nullptr;
    delete old;
  }
}

// ---- Checks ---------------------------------------------------------------------------------------------

std::size_t Rope::chunk_count() const noexcept {
  struct Walk {
    static std::size_t count(const Node* n) {
      if (!n) return 0;
      if (n->is_leaf) return 1;
      auto* in = static_cast<const Inner*>(n);
      std::size_t c = 0;
      for (int i = 0; i < in->n; ++i) c += count(in->kids[i]);
      return c;
    }
  };
  return Walk::count(root_);
}

// Counts each chunk's full capacity, gap included, plus the nodes themselves, but neither the Rope
// object nor the allocator's overhead.
std::size_t Rope::memory_bytes() const noexcept {
  struct Walk {
    static std::size_t bytes(const Node* n) {
      if (!n) return 0;
      if (n->is_leaf) return sizeof(Leaf) + static_cast<const Leaf*>(n)->cap * sizeof(char16_t);
      auto* in = static_cast<const Inner*>(n);
      std::size_t c = sizeof(Inner);
      for (int i = 0; i < in->n; ++i) c += bytes(in->kids[i]);
      return c;
    }
  };
  return Walk::bytes(root_);
}

bool Rope::check() const {
  struct Walk {
    // The subtree's size, or SIZE_MAX when a rule is broken. depth: leaves must all be at one depth.
    static std::size_t size(const Node* n, const Inner* parent, int depth, int& leaf_depth, bool multi) {
      if (n->parent != parent) return SIZE_MAX;
      if (parent && (n->slot >= parent->n || parent->kids[n->slot] != n)) return SIZE_MAX;
      if (n->is_leaf) {
        auto* l = static_cast<const Leaf*>(n);
        if (l->gs > l->ge || l->ge > l->cap || l->size() > Rope::max_chunk) return SIZE_MAX;
        // An empty chunk is accepted only as a lone root.
        if (multi && l->size() == 0) return SIZE_MAX;
        if (leaf_depth < 0) leaf_depth = depth;
        return leaf_depth == depth ? l->size() : SIZE_MAX;
      }
      auto* in = static_cast<const Inner*>(n);
      // An inner node must hold 1 to 31 children, and an inner root at least 2, as
      // drop_single_child_roots leaves it.
      if (in->n < 1 || in->n >= fanout || (!parent && in->n < 2)) return SIZE_MAX;
      std::size_t total = 0;
      for (int i = 0; i < in->n; ++i) {
        std::size_t s = size(in->kids[i], in, depth + 1, leaf_depth, true);
        if (s == SIZE_MAX || s != in->sizes[i]) return SIZE_MAX;
        total += s;
      }
      return total;
    }
  };
  if (!root_) return size_ == 0;
  // The first leaf reached replaces -1 with its depth, and each later leaf is compared with it.
  int leaf_depth = -1;
  return Walk::size(root_, nullptr, 0, leaf_depth, false) == size_;
}

}  // namespace orvo
