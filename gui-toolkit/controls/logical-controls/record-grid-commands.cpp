/*
 * Turns a grid's selection into tab-separated text, writes such text back into cells, and decides
 * when the grid's commands may run. Both directions go through a CellSource that lives for one
 * copy or one paste: it asks the UI for its cell first and otherwise falls back on a per-column
 * Plan. Copy settles on one kind of selection and walks its rows; paste finds an anchor, cuts the
 * text into row, column and text triples, and only then writes them. Each execute() asks enabled()
 * again, and the code behind it relies on the conditions checked there.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-commands.h"

#include <algorithm>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/clipboard/Clipboard.h"

namespace orvo {

namespace {

// Compares by identity, not by field name; a column that is not in this grid gives -1, which
// callers must check before indexing.
int index_of_column(const RecordGrid& g, const RecordGridColumn* c) {
  auto& cols = g.columns();
  auto it = std::find_if(cols.begin(), cols.end(), [&](auto& x) { return x.get() == c; });
  return it == cols.end() ? -1 : static_cast<int>(it - cols.begin());
}

// The cell for a record and column: the UI's, else one bound for the purpose (one per column, kept for
// the whole copy or paste, so binding costs once per column). A purpose cell sets no option of its own, so
// what it would look up is looked up once per column: where the column's specs are null, its text and its
// writes go straight through the field's domain, as the cell's own would.
class CellSource {
public:
  // There is one plan slot per column, and the vector is never resized afterwards, so the Plan
  // references handed out by plan() stay valid.
  explicit CellSource(RecordGrid& g) : grid_(g), ui_(g.ui()), plans_(g.columns().size()) {}
  ~CellSource() {
    // Columns keep plain pointers to the cells that show them, so each purpose cell is unbound
    // from its column before it goes. Slots never used have no cell.
    for (auto& p : plans_)
      if (p.cell) p.cell->set_column(nullptr);
  }
  // The UI's cell, or null.
  RecordGridCell* ui_cell(int row, int column) {
    return ui_ ? ui_->get_cell_at(grid_.records().get(row), *grid_.columns()[column]) : nullptr;
  }
  String text(int row, int column) {
    if (RecordGridCell* c = ui_cell(row, column)) return c->get_formatted_data().text;
    Plan& p = plan(column);
    // The fast path below needs a resolved field and no format spec. Otherwise the purpose cell is
    // moved to the row and formats the value itself.
    if (!p.field || !p.format_spec.is_null()) {
      p.cell->set_record_index(row);
      return p.cell->get_formatted_data().text;
    }
    Any v = grid_.records().get(row).get_at(p.field_index);
    return v.is_null() ? String() : p.field->domain().format(v);
  }
  // Writes text as the cell would (skipping a cell that is not enabled and editable); false when nothing
  // was written. Failures of the one cell are swallowed.
  bool write(int row, int column, std::u16string_view text) {
    try {
      if (RecordGridCell* c = ui_cell(row, column)) return write_through(*c, text);
      Plan& p = plan(column);
      // A column that is not editable also takes this way: write_through asks the cell and answers
      // false, so nothing is written.
      if (!p.field || !p.parse_spec.is_null() || !p.editable) {
        p.cell->set_record_index(row);
        return write_through(*p.cell, text);
      }
      Record& r = grid_.records().get(row);
      String trimmed = trim_cell_text(String(text));
      Any value;
      if (trimmed.empty() && p.field->nullable()) {
        // Empty text in a nullable field: a value that is already null needs no parse. Otherwise
        // the domain may give empty text a meaning of its own, and if it rejects it, the value
        // stays empty and that is what gets stored.
        if (!r.get_at(p.field_index).is_null()) {
          try {
            value = p.field->domain().parse(trimmed);
          } catch (const ValidationException&) {
          }
        }
      } else {
        value = p.field->domain().parse(trimmed);  // a ValidationException skips the cell
      }
      r.set_at(p.field_index, value);
      return true;
    } catch (...) {
      return false;
    }
  }

private:
  struct Plan {
    Ref<RecordGridCell> cell;
    RecordField* field = nullptr;
    int field_index = -1;
    Any format_spec, parse_spec;
    bool editable = false;
  };
  Plan& plan(int column) {
    Plan& p = plans_[column];
    // The cell doubles as the sign that the plan is built, so the option lookups below run once
    // per column however many rows follow.
    if (p.cell) return p;
    RecordGridColumn& col = *grid_.columns()[column];
    p.cell = make<RecordGridCell>();
    p.cell->set_column(&col);
    p.field = col.field();
    p.field_index = p.field ? grid_.records().fields().find(p.field->name()) : -1;
    // A field that the displayed records do not contain counts as no field, which sends both
    // text() and write() through the cell instead of using index -1.
    if (p.field_index < 0) p.field = nullptr;
    p.format_spec = p.cell->column_option(RecordGridOptions::format_spec_option);
    p.parse_spec = p.cell->column_option(RecordGridOptions::parse_spec_option);
    p.editable = p.cell->column_option_bool(RecordGridOptions::editable_option) && p.cell->get_bool(opt::enabled);
    return p;
  }
  static bool write_through(RecordGridCell& c, std::u16string_view text) {
    if (!c.get_bool(opt::enabled) || !c.column_option_bool(RecordGridOptions::editable_option)) return false;
    // The result of update_data is inverted: a true result from it means the cell does not count
    // as written.
    return !c.update_data(Any(String(text)));
  }

  RecordGrid& grid_;
  RecordGridUI* ui_;
  std::vector<Plan> plans_;
};

// Exactly one kind of selection (records, columns, each region counting as one), or a full selection.
bool copy_rule(RecordGrid& g) {
  auto* s = g.selection();
  // Regions are counted one by one, the other kinds as 0 or 1. Two regions give 2, and so do
  // records plus one region; both are refused unless the selection is full.
  int kinds = (s->record_count() > 0) + (s->column_count() > 0) + s->region_count();
  return kinds == 1 || s->full_selection();
}


}  // namespace

String record_grid_copy_text(RecordGrid& g) {
  auto* s = g.selection();
  int n = static_cast<int>(g.records().size());
  int ncols = static_cast<int>(g.columns().size());
  enum class What { records, columns, region, nothing } what = What::nothing;
  if (!s->full_selection()) {
    what = s->record_count() > 0 ? What::records
           : s->column_count() > 0 ? What::columns
           : s->region_count() > 0 ? What::region : What::nothing;
  } else {
    // A full selection may hold several kinds at once, so the kind whose count covers the whole
    // grid is preferred: with 3 records in the grid and 3 selected, the rows are copied as
    // records.
    what = s->record_count() == n ? What::records
           : s->column_count() == ncols ? What::columns
           : s->region_count() > 0 ? What::region : What::nothing;
  }
  CellSource cells(g);
  std::u16string out;
  bool first_row = true;
  bool reserved = false;
  std::size_t row_total = 0;  // rows to be written, for reserving the text from the first row's length
  auto row_out = [&](int row, auto&& columns) {
    // The LF goes before every row but the first, so no LF follows the last one and a skipped
    // record leaves no blank line.
    if (!first_row) out.push_back(u'\n');
    if (!first_row && !reserved) {
      // By now out holds the first row and its LF. With 40 characters in that row and 1000 rows,
      // 41 * 1000 * 9 / 8 reserves 46125 characters, an eighth more than rows of equal length
      // need. It is only an estimate; longer rows still grow the string.
      out.reserve(out.size() * row_total * 9 / 8);
      reserved = true;
    }
    bool first = true;
    columns([&](int c) {
      if (!first) out.push_back(u'\t');
      first = false;
      out += cells.text(row, c).view();
    });
    first_row = false;
  };
  switch (what) {
    case What::records:
      row_total = s->records().size();
      for (int row : s->records()) {
        if (row < 0 || row >= n) continue;
        row_out(row, [&](auto&& put) { for (int c = 0; c < ncols; ++c) put(c); });
      }
      break;
    case What::columns: {
      std::vector<int> chosen;
      // Walking the grid's columns rather than the selection's gives the text the grid's column
      // order, whatever order the columns were selected in.
      for (int c = 0; c < ncols; ++c)
        if (s->contains_column(*g.columns()[c])) chosen.push_back(c);
      row_total = static_cast<std::size_t>(n);
      for (int row = 0; row < n; ++row) row_out(row, [&](auto&& put) { for (int c : chosen) put(c); });
      break;
    }
    case What::region: {
      auto& r = *s->regions().front();
      // The region is cut off at the grid's end: first row 8 with 5 rows in a grid of 10 records
      // gives last_row 10, so rows 8 and 9 are copied.
      int last_row = std::min(n, r.first_row + r.row_count), last_col = std::min(ncols, r.first_column + r.column_count);
      row_total = static_cast<std::size_t>(std::max(0, last_row - r.first_row));
      for (int row = r.first_row; row < last_row; ++row)
        row_out(row, [&](auto&& put) { for (int c = r.first_column; c < last_col; ++c) put(c); });
      break;
    }
    case What::nothing:
      break;
  }
  return String(std::move(out));
}

namespace {

struct Triple {
  int row, column;
  std::u16string_view text;  // within the pasted text
};

// The anchor of a paste, or false when there is none within the grid.
bool paste_anchor(RecordGrid& g, int& row, int& column) {
  auto* s = g.selection();
  // The focus cell wins over any selection. If it has no column in the grid, the column becomes -1
  // and the paste has no anchor; the selection is not tried instead.
  if (auto* u = g.ui(); u && u->grid_focus()) {
    RecordGridCell* f = u->grid_focus();
    row = f->record_index();
    column = f->column() ? index_of_column(g, f->column()) : -1;
  } else if (s->region_count() > 0) {
    row = s->regions().front()->first_row;
    column = s->regions().front()->first_column;
  } else if (s->record_count() > 0) {
    row = s->records().front();
    column = 0;
  } else if (s->column_count() > 0) {
    row = 0;
    // Looks for the leftmost selected column. If none of them is in the grid, the start value
    // remains and fails the range check at the end.
    column = INT32_MAX;
    for (auto& c : s->columns()) {
      int i = index_of_column(g, c.get());
      if (i >= 0) column = std::min(column, i);
    }
  } else {
    return false;
  }
  return row >= 0 && row < static_cast<int>(g.records().size()) && column >= 0 &&
         column < static_cast<int>(g.columns().size());
}

std::size_t perform_paste(RecordGrid& g, const std::vector<Triple>& triples) {
  // The plans are sized for the columns present now and shared by all triples, so a column's
  // options are looked up once for the whole paste.
  CellSource cells(g);
  std::size_t written = 0;
  for (auto& t : triples) {
    // Records looked up as they are now: a write may have changed them.
    if (t.row >= static_cast<int>(g.records().size()) || t.column >= static_cast<int>(g.columns().size())) continue;
    written += cells.write(t.row, t.column, t.text);  // a failing cell is skipped, the next one written
  }
  return written;
}

}  // namespace

std::size_t record_grid_paste_text(RecordGrid& g, const String& text) {
  int start_row, start_column;
  if (!paste_anchor(g, start_row, start_column)) return 0;
  auto* s = g.selection();
  // Taken once before cutting the text: with an empty selection the paste spreads freely from the
  // anchor, otherwise it reaches only selected cells.
  bool was_empty = s->empty();
  int nrows = static_cast<int>(g.records().size()), ncols = static_cast<int>(g.columns().size());
  // All targets are settled before the first write, so writing cannot shift what is still to be
  // pasted. The triples view into text, which must therefore stay alive until perform_paste
  // returns.
  std::vector<Triple> triples;
  auto v = text.view();
  std::size_t pos = 0;
  int row = start_row;
  // Pasting "a TAB b LF c" at row 2, column 1 gives (2, 1, a), (2, 2, b) and (3, 1, c). Rows and
  // fields beyond the grid's end are dropped.
  while (row < nrows) {
    std::size_t eol = v.find(u'\n', pos);
    bool last = eol == std::u16string_view::npos;
    auto line = v.substr(pos, last ? std::u16string_view::npos : eol - pos);
    // The test on pos lets a wholly empty text through as one empty field, which is then written
    // to the anchor cell. A blank line in the middle likewise writes empty text to the anchor
    // column.
    if (last && line.empty() && pos > 0) break;  // the text ended with LF: nothing more
    std::size_t fpos = 0;
    int column = start_column;
    bool whole_row = was_empty || s->contains_record(row);  // every cell of a selected record is selected
    while (column < ncols) {
      std::size_t tab = line.find(u'\t', fpos);
      auto field = line.substr(fpos, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - fpos);
      // A field whose cell is not selected is passed over but still uses up its column, so later
      // fields keep their places.
      if (whole_row || s->contains_cell(row, column)) triples.push_back({row, column, field});
      ++column;
      if (tab == std::u16string_view::npos) break;
      fpos = tab + 1;
    }
    ++row;
    if (last) break;
    pos = eol + 1;
  }
  RecordSet* source = g.record_source();
  if (!source) return perform_paste(g, triples);
  bool saved = source->batch_events();
  source->set_batch_events(true);
  std::size_t written;
  try {
    written = perform_paste(g, triples);
  } catch (...) {
    source->set_batch_events(saved);
    source->set_batch_events(false);
    throw;
  }
  source->set_batch_events(saved);
  source->set_batch_events(false);
  return written;
}

// ---- the selection commands

RecordGridCopy::RecordGridCopy(RecordGrid& g) : CopyCommand(g) {}
// The cast relies on the context being the grid given to the constructor. Without a context the
// answer is null, which enabled() tests first.
RecordGrid* RecordGridCopy::grid() const { return has_context() ? static_cast<RecordGrid*>(&context()) : nullptr; }
bool RecordGridCopy::enabled() const {
  RecordGrid* g = grid();
  return g && g->enabled() && copy_rule(*g);
}
void RecordGridCopy::execute() {
  // This check also guarantees that grid() is not null below.
  if (!enabled()) return;
  Clipboard::get_system_clipboard().write_text(record_grid_copy_text(*grid()));
}

RecordGridPaste::RecordGridPaste(RecordGrid& g) : PasteCommand(g) {}
RecordGrid* RecordGridPaste::grid() const { return has_context() ? static_cast<RecordGrid*>(&context()) : nullptr; }
bool RecordGridPaste::enabled() const {
  RecordGrid* g = grid();
  if (!g || !g->enabled() || !g->writable() || g->records().size() == 0 || g->columns().empty()) return false;
  auto* u = g->ui();
  // An empty selection is enough when a cell has the grid focus, since that cell is the anchor.
  // Otherwise the selection must satisfy the same rule as for copying.
  return (g->selection()->empty() && u && u->grid_focus()) || copy_rule(*g);
}
void RecordGridPaste::execute() {
  if (!enabled()) return;
  Clipboard::Read read;
  try {
    read = Clipboard::get_system_clipboard().read_text();
  } catch (const HostClipboardException&) {
    return;
  }
  if (!read.available) return;
  record_grid_paste_text(*grid(), read.text);
}

RecordGridDelete::RecordGridDelete(RecordGrid& g) : DeleteCommand(g) {}
RecordGrid* RecordGridDelete::grid() const { return has_context() ? static_cast<RecordGrid*>(&context()) : nullptr; }
bool RecordGridDelete::enabled() const {
  RecordGrid* g = grid();
  // Only selected records can be deleted; a selection of just columns or regions leaves the
  // command disabled.
  return g && SelectionContextCommand::enabled() && !g->selection()->empty() && g->enabled() && g->writable() &&
         g->selection()->record_count() > 0 && g->records().may_be_modified();
}
void RecordGridDelete::execute() {
  if (enabled()) grid()->delete_selection();
}

RecordGridSelectAll::RecordGridSelectAll(RecordGrid& g) : SelectAllCommand(g) {}
RecordGrid* RecordGridSelectAll::grid() const {
  return has_context() ? static_cast<RecordGrid*>(&context()) : nullptr;
}
bool RecordGridSelectAll::enabled() const {
  RecordGrid* g = grid();
  return g && SelectionContextCommand::enabled() && g->multiple_selection_enabled() &&
         (g->record_selection_enabled() || g->column_selection_enabled() || g->region_selection_enabled());
}
void RecordGridSelectAll::execute() {
  if (enabled()) grid()->select_all();
}

// ---- the moves

void RecordGridMoveCommand::execute() {
  // move() may count on what enabled() checked, such as indices within range.
  if (enabled()) move();
}

bool RecordGridMoveCommand::has_cells() const {
  return record_grid_->records().size() > 0 && !record_grid_->columns().empty();
}

bool RecordGridMoveCommand::can_step(bool forward) const {
  if (!has_cells()) return false;
  auto* u = record_grid_->ui();
  RecordGridCell* f = u ? u->grid_focus() : nullptr;
  // Without a focus cell a step is possible either way, as the move then has to choose a starting
  // cell.
  if (!f) return true;
  auto [r, c] = f->get_indices();
  // A focus cell that has no place among the current records and columns cannot step.
  if (r < 0 || c < 0) return false;
  int last_r = static_cast<int>(record_grid_->records().size()) - 1;
  int last_c = static_cast<int>(record_grid_->columns().size()) - 1;
  // Only the two corners stop a step. With 3 records and 4 columns, forward ends at (2, 3) but is
  // still allowed at (1, 3); backward ends at (0, 0).
  return forward ? !(r == last_r && c == last_c) : !(r == 0 && c == 0);
}

bool RecordGridMoveNextCommand::enabled() const { return can_step(true); }
void RecordGridMoveNextCommand::move() {
  if (auto* u = record_grid().ui()) u->traverse(true);
}

bool RecordGridMovePreviousCommand::enabled() const { return can_step(false); }
void RecordGridMovePreviousCommand::move() {
  auto* u = record_grid().ui();
  if (!u) return;
  if (u->grid_focus()) {
    u->traverse(false);
    return;
  }
  RecordGrid& g = record_grid();
  // With no focus cell, moving back starts at the last cell of the grid. can_step() has made sure
  // of a record and a column, so the index and back() are valid. If the UI has no cell there, the
  // focus stays as it is.
  Record& last = g.records().get(static_cast<std::ptrdiff_t>(g.records().size()) - 1);
  if (RecordGridCell* c = u->get_cell_at(last, *g.columns().back())) u->set_grid_focus(c);
}

bool RecordGridMoveToCommand::enabled() const {
  RecordGrid& g = record_grid();
  // The indices are set from outside before executing, so both are checked against the grid as it
  // is now; move() uses them unchecked.
  return has_cells() && record_index >= 0 && record_index < static_cast<int>(g.records().size()) &&
         column_index >= 0 && column_index < static_cast<int>(g.columns().size()) &&
         g.column_option_bool(RecordGridOptions::cells_take_focus_option);
}
void RecordGridMoveToCommand::move() {
  RecordGrid& g = record_grid();
  auto* u = g.ui();
  if (!u) return;
  if (RecordGridCell* c = u->get_cell_at(g.records().get(record_index), *g.columns()[column_index]))
    u->set_grid_focus(c);
}

// ---- the key press

RecordGridKeyPress::RecordGridKeyPress(Ref<KeyPress> original, bool upwards)
    : original_(std::move(original)), upwards_(upwards) {
  // Reads from the member because the parameter has been moved from. The state is copied once, so
  // the wrapper starts out handled or consumed if the original already was.
  value = original_->value;
  modifiers = original_->modifiers;
  set_handled(original_->handled());
  set_consumed(original_->consumed());
}

void RecordGridKeyPress::consume() noexcept {
  // Both are marked, so code holding either the wrapper or the original sees the key press as
  // consumed.
  original_->consume();
  KeyPress::consume();
}

}  // namespace orvo
