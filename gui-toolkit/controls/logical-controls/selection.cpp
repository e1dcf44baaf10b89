#include "gui-toolkit/controls/logical-controls/selection.h"

#include "platform/core/Message.h"

namespace orvo {

void SelectedIterator::reset_walk() {
  initial_size_ = static_cast<int>(items_->size());
  index_ = 0;
  knows_next_ = false;
}

int SelectedIterator::get_index() {
  const int size = static_cast<int>(items_->size());
  if (size != initial_size_) error("The list's size changed while iterating.");
  if (!knows_next_) {
    while (index_ < initial_size_ && !(*items_)[static_cast<std::size_t>(index_)]->selected()) ++index_;
    knows_next_ = true;
  }
  if (index_ < size) {
    knows_next_ = false;
    return index_++;
  }
  return -1;
}

std::pair<int, bool> SelectedIndexIterator::read_one() {
  int i = get_index();
  if (i < 0) return {0, true};
  return {i, false};
}

std::pair<Ref<SelectableItem>, bool> SelectedItemIterator::read_one() {
  int i = get_index();
  if (i < 0) return {nullptr, true};
  return {Ref<SelectableItem>((*items_)[static_cast<std::size_t>(i)].get()), false};
}

std::pair<int, bool> IndexArrayIterator::read_one() {
  if (next_ >= indexes_.size()) return {0, true};
  return {indexes_[next_++], false};
}

}  // namespace orvo
