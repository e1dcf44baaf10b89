/*
 * Keeps a list box UI's cached control, focus flag and index limits, and turns selection requests
 * into row changes on the control. Each request changes all its flags first and then fires at most
 * one ValueChanged.
 */
#include "gui-toolkit/controls/logical-controls/list-control-uis.h"

#include <algorithm>

#include "platform/core/Exception.h"

namespace orvo {

void ListBoxUI::set_control(MultiUIControlFrame* c) {
  ControlUIOf<Frame>::set_control(c);
  list_box_ = dynamic_cast<ListBox*>(c);
}

int ListBoxUI::clamp(int index) const {
  const int size = list_box_ ? list_box_->size() : 0;
  // With 5 items, 9 becomes 4 and -3 becomes -1; in an empty list 0 becomes min(0, -1) = -1, which
  // is "none" again.
  if (index < 0) return -1;
  return std::min(index, size - 1);
}

void ListBoxUI::set_size(const LayoutContext& lc, const GRect& bounds) {
  Frame::set_size(lc, bounds);
  if (has_been_rendered_) return;
  has_been_rendered_ = true;
  rebuild_list();
}

void ListBoxUI::on_focus_in(FocusIn& e) {
  focus_ = true;
  ControlUIOf<Frame>::on_focus_in(e);
}

void ListBoxUI::on_focus_out(FocusOut& e) {
  focus_ = false;
  ControlUIOf<Frame>::on_focus_out(e);
}

void ListBoxUI::notify_range_selected(int lower, int upper, bool) {
  if (!list_box_) return;
  for (int i = lower; i <= upper; ++i) notify_item_selected(*list_box_->get(i));
}

void ListBoxUI::select_range(int lower, int upper, bool exclusive) {
  if (!list_box_) return;
  ListBox& box = *list_box_;
  const int n = box.for_loop_count();
  bool changed = false;
  // With 10 rows and the range 3..5 this deselects 0..2 and 6..9, so rows inside the range are not
  // switched off and on again.
  if (exclusive) {
    changed |= box.set_rows_selected(0, std::min(lower, n) - 1, false);
    changed |= box.set_rows_selected(std::max(upper + 1, 0), n - 1, false);
  }
  changed |= box.set_rows_selected(lower, upper, true);
  if (changed) box.fire_value_changed();
}

void ListBoxUI::select_indexes(const std::vector<int>& indexes) {
  if (!list_box_) return;
  ListBox& box = *list_box_;
  const int n = box.for_loop_count();
  // Indexes are checked before any flag changes, so a bad one leaves the selection as it was.
  for (int i : indexes)
    if (i < 0 || i >= n) aref_out_of_bounds(i, n);
  // Already exactly the selection: as many distinct indexes as selected items, each one selected.
  std::vector<int> wanted(indexes);
  // Sorting and removing duplicates turns {4, 2, 4} into {2, 4}, whose size can be compared with
  // the selected count.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (static_cast<int>(wanted.size()) == box.selected_item_count() &&
      std::all_of(wanted.begin(), wanted.end(), [&](int i) { return box.row_selected(i); }))
    return;
  box.set_rows_selected(0, n - 1, false);
  // Walks the caller's list, not the sorted copy, to keep the given order.
  for (int i : indexes) box.set_row_selected(i, true);
  box.fire_value_changed();
}

}  // namespace orvo
