// The events of scrolling controls: Adjustment (a new scroll position) and AdjustmentFinished (a user's
// drag, or a move made outside any drag, is over).
//
// Both are delivered at once through the target's handle_event, never queued, and one object of each is
// kept by its sender for reuse (reset clears the consumed mark). Visual has no method of its own for them:
// attached handlers hear them, then EventTarget::on_event.
#pragma once

#include "platform/gui-base/GuiEvents.h"

namespace orvo {

class Adjustment : public GuiEvent {
public:
  double position = 0;  // the new scroll position, in points
};

class AdjustmentFinished : public GuiEvent {};

}  // namespace orvo
