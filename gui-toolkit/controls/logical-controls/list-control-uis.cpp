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

void ListBoxUI::select_range(int lower, int upper, bool exclusive) {
  if (!list_box_) return;
  ListBox& box = *list_box_;
  const int n = static_cast<int>(box.list_items().size());
  bool changed = false;
  auto flip = [&](int i, bool b) {
    ListItem* item = box.get(i);
    const bool was = item->selected();
    item->set_selected(b);
    changed |= item->selected() != was;
  };
  if (exclusive)
    for (int i = 0; i < n; ++i)
      if ((i < lower || i > upper) && box.get(i)->selected()) flip(i, false);
  for (int i = std::max(lower, 0); i <= upper && i < n; ++i) flip(i, true);
  if (changed) box.fire_value_changed();
}

void ListBoxUI::select_indexes(const std::vector<int>& indexes) {
  if (!list_box_) return;
  ListBox& box = *list_box_;
  const int n = static_cast<int>(box.list_items().size());
  for (int i : indexes)
    if (i < 0 || i >= n) aref_out_of_bounds(i, n);
  // Membership by a bitmap keeps this linear in the list.
  std::vector<bool> wanted(static_cast<std::size_t>(n), false);
  int distinct = 0;
  for (int i : indexes)
    if (!wanted[static_cast<std::size_t>(i)]) wanted[static_cast<std::size_t>(i)] = true, ++distinct;
  if (distinct == box.selected_item_count()) {
    bool same = true;
    for (int i = 0; i < n && same; ++i)
      if (box.get(i)->selected() && !wanted[static_cast<std::size_t>(i)]) same = false;
    if (same) return;
  }
  for (int i = 0; i < n; ++i)
    if (box.get(i)->selected()) box.get(i)->set_selected(false);
  for (int i : indexes) box.get(i)->set_selected(true);
  box.fire_value_changed();
}

}  // namespace orvo
