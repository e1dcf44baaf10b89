/*
 * Defines the destructors of the accordion UI and its placeholder, and finds the accordion through
 * a checked cast of the control.
 */
#include "gui-toolkit/controls/logical-controls/multi-accordion-ui.h"

#include "gui-toolkit/controls/logical-controls/multi-accordion.h"

namespace orvo {

MultiTabAccordionUI::~MultiTabAccordionUI() = default;
PlaceholderMultiTabAccordionUI::~PlaceholderMultiTabAccordionUI() = default;

MultiTabAccordion* MultiTabAccordionUI::multi_tab_accordion() const {
  return dynamic_cast<MultiTabAccordion*>(control());
}

}  // namespace orvo
