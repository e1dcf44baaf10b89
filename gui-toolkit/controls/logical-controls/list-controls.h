// The list controls.
//
// Contents:
//   ListModelControl               the mix-in of every list control: one item per model value
//   MultipleSelectionListControl   the selection bookkeeping of a list box (count, policy, value)
#pragma once

#include <functional>
#include <vector>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/selection.h"

namespace orvo {

using ListItemCreationProc = std::function<Ref<ListItem>(const Any&)>;

// Invariants, whenever no report is being handled:
//   items_ has one entry per model value, the item at i standing for value i;
//   every item in items_ has list_model_control() == this and index() == its position;
//   an item dropped from items_ has list_model_control() null.
class ListModelControl : public Observer {
public:
  ListModelControl() = default;
  ~ListModelControl() override;

  // The constructor step, run before the frame part is built: keywords data-model (a new empty
  // DefaultListModel) and list-item-creation-proc (a Procedure from any to ListItem; the default proc).
  void init_list_model_control(Args& args);
  void init_list_model_control(Ref<ListModel> model, ListItemCreationProc proc = {});

  virtual int size() const;
  virtual int for_loop_count() const { return static_cast<int>(items_.size()); }
  virtual const ItemArray& list_items() const { return items_; }
  virtual ListModel* data_model() const { return data_model_.get(); }
  virtual void set_data_model(Ref<ListModel> model);

  // A plain value goes to the model, which reports to every control; a ListItem becomes this control's
  // own item and only its init_value goes to the model, quietly for this control.
  virtual void append(const Any& value_or_item);
  virtual void insert(const Any& value_or_item, int index);
  virtual void set(int index, const Any& value_or_item);
  virtual void remove(int index, int length = 1, bool error_if_missing = true);
  virtual void clear_items();
  virtual int find(const Any& value, const EqualityProc& equality_proc = {},
                   SearchDirection search_direction = SearchDirection::forward,
                   std::optional<int> starting_index = std::nullopt) const;
  virtual ListItem* get(int index) const;

  // The model's reports.
  virtual void notify_interval_added(int lower, int upper, ListItem* item = nullptr);
  virtual void notify_interval_removed(int lower, int upper);
  virtual void notify_interval_changed(int lower, int upper, ListItem* item = nullptr);
  virtual void rebuild_from_data_model();
  // An item's selection flag changed (from ListItem::set_selected).
  virtual void notify_item_selected(ListItem& item) = 0;

  // "-" gives a separator, anything else a ListValueItem built from the value.
  static Ref<ListItem> default_list_item_creation_proc(const Any& value);

  // Whether selected items show the highlight fills (a check-button list shows its checks instead).
  virtual bool highlights_selected_items() const { return true; }
  // Fills for selected items, or null.
  Any list_item_selected_background;
  Any list_item_selected_foreground;

  void handle_observer_message(Observable& sender, const Any& message) override;

protected:
  ItemArray items_;

private:
  Ref<ListItem> make_item(const Any& value) const;
  void adopt(ListItem& item, int index);
  void renumber(int from);
  void check_interval(int lower, int upper, int size) const;

  Ref<ListModel> data_model_;
  ListItemCreationProc creation_proc_;  // empty: the default proc
};

// The selection of a list box: the selection lives in the items; this keeps the count of selected items,
// enforces the policy and implements the selection operations and the value. The frame side supplies the
// events and the UI through the hooks at the end.
class MultipleSelectionListControl : public MultipleSelectionControl, public ListModelControl {
public:
  void select_index(int index) override;
  void select_index_with_events(int index) override;
  void deselect_all_items() override;
  SelectionPolicy selection_policy() const override { return selection_policy_; }
  void set_selection_policy(SelectionPolicy p) override;
  Ref<SelectedIndexIterator> selected_indices() override;
  Ref<SelectedItemIterator> selected_items() override;
  int selected_item_count() const override;
  void select_all_items() override;
  void add_selected_index(int index) override;
  void remove_selected_index(int index) override;
  void select_indices_with_events(SequenceIterator<int>& indexes) override;
  void select_indices_with_events(std::vector<int> indexes);

  // The counted selection (kept by notify_item_selected), against selected_item_count, which counts.
  int selected_count() const { return selected_count_; }
  bool pending_value() const { return pending_value_; }

  // The value: the values of the selected items in index order.
  std::vector<Any> selected_values() const;
  // Selects the first occurrence of each given value that the model holds: v is one value, a ValueArray,
  // a SequenceIterator<Any> or a ListModel.
  void select_values(const Any& v);
  void set_value_with_events(const Any& v);

  void notify_item_selected(ListItem& item) override;

  virtual void fire_value_changed();
  virtual void fire_value_finished();

protected:
  // Items in [lower, upper] about to be replaced or dropped leave the count without events.
  void uncount_selected(int lower, int upper);
  // Hooks for the frame side.
  virtual void queue_value_changed() = 0;
  virtual void queue_value_finished() = 0;
  virtual void item_selection_changed(ListItem&) {}
  virtual void selection_policy_changed() {}
  // Keeps the items alive for an iterator handed out.
  virtual Ref<Object> items_owner() { return nullptr; }

  int selected_count_ = 0;
  SelectionPolicy selection_policy_ = SelectionPolicy::multiple;
  bool pending_value_ = false;

private:
  void check_range(int index, const char* message) const;
};

}  // namespace orvo
