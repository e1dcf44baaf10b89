/*
 * Tests how grids, viewport boxes and display contexts turn wishes and options into positions and
 * sizes. The layout tests build a small tree, call set_size on its top with a rectangle, and then
 * read the bounds that the children were given. For a viewport box, set_size also reports the
 * visible area through set_scroll_sizes, and an override may change the adornment there, which
 * leads to another layout round. Small subclasses stand in for real widgets, either recording what
 * they are told or wishing for a given size.
 */
#include <gtest/gtest.h>

#include "platform/gui-base/GuiBase.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// Bounds are compared in points with a tolerance, since sharing out and converting lengths can
// leave rounding errors.
double points(Distance d) { return d.points(); }

// Wishes for a width, a height, both or neither; an empty optional means no wish. The fields can
// be changed after the child has joined a grid, which Barred uses to grow its bar during layout.
struct Wisher : Box, GridSizeWish {
  std::optional<Distance> w, h;
  std::optional<Distance> wished_width() const override { return w; }
  std::optional<Distance> wished_height() const override { return h; }
};

// ---- Grid -----------------------------------------------------------------------------------------------

TEST(Grid, FixedGapsTakeTheirWishAndTheRestShareWhatIsLeft) {
  test::Harness h;
  auto g = make<Grid>();
  GridLine& a = g->add_line_after(g->left());
  GridLine& b = g->add_line_after(a);
  auto fixed = make<Wisher>();
  fixed->w = pt(30);
  auto by_option = make<Box>(kw("width", pt(10)));
  auto stretchy = make<Box>();
  auto wide = make<Box>();
  // The lines are given in the order top, right, bottom, left. The calls below fill three gaps
  // side by side: left to a, a to b, and b to right.
  g->add_between(stretchy, g->top(), a, g->bottom(), g->left());
  g->add_between(fixed, g->top(), b, g->bottom(), a);
  g->add_between(by_option, g->top(), g->right(), g->bottom(), b);
  g->add_between(wide, g->top(), g->right(), g->bottom(), g->left());  // spans every gap: fixes none
  g->set_size(LayoutContext{1}, GRect::of_size(pt(100), pt(50)));
  // The fixed gaps take 30 and 10 of the 100 points, one by a wish and one by the width option,
  // which leaves 60 for the gap without either.
  EXPECT_NEAR(points(stretchy->bounds().width()), 60, 1e-9);
  EXPECT_NEAR(points(fixed->x()), 60, 1e-9);
  EXPECT_NEAR(points(fixed->bounds().width()), 30, 1e-9);
  EXPECT_NEAR(points(by_option->bounds().width()), 10, 1e-9);
  EXPECT_NEAR(points(wide->bounds().width()), 100, 1e-9);
  EXPECT_NEAR(points(wide->bounds().height()), 50, 1e-9);

  // Too little room: the fixed gaps shrink in proportion, the stretching one gets nothing.
  g->set_size(LayoutContext{2}, GRect::of_size(pt(20), pt(50)));
  // The fixed gaps want 40 points but only 20 are there, so each is halved: 30 becomes 15 and 10
  // becomes 5.
  EXPECT_NEAR(points(stretchy->bounds().width()), 0, 1e-9);
  EXPECT_NEAR(points(fixed->bounds().width()), 15, 1e-9);
  EXPECT_NEAR(points(by_option->bounds().width()), 5, 1e-9);
}

TEST(Grid, LinesMustBoundACell) {
  test::Harness h;
  auto g = make<Grid>();
  GridLine& a = g->add_line_after(g->left());
  auto other = make<Grid>();
  auto child = make<Box>();
  EXPECT_ANY_THROW(g->add_between(child, g->top(), g->left(), g->bottom(), a));  // right before left
  EXPECT_ANY_THROW(g->add_between(child, g->top(), a, g->bottom(), other->left()));
  EXPECT_ANY_THROW(g->add_between(child, g->left(), a, g->bottom(), g->left()));  // a vertical line as top
  EXPECT_ANY_THROW(g->add_line_after(g->right()));
  // A refused call must not leave the child half added, so the grid is still empty after all the
  // failures.
  EXPECT_EQ(g->child_count(), 0u);
  g->add(child);
  EXPECT_EQ(child->parent(), g.get());
  child->detach();  // the cell goes with it
  g->set_size(LayoutContext{1}, GRect::of_size(pt(10), pt(10)));
  // The child was never laid out before it left, so this would be true only if the grid still
  // reached it through a leftover cell.
  EXPECT_FALSE(child->laid_out());
}

// ---- Viewport and ViewportBox ---------------------------------------------------------------------------

struct Sizes : ViewportBox {
  // Collects each visible rectangle the box reports, so the number of entries is the number of
  // layout rounds.
  std::vector<GRect> told;
  void set_scroll_sizes(const GRect& visible) override { told.push_back(visible); }
};

