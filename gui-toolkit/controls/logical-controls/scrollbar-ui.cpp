/*
 * Resolves scrollbar() here because the dynamic_cast needs Scrollbar as a complete type.
 */
#include "gui-toolkit/controls/logical-controls/scrollbar-ui.h"

#include "gui-toolkit/controls/logical-controls/scrollbar.h"

namespace orvo {

Scrollbar* ScrollbarUI::scrollbar() const { return dynamic_cast<Scrollbar*>(control()); }

}  // namespace orvo
