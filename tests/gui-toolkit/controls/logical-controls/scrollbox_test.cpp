/*
 * Drives a ScrollBox through layout passes, direct calls and injected input, then reads the
 * outcome back from its scrollbars, viewport, content and fillers. The usual path is to build a
 * box over content of a chosen size, lay it out, put it at a known position, act on it and
 * compare. Layout has to come first because units, blocks and reachable positions derive from the
 * view it produces. The expected numbers mostly follow from content of 500pt x 300pt: with both
 * scrollbars shown the view is 188pt x 88pt, so the last positions are 312pt and 212pt. A seeded
 * random walk at the end mixes the operations and checks general rules after each step instead of
 * fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "gui-toolkit/controls/logical-controls/scrollbox.h"
#include "platform/gui-base/Preferences.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

double points(Distance d) { return d.points(); }

// A box of 200pt x 100pt over content of the given size; scrollbars are 12pt thick.
struct ScrollBoxTest : ::testing::Test {
  // Declared first, so it is constructed before the box and content and destroyed after them.
  test::GuiHarness h;
  // Keeps the last key and pointer event it sent, which is how the tests see whether the box
  // consumed them.
  test::InputInjector in;
  Ref<Box> content;
  Ref<ScrollBox> box;
  // Number of the current layout pass. It rises with each lay_out call and is not reset by build,
  // so a rebuilt box also starts in a new pass.
  int pass = 0;

  // Replaces both content and box, so references taken from hs() or vs() before a second build
  // belong to the old box. The content goes in as the positional argument and the options as
  // keywords, so they take effect at construction rather than through set_option.
  void build(double cw, double ch, std::vector<Args::Keyword> options = {}) {
    content = make<Box>(kw("width", pt(cw)), kw("height", pt(ch)));
    Args args;
    args.positional().push_back(Any(content));
    for (auto& o : options) args.kw(o.name, o.value);
    box = make_with<ScrollBox>(std::move(args));
  }
  // Each call counts as a new pass. A test that needs two layouts within one pass has to call
  // set_size with the current number itself.
  void lay_out(double w = 200, double h = 100) { test::lay_out(*box, pt(w), pt(h), ++pass); }
  // Only changes the options; the scrollbars and positions are compared after a following layout.
  void resize_content(double cw, double ch) {
    content->set_option(opt::width, pt(cw));
    content->set_option(opt::height, pt(ch));
  }
  Scrollbar& hs() { return box->get_hscroll(); }
  Scrollbar& vs() { return box->get_vscroll(); }
  double hpos() { return points(box->horizontal_position()); }
  double vpos() { return points(box->vertical_position()); }
};

// ---- scroll sizes ---------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, ScrollbarsAreEnabledWhereTheContentDoesNotFit) {
  // One content size with the scrollbars and view it should lead to. 195 x 98 is wider than the
  // 188pt view but fits the bare 200 x 100 box, so neither scrollbar appears. 188.005 exceeds the
  // view by 0.005, under the 0.01pt tolerance; 188.02 exceeds it by 0.02 and enables the
  // horizontal scrollbar, which in turn takes 12pt off the height.
  struct Case {
    const char* what;
    double cw, ch;
    bool h_enabled, v_enabled;
    double view_w, view_h;
  };
  const Case cases[] = {
      {"larger both ways", 500, 300, true, true, 188, 88},
      {"smaller both ways", 100, 50, false, false, 200, 100},
      {"only taller", 150, 300, false, true, 188, 100},
      {"fits the whole box without scrollbars", 195, 98, false, false, 200, 100},
      {"wider by less than the tolerance", 188.005, 300, false, true, 188, 100},
      {"wider by more than the tolerance", 188.02, 300, true, true, 188, 88},
  };
  for (const auto& c : cases) {
    build(c.cw, c.ch);
    lay_out();
    EXPECT_EQ(hs().enabled(), c.h_enabled) << c.what;
    EXPECT_EQ(vs().enabled(), c.v_enabled) << c.what;
    EXPECT_NEAR(points(box->get_viewport_bounds().width()), c.view_w, 1e-9) << c.what;
    EXPECT_NEAR(points(box->get_viewport_bounds().height()), c.view_h, 1e-9) << c.what;
    // Ranges and thumbs follow the content and the view.
    EXPECT_DOUBLE_EQ(hs().min(), 0) << c.what;
    // The range ends at the content's full size, not at the last position. That position is the
    // maximum less the thumb: 500 - 188 = 312.
    EXPECT_NEAR(hs().max(), c.cw, 1e-9) << c.what;
    EXPECT_NEAR(hs().thumb_length(), c.view_w, 1e-9) << c.what;
    EXPECT_NEAR(vs().max(), c.ch, 1e-9) << c.what;
    EXPECT_NEAR(vs().thumb_length(), c.view_h, 1e-9) << c.what;
  }
}

TEST_F(ScrollBoxTest, ADisabledScrollbarGoesBackTo0AndStaysEnabledOnceNeededInAPass) {
  build(500, 300);
  lay_out();
  // Moves away from 0 first, as otherwise the return to 0 below would prove nothing.
  box->scroll_to(pt(100), pt(50));
  resize_content(150, 300);
  lay_out();
  EXPECT_FALSE(hs().enabled());
  EXPECT_EQ(hpos(), 0);
  EXPECT_EQ(points(box->viewport().origin_x()), 0);
  // Within one pass: needed again enables it; not needed afterwards leaves it enabled.
  resize_content(500, 300);
  // Reuses the current pass number where lay_out would raise it. Enabling takes effect at once,
  // but disabling waits for the next pass, so a scrollbar can't flip back and forth while one pass
  // settles.
  box->set_size(LayoutContext{pass}, GRect::of_size(pt(200), pt(100)));
  EXPECT_TRUE(hs().enabled());
  resize_content(150, 300);
  box->set_size(LayoutContext{pass}, GRect::of_size(pt(200), pt(100)));
  EXPECT_TRUE(hs().enabled());
  lay_out();  // the next pass
  EXPECT_FALSE(hs().enabled());
}

TEST_F(ScrollBoxTest, ExpandedBoundsScrollAWholeViewPastEitherEnd) {
  build(100, 50, {kw("expanded-hscroll-bounds?", true)});
  lay_out();
  EXPECT_TRUE(hs().enabled());
  EXPECT_FALSE(vs().enabled());
  // The range grows by one view width at both ends. No vertical scrollbar is shown, so the view is
  // 200pt wide and the range runs from 0 - 200 to 100 + 200.
  EXPECT_NEAR(hs().min(), -200, 1e-9);
  EXPECT_NEAR(hs().max(), 300, 1e-9);
  // Content narrower than the 0.01pt tolerance counts as nothing to scroll, even with expanded
  // bounds.
  build(0.005, 50, {kw("expanded-hscroll-bounds?", true)});
  lay_out();
  EXPECT_FALSE(hs().enabled());
}

TEST_F(ScrollBoxTest, AlwaysDisableKeepsAScrollbarOff) {
  build(500, 300, {kw("always-disable-vscroll?", true)});
  lay_out();
  EXPECT_TRUE(hs().enabled());
  EXPECT_FALSE(vs().enabled());
}

TEST_F(ScrollBoxTest, EachRunOfTheScrollSizesQueuesTheOneAction) {
  build(500, 300);
  // Created before the layout, so it is already listening when the queued events are delivered.
  test::EventRecorder rec;
  lay_out();
  auto queued = test::pending_classes(box.get());
  // Without this the loops below would pass on an empty queue.
  ASSERT_FALSE(queued.empty());
  for (auto& c : queued) EXPECT_EQ(c, "Action");
  // Compares addresses: the box queues one cached event object again and again rather than making
  // a new one per run. The loop covers the whole queue, so nothing else may be pending at this
  // point.
  for (auto& p : EventQueue::current().pending()) EXPECT_EQ(p.event.get(), &box->cached_action_event());
  h.run_until_idle();
  // Each queued entry is delivered once, even though they share one event object.
  EXPECT_EQ(rec.count("Action", box.get()), queued.size());
}

// ---- units ----------------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, UnitAndBlockSizes) {
  build(500, 300);
  lay_out();
  // 90 % of the view per block, a tenth of that per unit.
  EXPECT_NEAR(hs().blocksize(), 169.2, 1e-9);
  // 188 * 0.9 = 169.2 for the block, and a tenth of that for the unit. Down, 88 * 0.9 = 79.2 gives
  // a unit of 7.92, which the key and wheel tests build on.
  EXPECT_NEAR(hs().unitsize(), 16.92, 1e-9);
  EXPECT_NEAR(vs().blocksize(), 79.2, 1e-9);
  box->set_option(ScrollBox::hunitsize_option, pt(3));
  box->set_option(ScrollBox::hblocksize_option, pt(10));
  // An explicit size overrides the derived one, and the block is rounded down to whole units: 10 /
  // 3 leaves three units, 9pt.
  EXPECT_NEAR(hs().unitsize(), 3, 1e-9);
  EXPECT_NEAR(hs().blocksize(), 9, 1e-9);  // three whole units
  box->set_option(ScrollBox::hblocksize_option, pt(1));
  EXPECT_NEAR(hs().blocksize(), 3, 1e-9);  // at least one unit

  build(500, 300);
  // A tenth of 90 % of nothing would be a unit of 0, which could never move the box, hence the
  // fixed fallback.
  lay_out(0, 0);  // an empty view: the unit is 1pt
  EXPECT_DOUBLE_EQ(hs().unitsize(), 1.0);
  EXPECT_DOUBLE_EQ(vs().unitsize(), 1.0);
}

TEST_F(ScrollBoxTest, NegativeOrNaNSizesAreRefused) {
  build(500, 300);
  for (const char* name : {"hunitsize", "vunitsize", "hblocksize", "vblocksize"}) {
    const Distance bad = pt(-2);
    // The refused value is formatted by the same display code as the message, so the test doesn't
    // depend on how a Distance prints.
    std::string want = std::string("Invalid ScrollBox.") + name + " specification " +
                       Any(bad).to_display_string().to_utf8() + "; value must be 0m or greater.";
    EXPECT_EQ(test::raised_message([&] { box->set_option(String(name), bad); }), want);
    EXPECT_ANY_THROW(box->set_option(String(name), Distance{std::nan("")}));
    // A refused value leaves the option at its default of 0, where the size is derived from the
    // view.
    EXPECT_EQ(box->get_option(String(name)), Any(Distance::m(0)));
  }
}

// ---- positions ------------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, ScrollToMovesOnlyTheAxesGiven) {
  build(500, 300);
  // A negative distance means "leave this axis alone". Until there is a layout the box reports the
  // requested position while the scrollbar still stands at 0; the layout then applies it.
  box->scroll_to(pt(-1), pt(50));  // before the first layout: waits
  EXPECT_EQ(vpos(), 50);
  EXPECT_EQ(vs().get_scroll_value(), 0);
  lay_out();
  EXPECT_EQ(vpos(), 50);
  EXPECT_EQ(points(box->viewport().origin_y()), 50);
  box->scroll_to(pt(30));
  // The negative marker works in whatever unit it is given, and the omitted second argument in the
  // call above leaves the vertical axis alone too.
  box->scroll_to(Distance::cm(-1), pt(60));
  EXPECT_NEAR(hpos(), 30, 1e-9);
  EXPECT_NEAR(vpos(), 60, 1e-9);
  // The content is placed at the negated position, which is what makes it appear scrolled.
  EXPECT_EQ(content->x(), -box->horizontal_position());
  EXPECT_EQ(content->y(), -box->vertical_position());
  // Past the end, the position is clamped to 500 - 188 = 312 and 300 - 88 = 212.
  box->scroll_to(pt(10000), pt(10000));
  EXPECT_NEAR(hpos(), 312, 1e-9);
  EXPECT_NEAR(vpos(), 212, 1e-9);
}

TEST_F(ScrollBoxTest, TheLastPositionIsOneTheBoxCanReach) {
  // Quantized: the thumb of 88pt counts as 80pt, so the last position is 300 - 80.
  build(500, 300, {kw("vscroll-quantized?", true), kw("vunitsize", pt(10))});
  lay_out();
  EXPECT_NEAR(points(box->max_vertical_position()), 220, 1e-9);
  // Asking for the reported maximum has to land exactly on it, so the maximum must use the same
  // rounded thumb as the clamping does. With the plain 88pt thumb it would be 212.
  box->scroll_to(pt(-1), box->max_vertical_position());
  EXPECT_NEAR(vpos(), 220, 1e-9);
  EXPECT_EQ(box->vertical_position(), box->max_vertical_position());
  // Content that fits: the last position is the first.
  build(100, 50);
  lay_out();
  EXPECT_EQ(box->max_horizontal_position(), box->min_horizontal_position());
}

TEST_F(ScrollBoxTest, ScrollToIncludeARelativePoint) {
  build(500, 300);
  auto inner = make<Box>();
  content->add(inner);
  inner->set_position(pt(50), pt(150));
  lay_out();
  // The point is 10pt below inner's origin, so at (50, 160) in the content. The view moves just
  // far enough to bring it to the bottom edge, 160 - 88 = 72, and x = 50 already lies within 0 to
  // 188.
  box->scroll_to_include_relative_point(*inner, pt(0), pt(10));
  EXPECT_NEAR(vpos(), 160 - 88, 1e-9);
  EXPECT_EQ(hpos(), 0);  // already visible
  box->scroll_to_include_relative_point(*inner, std::nullopt, std::nullopt);
  EXPECT_NEAR(vpos(), 72, 1e-9);
  auto stranger = make<Box>();
  // A graphic outside the content is ignored. The 400pt offset would force a horizontal move if it
  // were not.
  box->scroll_to_include_relative_point(*stranger, pt(400), pt(0));
  EXPECT_EQ(hpos(), 0);
}

TEST_F(ScrollBoxTest, HscrollOffCollapsesTheScrollbarAndIgnoresX) {
  build(500, 300, {kw("hscroll?", false)});
  lay_out();
  EXPECT_FALSE(box->have_hscroll());
  // The scrollbar stays in the box as a child and is collapsed by a local height of 0, so it takes
  // no room and the view gets the full 100pt.
  EXPECT_EQ(hs().get_option(opt::height), Any(Distance::m(0)));
  EXPECT_EQ(hs().parent() != nullptr, true);
  EXPECT_EQ(points(hs().bounds().height()), 0);
  EXPECT_NEAR(points(box->get_viewport_bounds().height()), 100, 1e-9);
  // The x of 400 is out of view but ignored, as that axis is off. Down, the view is 100pt high, so
  // the position becomes 200 - 100 = 100.
  box->scroll_to_include_relative_point(*content, pt(400), pt(200));
  EXPECT_EQ(hpos(), 0);
  EXPECT_NEAR(vpos(), 100, 1e-9);
  box->set_option(ScrollBox::hscroll_option, true);
  // Turning the axis on again removes the local height instead of setting a new one, so the
  // scrollbar falls back to its own.
  EXPECT_FALSE(hs().has_local_option(opt::height));
}

// ---- size preferences -----------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, PreferencesKeepRoomForTheScrollbars) {
  build(500, 300);
  // Room across: the horizontal scrollbar's minimum length and the vertical one's thickness, 8pt each.
  hs().set_option(opt::minimum_thumb_length, pt(8));
  vs().set_option(Scrollbar::thickness_option, pt(8));
  // An elastic after the origin (minimum, preferred, compress order; it gives way when compressing at an
  // order at or below its own).
  struct Pref { Distance minimum, preferred; int compress_order; };
  auto elastic = [](Pref p) {
    return make<OriginElastic>(Elastic::zero(), make_elastic(Args{}
        .kw("minimum-size", p.minimum).kw("preferred-size", p.preferred).kw("compress-order", p.compress_order)));
  };
  // The room is 8 + 8 = 16pt. The minimum size is raised to it, but not beyond the preferred size,
  // so a preferred 10pt caps it at 10. An elastic with compress order -20 is left as it is, and a
  // minimum that is already larger is never lowered.
  struct Case { const char* what; Pref given, want; };
  const Case cases[] = {
      {"compresses below the room", {pt(0), pt(100), -10}, {pt(16), pt(100), -10}},
      {"never above its preferred", {pt(0), pt(10), 0}, {pt(10), pt(10), 0}},
      {"stiff at order -10", {pt(0), pt(100), -20}, {pt(0), pt(100), -20}},
      {"already roomy", {pt(40), pt(100), -10}, {pt(40), pt(100), -10}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(box->adjust_width_preference(elastic(c.given))->equals(*elastic(c.want))) << c.what;
    // The adjusted preference is also what wpref() gives afterwards, not just the return value.
    EXPECT_TRUE(box->wpref()->equals(*elastic(c.want))) << c.what;
  }
  // The raise goes after the origin as far as that half's preferred size allows, the rest before it.
  auto halves = make<OriginElastic>(make_elastic(Args{}.kw("preferred-size", pt(10))),
                                    make_elastic(Args{}.kw("preferred-size", pt(4))));
  auto kept = box->adjust_width_preference(halves);
  EXPECT_NEAR(points(kept->last()->minimum_size()), 4, 1e-9);
  EXPECT_NEAR(points(kept->first()->minimum_size()), 10, 1e-9);
  EXPECT_NEAR(points(kept->minimum_size()), 14, 1e-9);  // the preferred size: no more room to give
  box->set_option(ScrollBox::hscroll_option, false);
  // With the horizontal scrollbar off, its minimum length no longer counts, and only the vertical
  // scrollbar's 8pt thickness remains.
  EXPECT_EQ(box->adjust_width_preference(elastic({pt(0), pt(100), -10}))->minimum_size(), pt(8));
  EXPECT_EQ(box->adjust_height_preference(elastic({pt(0), pt(100), -10}))->minimum_size(), pt(5));  // no horizontal bar
  // The preferred width is the content's 500pt plus the vertical scrollbar's thickness. The height
  // gains nothing, since the horizontal scrollbar is off.
  EXPECT_EQ(box->get_width_preference()->preferred_size(), pt(500) + pt(8));
  EXPECT_EQ(box->get_height_preference()->preferred_size(), pt(300));
}

// ---- corner fillers -------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, ReserveCornerGivesALoneScrollbarsEndFiller) {
  build(150, 300, {kw("reserve-corner?", true)});
  lay_out();
  // The filler is as tall as the vertical scrollbar is wide, 12pt, which leaves that scrollbar 100
  // - 12 = 88pt, the same length as if both were shown. The horizontal filler stays at 0 because
  // its scrollbar isn't needed.
  EXPECT_EQ(box->v_corner()->get_option(opt::height), Any(vs().bounds().width()));
  EXPECT_NEAR(points(vs().bounds().width()), 12, 1e-9);
  EXPECT_NEAR(points(vs().bounds().height()), 88, 1e-9);
  EXPECT_EQ(box->h_corner()->get_option(opt::width), Any(Distance::m(0)));
  build(500, 300, {kw("reserve-corner?", true)});  // both shown: nothing reserved
  lay_out();
  EXPECT_EQ(box->v_corner()->get_option(opt::height), Any(Distance::m(0)));
  build(150, 300);
  lay_out();
  EXPECT_EQ(box->v_corner()->get_option(opt::height), Any(Distance::m(0)));
}

TEST_F(ScrollBoxTest, CornerFills) {
  build(500, 300);
  EXPECT_TRUE(box->h_corner()->associated_with_hscroll());
  EXPECT_FALSE(box->v_corner()->associated_with_hscroll());
  EXPECT_FALSE(box->corner()->associated_with_hscroll());
  // A CornerFill may only be tied to a scrollbar that belongs to the box it is given; a foreign
  // one raises.
  EXPECT_EQ(test::raised_message([&] { make<CornerFill>(Any(box), kw("scrollbar", make<Scrollbar>())); }),
            "The 'ScrollBox' does not have the 'Scrollbar'");
  // The colour reaches the fillers and their scrollbars from the box; each filler takes its scrollbar's.
  box->set_option(opt::control_color, String("#102030"));
  for (CornerFill* f : {box->h_corner(), box->v_corner(), box->corner()})
    EXPECT_EQ(f->get_option(opt::background).to_display_string(), String("#102030"));
  // A string that isn't a colour ends up as a null background on the filler rather than as an
  // error or the previous colour.
  box->set_option(opt::control_color, String("no colour"));
  EXPECT_TRUE(box->corner()->get_option(opt::background).is_null());
}

// ---- keys, wheel, drags, presses ------------------------------------------------------------------------

TEST_F(ScrollBoxTest, Keys) {
  // Units are 16.92pt across and 7.92pt down; a block down is 79.2pt; the top is 212pt down, 312pt across.
  struct Case {
    const char* what;
    char16_t key;
    Modifiers mods;
    bool handled;
    double h, v;  // positions after the key, from (100, 100)
  };
  const Case cases[] = {
      {"page down", KEY_PAGE_DOWN, {}, true, 100, 179.2},
      {"space", u' ', {}, true, 100, 179.2},
      {"shift space", u' ', {.shift = true}, true, 100, 20.8},
      {"page up", KEY_PAGE_UP, {}, true, 100, 20.8},
      {"down", KEY_DOWN, {}, true, 100, 107.92},
      {"up", KEY_UP, {}, true, 100, 92.08},
      {"home", KEY_HOME, {}, true, 100, 0},
      {"end", KEY_END, {}, true, 100, 212},
      {"right", KEY_RIGHT, {}, true, 116.92, 100},
      {"left", KEY_LEFT, {}, true, 83.08, 100},
      {"ctrl down is not ours", KEY_DOWN, {.ctrl = true}, false, 100, 100},
      {"a letter", u'a', {}, false, 100, 100},
  };
  for (const auto& c : cases) {
    build(500, 300);
    lay_out();
    box->scroll_to(pt(100), pt(100));
    in.key(c.key, c.mods, box.get());
    EXPECT_EQ(in.last_key_event()->handled(), c.handled) << c.what;
    EXPECT_EQ(in.last_key_event()->consumed(), c.handled) << c.what;
    EXPECT_NEAR(hpos(), c.h, 1e-9) << c.what;
    EXPECT_NEAR(vpos(), c.v, 1e-9) << c.what;
  }
}

TEST_F(ScrollBoxTest, Wheel) {
  // Axis 1 is vertical and 0 horizontal. The sign of delta gives the direction and units the
  // distance: delta -2 with one unit moves 7.92pt up, not twice that. Three lines down make 3 *
  // 7.92 = 23.76. A wheel event that moves nothing is left unconsumed, so a surrounding scroller
  // can still take it.
  struct Case {
    const char* what;
    int axis, delta, units;
    bool page;
    double start_h, start_v;
    bool consumed;
    double h, v;
  };
  const Case cases[] = {
      {"down three lines", 1, 1, 3, false, 0, 0, true, 0, 23.76},
      {"up at the top does nothing", 1, -1, 3, false, 0, 0, false, 0, 0},
      {"down at the end does nothing", 1, 1, 3, false, 0, 212, false, 0, 212},
      {"up from the middle", 1, -2, 1, false, 0, 100, true, 0, 92.08},
      {"across", 0, 1, 2, false, 0, 0, true, 33.84, 0},
      {"a page per notch unit", 1, 1, 1, true, 0, 0, true, 0, 79.2},
      {"another axis is ignored", 2, 1, 3, false, 0, 0, false, 0, 0},
      {"no delta", 1, 0, 3, false, 0, 50, false, 0, 50},
  };
  for (const auto& c : cases) {
    build(500, 300);
    lay_out();
    box->scroll_to(pt(c.start_h), pt(c.start_v));
    if (c.page) in.wheel(*box, pt(50), pt(50), c.delta, c.axis, true);
    else in.wheel_units(*box, pt(50), pt(50), c.delta, c.units, c.axis);
    if (c.page) {
      // The injected page wheel reports 3 units per notch: three blocks, clamped at the end.
      EXPECT_NEAR(vpos(), 212, 1e-9) << c.what;
      continue;
    }
    EXPECT_EQ(in.last_pointer_event()->consumed(), c.consumed) << c.what;
    EXPECT_NEAR(hpos(), c.h, 1e-9) << c.what;
    EXPECT_NEAR(vpos(), c.v, 1e-9) << c.what;
  }
  build(500, 300);
  lay_out();
  hs().set_option(Scrollbar::multi_unit_scroll_option, false);  // one unit, whatever the notch says
  in.wheel_units(*box, pt(50), pt(50), 1, 5, 0);
  EXPECT_NEAR(hpos(), 16.92, 1e-9);
}

TEST_F(ScrollBoxTest, DragOverTheEdgesScrollsAUnit) {
  // The points at x = 197 and y = 99 lie beyond the 188 x 88 view, over the scrollbars, so the
  // edge zones are those of the whole box. A point outside the box does nothing, even though it is
  // past the left edge.
  struct Case { const char* what; double x, y; bool consumed; double h, v; };
  const Case cases[] = {
      {"left edge", 3, 50, true, 83.08, 100},
      {"right edge", 197, 50, true, 116.92, 100},
      {"top edge", 100, 2, true, 100, 92.08},
      {"bottom edge", 100, 99, true, 100, 107.92},
      {"the middle", 100, 50, false, 100, 100},
      {"outside", -10, 50, false, 100, 100},
  };
  for (const auto& c : cases) {
    build(500, 300);
    lay_out();
    box->scroll_to(pt(100), pt(100));
    in.drag_over(*box, pt(c.x), pt(c.y));
    EXPECT_EQ(in.last_pointer_event()->consumed(), c.consumed) << c.what;
    EXPECT_NEAR(hpos(), c.h, 1e-9) << c.what;
    EXPECT_NEAR(vpos(), c.v, 1e-9) << c.what;
  }
  build(500, 300);
  lay_out();
  // As with the wheel, an event that can't move the box isn't consumed.
  in.drag_over(*box, pt(3), pt(50));  // at the start already: no move, not consumed
  EXPECT_FALSE(in.last_pointer_event()->consumed());
}

TEST_F(ScrollBoxTest, PressesTakeKeyFocus) {
  build(500, 300);
  lay_out();
  in.press(*box, pt(50), pt(50));
  EXPECT_TRUE(box->has_key_focus());
  EXPECT_TRUE(in.last_pointer_event()->consumed());
  // Focus is dropped between presses so that each check sees only what its own press did.
  in.blur();
  // A press on a scrollbar reaches it through its UI object; the box's handler there asks for focus and
  // leaves the press alone.
  in.press(*hs().ui_object()->ui_graphic(), pt(5), pt(5));
  EXPECT_TRUE(box->has_key_focus());
  EXPECT_FALSE(in.last_pointer_event()->consumed());
  in.blur();
  in.press(*vs().ui_object()->ui_graphic(), pt(5), pt(5), middle_button);
  EXPECT_TRUE(box->has_key_focus());
  in.blur();
  // Left and middle presses take the focus; a right press doesn't.
  in.press(*box, pt(50), pt(50), right_button);
  EXPECT_FALSE(box->has_key_focus());
  // With accept-focus off, neither the box nor its scrollbars may pull the focus in.
  box->set_option(ScrollBox::accept_focus_option, false);
  in.press(*box, pt(50), pt(50));
  in.press(*vs().ui_object()->ui_graphic(), pt(5), pt(5));
  EXPECT_FALSE(box->has_key_focus());
  EXPECT_FALSE(in.last_pointer_event()->consumed());
}

TEST_F(ScrollBoxTest, ALeftPressReachesTheSelectionContextInItsCoordinates) {
  // A minimal selection context whose container is the content, with a selection that is always
  // empty. It records the coordinates as plain numbers during the call, because the box shifts the
  // same event back afterwards.
  struct Context : Object, SelectionContext {
    // Not owned; the fixture's content keeps it alive. It must be set before the press, since the
    // box converts the coordinates for this container.
    Graphic* g = nullptr;
    struct Nothing : Selection { bool empty() const override { return true; } };
    Ref<Nothing> nothing = make<Nothing>();
    std::vector<std::pair<double, double>> presses;
    Graphic* container() const override { return g; }
    Selection* selection() override { return nothing.get(); }
    void select_nothing() override {}
    void handle_pointer_press(PointerPress& e) override { presses.push_back({e.x.points(), e.y.points()}); }
  };
  build(500, 300);
  auto ctx = make<Context>();
  ctx->g = content.get();
  box->set_option(opt::selection_context, Any(Ref<Object>(ctx)));
  lay_out();
  box->scroll_to(pt(40), pt(20));
  in.press(*box, pt(10), pt(10));
  ASSERT_EQ(ctx->presses.size(), 1u);
  // Scrolled by (40, 20), the box point (10, 10) is (50, 30) in the content.
  EXPECT_NEAR(ctx->presses[0].first, 50, 1e-9);
  EXPECT_NEAR(ctx->presses[0].second, 30, 1e-9);
  EXPECT_NEAR(points(in.last_pointer_event()->x), 10, 1e-9);  // shifted back
}

// ---- pan gestures ---------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, PanMovesAgainstTheFinger) {
  build(500, 300);
  lay_out();
  box->scroll_to(pt(30), pt(40));
  in.gesture_begin(*box, pt(50), pt(50));
  EXPECT_TRUE(box->panning_h() && box->panning_v());
  // The content follows the finger, so the position moves the other way: 10px left is 7.5pt,
  // giving 30 + 7.5, and 20px up is 15pt, giving 40 + 15.
  in.gesture_pan(*box, -10, -20);  // 1px = 0.75pt
  EXPECT_NEAR(hpos(), 37.5, 1e-9);
  EXPECT_NEAR(vpos(), 55, 1e-9);
  // The injector adds up the movements and the box works from the start position plus the total:
  // 20px across is 15pt, so 30 + 15 = 45. Adding the total to the current position instead would
  // give 52.5.
  in.gesture_pan(*box, -10, 0);    // cumulative from the start
  EXPECT_NEAR(hpos(), 45, 1e-9);
  EXPECT_NEAR(vpos(), 55, 1e-9);
  EXPECT_TRUE(in.last_pointer_event()->consumed());
  in.gesture_end(*box);
  EXPECT_FALSE(box->panning_h() || box->panning_v());
  in.gesture_pan(*box, -100, -100);  // not panning
  EXPECT_NEAR(hpos(), 45, 1e-9);
  EXPECT_FALSE(in.last_pointer_event()->consumed());
}

TEST_F(ScrollBoxTest, AnAxisThatIsNotPanningStaysPut) {
  build(500, 300);
  lay_out();
  // This gesture leaves a start position of 0 on both axes. If the later pan used it for the
  // vertical axis, the box would jump away from 150.
  in.gesture_begin(*box, pt(50), pt(50));  // both axes start at 0
  in.gesture_end(*box);
  box->scroll_to(pt(-1), pt(150));
  box->set_option(ScrollBox::vscroll_option, false);
  lay_out();
  in.gesture_begin(*box, pt(50), pt(50));
  EXPECT_TRUE(box->panning_h());
  EXPECT_FALSE(box->panning_v());
  // Only the horizontal axis pans: 4px are 3pt. The large vertical movement must have no effect.
  in.gesture_pan(*box, -4, -40);
  EXPECT_NEAR(hpos(), 3, 1e-9);
  EXPECT_NEAR(vpos(), 150, 1e-9);  // not back to the earlier gesture's start
  in.gesture_end(*box);
}

TEST_F(ScrollBoxTest, APanStartsOnlyOverTheContentWithTheGrab) {
  build(500, 300);
  lay_out();
  in.gesture_begin(*box, pt(50), pt(50), /*grab=*/false);
  EXPECT_FALSE(box->panning_h() || box->panning_v());
  EXPECT_FALSE(in.last_pointer_event()->consumed());
  in.gesture_end(*box);
  // x = 195 falls in the scrollbar's strip from 188 to 200, where a press belongs to the
  // scrollbar, not to a pan.
  in.gesture_begin(*box, pt(195), pt(50));  // over the vertical scrollbar
  EXPECT_FALSE(box->panning_h());
  in.gesture_end(*box);
  build(500, 300, {kw("hscroll?", false), kw("vscroll?", false)});
  lay_out();
  in.gesture_begin(*box, pt(50), pt(50));
  EXPECT_FALSE(box->panning_h() || box->panning_v());
  in.gesture_end(*box);
}

