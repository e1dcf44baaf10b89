// Sections: TreeModelChange · TreeModel · TreeNode · DefaultTreeNode (reading, adopting, removing,
// reordering, links) · LazyTreeNode
#include "gui-toolkit/controls/logical-controls/tree-model.h"

#include <algorithm>
#include <unordered_set>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- change counting ----------------------------------------------------------------------------------

namespace {
// Walks compare it around their callbacks. Changes a lazy computation makes while it builds its children
// are not counted: it may well build whole subtrees, which no walk is reading yet.
thread_local std::uint64_t tree_changes = 0;
// A depth counter, not a flag: a computation that reads another lazy node nests, and counting
// resumes only when the outermost one has ended.
thread_local int computing_children = 0;
}

// Returned by reference, so visit_nodes binds it once and sees later changes by reading it again,
// without another call.
const std::uint64_t& tree_changes_on_this_thread() noexcept { return tree_changes; }

void tree_changed_during_walk() { error("The tree changed during a walk of its nodes."); }

// ---- TreeModelChange ----------------------------------------------------------------------------------

String TreeModelChange::object_describe() const {
  // Indexed by the enum's numeric value, so the order here must follow TreeModelChangeType.
  static const char* names[] = {"node-changed", "children-changed", "bulk-changes"};
  String text = String(names[static_cast<int>(change_type_)]);
  if (node_) text = text + String(" ") + node_->object_describe();
  return text;
}

// ---- TreeModel ----------------------------------------------------------------------------------------

TreeModel::~TreeModel() {
  // The back pointer is raw and the root may outlive the model through other references. A root
  // that has since been given another model keeps that link.
  if (root_ && root_->tree_model() == this) root_->set_tree_model(nullptr);
}

void TreeModel::init(Args& args) {
  batch_notify_ = false;
  Ref<TreeNode> r = args.take_or("root", Any()).as_ref<TreeNode>();
  bool read_only = args.take_or("read-only?", false).as_bool();
  Object::init(args);
  // A null root equals the initial root_, so set_root returns at once and sends nothing.
  set_root(std::move(r));
  set_read_only(read_only);
}

bool TreeModel::read_only() const { return read_only_; }
bool TreeModel::batch_notify() const { return batch_notify_; }

void TreeModel::set_root(Ref<TreeNode> r) {
  if (r == root_) return;
  // Counted by hand, because a new root does not pass through TreeNode::notify_change, where the
  // other changes are counted.
  ++tree_changes;
  const bool saved = batch_notify_;
  batch_notify_ = true;
  try {
    // The old tree lets go first. Clearing it after r had joined would take the model away again
    // from any node found in both.
    if (root_) root_->set_tree_model(nullptr);
    root_ = std::move(r);
    if (root_) root_->set_tree_model(this);
  } catch (...) {
    // A failure may leave part of a tree with its model already changed, so observers still get
    // their bulk-changes message. Within an outer batch saved is true, and this call does nothing.
    set_batch_notify(saved);
    throw;
  }
  set_batch_notify(saved);
}

void TreeModel::set_batch_notify(bool v) {
  if (v == batch_notify_) return;
  // Stored before the message is sent: note_tree_model_change drops whatever arrives while the
  // flag is true, this message included.
  batch_notify_ = v;
  if (!v) note_tree_model_change(make<TreeModelChange>(TreeModelChangeType::bulk_changes));
}

void TreeModel::note_tree_model_change(const Ref<TreeModelChange>& change) {
  if (batch_notify_) return;
  notify_observers(Any(change));
}

TreeNode* TreeModel::walk_nodes(const TreeNodeProc& proc, TreeNode* start) {
  if (!start) return nullptr;
  // An explicit stack: a deep tree must not exhaust the thread's stack. Holding references keeps the
  // nodes alive while proc runs.
  std::vector<Ref<TreeNode>> stack{Ref<TreeNode>(start)};
  while (!stack.empty()) {
    Ref<TreeNode> n = std::move(stack.back());
    stack.pop_back();
    if (proc(*n)) return n.get();
    // Pushed last to first, so that the first child is popped next: for children a, b, c the stack
    // receives c, b, a, and the whole subtree of a is visited before b. The children are read
    // after proc has run, so changes proc makes to the child list of its own node are seen.
    for (int i = n->size(); i-- > 0;) stack.emplace_back(n->get(i));
  }
  return nullptr;
}

