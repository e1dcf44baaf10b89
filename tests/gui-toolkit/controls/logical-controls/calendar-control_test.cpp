/*
 * Exercises CalendarControl under a virtual clock: the month it displays, the range limits, locale
 * names, navigation, queued events, automation and option checks. Value and bounds live in a
 * DateDataModel that several controls may share, while each control keeps its own displayed month
 * and year and moves them when the model sends a message. Dates are compared as ISO text, which
 * drops the time of day, so a test that cares about the hour reads it separately. Queued events
 * pile up until the harness runs idle, so the event tests drain them between steps or expect the
 * whole backlog.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/calendar-control.h"
#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "platform/data-access/DataException.h"
#include "platform/graphics/Gradient.h"
#include "platform/gui-base/Background.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

// The hour matters only where a test needs two different times on one day, or a time that must
// survive a call.
Ref<DateTime> day(int y, int m, int d, int hour = 0) { return DateTime::from_civil({y, m, d, hour, 0, 0, 0}); }
// A null reference turns into the text "null", so a missing date can be compared and printed like
// any other.
std::string iso(const Ref<DateTime>& d) { return d ? d->info().iso_date().to_utf8() : "null"; }
// The month is not padded: January 2026 gives "2026-1", unlike the two-digit months from iso.
std::string shown(const CalendarControl& c) {
  return std::to_string(c.display_year()) + "-" + std::to_string(c.display_month());
}

// A calendar UI that counts what the control tells it.
struct CountingCalendarUI : CalendarControlUI {
  // Two counters, because a change of holidays is expected through its own call while a new
  // drawing procedure arrives as a general state change.
  int holiday_notes = 0, redraws = 0;
  void note_holidays_changed() override { ++holiday_notes; }
  void react_to_state_change() override { ++redraws; }
};

// GoogleTest builds a new fixture for each test, so every test gets its own harness.
struct CalendarTest : ::testing::Test {
  test::GuiHarness h;  // the virtual clock: 2026-01-01
  Strings pending(const EventTarget& t) { return test::pending_classes(&t); }
};

TEST_F(CalendarTest, DefaultsShowTheCurrentMonthOverTheWholeRange) {
  auto c = make<CalendarControl>();
  EXPECT_EQ(iso(c->min_value()), "0001-01-01");
  EXPECT_EQ(iso(c->max_value()), "9999-12-31");
  EXPECT_FALSE(c->has_value());
  EXPECT_EQ(c->start_weekday(), 7);
  // With no value to follow, the display takes its month from the clock's today.
  EXPECT_EQ(shown(*c), "2026-1");
  EXPECT_TRUE(c->get_bool(opt::avoid_page_break));
  EXPECT_TRUE(c->get_bool(CalendarControl::show_date_controls_option));
  EXPECT_TRUE(dynamic_cast<PlaceholderCalendarControlUI*>(c->ui_object()));
  EXPECT_EQ(c->style_element(), String("CalendarControl"));
  EXPECT_EQ(c->test_type_name(), String("OrvoCalendar"));
  EXPECT_TRUE(c->locale()->equals(*Locale::working()));
  EXPECT_TRUE(c->initialized());
  EXPECT_TRUE(pending(*c).empty());

  // From 1 January, 181 days reach 1 July and nine more reach 10 July. Today is then later than
  // the maximum, so the new control opens on the maximum's month, May, instead of July.
  h.advance(86400.0 * 190);  // 2026-07-10: after the range below
  auto ranged = make<CalendarControl>(kw("min-value", day(2026, 3, 10)), kw("max-value", day(2026, 5, 20)));
  EXPECT_EQ(shown(*ranged), "2026-5");
}

TEST_F(CalendarTest, AGivenModelTakesTheOtherArguments) {
  auto m = make<DateDataModel>(day(2026, 1, 1), day(2026, 12, 31), day(2026, 6, 1));
  // The extra arguments are written into the model that was passed in: the maximum and value are
  // replaced, and the minimum, which is not given, keeps the model's 1 January.
  auto c = make<CalendarControl>(kw("data-model", m), kw("max-value", day(2026, 8, 31)), kw("value", day(2026, 7, 4)));
  EXPECT_EQ(c->data_model(), m);
  EXPECT_EQ(iso(m->min_value()) + " " + iso(m->max_value()) + " " + iso(m->value()), "2026-01-01 2026-08-31 2026-07-04");
  EXPECT_EQ(shown(*c), "2026-7");
  // Only the first 25 characters are compared, so the rest of the message may vary without
  // breaking the test.
  EXPECT_EQ(test::raised_message<ValidationException>([&] {
              make<CalendarControl>(kw("min-value", day(2026, 2, 1)), kw("max-value", day(2026, 1, 1)));
            }).substr(0, 25),
            "The minimum value of the ");
}

TEST_F(CalendarTest, TheDisplayFollowsTheValueAndEveryControlSharingTheModel) {
  auto m = make<DateDataModel>(day(1, 1, 1), day(9999, 12, 31), nullptr);
  auto a = make<CalendarControl>(kw("data-model", m));
  auto b = make<CalendarControl>(kw("data-model", m));
  // Setting through one control writes to the shared model, and that is how b, which was never
  // called, also moves to September 2030.
  a->set_value(day(2030, 9, 15, 17));
  EXPECT_EQ(shown(*a), "2030-9");
  EXPECT_EQ(shown(*b), "2030-9");  // from the model's message
  EXPECT_EQ(iso(b->value()), "2030-09-15");
  m->set_value(day(1999, 12, 31));
  EXPECT_EQ(shown(*a) + " " + shown(*b), "1999-12 1999-12");
  EXPECT_TRUE(pending(*a).empty());  // programmatic changes queue nothing

  // Without a value, a display left outside the range comes back to the nearest bound's month.
  m->unset_value();
  // Clearing the value does not move the display, which stays on the last value's month while that
  // month is in range.
  EXPECT_EQ(shown(*a), "1999-12");
  // December 1999 now lies before the minimum, so both controls move forward to April 2001.
  m->set_min_value(day(2001, 4, 9));
  EXPECT_EQ(shown(*a) + " " + shown(*b), "2001-4 2001-4");
  // June 2003 is set on a alone and is still in range; the new maximum then pulls it back to
  // February 2002.
  a->set_display_month_year(6, 2003);
  m->set_max_value(day(2002, 2, 2));
  EXPECT_EQ(shown(*a), "2002-2");

  // A new model: the old one is no longer heard.
  auto other = make<DateDataModel>(day(1, 1, 1), day(9999, 12, 31), day(1500, 5, 5));
  a->set_data_model(other);
  EXPECT_EQ(shown(*a), "1500-5");
  m->set_value(day(2001, 9, 9));
  EXPECT_EQ(shown(*a), "1500-5");
  // The remaining observer is b: switching models must detach a from the old one, or this count
  // would be 2.
  EXPECT_EQ(m->observer_count(), 1u);
}

TEST_F(CalendarTest, SetDisplayMonthYearChecksTheMonthAndStaysInTheRange) {
  auto c = make<CalendarControl>(kw("min-value", day(2026, 3, 10)), kw("max-value", day(2027, 5, 20)),
                                 kw("value", day(2026, 8, 1)));
  // A month of -1 keeps the month on display, here August from the value.
  c->set_display_month_year(-1, 2027);
  EXPECT_EQ(shown(*c), "2027-5");  // August 2027 is after the range: the max's month
  // The month kept is the one now shown, May after the clamp, not the August that was asked for
  // before it.
  c->set_display_month_year(-1, 2026);
  EXPECT_EQ(shown(*c), "2026-5");  // only the year given: the month stays
  c->set_display_month_year(2, 2027);
  EXPECT_EQ(shown(*c), "2027-2");
  // January 2020 is before the range, so the display lands on the minimum's month, March 2026.
  c->set_display_month_year(1, 2020);
  EXPECT_EQ(shown(*c), "2026-3");
  // 0 and 13 are the nearest misses on either side, and -2 shows that -1 is the only negative
  // number with a meaning.
  for (int bad : {0, 13, -2}) {
    EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { c->set_display_month_year(bad, 2026); }),
              "The month to display must be between 1 and 12, 1 representing January and 12 representing December.");
  }
  // A refused month leaves the display where the last good call put it.
  EXPECT_EQ(shown(*c), "2026-3");
  EXPECT_EQ(iso(c->value()), "2026-08-01");  // the display never touches the value
}

TEST_F(CalendarTest, StartWeekdayIsOneToSeven) {
  auto c = make<CalendarControl>(kw("start-weekday", 1));
  EXPECT_EQ(c->start_weekday(), 1);
  c->set_start_weekday(7);
  for (int bad : {0, 8, -1}) {
    EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { c->set_start_weekday(bad); }),
              "The start weekday in a CalendarControl must be between 1 and 7.");
  }
  // The refused calls left the earlier 7 in place. The constructor argument goes through the same
  // check, as the next expectation shows.
  EXPECT_EQ(c->start_weekday(), 7);
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([] { make<CalendarControl>(kw("start-weekday", 0)); }),
            "The start weekday in a CalendarControl must be between 1 and 7.");
}

TEST_F(CalendarTest, NamesFollowTheLocale) {
  auto c = make<CalendarControl>(kw("locale", make<Locale>(String("en_US"))));
  // The name lists are indexed from zero, so December is 11. Weekday lists begin with Monday:
  // Sunday is at index 6, and the French list has lundi at 0.
  EXPECT_EQ(c->month_names()[11], String("December"));
  EXPECT_EQ(c->short_weekday_names()[6], String("Sun"));
  c->set_locale(make<Locale>(String("fr_FR")));
  EXPECT_EQ(c->month_names()[1], String(u"février"));
  EXPECT_EQ(c->weekday_names()[0], String("lundi"));
  c->set_locale(make<Locale>(String("ja")));
  EXPECT_EQ(c->month_names()[11], String(u"12月"));
  EXPECT_EQ(c->short_weekday_names()[6], String(u"日"));
  // Taken after the switch to Japanese, so only the next call can change it. That call passes a
  // separate Locale object, which means locales are compared by content and not by identity.
  const auto redraws = c->state_refresh_count();
  c->set_locale(make<Locale>(String("ja")));  // equal: nothing happens
  EXPECT_EQ(c->state_refresh_count(), redraws);
}

TEST_F(CalendarTest, NavigationComputesADayInTheRangeAndChangesNothing) {
  // A null value makes navigation start from the first day of the displayed month; otherwise it
  // starts from the value's own day.
  struct Case { Ref<DateTime> value; int month, year; const char *next, *previous, *next_year, *previous_year; };
  // The day is kept where the target month has it and cut to the month's last day where it does
  // not: 31 January goes to 28 February, and 29 February 2024 goes to 28 February 2025. A result
  // outside the range becomes the nearest bound, so from 31 January of year 1 the previous month
  // gives 1 January, not a 31st.
  const std::vector<Case> cases = {
      {day(2026, 1, 31), 1, 2026, "2026-02-28", "2025-12-31", "2027-01-31", "2025-01-31"},
      {day(2026, 1, 15), 1, 2026, "2026-02-15", "2025-12-15", "2027-01-15", "2025-01-15"},
      {day(2024, 2, 29), 2, 2024, "2024-03-29", "2024-01-29", "2025-02-28", "2023-02-28"},
      {day(2026, 3, 30), 3, 2026, "2026-04-30", "2026-02-28", "2027-03-30", "2025-03-30"},
      {nullptr, 6, 2026, "2026-07-01", "2026-05-01", "2027-06-01", "2025-06-01"},
      // The ends of the calendar: month 0 of year 1 and month 13 of year 9999 come back into the range.
      {day(1, 1, 31), 1, 1, "0001-02-28", "0001-01-01", "0002-01-31", "0001-01-01"},
      {nullptr, 1, 1, "0001-02-01", "0001-01-01", "0002-01-01", "0001-01-01"},
      {day(9999, 12, 31), 12, 9999, "9999-12-31", "9999-11-30", "9999-12-31", "9998-12-31"},
      {nullptr, 12, 9999, "9999-12-31", "9999-11-01", "9999-12-31", "9998-12-01"},
  };
  for (const Case& k : cases) {
    auto c = make<CalendarControl>(kw("value", k.value));
    // Needed for the null rows, which would otherwise show the clock's month.
    c->set_display_month_year(k.month, k.year);
    int messages = 0;
    // A local struct cannot use the function's local variables directly, hence the pointer to the
    // count.
    struct Counter : Observer {
      int* n;
      void handle_observer_message(Observable&, const Any&) override { ++*n; }
    } counter;
    counter.n = &messages;
    // Observing starts after the display is set up, so only messages from the four navigation
    // calls are counted.
    counter.observe(*c->data_model());
    const std::string label = iso(k.value) + " shown " + shown(*c);
    EXPECT_EQ(iso(c->next_month()), k.next) << label;
    EXPECT_EQ(iso(c->previous_month()), k.previous) << label;
    EXPECT_EQ(iso(c->next_year()), k.next_year) << label;
    EXPECT_EQ(iso(c->previous_year()), k.previous_year) << label;
    EXPECT_EQ(shown(*c), std::to_string(k.year) + "-" + std::to_string(k.month)) << label;
    EXPECT_EQ(iso(c->value()), iso(k.value)) << label;
    EXPECT_EQ(messages, 0) << label;
  }
  // A narrow range: navigation never leaves it.
  auto c = make<CalendarControl>(kw("min-value", day(2026, 3, 10)), kw("max-value", day(2026, 3, 20)),
                                 kw("value", day(2026, 3, 15)));
  // 15 April would be too late and 15 March 2025 too early, so the results are the bounds
  // themselves, 20 and 10 March.
  EXPECT_EQ(iso(c->next_month()), "2026-03-20");
  EXPECT_EQ(iso(c->previous_year()), "2026-03-10");
  EXPECT_EQ(iso(c->adjusted_date(day(2026, 3, 12, 5))), "2026-03-12");
  EXPECT_EQ(c->adjusted_date(day(2026, 3, 12, 5))->info().hour, 5);  // inside: the date itself
}

TEST_F(CalendarTest, SetValueWithEventsQueuesValueChangedOnlyForANewDay) {
  auto c = make<CalendarControl>(kw("value", day(2026, 1, 12, 9)));
  // From 9:00 to 18:00 on the same day is not a new day, so the edit is reported as finished but
  // not as changed.
  c->set_value_with_events(day(2026, 1, 12, 18));
  EXPECT_EQ(pending(*c), (Strings{"ValueFinished"}));
  h.run_until_idle();
  c->set_value_with_events(day(2026, 1, 13));
  EXPECT_EQ(pending(*c), (Strings{"ValueChanged", "ValueFinished"}));
  h.run_until_idle();
  // The first null clears a value and queues both events; the second finds nothing to clear and
  // queues only ValueFinished, which makes three in all.
  c->set_value_with_events(nullptr);
  c->set_value_with_events(nullptr);
  EXPECT_EQ(pending(*c), (Strings{"ValueChanged", "ValueFinished", "ValueFinished"}));
  h.run_until_idle();
  c->set_value(day(2026, 5, 5));
  c->unset_value();
  EXPECT_TRUE(pending(*c).empty());
}

TEST_F(CalendarTest, AutomationSetsAndReadsIsoDates) {
  auto c = make<CalendarControl>();
  c->test_run("Set", {Any("2026-03-07")});
  EXPECT_EQ(iso(c->value()), "2026-03-07");
  EXPECT_EQ(c->get_test_property("value"), Any("2026-03-07"));
  c->test_run("Set", {Any("12/25/2026")});
  EXPECT_EQ(c->get_test_property("value"), Any("2026-12-25"));
  // Nothing has been drained since the control was made, so both Set calls show here in order.
  // Automation therefore takes the path that queues events, unlike plain set_value.
  EXPECT_EQ(pending(*c), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
  c->test_run("Set", {Any("")});
  EXPECT_TRUE(c->get_test_property("value").is_null());
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { c->test_run("Set", {}); }), "args.size == 1");
  EXPECT_EQ(test::raised_message<Error>([&] { c->test_run("Set", {Any("soon")}); }), "Cannot read 'soon' as a date.");
  // The text that could not be read raised before any value was stored.
  EXPECT_FALSE(c->has_value());
}

TEST_F(CalendarTest, OptionsAreCheckedBeforeTheyAreStored) {
  auto ui = make<CountingCalendarUI>();
  auto c = make<CalendarControl>(kw("ui-object", ui));
  // December comes before January on purpose: the list is kept in the order given, not sorted.
  const Any dates = ValueArray::of({Any(day(2026, 12, 25)), Any(day(2026, 1, 1))});
  c->set_option(CalendarControl::holidays_option, dates);
  EXPECT_EQ(ui->holiday_notes, 1);
  ASSERT_EQ(c->holidays().size(), 2u);
  EXPECT_EQ(iso(c->holidays()[0]), "2026-12-25");
  // Three ways to fail: a bare string instead of an array, an array whose second element is not a
  // date, and a plain number. The middle one shows that the elements are checked too, not just the
  // container.
  for (const Any& bad : {Any("2026-12-25"), Any(ValueArray::of({Any(day(2026, 1, 1)), Any(3)})), Any(7)}) {
    EXPECT_NE(test::raised_message<CastException>([&] { c->set_option(CalendarControl::holidays_option, bad); }),
              "(nothing raised)");
  }
  // The refused values neither notified the UI nor replaced the stored array.
  EXPECT_EQ(ui->holiday_notes, 1);
  EXPECT_EQ(c->get_option(CalendarControl::holidays_option), dates);

  // This signature is accepted for the weekday option: the control and an int in, a Graphic or
  // null out.
  auto weekday_proc = make<Procedure>(std::vector<Type>{Type::of_class<CalendarControl>(), Type::int_type()},
                                      Type::nullable<Graphic>(), [](std::vector<Any>&) { return Any(); });
  auto wrong = make<Procedure>(std::vector<Type>{Type::int_type()}, Type::any_type(),
                               [](std::vector<Any>&) { return Any(); });
  // Compared as a difference, since earlier steps may already have caused redraws.
  const int redraws = ui->redraws;
  c->set_option(CalendarControl::weekday_proc_option, Any(weekday_proc));
  EXPECT_EQ(ui->redraws, redraws + 1);
  // Each of the three procedure options must refuse both a procedure with the wrong parameters and
  // something that is no procedure at all.
  for (const OptionKey* k : {&CalendarControl::day_proc_option, &CalendarControl::weekday_proc_option,
                             &CalendarControl::weeknumber_proc_option}) {
    EXPECT_NE(test::raised_message<CastException>([&] { c->set_option(*k, Any(wrong)); }), "(nothing raised)");
    EXPECT_NE(test::raised_message<CastException>([&] { c->set_option(*k, Any(5)); }), "(nothing raised)");
  }
  EXPECT_EQ(c->get_option(CalendarControl::weekday_proc_option), Any(weekday_proc));

  // The display is first moved away from the value's month, so that turning the option on can be
  // seen to bring it back from January 2026 to July 2031.
  c->set_value(day(2031, 7, 7));
  c->set_display_month_year(1, 2026);
  c->set_option(CalendarControl::navigation_changes_value_option, true);
  EXPECT_EQ(shown(*c), "2031-7");
}

TEST_F(CalendarTest, ThePackageInstallsTheColourDefaults) {
  logical_controls::install_calendar_control_defaults();
  // The control is given no colours of its own, so what it reports below comes from the installed
  // defaults.
  auto c = make<CalendarControl>();
  auto header = c->get_option(CalendarControl::header_background_option).as_ref<Background>();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->fill_pattern()->to_hex(), String("#E0E8FF"));
  auto holiday = c->get_option(CalendarControl::holiday_background_option).as_ref<Background>();
  auto* gradient = dynamic_cast<LinearGradientFillPattern*>(holiday->fill_pattern().get());
  // The cast yields null for any other kind of fill pattern, so the test must stop here before the
  // pointer is used.
  ASSERT_TRUE(gradient);
  EXPECT_EQ(gradient->end(), (RelativePoint{1, 1}));
  EXPECT_TRUE(gradient->spectrum()->stops().back().color->equals(*FillPattern::from_string("moccasin")));
  EXPECT_TRUE(c->get_option(CalendarControl::holiday_color_option).equals(Any(FillPattern::from_string("crimson"))));
  EXPECT_TRUE(c->get_option(CalendarControl::header_color_option).equals(c->get_option(CalendarControl::today_color_option)));
  EXPECT_FALSE(gradient->equals(*FillPattern::from_string("white")));
}

}  // namespace
}  // namespace orvo
