/*
 * Implements a date entry control that keeps no date or locale of its own: both live in an
 * embedded calendar control and its data model, which the field observes. Text becomes a date by
 * splitting it at separators, assigning the three parts by the format spec and building the date
 * from them; formatting uses the same part order. Procedures stored in options can replace either
 * direction. Changes to options, locale, prompt or model all end in react_to_state_change, which
 * does nothing until init has finished.
 */
#include "gui-toolkit/controls/logical-controls/date-field.h"
#include "platform/core/ClassRegistry.h"

#include <cstdio>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/data-access/DataException.h"
#include "package-frame/Names.h"

namespace orvo {

// ---- the format spec ------------------------------------------------------------------------------------

namespace {
// Indexed by the enum's numeric value in both directions, so the order here must match
// DateFieldFormatSpec.
constexpr const char* spec_names[] = {"mdy", "dmy", "ymd", "iso", "local"};

bool is_format_procedure(const Any& v) {
  return is_procedure_of(v, {Type::of_class<DateTime>(), Type::of_class<DateField>()}, {Type::string_type()});
}
bool is_parse_procedure(const Any& v) {
  return is_procedure_of(v, {Type::string_type(), Type::bool_type(), Type::of_class<DateField>()},
                         {Type::of_class<ValueArray>()});
}
}  // namespace

// Accepts a name or its number: "iso" and 3 give the same spec. An unknown name and a number
// outside 0 to 4 both reach the error at the end, while a value of another kind raises a cast
// error.
DateFieldFormatSpec date_field_format_spec_from_any(const Any& v) {
  if (auto s = v.get_if<String>()) {
    for (int i = 0; i < 5; ++i)
      if (*s == String(spec_names[i])) return static_cast<DateFieldFormatSpec>(i);
  } else if (v.holds<std::int32_t>()) {
    int i = v.as_int();
    if (i >= 0 && i < 5) return static_cast<DateFieldFormatSpec>(i);
  } else {
    throw_cast_error(v, Type::string_type());
  }
  error("Unknown DateFieldFormatSpec '%1!s!'", v);
}

String date_field_format_spec_name(DateFieldFormatSpec s) { return spec_names[static_cast<int>(s)]; }

// ---- options --------------------------------------------------------------------------------------------

namespace logical_controls {
Ref<CharClass> default_date_separators() {
  // Built on first call, so the option declaration below can use it during static initialization
  // whatever the order of other files.
  static const Ref<CharClass> c =
      make<CharClass>(String(u"/-,\u5E74\u6708\u65E5"))->union_with(*CharClass::white_space());
  return c;
}
}  // namespace logical_controls

const OptionKey& DateField::date_format_spec_option = declare_option<DateField>(
    "date-format-spec", OptionScope::local, Type::any_type(), "local", &DateField::on_state_option,
    &DateField::check_date_format_spec);
// Null, the default, selects the built-in formatting in get_formatted_data; parse-spec works the
// same way for get_parsed_value.
const OptionKey& DateField::format_spec_option = declare_option<DateField>(
    "format-spec", OptionScope::local, Type::any_type(), Any(), &DateField::on_state_option,
    &DateField::check_format_spec);
const OptionKey& DateField::parse_spec_option = declare_option<DateField>(
    "parse-spec", OptionScope::local, Type::any_type(), Any(), &DateField::on_state_option,
    &DateField::check_parse_spec);
const OptionKey& DateField::separators_option = declare_option<DateField>(
    "separators", OptionScope::local, Type::of_class<CharClass>(), Any(logical_controls::default_date_separators()),
    &DateField::on_state_option);
const OptionKey& DateField::show_spin_buttons_option = declare_option<DateField>(
    "show-spin-buttons?", OptionScope::local, Type::bool_type(), false, &DateField::on_state_option);
// This option is not declared here; the handler only makes a change of it refresh the field like
// the field's own options.
const OptionKey& DateField::takes_focus_handler_ =
    add_option_handler<DateField>("takes-focus?", OptionScope::local, &DateField::on_state_option);

ORVO_NAME(DateField::date_format_spec_option, "[local-option DateField.date-format-spec]");
ORVO_NAME(DateField::format_spec_option, "[local-option DateField.format-spec]");
ORVO_NAME(DateField::parse_spec_option, "[local-option DateField.parse-spec]");
ORVO_NAME(DateField::separators_option, "[local-option DateField.separators]");
ORVO_NAME(DateField::show_spin_buttons_option, "[local-option DateField.show-spin-buttons?]");
ORVO_NAME(DateField::takes_focus_handler_, "[{proc} inside DateField]");

// Null must pass, since it is the default and means that no procedure is set.
void DateField::check_format_spec(const Any& v) {
  if (!v.is_null() && !is_format_procedure(v)) invalid_option_value("format-spec", v);
}

void DateField::check_parse_spec(const Any& v) {
  if (!v.is_null() && !is_parse_procedure(v)) invalid_option_value("parse-spec", v);
}

// The option holds the string or number as it was given, so it is decoded on each call.
DateFieldFormatSpec DateField::date_format_spec() const {
  return date_field_format_spec_from_any(get_option(date_format_spec_option));
}

namespace logical_controls {
void install_date_field_defaults() {
  const_cast<OptionKey&>(DateField::separators_option).set_process_default(Any(default_date_separators()));
}
}  // namespace logical_controls

// ---- construction, value and events ---------------------------------------------------------------------

void DateField::init(Args& args) {
  pending_value_ = false;
  // The field's own keywords are taken out of args here, before the frame's init receives the
  // rest.
  Any calendar = args.take_or("calendar-control", Any());
  calendar_ = calendar.is_null() ? make<CalendarControl>(kw("takes-focus?", false))
                                 : calendar.as_ref<CalendarControl>();
  set_option(opt::avoid_page_break, true);
  Ref<DateTime> min = args.take_or("min-value", Any()).as_ref<DateTime>();
  Ref<DateTime> max = args.take_or("max-value", Any()).as_ref<DateTime>();
  Ref<DateTime> value = args.take_or("value", Any()).as_ref<DateTime>();
  Any prompt = args.take_or("prompt", Any());
  Any locale = args.take_or("locale", Any());
  // The locale is stored in the calendar, so calendar_ must already be set.
  if (!locale.is_null()) set_locale(locale.as_ref<Locale>());

  DateTimeValueControlFrame::init(args);

  data_model_ = calendar_->data_model();
  // With both limits given they go in as one range, so no intermediate state pairs a new limit
  // with an old one.
  if (min && max) data_model_->set_range(min, max);
  else if (min) data_model_->set_min_value(min);
  else if (max) data_model_->set_max_value(max);
  // A field made without a value starts empty, even with a calendar that has one.
  if (value) set_value(value);
  else calendar_->unset_value();
  set_prompt(prompt.is_null() ? std::nullopt : std::optional<String>(prompt.as_string()));
  // Observation starts after the limits and value are in place, and initialized_ is set after
  // that. The single refresh below then covers everything the guarded calls above left out.
  observe(*data_model_);
  initialized_ = true;
  react_to_state_change();
}

namespace {
// Two nulls count as the same value; a null and a date differ, so clearing a filled field is a
// change.
bool same_value(const Ref<DateTime>& a, const Ref<DateTime>& b) {
  if (!a || !b) return !a && !b;
  return a->equals(*b);
}
}  // namespace

// Commits a value. The comparison uses the value read back after set_value, so ValueChanged is
// queued only if the stored date really differs, and before ValueFinished. ValueFinished is queued
// even for an unchanged date. Clearing pending_value_ keeps a later focus loss from queuing
// another one.
void DateField::set_value_with_events(const Ref<DateTime>& v) {
  Ref<DateTime> old = value();
  set_value(v);
  if (initialized_ && !same_value(old, value())) queue_event<ValueChanged>();
  pending_value_ = false;
  if (initialized_) queue_event<ValueFinished>();
}

void DateField::replace_value(const Ref<DateTime>& v) {
  Ref<DateTime> old = value();
  set_value(v);
  if (!same_value(old, value())) {
    pending_value_ = true;
    queue_event<ValueChanged>();
  }
  queue_event<ValueFinished>();
}

void DateField::on_focus_out(FocusOut& e) {
  // When the whole view loses focus the edit stays pending, and a later focus loss of the field
  // itself finishes it.
  if (pending_value_ && !e.view_lost_focus) {
    queue_event<ValueFinished>();
    pending_value_ = false;
  }
}

void DateField::note_calendar_control_property_changed() {
  // The calendar may have been given another data model. The old one must be released before
  // data_model_ is overwritten, and handle_observer_message recognizes the sender by this pointer,
  // so it has to follow the observed model.
  if (calendar_->data_model() != data_model_) {
    stop_observing(*data_model_);
    data_model_ = calendar_->data_model();
    observe(*data_model_);
  }
  react_to_state_change();
}

void DateField::set_locale(Ref<Locale> locale) {
  const Ref<Locale>& old = calendar_->locale();
  // Setting the same or an equal locale, or null over null, returns early and causes no refresh.
  if (locale == old || (locale && old && locale->equals(*old))) return;
  calendar_->set_locale(std::move(locale));
  react_to_state_change();
}

void DateField::set_prompt(std::optional<String> prompt) {
  prompt_ = std::move(prompt);
  react_to_state_change();
}

void DateField::handle_observer_message(Observable& sender, const Any& message) {
  if (!initialized_) return;
  // Messages from the data model stop here: date messages refresh the field, others are dropped.
  // Any other sender is left to the frame.
  if (&sender == static_cast<Observable*>(data_model_.get())) {
    if (message.isa<DateDataModelMessage>()) react_to_state_change();
    return;
  }
  DateTimeValueControlFrame::handle_observer_message(sender, message);
}

// init calls setters that end here while the field is half built; the flag holds those refreshes
// back.
void DateField::react_to_state_change() {
  if (initialized_) DateTimeValueControlFrame::react_to_state_change();
}

// Without a date field UI object the cast gives null and the frame's choice applies.
Graphic* DateField::focus_object() {
  if (auto* ui = dynamic_cast<DateFieldUI*>(ui_object())) return ui->focus_object();
  return DateTimeValueControlFrame::focus_object();
}

Ref<Graphic> DateField::create_default_ui_object() {
  return create_default_ui_object_for<DateField, PlaceholderDateFieldUI>();
}

// ---- text -----------------------------------------------------------------------------------------------

String DateField::local_language() const {
  const Ref<Locale>& l = locale();
  return l ? l->language() : Locale::working()->language();
}

// Shared by formatting and default_parse, so the field reads parts in the order it writes them.
// iso differs from ymd only in its output and its stricter digit counts. For local the language
// decides: "en" gives month first, "ja" and "zh" year first, and others, such as "de", day first.
DateField::Order DateField::part_order() const {
  switch (date_format_spec()) {
    case DateFieldFormatSpec::mdy: return Order::mdy;
    case DateFieldFormatSpec::dmy: return Order::dmy;
    case DateFieldFormatSpec::ymd:
    case DateFieldFormatSpec::iso: return Order::ymd;
    case DateFieldFormatSpec::local: break;
  }
  const String lang = local_language();
  if (lang == String("en")) return Order::mdy;
  if (lang == String("ja") || lang == String("zh")) return Order::ymd;
  return Order::dmy;
}

String DateField::get_formatted_data(const DateTime& date) const {
  Any fs = get_option(format_spec_option);
  // The procedure takes non-const objects, hence the casts in a const method.
  if (is_format_procedure(fs))
    return fs.as_procedure()->call({Any(Ref<DateTime>(const_cast<DateTime*>(&date))), Any(const_cast<DateField*>(this))})
        .as_string();
  const DateTimeInfo i = date.info();
  const DateFieldFormatSpec spec = date_format_spec();
  if (spec == DateFieldFormatSpec::iso) return i.iso_date();
  char y[16];
  // Only the year is padded: 5 March 987 in mdy order becomes 3/5/0987. Four digits also satisfy
  // the year length check in get_date_from_parts.
  std::snprintf(y, sizeof y, "%04d", i.year);
  const String Y(y), M = String::from_int(i.month), D = String::from_int(i.day), slash("/");
  if (spec == DateFieldFormatSpec::local) {
    const String lang = local_language();
    if (lang == String("ja") || lang == String("zh"))
      return Y + String(u"\u5E74") + M + String(u"\u6708") + D + String(u"\u65E5");
  }
  switch (part_order()) {
    case Order::mdy: return M + slash + D + slash + Y;
    case Order::dmy: return D + slash + M + slash + Y;
    case Order::ymd: return Y + slash + M + slash + D;
  }
  unreachable();
}

// Must not return: get_date_from_parts ends in a catch block that calls this and has no return
// value after it.
void DateField::fail_parse() { raise<ValidationException>("Failed to parse."); }

ParsedDate DateField::get_parsed_value(const String& text, bool require_four_digit_year) const {
  Any ps = get_option(parse_spec_option);
  if (!is_parse_procedure(ps)) return default_parse(text, require_four_digit_year);
  Any r = ps.as_procedure()->call({Any(text), Any(require_four_digit_year), Any(const_cast<DateField*>(this))});
  const std::vector<Any>& v = values_of(r);
  // A parse procedure answers exactly seven values: the date, then start and end of the day, month
  // and year, in that order whatever their order in the text. A null date is rejected too, so a
  // procedure has to report bad text by raising.
  if (v.size() != 7) throw_cast_error(r, Type::of_class<ValueArray>());
  Ref<DateTime> d = v[0].as_ref<DateTime>();
  if (!d) throw_cast_error(v[0], Type::of_class<DateTime>());
  return {d, v[1].as_int(), v[2].as_int(), v[3].as_int(), v[4].as_int(), v[5].as_int(), v[6].as_int()};
}

// Splits text into exactly three parts, or answers three empty strings when there are fewer or
// more. Runs of separators count as one, and leading or trailing ones are ignored.
std::array<String, 3> DateField::get_parts(const String& text) const {
  Ref<CharClass> separators = get_option(separators_option).as_ref<CharClass>();
  std::array<String, 3> parts;
  std::size_t count = 0, start = 0;
  const std::u16string_view t = text.view();
  // The extra step at i == t.size() acts as a final separator and closes the last part. In
  // "3/5/2024" the year runs from 4 and is stored when i reaches 8.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && !separators->contains(t[i])) continue;
    if (i > start) {
      if (count == 3) return {};
      parts[count++] = String(t.substr(start, i - start));
    }
    start = i + 1;
  }
  return count == 3 ? parts : std::array<String, 3>{};
}