// ---- TreeNode -----------------------------------------------------------------------------------------

bool TreeNode::read_only() const {
  TreeModel* m = tree_model();
  // A node without a model is writable.
  return m && m->read_only();
}

void TreeNode::check_writable() const {
  // LazyTreeNode sets modifying_internally_ around its own reports, so that a refresh can pass
  // through notify_change in a read-only model.
  if (!modifying_internally_ && read_only()) error("Attempted to modify read-only TreeNode or TreeModel.");
}

bool TreeNode::is_self_or_ancestor_of(const TreeNode& node) const {
  // Climbs from node to its top, so the cost is the depth of node. The loop ends because adoption
  // refuses cycles.
  for (const TreeNode* p = &node; p; p = p->parent())
    if (p == this) return true;
  return false;
}

void TreeNode::set_node_data(const Any& v) {
  // Compared before the read-only check: storing an equal value in a read-only tree is accepted
  // silently.
  if (node_data_.equals(v)) return;
  // notify_change checks too, but only after the value has been stored; this call is what keeps a
  // refused change from leaving the new value behind.
  check_writable();
  node_data_ = v;
  notify_change(TreeModelChangeType::node_changed);
}

TreeNode* TreeNode::next_sibling() {
  TreeNode* p = parent();
  if (!p) return nullptr;
  const int i = p->find(*this);
  if (i < 0) error("Error in TreeNode.next-sibling. %s not found in its parent.", Ref<TreeNode>(this));
  // The last child answers null here instead of letting get raise the index error.
  return i + 1 < p->size() ? p->get(i + 1) : nullptr;
}

TreeNode* TreeNode::previous_sibling() {
  TreeNode* p = parent();
  if (!p) return nullptr;
  const int i = p->find(*this);
  if (i < 0) error("Error in TreeNode.previous-sibling. %s not found in its parent.", Ref<TreeNode>(this));
  return i > 0 ? p->get(i - 1) : nullptr;
}

void TreeNode::notify_change(TreeModelChangeType type) {
  check_writable();
  // Counted even without a model or while the model is batching, since a walk can run over a
  // detached tree and must notice the change all the same.
  if (!computing_children) ++tree_changes;
  if (TreeModel* m = tree_model()) m->note_tree_model_change(make<TreeModelChange>(type, Ref<TreeNode>(this)));
}

String TreeNode::object_describe() const { return node_data_.to_display_string(); }

// ---- DefaultTreeNode: construction and reading ----------------------------------------------------------

DefaultTreeNode::~DefaultTreeNode() {
  // Children may live on through other references, and their raw parent pointer would dangle.
  // set_parent(nullptr) clears their model as well.
  for (auto& c : children_)
    if (c->parent() == this) c->set_parent(nullptr);
}

void DefaultTreeNode::init(Args& args) {
  set_node_data(args.take_or("node-data", Any()));
  TreeNodes rest;
  for (const Any& v : args.positional()) {
    Ref<TreeNode> c = v.as_ref<TreeNode>();
    if (!c) throw_cast_error(v, Type::of_class<TreeNode>());
    rest.push_back(std::move(c));
  }
  // The children have been taken over into rest, so TreeNode::init must not meet them as leftover
  // arguments.
  args.positional().clear();
  TreeNode::init(args);
  for (auto& c : rest) {
    check_adoptable(*c);
    detach_from_other_parent(*c);
    if (std::find(children_.begin(), children_.end(), c) != children_.end()) continue;  // given twice
    // The hint is the position the child is about to take, so the first find hits at once.
    c->position_hint_ = static_cast<int>(children_.size());
    children_.push_back(c);
    c->set_parent(this);
  }
}

