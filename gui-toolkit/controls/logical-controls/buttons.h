// The buttons.
//
//   CommandButton   the push button: when clicked (pointer or keyboard, through its UI object) it fires
//                   an Action at itself and runs its bound command.
//   CheckButton     an on/off value control (value type bool).
//   RadioButton     an on/off value control that belongs to the RadioFrame named by its nonlocal option
//                   `radio-frame`; the frame keeps at most one of its buttons on.
//   RadioFrame      a value control (value type any) holding the `radio-value` of its selected button.
//   radio_buttons   a radio frame with its buttons in one call.
//
// Every button shows a reactive label; pointer and key tracking and drawing belong to its UI object
// (button-uis.h).
//
// The radio group. A button joins the frame whose `radio-frame` option reaches it (placed anywhere inside
// the frame) and leaves it when the option changes (moved or detached); registration order drives the
// value search and arrow-key movement. All selection changes go through RadioFrame::select_button_internal,
// which switches each registered button with set_value_without_setting_radio_frame, so each button whose
// state flips queues its own ValueChanged and ValueFinished, also for a programmatic change of the frame.
// The frame itself queues events only from set_value_with_events and from a user change of a button.
#pragma once

#include <vector>

#include "gui-toolkit/controls/logical-controls/reactive-label.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/control-base/ControlFrame.h"
#include "platform/gui-base/Background.h"
#include "platform/gui-base/DataBinding.h"
#include "platform/util/RestArgParser.h"
#include "package-frame/Names.h"

namespace orvo {

enum class CommandButtonStyle : std::uint8_t { standard, label_only, rollover };

// "standard", "label-only", "rollover".
String command_button_style_name(CommandButtonStyle s);
// A style given as a value: the enumeration's index (an int) or its name.
CommandButtonStyle command_button_style_from(const Any& v);

class CommandButton : public MultiUIControlFrame {
  ORVO_MADE_BY_MAKE(CommandButton)
  // Local: "repeating?" (bool, false), "fire-on-press?" (bool, false), "show-focus?" (bool, true),
  // "label-inset" (a distance, 4px). Nonlocal, for the buttons inside any graphic: "repeat-delay" (Time,
  // 0.4 s) and "repeat-interval" (Time, 0.012 s).
  static const OptionKey& repeating;
  static const OptionKey& fire_on_press;
  static const OptionKey& show_focus;
  static const OptionKey& label_inset;
  static const OptionKey& repeat_delay;
  static const OptionKey& repeat_interval;

  // Keywords: label (#Label, default a Label with the text "CommandButton"), reactive-label
  // (#ReactiveLabel), style (CommandButtonStyle), text-breakable? (bool), ui-object (#CommandButtonUI),
  // then the rest for the control frame.
  void init(Args& args) override;

  ReactiveLabel* label() const { return reactive_label_.get(); }
  // A ReactiveLabel is used as it is; any other label is wrapped in a new one.
  void set_label(Ref<Label> l);
  ReactiveLabel* reactive_label() const { return reactive_label_.get(); }
  void set_reactive_label(Ref<ReactiveLabel> l);
  CommandButtonStyle style() const { return style_; }
  void set_style(CommandButtonStyle s);
  bool is_default() const { return default_; }
  void set_default(bool v);
  ORVO_NAME(CommandButton::is_default, "default?");
  bool repeating_p() const { return get_bool(repeating); }
  bool fire_on_press_p() const { return get_bool(fire_on_press); }

  // The programmatic click: queues an Action at the button.
  virtual void take_action();

  void on_action(Action& e) override;
  void on_command_changed(CommandChanged& e) override;
  void handle_mnemonic() override;
  String style_element() const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;
  Any test_description() const override;
  String test_type_name() const override;
  Ref<Graphic> create_default_ui_object() override;

private:
  void on_enabled_changed(const Any&) { react_to_state_change(); }
  void on_appearance_option_changed(const Any&) { react_to_visual_change(); }
  void check_label_inset(const Any& v);
  void apply_label_mnemonic();

  static const OptionKey& enabled_handler_;  // "enabled?" of the base toolkit, heard here

  Ref<ReactiveLabel> reactive_label_;
  CommandButtonStyle style_ = CommandButtonStyle::standard;
  bool default_ = false;
};

// =========================================================================================================
// Check and radio buttons
// =========================================================================================================

// The styles of the check and radio buttons: the same four names, in this order.
enum class CheckButtonStyle : std::uint8_t { standard, label_only, command_button_standard, command_button_rollover };
enum class RadioButtonStyle : std::uint8_t { standard, label_only, command_button_standard, command_button_rollover };

// "standard", "label-only", "command-button-standard", "command-button-rollover".
String toggle_button_style_name(std::uint8_t index);
// A style given as a value: its index (an int) or its name; `kind` names the enumeration in the error
// "Unknown %1!s! '%2!s!'".
std::uint8_t toggle_button_style_from(const Any& v, const char* kind);

class RadioFrame;

// What the check and radio buttons share: the bit, the reactive label, the style, the options, the test
// property "value" and the value-protocol rules they have in common (has_value always
// true, pending_value always false, unset_value sets false).
class ToggleButton : public BoolValueControlFrame {
public:
  // Local: "label-inset" (a distance, 4px), "show-focus?" (bool, true), "checked-skin" (any, null).
  static const OptionKey& label_inset;
  static const OptionKey& show_focus;
  static const OptionKey& checked_skin;

