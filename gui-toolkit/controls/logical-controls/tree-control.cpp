// Sections: TreeNodeSet · options and construction · state · expansion · display order · selection ·
// adjustment and model changes · test driver · TreeControlSelectAll
#include "gui-toolkit/controls/logical-controls/tree-control.h"

#include "gui-toolkit/controls/logical-controls/tree-control-ui.h"
#include "platform/core/Message.h"
#include "platform/gui-base/GuiErrors.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- TreeNodeSet --------------------------------------------------------------------------------------

TreeNodeSet::~TreeNodeSet() { clear(); }
TreeSelection::~TreeSelection() = default;
CurrentNodeChanged::~CurrentNodeChanged() = default;

// The set retains a node only when it is really new, so each member counts for exactly one
// reference however often it is inserted. A second insert of the same node answers false and must
// not retain, because erase and clear release only once.
bool TreeNodeSet::insert(TreeNode* n) {
  if (!set_.insert(n).second) return false;
  n->retain();
  return true;
}

// The release comes after the removal and may drop the last reference, so a caller that still
// needs the node must hold its own.
bool TreeNodeSet::erase(TreeNode* n) {
  if (!set_.erase(n)) return false;
  n->release();
  return true;
}

// The members move to a local set before any is released. A release can destroy a node and run
// further code, which then finds this set already empty and not half iterated.
void TreeNodeSet::clear() {
  std::unordered_set<TreeNode*> old;
  old.swap(set_);
  for (TreeNode* n : old) n->release();
}

// Works in two passes, because erasing from the unordered set inside its own loop would invalidate
// the iterator. The predicate therefore sees the full set for every node, and nodes go only after
// the last answer.
std::size_t TreeNodeSet::erase_if(const std::function<bool(TreeNode&)>& drop) {
  std::vector<TreeNode*> gone;
  for (TreeNode* n : set_)
    if (drop(*n)) gone.push_back(n);
  for (TreeNode* n : gone) erase(n);
  return gone.size();
}

// ---- options and construction -------------------------------------------------------------------------

const OptionKey& TreeControl::display_root_option = declare_option<TreeControl>(
    "display-root?", OptionScope::local, Type::bool_type(), true, &TreeControl::on_display_root_changed);
// Unlike display-root?, this option does not touch expansion, selection or the current node, so
// its handler has no need of adjust.
const OptionKey& TreeControl::display_toggle_buttons_option = declare_option<TreeControl>(
    "display-toggle-buttons?", OptionScope::local, Type::bool_type(), true, &TreeControl::on_state_option_changed);
// The declared type is any_type, so the type check rests on verify_indentation. The same holds for
// tree-connector-width and its verifier.
const OptionKey& TreeControl::indentation_option = declare_option<TreeControl>(
    "indentation", OptionScope::local, Type::any_type(), Distance::pt(12.5), &TreeControl::on_state_option_changed,
    &TreeControl::verify_indentation);
// An inch is 0.0254 m and a pixel is 1/96 of it, which gives about 0.000265 m.
const OptionKey& TreeControl::tree_connector_width_option = declare_option<TreeControl>(
    "tree-connector-width", OptionScope::local, Type::any_type(), Distance{0.0254 / 96},
    &TreeControl::on_state_option_changed, &TreeControl::verify_connector_width);
const OptionKey& TreeControl::font_size_option = redeclare_option_for<TreeControl>(opt::font_size);
ORVO_NAME(TreeControl::display_root_option, "[local-option TreeControl.display-root?]");
ORVO_NAME(TreeControl::display_toggle_buttons_option, "[local-option TreeControl.display-toggle-buttons?]");
ORVO_NAME(TreeControl::indentation_option, "[local-option TreeControl.indentation]");
ORVO_NAME(TreeControl::tree_connector_width_option, "[local-option TreeControl.tree-connector-width]");
ORVO_NAME(TreeControl::font_size_option, "[nonlocal-option TreeControl.font-size]");

void TreeControl::verify_indentation(const Any& v) { verify_any_is_distance_type(v, "indentation"); }
void TreeControl::verify_connector_width(const Any& v) { verify_any_is_distance_type(v, "tree-connector-width"); }

