// The UI objects of the buttons.
//
// BaseButtonUI tracks the pointer and the keyboard for every kind of button: `rollover?` (the pointer is
// over the button), `pointer-pressed?` (the left button went down on it and is still down),
// `action-char-key-pressed?` (an action key is down), `button-pressed?` (the button is shown pressed),
// `grabbed?` and `focus?`. A click is `do_press_action`; what it does is the subclass's.
//
// CommandButtonUI adds firing on press and the repeat timer: with `repeating?` a held button clicks at
// the press, again after `repeat-delay`, then every `repeat-interval` while it is shown pressed (dragging
// off pauses the clicks, dragging back resumes them); release, grab release, the action key's release and
// disabling stop the timer. The drawing operations belong to a look and feel; the placeholder draws
// nothing but keeps all the logic, so a button without a look and feel still clicks.
#pragma once

#include <memory>
#include <set>

#include "platform/control-base/ControlUI.h"
#include "package-frame/Names.h"

namespace orvo {

class CommandButton;
class CheckButton;
class RadioButton;
class ReactiveLabel;

class BaseButtonUI : public ControlUIOf<BaseFrame> {
public:
  // --- action characters: the keys that click the button (none until a look and feel adds them)
  virtual bool is_action_char(char16_t c) const;
  ORVO_NAME(BaseButtonUI::is_action_char, "is-action-char?");
  virtual void add_action_char(char16_t c);
  virtual void remove_action_char(char16_t c);
  // An action key: an action character pressed without Alt, or with Alt and Ctrl together.
  bool is_action_key(const KeyEvent& e) const;

  // Tells the look and feel that focus was gained or lost.
  virtual void modify_for_focus(bool focused) = 0;
  // The click.
  virtual void do_press_action() = 0;
  // Sets the UI object's local `color` from `pressed-color` or `rollover-color` for the current state.
  virtual void set_active_colors();

  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  // The button's reactive label, which this UI object holds as its content (null when there is none).
  virtual ReactiveLabel* button_label() const { return nullptr; }
  // Keeps the button's reactive label as this UI object's content.
  void react_to_visual_change() override;
  void set_control(MultiUIControlFrame* c) override;

  void on_pointer_press(PointerPress& e) override;
  void on_pointer_release(PointerRelease& e) override;
  void on_pointer_motion(PointerMotion& e) override;
  void on_grab_release(GrabRelease& e) override;
  void on_pointer_enter(PointerEnter& e) override;
  void on_pointer_leave(PointerLeave& e) override;
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;
  void on_key_press(KeyPress& e) override;
  void on_raw_key_release(RawKeyRelease& e) override;

  // --- state
  bool rollover() const { return rollover_; }
  bool pointer_pressed() const { return pointer_pressed_; }
  bool action_char_key_pressed() const { return action_char_key_pressed_; }
  bool button_pressed() const { return button_pressed_; }
  bool grabbed() const { return grabbed_; }
  bool focus() const { return focus_; }
  bool has_been_rendered() const { return has_been_rendered_; }

protected:
  // Whether the control is enabled (the UI's own option without a control).
  bool control_enabled() const;
  // react_to_state_change, then set_active_colors.
  void refresh();
  // The grab and press of a left press, shared by the subclasses' press handling.
  void begin_press();
  // The end of a left press by the pointer: a button still pressed lets go, and clicks when `click`
  // (a button that fired on the press does not fire again). An action key still holding it keeps it pressed.
  void end_press(PointerRelease& e, bool click);
  // The keyboard's share of the subclass: whether an action key clicks on its press (not its release),
  // and the repeat that starts with the press and stops with the release.
  virtual bool clicks_on_key_press() const { return false; }
  virtual void start_key_repeat() {}
  virtual void stop_key_repeat() {}
  // The `enabled?` option reached the UI object with a new value.
  virtual void enabled_changed(bool enabled);

  bool rollover_ = false;
  bool pointer_pressed_ = false;
  bool action_char_key_pressed_ = false;
  bool button_pressed_ = false;
  bool grabbed_ = false;
  bool focus_ = false;
  bool has_been_rendered_ = false;

private:
  // Pointer enter and leave: the rollover flag, and when enabled the event consumed and a refresh.
  void track_rollover(bool over, Event& e);
  void on_enabled_option(const Any& v) { enabled_changed(v.as_bool()); }
  static const OptionKey& enabled_handler_;

  void show_button_label();

  std::unique_ptr<std::set<char16_t>> action_chars_;  // made on the first add_action_char
};

class CommandButtonUI : public BaseButtonUI {
public:
  CommandButton* button() const;

