// CalendarControl: the logical side of a month calendar. Its value is the optional day of a DateDataModel
// (shared, observed), which also fixes the allowed range. Beside the value it keeps the displayed month and
// year (always inside the range), the locale that names months and weekdays, the weekday that starts a week
// (1 = Monday ... 7 = Sunday, the default), and the options its UI object reads.
//
// The display follows the model: whenever the model changes, a calendar with a value shows the value's
// month, and one without a value is moved back into the range when its month left it. The navigation
// getters compute a day and change nothing. Programmatic changes queue nothing; set_value_with_events
// queues ValueChanged when the calendar day changed, then ValueFinished, once the control is initialized.
#pragma once

#include <vector>

#include "gui-toolkit/controls/logical-controls/DateDataModel.h"
#include "gui-toolkit/controls/logical-controls/calendar-control-ui.h"

namespace orvo {

// Whether v holds a procedure of the declared type: as many parameters, each declared as the wanted type,
// its nullable form or any, and a result declared as one of results (or its nullable form, or any).
bool is_procedure_of(const Any& v, const std::vector<Type>& params, const std::vector<Type>& results);

class CalendarControl : public DateTimeValueControlFrame, public StandardControl {
  ORVO_MADE_BY_MAKE(CalendarControl)
  // Keywords: locale (a Locale; default the working locale), data-model (a DateDataModel, else a new one),
  // min-value, max-value, value (DateTimes or null), start-weekday (7), ui-object; the rest as the frame's.
  void init(Args& args) override;

  // --- options the UI reads (local)
  static const OptionKey& holidays_option;                   // null or a ValueArray of DateTimes
  static const OptionKey& day_proc_option;                   // (CalendarControl, DateTime) -> any
  static const OptionKey& weekday_proc_option;               // (CalendarControl, int) -> graphic or null
  static const OptionKey& weeknumber_proc_option;            // (CalendarControl, int, int) -> graphic or null
  static const OptionKey& navigation_changes_value_option;   // bool, false
  static const OptionKey& show_adjacent_dates_option;        // bool, false
  static const OptionKey& show_date_controls_option;         // bool, true
  static const OptionKey& show_week_of_year_option;          // bool, false
  // --- colours and backgrounds of the drawn calendar (nonlocal; defaults installed with the package)
  static const OptionKey& header_background_option;          // calendar-control-header-background
  static const OptionKey& header_color_option;               // calendar-control-header-color
  static const OptionKey& today_background_option;           // calendar-control-today-background
  static const OptionKey& today_color_option;                // calendar-control-today-color
  static const OptionKey& holiday_background_option;         // calendar-control-holiday-background
  static const OptionKey& holiday_color_option;              // calendar-control-holiday-color
  static const OptionKey& selected_day_color_option;         // calendar-control-selected-day-color

  // --- the value (the model's)
  Ref<DateTime> value() const override { return data_model_->value(); }
  void set_value(const Ref<DateTime>& v) override { data_model_->set_value(v); }
  bool has_value() const override { return data_model_->has_value(); }
  void unset_value() override { set_value(nullptr); }
  const Ref<DateTime>& min_value() const { return data_model_->min_value(); }
  void set_min_value(const Ref<DateTime>& v) { data_model_->set_min_value(v); }
  const Ref<DateTime>& max_value() const { return data_model_->max_value(); }
  void set_max_value(const Ref<DateTime>& v) { data_model_->set_max_value(v); }
  // The day the user chose: ValueChanged when the calendar day changed, then ValueFinished.
  void set_value_with_events(const Ref<DateTime>& v);

  // --- the model
  const Ref<DateDataModel>& data_model() const { return data_model_; }
  // Observes m instead of the current model, and shows it as at construction. m may not be null.
  void set_data_model(Ref<DateDataModel> m);
  virtual Ref<DateDataModel> create_data_model(const Ref<DateTime>& min, const Ref<DateTime>& max,
                                               const Ref<DateTime>& value);

  // --- locale and names (null stands for the working locale)
  const Ref<Locale>& locale() const { return locale_; }
  void set_locale(Ref<Locale> locale);
  const std::vector<String>& month_names() const { return formatter().month_names(); }
  const std::vector<String>& short_month_names() const { return formatter().short_month_names(); }
  const std::vector<String>& weekday_names() const { return formatter().weekday_names(); }
  const std::vector<String>& short_weekday_names() const { return formatter().short_weekday_names(); }

  // 1 = Monday ... 7 = Sunday; anything else raises IllegalArgumentException.
  int start_weekday() const { return start_weekday_; }
  void set_start_weekday(int weekday);

  // --- the display
  int display_month() const { return display_month_; }
  int display_year() const { return display_year_; }
  // -1 keeps the displayed month or year. A month outside 1...12 raises IllegalArgumentException; the first
  // day of the asked month is moved into the range, and its month is shown.
  void set_display_month_year(int month = -1, int year = -1);
  // The day the navigation would go to (moved into the range); nothing changes.
  Ref<DateTime> next_month() const;
  Ref<DateTime> previous_month() const;
  Ref<DateTime> next_year() const;
  Ref<DateTime> previous_year() const;
  // min-value for a date before it, max-value for one after it, else the date itself.
  Ref<DateTime> adjusted_date(const Ref<DateTime>& d) const;

  // The holidays option's dates.
  std::vector<Ref<DateTime>> holidays() const;
  void note_holidays_changed();

  // --- frame protocol
  void react_to_state_change() override;
  void handle_observer_message(Observable& sender, const Any& message) override;
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "CalendarControl"); }
  String test_type_name() const override { return test_type_names::calendar; }
  // "Set" (one String: "" unsets, else DateTime::date of the text, with events); others go to the base.
  Any test_run(const String& action, const std::vector<Any>& args) override;
  // "value": the ISO date of the value, or null.
  Any get_test_property(const String& name) const override;

  bool initialized() const { return initialized_; }

private:
  const DateTimeFormatter& formatter() const;
  // Shows the model as construction does: the value's month, else today's moved into the range.
  void display_from_model();
  void follow_model();
  Ref<DateTime> navigation_target(int month, int year) const;

  static const OptionKey& takes_focus_handler_;  // takes-focus?, redeclared: a change redraws
  void on_state_option(const Any&) { react_to_state_change(); }
  void on_holidays_option(const Any&) { note_holidays_changed(); }
  void on_navigation_changes_value(const Any& v);
  void check_holidays(const Any& v);
  void check_day_proc(const Any& v);
  void check_weekday_proc(const Any& v);
  void check_weeknumber_proc(const Any& v);

  Ref<Locale> locale_;
  int display_month_ = 0;
  int display_year_ = 0;
  Ref<DateDataModel> data_model_;
  int start_weekday_ = 7;
  mutable Ref<DateTimeFormatter> names_;  // the locale's names, made on first use
  bool initialized_ = false;
};

namespace logical_controls {
// The process-wide defaults of the calendar's colours and backgrounds (the package initializer).
void install_calendar_control_defaults();
}  // namespace logical_controls

}  // namespace orvo
