// ProgressBarUI: draws a ProgressBar and its caption, supplied by the look and feel;
// PlaceholderProgressBarUI until one is registered.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class ProgressBar;

class ProgressBarUI : public ControlUIOf<Frame> {
public:
  ~ProgressBarUI() override;
  ProgressBar* progress_bar() const;
};

class PlaceholderProgressBarUI : public ProgressBarUI {
public:
  ~PlaceholderProgressBarUI() override;
};

}  // namespace orvo
