/*
 * Keeps a calendar's value in a DateDataModel and, beside it, the month and year on display, which
 * are clamped into the model's range whenever they are set. The control observes its model: a
 * model message moves the display to the value, or back into range if there is none, and then
 * reports a state change. Holiday and procedure options pass through checkers that reject
 * ill-typed values. While init runs, initialized_ is still false and mutes state reactions, value
 * events and observer messages, so model and display are set up before it turns true. The
 * navigation methods only compute a target date and change nothing.
 */
#include "gui-toolkit/controls/logical-controls/calendar-control.h"
#include "platform/core/ClassRegistry.h"

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "platform/gui-base/Background.h"
#include "platform/graphics/Gradient.h"
#include "package-frame/Names.h"

namespace orvo {

// ---- options ----------------------------------------------------------------------------------------------

namespace {
// A parameter or result declared as t accepts t itself, its nullable form and any.
bool type_fits(const Type& declared, const Type& wanted) {
  if (declared == wanted || declared == Type::any_type()) return true;
  // The nullable form is accepted only where a class is wanted, so a nullable int does not pass
  // for an int parameter.
  return wanted.kind() == TypeKind::object && declared.kind() == TypeKind::nullable &&
         declared.class_info() && *declared.class_info() == *wanted.class_info();
}
}  // namespace

// Compares only the declared signature and never calls the procedure. The parameter count must
// match exactly and every parameter must fit, while `results` lists alternatives of which one fit
// is enough; an empty list therefore accepts nothing.
bool is_procedure_of(const Any& v, const std::vector<Type>& params, const std::vector<Type>& results) {
  auto p = v.get_if<Ref<Procedure>>();
  if (!p || (*p)->params().size() != params.size()) return false;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (!type_fits((*p)->params()[i], params[i])) return false;
  for (const Type& r : results)
    if (type_fits((*p)->result(), r)) return true;
  return false;
}

// The first handler runs on a change and the second function vets a value. The declared type is
// any, so the checker is what enforces the real type, with null meaning that the option is unset.
const OptionKey& CalendarControl::holidays_option = declare_option<CalendarControl>(
    "holidays", OptionScope::local, Type::any_type(), Any(), &CalendarControl::on_holidays_option,
    &CalendarControl::check_holidays);
const OptionKey& CalendarControl::day_proc_option = declare_option<CalendarControl>(
    "day-proc", OptionScope::local, Type::any_type(), Any(), &CalendarControl::on_state_option,
    &CalendarControl::check_day_proc);
const OptionKey& CalendarControl::weekday_proc_option = declare_option<CalendarControl>(
    "weekday-proc", OptionScope::local, Type::any_type(), Any(), &CalendarControl::on_state_option,
    &CalendarControl::check_weekday_proc);
const OptionKey& CalendarControl::weeknumber_proc_option = declare_option<CalendarControl>(
    "weeknumber-proc", OptionScope::local, Type::any_type(), Any(), &CalendarControl::on_state_option,
    &CalendarControl::check_weeknumber_proc);
const OptionKey& CalendarControl::navigation_changes_value_option = declare_option<CalendarControl>(
    "navigation-changes-value?", OptionScope::local, Type::bool_type(), false,
    &CalendarControl::on_navigation_changes_value);
const OptionKey& CalendarControl::show_adjacent_dates_option = declare_option<CalendarControl>(
    "show-adjacent-dates?", OptionScope::local, Type::bool_type(), false, &CalendarControl::on_state_option);
const OptionKey& CalendarControl::show_date_controls_option = declare_option<CalendarControl>(
    "show-date-controls?", OptionScope::local, Type::bool_type(), true, &CalendarControl::on_state_option);
const OptionKey& CalendarControl::show_week_of_year_option = declare_option<CalendarControl>(
    "show-week-of-year?", OptionScope::local, Type::bool_type(), false, &CalendarControl::on_state_option);
// Listens to an option that is declared elsewhere, so that a change of focusability is also
// treated as a state change of the calendar.
const OptionKey& CalendarControl::takes_focus_handler_ =
    add_option_handler<CalendarControl>("takes-focus?", OptionScope::local, &CalendarControl::on_state_option);

// The colours are nonlocal, so they can be set on a surrounding graphic. They start as null with
// no handler or checker; install_calendar_control_defaults supplies the real defaults later.
#define ORVO_CALENDAR_COLOR(member, name) \
  const OptionKey& CalendarControl::member =  \
      declare_option<CalendarControl>(name, OptionScope::nonlocal, Type::any_type(), Any())
ORVO_CALENDAR_COLOR(header_background_option, "calendar-control-header-background");
ORVO_CALENDAR_COLOR(header_color_option, "calendar-control-header-color");
ORVO_CALENDAR_COLOR(today_background_option, "calendar-control-today-background");
ORVO_CALENDAR_COLOR(today_color_option, "calendar-control-today-color");
ORVO_CALENDAR_COLOR(holiday_background_option, "calendar-control-holiday-background");
ORVO_CALENDAR_COLOR(holiday_color_option, "calendar-control-holiday-color");
ORVO_CALENDAR_COLOR(selected_day_color_option, "calendar-control-selected-day-color");
#undef ORVO_CALENDAR_COLOR

// These strings repeat each option's scope and name by hand, so renaming an option or changing its
// scope means editing both places.
ORVO_NAME(CalendarControl::holidays_option, "[local-option CalendarControl.holidays]");
ORVO_NAME(CalendarControl::day_proc_option, "[local-option CalendarControl.day-proc]");
ORVO_NAME(CalendarControl::weekday_proc_option, "[local-option CalendarControl.weekday-proc]");
ORVO_NAME(CalendarControl::weeknumber_proc_option, "[local-option CalendarControl.weeknumber-proc]");
ORVO_NAME(CalendarControl::navigation_changes_value_option, "[local-option CalendarControl.navigation-changes-value?]");
ORVO_NAME(CalendarControl::show_adjacent_dates_option, "[local-option CalendarControl.show-adjacent-dates?]");
ORVO_NAME(CalendarControl::show_date_controls_option, "[local-option CalendarControl.show-date-controls?]");
ORVO_NAME(CalendarControl::show_week_of_year_option, "[local-option CalendarControl.show-week-of-year?]");
ORVO_NAME(CalendarControl::takes_focus_handler_, "[{proc} inside CalendarControl]");
ORVO_NAME(CalendarControl::header_background_option, "[nonlocal-option CalendarControl.calendar-control-header-background]");
ORVO_NAME(CalendarControl::header_color_option, "[nonlocal-option CalendarControl.calendar-control-header-color]");
ORVO_NAME(CalendarControl::today_background_option, "[nonlocal-option CalendarControl.calendar-control-today-background]");
ORVO_NAME(CalendarControl::today_color_option, "[nonlocal-option CalendarControl.calendar-control-today-color]");
ORVO_NAME(CalendarControl::holiday_background_option, "[nonlocal-option CalendarControl.calendar-control-holiday-background]");
ORVO_NAME(CalendarControl::holiday_color_option, "[nonlocal-option CalendarControl.calendar-control-holiday-color]");
ORVO_NAME(CalendarControl::selected_day_color_option, "[nonlocal-option CalendarControl.calendar-control-selected-day-color]");

// Null is allowed and means no holidays. Elements are checked here one by one, which is what lets
// holidays() convert them without a test of its own.
void CalendarControl::check_holidays(const Any& v) {
  if (v.is_null()) return;
  if (!v.isa<ValueArray>()) throw_cast_error(v, Type::of_class<ValueArray>());
  for (const Any& d : values_of(v))
    if (!d.isa<DateTime>()) throw_cast_error(d, Type::of_class<DateTime>());
}

// A day procedure takes the control and a date and returns a ValueArray. One declared to take any
// and return any passes too, so the actual result can still be of another type.
void CalendarControl::check_day_proc(const Any& v) {
  if (!v.is_null() && !is_procedure_of(v, {Type::of_class<CalendarControl>(), Type::of_class<DateTime>()},
                                       {Type::of_class<ValueArray>()}))
    throw_cast_error(v, Type::procedure_type());
}

void CalendarControl::check_weekday_proc(const Any& v) {
  if (!v.is_null() && !is_procedure_of(v, {Type::of_class<CalendarControl>(), Type::int_type()},
                                       {Type::of_class<Graphic>()}))
    throw_cast_error(v, Type::procedure_type());
}

// Unlike the weekday procedure, this one takes two ints after the control, so a procedure written
// for one option is refused by the other.
void CalendarControl::check_weeknumber_proc(const Any& v) {
  if (!v.is_null() &&
      !is_procedure_of(v, {Type::of_class<CalendarControl>(), Type::int_type(), Type::int_type()},
                       {Type::of_class<Graphic>()}))
    throw_cast_error(v, Type::procedure_type());
}

void CalendarControl::on_navigation_changes_value(const Any& v) {
  // Switching the option on brings the display to the month of the current value. The model is
  // tested first because the option can be set before init has created one.
  if (v.as_bool() && data_model_ && has_value()) {
    const DateTimeInfo i = value()->info();
    set_display_month_year(i.month, i.year);
  } else {
    react_to_state_change();
  }
}

// Builds a new vector on each call, so changing the result does not alter the option. An unset
// option gives an empty vector.
std::vector<Ref<DateTime>> CalendarControl::holidays() const {
  std::vector<Ref<DateTime>> out;
  Any v = get_option(holidays_option);
  if (!v.is_null())
    for (const Any& d : values_of(v)) out.push_back(d.as_ref<DateTime>());
  return out;
}

// Does nothing while there is no UI object or when it is not a CalendarControlUI.
void CalendarControl::note_holidays_changed() {
  if (auto* ui = dynamic_cast<CalendarControlUI*>(ui_object())) ui->note_holidays_changed();
}

// ---- construction and model -------------------------------------------------------------------------------

void CalendarControl::init(Args& args) {
  start_weekday_ = 7;
  Any locale = args.take_or("locale", Any());
  locale_ = locale.is_null() ? Locale::working() : locale.as_ref<Locale>();
  set_option(opt::avoid_page_break, true);

  Any model = args.take_or("data-model", Any());
  Ref<DateTime> min = args.take_or("min-value", Any()).as_ref<DateTime>();
  Ref<DateTime> max = args.take_or("max-value", Any()).as_ref<DateTime>();
  Ref<DateTime> value = args.take_or("value", Any()).as_ref<DateTime>();
  Any start_weekday = args.take_or("start-weekday", 7);
  Ref<DateDataModel> m;
  if (!model.is_null()) {
    m = model.as_ref<DateDataModel>();
    // With both limits given they go to the model in one call, not as two separate changes. A
    // limit that is not given leaves the supplied model's own limit alone.
    if (min && max) m->set_range(min, max);
    else if (min) m->set_min_value(min);
    else if (max) m->set_max_value(max);
    // The value follows the limits, so the model receives it with its final range in place.
    // Without a value argument the supplied model keeps the one it has.
    if (value) m->set_value(value);
  } else {
    // Without a model the range defaults to the years 1 to 9999, and a missing value is passed on
    // as null.
    m = create_data_model(min ? min : DateTime::date(1, 1, 1), max ? max : DateTime::date(9999, 12, 31), value);
  }
  data_model_ = m;
  observe(*data_model_);
  set_start_weekday(start_weekday.as_int());
  display_from_model();

  // The base takes the arguments left over, after the calendar's own keywords have been removed
  // and with a model already available to value().
  DateTimeValueControlFrame::init(args);
  // From here on reactions are live. The single call below stands for all those suppressed during
  // the set-up.
  initialized_ = true;
  react_to_state_change();
}

Ref<DateDataModel> CalendarControl::create_data_model(const Ref<DateTime>& min, const Ref<DateTime>& max,
                                                      const Ref<DateTime>& value) {
  return make<DateDataModel>(min, max, value);
}

// Null is refused, because the other methods use data_model_ without testing it. Setting the same
// model again does nothing, which also keeps the month the user has navigated to.
void CalendarControl::set_data_model(Ref<DateDataModel> m) {
  if (!m) throw_cast_error(Any(), Type::of_class<DateDataModel>());
  if (m == data_model_) return;
  // The old model must be released before the pointer is overwritten, or its messages would go on
  // arriving at this control.
  stop_observing(*data_model_);
  data_model_ = std::move(m);
  observe(*data_model_);
  display_from_model();
  react_to_state_change();
}

// Used when a model is first attached. With no value it starts from DateTime::date() clamped into
// the range, whereas follow_model leaves the shown month alone where it can.
void CalendarControl::display_from_model() {
  Ref<DateTime> shown = has_value() ? value() : adjusted_date(DateTime::date());
  const DateTimeInfo i = shown->info();
  set_display_month_year(i.month, i.year);
}

// Reacts to a change inside the same model. Without a value the display moves only if the new
// range excludes it, so the user's navigation survives other changes.
void CalendarControl::follow_model() {
  if (has_value()) {
    const DateTimeInfo i = value()->info();
    set_display_month_year(i.month, i.year);
    return;
  }
  // Numbers months consecutively so that a plain comparison works across years: December 2023
  // gives 2023 * 12 + 12 = 24288 and January 2024 gives 24289.
  auto month_index = [](const DateTimeInfo& i) { return static_cast<std::int64_t>(i.year) * 12 + i.month; };
  const std::int64_t shown = static_cast<std::int64_t>(display_year_) * 12 + display_month_;
  const DateTimeInfo lo = min_value()->info(), hi = max_value()->info();
  if (shown < month_index(lo)) set_display_month_year(lo.month, lo.year);
  else if (shown > month_index(hi)) set_display_month_year(hi.month, hi.year);
}

void CalendarControl::handle_observer_message(Observable& sender, const Any& message) {
  if (!initialized_) return;
  // The cast makes both sides pointers to the Observable base, so the comparison is by object
  // identity. Other messages from the model are dropped here; only those from other senders reach
  // the base class.
  if (&sender == static_cast<Observable*>(data_model_.get())) {
    if (message.isa<DateDataModelMessage>()) {
      follow_model();
      react_to_state_change();
    }
    return;
  }
  DateTimeValueControlFrame::handle_observer_message(sender, message);
}

// ---- locale, weekday, display -----------------------------------------------------------------------------

void CalendarControl::set_locale(Ref<Locale> locale) {
  // Locales that are equal but distinct objects count as no change, which keeps the cached
  // formatter and avoids a needless state reaction.
  if (locale == locale_ || (locale && locale_ && locale->equals(*locale_))) return;
  locale_ = std::move(locale);
  // The formatter is tied to the old locale, so it is dropped here and rebuilt by formatter() on
  // the next use.
  names_ = nullptr;
  react_to_state_change();
}

// Creates the formatter on first use, falling back to the working locale when locale_ is null. The
// reference is good only until set_locale replaces the formatter, so callers should not keep it.
const DateTimeFormatter& CalendarControl::formatter() const {
  if (!names_) names_ = make<DateTimeFormatter>(locale_ ? locale_ : Locale::working());
  return *names_;
}

void CalendarControl::set_start_weekday(int weekday) {
  if (weekday < 1 || weekday > 7)
    raise<IllegalArgumentException>("The start weekday in a CalendarControl must be between 1 and 7.");
  start_weekday_ = weekday;
  react_to_state_change();
}

void CalendarControl::set_display_month_year(int month, int year) {
  // The shortcut is off during init, so the first call stores a month and year whatever the fields
  // held before.
  if (initialized_ && month == display_month_ && year == display_year_) return;
  // A -1 keeps the current month or year. It is resolved before the range check, which would
  // otherwise reject it.
  if (month == -1) month = display_month_;
  if (year == -1) year = display_year_;
  if (month < 1 || month > 12)
    raise<IllegalArgumentException>(
        "The month to display must be between 1 and 12, 1 representing January and 12 representing December.");
  // Clamps the first day of the month, not the month number. With a minimum of 15 March 2024,
  // asking for March gives 1 March, which is clamped to 15 March and still shows March; asking for
  // February also shows March.
  const DateTimeInfo i = adjusted_date(DateTime::date(year, month, 1))->info();
  display_month_ = i.month;
  display_year_ = i.year;
  react_to_state_change();
}

// Both limits are inclusive, and a date outside them is replaced by the model's own limit object.
Ref<DateTime> CalendarControl::adjusted_date(const Ref<DateTime>& d) const {
  if (d->before(*min_value())) return min_value();
  if (d->after(*max_value())) return max_value();
  return d;
}

// Carries the day of the value, not of anything displayed, into the given month; without a value
// it uses day 1. The month may be 0 or 13, so this relies on DateTime::date carrying into the
// neighbouring year.
Ref<DateTime> CalendarControl::navigation_target(int month, int year) const {
  int day = 1;
  if (has_value()) {
    const int d = value()->info().day;
    // Every month has a day 28, so only later days need the month's length.
    if (d <= 28) {
      day = d;
    } else {
      // Day 0 of the following month is the last day of this one. For a value on the 31st and
      // February 2023, date(2023, 3, 0) is 28 February, so the day becomes 28 instead of spilling
      // into March.
      const int last = DateTime::date(year, month + 1, 0)->info().day;
      day = d < last ? d : last;
    }
  }
  return adjusted_date(DateTime::date(year, month, day));
}

// From December this passes month 13 with the same year, and previous_month passes 0 from January.
// The clamping means that at the edge of the range the result can lie in the month already shown.
Ref<DateTime> CalendarControl::next_month() const { return navigation_target(display_month_ + 1, display_year_); }
Ref<DateTime> CalendarControl::previous_month() const { return navigation_target(display_month_ - 1, display_year_); }
Ref<DateTime> CalendarControl::next_year() const { return navigation_target(display_month_, display_year_ + 1); }
Ref<DateTime> CalendarControl::previous_year() const { return navigation_target(display_month_, display_year_ - 1); }

// ---- events, UI, automation -------------------------------------------------------------------------------

void CalendarControl::set_value_with_events(const Ref<DateTime>& v) {
  // The value is read before and after the call, so the comparison uses what the model really
  // stored and not the argument.
  Ref<DateTime> old = value();
  set_value(v);
  Ref<DateTime> now = value();
  if (!initialized_) return;
  // ValueChanged needs a switch between null and a date, or two dates that the model's own
  // comparison tells apart. ValueFinished follows even when nothing changed, so listeners can tell
  // that the user's choice is complete.
  if (!old != !now || (old && now && data_model_->compare(*now, *old) != 0)) queue_event<ValueChanged>();
  queue_event<ValueFinished>();
}

// Holds reactions back until init is done, which lets setters such as set_start_weekday be called
// during construction.
void CalendarControl::react_to_state_change() {
  if (initialized_) DateTimeValueControlFrame::react_to_state_change();
}

Ref<Graphic> CalendarControl::create_default_ui_object() {
  return create_default_ui_object_for<CalendarControl, PlaceholderCalendarControlUI>();
}

Any CalendarControl::test_run(const String& action, const std::vector<Any>& args) {
  if (action != String("Set")) return Visual::test_run(action, args);
  // Activation comes before the argument check, so it happens even if the assertion then fails.
  become_active();
  ORVO_ASSERT(args.size() == 1, "args.size == 1");
  const String text = args[0].as_string();
  // An empty text clears the value; any other text is parsed as a date. Both take the path with
  // events, as a user's choice would.
  set_value_with_events(text.empty() ? nullptr : DateTime::date(text));
  return Any();
}

// Reports the date in ISO form, or null when there is no value, whatever the control's locale.
Any CalendarControl::get_test_property(const String& name) const {
  if (name != String("value")) return DateTimeValueControlFrame::get_test_property(name);
  return has_value() ? Any(value()->info().iso_date()) : Any();
}

namespace logical_controls {
// Replaces the null defaults of the nonlocal colour options. The background options receive a
// Background and the colour options a bare fill pattern, so code reading them must expect
// different types.
void install_calendar_control_defaults() {
  // The keys are exposed as const references, so constness is cast away here to set the
  // process-wide default.
  auto set = [](const OptionKey& k, Any v) { const_cast<OptionKey&>(k).set_process_default(std::move(v)); };
  auto background = [](const char* color) { return Any(make<Background>(FillPattern::from_string(color))); };
  // The graphics package's named colours: navy for the header and today texts, white for the selected
  // day and the start of the holiday gradient.
  set(CalendarControl::header_background_option, background("#e0e8ff"));
  set(CalendarControl::header_color_option, Any(FillPattern::from_string("navy")));
  set(CalendarControl::today_background_option, background("#e0e8ff"));
  set(CalendarControl::today_color_option, Any(FillPattern::from_string("navy")));
  set(CalendarControl::holiday_background_option,
      Any(make<Background>(make<LinearGradientFillPattern>(RelativePoint{0, 0}, RelativePoint{1, 1},
                                                           Spectrum::from_endpoints(FillPattern::from_string(String("white")), FillPattern::from_string(String("moccasin")))))));
  set(CalendarControl::holiday_color_option, Any(FillPattern::from_string("crimson")));
  set(CalendarControl::selected_day_color_option, Any(FillPattern::from_string("white")));
}
}  // namespace logical_controls

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(CalendarControl);

}  // namespace orvo
