// The list controls.
//
// Contents:
//   ListModelControl               the mix-in of every list control: one item per model value
//   MultipleSelectionListControl   the selection bookkeeping of a list box (count, policy, value)
//   ListBox                        the always-open list control
#pragma once

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/selection.h"
#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

using ListItemCreationProc = std::function<Ref<ListItem>(const Any&)>;

// An item's index_ is its storage position in its control's rows, kept as the rows move (GapArray).
struct ListItemSlots {
  static void moved(Ref<ListItem>& item, std::size_t position) {
    if (item) item->index_ = static_cast<int>(position);
  }
};
// The rows of a list control: slot i holds the item of row i, or null while the row is light.
using ItemSlots = GapArray<Ref<ListItem>, ListItemSlots>;
// The items of a control as handed out: a snapshot, every item made.
using ItemArray = std::vector<Ref<ListItem>>;

// The mix-in of every list control: one row per model value.
//
// Light rows. With the default item-creation procedure a row is a null slot until something needs its
// item: get, list_items, an item iterator, a test property or description, a UI that asks for the row.
// The item is then made exactly as the procedure would have made it and from then on behaves as any
// other (options, label, highlight). A separator ("-") is made at once. A user's creation procedure is
// called for every row as the model reports it, in order. Controls built on this one (dropdowns, combo
// boxes) read rows through row_selected, next_selected_row, row_made and get, never through the slots.
//
// Selection flags. The flags of the rows live here, as IndexRanges over the rows: a ListValueItem's
// selected? reads them while it is attached. Rows outside the set are unselected; only selectable rows are
// in it. Bulk changes (set_rows_selected) work on ranges while every attached item is a plain
// ListValueItem or ListSeparator; an item of another class makes them go item by item, through its own
// operations.
//
// Invariants, whenever no report is being handled:
//   rows_ has one slot per model value, slot i standing for value i;
//   every made item in rows_ has list_model_control() == this and index() == its position;
//   an item dropped from rows_ has list_model_control() null.
class ListModelControl {
public:
  ListModelControl() : link_(*this) {}
  virtual ~ListModelControl();

  // The constructor step, run before the frame part is built: keywords data-model (a new empty
  // DefaultListModel) and list-item-creation-proc (a Procedure from any to ListItem; the default proc).
  void init_list_model_control(Args& args);
  void init_list_model_control(Ref<ListModel> model, ListItemCreationProc proc = {});

  virtual int size() const;
  virtual int for_loop_count() const { return static_cast<int>(rows_.size()); }
  // A snapshot of the items in order; makes every light one.
  virtual ItemArray list_items() const;
  // The model, typed as the caller knows it: data_model()->insert(...), data_model<DefaultListModel>()->sort().
  // CastException when the model is not an M.
  template <class M = ListModel>
  M* data_model() const;
  // Refuses null (IllegalArgumentException); the model in use already: nothing.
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
  // The item of a row (made when light).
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

  // --- rows, for the controls built on this one and their UIs
  // Row i's selected? without making its item.
  bool row_selected(int i) const;
  // The first selected row from `from` below limit, or limit.
  int next_selected_row(int from, int limit) const;
  // Whether row i's item exists.
  bool row_made(int i) const { return rows_[static_cast<std::size_t>(i)] != nullptr; }
  // The selected rows: exact while every attached item is plain (plain_rows()).
  const IndexRanges& selected_rows() const { return selected_rows_; }
  bool plain_rows() const { return custom_items_ == 0; }

  // The observer through which the model reaches this control.
  Observer& model_observer() { return link_; }
  static ListModelControl* from_observer(Observer* o);

protected:
  virtual ListModel* model() const { return data_model_.get(); }
  // Sets the flags of rows lower..upper (ascending) to b without telling anyone: the selectable rows
  // change and their items' highlight follows. changed(a, b) hears each run [a, b) that changed. Under
  // !plain_rows() it goes item by item through set_selected_quietly (and hears single rows).
  template <class F>
  void set_rows_flag_quietly(int lower, int upper, bool b, F&& changed);
  // Sets row i's flag, selectability unchecked (the item did that): for ListValueItem.
  void set_row_flag(int i, bool b);

private:
  friend class ListItem;
  friend class ListValueItem;

