// The list controls.
//
// Contents:
//   ListModelControl               the mix-in of every list control: one item per model value
//   MultipleSelectionListControl   the selection bookkeeping of a list box (count, policy, value)
//   ListBox                        the always-open list control
#pragma once

#include <functional>
#include <vector>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/selection.h"
#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

using ListItemCreationProc = std::function<Ref<ListItem>(const Any&)>;

// Invariants, whenever no report is being handled:
//   items_ has one entry per model value, the item at i standing for value i;
//   every item in items_ has list_model_control() == this and index() == its position;
//   an item dropped from items_ has list_model_control() null.
class ListModelControl {
public:
  ListModelControl() : link_(*this) {}
  virtual ~ListModelControl();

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

  // The observer through which the model reaches this control.
  Observer& model_observer() { return link_; }
  static ListModelControl* from_observer(Observer* o);

protected:
  ItemArray items_;

private:
  // A member rather than a base, so that a control that is an observer of its own stays one.
  struct ModelLink : Observer {
    explicit ModelLink(ListModelControl& c) : control(c) {}
    void handle_observer_message(Observable& sender, const Any& message) override;
    ListModelControl& control;
  };
  void hear(Observable& sender, const ListModelChange& change);

  Ref<ListItem> make_item(const Any& value) const;
  void adopt(ListItem& item, int index);
  void renumber(int from);
  void check_interval(int lower, int upper, int size) const;
  // The index of the item stored at position (see ListItemSlots).
  friend class ListItem;
  int item_index(int position) const { return static_cast<int>(items_.logical(static_cast<std::size_t>(position))); }

  ModelLink link_;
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
  // Stores a value for set_value_with_events (the frame's value setter; the base selects the values).
  virtual void apply_value(const Any& v) { select_values(v); }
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

enum class ListBoxStyle { standard = 0, checkbutton = 1, toggle = 2 };

class ListBoxUI;

// The list box: its value is a ValueArray of the values of the selected items, in index order. Drawing
// and input belong to its ListBoxUI; the list box keeps that UI in step with the items it reports.
class ListBox : public AnyValueControlFrame, public MultipleSelectionListControl {
public:
  static const OptionKey& font_size_option;  // the base's nonlocal `font-size`, declared for the list box

  // Keywords value, data-model, list-item-creation-proc, selection-policy (a SelectionPolicy as int, or
  // its name), style (likewise), ui-object; positional values and items are appended.
  void init(Args& args) override;

  // --- the value
  Any value() const override;
  void set_value(const Any& v) override;
  bool has_value() const override { return selected_item_count() != 0; }
  void unset_value() override { deselect_all_items(); }
  // A ValueArray of the form strings of the selected values, or null when there is none.
  Any form_value() const override;

  ListBoxStyle style() const { return style_; }
  void set_style(ListBoxStyle s);
  bool highlights_selected_items() const override { return style_ != ListBoxStyle::checkbutton; }

  void set_data_model(Ref<ListModel> model) override;
  void notify_interval_added(int lower, int upper, ListItem* item = nullptr) override;
  void notify_interval_removed(int lower, int upper) override;
  void notify_interval_changed(int lower, int upper, ListItem* item = nullptr) override;
  void rebuild_from_data_model() override;

  // --- the UI object
  ListBoxUI* list_box_ui() const { return list_box_ui_; }
  void set_ui_object(Ref<Graphic> ui) override;
  Ref<Graphic> create_default_ui_object() override;

  void add_from_init_args(const Any& value) override { append(value); }
  String style_element() const override;
  String test_type_name() const override { return String("OrvoList"); }
  Any get_test_property(const String& name) const override;
  // "#n" is index n when in range; anything else the first item whose text equals it; -1 when none.
  int get_index_from_desc(const String& desc) const;
  Any test_run(const String& action, const std::vector<Any>& args) override;

protected:
  void queue_value_changed() override;
  void queue_value_finished() override;
  void apply_value(const Any& v) override { set_value(v); }
  void item_selection_changed(ListItem& item) override;
  void selection_policy_changed() override;
  Ref<Object> items_owner() override { return Ref<Object>(this); }

private:
  bool rendered() const;
  void run_range_action(const String& action, const std::vector<Any>& args, ListBoxUI& ui);
  ListBoxStyle style_ = ListBoxStyle::standard;
  ListBoxUI* list_box_ui_ = nullptr;  // the UI object when it is a ListBoxUI, kept by set_ui_object
};

}  // namespace orvo
