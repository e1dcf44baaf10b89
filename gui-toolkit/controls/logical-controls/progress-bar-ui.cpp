/*
 * Ties the UI object to its bar: progress_bar() downcasts control() and answers null for another
 * kind of control.
 */
#include "gui-toolkit/controls/logical-controls/progress-bar-ui.h"

#include "gui-toolkit/controls/logical-controls/progress-bar.h"

namespace orvo {

ProgressBarUI::~ProgressBarUI() = default;
PlaceholderProgressBarUI::~PlaceholderProgressBarUI() = default;

ProgressBar* ProgressBarUI::progress_bar() const { return dynamic_cast<ProgressBar*>(control()); }

}  // namespace orvo
