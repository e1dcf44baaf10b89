/*
 * Turns pointer, key and focus events into the look and the clicks of command, check and radio
 * buttons. BaseButtonUI's handlers record who holds the button (pointer_pressed_,
 * action_char_key_pressed_) and whether it counts as pressed (button_pressed_), then redraw
 * through react_to_state_change and choose a colour. A click goes to do_press_action, where each
 * subclass fires an action or changes a value. A pointer press grabs the pointer, motion follows
 * the drag in and out, and the release clicks only if the button is still pressed. Command buttons
 * may click on the press instead, and repeat from a timer while held.
 */
#include "gui-toolkit/controls/logical-controls/button-uis.h"

#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "platform/control-base/ControlFrame.h"
#include "platform/core/Exception.h"
#include "platform/graphics/FillPattern.h"
#include "package-frame/Names.h"

namespace orvo {

// =========================================================================================================
// BaseButtonUI
// =========================================================================================================

ORVO_NAME(BaseButtonUI::enabled_handler_, "[{proc} inside BaseButtonUI]");
const OptionKey& BaseButtonUI::enabled_handler_ =
    add_option_handler<BaseButtonUI>("enabled?", OptionScope::nonlocal, &BaseButtonUI::on_enabled_option);

bool BaseButtonUI::is_action_char(char16_t c) const { return action_chars_ && action_chars_->count(c) > 0; }

void BaseButtonUI::add_action_char(char16_t c) {
  if (!action_chars_) action_chars_ = std::make_unique<std::set<char16_t>>();
  action_chars_->insert(c);
}

void BaseButtonUI::remove_action_char(char16_t c) {
  if (action_chars_) action_chars_->erase(c);
}

// Alt without Ctrl is refused, so an Alt combination does not press the button. Ctrl+Alt passes;
// it is the pair that AltGr reports on Windows.
bool BaseButtonUI::is_action_key(const KeyEvent& e) const {
  if (e.alt() && !e.ctrl()) return false;
  return is_action_char(e.value);
}

bool BaseButtonUI::control_enabled() const {
  if (auto* c = control()) return c->enabled();
  return enabled();
}

void BaseButtonUI::refresh() {
  react_to_state_change();
  set_active_colors();
}

namespace {
// A colour counts when it is set and converts to a fill pattern.
bool color_counts(const Any& c) {
  if (c.is_null()) return false;
  try {
    return FillPattern::from_any(c) != nullptr;
  } catch (const CastException&) {
    // A value that cannot be converted counts as unset, so set_active_colors moves to its next
    // choice instead of raising inside an event handler.
    return false;
  }
}
}  // namespace

// A pressed button falls back on the rollover colour: with no pressed colour and a blue rollover
// colour it turns blue. When no colour counts, the option is removed, so an earlier state's colour
// does not linger.
void BaseButtonUI::set_active_colors() {
  if (!control_enabled()) {
    remove_option(opt::color);
    return;
  }
  if (button_pressed_) {
    Any pressed = get_option(opt::pressed_color);
    Any rollover = get_option(opt::rollover_color);
    if (color_counts(pressed)) set_option(opt::color, pressed);
    else if (color_counts(rollover)) set_option(opt::color, rollover);
    else remove_option(opt::color);
  } else if (rollover_) {
    Any rollover = get_option(opt::rollover_color);
    if (color_counts(rollover)) set_option(opt::color, rollover);
    else remove_option(opt::color);
  } else {
    remove_option(opt::color);
  }
}

// The first layout draws the first state. The flag is set before the call because the check and
// radio buttons ignore state changes until it is true.
void BaseButtonUI::set_size(const LayoutContext& lc, const GRect& bounds) {
  ControlUIOf<BaseFrame>::set_size(lc, bounds);
  if (!has_been_rendered_) {
    has_been_rendered_ = true;
    react_to_state_change();
  }
}

void BaseButtonUI::set_control(MultiUIControlFrame* c) {
  if (!c && content()) clear();  // the label goes with the button, not with a dropped UI object
  ControlUIOf<BaseFrame>::set_control(c);
  if (c) show_button_label();
}

// The identity test keeps an unchanged label from being added again on each visual change; a new
// one replaces the old.
void BaseButtonUI::show_button_label() {
  ReactiveLabel* l = button_label();
  if (l && content() != l) add(Ref<Graphic>(l), true);
  else if (!l && content()) clear();
}

void BaseButtonUI::react_to_visual_change() {
  show_button_label();
  ControlUIOf<BaseFrame>::react_to_visual_change();
}

// Only the look is reset: pointer_pressed_ stays, so a button enabled again during a grab is
// pressed by the next motion over it.
void BaseButtonUI::enabled_changed(bool enabled) {
  if (enabled) {
    set_active_colors();
  } else {
    button_pressed_ = false;
    remove_option(opt::color);
  }
}

// --- pointer ---------------------------------------------------------------------------------------------

void BaseButtonUI::begin_press() {
  // Runs for a disabled button too. The grab brings motion and release here even when the pointer
  // has left the button, which on_pointer_motion and on_pointer_release need.
  rollover_ = true;
  pointer_pressed_ = true;
  GuiManager::current().grab_pointer(*this);
  grabbed_ = true;
}

void BaseButtonUI::on_pointer_press(PointerPress& e) {
  if (e.button == left_button && !e.consumed()) {
    begin_press();
    if (control_enabled()) {
      // Set before become_active, so a redraw caused by the focus change already shows the press.
      button_pressed_ = true;
      if (auto* c = control()) c->become_active();
      refresh();
      e.consume();
    }
  }
  ControlUIOf<BaseFrame>::on_pointer_press(e);
}

void BaseButtonUI::on_pointer_release(PointerRelease& e) {
  if (e.button != left_button || e.consumed()) return;
  end_press(e, true);  // released over the button: the ordinary click
}

// A key still down takes the click over: the button stays pressed and the click is left to the
// key. Otherwise button_pressed_ says whether the press still holds, so a press dragged off the
// button and released there clicks nothing. The click argument is false for a button that already
// fired on the press.
void BaseButtonUI::end_press(PointerRelease& e, bool click) {
  pointer_pressed_ = false;
  bool enabled = control_enabled();
  if (action_char_key_pressed_) {
    button_pressed_ = enabled;
    if (enabled) {
      e.consume();
      refresh();
    }
  } else if (button_pressed_) {
    // Cleared before the click, so code run by the action finds the button up.
    button_pressed_ = false;
    e.consume();
    if (click) do_press_action();
  }
  set_active_colors();
}

void BaseButtonUI::on_pointer_motion(PointerMotion& e) {
  if (!grabbed_) return;
  bool inside = contains_point(e.x, e.y);
  bool enabled = control_enabled();
  bool changed = false;
  if (inside != rollover_) {
    rollover_ = inside;
    changed = true;
  }
  // Dragging out of the button lets it go visually; dragging back in presses it again. This follows the
  // position even when a leave or enter already moved `rollover?`, else a release outside would click.
  if (pointer_pressed_ && enabled && button_pressed_ != inside) {
    button_pressed_ = inside;
    changed = true;
  }
  if (enabled) {
    e.consume();
    if (changed) refresh();
  }
}

// A grab can end without a release, so the press is dropped here and no click follows; an action
// key still down keeps the button pressed.
void BaseButtonUI::on_grab_release(GrabRelease& e) {
  pointer_pressed_ = false;
  grabbed_ = false;
  if (!action_char_key_pressed_) button_pressed_ = false;
  if (control_enabled()) {
    e.consume();
    refresh();
  }
}

void BaseButtonUI::track_rollover(bool over, Event& e) {
  rollover_ = over;
  if (control_enabled()) {
    e.consume();
    refresh();
  }
}

void BaseButtonUI::on_pointer_enter(PointerEnter& e) {
  track_rollover(true, e);
  ControlUIOf<BaseFrame>::on_pointer_enter(e);
}

void BaseButtonUI::on_pointer_leave(PointerLeave& e) {
  track_rollover(false, e);
  ControlUIOf<BaseFrame>::on_pointer_leave(e);
}

// --- focus -----------------------------------------------------------------------------------------------

void BaseButtonUI::on_focus_in(FocusIn& e) {
  focus_ = true;
  if (control_enabled()) {
    e.consume();
    modify_for_focus(true);
    react_to_state_change();
  }
  ControlUIOf<BaseFrame>::on_focus_in(e);
}

void BaseButtonUI::on_focus_out(FocusOut& e) {
  focus_ = false;
  // Read before it is cleared. The key's release will reach another focus holder, and a flag left
  // set would make on_key_press refuse later presses.
  bool by_key = action_char_key_pressed_;
  action_char_key_pressed_ = false;
  if (control_enabled()) {
    if (by_key && !pointer_pressed_) button_pressed_ = false;
    e.consume();
    modify_for_focus(false);
    refresh();
  }
  ControlUIOf<BaseFrame>::on_focus_out(e);
}

// --- keys ------------------------------------------------------------------------------------------------

void BaseButtonUI::on_key_press(KeyPress& e) {
  // The last test drops the repeated presses that a held key sends, so one hold counts once.
  if (!e.consumed() && control_enabled() && is_action_key(e) && !action_char_key_pressed_) {
    action_char_key_pressed_ = true;
    button_pressed_ = true;
    react_to_state_change();
    e.consume();
    if (clicks_on_key_press()) {
      do_press_action();
      start_key_repeat();
    }
    set_active_colors();
  }
  ControlUIOf<BaseFrame>::on_key_press(e);
}

// The flag is cleared before the early return, so a release that is consumed or comes while
// disabled does not leave the key counted as down.
void BaseButtonUI::on_raw_key_release(RawKeyRelease& e) {
  bool key_was_down = action_char_key_pressed_;
  action_char_key_pressed_ = false;
  if (e.consumed() || !control_enabled() || !key_was_down) return;
  button_pressed_ = pointer_pressed_;
  // While the pointer also holds the button, its release will click; the key adds nothing.
  if (!pointer_pressed_) {
    stop_key_repeat();
    if (!clicks_on_key_press()) do_press_action();
  }
  refresh();
  e.consume();
}

// =========================================================================================================
// CommandButtonUI
// =========================================================================================================

CommandButton* CommandButtonUI::button() const { return dynamic_cast<CommandButton*>(control()); }

bool CommandButtonUI::fires_on_press() const {
  auto* b = button();
  return b && b->fire_on_press_p();
}

bool CommandButtonUI::repeats() const {
  auto* b = button();
  return b && b->repeating_p();
}

bool CommandButtonUI::clicks_on_key_press() const { return fires_on_press() || repeats(); }

ReactiveLabel* CommandButtonUI::button_label() const {
  auto* b = button();
  return b ? b->reactive_label() : nullptr;
}

void CommandButtonUI::react_to_state_change() {
  auto* b = button();
  if (!b) return;
  ReactiveLabel* l = b->reactive_label();
  if (!b->enabled()) {
    if (l) l->show_label_disabled();
    draw_as_disabled();
  } else if (button_pressed_) {
    if (l) l->show_label_pressed();
    draw_as_pressed();
  } else if (rollover_) {
    if (l) l->show_label_rollover();
    draw_as_rollover();
  } else {
    if (l) l->show_label();
    draw_as_normal();
  }
}

void CommandButtonUI::do_press_action() {
  auto* b = button();
  if (!b) return;
  // Holds the button through the action, whose handlers may drop the last other reference.
  Ref<Graphic> keep(b);
  b->test_record("Click");
  auto a = make<Action>();
  fire_event_at_control(*a);
}

// --- repeat ----------------------------------------------------------------------------------------------

Timer& CommandButtonUI::get_the_timer() {
  // One timer is kept and its interval is read anew on each call, so a changed option counts from
  // the next start. With no button the interval is 0.012 s, that is 12 milliseconds.
  auto* b = button();
  Time interval = b ? b->get_time(CommandButton::repeat_interval) : Time::s(0.012);
  if (!timer_) timer_ = make<Timer>(interval, [this](TimerEvent&) { tick(); });
  else timer_->set_interval(interval);
  return *timer_;
}

// The first repeat waits for the delay, later ones for the interval. button() is not null past the
// test, because repeats() is false without a button.
void CommandButtonUI::start_repeat() {
  if (!repeats()) return;
  Time delay = button()->get_time(CommandButton::repeat_delay);
  get_the_timer().enable(delay);
}

void CommandButtonUI::stop_repeat() {
  if (timer_) timer_->disable();
}

void CommandButtonUI::tick() {
  // Off the button the clicks pause; the timer runs on until it is stopped.
  if (button_pressed_ && control_enabled()) do_press_action();
}

void CommandButtonUI::enabled_changed(bool enabled) {
  BaseButtonUI::enabled_changed(enabled);
  if (!enabled) stop_repeat();
}

// --- pointer ---------------------------------------------------------------------------------------------

void CommandButtonUI::on_pointer_press(PointerPress& e) {
  if (e.button != left_button || e.consumed()) {
    BaseButtonUI::on_pointer_press(e);
    return;
  }
  // The button's own handler runs first. If it consumes the event, that is undone below, so it
  // cannot block the press.
  if (auto* b = button()) {
    Ref<Graphic> keep(b);
    b->on_pointer_press(e);
  }
  e.set_consumed(false);
  if (!fires_on_press() && !repeats()) {
    BaseButtonUI::on_pointer_press(e);
    return;
  }
  begin_press();
  if (control_enabled()) {
    button_pressed_ = true;
    if (auto* c = control()) c->become_active();
    e.consume();
    // The pressed look is set before the action runs, and the repeat starts after this first
    // click.
    refresh();
    do_press_action();
    start_repeat();
  }
  BaseButtonUI::on_pointer_press(e);  // consumed: only the default handling runs there
}

void CommandButtonUI::on_pointer_release(PointerRelease& e) {
  if (e.button != left_button || e.consumed()) return;
  if (pointer_pressed_) {
    if (auto* b = button()) {
      Ref<Graphic> keep(b);
      b->on_pointer_release(e);
    }
    e.set_consumed(false);
  }
  if (fires_on_press() || repeats()) {
    stop_repeat();
    end_press(e, false);  // it fired on the press
  }
  // After a press that fired at once, this clicks no second time: end_press has either consumed
  // the event, which makes this return at once, or left button_pressed_ false, as after a drag off
  // the button.
  BaseButtonUI::on_pointer_release(e);
}

void CommandButtonUI::on_grab_release(GrabRelease& e) {
  stop_repeat();
  BaseButtonUI::on_grab_release(e);
}

void CommandButtonUI::on_focus_out(FocusOut& e) {
  // The key's release will go to the new focus holder: a repeat the key was holding ends here.
  if (action_char_key_pressed_ && !pointer_pressed_) stop_repeat();
  BaseButtonUI::on_focus_out(e);
}

}  // namespace orvo

