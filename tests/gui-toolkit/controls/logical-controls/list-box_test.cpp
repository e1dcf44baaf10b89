// The list box: value and events, the UI contract, model switches, styles, test properties and actions,
// and two list boxes sharing one model under the model checker.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/list-control-uis.h"
#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "list-model-checker.h"
#include "platform/core/Message.h"
#include "platform/graphics/FillPattern.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/Label.h"
#include "platform/gui-base/Preferences.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using test::ints;
using test::model_of;
using test::message_of;

using Strings = std::vector<std::string>;

// A UI that logs what the list box asks of it.
struct RecordingUI : PlaceholderListBoxUI {
  // The overrides log and do not call the base class, so the log holds exactly the requests made
  // by the list box, in the order they arrive.
  void setup_item(int i) override { log.push_back("setup " + std::to_string(i)); }
  void teardown_item(int i) override { log.push_back("teardown " + std::to_string(i)); }
  void rebuild_list() override { log.push_back("rebuild"); }
  void notify_item_selected(ListItem& item) override {
    // The state is read while the notification runs, so "on" also shows that the item's flag was
    // set before the UI was told.
    log.push_back("selected " + std::to_string(item.index()) + (item.selected() ? " on" : " off"));
  }
  Strings log;
};

// Collects the selected indices in the order the control's iterator yields them. read_one returns
// an index with an end flag, and the flag is tested before the index is stored, so the index that
// comes with the end is dropped.
std::vector<int> selected(ListBox& box) {
  std::vector<int> out;
  auto it = box.selected_indices();
  for (auto [i, end] = it->read_one(); !end; std::tie(i, end) = it->read_one()) out.push_back(i);
  return out;
}

class ListBoxTest : public ::testing::Test {
protected:
  // Returns the class names of the events queued for the box, then empties the queue. The names
  // must be taken first, since running until idle delivers the events. A call therefore reports
  // what was queued since the last one, and can also serve just to discard old events.
  Strings events(ListBox& box) {
    auto names = test::pending_classes(&box);
    harness.run_until_idle();
    return Strings(names.begin(), names.end());
  }
  // A list box over a b c d e with a rendered recording UI.
  Ref<ListBox> rendered_box(Ref<RecordingUI>& ui) {
    ui = make<RecordingUI>();
    auto box = make<ListBox>(kw("ui-object", ui), "a", "b", "c", "d", "e");
    // The first set_size makes the UI count as rendered and logs a "rebuild"; clearing the log
    // afterwards lets a test start from an empty one.
    ui->set_size(LayoutContext{}, GRect{});
    ui->log.clear();
    return box;
  }
  test::GuiHarness harness;
};

// ---- Value and events ----------------------------------------------------------------------------------

TEST_F(ListBoxTest, ValueIsTheSelectedValuesInIndexOrder) {
  auto box = make<ListBox>("a", "b", "c");
  EXPECT_EQ(box->ui_object()->ui_graphic()->class_name(), String("PlaceholderListBoxUI"));
  EXPECT_FALSE(box->has_value());
  EXPECT_TRUE(box->value().as<ValueArray>()->values.empty());
  // With nothing selected, value() is still an array, an empty one, while form_value() is null.
  EXPECT_TRUE(box->form_value().is_null());
  box->add_selected_index(2);
  box->add_selected_index(0);
  // Index 2 was added before index 0, yet the value lists a before c: it follows the list, not the
  // order of selecting.
  EXPECT_EQ(box->value().to_display_string(), String("{a, c}"));
  EXPECT_EQ(box->form_value().to_display_string(), String("{a, c}"));
  EXPECT_TRUE(box->has_value());
  box->set_value("zz");  // not in the model: nothing selected, no error
  EXPECT_FALSE(box->has_value());
  box->set_value(ValueArray::of({Any("c"), Any("b")}));
  EXPECT_EQ(selected(*box), (std::vector<int>{1, 2}));
  box->unset_value();
  EXPECT_FALSE(box->has_value());
  EXPECT_TRUE(events(*box).empty());  // programmatic changes queue nothing

  auto initial = make<ListBox>(kw("value", "b"), "a", "b");
  EXPECT_EQ(selected(*initial), (std::vector<int>{1}));
}

