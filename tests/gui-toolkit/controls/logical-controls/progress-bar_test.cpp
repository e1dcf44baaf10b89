/*
 * Exercises a ProgressBar through its public calls: range and clamping, percentage, events,
 * indeterminate mode, caption options and redraw limiting. Where events matter, a Heard is
 * attached right after the bar is built, and take() is compared after a step or group of steps.
 * Delivery is expected inside the call itself, so the tests read the harness's pending count
 * instead of running its queue. The redraw test moves the harness clock and reads counters on the
 * bar and its view. Steps in a test build on the state left by earlier ones, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "gui-toolkit/controls/logical-controls/progress-bar-ui.h"
#include "gui-toolkit/controls/logical-controls/progress-bar.h"
#include "platform/graphics/Gradient.h"
#include "platform/gui-base/View.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;
const double nan = std::numeric_limits<double>::quiet_NaN();

// Records what the bar delivers, and checks that nothing goes through the queue.
struct Heard {
  Strings events;
  std::set<const Event*> changed, finished;  // the objects delivered
  bool arrived_consumed = false;
  // The handlers capture this, so a Heard must not be copied or moved, and must stay alive while
  // the bar can still deliver events.
  explicit Heard(ProgressBar& b) {
    b.on<ValueChanged>([this](ValueChanged& e) { note("ValueChanged", e, changed); });
    b.on<ValueFinished>([this](ValueFinished& e) { note("ValueFinished", e, finished); });
  }
  void note(const char* what, Event& e, std::set<const Event*>& objects) {
    events.push_back(what);
    objects.insert(&e);
    // Sticky: a single delivery that arrives already consumed marks the whole test, whatever
    // follows.
    arrived_consumed = arrived_consumed || e.consumed();
  }
  // Empties the event list, so each expectation covers just what happened since the previous take.
  // The object sets and arrived_consumed keep accumulating.
  Strings take() { auto out = std::move(events); events.clear(); return out; }
};

struct ProgressBarTest : ::testing::Test {
  // Supplies the queue count read by pending() and the clock moved by advance(), which counts in
  // seconds.
  test::GuiHarness h;
};

TEST_F(ProgressBarTest, DefaultBar) {
  install_progress_bar_defaults();
  auto b = make<ProgressBar>();
  EXPECT_EQ(b->min_value(), 0.0);
  EXPECT_EQ(b->max_value(), 1.0);
  EXPECT_EQ(b->value(), 0.0);
  EXPECT_EQ(b->percent_complete(), 0);
  EXPECT_TRUE(b->has_value());
  EXPECT_FALSE(b->get_bool(opt::takes_focus));
  EXPECT_FALSE(b->get_bool(opt::discrete_select_in_range));
  EXPECT_TRUE(b->get_bool(opt::avoid_page_break));
  EXPECT_FALSE(b->become_active());
  EXPECT_EQ(b->get_option(ProgressBar::caption_option), Any(""));
  EXPECT_EQ(b->get_option(ProgressBar::caption_placement_option), Any("inline"));
  auto* ui = dynamic_cast<PlaceholderProgressBarUI*>(b->ui_object());
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->progress_bar(), b.get());
  EXPECT_EQ(b->style_element(), String("ProgressBar"));

  auto* fill = b->get_option(ProgressBar::progress_color_option).as<LinearGradientFillPattern>();
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->start(), (RelativePoint{0, 1}));
  EXPECT_EQ(fill->end(), (RelativePoint{0, 0}));
  ASSERT_EQ(fill->spectrum()->stops().size(), 2u);
  EXPECT_EQ(fill->spectrum()->stops()[0].color->to_hex(), String("#2ED331"));
  EXPECT_EQ(fill->spectrum()->stops()[1].color->to_hex(), String("#ABEDAC"));
  // Asked from both sides, because each call runs the equals of a different kind of pattern and
  // both must say no.
  EXPECT_FALSE(fill->equals(*FillPattern::from_string(String("#2ED331"))));
  EXPECT_FALSE(FillPattern::from_string(String("#2ED331"))->equals(*fill));

  b->set_value(0.504);
  EXPECT_EQ(b->percent_complete(), 50);
  b->set_value(2.0);
  EXPECT_EQ(b->value(), 1.0);
  EXPECT_EQ(b->percent_complete(), 100);
  b->unset_value();
  EXPECT_EQ(b->value(), 0.0);
  // The value changed several times above, yet nothing was queued.
  EXPECT_EQ(h.pending(), 0u);
}

TEST_F(ProgressBarTest, ConstructionAndEnds) {
  EXPECT_EQ(test::raised_message([] { make<ProgressBar>(kw("min-value", 5.0), kw("max-value", 5.0)); }),
            "The minimum value must be less than the maximum value.");
  EXPECT_EQ(test::raised_message([] { make<ProgressBar>(kw("min-value", 6.0), kw("max-value", 5.0)); }),
            "The minimum value must be less than the maximum value.");
  // The value is given before the ends, but it is still clamped against them: 5 rises to 10, and
  // 25 below falls to 20.
  EXPECT_EQ(make<ProgressBar>(kw("value", 5.0), kw("min-value", 10.0), kw("max-value", 20.0))->value(), 10.0);
  EXPECT_EQ(make<ProgressBar>(kw("value", 25.0), kw("min-value", 10.0), kw("max-value", 20.0))->value(), 20.0);
  // An indeterminate bar is not clamped at construction: 7.0 stays although the default maximum is
  // 1.0.
  auto unchecked = make<ProgressBar>(kw("value", 7.0), kw("indeterminate?", true));
  EXPECT_EQ(unchecked->value(), 7.0);

  // Equal ends are allowed afterwards; inverted ones are refused and store nothing.
  auto b = make<ProgressBar>(kw("min-value", 5.0), kw("max-value", 10.0), kw("value", 8.0));
  Heard heard(*b);
  // The maximum lands on the minimum, which only construction refuses. The value drops from 8 to 5
  // and announces it, and the empty range counts as complete.
  b->set_max_value(5.0);
  EXPECT_EQ(b->max_value(), 5.0);
  EXPECT_EQ(b->value(), 5.0);
  EXPECT_EQ(b->percent_complete(), 100);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_EQ(test::raised_message([&] { b->set_max_value(4.0); }),
            "The minimum value cannot be greater than the maximum value.");
  EXPECT_EQ(test::raised_message([&] { b->set_min_value(6.0); }),
            "The minimum value cannot be greater than the maximum value.");
  EXPECT_EQ(b->min_value(), 5.0);
  EXPECT_EQ(b->max_value(), 5.0);
  // The maximum has to rise first: while it is still 5, a minimum of 7 would be refused.
  b->set_max_value(9.0);
  b->set_min_value(7.0);  // above the value: the value follows, with events
  EXPECT_EQ(b->value(), 7.0);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished"}));
  b->set_min_value(6.0);  // below it: nothing to announce
  EXPECT_EQ(heard.take(), Strings{});
}

TEST_F(ProgressBarTest, PercentComplete) {
  struct Case { double min, max, value; int want; };
  // Halves round up: 0.125 gives 12.5 and so 13, where rounding to even would give 12. The range
  // is offset by its minimum, so 12.5 in 10..20 is 2.5 / 10, or 25. A NaN value reports 0.
  const Case cases[] = {
      {0, 1, 0, 0}, {0, 1, 1, 100}, {0, 1, 0.504, 50}, {0, 1, 0.125, 13}, {0, 1, 0.994, 99}, {0, 1, 0.995, 100},
      {-10, 10, 0, 50}, {10, 20, 12.5, 25}, {0, 1, nan, 0},
  };
  for (const auto& c : cases) {
    auto b = make<ProgressBar>(kw("min-value", c.min), kw("max-value", c.max));
    b->set_value(c.value);
    EXPECT_EQ(b->percent_complete(), c.want) << c.min << " " << c.max << " " << c.value;
  }
  auto equal = make<ProgressBar>();
  // The minimum meets the default maximum of 1, and the value is pulled up with it. Dividing by
  // the range would be 0 / 0, so this case has its own answer, 100.
  equal->set_min_value(1.0);
  EXPECT_EQ(equal->percent_complete(), 100);
  // For a finite value the fraction would be inf / inf, which is NaN; the bar reports 0.
  auto open = make<ProgressBar>(kw("min-value", -INFINITY), kw("max-value", INFINITY));
  EXPECT_EQ(open->percent_complete(), 0);
  auto spinning = make<ProgressBar>(kw("value", 0.5), kw("indeterminate?", true));
  EXPECT_EQ(spinning->percent_complete(), 0);
}

TEST_F(ProgressBarTest, EventsAreDeliveredAtOnceWithOneObjectOfEachKind) {
  auto b = make<ProgressBar>();
  Heard heard(*b);
  b->set_value_with_events(0.5);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_EQ(h.pending(), 0u);
  // Repeating the current value drops ValueChanged but still sends ValueFinished.
  b->set_value_with_events(0.5);
  EXPECT_EQ(heard.take(), Strings{"ValueFinished"});
  // The request is compared, not the clamped result: 5.0 clamps to the current 1.0 and still announces.
  b->set_value(1.0);
  b->set_value_with_events(5.0);
  EXPECT_EQ(b->value(), 1.0);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished"}));
  // NaN is unequal even to itself, so the second identical request counts as a change too.
  b->set_value_with_events(nan);
  b->set_value_with_events(nan);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
  // One object of each kind, reset before each delivery (a handler that consumes it does not stop the next).
  b->on<ValueChanged>([](ValueChanged& e) { e.consume(); });
  b->on<ValueFinished>([](ValueFinished& e) { e.consume(); });
  b->set_value_with_events(0.25);
  b->set_value_with_events(0.75);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
  // The sets span the whole test: six ValueChanged and seven ValueFinished deliveries leave one
  // address in each.
  EXPECT_EQ(heard.changed.size(), 1u);
  EXPECT_EQ(heard.finished.size(), 1u);
  EXPECT_FALSE(heard.arrived_consumed);
  EXPECT_EQ(h.pending(), 0u);

  // Programmatic changes announce nothing.
  b->set_value(0.1);
  b->set_value_as_any(0.2);
  EXPECT_EQ(heard.take(), Strings{});
  // The int 5 is refused rather than converted to double, and the value stays at 0.2.
  EXPECT_EQ(test::raised_message<ControlValueException>([&] { b->set_value_as_any(5); }),
            "Attempting to set ProgressBar to a value of type: int");
  EXPECT_EQ(b->value(), 0.2);
}

TEST_F(ProgressBarTest, Indeterminate) {
  auto b = make<ProgressBar>();
  Heard heard(*b);
  b->set_option(ProgressBar::indeterminate_option, true);
  EXPECT_FALSE(b->has_value());
  b->set_value(7.0);
  EXPECT_EQ(b->value(), 7.0);
  // The value 7.0 is now far above the maximum, but no clamping happens and no event is sent in
  // this mode.
  b->set_max_value(0.5);
  b->set_min_value(0.6);  // only stored while indeterminate
  EXPECT_EQ(b->min_value(), 0.6);
  EXPECT_EQ(heard.take(), Strings{});
  // Leaving the mode is when the stored ends are checked. With 0.6 above 0.5 the change is refused
  // and the bar stays indeterminate.
  EXPECT_EQ(test::raised_message([&] { b->set_option(ProgressBar::indeterminate_option, false); }),
            "The minimum value cannot be greater than the maximum value.");
  EXPECT_TRUE(b->indeterminate());
  b->set_min_value(0.0);
  b->set_max_value(1.0);
  auto before = b->state_refresh_count();
  // With valid ends restored, the stored 7.0 is clamped to 1.0 on leaving, and this time the
  // change is announced.
  b->set_option(ProgressBar::indeterminate_option, false);
  EXPECT_TRUE(b->has_value());
  EXPECT_EQ(b->value(), 1.0);
  EXPECT_EQ(heard.take(), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_GT(b->state_refresh_count(), before);
  b->unset_property(String("value"));
  EXPECT_EQ(b->value(), 0.0);
}

TEST_F(ProgressBarTest, CaptionPlacement) {
  auto b = make<ProgressBar>(kw("caption-placement", String("above")));
  EXPECT_EQ(test::raised_message([&] { b->set_option(ProgressBar::caption_placement_option, String("side")); }),
            "Unknown caption-placement.");
  // The refused placement must leave the earlier one in force.
  EXPECT_EQ(b->get_option(ProgressBar::caption_placement_option), Any("above"));
  // Construction applies the same check, and the capitalised spelling does not pass it.
  EXPECT_EQ(test::raised_message([] { make<ProgressBar>(kw("caption-placement", String("Below"))); }),
            "Unknown caption-placement.");
  auto before = b->visual_refresh_count();
  b->set_option(ProgressBar::caption_option, String("Copying"));
  EXPECT_EQ(b->visual_refresh_count(), before + 1);
}

TEST_F(ProgressBarTest, UpdateViewIsRateLimited) {
  auto loose = make<ProgressBar>();
  // Even an immediate request does nothing without a view.
  loose->update_view(ProgressBar::Immediate::yes);  // in no view: nothing to ask
  EXPECT_EQ(loose->draw_request_count(), 0u);

  auto view = make<View>();
  auto b = make<ProgressBar>();
  view->add(b);
  struct Counts { std::size_t self, now, all; };
  auto counts = [&] { return Counts{b->draw_request_count(), view->update_now_count(), view->redraw_all_count()}; };
  auto expect = [&](Counts want, const char* what) {
    auto got = counts();
    EXPECT_EQ(got.self, want.self) << what;
    EXPECT_EQ(got.now, want.now) << what;
    EXPECT_EQ(got.all, want.all) << what;
  };
  // Draw requests already counted during setup are subtracted through base; the view's two
  // counters are compared as absolute numbers.
  const auto base = counts().self;
  h.advance(0.06);
  b->update_view();
  expect({base + 1, 1, 0}, "60 ms after construction");
  h.advance(0.01);
  b->update_view();
  expect({base + 1, 1, 0}, "10 ms later");
  // Immediate bypasses the limit that has just suppressed the plain call.
  b->update_view(ProgressBar::Immediate::yes);
  expect({base + 2, 2, 0}, "immediate");
  // After a long enough gap the view is redrawn as a whole instead, so the bar's own request and
  // update-now counts stay put.
  h.advance(0.5);
  b->update_view();
  expect({base + 2, 2, 1}, "half a second: the whole view");
  // The whole-view redraw must restart the limit too. The bar's last own update is 510 ms back by
  // now, so measuring from that would trigger another redraw.
  h.advance(0.01);
  b->update_view();
  expect({base + 2, 2, 1}, "10 ms after the whole view");
}

}  // namespace
}  // namespace orvo
