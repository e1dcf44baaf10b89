// Scrolled views: Viewport (shows part of one child), ViewportBox (a box around a viewport, drawn with
// adornments such as scrollbars) and ScrollerInterface (what a scrolling box answers).
//
// A Viewport lays its child out at the child's wished size (its local `width` and `height` options when
// they hold Distances; otherwise the viewport's own width or height) and shows it from the viewport
// origin (x, y) of the content: the child sits at (-x, -y) in the viewport. The content size is the
// child's laid-out size (0 without a child).
//
// A ViewportBox holds its viewport as its content until an adornment is added (add_adornment), which
// must already hold the viewport and takes its place. Children given to the box go into the viewport.
// set_size lays the content out over the whole box, then calls set_scroll_sizes with the viewport's
// visible bounds; when that changes what the adornment wishes for (a scrollbar appears), the content is
// laid out again and the sizes are set again, until the viewport keeps its size (a few rounds at most).
#pragma once

#include <functional>
#include <optional>

#include "platform/gui-base/Box.h"

namespace orvo {

class Viewport : public BaseFrame {
  ORVO_MADE_BY_MAKE(Viewport)
  // The content origin shown at the viewport's top left corner.
  Distance origin_x() const { return origin_x_; }
  Distance origin_y() const { return origin_y_; }
  void set_origin_x(Distance x);
  void set_origin_y(Distance y);

  Distance content_width() const { return content_width_; }
  Distance content_height() const { return content_height_; }
  // The part of the viewport the content shows through: its laid-out bounds.
  GRect visible_bounds() const { return bounds(); }
  // The origin of v (the child or a graphic inside it) in the child's coordinates; false when there is
  // no child or v is not inside it.
  bool position_of(const Graphic& v, Distance& x, Distance& y) const;

  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  // Printing: the viewport ends its pagination (counted).
  virtual void end_pagination() { ++paginations_ended_; }
  std::size_t paginations_ended() const { return paginations_ended_; }

private:
  void place_child();
  Distance origin_x_{}, origin_y_{};
  Distance content_width_{}, content_height_{};
  std::size_t paginations_ended_ = 0;
};

// The viewport classes a ViewportBox can make from its `viewport-class` keyword: Viewport, and the
// subclasses registered here.
void register_viewport_class(const Type& t, std::function<Ref<Viewport>()> maker);
template <class V>
void register_viewport_class() { register_viewport_class(Type::of_class<V>(), [] { return Ref<Viewport>(make<V>()); }); }

// What a scrolling box answers (positions are content coordinates of the viewport origin).
class ScrollerInterface {
public:
  virtual ~ScrollerInterface() = default;
  virtual Distance vertical_position() const = 0;
  virtual void set_vertical_position(Distance p) = 0;
  virtual Distance min_vertical_position() const = 0;
  virtual Distance max_vertical_position() const = 0;
  virtual Distance horizontal_position() const = 0;
  virtual void set_horizontal_position(Distance p) = 0;
  virtual Distance min_horizontal_position() const = 0;
  virtual Distance max_horizontal_position() const = 0;
  virtual GRect get_viewport_bounds() const = 0;
  // Scrolls so that the point (x, y) of v (either may be absent) comes into the visible window, whose
  // part between the fractions min_window and max_window counts.
  virtual void scroll_to_include_relative_point(const Graphic& v, std::optional<Distance> x,
                                                std::optional<Distance> y, double min_window = 0.0,
                                                double max_window = 1.0) = 0;
};

class ViewportBox : public BaseFrame {
  ORVO_MADE_BY_MAKE(ViewportBox)
  // Keywords: viewport-class (a registered viewport Type; default Viewport), opaque-to-events? (default
  // true, the base option of that name); then the rest as Graphic::init (children go into the viewport).
  void init(Args& args) override;

  Viewport& viewport() const { return *viewport_; }
  // The viewport's child, or null.
  Graphic* child() const { return viewport_->content(); }
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override { return viewport_->add(child, replace); }
  void clear() override { viewport_->clear(); }

  // Makes g (which must hold the viewport) the box's content in the viewport's place.
  void add_adornment(Ref<Graphic> g);
  Graphic* adornment() const { return has_adornment_ ? content() : nullptr; }

  // Nothing before init made the viewport.
  void set_viewport_x(Distance x) { if (viewport_) viewport_->set_origin_x(x); }
  void set_viewport_y(Distance y) { if (viewport_) viewport_->set_origin_y(y); }
  GRect get_viewport_bounds() const { return viewport_->visible_bounds(); }

  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  // Told the viewport's visible bounds after each layout round; the base does nothing.
  virtual void set_scroll_sizes(const GRect& visible) {}

protected:
  // Lays the content (adornment or viewport) out over the box's bounds.
  void lay_out_content(const LayoutContext& lc);

private:
  Ref<Viewport> viewport_;
  bool has_adornment_ = false;
};

}  // namespace orvo
