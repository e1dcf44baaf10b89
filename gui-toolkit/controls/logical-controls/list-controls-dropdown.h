// The dropdown controls: the combo-box core and the dropdown list (the combo box, which adds a text part,
// is in list-controls-combo-box.h; the UIs in list-control-uis-dropdown.h).
//
// Contents:
//   ListItemIterator   walks a list control's items in order, making each as it is read
//   BaseComboBox<T>    one selected entry or none over a list model, the dropdown protocol, test hooks
//   DropdownList       pick one entry of a list; its value is the entry's value
//
// The dropdown protocol. The UI object (a BaseComboBoxUI) rebuilds its open list only when it is told
// change_dropdown, with an iterator over the items: once per model report, once per switch of the list
// model, and once when construction ends (never while the control is being built). The iterator makes
// items only as the UI reads them, so a UI that shows a few rows keeps the others light.
//
// Selection. The selected entry is the one row whose flag is set (the flags are the rows' own,
// ListModelControl); select_index_internal moves it quietly, and every other operation goes through it.
// Invariants, whenever no report is being handled:
//   selected_index() is -1 or a valid index, and when it is not -1 exactly that row is selected;
//   while being_initialized(), nothing reaches the UI object.
#pragma once

#include "gui-toolkit/controls/logical-controls/list-controls.h"

namespace orvo {

class BaseComboBoxUI;

// Refuses (the core's CastException) a ui-object keyword that is not a U; null passes, and the keyword
// stays for the frame.
template <class U>
void require_ui_class(const Args& args) {
  for (const auto& k : args.keywords())
    if (k.name == String("ui-object") && !k.value.is_null() && !dynamic_cast<U*>(k.value.object()))
      throw_cast_error(k.value, Type::of_class<U>());
}

class ListItemIterator final : public SequenceIterator<Ref<ListItem>> {
public:
  // owner keeps the control alive for the iterator's life.
  ListItemIterator(const ListModelControl& control, Ref<Object> owner) : control_(&control), owner_(std::move(owner)) {}
  // The next item and false; null and true after the last.
  std::pair<Ref<ListItem>, bool> read_one() override;
  void reset() override { next_ = 0; }
  int size() const { return control_->for_loop_count(); }

private:
  const ListModelControl* control_;
  Ref<Object> owner_;
  int next_ = 0;
};

template <class T>
class BaseComboBox : public MultiUIValueControlFrameOf<T>, public ListModelControl, public SingleSelectionControl {
public:
  using FrameBase = MultiUIValueControlFrameOf<T>;
  using value_t = T;

  static const OptionKey& dropdown_width_option;  // "dropdown-width", local, any, null: dimension-like
  static const OptionKey& font_size_option;       // the base's nonlocal `font-size`, declared again

  // Keywords dropdown-height (0pt), data-model, list-item-creation-proc, ui-object (a BaseComboBoxUI);
  // positional values and items are appended.
  void init(Args& args) override;

  // --- selection
  int selected_index() const override { return selected_index_; }
  // The selected item (made when light), or null.
  SelectableItem* selected_item() const override;
  // "Error in BaseComboBox.select-index: Index out of range." outside [0, size); an entry that refuses
  // selection leaves everything as it was.
  void select_index(int index) override;
  // ValueChanged when the selected index changed, then ValueFinished always.
  void select_index_with_events(int index) override;
  // When an entry is selected: nothing selected, then unset_value.
  void deselect_all_items() override;
  // Moves the selection quietly (-1: none); false, and nothing changed, when the entry refuses it.
  virtual bool select_index_internal(int index);

  // ValueChanged when the value changed (general equality), then ValueFinished always.
  virtual void set_value_with_events(const T& v);
  bool pending_value() const { return pending_value_; }

  Distance dropdown_height() const { return dropdown_height_; }
  void set_dropdown_height(Distance d) { dropdown_height_ = d; }
  bool being_initialized() const { return being_initialized_; }

  // --- the model's reports, keeping the selected entry
  void notify_interval_added(int lower, int upper, ListItem* item = nullptr) override;
  void notify_interval_removed(int lower, int upper) override;
  void notify_interval_changed(int lower, int upper, ListItem* item = nullptr) override;
  void rebuild_from_data_model() override;
  void notify_item_selected(ListItem& item) override;

