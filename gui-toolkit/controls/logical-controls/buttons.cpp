/*
 * Implements command, check and radio buttons as control frames whose clicks and drawing belong to
 * a UI object, plus the group that ties radio buttons together. A click returns from the UI object
 * as an Action on a command button, which may run a bound command, or as a value change on the
 * others. Each init settles label, style and value before the base init, then refreshes
 * afterwards. A radio button and its RadioFrame hold raw pointers to each other, so joining,
 * leaving and destruction must update both sides. Selection changes meet in
 * select_button_internal, whichever side starts them.
 */
#include "gui-toolkit/controls/logical-controls/buttons.h"

#include "gui-toolkit/controls/logical-controls/button-uis.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/gui-base/LayoutSpecs.h"
#include "package-frame/Names.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// --- CommandButtonStyle ------------------------------------------------------------------------------------

String command_button_style_name(CommandButtonStyle s) {
  // These spellings are also what command_button_style_from accepts and what style_element
  // appends, so changing one changes both the accepted argument and the style name.
  switch (s) {
    case CommandButtonStyle::standard: return "standard";
    case CommandButtonStyle::label_only: return "label-only";
    case CommandButtonStyle::rollover: return "rollover";
  }
  unreachable();
}

CommandButtonStyle command_button_style_from(const Any& v) {
  // The array order gives integer arguments their meaning: 0 is standard, 1 label_only, 2
  // rollover. A new style needs an entry here and a wider range check below.
  constexpr CommandButtonStyle all[] = {CommandButtonStyle::standard, CommandButtonStyle::label_only,
                                        CommandButtonStyle::rollover};
  if (auto s = v.get_if<String>()) {
    for (auto c : all)
      if (command_button_style_name(c) == *s) return c;
    error("Unknown CommandButtonStyle '%1!s!'", *s);
  }
  int i = v.as_int();
  if (i < 0 || i > 2) error("Unknown CommandButtonStyle '%1!s!'", v);
  return all[i];
}

// --- options -----------------------------------------------------------------------------------------------

ORVO_NAME(CommandButton::repeating, "[local-option CommandButton.repeating?]");
const OptionKey& CommandButton::repeating =
    declare_option<CommandButton>("repeating?", OptionScope::local, Type::bool_type(), false);
ORVO_NAME(CommandButton::fire_on_press, "[local-option CommandButton.fire-on-press?]");
const OptionKey& CommandButton::fire_on_press =
    declare_option<CommandButton>("fire-on-press?", OptionScope::local, Type::bool_type(), false);
ORVO_NAME(CommandButton::show_focus, "[local-option CommandButton.show-focus?]");
const OptionKey& CommandButton::show_focus =
    declare_option<CommandButton>("show-focus?", OptionScope::local, Type::bool_type(), true,
                                  &CommandButton::on_appearance_option_changed);
ORVO_NAME(CommandButton::label_inset, "[local-option CommandButton.label-inset]");
// The declared type admits any value, so check_label_inset is what restricts the option to
// distances.
const OptionKey& CommandButton::label_inset =
    declare_option<CommandButton>("label-inset", OptionScope::local, Type::any_type(), px(4),
                                  &CommandButton::on_appearance_option_changed, &CommandButton::check_label_inset);
ORVO_NAME(CommandButton::repeat_delay, "[nonlocal-option CommandButton.repeat-delay]");
// With this delay and the interval below, a repeating button held for one second clicks at the
// press, at 0.4 s, and then at most about 50 more times (0.6 / 0.012).
const OptionKey& CommandButton::repeat_delay =
    declare_option<CommandButton>("repeat-delay", OptionScope::nonlocal, Type::time_type(), Time::s(0.4));
ORVO_NAME(CommandButton::repeat_interval, "[nonlocal-option CommandButton.repeat-interval]");
const OptionKey& CommandButton::repeat_interval =
    declare_option<CommandButton>("repeat-interval", OptionScope::nonlocal, Type::time_type(), Time::s(0.012));
