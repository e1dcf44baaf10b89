/*
 * Handles focus and left presses on behalf of the slider the UI belongs to. Each handler does its
 * own part first and then passes the event to the base class, whether or not it was consumed.
 */
#include "gui-toolkit/controls/logical-controls/slider-ui.h"

#include "gui-toolkit/controls/logical-controls/slider.h"

namespace orvo {

namespace opt {
const OptionKey& major_tick_length =
    declare_option<Graphic>("major-tick-length", OptionScope::nonlocal, Type::distance_type(), Distance::pt(5));
const OptionKey& minor_tick_length =
    declare_option<Graphic>("minor-tick-length", OptionScope::nonlocal, Type::distance_type(), Distance::pt(3));
}  // namespace opt

Slider* SliderUI::slider() const { return dynamic_cast<Slider*>(control()); }

bool SliderUI::slider_enabled() const {
  auto* s = slider();
  // With no slider attached, the UI's own enabled state decides.
  return s ? s->enabled() : enabled();
}

void SliderUI::on_focus_in(FocusIn& e) {
  // Set outside the enabled test, so has_focus() stays right for a slider that is disabled while
  // focused.
  has_focus_ = true;
  if (slider_enabled()) {
    e.consume();
    request_draw();
  }
  ControlUIOf<BaseFrame>::on_focus_in(e);
}

void SliderUI::on_focus_out(FocusOut& e) {
  has_focus_ = false;
  if (slider_enabled()) {
    e.consume();
    request_draw();
  }
  ControlUIOf<BaseFrame>::on_focus_out(e);
}

void SliderUI::on_pointer_press(PointerPress& e) {
  if (e.button == left_button && slider_enabled()) {
    if (auto* s = slider()) s->become_active();
    e.consume();
  }
  ControlUIOf<BaseFrame>::on_pointer_press(e);
}

}  // namespace orvo
