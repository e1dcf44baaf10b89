// The tree control: expansion and display order, selection under each policy (with the events and UI
// notes each change makes), model changes, the test actions, the items and icons drawn into a recording
// renderer, and a seeded checker that mutates a model shown by two controls and re-checks both after every
// message.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/tree-control-ui.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Border.h"
#include "platform/gui-base/Label.h"
#include "platform/testing/GuiHarness.h"
#include "tree-fixtures.h"

namespace orvo {
namespace {

using test::lazy;
using test::name_of;
using test::node;
using test::shape;
using Lines = std::vector<std::string>;

// A UI that logs what the control tells it.
struct RecordingTreeUI : TreeControlUI {
  // A bulk change is logged without a node name. Other changes name the node they report, so
  // removing a child of R is logged as "model R", after the parent and not the removed child.
  void note_tree_model_change(const TreeModelChange& c) override {
    log.push_back(c.change_type() == TreeModelChangeType::bulk_changes ? "model bulk" : "model " + name_of(c.node()));
  }
  void note_current_node_changed(TreeNode* o, TreeNode* n) override { log.push_back("current " + name_of(o) + " " + name_of(n)); }
  void note_selection_changed() override { log.push_back("selection"); }
  void note_expansion_toggled(TreeNode* n) override { log.push_back("expansion " + name_of(n)); }
  // Hands over the log and leaves it empty, so each expectation sees just the notes made since the
  // previous take(). A test that skips a take() finds the earlier notes at the front of the next
  // result.
  Lines take() { return std::exchange(log, {}); }
  Lines log;
};

std::vector<std::string> names(const std::vector<TreeNode*>& ns) {
  std::vector<std::string> out;
  for (auto* n : ns) out.push_back(name_of(n));
  return out;
}

// Sorting frees the expectations from the order in which the set lists its nodes. Use names()
// instead where the order itself is under test.
std::vector<std::string> sorted_names(const TreeNodeSet& s) {
  auto out = names(s.nodes());
  std::sort(out.begin(), out.end());
  return out;
}

class TreeControlTest : public ::testing::Test {
protected:
  // R(a(a1 a2(a21)) b c(c1)), display-root? as given, with a recording UI.
  void build(bool display_root = false, SelectionPolicy policy = SelectionPolicy::multiple) {
    // Nodes are made from the leaves up, because node() takes the children as arguments. Calling
    // build() again replaces all these Refs, so a raw pointer kept from an earlier build must be
    // fetched anew.
    a21 = node("a21");
    a2 = node("a2", a21);
    a1 = node("a1");
    a = node("a", a1, a2);
    b = node("b");
    c1 = node("c1");
    c = node("c", c1);
    r = node("R", a, b, c);
    model = make<TreeModel>(kw("root", r));
    ui = make<RecordingTreeUI>();
    tree = make<TreeControl>(kw("data-model", model), kw("ui-object", ui), kw("display-root?", display_root),
                             kw("selection-policy", static_cast<int>(policy)));
    // Construction may already have told the UI something and queued events. Both are dropped
    // here, so a test starts with an empty log and an idle queue.
    ui->take();
    harness.run_until_idle();
  }
  // The pending classes must be read before the queue runs, since running it delivers the events
  // and they are no longer pending. A second call therefore shows just what was queued after the
  // first.
  Lines events() {
    auto e = test::pending_classes(tree.get());
    harness.run_until_idle();
    return e;
  }
  // Collects names in walk order and leaves the hidden root out by comparing pointers. The
  // callback returns false for every node so that the walk goes on to the end.
  std::vector<std::string> display_order(HiddenNodes h = HiddenNodes::skip) {
    std::vector<std::string> out;
    TreeNode* hidden = tree->hidden_root();
    tree->walk_nodes([&](TreeNode& n) { if (&n != hidden) out.push_back(name_of(&n)); return false; }, nullptr, h);
    return out;
  }