TEST_F(ListBoxTest, EventsFollowTheValueRule) {
  auto box = make<ListBox>("a", "b", "c");
  // The count is taken before the change, so the later comparison shows that setting a value with
  // events also refreshes the state.
  const auto redraws = box->state_refresh_count();
  box->set_value_with_events("b");
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_GT(box->state_refresh_count(), redraws);  // stored through the value setter
  // A one-element array holding "b" equals the selection made by the plain "b", so there is no
  // ValueChanged. ValueFinished comes whether or not the value changed.
  box->set_value_with_events(ValueArray::of({Any("b")}));
  EXPECT_EQ(events(*box), (Strings{"ValueFinished"}));
  box->select_index_with_events(1);
  EXPECT_EQ(events(*box), (Strings{"ValueFinished"}));
  box->select_index_with_events(0);
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_FALSE(box->pending_value());

  box->add_selected_index(2);
  // The selection is {0, 2} at this point; naming it as {2, 0} is no change, as the order of the
  // indices does not count.
  box->select_indices_with_events({2, 0});  // exactly the selection
  EXPECT_EQ(events(*box), (Strings{"ValueFinished"}));
  box->select_indices_with_events({2});  // a subset
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_EQ(selected(*box), (std::vector<int>{2}));

  // A later index out of range raises before anything changes.
  EXPECT_EQ(message_of([&] { box->select_indices_with_events({0, 1, 7}); }),
            String("Error in ListBox.select-indices-with-event: Index out of range."));
  // Indices 0 and 1 are valid, so applying them before checking 7 would have left {0, 1} here.
  EXPECT_EQ(selected(*box), (std::vector<int>{2}));
  EXPECT_TRUE(events(*box).empty());
}

TEST_F(ListBoxTest, PolicyIsEnforcedThroughTheValueToo) {
  auto single = make<ListBox>(kw("selection-policy", "single"), "a", "b");
  EXPECT_EQ(message_of([&] { single->set_value(ValueArray::of({Any("a"), Any("b")})); }),
            String("Selection on ListBox violates ListBox.selection-policy."));
  // The values are selected one after the other: "a" is already in when "b" breaks the policy, and
  // it stays selected after the raise.
  EXPECT_EQ(selected(*single), (std::vector<int>{0}));
  auto off = make<ListBox>(kw("selection-policy", int(SelectionPolicy::disabled)));
  off->select_all_items();
  off->append("x");
  // Under the disabled policy select_all_items, called above on the empty list, raises nothing,
  // whereas selecting a given index is an error.
  EXPECT_THROW(off->select_index(0), Error);
  EXPECT_EQ(off->selected_count(), 0);
  EXPECT_THROW(make<ListBox>(kw("selection-policy", "several")), CastException);
}

// ---- The UI contract -----------------------------------------------------------------------------------

TEST_F(ListBoxTest, RenderedUIHearsEachItemInOrder) {
  auto ui = make<RecordingUI>();
  auto box = make<ListBox>(kw("ui-object", ui), "a", "b");
  EXPECT_TRUE(ui->log.empty());  // not rendered yet
  ui->set_size(LayoutContext{}, GRect{});
  // A second set_size must not rebuild again, hence the single "rebuild" in the log.
  ui->set_size(LayoutContext{}, GRect{});
  EXPECT_EQ(ui->log, (Strings{"rebuild"}));
  ui->log.clear();
  box->data_model()->insert("x", 1);
  static_cast<DefaultListModel*>(box->data_model())->concat({Any("y"), Any("z")});
  box->data_model()->set(0, "w");
  box->remove(1, 2);
  // The list goes from a b to a x b, then a x b y z, then w x b y z. Replacing an entry is a
  // teardown followed by a setup at the same index. The removal of 1 and 2 tears down from the
  // highest index, so the lower index still names its item when its turn comes.
  EXPECT_EQ(ui->log, (Strings{"setup 1", "setup 3", "setup 4", "teardown 0", "setup 0", "teardown 2", "teardown 1"}));
  ui->log.clear();
  box->add_selected_index(0);
  box->set_selection_policy(SelectionPolicy::single);
  box->set_selection_policy(SelectionPolicy::single);
  box->set_style(ListBoxStyle::toggle);
  // Three setter calls give two rebuilds, because setting the policy the box already has does
  // nothing.
  EXPECT_EQ(ui->log, (Strings{"selected 0 on", "rebuild", "rebuild"}));
}

