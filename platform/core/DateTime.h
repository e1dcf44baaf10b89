// DateTime: an instant with microsecond precision, read from the thread's clock by now().
//
// Calendar days. A calendar day is taken in UTC, whatever the machine's time zone: the day of an instant is
// its UTC year, month and day, and the date factories answer that day at 00:00:00 UTC. So two instants of
// one day reduce to equal DateTimes, consecutive days are exactly 86 400 s apart, and no daylight-saving
// change of a local zone moves a date. The calendar is the proleptic Gregorian one.
#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

struct CivilTime {
  int year, month, day, hour, minute, second, microsecond;
};

// The information record of a DateTime (UTC fields). day_of_week: 1 = Monday ... 7 = Sunday.
struct DateTimeInfo {
  int year, month, day, hour, minute, second, microsecond, day_of_week;
  // "YYYY-MM-DD" (a year outside 0...9999 keeps its digits and sign).
  String iso_date() const;
};

class DateTime : public Object {
public:
  explicit DateTime(std::int64_t micros_since_epoch = 0) : micros_(micros_since_epoch) {}
  static Ref<DateTime> now();
  static Ref<DateTime> from_civil(const CivilTime& c);  // UTC

  // --- the date factories (see the header comment for what a day is)
  // The calendar day of dt.
  static Ref<DateTime> date(const DateTime& dt);
  // Today: the calendar day of the thread's clock.
  static Ref<DateTime> date();
  // The day (year, month, day) with carry: a month outside 1...12 moves into the neighbouring years
  // (month 0 is December of the year before, 13 January of the year after), and a day outside the month
  // moves into the neighbouring months (day 0 is the last day of the month before). The carried day must lie
  // in the years 0...10000; anything else raises Error "The date %1!s!-%2!s!-%3!s! is outside the years 0
  // to 10000.".
  static Ref<DateTime> date(std::int64_t year, std::int64_t month, std::int64_t day);
  // Reads "M/D/Y" (month and day of one or two digits, a year of one to four digits) or the ISO form
  // "YYYY-MM-DD". A year of one or two digits is taken in the window from 80 years before to 19 years
  // after the current year of the thread's clock; three or four digits are the year as written. The day
  // must exist and the year lie in 1...9999. Anything else raises Error "Cannot read '%1!s!' as a date.".
  static Ref<DateTime> date(const String& text);

  std::int64_t micros() const { return micros_; }
  CivilTime civil() const;  // UTC
  DateTimeInfo info() const;
  // Seconds from other to this.
  double seconds_since(const DateTime& other) const { return (micros_ - other.micros_) / 1e6; }
  int weekday() const;  // 0 = Sunday

  // The ordering of instants: -1 earlier, 0 the same instant, 1 later.
  int compare(const DateTime& other) const { return micros_ < other.micros_ ? -1 : micros_ > other.micros_; }
  bool before(const DateTime& other) const { return micros_ < other.micros_; }
  bool after(const DateTime& other) const { return micros_ > other.micros_; }

  bool equals(const Object& other) const override;
  std::size_t hash() const override { return std::hash<std::int64_t>{}(micros_); }
  String class_name() const override;
  String object_describe() const override;  // ISO form, "2026-01-01T00:00:00Z"

  // The number of days in month (1...12) of year.
  static int days_in_month(std::int64_t year, int month);

private:
  std::int64_t micros_;
};

}  // namespace orvo
