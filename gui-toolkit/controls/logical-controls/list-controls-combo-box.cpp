#include "gui-toolkit/controls/logical-controls/list-controls-combo-box.h"
#include "platform/core/ClassRegistry.h"

#include "gui-toolkit/controls/logical-controls/list-control-uis-dropdown.h"
#include "package-frame/Names.h"
#include "platform/core/Message.h"

namespace orvo {

const OptionKey& ComboBox::editable_option = declare_option<ComboBox>(
    "editable?", OptionScope::local, Type::bool_type(), true, &ComboBox::on_editable_changed);
ORVO_NAME(ComboBox::editable_option, "[local-option ComboBox.editable?]");

void ComboBox::on_editable_changed(const Any&) {
  request_update_commands();
  react_to_state_change();
}

// ---- construction --------------------------------------------------------------------------------------

void ComboBox::init(Args& args) {
  Initializing initializing(*this);
  Any value = args.take_or("value", Any());
  if (!value.is_null() && !value.holds<String>()) refuse_value(value);
  Any prompt = args.take_or("prompt", Any());
  if (!prompt.is_null()) prompt_ = prompt.as_string();
  max_chars_ = args.take_or("max-chars", -1).as_int();
  require_ui_class<ComboBoxUI>(args);
  set_option(opt::avoid_page_break, true);
  // The model starts with what the value setter stores (the first line, cut to the limit), so setting the
  // value below finds it there and records nothing.
  String text = value.is_null() ? String() : get_first_line_from_multilines(value.as_string());
  if (max_chars_ >= 0 && static_cast<int>(text.size()) > max_chars_) text = text.substr(0, max_chars_);
  model_ = StringDataModel::create(text);
  range_ = StringDataModelWritableRange::create(model_, 0, 0);
  // The range registered with the model first, so it is already adjusted when we hear of an edit.
  observe(*model_);
  observe(*range_);
  Quiet quiet(quiet_);
  BaseComboBox<String>::init(args);
  set_option(opt::selection_context, Any());
  if (!value.is_null()) set_value(text);
  else if (!model_->empty()) set_value(model_->to_String());
  else react_to_state_change();
  if (has_value_) remember_text_for_undo();
  initializing.finish();
  react_to_state_change();
}

void ComboBox::add_from_init_args(const Any& value) {
  if (const String* s = value.get_if<String>()) return append(Any(get_first_line_from_multilines(*s)));
  append(value);
}

// ---- the value -----------------------------------------------------------------------------------------

void ComboBox::confirm_value_fits_in_max_chars(const String& s) const {
  if (max_chars_ >= 0 && static_cast<int>(s.size()) > max_chars_)
    error("ComboBox value '%1!s!' is too long. The maximum size is %2!s!.", s, max_chars_);
}

void ComboBox::set_value(const String& s0) {
  const String s = get_first_line_from_multilines(s0);
  confirm_value_fits_in_max_chars(s);
  const bool same = model_->to_String() == s;
  if (has_value_ && same) return;
  if (!same) {
    Quiet quiet(quiet_);
    if (record_for_undo()) {
      select_all();
      record_undo_item(create_replacement_undo_item(s));
    }
    RecordingOff<ComboBoxUndoTarget> off(*this);
    model_->clear();
    model_->splice(s, 0);
  }
  has_value_ = true;
  update_single_selection_for_value();
  react_to_state_change();
}

void ComboBox::unset_value() {
  Quiet quiet(quiet_);
  Quiet fixed(selection_fixed_);
  model_->clear();
  has_value_ = false;
  select_index_internal(-1);
  react_to_state_change();
}

void ComboBox::set_value_with_events(const String& s) {
  const String stored = get_first_line_from_multilines(s);
  if (!has_value_ || !(stored == value())) {
    set_value(stored);
    queue_event<ValueChanged>();
  }
  pending_value_ = false;
  queue_event<ValueFinished>();
}

void ComboBox::set_max_chars(int n) {
  max_chars_ = n;
  unset_value();
  react_to_state_change();
}

void ComboBox::set_prompt(std::optional<String> p) {
  prompt_ = std::move(p);
  react_to_state_change();
}

// ---- the list side -------------------------------------------------------------------------------------

void ComboBox::check_pickable(int index) const { check_entry_type(data_model()->get(index)); }

void ComboBox::select_index(int index) {
  if (index < 0 || index >= size()) return BaseComboBox<String>::select_index(index);  // the range error
  check_pickable(index);
  Quiet quiet(quiet_);
  BaseComboBox<String>::select_index(index);
  const int picked = selected_index();
  if (picked < 0) return;
  const String s = data_model()->get(picked).as_string();
  if (max_chars_ < 0 || static_cast<int>(s.size()) <= max_chars_) {
    set_value(s);
  } else {
    // A programmatic copy, as above: the pick is one change of value, whatever the cut.
    set_value(s.substr(0, max_chars_));
    select_index_internal(picked);  // the cut text would match no entry
  }
  select_all();
}

void ComboBox::select_index_with_events(int index) {
  pending_value_ = false;
  BaseComboBox<String>::select_index_with_events(index);
}

void ComboBox::set_data_model(Ref<ListModel> model) {
  if (model && model.get() == data_model()) return;
  const bool had = has_value_;
  const String text = value();
  const int anchor = range_->anchor(), point = range_->point();
  Quiet quiet(quiet_);
  Quiet fixed(selection_fixed_);
  // Dropping the selected entry with the old list empties the text for a moment; neither that nor
  // putting it back is an edit of the user's.
  RecordingOff<ComboBoxUndoTarget> off(*this);
  BaseComboBox<String>::set_data_model(std::move(model));
  if (!had) return;
  set_value(text);
  update_single_selection_for_value();
  // The text is back as it was; so is the selection, and a typing run does not go on across the switch.
  range_->set_point(anchor);
  range_->swap_anchor_and_point();
  range_->set_point(point);
  end_undo_typing_sequence();
}

void ComboBox::update_single_selection_for_value() {
  const Any t(value());
  ListModel& m = *data_model();
  const int current = selected_index();
  if (current >= 0 && m.get(current) == t) return;
  const int n = m.size();
  auto next = [&](int k) { return k + 1 < n ? m.find(t, {}, SearchDirection::forward, k + 1) : -1; };
  for (int k = n > 0 ? m.find(t) : -1; k != -1; k = next(k))
    if (select_index_internal(k)) return;
  // The entry that was cut to the limit when it was picked.
  const String& text = t.as_string();
  if (max_chars_ >= 0 && static_cast<int>(text.size()) == max_chars_) {
    for (int i = 0; i < n; ++i) {
      const Any v = m.get(i);
      const String* s = v.get_if<String>();
      if (s && s->size() > text.size() && s->substr(0, max_chars_) == text && select_index_internal(i)) return;
    }
  }
  select_index_internal(-1);
}

// ---- the text side -------------------------------------------------------------------------------------

void ComboBox::set_string_data_model(Ref<StringDataModel> m) {
  if (!m) raise<IllegalArgumentException>("The string data model of a ComboBox cannot be null.");
  if (m == model_) return;
  // Refused before anything changes.
  confirm_value_fits_in_max_chars(get_first_line_from_multilines(m->to_String()));
  stop_observing(*range_);
  stop_observing(*model_);
  const String old = value();
  keep_text_before_new_model();
  model_ = std::move(m);
  range_ = StringDataModelWritableRange::create(model_, 0, 0);
  observe(*model_);
  observe(*range_);
  end_undo_typing_sequence();
  Quiet quiet(quiet_);
  if (!(model_->to_String() == old)) set_value(model_->to_String());
  if (has_value_ && !model_->empty()) remember_text_for_undo();
  // The setter stops early when the new model already holds the text; the list follows it all the same.
  update_single_selection_for_value();
  react_to_state_change();
}

StringDataModelSelection* ComboBox::text_selection() {
  if (!selection_) selection_ = make<StringDataModelSelection>(range_);
  selection_->range = range_;
  return selection_.get();
}

void ComboBox::replace_selection_with_string(const String& text) {
  replace_selection_with_string_internal(get_first_line_from_multilines(text));
  tell_ui_after_edit();
}

void ComboBox::replace_selection_with_string_internal(const String& text0) {
  String text = text0;
  // The item is made while the selection still holds the text it replaces, and recorded once the limit
  // has cut the text, naming what was really inserted: undo then takes out exactly that.
  Ref<ComboBoxUndoItem> item;
  if (record_for_undo()) item = create_replacement_undo_item(text);
  RecordingOff<ComboBoxUndoTarget> off(*this);
  const bool deleted = !range_->collapsed();
  range_->delete_range();
  const int n = model_->size();
  if (max_chars_ >= 0 && n + static_cast<int>(text.size()) > max_chars_)
    text = text.substr(0, std::max(0, max_chars_ - n));  // no room (the model may hold more): nothing
  if (!deleted && text.empty()) return;
  if (item) {
    if (auto* c = dynamic_cast<ConstantComboBoxUndoItem*>(item.get())) c->redo_str = text;
    record_undo_item(item);
  }
  if (!text.empty()) {
    range_->insert_string_selecting_it(text);
  }
  pending_value_ = true;
  queue_event<ValueChanged>();
  set_value(model_->to_String());
  update_single_selection_for_value();
}

void ComboBox::delete_selection() {
  if (range_->collapsed()) return;
  model_->remove(range_->start(), range_->size());
  pending_value_ = true;
  queue_event<ValueChanged>();
  set_value(model_->to_String());
  tell_ui_after_edit();
}

void ComboBox::type_character(char16_t c) {
  if (!writable()) return;
  const String text = get_first_line_from_multilines(String::from_char(c));
  if (text.empty()) return;
  if (range_->collapsed() && max_chars_ >= 0 && model_->size() >= max_chars_) return;
  record_typing_for_undo(c);
  RecordingOff<ComboBoxUndoTarget> off(*this);
  replace_selection_with_string(text);
  range_->collapse_to_point();
}

void ComboBox::delete_by_key(bool forward) {
  if (!writable()) return;
  if (!range_->collapsed()) {
    record_typing_deletion_for_undo(range_->size(), forward);
    RecordingOff<ComboBoxUndoTarget> off(*this);
    delete_selection();
    return;
  }
  const int p = range_->point();
  if (forward ? p >= model_->size() : p <= 0) return;
  const int to = StringDataModelMovableRange::character_boundary_from(model_, p, forward);
  record_typing_deletion_for_undo(std::abs(to - p), forward);
  RecordingOff<ComboBoxUndoTarget> off(*this);
  range_->set_point(to);
  delete_selection();
}

void ComboBox::tell_ui_after_edit() {
  if (ComboBoxUI* ui = combo_box_ui_object()) ui->setup_value_after_key_press(ui->get_visible_text());
}

bool ComboBox::become_active_from_traversal(bool forward) {
  if (!BaseComboBox<String>::become_active_from_traversal(forward)) return false;
  select_all();
  return true;
}

Graphic* ComboBox::focus_object() {
  if (ComboBoxUI* ui = combo_box_ui_object()) return ui->focus_object();
  return BaseComboBox<String>::focus_object();
}

void ComboBox::note_selection_context_activated() {
  WritableTextSelectionContext::note_selection_context_activated();
  react_to_state_change();
}

void ComboBox::note_selection_context_deactivated() {
  if (Graphic* f = focus_object()) f->release_key_focus();
  select_nothing();
  WritableTextSelectionContext::note_selection_context_deactivated();
  react_to_state_change();
}

void ComboBox::handle_observer_message(Observable& sender, const Any& message) {
  if (&sender == static_cast<Observable*>(model_.get())) {
    if (record_for_undo()) {
      if (auto* m = message_as<StringSpliceMessage>(message)) record_undo_item(create_splice_undo_item(*m));
      else if (auto* r = message_as<StringRemoveMessage>(message)) record_undo_item(create_remove_undo_item(*r));
      else record_undo_item(create_generic_undo_item());
    }
    // Only the size is needed here; the text is made for the error message alone.
    if (max_chars_ >= 0 && model_->size() > max_chars_) confirm_value_fits_in_max_chars(model_->to_String());
    if (!model_->empty()) has_value_ = true;
    follow_model_for_undo(message);
    if (selection_fixed_ == 0) update_single_selection_for_value();
    react_to_state_change();
  } else if (&sender == static_cast<Observable*>(range_.get())) {
    if (quiet_ == 0) queue_event<SelectionChanged>();
    react_to_state_change();
    if (record_for_undo()) end_undo_typing_sequence();
  } else {
    BaseComboBox<String>::handle_observer_message(sender, message);
  }
}

// ---- the UI object -------------------------------------------------------------------------------------

ComboBoxUI* ComboBox::combo_box_ui_object() const { return dynamic_cast<ComboBoxUI*>(ui_object()); }

Ref<Graphic> ComboBox::create_default_ui_object() {
  return create_default_ui_object_for<ComboBox, PlaceholderComboBoxUI>();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(ComboBox);

}  // namespace orvo
