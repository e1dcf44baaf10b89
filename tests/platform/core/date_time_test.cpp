/*
 * Checks calendar dates, the locale data used to show them, and character classes. Dates are built
 * from an instant, from year, month and day numbers, from text or from the clock, and most results
 * are compared as ISO text. Days are UTC days throughout, whatever zone the machine is in. Where
 * the current date matters, a harness supplies a virtual clock that starts on 2026-01-01.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/core/CharClass.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

std::string iso(const Ref<DateTime>& d) { return d->info().iso_date().to_utf8(); }

// The length of a day in the unit of micros(): 86,400,000,000.
constexpr std::int64_t day_micros = 86400LL * 1000000;

TEST(DateFactory, ReducesAnInstantToItsDayAtMidnight) {
  // The 7 microseconds make sure that the part below a second is dropped too.
  auto noon = DateTime::from_civil({2026, 1, 12, 15, 30, 0, 7});
  auto morning = DateTime::from_civil({2026, 1, 12, 8, 0, 0, 0});
  auto day = DateTime::date(*noon);
  EXPECT_TRUE(day->equals(*DateTime::date(*morning)));
  EXPECT_TRUE(day->equals(*DateTime::date(*day)));  // idempotent
  const DateTimeInfo i = day->info();
  EXPECT_EQ(std::tie(i.year, i.month, i.day, i.hour, i.minute, i.second, i.microsecond),
            std::make_tuple(2026, 1, 12, 0, 0, 0, 0));
  EXPECT_EQ(i.day_of_week, 1);  // a Monday
  // Before the epoch too: the day is the floor, not the truncation.
  EXPECT_EQ(iso(DateTime::date(*DateTime::from_civil({1969, 12, 31, 23, 59, 59, 0}))), "1969-12-31");
}

TEST(DateFactory, CarriesMonthsAndDaysAcrossYearsOneTo9999AndBeyondByOne) {
  struct Case { std::int64_t y, m, d; const char* want; };
  // Months are carried into the year first, then the day is counted from the start of that month.
  // For {9999, 14, 0}, month 14 is February 10000, and day 0 is the day before its first,
  // 10000-01-31. Month 0 is the previous December, so month -11 is January of the previous year.
  // 1900 has no leap day and 2000 has one.
  for (const Case& c : std::initializer_list<Case>{
           {2026, 13, 1, "2027-01-01"}, {2026, 0, 1, "2025-12-01"}, {2026, -11, 1, "2025-01-01"},
           {2026, 25, 1, "2028-01-01"}, {2026, 3, 0, "2026-02-28"}, {2024, 3, 0, "2024-02-29"},
           {2026, 1, 32, "2026-02-01"}, {2026, 1, 0, "2025-12-31"}, {1900, 3, 0, "1900-02-28"},
           {2000, 3, 0, "2000-02-29"}, {1, 1, 1, "0001-01-01"}, {9999, 12, 31, "9999-12-31"},
           {1, 0, 1, "0000-12-01"}, {9999, 13, 1, "10000-01-01"}, {9999, 14, 0, "10000-01-31"},
           {1582, 10, 5, "1582-10-05"}}) {  // proleptic: no Julian gap
    EXPECT_EQ(iso(DateTime::date(c.y, c.m, c.d)), c.want) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_EQ(DateTime::date(1, 1, 1)->micros(), DateTime::date(1, 1, 2)->micros() - day_micros);
  using Ymd = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  // The limit holds for the carried date, not for the year passed in: {0, 0, 31} lands in the year
  // before 0 and {10000, 13, 1} in 10001. The INT64 extremes must end in the same error and not
  // overflow on the way.
  for (auto [y, m, d] : {Ymd{-1, 12, 31}, Ymd{0, 0, 31}, Ymd{10001, 1, 1}, Ymd{10000, 13, 1},
                         Ymd{INT64_MAX, 1, 1}, Ymd{1, INT64_MIN, 1}, Ymd{1, 1, INT64_MAX}}) {
    // The message quotes the numbers as they were passed, before any carrying.
    EXPECT_EQ(test::raised_message<Error>([&] { DateTime::date(y, m, d); }),
              "The date " + std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) +
                  " is outside the years 0 to 10000.");
  }
}

TEST(DateFactory, ReadsMonthDayYearAndIsoText) {
  test::Harness h;  // the virtual clock: 2026
  struct Case { const char* text; const char* want; };
  // A year of one or two digits is placed near the clock's year: with 2026, 45 becomes 2045 and 46
  // becomes 1946, a window from 80 years back to 19 ahead. Three or four digits are taken
  // literally, so "026" is the year 26.
  for (const Case& c : std::initializer_list<Case>{
           {"12/25/2026", "2026-12-25"}, {"3/7/2026", "2026-03-07"}, {"03/07/2026", "2026-03-07"},
           {"2/29/2024", "2024-02-29"}, {"1/1/1", "2001-01-01"}, {"1/1/0001", "0001-01-01"},
           {"12/31/9999", "9999-12-31"}, {"1/2/26", "2026-01-02"}, {"1/2/45", "2045-01-02"},
           {"1/2/46", "1946-01-02"}, {"1/2/99", "1999-01-02"}, {"1/1/0", "2000-01-01"}, {"1/2/026", "0026-01-02"},
           {"2026-03-07", "2026-03-07"}, {"0001-01-01", "0001-01-01"}}) {
    EXPECT_EQ(iso(DateTime::date(String(c.text))), c.want) << c.text;
  }
  // Text is stricter than numbers. Nothing is carried, so 2/29/2026 is an error and not March 1;
  // spaces and signs are refused, and the ISO form needs its two-digit month. Year 0 is refused
  // here when written 0000, although the numeric form accepts it.
  for (const char* bad : {"", "1/2", "1/2/3/4", "2/29/2026", "2/30/2024", "13/1/2026", "0/1/2026", "1/0/2026",
                          "1/1/0000", "1/1/10000", "1//2026", "a/1/2026", " 1/1/2026", "1/1/2026 ",
                          "+1/1/2026", "-1/1/2026", "2026-3-07", "2026-13-01", "0000-01-01", "2026-02-30",
                          "2026/03/07", "123/1/2026", "1/123/2026", "\xEF\xBC\x91/1/2026"}) {
    EXPECT_EQ(test::raised_message<Error>([&] { DateTime::date(String(bad)); }),
              std::string("Cannot read '") + bad + "' as a date.")
        << bad;
  }
}

TEST(DateFactory, TodayIsTheClocksDay) {
  test::Harness h;
  EXPECT_EQ(iso(DateTime::date()), "2026-01-01");
  // 31 days lead to February 1, and the further 23.5 hours stay within that day.
  h.advance(86400 * 31 + 3600 * 23.5);
  EXPECT_EQ(iso(DateTime::date()), "2026-02-01");
}

// The machine's zone for one test, restored after it.
class ZoneOverride {
public:
  explicit ZoneOverride(const char* zone) {
    // Copied into a string, because the text getenv points to may change once setenv runs.
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; setting the variable alone may leave the old zone in use.
    tzset();
  }
  ~ZoneOverride() {
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

private:
  // Empty when TZ was not set.
  std::optional<std::string> old_;
};

TEST(DateFactory, CalendarDaysAreUtcDaysAcrossADaylightSavingChange) {
  // New York moves from EST to EDT at 2026-03-08 07:00 UTC (02:00 local). Days stay UTC days: each
  // is 24 hours long and starts at 00:00 UTC, and instants either side of the change that share a UTC day
  // share a date.
  ZoneOverride zone("America/New_York");
  // 01:59 local time; the instant below is 03:01 local time, two minutes later.
  auto before = DateTime::from_civil({2026, 3, 8, 6, 59, 0, 0});
  auto after = DateTime::from_civil({2026, 3, 8, 7, 1, 0, 0});
  EXPECT_TRUE(DateTime::date(*before)->equals(*DateTime::date(*after)));
  EXPECT_EQ(iso(DateTime::date(*before)), "2026-03-08");
  // The range crosses the change on the 8th. Counted in local time, that day would be 23 hours
  // long.
  for (int d = 1; d <= 10; ++d) {
    auto day = DateTime::date(2026, 3, d), next = DateTime::date(2026, 3, d + 1);
    EXPECT_EQ(next->micros() - day->micros(), day_micros);
    EXPECT_EQ(day->info().hour, 0);
  }
  // The autumn change (2026-11-01 06:00 UTC) likewise.
  EXPECT_EQ(DateTime::date(2026, 11, 2)->micros() - DateTime::date(2026, 11, 1)->micros(), day_micros);
  test::Harness h;
  h.advance(86400 * 66 + 3600 * 6.5);  // 2026-03-08 06:30 UTC, 01:30 in New York
  EXPECT_EQ(iso(DateTime::date()), "2026-03-08");
}

TEST(DateTime, OrderingAndIsoText) {
  auto a = DateTime::date(2026, 1, 1), b = DateTime::date(2026, 1, 2);
  // The result is exactly -1, 0 or 1, not merely negative or positive.
  EXPECT_EQ(a->compare(*b), -1);
  EXPECT_EQ(b->compare(*a), 1);
  EXPECT_EQ(a->compare(*DateTime::date(2026, 1, 1)), 0);
  EXPECT_TRUE(a->before(*b));
  EXPECT_TRUE(b->after(*a));
  EXPECT_FALSE(a->after(*a));
  EXPECT_EQ(iso(DateTime::date(33, 4, 5)), "0033-04-05");
}

TEST(Locale, NamesComeFromIcuForSeveralLocales) {
  struct Case { const char* locale; const char* language; const char16_t* january; const char16_t* short_may;
                const char16_t* monday; const char16_t* sunday; const char16_t* short_monday; };
  // The lists start at January and Monday in each of these locales, including en_US, where
  // calendars usually begin the week on Sunday. Both "_" and "-" work as separators in a locale's
  // name.
  for (const Case& c : std::initializer_list<Case>{
           {"en_US", "en", u"January", u"May", u"Monday", u"Sunday", u"Mon"},
           {"fr-FR", "fr", u"janvier", u"mai", u"lundi", u"dimanche", u"lun."},
           {"de", "de", u"Januar", u"Mai", u"Montag", u"Sonntag", u"Mo."},
           {"ja_JP", "ja", u"1月", u"5月", u"月曜日", u"日曜日", u"月"}}) {
    auto f = make<DateTimeFormatter>(make<Locale>(String(c.locale)));
    EXPECT_EQ(f->locale()->language(), String(c.language));
    // The sizes are asserted first because the fixed indexes below would otherwise read past the
    // end.
    ASSERT_EQ(f->month_names().size(), 12u);
    ASSERT_EQ(f->short_month_names().size(), 12u);
    ASSERT_EQ(f->weekday_names().size(), 7u);
    ASSERT_EQ(f->short_weekday_names().size(), 7u);
    EXPECT_EQ(f->month_names()[0], String(c.january)) << c.locale;
    EXPECT_EQ(f->short_month_names()[4], String(c.short_may)) << c.locale;
    EXPECT_EQ(f->weekday_names()[0], String(c.monday)) << c.locale;
    EXPECT_EQ(f->weekday_names()[6], String(c.sunday)) << c.locale;
    EXPECT_EQ(f->short_weekday_names()[0], String(c.short_monday)) << c.locale;
  }
}

TEST(Locale, EqualityWorkingLocaleAndRefusal) {
  EXPECT_TRUE(make<Locale>(String("en-US"))->equals(*make<Locale>(String("en_US"))));
  EXPECT_FALSE(make<Locale>(String("en_US"))->equals(*make<Locale>(String("en_GB"))));
  // The working locale is shared state, so it is saved here and put back before the test ends;
  // otherwise later tests would run in French.
  Ref<Locale> before = Locale::working();
  ASSERT_TRUE(before);
  Locale::set_working(make<Locale>(String("fr")));
  EXPECT_EQ(Locale::working()->language(), String("fr"));
  Locale::set_working(before);
  EXPECT_EQ(test::raised_message<Error>([] { make<Locale>(String("en-US-!!")); }), "Unknown locale 'en-US-!!'");
}

TEST(CharClass, MembersUnionAndWhiteSpace) {
  auto c = make<CharClass>(String(u"/-,"));
  EXPECT_TRUE(c->contains(u'/'));
  EXPECT_FALSE(c->contains(u' '));
  auto u = c->union_with(*CharClass::white_space());
  // White space goes beyond ASCII: the no-break space and the wide ideographic space belong to it.
  for (char16_t w : {u' ', u'\t', u'\n', u'\u00A0', u'\u3000', u'-'}) EXPECT_TRUE(u->contains(w)) << int(w);
  EXPECT_FALSE(u->contains(u'a'));
  // Equality is by members. The doubled slash and the different order make no difference.
  EXPECT_TRUE(u->equals(*make<CharClass>(String(u",-//"))->union_with(*CharClass::white_space())));
  EXPECT_FALSE(u->equals(*c));
}

}  // namespace
}  // namespace orvo