// Hiding the root can leave it collapsed, selected or current, so adjust runs before the reaction.
// Changes made while init is still running are ignored here, because init does both steps itself
// at its end.
void TreeControl::on_display_root_changed(const Any&) {
  if (!initialized_) return;
  adjust();
  react_to_state_change();
}

void TreeControl::on_state_option_changed(const Any&) {
  if (initialized_) react_to_state_change();
}

namespace {
// Accepts a policy as an int from 0 to 2 or as a name. The position in names is cast straight to
// the enumerator, so the array must keep the order of SelectionPolicy: "multiple" is found at 1
// and becomes value 1. An int of 3, an unknown name or another type falls through to the cast
// error.
SelectionPolicy policy_argument(const Any& v) {
  static const char* names[] = {"single", "multiple", "disabled"};
  if (v.holds<std::int32_t>()) {
    int i = v.as_int();
    if (i >= 0 && i <= 2) return static_cast<SelectionPolicy>(i);
  } else if (v.holds<String>()) {
    for (int i = 0; i < 3; ++i)
      if (v.as_string() == String(names[i])) return static_cast<SelectionPolicy>(i);
  }
  throw_cast_error(v, Type::of_kind(TypeKind::int_));
}
}  // namespace

// Items may outlive the control, so their back pointers are cleared while items_ still exists.
TreeControl::~TreeControl() {
  for (TreeItem* item : items_) item->control_ = nullptr;
  if (data_model_) stop_observing(*data_model_);
}

// The selection and the expanded set are made first because adjust, is_expanded and others
// dereference them without a null test. The three keywords are taken out of args before the
// frame's init receives the remainder.
void TreeControl::init(Args& args) {
  selection_ = make<TreeSelection>();
  current_node_ = nullptr;
  expanded_nodes_ = make<TreeNodeSet>();
  Any model = args.take_or("data-model", Any());
  Any proc = args.take_or("tree-item-creation-proc", Any());
  Any policy = args.take_or("selection-policy", Any());
  data_model_ = model.is_null() ? make<TreeModel>() : model.as_ref<TreeModel>();
  if (proc.is_null()) {
    tree_item_creation_proc = &TreeControl::default_tree_item_creation_proc;
  } else {
    Ref<Procedure> p = proc.as_procedure();
    // The closure captures the procedure by Ref, which keeps it alive as long as the control can
    // call it. A null answer is turned into an error here, so callers need not test for it.
    tree_item_creation_proc = [p](TreeNode& n) {
      Any item = p->call({Any(Ref<TreeNode>(&n))});
      Ref<TreeItem> made = item.as_ref<TreeItem>();
      if (!made) error("The tree item creation procedure answered null.");
      return made;
    };
  }
  selection_policy_ = policy.is_null() ? SelectionPolicy::single : policy_argument(policy);
  set_option(opt::selection_context, Any(static_cast<Object*>(this)));
  observe(*data_model_);
  MultiUIControlFrame::init(args);
  // Set only after the frame's init, so options applied there do not each trigger an adjustment.
  // The single pass below covers them all.
  initialized_ = true;
  // The state as a new model would leave it (the root expanded when hidden).
  adjust();
  react_to_state_change();
}

Ref<TreeItem> TreeControl::default_tree_item_creation_proc(TreeNode& node) {
  return make<DefaultTreeItem>(Ref<TreeNode>(&node));
}

Ref<Graphic> TreeControl::create_default_ui_object() {
  return create_default_ui_object_for<TreeControl, PlaceholderTreeControlUI>();
}

// Null when there is no UI object or when it is of another kind, so every caller tests the result
// before telling the UI anything.
TreeControlUI* TreeControl::tree_control_ui() const { return dynamic_cast<TreeControlUI*>(ui_object()); }

Ref<Command> TreeControl::create_command(const String& name) {
  if (name == String("select-all")) return make<TreeControlSelectAll>(*this);
  return SelectionContext::create_command(name);
}

// ---- state --------------------------------------------------------------------------------------------

TreeNode* TreeControl::hidden_root() const {
  // Also null when the model has no root, so comparing a non-null node with the result is enough
  // for callers.
  return !display_root() && data_model_ ? data_model_->root() : nullptr;
}

// A null node counts as not present and raises the error too. The const_cast only serves to wrap
// the node for the message.
void TreeControl::check_present(const TreeNode* n) const {
  if (!is_present(n))
    error("Cannot perform action on node '%s': Node not present in TreeControl's data model.",
          Ref<TreeNode>(const_cast<TreeNode*>(n)));
}