  bool value() const override { return value_; }
  bool has_value() const override { return true; }
  bool pending_value() const { return false; }
  void unset_value() override { set_value(false); }

  ReactiveLabel* label() const { return reactive_label_.get(); }
  // A ReactiveLabel is used as it is; any other label is wrapped in a new one.
  void set_label(Ref<Label> l);
  ReactiveLabel* reactive_label() const { return reactive_label_.get(); }
  void set_reactive_label(Ref<ReactiveLabel> l);

  // "ON" or "OFF" for "value"; other names go to the base.
  Any get_test_property(const String& name) const override;
  Any test_description() const override;

protected:
  // The shared keywords: text-breakable? (bool, false), valign (any, "origin"), ui-object (which must be
  // a UI of class U); the caller has taken its own keywords and chosen the label.
  template <class U>
  void init_toggle(Args& args, Ref<ReactiveLabel> label);
  void set_style_index(std::uint8_t s);
  std::uint8_t style_index() const { return style_; }
  // The style element: `own` for the style standard, else own + "+" + the style's name.
  String toggle_style_element(const char* own) const;

  bool value_ = false;

private:
  void on_enabled_changed(const Any&) { react_to_state_change(); }
  void on_appearance_option_changed(const Any&) { react_to_visual_change(); }
  void check_label_inset(const Any& v);
  void apply_label_mnemonic();
  static const OptionKey& enabled_handler_;

  Ref<ReactiveLabel> reactive_label_;
  std::uint8_t style_ = 0;
};

class CheckButton : public ToggleButton {
  ORVO_MADE_BY_MAKE(CheckButton)
  // Keywords: value (bool, false), check-value (any, "on"), label (#Label, default a Label with the text
  // "CheckButton"), reactive-label, style (CheckButtonStyle), text-breakable?, valign, ui-object
  // (#CheckButtonUI), then the rest for the control frame.
  void init(Args& args) override;

  // Stores the bit and redraws; no events.
  void set_value(const bool& v) override;
  // Stores v when it differs (queuing ValueChanged), then queues ValueFinished.
  virtual void set_value_with_events(bool v);
  // The form string of check-value when checked, else null.
  Any form_value() const override;

  const Any& check_value() const { return check_value_; }
  void set_check_value(Any v) { check_value_ = std::move(v); }
  CheckButtonStyle style() const { return static_cast<CheckButtonStyle>(style_index()); }
  void set_style(CheckButtonStyle s) { set_style_index(static_cast<std::uint8_t>(s)); }

  // Standard mnemonic handling, then, when enabled, a toggle with events.
  void handle_mnemonic() override;
  String style_element() const override { return toggle_style_element("CheckButton"); }
  // "Set" s: becomes active, then set_value_with_events(s equals "ON" ignoring case).
  Any test_run(const String& action, const std::vector<Any>& args) override;
  String test_type_name() const override { return test_type_names::check_box; }
  Ref<Graphic> create_default_ui_object() override;

private:
  Any check_value_ = Any("on");
};

class RadioButton : public ToggleButton {
  ORVO_MADE_BY_MAKE(RadioButton)
  // Nonlocal, defined by this package: the frame the buttons inside a graphic belong to.
  static const OptionKey& radio_frame_option;

  // Keywords: value (bool, false), radio-value (any, null), label (#Label), reactive-label, style
  // (RadioButtonStyle), text-breakable?, valign, ui-object (#RadioButtonUI), then the rest. Without a
  // label the button shows its radio value (when not null).
  void init(Args& args) override;
  ~RadioButton() override;

  // When the value really changes: stores it, tells the frame (note_button_toggled), redraws.
  void set_value(const bool& v) override;
  // How a frame switches its buttons: when v differs, stores it, queues ValueChanged and ValueFinished
  // on this button and redraws. The frame is not told.
  virtual void set_value_without_setting_radio_frame(bool v);
  // A user change: when v differs, set_value (the frame switches the others off), then ValueChanged and
  // ValueFinished on this button and then on its frame. Nothing at all when v is the current value.
  virtual void set_value_with_events(bool v);
  // Always null: the frame submits.
  Any form_value() const override { return Any(); }