  // Declared first so that it is destroyed last: members go in reverse order, and the control, UI
  // and model are released while the harness still exists.
  test::GuiHarness harness;
  Ref<TreeNode> r, a, a1, a2, a21, b, c, c1;
  Ref<TreeModel> model;
  Ref<RecordingTreeUI> ui;
  Ref<TreeControl> tree;
};

// ---- construction, expansion, display order -----------------------------------------------------------

TEST_F(TreeControlTest, ConstructionDefaultsAndOptions) {
  // Made without keywords, the control still has a UI, a model object and a policy. The model's
  // root is null, which is why last_node() has nothing to return.
  auto t = make<TreeControl>();
  EXPECT_EQ(t->ui_object()->ui_graphic()->class_name(), String("PlaceholderTreeControlUI"));
  EXPECT_EQ(t->selection_policy(), SelectionPolicy::single);
  EXPECT_EQ(t->data_model()->root(), nullptr);
  EXPECT_TRUE(t->display_root());
  EXPECT_EQ(t->last_node(), nullptr);
  EXPECT_EQ(t->test_type_name(), String("OrvoTree"));
  EXPECT_EQ(t->style_element(), String("TreeControl"));
  EXPECT_EQ(t->get_option("selection-context").object(), static_cast<Object*>(t.get()));
  EXPECT_EQ(t->get_option("indentation").as_distance(), Distance::pt(12.5));
  EXPECT_EQ(test::raised_message([&] { t->set_option("indentation", 3); }), "Option 'indentation' needs a distance, not 3");
  EXPECT_EQ(test::raised_message([&] { t->set_option("tree-connector-width", "x"); }),
            "Option 'tree-connector-width' needs a distance, not x");
  EXPECT_EQ(make<TreeControl>(kw("selection-policy", "disabled"))->selection_policy(), SelectionPolicy::disabled);
  // A UI attached later rebuilds from a bulk change.
  auto later = make<RecordingTreeUI>();
  t->set_ui_object(later);
  EXPECT_EQ(later->take(), Lines{"model bulk"});
}

TEST_F(TreeControlTest, ExpansionReportsOncePerCallAndKeepsTheHiddenRootOpen) {
  build();
  EXPECT_EQ(sorted_names(tree->expanded_nodes()), Lines{"R"});
  EXPECT_EQ(display_order(), (Lines{"a", "b", "c"}));
  struct Step { const char* name; std::function<void()> op; Lines expanded; Lines ui; };
  // The rows are a sequence, each starting from the expansion state the row before left. For
  // example, "collapse keeps what is below" closes a but leaves a2 and a21 in the set, and the
  // next row expects those two still there. A row inserted in the middle changes the expectations
  // after it.
  const Step steps[] = {
      {"expand", [&] { tree->expand_node(*a); }, {"R", "a"}, {"expansion a"}},
      {"expand again reports nothing", [&] { tree->expand_node(*a); }, {"R", "a"}, {}},
      {"expand ancestors: the report names the highest one opened",
       [&] { tree->collapse_node(*a); ui->take(); tree->expand_node(*a21, Expand::ancestors); },
       {"R", "a", "a2", "a21"}, {"expansion a"}},
      {"collapse keeps what is below", [&] { tree->collapse_node(*a); }, {"R", "a2", "a21"}, {"expansion a"}},
      {"the hidden root does not collapse", [&] { tree->collapse_node(*r); }, {"R", "a2", "a21"}, {}},
      {"collapse ancestors stops below the hidden root",
       [&] { tree->expand_node(*a); ui->take(); tree->collapse_node(*a21, Collapse::ancestors); },
       {"R"}, {"expansion a"}},
      {"expand descendants", [&] { tree->expand_node(*r, Expand::descendants); },
       {"R", "a", "a1", "a2", "a21", "b", "c", "c1"}, {"expansion R"}},
      {"collapse descendants", [&] { tree->collapse_node(*a, Collapse::descendants); },
       {"R", "b", "c", "c1"}, {"expansion a"}},
  };
  // Some rows prepare the state inside op and call ui->take() before the operation under test, so
  // the notes of the preparation do not appear in the result compared here.
  for (const auto& st : steps) {
    SCOPED_TRACE(st.name);
    st.op();
    EXPECT_EQ(sorted_names(tree->expanded_nodes()), st.expanded);
    EXPECT_EQ(ui->take(), st.ui);
  }
  EXPECT_TRUE(events().empty());  // expansion queues nothing
  auto stranger = node("stranger");
  EXPECT_EQ(test::raised_message([&] { tree->expand_node(*stranger); }),
            "Cannot perform action on node 'stranger': Node not present in TreeControl's data model.");
}

TEST_F(TreeControlTest, DisplayOrderAgreesWithTheWalkBothWays) {
  for (bool display_root : {false, true}) {
    SCOPED_TRACE(display_root ? "root shown" : "root hidden");
    build(display_root);
    tree->expand_node(*a2, Expand::ancestors);  // a, a2 open; c closed
    for (HiddenNodes h : {HiddenNodes::skip, HiddenNodes::enter}) {
      std::vector<TreeNode*> order;
      TreeNode* hidden = tree->hidden_root();
      tree->walk_nodes([&](TreeNode& n) { if (&n != hidden) order.push_back(&n); return false; }, nullptr, h);
      // Each neighbouring pair is checked in both directions. With the root shown the order is R a
      // a1 a2 a21 b c, which gives six pairs. Writing the bound as i + 1 < size avoids the
      // unsigned wrap that size - 1 would have on an empty list.
      for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        EXPECT_EQ(tree->next_node(*order[i], h), order[i + 1]) << name_of(order[i]);
        EXPECT_EQ(tree->previous_node(*order[i + 1], h), order[i]) << name_of(order[i + 1]);
      }
      EXPECT_EQ(tree->next_node(*order.back(), h), nullptr);
      EXPECT_EQ(tree->last_node(h), order.back());
      // Before the first child of a hidden root: nothing when skipping hidden nodes, else the root.
      EXPECT_EQ(tree->previous_node(*order.front(), h),
                !display_root && h == HiddenNodes::enter ? r.get() : nullptr);
    }
    // c is closed, so its child c1 does not count and c itself is the last node, whether or not
    // the root is shown.
    EXPECT_EQ(names({tree->last_node()}), Lines{"c"});
    // A node inside a collapsed subtree steps as its highest collapsed ancestor.
    EXPECT_EQ(tree->next_node(*c1), nullptr);
    // Stepping back from the hidden c1 lands on c, the collapsed ancestor itself, and not on b,
    // the node before it. Stepping forward finds nothing because c is the last node displayed.
    EXPECT_EQ(tree->previous_node(*c1), c.get());
  }
  // A single hidden root without children is its own last node.
  auto lone = make<TreeControl>(kw("data-model", make<TreeModel>(kw("root", node("only")))), kw("display-root?", false));
  EXPECT_EQ(name_of(lone->last_node()), "only");
}

// ---- selection ----------------------------------------------------------------------------------------

TEST_F(TreeControlTest, SelectionUnderEachPolicy) {
  // An empty error means the call must succeed. Where an error is given, selected is the selection
  // from before the call, which shows that a refused call changes nothing.
  struct Case {
    SelectionPolicy policy;
    std::vector<std::string> select;  // node names
    SelectMode mode;
    const char* error;
    Lines selected;
  };
  const char* nodes_error = "Call to TreeControl.select-nodes incompatible with TreeControl.selection-policy.";
  const Case cases[] = {
      {SelectionPolicy::single, {"b"}, SelectMode::replace, "", {"b"}},
      {SelectionPolicy::single, {"b", "c"}, SelectMode::replace, nodes_error, {"a"}},
      {SelectionPolicy::single, {"b"}, SelectMode::add, nodes_error, {"a"}},
      {SelectionPolicy::multiple, {"b", "c"}, SelectMode::add, "", {"a", "b", "c"}},
      {SelectionPolicy::multiple, {"b", "c"}, SelectMode::replace, "", {"b", "c"}},
      {SelectionPolicy::disabled, {"b"}, SelectMode::replace, nodes_error, {}},
      {SelectionPolicy::disabled, {}, SelectMode::replace, "", {}},
  };
  std::map<std::string, TreeNode*> by_name;
  for (const auto& cs : cases) {
    build(false, cs.policy);
    // The map is refilled for each case because build() has just replaced the nodes, and the
    // pointers of the previous case no longer belong to the control's model.
    by_name = {{"a", a.get()}, {"b", b.get()}, {"c", c.get()}};
    // Under the disabled policy selecting a would itself raise, so those cases start with nothing
    // selected. The others start from a, with the events and notes of that selection already
    // taken.
    if (cs.policy != SelectionPolicy::disabled) {
      tree->select_nodes({a.get()});
      events();
      ui->take();
    }
    std::vector<TreeNode*> arg;
    for (auto& n : cs.select) arg.push_back(by_name[n]);
    const std::string raised = test::raised_message([&] { tree->select_nodes(arg, cs.mode); });
    SCOPED_TRACE(cs.select.size());
    EXPECT_EQ(raised, *cs.error ? std::string(cs.error) : "(nothing raised)");
    EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), cs.selected);
    // A call can succeed without changing anything: selecting an empty list under the disabled
    // policy raises no error and queues no event. Each other row without an error ends with a
    // selection different from the starting {a}, so it must give one event and one note.
    const bool changed = !*cs.error && !(cs.policy == SelectionPolicy::disabled);
    EXPECT_EQ(events(), changed ? Lines{"SelectionChanged"} : Lines{});
    EXPECT_EQ(ui->take(), changed ? Lines{"selection"} : Lines{});
  }
}

