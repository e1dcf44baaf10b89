// DateField: the logical side of a one-line date entry box with a drop-down calendar. The date lives in a
// CalendarControl the field owns (or is given), and so in that calendar's DateDataModel, which the field
// observes; the field adds the text side: how a date is written (get_formatted_data), how text is read
// back (get_parsed_value), the prompt shown while it is empty, and the edit and commit rule of an entry box.
//
// Events: replace_value (an edit) queues ValueChanged when the value changed, then ValueFinished, and
// leaves the value pending after a change; set_value_with_events (a commit) queues ValueChanged when it
// changed and ValueFinished always, and clears the pending state; losing the focus (not the whole view's)
// while a value is pending queues one more ValueFinished. Programmatic changes queue nothing.
#pragma once

#include <array>
#include <optional>

#include "gui-toolkit/controls/logical-controls/calendar-control.h"
#include "gui-toolkit/controls/logical-controls/date-field-ui.h"

namespace orvo {

enum class DateFieldFormatSpec { mdy, dmy, ymd, iso, local };

// The format of a name ("mdy", "dmy", "ymd", "iso", "local") or of its ordinal; another String or number
// raises Error "Unknown DateFieldFormatSpec '%1!s!'", another type the core's CastException.
DateFieldFormatSpec date_field_format_spec_from_any(const Any& v);
String date_field_format_spec_name(DateFieldFormatSpec s);

// A parsed date and where its parts are in the text (end exclusive).
struct ParsedDate {
  Ref<DateTime> date;
  int day_start, day_end, month_start, month_end, year_start, year_end;
};

class DateField : public DateTimeValueControlFrame, public StandardControl {
  ORVO_MADE_BY_MAKE(DateField)
  // Keywords: ui-object, min-value, max-value, value, prompt, locale, calendar-control (a new calendar
  // without focus); the rest as the frame's.
  void init(Args& args) override;

  static const OptionKey& date_format_spec_option;  // a DateFieldFormatSpec (name or ordinal), "local"
  static const OptionKey& format_spec_option;       // null or (DateTime, DateField) -> String
  static const OptionKey& parse_spec_option;        // null or (String, bool, DateField) -> ValueArray of 7
  static const OptionKey& separators_option;        // a CharClass
  static const OptionKey& show_spin_buttons_option;  // bool, false

  // --- the value (the calendar's, so its model reduces and clamps)
  Ref<DateTime> value() const override { return calendar_->value(); }
  void set_value(const Ref<DateTime>& v) override { calendar_->set_value(v); }
  bool has_value() const override { return calendar_->has_value(); }
  void unset_value() override { set_value(nullptr); }
  const Ref<DateTime>& min_value() const { return calendar_->min_value(); }
  void set_min_value(const Ref<DateTime>& v) { calendar_->set_min_value(v); }
  const Ref<DateTime>& max_value() const { return calendar_->max_value(); }
  void set_max_value(const Ref<DateTime>& v) { calendar_->set_max_value(v); }
  // A commit: ValueChanged when the value changed, then ValueFinished; the value is no longer pending.
  void set_value_with_events(const Ref<DateTime>& v);
  // An edit: ValueChanged and the pending state when the value changed, then ValueFinished.
  void replace_value(const Ref<DateTime>& v);
  bool pending_value() const { return pending_value_; }

  const Ref<CalendarControl>& calendar_control() const { return calendar_; }
  const Ref<DateDataModel>& data_model() const { return data_model_; }
  // The calendar's model was replaced: observe the new one.
  void note_calendar_control_property_changed();

  // The calendar's locale (null stands for the working locale).
  const Ref<Locale>& locale() const { return calendar_->locale(); }
  void set_locale(Ref<Locale> locale);
  const std::optional<String>& prompt() const { return prompt_; }
  void set_prompt(std::optional<String> prompt);

  DateFieldFormatSpec date_format_spec() const;

  // --- text
  // The date as text: the format-spec procedure's, else by date-format-spec.
  String get_formatted_data(const DateTime& date) const;
  // The parse-spec procedure's result, else default_parse. Text that cannot be read raises
  // ValidationException "Failed to parse."; the value is never touched.
  ParsedDate get_parsed_value(const String& text, bool require_four_digit_year = false) const;
  // The three pieces of text between separators, or three empty strings when there are not exactly three.
  std::array<String, 3> get_parts(const String& text) const;
  ParsedDate default_parse(const String& text, bool require_four_digit_year) const;
  Ref<DateTime> get_date_from_parts(const String& day, const String& month, const String& year,
                                    bool require_four_digit_year) const;
  // 1...12 for a month name or short name of the calendar's locale (ignoring case), else -1.
  int get_month(const String& text) const;

  // --- frame protocol
  Graphic* focus_object() override;
  void on_focus_out(FocusOut& e) override;
  void react_to_state_change() override;
  void handle_observer_message(Observable& sender, const Any& message) override;
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "DateField"); }
  String test_type_name() const override { return test_type_names::calendar; }
  // "Set" (one String: "" unsets, else the parsed date, with events); others go to the base.
  Any test_run(const String& action, const std::vector<Any>& args) override;
  // "value": the formatted value, or null.
  Any get_test_property(const String& name) const override;

  bool initialized() const { return initialized_; }

private:
  // The order of (day, month, year) in the text for the current spec and locale.
  enum class Order { mdy, dmy, ymd };
  Order part_order() const;
  // The language whose rule "local" follows.
  String local_language() const;
  [[noreturn]] static void fail_parse();

  static const OptionKey& takes_focus_handler_;
  void on_state_option(const Any&) { react_to_state_change(); }
  void check_date_format_spec(const Any& v) { date_field_format_spec_from_any(v); }
  void check_format_spec(const Any& v);
  void check_parse_spec(const Any& v);

  std::optional<String> prompt_;
  Ref<DateDataModel> data_model_;
  Ref<CalendarControl> calendar_;
  bool initialized_ = false;
  bool pending_value_ = false;
};

namespace logical_controls {
// The process-wide default of `separators` (the package initializer).
void install_date_field_defaults();
// / - , and the CJK signs for year, month and day, with the white-space class.
Ref<CharClass> default_date_separators();
}  // namespace logical_controls

}  // namespace orvo
