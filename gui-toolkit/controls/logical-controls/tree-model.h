// Tree models: a TreeModel owns one root TreeNode; every node carries a value (node-data) and an ordered
// list of child nodes, knows its parent and its model, and reports each change to the model, which hands
// it to its observers as one TreeModelChange.
//
// Contents:
//   TreeModelChangeType, TreeModelChange   the message of one change
//   TreeModel                              the root, batching, read-only, the pre-order walk
//   TreeNode                               the abstract node: a node is the sequence of its children
//   DefaultTreeNode                        the node that keeps its children in an array
//   LazyTreeNode                           children computed on first access, recomputed on refresh
//
// Invariants kept by every operation:
//   a node is in the child list of at most one node, and its parent() is that node (or null);
//   a node's tree_model() is its parent's, and a model's root has the model; changing a node's model or
//   parent carries the new model down through the children already present (lazy ones stay uncomputed);
//   children are never null, and no node is its own ancestor.
//
// Ownership: a model holds its root, a node its children (strongly); parent() and tree_model() are back
// edges, cleared by the owner when it lets go (a node that dies clears its children's parent, a model
// that dies clears its tree's model).
//
// Every mutation checks what it needs (indexes, the read-only flag, cycles) before it changes anything,
// so a refused mutation leaves the tree and the observers as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "package-frame/Names.h"
#include "platform/core/Args.h"
#include "platform/util/Observer.h"

namespace orvo {

class TreeNode;
class TreeModel;

using TreeNodes = std::vector<Ref<TreeNode>>;
// A procedure from a node to bool (walks, filters).
using TreeNodeProc = std::function<bool(TreeNode&)>;

enum class TreeModelChangeType : std::uint8_t {
  node_changed = 0,      // the node-data of node changed
  children_changed = 1,  // the child list of node changed
  bulk_changes = 2,      // anything may have changed; node is null
};

class TreeModelChange : public Object {
public:
  explicit TreeModelChange(TreeModelChangeType change_type, Ref<TreeNode> node = nullptr)
      : node_(std::move(node)), change_type_(change_type) {}
  TreeNode* node() const { return node_.get(); }
  TreeModelChangeType change_type() const { return change_type_; }
  String object_describe() const override;

private:
  Ref<TreeNode> node_;
  TreeModelChangeType change_type_;
};

class TreeModel : public Object, public Observable {
  ORVO_MADE_BY_MAKE(TreeModel)
  ~TreeModel() override;

  // Keywords root (a TreeNode or null) and read-only? (false).
  void init(Args& args) override;

  TreeNode* root() const { return root_.get(); }
  // Nothing when r is the root already; else, batching for the duration (one bulk-changes message at the
  // end unless an outer batch is on), the old root leaves the model and r joins it.
  virtual void set_root(Ref<TreeNode> r);
  bool read_only() const;
  virtual void set_read_only(bool v) { read_only_ = v; }
  ORVO_NAME(TreeModel::read_only, "read-only?");
  bool batch_notify() const;
  ORVO_NAME(TreeModel::batch_notify, "batch-notify?");
  // Going from true to false sends one bulk-changes message.
  virtual void set_batch_notify(bool v);
  // Drops the change while batching, else notifies the observers with it.
  virtual void note_tree_model_change(const Ref<TreeModelChange>& change);
  // Pre-order walk from start (the root by default); the first node for which proc answers true, or null.
  // Lazy nodes met compute their children.
  virtual TreeNode* walk_nodes(const TreeNodeProc& proc, TreeNode* start);
  TreeNode* walk_nodes(const TreeNodeProc& proc) { return walk_nodes(proc, root()); }
  // The same walk for C++ callers, at the cost of reading the nodes: visit(TreeNode&) answers true to
  // stop; enter(TreeNode&), asked after visit, whether to go below the node (a node not entered is not
  // asked for its children, so a lazy one is not computed). No allocation or reference count per node.
  // visit and enter must not change a child list (any reported tree change on this thread during the
  // walk raises "The tree changed during a walk of its nodes.", before the walk reads on).
  template <class Visit, class Enter>
  static TreeNode* visit_nodes(Visit&& visit, TreeNode* start, Enter&& enter);
  template <class Visit>
  static TreeNode* visit_nodes(Visit&& visit, TreeNode* start) {
    return visit_nodes(std::forward<Visit>(visit), start, [](TreeNode&) { return true; });
  }
  bool has_observers() const { return observer_count() > 0; }

private:
  Ref<TreeNode> root_;
  bool batch_notify_ = false;
  bool read_only_ = false;
};

class TreeNode : public Object {
public:
  // TreeNode.default: a new DefaultTreeNode from the same arguments (keyword node-data, rest children).
  template <class... A> static Ref<TreeNode> default_(A&&... a);

