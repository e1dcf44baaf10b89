// A record-grid UI for tests that makes and recycles real cells as a look and feel would.
//
// It shows `visible_rows` rows from `first_row` (every column), one FakeRecordGridCell per shown cell, kept in
// a pool and rebound (set_column, set_record_index) whenever the rows, the columns or the scroll position
// change. get_cell_at answers only shown cells, so tests see what a real UI shows. Traversal moves the grid
// focus cell by cell in row order, scrolling the target into view, and stops at either end.
#pragma once

#include <vector>

#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"

namespace orvo::test {

// The cell the fake UI shows, doing for the test driver what a look and feel's cell does: its test value is
// the text it shows (null when it shows no record), and "SetCellData" writes typed text through
// update_data, raising the refusal when the record does not take it.
class FakeRecordGridCell : public RecordGridCell {
  ORVO_MADE_BY_MAKE(FakeRecordGridCell)
  Any test_value() const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;
};

class FakeRecordGridUI : public RecordGridUI {
  ORVO_MADE_BY_MAKE(FakeRecordGridUI)
  // Keyword: visible-rows (int, 20).
  void init(Args& args) override;

  int visible_rows() const { return visible_rows_; }
  int first_row() const { return first_row_; }
  // Scrolls so that row is the first shown (clamped to the records).
  void scroll_to(int row);
  const std::vector<Ref<RecordGridCell>>& shown_cells() const { return shown_; }
  // How many cells were ever made (recycling keeps it at one screenful).
  std::size_t cells_made() const { return pool_made_; }

  bool selecting() const override { return false; }
  bool slide_grid_focus_on_record_change() const override { return false; }
  void set_slide_grid_focus_on_record_change(bool) override {}
  // Rows of row_height and columns of column_width from the UI's origin, over the shown rows.
  static constexpr Distance row_height = Distance::pt(20), column_width = Distance::pt(100);
  RecordGridObjects grid_objects_at(Distance x, Distance y) override;
  // Answers the menu set here, and keeps the point it was asked for.
  BaseMenuPane* context_menu_at(Distance x, Distance y) override {
    menu_x = x, menu_y = y;
    return context_menu.get();
  }
  Ref<MenuPane> context_menu;
  Distance menu_x{-1}, menu_y{-1};
  RecordGridCell* get_cell_at(Record& record, RecordGridColumn& column) override;
  RecordGridCell* get_cell_at_index(int record_index, int column_index) override;
  void reveal_index(int row_index = -1, int column_index = -1) override;
  void resize_column_range(int, int, Distance) override {}
  bool traverse(bool forward = true) override;
  void set_current_active(ActiveTraversor*) override {}

  void note_record_set_event(RecordSetEvent&) override { relayout(); }
  void note_columns_collection_changed() override { relayout(); }
  void note_current_record_changed() override {}

  // Rebinds the pool to the shown rows and columns.
  void relayout();

private:
  int visible_rows_ = 20;
  int first_row_ = 0;
  int columns_ = 0;  // the column count the shown cells were laid out for
  Ref<Box> holder_;
  std::vector<Ref<RecordGridCell>> shown_;  // row by row, columns_ per row
  std::vector<Ref<RecordGridCell>> spare_;
  std::size_t pool_made_ = 0;
};

}  // namespace orvo::test
