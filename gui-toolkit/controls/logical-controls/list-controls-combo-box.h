// The combo box: a one-line text field joined to a dropdown list of strings.
//
// Its value is the text, not the picked entry: picking an entry copies the entry's string into the text
// (cut to max-chars), typing changes the text, and the list's selected index follows the text by itself
// (update_single_selection_for_value: the entry equal to the text, or the entry that had to be cut to
// it, else none). The text lives in a string data model observed with its selected range; every change
// of the model reaches handle_observer_message, which records the undo item, marks the control set and
// keeps the selection in step.
//
// Events. The value setter, unset_value, select_index, a new text or list model and construction are
// programmatic: they queue nothing (a Quiet stretch, which also silences the SelectionChanged of the
// text selection). User edits (replace_selection_with_string, delete_selection and the typing helpers)
// set pending_value() and queue ValueChanged; set_value_with_events and select_index_with_events commit
// with ValueFinished and clear pending_value().
//
// Undo. The control owns its history (ComboBoxUndoTarget, undo-cb-helpers.h); items record text edits
// only, never a switch of the list model.
#pragma once

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "gui-toolkit/controls/logical-controls/list-controls-dropdown.h"
#include "gui-toolkit/controls/logical-controls/undo-cb-helpers.h"
#include "platform/gui-base/TextSelectionContext.h"

namespace orvo {

class ComboBoxUI;

class ComboBox : public BaseComboBox<String>, public WritableTextSelectionContext, public ComboBoxUndoTarget {
  ORVO_MADE_BY_MAKE(ComboBox)
  static const OptionKey& editable_option;  // "editable?", local, bool, true

  // Keywords value (a String or null), prompt, max-chars (-1: no limit) and those of BaseComboBox;
  // positional strings are cut to their first line and appended.
  void init(Args& args) override;

  // --- the value: the text
  String value() const override { return model_->to_String(); }
  int undo_value_size() const override { return model_->size(); }
  String undo_substr(int start, int length) const override { return model_->substr(start, length); }
  // The first line of s; "ComboBox value '%1!s!' is too long. The maximum size is %2!s!." when it does
  // not fit (nothing changes). The same text again does nothing at all.
  void set_value(const String& s) override;
  bool has_value() const override { return has_value_; }
  // Empties the text; nothing selected.
  void unset_value() override;
  Any form_value() const override { return Any(value()); }
  // Compares what the setter stores (the first line): ValueChanged when that differs or the control
  // was unset; then ValueFinished, and no pending value.
  void set_value_with_events(const String& s) override;

  int max_chars() const { return max_chars_; }
  // Stores n and empties the field (it is unset afterwards).
  void set_max_chars(int n);
  const std::optional<String>& prompt() const { return prompt_; }
  void set_prompt(std::optional<String> p);
  void confirm_value_fits_in_max_chars(const String& s) const;

  // --- the list side
  // Selects the entry and copies its string into the text (cut to max-chars, the entry staying
  // selected), all of it selected. A non-string entry raises the type error and nothing changes.
  void select_index(int index) override;
  void select_index_with_events(int index) override;
  // Keeps the text; the selection follows it in the new list. Records no undo item.
  void set_data_model(Ref<ListModel> model) override;
  // A "Select" that names no entry types the description in.
  void test_select_unknown_item(const String& desc) override { set_value_with_events(desc); }
  void add_from_init_args(const Any& value) override;
  // Selects quietly the entry the text names (see the file comment).
  void update_single_selection_for_value();

  // --- the text side
  const Ref<StringDataModel>& string_data_model() const { return model_; }
  // A new text model: the control observes it and takes its text (which must fit max-chars).
  void set_string_data_model(Ref<StringDataModel> m);
  StringDataModelWritableRange& string_selected_range() override { return *range_; }
  // The selection object (made once, pointed at the current range).
  StringDataModelSelection* text_selection() override;
  void select_all() override { range_->widen_to_all(); }
  void select_nothing() override { range_->collapse_to_point(); }
  bool writable() const override { return get_bool(editable_option); }
  Graphic* container() const override { return const_cast<ComboBox*>(this); }
  // The first line of text replaces the selection; the UI hears setup_value_after_key_press.
  void replace_selection_with_string(const String& text) override;
  // The edit itself: the text is cut to the room max-chars leaves (none: nothing is inserted).
  virtual void replace_selection_with_string_internal(const String& text);
  void delete_selection() override;
  // For the UI: a typed character (recorded in the typing run), a deletion by key of one character or
  // of the selection. Nothing when the field is read-only (or full, for a character).
  void type_character(char16_t c);
  void delete_by_key(bool forward);

  bool become_active_from_traversal(bool forward = true) override;
  Graphic* focus_object() override;
  void note_selection_context_activated() override;
  void note_selection_context_deactivated() override;
  void handle_observer_message(Observable& sender, const Any& message) override;

  // --- undo: the history's, with the selection context's raising versions behind it
  bool can_undo() const override { return ComboBoxUndoTarget::can_undo(); }
  bool can_redo() const override { return ComboBoxUndoTarget::can_redo(); }
  void undo() override { ComboBoxUndoTarget::undo(); }
  void redo() override { ComboBoxUndoTarget::redo(); }
  [[noreturn]] void superclass_undo() override { raise_nothing_to_undo(); }
  [[noreturn]] void superclass_redo() override { raise_nothing_to_redo(); }

  // --- the UI object
  ComboBoxUI* combo_box_ui_object() const;
  String style_element() const override { return style_element_or(*this, "ComboBox"); }
  Ref<Graphic> create_default_ui_object() override;

protected:
  bool undo_text_told_by_messages() const override { return model_->tells_every_text_change(); }

private:
  void on_editable_changed(const Any&);
  // The UI's hook after an edit.
  void tell_ui_after_edit();
  // The item-type check for one entry about to be picked.
  void check_pickable(int index) const;

  Ref<StringDataModel> model_;
  Ref<StringDataModelWritableRange> range_;
  Ref<StringDataModelSelection> selection_;
  std::optional<String> prompt_;
  int max_chars_ = -1;
  bool has_value_ = false;
  // Programmatic stretches: no SelectionChanged (see the file comment).
  int quiet_ = 0;
  // While > 0 the text's changes leave the list selection alone (a model switch, unset_value).
  int selection_fixed_ = 0;
};

}  // namespace orvo