namespace orvo {

// =========================================================================================================
// ToggleButtonUI
// =========================================================================================================

void ToggleButtonUI::show_toggle_state(ReactiveLabel* l, bool enabled, bool checked, bool label_pressed,
                                       bool drawing_pressed) {
  // Label and drawing take separate pressed flags, so a radio button dragged off shows a pressed
  // label and an unpressed drawing. Disabled comes first, then pressed, then rollover.
  if (l) {
    if (!enabled) checked ? l->show_label_disabled_checked() : l->show_label_disabled();
    else if (label_pressed) checked ? l->show_label_pressed_checked() : l->show_label_pressed();
    else if (rollover_) checked ? l->show_label_rollover_checked() : l->show_label_rollover();
    else checked ? l->show_label_checked() : l->show_label();
  }
  if (!enabled) checked ? draw_as_disabled_checked() : draw_as_disabled();
  else if (drawing_pressed) checked ? draw_as_pressed_checked() : draw_as_pressed();
  else if (rollover_) checked ? draw_as_rollover_checked() : draw_as_rollover();
  else checked ? draw_as_checked() : draw_as_normal();
}

// =========================================================================================================
// CheckButtonUI
// =========================================================================================================

CheckButton* CheckButtonUI::check_button() const { return dynamic_cast<CheckButton*>(control()); }

ReactiveLabel* CheckButtonUI::button_label() const {
  auto* b = check_button();
  return b ? b->reactive_label() : nullptr;
}

void CheckButtonUI::do_press_action() {
  auto* b = check_button();
  if (!b) return;
  Ref<Graphic> keep(b);
  b->set_value_with_events(!b->value());
  // The value is read again after the events, so the record shows what the handlers left, not what
  // the click asked for.
  b->test_record("Set", {Any(b->value() ? "ON" : "OFF")});
}

void CheckButtonUI::react_to_state_change() {
  auto* b = check_button();
  // No state is drawn before the first layout; set_size calls again then.
  if (!b || !has_been_rendered_) return;
  show_toggle_state(b->reactive_label(), b->enabled(), b->value(), button_pressed_, button_pressed_);
}

// =========================================================================================================
// RadioButtonUI
// =========================================================================================================

RadioButton* RadioButtonUI::radio_button() const { return dynamic_cast<RadioButton*>(control()); }

ReactiveLabel* RadioButtonUI::button_label() const {
  auto* b = radio_button();
  return b ? b->reactive_label() : nullptr;
}

void RadioButtonUI::do_press_action() {
  auto* b = radio_button();
  if (!b || b->value()) return;  // the user cannot switch a radio button off
  Ref<Graphic> keep(b);
  b->set_value_with_events(true);
  b->test_record("Set", {Any("ON")});
}

void RadioButtonUI::react_to_state_change() {
  auto* b = radio_button();
  if (!b || !has_been_rendered_) return;
  // The label shows the press while the pointer holds the button; the drawing only while it is over it.
  show_toggle_state(b->reactive_label(), b->enabled(), b->value(), pointer_pressed_,
                    pointer_pressed_ && rollover_);
}

// Down and Right go forward in the frame, Up and Left back. The arrow is consumed before the base
// handling, which therefore cannot take it as an action key.
void RadioButtonUI::on_key_press(KeyPress& e) {
  auto* b = radio_button();
  if (b && b->radio_frame() && !e.consumed()) {
    const char16_t k = e.value;
    if (k == KEY_UP || k == KEY_LEFT || k == KEY_DOWN || k == KEY_RIGHT) {
      Ref<Graphic> keep(b->radio_frame());
      b->radio_frame()->radio_traverse(k == KEY_DOWN || k == KEY_RIGHT);
      e.consume();
    }
  }
  BaseButtonUI::on_key_press(e);
}

}  // namespace orvo