ORVO_NAME(CommandButton::enabled_handler_, "[{proc} inside CommandButton]");
const OptionKey& CommandButton::enabled_handler_ =
    add_option_handler<CommandButton>("enabled?", OptionScope::nonlocal, &CommandButton::on_enabled_changed);

void CommandButton::check_label_inset(const Any& v) { verify_any_is_distance_type(v, "label-inset"); }

// --- construction ------------------------------------------------------------------------------------------

void CommandButton::init(Args& args) {
  default_ = false;
  // This text shows only when no "label" argument is given.
  Ref<Label> label = make<Label>("CommandButton");
  if (auto v = args.take("label")) label = to_label(*v);
  Ref<ReactiveLabel> rl;
  if (auto v = args.take("reactive-label")) rl = v->as_ref<ReactiveLabel>();
  // An explicit "reactive-label" wins, then a label that is itself reactive, and only then is the
  // plain label wrapped, so a reactive label is never nested inside another one.
  if (!rl) rl = ref_cast<ReactiveLabel>(label);
  if (!rl) rl = make<ReactiveLabel>(kw("label", label));
  reactive_label_ = std::move(rl);
  // Written directly because set_style would also react and refresh, which init does once at its
  // end.
  if (auto v = args.take("style")) style_ = command_button_style_from(*v);

  set_option(opt::avoid_page_break, true);
  set_option(opt::text_breakable, args.take_or("text-breakable?", false).as_bool());

  // The UI object must be a button UI; the control frame itself only checks that it is a UI object.
  for (auto& k : args.keywords())
    if (k.name == String("ui-object") && !k.value.is_null() && !k.value.isa<CommandButtonUI>())
      throw_cast_error(k.value, Type::nullable<CommandButtonUI>());
  // Label and style are stored before this call, so virtual methods of this class reached from the
  // base init already find them.
  MultiUIControlFrame::init(args);

  // Runs after the base init has had the remaining arguments, so a mnemonic carried by the label
  // has the last word.
  apply_label_mnemonic();
  react_to_state_change();
  refresh_style_options();
}

Ref<Graphic> CommandButton::create_default_ui_object() {
  return create_default_ui_object_for<CommandButton, PlaceholderCommandButtonUI>();
}

// --- properties --------------------------------------------------------------------------------------------

void CommandButton::set_label(Ref<Label> l) {
  // A reactive label is used as it is and a plain one is wrapped. Null stays null and removes the
  // label, which is why other methods test reactive_label_ before using it.
  Ref<ReactiveLabel> rl = ref_cast<ReactiveLabel>(l);
  if (!rl && l) rl = make<ReactiveLabel>(kw("label", l));
  set_reactive_label(std::move(rl));
}

void CommandButton::set_reactive_label(Ref<ReactiveLabel> l) {
  // Compares identity, not content: passing the label already held does nothing, even if that
  // label has been altered meanwhile.
  if (l == reactive_label_) return;
  reactive_label_ = std::move(l);
  apply_label_mnemonic();
  react_to_visual_change();
}

void CommandButton::apply_label_mnemonic() {
  // A label without a mnemonic leaves the option alone, so a mnemonic set on the button itself
  // survives.
  if (reactive_label_ && reactive_label_->has_mnemonic()) set_option(opt::mnemonic, reactive_label_->mnemonic());
}

void CommandButton::set_style(CommandButtonStyle s) {
  // The style is stored first because style_element derives its name from it, and the two calls
  // that follow are there to bring the look up to date.
  style_ = s;
  react_to_visual_change();
  refresh_style_options();
}

void CommandButton::set_default(bool v) {
  default_ = v;
  react_to_visual_change();
}

String CommandButton::style_element() const {
  // The standard style uses the bare name. The others add a suffix, so rollover asks for
  // "CommandButton+rollover".
  if (style_ == CommandButtonStyle::standard) return style_element_or(*this, "CommandButton");
  return style_element_or(*this, String("CommandButton+") + command_button_style_name(style_));
}