  const Any& radio_value() const { return radio_value_; }
  void set_radio_value(Any v) { radio_value_ = std::move(v); }
  RadioFrame* radio_frame() const { return radio_frame_; }
  RadioButtonStyle style() const { return static_cast<RadioButtonStyle>(style_index()); }
  void set_style(RadioButtonStyle s) { set_style_index(static_cast<std::uint8_t>(s)); }

  // Traversal reaches a group only at its selected button (see the .cpp).
  bool become_active_from_traversal(bool forward = true) override;
  // Standard mnemonic handling; then, when enabled, an off button turns on (with events) and the button
  // becomes active.
  void handle_mnemonic() override;
  String style_element() const override { return toggle_style_element("RadioButton"); }
  // "Set" with no argument or the one argument "ON": becomes active, then clicks through the UI object.
  Any test_run(const String& action, const std::vector<Any>& args) override;
  String test_type_name() const override { return test_type_names::radio_button; }
  Ref<Graphic> create_default_ui_object() override;

private:
  friend class RadioFrame;
  void on_radio_frame_changed(const Any& v);
  void check_radio_frame(const Any& v);

  Any radio_value_;
  RadioFrame* radio_frame_ = nullptr;  // the frame this button is registered with; it clears this when it goes
};

class RadioFrame : public AnyValueControlPlainFrame, public DataBindingTarget {
  ORVO_MADE_BY_MAKE(RadioFrame)
  // Keyword: value (any; not given: no value), then the rest for the control frame.
  void init(Args& args) override;
  ~RadioFrame() override;

  // The radio value of the selected button, or null.
  Any value() const override;
  // Selects the first registered button whose radio value equals v. When none does, no button is selected
  // and v is kept, to select the first button with that radio value that registers later. Nothing happens
  // when the frame has a value equal to v.
  void set_value(const Any& v) override;
  // Selects no button (and forgets a value kept for a later button).
  void unset_value() override;
  bool has_value() const override { return current_selection_ != nullptr; }
  bool pending_value() const { return false; }
  // Stores v, then queues ValueChanged and ValueFinished on the frame, unless the frame has a value equal
  // to v (then nothing at all happens). A value no button carries therefore queues the pair every time.
  virtual void set_value_with_events(const Any& v);
  // The form string of the value.
  Any form_value() const override { return ValueControl::form_string(value()); }

  RadioButton* selected_button() const { return current_selection_; }
  const std::vector<RadioButton*>& radio_buttons() const { return radio_buttons_; }
  bool has_provisional_value() const { return has_provisional_value_; }
  const Any& provisional_value() const { return provisional_value_; }

  // A button's own value setter changed it.
  virtual void note_button_toggled(RadioButton& b);
  // Moves the selection to the next (previous) enabled button in registration order, with events, and
  // activates it; nothing at the ends (no wrap-around) or without a traversal container.
  virtual void radio_traverse(bool forward = true);

  void add_radio_button(RadioButton& b);
  void remove_radio_button(RadioButton& b);

  // The frame's content: the value converted to a graphic (buttons join through `radio-frame`, not here).
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  void add_from_init_args(const Any& value) override { add(to_graphic(value)); }
  String style_element() const override { return style_element_or(*this, "RadioFrame"); }
  bool set_bound_property(const String& name, const Any& v) override;

private:
  // The one place that changes the selection.
  void select_button_internal(RadioButton* b);

  std::vector<RadioButton*> radio_buttons_;  // registration order; each button leaves on its way out
  RadioButton* current_selection_ = nullptr;
  bool has_provisional_value_ = false;
  Any provisional_value_;
};

// The rest arguments of radio_buttons, read in order: a keyword sets the frame's option of that name (and
// `background` is also remembered for the buttons made later); a RadioButton goes into the box; an
// EventHandler is attached to the frame; a DataBinding joins the frame's bindings; any other value becomes
// a new RadioButton with that radio value and the remembered background.
class RadioButtonsRestArgParser : public InitRestArgParser {
public:
  RadioButtonsRestArgParser(Ref<Box> container_box, Ref<RadioFrame> rbf)
      : container_box_(std::move(container_box)), rbf_(std::move(rbf)) {}
  void keyword_init_arg(const String& keyword, const Any& value) override;
  void non_keyword_init_arg(const Any& value) override;

  const Ref<Background>& background() const { return background_; }

private:
  Ref<Box> container_box_;
  Ref<RadioFrame> rbf_;
  Ref<Background> background_ = Background::transparent();
};

// radio-buttons: keywords value (any, null) and direction (Orientation or "vertical"/"horizontal", default
// vertical), then the rest (see RadioButtonsRestArgParser). The buttons sit in a VBox, or for horizontal an
// HBox with valign "origin" and spacing 5pt, which becomes the frame's content.
Ref<RadioFrame> radio_buttons(Args args);
template <class... A>
Ref<RadioFrame> radio_buttons(A&&... a) {
  Args args;
  detail::collect(args, std::forward<A>(a)...);
  return radio_buttons(std::move(args));
}

}  // namespace orvo
