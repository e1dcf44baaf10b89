/*
 * Keeps a device's measures, rounds lengths to its pixels and finds a graphic's context through
 * its option.
 */
#include "platform/gui-base/DisplayContext.h"

#include <cmath>

#include "platform/core/Args.h"
#include "platform/gui-base/Graphic.h"

namespace orvo {

void DisplayContext::init(Args& args) {
  if (auto d = args.take("pixel-size")) set_pixel_size(d->as_distance());
  Object::init(args);
}

void DisplayContext::set_pixel_size(Distance d) {
  // NaN fails the comparison, and a size that stays positive keeps to_display_distance from
  // dividing by zero.
  if (d.metres > 0 && std::isfinite(d.metres)) pixel_size_ = d;
}

void DisplayContext::set_caret_width(Distance d) {
  if (d.metres > 0 && std::isfinite(d.metres)) caret_width_ = d;
}

DisplayContext& DisplayContext::thread_default() {
  // Each thread gets its own on first use, so changes to it stay within that thread.
  thread_local Ref<DisplayContext> dc = make<DisplayContext>();
  return *dc;
}

Distance DisplayContext::to_display_distance(Distance d) const {
  if (!std::isfinite(d.metres)) return d;
  // With 0.25 mm pixels, 0.6 mm is 2.4 pixels and comes back as 0.5 mm.
  return Distance{std::round(d.metres / pixel_size_.metres) * pixel_size_.metres};
}

DisplayContext* display_context_of(const Graphic& g) {
  return g.get_option(opt::display_context).as<DisplayContext>();
}

Distance pixel_size_of(const Graphic& g) {
  auto* dc = display_context_of(g);
  return dc ? dc->pixel_size() : px(1);
}

}  // namespace orvo
