/*
 * Checks a scrollbar's arithmetic, its events, its thickness and the hooks that test automation
 * drives it by. A test makes a scrollbar, moves it by value, unit, block or option change, and
 * compares the position read back; event tests also attach a log, which is filled during the move
 * itself, so no event loop has to run. Positions lie between min and max less the thumb length,
 * which is why a 0 to 100 bar with a thumb of 10 ends at 90. The thickness preference is shared by
 * the tests in the process, so the fixture puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "gui-toolkit/controls/logical-controls/scrollbar-ui.h"
#include "gui-toolkit/controls/logical-controls/scrollbar.h"
#include "platform/gui-base/Preferences.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct ScrollbarTest : ::testing::Test {
  test::GuiHarness h;
  // Runs even when an assertion ends the test early; a leftover preference would break the test
  // that expects the 12 pt default.
  ~ScrollbarTest() override { prefs().reset("scrollbar-thickness"); }
};

// Stream formatting drops trailing zeros, so 90.0 is logged as "90", the form the expected lists
// use.
std::string number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Logs the scrollbar's Adjustment ("A <position>") and AdjustmentFinished ("F") deliveries.
struct AdjustmentLog {
  Strings lines;
  // The handlers capture this log's address, so the log must not be copied or moved, and no event
  // may be delivered once it is gone.
  explicit AdjustmentLog(Scrollbar& s) {
    s.on<Adjustment>([this](Adjustment& e) { lines.push_back("A " + number(e.position)); });
    s.on<AdjustmentFinished>([this](AdjustmentFinished&) { lines.push_back("F"); });
  }
  // Empties the log as it answers, so each check sees just the deliveries since the one before.
  Strings take() { return std::exchange(lines, {}); }
};

Ref<Scrollbar> bar(double min, double max, double thumb, double unit = 1.0, bool quantized = false) {
  return make<Scrollbar>(kw("min", min), kw("max", max), kw("unitsize", unit), kw("quantized?", quantized),
                         kw("thumb-length", thumb));
}

// ---- positions ------------------------------------------------------------------------------------------

TEST_F(ScrollbarTest, PositionRules) {
  struct Case {
    const char* what;
    double min, max, thumb, unit;
    bool quantized;
    // The bar is put here first, so that a wanted result differs from where a fresh bar might
    // already stand: "below min" has to travel from 50 to 0, and NaN has to leave 30 alone.
    double start, set;
    double want, want_thumb;
  };
  // With quantizing, the thumb is cut to whole units before the top is worked out: 25 in units of
  // 10 becomes 20, so the top is 80. Positions go to the nearest multiple of the unit counted from
  // 0 and are then clamped: with min 3, 4 rounds to 0 and comes back up to 3. Where the thumb is
  // longer than the range, min wins over the negative top.
  const Case cases[] = {
      {"inside", 0, 100, 10, 1, false, 0, 42.5, 42.5, 10},
      {"above the top", 0, 100, 10, 1, false, 0, 95, 90, 10},
      {"below min", 0, 100, 10, 1, false, 50, -5, 0, 10},
      {"quantized thumb and rounding", 0, 100, 25, 10, true, 0, 37, 40, 20},
      {"quantized near the top", 0, 100, 25, 10, true, 0, 79.9, 80, 20},
      {"quantized from 0, not from min", 5, 100, 0, 10, true, 5, 14, 10, 0},
      {"quantized at or below min", 5, 100, 0, 10, true, 50, 5, 5, 0},
      {"quantized rounding below min clamps", 3, 100, 0, 10, true, 50, 4, 3, 0},
      {"thumb longer than the range", 0, 10, 50, 1, false, 0, 5, 0, 50},
      {"min = max", 20, 20, 0, 1, false, 20, 25, 20, 0},
      {"minus infinity", 0, 100, 10, 1, false, 50, -inf, 0, 10},
      {"positive infinity reads as the top", 0, 100, 10, 1, false, 0, inf, 90, 10},
      {"quantized top from infinity", 0, 100, 25, 10, true, 0, inf, 80, 20},
      {"NaN is ignored", 0, 100, 10, 1, false, 30, nan, 30, 10},
      {"infinite unit quantizes to 0", 0, 100, 10, inf, true, 0, 37, 0, 0},
  };
  for (const auto& c : cases) {
    auto s = bar(c.min, c.max, c.thumb, c.unit, c.quantized);
    s->set_scroll_value(c.start);
    s->set_scroll_value(c.set);
    EXPECT_DOUBLE_EQ(s->get_scroll_value(), c.want) << c.what;
    EXPECT_DOUBLE_EQ(s->adjusted_thumb_length(), c.want_thumb) << c.what;
    EXPECT_FALSE(std::isnan(s->get_scroll_value())) << c.what;
  }
}

TEST_F(ScrollbarTest, InfinityStaysAtTheEndAndFollowsMax) {
  auto s = bar(0, 100, 10);
  AdjustmentLog log(*s);
  s->set_scroll_value(inf);
  EXPECT_EQ(log.take(), (Strings{"A 90", "F"}));
  // Infinity is kept as a wish to be at the end, so a larger max moves the position to 200 - 10 =
  // 190 and announces it like any other move.
  s->set_option(Scrollbar::max_option, 200.0);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 190);
  EXPECT_EQ(log.take(), (Strings{"A 190", "F"}));
  // A relative move starts from the position as read, 190, and leaves a finite value behind.
  s->scroll_by_units(-1);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 189);
  // A finite position is clamped by a smaller max and stays there when max grows again.
  s->set_option(Scrollbar::max_option, 100.0);
  // The smaller max brought 189 down to 90; a bar still held at infinity would read 290 after this
  // line.
  s->set_option(Scrollbar::max_option, 300.0);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 90);
}

TEST_F(ScrollbarTest, BoundsChangesRedrawEvenWhenThePositionStays) {
  auto s = bar(0, 100, 10);
  s->set_scroll_value(20);
  // Only growth of the count is checked, so the number of refreshes per change is left open.
  auto before = s->state_refresh_count();
  s->set_option(Scrollbar::max_option, 150.0);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 20);
  EXPECT_GT(s->state_refresh_count(), before);
}

// ---- events ---------------------------------------------------------------------------------------------

TEST_F(ScrollbarTest, AdjustmentExactlyWhenThePositionMovesBeyondEpsilon) {
  auto s = make<Scrollbar>(kw("value", 10.0));
  AdjustmentLog log(*s);
  EXPECT_EQ(s->last_value(), 10.0);  // announced to nobody while being built
  s->set_scroll_value(10);
  EXPECT_TRUE(log.take().empty());
  s->set_scroll_value(0);
  s->set_scroll_value(0);
  EXPECT_EQ(log.take(), (Strings{"A 0", "F"}));
  // The last announced value stays 0 although the stored one has changed.
  s->set_scroll_value(1e-300);  // moved by less than epsilon: stored, not announced
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(s->get_scroll_value(), 1e-300);
  EXPECT_EQ(s->last_value(), 0.0);
  // Just above the double epsilon of about 2.2e-16, so both events arrive.
  s->set_scroll_value(3e-16);
  EXPECT_EQ(log.take().size(), 2u);
  EXPECT_TRUE(test::pending_classes().empty());  // delivered at once, nothing queued
}

TEST_F(ScrollbarTest, DragHoldsTheFinishUntilItEnds) {
  auto s = bar(0, 100, 10);
  AdjustmentLog log(*s);
  s->set_is_adjusting(true);
  s->set_scroll_value(5);
  s->set_scroll_value(6);
  EXPECT_EQ(log.take(), (Strings{"A 5", "A 6"}));
  // Ending the drag delivers the one finish owed for both moves.
  s->set_is_adjusting(false);
  EXPECT_EQ(log.take(), (Strings{"F"}));
  s->set_is_adjusting(true);
  s->set_is_adjusting(false);  // no move: no finish
  EXPECT_TRUE(log.take().empty());
}

TEST_F(ScrollbarTest, FireAdjustmentAnswersTheConsumedMark) {
  auto s = bar(0, 100, 10);
  bool consume = true;
  s->on<Adjustment>([&](Adjustment& e) { if (consume) e.consume(); });
  s->set_scroll_value(7);
  // The move to 7 has already been announced from within set_scroll_value, so this direct call
  // finds no difference and answers false, even though the handler would consume an event.
  EXPECT_FALSE(s->fire_adjustment());  // nothing new to announce
  s->set_scroll_value(8);              // the kept object is cleared before reuse
  consume = false;
  s->set_scroll_value(9);
  EXPECT_EQ(s->last_value(), 9.0);
}

TEST_F(ScrollbarTest, AHandlerMayMoveTheScrollbarAgain) {
  auto s = bar(0, 100, 10);
  AdjustmentLog log(*s);
  // Moves again from inside the delivery of 50. The inner move runs through its own adjustment and
  // finish before the outer one gets to its finish, hence two "F" at the end. The test for 50
  // stops the recursion.
  s->on<Adjustment>([&](Adjustment& e) { if (e.position == 50) s->set_scroll_value(60); });
  s->set_scroll_value(50);
  EXPECT_EQ(log.take(), (Strings{"A 50", "A 60", "F", "F"}));
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 60);
}

// ---- moves ----------------------------------------------------------------------------------------------

TEST_F(ScrollbarTest, UnitAndBlockMoves) {
  auto s = bar(0, 100, 10, 2);
  s->scroll_by_units(3);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 6);
  s->scroll_by_blocks(1);  // blocksize 10
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 16);
  // 16 - 50 lies below min and is clamped.
  s->scroll_by_blocks(-5);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 0);

  auto q = bar(0, 1000, 0, 10, true);
  q->set_option(Scrollbar::blocksize_option, 25.0);
  q->scroll_by_blocks(1);  // 2.5 units round to 3
  EXPECT_DOUBLE_EQ(q->get_scroll_value(), 30);
  q->set_option(Scrollbar::blocksize_option, 4.0);  // a block is at least a unit
  // 4 / 10 rounds to 0 units, which would leave the bar stuck; one whole unit is used instead,
  // from 30 to 40.
  q->scroll_by_blocks(1);
  EXPECT_DOUBLE_EQ(q->get_scroll_value(), 40);
}

TEST_F(ScrollbarTest, SetToIncludeMovesTheLeastNeeded) {
  struct Case { double x, a, b, want; };
  // The last two arguments are fractions of the thumb that bound the band x must fall in. From
  // position 20 with a thumb of 10, 0.2 and 0.8 give 22 to 28, so 29 moves the bar up by 1, to 21.
  // NaN moves nothing.
  const Case cases[] = {
      {25, 0, 1, 20},    // inside the band: nothing
      {35, 0, 1, 25},    // above: up by the difference
      {5, 0, 1, 5},      // below: down by the difference
      {29, 0.2, 0.8, 21},
      {nan, 0, 1, 20},
  };
  for (const auto& c : cases) {
    auto s = bar(0, 100, 10);
    s->set_scroll_value(20);
    s->set_to_include(c.x, c.a, c.b);
    EXPECT_DOUBLE_EQ(s->get_scroll_value(), c.want) << c.x;
  }
}

TEST_F(ScrollbarTest, NaNNeverStored) {
  auto s = bar(0, 100, 10);
  AdjustmentLog log(*s);
  s->set_scroll_value(30);
  log.take();
  s->set_scroll_value(nan);
  EXPECT_TRUE(log.take().empty());
  // 30 + 1 + 10 gives 41; had the NaN been stored, both sums would be NaN too.
  s->scroll_by_units(1);
  s->scroll_by_blocks(1);
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 41);
  // Unlike a position, which is ignored when NaN, these options refuse it with an exception and
  // keep their former value.
  for (const OptionKey* k : {&Scrollbar::min_option, &Scrollbar::max_option, &Scrollbar::thumb_length_option,
                             &Scrollbar::unitsize_option, &Scrollbar::blocksize_option}) {
    EXPECT_ANY_THROW(s->set_option(*k, nan)) << k->name().to_utf8();
    EXPECT_FALSE(std::isnan(s->get_double(*k)));
  }
  EXPECT_DOUBLE_EQ(s->get_scroll_value(), 41);
}

// ---- thickness ------------------------------------------------------------------------------------------

TEST_F(ScrollbarTest, ThicknessFollowsThePreferenceUnlessSet) {
  auto s = make<Scrollbar>();
  EXPECT_EQ(s->effective_thickness(), pt(12));
  prefs().set("scrollbar-thickness", pt(20));
  EXPECT_EQ(s->effective_thickness(), pt(20));
  s->set_option(Scrollbar::thickness_option, pt(8));
  EXPECT_EQ(s->effective_thickness(), pt(8));
  // Once the option is set on the scrollbar, later changes of the preference no longer show.
  prefs().set("scrollbar-thickness", pt(30));
  EXPECT_EQ(s->effective_thickness(), pt(8));
  prefs().set("scrollbar-thickness", String("wide"));  // no length: the option rules
  EXPECT_EQ(s->effective_thickness(), pt(8));
  EXPECT_EQ(test::raised_message([&] { s->set_option(Scrollbar::thickness_option, 5); }),
            "Option 'thickness' needs a distance, not 5");
  EXPECT_EQ(s->effective_thickness(), pt(8));
}

TEST_F(ScrollbarTest, ThicknessIsRoundedToDevicePixels) {
  auto holder = make<Box>();
  auto s = make<Scrollbar>(kw("thickness", pt(10)));  // 13.33 px at 96 dpi
  holder->add(s);
  // The context is set on the holder and reaches the scrollbar as its child. Rounding is to whole
  // device pixels: 13.33 px is 13 at a pixel size of 1, while at 2 it is 6.67 pixels, rounded to
  // 7, so 14 px.
  holder->set_option(opt::display_context, make<DisplayContext>(kw("pixel-size", px(1))));
  EXPECT_EQ(s->effective_thickness(), px(13));
  holder->set_option(opt::display_context, make<DisplayContext>(kw("pixel-size", px(2))));
  EXPECT_EQ(s->effective_thickness(), px(14));
}

TEST_F(ScrollbarTest, ThePreferenceObserverGoesWithItsScrollbar) {
  // Counted relative to this, as other observers may be registered already.
  auto before = prefs().observer_count();
  {
    auto s = make<Scrollbar>();
    EXPECT_EQ(prefs().observer_count(), before + 1);
  }
  EXPECT_EQ(prefs().observer_count(), before);
  prefs().set("scrollbar-thickness", pt(14));  // no scrollbar left to tell
}

// ---- UI and test hooks ----------------------------------------------------------------------------------

TEST_F(ScrollbarTest, DefaultsAndTestHooks) {
  auto s = make<Scrollbar>(kw("thumb-length", 10.0));
  EXPECT_TRUE(dynamic_cast<PlaceholderScrollbarUI*>(s->ui_object()));
  EXPECT_EQ(static_cast<ScrollbarUI*>(s->ui_object())->scrollbar(), s.get());
  EXPECT_EQ(s->direction(), Orientation::vertical);
  EXPECT_FALSE(s->get_bool(opt::takes_focus));
  EXPECT_TRUE(s->has_local_option(opt::selection_context));
  EXPECT_EQ(s->style_element(), String("Scrollbar"));
  EXPECT_EQ(s->test_type_name(), String("OrvoSlider"));
  EXPECT_EQ(s->get_test_property("orientation"), Any("VSCROLL"));
  s->set_option(Scrollbar::direction_option, String("horizontal"));
  EXPECT_EQ(s->get_test_property("orientation"), Any("HSCROLL"));

  // Arguments arrive as strings. Three units of 1 and two blocks of 10 give 23.
  s->test_run("DragLine", {Any("3")});
  s->test_run("DragPage", {Any("2")});
  EXPECT_EQ(s->get_test_property("value"), Any("23.0"));
  s->test_run("Drag", {Any("12.5")});
  EXPECT_EQ(s->get_test_property("value"), Any("12.5"));
  s->test_run("Drag", {Any("inf")});
  EXPECT_EQ(s->get_test_property("value"), Any("90.0"));
  EXPECT_EQ(s->get_test_property("min"), Any("0.0"));
  EXPECT_EQ(s->get_test_property("max"), Any("100.0"));
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { s->test_run("Drag", {}); }), "args.size == 1");
  // Trailing characters make the whole argument invalid, so the position stays at 90 rather than
  // going to 12.
  EXPECT_ANY_THROW(s->test_run("Drag", {Any("12x")}));
  EXPECT_EQ(s->get_test_property("value"), Any("90.0"));
  EXPECT_ANY_THROW(s->test_run("Wiggle", {}));
  // An unknown property answers null, whereas an unknown command throws.
  EXPECT_TRUE(s->get_test_property("nothing").is_null());
}

TEST_F(ScrollbarTest, ALookAndFeelSuppliesTheUI) {
  // Adds nothing of its own: its type alone shows that the registered UI was chosen over the
  // placeholder.
  struct FancyUI : ScrollbarUI {};
  test::TestLookAndFeel laf;
  laf.register_ui<Scrollbar, FancyUI>();
  auto s = make<Scrollbar>();
  EXPECT_TRUE(dynamic_cast<FancyUI*>(s->ui_object()));
}

}  // namespace
}  // namespace orvo
