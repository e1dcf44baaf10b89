/*
 * Checks the slider's value model over integer, double and enumerated domains, then its events,
 * errors, formatting, test hooks and UI object. Most tests build a slider from a small spec, apply
 * a setter or a move, and compare the stored value by type as well as by content. Queued events
 * are read before the harness runs them, so a test that makes several changes must drain the queue
 * between its steps. Redraws are followed through refresh counters, read before and after a
 * change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui-toolkit/controls/logical-controls/slider-ui.h"
#include "gui-toolkit/controls/logical-controls/slider.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Message.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

// The harness belongs to the fixture, so each test gets a new one. Its run_until_idle call
// delivers the queued events and thereby empties what pending() sees.
struct SliderTest : ::testing::Test {
  test::GuiHarness h;
};

std::string text(const Any& v) { return v.to_display_string().to_utf8(); }

// The default of 0 can lie below lo, as with ints(5, 95). The tests that use such a domain set a
// value before reading one.
Ref<Domain> ints(int lo, int hi, int def = 0) {
  return make<StandardIntDomain>(kw("default-value", def), kw("min-allowable", lo), kw("max-allowable", hi));
}
Ref<Domain> doubles(double lo, double hi) {
  return make<StandardDoubleDomain>(kw("default-value", lo), kw("min-allowable", lo), kw("max-allowable", hi));
}
// The values reach the domain in the order given, unsorted, so the tests can tell the domain's
// order from the slider's sorted copy.
Ref<Domain> letters(std::vector<Any> values) {
  auto d = make<StandardStringDomain>(kw("default-value", "a"));
  d->set_allowable_values(std::move(values));
  return d;
}

// A slider over domain d with the given spacings and snapping.
struct Spec {
  Ref<Domain> domain;
  // Spacings are held as Any so that one spec type can carry ints for integer and enumerated
  // domains and doubles for the others.
  Any major = 10, minor = 5;
  bool snap = false;
  // Every call makes a new slider, but all sliders of one spec share its domain object.
  Ref<Slider> make_slider() const {
    return make<Slider>(kw("domain", domain), kw("major-tick-spacing", major), kw("minor-tick-spacing", minor),
                        kw("snap-to-ticks?", snap));
  }
};

// Values compare with their types; doubles within rounding.
void expect_value(const Any& got, const Any& want, const std::string& what) {
  // A separate type check is needed because the integer 3 and the double 3.0 may compare equal.
  // Doubles then get a tolerance, since three steps of 0.1 add up to slightly more than 0.3.
  EXPECT_EQ(got.type(), want.type()) << what << ": got " << text(got);
  if (want.holds<double>() && got.holds<double>())
    EXPECT_NEAR(got.as_double(), want.as_double(), 1e-12) << what;
  else
    EXPECT_TRUE(got.equals(want)) << what << ": got " << text(got) << ", want " << text(want);
}

// Gives the class names of the events queued for this slider, in queue order.
Strings pending(const Slider& s) { return test::pending_classes(&s); }

// ---- defaults -------------------------------------------------------------------------------------------

TEST_F(SliderTest, DefaultSlider) {
  auto s = make<Slider>();
  expect_value(s->value(), 0, "value");
  expect_value(s->min_value(), 0, "min");
  expect_value(s->max_value(), 100, "max");
  expect_value(s->unitsize(), 5, "unitsize");
  expect_value(s->blocksize(), 10, "blocksize");
  EXPECT_TRUE(dynamic_cast<StandardIntDomain*>(s->domain().get()));
  EXPECT_FALSE(s->allowable_values().has_value());
  EXPECT_TRUE(s->initialized());
  EXPECT_TRUE(s->has_value());
  EXPECT_EQ(s->value_type(), Type::any_type());
  EXPECT_TRUE(s->get_bool(opt::avoid_page_break));
  EXPECT_EQ(s->orientation(), Orientation::horizontal);
  EXPECT_TRUE(dynamic_cast<PlaceholderSliderUI*>(s->ui_object()));
  EXPECT_EQ(s->style_element(), String("Slider"));
  EXPECT_EQ(s->test_type_name(), String("OrvoSlider"));
  EXPECT_TRUE(pending(*s).empty());
  s->set_option(opt::style_element, "Knobby");
  EXPECT_EQ(s->style_element(), String("Knobby"));
}

TEST_F(SliderTest, UnitAndBlockSizesFallBackThroughTheSpacings) {
  // A unit size of zero or less falls back to the minor spacing, then the major, then 1. A block
  // size falls back to the major spacing, then to the resulting unit size. With spacings 0 and 5
  // both become 5; with no spacings and a unit of 3, the block becomes 3 too.
  struct Case { Any major, minor, unit, block; Any want_unit, want_block; };
  const Case cases[] = {
      {10, 5, -1, -1, 5, 10}, {10, 5, 2, 7, 2, 7}, {10, 0, -1, -1, 10, 10}, {0, 5, -1, -1, 5, 5},
      {0, 0, -1, -1, 1, 1},   {0, 0, 3, -1, 3, 3}, {10, 5, 0, 0, 5, 10},
  };
  for (auto& c : cases) {
    auto s = Spec{ints(0, 100), c.major, c.minor}.make_slider();
    s->set_unitsize(c.unit);
    s->set_blocksize(c.block);
    std::string what = text(c.major) + "/" + text(c.minor) + "/" + text(c.unit) + "/" + text(c.block);
    expect_value(s->unitsize(), c.want_unit, what + " unit");
    expect_value(s->blocksize(), c.want_block, what + " block");
  }
}

// ---- value: clamping, rounding, snapping ----------------------------------------------------------------

TEST_F(SliderTest, ValueIsRoundedSnappedAndClamped) {
  // The specs are named locals because each case keeps only a reference to one, so they must
  // outlive the table.
  const Spec plain{ints(0, 100)};
  const Spec big{ints(0, 1 << 30)};
  const Spec unit{doubles(0, 1)};
  const Spec abc{letters({"a", "c", "b"})};
  const Spec snap{ints(0, 100), 10, 3, true};
  // Ticks lie at 5, 15, 25 and so on for the major spacing, and at 5, 8, 11, 14, 17 for the minor
  // one. The value 16 is one away from both 15 and 17, and the tie goes to the major tick 15.
  const Spec snap5{ints(5, 95), 10, 3, true};
  const Spec snap_unit{doubles(0, 1), 0.5, 0.1, true};
  // Positions 0 and 3 are the only ticks among six letters. "c" at position 2 is nearer to 3 and
  // becomes "d"; "f" at position 5 also goes back to "d", because the next tick at 6 lies beyond
  // the last letter.
  const Spec snap_abc{letters({"a", "b", "c", "d", "e", "f"}), 3, 0, true};
  struct Case { const Spec& spec; Any in, want; };
  const Case cases[] = {
      // An int domain rounds to the nearest integer and clamps.
      {plain, 150, 100}, {plain, -3, 0}, {plain, 42.6, 43}, {plain, 42.5, 43}, {plain, 42.4, 42},
      {plain, -0.4, 0}, {plain, 1e20, 100}, {plain, -1e20, 0}, {plain, std::int64_t(7), 7}, {plain, 60.0f, 60},
      // Integers stay exact (a trip through a float would store 16777216).
      {big, 16777217, 16777217}, {big, 16777217.0, 16777217},
      // A double domain converts and clamps.
      {unit, 1.5, 1.0}, {unit, -0.1, 0.0}, {unit, 0.25, 0.25}, {unit, 1, 1.0},
      // An enumerated domain takes allowable values only.
      {abc, "b", "b"}, {abc, "c", "c"}, {abc, "z", "a"}, {abc, 1, "a"},
      // Snapping: the nearer of the major and the minor candidate, the major one on a tie.
      {snap, 9.6, 10}, {snap, 4, 3}, {snap, 5, 6}, {snap, 98, 99}, {snap, 99.6, 100}, {snap, 100, 100},
      {snap, 150, 100}, {snap, -7, 0},
      // Ticks count from the minimum.
      {snap5, 9, 8}, {snap5, 6, 5}, {snap5, 94, 95}, {snap5, 13, 14}, {snap5, 16, 15},
      {snap_unit, 0.33, 0.3}, {snap_unit, 0.46, 0.5}, {snap_unit, 0.74, 0.7},
      // Enumerated snapping counts positions: ticks at a and d only.
      {snap_abc, "b", "a"}, {snap_abc, "c", "d"}, {snap_abc, "f", "d"}, {snap_abc, "z", "a"},
  };
  for (auto& c : cases) {
    // A new slider for each case keeps one case's stored value from affecting the next.
    auto s = c.spec.make_slider();
    s->set_value(c.in);
    expect_value(s->value(), c.want, text(c.in));
  }
}

TEST_F(SliderTest, AllowableValuesAreSortedByTheDomain) {
  auto s = Spec{letters({"a", "c", "b"})}.make_slider();
  ASSERT_TRUE(s->allowable_values().has_value());
  Strings got;
  for (auto& v : *s->allowable_values()) got.push_back(text(v));
  EXPECT_EQ(got, (Strings{"a", "b", "c"}));
  expect_value(s->min_value(), "a", "min");
  expect_value(s->max_value(), "c", "max");
  // Positions are ints: spacings are converted.
  expect_value(s->major_tick_spacing(), 10, "major");
  // The fraction is dropped, not rounded: 2.7 becomes 2.
  s->set_minor_tick_spacing(2.7);
  expect_value(s->minor_tick_spacing(), 2, "minor");

  // The domain keeps its own order; the slider's copy is separate.
  EXPECT_EQ(text((*s->domain()->allowable_values())[1]), "c");
  s->set_allowable_values(std::vector<Any>{});  // an empty list counts as none
  EXPECT_FALSE(s->allowable_values().has_value());
}

TEST_F(SliderTest, SpacingsFollowTheDomainType) {
  auto s = make<Slider>(kw("domain", doubles(0, 1)), kw("major-tick-spacing", 1), kw("minor-tick-spacing", 0.25));
  expect_value(s->major_tick_spacing(), 1.0, "major");
  expect_value(s->minor_tick_spacing(), 0.25, "minor");
  expect_value(s->unitsize(), 0.25, "unit");
  // A new domain also converts the spacings already stored. 1.0 becomes 1 and 0.25 is cut to 0,
  // and since 0 counts as no minor spacing, the unit size moves on to the major one.
  s->set_domain(ints(0, 10));
  expect_value(s->major_tick_spacing(), 1, "major as int");
  expect_value(s->minor_tick_spacing(), 0, "minor truncated");
  expect_value(s->unitsize(), 1, "unit falls back to the major spacing");
}

// ---- range pair ---------------------------------------------------------------------------------------

TEST_F(SliderTest, RangePairIsClampedWithTheDomainsComparison) {
  const Spec plain{ints(0, 100)};
  const Spec unit{doubles(0, 1)};
  // An end outside the letters is clamped by comparison, so "z" becomes "c" and "0" becomes "a".
  // This differs from set_value, where the unknown "z" becomes "a".
  const Spec abc{letters({"a", "c", "b"})};
  // There is a range only when the ends still differ after clamping: 200 to 300 becomes 100 to 100
  // and has none. Ends given in reverse, such as 60 and 40, are kept in that order. An end within
  // the bounds keeps its type, so 30.0 stays a double over an int domain yet equals 30.
  struct Case { const Spec& spec; Any start, end, want_start, want_end; bool has_range; };
  const Case cases[] = {
      {plain, -5, 50, 0, 50, true},    {plain, 30, 30, 30, 30, false}, {plain, 200, 300, 100, 100, false},
      {plain, 60, 40, 60, 40, true},   {plain, 30, 30.0, 30, 30.0, false},
      {unit, 0.2, 2.0, 0.2, 1.0, true}, {unit, -1.0, -2.0, 0.0, 0.0, false},
      {abc, "a", "z", "a", "c", true}, {abc, "b", "b", "b", "b", false}, {abc, "0", "b", "a", "b", true},
  };
  for (auto& c : cases) {
    auto s = c.spec.make_slider();
    auto before = s->visual_refresh_count();
    s->set_range(c.start, c.end);
    auto [start, end] = s->get_range();
    std::string what = text(c.start) + ".." + text(c.end);
    expect_value(start, c.want_start, what + " start");
    expect_value(end, c.want_end, what + " end");
    EXPECT_EQ(s->has_range(), c.has_range) << what;
    // Setting both ends costs one redraw, not one for each end, and it happens whether or not a
    // range results.
    EXPECT_EQ(s->visual_refresh_count(), before + 1) << what;
  }
}

TEST_F(SliderTest, HasRangeRedrawsOnlyWhenItChanges) {
  auto s = make<Slider>();
  auto before = s->visual_refresh_count();
  // The flag is already false on a new slider, so this must not redraw.
  s->set_has_range(false);
  EXPECT_EQ(s->visual_refresh_count(), before);
  s->set_has_range(true);
  EXPECT_TRUE(s->has_range());
  EXPECT_EQ(s->visual_refresh_count(), before + 1);
  s->set_domain(ints(0, 10));  // a new domain clears the range flag
  EXPECT_FALSE(s->has_range());
}

// ---- moves --------------------------------------------------------------------------------------------

TEST_F(SliderTest, UnitAndBlockMoves) {
  const Spec plain{ints(0, 100)};
  // With the default spacings of 10 and 5, a single step is longer than the three positions, so
  // every move with a nonzero count ends at "a" or "c".
  const Spec abc{letters({"a", "c", "b"})};
  const Spec unit{doubles(0, 1), 0.5, 0.1};
  // The two kinds of ticks merge into 5, 8, 11, 14, 15, 17 and so on. Three unit moves from 11
  // pass 14 and 15 and end at 17, and one move back from there stops at 15.
  const Spec snap5{ints(5, 95), 10, 3, true};
  const Spec snap0{ints(0, 100), 10, 3, true};
  const Spec major_only{ints(5, 95), 10, 0, true};
  // The merged ticks are positions 0, 2, 3 and 4, so "a", "c", "d" and "e". Moving nine units from
  // "a" therefore ends at "e", the last tick, and not at "f".
  const Spec snap_abcdef{letters({"a", "b", "c", "d", "e", "f"}), 3, 2, true};
  struct Case { const Spec& spec; Any start; bool units; int n; Any want; };
  // The very large counts check that the step is not computed in 32 bits: 1000000000 units of 5
  // would overflow there, while the expected result is simply the nearest bound.
  const Case cases[] = {
      {plain, 0, true, 1, 5},       {plain, 0, false, 1, 10},    {plain, 0, false, -1, 0},
      {plain, 50, true, -3, 35},    {plain, 98, true, 1, 100},   {plain, 0, true, 1000000000, 100},
      {plain, 50, true, 0, 50},
      {abc, "a", true, 5, "c"},     {abc, "c", true, -1, "a"},   {abc, "a", false, 1, "c"},
      {unit, 0.0, true, 3, 0.3},    {unit, 0.0, false, 1, 0.5},  {unit, 0.9, false, 1, 1.0},
      // With snapping on both kinds of ticks, a unit move goes tick by tick from the minimum.
      {snap5, 5, true, 1, 8},       {snap5, 8, true, 1, 11},     {snap5, 11, true, 3, 17},
      {snap5, 17, true, -1, 15},    {snap5, 15, true, -2, 11},   {snap5, 5, true, -1, 5},
      {snap5, 95, true, 1, 95},     {snap5, 5, false, 1, 15},    {snap5, 15, false, -1, 5},
      {snap5, 5, true, 2000000000, 95}, {snap5, 95, true, -2000000000, 5},
      // From a minimum of 0 the ticks are where they always were.
      {snap0, 0, true, 1, 3},       {snap0, 9, true, 1, 10},     {snap0, 10, true, 1, 12},
      {snap0, 12, true, -1, 10},    {snap0, 0, true, 4, 10},     {snap0, 10, false, 1, 20},
      // One kind of tick: the move is n spacings.
      {major_only, 5, true, 1, 15}, {major_only, 25, true, -2, 5},
      {snap_abcdef, "a", true, 1, "c"}, {snap_abcdef, "c", true, 1, "d"}, {snap_abcdef, "a", false, 1, "d"},
      {snap_abcdef, "a", true, 9, "e"}, {snap_abcdef, "d", true, -1, "c"},
  };
  for (auto& c : cases) {
    // Both variants must reach the same value; they differ only in the events they queue.
    for (bool events : {false, true}) {
      auto s = c.spec.make_slider();
      s->set_value(c.start);
      std::string what = text(c.start) + (c.units ? " units " : " blocks ") + std::to_string(c.n);
      if (events) {
        c.units ? s->adjust_by_units_with_events(c.n) : s->adjust_by_blocks_with_events(c.n);
        // Whether a change event is due depends on the value and not on the count. A move against
        // a bound, or by 0, queues only ValueFinished.
        bool moved = !s->value().equals(c.start);
        EXPECT_EQ(pending(*s), moved ? (Strings{"ValueChanged", "ValueFinished"}) : Strings{"ValueFinished"})
            << what;
      } else {
        c.units ? s->adjust_by_units(c.n) : s->adjust_by_blocks(c.n);
        EXPECT_TRUE(pending(*s).empty()) << what;
      }
      expect_value(s->value(), c.want, what);
      // Empties the queue before the next slider is made, so no events are carried over between
      // rounds.
      h.run_until_idle();
    }
  }
}

// ---- events -------------------------------------------------------------------------------------------

TEST_F(SliderTest, SetValueWithEvents) {
  auto s = make<Slider>();
  s->set_value_with_events(40);
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueFinished"}));
  // Delivers the first pair of events, so that the next check sees only those of the two calls
  // that follow.
  h.run_until_idle();
  s->set_value_with_events(40);  // unchanged
  s->set_value_with_events(40.2);  // differs, but stores the same 40
  EXPECT_EQ(pending(*s), (Strings{"ValueFinished", "ValueFinished"}));
  h.run_until_idle();
  // Programmatic changes queue nothing.
  s->set_value(10);
  s->set_value_as_any(20);
  // Unsetting returns to the default 0, not to the 20 set just before. Three blocks of 10 then
  // give the 30 expected below; from 20 the result would be 50.
  s->unset_value();
  s->adjust_by_blocks(3);
  EXPECT_TRUE(pending(*s).empty());
  expect_value(s->value(), 30, "after the programmatic changes");
}

TEST_F(SliderTest, AdjustingHoldsBackValueFinished) {
  auto s = make<Slider>();
  s->set_value_is_adjusting(true);
  EXPECT_TRUE(s->value_is_adjusting());
  // Each of the three values is a change and queues ValueChanged at once, while the matching
  // ValueFinished is held back.
  for (int v : {10, 20, 30}) s->set_value_with_events(v);
  s->set_value_with_events(30);  // no change: nothing while adjusting
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueChanged", "ValueChanged"}));
  EXPECT_TRUE(s->pending_value());
  // Ending the adjustment queues one ValueFinished for all three changes and clears the pending
  // flag.
  s->set_value_is_adjusting(false);
  EXPECT_FALSE(s->pending_value());
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueChanged", "ValueChanged", "ValueFinished"}));
  h.run_until_idle();

  // An adjustment without a change queues nothing at all.
  s->set_value_is_adjusting(true);
  s->set_value_with_events(30);
  s->set_value_with_events(1000);  // clamps to 100: a change
  s->set_value_with_events(100);
  s->set_value_is_adjusting(false);
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueFinished"}));
  h.run_until_idle();
  // An adjustment in which the value only gets set to what it already is ends without a
  // ValueFinished, unlike the same call outside an adjustment.
  s->set_value_is_adjusting(true);
  s->set_value_with_events(100);
  s->set_value_is_adjusting(false);
  EXPECT_TRUE(pending(*s).empty());
}

// A subclass that changes the value with events while it is being built.
class EagerSlider : public Slider {
public:
  void set_domain(Ref<Domain> d) override {
    // The base must take the domain first, because the values set below are clamped to it.
    Slider::set_domain(d);
    // One change is made inside an adjustment and one outside, so both ways of queuing
    // ValueFinished are covered. On an initialized slider this gives two pairs of events.
    set_value_is_adjusting(true);
    set_value_with_events(42);
    set_value_is_adjusting(false);
    set_value_with_events(43);
  }
};

TEST_F(SliderTest, NothingIsQueuedBeforeTheSliderIsInitialized) {
  auto s = make<EagerSlider>(kw("value", 7));
  EXPECT_TRUE(pending(*s).empty());
  expect_value(s->value(), 7, "the value keyword comes after the domain");
  // The early changes must not cost redraws either, so the count equals that of a plain slider
  // built with the same value.
  EXPECT_EQ(s->state_refresh_count(), make<Slider>(kw("value", 7))->state_refresh_count());
  // Once initialized, a later domain keeps the slider initialized and its changes queue events.
  s->set_domain(ints(0, 50));
  EXPECT_TRUE(s->initialized());
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
}

TEST_F(SliderTest, RedrawsOnlyWhenTheValueChanges) {
  auto s = make<Slider>();
  auto before = s->state_refresh_count();
  s->set_value(0);
  // The comparison is made after clamping, so a different input that stores the same value does
  // not redraw.
  s->set_value(-5);  // clamps to the same 0
  EXPECT_EQ(s->state_refresh_count(), before);
  s->set_value(5);
  EXPECT_EQ(s->state_refresh_count(), before + 1);
  // A spacing change counts as a state refresh too, although the value stays at 5.
  s->set_major_tick_spacing(20);
  EXPECT_EQ(s->state_refresh_count(), before + 2);
}

// ---- argument errors ----------------------------------------------------------------------------------

TEST_F(SliderTest, SpacingsMustBeNumbers) {
  using Setter = void (Slider::*)(const Any&);
  // The setters are held as member pointers, so one loop can run all four against the same bad
  // values.
  struct Case { Setter set; const char* name; };
  const Case cases[] = {
      {&Slider::set_unitsize, "unitsize"},
      {&Slider::set_blocksize, "blocksize"},
      {&Slider::set_major_tick_spacing, "major-tick-spacing"},
      {&Slider::set_minor_tick_spacing, "minor-tick-spacing"},
  };
  for (auto& c : cases) {
    // Null and a distance are refused along with text and booleans: a spacing has to be a plain
    // number without a unit.
    for (Any bad : {Any("x"), Any(true), Any(), Any(Distance::pt(3))}) {
      auto s = make<Slider>();
      auto before = s->state_refresh_count();
      EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { (s.get()->*c.set)(bad); }),
                "The value '" + text(bad) + "' of " + c.name + " must be a number.");
      // The defaults of 5 and 10 and an unchanged refresh count show that the argument is checked
      // before anything is stored.
      expect_value(s->unitsize(), 5, c.name);
      expect_value(s->blocksize(), 10, c.name);
      EXPECT_EQ(s->state_refresh_count(), before);
    }
  }
  // A keyword at construction is checked in the same way as a setter call and raises the same
  // message.
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([] { make<Slider>(kw("minor-tick-spacing", "y")); }),
            "The value 'y' of minor-tick-spacing must be a number.");
}

TEST_F(SliderTest, DomainErrors) {
  // Takes no arguments and returns an integer, so it would fit the domain's type; it is refused as
  // a default because it is a procedure.
  auto proc = make<Procedure>(std::vector<Type>{}, Type::int_type(), [](std::vector<Any>&) { return Any(1); });
  auto no_max = make<StandardIntDomain>(kw("min-allowable", 0));
  auto no_min = make<StandardDoubleDomain>(kw("max-allowable", 1.0));
  auto computed = make<StandardIntDomain>(kw("default-value", proc), kw("min-allowable", 0), kw("max-allowable", 9));
  auto one_letter = letters({"a"});
  auto strings = make<StandardStringDomain>();
  auto bare_any = make<StandardAnyDomain>();
  // The last field is true where the slider must keep its old domain and value after the error.
  // For the other cases only the message is checked, so nothing is promised about the state left
  // behind.
  struct Case { Ref<Domain> domain; const char* message; bool leaves_slider_unchanged; };
  const Case cases[] = {
      {strings, "The type of domain 'StandardStringDomain' must be a unitless numeric type if not enumerating over "
                "a set of allowed values.", true},
      {bare_any, "The type of domain 'StandardAnyDomain' must be a unitless numeric type if not enumerating over "
                 "a set of allowed values.", true},
      {nullptr, "The type of domain 'null' must be a unitless numeric type if not enumerating over "
                "a set of allowed values.", true},
      {no_max, "The domain must provide 'min-allowable' and 'max-allowable' values.", true},
      {no_min, "The domain must provide 'min-allowable' and 'max-allowable' values.", true},
      {computed, "The default-value for a Domain associated with a Slider cannot be a proc.", false},
      {ints(5, 5, 5), "A Slider must have at least two values.", false},
      {doubles(0.5, 0.5), "A Slider must have at least two values.", false},
      {one_letter, "A Slider must have at least two values.", false},
  };
  for (auto& c : cases) {
    if (c.domain) {  // a null keyword means the default domain
      EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { make<Slider>(kw("domain", c.domain)); }), c.message);
    }
    // The value 30 differs from the default 0, so a reset on the way to the error would show.
    auto s = make<Slider>(kw("value", 30));
    auto old = s->domain();
    EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { s->set_domain(c.domain); }), c.message);
    if (c.leaves_slider_unchanged) {
      EXPECT_EQ(s->domain(), old) << c.message;
      expect_value(s->value(), 30, c.message);
    }
  }
  // An enumerated domain of any type is accepted.
  auto enumerated_any = make<StandardAnyDomain>(kw("default-value", 2));
  // Numbers and a string can be mixed because the values are enumerated. The slider orders them
  // with "x" last, which makes it the maximum, while the value starts at the domain's default of
  // 2.
  enumerated_any->set_allowable_values(std::vector<Any>{3, "x", 2});
  auto s = make<Slider>(kw("domain", enumerated_any));
  expect_value(s->value(), 2, "value");
  expect_value(s->max_value(), "x", "max");
}

TEST_F(SliderTest, OptionValuesAreChecked) {
  auto s = make<Slider>();
  EXPECT_EQ(test::raised_message<Error>([&] { s->set_option("format-spec", 5); }), "Invalid value for option 'format-spec': 5");
  // This procedure takes only the value. The one accepted in the formatting test takes the value
  // and the slider, so the signature is checked when the option is set and not at the first call.
  auto wrong = make<Procedure>(std::vector<Type>{Type::any_type()}, Type::string_type(),
                                            [](std::vector<Any>&) { return Any("?"); });
  EXPECT_THROW(s->set_option("format-spec", wrong), Error);
  EXPECT_TRUE(s->get_option("format-spec").is_null());
  // A wrong name and a wrong type are refused alike, and the getter and setter speak the same enum.
  EXPECT_EQ(test::raised_message<Error>([&] { s->set_option("orientation", "diagonal"); }),
            "Invalid value for option 'orientation': diagonal");
  EXPECT_EQ(test::raised_message<Error>([&] { s->set_option("orientation", 1); }),
            "Invalid value for option 'orientation': 1");
  EXPECT_EQ(s->orientation(), Orientation::horizontal);
  s->set_orientation(Orientation::vertical);
  EXPECT_EQ(s->orientation(), Orientation::vertical);
  // The option reads back as a name, while the typed getter gives the enum value for the same
  // setting.
  EXPECT_EQ(s->get_option("orientation"), Any("vertical"));
}

// ---- formatting -----------------------------------------------------------------------------------------

TEST_F(SliderTest, FormattedData) {
  auto s = make<Slider>();
  EXPECT_EQ(s->get_formatted_data(42), String("42"));
  // In the format, %s stands for the value and the doubled percent sign prints a single one.
  s->set_option("format-spec", "%s%%");
  EXPECT_EQ(s->get_formatted_data(42), String("42%"));
  Slider* seen = nullptr;
  auto proc = make<Procedure>(std::vector<Type>{Type::any_type(), Type::of_class<Slider>()}, Type::string_type(),
                                           [&](std::vector<Any>& a) {
                                             // The second argument is the slider being formatted.
                                             // It is stored here so that its identity can be
                                             // checked after the call.
                                             seen = a[1].as<Slider>();
                                             return Any(String("<") + a[0].to_display_string() + String(">"));
                                           });
  auto before = s->state_refresh_count();
  s->set_option("format-spec", proc);
  // A new format changes the text shown even though the value stays the same, so it must redraw
  // once.
  EXPECT_EQ(s->state_refresh_count(), before + 1);
  EXPECT_EQ(s->get_formatted_data(7), String("<7>"));
  EXPECT_EQ(seen, s.get());
  EXPECT_EQ(make<Slider>(kw("domain", doubles(0, 1)))->get_formatted_data(0.5), String("0.5"));
}

// ---- test hooks -----------------------------------------------------------------------------------------

TEST_F(SliderTest, TestRunActions) {
  // The container is needed to see that a test action also makes the slider the active control, as
  // a user's press would.
  auto box = make<StandardActiveTraversalContainer>();
  auto s = make<Slider>();
  box->add(s);
  // The count may arrive as text. Two lines are two unit moves of 5, so the value goes from 0 to
  // 10, and the action itself returns null.
  EXPECT_EQ(s->test_run("DragLine", {String("2")}), Any());
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(s.get()));
  EXPECT_TRUE(s->ui_object()->ui_graphic()->has_key_focus());
  expect_value(s->value(), 10, "DragLine 2");
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueFinished"}));
  h.run_until_idle();
  // A plain integer is accepted as well: three blocks of 10 take the value from 10 to 40.
  s->test_run("DragPage", {3});
  expect_value(s->value(), 40, "DragPage 3");
  s->test_run("DragPage", {String("-1")});
  expect_value(s->value(), 30, "DragPage -1");
  s->test_run("Drag", {String("42")});
  expect_value(s->value(), 42, "Drag 42");
  s->test_run("Drag", {String("42")});
  // Since the last drain there were two page moves and one drag that changed the value, which
  // gives three pairs. The second drag to 42 changed nothing and adds only a ValueFinished.
  EXPECT_EQ(pending(*s), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished", "ValueChanged",
                                  "ValueFinished", "ValueFinished"}));
  EXPECT_THROW(s->test_run("Drag", {String("forty")}), ValidationException);

  // Both too few and too many arguments must fail the same assertion, for each of the three
  // actions.
  for (auto& args : {std::vector<Any>{}, std::vector<Any>{1, 2}})
    for (const char* action : {"DragLine", "DragPage", "Drag"})
      EXPECT_EQ(test::raised_message<AssertionFailure>([&] { s->test_run(action, args); }), "args.size == 1") << action;
  EXPECT_THROW(s->test_run("Fly", {}), Error);  // the base's unknown action

  auto letters_slider = Spec{letters({"a", "c", "b"})}.make_slider();
  // On an enumerated slider the argument is the value itself, not a position.
  letters_slider->test_run("Drag", {String("b")});
  expect_value(letters_slider->value(), "b", "Drag b");
}

TEST_F(SliderTest, TestProperties) {
  auto s = make<Slider>(kw("value", 42));
  // Test properties are returned as text, even for numbers, so a double minimum reads "0.0" and
  // not "0".
  EXPECT_EQ(s->get_test_property("min"), Any("0"));
  EXPECT_EQ(s->get_test_property("max"), Any("100"));
  EXPECT_EQ(s->get_test_property("value"), Any("42"));
  EXPECT_EQ(s->get_test_property("orientation"), Any("HSCROLL"));
  s->set_option("orientation", "vertical");
  EXPECT_EQ(s->get_test_property("orientation"), Any("VSCROLL"));
  EXPECT_EQ(s->orientation(), Orientation::vertical);
  // An unknown property gives null and does not raise.
  EXPECT_TRUE(s->get_test_property("colour").is_null());

  auto d = make<Slider>(kw("domain", doubles(0, 1)), kw("value", 0.25));
  EXPECT_EQ(d->get_test_property("min"), Any("0.0"));
  EXPECT_EQ(d->get_test_property("value"), Any("0.25"));
  auto e = Spec{letters({"a", "c", "b"})}.make_slider();
  EXPECT_EQ(e->get_test_property("max"), Any("c"));
}

// ---- the UI object ------------------------------------------------------------------------------------

class CountingSliderUI : public SliderUI {
public:
  int label_notes = 0;
  void note_labels_changed() override { ++label_notes; }
};
// Has no factory of its own, so its UI object has to come from the one registered for Slider.
class SubSlider : public Slider {};

TEST_F(SliderTest, UIObjectComesFromTheSliderFactory) {
  // The factory is registered in the current look and feel, which is why the test clears it again.
  // After that, new sliders get the placeholder back.
  current_look_and_feel().register_factory<Slider>([] { return Ref<Graphic>(make<CountingSliderUI>()); });
  auto s = make<Slider>();
  auto* ui = dynamic_cast<CountingSliderUI*>(s->ui_object());
  ASSERT_TRUE(ui);
  // The UI object must know its slider as soon as the slider has been made, without a further
  // call.
  EXPECT_EQ(ui->slider(), s.get());
  s->note_labels_changed();
  EXPECT_EQ(ui->label_notes, 1);
  EXPECT_TRUE(dynamic_cast<CountingSliderUI*>(make<SubSlider>()->ui_object()));
  current_look_and_feel().clear();
  EXPECT_TRUE(dynamic_cast<PlaceholderSliderUI*>(make<SubSlider>()->ui_object()));
  make<Slider>()->note_labels_changed();  // the placeholder does nothing
}

TEST_F(SliderTest, UIFocusAndPress) {
  auto box = make<StandardActiveTraversalContainer>();
  auto s = make<Slider>();
  box->add(s);
  auto* ui = dynamic_cast<SliderUI*>(s->ui_object());
  ASSERT_TRUE(ui);
  Strings heard;
  // Records whether the event was already consumed when it reached the slider. "in consumed" shows
  // that the UI object handles focus first and then still passes it on.
  s->on<FocusIn>([&](FocusIn& e) { heard.push_back(e.consumed() ? "in consumed" : "in"); });
  s->on<PointerPress>([&](PointerPress&) { heard.push_back("press"); });

  auto draws = ui->draw_request_count();
  auto press = make<PointerPress>();
  press->button = left_button;
  // One left press is consumed, makes the slider active and gives its UI object key focus, which
  // in turn requests a redraw.
  ui->handle_event(*press);
  EXPECT_TRUE(press->consumed());
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(s.get()));
  EXPECT_TRUE(ui->has_key_focus());  // activation gave the UI object key focus
  EXPECT_TRUE(ui->has_focus());
  EXPECT_GT(ui->draw_request_count(), draws);
  EXPECT_EQ(heard, (Strings{"in consumed"}));  // the consumed press is not fired at the slider

  auto out = make<FocusOut>();
  ui->handle_event(*out);
  EXPECT_FALSE(ui->has_focus());
  EXPECT_TRUE(out->consumed());

  // A right press, and any press on a disabled slider, go on to the slider unconsumed.
  heard.clear();
  auto right = make<PointerPress>();
  right->button = right_button;
  ui->handle_event(*right);
  EXPECT_FALSE(right->consumed());
  // From here on the slider stays disabled, including for the focus and drag events at the end of
  // the test.
  s->set_option(opt::enabled, false);
  auto left = make<PointerPress>();
  left->button = left_button;
  ui->handle_event(*left);
  EXPECT_FALSE(left->consumed());
  EXPECT_EQ(heard, (Strings{"press", "press"}));
  // A disabled slider still records that it has focus but leaves the event unconsumed, whereas the
  // enabled one consumed it.
  auto in = make<FocusIn>();
  ui->handle_event(*in);
  EXPECT_TRUE(ui->has_focus());
  EXPECT_FALSE(in->consumed());

  // The slider itself consumes a drag start, even while it is disabled.
  auto drag = make<DragStarted>();
  s->handle_event(*drag);
  EXPECT_TRUE(drag->consumed());
}

TEST_F(SliderTest, TickLengthsAreInherited) {
  auto box = make<VBox>();
  auto s = make<Slider>();
  box->add(s);
  Graphic* ui = s->ui_object()->ui_graphic();
  EXPECT_EQ(ui->get_option(opt::major_tick_length), Any(Distance::pt(5)));
  EXPECT_EQ(ui->get_option(opt::minor_tick_length), Any(Distance::pt(3)));
  // The length is set on the box and read on the UI object inside the slider, so it has to pass
  // down through both. It is set after the slider was added, so a later change must get through as
  // well.
  box->set_option("major-tick-length", Distance::pt(8));
  EXPECT_EQ(ui->get_option(opt::major_tick_length), Any(Distance::pt(8)));
}

}  // namespace
}  // namespace orvo
