// The UI contract of the calendar control and its placeholder. The look and feel's UI object draws the month
// grid, header, holidays, week numbers and adjacent dates from the control's options, and calls back
// set_display_month_year and set_value_with_events.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class CalendarControl;

class CalendarControlUI : public ControlUIOf<Frame> {
public:
  ~CalendarControlUI() override;
  // The control this UI object draws, or null while it has none.
  CalendarControl* calendar_control() const;
  // The control's `holidays` option changed.
  virtual void note_holidays_changed() = 0;
};

// Stands in while the look and feel supplies no calendar UI: draws nothing.
class PlaceholderCalendarControlUI : public CalendarControlUI {
  ORVO_MADE_BY_MAKE(PlaceholderCalendarControlUI)
  ~PlaceholderCalendarControlUI() override;
  void note_holidays_changed() override {}
};

}  // namespace orvo
