/*
 * Checks how a grid answers focus traversal, points, context menu events and the test driver, with
 * ten records of two int fields and a fake UI that shows four rows. The fixture lays the UI out
 * and runs the harness until idle, so each test starts with rows 0 to 3 shown. Selecting the
 * current record is deferred work, which is why tests let the harness run before they clear or
 * read the selection.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/FakeRecordGridUI.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

Ref<MemoryRecordSet> pairs(int n) {
  auto set = make<MemoryRecordSet>(make<RecordField>("a", make<StandardIntDomain>()),
                                   make<RecordField>("b", make<StandardIntDomain>()));
  // The second field is ten times the first, so 20 can only be record 2, column b.
  for (int i = 0; i < n; ++i) set->append({i, i * 10});
  return set;
}

struct RecordGridCoreTest : ::testing::Test {
  test::Harness h;
  Ref<MemoryRecordSet> set = pairs(10);
  Ref<test::FakeRecordGridUI> ui = make<test::FakeRecordGridUI>(kw("visible-rows", 4));
  Ref<RecordGrid> grid = make<RecordGrid>(kw("record-source", set), kw("ui-object", ui));
  void SetUp() override {
    ui->relayout();
    h.run_until_idle();
  }
  // Copies the selected indices into a vector that can be compared with an expected list.
  std::vector<int> selected() {
    auto r = grid->selection()->records();
    return {r.begin(), r.end()};
  }
};

TEST_F(RecordGridCoreTest, TraversalSelectsTheCurrentRecordOnlyWhenTheGridTakesFocus) {
  grid->set_option(RecordGrid::select_current_record_option, true);
  grid->set_current_index(3);
  h.run_until_idle();
  // Moving the current record has already selected it by now. Clearing that selection means that
  // the record 3 seen at the end was selected by the traversal.
  grid->select_nothing();
  h.run_until_idle();
  // A disabled grid, or one that takes no focus, is not entered and selects nothing.
  grid->set_option(opt::enabled, false);
  EXPECT_FALSE(grid->become_active_from_traversal());
  grid->set_option(opt::enabled, true);
  grid->set_option(opt::takes_focus, false);
  EXPECT_FALSE(grid->become_active_from_traversal());
  EXPECT_FALSE(grid->become_active());
  EXPECT_TRUE(selected().empty());
  grid->set_option(opt::takes_focus, true);
  EXPECT_TRUE(grid->become_active_from_traversal());
  EXPECT_EQ(selected(), std::vector<int>{3});
}

TEST_F(RecordGridCoreTest, GridObjectsAtAnswersTheShownCellUnderThePoint) {
  auto at = grid->grid_objects_at(Distance::pt(150), Distance::pt(45));
  EXPECT_EQ(at.record_index, 2);
  EXPECT_EQ(at.column_index, 1);
  EXPECT_EQ(at.cell, ui->get_cell_at_index(2, 1));
  ASSERT_NE(at.cell, nullptr);
  // The answer is a record index and not a row on screen: after the scroll, the topmost row is
  // record 5.
  ui->scroll_to(5);
  EXPECT_EQ(grid->grid_objects_at(Distance::pt(10), Distance::pt(5)).record_index, 5);
  // Beyond the columns, above the origin: nothing.
  for (auto [x, y] : {std::pair{250.0, 5.0}, std::pair{-1.0, 5.0}, std::pair{5.0, 90.0}}) {
    // The last point, 90pt down, lies below the four shown rows; the records that follow them do
    // not count.
    auto none = grid->grid_objects_at(Distance::pt(x), Distance::pt(y));
    EXPECT_EQ(none.cell, nullptr);
    EXPECT_EQ(none.record_index, -1);
  }
}

TEST_F(RecordGridCoreTest, ContextMenuComesFromTheUIUnlessConsumedOrDisabled) {
  auto event = [](double x, double y) {
    auto e = make<ContextMenuEvent>();
    e->x = Distance::pt(x), e->y = Distance::pt(y);
    return e;
  };
  // No menu from the UI: the event goes on.
  auto e = event(30, 40);
  // The UI is asked with the event's own position even though it has no menu to give.
  grid->on_context_menu_event(*e);
  EXPECT_FALSE(e->consumed());
  EXPECT_EQ(ui->menu_x, Distance::pt(30));
  auto pane = make<MenuPane>(make<MenuAction>("Open"));
  ui->context_menu = pane;
  grid->set_option(opt::enabled, false);
  e = event(30, 40);
  grid->on_context_menu_event(*e);
  EXPECT_FALSE(e->consumed());
  grid->set_option(opt::enabled, true);
  // The UI now has a menu and the grid is enabled, so the consumed flag alone keeps it closed. The
  // null popup visual also shows that the disabled grid opened nothing.
  auto taken = event(1, 1);
  taken->consume();
  grid->on_context_menu_event(*taken);
  EXPECT_EQ(pane->popup_visual(), nullptr);
  e = event(30, 40);
  grid->on_context_menu_event(*e);
  EXPECT_TRUE(e->consumed());
  // The menu opens relative to the grid, at the point the event carries.
  EXPECT_EQ(pane->popup_visual(), grid.get());
  EXPECT_EQ(pane->popup_x(), Distance::pt(30));
  EXPECT_EQ(pane->popup_y(), Distance::pt(40));
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST_F(RecordGridCoreTest, TabularDataHoldsTheShownCellsOnly) {
  auto rows = grid->get_test_tabular_data();
  // There is one entry for each record, shown or not; only the cell values depend on what is on
  // screen.
  ASSERT_EQ(rows.size(), 10u);
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[2][1], Any(String("20")));
  EXPECT_EQ(rows[3][0], Any(String("3")));
  // Rows beyond the four shown have no cell to read.
  EXPECT_TRUE(rows[7][0].is_null());
  // Reading must not scroll the UI to fetch more cells.
  EXPECT_EQ(ui->first_row(), 0);
}

TEST_F(RecordGridCoreTest, TestArgumentsAreReadBackByTheDriver) {
  EXPECT_EQ(grid->test_arg_from_int(7), Any(String("#7")));
  // The argument goes back in unchanged, so both sides have to agree on the "#6" form.
  grid->test_run("SelectRow", {grid->test_arg_from_int(6)});
  h.run_until_idle();
  EXPECT_EQ(selected(), std::vector<int>{6});
  EXPECT_ANY_THROW(grid->test_arg_from_int(-1));
  // A distance is given to the driver as a number of pixels.
  EXPECT_DOUBLE_EQ(grid->test_arg_from_distance(px(48)).as_double(), 48.0);
}

}  // namespace
}  // namespace orvo
