/*
 * Defines the UI classes' destructors and finds the owning SpinControl by a checked cast, null for
 * another control class.
 */
#include "gui-toolkit/controls/logical-controls/spin-control-ui.h"

#include "gui-toolkit/controls/logical-controls/spin-control.h"

namespace orvo {

SpinControlUI::~SpinControlUI() = default;
PlaceholderSpinControlUI::~PlaceholderSpinControlUI() = default;

SpinControl* SpinControlUI::spin_control() const { return dynamic_cast<SpinControl*>(control()); }

}  // namespace orvo
