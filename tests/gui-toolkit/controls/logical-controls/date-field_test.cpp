/*
 * Builds date fields with various options, feeds them text, values and injected keys, and compares
 * the stored days, parsed positions and queued events with fixed expectations. Dates are compared
 * through iso, which reduces a date to its day, so a time of day never shows in a result. Events
 * wait in a queue until the fixture's harness runs idle; tests drain it between steps so that a
 * check sees just what the step before it queued. One test registers a small UI of its own, which
 * turns typed keys into parses, edits and commits.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/date-field.h"
#include "platform/data-access/DataException.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

// The hour lets a test pass a moment inside the day, such as 15 or 20 o'clock, to check that the
// field looks at the calendar day alone.
Ref<DateTime> day(int y, int m, int d, int hour = 0) { return DateTime::from_civil({y, m, d, hour, 0, 0, 0}); }
// A null date becomes the text "null", so a missing value shows up as a failed comparison instead
// of a null dereference.
std::string iso(const Ref<DateTime>& d) { return d ? d->info().iso_date().to_utf8() : "null"; }
Ref<Locale> locale(const char* name) { return make<Locale>(String(name)); }
const char* failed = "Failed to parse.";

// A date field UI that edits its text in a string data model: each typed character is an edit
// (replace_value when the text reads as a date), Enter commits.
struct TypingDateFieldUI : DateFieldUI {
  // Belongs to the UI: nothing here copies the field's value back into it, so after text that does
  // not parse the two differ.
  Ref<StringDataModel> text = StringDataModel::create();
  int shows = 0;
  void show_calendar() override { ++shows; }
  void hide_calendar() override {}
  void on_key_press(KeyPress& e) override {
    DateField& f = *date_field();
    // Enter is not added to the text. This branch has no catch, so a test presses Enter while the
    // text reads as a date.
    if (e.value == u'\r') {
      f.set_value_with_events(f.get_parsed_value(text->to_String()).date);
    } else {
      // Inserting at size() appends, and the whole text is then parsed again, not just the new
      // character.
      text->splice(String::from_char(e.value), text->size());
      try {
        // The parse raises before replace_value is reached, so unfinished text such as "3/7/"
        // changes neither the value nor the pending state.
        f.replace_value(f.get_parsed_value(text->to_String()).date);
      } catch (const ValidationException&) {
        // not a date yet: the value stays
      }
    }
    e.consume();
  }
};

struct DateFieldTest : ::testing::Test {
  test::GuiHarness h;
  // Looks without delivering: the names stay queued until run_until_idle, so a test that never
  // drains sees all events since the field was made.
  Strings pending(const EventTarget& t) { return test::pending_classes(&t); }
  // The locale is fixed here so that month names and the "local" order do not depend on the
  // machine. The spec is set after construction, so it acts on a finished field.
  Ref<DateField> field(const char* spec, const char* loc = "en_US") {
    auto f = make<DateField>(kw("locale", locale(loc)));
    f->set_option(DateField::date_format_spec_option, spec);
    return f;
  }
};

TEST_F(DateFieldTest, ConstructionStartsEmptyAndUsesItsCalendar) {
  auto f = make<DateField>();
  EXPECT_FALSE(f->has_value());
  EXPECT_FALSE(f->calendar_control()->get_bool(opt::takes_focus));
  // Field and calendar share one model, which is how a value set through either reaches the other.
  EXPECT_EQ(f->data_model(), f->calendar_control()->data_model());
  EXPECT_EQ(f->date_format_spec(), DateFieldFormatSpec::local);
  EXPECT_TRUE(dynamic_cast<PlaceholderDateFieldUI*>(f->ui_object()));
  EXPECT_EQ(f->focus_object(), f->ui_object()->ui_graphic());
  EXPECT_EQ(f->style_element(), String("DateField"));
  EXPECT_EQ(f->test_type_name(), String("OrvoCalendar"));
  EXPECT_FALSE(f->prompt());

  auto cal = make<CalendarControl>(kw("value", day(2026, 4, 4)));
  // The minimum and the locale are given to the field but read back from the calendar below: the
  // field passes them on to the control it was handed.
  auto given = make<DateField>(kw("calendar-control", cal), kw("min-value", day(2026, 1, 1)), kw("prompt", "date?"),
                               kw("locale", locale("de")));
  EXPECT_FALSE(given->has_value());  // a field made without a value starts empty
  EXPECT_FALSE(cal->has_value());
  EXPECT_EQ(iso(cal->min_value()), "2026-01-01");
  EXPECT_EQ(given->prompt(), String("date?"));
  EXPECT_EQ(cal->locale()->language(), String("de"));
  // 3 February 2027 lies past the maximum, so 31 December 2026 is stored, and construction queues
  // no event for it.
  auto valued = make<DateField>(kw("value", day(2027, 2, 3, 12)), kw("max-value", day(2026, 12, 31)));
  EXPECT_EQ(iso(valued->value()), "2026-12-31");
  EXPECT_TRUE(pending(*valued).empty());
}

TEST_F(DateFieldTest, EverySpecWritesAndReadsBackTheSameDay) {
  struct Spec { const char* spec; const char* locale; const char16_t* written; };  // written: of 2026-03-07
  // With "local" the locale decides the order: month first for en_US, day first for fr_FR and de,
  // year first with 年, 月 and 日 for ja_JP and zh_CN.
  const std::vector<Spec> specs = {
      {"mdy", "en_US", u"3/7/2026"}, {"dmy", "en_US", u"7/3/2026"}, {"ymd", "en_US", u"2026/3/7"},
      {"iso", "en_US", u"2026-03-07"}, {"local", "en_US", u"3/7/2026"}, {"local", "fr_FR", u"7/3/2026"},
      {"local", "ja_JP", u"2026年3月7日"}, {"local", "zh_CN", u"2026年3月7日"}, {"local", "de", u"7/3/2026"},
  };
  // Chosen for their edges: leap days, among them the one of 2000, a century year divisible by
  // 400; the years 1 and 9999; year 33, which needs padding; and 11 October, where swapped day and
  // month would still be a valid date.
  const std::vector<Ref<DateTime>> dates = {day(2026, 3, 7), day(2024, 2, 29), day(2000, 2, 29), day(1, 1, 1),
                                            day(9999, 12, 31), day(33, 4, 5), day(1999, 12, 31), day(2026, 10, 11)};
  for (const Spec& s : specs) {
    auto f = field(s.spec, s.locale);
    EXPECT_EQ(f->get_formatted_data(*day(2026, 3, 7, 15)), String(s.written)) << s.spec << " " << s.locale;
    for (const auto& d : dates) {
      const String text = f->get_formatted_data(*d);
      // With true the year must have four digits. Written text passes either way because short
      // years are padded, as in "0033"; a bare "33" would count as a two-digit year.
      for (bool four : {false, true}) {
        EXPECT_EQ(iso(f->get_parsed_value(text, four).date), iso(d)) << s.spec << " " << s.locale << " " << text.to_utf8();
      }
    }
  }
  EXPECT_EQ(field("mdy")->get_formatted_data(*day(33, 4, 5)), String("4/5/0033"));
}

TEST_F(DateFieldTest, ParsingFindsThePartsAndTheirPositions) {
  auto f = field("mdy");
  ParsedDate p = f->get_parsed_value("12-25-2026");
  EXPECT_EQ(iso(p.date), "2026-12-25");
  // Starts are inclusive and ends exclusive: in "12-25-2026" the month spans 0 to 2, the day 3 to
  // 5 and the year 6 to 10.
  EXPECT_EQ(std::vector<int>({p.day_start, p.day_end, p.month_start, p.month_end, p.year_start, p.year_end}),
            std::vector<int>({3, 5, 0, 2, 6, 10}));
  p = f->get_parsed_value("  march 7, 2026");  // a month name of the locale, any case; blanks separate
  EXPECT_EQ(iso(p.date), "2026-03-07");
  // Positions count from the start of the raw text, leading blanks included: "march" begins at 2,
  // "7" at 8, and the year at 11, as the comma and the blank after it form one gap.
  EXPECT_EQ(std::vector<int>({p.month_start, p.month_end, p.day_start, p.year_start}), std::vector<int>({2, 7, 8, 11}));
  EXPECT_EQ(iso(f->get_parsed_value("Sep 1 2026").date), "2026-09-01");
  EXPECT_EQ(iso(field("dmy", "fr_FR")->get_parsed_value(u"7 mars 2026").date), "2026-03-07");
  EXPECT_EQ(iso(field("dmy", "fr_FR")->get_parsed_value(u"1 févr. 2026").date), "2026-02-01");
  EXPECT_EQ(iso(f->get_parsed_value("1/2/26").date), "2026-01-02");  // two digits: the window around today
  // 26 became 2026 while 80 goes back to 1980: the century is chosen by the year number, not
  // fixed.
  EXPECT_EQ(iso(f->get_parsed_value("1/2/80").date), "1980-01-02");
  EXPECT_EQ(f->get_month("DECEMBER"), 12);
  EXPECT_EQ(f->get_month("dec"), 12);
  // The lookup knows names only and answers -1 for anything else, so a numeric month is read by
  // another path.
  EXPECT_EQ(f->get_month("12"), -1);

  struct Bad { const char* spec; const char16_t* text; bool four; };
  // The refusals cover a wrong number of parts, days and months that do not exist, unknown names,
  // iso parts of the wrong width, a year past 9999, and a dot, which is no separator by default.
  for (const Bad& b : std::initializer_list<Bad>{
           {"mdy", u"1/2", false}, {"mdy", u"1/2/3/4", false}, {"mdy", u"", false}, {"mdy", u"///", false},
           {"mdy", u"1/2/26", true}, {"mdy", u"2/30/2026", false}, {"mdy", u"13/1/2026", false},
           {"mdy", u"x/1/2026", false}, {"mdy", u"Smarch 1 2026", false}, {"iso", u"2026-3-07", false},
           {"iso", u"2026-03-7", false}, {"iso", u"26-03-07", false}, {"mdy", u"1/1/10000", false},
           {"mdy", u"1.1.2026", false}}) {
    EXPECT_EQ(test::raised_message<ValidationException>([&] { field(b.spec)->get_parsed_value(b.text, b.four); }), failed)
        << b.spec << " " << String(b.text).to_utf8();
  }
  EXPECT_EQ(iso(field("iso")->get_parsed_value("2026-03-07").date), "2026-03-07");
  // A run of separators counts as one, so "c" is the third part. With two parts in all, even the
  // first comes back empty, as the next check shows.
  EXPECT_EQ(f->get_parts("a,,b  c").at(2), String("c"));
  EXPECT_TRUE(f->get_parts("a b").at(0).empty());
}

TEST_F(DateFieldTest, AutomationParsesClampsAndKeepsTheValueOnBadText) {
  auto f = make<DateField>(kw("locale", locale("en_US")), kw("min-value", day(2026, 1, 1)),
                           kw("max-value", day(2026, 6, 30)), kw("value", day(2026, 3, 3)));
  EXPECT_EQ(f->get_test_property("value"), Any("3/3/2026"));
  // "3/3" has two parts, so the parse raises before anything is stored.
  EXPECT_EQ(test::raised_message<ValidationException>([&] { f->test_run("Set", {Any("3/3")}); }), failed);
  EXPECT_EQ(iso(f->value()), "2026-03-03");
  f->test_run("Set", {Any("12/25/2026")});  // outside the range: clamped when stored
  EXPECT_EQ(iso(f->value()), "2026-06-30");
  f->test_run("Set", {Any("")});
  EXPECT_TRUE(f->get_test_property("value").is_null());
  // The two accepted Set calls each queued a change and a finish; the refused "3/3" queued
  // nothing.
  EXPECT_EQ(pending(*f), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { f->test_run("Set", {Any("a"), Any("b")}); }), "args.size == 1");
}

TEST_F(DateFieldTest, EditsCommitsAndFocusLoss) {
  auto f = make<DateField>(kw("locale", locale("en_US")));
  // An edit queues ValueFinished too, yet marks the value as pending until a commit or a loss of
  // focus.
  f->replace_value(day(2026, 5, 5));
  EXPECT_EQ(pending(*f), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_TRUE(f->pending_value());
  h.run_until_idle();
  f->replace_value(day(2026, 5, 5, 20));  // the same day: no change
  EXPECT_EQ(pending(*f), (Strings{"ValueFinished"}));
  EXPECT_TRUE(f->pending_value());
  h.run_until_idle();
  FocusOut whole_view;
  // When the whole view loses focus the edit counts as still going on: no event, and the value
  // stays pending.
  whole_view.view_lost_focus = true;
  f->on_focus_out(whole_view);
  EXPECT_TRUE(pending(*f).empty());
  FocusOut lost;
  // The field itself loses focus here: the pending value is finished with one event and the flag
  // cleared, so the second call finds nothing to do.
  f->on_focus_out(lost);
  f->on_focus_out(lost);  // once only
  EXPECT_EQ(pending(*f), (Strings{"ValueFinished"}));
  EXPECT_FALSE(f->pending_value());
  h.run_until_idle();
  f->replace_value(day(2026, 5, 6));
  f->set_value_with_events(day(2026, 5, 6));  // a commit clears the pending state
  EXPECT_FALSE(f->pending_value());
  // The first two names come from the edit, the last from the commit, which stores the same day
  // and so reports no change.
  EXPECT_EQ(pending(*f), (Strings{"ValueChanged", "ValueFinished", "ValueFinished"}));
  h.run_until_idle();
  f->set_value(day(2020, 1, 1));
  EXPECT_TRUE(pending(*f).empty());
}

TEST_F(DateFieldTest, TypingThroughAUiThenCommitAndFocusLoss) {
  test::TestLookAndFeel laf;
  // Must come before the field is made, so that the field gets this UI and not the placeholder.
  laf.register_ui<DateField, TypingDateFieldUI>();
  auto f = make<DateField>(kw("locale", locale("en_US")));
  auto* ui = dynamic_cast<TypingDateFieldUI*>(f->ui_object());
  ASSERT_TRUE(ui);
  test::InputInjector in;
  in.focus(*ui);
  in.type("3/7/2026");  // reads as a date from "3/7/2" on: 2002, 2020, 0202, 2026
  EXPECT_EQ(iso(f->value()), "2026-03-07");
  EXPECT_TRUE(f->pending_value());
  // Made after the typing but before the queue is drained, so it still hears the events the typing
  // queued.
  test::EventRecorder rec;
  h.run_until_idle();
  // The four readings are four different days, hence four changes.
  EXPECT_EQ(rec.count("ValueChanged", f.get()), 4u);
  rec.clear();
  in.key(u'\r');
  h.run_until_idle();
  // Enter commits the day already stored, so there is a finish without a change.
  EXPECT_EQ(rec.classes(f.get()), (std::vector<std::string>{"ValueFinished"}));
  EXPECT_FALSE(f->pending_value());
  in.type("0");  // 3/7/20260 does not read: the value stays, nothing is pending
  EXPECT_EQ(iso(f->value()), "2026-03-07");
  rec.clear();
  in.blur();
  h.run_until_idle();
  // The failed edit left nothing pending, so losing focus has nothing to finish.
  EXPECT_TRUE(rec.classes(f.get()).empty());
}

TEST_F(DateFieldTest, SharedModelsAndANewCalendarModel) {
  auto f = make<DateField>();
  auto other = make<CalendarControl>(kw("data-model", f->data_model()));
  // Counts are compared with an earlier reading, as construction or a model switch may refresh the
  // field too.
  const auto redraws = f->state_refresh_count();
  other->set_value(day(2026, 8, 8));
  EXPECT_EQ(iso(f->value()), "2026-08-08");
  EXPECT_EQ(f->state_refresh_count(), redraws + 1);
  EXPECT_EQ(f->calendar_control()->display_month(), 8);

  auto fresh = make<DateDataModel>(day(1, 1, 1), day(9999, 12, 31), day(2001, 1, 1));
  f->calendar_control()->set_data_model(fresh);
  // Told after the switch, when the calendar already holds the new model; from then on the field
  // follows fresh.
  f->note_calendar_control_property_changed();
  EXPECT_EQ(f->data_model(), fresh);
  const auto before = f->state_refresh_count();
  other->set_value(day(2026, 9, 9));  // the old model: no longer heard
  EXPECT_EQ(f->state_refresh_count(), before);
  fresh->set_value(day(2002, 2, 2));
  EXPECT_EQ(f->state_refresh_count(), before + 1);
}

TEST_F(DateFieldTest, ProcedureOptionsAndRefusedValues) {
  auto f = field("mdy");
  auto format = make<Procedure>(std::vector<Type>{Type::of_class<DateTime>(), Type::of_class<DateField>()},
                                Type::string_type(), [](std::vector<Any>& a) {
                                  return Any(String("day ") + a[0].as_ref<DateTime>()->info().iso_date());
                                });
  auto parse = make<Procedure>(std::vector<Type>{Type::string_type(), Type::bool_type(), Type::of_class<DateField>()},
                               Type::of_class<ValueArray>(), [](std::vector<Any>& a) {
                                 // substr(4) drops "day ". The date is followed by start and end
                                 // of day, month and year.
                                 return ValueArray::of({Any(DateTime::date(a[0].as_string().substr(4))), 4, 6, 7, 9, 0, 3});
                               });
  f->set_option(DateField::format_spec_option, Any(format));
  f->set_option(DateField::parse_spec_option, Any(parse));
  EXPECT_EQ(f->get_formatted_data(*day(2026, 3, 7)), String("day 2026-03-07"));
  ParsedDate p = f->get_parsed_value("day 2026-03-07");
  EXPECT_EQ(iso(p.date), "2026-03-07");
  // The procedure's positions are taken as given: the year in "day 2026-03-07" really ends at 8.
  EXPECT_EQ(p.year_end, 3);
  f->set_value(day(2026, 3, 7));
  EXPECT_EQ(f->get_test_property("value"), Any("day 2026-03-07"));

  // Refused for its signature: it takes a string where the option needs a date and a field.
  auto wrong = make<Procedure>(std::vector<Type>{Type::string_type()}, Type::string_type(),
                               [](std::vector<Any>&) { return Any(); });
  // Cut at 35 characters because the message goes on to print the refused value, here a procedure.
  EXPECT_EQ(test::raised_message<Error>([&] { f->set_option(DateField::format_spec_option, Any(wrong)); }).substr(0, 35),
            "Invalid value for option 'format-sp");
  EXPECT_EQ(test::raised_message<Error>([&] { f->set_option(DateField::parse_spec_option, "x"); }),
            "Invalid value for option 'parse-spec': x");
  EXPECT_EQ(f->get_option(DateField::format_spec_option), Any(format));
  EXPECT_EQ(test::raised_message<Error>([&] { f->set_option(DateField::date_format_spec_option, "ydm"); }),
            "Unknown DateFieldFormatSpec 'ydm'");
  // "(nothing raised)" is what the helper returns when the call succeeds, so this asks for an
  // exception of that type whatever its text.
  EXPECT_NE(test::raised_message<CastException>([&] { f->set_option(DateField::date_format_spec_option, 1.5); }),
            "(nothing raised)");
  EXPECT_NE(test::raised_message<CastException>([&] { f->set_option(DateField::separators_option, "/"); }),
            "(nothing raised)");
  EXPECT_EQ(f->date_format_spec(), DateFieldFormatSpec::mdy);
  // A whole number selects the spec by its enumerator value.
  f->set_option(DateField::date_format_spec_option, 2);
  EXPECT_EQ(f->date_format_spec(), DateFieldFormatSpec::ymd);

  auto g = field("mdy");
  // The class replaces the default separators instead of adding to them, so "/" no longer splits.
  g->set_option(DateField::separators_option, Any(make<CharClass>(String("."))));
  EXPECT_EQ(iso(g->get_parsed_value("3.7.2026").date), "2026-03-07");
  EXPECT_EQ(test::raised_message<ValidationException>([&] { g->get_parsed_value("3/7/2026"); }), failed);
}

}  // namespace
}  // namespace orvo