// Null passes, unlike in check_present.
void TreeControl::check_not_hidden_root(const TreeNode* n) const {
  if (n && n == hidden_root())
    error("Cannot perform requested operation on root node when TreeControl.display-root? is false.");
}

// The selection is emptied while the old policy still holds, so no moment exists in which it
// breaks the new one. Going from multiple to single with one node selected keeps that node.
// Commands are updated because select-all is enabled only under multiple.
void TreeControl::set_selection_policy(SelectionPolicy p) {
  if (p == selection_policy_) return;
  if (p == SelectionPolicy::disabled || (p == SelectionPolicy::single && selection_->nodes().size() > 1))
    select_nothing();
  selection_policy_ = p;
  request_update_commands();
}

// A null model throws before anything changes, and setting the same model again does nothing.
void TreeControl::set_data_model(Ref<TreeModel> m) {
  if (!m) throw_cast_error(Any(), Type::of_class<TreeModel>());
  if (m == data_model_) return;
  if (data_model_) stop_observing(*data_model_);
  data_model_ = std::move(m);
  observe(*data_model_);
  // Nodes of the old model are no longer present once data_model_ is replaced, so a bulk change
  // clears them from the expanded set, the selection and the current node. The sender has to be
  // the new model, since the handler ignores changes from others.
  auto bulk = make<TreeModelChange>(TreeModelChangeType::bulk_changes);
  handle_observer_message(*data_model_, Any(bulk));
}

void TreeControl::set_current_node(TreeNode* n) {
  if (n == current_node_.get()) return;
  if (n) {
    check_present(n);
    check_not_hidden_root(n);
    // The parent is expanded with its ancestors and the node itself is left out, so becoming
    // current does not open the node's own children.
    if (highest_collapsed_ancestor(*n) && n->parent()) expand_node(*n->parent(), Expand::ancestors);
  }
  // The old node is held until the UI has been told, as the control's reference may have been the
  // last one.
  Ref<TreeNode> old = std::move(current_node_);
  current_node_ = n;
  queue_event<CurrentNodeChanged>();
  if (auto* ui = tree_control_ui()) ui->note_current_node_changed(old.get(), n);
}

// All nodes are checked before the set is replaced, so a failing call leaves the old set in use.
// The null passed on says that no single node stands for the change. Because the set is shared,
// later edits by its owner take effect without a report.
void TreeControl::set_expanded_nodes(Ref<TreeNodeSet> s) {
  if (!s) throw_cast_error(Any(), Type::of_class<TreeNodeSet>());
  for (TreeNode* n : *s) check_present(n);
  expanded_nodes_ = std::move(s);
  note_expansion_toggled(nullptr);
}

// ---- expansion ----------------------------------------------------------------------------------------

TreeNode* TreeControl::first_ancestor(const TreeNode& n, bool expanded) const {
  // Starts at the parent, so the state of n itself never counts.
  for (TreeNode* p = n.parent(); p; p = p->parent())
    if (expanded_nodes_->contains(p) == expanded) return p;
  return nullptr;
}

// Walks to the root and keeps the last collapsed node found. With root > a > b > n and both a and
// b collapsed the answer is a, the row under which n disappears. Null means that n is visible.
TreeNode* TreeControl::highest_collapsed_ancestor(const TreeNode& n) const {
  TreeNode* highest = nullptr;
  for (TreeNode* p = n.parent(); p; p = p->parent())
    if (!expanded_nodes_->contains(p)) highest = p;
  return highest;
}

// Collects all changes and reports once at the end, or not at all if every node was expanded
// already. The reported node is the topmost one changed through the ancestors, else n, even if
// only descendants changed.
void TreeControl::expand_node(TreeNode& n, Expand how) {
  check_present(&n);
  TreeNode* changed = nullptr;
  if (expanded_nodes_->insert(&n)) changed = &n;
  if (unsigned(how) & unsigned(Expand::descendants)) {
    // Every node below, entering collapsed ones (lazy children are computed).
    std::vector<TreeNode*> stack;
    // Children are pushed last to first, so they come off the stack in child order.
    for (int i = n.size(); i-- > 0;) stack.push_back(n.get(i));
    while (!stack.empty()) {
      TreeNode* d = stack.back();
      stack.pop_back();
      if (expanded_nodes_->insert(d)) changed = &n;
      for (int i = d->size(); i-- > 0;) stack.push_back(d->get(i));
    }
  }
  if (unsigned(how) & unsigned(Expand::ancestors)) {
    // Each insertion makes the next call find a higher ancestor, so the loop ends at the root and
    // changed ends as the highest one. With a and its parent r both collapsed, a is inserted
    // first, then r, and r is reported.
    while (TreeNode* a = first_ancestor(n, false)) {
      expanded_nodes_->insert(a);
      changed = a;
    }
  }
  if (changed) note_expansion_toggled(changed);
}