TEST_F(TreeControlTest, SelectingExpandsAncestorsAndTheRootRules) {
  build();
  tree->select_nodes({a21.get()});
  // Two closed ancestors, a and a2, had to open, yet there is one expansion note, naming the
  // higher one. It comes before the selection note, so a UI can show the node by the time it hears
  // that the node is selected.
  EXPECT_EQ(ui->take(), (Lines{"expansion a", "selection"}));
  EXPECT_EQ(events(), Lines{"SelectionChanged"});
  // The same nodes again: no event, no expansion.
  tree->collapse_node(*a);  // drops a21 from the selection, before the UI hears of the expansion
  EXPECT_EQ(ui->take(), (Lines{"selection", "expansion a"}));
  EXPECT_TRUE(tree->tree_selection().empty());
  tree->select_nodes({a2.get()});
  ui->take();
  events();
  // The selection already equals the request and a is already open, so neither the UI nor the
  // queue may receive anything.
  tree->select_nodes({a2.get()});
  EXPECT_TRUE(ui->take().empty());
  EXPECT_TRUE(events().empty());

  // The hidden root is refused; a node of another model too, before anything changes.
  EXPECT_EQ(test::raised_message([&] { tree->select_nodes({r.get()}); }),
            "Cannot perform requested operation on root node when TreeControl.display-root? is false.");
  auto other = node("other");
  EXPECT_EQ(test::raised_message([&] { tree->select_nodes({b.get(), other.get()}); }),
            "Cannot perform action on node 'other': Node not present in TreeControl's data model.");
  // b was valid and came first in the refused list, yet it was not selected: every node is checked
  // before the first one is applied.
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"a2"});
  // The displayed root can be selected (it has no ancestors to expand).
  tree->set_option("display-root?", true);
  tree->select_nodes({r.get()});
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"R"});
  // Hiding the root drops it from the selection, keeps it expanded and makes no current node of it.
  tree->set_current_node(r.get());
  ui->take();
  events();
  tree->set_option("display-root?", false);
  EXPECT_TRUE(tree->tree_selection().empty());
  EXPECT_EQ(tree->current_node(), nullptr);
  EXPECT_TRUE(tree->is_expanded(*r));
  // The current node is given up before the selection, and the queued events keep the same order.
  // No expansion note appears, because the root was open and stays open.
  EXPECT_EQ(ui->take(), (Lines{"current R null", "selection"}));
  EXPECT_EQ(events(), (Lines{"CurrentNodeChanged", "SelectionChanged"}));
}