TEST(ViewportBox, ChildrenGoIntoTheViewportWhichShowsThemFromItsOrigin) {
  test::Harness h;
  auto child = make<Box>(kw("width", pt(300)));
  auto inner = make<Box>();
  child->add(inner);
  inner->set_position(pt(20), pt(40));
  auto box = make<Sizes>(child);
  EXPECT_EQ(box->child(), child.get());
  EXPECT_EQ(box->content(), &box->viewport());
  EXPECT_TRUE(box->get_bool(opt::opaque_to_events));
  box->set_size(LayoutContext{1}, GRect::of_size(pt(100), pt(80)));
  // Nothing changes the viewport's size in response, so one round is enough.
  ASSERT_EQ(box->told.size(), 1u);
  EXPECT_EQ(box->told[0], GRect::of_size(pt(100), pt(80)));
  EXPECT_EQ(box->viewport().content_width(), pt(300));   // its own width
  EXPECT_EQ(box->viewport().content_height(), pt(80));   // the viewport's height
  box->set_viewport_x(pt(50));
  box->set_viewport_y(pt(5));
  // Moving the viewport's origin to 50 shifts the child by the same amount the other way, hence
  // -50.
  EXPECT_EQ(child->x(), pt(-50));
  EXPECT_EQ(child->y(), pt(-5));
  Distance x{}, y{};
  ASSERT_TRUE(box->viewport().position_of(*inner, x, y));
  // The position is measured in the content, so scrolling doesn't alter it: inner stays at 20, 40
  // although its parent now sits at -50, -5.
  EXPECT_NEAR(points(x), 20, 1e-9);
  EXPECT_NEAR(points(y), 40, 1e-9);
  auto stranger = make<Box>();
  // A graphic that isn't inside the viewport has no position there, which is reported by false and
  // not by an exception.
  EXPECT_FALSE(box->viewport().position_of(*stranger, x, y));
}

TEST(ViewportBox, AnAdornmentMustHoldTheViewport) {
  test::Harness h;
  auto box = make<ViewportBox>();
  EXPECT_EQ(test::raised_message([&] { box->add_adornment(make<Box>()); }),
            "The adornment of ViewportBox must hold its viewport");
  EXPECT_EQ(box->adornment(), nullptr);
  auto frame = make<Box>();
  // This puts the box's own viewport inside the frame, which must happen before add_adornment, as
  // that refuses a graphic that doesn't hold it.
  frame->add(Ref<Graphic>(&box->viewport()));
  box->add_adornment(frame);
  EXPECT_EQ(box->adornment(), frame.get());
  box->set_size(LayoutContext{1}, GRect::of_size(pt(40), pt(30)));
  EXPECT_TRUE(frame->laid_out());
}

TEST(ViewportBox, ViewportClassesAreTheRegisteredOnes) {
  test::Harness h;
  struct Mine : Viewport {};
  // The same class is refused here and accepted after register_viewport_class, so registration
  // alone makes the difference.
  EXPECT_ANY_THROW(make<ViewportBox>(kw("viewport-class", Type::of_class<Mine>())));
  register_viewport_class<Mine>();
  auto box = make<ViewportBox>(kw("viewport-class", Type::of_class<Mine>()), kw("opaque-to-events?", false));
  EXPECT_TRUE(dynamic_cast<Mine*>(&box->viewport()));
  EXPECT_FALSE(box->get_bool(opt::opaque_to_events));
}

// An adornment that grows a bar when told the content does not fit: the box lays out again until the
// viewport keeps its size.
struct Barred : ViewportBox {
  Ref<Grid> grid;
  Ref<Wisher> bar;
  int runs = 0;
  // The base init runs first, since the grid built here takes in viewport(). add_adornment comes
  // last, once the viewport is inside the grid.
  void init(Args& args) override {
    ViewportBox::init(args);
    grid = make<Grid>();
    GridLine& line = grid->add_line_after(grid->top());
    bar = make<Wisher>();
    // A wish of zero still fixes the lower row, so the viewport's row gets the whole height until
    // the bar grows.
    bar->h = pt(0);
    grid->add_between(Ref<Graphic>(&viewport()), grid->top(), grid->right(), line, grid->left());
    grid->add_between(bar, line, grid->right(), grid->bottom(), grid->left());
    add_adornment(grid);
  }
  void set_scroll_sizes(const GRect& visible) override {
    ++runs;
    // The bar only ever grows to the same 10 points, so a second report changes nothing and the
    // layout can settle.
    if (viewport().content_width() > visible.width()) bar->h = pt(10);
  }
};

TEST(ViewportBox, SettlesWhenTheAdornmentChanges) {
  test::Harness h;
  auto box = make<Barred>(make<Box>(kw("width", pt(500))));
  box->set_size(LayoutContext{1}, GRect::of_size(pt(100), pt(100)));
  // The first round sees content 500 wide in 100 and grows the bar. The second finds the viewport
  // at 100 - 10 = 90 high, and its size then stays.
  EXPECT_EQ(box->runs, 2);
  EXPECT_EQ(box->get_viewport_bounds().height(), pt(90));
  EXPECT_EQ(box->viewport().content_height(), pt(90));
}

// ---- DisplayContext -------------------------------------------------------------------------------------

TEST(DisplayContext, RoundsToWholeDevicePixels) {
  test::Harness h;
  auto dc = make<DisplayContext>(kw("pixel-size", px(2)));
  // With pixels 2 wide, 4.9 is 2.45 pixels and rounds to 2, giving 4; 5.2 is 2.6 pixels and rounds
  // to 3, giving 6.
  EXPECT_NEAR(dc->to_display_distance(px(4.9)).metres, px(4).metres, 1e-15);
  EXPECT_NEAR(dc->to_display_distance(px(5.2)).metres, px(6).metres, 1e-15);
  dc->set_pixel_size(Distance{-1});                 // refused: stays
  EXPECT_EQ(dc->pixel_size(), px(2));
  auto g = make<Box>();
  // Before the option is set, the pixel size falls back to 1; afterwards it comes from the display
  // context.
  EXPECT_EQ(pixel_size_of(*g), px(1));
  g->set_option(opt::display_context, dc);
  EXPECT_EQ(display_context_of(*g), dc.get());
  EXPECT_EQ(pixel_size_of(*g), px(2));
}

}  // namespace
}  // namespace orvo