TEST_F(ListBoxTest, SelectionPointFollowsInsertionsAndRemovals) {
  Ref<RecordingUI> ui;
  auto box = rendered_box(ui);
  ui->set_selection_point(3);
  ui->set_selection_anchor(2);
  // The point is on d and the anchor on c. Inserting at 0 shifts both by one, so they still name
  // the same entries.
  box->insert("new", 0);
  EXPECT_EQ(ui->selection_point(), 4);
  EXPECT_EQ(ui->selection_anchor(), 3);
  box->remove(0, 2);  // below the point: it moves down, the anchor joins it
  EXPECT_EQ(ui->selection_point(), 2);
  EXPECT_EQ(ui->selection_anchor(), 2);
  box->remove(3);  // above: stays
  EXPECT_EQ(ui->selection_point(), 2);
  // The list is b c d by now, and the point has stayed on d through the insertion and both
  // removals. Removing d itself sets point and anchor to -1, which stands for none.
  box->remove(2);  // at the point
  EXPECT_EQ(ui->selection_point(), -1);
  EXPECT_EQ(ui->selection_anchor(), -1);
  // With b and c left, 99 becomes 1, the last index. An anchor below the range becomes -1.
  ui->set_selection_point(99);  // clamped into the list
  EXPECT_EQ(ui->selection_point(), box->size() - 1);
  ui->set_selection_anchor(-5);
  EXPECT_EQ(ui->selection_anchor(), -1);
}

TEST_F(ListBoxTest, ReplacedOrRemovedSelectedEntriesLowerTheCountWithoutEvents) {
  Ref<RecordingUI> ui;
  auto box = rendered_box(ui);
  box->select_all_items();
  // Discards whatever select_all_items may have queued, so that the last check sees just the
  // events of the replacement and the removal.
  events(*box);
  box->data_model()->set(1, "B");
  EXPECT_EQ(box->selected_count(), 4);
  // The entry put in place of "b" gets an item that starts unselected, which takes the count from
  // 5 to 4. Removing d and e then leaves a and c.
  EXPECT_FALSE(box->get(1)->selected());
  box->remove(3, 2);
  EXPECT_EQ(box->selected_count(), 2);
  // The running count must agree with selected_item_count; the later tests use the same comparison
  // to catch a count that drifted.
  EXPECT_EQ(box->selected_count(), box->selected_item_count());
  EXPECT_TRUE(events(*box).empty());
}

TEST_F(ListBoxTest, SwitchingModelsKeepsTheValuesTheNewModelHolds) {
  Ref<RecordingUI> ui;
  auto box = rendered_box(ui);
  box->set_value(ValueArray::of({Any("b"), Any("d")}));
  auto other = model_of({Any("d"), Any("x"), Any("b"), Any("q")});
  box->set_data_model(other);
  // The selection is carried over by value, not by index: b and d were at 1 and 3 and are found at
  // 2 and 0 in the new model.
  EXPECT_EQ(selected(*box), (std::vector<int>{0, 2}));
  EXPECT_EQ(box->selected_count(), 2);
  // The log is searched rather than compared as a whole, so the test does not fix the order of the
  // rebuild and the selection notices.
  EXPECT_NE(std::find(ui->log.begin(), ui->log.end(), "selected 2 on"), ui->log.end());
  EXPECT_NE(std::find(ui->log.begin(), ui->log.end(), "rebuild"), ui->log.end());
  EXPECT_TRUE(events(*box).empty());
  box->set_data_model(model_of({Any("zz")}));
  EXPECT_FALSE(box->has_value());
}

