// ProgressBarUI: draws a ProgressBar and its caption, supplied by the look and feel;
// PlaceholderProgressBarUI until one is registered.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class ProgressBar;

class ProgressBarUI : public ControlUIOf<Frame> {
  ORVO_MADE_BY_MAKE(ProgressBarUI)
  ~ProgressBarUI() override;
  ProgressBar* progress_bar() const;
};

class PlaceholderProgressBarUI : public ProgressBarUI {
  ORVO_MADE_BY_MAKE(PlaceholderProgressBarUI)
  ~PlaceholderProgressBarUI() override;
};

}  // namespace orvo
