// DisplayContext: what a graphic learns of the device it is shown on (option `display-context`).
//
// Display distances are whole device pixels: to_display_distance rounds a length to the nearest pixel
// (halves away from zero). Without a display context a length is used as it is, and one pixel is 1/96 in.
#pragma once

#include "platform/core/Object.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/gui-base/Geometry.h"

namespace orvo {

class Graphic;

class DisplayContext : public Object {
  ORVO_MADE_BY_MAKE(DisplayContext)
  // Keyword pixel-size: the length of one device pixel (a Distance; default 1/96 in).
  void init(Args& args) override;

  Distance pixel_size() const { return pixel_size_; }
  // Positive and finite lengths only; others leave the pixel size as it is.
  void set_pixel_size(Distance d);
  // d rounded to whole device pixels.
  Distance to_display_distance(Distance d) const;

  // How text is measured on this device (FontMetrics::standard() unless set; null puts that back).
  const FontMetrics& font_metrics() const { return metrics_ ? *metrics_ : *FontMetrics::standard(); }
  const Ref<FontMetrics>& font_metrics_ref() const { return metrics_ ? metrics_ : FontMetrics::standard(); }
  void set_font_metrics(Ref<FontMetrics> m) { metrics_ = std::move(m); }
  // The width of a text caret: one device pixel unless set (positive and finite lengths only).
  Distance caret_width() const { return caret_width_.metres > 0 ? caret_width_ : pixel_size_; }
  void set_caret_width(Distance d);
  // The context used where a graphic names none: the calling thread's, with the defaults above.
  static DisplayContext& thread_default();

private:
  Distance pixel_size_ = px(1);
  Ref<FontMetrics> metrics_;
  Distance caret_width_{0};
};

// The DisplayContext in g's `display-context` option, or null.
DisplayContext* display_context_of(const Graphic& g);
// The length of one device pixel for g: its display context's, else 1/96 in.
Distance pixel_size_of(const Graphic& g);

}  // namespace orvo
