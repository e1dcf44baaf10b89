#include "gui-toolkit/controls/logical-controls/spin-control-ui.h"

#include "gui-toolkit/controls/logical-controls/spin-control.h"

namespace orvo {

SpinControl* SpinControlUI::spin_control() const { return dynamic_cast<SpinControl*>(control()); }

}  // namespace orvo