TEST_F(TreeControlTest, SelectAllDeselectAndPolicySwitches) {
  build(false, SelectionPolicy::single);
  const char* all_error = "Call to TreeControl.select-all incompatible with TreeControl.selection-policy.";
  EXPECT_EQ(test::raised_message([&] { tree->select_all(); }), all_error);
  // The same command object is asked again after the policy change, so its enabled state has to
  // follow the policy and not a value fixed when it was fetched.
  auto* cmd = tree->get_command("select-all");
  ASSERT_NE(cmd, nullptr);
  EXPECT_FALSE(cmd->enabled());
  tree->set_selection_policy(SelectionPolicy::multiple);
  EXPECT_TRUE(cmd->enabled());
  // Opening a makes a1 and a2 visible, while a2 and c stay closed. Select-all must therefore give
  // five nodes and leave out a21 and c1.
  tree->expand_node(*a);
  events();
  ui->take();
  EXPECT_TRUE(cmd->do_command());
  // The visible nodes and the collapsed ones themselves, never the hidden root.
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), (Lines{"a", "a1", "a2", "b", "c"}));
  EXPECT_EQ(events(), Lines{"SelectionChanged"});
  tree->select_all();
  EXPECT_TRUE(events().empty());  // nothing added
  // c1 is not selected, which is no error: a1 is removed, c1 is ignored, and the call queues one
  // event. The next call names c1 alone, removes nothing and queues none.
  tree->deselect_nodes({a1.get(), c1.get()});
  EXPECT_EQ(events(), Lines{"SelectionChanged"});
  tree->deselect_nodes({c1.get()});
  EXPECT_TRUE(events().empty());
  tree->set_selection_policy(SelectionPolicy::single);  // more than one: cleared
  EXPECT_TRUE(tree->tree_selection().empty());
  tree->select_nodes({b.get()});
  tree->set_selection_policy(SelectionPolicy::multiple);
  tree->set_selection_policy(SelectionPolicy::single);  // one: kept
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"b"});
  tree->set_selection_policy(SelectionPolicy::disabled);
  EXPECT_TRUE(tree->tree_selection().empty());
}

TEST_F(TreeControlTest, CurrentNodeFollowsCollapsesAndModelChanges) {
  build();
  tree->set_current_node(a21.get());
  // Both a and a2 were closed, so the node is first made visible and then becomes current. The
  // visibility rule holds when the UI hears of the new current node.
  EXPECT_EQ(ui->take(), (Lines{"expansion a", "current null a21"}));
  EXPECT_EQ(events(), Lines{"CurrentNodeChanged"});
  tree->select_nodes({a21.get(), a1.get(), b.get()});
  events();
  ui->take();
  // Collapsing a hides a1 and a21. The current node moves up to a, the hidden nodes leave the
  // selection, and b, outside the subtree, stays. The UI hears of the expansion last, when the
  // current node and selection already fit the collapsed tree.
  tree->collapse_node(*a);
  EXPECT_EQ(tree->current_node(), a.get());
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"b"});
  EXPECT_EQ(ui->take(), (Lines{"current a21 a", "selection", "expansion a"}));
  EXPECT_EQ(events(), (Lines{"CurrentNodeChanged", "SelectionChanged"}));
  EXPECT_EQ(test::raised_message([&] { tree->set_current_node(r.get()); }),
            "Cannot perform requested operation on root node when TreeControl.display-root? is false.");
  // Removing the current node's subtree, and a selected node.
  tree->expand_node(*a);
  r->remove(0);
  EXPECT_EQ(tree->current_node(), nullptr);
  EXPECT_FALSE(tree->is_expanded(*a));
  r->remove(0);  // b
  EXPECT_TRUE(tree->tree_selection().empty());
  // Traced in order: expanding a gives the first note. Removing a clears the current node, then
  // reports the model change; there is no selection note, since just b was selected. Removing b,
  // now at index 0, drops it from the selection and then reports its own model change.
  EXPECT_EQ(ui->take(), (Lines{"expansion a", "current a null", "model R", "selection", "model R"}));
  // A new model: one bulk change, the old state dropped.
  tree->select_nodes({c.get()});
  auto fresh = make<TreeModel>(kw("root", node("S", node("s1"))));
  tree->set_data_model(fresh);
  EXPECT_TRUE(tree->tree_selection().empty());
  EXPECT_EQ(sorted_names(tree->expanded_nodes()), Lines{"S"});
  r->append(node("late"));  // the old model is no longer heard
  // The first "selection" comes from selecting c, the second from dropping it with the old model.
  // Appending "late" adds no entry.
  EXPECT_EQ(ui->take(), (Lines{"selection", "selection", "model bulk"}));
}

