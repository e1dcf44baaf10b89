/*
 * Scrolls by moving a child inside a fixed viewport, and lets a box wrap that viewport in
 * adornments. A change of origin or size ends in place_child, which repositions the child and asks
 * for a redraw. ViewportBox forwards its own add to the viewport, so code here that changes the
 * box's own content calls BaseFrame::add. Origins are stored as given, with no clamping to the
 * content size.
 */
#include "platform/gui-base/Viewport.h"

#include <vector>

#include "platform/core/Message.h"

namespace orvo {

// ---- Viewport ---------------------------------------------------------------------------------------------

void Viewport::set_origin_x(Distance x) {
  origin_x_ = x;
  place_child();
}

void Viewport::set_origin_y(Distance y) {
  origin_y_ = y;
  place_child();
}

// The negated lextent and ascent give the viewport's top left corner, and the origin shifts the
// child back from there: with a lextent of 5pt and an origin_x of 30pt the child goes to -35pt.
void Viewport::place_child() {
  if (Graphic* c = content()) c->set_position(-bounds().lextent - origin_x_, -bounds().ascent - origin_y_);
  request_draw();
}

bool Viewport::position_of(const Graphic& v, Distance& x, Distance& y) const {
  Graphic* c = content();
  if (!c || !(&v == c || c->is_ancestor_of(v))) return false;
  // Starts at v's own origin (0, 0); x and y are left untouched on failure.
  Distance px{}, py{};
  if (!v.transform_coordinates(px, py, *c)) return false;
  x = px;
  y = py;
  return true;
}

void Viewport::set_size(const LayoutContext& lc, const GRect& r) {
  BaseFrame::set_size(lc, r);
  Graphic* c = content();
  if (!c) {
    content_width_ = content_height_ = Distance{};
    return;
  }
  // A missing, negative or non-Distance option falls back to the viewport's extent: a child
  // wishing a width of 500pt and no height, in a 200pt by 100pt viewport, is laid out at 500pt by
  // 100pt.
  auto wished = [](const Any& v, Distance fallback) {
    auto d = v.get_if<Distance>();
    return d && d->metres >= 0 ? *d : fallback;
  };
  content_width_ = wished(c->get_option(opt::width), r.width());
  content_height_ = wished(c->get_option(opt::height), r.height());
  c->set_size(lc, GRect::of_size(content_width_, content_height_));
  place_child();
}

// ---- viewport classes -------------------------------------------------------------------------------------

namespace {
struct ViewportClass { Type type; std::function<Ref<Viewport>()> maker; };
std::vector<ViewportClass>& viewport_classes() {
  static std::vector<ViewportClass> classes{{Type::of_class<Viewport>(), [] { return Ref<Viewport>(make<Viewport>()); }}};
  return classes;
}
}  // namespace

void register_viewport_class(const Type& t, std::function<Ref<Viewport>()> maker) {
  // Registering a type again replaces its maker, so each type has one entry.
  for (auto& c : viewport_classes())
    if (c.type == t) { c.maker = std::move(maker); return; }
  viewport_classes().push_back({t, std::move(maker)});
}

// ---- ViewportBox ------------------------------------------------------------------------------------------

void ViewportBox::init(Args& args) {
  Any cls = args.take_or("viewport-class", Any());
  Any opaque = args.take_or("opaque-to-events?", true);
  for (auto& c : viewport_classes())
    if (!cls.is_null() && cls.as_type() == c.type) viewport_ = c.maker();
  if (cls.is_null()) viewport_ = make<Viewport>();
  // Reached with no viewport when the class asked for was never registered.
  if (!viewport_) error("%1!s! is not a viewport class", cls.to_display_string());
  set_option(opt::opaque_to_events, opaque);
  // The viewport must be in place before BaseFrame::init, because children among the remaining
  // arguments go into it.
  BaseFrame::add(viewport_);
  BaseFrame::init(args);
}

void ViewportBox::add_adornment(Ref<Graphic> g) {
  if (!g || !g->is_ancestor_of(*viewport_)) error("The adornment of %1!s! must hold its viewport", class_name());
  BaseFrame::add(g, true);
  has_adornment_ = true;
}

void ViewportBox::lay_out_content(const LayoutContext& lc) {
  if (Graphic* c = content()) {
    c->set_position(Distance{}, Distance{});
    c->set_size(lc, bounds());
  }
}

void ViewportBox::set_size(const LayoutContext& lc, const GRect& r) {
  BaseFrame::set_size(lc, r);
  lay_out_content(lc);
  // Setting the sizes may show or hide an adornment's parts, which changes the viewport; a scrolling box
  // settles within a pass (a part once shown stays), so a few rounds suffice.
  for (int round = 0; round < 4; ++round) {
    // If a 12pt scrollbar appears in a 200pt wide box, the first round reports 200pt and ends at
    // 188pt; the second reports 188pt, sees no change and returns.
    GRect visible = viewport_->visible_bounds();
    set_scroll_sizes(visible);
    lay_out_content(lc);
    if (viewport_->visible_bounds() == visible) return;
  }
  // After four unsettled rounds, reports the final bounds so that the scroll sizes match the last
  // layout.
  set_scroll_sizes(viewport_->visible_bounds());
}

}  // namespace orvo