TreeNode* DefaultTreeNode::get(int index) {
  TreeNodes& cs = kids();
  if (index < 0 || index >= static_cast<int>(cs.size())) aref_out_of_bounds(index, static_cast<std::ptrdiff_t>(cs.size()));
  read_ahead(cs.data(), cs.size(), static_cast<std::size_t>(index));
  return cs[static_cast<std::size_t>(index)].get();
}

std::pair<TreeNode*, bool> DefaultTreeNode::get_if_exists(int index) {
  TreeNodes& cs = kids();
  if (index < 0 || index >= static_cast<int>(cs.size())) return {nullptr, true};
  return {cs[static_cast<std::size_t>(index)].get(), false};
}

// Probes the hint, then one step to each side, then two, and so on. With hint 5 and a child pushed
// to 6 by an insert before it, the probes are 5, 4, 6. The hint is only a guess: a position counts
// only when the pointer there matches. A node that is not in the list costs the plain search as
// well.
int DefaultTreeNode::find(const TreeNode& child) {
  TreeNodes& cs = kids();
  const int n = static_cast<int>(cs.size());
  const int hint = child.position_hint_;
  // Outward from the hint: inserts and removals near a node shift it by a little.
  for (int d = 0; d < n; ++d) {
    const int lo = hint - d, hi = hint + d;
    // Both sides have left the list, so a larger distance cannot hit either.
    if (lo < 0 && hi >= n) break;
    if (lo >= 0 && lo < n && cs[static_cast<std::size_t>(lo)].get() == &child) {
      // The hint is a cache kept in the child, so it is updated through a const reference and is
      // not counted as a tree change.
      const_cast<TreeNode&>(child).position_hint_ = lo;
      return lo;
    }
    if (d > 0 && hi >= 0 && hi < n && cs[static_cast<std::size_t>(hi)].get() == &child) {
      const_cast<TreeNode&>(child).position_hint_ = hi;
      return hi;
    }
  }
  // A hint outside the list (a node moved in from elsewhere): the plain search.
  for (int i = 0; i < n; ++i)
    if (cs[static_cast<std::size_t>(i)].get() == &child) {
      const_cast<TreeNode&>(child).position_hint_ = i;
      return i;
    }
  return -1;
}

TreeNodes DefaultTreeNode::clone_range(int start, int end) {
  TreeNodes& cs = kids();
  const int n = static_cast<int>(cs.size());
  // A start equal to n is allowed and gives an empty sequence, since end must then be n too.
  if (start < 0 || start > n) aref_out_of_bounds(start, n);
  if (end < start || end > n) aref_out_of_bounds(end, n);
  return TreeNodes(cs.begin() + start, cs.begin() + end);
}

TreeNode* DefaultTreeNode::top_of_stack() {
  TreeNodes& cs = kids();
  if (cs.empty()) aref_out_of_bounds(-1, 0);
  return cs.back().get();
}

// ---- DefaultTreeNode: adopting ------------------------------------------------------------------------

void DefaultTreeNode::check_adoptable(TreeNode& node) const {
  if (node.is_self_or_ancestor_of(*this))
    error("Cannot make %s a child of itself or of one of its descendants.", Ref<TreeNode>(&node));
  // Adopting a model's root would give it two owners, the model and this node. A node of a model
  // that has a parent may move.
  if (!node.parent() && node.tree_model() && node.tree_model()->root() == &node)
    error("Cannot make %s a child: it is the root of a TreeModel.", Ref<TreeNode>(&node));
  // Asked now because the old parent would otherwise refuse only inside detach_from_other_parent,
  // when a splice may already have moved other nodes. When the old parent is this node, the
  // caller's own check_writable covers it.
  if (TreeNode* old = node.parent(); old && old != this) old->check_writable();
}

void DefaultTreeNode::detach_from_other_parent(TreeNode& node) {
  if (TreeNode* p = node.parent()) {
    const int i = p->find(node);
    // The old parent reports its loss here, so a move yields one children-changed from it and
    // another from the adopter. The list may hold the last reference to node, so the caller must
    // hold one of its own.
    if (i >= 0) p->remove(i);
    node.set_parent(nullptr);
  }
}

