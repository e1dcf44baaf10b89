// Text formats: text laid out as a graphic.
#pragma once

#include <optional>

#include "platform/gui-base/Label.h"

namespace orvo {

// center: a frame showing text centred in the room it is given (`halign` and `valign` 0.5). No text gives
// an empty frame.
Ref<Frame> center(const std::optional<String>& text);

}  // namespace orvo

namespace orvo {

// An image shown from a resource. It holds the resource's name only: loading and drawing the picture is
// the look and feel's work.
class ImageGraphic : public Graphic {
public:
  explicit ImageGraphic(String url) : url_(std::move(url)) {}
  const String& url() const { return url_; }

private:
  String url_;
};

// image: the graphic of the image at url.
Ref<ImageGraphic> image(const String& url);

}  // namespace orvo