TEST_F(ScrollBoxTest, PanStepsFollowTheDevicePixel) {
  build(500, 300);
  auto holder = make<Box>();
  holder->add(box);
  // The box gets the pixel size from its parent's display context. At 0.5pt per pixel, 10px move
  // it 5pt.
  holder->set_option(opt::display_context, make<DisplayContext>(kw("pixel-size", pt(0.5))));
  lay_out();
  in.gesture_begin(*box, pt(50), pt(50));
  in.gesture_pan(*box, -10, 0);
  EXPECT_NEAR(hpos(), 5, 1e-9);
  in.gesture_end(*box);
}

// ---- focus and the rest ---------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, TakeFocusOnceAFocusManagerArrives) {
  build(500, 300, {kw("take-focus?", true)});
  auto holder = make<Box>();
  auto fm = make<FocusManager>();
  // The manager is set on the holder before the box is added, so adding the box is the moment one
  // becomes available to it.
  holder->set_option(opt::focus_manager, fm);
  holder->add(box);
  EXPECT_TRUE(box->got_initial_key_focus());
  EXPECT_EQ(fm->focus(), box.get());
  // Detaching clears the flag along with the manager.
  box->detach();
  EXPECT_FALSE(box->got_initial_key_focus());
}

TEST_F(ScrollBoxTest, Defaults) {
  build(500, 300);
  EXPECT_EQ(box->style_element(), String("ScrollBox"));
  EXPECT_TRUE(box->get_bool(opt::opaque_to_events));
  EXPECT_EQ(hs().direction(), Orientation::horizontal);
  EXPECT_EQ(vs().direction(), Orientation::vertical);
  EXPECT_TRUE(hs().multi_unit_scroll());
  EXPECT_TRUE(hs().get_bool(Scrollbar::shrink_when_disabled_option));
  // Options set on the box are passed on to its scrollbars, which are what gets checked here.
  box->set_option(ScrollBox::shrink_hscroll_option, false);
  EXPECT_FALSE(hs().get_bool(Scrollbar::shrink_when_disabled_option));
  box->set_option(ScrollBox::hscroll_quantized_option, true);
  EXPECT_TRUE(hs().quantized());
  EXPECT_EQ(box->child(), content.get());
  box->end_pagination();
  EXPECT_EQ(box->viewport().paginations_ended(), 1u);
}