void TreeControl::collapse_node(TreeNode& n, Collapse how) {
  check_present(&n);
  TreeNode* changed = nullptr;
  TreeNode* hidden = hidden_root();
  // The hidden root has to stay expanded, since nothing could be displayed otherwise. Its
  // descendants can still be collapsed below.
  if (&n != hidden && expanded_nodes_->erase(&n)) changed = &n;
  if (unsigned(how) & unsigned(Collapse::descendants)) {
    std::vector<TreeNode*> stack;
    for (int i = n.size(); i-- > 0;) stack.push_back(n.get(i));
    while (!stack.empty()) {
      TreeNode* d = stack.back();
      stack.pop_back();
      if (expanded_nodes_->erase(d)) changed = &n;
      // Descends whether or not d was expanded, because expanded nodes may sit below collapsed
      // ones.
      for (int i = d->size(); i-- > 0;) stack.push_back(d->get(i));
    }
  }
  if (unsigned(how) & unsigned(Collapse::ancestors)) {
    while (TreeNode* a = first_ancestor(n, true)) {
      // The hidden root is the top of the tree, so nothing above it is left to collapse. Leaving
      // the loop is necessary: skipping it instead would make first_ancestor answer it forever.
      if (a == hidden) break;
      expanded_nodes_->erase(a);
      changed = a;
    }
  }
  if (changed) note_expansion_toggled(changed);
}

// ---- display order ------------------------------------------------------------------------------------

TreeNode* TreeControl::walk_nodes(const TreeNodeProc& proc, TreeNode* start, HiddenNodes hidden) const {
  if (!start) start = data_model_ ? data_model_->root() : nullptr;
  if (!start) return nullptr;
  // The stack holds references because proc may change the tree, and a waiting node must survive
  // that. Each node goes to proc before its expansion is asked, so a proc that expands or
  // collapses the node decides whether its children follow. A hidden root is passed to proc like
  // any other node.
  std::vector<Ref<TreeNode>> stack{Ref<TreeNode>(start)};
  while (!stack.empty()) {
    Ref<TreeNode> n = std::move(stack.back());
    stack.pop_back();
    if (proc(*n)) return n.get();
    // The expansion is asked first, so a collapsed lazy node is not computed by the walk.
    if (hidden == HiddenNodes::enter || is_expanded(*n))
      for (int i = n->size(); i-- > 0;) stack.emplace_back(n->get(i));
  }
  return nullptr;
}

// Tries the first child, then the next sibling, then the next sibling of each ancestor in turn.
// With root(a(a1), b) all expanded, a1 has no sibling, so the climb reaches a and answers b. After
// the last node the answer is null.
TreeNode* TreeControl::next_node(TreeNode& n, HiddenNodes hidden) const {
  check_present(&n);
  const bool skip = hidden == HiddenNodes::skip;
  TreeNode* node = &n;
  // Inside a collapsed subtree, the next node is the one after its highest collapsed ancestor.
  if (skip)
    if (TreeNode* a = highest_collapsed_ancestor(n)) node = a;
  // The expansion is asked first, so a collapsed lazy node is not computed.
  if ((!skip || is_expanded(*node)) && node->has_children()) return node->get(0);
  for (TreeNode* m = node; m; m = m->parent())
    if (TreeNode* s = m->next_sibling()) return s;
  return nullptr;
}

