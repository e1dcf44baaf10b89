/*
 * Converts between calendar dates and a count of microseconds since 1970-01-01, which is all a
 * DateTime stores. Dates given as numbers or text become a day number through days_from_civil, and
 * from_days turns that into midnight of the day. In the other direction civil splits the count
 * into a day and a time of day, and info and object_describe build on it. Division by the day
 * length rounds down throughout, so instants before 1970 land on the right day.
 */
#include "platform/core/DateTime.h"

#include <cstdio>

#include "platform/core/Args.h"
#include "platform/core/Clock.h"
#include "platform/core/Message.h"
#include "platform/core/String.h"

namespace orvo {

namespace {
// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it out of the month arithmetic.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March. The fraction yields the days before the month: 0 for
  // March, 155 / 5 = 31 for April.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and the last term moves day 0 from 0000-03-01 to 1970-01-01.
  // For that date the era is 4 and doe is 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out leap days, so the last day of a leap year does not spill into the
  // next: doe 1460 gives 1459 / 365 = 3, where plain division would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
constexpr std::int64_t micros_per_day = 86400LL * 1000000;
// Plain division rounds towards zero; this rounds down, so one microsecond before 1970 is in day
// -1 and not in day 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The days of the supported span, 0000-01-01 ... 10000-12-31.
const std::int64_t first_day = days_from_civil(0, 1, 1);
const std::int64_t last_day = days_from_civil(10000, 12, 31);

Ref<DateTime> from_days(std::int64_t days) { return make<DateTime>(days * micros_per_day); }

// The digits of text[from, to) as a number, or -1 when the stretch is empty, too long or not all digits.
int digits(std::u16string_view text, std::size_t from, std::size_t to, std::size_t max_count) {
  // The limit on length also keeps v from overflowing; callers here allow at most four digits.
  if (to <= from || to - from > max_count) return -1;
  int v = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    v = v * 10 + (text[i] - u'0');
  }
  return v;
}

// A year of one or two digits, placed in the window from 80 years before to 19 years after this year.
int windowed_year(int two_digits) {
  const int this_year = DateTime::now()->civil().year;
  int y = this_year - this_year % 100 + two_digits;
  // If this year is 2026, 45 stays 2045 but 46 would be 2046 and becomes 1946. Late in a century
  // the other branch applies: in 2085, 04 becomes 2104.
  if (y > this_year + 19) y -= 100;
  else if (y < this_year - 80) y += 100;
  return y;
}
}  // namespace

String DateTimeInfo::iso_date() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return String(buf);
}

// month must be 1 to 12, as it indexes the table unchecked.
int DateTime::days_in_month(std::int64_t year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

Ref<DateTime> DateTime::date(const DateTime& dt) { return from_days(floor_div(dt.micros_, micros_per_day)); }

Ref<DateTime> DateTime::date() { return date(*now()); }

Ref<DateTime> DateTime::date(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Bounds that keep the arithmetic exact; anything beyond them is far outside the span anyway.
  constexpr std::int64_t limit = 1'000'000'000;
  auto refuse = [&] {
    error("The date %1!s!-%2!s!-%3!s! is outside the years 0 to 10000.", year, month, day);
  };
  if (year < -limit || year > limit || month < -limit || month > limit || day < -limit || day > limit) refuse();
  // Months beyond 1 to 12 carry into the year: month 14 of 2024 is February 2025, and month 0 is
  // December of the year before. Days carry too, being counted from the first of the month, so 29
  // February 2023 becomes 1 March and day 0 is the last day of the month before.
  const std::int64_t y = year + floor_div(month - 1, 12);
  const std::int64_t m = month - 1 - floor_div(month - 1, 12) * 12 + 1;
  // The carried months can push the year past the limit even when both arguments were within it.
  if (y < -limit || y > limit) refuse();
  const std::int64_t days = days_from_civil(y, static_cast<unsigned>(m), 1) + (day - 1);
  if (days < first_day || days > last_day) refuse();
  return from_days(days);
}

Ref<DateTime> DateTime::date(const String& text) {
  const std::u16string_view t = text.view();
  auto refuse = [&] { error("Cannot read '%1!s!' as a date.", text); };
  int y = -1, m = -1, d = -1;
  // The length is tested first so that t[4] and t[7] exist. Other text must be month/day/year with
  // exactly two slashes.
  if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
    y = digits(t, 0, 4, 4);
    m = digits(t, 5, 7, 2);
    d = digits(t, 8, 10, 2);
  } else {
    const std::size_t a = t.find(u'/');
    const std::size_t b = a == t.npos ? t.npos : t.find(u'/', a + 1);
    if (b == t.npos || t.find(u'/', b + 1) != t.npos) refuse();
    m = digits(t, 0, a, 2);
    d = digits(t, a + 1, b, 2);
    y = digits(t, b + 1, t.size(), 4);
    // The number of digits written decides, not the value: "24" is placed in the window, while
    // "0024" stays the year 24.
    if (y >= 0 && t.size() - (b + 1) <= 2) y = windowed_year(y);
  }
  // A -1 from digits fails here too. The month is checked before days_in_month, which needs it in
  // range.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) refuse();
  return from_days(days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)));
}

DateTimeInfo DateTime::info() const {
  CivilTime c = civil();
  const int w = weekday();
  // weekday counts Sunday as 0; here the week runs from Monday 1 to Sunday 7.
  return {c.year, c.month, c.day, c.hour, c.minute, c.second, c.microsecond, w == 0 ? 7 : w};
}

Ref<DateTime> DateTime::now() { return make<DateTime>(Clock::current().wall_micros()); }

// The fields are summed without a range check, so hour 24 gives midnight of the next day.
Ref<DateTime> DateTime::from_civil(const CivilTime& c) {
  std::int64_t days = days_from_civil(c.year, c.month, c.day);
  std::int64_t micros = days * micros_per_day +
                        ((c.hour * 60LL + c.minute) * 60 + c.second) * 1000000 + c.microsecond;
  return make<DateTime>(micros);
}

CivilTime DateTime::civil() const {
  std::int64_t days = floor_div(micros_, micros_per_day);
  // Rounding down keeps rest from 0 to just under a day, so no time field is negative: -1 gives
  // 1969-12-31 23:59:59.999999.
  std::int64_t rest = micros_ - days * micros_per_day;
  CivilTime c{};
  civil_from_days(days, c.year, c.month, c.day);
  c.microsecond = static_cast<int>(rest % 1000000);
  std::int64_t secs = rest / 1000000;
  c.second = static_cast<int>(secs % 60);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.hour = static_cast<int>(secs / 3600);
  return c;
}

int DateTime::weekday() const {
  std::int64_t days = floor_div(micros_, micros_per_day);
  // days % 7 lies between -6 and 6, and adding 11 makes it positive. Day 0 gives 11 % 7 = 4,
  // Thursday with Sunday as 0; day -1 gives 3.
  return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

bool DateTime::equals(const Object& other) const {
  auto* o = dynamic_cast<const DateTime*>(&other);
  return o && o->micros_ == micros_;
}

String DateTime::class_name() const { return "DateTime"; }

// Microseconds are left out, so two values that are not equal can read the same.
String DateTime::object_describe() const {
  CivilTime c = civil();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return String(buf);
}

}  // namespace orvo