TEST_F(ScrollBoxTest, AnEmptyBox) {
  // Bypasses build, so the fixture's content stays null and must not be used in this test.
  box = make<ScrollBox>();
  lay_out();
  EXPECT_EQ(box->child(), nullptr);
  EXPECT_FALSE(hs().enabled());
  EXPECT_FALSE(vs().enabled());
  auto stranger = make<Box>();
  box->scroll_to_include_relative_point(*stranger, pt(10), pt(10));
  in.gesture_begin(*box, pt(50), pt(50));
  EXPECT_FALSE(box->panning_h() || box->panning_v());
  in.gesture_end(*box);
  EXPECT_EQ(hpos(), 0);
  EXPECT_EQ(vpos(), 0);
}

TEST_F(ScrollBoxTest, AScrollbarOutlivingItsBoxForgetsIt) {
  build(500, 300);
  Ref<Scrollbar> keep(&hs());
  // Drops the fixture's references to box and content while the scrollbar is still held. The test
  // has no expectations: it passes if the calls below run without reaching for the destroyed box.
  box = nullptr;
  content = nullptr;
  keep->set_scroll_value(10);  // its Adjustment handler went with the box
  in.press(*keep, pt(1), pt(1));
}

// ---- a seeded walk through the operations ----------------------------------------------------------------

