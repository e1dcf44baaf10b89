// The dropdown list and the combo-box core: the dropdown protocol (model reports, selection by index, by
// value and through the test actions, one change_dropdown per report), the value rules, model switches,
// the UI contract and the light rows underneath.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/list-control-uis-dropdown.h"
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "platform/core/Message.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

// Logs what the dropdown list asks of its UI; change_dropdown reads every item it is handed.
struct RecordingDropdownUI : PlaceholderDropdownListUI {
  // Each read gives an item and an end flag, and the item is used only while the flag is false. An
  // empty list therefore logs a bare "dropdown". One line per call makes the number of lines the
  // number of reports.
  void change_dropdown(ListItemIterator& items) override {
    std::string line = "dropdown";
    for (auto [item, end] = items.read_one(); !end; std::tie(item, end) = items.read_one())
      line += " " + item->get_text().to_utf8();
    log.push_back(line);
  }
  void draw_as_prompt() override { log.push_back("prompt"); }
  void draw_as_current_value() override { log.push_back("value"); }
  // Null until a test assigns a pane, which is one of the cases MenuClose has to cope with.
  MenuPane* menu_pane() const override { return pane.get(); }
  // Names the DropdownListUI version outright, passing over the placeholder's, so that tests see
  // the height set on the control.
  Distance dropdown_height() const override { return DropdownListUI::dropdown_height(); }
  // Hands over the log and leaves it empty, so a check sees just the calls since the last take.
  Strings take() { return std::exchange(log, {}); }
  Strings log;
  Ref<MenuPane> pane;
};

// Every row's flag agrees with selected_index.
void expect_flags_follow(const DropdownList& d) {
  // With selected_index at -1 no row may carry the flag; a second flagged row fails as well.
  for (int i = 0; i < d.for_loop_count(); ++i) EXPECT_EQ(d.row_selected(i), i == d.selected_index()) << "row " << i;
}

struct DropdownTest : ::testing::Test {
  test::GuiHarness h;
  Strings events(const EventTarget& t) {
    // The names are read first because run_until_idle empties the queue; in the other order the
    // result would be empty. Each call thus reports the events since the one before.
    auto names = test::pending_classes(&t);
    h.run_until_idle();
    return Strings(names.begin(), names.end());
  }
};

// ---- construction --------------------------------------------------------------------------------------

TEST_F(DropdownTest, BuiltEntriesReachTheUIOnceWhenConstructionEnds) {
  auto ui = make<RecordingDropdownUI>();
  auto d = make<DropdownList>(kw("ui-object", ui), kw("prompt", "pick"), "a", "b", "c");
  EXPECT_EQ(ui->take(), (Strings{"dropdown a b c"}));  // one report of all three, none while being built
  EXPECT_EQ(d->selected_index(), -1);
  EXPECT_FALSE(d->has_value());
  EXPECT_TRUE(d->value().is_null());
  EXPECT_EQ(*d->prompt(), String("pick"));
  EXPECT_TRUE(d->get_bool(opt::avoid_page_break));
  // The first set_size is what lets the control draw. Nothing is selected yet, so it draws the
  // prompt; setting a value later draws at once.
  ui->set_size(LayoutContext{}, GRect{});
  EXPECT_EQ(ui->take(), (Strings{"prompt"}));  // nothing drawn before the first set_size
  d->set_value("b");
  EXPECT_EQ(ui->take(), (Strings{"value"}));
  EXPECT_TRUE(events(*d).empty());

  // The value comes before the entries in the argument list and is still found at index 2, so it
  // is looked up after the entries are in place.
  auto with_value = make<DropdownList>(kw("value", "c"), "a", "b", "c");
  EXPECT_EQ(with_value->selected_index(), 2);
  EXPECT_EQ(with_value->ui_object()->ui_graphic()->class_name(), String("PlaceholderDropdownListUI"));
  EXPECT_EQ(with_value->style_element(), String("DropdownList"));
  EXPECT_EQ(with_value->test_type_name(), String("OrvoDropdown"));
  EXPECT_EQ(test::raised_message([] { make<DropdownList>(kw("value", "z"), "a"); }),
            "Attempt to set the value for a DropdownList to 'z', but that value is not present in the list.");
  // A UI of another control is refused before anything is built.
  EXPECT_NE(test::raised_message([] { make<DropdownList>(kw("ui-object", make<PlaceholderComboBoxUI>())); }),
            "(nothing raised)");
}

// ---- the protocol --------------------------------------------------------------------------------------

