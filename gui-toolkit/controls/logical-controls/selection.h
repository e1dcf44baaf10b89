// Selection protocols of the list controls and the iterators over the selected entries of an item array.
#pragma once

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

// An attached item's index_ follows its storage position in its control's item array.
struct ListItemSlots {
  static void moved(Ref<ListItem>& item, std::size_t position) {
    if (item) item->index_ = static_cast<int>(position);
  }
};
// A control's items: read like a vector; removals go through the gap (see GapArray).
using ItemArray = GapArray<Ref<ListItem>, ListItemSlots>;

// Walks the selected entries of an item array (not a copy). Selection changes made meanwhile are seen as
// the walk proceeds; a change of the array's size makes the next read fail until reset.
class SelectedIterator {
public:
  // owner keeps the array alive for the iterator's life; it may be null when the caller guarantees it.
  SelectedIterator(const ItemArray& items, Ref<Object> owner)
      : items_(&items), owner_(std::move(owner)), initial_size_(static_cast<int>(items.size())) {}

  // Starts over and re-reads the array's size.
  void reset_walk();
  // The next selected index, or -1 at the end.
  int get_index();

protected:
  const ItemArray* items_;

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
  // The next selected item and false; null and true at the end.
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