// --- actions -----------------------------------------------------------------------------------------------

void CommandButton::take_action() { queue_event<Action>(); }

void CommandButton::on_action(Action& e) {
  if (e.consumed()) return;
  Command* c = bound_command_impl();
  if (!c) return;
  // Holds the command for the rest of the method, since running it may unbind it from this button
  // and drop the last other reference.
  Ref<Command> keep(c);
  // Comes before the enabled() test, so the decision uses the state the command has after
  // preparing.
  c->prepare();
  if (c->enabled() && (c->invokable_by_control() || c->invokable_always())) {
    c->do_command();
    // Consumed only when the command has run. With no command, or one that is disabled or not
    // invokable, the Action stays open to other handlers.
    e.consume();
  }
}

void CommandButton::on_command_changed(CommandChanged& e) {
  if (e.consumed()) return;
  Command* c = bound_command_impl();
  // An enabled command removes the button's own setting rather than writing true, so the button
  // falls back to whatever the option yields without it. No command at all counts as disabled.
  if (c && c->enabled()) remove_option(opt::enabled);
  else set_option(opt::enabled, false);
  e.consume();
}

void CommandButton::handle_mnemonic() {
  MultiUIControlFrame::handle_mnemonic();
  // The Action is queued, not handled here, so the bound command has not yet run when this method
  // returns.
  if (enabled()) take_action();
}

// --- test automation ---------------------------------------------------------------------------------------

Any CommandButton::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Click")) {
    // The button is made active first and the click then goes through the UI object's
    // do_press_action, so a test takes the same path as a real click, including the recording.
    // Without a CommandButtonUI nothing is clicked.
    become_active();
    ORVO_ASSERT(args.empty(), "args.size == 0");
    if (auto* ui = dynamic_cast<CommandButtonUI*>(ui_object())) ui->do_press_action();
    return Any();
  }
  return Visual::test_run(action, args);
}

String CommandButton::test_type_name() const { return test_type_names::button; }

Any CommandButton::test_description() const {
  return reactive_label_ ? reactive_label_->test_description() : Any();
}

}  // namespace orvo

// =========================================================================================================
// Check and radio buttons
// =========================================================================================================