// Mirrors next_node, except that inside a collapsed subtree the collapsed ancestor itself is the
// answer, since its row comes before the hidden place.
TreeNode* TreeControl::previous_node(TreeNode& n, HiddenNodes hidden) const {
  check_present(&n);
  const bool skip = hidden == HiddenNodes::skip;
  if (skip)
    if (TreeNode* a = highest_collapsed_ancestor(n)) return a;
  if (TreeNode* s = n.previous_sibling()) {
    // The row just above is the deepest last descendant of the previous sibling, so the loop
    // follows last children as far as they are displayed.
    TreeNode* c = s;
    while ((!skip || is_expanded(*c)) && c->has_children()) c = c->get(c->size() - 1);
    return c;
  }
  TreeNode* p = n.parent();
  // A hidden root has no row, so its first child has no previous node. With HiddenNodes::enter the
  // root is answered.
  if (!p || (skip && p == hidden_root())) return nullptr;
  return p;
}

// Follows last children down from the root and, with skip, stops at the first collapsed node.
TreeNode* TreeControl::last_node(HiddenNodes hidden) const {
  TreeNode* n = data_model_ ? data_model_->root() : nullptr;
  if (!n) return nullptr;
  const bool skip = hidden == HiddenNodes::skip;
  while ((!skip || is_expanded(*n)) && n->has_children()) n = n->get(n->size() - 1);
  return n;
}

// ---- selection ----------------------------------------------------------------------------------------

void TreeControl::select_nodes(const std::vector<TreeNode*>& nodes, SelectMode mode) {
  // The nodes asked for, in a set of this call's own (applets run on threads of their own).
  TreeNodeSet pending;
  // The set removes duplicates, so the same node given twice counts as one under the single
  // policy. It also retains the nodes until the call ends.
  pending.reserve(nodes.size());
  for (TreeNode* n : nodes) {
    if (!n) throw_cast_error(Any(), Type::of_class<TreeNode>());
    check_not_hidden_root(n);
    check_present(n);
    pending.insert(n);
  }
  TreeNodeSet& sel = selection_->nodes();
  // Comes before the policy check, so an empty request on an empty selection passes under every
  // policy and reports nothing.
  if (pending.same_nodes(sel)) return;
  // The policy is checked against the selection the call would make, before anything changes.
  std::size_t result = pending.size();
  // Only selected nodes that were not asked for add to the count. With {a, b} selected and {b, c}
  // added, the result is 2 + 1 = 3.
  if (mode == SelectMode::add)
    for (TreeNode* n : sel) result += !pending.contains(n);
  if ((result >= 1 && selection_policy_ == SelectionPolicy::disabled) ||
      (result > 1 && selection_policy_ == SelectionPolicy::single))
    error("Call to TreeControl.select-nodes incompatible with TreeControl.selection-policy.");
  // The pending set still holds the nodes asked for, so this cannot free one that only the
  // selection kept alive.
  if (mode == SelectMode::replace) sel.clear();
  // Expanding runs adjust in the middle of the loop. Nodes inserted in earlier rounds survive it,
  // because their ancestors are expanded by then.
  for (TreeNode* n : nodes) {
    // The displayed root has no ancestors to expand.
    if (n->parent() && highest_collapsed_ancestor(*n)) expand_node(*n->parent(), Expand::ancestors);
    sel.insert(n);
  }
  note_selection_changed();
}

void TreeControl::select_all() {
  if (selection_policy_ != SelectionPolicy::multiple)
    error("Call to TreeControl.select-all incompatible with TreeControl.selection-policy.");
  TreeNode* hidden = hidden_root();
  TreeNodeSet& sel = selection_->nodes();
  bool grew = false;
  visit_nodes([&](TreeNode& n) {
    // The walk meets the hidden root too, so it is left out here. The operator |= evaluates insert
    // for every node, where || would stop inserting after the first success.
    if (&n != hidden) grew |= sel.insert(&n);
    return false;
  });
  if (grew) note_selection_changed();
}

void TreeControl::deselect_nodes(const std::vector<TreeNode*>& nodes) {
  bool removed = false;
  // Null and unselected nodes are passed over without an error. As in select_all, |= keeps erasing
  // after the first hit.
  for (TreeNode* n : nodes) removed |= n && selection_->nodes().erase(n);
  if (removed) note_selection_changed();
}

void TreeControl::select_nothing() {
  if (selection_->empty()) return;
  selection_->nodes().clear();
  note_selection_changed();
}

void TreeControl::note_selection_changed() {
  queue_event<SelectionChanged>();
  if (auto* ui = tree_control_ui()) ui->note_selection_changed();
}

