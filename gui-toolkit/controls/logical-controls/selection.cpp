/*
 * Keeps a set of row indexes as ranges, walks a list control's selected rows, and registers
 * selection methods for scripts. Queries binary-search to the first range that matters and clip
 * from there, while edits rebuild only the affected ranges and adjust the stored count in the same
 * call. The header's reporting forms of add and remove query the runs first and edit afterwards.
 * The walkers remember a row index rather than a place in the ranges, and ask the control for the
 * next selected row as they go.
 */
#include "gui-toolkit/controls/logical-controls/selection.h"

#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- IndexRanges ---------------------------------------------------------------------------------------

int IndexRanges::count_in(int lo, int hi) const {
  int n = 0;
  // Clipping counts partial overlaps: with [2,5) and [8,12), the window [4,10) gives 1 + 2 = 3.
  for (auto it = first_ending_after(lo); it != ranges_.end() && it->lo < hi; ++it)
    n += std::min(it->hi, hi) - std::max(it->lo, lo);
  return n;
}

std::vector<IndexRanges::Range> IndexRanges::members_in(int lo, int hi) const {
  std::vector<Range> out;
  for (auto it = first_ending_after(lo); it != ranges_.end() && it->lo < hi; ++it)
    out.push_back({std::max(it->lo, lo), std::min(it->hi, hi)});
  return out;
}

std::vector<IndexRanges::Range> IndexRanges::missing_in(int lo, int hi) const {
  std::vector<Range> out;
  // Everything below at is already accounted for. With [2,5) and [8,12), the window [0,10) yields
  // [0,2) and [5,8); at then ends at 12, past hi, so no tail is added.
  int at = lo;
  for (auto it = first_ending_after(lo); it != ranges_.end() && it->lo < hi; ++it) {
    if (it->lo > at) out.push_back({at, it->lo});
    at = it->hi;
  }
  if (at < hi) out.push_back({at, hi});
  return out;
}

void IndexRanges::add(int lo, int hi) {
  if (lo >= hi) return;
  // The ranges that touch or overlap [lo, hi) merge with it.
  auto first = std::upper_bound(ranges_.begin(), ranges_.end(), lo, [](int v, const Range& r) { return v <= r.hi; });
  auto last = first;
  int merged_lo = lo, merged_hi = hi, merged_count = 0;
  // Using <= also takes in a range starting exactly at hi, which keeps neighbours from touching.
  for (; last != ranges_.end() && last->lo <= hi; ++last) {
    merged_lo = std::min(merged_lo, last->lo);
    merged_hi = std::max(merged_hi, last->hi);
    merged_count += last->hi - last->lo;
  }
  // Only new members count: adding [3,5) between [1,3) and [5,7) gives [1,7), so the count grows
  // by 6 - 4 = 2.
  count_ += (merged_hi - merged_lo) - merged_count;
  if (first == last) {
    ranges_.insert(first, Range{merged_lo, merged_hi});
    return;
  }
  *first = Range{merged_lo, merged_hi};
  ranges_.erase(first + 1, last);
}

void IndexRanges::remove(int lo, int hi) {
  if (lo >= hi) return;
  auto first = std::upper_bound(ranges_.begin(), ranges_.end(), lo, [](int v, const Range& r) { return v < r.hi; });
  if (first == ranges_.end() || first->lo >= hi) return;
  // Only the outermost ranges hit can leave remainders, collected in ascending order. Removing
  // [4,6) from [2,9) keeps [2,4) and [6,9).
  std::vector<Range> kept;
  auto last = first;
  for (; last != ranges_.end() && last->lo < hi; ++last) {
    count_ -= std::min(last->hi, hi) - std::max(last->lo, lo);
    if (last->lo < lo) kept.push_back({last->lo, lo});
    if (last->hi > hi) kept.push_back({hi, last->hi});
  }
  // The position returned by erase is where the remainders belong in sorted order; first and last
  // are invalid by then.
  auto at = ranges_.erase(first, last);
  ranges_.insert(at, kept.begin(), kept.end());
}