namespace orvo {

namespace {
// The position in this table is the style index stored in style_, shared by check and radio
// buttons.
constexpr const char* toggle_style_names[] = {"standard", "label-only", "command-button-standard",
                                              "command-button-rollover"};
}

// The mask keeps every byte inside the four-entry table: 5 reads entry 1. It relies on the table
// having exactly four entries.
String toggle_button_style_name(std::uint8_t index) { return String(toggle_style_names[index & 3]); }

// Serves both toggle kinds; `kind` only names the style type in the error text. Strings must match
// a table entry exactly.
std::uint8_t toggle_button_style_from(const Any& v, const char* kind) {
  if (auto s = v.get_if<String>()) {
    for (std::uint8_t i = 0; i < 4; ++i)
      if (*s == String(toggle_style_names[i])) return i;
    error("Unknown %1!s! '%2!s!'", kind, *s);
  }
  int i = v.as_int();
  // The range is checked on the int, before narrowing: 256 cast to a byte would otherwise become 0
  // and pass as standard.
  if (i < 0 || i > 3) error("Unknown %1!s! '%2!s!'", kind, v);
  return static_cast<std::uint8_t>(i);
}

// --- ToggleButton ------------------------------------------------------------------------------------------

const OptionKey& ToggleButton::label_inset =
    declare_option<ToggleButton>("label-inset", OptionScope::local, Type::any_type(), px(4),
                                 &ToggleButton::on_appearance_option_changed, &ToggleButton::check_label_inset);
const OptionKey& ToggleButton::show_focus =
    declare_option<ToggleButton>("show-focus?", OptionScope::local, Type::bool_type(), true,
                                 &ToggleButton::on_appearance_option_changed);
// Declared without a change handler, unlike the two options above, so setting it does not by
// itself call on_appearance_option_changed.
const OptionKey& ToggleButton::checked_skin =
    declare_option<ToggleButton>("checked-skin", OptionScope::local, Type::any_type(), nullptr);
ORVO_NAME(ToggleButton::enabled_handler_, "[{proc} inside ToggleButton]");
const OptionKey& ToggleButton::enabled_handler_ =
    add_option_handler<ToggleButton>("enabled?", OptionScope::nonlocal, &ToggleButton::on_enabled_changed);

void ToggleButton::check_label_inset(const Any& v) { verify_any_is_distance_type(v, "label-inset"); }

// The shared second half of CheckButton::init and RadioButton::init. U is the UI class that a
// non-null "ui-object" must belong to. Callers take their own arguments and set value_ first, so
// the state shown at the end is already the initial one.
template <class U>
void ToggleButton::init_toggle(Args& args, Ref<ReactiveLabel> label) {
  reactive_label_ = std::move(label);
  set_option(opt::avoid_page_break, true);
  set_option(opt::text_breakable, args.take_or("text-breakable?", false).as_bool());
  set_option(opt::valign, args.take_or("valign", "origin"));
  for (auto& k : args.keywords())
    if (k.name == String("ui-object") && !k.value.is_null() && !k.value.isa<U>())
      throw_cast_error(k.value, Type::nullable<U>());
  BoolValueControlFrame::init(args);
  apply_label_mnemonic();
  react_to_state_change();
  refresh_style_options();
}

void ToggleButton::set_label(Ref<Label> l) {
  Ref<ReactiveLabel> rl = ref_cast<ReactiveLabel>(l);
  if (!rl && l) rl = make<ReactiveLabel>(kw("label", l));
  set_reactive_label(std::move(rl));
}

void ToggleButton::set_reactive_label(Ref<ReactiveLabel> l) {
  if (l == reactive_label_) return;
  reactive_label_ = std::move(l);
  apply_label_mnemonic();
  react_to_visual_change();
}

void ToggleButton::apply_label_mnemonic() {
  if (reactive_label_ && reactive_label_->has_mnemonic()) set_option(opt::mnemonic, reactive_label_->mnemonic());
}

void ToggleButton::set_style_index(std::uint8_t s) {
  // The index is stored unchecked; the init methods pass one validated by
  // toggle_button_style_from. They call this before init_toggle, so reactive_label_ is still null
  // when the reaction below runs.
  style_ = s;
  react_to_visual_change();
  refresh_style_options();
}

String ToggleButton::toggle_style_element(const char* own) const {
  // With own "CheckButton", style 0 asks for "CheckButton" and style 2 for
  // "CheckButton+command-button-standard".
  if (style_ == 0) return style_element_or(*this, own);
  return style_element_or(*this, String(own) + "+" + toggle_button_style_name(style_));
}

Any ToggleButton::get_test_property(const String& name) const {
  if (name == String("value")) return Any(value_ ? "ON" : "OFF");
  return BoolValueControlFrame::get_test_property(name);
}

Any ToggleButton::test_description() const {
  return reactive_label_ ? reactive_label_->test_description() : Any();
}

// --- CheckButton -------------------------------------------------------------------------------------------

void CheckButton::init(Args& args) {
  bool value = args.take_or("value", false).as_bool();
  // The value form_value reports while the button is checked; an unchecked button reports null.
  check_value_ = args.take_or("check-value", "on");
  Ref<Label> label = make<Label>("CheckButton");
  if (auto v = args.take("label")) label = to_label(*v);
  Ref<ReactiveLabel> rl;
  if (auto v = args.take("reactive-label")) rl = v->as_ref<ReactiveLabel>();
  if (!rl) rl = ref_cast<ReactiveLabel>(label);
  // Unlike CommandButton, a null label is not wrapped, so a check button can end up with no
  // reactive label.
  if (!rl && label) rl = make<ReactiveLabel>(kw("label", label));
  if (auto v = args.take("style")) set_style_index(toggle_button_style_from(*v, "CheckButtonStyle"));
  // Assigned directly, so the initial state queues no events.
  value_ = value;
  init_toggle<CheckButtonUI>(args, std::move(rl));
}

Ref<Graphic> CheckButton::create_default_ui_object() {
  return create_default_ui_object_for<CheckButton, PlaceholderCheckButtonUI>();
}

void CheckButton::set_value(const bool& v) {
  // Queues no events and does not compare, so setting the same value still makes the UI react.
  value_ = v;
  react_to_state_change();
}

void CheckButton::set_value_with_events(bool v) {
  // ValueChanged is queued only for a real change, but ValueFinished every time: setting true on a
  // checked button queues ValueFinished alone. The value is already new when the events are
  // handled.
  if (v != value_) {
    set_value(v);
    enqueue_event(make<ValueChanged>());
  }
  enqueue_event(make<ValueFinished>());
}

Any CheckButton::form_value() const { return value_ ? ValueControl::form_string(check_value_) : Any(); }

void CheckButton::handle_mnemonic() {
  ToggleButton::handle_mnemonic();
  if (enabled()) set_value_with_events(!value_);
}

Any CheckButton::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Set")) {
    become_active();
    if (args.empty()) throw IndexError(0, 0);
    // Sets an absolute state instead of clicking, so repeating the same "Set" does not toggle the
    // button back.
    set_value_with_events(args[0].as_string().equal(String("ON"), true));
    return Any();
  }
  return Visual::test_run(action, args);
}

