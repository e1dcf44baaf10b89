// The text controls: one-line text fields, password fields and the read-only text display (text areas are
// in text-area.h).
//
// Index:
//   BaseTextControlOf<Frame, UndoTarget, Model, Range>
//                     the editing core shared with the text area and the rich text area: the model and the
//                     selected range, value bookkeeping and events, the character limit, the undo history
//                     and the selection context the edit commands work on
//   BaseTextField     the plain-text instance, with the string undo items and the "OrvoEdit" automation
//   TextField, PasswordField
//   TextDisplay       one read-only line; no model, no selection, no events
//
// The UI object (text-field-uis.h, text-area-ui.h) draws, moves the caret and maps keys to the operations
// here; it edits the text only through them.
#pragma once

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "gui-toolkit/controls/logical-controls/undo-helpers.h"
#include "platform/gui-base/TextSelectionContext.h"

namespace orvo {

// General equality of two values of a text control.
inline bool text_values_equal(const String& a, const String& b) { return a == b; }
template <class T>
bool text_values_equal(const Ref<T>& a, const Ref<T>& b) {
  return a == b || (a && b && a->equals(*b));
}

// The longest start of text of at most n code units that ends between two characters: never inside a
// surrogate pair or a grapheme cluster, as the caret walks them.
int length_cut_between_characters(const String& text, int n);

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
class BaseTextControlOf : public FrameT, public WritableTextSelectionContext, public UndoTargetT {
public:
  using value_t = typename FrameT::value_t;
  using Model = ModelT;
  using Range = RangeT;

  // Keywords: data-model, value, prompt, max-chars; the rest (ui-object, options, handlers) go to the frame.
  void init(Args& args) override;

  // --- value
  value_t value() const override { return data_model_value(); }
  virtual value_t data_model_value() const = 0;
  bool has_value() const override { return has_value_; }
  void set_has_value(bool v) { has_value_ = v; }
  bool pending_value() const { return pending_value_; }

  // Empties the model quietly and leaves the control unset.
  void unset_value() override;

  Any form_value() const override { return Any(model_->to_String()); }

  // The commit the UI object and automation use: ValueChanged when the value changes (or the control was
  // unset), then ValueFinished always.
  void set_value_with_events(const value_t& v);

  // --- model and selection
  const Ref<ModelT>& data_model() const { return model_; }
  // Moves to m (null, or the model in use: nothing): a new range at 0, the value read from m unless the
  // texts are equal, and the undo history kept across the switch.
  void set_data_model(const Ref<ModelT>& m);
  virtual Ref<ModelT> create_data_model(const Any& value) = 0;

  RangeT& selected_range() override { return *range_; }
  // The selection object handed to the toolkit: made once, pointed at the current range on every call.
  StringDataModelSelection* text_selection() override {
    if (!selection_) selection_ = create_selection_object();
    selection_->range = range_;
    return selection_.get();
  }
  void select_nothing() override { range_->collapse_to_point(); }
  void select_all() override { range_->widen_to_all(); }
  Graphic* container() const override { return const_cast<BaseTextControlOf*>(this); }

  // --- prompt and limit
  const Any& prompt() const { return prompt_; }
  void set_prompt(const Any& p) {
    prompt_ = p;
    this->react_to_state_change();
  }
  int max_chars() const { return max_chars_; }
  // Changing the limit empties a set field.
  void set_max_chars(int n) {
    max_chars_ = n;
    unset_value();
    this->react_to_state_change();
  }
  void confirm_value_fits_in_max_chars(const String& text) const {
    if (max_chars_ >= 0 && static_cast<int>(text.size()) > max_chars_)
      error(too_long_message(), text, max_chars_);
  }
  virtual const char* too_long_message() const = 0;

  // --- edits
  // Typing and pasting: the selection is replaced by text, cut to what the limit leaves room for.
  void replace_selection_with_string(const String& text0) override;

  void delete_selection() override {
    if (range_->collapsed()) return;
    model_->remove(range_->start(), range_->size());
    note_user_edit();
  }

  // --- undo: the history's, with the selection context's raising versions behind it
  bool can_undo() const override { return UndoTargetT::can_undo(); }
  bool can_redo() const override { return UndoTargetT::can_redo(); }
  void undo() override { UndoTargetT::undo(); }
  void redo() override { UndoTargetT::redo(); }
  [[noreturn]] void superclass_undo() override { raise_nothing_to_undo(); }
  [[noreturn]] void superclass_redo() override { raise_nothing_to_redo(); }

  // --- selection context
  // The command of that name this control offers (made once), or null.
  Command* edit_command(const String& name) { return this->get_command(name); }

