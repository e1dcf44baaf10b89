/*
 * Implements the plain-text controls: typing, key deletion and value setting change a string model
 * through the selected range, and the model's notices lead back to the control to update its
 * state. These edits record their own undo entry first and then switch recording off, because the
 * model's notice would otherwise record the same change again. One-line fields pass values and
 * inserted text through a first-line filter. The password field swaps in masked answers for its
 * selection and test value, and the text display holds a bare string without a model.
 */
#include "gui-toolkit/controls/logical-controls/text-fields.h"

#include "gui-toolkit/controls/logical-controls/text-field-uis.h"
#include "platform/keyboard/SoftKeyboard.h"
#include "platform/util/StringBoundaryLocator.h"
#include "package-frame/Names.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

int length_cut_between_characters(const String& text, int n) {
  if (n <= 0) return 0;
  if (n >= static_cast<int>(text.size())) return static_cast<int>(text.size());
  // The break iterator reads an index inside a surrogate pair as the pair's start: step there first.
  const auto v = text.view();
  const auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  const auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  // With a letter, a surrogate pair and another letter, a limit of 2 falls between the halves of
  // the pair, so n drops to 1. Both reads are in range, as n is at least 1 and below the size
  // here.
  if (low(v[n]) && high(v[n - 1])) --n;
  if (n == 0) return 0;
  auto locator = StringBoundaryLocatorMaker::get(BoundaryKind::character);
  locator->set_text(text);
  locator->set_position(n);
  if (locator->is_boundary()) return n;
  // n is inside a grapheme cluster, so the cut moves back to its start: for "e" followed by a
  // combining accent, a limit of 1 gives 0 and neither unit is kept.
  locator->set_direction(SearchDirection::backward);
  return static_cast<int>(locator->next().value_or(0));
}

// ---- BaseTextField ----------------------------------------------------------------------------------------

ORVO_NAME(BaseTextField::editable_option, "[local-option BaseTextField.editable?]");
const OptionKey& BaseTextField::editable_option = declare_option<BaseTextField>(
    "editable?", OptionScope::local, Type::bool_type(), true, &BaseTextField::on_editable_changed);

void BaseTextField::on_editable_changed(const Any&) {
  // Whether commands such as paste apply depends on writable(), so they are refreshed along with
  // the look.
  request_update_commands();
  react_to_state_change();
}

Ref<StringDataModel> BaseTextField::create_data_model(const Any& value) {
  // What the value setter stores (the one-line fields keep the first line), so that construction finds it
  // there and records no undo item; a value of another type is refused by the setter.
  return StringDataModel::create(value.holds<String>() ? normalize_value(value.as_string()) : String());
}

// Replaces the whole text without queuing events; set_value_with_events adds those. An equal value
// on a set control returns at once, and one over the limit raises the error before the model is
// touched, so the old text survives.
void BaseTextField::set_value(const String& v0) {
  const String v = normalize_value(v0);
  if (has_value() && model_->text_equals(v)) return;
  confirm_value_fits_in_max_chars(v);
  // An unset field given an empty string already matches its empty model: no edit or undo item is
  // made, but the field still becomes set.
  if (!model_->text_equals(v)) {
    Quiet quiet(quiet_);
    if (record_for_undo()) {
      // The replacement item takes the old text from the selection, so everything must be selected
      // while that text is still in the model.
      select_all();
      record_undo_item(create_replacement_undo_item(v));
    }
    // Clearing and splicing each send a model notice; with recording on, they would add two more
    // items to the one just recorded.
    RecordingOff<StringUndoTarget> off(*this);
    model_->clear();
    model_->splice(v, 0);
  }
  set_has_value(true);
  react_to_state_change();
}

void BaseTextField::take_value_from_model() {
  // Set, and with a setter that keeps every text, the field would find the model holding the value already.
  if (has_value() && keeps_every_value()) return;
  // One-line fields come here after each user edit, so a line break that reached the model is cut
  // by the setter's filter.
  set_value(data_model_value());
}

void BaseTextField::set_replacement_item_text(StringUndoItem& item, const String& text) {
  // Only this kind of item carries a fixed redo text; other kinds are left as they are.
  if (auto* c = dynamic_cast<ConstantStringUndoItem*>(&item)) c->redo_str = text;
}

void BaseTextField::type_character(char16_t c) {
  if (!writable()) return;
  const String text = normalize_inserted_text(String::from_char(c));
  // The first-line filter can leave nothing of a line break; returning here keeps an empty typing
  // step out of the undo history.
  if (text.empty()) return;
  // A selection lets typing go on in a full field, since deleting it makes room. A negative
  // max_chars means no limit.
  if (range_->collapsed() && max_chars() >= 0 && model_->size() >= max_chars()) return;
  record_typing_for_undo(c);
  RecordingOff<StringUndoTarget> off(*this);
  replace_selection_with_string(text);
  // The insertion leaves the new text selected; without this the next typed character would
  // replace it.
  range_->collapse_to_point();
}

// Deletes the selection if there is one, whatever the direction, otherwise one character beside
// the caret. At the start or end of the text it returns before anything is recorded.
void BaseTextField::delete_by_key(bool forward) {
  if (!writable()) return;
  if (!range_->collapsed()) {
    record_typing_deletion_for_undo(range_->size(), forward);
    RecordingOff<StringUndoTarget> off(*this);
    delete_selection();
    return;
  }
  const int p = range_->point();
  if (forward ? p >= model_->size() : p <= 0) return;
  // Steps by whole characters, not code units: with the caret at 3 just after a surrogate pair,
  // backspace gets 1 and records a deletion of 2.
  const int to = StringDataModelMovableRange::character_boundary_from(model_, p, forward);
  record_typing_deletion_for_undo(std::abs(to - p), forward);
  RecordingOff<StringUndoTarget> off(*this);
  // Moving the point alone stretches the range from the caret to the boundary, which
  // delete_selection then removes. Recording is already off, as the range's notice would otherwise
  // end the typing run and each deletion would be undone separately.
  range_->set_point(to);
  delete_selection();
}

