/*
 * Keeps a window of visible_rows_ rows over the grid's records and binds one cell to each row and
 * column in it. relayout() does the binding: it sizes shown_ by moving cells to and from spare_,
 * then gives each shown cell its row and column. Scrolling and the change notifications end there,
 * and the lookups rely on the order it leaves, row by row with columns_ cells per row. Traversal
 * works on a running cell number and scrolls before it asks for the target cell.
 */
#include "platform/testing/FakeRecordGridUI.h"

#include <algorithm>

#include "platform/core/Message.h"

namespace orvo::test {

Any FakeRecordGridCell::test_value() const {
  Text t = get_formatted_data();
  return t.valid ? Any(t.text) : Any();
}

Any FakeRecordGridCell::test_run(const String& action, const std::vector<Any>& args) {
  if (action != String("SetCellData")) return RecordGridCell::test_run(action, args);
  if (args.size() != 1) error(String("Incorrect argument count for %s."), action);
  if (DataFailure failure = update_data(args[0])) {
    // A throw copies the static type of its operand, so the failure is cast first; otherwise a
    // handler for ValidationException or DataNotModifiable would not match.
    if (auto* v = dynamic_cast<const ValidationException*>(failure.get())) throw *v;
    if (auto* n = dynamic_cast<const DataNotModifiable*>(failure.get())) throw *n;
    throw *failure;
  }
  return Any();
}

void FakeRecordGridUI::init(Args& args) {
  // A negative count becomes 0, which shows no cells. This and holder_ are set before the base
  // init, so a relayout started from there would find them ready.
  visible_rows_ = std::max(0, args.take_or("visible-rows", Any(20)).as_int());
  holder_ = make<Box>();
  RecordGridUI::init(args);
  add(holder_, true);
}

RecordGridObjects FakeRecordGridUI::grid_objects_at(Distance x, Distance y) {
  RecordGrid* g = grid();
  // Negative positions are refused here because the casts below round toward zero and would put
  // -5pt in row 0. With first_row_ 10, the point (250pt, 45pt) gives column 2, row 2 and record
  // 12.
  if (!g || x.metres < 0 || y.metres < 0) return {};
  int row = static_cast<int>(y.metres / row_height.metres), column = static_cast<int>(x.metres / column_width.metres);
  if (row >= visible_rows_ || column >= columns_) return {};
  int record = first_row_ + row;
  if (record >= static_cast<int>(g->records().size())) return {};
  return {get_cell_at_index(record, column), record, column};
}

void FakeRecordGridUI::scroll_to(int row) {
  RecordGrid* g = grid();
  int n = g ? static_cast<int>(g->records().size()) : 0;
  first_row_ = std::clamp(row, 0, std::max(0, n - visible_rows_));
  relayout();
}

void FakeRecordGridUI::relayout() {
  RecordGrid* g = grid();
  if (!g) return;
  int n = static_cast<int>(g->records().size());
  // The record count may have shrunk since the last scroll: with 20 visible rows and 25 records
  // left, a first row of 40 drops to 5.
  first_row_ = std::clamp(first_row_, 0, std::max(0, n - visible_rows_));
  auto& cols = g->columns();
  columns_ = static_cast<int>(cols.size());
  int rows = std::min(visible_rows_, n - first_row_);
  std::size_t wanted = static_cast<std::size_t>(std::max(0, rows)) * cols.size();
  // A focused cell that would show another row leaves the focus first.
  RecordGridCell* focus = grid_focus();
  while (shown_.size() > wanted) {
    auto c = shown_.back();
    shown_.pop_back();
    // The focus is taken away while the cell still has its record and column; the lines below
    // unbind it.
    if (c.get() == focus) set_grid_focus(nullptr);
    c->set_record_index(-1);
    c->set_column(nullptr);
    holder_->remove(*c);
    spare_.push_back(c);
  }
  while (shown_.size() < wanted) {
    Ref<RecordGridCell> c;
    if (!spare_.empty()) {
      c = spare_.back();
      spare_.pop_back();
    } else {
      c = make<FakeRecordGridCell>();
      ++pool_made_;
    }
    holder_->add(c);
    shown_.push_back(c);
  }
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    auto& c = shown_[i];
    // With 3 columns and first_row_ 5, cell 7 gets row 7 and column 1.
    int row = first_row_ + static_cast<int>(i / cols.size());
    RecordGridColumn* col = cols[i % cols.size()].get();
    // Compares with the old binding, so it must run before the two setters.
    if ((c->record_index() != row || c->column() != col) && c.get() == focus) set_grid_focus(nullptr);
    c->set_column(col);
    c->set_record_index(row);
    // Runs even when the binding is unchanged, since the record's data may be what changed.
    c->refresh_data();
  }
}

RecordGridCell* FakeRecordGridUI::get_cell_at_index(int record_index, int column_index) {
  // The column check matters: an index past the last column would otherwise land on a cell of the
  // next row.
  if (columns_ == 0 || record_index < first_row_ || column_index < 0 || column_index >= columns_) return nullptr;
  std::size_t i = static_cast<std::size_t>(record_index - first_row_) * columns_ + column_index;
  return i < shown_.size() ? shown_[i].get() : nullptr;
}

RecordGridCell* FakeRecordGridUI::get_cell_at(Record& record, RecordGridColumn& column) {
  RecordGrid* g = grid();
  if (!g) return nullptr;
  auto& cols = g->columns();
  auto it = std::find_if(cols.begin(), cols.end(), [&](auto& c) { return c.get() == &column; });
  if (it == cols.end()) return nullptr;
  // Only the shown rows can hold the record: look there, not through the whole record list.
  int rows = columns_ ? static_cast<int>(shown_.size()) / columns_ : 0;
  for (int r = first_row_; r < first_row_ + rows; ++r)
    if (&g->records().get(r) == &record) return get_cell_at_index(r, static_cast<int>(it - cols.begin()));
  return nullptr;
}

// Scrolls as little as possible: with rows 10 to 29 shown, row 35 makes 16 the first row. The
// column is ignored because all columns are shown.
void FakeRecordGridUI::reveal_index(int row_index, int) {
  if (row_index < 0) return;
  if (row_index < first_row_) scroll_to(row_index);
  else if (row_index >= first_row_ + visible_rows_) scroll_to(row_index - visible_rows_ + 1);
}

bool FakeRecordGridUI::traverse(bool forward) {
  RecordGrid* g = grid();
  if (!g) return false;
  long long rows = static_cast<long long>(g->records().size()), cols = static_cast<long long>(g->columns().size());
  if (rows == 0 || cols == 0) return false;
  long long at;
  if (RecordGridCell* f = grid_focus()) {
    auto [r, c] = f->get_indices();
    if (r < 0 || c < 0) return false;
    // Cells are numbered row by row: with 3 columns, forward from row 4, column 2 goes from 14 to
    // 15, which is row 5, column 0.
    at = r * cols + c + (forward ? 1 : -1);
  } else {
    at = forward ? 0 : rows * cols - 1;
  }
  if (at < 0 || at >= rows * cols) return false;
  int r = static_cast<int>(at / cols), c = static_cast<int>(at % cols);
  // Must come before the lookup, which finds shown cells only. Scrolling may rebind the focused
  // cell and clear the focus, so the position was worked out first.
  reveal_index(r, c);
  RecordGridCell* target = get_cell_at_index(r, c);
  return target && target->become_active(forward);
}

}  // namespace orvo::test