TEST_F(ListBoxTest, CheckbuttonStyleShowsNoHighlight) {
  auto box = make<ListBox>("a");
  box->list_item_selected_background = String("navy");
  box->add_selected_index(0);
  EXPECT_TRUE(box->get(0)->has_local_option(opt::background));
  box->set_style(ListBoxStyle::checkbutton);
  // The item is still selected; just its local background is taken away. Returning to the standard
  // style puts the fill back without selecting again.
  EXPECT_FALSE(box->get(0)->has_local_option(opt::background));
  box->set_style(ListBoxStyle::standard);
  EXPECT_TRUE(box->get(0)->has_local_option(opt::background));
}

TEST_F(ListBoxTest, SelectedItemsTakeTheFillsOfTheUserPreferences) {
  // The preferences are shared by the whole process. Resetting them in a destructor also works
  // when the test is left early by an exception, so changed fills cannot leak into other tests.
  struct Reset {
    ~Reset() { prefs().reset_all(); }
  } reset;
  // A default list box highlights its selection.
  auto box = make<ListBox>("a", "b");
  box->add_selected_index(1);
  EXPECT_TRUE(box->get(1)->get_option(opt::background).equals(Any(Ref<Object>(FillPattern::from_string("#3875D7")))));
  EXPECT_TRUE(box->get(1)->get_option(opt::color).equals(Any(Ref<Object>(FillPattern::from_string("white")))));
  EXPECT_FALSE(box->get(0)->has_local_option(opt::background));
  // The preferences as they are when a list box is made; one without a value gives no fill.
  prefs().set("list-box-selected-background", Any(Ref<Object>(FillPattern::from_rgb(1, 2, 3))));
  prefs().set("list-box-selected-foreground", Any());
  auto other = make<ListBox>("a");
  other->add_selected_index(0);
  EXPECT_TRUE(other->get(0)->get_option(opt::background).equals(Any(Ref<Object>(FillPattern::from_rgb(1, 2, 3)))));
  EXPECT_FALSE(other->get(0)->has_local_option(opt::color));
  prefs().set("list-box-selected-background", Any("not a colour"));
  // The preference is converted to a fill while the list box is made, so an unusable value raises
  // from the constructor call and not at the first selection.
  EXPECT_THROW(make<ListBox>("a"), CastException);
}

TEST_F(ListBoxTest, ItemsStretchToTheWidthOfTheList) {
  auto box = make<ListBox>("a", "-");
  for (int i : {0, 1}) {
    // The Any is kept in a local variable because e points to the object it holds.
    Any width = box->get(i)->get_option(opt::width);
    auto* e = width.as<Elastic>();
    ASSERT_NE(e, nullptr) << i;
    EXPECT_TRUE(e->stretches());
    // A preferred size of zero with stretching means that the item asks for no width of its own
    // and takes what the list gives it. The "-" entry is treated like the ordinary one.
    EXPECT_EQ(e->preferred_size(), Distance{0});
  }
}

TEST_F(ListBoxTest, LookAndFeelSuppliesTheUIAndReplacesIt) {
  test::TestLookAndFeel laf;
  laf.register_ui<ListBox, RecordingUI>();
  auto box = make<ListBox>("a", "b");
  auto* first = dynamic_cast<RecordingUI*>(box->ui_object()->ui_graphic());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->list_box(), box.get());
  box->add_selected_index(1);
  // The UI was never given a size, so there is no setup or rebuild in the log, but a selection is
  // reported to an unrendered UI as well.
  EXPECT_EQ(first->log, (Strings{"selected 1 on"}));
  // Holds the old UI object beyond its replacement; without this reference, reading
  // first->list_box() further down could touch a destroyed object.
  Ref<Graphic> kept(first);
  laf.announce_change();  // a new UI object; the selection lives on in the items
  // One UI was made with the list box and one on the announced change.
  EXPECT_EQ(laf.made(), 2);
  EXPECT_NE(box->ui_object()->ui_graphic(), kept.get());
  EXPECT_EQ(first->list_box(), nullptr);
  EXPECT_EQ(selected(*box), (std::vector<int>{1}));
  laf.clear_factory<ListBox>();
  laf.announce_change();
  // With its factory cleared, the look and feel supplies no UI for the class and the box falls
  // back to its placeholder.
  EXPECT_NE(dynamic_cast<PlaceholderListBoxUI*>(box->ui_object()->ui_graphic()), nullptr);
}