void DefaultTreeNode::adopt_at(Ref<TreeNode> node, int index) {
  TreeNodes& cs = kids();
  node->position_hint_ = index;
  // Taken before the move below empties node. The index must already lie in [0, size], as nothing
  // checks it here.
  TreeNode* n = node.get();
  cs.insert(cs.begin() + index, std::move(node));
  n->set_parent(this);
}

void DefaultTreeNode::append(Ref<TreeNode> node) {
  if (!node) throw_cast_error(Any(), Type::of_class<TreeNode>());
  check_adoptable(*node);
  check_writable();
  detach_from_other_parent(*node);
  // size() is read after the detach. Appending a to its own parent [a, b, c] first leaves [b, c],
  // so a goes in at 2 and the result is [b, c, a].
  adopt_at(std::move(node), size());
  notify_change(TreeModelChangeType::children_changed);
}

void DefaultTreeNode::insert(Ref<TreeNode> node, int index) {
  if (!node) throw_cast_error(Any(), Type::of_class<TreeNode>());
  check_adoptable(*node);
  check_writable();
  // The index is read after the detach: check it in those terms before anything moves.
  const int after = size() - (node->parent() == this ? 1 : 0);
  // For [a, b, c], moving a to index 2 is the last valid choice: the detach leaves [b, c] and the
  // result is [b, c, a]. Index 3 is refused, although the list still has three children at this
  // point.
  if (index < 0 || index > after) aref_out_of_bounds(index, after);
  detach_from_other_parent(*node);
  adopt_at(std::move(node), index);
  notify_change(TreeModelChangeType::children_changed);
}

void DefaultTreeNode::set(int index, Ref<TreeNode> node) {
  if (!node) throw_cast_error(Any(), Type::of_class<TreeNode>());
  TreeNodes& cs = kids();
  if (index < 0 || index >= static_cast<int>(cs.size())) aref_out_of_bounds(index, static_cast<std::ptrdiff_t>(cs.size()));
  // Setting the child that is already there is no change, so it passes even in a read-only tree
  // and reports nothing.
  if (cs[static_cast<std::size_t>(index)] == node) return;
  check_adoptable(*node);
  check_writable();
  // The child to replace is taken before the node leaves its place, which may shift it.
  Ref<TreeNode> replaced = cs[static_cast<std::size_t>(index)];
  detach_from_other_parent(*node);
  // Searched again because the detach may have shifted it. With [a, b, c] and set(2, a), removing
  // a leaves [b, c], c is now at 1, and the result is [b, a].
  const int at = find(*replaced);
  replaced->set_parent(nullptr);
  node->position_hint_ = at;
  TreeNode* n = node.get();
  kids()[static_cast<std::size_t>(at)] = std::move(node);
  n->set_parent(this);
  notify_change(TreeModelChangeType::children_changed);
}

void DefaultTreeNode::splice(const TreeNodes& nodes, int index) {
  // splice_nodes reads a negative index as the end, a meaning reserved for concat.
  if (index < 0) aref_out_of_bounds(index, size());
  splice_nodes(nodes, index);
}

void DefaultTreeNode::concat(const TreeNodes& nodes) { splice_nodes(nodes, -1); }