  // --- the UI object
  // The UI object as a BaseComboBoxUI, or null.
  BaseComboBoxUI* combo_box_ui() const;
  // Tells the UI (when there is one, and unless the control is being built) that the items changed.
  void send_change_dropdown();
  // Nothing while the control is being built.
  void react_to_state_change() override;

  void add_from_init_args(const Any& value) override { append(value); }

  // --- test automation
  String test_type_name() const override { return String(test_type_names::dropdown); }
  // "items count": size; others the frame's.
  Any get_test_property(const String& name) const override;
  // "#n": n, unchecked; else the first item whose text equals desc; -1 when none.
  int get_index_from_desc(const String& desc) const;
  // A "Select" of a description that names no entry; the base does nothing.
  virtual void test_select_unknown_item(const String& desc) {}
  // "Select" desc, "MenuClose", "MenuOpen"; others the frame's.
  Any test_run(const String& action, const std::vector<Any>& args) override;

protected:
  // Holds being_initialized() true for a constructor's stretch and puts it back however the stretch
  // ends. finish() puts it back early; when that ends the outermost stretch (construction is complete)
  // the UI hears change_dropdown once with every item.
  class Initializing {
  public:
    explicit Initializing(BaseComboBox& c) : c_(c), saved_(c.being_initialized_) { c.being_initialized_ = true; }
    ~Initializing() {
      if (!done_) c_.being_initialized_ = saved_;
    }
    void finish() {
      done_ = true;
      c_.being_initialized_ = saved_;
      if (!saved_) c_.send_change_dropdown();
    }
    Initializing(const Initializing&) = delete;
    Initializing& operator=(const Initializing&) = delete;

  private:
    BaseComboBox& c_;
    bool saved_;
    bool done_ = false;
  };

  // The String instance: every value item of lower..upper must hold a String; "The type of %1!s! is not
  // a %2!s!" otherwise (the items stay).
  void check_item_types(int lower, int upper) const;
  // The entry's value as the value type, or the type error above (for the String instance).
  void check_entry_type(const Any& v) const;

  bool pending_value_ = false;

private:
  void check_dropdown_width(const Any& v);

  Distance dropdown_height_{};
  int selected_index_ = -1;
  bool being_initialized_ = false;
  int rebuilding_ = 0;  // a model switch: its two reports send no change_dropdown of their own
};

// The options are declared once per instance (each its own key), so they are specialised, not instantiated.
template <> const OptionKey& BaseComboBox<Any>::dropdown_width_option;
template <> const OptionKey& BaseComboBox<String>::dropdown_width_option;
template <> const OptionKey& BaseComboBox<Any>::font_size_option;
template <> const OptionKey& BaseComboBox<String>::font_size_option;
extern template class BaseComboBox<Any>;
extern template class BaseComboBox<String>;

class DropdownListUI;

// Pick one entry of a list. The value is the selected entry's value (null when none); a value the list
// does not hold is refused. The UI shows the prompt while nothing is selected.
class DropdownList : public BaseComboBox<Any> {
  ORVO_MADE_BY_MAKE(DropdownList)
  static const OptionKey& halign_option;  // "halign", local, any, "origin"

  // Keywords value (null), prompt (a String or null) and those of BaseComboBox.
  void init(Args& args) override;

  Any value() const override;
  // Null unsets. Otherwise the first occurrence of v whose entry accepts selection is selected; when
  // none accepts, nothing is. "Attempt to set the value for a DropdownList to '%s', but that value is
  // not present in the list." when the list does not hold v (nothing changes).
  void set_value(const Any& v) override;
  bool has_value() const override { return selected_index() != -1; }
  void unset_value() override;
  Any form_value() const override { return form_string(value()); }

  const std::optional<String>& prompt() const { return prompt_; }
  void set_prompt(std::optional<String> p);

  // A new model keeps the value when it holds it; else nothing is selected. No event.
  void set_data_model(Ref<ListModel> model) override;

  // The UI object as a DropdownListUI, or null.
  DropdownListUI* dropdown_list_ui() const;
  String style_element() const override { return style_element_or(*this, "DropdownList"); }
  Ref<Graphic> create_default_ui_object() override;

private:
  void on_halign_changed(const Any&) { react_to_state_change(); }
  std::optional<String> prompt_;
};

}  // namespace orvo