TEST_F(TreeControlTest, ExpandedSetIsSharedAndChecked) {
  build();
  auto set = make<TreeNodeSet>();
  set->insert(c.get());
  tree->set_expanded_nodes(set);
  // Compares addresses: the control uses the very set it was given, so two owners of that set see
  // the same expansion state.
  EXPECT_EQ(&tree->expanded_nodes(), set.get());
  EXPECT_TRUE(set->contains(r.get()));  // the adjustment opened the hidden root in the given set
  // The whole set was exchanged, so there is no single toggled node to name and the note carries
  // null.
  EXPECT_EQ(ui->take(), Lines{"expansion null"});
  auto bad = make<TreeNodeSet>();
  bad->insert(node("x").get());
  EXPECT_EQ(test::raised_message([&] { tree->set_expanded_nodes(bad); }),
            "Cannot perform action on node 'x': Node not present in TreeControl's data model.");
  // The refused set is checked before it is installed, so the previous set object is still in use.
  EXPECT_EQ(&tree->expanded_nodes(), set.get());
}

// ---- the test driver ----------------------------------------------------------------------------------

TEST_F(TreeControlTest, TestActionsByPath) {
  build();
  struct Step { const char* action; std::vector<Any> args; Lines selected; Lines expanded; };
  // Components are separated by ";" and are either a node's name or "#" with a zero-based child
  // index, so "a;#1" is a2. With the root hidden a path starts at its children. The rows build on
  // each other: SelectRange accepts its ends in reverse order, from c back to a1, while
  // ExtendRange with "#2" adds c and leaves b, in between, unselected.
  const Step steps[] = {
      {"Expand", {"a"}, {}, {"R", "a"}},
      {"Select", {"a;a2"}, {"a2"}, {"R", "a"}},
      {"ExtendRange", {"#2"}, {"a2", "c"}, {"R", "a"}},
      {"Deselect", {"a;#1"}, {"c"}, {"R", "a"}},
      {"SelectRange", {"c", "a;a1"}, {"a1", "a2", "b", "c"}, {"R", "a"}},
      {"DeselectRange", {"#1", "c"}, {"a1", "a2"}, {"R", "a"}},
      {"AddRange", {"#0", "a;#0"}, {"a", "a1", "a2"}, {"R", "a"}},
      {"Collapse", {"a"}, {"a"}, {"R"}},
      {"Select", {"c;c1"}, {"c1"}, {"R", "c"}},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.action);
    tree->test_run(st.action, st.args);
    EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), st.selected);
    EXPECT_EQ(sorted_names(tree->expanded_nodes()), st.expanded);
  }
  events();
  // Activating selects the node first and then fires, so a handler of the action finds b already
  // selected.
  tree->test_run("Activate", {"b"});
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"b"});
  EXPECT_EQ(events(), (Lines{"SelectionChanged", "Action"}));
  struct Bad { const char* action; std::vector<Any> args; const char* message; };
  // These rely on the state the steps left: a is closed and c is open. The SelectRange arguments
  // that worked above now fail, because an end of a range must be visible, whereas Select opened c
  // to reach c1. "a;#9" fails since a has two children.
  const Bad bad[] = {
      {"Select", {"zz"}, "Failed to parse the arguments for 'Select'."},
      {"Select", {"#x"}, "Failed to parse the arguments for 'Select'."},
      {"Select", {""}, "Failed to parse the arguments for 'Select'."},
      {"Expand", {"a;#9"}, "Failed to parse the arguments for 'Expand'."},
      {"SelectRange", {"c", "a;a1"}, "Failed to parse the arguments for 'SelectRange'."},  // a1 is hidden
      {"Select", {}, "args.size == 1"},
      {"AddRange", {"a"}, "args.size == 2"},
      {"Activate", {"a", "b"}, "args.size <= 1"},
  };
  for (const auto& x : bad) EXPECT_EQ(test::raised_message([&] { tree->test_run(x.action, x.args); }), x.message) << x.action;
  // With the root shown, the first component names it.
  tree->set_option("display-root?", true);
  // Showing the root adds a level at the front of each path: c is now "R;#2" where it was "#2",
  // and "#0" alone means the root.
  tree->test_run("Select", {"R;#2"});
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"c"});
  tree->test_run("Select", {"#0"});
  EXPECT_EQ(sorted_names(tree->tree_selection().nodes()), Lines{"R"});
}

// ---- items and icons ----------------------------------------------------------------------------------

