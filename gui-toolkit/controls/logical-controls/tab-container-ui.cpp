/*
 * Keeps the destructors and the control lookup out of the header, where TabContainer is only
 * forward-declared and dynamic_cast needs its full type.
 */
#include "gui-toolkit/controls/logical-controls/tab-container-ui.h"

#include "gui-toolkit/controls/logical-controls/tab-container.h"

namespace orvo {

TabContainerUI::~TabContainerUI() = default;
PlaceholderTabContainerUI::~PlaceholderTabContainerUI() = default;

TabContainer* TabContainerUI::tab_container() const { return dynamic_cast<TabContainer*>(control()); }

}  // namespace orvo