TEST_F(ListBoxTest, UntypedValueFocusAndActivation) {
  auto box = make<ListBox>("a", "b");
  EXPECT_EQ(box->value_type(), Type::any_type());
  // A single value is accepted, but what is read back is an array, shown as {b}.
  box->set_value_as_any("b");
  EXPECT_EQ(box->value_as_any().to_display_string(), String("{b}"));
  EXPECT_TRUE(box->unset_property("value"));
  EXPECT_FALSE(box->has_value());
  auto* ui = box->list_box_ui();
  ui->handle_event(*make<FocusIn>());
  EXPECT_TRUE(ui->focus());
  ui->handle_event(*make<FocusOut>());
  EXPECT_FALSE(ui->focus());
  box->test_run("Activate", {});
  EXPECT_TRUE(box->ui_object()->ui_graphic()->has_key_focus());
  // Activating without an argument takes the focus and queues an Action, with no value events.
  EXPECT_EQ(events(*box), (Strings{"Action"}));
}

// ---- Test automation -----------------------------------------------------------------------------------

TEST_F(ListBoxTest, TestPropertiesAndNames) {
  auto box = make<ListBox>("a", "b", "c", "d", make<ListValueItem>("x", kw("label", "")));
  EXPECT_EQ(box->test_type_name(), String("OrvoList"));
  EXPECT_EQ(box->style_element(), String("ListBox"));
  EXPECT_EQ(box->get_test_property("items count").as_int(), 5);
  box->add_selected_index(0);
  box->add_selected_index(4);
  // Selected entries are described by their labels, joined with semicolons. The entry with the
  // empty label has no text to go by, so its index is used, as in "#4".
  EXPECT_EQ(box->get_test_property("value").as_string(), String("a;#4"));
  EXPECT_TRUE(box->get_test_property("colour").is_null());
  EXPECT_EQ(box->get_index_from_desc("#3"), 3);
  // Indices start at 0, so with five entries "#4" is the last valid one. Out of range, not a
  // number and unknown text all give -1 instead of raising.
  EXPECT_EQ(box->get_index_from_desc("#5"), -1);
  EXPECT_EQ(box->get_index_from_desc("#x"), -1);
  EXPECT_EQ(box->get_index_from_desc("c"), 2);
  EXPECT_EQ(box->get_index_from_desc("zz"), -1);
}

TEST_F(ListBoxTest, TestActionsSelectAsTheUserWould) {
  Ref<RecordingUI> ui;
  auto box = rendered_box(ui);
  box->test_run("Activate", {Any("c")});
  EXPECT_EQ(selected(*box), (std::vector<int>{2}));
  // Activating an entry selects it and queues an Action where the other ways of selecting queue
  // ValueFinished.
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "Action"}));
  box->test_run("Activate", {});
  EXPECT_EQ(events(*box), (Strings{"Action"}));

  box->test_run("Select", {Any("a;#3")});
  EXPECT_EQ(selected(*box), (std::vector<int>{0, 3}));
  EXPECT_EQ(ui->selection_point(), 3);
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "ValueFinished"}));
  // Unlike select_indices_with_events, which queues ValueFinished even for an unchanged selection,
  // this action queues nothing when the set is the same.
  box->test_run("Select", {Any("#3;a")});  // the same set
  EXPECT_TRUE(events(*box).empty());

  // Adds 3 to 4 to the selection and leaves index 0 alone. The range begins at 3: naming the same
  // set as "#3;a" did not move its start to a, or 1 and 2 would be selected too.
  box->test_run("ExtendRange", {Any("e")});
  EXPECT_EQ(selected(*box), (std::vector<int>{0, 3, 4}));
  box->test_run("Deselect", {Any("a")});
  EXPECT_EQ(selected(*box), (std::vector<int>{3, 4}));
  // One pair of events for ExtendRange and one for Deselect.
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
  box->test_run("Deselect", {Any("a")});  // not selected: nothing changes
  EXPECT_TRUE(events(*box).empty());

  // The ends may come in either order: from 3 back to 1 selects 1, 2 and 3. The old selection {3,
  // 4} is replaced, and the point lands on the end named last.
  box->test_run("SelectRange", {Any("#3"), Any("b")});
  EXPECT_EQ(selected(*box), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ui->selection_point(), 1);
  // Equal ends make a range of one entry, here index 4, which is added to the selection.
  box->test_run("AddRange", {Any("e"), Any("e")});
  EXPECT_EQ(selected(*box), (std::vector<int>{1, 2, 3, 4}));
  box->test_run("DeselectRange", {Any("c"), Any("#3")});
  EXPECT_EQ(selected(*box), (std::vector<int>{1, 4}));
  EXPECT_EQ(events(*box), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished", "ValueChanged",
                                   "ValueFinished"}));
  EXPECT_FALSE(box->pending_value());
}