void DefaultTreeNode::splice_nodes(const TreeNodes& nodes, int index) {
  if (nodes.empty()) return;
  // A copy, because nodes may be this node's own child array, which the detaches below edit. It
  // also keeps the nodes alive between their old parent and this one.
  const TreeNodes copy = nodes;
  int own = 0;
  std::unordered_set<const TreeNode*> seen;
  for (const auto& n : copy) {
    if (!n) throw_cast_error(Any(), Type::of_class<TreeNode>());
    if (!seen.insert(n.get()).second) error("Cannot splice %s twice into one TreeNode.", n);
    check_adoptable(*n);
    own += n->parent() == this;
  }
  check_writable();
  // Own children leave before the splice: the index (and the end, for concat) is read after that.
  const int after = size() - own;
  if (index < 0) index = after;
  // With [a, b, c, d] and a splice of a and c at 2, own is 2 and after is 2, so the index is
  // accepted; the detaches leave [b, d] and the result is [b, d, a, c].
  if (index > after) aref_out_of_bounds(index, after);
  // Each node that has a parent is reported by that parent as it leaves, this node included for
  // its own children. The insertion below then adds a single report for the whole group.
  for (const auto& n : copy) detach_from_other_parent(*n);
  TreeNodes& cs = kids();
  cs.insert(cs.begin() + index, copy.begin(), copy.end());
  for (std::size_t i = 0; i < copy.size(); ++i) {
    copy[i]->position_hint_ = index + static_cast<int>(i);
    copy[i]->set_parent(this);
  }
  notify_change(TreeModelChangeType::children_changed);
}

// ---- DefaultTreeNode: removing ------------------------------------------------------------------------

void DefaultTreeNode::remove(int index, int length, bool error_if_missing) {
  TreeNodes& cs = kids();
  const int n = static_cast<int>(cs.size());
  if (index < 0) aref_out_of_bounds(index, n);
  if (length < 0) aref_out_of_bounds(length, n);
  // The range is checked before any child lets go of its parent.
  if (error_if_missing && (index > n - length)) aref_out_of_bounds(std::max(index, n), n);
  check_writable();
  const int start = std::min(index, n);
  // Summed in 64 bits, so a huge length can mean "up to the end": index 1 with length 2147483647
  // is clipped to n. A start already clipped to n gives an empty range, which is still reported.
  const int end = static_cast<int>(std::min<std::int64_t>(std::int64_t{index} + length, n));
  for (int i = start; i < end; ++i) cs[static_cast<std::size_t>(i)]->set_parent(nullptr);
  // Held until the report is made: a removed child may be the last reference to it.
  TreeNodes removed(cs.begin() + start, cs.begin() + end);
  cs.erase(cs.begin() + start, cs.begin() + end);
  notify_change(TreeModelChangeType::children_changed);
}

Ref<TreeNode> DefaultTreeNode::pop() {
  TreeNodes& cs = kids();
  if (cs.empty()) aref_out_of_bounds(-1, 0);
  check_writable();
  // Taken before pop_back, as the list may hold the only reference; the caller receives it.
  Ref<TreeNode> last = cs.back();
  cs.pop_back();
  last->set_parent(nullptr);
  notify_change(TreeModelChangeType::children_changed);
  return last;
}

bool DefaultTreeNode::drop_all_children() {
  // Reads children_ directly, so a lazy node is not computed just to be emptied. There is no
  // read-only check and no report here: both are left to the callers.
  if (children_.empty()) return false;
  TreeNodes old = std::move(children_);
  children_.clear();
  for (auto& c : old)
    if (c->parent() == this) c->set_parent(nullptr);
  return true;
}

void DefaultTreeNode::clear() {
  // On a lazy node this computes the children first; afterwards the node counts as computed and
  // stays empty until a refresh.
  if (kids().empty()) return;
  check_writable();
  TreeNodes old = kids();  // held until the report is made
  drop_all_children();
  notify_change(TreeModelChangeType::children_changed);
}

void DefaultTreeNode::keep_children(const std::vector<bool>& keep) {
  // With nothing to drop, this returns before the read-only check, so a filter that keeps each
  // child succeeds on a read-only tree without a report.
  if (std::find(keep.begin(), keep.end(), false) == keep.end()) return;
  check_writable();
  TreeNodes& cs = kids();
  TreeNodes kept, dropped;
  // keep must have one flag for each child, which the callers ensure by comparing the list again
  // after their predicates have run. The survivors keep their order.
  for (std::size_t i = 0; i < cs.size(); ++i) (keep[i] ? kept : dropped).push_back(cs[i]);
  cs = std::move(kept);
  for (auto& d : dropped) d->set_parent(nullptr);
  notify_change(TreeModelChangeType::children_changed);
}