// --- RadioButton -------------------------------------------------------------------------------------------

const OptionKey& RadioButton::radio_frame_option =
    declare_option<RadioButton>("radio-frame", OptionScope::nonlocal, Type::any_type(), nullptr,
                                &RadioButton::on_radio_frame_changed, &RadioButton::check_radio_frame);

void RadioButton::check_radio_frame(const Any& v) {
  // Null is a valid value and means the button belongs to no group.
  if (!v.is_null() && !v.isa<RadioFrame>()) throw_cast_error(v, Type::nullable<RadioFrame>());
}

void RadioButton::init(Args& args) {
  bool value = args.take_or("value", false).as_bool();
  radio_value_ = args.take_or("radio-value", Any());
  Ref<Label> label;
  if (auto v = args.take("label")) label = to_label(*v);
  Ref<ReactiveLabel> rl;
  if (auto v = args.take("reactive-label")) rl = v->as_ref<ReactiveLabel>();
  if (!rl) rl = ref_cast<ReactiveLabel>(label);
  if (!rl && label) rl = make<ReactiveLabel>(kw("label", label));
  // A button made from a value shows that value.
  if (!rl && !radio_value_.is_null()) rl = make<ReactiveLabel>(kw("label", to_label(Any(to_visual(radio_value_)))));
  // The last resort is an empty reactive label, so a radio button has one after init even without
  // label or value.
  if (!rl) rl = make<ReactiveLabel>();
  if (auto v = args.take("style")) set_style_index(toggle_button_style_from(*v, "RadioButtonStyle"));
  // Both radio_value_ and value_ must be set before init_toggle, because add_radio_button reads
  // them when the button joins a group.
  value_ = value;
  init_toggle<RadioButtonUI>(args, std::move(rl));
}

RadioButton::~RadioButton() {
  // The frame keeps a raw pointer to this button, which must be gone before the button is.
  if (radio_frame_) radio_frame_->remove_radio_button(*this);
}

Ref<Graphic> RadioButton::create_default_ui_object() {
  return create_default_ui_object_for<RadioButton, PlaceholderRadioButtonUI>();
}