  // The drawing of the four states and of the default mark, supplied by the look and feel.
  virtual void draw_as_normal() = 0;
  virtual void draw_as_disabled() = 0;
  virtual void draw_as_rollover() = 0;
  virtual void draw_as_pressed() = 0;
  virtual void modify_for_default() = 0;

  // Records the click for the test recorder, then fires a new Action at the button.
  void do_press_action() override;
  // The repeat timer, made on first use; its interval follows the button's `repeat-interval`.
  Timer& get_the_timer();
  Timer* timer() const { return timer_.get(); }
  // Shows the button's state through its reactive label, then draws it.
  void react_to_state_change() override;
  ReactiveLabel* button_label() const override;

  void on_pointer_press(PointerPress& e) override;
  void on_pointer_release(PointerRelease& e) override;
  void on_grab_release(GrabRelease& e) override;
  void on_focus_out(FocusOut& e) override;

protected:
  bool clicks_on_key_press() const override;
  void start_key_repeat() override { start_repeat(); }
  void stop_key_repeat() override { stop_repeat(); }
  void enabled_changed(bool enabled) override;

private:
  bool fires_on_press() const;
  bool repeats() const;
  void start_repeat();
  void stop_repeat();
  void tick();

  Ref<Timer> timer_;
};

class PlaceholderCommandButtonUI : public CommandButtonUI {
  ORVO_MADE_BY_MAKE(PlaceholderCommandButtonUI)
  void draw_as_normal() override {}
  void draw_as_disabled() override {}
  void draw_as_rollover() override {}
  void draw_as_pressed() override {}
  void draw_as_checked() {}
  void draw_as_disabled_checked() {}
  void draw_as_pressed_checked() {}
  void draw_as_rollover_checked() {}
  void modify_for_default() override {}
  void modify_for_focus(bool) override {}
};

// The check and radio button UIs: a click is on release (keyboard included), and they redraw only once
// they have been laid out.
class ToggleButtonUI : public BaseButtonUI {
public:
  // The drawing of the four states, unchecked and checked, supplied by the look and feel.
  virtual void draw_as_normal() = 0;
  virtual void draw_as_disabled() = 0;
  virtual void draw_as_rollover() = 0;
  virtual void draw_as_pressed() = 0;
  virtual void draw_as_checked() = 0;
  virtual void draw_as_disabled_checked() = 0;
  virtual void draw_as_rollover_checked() = 0;
  virtual void draw_as_pressed_checked() = 0;

protected:
  // Shows the label's state, then draws: disabled first, then pressed, then rollover, then plain, each
  // checked or not. The label and the drawing may take the pressed look apart.
  void show_toggle_state(ReactiveLabel* l, bool enabled, bool checked, bool label_pressed,
                         bool drawing_pressed);
};

class CheckButtonUI : public ToggleButtonUI {
public:
  CheckButton* check_button() const;

  // Toggles the button with events, then records "Set" "ON" or "OFF" (the new state).
  void do_press_action() override;
  void react_to_state_change() override;
  ReactiveLabel* button_label() const override;
};

class RadioButtonUI : public ToggleButtonUI {
public:
  RadioButton* radio_button() const;

  // An off button turns on with events and records "Set" "ON"; an on button does nothing.
  void do_press_action() override;
  // The pressed look follows the pointer button being down on the button, wherever the pointer is.
  void react_to_state_change() override;
  ReactiveLabel* button_label() const override;
  // In a radio group, up and left move the selection backward, down and right forward; those keys are
  // consumed. Every key then goes on to the button handling.
  void on_key_press(KeyPress& e) override;
};

class PlaceholderCheckButtonUI : public CheckButtonUI {
  ORVO_MADE_BY_MAKE(PlaceholderCheckButtonUI)
  void draw_as_normal() override {}
  void draw_as_disabled() override {}
  void draw_as_rollover() override {}
  void draw_as_pressed() override {}
  void draw_as_checked() override {}
  void draw_as_disabled_checked() override {}
  void draw_as_rollover_checked() override {}
  void draw_as_pressed_checked() override {}
  void modify_for_focus(bool) override {}
};

class PlaceholderRadioButtonUI : public RadioButtonUI {
  ORVO_MADE_BY_MAKE(PlaceholderRadioButtonUI)
  void draw_as_normal() override {}
  void draw_as_disabled() override {}
  void draw_as_rollover() override {}
  void draw_as_pressed() override {}
  void draw_as_checked() override {}
  void draw_as_disabled_checked() override {}
  void draw_as_rollover_checked() override {}
  void draw_as_pressed_checked() override {}
  void modify_for_focus(bool) override {}
};

}  // namespace orvo