// ---- adjustment and model changes ---------------------------------------------------------------------

void TreeControl::note_expansion_toggled(TreeNode* n) {
  // Adjusting can release nodes from the selection, so n is held until the UI has seen it. It may
  // be null when the whole set was replaced.
  Ref<TreeNode> hold(n);
  adjust();
  if (auto* ui = tree_control_ui()) ui->note_expansion_toggled(n);
}

// Restores the invariants after a change of expansion, model or root display. The hidden root is
// expanded first, because the visibility tests that follow would otherwise count every node below
// it as hidden.
void TreeControl::adjust() {
  TreeNode* hidden = hidden_root();
  if (hidden) expanded_nodes_->insert(hidden);
  // An absent current node becomes null, while one hidden by a collapse moves up to its highest
  // collapsed ancestor. That ancestor is itself visible, so set_current_node expands nothing and
  // does not come back here.
  if (current_node_) {
    if (!is_present(current_node_.get()) || current_node_ == hidden) set_current_node(nullptr);
    else if (TreeNode* a = highest_collapsed_ancestor(*current_node_)) set_current_node(a);
  }
  // Selected nodes that became hidden are dropped and not moved up like the current node.
  const std::size_t dropped = selection_->nodes().erase_if([&](TreeNode& n) {
    return !is_present(&n) || &n == hidden || highest_collapsed_ancestor(n) != nullptr;
  });
  if (dropped) note_selection_changed();
}

void TreeControl::drop_absent_expanded_nodes() {
  // The set retains its nodes, so those that left the model can still be asked which model they
  // belong to.
  expanded_nodes_->erase_if([&](TreeNode& n) { return !is_present(&n); });
}

void TreeControl::handle_observer_message(Observable& sender, const Any& message) {
  if (auto* change = message.as<TreeModelChange>(); change && &sender == static_cast<Observable*>(data_model_.get())) {
    // The change is held because the calls below run other code before it is last used.
    Ref<TreeModelChange> hold(change);
    // A node_changed message does not alter which nodes exist, so the state stands and only the UI
    // hears of it. For the others, absent nodes go first and the UI is told last, when it can read
    // the adjusted state.
    if (change->change_type() != TreeModelChangeType::node_changed) {
      drop_absent_expanded_nodes();
      adjust();
    }
    if (auto* ui = tree_control_ui()) ui->note_tree_model_change(*change);
  }
  MultiUIControlFrame::handle_observer_message(sender, message);
}

// The model needs no handling here, because data_model_ keeps it alive while it is observed.
void TreeControl::observable_destroyed(Observable&) {}

// ---- test driver --------------------------------------------------------------------------------------

String TreeControl::node_label_text(TreeNode& n) const {
  if (auto* ui = tree_control_ui()) return ui->get_node_label_text(n);
  return tree_node_label_text(n);
}

namespace {
// A "#" index: digits only, at most 9 of them; -1 otherwise.
int parse_child_index(const String& s) {
  // The largest index accepted is 999999999, which fits an int, so the sum below cannot overflow.
  // A lone "#" is refused.
  if (s.size() < 2 || s.size() > 10) return -1;
  int v = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}
}  // namespace