  // --- the sequence of children. Reading may compute a lazy node's children.
  virtual int size() = 0;
  // The child at index; the index error outside [0, size).
  virtual TreeNode* get(int index) = 0;
  // The child and false, or null and true when there is none at index.
  virtual std::pair<TreeNode*, bool> get_if_exists(int index) = 0;
  // The position of child in the list, or -1.
  virtual int find(const TreeNode& child) = 0;
  // Children [start, end) as a new sequence.
  virtual TreeNodes clone_range(int start, int end) = 0;
  virtual TreeNode* top_of_stack() = 0;
  virtual void set(int index, Ref<TreeNode> node) = 0;
  virtual void insert(Ref<TreeNode> node, int index) = 0;
  virtual void append(Ref<TreeNode> node) = 0;
  void push(Ref<TreeNode> node) { append(std::move(node)); }
  virtual void remove(int index, int length = 1, bool error_if_missing = true) = 0;
  virtual Ref<TreeNode> pop() = 0;
  virtual void clear() = 0;
  virtual void filter(const TreeNodeProc& keep) = 0;
  virtual void filter_keys(const std::function<bool(int)>& keep) = 0;
  // comparison answers whether its first node goes before its second; empty: the default order of the
  // node-data values (numbers, then strings, the rest in their order).
  virtual void sort(const std::function<bool(TreeNode&, TreeNode&)>& comparison = {}) = 0;
  virtual void reverse() = 0;
  virtual void splice(const TreeNodes& nodes, int index) = 0;
  virtual void concat(const TreeNodes& nodes) = 0;

  // --- the node
  bool read_only() const;
  ORVO_NAME(TreeNode::read_only, "read-only?");
  const Any& node_data() const { return node_data_; }
  // Nothing when v equals the current value; else stores it and reports node-changed.
  virtual void set_node_data(const Any& v);
  virtual Any node_label() const { return node_data_; }
  virtual TreeNode* parent() const = 0;
  virtual void set_parent(TreeNode* p) = 0;
  TreeNode* next_sibling();
  TreeNode* previous_sibling();
  bool has_children() { return size() > 0; }
  virtual TreeModel* tree_model() const = 0;
  virtual void set_tree_model(TreeModel* m) = 0;

  // Raises the read-only error when the node belongs to a read-only model and is not modifying itself.
  void check_writable() const;
  // Whether this node is node or one of its ancestors.
  bool is_self_or_ancestor_of(const TreeNode& node) const;

  // The node-data in its default string form (messages name nodes this way).
  String object_describe() const override;

protected:
  TreeNode() = default;
  // Reports a change of this node to its model (read-only check first, see check_writable).
  void notify_change(TreeModelChangeType type);

  Any node_data_;
  bool modifying_internally_ = false;

private:
  friend class DefaultTreeNode;
  friend class LazyTreeNode;
  friend class TreeModel;
  // Set by DefaultTreeNode: the children are its array (children()), so walks read it directly.
  bool child_array_ = false;
  // Where the node was last seen in its parent's list: find starts there, so a walk over siblings costs
  // one probe per step even after nearby inserts and removals.
  int position_hint_ = 0;
};

class DefaultTreeNode : public TreeNode {
  friend struct ::orvo::Construct;
  friend class TreeModel;

protected:
  DefaultTreeNode() { child_array_ = true; }

public:
  ~DefaultTreeNode() override;

  // Keyword node-data; rest arguments are TreeNodes, adopted without a report.
  void init(Args& args) override;

  int size() override { return static_cast<int>(kids().size()); }
  TreeNode* get(int index) override;
  std::pair<TreeNode*, bool> get_if_exists(int index) override;
  int find(const TreeNode& child) override;
  TreeNodes clone_range(int start, int end) override;
  TreeNode* top_of_stack() override;
  void set(int index, Ref<TreeNode> node) override;
  void insert(Ref<TreeNode> node, int index) override;
  void append(Ref<TreeNode> node) override;
  void remove(int index, int length = 1, bool error_if_missing = true) override;
  Ref<TreeNode> pop() override;
  void clear() override;
  void filter(const TreeNodeProc& keep) override;
  void filter_keys(const std::function<bool(int)>& keep) override;
  void sort(const std::function<bool(TreeNode&, TreeNode&)>& comparison = {}) override;
  void reverse() override;
  void splice(const TreeNodes& nodes, int index) override;
  void concat(const TreeNodes& nodes) override;

  TreeNode* parent() const override { return parent_; }
  void set_parent(TreeNode* p) override;
  TreeModel* tree_model() const override { return tree_model_; }
  // Sets the model of this node and of every child already present, down the tree (no lazy node is
  // computed for it).
  void set_tree_model(TreeModel* m) override;

  // The children, read-only (computes a lazy node's children).
  const TreeNodes& children() { return kids(); }

  // Starts loading the siblings a walk that has just reached cs[index] will read next. A big tree does
  // not fit in the cache, and each child is an allocation of its own: without this a walk waits for
  // memory at every node, with it the loads of several nodes overlap. Reading children in order (walks,
  // next-sibling, loops over get) is what it serves; another order only wastes a few prefetches.
  static void read_ahead(const Ref<TreeNode>* cs, std::size_t n, std::size_t index) noexcept;

protected:
  // Every child operation goes through it; a lazy node computes its children here. A subclass that
  // overrides it sets computes_children_ (LazyTreeNode does), so that plain nodes skip the call.
  virtual TreeNodes& internal_children() { return children_; }
  TreeNodes& kids() { return computes_children_ ? internal_children() : children_; }
  bool computes_children_ = false;
  // Takes node out of its parent's list (the parent reports), leaving it without parent.
  void detach_from_other_parent(TreeNode& node);
  // Empties the array, clearing the children's parents; true when there was a child.
  bool drop_all_children();