  // A member rather than a base, so that a control that is an observer of its own stays one.
  struct ModelLink : Observer {
    explicit ModelLink(ListModelControl& c) : control(c) {}
    void handle_observer_message(Observable& sender, const Any& message) override;
    ListModelControl& control;
  };
  void hear(Observable& sender, const ListModelChange& change);

  Ref<ListItem> make_item(const Any& value) const;
  // The model's value i, read in place from a plain DefaultListModel (else through get, into scratch).
  const Any& model_value(int i, Any& scratch) const;
  void note_model();
  // Makes the light row i.
  ListItem& make_row(int i) const;
  void attach(ListItem& item, int i) const;
  void detach(ListItem& item) const;
  // Makes (and attaches) the separator items of the light rows lower..upper whose value is a dash.
  void make_separators(int lower, int upper);
  // Whether the plain row i could be selected (made items: their own enabled? and class).
  bool row_selectable(int i) const;
  void check_interval(int lower, int upper, int size) const;
  // The index of the item stored at position (see ListItemSlots).
  int item_index(int position) const { return static_cast<int>(rows_.logical(static_cast<std::size_t>(position))); }

  ModelLink link_;
  Ref<ListModel> data_model_;
  const DefaultListModel* plain_model_ = nullptr;  // data_model_ when exactly a DefaultListModel
  ListItemCreationProc creation_proc_;  // empty: the default proc, and light rows
  mutable ItemSlots rows_;              // const reads may make light rows, never move them
  IndexRanges selected_rows_;
  mutable int made_ = 0;                // rows whose item exists
  mutable int custom_items_ = 0;        // attached items of classes other than ListValueItem and ListSeparator
};

template <class M>
M* ListModelControl::data_model() const {
  ListModel* m = model();
  if constexpr (std::is_same_v<M, ListModel>) {
    return m;
  } else {
    auto* typed = dynamic_cast<M*>(m);
    if (!typed) throw_cast_error(Any(Ref<ListModel>(m)), Type::of_class<M>());
    return typed;
  }
}

template <class F>
void ListModelControl::set_rows_flag_quietly(int lower, int upper, bool b, F&& changed) {
  lower = std::max(lower, 0);
  upper = std::min(upper, for_loop_count() - 1);
  if (upper < lower) return;
  if (!plain_rows()) {
    for (int i = lower; i <= upper; ++i) {
      ListItem* item = rows_[static_cast<std::size_t>(i)].get();
      if (!item) {  // a light row is a plain value item
        if (selected_rows_.contains(i) == b) continue;
        set_row_flag(i, b);
        changed(i, i + 1);
        continue;
      }
      const bool was = item->selected();
      item->set_selected_quietly(b);
      if (item->selected() != was) changed(i, i + 1);
    }
    return;
  }
  auto follow = [&](int lo, int hi) {
    if (made_ > 0)
      for (int i = lo; i < hi; ++i)
        if (auto* v = dynamic_cast<ListValueItem*>(rows_[static_cast<std::size_t>(i)].get())) v->adjust_visuals();
    changed(lo, hi);
  };
  if (!b) {
    std::vector<IndexRanges::Range> runs = selected_rows_.members_in(lower, upper + 1);
    selected_rows_.remove(lower, upper + 1);
    for (auto r : runs) follow(r.lo, r.hi);
    return;
  }
  // Made rows that cannot be selected split the runs.
  std::vector<IndexRanges::Range> runs;
  if (made_ == 0) {
    runs = selected_rows_.missing_in(lower, upper + 1);
  } else {
    for (int i = lower; i <= upper;) {
      while (i <= upper && (!row_selectable(i) || selected_rows_.contains(i))) ++i;
      int j = i;
      while (j <= upper && row_selectable(j) && !selected_rows_.contains(j)) ++j;
      if (j > i) runs.push_back({i, j});
      i = j;
    }
  }
  for (auto r : runs) selected_rows_.add(r.lo, r.hi);
  for (auto r : runs) follow(r.lo, r.hi);
}