// Resolves a path such as "Root;#1;Leaf": the displayed root by label, its second child by index,
// then a child by label. Expansion is not considered, so nodes below collapsed ones are found too.
// Any component that matches nothing ends the search with null.
TreeNode* TreeControl::node_from_path(const String& path) const {
  TreeNode* root = data_model_ ? data_model_->root() : nullptr;
  if (!root || path.empty()) return nullptr;
  std::vector<String> parts;
  std::size_t start = 0;
  // Running up to path.size() closes the last component, which has no ";" after it. "a;" therefore
  // gives "a" and an empty component, which matches only an empty label.
  for (std::size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == u';') {
      parts.push_back(path.substr(static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(i - start)));
      start = i + 1;
    }
  // A displayed root is named by the first component; a hidden one is where the path starts.
  TreeNode* node = nullptr;
  std::size_t k = 0;
  if (display_root()) {
    const String& first = parts[0];
    if (first.starts_with(u"#")) {
      // The root has no siblings, so "#0" is the only index that names it.
      if (parse_child_index(first) != 0) return nullptr;
    } else if (node_label_text(*root) != first) {
      return nullptr;
    }
    node = root;
    k = 1;
  } else {
    // Here k stays 0, so the first component already names a child. The hidden root itself cannot
    // be reached by a path.
    node = root;
  }
  for (; k < parts.size(); ++k) {
    const String& part = parts[k];
    TreeNode* next = nullptr;
    if (part.starts_with(u"#")) {
      const int i = parse_child_index(part);
      if (i < 0) return nullptr;
      next = node->get_if_exists(i).first;
    } else {
      // The first child wins when several have the same label. A label that begins with "#" cannot
      // be matched, since such a component is read as an index.
      for (int i = 0, n = node->size(); i < n && !next; ++i)
        if (node_label_text(*node->get(i)) == part) next = node->get(i);
    }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

std::vector<TreeNode*> TreeControl::display_range(TreeNode* a, TreeNode* b, const String& action) const {
  std::vector<TreeNode*> order;
  visit_nodes([&](TreeNode& n) { order.push_back(&n); return false; });
  auto index_of = [&](TreeNode* n) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == n) return static_cast<std::ptrdiff_t>(i);
    return std::ptrdiff_t{-1};
  };
  const std::ptrdiff_t ia = index_of(a), ib = index_of(b);
  // A node inside a collapsed subtree has no display index.
  if (ia < 0 || ib < 0) error("Failed to parse the arguments for '%s'.", action);
  // The ends may come in either order and both are included: indexes 5 and 2 give lo 2 and hi 5,
  // so four nodes.
  const auto lo = std::min(ia, ib), hi = std::max(ia, ib);
  return std::vector<TreeNode*>(order.begin() + lo, order.begin() + hi + 1);
}

Any TreeControl::test_run(const String& action, const std::vector<Any>& args) {
  // Turns a path that names nothing into an error, so the actions below can dereference the
  // result.
  auto path_node = [&](std::size_t i) {
    TreeNode* n = node_from_path(args[i].holds<String>() ? args[i].as_string() : args[i].to_display_string());
    if (!n) error("Failed to parse the arguments for '%s'.", action);
    return n;
  };
  if (action == String("Activate")) {
    ORVO_ASSERT(args.size() <= 1, "args.size <= 1");
    become_active();
    // Without an argument the selection stays as it is and only the Action event is queued.
    if (args.size() == 1) select_nodes({path_node(0)});
    queue_event<Action>();
    return Any();
  }
  static const char* single[] = {"Expand", "Collapse", "Select", "ExtendRange", "Deselect"};
  for (const char* name : single) {
    // The name is matched first so that the five actions share one argument check and one path
    // lookup.
    if (action != String(name)) continue;
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    become_active();
    TreeNode* n = path_node(0);
    if (action == String("Expand")) expand_node(*n);
    else if (action == String("Collapse")) collapse_node(*n);
    else if (action == String("Select")) select_nodes({n});
    else if (action == String("ExtendRange")) select_nodes({n}, SelectMode::add);
    else deselect_nodes({n});
    return Any();
  }
  if (action == String("SelectRange") || action == String("AddRange") || action == String("DeselectRange")) {
    ORVO_ASSERT(args.size() == 2, "args.size == 2");
    become_active();
    TreeNode* a = path_node(0);
    TreeNode* b = path_node(1);
    // The range is computed in full before the selection changes, since selecting may expand nodes
    // and alter the display order.
    std::vector<TreeNode*> range = display_range(a, b, action);
    if (action == String("SelectRange")) select_nodes(range);
    else if (action == String("AddRange")) select_nodes(range, SelectMode::add);
    else deselect_nodes(range);
    return Any();
  }
  return MultiUIControlFrame::test_run(action, args);
}

// ---- TreeControlSelectAll -----------------------------------------------------------------------------

bool TreeControlSelectAll::enabled() const {
  // The order of the tests matters: tree_ is a plain pointer and is read only once has_context has
  // answered true.
  return has_context() && SelectionContextCommand::enabled() && tree_->selection_policy() == SelectionPolicy::multiple;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TreeControl, method("current-node", &TreeControl::current_node),
           method("set-current-node", &TreeControl::set_current_node),
           method("expand-node", [](TreeControl& t, TreeNode& n) { t.expand_node(n); }));
ORVO_CLASS(CurrentNodeChanged);

}  // namespace orvo