ParsedDate DateField::default_parse(const String& text, bool require_four_digit_year) const {
  const auto [p0, p1, p2] = get_parts(text);
  if (p0.empty() || p1.empty() || p2.empty()) fail_parse();
  // Finds where each part stands. Each search starts past the previous part and at least one
  // separator, so equal parts are not confused: in "3/3/2024" the second search starts at 2 and
  // finds the day there, not the month at 0.
  const int s0 = static_cast<int>(text.find_string(p0, 0));
  const int s1 = s0 < 0 ? -1 : static_cast<int>(text.find_string(p1, s0 + static_cast<int>(p0.size()) + 1));
  const int s2 = s1 < 0 ? -1 : static_cast<int>(text.find_string(p2, s1 + static_cast<int>(p1.size()) + 1));
  if (s2 < 0) fail_parse();
  struct Part { const String* text; int start; };
  const Part a{&p0, s0}, b{&p1, s1}, c{&p2, s2};
  Part day, month, year;
  switch (part_order()) {
    case Order::mdy: month = a; day = b; year = c; break;
    case Order::dmy: day = a; month = b; year = c; break;
    case Order::ymd: year = a; month = b; day = c; break;
  }
  Ref<DateTime> date = get_date_from_parts(*day.text, *month.text, *year.text, require_four_digit_year);
  // Ends are exclusive: "5/3/2024" in dmy order gives day 0 to 1, month 2 to 3 and year 4 to 8.
  auto end = [](const Part& p) { return p.start + static_cast<int>(p.text->size()); };
  return {date, day.start, end(day), month.start, end(month), year.start, end(year)};
}