void RadioButton::on_radio_frame_changed(const Any& v) {
  auto* f = v.as<RadioFrame>();
  if (f == radio_frame_) return;
  // Leaving one group and joining another can switch buttons and redraw, so the button keeps
  // itself alive until both are done.
  Ref<Graphic> keep(this);
  if (radio_frame_) radio_frame_->remove_radio_button(*this);
  radio_frame_ = nullptr;
  if (f) {
    // Must precede add_radio_button: select_button_internal skips buttons whose radio_frame_ is
    // not its own frame, so the newcomer would be passed over.
    radio_frame_ = f;
    f->add_radio_button(*this);
  }
}

void RadioButton::set_value(const bool& v) {
  if (v == value_) return;
  // Stored before the group is told, because note_button_toggled reads it. If A is on and B is set
  // to true, the frame selects B and turns A off, and B is left alone because it already holds
  // true. A queues its events; B queues none here.
  value_ = v;
  if (radio_frame_) radio_frame_->note_button_toggled(*this);
  react_to_state_change();
}

// The frame's way of switching a button. It does not report back, which would re-enter the
// selection in progress, and it queues the button's events itself.
void RadioButton::set_value_without_setting_radio_frame(bool v) {
  if (v == value_) return;
  value_ = v;
  enqueue_event(make<ValueChanged>());
  enqueue_event(make<ValueFinished>());
  react_to_state_change();
}

void RadioButton::set_value_with_events(bool v) {
  // An unchanged value queues nothing at all, where a check button would still queue
  // ValueFinished.
  if (v == value_) return;
  set_value(v);
  enqueue_event(make<ValueChanged>());
  enqueue_event(make<ValueFinished>());
  // The frame's events are queued here because select_button_internal queues them only for the
  // buttons it switches. They follow the button's own events.
  if (auto* f = get_option(radio_frame_option).as<RadioFrame>()) {
    f->enqueue_event(make<ValueChanged>());
    f->enqueue_event(make<ValueFinished>());
  }
}

bool RadioButton::become_active_from_traversal(bool forward) {
  if (!enabled()) return false;
  // A button that is on, or in no group, takes focus like any other toggle button.
  if (value_ || !radio_frame_) return ToggleButton::become_active_from_traversal(forward);
  // An off button: traversal enters a group only at its selected button, and when none is selected it
  // leaves the group rather than walking through it.
  if (radio_frame_->has_value()) return false;
  // Take off buttons A and B in a group without a value. Once A is active, B refuses because the
  // active button shares its frame, so traversal moves on past the group.
  if (auto* c = traversal_container())
    if (auto* active = dynamic_cast<RadioButton*>(c->current_active()); active && active->radio_frame_ == radio_frame_)
      return false;
  return ToggleButton::become_active_from_traversal(forward);
}

void RadioButton::handle_mnemonic() {
  ToggleButton::handle_mnemonic();
  if (!enabled()) return;
  // A mnemonic only turns a radio button on; pressing it again just makes the button active.
  if (!value_) set_value_with_events(true);
  become_active();
}

Any RadioButton::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Set")) {
    become_active();
    // Only "ON" or no argument is accepted, since a click cannot turn a radio button off.
    ORVO_ASSERT(args.empty() || (args.size() == 1 && args[0] == Any("ON")),
                "args.size == 0 or (args.size == 1 and args[0] == \"ON\")");
    if (auto* ui = dynamic_cast<RadioButtonUI*>(ui_object())) ui->do_press_action();
    return Any();
  }
  return Visual::test_run(action, args);
}

// --- RadioFrame --------------------------------------------------------------------------------------------

void RadioFrame::init(Args& args) {
  // Taken out before the base init and applied after it, so buttons that arrive during that init
  // can be matched directly.
  std::optional<Any> value = args.take("value");
  // Set before the base init so that buttons added there find their group through the option.
  set_option(RadioButton::radio_frame_option, Any(this));
  // The frame draws nothing of its own: focus goes to its buttons.
  set_option(opt::takes_focus, false);
  AnyValueControlPlainFrame::init(args);
  if (value) set_value(*value);
}