TEST_F(ListBoxTest, TestActionsRefuseWhatTheyCannotDo) {
  Ref<RecordingUI> ui;
  auto box = rendered_box(ui);
  // The single policy is needed for the "a;b" case; the other cases fail on the number of
  // arguments, on an entry that cannot be found or on the action's name.
  box->set_selection_policy(SelectionPolicy::single);
  struct Case { const char* action; std::vector<Any> args; const char* message; };
  // The messages are compared character by character, so a change of their wording in the control
  // has to be made here as well.
  const std::vector<Case> cases = {
      {"Activate", {Any("zz")}, "Failed to parse the LisBox args for 'Activate'."},
      {"Activate", {Any("a"), Any("b")}, "args.size <= 1"},
      {"Select", {Any("a;b")}, "Cannot select more than one item in 'ListBox'."},
      {"Select", {Any("#9")}, "Failed to parse the LisBox args for 'Select'."},
      {"Select", {}, "args.size == 1"},
      {"Deselect", {Any("")}, "Failed to parse the LisBox args for 'Deselect'."},
      {"ExtendRange", {Any("q")}, "Failed to parse the LisBox args for 'ExtendRange'."},
      {"SelectRange", {Any("a"), Any("nope")}, "Failed to parse the arguments for 'SelectRange'."},
      {"DeselectRange", {Any("a")}, "args.size == 2"},
      {"Spin", {}, "Unknown test action 'Spin' for ListBox"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(message_of([&] { box->test_run(c.action, c.args); }), String(c.message)) << c.action;
  // All cases ran on the same box, so a refused action that had selected something before raising
  // would show up here.
  EXPECT_TRUE(selected(*box).empty());
  box->test_run("Select", {Any("b")});
  EXPECT_EQ(selected(*box), (std::vector<int>{1}));
}

// Removals leave a gap in the model's array and in each control's items until something needs them whole.
// Every access in between (here the filter's own proc, which only indexes) must see the list exactly as it
// is, also when the proc changes the model itself and when a removal lands behind the gap.
TEST_F(ListBoxTest, RemovalsThroughTheGapKeepEveryViewExact) {
  // The mirror is a plain vector that goes through the same changes as the model and serves as the
  // expected content.
  std::vector<Any> mirror;
  for (int i = 0; i < 30; ++i) mirror.push_back(i);
  auto m = model_of(mirror);
  auto ui_a = make<RecordingUI>();
  auto a = make<ListBox>(kw("data-model", m), kw("ui-object", ui_a));
  auto b = make<ListBox>(kw("data-model", m));
  ui_a->set_size(LayoutContext{}, GRect{});
  for (int i : {4, 5, 9, 20}) a->add_selected_index(i);
  b->add_selected_index(27);
  // Compares the model with the mirror and the items of both boxes with the model: owner, index
  // and value. The ASSERT macros need a function returning void, and a failure leaves just this
  // lambda, not the test.
  auto exact = [&](const char* when) {
    ASSERT_EQ(m->size(), static_cast<int>(mirror.size())) << when;
    for (int i = 0; i < m->size(); ++i) ASSERT_TRUE(m->get(i).equals(mirror[static_cast<std::size_t>(i)])) << when;
    for (ListBox* box : {a.get(), b.get()}) {
      ASSERT_EQ(box->for_loop_count(), m->size()) << when;
      for (int i = 0; i < m->size(); ++i) {
        ListItem* item = box->get(i);
        ASSERT_EQ(item->list_model_control(), box) << when;
        ASSERT_EQ(item->index(), i) << when;
        ASSERT_TRUE(item->value().equals(m->get(i))) << when << " at " << i;
      }
    }
  };
  // The mirror follows the walk: the value before the current one went when the proc dropped it.
  std::size_t at = 0;
  bool first = true, dropped = false;
  // Brings the mirror up to date with the previous decision of the proc. A dropped value is
  // erased, which moves the next one to position at; a kept value is stepped over. For example, 0
  // is dropped, so 1 is then found at position 0, and after 1 is kept, 2 is found at 1.
  auto follow = [&] {
    if (dropped) mirror.erase(mirror.begin() + static_cast<std::ptrdiff_t>(at));
    else if (!first) ++at;
  };
  m->filter([&](const Any& v) {
    follow();
    first = false;
    EXPECT_TRUE(mirror[at].equals(v));
    exact("during the walk");
    // By now 0, 3, 6 and 9 are gone, so the append happens while the gap is open.
    if (v.equals(Any(10))) {
      m->append(100);  // changes the model in the middle of the walk
      mirror.push_back(100);
    }
    // Multiples of 3 go, except 27, which b has selected and which must still be its selection at
    // the end.
    dropped = v.as_int() % 3 == 0 && !v.equals(Any(27));
    return !dropped;
  });
  // The proc is not called again after its last decision, so that one has to be applied to the
  // mirror here.
  follow();
  exact("after the walk");
  {
    // A copy of the items, walked, leaves the control's own numbering alone.
    ItemArray copy = a->list_items();
    int seen = 0;
    for (auto& item : copy) seen += item ? 1 : 0;
    EXPECT_EQ(seen, m->size());
  }
  exact("after a copy of the items");
  // After the walk the list starts 1 2 4 5 7 8 10 11 13 14. The three removals take out 13, then
  // 4, then 10, 11 and 14; of these, 4 was selected in a.
  for (auto [at, length] : {std::pair{8, 1}, std::pair{2, 1}, std::pair{5, 3}}) {  // behind and after the gap
    m->remove(at, length);
    mirror.erase(mirror.begin() + at, mirror.begin() + at + length);
    exact("after a removal");
  }
  m->set(1, 77);
  mirror[1] = 77;
  // The value comes before the index: this puts -1 at the front and moves every item up by one.
  m->insert(-1, 0);
  mirror.insert(mirror.begin(), -1);
  exact("after set and insert");
  // The selection followed every removal; the ones dropped took their counts along.
  EXPECT_EQ(a->selected_count(), a->selected_item_count());
  EXPECT_EQ(b->selected_count(), b->selected_item_count());
  std::vector<int> values;
  for (auto& v : a->selected_values()) values.push_back(v.as_int());
  EXPECT_EQ(values, (std::vector<int>{5, 20}));  // 9 went with the walk, 4 with a removal
  values.clear();
  for (auto& v : b->selected_values()) values.push_back(v.as_int());
  EXPECT_EQ(values, (std::vector<int>{27}));
  std::vector<int> order;
  for (auto& item : a->list_items()) order.push_back(item->index());
  // After all the changes the items, read as a whole array, are still numbered from 0 without a
  // hole.
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i));
}