TEST_F(DropdownTest, TheProtocolAsATable) {
  auto ui = make<RecordingDropdownUI>();
  auto d = make<DropdownList>(kw("ui-object", ui), "a", "b", "c");
  // Editing the model directly, not through the control, checks that the control follows changes
  // made behind its back.
  auto* m = d->data_model<DefaultListModel>();
  // Drops the report made at construction, which would otherwise show up in the first step.
  ui->take();
  // All steps run on the same list, so each starts from what the one before left behind; moving or
  // adding a step changes what later ones must expect.
  struct Step {
    const char* what;
    std::function<void()> run;
    int selected;       // afterwards
    Strings ui_log;     // what the UI heard
    Strings events;     // what was queued
    std::string error;  // the message raised, or empty
  };
  // The selection sticks to its entry, not to its index: "b" at 1 moves to 2 when "x" goes in
  // front, and returns to 1 when "x" is removed. Replacing or removing the selected entry unsets
  // it. Model changes bring one UI report and no events; selections log nothing, as the UI has had
  // no set_size. Events come from the calls with events and from the test action. An unknown text
  // in the test action is ignored, while set_value raises for it.
  const std::vector<Step> steps = {
      {"select by index", [&] { d->select_index(1); }, 1, {}, {}, ""},
      {"insert before the selected entry", [&] { m->insert("x", 0); }, 2, {"dropdown x a b c"}, {}, ""},
      {"append after it", [&] { m->append("d"); }, 2, {"dropdown x a b c d"}, {}, ""},
      {"remove before it", [&] { m->remove(0); }, 1, {"dropdown a b c d"}, {}, ""},
      {"remove after it", [&] { m->remove(3); }, 1, {"dropdown a b c"}, {}, ""},
      {"replace an entry elsewhere", [&] { m->set(0, "A"); }, 1, {"dropdown A b c"}, {}, ""},
      {"replace the selected entry", [&] { m->set(1, "B"); }, -1, {"dropdown A B c"}, {}, ""},
      {"select by value", [&] { d->set_value("c"); }, 2, {}, {}, ""},
      {"the shown value again", [&] { d->set_value("c"); }, 2, {}, {}, ""},
      {"remove the selected entry", [&] { m->remove(2); }, -1, {"dropdown A B"}, {}, ""},
      {"with events", [&] { d->select_index_with_events(0); }, 0, {}, {"ValueChanged", "ValueFinished"}, ""},
      {"the selected index with events", [&] { d->select_index_with_events(0); }, 0, {}, {"ValueFinished"}, ""},
      {"a value with events", [&] { d->set_value_with_events("B"); }, 1, {}, {"ValueChanged", "ValueFinished"}, ""},
      {"the same value with events", [&] { d->set_value_with_events("B"); }, 1, {}, {"ValueFinished"}, ""},
      {"test Select by text", [&] { d->test_run("Select", {Any("A")}); }, 0, {}, {"ValueChanged", "ValueFinished"}, ""},
      {"test Select by #index", [&] { d->test_run("Select", {Any("#1")}); }, 1, {}, {"ValueChanged", "ValueFinished"}, ""},
      {"test Select of nothing known", [&] { d->test_run("Select", {Any("zz")}); }, 1, {}, {}, ""},
      {"test Select of a #index out of range", [&] { d->test_run("Select", {Any("#7")}); }, 1, {}, {},
       "Error in BaseComboBox.select-index: Index out of range."},
      {"test Select with two arguments", [&] { d->test_run("Select", {Any("A"), Any("B")}); }, 1, {}, {},
       "args.size == 1"},
      {"select out of range", [&] { d->select_index(2); }, 1, {}, {}, "Error in BaseComboBox.select-index: Index out of range."},
      {"select -1", [&] { d->select_index(-1); }, 1, {}, {}, "Error in BaseComboBox.select-index: Index out of range."},
      {"a value not in the list", [&] { d->set_value("zz"); }, 1, {}, {},
       "Attempt to set the value for a DropdownList to 'zz', but that value is not present in the list."},
      {"a value of another type", [&] { d->set_value(Any(7)); }, 1, {}, {},
       "Attempt to set the value for a DropdownList to '7', but that value is not present in the list."},
      {"null unsets", [&] { d->set_value(Any()); }, -1, {}, {}, ""},
      {"clear the list", [&] { m->clear(); }, -1, {"dropdown"}, {}, ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    std::string raised;
    try {
      s.run();
    } catch (const Exception& e) {
      // Caught and compared rather than let through, so the checks below also run for a refused
      // step and show that it left the selection alone.
      raised = e.message().to_utf8();
    }
    EXPECT_EQ(raised, s.error);
    EXPECT_EQ(d->selected_index(), s.selected);
    EXPECT_EQ(d->has_value(), s.selected != -1);
    EXPECT_EQ(ui->take(), s.ui_log);
    // Also drains the queue, so the next step starts with none of this step's events.
    EXPECT_EQ(events(*d), s.events);
    expect_flags_follow(*d);
  }
  EXPECT_EQ(d->get_test_property("items count").as_int(), 0);
}

TEST_F(DropdownTest, EntriesThatRefuseSelection) {
  auto d = make<DropdownList>("a", "-", "b", "-");
  // A value held by a separator and by a later normal entry selects the later one.
  d->set_value("-");
  // The value is in the list, though no entry holding it can be selected, so nothing is raised; a
  // value missing from the list would raise.
  EXPECT_EQ(d->selected_index(), -1);  // both "-" entries are separators: none
  EXPECT_FALSE(d->has_value());
  // Given as a ready item, "-" is an ordinary entry and can be selected; the plain strings above
  // became separators.
  d->append(make<ListValueItem>("-"));  // a value item holding "-", after the separators
  d->set_value("-");
  EXPECT_EQ(d->selected_index(), 4);
  // A value that only disabled entries hold leaves nothing selected (not the old entry).
  d->get(0)->set_option("enabled?", false);
  d->set_value("b");
  EXPECT_EQ(d->selected_index(), 2);
  d->get(2)->set_option("enabled?", false);  // deselects it: the control hears and unsets
  EXPECT_EQ(d->selected_index(), -1);
  d->set_value("-");
  EXPECT_EQ(d->selected_index(), 4);
  // The one entry holding "b" is disabled by now. The old selection at 4 is dropped, its row flag
  // included.
  d->set_value("b");
  EXPECT_EQ(d->selected_index(), -1);
  EXPECT_FALSE(d->row_selected(4));
  // select_index on a refusing entry leaves the selection as it was.
  d->set_value("-");
  // A separator's index is in range, so nothing is raised. Unlike set_value, which unsets when no
  // entry will take the value, this keeps entry 4.
  d->select_index(1);
  EXPECT_EQ(d->selected_index(), 4);
  expect_flags_follow(*d);
  // The queue is never drained in this test, so this covers all steps, including the deselection
  // caused by disabling.
  EXPECT_EQ(test::pending_classes(d.get()).size(), 0u);
}

TEST_F(DropdownTest, ItemsSelectedFromOutsideMoveTheSelection) {
  auto d = make<DropdownList>("a", "b", "c");
  // Set on the item itself; the control hears of it and takes over the index.
  d->get(2)->set_selected(true);
  EXPECT_EQ(d->selected_index(), 2);
  // Selecting another item from outside must also clear the flag of entry 2, as at most one row is
  // selected.
  d->get(0)->set_selected(true);
  EXPECT_EQ(d->selected_index(), 0);
  expect_flags_follow(*d);
  d->get(0)->set_selected(false);
  EXPECT_EQ(d->selected_index(), -1);
  EXPECT_FALSE(d->has_value());
  EXPECT_EQ(d->selected_item(), nullptr);
  d->select_index(1);
  EXPECT_EQ(d->selected_item(), d->get(1));
}

TEST_F(DropdownTest, SwitchingModelsKeepsAValueTheNewModelHolds) {
  auto ui = make<RecordingDropdownUI>();
  auto d = make<DropdownList>(kw("ui-object", ui), kw("value", "b"), "a", "b");
  ui->take();
  auto same = make<DefaultListModel>("x", "b");
  // The old value "b" is looked up in the new model and kept, since an entry there holds it.
  d->set_data_model(same);
  EXPECT_EQ(d->selected_index(), 1);
  EXPECT_EQ(ui->take(), (Strings{"dropdown x b"}));  // one note for the switch
  // Setting the model already in use does nothing, so the UI gets no second report.
  d->set_data_model(same);
  EXPECT_TRUE(ui->take().empty());
  // This model has no "b". A switch then unsets the value without raising, where set_value would
  // raise.
  d->set_data_model(make<DefaultListModel>("y"));
  EXPECT_EQ(d->selected_index(), -1);
  EXPECT_FALSE(d->has_value());
  EXPECT_EQ(ui->take(), (Strings{"dropdown y"}));
  // Neither switch queued an event, not even the one that lost the value.
  EXPECT_TRUE(events(*d).empty());
  // The old model no longer reaches the control.
  same->append("late");
  EXPECT_TRUE(ui->take().empty());
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { d->set_data_model(nullptr); }),
            "The data model of a list control cannot be null.");
  // The null was refused before the switch: the list still has the one entry "y".
  EXPECT_EQ(d->size(), 1);
}

