// SpinControlUI: the drawing and input side of a SpinControl, supplied by the look and feel;
// PlaceholderSpinControlUI until one is registered. The UI shows the formatted value and the arrow
// buttons, and turns arrow clicks, keys and typing into increment_with_events, decrement_with_events and
// replace_value. Key focus goes to the UI object itself.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class SpinControl;

class SpinControlUI : public ControlUIOf<Frame> {
  ORVO_MADE_BY_MAKE(SpinControlUI)
  ~SpinControlUI() override;
  SpinControl* spin_control() const;
  virtual Graphic* focus_object() { return this; }
};

class PlaceholderSpinControlUI : public SpinControlUI {
  ORVO_MADE_BY_MAKE(PlaceholderSpinControlUI)
  ~PlaceholderSpinControlUI() override;
};

}  // namespace orvo
