// ControlUI: the side of a UI object that talks to its control.
//
// A UI object is a graphic (a frame, usually) and a ControlUI; the control holds it as its only content,
// so the control's nonlocal options reach it. A UI class derives from ControlUIOf<BaseFrame> or
// ControlUIOf<Frame>, which wires the default handlers below into the graphic's handler methods; an
// override that wants the default handling calls the base class's method.
//
// Default handlers: a pointer press or key press that is not yet consumed is fired at the control; focus
// in and out are always fired at the control (so a control's own on_focus_out runs while its UI holds
// focus).
#pragma once

#include <vector>

#include "platform/gui-base/GuiBase.h"

namespace orvo {

class MultiUIControlFrame;

class ControlUI {
public:
  virtual ~ControlUI() = default;

  MultiUIControlFrame* control() const { return control_; }
  // Set by the control when it installs or drops the UI object.
  virtual void set_control(MultiUIControlFrame* c) { control_ = c; }
  // Options of the control that the UI wants to hear of (through control_option_changed) when they
  // change on the control.
  virtual std::vector<const OptionKey*> copy_options() const { return {}; }
  // The control is about to drop this UI object.
  virtual void release_control() {}
  // Delivers e to the control now, as if it had arrived there (its handlers, then its method).
  void fire_event_at_control(Event& e);
  // Redraws for the control's current state.
  virtual void react_to_state_change() {}
  // Redraws with the control's current appearance options (the base requests a redraw).
  virtual void react_to_visual_change();
  virtual void control_option_changed(const OptionKey& key, const Any& value) {}

  // The graphic side of this UI object.
  Graphic* ui_graphic() { return dynamic_cast<Graphic*>(this); }

  // The default handlers.
  void control_ui_pointer_press(PointerPress& e);
  void control_ui_key_press(KeyPress& e);
  void control_ui_focus_in(FocusIn& e);
  void control_ui_focus_out(FocusOut& e);

private:
  MultiUIControlFrame* control_ = nullptr;  // the control owns us
};

template <class F>
class ControlUIOf : public F, public ControlUI {
public:
  void on_pointer_press(PointerPress& e) override { control_ui_pointer_press(e); }
  void on_key_press(KeyPress& e) override { control_ui_key_press(e); }
  void on_focus_in(FocusIn& e) override { control_ui_focus_in(e); }
  void on_focus_out(FocusOut& e) override { control_ui_focus_out(e); }
};

// The UI of a control class that has none of its own.
class PlaceholderControlUI : public ControlUIOf<Frame> { ORVO_MADE_BY_MAKE(PlaceholderControlUI) };

}  // namespace orvo