TEST_F(DropdownTest, ALongListStaysLight) {
  std::vector<Any> values;
  for (int i = 0; i < 100000; ++i) values.emplace_back(String::from_int(i));
  auto model = make<DefaultListModel>();
  // Inserted in one call before the control exists, so the control meets a full model.
  model->splice(values, 0);
  auto d = make<DropdownList>(kw("data-model", model));
  d->set_value("99999");
  d->select_index(5);
  model->insert("new", 0);
  // The insertion at 0 moves the selected entry from 5 to 6, and its value is still "5".
  EXPECT_EQ(d->selected_index(), 6);
  EXPECT_EQ(d->value().as_string(), String("5"));
  // Neither the search by value, the selection nor the shift made a row. The checked indexes
  // include the selected one, 6, and the last, 100000, of now 100001 entries.
  for (int i : {0, 6, 50000, 100000}) EXPECT_FALSE(d->row_made(i)) << i;
  EXPECT_EQ(d->get_index_from_desc("#123456"), 123456);  // unchecked: select_index then refuses it
}

// ---- options, the UI contract, test actions ------------------------------------------------------------

TEST_F(DropdownTest, OptionsAndPrompt) {
  auto ui = make<RecordingDropdownUI>();
  auto d = make<DropdownList>(kw("ui-object", ui), kw("dropdown-height", 120_pt), kw("dropdown-width", 80_pt));
  EXPECT_EQ(ui->dropdown_height(), 120_pt);
  d->set_dropdown_height(60_pt);
  // The UI reads the height from the control when asked, so a later change shows without a new UI.
  EXPECT_EQ(ui->dropdown_height(), 60_pt);
  // A plain number is accepted as a width, and the refused "wide" must leave this 3 in place.
  d->set_option("dropdown-width", 3);
  EXPECT_NE(test::raised_message([&] { d->set_option("dropdown-width", "wide"); }), "(nothing raised)");
  EXPECT_EQ(d->get_option(BaseComboBox<Any>::dropdown_width_option).as_int(), 3);  // unchanged
  EXPECT_EQ(d->get_option(DropdownList::halign_option).as_string(), String("origin"));
  // Lets drawing start; the take that follows throws away the prompt this first call draws.
  ui->set_size(LayoutContext{}, GRect{});
  ui->take();
  d->set_option("halign", "center");
  d->set_prompt(String("choose"));
  // One redraw for the alignment and one for the new prompt text, both as prompt because nothing
  // is selected.
  EXPECT_EQ(ui->take(), (Strings{"prompt", "prompt"}));
  // A UI that belongs to no control has no option to read and answers zero.
  EXPECT_EQ(make<PlaceholderDropdownListUI>()->dropdown_height(), Distance{0});
}

