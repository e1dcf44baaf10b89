/*
 * Reaches the multi tab control from its UI by a checked cast, null for another control.
 */
#include "gui-toolkit/controls/logical-controls/multi-tab-control-ui.h"

#include "gui-toolkit/controls/logical-controls/multi-tab-control.h"

namespace orvo {

MultiTabControlUI::~MultiTabControlUI() = default;

MultiTabControl* MultiTabControlUI::multi_tab_control() const { return dynamic_cast<MultiTabControl*>(control()); }

}  // namespace orvo