RadioFrame::~RadioFrame() {
  // Buttons can outlive the frame, and their destructors would otherwise call into it.
  for (auto* b : radio_buttons_) b->radio_frame_ = nullptr;
}

// A provisional value is not reported: the result is null until a button with that value is
// selected.
Any RadioFrame::value() const { return current_selection_ ? current_selection_->radio_value() : Any(); }

void RadioFrame::set_value(const Any& v) {
  if (has_value() && v.equals(value())) return;
  // The first button with an equal value wins, in the order in which the buttons joined.
  for (auto* b : radio_buttons_)
    if (b->radio_value().equals(v)) {
      select_button_internal(b);
      return;
    }
  select_button_internal(nullptr);
  // No button has the value yet, so it is kept for add_radio_button. Setting "b" on an empty group
  // selects nothing, and a button with radio value "b" is selected when it joins.
  has_provisional_value_ = true;
  provisional_value_ = v;
}

void RadioFrame::unset_value() {
  select_button_internal(nullptr);
  // Cleared here because select_button_internal drops the provisional value only when it selects a
  // button, and returns at once if nothing was selected.
  has_provisional_value_ = false;
  provisional_value_ = Any();
}

void RadioFrame::set_value_with_events(const Any& v) {
  if (has_value() && v.equals(value())) return;
  set_value(v);
  enqueue_event(make<ValueChanged>());
  enqueue_event(make<ValueFinished>());
}

void RadioFrame::select_button_internal(RadioButton* b) {
  if (b == current_selection_) return;
  // Updated before the buttons are switched, so a call that comes back during the loop sees the
  // new selection and returns early if it asks for the same one.
  current_selection_ = b;
  // A button that leaves while the others are switched (a handler cannot run here, but a redraw might
  // rebuild the group) is skipped.
  std::vector<Ref<Graphic>> held(radio_buttons_.begin(), radio_buttons_.end());
  for (auto& g : held) {
    auto* rb = static_cast<RadioButton*>(g.get());
    if (rb->radio_frame_ == this) rb->set_value_without_setting_radio_frame(rb == b);
  }
  if (b) {
    has_provisional_value_ = false;
    provisional_value_ = Any();
  }
}

void RadioFrame::add_radio_button(RadioButton& b) {
  // A plain pointer without ownership; the button's destructor or a change of its radio-frame
  // option takes it out again.
  radio_buttons_.push_back(&b);
  // A waiting value is honoured only while nothing is selected. Otherwise the button's own state
  // decides: if A is selected and B joins already on, B is selected and A is turned off.
  if (!current_selection_ && has_provisional_value_ && b.radio_value().equals(provisional_value_))
    select_button_internal(&b);
  else if (b.value())
    select_button_internal(&b);  // a button that arrives on takes the selection over
}

void RadioFrame::remove_radio_button(RadioButton& b) {
  // Erased first, so that unset_value neither switches this button nor takes a reference to it,
  // which matters when the call comes from its destructor.
  std::erase(radio_buttons_, &b);
  if (b.radio_frame_ == this) b.radio_frame_ = nullptr;
  if (current_selection_ == &b) unset_value();  // the removed button keeps its own value
}

void RadioFrame::note_button_toggled(RadioButton& b) {
  if (!b.value()) {
    // Turning off a button that is not the selection leaves the group as it is.
    if (current_selection_ == &b) unset_value();
  } else {
    select_button_internal(&b);
  }
}

