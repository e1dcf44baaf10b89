// A small value control used by the tests of the control base: a bool toggled by a click.
#pragma once

#include "platform/control-base/ControlBase.h"
#include "platform/core/Message.h"

namespace orvo::test_controls {

// Declared ahead because ToggleUI refers to it; the ToggleUI members that need the full class are
// defined after Toggle.
class Toggle;

// Turns a left press and a release inside its bounds into a click. The press arms it, the release
// disarms it and acts on the control, and losing the grab disarms it without acting.
class ToggleUI : public ControlUIOf<BaseFrame> {
public:
  std::vector<std::string> drawn;  // what each react_to_state_change showed
  bool pressed = false;
  Toggle* toggle() const;
  void react_to_state_change() override;
  void on_pointer_press(PointerPress& e) override {
    if (e.button == left_button && !e.consumed()) {
      pressed = true;
      // The grab brings the release here even when the pointer has left the frame, so pressed
      // cannot stay set after a drag outside.
      GuiManager::current().grab_pointer(*this);
      e.consume();
    }
    ControlUIOf<BaseFrame>::on_pointer_press(e);
  }
  void on_pointer_release(PointerRelease& e) override;
  void on_grab_release(GrabRelease&) override { pressed = false; }
};
class PlaceholderToggleUI : public ToggleUI { ORVO_MADE_BY_MAKE(PlaceholderToggleUI) };
// What a look and feel would register.
class FancyToggleUI : public ToggleUI { ORVO_MADE_BY_MAKE(FancyToggleUI) };

// Keeps the bool that ToggleUI shows and changes. Plain setters redraw but queue no events;
// set_value_with_events is the path for user changes.
class Toggle : public MultiUIValueControlFrameOf<bool> {
  ORVO_MADE_BY_MAKE(Toggle)
  static const OptionKey& accent;  // local; its handler redraws
  int accent_changes = 0;
  int actions = 0;

  void init(Args& args) override {
    // Takes the value keyword out of the arguments before the base init processes the rest.
    bool v = args.take_or("value", false).as_bool();
    value_ = v;
    set_option(opt::avoid_page_break, true);  // set before the base part exists
    react_to_state_change();                  // no UI object yet: nothing happens
    MultiUIValueControlFrameOf<bool>::init(args);
    react_to_state_change();
  }
  bool value() const override { return value_; }
  void set_value(const bool& v) override { value_ = v; react_to_state_change(); }
  void unset_value() override { set_value(false); }
  bool has_value() const override { return true; }
  bool pending_value() const { return false; }
  void set_value_with_events(bool v) {
    if (v != value_) {
      set_value(v);
      queue_event<ValueChanged>();
    }
    // Queued even when the value stays the same, and after ValueChanged when it does not.
    queue_event<ValueFinished>();
  }
  void on_action(Action& e) override { ++actions; }
  Ref<Graphic> create_default_ui_object() override {
    // Looks up Toggle by name, not by the object's own class, so subclasses share its factory
    // unless they override this method.
    if (auto* f = current_look_and_feel().factory_for(typeid(Toggle))) return (*f)();
    return make<PlaceholderToggleUI>();
  }
  String test_type_name() const override { return "OrvoCheckBox"; }
  void on_accent(const Any&) { ++accent_changes; react_to_visual_change(); }

private:
  bool value_ = false;
};

inline const OptionKey& Toggle::accent =
    declare_option<Toggle>("test-accent", OptionScope::local, Type::any_type(), nullptr, &Toggle::on_accent);

// A subclass without its own create_default_ui_object.
class SubToggle : public Toggle { ORVO_MADE_BY_MAKE(SubToggle) };

// Gives null when the UI has no control, so callers test the result.
inline Toggle* ToggleUI::toggle() const { return dynamic_cast<Toggle*>(control()); }

inline void ToggleUI::react_to_state_change() {
  if (auto* t = toggle()) drawn.push_back(t->value() ? "on" : "off");
}

inline void ToggleUI::on_pointer_release(PointerRelease& e) {
  if (e.button != left_button || !pressed) return;
  pressed = false;
  e.consume();
  // A release outside the bounds has already disarmed the UI and does nothing more.
  if (contains_point(e.x, e.y) && toggle()) {
    test_record("Click");
    auto a = make<Action>();
    // Action goes out before the value flips, so its handlers still see the old value.
    fire_event_at_control(*a);
    toggle()->set_value_with_events(!toggle()->value());
  }
}

}  // namespace orvo::test_controls
