/*
 * Applies user edits, assigned values and messages from the model to one shared rich text model,
 * and gives each recorded change an undo item. The edits share one order: read from the model what
 * undo needs, record the item, then hold RecordingOff while the model changes, so that the model's
 * own messages do not record the same change again. Changes that reach the model by another way
 * arrive in handle_observer_message and are recorded there. The attribute commands near the end
 * work on the area's selection: update reads it, execute writes through set_attribute.
 */
#include "gui-toolkit/controls/logical-controls/rich-text-area.h"
#include "platform/core/ClassRegistry.h"

#include "gui-toolkit/controls/logical-controls/rich-text-area-ui.h"
#include "package-frame/Names.h"

namespace orvo {

// get_command_attribute_key reads this at each call, so a new prefix changes which names
// create_command turns into attribute commands.
String RichTextArea::command_prefix = String("modify-");

ORVO_NAME(RichTextArea::editable_option, "[local-option RichTextArea.editable?]");
const OptionKey& RichTextArea::editable_option = declare_option<RichTextArea>(
    "editable?", OptionScope::local, Type::bool_type(), true, &RichTextArea::on_editable_changed);
ORVO_NAME(RichTextArea::distinguish_unset_attributes_option,
          "[local-option RichTextArea.distinguish-unset-attributes?]");
// Shares the handler of "editable?" because the commands depend on it too:
// RichTextAttributeCommand::update passes this option when it asks for the selection's attribute.
const OptionKey& RichTextArea::distinguish_unset_attributes_option = declare_option<RichTextArea>(
    "distinguish-unset-attributes?", OptionScope::local, Type::bool_type(), false, &RichTextArea::on_editable_changed);
ORVO_NAME(RichTextArea::display_formatting_panel_option, "[local-option RichTextArea.display-formatting-panel?]");
const OptionKey& RichTextArea::display_formatting_panel_option = declare_option<RichTextArea>(
    "display-formatting-panel?", OptionScope::local, Type::bool_type(), true, &RichTextArea::on_panel_changed);

RichTextArea::~RichTextArea() = default;

void RichTextArea::on_editable_changed(const Any&) {
  // A command's enabled() reads writable(), which is the "editable?" option, so the commands have
  // to be looked at again.
  request_update_commands();
  react_to_state_change();
}

void RichTextArea::init(Args& args) {
  // The core takes value, prompt, max-chars and data-model; ui-object and the rest go to the frame.
  args.kw("test-parent?", true);
  Core::init(args);
}

Ref<RichTextString> RichTextArea::data_model_value() const {
  return model_->to_RichTextString(distinguish_unset_attributes());
}

// Undo items are built from this form. With the defaults filled in, an undo would bring back unset
// attributes as explicit ones.
Ref<RichTextString> RichTextArea::value_with_unset_attributes() const { return model_->to_RichTextString(true); }

Ref<RichTextStringDataModel> RichTextArea::create_data_model(const Any& value) {
  // Null gives an empty model rather than none, so the other methods can use model_ without a
  // check.
  if (value.is_null()) return make<RichTextStringDataModel>(RichTextString::from_string(String()));
  if (auto* r = value.as<RichTextString>()) return make<RichTextStringDataModel>(Ref<RichTextString>(r));
  if (value.holds<String>()) return make<RichTextStringDataModel>(RichTextString::from_string(value.as_string()));
  return make<RichTextStringDataModel>(RichTextString::from_string(value.to_display_string()));
}

void RichTextArea::set_value(const Ref<RichTextString>& r0) {
  Ref<RichTextString> r = r0 ? r0 : RichTextString::from_string(String());
  // Only an area that has a value may stop here: one without must still reach set_has_value(true),
  // even for the same text.
  if (has_value() && r == data_model_value()) return;
  // A negative max-chars means no limit. With 5, a text of 5 passes and one of 6 is refused, with
  // model and undo still untouched.
  if (max_chars() >= 0 && r->size() > max_chars()) error(too_long_message(), r->to_String(), max_chars());
  // Equal contents leave the model and the undo list alone, but the value still counts as set
  // below.
  if (!model_->equal_to_value(*r, distinguish_unset_attributes())) {
    Quiet quiet(quiet_);
    // One item for the whole change: the model's clear and splice would make two, the first showing an
    // empty area that never was.
    if (record_for_undo()) {
      // Both sides are cloned so that the item keeps its own snapshots; an empty text is stored as
      // null on either side.
      auto before = model_->empty() ? nullptr : value_with_unset_attributes()->clone();
      record_undo_item(make<ConstantRichTextStringUndoItem>(0, before, r->empty() ? nullptr : r->clone(), has_value()));
    }
    // Must come after the block above: once recording is off, record_for_undo() would skip the
    // item.
    RecordingOff<RichUndoTarget> off(*this);
    model_->set_rich_text_contents(*r);
    // Recording was off: what undo remembers follows the model by hand.
    if (!model_->empty()) remember_text_for_undo();
  }
  set_has_value(true);
  react_to_state_change();
}

void RichTextArea::take_value_from_model() {
  if (has_value()) {
    react_to_state_change();
    return;
  }
  // An area without a value goes through set_value so that has_value is turned on as well.
  set_value(data_model_value());
}

void RichTextArea::set_replacement_item_text(RichTextStringUndoItem& item, const String& text) {
  // Items of other kinds are left as they are, without an error.
  if (auto* r = dynamic_cast<RichTextStringReplacementUndoItem*>(&item)) r->redo_str = text;
}

// ---- Edits ----------------------------------------------------------------------------------------------

void RichTextArea::set_attribute(const String& key, const Any& value) {
  // An empty selection styles nothing: no undo step, no change announced.
  if (range_->collapsed()) return;
  // A key or value the model would refuse is refused before anything is recorded.
  make<TextStyle>()->set_attribute(key, value);
  // Start, size and the old stretch are read before the change, since the undo item needs the
  // styles that the call on range_ is about to overwrite.
  const int start = range_->start(), size = range_->size();
  if (record_for_undo())
    record_undo_item(make<SetAttributeUndoItem>(start, previous_stretch(start, size), size, key, value));
  {
    // With recording on, the model's SetAttributeMessage would come back to
    // handle_observer_message and be recorded a second time.
    RecordingOff<RichUndoTarget> off(*this);
    range_->set_attribute(key, value);
  }
  note_user_edit();
}

void RichTextArea::replace_selection_with_rich_string(const RichTextString& r) {
  const bool deleted = !range_->collapsed();
  // Start and deleted stretch must be taken before delete_range removes them. The item's redo side
  // stays null until the length that fits is known.
  const int start = range_->start();
  Ref<ConstantRichTextStringUndoItem> item;
  if (record_for_undo())
    item = make<ConstantRichTextStringUndoItem>(start, deleted ? previous_stretch(start, range_->size()) : nullptr,
                                                nullptr, has_value());
  RecordingOff<RichUndoTarget> off(*this);
  range_->delete_range();
  int n = r.size();
  // Measured after the deletion, so the room it frees counts: with a limit of 10, a text of 10 and
  // 3 selected, 7 remain and a paste of 5 is cut to 3.
  if (max_chars() >= 0 && model_->size() + n > max_chars()) n = max_chars() - model_->size();
  // A model already over the limit gives a negative room: limit 10 and size 12 make -2, which
  // becomes 0.
  n = std::max(n, 0);
  // A character can take two char16_t units. The cut is moved so as not to split one, which can
  // make n smaller again.
  if (n > 0) n = length_cut_between_characters(r.to_String(), n);
  // Nothing inserted and nothing deleted: no edit at all.
  if (n <= 0 && !deleted) return;
  // The item names what really went in, so undo takes out exactly that.
  if (item) {
    // A selection replaced in an area with no room left is still an edit: the item then describes
    // a pure deletion, with null as its redo side.
    item->redo_str = n > 0 ? r.rich_substr(0, n) : nullptr;
    record_undo_item(item);
  }
  if (n > 0) {
    // set_point moves only the point, so the anchor is set by swapping twice. Pasting 3 units at 4
    // ends with the anchor at 4 and the point at 7.
    const int p = range_->point();
    range_->splice_rich_substring_at_point(r, 0, n);
    range_->swap_anchor_and_point();
    range_->set_point(p);
    range_->swap_anchor_and_point();
  }
  note_user_edit();
}

void RichTextArea::type_character(char16_t c) {
  if (!writable()) return;
  // A full area refuses a character only when nothing is selected; a selection makes room by being
  // replaced.
  if (range_->collapsed() && max_chars() >= 0 && model_->size() >= max_chars()) return;
  // Recorded while text and selection are still as they were; the replacement below then runs with
  // recording off and adds no second item.
  record_typing_for_undo(c);
  RecordingOff<RichUndoTarget> off(*this);
  replace_selection_with_string(String::from_char(c));
  // Were the new character left selected, the next one typed would replace it.
  range_->collapse_to_point();
}

void RichTextArea::delete_by_key(bool forward) {
  if (!writable()) return;
  // With a selection both keys remove just that; forward then matters only to the undo record.
  if (!range_->collapsed()) {
    record_typing_deletion_for_undo(range_->size(), forward);
    RecordingOff<RichUndoTarget> off(*this);
    delete_selection();
    return;
  }
  const int p = range_->point();
  // At the end of the text going forward, or at its start going backward, there is nothing to
  // delete and nothing is recorded.
  if (forward ? p >= model_->size() : p <= 0) return;
  // A separate range finds the neighbouring character boundary, so the area's selection stays put
  // until the deletion is recorded.
  auto probe = StringDataModelMovableRange::create(model_, p, p);
  if (forward) probe->move_point_forward_one_character();
  else probe->move_point_backward_one_character();
  // The step can be more than one unit: going back from 5 over a two-unit character gives 3, and 2
  // units are recorded and deleted.
  const int to = probe->point();
  record_typing_deletion_for_undo(std::abs(to - p), forward);
  RecordingOff<RichUndoTarget> off(*this);
  range_->set_point(to);
  delete_selection();
}

void RichTextArea::handle_observer_message(Observable& sender, const Any& message) {
  // While an edit above holds RecordingOff this test fails, and the message goes to the base
  // without a new undo item.
  if (&sender == static_cast<Observable*>(model_.get()) && record_for_undo()) {
    if (auto* m = message.as<SetAttributeMessage>()) {
      auto* typing = dynamic_cast<TypingRichTextStringUndoItem*>(current_typing_undo_item());
      const bool is_selection = m->start == range_->start() && m->limit == range_->end();
      // A typing item at index 10 with 4 units typed covers 10 to 14: a change of 11 to 13 is
      // folded in, one of 12 to 16 gets its own item. A change of exactly the selection is not
      // folded either.
      const int typed = typing && typing->redo_buf ? typing->redo_buf->size() : 0;
      // Folded only when it lies within the typed text: the typing item can restyle nothing else.
      if (typing && !is_selection && typed > 0 && m->start >= typing->index && m->limit <= typing->index + typed) {
        typing->set_attribute(*m);
        // Folding records no new item, yet what undo remembers must still follow the model.
        follow_model_for_undo(message);
        react_to_state_change();
        return;
      }
      // Any other change is an item of its own, taken back to the styles before it.
      record_undo_item(create_attribute_undo_item(*m));
      if (!model_->empty()) set_has_value(true);
      follow_model_for_undo(message);
      react_to_state_change();
      return;
    }
  }
  Core::handle_observer_message(sender, message);
}

// ---- Commands -------------------------------------------------------------------------------------------

std::pair<String, bool> RichTextArea::get_command_attribute_key(const String& name) const {
  const auto v = name.view(), p = command_prefix.view();
  // Strictly longer, so the bare prefix is no attribute command. A name with an unknown key after
  // the prefix also fails and is left to the base's create_command.
  if (v.size() > p.size() && v.substr(0, p.size()) == p) {
    String rest(std::u16string(v.substr(p.size())));
    if (TextStyle::find_attribute(rest)) return {rest, true};
  }
  return {String(), false};
}

Ref<Command> RichTextArea::create_command(const String& name) {
  if (auto [key, ok] = get_command_attribute_key(name); ok) return make<RichTextAttributeCommand>(name, key, *this);
  return WritableTextSelectionContext::create_command(name);
}

// ---- Fragments ------------------------------------------------------------------------------------------

String RichTextArea::format_as_orvo_source_fragment(StringBuf* out) const {
  return value()->publish(RichTextStringFormatType::orvo_source_fragment, out, distinguish_unset_attributes());
}

String RichTextArea::format_as_html_fragment(StringBuf* out) const {
  return value()->publish(RichTextStringFormatType::html_fragment, out, distinguish_unset_attributes());
}

bool RichTextArea::parse_orvo_source_fragment(const String& text) {
  auto [r, guessed] = RichTextString::create_from_orvo_source_fragment(text);
  // Goes through set_value, so max-chars applies and the whole change is one undo item.
  set_value(r);
  return guessed;
}

bool RichTextArea::become_active_from_traversal(bool forward) {
  if (!Core::become_active_from_traversal(forward)) return false;
  // With a selection left in place, the first character typed after arriving would replace it.
  select_nothing();
  return true;
}

Ref<Graphic> RichTextArea::create_default_ui_object() {
  return create_default_ui_object_for<RichTextArea, PlaceholderRichTextAreaUI>();
}

// ---- Automation -----------------------------------------------------------------------------------------

Any RichTextArea::test_run(const String& action, const std::vector<Any>& args) {
  auto is = [&](const char* a) { return action == String(a); };
  // Null when no rich text UI is attached: the UI actions below then do nothing, though their
  // arguments are still checked.
  auto* ui = dynamic_cast<RichTextAreaUI*>(ui_object());
  if (is("Activate")) {
    become_active();
    ORVO_ASSERT(args.empty(), "args.size == 0");
    // Sets the value the area already has, for the sake of the events, and queues the Action after
    // it.
    set_value_with_events(value());
    queue_event<Action>();
  } else if (is("Set")) {
    become_active();
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    set_value_with_events(RichTextString::create_from_orvo_source_fragment(args[0].as_string()).first);
  } else if (is("Insert")) {
    become_active();
    ORVO_ASSERT(args.size() == 2, "args.size == 2");
    if (ui) ui->test_splice_string(args[0].as_string(), args[1].as_int());
  } else if (is("Bold") || is("Italic") || is("Underline") || is("LineThrough")) {
    if (args.empty()) aref_out_of_bounds(0, 0);
    if (ui) ui->test_set_attribute(action, args[0].to_display_string());
  } else if (is("FontFamily") || is("FontSize") || is("Color")) {
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    if (ui) ui->test_set_attribute(action, args[0].as_string());
  } else {
    return Core::test_run(action, args);
  }
  return Any();
}

Any RichTextArea::get_test_property(const String& name) const {
  // The same format that "Set" reads in test_run, so a value read here can be passed back.
  if (name == String("value")) return Any(format_as_orvo_source_fragment());
  return Core::get_test_property(name);
}

// ---- RichTextAttributeCommand ---------------------------------------------------------------------------

RichTextAttributeCommand::RichTextAttributeCommand(String name, String key, RichTextArea& area)
    : SelectionContextCommand(std::move(name), area), key_(std::move(key)) {}

RichTextAttributeCommand::~RichTextAttributeCommand() = default;

RichTextArea* RichTextAttributeCommand::area() const {
  // The static cast holds because the constructor accepts nothing but a RichTextArea as context.
  return has_context() ? static_cast<RichTextArea*>(&context()) : nullptr;
}

void RichTextAttributeCommand::prepare() {
  SelectionContextCommand::prepare();
  // Drops the value of an earlier run, so that it cannot be applied again by accident.
  new_value_ = Any();
}

void RichTextAttributeCommand::set_new_value_param(Any v) {
  new_value_ = std::move(v);
  request_update();
}

void RichTextAttributeCommand::execute() {
  // An empty selection is handled in set_attribute, which then does nothing.
  if (auto* a = area()) a->set_attribute(key_, new_value_);
}

void RichTextAttributeCommand::update() {
  auto* a = area();
  if (!a) return;
  auto [value, uniform] = a->selected_range().get_attribute(key_, a->distinguish_unset_attributes());
  set_current_value(value, uniform);
}

void RichTextAttributeCommand::set_current_value(const Any& value, bool valid) {
  // request_update notifies observers, and one that answers by calling update() comes back here.
  // Stopping on an unchanged value ends that circle.
  if (value.equals(current_value_) && valid == current_value_valid_) return;
  current_value_ = value;
  current_value_valid_ = valid;
  note_state_changed();
  request_update();
}

bool RichTextAttributeCommand::enabled() const {
  auto* a = area();
  // An empty selection disables the command because set_attribute would ignore it; the test for a
  // null area must stand before its uses.
  return SelectionContextCommand::enabled() && a && !a->selected_range().collapsed() && a->writable();
}

RichTextAreaUI::~RichTextAreaUI() = default;

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RichTextArea);

}  // namespace orvo
