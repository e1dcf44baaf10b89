/*
 * Holds the destructors and the checked downcast to CalendarControl, which needs the full class
 * that the header only forward-declares.
 */
#include "gui-toolkit/controls/logical-controls/calendar-control-ui.h"

#include "gui-toolkit/controls/logical-controls/calendar-control.h"

namespace orvo {

CalendarControlUI::~CalendarControlUI() = default;
PlaceholderCalendarControlUI::~PlaceholderCalendarControlUI() = default;

CalendarControl* CalendarControlUI::calendar_control() const { return dynamic_cast<CalendarControl*>(control()); }

}  // namespace orvo
