// SliderUI: the drawing and input side of a Slider, supplied by the look and feel; PlaceholderSliderUI
// until one is registered. The UI keeps the focus mark, activates the slider on a left press and hands
// drags and keys to the slider's adjusting operations (set_value_is_adjusting, set_value_with_events,
// adjust_by_units_with_events, adjust_by_blocks_with_events).
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class Slider;

namespace opt {
// Nonlocal options for the look and feel of sliders.
extern const OptionKey& major_tick_length;  // "major-tick-length", Distance, 5pt
extern const OptionKey& minor_tick_length;  // "minor-tick-length", Distance, 3pt
}  // namespace opt

class SliderUI : public ControlUIOf<BaseFrame> {
public:
  Slider* slider() const;
  bool has_focus() const { return has_focus_; }
  virtual void note_labels_changed() = 0;

  // Focus in and out set the focus mark and, on an enabled slider, consume the event and ask for a redraw
  // before the default handling fires it at the slider.
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;
  // A left press on an enabled slider makes it the active control and is consumed; then the default.
  void on_pointer_press(PointerPress& e) override;

private:
  bool slider_enabled() const;
  bool has_focus_ = false;
};

class PlaceholderSliderUI : public SliderUI {
  ORVO_MADE_BY_MAKE(PlaceholderSliderUI)
  void note_labels_changed() override {}
};

}  // namespace orvo