void BaseTextField::on_focus_in(FocusIn& e) {
  if (writable()) maybe_start_soft_keyboard();
  Core::on_focus_in(e);
}

void BaseTextField::on_focus_out(FocusOut& e) {
  // Not tied to writable(), so a field made read-only while it has the focus still stops the
  // keyboard.
  maybe_stop_soft_keyboard();
  Core::on_focus_out(e);
}

Any BaseTextField::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Set")) {
    become_active();
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    set_value_with_events(args[0].as_string());
  } else if (action == String("SetSecure")) {
    // The test player that would clarify the text is not part of this toolkit: nothing happens.
    become_active();
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
  } else if (action == String("Activate")) {
    become_active();
    ORVO_ASSERT(args.empty(), "args.size == 0");
    // Committing the field's own value queues ValueFinished ahead of the Action below. A field
    // that was unset becomes set and queues ValueChanged as well.
    set_value_with_events(value());
    queue_event<Action>();
  } else {
    return Core::test_run(action, args);
  }
  return Any();
}

Any BaseTextField::get_test_property(const String& name) const {
  if (name == String("value")) return Any(value());
  return Core::get_test_property(name);
}

// ---- TextField ---------------------------------------------------------------------------------------------

ORVO_NAME(TextField::halign_option, "[local-option TextField.halign]");
const OptionKey& TextField::halign_option = declare_option<TextField>(
    "halign", OptionScope::local, Type::any_type(), "origin", &TextField::on_halign_changed);

void TextField::init(Args& args) {
  // Set before the base init handles the options in args, so that a caller's own choice is applied
  // later and wins.
  set_option(opt::avoid_page_break, true);
  BaseTextField::init(args);
}

Ref<Graphic> TextField::create_default_ui_object() {
  return create_default_ui_object_for<TextField, PlaceholderTextFieldUI>();
}

// ---- PasswordField -----------------------------------------------------------------------------------------

ORVO_NAME(PasswordField::halign_option, "[local-option PasswordField.halign]");
const OptionKey& PasswordField::halign_option = declare_option<PasswordField>(
    "halign", OptionScope::local, Type::any_type(), "origin", &PasswordField::on_halign_changed);

void PasswordField::init(Args& args) {
  // Taken out of args here because the base init does not know this keyword.
  echo_char_ = args.take_or("echo-char", u'*').as_char();
  set_option(opt::avoid_page_break, true);
  BaseTextField::init(args);
  // Set after the base init, unlike the page-break option, so that it has the last word over
  // options passed in args.
  set_option(opt::input_method_enabled, false);
}

String PasswordField::masked_value() const {
  // Built from the model's size alone, without reading the text: size 5 with echo character '*'
  // gives "*****".
  return String(std::u16string(static_cast<std::size_t>(model_->size()), echo_char_));
}

namespace {
// Answers a run of echo characters as long as the selected range, so a selection from 2 to 5 reads
// as three of them. The range is replaced on each text_selection() call, so the mask follows a
// change of model.
class MaskedSelection final : public StringDataModelSelection {
public:
  MaskedSelection(Ref<StringDataModelRange> range, const PasswordField& field)
      : StringDataModelSelection(std::move(range)), field_(&field) {}
  String get_text() const override {
    return String(std::u16string(static_cast<std::size_t>(range->size()), field_->echo_char()));
  }

private:
  const PasswordField* field_;  // the field owns its selection object
};
}  // namespace

Ref<StringDataModelSelection> PasswordField::create_selection_object() {
  return make<MaskedSelection>(range_, *this);
}

Ref<Command> PasswordField::create_command(const String& name) {
  // Null means that the field does not offer the command, so Ctrl+C and Ctrl+X find nothing to
  // run.
  if (name == String("cut") || name == String("copy")) return nullptr;
  return BaseTextField::create_command(name);
}

Any PasswordField::get_test_property(const String& name) const {
  // Hides the clear text that the base class would answer for this property.
  if (name == String("value")) return Any(masked_value());
  return BaseTextField::get_test_property(name);
}

Ref<Graphic> PasswordField::create_default_ui_object() {
  return create_default_ui_object_for<PasswordField, PlaceholderPasswordFieldUI>();
}

// ---- TextDisplay -------------------------------------------------------------------------------------------

ORVO_NAME(TextDisplay::halign_option, "[local-option TextDisplay.halign]");
const OptionKey& TextDisplay::halign_option = declare_option<TextDisplay>(
    "halign", OptionScope::local, Type::any_type(), "origin", &TextDisplay::on_halign_changed);

void TextDisplay::init(Args& args) {
  // Stored before the base init, so that value() already answers the right line if it is asked
  // during construction.
  value_ = get_first_line_from_multilines(args.take_or("value", String()).as_string());
  set_option(opt::avoid_page_break, true);
  set_option(opt::takes_focus, false);
  StringValueControlFrame::init(args);
  react_to_state_change();
}

// Keeps the first line only and queues no event; unset_value comes through here with an empty
// string.
void TextDisplay::set_value(const String& v) {
  value_ = get_first_line_from_multilines(v);
  react_to_state_change();
}

Ref<Graphic> TextDisplay::create_default_ui_object() {
  return create_default_ui_object_for<TextDisplay, PlaceholderTextDisplayUI>();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TextField);
ORVO_CLASS(PasswordField);
ORVO_CLASS(TextDisplay);

}  // namespace orvo