  TreeNodes children_;

private:
  // The checks of adopting node: not this node or an ancestor, not a model's root, a writable old parent.
  void check_adoptable(TreeNode& node) const;
  // Keeps the children for which keep[i] is true; reports when one was dropped.
  void keep_children(const std::vector<bool>& keep);
  // The splice of nodes at index, read after the detaches; index -1 is the end.
  void splice_nodes(const TreeNodes& nodes, int index);
  void adopt_at(Ref<TreeNode> node, int index);

  TreeModel* tree_model_ = nullptr;
  TreeNode* parent_ = nullptr;
};

// Children made by compute_children the first time anybody reads them, and again on refresh_children,
// which reports children-changed only when the list actually changed. A computation that raises leaves
// the node as it was (uncomputed on a first computation) and lets the error pass.
class LazyTreeNode : public DefaultTreeNode {
public:
  // Keyword node-data only.
  void init(Args& args) override;
  // Recomputes the children when they were computed, else computes them.
  void refresh_children();
  bool children_computed() const;
  ORVO_NAME(LazyTreeNode::children_computed, "children-computed?");

protected:
  LazyTreeNode() { computes_children_ = true; }
  // False drops every child (reporting children-changed, also for a node without children), so the
  // next read computes from scratch; true only stores the flag.
  void set_children_computed(bool v);
  // Fills or edits children in place; first is true on the first computation, false on a refresh.
  virtual void compute_children(TreeNodes& children, bool first) = 0;
  TreeNodes& internal_children() override;

private:
  void wrapped_compute_children(bool first);
  bool children_computed_ = false;
};

// Inlined on purpose: GCC takes a function that only prefetches for one without effect and drops calls
// to it.
[[gnu::always_inline]] inline void DefaultTreeNode::read_ahead(const Ref<TreeNode>* cs, std::size_t n,
                                                               std::size_t index) noexcept {
  // Eight siblings ahead keeps enough loads in flight to hide the memory's latency. A node's first two
  // cache lines hold what a walk reads of it (its class, node-data and child list). Its node-data's own
  // storage is not asked for: finding it means reading the node, which would wait for it here.
  constexpr std::size_t ahead = 8;
  std::size_t from = index + ahead, to = index + ahead + 1;
  if (index == 0) from = 1;
  if (to > n) to = n;
  for (std::size_t i = from; i < to; ++i) {
    const char* p = reinterpret_cast<const char*>(cs[i].get());
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
  }
}

// Raises the error of a walk whose tree changed under it.
[[noreturn]] void tree_changed_during_walk();
// How many tree changes this thread has reported (walks compare it before and after their callbacks).
const std::uint64_t& tree_changes_on_this_thread() noexcept;

template <class Visit, class Enter>
TreeNode* TreeModel::visit_nodes(Visit&& visit, TreeNode* start, Enter&& enter) {
  if (!start) return nullptr;
  const std::uint64_t& changes = tree_changes_on_this_thread();
  const std::uint64_t at_start = changes;
  // One frame per level entered: its node, the child array when the node has one (else its size and
  // get are asked), and the next child to visit.
  struct Frame {
    TreeNode* node;
    const Ref<TreeNode>* kids;
    std::size_t size, next;
  };
  std::vector<Frame> stack;
  TreeNode* n = start;
  for (;;) {
    if (visit(*n)) return n;
    if (changes != at_start) tree_changed_during_walk();
    if (enter(*n)) {
      // Reading the children may run a lazy computation, or a subclass's own size.
      if (n->child_array_ && !static_cast<DefaultTreeNode*>(n)->computes_children_) {
        const TreeNodes& cs = static_cast<DefaultTreeNode*>(n)->children_;
        if (!cs.empty()) stack.push_back({n, cs.data(), cs.size(), 0});
      } else {
        const Ref<TreeNode>* kids = nullptr;
        std::size_t size;
        if (n->child_array_) {
          const TreeNodes& cs = static_cast<DefaultTreeNode*>(n)->children();
          kids = cs.data();
          size = cs.size();
        } else {
          size = static_cast<std::size_t>(n->size());
        }
        if (changes != at_start) tree_changed_during_walk();
        if (size) stack.push_back({n, kids, size, 0});
      }
    }
    for (;;) {
      if (stack.empty()) return nullptr;
      Frame& top = stack.back();
      if (top.next < top.size) {
        const std::size_t i = top.next++;
        if (top.kids) {
          DefaultTreeNode::read_ahead(top.kids, top.size, i);
          n = top.kids[i].get();
        } else {
          n = top.node->get(static_cast<int>(i));
        }
        break;
      }
      stack.pop_back();
    }
  }
}

template <class... A>
Ref<TreeNode> TreeNode::default_(A&&... a) {
  return make<DefaultTreeNode>(std::forward<A>(a)...);
}

}  // namespace orvo