TEST_F(TreeControlTest, ItemsDrawSelectionFillFocusRectangleAndIcons) {
  build();
  tree->expand_node(*a);
  auto item = make<DefaultTreeItem>(a);
  // Unplaced: no state, toggling and firing do nothing.
  EXPECT_FALSE(item->selected() || item->current() || item->expanded());
  item->toggle_node();
  item->fire_action();
  EXPECT_TRUE(tree->is_expanded(*a));
  EXPECT_TRUE(events().empty());

  item->set_control(tree.get());
  ui->add(item);  // where a UI places it: the control's options reach it
  item->refresh();
  ASSERT_EQ(item->row().child_count(), 1u);  // the label at position 0
  EXPECT_EQ(item->row().child(0).get_text(), String("a"));
  EXPECT_EQ(item->row().child(0).get_option(opt::margin).as_distance(), px(1));
  auto* spec = item->row().get_option(opt::border_spec).as<BorderSpec>();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->gap(), px(2));
  Graphic* label = &item->row().child(0);
  item->refresh();
  EXPECT_EQ(&item->row().child(0), label);  // unchanged label: not rebuilt

  // Lay the row out by hand: 100 x 20 pixels at (0, 0).
  item->row().set_size(LayoutContext{}, GRect::of_size(px(100), px(20)));
  // The label takes 30 of the row's 100 pixels. The selection fill is expected to be 100 wide all
  // the same, as it runs to the end of the row and not to the end of the label.
  label->set_size(LayoutContext{}, GRect::of_size(px(30), px(20)));
  RecordingRenderer rr;
  item->draw(rr);
  EXPECT_EQ(rr.count(RecordingRenderer::Kind::fill_rect), 0u);  // not selected: only the children
  ASSERT_EQ(rr.count(RecordingRenderer::Kind::text), 1u);
  EXPECT_TRUE(rr.ops()[0].color.is_null());

  tree->set_option("selected-background", "#ff0000");
  tree->set_option("selected-color", "#00ff00");
  tree->select_nodes({a.get()});
  tree->set_current_node(a.get());
  item->refresh();
  rr.clear();
  item->draw(rr);
  ASSERT_EQ(rr.count(RecordingRenderer::Kind::fill_rect), 1u);
  // The fill has to be the first operation so that the text is drawn over it. The opaque alpha
  // byte comes first in argb, so #ff0000 becomes 0xFFFF0000.
  EXPECT_EQ(rr.ops()[0].argb, 0xFFFF0000u);
  EXPECT_NEAR(rr.ops()[0].w, 100, 1e-9);
  EXPECT_NEAR(rr.ops()[0].h, 20, 1e-9);
  EXPECT_EQ(rr.count(RecordingRenderer::Kind::line), 0u);  // current, but the UI has no focus
  EXPECT_EQ(rr.ops().back().color.to_display_string(), String("#00FF00"));
  // A change of the selection background repaints a selected item at once.
  tree->set_option("selected-background", "#0000ff");
  rr.clear();
  item->draw(rr);
  EXPECT_EQ(rr.ops()[0].argb, 0xFF0000FFu);

  // Focus: the dotted rectangle around the label area.
  FocusIn in;
  // The handler is called directly, so no window has to give the UI the focus. Four line
  // operations are expected, one for each side of the rectangle.
  ui->on_focus_in(in);
  rr.clear();
  item->draw(rr);
  EXPECT_EQ(rr.count(RecordingRenderer::Kind::line), 4u);
  for (auto& op : rr.ops())
    if (op.kind == RecordingRenderer::Kind::line) EXPECT_EQ(op.style, LineStyle::dotted);

  // A pixmap icon goes in front of the label; its pixmap follows the node's state.
  auto leaf = make<Pixmap>(16, 16, "leaf");
  auto folder = make<Pixmap>(18, 14, "folder");
  auto open = make<Pixmap>(20, 12, "open");
  auto icon = make<DefaultPixmapTreeIcon>(leaf, kw("parent-pixmap", folder));
  item->set_icon(icon);
  ASSERT_EQ(item->row().child_count(), 2u);
  EXPECT_EQ(&item->row().child(0), icon.get());
  EXPECT_TRUE(item->row().get_option(opt::border_spec).is_null());
  EXPECT_EQ(icon->chosen_pixmap(), folder.get());  // a has children
  icon->set_expanded_parent_pixmap(open);
  EXPECT_EQ(icon->chosen_pixmap(), open.get());  // and is expanded
  EXPECT_EQ(icon->get_width_preference(LayoutContext{}), px(20));
  EXPECT_EQ(icon->get_height_preference(LayoutContext{}), px(16));
  // The icon extends 8 pixels to each side of its reference point, which is placed at x = 8, so it
  // covers 0 to 16. That gives both the expected pixmap position and the connector anchor. The
  // 20-pixel pixmap is drawn 16 wide, at the icon's size.
  icon->set_size(LayoutContext{}, GRect{px(8), px(8), px(8), px(8)});
  icon->set_position(px(8), px(10));
  // With the label starting at 30 the fill runs from 29 to the row's end at 100, hence the width
  // of 71.
  label->set_position(px(30), px(0));
  rr.clear();
  item->draw(rr);
  // The fill starts one pixel left of the label, since an icon precedes it.
  EXPECT_NEAR(rr.ops()[0].x, 29, 1e-9);
  EXPECT_NEAR(rr.ops()[0].w, 71, 1e-9);
  auto pix = std::find_if(rr.ops().begin(), rr.ops().end(), [](auto& op) { return op.kind == RecordingRenderer::Kind::pixmap; });
  ASSERT_NE(pix, rr.ops().end());
  EXPECT_EQ(pix->pixmap, open.get());
  EXPECT_NEAR(pix->x, 0, 1e-9);
  EXPECT_NEAR(pix->w, 16, 1e-9);
  auto anchor = item->connector_anchor();
  EXPECT_EQ(anchor.left, px(0));
  EXPECT_EQ(anchor.right, px(16));
  // b has no children, so the leaf pixmap is chosen although a parent pixmap is available.
  auto leaf_item = make<DefaultTreeItem>(b, kw("icon", make<DefaultPixmapTreeIcon>(leaf, kw("parent-pixmap", folder))));
  EXPECT_EQ(dynamic_cast<DefaultPixmapTreeIcon*>(leaf_item->icon())->chosen_pixmap(), leaf.get());
  item->set_icon(nullptr);
  EXPECT_EQ(item->row().child_count(), 1u);
  EXPECT_FALSE(item->row().get_option(opt::border_spec).is_null());

  // Toggling and firing through a placed item.
  item->toggle_node();
  EXPECT_FALSE(tree->is_expanded(*a));
  // Empties the queue after the toggle so that the next check sees the action alone.
  events();
  item->fire_action();
  EXPECT_EQ(events(), Lines{"Action"});
  auto made = tree->tree_item_creation_proc(*b);
  EXPECT_EQ(made->class_name(), String("DefaultTreeItem"));
  EXPECT_EQ(made->style_element(), String("DefaultTreeItem"));
  tree = nullptr;
  EXPECT_EQ(item->control(), nullptr);  // the control cleared its items when it went
}

