/*
 * Passes input from a UI object's graphic on to the control that holds it, and drops it when there
 * is none. Consumed presses stop here; focus events pass whether consumed or not.
 */
#include "platform/control-base/ControlUI.h"

#include "platform/control-base/ControlFrame.h"

namespace orvo {

void ControlUI::fire_event_at_control(Event& e) {
  if (control_) control_->handle_event(e);
}

void ControlUI::react_to_visual_change() {
  if (Graphic* g = ui_graphic()) g->request_draw();
}

void ControlUI::control_ui_pointer_press(PointerPress& e) {
  if (!e.consumed()) fire_event_at_control(e);
}

void ControlUI::control_ui_key_press(KeyPress& e) {
  if (!e.consumed()) fire_event_at_control(e);
}

void ControlUI::control_ui_focus_in(FocusIn& e) { fire_event_at_control(e); }

void ControlUI::control_ui_focus_out(FocusOut& e) { fire_event_at_control(e); }

}  // namespace orvo