void RadioFrame::radio_traverse(bool forward) {
  auto* container = dynamic_cast<ActiveTraversalContainer*>(get_option(opt::active_traversal_container).object());
  if (!container) return;
  const auto n = static_cast<std::ptrdiff_t>(radio_buttons_.size());
  // With three buttons and none active, forward starts at -1 and tries 0 first, backward starts at
  // 3 and tries 2. The index is signed because it can reach -1.
  std::ptrdiff_t i = forward ? -1 : n;  // no active button of ours: start before the first (after the last)
  for (std::ptrdiff_t k = 0; k < n; ++k)
    if (static_cast<ActiveTraversor*>(radio_buttons_[k]) == container->current_active()) i = k;
  // Steps over disabled buttons and stops at either end without wrapping: from button 0 with
  // button 1 disabled, forward picks 2, and from 2 forward does nothing.
  for (i += forward ? 1 : -1; i >= 0 && i < n; i += forward ? 1 : -1) {
    RadioButton* b = radio_buttons_[i];
    if (!b->enabled()) continue;
    Ref<Graphic> keep(b);
    // The button must be on before it is asked to take focus, because become_active_from_traversal
    // refuses an off button in a group that has a value.
    b->set_value_with_events(true);
    b->become_active_from_traversal(forward);
    return;
  }
}

Ref<Graphic> RadioFrame::add(Ref<Graphic> child, bool replace) { return BaseFrame::add(std::move(child), replace); }

bool RadioFrame::set_bound_property(const String& name, const Any& v) {
  if (name != String("value")) return false;
  set_value_as_any(v);
  return true;
}

// --- radio-buttons -----------------------------------------------------------------------------------------

void RadioButtonsRestArgParser::keyword_init_arg(const String& keyword, const Any& value) {
  rbf_->set_option(keyword, value);
  // The background is also remembered for the buttons this parser creates; a button created before
  // this keyword is handled does not get it.
  if (keyword == String("background")) background_ = Background::from_any(value);
}

void RadioButtonsRestArgParser::non_keyword_init_arg(const Any& value) {
  // Ready-made radio buttons go into the box, while event handlers and data bindings go to the
  // frame. Whatever is left becomes the radio value of a new button, which RadioButton::init also
  // uses as its label: "a" and "b" give two buttons so labelled.
  if (auto* b = value.as<RadioButton>()) {
    container_box_->add(Ref<Graphic>(b));
  } else if (value.is_exactly<EventHandler>()) {
    value.as<EventHandler>()->attach_to(*rbf_);
  } else if (auto* d = value.as<DataBinding>()) {
    rbf_->add_data_binding(Ref<DataBinding>(d));
  } else {
    container_box_->add(make<RadioButton>(kw("radio-value", value), kw("background", background_)));
  }
}

namespace {
Orientation orientation_from(const Any& v) {
  if (auto s = v.get_if<String>()) {
    if (*s == String("vertical")) return Orientation::vertical;
    if (*s == String("horizontal")) return Orientation::horizontal;
    error("Unknown Orientation '%1!s!'", *s);
  }
  int i = v.as_int();
  // Integers are checked before the cast, so only 0 and 1 become an Orientation.
  if (i != 0 && i != 1) error("Unknown Orientation '%1!s!'", v);
  return static_cast<Orientation>(i);
}
}  // namespace

Ref<RadioFrame> radio_buttons(Args args) {
  // Value and direction are taken before process_rest_args, since the parser sets the keywords it
  // receives as options on the frame.
  Any value = args.take_or("value", Any());
  Orientation direction = orientation_from(args.take_or("direction", "vertical"));
  Ref<Box> box;
  if (direction == Orientation::horizontal) box = make<HBox>(kw("valign", "origin"), kw("spacing", pt(5)));
  else box = make<VBox>();
  auto frame = make<RadioFrame>();
  RadioButtonsRestArgParser parser(box, frame);
  parser.process_rest_args(args);
  // The box is already filled here, so its buttons meet the group when the box is added. The value
  // follows, so it can select a matching button at once.
  frame->add(box);
  frame->set_value(value);
  return frame;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(CommandButton, method("take-action", &CommandButton::take_action));
ORVO_CLASS(ToggleButton);
ORVO_CLASS(CheckButton);
ORVO_CLASS(RadioButton);
ORVO_CLASS(RadioFrame);

}  // namespace orvo