// ---- the model checker --------------------------------------------------------------------------------

// A lazy node whose children come from a table the test edits.
struct Source {
  std::map<const TreeNode*, TreeNodes> table;
};

// Rebuilds the display order from is_expanded() and the child lists alone and compares each way of
// traversing with it, then checks the rules for selection, expansion and current node. A failed
// ASSERT leaves just this function, so callers have to look at HasFatalFailure() themselves.
void check_control(TreeControl& t, const char* which, int step) {
  SCOPED_TRACE(std::string(which) + " after step " + std::to_string(step));
  TreeModel* m = t.data_model();
  TreeNode* hidden = t.hidden_root();
  if (hidden) {
    ASSERT_TRUE(t.is_expanded(*hidden));
  }
  // The walk of the expanded model, by hand.
  std::vector<TreeNode*> expected;
  // Lists a node before its children and goes below a node just when it is expanded. It is a
  // std::function because the lambda has to call itself.
  std::function<void(TreeNode&)> visit = [&](TreeNode& n) {
    expected.push_back(&n);
    if (t.is_expanded(n))
      for (int i = 0; i < n.size(); ++i) visit(*n.get(i));
  };
  if (m->root()) visit(*m->root());
  std::vector<TreeNode*> walked;
  t.walk_nodes([&](TreeNode& n) { walked.push_back(&n); return false; });
  ASSERT_EQ(walked, expected);
  walked.clear();
  t.visit_nodes([&](TreeNode& n) { walked.push_back(&n); return false; });
  ASSERT_EQ(walked, expected);
  if (!expected.empty()) {
    // Starts at the root even when it is hidden, so stepping from a hidden root must reach its
    // first child.
    std::vector<TreeNode*> stepped{m->root()};
    while (TreeNode* n = t.next_node(*stepped.back())) stepped.push_back(n);
    ASSERT_EQ(stepped, expected);
  }
  for (TreeNode* n : t.tree_selection().nodes().nodes()) {
    ASSERT_TRUE(t.is_present(n)) << name_of(n);
    ASSERT_TRUE(t.is_visible(*n)) << name_of(n);
    ASSERT_NE(n, hidden);
  }
  // Expanded nodes must be in the model but need not be visible: a node keeps its expansion inside
  // a collapsed parent. Selected and current nodes must be visible as well.
  for (TreeNode* n : t.expanded_nodes().nodes()) ASSERT_TRUE(t.is_present(n)) << name_of(n);
  if (TreeNode* cur = t.current_node()) {
    ASSERT_TRUE(t.is_present(cur));
    ASSERT_TRUE(t.is_visible(*cur));
    ASSERT_NE(cur, hidden);
  }
}

struct Checker : Observer {
  std::vector<std::pair<TreeControl*, const char*>> controls;
  int step = 0, messages = 0;
  // Runs while the model is still delivering the message, so both controls must already be
  // consistent at that moment and not just once the mutation has returned.
  void handle_observer_message(Observable&, const Any&) override {
    ++messages;
    for (auto& [t, name] : controls) check_control(*t, name, step);
  }
};

