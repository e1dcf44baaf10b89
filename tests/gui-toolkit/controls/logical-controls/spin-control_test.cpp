/*
 * Checks how a spin control steps, clamps, parses, stores and reports its value, by driving
 * controls built in memory and comparing the resulting value, exception text and queued events.
 * The stepping and event tests are tables run by a loop: stepping rows get a fresh control each,
 * while event rows share one control, so their order matters. Small factories build the domains,
 * which are either intervals or lists of allowed values, and many expectations differ between
 * those two kinds. Where events are counted, the harness is run until idle first, so that
 * leftovers from earlier actions do not show up in the comparison.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/spin-control-ui.h"
#include "gui-toolkit/controls/logical-controls/spin-control.h"
#include "platform/core/Message.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;
using Finish = SpinControl::Finish;

// The harness is a fixture member, so each test gets its own, built before the test body creates
// any control and destroyed after the body's locals are gone.
struct SpinControlTest : ::testing::Test {
  test::GuiHarness h;
};

std::string text(const Any& v) { return v.to_display_string().to_utf8(); }

// The arguments run low, high, default, unlike the keyword order below. The default of 0 is also
// what a control built without a value starts from, as the 0 to 10 control in the reference test
// does.
Ref<Domain> ints(int lo, int hi, int def = 0) {
  return make<StandardIntDomain>(kw("default-value", def), kw("min-allowable", lo), kw("max-allowable", hi));
}
Ref<Domain> doubles(double lo, double hi, double def = 0) {
  return make<StandardDoubleDomain>(kw("default-value", def), kw("min-allowable", lo), kw("max-allowable", hi));
}
// Builds a domain limited to a list instead of an interval. The list may be unsorted, and def is
// passed separately, so a caller has to keep it among the values if it wants a usable default.
Ref<Domain> enumerated_ints(std::vector<Any> values, int def) {
  auto d = make<StandardIntDomain>(kw("default-value", def));
  d->set_allowable_values(std::move(values));
  return d;
}
// The string counterpart of enumerated_ints. Nothing here checks that def is in the list, and the
// domain change test relies on that by passing "x" with the values "q" and "p".
Ref<Domain> letters(std::vector<Any> values, const char* def = "a") {
  auto d = make<StandardStringDomain>(kw("default-value", def));
  d->set_allowable_values(std::move(values));
  return d;
}

Strings pending(const SpinControl& s) { return test::pending_classes(&s); }

// The type is compared as well as the value, so an int 10 where the double 10.0 is wanted fails
// even if equals were to accept it. Both checks are non-fatal, so a table loop carries on to its
// next row, and what names the row that failed.
void expect_value(const Any& got, const Any& want, const std::string& what) {
  EXPECT_EQ(got.type(), want.type()) << what << ": got " << text(got);
  EXPECT_TRUE(got.equals(want)) << what << ": got " << text(got) << ", want " << text(want);
}

// ---- defaults -------------------------------------------------------------------------------------------

TEST_F(SpinControlTest, DefaultControl) {
  auto s = make<SpinControl>();
  expect_value(s->value(), 0, "value");
  expect_value(s->step(), 1, "step");
  expect_value(s->min_value(), 0, "min");
  expect_value(s->max_value(), 100, "max");
  EXPECT_TRUE(dynamic_cast<StandardIntDomain*>(s->domain().get()));
  EXPECT_TRUE(s->has_value());
  EXPECT_FALSE(s->pending_value());
  EXPECT_EQ(s->value_type(), Type::any_type());
  EXPECT_TRUE(s->get_bool(opt::avoid_page_break));
  EXPECT_TRUE(s->get_bool(SpinControl::editable_option));
  EXPECT_FALSE(s->get_bool(SpinControl::wrap_option));
  auto* ui = dynamic_cast<PlaceholderSpinControlUI*>(s->ui_object());
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->spin_control(), s.get());
  EXPECT_EQ(s->focus_object(), ui);  // focus goes to the UI object itself
  EXPECT_EQ(s->style_element(), String("SpinControl"));
  EXPECT_EQ(s->test_type_name(), String("OrvoSpin"));
  // Construction alone must queue no event.
  EXPECT_TRUE(pending(*s).empty());

  auto given = make<SpinControl>(kw("domain", ints(-10, 10, 3)), kw("step", 2), kw("value", 7));
  expect_value(given->value(), 7, "given value");
  expect_value(given->step(), 2, "given step");
  // Moves away from the default first, so that the 0 expected after unset_value can't simply be
  // the initial value.
  s->set_value(42);
  s->unset_value();
  expect_value(s->value(), 0, "unset");
}

// ---- stepping -------------------------------------------------------------------------------------------

TEST_F(SpinControlTest, StepsOverIntervalAndEnumeratedDomains) {
  // Lets a row choose its direction as data; the loop below turns it into an increment or
  // decrement call.
  enum Op { inc, dec };
  struct Case {
    const char* what;
    Ref<Domain> domain;
    Any start, step;
    bool wrap;
    Op op;
    // Number of calls made before the value is compared once, at the end. Stepping up twice by -3
    // from 50 gives 44.
    int times;
    Any want;
  };
  // The values are deliberately out of order: the rows expect steps to follow sorted order, so two
  // steps up from 10 reach 30 by way of 20. Being a lambda, it gives each row its own domain.
  auto tens = [] { return enumerated_ints({30, 10, 20}, 10); };
  // Sorted, this is a, b, c, d. A step counts positions in that order, so step 2 from "a" lands on
  // "c".
  auto abcd = [] { return letters({"c", "a", "d", "b"}); };
  // Interval rows: 9 + 3 = 12 overshoots 10, giving 10 without wrapping and the minimum 0 with it;
  // the excess of 2 is not carried over. A negative step reverses direction, and at a bound it
  // stays put even when wrapping is on. Enumerated rows differ there: a negative step does wrap,
  // from 10 to 30 going up and from 30 to 10 going down. Step 0 and a null step leave the value
  // alone.
  const Case cases[] = {
      {"five steps up", ints(0, 100), 0, 1, false, inc, 5, 5},
      {"up at the max", ints(0, 100), 100, 1, false, inc, 1, 100},
      {"up at the max, wrapping", ints(0, 100), 100, 1, true, inc, 1, 0},
      {"down at the min", ints(0, 100), 0, 1, false, dec, 1, 0},
      {"down at the min, wrapping", ints(0, 100), 0, 1, true, dec, 1, 100},
      {"up past the max clamps", ints(0, 10), 9, 3, false, inc, 1, 10},
      {"up past the max wraps to the min", ints(0, 10), 9, 3, true, inc, 1, 0},
      {"negative step up", ints(0, 100), 50, -3, false, inc, 2, 44},
      {"negative step up at the min never wraps", ints(0, 100), 0, -1, true, inc, 1, 0},
      {"negative step down at the max never wraps", ints(0, 100), 100, -1, true, dec, 1, 100},
      {"negative step down", ints(0, 100), 50, -3, false, dec, 2, 56},
      {"step 0 up", ints(0, 100), 50, 0, true, inc, 3, 50},
      {"step 0 down", ints(0, 100), 50, 0, true, dec, 3, 50},
      {"null step", ints(0, 100), 50, Any(), true, inc, 3, 50},
      {"doubles up", doubles(0, 1), 0.25, 0.5, false, inc, 1, 0.75},
      {"doubles up, clamped", doubles(0, 1), 0.75, 0.5, false, inc, 1, 1.0},
      {"enumerated up", tens(), 10, 1, false, inc, 2, 30},
      {"enumerated up at the last", tens(), 30, 1, false, inc, 1, 30},
      {"enumerated up at the last, wrapping", tens(), 30, 1, true, inc, 1, 10},
      {"enumerated down at the first", tens(), 10, 1, false, dec, 1, 10},
      {"enumerated down at the first, wrapping", tens(), 10, 1, true, dec, 1, 30},
      {"enumerated negative step up at the first", tens(), 10, -1, false, inc, 1, 10},
      {"enumerated negative step up at the first, wrapping", tens(), 10, -1, true, inc, 1, 30},
      {"enumerated negative step down at the last", tens(), 30, -1, false, dec, 1, 30},
      {"enumerated negative step down at the last, wrapping", tens(), 30, -1, true, dec, 1, 10},
      {"enumerated negative step down", tens(), 10, -1, false, dec, 2, 30},
      {"enumerated step 2", abcd(), "a", 2, false, inc, 1, "c"},
      {"enumerated step 2 past the end", abcd(), "c", 2, false, inc, 1, "d"},
      {"enumerated step 2 past the end, wrapping", abcd(), "c", 2, true, inc, 1, "a"},
      {"enumerated step 0", abcd(), "b", 0, true, dec, 2, "b"},
  };
  // A new control per row keeps the value, step and wrap setting of one case from reaching the
  // next.
  for (const auto& c : cases) {
    auto s = make<SpinControl>(kw("domain", c.domain), kw("value", c.start), kw("step", c.step), kw("wrap?", c.wrap));
    for (int i = 0; i < c.times; ++i) c.op == inc ? s->increment() : s->decrement();
    expect_value(s->value(), c.want, c.what);
  }
}

TEST_F(SpinControlTest, StepsCountFromTheReferenceValue) {
  // 0.1 has no exact binary form, so repeated addition would build up rounding error. The value is
  // instead expected to be the reference plus count times step, which is why the comparisons below
  // are exact.
  auto s = make<SpinControl>(kw("domain", doubles(0, 10)), kw("value", 0.1), kw("step", 0.1));
  for (int i = 0; i < 10; ++i) s->increment();
  EXPECT_EQ(s->value().as_double(), 0.1 + 10 * 0.1);  // exactly, not ten additions of 0.1
  EXPECT_EQ(s->reference_count(), 10);
  expect_value(s->reference_value(), 0.1, "reference");
  // Stepping down lowers the same count from 10 to 6, so the result is again computed from the
  // original reference 0.1.
  for (int i = 0; i < 4; ++i) s->decrement();
  EXPECT_EQ(s->value().as_double(), 0.1 + 6 * 0.1);

  // A value stored from outside is the new reference.
  s->set_value(0.35);
  s->increment();
  EXPECT_EQ(s->value().as_double(), 0.35 + 1 * 0.1);

  // Landing on a bound starts afresh from it; a step that changes nothing does not count.
  auto b = make<SpinControl>(kw("domain", ints(0, 10)), kw("step", 5));
  // Goes 0, 5, 10. The second step lands exactly on the maximum, so the reference becomes 10 and
  // the count returns to 0.
  b->increment();
  b->increment();
  expect_value(b->value(), 10, "at the max");
  expect_value(b->reference_value(), 10, "reference at the max");
  EXPECT_EQ(b->reference_count(), 0);
  // Down to 5, back up to 10, then one step with no room left. The last call must leave the count
  // at 0.
  b->decrement();
  b->increment();
  b->increment();
  expect_value(b->value(), 10, "clamped");
  EXPECT_EQ(b->reference_count(), 0);
}

// Changing the step restarts the count, so the next step moves by the new step from the current value.
TEST_F(SpinControlTest, ANewStepCountsFromTheCurrentValue) {
  auto s = make<SpinControl>();
  // Brings the value to 3 with a count of 3 from reference 0. If that count survived the change of
  // step, the next increment would give 0 + 4 * 2 = 8 instead of 5.
  for (int i = 0; i < 3; ++i) s->increment();
  s->set_step(2);
  s->increment();
  expect_value(s->value(), 5, "3 + 2");
  s->set_step(Any());
  s->increment();
  expect_value(s->value(), 5, "null step");
}

// ---- value, parsing and storing -------------------------------------------------------------------------

TEST_F(SpinControlTest, StoringClampsOrRefuses) {
  auto s = make<SpinControl>();
  // With an interval domain, a number out of range is pulled to the nearer bound and raises
  // nothing.
  s->set_value(150);
  expect_value(s->value(), 100, "150");
  s->set_value(-5);
  expect_value(s->value(), 0, "-5");
  s->set_value(42.7);  // cast to the domain's int
  expect_value(s->value(), 42, "42.7");
  // replace_value, the call used for typing, clamps just as set_value does.
  s->replace_value(150);
  expect_value(s->value(), 100, "replace 150");

  // A value of another type: the core's cast error, the value unchanged (also with no bounds to compare).
  auto unbounded = make<SpinControl>(kw("domain", make<StandardIntDomain>()), kw("value", 7));
  // Runs the same refusals with and without bounds, since the type error must not depend on a
  // range comparison taking place.
  for (auto* c : {s.get(), unbounded.get()}) {
    Any before = c->value();
    EXPECT_EQ(test::raised_message<CastException>([&] { c->set_value(String("abc")); }),
              "Cannot convert a value of type String to int");
    // A bool is refused rather than turned into 0 or 1, and set_value_as_any raises the same kind
    // of error as set_value.
    EXPECT_EQ(test::raised_message<CastException>([&] { c->set_value_as_any(true); }),
              "Cannot convert a value of type bool to int");
    expect_value(c->value(), before, "after a refusal");
  }

  auto e = make<SpinControl>(kw("domain", enumerated_ints({30, 10, 20}, 10)), kw("value", 20));
  // A list refuses where an interval would clamp: 15 is not moved to 10 or 20, the string "20"
  // does not match the int 20, and null is not accepted either.
  for (const Any& bad : {Any(15), Any("20"), Any()}) {
    EXPECT_EQ(test::raised_message<ValidationException>([&] { e->set_value(bad); }),
              "Not a valid value for the domain.")
        << text(bad);
    EXPECT_EQ(test::raised_message<ValidationException>([&] { e->replace_value(bad); }),
              "Not a valid value for the domain.");
    expect_value(e->value(), 20, "after " + text(bad));
  }
  // The double 30.0 matches the list entry 30, and what is stored is the int.
  e->set_value(30.0);
  expect_value(e->value(), 30, "the list's own element");
  // The refused replace_value calls must leave no trace: a successful one that changes the value
  // queues ValueChanged and marks the edit as pending.
  EXPECT_TRUE(pending(*e).empty());
  EXPECT_FALSE(e->pending_value());
}

TEST_F(SpinControlTest, ParsesAndFormats) {
  auto s = make<SpinControl>();
  // Surrounding blanks are ignored, but the text must parse as a whole: "4x2" below is an error,
  // not 4.
  expect_value(s->get_parsed_value(String(" 42 ")), 42, "parsed");
  EXPECT_EQ(test::raised_message<ValidationException>([&] { s->get_parsed_value(String("4x2")); }),
            "Cannot parse '4x2' as a value of type int.");
  EXPECT_EQ(s->get_formatted_data(7), String("7"));

  // A parse procedure takes the text and the control. This one returns twice the text length, so
  // "abc" gives 6, a result the built-in int parsing could not produce.
  auto twice = make<Procedure>(std::vector<Type>{Type::string_type(), Type::of_class<SpinControl>()},
                               Type::any_type(), [](std::vector<Any>& a) { return Any(int(2 * a[0].as_string().size())); });
  s->set_option(SpinControl::parse_spec_option, twice);
  expect_value(s->get_parsed_value(String("abc")), 6, "parse-spec");

  s->set_option(SpinControl::format_spec_option, String("%s units"));
  EXPECT_EQ(s->get_formatted_data(7), String("7 units"));
  auto stars = make<Procedure>(std::vector<Type>{Type::any_type(), Type::of_class<SpinControl>()},
                               Type::string_type(), [](std::vector<Any>& a) { return Any(String("*") + a[0].to_display_string()); });
  // Taken just before the option changes, so the check below counts the refreshes caused by this
  // one assignment and expects exactly one.
  auto before = s->state_refresh_count();
  s->set_option(SpinControl::format_spec_option, stars);
  EXPECT_EQ(s->get_formatted_data(7), String("*7"));
  EXPECT_EQ(s->state_refresh_count(), before + 1);

  // A value of another kind is refused by name and not stored.
  EXPECT_EQ(test::raised_message([&] { s->set_option(SpinControl::format_spec_option, 5); }),
            "Invalid value for option 'format-spec': 5");
  EXPECT_EQ(test::raised_message([&] { s->set_option(SpinControl::parse_spec_option, String("%d")); }),
            "Invalid value for option 'parse-spec': %d");
  // The same procedure was accepted as format-spec above, so being a procedure is not enough: its
  // signature has to suit the option.
  EXPECT_EQ(test::raised_message([&] { s->set_option(SpinControl::parse_spec_option, stars); }),
            "Invalid value for option 'parse-spec': " + text(Any(stars)));
  // The formatter set before the refusals is still in force.
  EXPECT_EQ(s->get_formatted_data(7), String("*7"));
}

// ---- domain and step ------------------------------------------------------------------------------------

TEST_F(SpinControlTest, DomainAndStepRefusals) {
  // Value and step both differ from the defaults 0 and 1, so a refused domain that reset either of
  // them would be noticed.
  auto s = make<SpinControl>(kw("value", 40), kw("step", 3));
  auto any = make<StandardAnyDomain>();
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { s->set_domain(any); }),
            "StandardAnyDomain must provide allowable-values if used with a SpinControl.");
  // The procedure returns an int, which suits the domain, so the refusal is about the default
  // being computed and not about its type.
  auto proc = make<Procedure>(std::vector<Type>{}, Type::int_type(), [](std::vector<Any>&) { return Any(1); });
  auto computed = make<StandardIntDomain>(kw("default-value", proc));
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { s->set_domain(computed); }),
            "The default-value for a Domain associated with a SpinControl cannot be a proc.");
  // The refused domain is itself a StandardIntDomain, so the cast alone could not tell it from the
  // original; the pointer comparison does.
  EXPECT_TRUE(dynamic_cast<StandardIntDomain*>(s->domain().get()) && s->domain() != computed);
  expect_value(s->value(), 40, "value kept");
  expect_value(s->step(), 3, "step kept");

  auto e = make<SpinControl>(kw("domain", enumerated_ints({1, 2, 3}, 1)));
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { e->set_step(1.5); }),
            "When enumerating, the step size must be an integer.");
  // A whole number is not enough: a 64-bit 2 is refused as well, so the step for a list has to be
  // a plain int.
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { e->set_step(std::int64_t(2)); }),
            "When enumerating, the step size must be an integer.");
  expect_value(e->step(), 1, "enumerated step kept");

  // A numeric step is cast to the value type; a step of another kind is refused by the arithmetic.
  auto d = make<SpinControl>(kw("domain", doubles(0, 10)), kw("step", 2));
  expect_value(d->step(), 2.0, "double step");
  EXPECT_THROW(d->set_step(String("x")), CastException);
  auto text_spin = make<SpinControl>(kw("domain", make<StandardStringDomain>()), kw("step", Any()));
  EXPECT_THROW(text_spin->set_step(1), ArithmeticException);
  expect_value(text_spin->step(), Any(), "string step kept");
}

TEST_F(SpinControlTest, ADomainChangeKeepsWhatStillFits) {
  auto s = make<SpinControl>(kw("value", 40), kw("step", 3));
  // 40 becomes 40.0 and is then clamped to 10.0. The new default 5 is not used, because the old
  // value could be converted.
  s->set_domain(doubles(0, 10, 5));
  expect_value(s->value(), 10.0, "40 cast and clamped");
  expect_value(s->step(), 3.0, "step cast");

  // 10.0 can't become one of the letters, so the default "a" is taken. The step turns from 3.0 to
  // the int 3, since it now counts list positions.
  s->set_domain(letters({"b", "a"}));
  expect_value(s->value(), "a", "the default");
  expect_value(s->step(), 3, "step as an int");
  ASSERT_TRUE(s->allowable_values());
  // The bounds come from the sorted letters, although "b" was listed first.
  EXPECT_EQ(text(s->min_value()) + text(s->max_value()), "ab");

  // The default "z" tells keeping the old value apart from falling back to the default.
  s->set_domain(make<StandardStringDomain>(kw("default-value", "z")));
  expect_value(s->value(), "a", "a String stays");
  expect_value(s->step(), Any(), "\"a\" + 3 cannot be computed: no step");
  EXPECT_FALSE(s->allowable_values());

  // A default that is not one of the allowable values gives way to the first of them.
  s->set_domain(letters({"q", "p"}, "x"));
  // Neither the current "a" nor the default "x" is allowed. First means first in sorted order,
  // hence "p" although "q" was listed first.
  expect_value(s->value(), "p", "first allowable");
}

// ---- events ---------------------------------------------------------------------------------------------

TEST_F(SpinControlTest, EventRules) {
  auto s = make<SpinControl>(kw("value", 50));
  // events holds the class names expected in the queue after act, in order; pending is the
  // expected pending_value, which tells whether an edit still waits for its ValueFinished.
  struct Step { const char* what; std::function<void(SpinControl&)> act; Strings events; bool pending; };
  // Rows build on each other. The value goes 60, stays 60 (60.4 is cast to 60), then 61 by typing,
  // 62 and back to 61 by stepping, then 10 and 100. A finishing call queues ValueFinished even if
  // nothing changed, and clears the pending state. set_value queues nothing and leaves that state
  // as it was, so the "programmatic" row is still pending from the row before.
  const Step steps[] = {
      {"set with events", [](SpinControl& c) { c.set_value_with_events(60); }, {"ValueChanged", "ValueFinished"}, false},
      {"set the same", [](SpinControl& c) { c.set_value_with_events(60); }, {"ValueFinished"}, false},
      {"set clamped to the same", [](SpinControl& c) { c.set_value_with_events(60.4); }, {"ValueFinished"}, false},
      {"typing", [](SpinControl& c) { c.replace_value(61); }, {"ValueChanged"}, true},
      {"typing the same", [](SpinControl& c) { c.replace_value(61); }, {}, true},
      {"step, finished", [](SpinControl& c) { c.increment_with_events(); }, {"ValueChanged", "ValueFinished"}, false},
      {"step, unfinished", [](SpinControl& c) { c.decrement_with_events(Finish::no); }, {"ValueChanged"}, true},
      {"programmatic", [](SpinControl& c) { c.set_value(10); }, {}, true},
      {"at the max", [](SpinControl& c) { c.set_value(100); c.increment_with_events(); }, {"ValueFinished"}, false},
      {"unchanged, unfinished", [](SpinControl& c) { c.increment_with_events(Finish::no); }, {}, false},
  };
  for (const auto& st : steps) {
    // Empties the queue before acting, so each row sees only its own events.
    h.run_until_idle();
    st.act(*s);
    EXPECT_EQ(pending(*s), st.events) << st.what;
    EXPECT_EQ(s->pending_value(), st.pending) << st.what;
  }
}

TEST_F(SpinControlTest, FocusLossFinishesAPendingEdit) {
  auto s = make<SpinControl>();
  test::InputInjector in;
  in.focus(*s->focus_object());
  // Leaves an unfinished edit, whose ValueChanged is then drained so that the checks below see
  // only what the loss of focus queues.
  s->increment_with_events(Finish::no);
  h.run_until_idle();
  in.view_lost_focus();  // the whole window: the edit stays pending
  EXPECT_TRUE(pending(*s).empty());
  EXPECT_TRUE(s->pending_value());
  in.focus(*s->focus_object());
  in.blur();
  EXPECT_EQ(pending(*s), Strings{"ValueFinished"});
  EXPECT_FALSE(s->pending_value());
  h.run_until_idle();
  // The earlier blur already finished the edit, so a second round of focus and blur must not
  // report it again.
  in.focus(*s->focus_object());
  in.blur();  // nothing pending: nothing queued
  EXPECT_TRUE(pending(*s).empty());
}

// ---- test hooks -----------------------------------------------------------------------------------------

TEST_F(SpinControlTest, TestActionsAndProperties) {
  auto s = make<SpinControl>(kw("value", 5), kw("format-spec", String("<%s>")));
  // The properties return formatted text rather than raw values, which the brackets from
  // format-spec make visible.
  EXPECT_EQ(s->get_test_property(String("min")), Any("<0>"));
  EXPECT_EQ(s->get_test_property(String("max")), Any("<100>"));
  EXPECT_EQ(s->get_test_property(String("value")), Any("<5>"));
  // An unknown property name yields null instead of raising.
  EXPECT_TRUE(s->get_test_property(String("colour")).is_null());

  // The argument is text and goes through the control's parsing, so "42" is stored as an int. The
  // action queues the same two events as a finished user edit.
  s->test_run(String("Set"), {Any("42")});
  expect_value(s->value(), 42, "Set");
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueFinished"}));
  h.run_until_idle();
  // From 42 this goes to 43, 44 and back to 43.
  s->test_run(String("Next"), {});
  s->test_run(String("Next"), {});
  s->test_run(String("Prev"), {});
  expect_value(s->value(), 43, "Next, Next, Prev");
  // Drains the events of the three steps, so that the empty queue expected at the end speaks for
  // the refused calls alone.
  h.run_until_idle();

  EXPECT_EQ(test::raised_message<ValidationException>([&] { s->test_run(String("Set"), {Any("x")}); }),
            "Cannot parse 'x' as a value of type int.");
  // A wrong number of arguments raises an assertion whose message is the failed condition: Set
  // takes one, Next and Prev take none.
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { s->test_run(String("Set"), {}); }), "args.size == 1");
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { s->test_run(String("Next"), {Any(1)}); }),
            "args.size == 0");
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { s->test_run(String("Prev"), {Any(1)}); }),
            "args.size == 0");
  // Parsing and argument checks come before any change, so the refused actions alter no value and
  // queue no event.
  expect_value(s->value(), 43, "after the refusals");
  EXPECT_TRUE(pending(*s).empty());
}

}  // namespace
}  // namespace orvo