// After every step: positions within their bounds and never NaN; each scrollbar's range and thumb match
// the viewport and the content; the viewport shows exactly the scrollbar positions; a needed scrollbar
// is enabled.
void check_invariants(ScrollBox& box, Box& content, const std::string& where) {
  SCOPED_TRACE(where);
  const GRect view = box.get_viewport_bounds();
  const Viewport& vp = box.viewport();
  struct Axis { Scrollbar& s; double view, content, origin; bool expanded; Distance child_at; };
  const Axis axes[] = {
      {box.get_hscroll(), points(view.width()), points(vp.content_width()), points(vp.origin_x()),
       box.get_bool(ScrollBox::expanded_hscroll_bounds_option), content.x()},
      {box.get_vscroll(), points(view.height()), points(vp.content_height()), points(vp.origin_y()),
       box.get_bool(ScrollBox::expanded_vscroll_bounds_option), content.y()},
  };
  for (const auto& a : axes) {
    const double v = a.s.get_scroll_value();
    ASSERT_FALSE(std::isnan(v));
    const double expansion = a.expanded ? a.view : 0.0;
    EXPECT_NEAR(a.s.min(), -expansion, 1e-9);
    EXPECT_NEAR(a.s.max(), a.content + expansion, 1e-9);
    EXPECT_NEAR(a.s.thumb_length(), a.view, 1e-9);
    EXPECT_GE(v, a.s.min());
    // Content shorter than the view would put the last position below the first, say 100 - 200 =
    // -100, so the lower bound wins. The adjusted thumb length accounts for quantized scrollbars,
    // whose thumb counts as whole units.
    EXPECT_LE(v, std::max(a.s.min(), a.s.max() - a.s.adjusted_thumb_length()) + 1e-9);
    EXPECT_NEAR(a.origin, v, 1e-9);
    EXPECT_NEAR(points(a.child_at), -v, 1e-9);
    // Checked in one direction only: a needed scrollbar must be enabled, but an unneeded one may
    // still be enabled until the next pass. The 0.01 is the tolerance for content that barely
    // overflows.
    if (a.content - 0.01 + expansion > a.view + 1e-9 && !box.get_bool(ScrollBox::always_disable_hscroll_option) &&
        !box.get_bool(ScrollBox::always_disable_vscroll_option)) {
      // Needed unless the whole box holds the content.
      const GRect b = *box.last_bounds();
      // Both dimensions must fit, as in the 195 x 98 case, where content wider than the reduced
      // view still needs no scrollbar. Expanded bounds need one regardless.
      const bool fits = points(b.width()) >= points(vp.content_width()) - 0.01 &&
                        points(b.height()) >= points(vp.content_height()) - 0.01 && !a.expanded;
      if (!fits) EXPECT_TRUE(a.s.enabled());
    }
  }
  EXPECT_NEAR(points(box.horizontal_position()), box.get_hscroll().get_scroll_value(), 1e-9);
  EXPECT_NEAR(points(box.vertical_position()), box.get_vscroll().get_scroll_value(), 1e-9);
}