class SourceLazy : public LazyTreeNode {
  ORVO_MADE_BY_MAKE(SourceLazy)
  Source* source = nullptr;

protected:
  // A node without a table entry gets an empty one here and so has no children. source must be set
  // before the children are first asked for; fresh() does that directly after make.
  void compute_children(TreeNodes& children, bool) override { children = source->table[this]; }
};

TEST_F(TreeControlTest, SeededMutationsKeepTwoControlsConsistent) {
  test::GuiHarness h;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The choices come from this generator with a fixed seed, so the seed and step in a failure
    // trace are enough to find the same mutation again.
    std::mt19937 rng(seed);
    Source source;
    // Holds every node ever made, including removed ones. The raw pointers from pick() therefore
    // stay valid, and a detached node can be inserted again later.
    std::vector<Ref<TreeNode>> pool;
    int counter = 0;
    auto fresh = [&]() -> Ref<TreeNode> {
      Ref<TreeNode> n;
      const std::string name = "n" + std::to_string(counter++);
      if (rng() % 4 == 0) {
        auto l = make<SourceLazy>(kw("node-data", name.c_str()));
        l->source = &source;
        n = l;
      } else {
        n = node(name.c_str());
      }
      pool.push_back(n);
      return n;
    };
    auto root = fresh();
    auto m = make<TreeModel>(kw("root", root));
    auto t1 = make<TreeControl>(kw("data-model", m), kw("selection-policy", "multiple"));
    // No policy is given, so this control has the default single selection, while t1 allows
    // several nodes. The two differ in root display and in policy over one shared model.
    auto t2 = make<TreeControl>(kw("data-model", m), kw("display-root?", false));
    Checker checker;
    checker.controls = {{t1.get(), "shown root"}, {t2.get(), "hidden root"}};
    checker.observe(*m);
    auto pick = [&]() -> TreeNode* { return pool[rng() % pool.size()].get(); };
    // Tries 20 random nodes and falls back to the root, so the result is in the model even when a
    // replaced root has left most of the pool detached.
    auto pick_present = [&]() -> TreeNode* {
      for (int tries = 0; tries < 20; ++tries)
        if (TreeNode* n = pick(); n->tree_model() == m.get()) return n;
      return m->root();
    };
    for (int step = 0; step < 300; ++step) {
      checker.step = step;
      TreeNode* p = pick_present();
      // Unlike p, this node may be detached, already placed elsewhere, or an ancestor of p. That
      // is how the attempts at cycles arise.
      TreeNode* n = pick();
      const int op = static_cast<int>(rng() % 12);
      // Refused operations (cycles, indexes, policies) must leave everything consistent too.
      try {
        switch (op) {
          case 0: p->append(fresh()); break;
          // The index goes one past the last valid position on purpose. For three children it is 0
          // to 4, where 3 appends and 4 is out of range.
          case 1: p->insert(n, static_cast<int>(rng() % (p->size() + 2))); break;
          case 2: if (p->size()) p->remove(static_cast<int>(rng() % p->size())); break;
          case 3: if (p->size()) p->set(static_cast<int>(rng() % p->size()), n); break;
          case 4: p->concat({n, fresh()}); break;
          case 5: if (auto* l = dynamic_cast<SourceLazy*>(p)) {
              // The reference stays valid while compute_children() adds entries for other nodes,
              // because std::map does not move its elements.
              auto& kids = source.table[l];
              if (rng() % 2 || kids.empty()) kids.push_back(fresh());
              else kids.erase(kids.begin() + static_cast<long>(rng() % kids.size()));
              // Another operation may have given a listed node a different parent, and a node has
              // one parent at a time, so the list is then emptied. The break must follow at once,
              // since clear() invalidates the iterators of this loop.
              for (auto& k : kids) if (k->parent() && k->parent() != l) { kids.clear(); break; }
              l->refresh_children();
            } break;
          case 6: t1->expand_node(*p, rng() % 3 ? Expand::node : Expand::descendants); break;
          case 7: t2->collapse_node(*p, rng() % 2 ? Collapse::node : Collapse::ancestors); break;
          case 8: t1->select_nodes({p, pick_present()}, rng() % 2 ? SelectMode::add : SelectMode::replace); break;
          // When p is the hidden root the first call raises and the selection is not attempted.
          case 9: t2->set_current_node(p); t2->select_nodes({p}); break;
          // The root is replaced in about one of 96 steps, some three times in a run of 300, so
          // trees have time to grow between replacements.
          case 10: if (rng() % 8 == 0) m->set_root(fresh()); else p->set_node_data(Any(static_cast<int>(rng() % 5))); break;
          case 11: t1->expand_node(*p, Expand::ancestors); t2->expand_node(*p, Expand::ancestors); break;
        }
      } catch (const Exception&) {
      }
      // Checked again after each step because expanding, selecting or a refused operation need not
      // send a model message, and the observer would then not run.
      check_control(*t1, "shown root", step);
      check_control(*t2, "hidden root", step);
      if (HasFatalFailure()) return;
    }
    // Guards against a run that passes because nearly everything was refused and the observer
    // hardly ever checked anything.
    EXPECT_GT(checker.messages, 50);
    h.run_until_idle();
  }
}

}  // namespace
}  // namespace orvo
