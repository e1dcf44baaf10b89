/*
 * Defines the UI classes' destructors and finds the accordion by casting control(), giving null
 * for another control type.
 */
#include "gui-toolkit/controls/logical-controls/accordion-ui.h"

#include "gui-toolkit/controls/logical-controls/accordion.h"

namespace orvo {

TabAccordionUI::~TabAccordionUI() = default;
PlaceholderTabAccordionUI::~PlaceholderTabAccordionUI() = default;

TabAccordion* TabAccordionUI::tab_accordion() const { return dynamic_cast<TabAccordion*>(control()); }

}  // namespace orvo