  void note_selection_context_activated() override {
    WritableTextSelectionContext::note_selection_context_activated();
    this->react_to_state_change();
  }
  // Gives up the key focus and the selection.
  void note_selection_context_deactivated() override;

  bool become_active_from_traversal(bool forward = true) override {
    if (!FrameT::become_active_from_traversal(forward)) return false;
    select_all();
    return true;
  }

  // A pending value is finished (ValueFinished) unless the whole view lost the focus.
  void on_focus_out(FocusOut& e) override;

  // From the model: an undo item for the edit, the max-chars check, the value set; from the range:
  // SelectionChanged (unless quiet) and the end of a typing run.
  void handle_observer_message(Observable& sender, const Any& message) override;

  // --- automation
  Any test_run(const String& action, const std::vector<Any>& args) override;

  // caret_position, start_selection, end_selection; the rest the frame's.
  Any get_test_property(const String& name) const override;

protected:
  virtual Ref<StringDataModelSelection> create_selection_object() {
    return make<StringDataModelSelection>(range_);
  }
  // What replace_selection_with_string keeps of the text (the one-line controls keep the first line).
  // By value, so that a text made for the call (a typed key) is moved through without a count.
  virtual String normalize_inserted_text(String text) const { return text; }
  // Makes a replacement item name the text actually inserted.
  virtual void set_replacement_item_text(typename UndoTargetT::Item& item, const String& text) = 0;

  // A user edit: pending value, ValueChanged, and the value read back from the model (which marks the
  // control set).
  void note_user_edit() {
    pending_value_ = true;
    this->template queue_event<ValueChanged>();
    take_value_from_model();
  }
  // The value setter given the model's own text; a control that can tell that nothing would change skips it.
  virtual void take_value_from_model() { this->set_value(data_model_value()); }


  Ref<ModelT> model_;
  Ref<RangeT> range_;
  // Programmatic changes (construction, the value setter, unset-value, a new model) run under a Quiet
  // guard on this depth and queue nothing, not even the SelectionChanged of the selection moving with
  // the text.
  int quiet_ = 0;

private:
  // The model's part of handle_observer_message, kept apart so that the range's frequent notices take
  // the short path.
  [[gnu::noinline]] void handle_model_message(const Any& message);

