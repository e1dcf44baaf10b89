// The UI contract of the date field and its placeholder. The look and feel's UI object edits the text,
// offers spin buttons, shows and hides the calendar, and calls replace_value for edits and
// set_value_with_events for commits.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class DateField;

class DateFieldUI : public ControlUIOf<Frame> {
public:
  ~DateFieldUI() override;
  // The control this UI object belongs to, or null while it has none.
  DateField* date_field() const;
  // The visual that takes the key focus: the UI object itself.
  virtual Graphic* focus_object() { return this; }
  virtual void show_calendar() = 0;
  virtual void hide_calendar() = 0;
};

// Stands in while the look and feel supplies no date field UI: draws nothing, shows no calendar.
class PlaceholderDateFieldUI : public DateFieldUI {
  ORVO_MADE_BY_MAKE(PlaceholderDateFieldUI)
  ~PlaceholderDateFieldUI() override;
  void show_calendar() override {}
  void hide_calendar() override {}
};

}  // namespace orvo