// ---- Two list boxes sharing one model ------------------------------------------------------------------

TEST_F(ListBoxTest, TwoListBoxesFollowASeededRandomSequence) {
  auto m = model_of(ints({0, 1, 2, 3}));
  auto ui_a = make<RecordingUI>();
  auto a = make<ListBox>(kw("data-model", m), kw("ui-object", ui_a));
  auto b = make<ListBox>(kw("data-model", m), kw("selection-policy", "single"));
  ui_a->set_size(LayoutContext{}, GRect{});
  // The rules that must hold for a list box after every step. An empty list forces the selection
  // point to -1, as it must be at least -1 and below a size of 0. An item that cannot be selected
  // must not be marked as selected.
  auto consistent = [](ListModelControl& c) {
    auto& box = dynamic_cast<ListBox&>(c);
    ASSERT_EQ(box.selected_count(), box.selected_item_count());
    if (box.selection_policy() == SelectionPolicy::single) {
      ASSERT_LE(box.selected_count(), 1);
    }
    if (auto* ui = box.list_box_ui()) {
      ASSERT_GE(ui->selection_point(), -1);
      ASSERT_LT(ui->selection_point(), box.size());
      ASSERT_LT(ui->selection_anchor(), box.size());
    }
    for (auto& item : box.list_items()) ASSERT_FALSE(item->selected() && !item->selectable());
  };
  test::ListModelChecker checker(*m, {a.get(), b.get()}, consistent);
  // The fixed seed makes a failing step repeatable with the same build. Adding or removing a pick
  // call shifts all draws after it and so changes the rest of the sequence.
  std::mt19937 rng(7331);
  // Draws from 0 to n - 1. For n = 0 it still returns 0, which is no valid index in an empty list,
  // so the steps that need an existing entry test n first.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, std::max(n - 1, 0))(rng); };
  for (int step = 0; step < 1500; ++step) {
    // Read before the change, so that the indices drawn below fit the model as it is at the start
    // of the step.
    const int n = m->size();
    ListBox& via = pick(2) ? *a : *b;
    try {
      switch (pick(16)) {
        case 0: m->append(pick(30)); break;
        case 1: m->insert(pick(30), pick(n + 1)); break;
        case 2: if (n) m->set(pick(n), pick(30)); break;
        // The length can run past the end, for instance 3 from the last index. With false as the
        // last argument this must not raise, since the handler below accepts nothing but the
        // policy message.
        case 3: if (n) m->remove(pick(n), 1 + pick(3), false); break;
        case 4: m->concat(ints({pick(30), pick(30), pick(30)})); break;
        case 5: m->sort(); break;
        // The "-" entries added by another case are not integers; testing the type first keeps
        // as_int away from them.
        case 6: m->filter([](const Any& v) { return !v.holds<std::int32_t>() || v.as_int() % 5 != 0; }); break;
        case 7: via.append(make<ListValueItem>(pick(30))); break;
        case 8: if (n) via.set(pick(n), make<ListValueItem>(pick(30))); break;
        case 9: via.append("-"); break;
        case 10: if (n) ui_a->set_selection_point(pick(n)); break;
        case 11: via.set_value(ValueArray::of(ints({pick(30), pick(30)}))); break;
        case 12: if (n) via.select_index_with_events(pick(n)); break;
        // The two draws may name the same index. If they differ, the single-selection box refuses
        // the call, which the handler below expects.
        case 13: if (n > 1) via.select_indices_with_events({pick(n), pick(n)}); break;
        // Emptying the model once it has more than 30 entries keeps it from growing steadily and
        // brings the empty list into the sequence again.
        case 14: if (n > 30) m->clear(); else via.select_all_items(); break;
        case 15: if (n) via.test_run("Select", {Any("#" + std::to_string(pick(n)))}); break;
      }
    } catch (const Error& e) {
      // The single-selection box refuses second selections; nothing else may fail.
      ASSERT_EQ(e.message(), String("Selection on ListBox violates ListBox.selection-policy."));
    }
    // Runs after refused steps too, so a selection given up halfway must also leave both boxes
    // consistent.
    checker.verify();
    // A fatal failure in a helper ends that helper but not this loop; stopping here names the
    // first bad step instead of piling up failures from later ones.
    if (::testing::Test::HasFatalFailure()) FAIL() << "at step " << step;
    harness.run_until_idle();
  }
  // Guards against a checker that hears nothing: with 1500 steps, a low number of reports would
  // mean that the comparisons proved little.
  EXPECT_GT(checker.reports(), 700);
}

}  // namespace
}  // namespace orvo