// The selection of a list box: the flags live in the rows (ListModelControl); this keeps the count of
// selected items, enforces the policy and implements the selection operations and the value. The frame
// side supplies the events and the UI through the hooks at the end.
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

  // Rows lower..upper selected (b true) or deselected, as if item by item in index order; answers whether
  // a flag changed. Under the multiple policy (or for b false) on plain rows it works on ranges and tells
  // the UI once per changed run; otherwise row by row, stopping at a policy error.
  bool set_rows_selected(int lower, int upper, bool b);
  // Row i selected or deselected through its item's setter (made when light), so the count, the policy
  // and the UI's item note follow. Answers whether the flag changed.
  bool set_row_selected(int i, bool b);

  // The counted selection (kept by notify_item_selected), against selected_item_count, which counts.
  int selected_count() const { return selected_count_; }
  bool pending_value() const { return pending_value_; }

  // The value: the values of the selected items in index order.
  std::vector<Any> selected_values() const;
  // Selects the first occurrence of each given value that the model holds: v is one value, a ValueArray,
  // a SequenceIterator<Any> or a ListModel.
  void select_values(const Any& v);
  void select_values(const std::vector<Any>& values);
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
  // Rows [lower, upper) all changed their flag to b. The default tells item_selection_changed of each
  // row's item in turn.
  virtual void rows_selection_changed(int lower, int upper, bool b);
  virtual void selection_policy_changed() {}
  // Keeps the control alive for an iterator handed out.
  virtual Ref<Object> items_owner() { return nullptr; }

  int selected_count_ = 0;
  SelectionPolicy selection_policy_ = SelectionPolicy::multiple;
  bool pending_value_ = false;

private:
  void check_range(int index, const char* message) const;
};

enum class ListBoxStyle { standard = 0, checkbutton = 1, toggle = 2 };

class ListBoxUI;

// The list box: its value is a ValueArray (inside an Any) of the values of the selected items, in index
// order. Drawing and input belong to its ListBoxUI; the list box keeps that UI in step with the rows it
// reports, and tells it of selection changes by range (ListBoxUI::notify_range_selected).
class ListBox : public AnyValueControlFrame, public MultipleSelectionListControl {
  ORVO_MADE_BY_MAKE(ListBox)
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
  String test_type_name() const override { return String(test_type_names::list); }
  Any get_test_property(const String& name) const override;
  // "#n" is index n when in range; anything else the first item whose text equals it; -1 when none.
  int get_index_from_desc(const String& desc) const;
  Any test_run(const String& action, const std::vector<Any>& args) override;

protected:
  void queue_value_changed() override;
  void queue_value_finished() override;
  void apply_value(const Any& v) override { set_value(v); }
  void item_selection_changed(ListItem& item) override;
  void rows_selection_changed(int lower, int upper, bool b) override;
  void selection_policy_changed() override;
  Ref<Object> items_owner() override { return Ref<Object>(this); }

private:
  bool rendered() const;
  void run_range_action(const String& action, const std::vector<Any>& args, ListBoxUI& ui);
  ListBoxStyle style_ = ListBoxStyle::standard;
  ListBoxUI* list_box_ui_ = nullptr;  // the UI object when it is a ListBoxUI, kept by set_ui_object
};

// The index a test description's "#n" names (n: digits only, within int), or -1.
int parse_desc_index(const String& s);

}  // namespace orvo