void IndexRanges::insert_gap(int at, int m) {
  if (m <= 0) return;
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), at, [](int v, const Range& r) { return v < r.hi; });
  // A range starting exactly at the insertion point moves whole. A gap of 3 at 4 turns [2,6) into
  // [2,4) and [7,9), with the count unchanged.
  if (it != ranges_.end() && it->lo < at) {  // split the range the new indexes land in
    const Range upper{at, it->hi};
    it->hi = at;
    // Insertion may reallocate, so the iterator is taken anew; it points at the upper half, where
    // shifting must begin.
    it = ranges_.insert(it + 1, upper);
  }
  for (; it != ranges_.end(); ++it) it->lo += m, it->hi += m;
}

void IndexRanges::erase(int lo, int hi) {
  if (lo >= hi) return;
  // Removing first settles the count and leaves no range across hi, so the later ranges can shift
  // whole.
  remove(lo, hi);
  const int m = hi - lo;
  auto it = std::lower_bound(ranges_.begin(), ranges_.end(), hi, [](const Range& r, int v) { return r.lo < v; });
  for (auto p = it; p != ranges_.end(); ++p) p->lo -= m, p->hi -= m;
  // The ranges on both sides of the seam may touch now.
  if (it != ranges_.begin() && it != ranges_.end() && (it - 1)->hi == it->lo) {
    (it - 1)->hi = it->hi;
    // Erasing [3,6) from [1,3) and [6,8) first gives [1,3) and [3,5), which join as [1,5).
    ranges_.erase(it);
  }
}

// ---- Iterators -----------------------------------------------------------------------------------------

SelectedIterator::SelectedIterator(const ListModelControl& control, Ref<Object> owner)
    : control_(&control), owner_(std::move(owner)), initial_size_(control.for_loop_count()) {}

void SelectedIterator::reset_walk() {
  initial_size_ = control_->for_loop_count();
  index_ = 0;
  knows_next_ = false;
}

int SelectedIterator::get_index() {
  const int size = control_->for_loop_count();
  if (size != initial_size_) error("The list's size changed while iterating.");
  if (!knows_next_) {
    index_ = control_->next_selected_row(index_, initial_size_);
    knows_next_ = true;
  }
  // At the end knows_next_ stays set, so further reads return -1 without searching again until the
  // walk is reset.
  if (index_ < size) {
    knows_next_ = false;
    return index_++;
  }
  return -1;
}

std::pair<int, bool> SelectedIndexIterator::read_one() {
  int i = get_index();
  // Row 0 is a valid result, so callers must test the flag rather than the index.
  if (i < 0) return {0, true};
  return {i, false};
}

std::pair<Ref<SelectableItem>, bool> SelectedItemIterator::read_one() {
  int i = get_index();
  if (i < 0) return {nullptr, true};
  return {Ref<SelectableItem>(control_->get(i)), false};
}

std::pair<int, bool> IndexArrayIterator::read_one() {
  if (next_ >= indexes_.size()) return {0, true};
  return {indexes_[next_++], false};
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(SelectionControl, method("select-index", &SelectionControl::select_index),
           method("select-index-with-events", &SelectionControl::select_index_with_events),
           method("deselect-all-items", &SelectionControl::deselect_all_items));
ORVO_CLASS(SingleSelectionControl, method("selected-index", &SingleSelectionControl::selected_index));
ORVO_CLASS(MultipleSelectionControl, method("selected-item-count", &MultipleSelectionControl::selected_item_count),
           method("select-all-items", &MultipleSelectionControl::select_all_items),
           method("add-selected-index", &MultipleSelectionControl::add_selected_index),
           method("remove-selected-index", &MultipleSelectionControl::remove_selected_index),
           method("selected-indices", [](MultipleSelectionControl& c) {
             // Scripts receive a finished array, which later selection changes do not alter.
             std::vector<Any> out;
             Ref<SelectedIndexIterator> it = c.selected_indices();
             for (auto [i, done] = it->read_one(); !done; std::tie(i, done) = it->read_one()) out.emplace_back(i);
             return out;
           }));

}  // namespace orvo
