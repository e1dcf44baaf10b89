/*
 * Holds what is selected in a record grid: records, columns and rectangular regions. Selected
 * records live in two parallel vectors, the row indexes in ascending order without duplicates and
 * the key of each, and each change must keep the two in step. The indexes serve lookups by binary
 * search, while the keys let rebuild_records_on_key find the same records after the rows have
 * changed. Columns are held both in order and in a set for quick tests. Nothing here notifies the
 * grid; the functions that adjust a selection to a changed grid answer whether anything changed.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-selection.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "package-frame/Names.h"
#include "platform/core/Message.h"

namespace orvo {

ORVO_NAME(RecordGridRegion::equal, "equal?");
ORVO_NAME(RecordGridRegion::contains_cell, "contains-cell?");
ORVO_NAME(RecordGridRegion::contains_region, "contains-region?");
ORVO_NAME(RecordGridSelection::regions_contain_cell, "regions-contain-cell?");
ORVO_NAME(DefaultRecordGridSelection::contains_column, "contains-column?");
ORVO_NAME(DefaultRecordGridSelection::contains_cell, "contains-cell?");
ORVO_NAME(DefaultRecordGridSelection::full_selection, "full-selection?");

// ---- RecordGridRegion ------------------------------------------------------------------------------------

void RecordGridRegion::init(Args& args) {
  // A missing anchor starts as -1, which set then clamps to the first row or column.
  std::int64_t ra = args.take_or("row-anchor", -1).as_int();
  std::int64_t ca = args.take_or("column-anchor", -1).as_int();
  auto& pos = args.positional();
  // The four positional values are first row, first column, row count and column count.
  if (pos.size() != 4) error("Invalid RecordGridRegion specification.");
  set(pos[0].as_int(), pos[1].as_int(), pos[2].as_int(), pos[3].as_int(), ra, ca);
  pos.clear();
  Object::init(args);
}

// Counts and ends are worked out in 64 bits, so that no extent can wrap: the last row and column of a
// region are always ints.
void RecordGridRegion::set(std::int64_t fr, std::int64_t fc, std::int64_t rc, std::int64_t cc, std::int64_t ra,
                           std::int64_t ca) {
  // The last row may be 2147483647 but not beyond: a region of one row starting there is valid,
  // one of two rows is refused. Counts of at least 1 also guarantee that the clamps below get a
  // lower bound no greater than the upper.
  if (fr < 0 || fc < 0 || rc < 1 || cc < 1 || rc > INT_MAX || cc > INT_MAX || fr + rc - 1 > INT_MAX ||
      fc + cc - 1 > INT_MAX)
    error("Invalid RecordGridRegion specification.");
  first_row = static_cast<int>(fr);
  first_column = static_cast<int>(fc);
  row_count = static_cast<int>(rc);
  column_count = static_cast<int>(cc);
  // An anchor outside the region moves to the nearest edge. For rows 2 to 5 an anchor of 9 becomes
  // 5 and one of -1 becomes 2.
  row_anchor = static_cast<int>(std::clamp(ra, fr, fr + rc - 1));
  column_anchor = static_cast<int>(std::clamp(ca, fc, fc + cc - 1));
}

// The corners may come in any order, and the anchor stays at the first. Anchor (5, 1) with the
// other corner (2, 3) gives first row 2, first column 1, 4 rows and 3 columns, anchored at (5, 1).
Ref<RecordGridRegion> RecordGridRegion::from_corners(int anchor_row, int anchor_column, int other_row,
                                                     int other_column) {
  if (anchor_row < 0 || anchor_column < 0 || other_row < 0 || other_column < 0)
    error("Invalid RecordGridRegion specification.");
  // Widened before subtracting: rows 0 and 2147483647 make 2147483648 rows, which does not fit an
  // int and which set must see unwrapped to refuse.
  std::int64_t ar = anchor_row, ac = anchor_column, orow = other_row, oc = other_column;
  auto r = Construct::create<RecordGridRegion>();
  r->set(std::min(ar, orow), std::min(ac, oc), (ar > orow ? ar - orow : orow - ar) + 1,
         (ac > oc ? ac - oc : oc - ac) + 1, ar, ac);
  return r;
}

// Anchors are left out, so two regions over the same cells are equal whichever corner each began
// from. remove_region relies on this.
bool RecordGridRegion::equal(const RecordGridRegion& o) const {
  return first_row == o.first_row && first_column == o.first_column && row_count == o.row_count &&
         column_count == o.column_count;
}

bool RecordGridRegion::contains_cell(int row, int column) const {
  return first_row <= row && row < row_end() && first_column <= column && column < column_end();
}

// Shared edges count as inside, so a region contains itself.
bool RecordGridRegion::contains_region(const RecordGridRegion& o) const {
  return o.first_row >= first_row && o.first_column >= first_column && o.row_end() <= row_end() &&
         o.column_end() <= column_end();
}

String RecordGridRegion::object_describe() const {
  return format_message("RecordGridRegion(%1!s!, %2!s!, %3!s!, %4!s!)",
                        {first_row, first_column, row_count, column_count});
}

// ---- RecordGridSelection ---------------------------------------------------------------------------------

RecordGridSelection::~RecordGridSelection() = default;

bool RecordGridSelection::regions_contain_cell(int row, int column) const {
  for (auto& r : regions())
    if (r->contains_cell(row, column)) return true;
  return false;
}

// ---- DefaultRecordGridSelection --------------------------------------------------------------------------

std::ptrdiff_t DefaultRecordGridSelection::find(int index) const {
  // The binary search depends on the ascending order of indexes_. The answer is a position valid
  // in both vectors, or -1 for a row that is not selected.
  auto it = std::lower_bound(indexes_.begin(), indexes_.end(), index);
  return it != indexes_.end() && *it == index ? it - indexes_.begin() : -1;
}

// A null key is a normal answer: there is no grid, the grid has no key, or the row is out of
// range. Such a row can still be selected by its index, but a rebuild by key will not find it
// again.
Any DefaultRecordGridSelection::key_at(int index) const {
  if (!grid_ || !grid_->has_key()) return Any();
  auto& records = grid_->records();
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return Any();
  return grid_->key_of(records.get(index));
}

void DefaultRecordGridSelection::insert_record(int index) {
  // Read before either vector is touched, so a key procedure that raises leaves the selection
  // intact.
  Any key = key_at(index);
  auto it = std::lower_bound(indexes_.begin(), indexes_.end(), index);
  auto at = it - indexes_.begin();
  // A row already selected only gets its key refreshed. Otherwise both vectors grow at the same
  // position: inserting 4 into rows 2 and 5 gives 2, 4, 5.
  if (it != indexes_.end() && *it == index) {
    keys_[static_cast<std::size_t>(at)] = std::move(key);
    return;
  }
  indexes_.insert(it, index);
  keys_.insert(keys_.begin() + at, std::move(key));
}

// Merges in one pass instead of shifting the vectors for each row. With rows 1, 4 and 9 selected,
// adding 3 to 5 gives 1, 3, 4, 5, 9.
void DefaultRecordGridSelection::insert_record_range(int first, int last) {
  if (first > last) return;
  // Indexes already stored keep their place and get their key again; the new ones are merged in.
  std::vector<int> indexes;
  std::vector<Any> keys;
  std::size_t span = static_cast<std::size_t>(std::int64_t(last) - first + 1);
  indexes.reserve(indexes_.size() + span);
  keys.reserve(indexes_.size() + span);
  std::size_t i = 0;
  for (; i < indexes_.size() && indexes_[i] < first; ++i) {
    indexes.push_back(indexes_[i]);
    keys.push_back(std::move(keys_[i]));
  }
  // The counter has 64 bits so that the loop also ends when last is the greatest int.
  for (std::int64_t x = first; x <= last; ++x) {
    indexes.push_back(static_cast<int>(x));
    keys.push_back(key_at(static_cast<int>(x)));
  }
  // Old entries inside the range are skipped, as the loop above has already added their rows.
  for (; i < indexes_.size() && indexes_[i] <= last; ++i) {}
  for (; i < indexes_.size(); ++i) {
    indexes.push_back(indexes_[i]);
    keys.push_back(std::move(keys_[i]));
  }
  indexes_ = std::move(indexes);
  keys_ = std::move(keys);
}

void DefaultRecordGridSelection::remove_record(int index) {
  auto at = find(index);
  if (at < 0) return;
  indexes_.erase(indexes_.begin() + at);
  keys_.erase(keys_.begin() + at);
}

// Answers the key as recorded in the selection, which may differ from that of the record now in
// this row. Null can mean either an unselected row or a selected one without a key.
Any DefaultRecordGridSelection::stored_key(int index) const {
  auto at = find(index);
  return at < 0 ? Any() : keys_[static_cast<std::size_t>(at)];
}

void DefaultRecordGridSelection::insert_column(RecordGridColumn& column) {
  // The set decides whether the column is new, so columns_ lists each column once, in the order of
  // selection.
  if (!column_set_.insert(&column).second) return;
  columns_.push_back(Ref<RecordGridColumn>(&column));
}

void DefaultRecordGridSelection::remove_column(RecordGridColumn& column) {
  // Leaving here for an unknown column also protects the erase below, which must not be given the
  // end iterator.
  if (!column_set_.erase(&column)) return;
  columns_.erase(std::find(columns_.begin(), columns_.end(), Ref<RecordGridColumn>(&column)));
}

// A group counts as selected when all its concrete descendants are. A group without any answers
// false, where the loop alone would have answered true.
bool DefaultRecordGridSelection::contains_column(const BaseRecordGridColumn& column) const {
  if (auto* c = dynamic_cast<const RecordGridColumn*>(&column)) return column_set_.count(c) > 0;
  auto* g = dynamic_cast<const RecordGridColumnGroup*>(&column);
  if (!g || !g->has_concrete_child_column()) return false;
  for (auto* c : g->concrete_descendants())
    if (!column_set_.count(c)) return false;
  return true;
}

void DefaultRecordGridSelection::insert_region(Ref<RecordGridRegion> region) {
  if (region) regions_.push_back(std::move(region));
}

// Takes out the first equal region only; insert_region does not look for duplicates, so a region
// added twice has to be removed twice.
void DefaultRecordGridSelection::remove_region(const RecordGridRegion& region) {
  for (auto it = regions_.begin(); it != regions_.end(); ++it)
    if ((*it)->equal(region)) {
      regions_.erase(it);
      return;
    }
}

// With no region yet this just adds one, and a null region just removes the last.
void DefaultRecordGridSelection::replace_last_region(Ref<RecordGridRegion> region) {
  if (!regions_.empty()) regions_.pop_back();
  insert_region(std::move(region));
}

bool DefaultRecordGridSelection::contains_cell(int row, int column) const {
  if (contains_record(row)) return true;
  if (grid_ && !column_set_.empty()) {
    // The selection knows columns as objects, so the position is first translated through the
    // grid's present column order. A selected column therefore stays selected when it moves.
    auto& cols = grid_->columns();
    if (column >= 0 && static_cast<std::size_t>(column) < cols.size() &&
        column_set_.count(cols[static_cast<std::size_t>(column)].get()))
      return true;
  }
  return regions_contain_cell(row, column);
}

// Each enabled kind of selection has to be complete by itself. With 10 rows, 3 columns and both
// records and regions enabled, it takes 10 selected records and a single region of 10 by 3; two
// regions that together cover the grid do not count.
bool DefaultRecordGridSelection::full_selection() const {
  if (!grid_) return false;
  bool records_on = grid_->record_selection_enabled();
  bool columns_on = grid_->column_selection_enabled();
  bool regions_on = grid_->region_selection_enabled();
  if (!records_on && !columns_on && !regions_on) return false;
  auto rows = static_cast<std::int64_t>(grid_->records().size());
  auto cols = static_cast<std::int64_t>(grid_->columns().size());
  if (records_on && record_count() != rows) return false;
  if (columns_on && column_count() != cols) return false;
  if (regions_on && !(regions_.size() == 1 && regions_[0]->row_count == rows && regions_[0]->column_count == cols))
    return false;
  return true;
}

// Keeps the row indexes and reads their keys anew, so the selection stays with the rows.
// rebuild_records_on_key does the opposite and follows the keys to new rows.
void DefaultRecordGridSelection::reset_key() {
  // Computed aside first, so that a key procedure that raises leaves the stored keys as they were.
  std::vector<Any> keys;
  keys.reserve(indexes_.size());
  for (int i : indexes_) keys.push_back(key_at(i));
  keys_ = std::move(keys);
}

// Walks all records and selects those whose key was selected before. With keys B and D stored for
// rows 1 and 3, and records now keyed D, A, B, the selection becomes rows 0 and 2. If several
// records share a wanted key, all of them are selected.
bool DefaultRecordGridSelection::rebuild_records_on_key() {
  if (indexes_.empty() || !grid_ || !grid_->has_key()) return false;
  auto size = static_cast<std::int64_t>(grid_->records().size());
  // With the standard key spec no keys are compared: rows keep their indexes, and those past the
  // end are cut off. Rows 1, 4 and 7 in a grid shrunk to 5 records leave 1 and 4.
  if (grid_->key_spec().equals(RecordSetDisplay::standard_key_spec())) {
    auto keep = std::lower_bound(indexes_.begin(), indexes_.end(), size) - indexes_.begin();
    if (static_cast<std::size_t>(keep) == indexes_.size()) return false;
    indexes_.resize(static_cast<std::size_t>(keep));
    keys_.resize(static_cast<std::size_t>(keep));
    return true;
  }
  // The set of wanted keys belongs to this rebuild alone: rebuilds on other threads never share it.
  struct Hash {
    std::size_t operator()(const Any& a) const { return a.hash(); }
  };
  struct Equal {
    bool operator()(const Any& a, const Any& b) const { return a.equals(b); }
  };
  std::unordered_set<Any, Hash, Equal> wanted;
  wanted.reserve(keys_.size());
  for (auto& k : keys_)
    if (!k.is_null()) wanted.insert(k);
  std::vector<int> indexes;
  std::vector<Any> keys;
  if (!wanted.empty()) {
    // A key procedure that raises leaves the selection as it was: nothing is stored until the walk ends.
    for (std::int64_t i = 0; i < size; ++i) {
      Any k = key_at(static_cast<int>(i));
      if (!k.is_null() && wanted.count(k)) {
        indexes.push_back(static_cast<int>(i));
        keys.push_back(std::move(k));
      }
    }
  }
  // Compared before the moves below, which replace the old vectors.
  bool same = indexes == indexes_ && std::equal(keys.begin(), keys.end(), keys_.begin(), keys_.end(),
                                                [](const Any& a, const Any& b) { return a.equals(b); });
  indexes_ = std::move(indexes);
  keys_ = std::move(keys);
  return !same;
}

// Shifts the selected rows from index onwards while their keys stay with them: rows 1, 4, 6 with
// index 4 and delta 2 become 1, 6, 8. Answers false if no selected row lies there or delta is 0.
bool DefaultRecordGridSelection::increment_records_above(int index, int delta) {
  auto from = std::lower_bound(indexes_.begin(), indexes_.end(), index);
  if (from == indexes_.end() || delta == 0) return false;
  for (auto it = from; it != indexes_.end(); ++it) *it += delta;
  // A shift downwards may land an index on or below one that stayed: keep order, one entry per index.
  auto at = from - indexes_.begin();
  // The entries that stayed and those that moved are each still in order, so only the border
  // between them needs a look.
  if (delta < 0 && at > 0 && indexes_[static_cast<std::size_t>(at - 1)] >= indexes_[static_cast<std::size_t>(at)]) {
    std::vector<std::size_t> order(indexes_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stability keeps a moved entry behind one that stayed at the same index, which lets its key
    // win below. Rows 2, 3, 5 with index 5 and delta -3 become 2, 3, 2 and then 2, 3, where row 2
    // carries the key that belonged to row 5.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return indexes_[a] < indexes_[b]; });
    std::vector<int> indexes;
    std::vector<Any> keys;
    for (std::size_t i : order) {
      if (!indexes.empty() && indexes.back() == indexes_[i]) {
        keys.back() = keys_[i];  // the moved entry wins, as it is stored last
        continue;
      }
      indexes.push_back(indexes_[i]);
      keys.push_back(keys_[i]);
    }
    indexes_ = std::move(indexes);
    keys_ = std::move(keys);
  }
  return true;
}

// Trims regions to a grid of count columns. A region over columns 2 to 5 in a grid cut to 4
// columns keeps 2 and 3, and an anchor at 5 moves to 3.
bool DefaultRecordGridSelection::fit_regions_to_columns(int count) {
  bool changed = false;
  std::vector<Ref<RecordGridRegion>> kept;
  for (auto& r : regions_) {
    // With count 0 each region ends here, so the trimming below always has at least one column
    // left.
    if (r->first_column >= count) {
      changed = true;
      continue;
    }
    if (r->column_end() > count) {
      int anchor = std::min(r->column_anchor, count - 1);
      // A trimmed region is a new object; the old one is not altered, as others may hold a
      // reference to it.
      kept.push_back(make<RecordGridRegion>(r->first_row, r->first_column, r->row_count, count - r->first_column,
                                            kw("row-anchor", r->row_anchor), kw("column-anchor", anchor)));
      changed = true;
      continue;
    }
    kept.push_back(r);
  }
  regions_ = std::move(kept);
  return changed;
}

}  // namespace orvo