TEST_F(DropdownTest, MenuOpenClicksTheMiddleAndMenuCloseEndsItsOwnTraversal) {
  auto ui = make<RecordingDropdownUI>();
  auto d = make<DropdownList>(kw("ui-object", ui), "a");
  // The middle of a 40 by 20 pixel box is 20, 10, the point expected below.
  test::lay_out(*d, px(40), px(20));
  std::vector<double> at;
  // Dividing by the length of one pixel turns the event's metres into pixels; the rounding this
  // brings is why the checks allow a tolerance.
  d->on<PointerPress>([&](PointerPress& e) { at = {e.x.metres / px(1).metres, e.y.metres / px(1).metres}; });
  d->test_run("MenuOpen", {});
  // Shows that a press arrived, and stops the test before an empty vector is indexed.
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 20, 1e-9);
  EXPECT_NEAR(at[1], 10, 1e-9);

  d->test_run("MenuClose", {});  // no pane: nothing
  ui->pane = make<DropdownMenuPane>();
  d->test_run("MenuClose", {});  // not open: nothing
  ui->pane->popup(*d, Distance{0}, Distance{0});
  // The cast makes both sides Menu pointers. This pins the state the next steps rely on: the first
  // list's pane is the open root menu.
  ASSERT_EQ(MenuManager::current()->root_menu(), static_cast<Menu*>(ui->pane.get()));
  auto other = make<MenuPane>();
  auto ui2 = make<RecordingDropdownUI>();
  ui2->pane = other;
  auto d2 = make<DropdownList>(kw("ui-object", ui2));
  // A menu is open, but it belongs to the other list, so it must stay open.
  d2->test_run("MenuClose", {});  // its pane is not the one open
  EXPECT_TRUE(ui->pane->opened());
  d->test_run("MenuClose", {});
  EXPECT_FALSE(ui->pane->opened());
  // With its root menu closed the traversal is over, and there is no current manager any more.
  EXPECT_EQ(MenuManager::current(), nullptr);
}

}  // namespace
}  // namespace orvo