void DefaultTreeNode::filter(const TreeNodeProc& keep) {
  // Asked of every child first, so a predicate that raises changes nothing.
  const TreeNodes cs = kids();
  std::vector<bool> flags(cs.size());
  for (std::size_t i = 0; i < cs.size(); ++i) flags[i] = keep(*cs[i]);
  // The flags go by position, so a list that changed in content or order would have them applied
  // to the wrong children.
  if (kids() != cs) error("The children of %s changed during TreeNode.filter.", Ref<TreeNode>(this));
  keep_children(flags);
}

void DefaultTreeNode::filter_keys(const std::function<bool(int)>& keep) {
  const std::size_t n = kids().size();
  std::vector<bool> flags(n);
  for (std::size_t i = 0; i < n; ++i) flags[i] = keep(static_cast<int>(i));
  // The size is enough here: the predicate judged positions, not nodes, and keep_children needs
  // only one flag for each position.
  if (kids().size() != n) error("The children of %s changed during TreeNode.filter-keys.", Ref<TreeNode>(this));
  keep_children(flags);
}

// ---- DefaultTreeNode: reordering ----------------------------------------------------------------------

void DefaultTreeNode::sort(const std::function<bool(TreeNode&, TreeNode&)>& comparison) {
  if (kids().empty()) return;
  check_writable();
  // Sorted on a copy: a comparison that raises leaves the order as it was.
  TreeNodes sorted = kids();
  if (comparison)
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Ref<TreeNode>& a, const Ref<TreeNode>& b) { return comparison(*a, *b); });
  else
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Ref<TreeNode>& a, const Ref<TreeNode>& b) { return default_less(a->node_data(), b->node_data()); });
  // The position hints are not renewed; find compares pointers and corrects them when it is next
  // asked.
  kids() = std::move(sorted);
  notify_change(TreeModelChangeType::children_changed);
}

void DefaultTreeNode::reverse() {
  TreeNodes& cs = kids();
  if (cs.empty()) return;
  check_writable();
  std::reverse(cs.begin(), cs.end());
  notify_change(TreeModelChangeType::children_changed);
}

// ---- DefaultTreeNode: links ---------------------------------------------------------------------------

void DefaultTreeNode::set_parent(TreeNode* p) {
  // Touches neither parent's child list: the caller edits the lists, and this keeps the back
  // pointer and the model in step with them.
  if (p == parent_) return;
  parent_ = p;
  set_tree_model(p ? p->tree_model() : nullptr);
}

void DefaultTreeNode::set_tree_model(TreeModel* m) {
  tree_model_ = m;
  // Down the children present (children_, never internal_children: no lazy node computes for this),
  // with an explicit stack. A child that has the model already has it for its whole subtree.
  std::vector<TreeNode*> stack;
  for (auto& c : children_) stack.push_back(c.get());
  while (!stack.empty()) {
    TreeNode* n = stack.back();
    stack.pop_back();
    // Relies on the rule that a subtree shares one model, so nodes that already have m are not
    // entered again.
    if (n->tree_model() == m) continue;
    // Other node classes keep their children in their own way, so their set_tree_model has to
    // carry the model further down.
    auto* d = dynamic_cast<DefaultTreeNode*>(n);
    if (!d) {
      n->set_tree_model(m);
      continue;
    }
    // Stored directly, because calling set_tree_model would recurse one level deeper per
    // generation. An override in a subclass is therefore not called for nodes reached here.
    d->tree_model_ = m;
    for (auto& c : d->children_) stack.push_back(c.get());
  }
}

// ---- LazyTreeNode -------------------------------------------------------------------------------------

void LazyTreeNode::init(Args& args) {
  set_node_data(args.take_or("node-data", Any()));
  // Goes past DefaultTreeNode::init, so no children are adopted from the arguments.
  TreeNode::init(args);
}

TreeNodes& LazyTreeNode::internal_children() {
  if (!children_computed_) {
    // Set first, so that the computation may read its own node.
    children_computed_ = true;
    wrapped_compute_children(true);
  }
  return children_;
}

