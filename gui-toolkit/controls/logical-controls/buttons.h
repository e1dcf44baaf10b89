// CommandButton: the push button. It shows a reactive label and, when clicked (pointer or keyboard, through
// its UI object), fires an Action at itself and runs its bound command. Pointer and key tracking, the
// repeat timer and drawing belong to its UI object (button-uis.h).
#pragma once

#include "gui-toolkit/controls/logical-controls/reactive-label.h"
#include "platform/control-base/ControlFrame.h"
#include "package-frame/Names.h"

namespace orvo {

enum class CommandButtonStyle : std::uint8_t { standard, label_only, rollover };

// "standard", "label-only", "rollover".
String command_button_style_name(CommandButtonStyle s);
// A style given as a value: the enumeration's index (an int) or its name.
CommandButtonStyle command_button_style_from(const Any& v);

class CommandButton : public MultiUIControlFrame {
public:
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

}  // namespace orvo
