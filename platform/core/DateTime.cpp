#include "platform/core/DateTime.h"

#include <cstdio>

#include "platform/core/Args.h"
#include "platform/core/Clock.h"
#include "platform/core/String.h"

namespace orvo {

namespace {
// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
constexpr std::int64_t micros_per_day = 86400LL * 1000000;
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

Ref<DateTime> DateTime::now() { return make<DateTime>(Clock::current().wall_micros()); }

Ref<DateTime> DateTime::from_civil(const CivilTime& c) {
  std::int64_t days = days_from_civil(c.year, c.month, c.day);
  std::int64_t micros = days * micros_per_day +
                        ((c.hour * 60LL + c.minute) * 60 + c.second) * 1000000 + c.microsecond;
  return make<DateTime>(micros);
}

CivilTime DateTime::civil() const {
  std::int64_t days = floor_div(micros_, micros_per_day);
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
  return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

bool DateTime::equals(const Object& other) const {
  auto* o = dynamic_cast<const DateTime*>(&other);
  return o && o->micros_ == micros_;
}

String DateTime::class_name() const { return "DateTime"; }

String DateTime::object_describe() const {
  CivilTime c = civil();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return String(buf);
}

}  // namespace orvo