Ref<DateTime> DateField::get_date_from_parts(const String& day, const String& month, const String& year,
                                             bool require_four_digit_year) const {
  if (require_four_digit_year && year.size() != 4) fail_parse();
  // iso insists on full widths, so "2024-03-05" passes and "2024-3-5" fails. The separator itself
  // is not checked.
  if (date_format_spec() == DateFieldFormatSpec::iso && (day.size() != 2 || month.size() != 2 || year.size() != 4))
    fail_parse();
  // A month name becomes its number; text matching no name is passed on unchanged, so "3" stays
  // "3".
  const int m = get_month(month);
  const String month_text = m != -1 ? String::from_int(m) : month;
  const String slash("/");
  try {
    // The parts are always joined as month/day/year, whatever order the user typed. DateTime's own
    // errors for impossible input are turned into the same ValidationException as other parse
    // failures.
    return DateTime::date(month_text + slash + day + slash + year);
  } catch (const Exception&) {
    fail_parse();
  }
}

// Tries the full names before the short ones. The result is the position in the list plus one, or
// -1 when nothing matches.
int DateField::get_month(const String& text) const {
  for (const auto* names : {&calendar_->month_names(), &calendar_->short_month_names()})
    for (std::size_t i = 0; i < names->size(); ++i)
      if (text.equal((*names)[i], true)) return static_cast<int>(i) + 1;
  return -1;
}

// ---- automation -----------------------------------------------------------------------------------------

Any DateField::test_run(const String& action, const std::vector<Any>& args) {
  if (action != String("Set")) return Visual::test_run(action, args);
  become_active();
  ORVO_ASSERT(args.size() == 1, "args.size == 1");
  const String text = args[0].as_string();
  // Empty text clears the field. Text that cannot be parsed raises before the value is touched or
  // an event queued.
  set_value_with_events(text.empty() ? nullptr : get_parsed_value(text).date);
  return Any();
}

// The value is reported as formatted text, in the form the field's current options produce, or as
// null when the field is empty.
Any DateField::get_test_property(const String& name) const {
  if (name != String("value")) return DateTimeValueControlFrame::get_test_property(name);
  return has_value() ? Any(get_formatted_data(*value())) : Any();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(DateField);

}  // namespace orvo