  Ref<StringDataModelSelection> selection_;
  Any prompt_;
  int max_chars_ = -1;
  bool pending_value_ = false;
  bool has_value_ = false;
};

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::init(Args& args) {
  Any model = args.take_or("data-model", Any());
  Any value = args.take_or("value", Any());
  Any prompt = args.take_or("prompt", Any());
  int max_chars = args.take_or("max-chars", -1).as_int();
  model_ = model.is_null() ? create_data_model(value) : model.as_ref<ModelT>();
  range_ = make<RangeT>(model_, 0, 0);
  // The range registered with the model first, so it is already adjusted when we hear of an edit.
  this->observe(*model_);
  this->observe(*range_);
  Quiet quiet(this->quiet_);
  FrameT::init(args);
  this->set_option(opt::selection_context, Any(static_cast<Object*>(this)));
  max_chars_ = max_chars;
  set_prompt(prompt);
  if (!value.is_null()) this->set_value_as_any(value);
  else if (!model_->empty()) this->set_value(data_model_value());
  else this->react_to_state_change();
  if (has_value_) this->remember_text_for_undo();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::unset_value() {
  if (!has_value_) return;
  Quiet quiet(this->quiet_);
  model_->clear();
  has_value_ = false;
  this->react_to_state_change();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::set_value_with_events(const value_t& v) {
  const bool had = has_value_;
  const value_t before = value();
  if (!had || !text_values_equal(before, v)) {
    this->set_value(v);
    // The value setter may keep less than v (the first line): compare what it stored.
    if (!had || !text_values_equal(before, value())) this->template queue_event<ValueChanged>();
  }
  pending_value_ = false;
  this->template queue_event<ValueFinished>();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::set_data_model(const Ref<ModelT>& m) {
  if (!m || m == model_) return;
  this->stop_observing(*range_);
  this->stop_observing(*model_);
  String old_text = model_->to_String();
  this->keep_text_before_new_model();
  model_ = m;
  range_ = make<RangeT>(model_, 0, 0);
  this->observe(*model_);
  this->observe(*range_);
  Quiet quiet(this->quiet_);
  // Two empty texts are equal: an empty model never makes an unset control set.
  if (!model_->text_equals(old_text)) this->set_value(data_model_value());
  // Text removed from the new model is taken back from the new model's text, not the old one's.
  if (has_value_ && !model_->empty()) this->remember_text_for_undo();
  if (this->ui_object()) this->ui_object()->react_to_state_change();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::replace_selection_with_string(const String& text0) {
  String text = normalize_inserted_text(text0);
  // The item is made while the selection still holds the text it replaces, and recorded once the limit
  // has cut the text, naming what was really inserted: undo then takes out exactly that.
  Ref<typename UndoTargetT::Item> item;
  if (this->record_for_undo()) item = this->create_replacement_undo_item(text);
  RecordingOff<UndoTargetT> off(*this);
  const bool deleted = !range_->collapsed();
  range_->delete_range();
  const int n = model_->size();
  if (max_chars_ >= 0 && n + static_cast<int>(text.size()) > max_chars_)
    text = text.substr(0, length_cut_between_characters(text, std::max(0, max_chars_ - n)));
  if (!deleted && text.empty()) return;
  if (item) {
    set_replacement_item_text(*item, text);
    this->record_undo_item(item);
  }
  if (!text.empty()) {
    range_->insert_string_selecting_it(text);
  }
  note_user_edit();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::note_selection_context_deactivated() {
  if (Graphic* f = this->focus_object()) f->release_key_focus();
  select_nothing();
  WritableTextSelectionContext::note_selection_context_deactivated();
  this->react_to_state_change();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::on_focus_out(FocusOut& e) {
  if (pending_value_ && !e.view_lost_focus) {
    this->template queue_event<ValueFinished>();
    pending_value_ = false;
  }
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::handle_observer_message(
    Observable& sender, const Any& message) {
  // The range first: a key moves it several times for each model edit.
  if (&sender == static_cast<Observable*>(range_.get())) {
    if (!quiet_) this->template queue_event<SelectionChanged>();
    this->react_to_state_change();
    if (this->record_for_undo()) this->end_undo_typing_sequence();
  } else if (&sender == static_cast<Observable*>(model_.get())) {
    handle_model_message(message);
  } else {
    FrameT::handle_observer_message(sender, message);
  }
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
void BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::handle_model_message(const Any& message) {
  // With no undo (a depth limit of 0) the items are not made: recording would drop them.
  if (this->record_for_undo() && this->undo_stack_depth_limit() != 0) {
    if (auto* m = message_as<StringSpliceMessage>(message)) this->record_undo_item(this->create_splice_undo_item(*m));
    else if (auto* r = message_as<StringRemoveMessage>(message)) this->record_undo_item(this->create_remove_undo_item(*r));
    else this->record_undo_item(this->create_generic_undo_item());
  }
  // Only the size is needed here; the text is made for the error message alone.
  if (max_chars_ >= 0 && model_->size() > max_chars_) confirm_value_fits_in_max_chars(model_->to_String());
  if (!model_->empty()) has_value_ = true;
  this->follow_model_for_undo(message);
  this->react_to_state_change();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
Any BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::test_run(
    const String& action, const std::vector<Any>& args) {
  auto expect = [&](std::size_t n, const char* text) { ORVO_ASSERT(args.size() == n, text); };
  auto is = [&](const char* a) { return action == String(a); };
  if (!(is("ClearSelection") || is("SetSelection") || is("SetCaretPos") || is("Delete") || is("Insert") ||
        is("Replace")))
    return FrameT::test_run(action, args);
  this->become_active();
  if (is("ClearSelection")) {
    expect(0, "args.size == 0");
    select_nothing();
  } else if (is("SetSelection")) {
    expect(2, "args.size == 2");
    int i = args[0].as_int(), j = args[1].as_int();
    if (i < j) ++j;
    else if (j < i) ++i;
    range_->set_anchor(i);
    range_->set_point(i);
    range_->set_point(j);
  } else if (is("SetCaretPos")) {
    expect(1, "args.size == 1");
    int i = args[0].as_int();
    range_->set_anchor(i);
    range_->set_point(i);
  } else if (is("Delete")) {
    expect(2, "args.size == 2");
    int i = args[0].as_int(), j = args[1].as_int();
    model_->remove(std::min(i, j), std::abs(i - j) + 1);
    note_user_edit();
  } else if (is("Insert")) {
    expect(2, "args.size == 2");
    model_->splice(args[0].as_string(), args[1].as_int());
    note_user_edit();
  } else {
    expect(3, "args.size == 3");
    int i = args[1].as_int(), j = args[2].as_int();
    model_->remove(std::min(i, j), std::abs(i - j) + 1);
    model_->splice(args[0].as_string(), std::min(i, j));
    note_user_edit();
  }
  return Any();
}

template <class FrameT, class UndoTargetT, class ModelT, class RangeT>
Any BaseTextControlOf<FrameT, UndoTargetT, ModelT, RangeT>::get_test_property(const String& name) const {
  if (name == String("caret_position")) return Any(range_->point());
  if (name == String("start_selection")) return Any(range_->start());
  if (name == String("end_selection")) return Any(range_->end());
  return FrameT::get_test_property(name);
}

class BaseTextFieldUI;

// The plain-text instance and its value rules.
class BaseTextField
    : public BaseTextControlOf<StringValueControlFrame, StringUndoTarget, StringDataModel, StringDataModelWritableRange> {
  ORVO_MADE_BY_MAKE(BaseTextField)
  using Core = BaseTextControlOf<StringValueControlFrame, StringUndoTarget, StringDataModel, StringDataModelWritableRange>;

  static const OptionKey& editable_option;  // "editable?", local, bool, true

  void set_value(const String& v) override;
  String data_model_value() const override { return model_->to_String(); }
  String undo_value() const override { return model_->to_String(); }
  int undo_value_size() const override { return model_->size(); }
  String undo_substr(int start, int length) const override { return model_->substr(start, length); }
  Ref<StringDataModel> create_data_model(const Any& value) override;
  const char* too_long_message() const override {
    return "BaseTextField value '%1!s!' is too long. The maximum size is %2!s!.";
  }

  bool writable() const override { return get_bool(editable_option); }
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;
  String test_type_name() const override { return test_type_names::edit; }
  Any test_run(const String& action, const std::vector<Any>& args) override;
  Any get_test_property(const String& name) const override;

  // Called by the UI object for a typed character: the typing run is recorded, then the character put in
  // with recording off. Nothing happens (not even a record) when a full field has no selection.
  void type_character(char16_t c);
  // Deletion by key of count characters before (or after) the caret, or of the selection.
  void delete_by_key(bool forward);

protected:
  void set_replacement_item_text(StringUndoItem& item, const String& text) override;
  // What the value setter keeps (the one-line fields keep the first line).
  virtual String normalize_value(const String& v) const { return v; }
  // Whether normalize_value keeps every text as it is (then a set control takes an edit as it stands).
  virtual bool keeps_every_value() const { return true; }
  void take_value_from_model() override;
  bool undo_text_told_by_messages() const override { return model_->tells_every_text_change(); }

private:
  void on_editable_changed(const Any& v);
};

class TextField : public BaseTextField {
  ORVO_MADE_BY_MAKE(TextField)
  static const OptionKey& halign_option;  // "halign", local, any, "origin"
  void init(Args& args) override;
  String style_element() const override { return style_element_or(*this, "TextField"); }
  Ref<Graphic> create_default_ui_object() override;

protected:
  String normalize_value(const String& v) const override { return get_first_line_from_multilines(v); }
  bool keeps_every_value() const override { return false; }
  String normalize_inserted_text(String t) const override { return get_first_line_from_multilines(t); }

private:
  void on_halign_changed(const Any&) { react_to_state_change(); }
};

// A one-line field shown masked. Its text never leaves it in the clear: it offers no cut or copy, the
// clipboard never sees it, and its selection object and automation answer it masked. The form value is the clear text (a form
// submits what was typed).
class PasswordField : public BaseTextField {
  ORVO_MADE_BY_MAKE(PasswordField)
  static const OptionKey& halign_option;
  void init(Args& args) override;
  char16_t echo_char() const { return echo_char_; }
  void set_echo_char(char16_t c) {
    echo_char_ = c;
    react_to_state_change();
  }
  // The text as shown: one echo character per character.
  String masked_value() const;

  Ref<Command> create_command(const String& name) override;
  void copy_selection() override {}
  void cut_selection() override {}
  Any get_test_property(const String& name) const override;
  String style_element() const override { return style_element_or(*this, "PasswordField"); }
  Ref<Graphic> create_default_ui_object() override;

protected:
  // The selection answers the masked text to whoever asks the toolkit what is selected.
  Ref<StringDataModelSelection> create_selection_object() override;
  String normalize_value(const String& v) const override { return get_first_line_from_multilines(v); }
  bool keeps_every_value() const override { return false; }
  String normalize_inserted_text(String t) const override { return get_first_line_from_multilines(t); }

private:
  void on_halign_changed(const Any&) { react_to_state_change(); }
  char16_t echo_char_ = u'*';
};

// One read-only line.
class TextDisplay : public StringValueControlFrame {
  ORVO_MADE_BY_MAKE(TextDisplay)
  static const OptionKey& halign_option;
  void init(Args& args) override;
  String value() const override { return value_; }
  void set_value(const String& v) override;
  bool has_value() const override { return true; }
  void unset_value() override { set_value(String()); }
  Any form_value() const override { return Any(value_); }
  String style_element() const override { return style_element_or(*this, "TextDisplay"); }
  Ref<Graphic> create_default_ui_object() override;

private:
  void on_halign_changed(const Any&) { react_to_state_change(); }
  String value_;
};

}  // namespace orvo
