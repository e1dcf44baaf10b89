// The tree control: a TreeModel shown as an indented outline. The control keeps what the model does not:
// which nodes are expanded, which are selected, which is current, whether the root is shown, and the
// procedure that makes one TreeItem per node (called by the UI for the rows it shows). Drawing, layout,
// keyboard and pointer belong to the UI object, a TreeControlUI (tree-control-ui.h).
//
// Contents:
//   TreeNodeSet            a set of nodes, shared by reference (the expanded set, a selection's nodes)
//   TreeSelection          the selected nodes
//   CurrentNodeChanged     queued when the current node changes
//   TreeControl            the control
//   TreeControlSelectAll   the "select-all" command of a tree
//
// Invariants after every public operation and every model change (TreeControl):
//   when display-root? is false the model's root is expanded;
//   the current node is null, or present (in the control's model), visible, and not the hidden root;
//   every selected node is present, visible and not the hidden root.
// "Visible": no ancestor is outside the expanded set. The expanded set may hold present nodes below
// collapsed ones (collapsing forgets nothing below unless asked).
//
// Reports: a change of selection queues SelectionChanged and tells the UI; a change of expansion adjusts
// the state (above) and tells the UI; every model change is passed to the UI. Events are queued, UI calls
// immediate. Errors leave the state as it was where the check can come first (node arguments, the
// selection policy); elsewhere as far as the operation got.
#pragma once

#include <functional>
#include <unordered_set>
#include <vector>

#include "package-frame/Names.h"
#include "gui-toolkit/controls/logical-controls/selection.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "gui-toolkit/controls/logical-controls/tree-model.h"
#include "platform/gui-base/SelectionContext.h"

namespace orvo {

class TreeItem;
class TreeControlUI;

// A set of nodes that holds them (a node in a set stays alive, so its address is never reused by
// another node while the set names it).
class TreeNodeSet : public Object {
public:
  TreeNodeSet() = default;
  ~TreeNodeSet() override;

  bool contains(const TreeNode* n) const { return set_.count(const_cast<TreeNode*>(n)) != 0; }
  // True when the set grew.
  bool insert(TreeNode* n);
  // True when the set shrank.
  bool erase(TreeNode* n);
  void clear();
  std::size_t size() const { return set_.size(); }
  bool empty() const { return set_.empty(); }
  void reserve(std::size_t n) { set_.reserve(n); }
  // Drops every node for which drop answers true; answers how many went.
  std::size_t erase_if(const std::function<bool(TreeNode&)>& drop);
  // The nodes, in no particular order.
  std::vector<TreeNode*> nodes() const { return {set_.begin(), set_.end()}; }
  auto begin() const { return set_.begin(); }
  auto end() const { return set_.end(); }
  bool same_nodes(const TreeNodeSet& other) const { return set_ == other.set_; }

private:
  std::unordered_set<TreeNode*> set_;  // each member retained once
};

class TreeSelection : public Selection {
public:
  TreeSelection() : nodes_(make<TreeNodeSet>()) {}
  ~TreeSelection() override;
  bool empty() const override { return nodes_->empty(); }
  TreeNodeSet& nodes() { return *nodes_; }
  const TreeNodeSet& nodes() const { return *nodes_; }

private:
  Ref<TreeNodeSet> nodes_;
};

class CurrentNodeChanged : public GuiEvent {
public:
  ~CurrentNodeChanged() override;
};

using TreeItemCreationProc = std::function<Ref<TreeItem>(TreeNode&)>;

// Named flags of the expansion and walk operations (combine with |).
enum class Expand : unsigned { node = 0, ancestors = 1, descendants = 2 };
enum class Collapse : unsigned { node = 0, ancestors = 1, descendants = 2 };
constexpr Expand operator|(Expand a, Expand b) { return Expand(unsigned(a) | unsigned(b)); }
constexpr Collapse operator|(Collapse a, Collapse b) { return Collapse(unsigned(a) | unsigned(b)); }
// Whether a walk or a display-order step passes through collapsed nodes' children.
enum class HiddenNodes : unsigned char { skip, enter };
enum class SelectMode : unsigned char { replace, add };

class TreeControl : public MultiUIControlFrame, public SelectionContext {
  ORVO_MADE_BY_MAKE(TreeControl)
  ~TreeControl() override;

  static const OptionKey& display_root_option;            // "display-root?", bool, true
  static const OptionKey& display_toggle_buttons_option;  // "display-toggle-buttons?", bool, true
  static const OptionKey& indentation_option;             // "indentation", Distance, 1.25em (12.5pt)
  static const OptionKey& tree_connector_width_option;    // "tree-connector-width", Distance, 1px
  static const OptionKey& font_size_option;               // the base's nonlocal `font-size`

  // Keywords data-model (a new empty TreeModel), tree-item-creation-proc (a Procedure from TreeNode to
  // TreeItem; the default one), selection-policy (a SelectionPolicy as int, or its name; single),
  // ui-object; the rest go to the frame.
  void init(Args& args) override;

  // A new DefaultTreeItem for the node, without an icon.
  static Ref<TreeItem> default_tree_item_creation_proc(TreeNode& node);
  TreeItemCreationProc tree_item_creation_proc;

