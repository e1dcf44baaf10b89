// Selection protocols of the list controls, the selection store they share, and the iterators over the
// selected entries of a list control.
//
// IndexRanges is the selection store for any control over a sequence of rows (list box, dropdown, combo
// box, tree, grid): a set of row indexes kept as sorted, disjoint, non-touching half-open ranges with
// their count. Select-all is one range; a membership test is a binary search; the sequence's inserts and
// removals shift the ranges (insert_gap, erase) in time proportional to the ranges after the place, never
// to the rows. Callers tell their UIs of ranges, not rows, where the UI asks for that.
#pragma once

#include <algorithm>
#include <vector>

#include "gui-toolkit/controls/logical-controls/data-models.h"

namespace orvo {

enum class SelectionPolicy { single = 0, multiple = 1, disabled = 2 };

class SelectionControl {
public:
  virtual ~SelectionControl() = default;
  virtual void select_index(int index) = 0;
  virtual void select_index_with_events(int index) = 0;
  virtual void deselect_all_items() = 0;
};

class SingleSelectionControl : public SelectionControl {
public:
  virtual int selected_index() const = 0;
  virtual SelectableItem* selected_item() const = 0;
};

class SelectedIndexIterator;
class SelectedItemIterator;

class MultipleSelectionControl : public SelectionControl {
public:
  virtual SelectionPolicy selection_policy() const = 0;
  virtual void set_selection_policy(SelectionPolicy p) = 0;
  virtual Ref<SelectedIndexIterator> selected_indices() = 0;
  virtual Ref<SelectedItemIterator> selected_items() = 0;
  virtual int selected_item_count() const = 0;
  virtual void select_all_items() = 0;
  virtual void add_selected_index(int index) = 0;
  virtual void remove_selected_index(int index) = 0;
  virtual void select_indices_with_events(SequenceIterator<int>& indexes) = 0;
};

// A set of ints as ranges [lo, hi). Invariant: ranges_ sorted by lo, each non-empty, and a gap of at least
// one index between neighbours; count_ is the sum of their lengths.
class IndexRanges {
public:
  struct Range {
    int lo, hi;
    friend bool operator==(const Range&, const Range&) = default;
  };

  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  const std::vector<Range>& ranges() const { return ranges_; }
  bool contains(int i) const {
    auto it = first_ending_after(i);
    return it != ranges_.end() && it->lo <= i;
  }
  // Members in [lo, hi).
  int count_in(int lo, int hi) const;
  // The smallest member >= i, or -1.
  int next_at_or_after(int i) const {
    auto it = first_ending_after(i);
    return it == ranges_.end() ? -1 : std::max(it->lo, i);
  }

  // Adds [lo, hi); added(a, b) hears each run [a, b) that was not a member, in ascending order.
  template <class F>
  void add(int lo, int hi, F&& added) {
    if (lo >= hi) return;
    for (Range r : missing_in(lo, hi)) added(r.lo, r.hi);
    add(lo, hi);
  }
  void add(int lo, int hi);
  // Removes [lo, hi); removed(a, b) hears each run [a, b) that was a member, in ascending order.
  template <class F>
  void remove(int lo, int hi, F&& removed) {
    if (lo >= hi) return;
    for (Range r : members_in(lo, hi)) removed(r.lo, r.hi);
    remove(lo, hi);
  }
  void remove(int lo, int hi);
  void clear() {
    ranges_.clear();
    count_ = 0;
  }
  // The members of [lo, hi) as runs, and the runs of [lo, hi) that are not members.
  std::vector<Range> members_in(int lo, int hi) const;
  std::vector<Range> missing_in(int lo, int hi) const;

  // The indexed sequence changed: m new indexes at `at` (members at or after it move up by m, none of the
  // new ones is a member), or [lo, hi) went (its members go, the members after move down by hi - lo).
  void insert_gap(int at, int m);
  void erase(int lo, int hi);

private:
  // The first range whose hi is above i.
  std::vector<Range>::const_iterator first_ending_after(int i) const {
    return std::upper_bound(ranges_.begin(), ranges_.end(), i, [](int v, const Range& r) { return v < r.hi; });
  }
  std::vector<Range> ranges_;
  int count_ = 0;
};

class ListModelControl;

// Walks the selected rows of a list control (not a copy). Selection changes made meanwhile are seen as the
// walk proceeds; a change of the control's row count makes the next read fail until reset.
class SelectedIterator {
public:
  // owner keeps the control alive for the iterator's life; it may be null when the caller guarantees it.
  SelectedIterator(const ListModelControl& control, Ref<Object> owner);

  // Starts over and re-reads the row count.
  void reset_walk();
  // The next selected index, or -1 at the end.
  int get_index();

protected:
  const ListModelControl* control_;

private:
  Ref<Object> owner_;
  int initial_size_;
  int index_ = 0;
  bool knows_next_ = false;
};

class SelectedIndexIterator : public SequenceIterator<int>, public SelectedIterator {
public:
  using SelectedIterator::SelectedIterator;
  // The next selected index and false; 0 and true at the end.
  std::pair<int, bool> read_one() override;
  void reset() override { reset_walk(); }
};

class SelectedItemIterator : public SequenceIterator<Ref<SelectableItem>>, public SelectedIterator {
public:
  using SelectedIterator::SelectedIterator;
  // The next selected item and false; null and true at the end. Hands out the item, so makes it.
  std::pair<Ref<SelectableItem>, bool> read_one() override;
  void reset() override { reset_walk(); }
};

// An iterator over a fixed array of indexes, for select_indices_with_events from plain code.
class IndexArrayIterator : public SequenceIterator<int> {
public:
  explicit IndexArrayIterator(std::vector<int> indexes) : indexes_(std::move(indexes)) {}
  std::pair<int, bool> read_one() override;
  void reset() override { next_ = 0; }

private:
  std::vector<int> indexes_;
  std::size_t next_ = 0;
};

}  // namespace orvo