TEST_F(ScrollBoxTest, SeededOperationsKeepEveryInvariant) {
  static const char16_t keys[] = {KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_UP, KEY_DOWN, KEY_HOME,
                                  KEY_END,     KEY_LEFT,      KEY_RIGHT, u' '};
  for (unsigned seed = 1; seed <= 25; ++seed) {
    // A failing seed can be replayed, but only with the same standard library: the generator's
    // numbers are fixed by the standard, those of the distributions are not.
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    build(uniform(0, 800), uniform(0, 800));
    double w = 200, hgt = 100;
    lay_out(w, hgt);
    check_invariants(*box, *content, "seed " + std::to_string(seed) + " start");
    for (int step = 0; step < 150; ++step) {
      Scrollbar& s = pick(2) ? hs() : vs();
      // The argument has to match the number of cases below, just as pick(9) and pick(6) have to
      // match the lengths of the key and toggle tables.
      const int op = pick(11);
      switch (op) {
        case 0: s.scroll_by_units(pick(7) - 3); break;
        case 1: s.scroll_by_blocks(pick(5) - 2); break;
        case 2:  // a thumb drag
          s.set_is_adjusting(true);
          // The values run well outside the usual range on purpose, so the clamping is tested as
          // well.
          for (int i = 0; i < 3; ++i) s.set_scroll_value(uniform(-100, 900));
          s.set_is_adjusting(false);
          break;
        case 3:
          in.wheel_units(*box, pt(w / 2), pt(hgt / 2), pick(2) ? 1 : -1, 1 + pick(4), pick(2));
          break;
        case 4: in.key(keys[pick(9)], {.shift = pick(2) == 1}, box.get()); break;
        case 5: box->scroll_to(pt(uniform(-50, 900)), pt(uniform(-50, 900))); break;
        case 6:  // the content changes size; the next layout pass follows
          resize_content(uniform(0, 800), uniform(0, 800));
          // The content size is part of the invariants, so the scrollbars have to catch up before
          // the check.
          lay_out(w, hgt);
          break;
        case 7:
          // The new size is kept for the later steps, whose pointer positions are fractions of it.
          w = uniform(0, 400);
          hgt = uniform(0, 400);
          lay_out(w, hgt);
          break;
        case 8:
          in.gesture_begin(*box, pt(w / 4), pt(hgt / 4));
          in.gesture_pan(*box, uniform(-200, 200), uniform(-200, 200));
          in.gesture_end(*box);
          break;
        case 9: {
          const OptionKey* toggles[] = {&ScrollBox::expanded_hscroll_bounds_option,
                                        &ScrollBox::expanded_vscroll_bounds_option,
                                        &ScrollBox::hscroll_quantized_option, &ScrollBox::vscroll_quantized_option,
                                        &ScrollBox::hscroll_option, &ScrollBox::vscroll_option};
          const OptionKey& k = *toggles[pick(6)];
          box->set_option(k, !box->get_bool(k));
          // Bounds, quantizing and the shown axes all feed into the scrollbar ranges, so the box
          // is laid out again before the check.
          lay_out(w, hgt);
          break;
        }
        case 10:
          // The position must stay a number within its bounds even when NaN or infinity is set.
          s.set_scroll_value(pick(2) ? std::numeric_limits<double>::quiet_NaN()
                                     : std::numeric_limits<double>::infinity());
          break;
      }
      check_invariants(*box, *content, "seed " + std::to_string(seed) + " step " + std::to_string(step) +
                                           " op " + std::to_string(op));
      // An ASSERT in check_invariants leaves only that function, so the walk has to stop here
      // itself. Later steps would just repeat the first failure.
      if (HasFailure()) return;
    }
    // Delivers the events queued by this walk before the next seed replaces the box.
    h.run_until_idle();
  }
}

}  // namespace
}  // namespace orvo