  // --- state
  SelectionPolicy selection_policy() const { return selection_policy_; }
  // Switching to disabled, or to single with more than one node selected, first empties the selection.
  void set_selection_policy(SelectionPolicy p);
  TreeModel* data_model() const { return data_model_.get(); }
  // Observes the new model and handles a bulk change from it at once.
  void set_data_model(Ref<TreeModel> m);
  TreeNode* current_node() const { return current_node_.get(); }
  // A non-null node must be present and not the hidden root; its collapsed ancestors are expanded.
  // Queues CurrentNodeChanged and tells the UI when the node changes.
  void set_current_node(TreeNode* n);
  TreeNodeSet& expanded_nodes() const { return *expanded_nodes_; }
  // Every node of s must be present; s itself becomes the expanded set (shared, not copied).
  void set_expanded_nodes(Ref<TreeNodeSet> s);
  bool display_root() const { return get_bool(display_root_option); }
  // The model's root while display-root? is false, else null.
  TreeNode* hidden_root() const;
  bool is_expanded(const TreeNode& n) const { return expanded_nodes_->contains(&n); }
  // In the control's model.
  bool is_present(const TreeNode* n) const { return n && data_model_ && n->tree_model() == data_model_.get(); }
  // No ancestor outside the expanded set.
  bool is_visible(const TreeNode& n) const { return highest_collapsed_ancestor(n) == nullptr; }

  // --- expansion (one expansion report per call that changed something)
  void expand_node(TreeNode& n, Expand how = Expand::node);
  void collapse_node(TreeNode& n, Collapse how = Collapse::node);

  // --- display order
  // Pre-order from start (the model's root); the first node proc answers true for, or null. Below a
  // collapsed node the walk descends only with HiddenNodes::enter.
  TreeNode* walk_nodes(const TreeNodeProc& proc, TreeNode* start = nullptr, HiddenNodes hidden = HiddenNodes::skip) const;
  // The same walk for C++ callers, on the terms of TreeModel::visit_nodes (visit must not change the tree).
  template <class Visit>
  TreeNode* visit_nodes(Visit&& visit, TreeNode* start = nullptr, HiddenNodes hidden = HiddenNodes::skip) const {
    if (!start) start = data_model_ ? data_model_->root() : nullptr;
    return TreeModel::visit_nodes(std::forward<Visit>(visit), start,
                                  [&](TreeNode& n) { return hidden == HiddenNodes::enter || is_expanded(n); });
  }
  TreeNode* next_node(TreeNode& n, HiddenNodes hidden = HiddenNodes::skip) const;
  TreeNode* previous_node(TreeNode& n, HiddenNodes hidden = HiddenNodes::skip) const;
  TreeNode* last_node(HiddenNodes hidden = HiddenNodes::skip) const;

  // --- selection
  TreeSelection* selection() override { return selection_.get(); }
  const TreeSelection& tree_selection() const { return *selection_; }
  bool is_selected(const TreeNode& n) const { return selection_->nodes().contains(&n); }
  // Every node must be present and not the hidden root, and the result must suit the policy; all is
  // checked before anything changes. Nothing happens when the nodes are the selection already.
  // Collapsed ancestors are expanded; one selection report.
  void select_nodes(const std::vector<TreeNode*>& nodes, SelectMode mode = SelectMode::replace);
  // Policy multiple only: every node the walk without collapsed children meets, except the hidden root.
  void select_all() override;
  void deselect_nodes(const std::vector<TreeNode*>& nodes);
  void select_nothing() override;
  Graphic* container() const override { return const_cast<TreeControl*>(this); }
  Ref<Command> create_command(const String& name) override;

  // --- the UI object
  // The UI object when it is a TreeControlUI, else null.
  TreeControlUI* tree_control_ui() const;
  Ref<Graphic> create_default_ui_object() override;
  void handle_observer_message(Observable& sender, const Any& message) override;
  void observable_destroyed(Observable& sender) override;

  String style_element() const override { return style_element_or(*this, "TreeControl"); }
  String test_type_name() const override { return test_type_names::tree; }
  // Node arguments are paths: components split at ";", each "#index" or a child's label text.
  Any test_run(const String& action, const std::vector<Any>& args) override;
  // The node a test path names, or null.
  TreeNode* node_from_path(const String& path) const;
  // The label text the test driver compares (the UI's, else the TreeControlUI rule).
  String node_label_text(TreeNode& n) const;

  // Items point back at the control they are placed in; the control clears them when it goes.
  void register_item(TreeItem& item) { items_.insert(&item); }
  void unregister_item(TreeItem& item) { items_.erase(&item); }

private:
  void on_display_root_changed(const Any&);
  void on_state_option_changed(const Any&);
  void verify_indentation(const Any& v);
  void verify_connector_width(const Any& v);

  void check_present(const TreeNode* n) const;
  void check_not_hidden_root(const TreeNode* n) const;
  // The nearest proper ancestor whose membership in the expanded set is `expanded`, or null.
  TreeNode* first_ancestor(const TreeNode& n, bool expanded) const;
  TreeNode* highest_collapsed_ancestor(const TreeNode& n) const;
  void note_selection_changed();
  void note_expansion_toggled(TreeNode* n);
  void adjust();
  void drop_absent_expanded_nodes();
  // The nodes of the walk without collapsed children from the root, as the range test actions use them.
  std::vector<TreeNode*> display_range(TreeNode* a, TreeNode* b, const String& action) const;

  Ref<TreeSelection> selection_;
  Ref<TreeNode> current_node_;
  Ref<TreeModel> data_model_;
  Ref<TreeNodeSet> expanded_nodes_;
  SelectionPolicy selection_policy_ = SelectionPolicy::single;
  bool initialized_ = false;
  std::unordered_set<TreeItem*> items_;
};

class TreeControlSelectAll : public SelectAllCommand {
protected:
  friend struct ::orvo::Construct;
  explicit TreeControlSelectAll(TreeControl& c) : SelectAllCommand(c), tree_(&c) {}

public:
  TreeControl& control() const { return *tree_; }
  // The selection-context rule, and the policy multiple.
  bool enabled() const override;
  ORVO_NAME(TreeControlSelectAll::enabled, "enabled?");

private:
  TreeControl* tree_;
};

}  // namespace orvo