bool LazyTreeNode::children_computed() const { return children_computed_; }

void LazyTreeNode::refresh_children() {
  // A refresh of an uncomputed node is its first computation and so sends no report.
  if (children_computed_) wrapped_compute_children(false);
  else internal_children();
}

void LazyTreeNode::set_children_computed(bool v) {
  if (!v) {
    const bool saved = modifying_internally_;
    // Dropping computed children is the node's own housekeeping, so the report has to get past the
    // read-only check in notify_change.
    modifying_internally_ = true;
    try {
      TreeNodes old = children_;  // held until the report is made
      drop_all_children();
      notify_change(TreeModelChangeType::children_changed);
    } catch (...) {
      modifying_internally_ = saved;
      throw;
    }
    modifying_internally_ = saved;
  }
  // Stored after the report: an observer that reads the node while being told sees the empty list
  // and does not start a computation in the middle of it.
  children_computed_ = v;
}

void LazyTreeNode::wrapped_compute_children(bool first) {
  // The children before the computation, kept by this computation alone: a computation that reads
  // another lazy node (which computes in turn) cannot disturb it.
  TreeNodes before = children_;
  bool changed = false;
  try {
    ++computing_children;
    try {
      // Works directly on children_: a refresh starts from the current list, and a computation
      // that reads its own node sees what has been filled in so far.
      compute_children(children_, first);
    } catch (...) {
      --computing_children;
      throw;
    }
    --computing_children;
    for (auto& c : children_) {
      if (!c) error("Compute-children left a null child in %s.", Ref<TreeNode>(this));
      // Children already belonging to this node pass, so a refresh may return them again.
      if (c->parent() && c->parent() != this)
        error("Compute-children specified a child with a parent pointer referring to another TreeNode.");
      if (!c->parent() && c->is_self_or_ancestor_of(*this))
        error("Cannot make %s a child of itself or of one of its descendants.", c);
    }
    // Compares node identity and order, not values: fresh nodes with equal data count as a change.
    // The sizes come first, since std::equal would read past a shorter new list.
    changed = before.size() != children_.size() || !std::equal(before.begin(), before.end(), children_.begin());
  } catch (...) {
    children_ = std::move(before);
    // The next read then tries the computation again.
    if (first) children_computed_ = false;
    throw;
  }
  if (changed) {
    std::unordered_set<const TreeNode*> now;
    now.reserve(children_.size());
    for (auto& c : children_) now.insert(c.get());
    // Releases only children that are gone from the new list and still point here; one that found
    // another parent meanwhile keeps it.
    for (auto& old : before)
      if (!now.count(old.get()) && old->parent() == this) old->set_parent(nullptr);
  }
  for (std::size_t i = 0; i < children_.size(); ++i) {
    children_[i]->position_hint_ = static_cast<int>(i);
    // Linking waits until the checks have passed, so a rejected list leaves no child newly
    // attached by this method. set_parent also hands the model down.
    if (!children_[i]->parent()) children_[i]->set_parent(this);
  }
  // A first computation is silent, as it only fills in what a reader has just asked for.
  if (changed && !first) {
    const bool saved = modifying_internally_;
    modifying_internally_ = true;
    try {
      notify_change(TreeModelChangeType::children_changed);
    } catch (...) {
      modifying_internally_ = saved;
      throw;
    }
    modifying_internally_ = saved;
  }
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TreeModel, method("root", &TreeModel::root), method("set-root", &TreeModel::set_root));
// remove goes through a lambda because a method pointer does not carry default arguments; scripts
// pass the index alone and remove one child.
ORVO_CLASS(TreeNode, method("append", &TreeNode::append), method("insert", &TreeNode::insert),
           method("size", &TreeNode::size), method("get", &TreeNode::get), method("parent", &TreeNode::parent),
           method("remove", [](TreeNode& n, int index) { n.remove(index); }), method("clear", &TreeNode::clear),
           method("node-data", &TreeNode::node_data), method("set-node-data", &TreeNode::set_node_data));
ORVO_CLASS(DefaultTreeNode);

}  // namespace orvo
