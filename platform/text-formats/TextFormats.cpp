/*
 * Builds two simple graphics from plain values: a centring frame around optional text, and an
 * image holding its url.
 */
#include "platform/text-formats/TextFormats.h"

namespace orvo {

Ref<Frame> center(const std::optional<String>& text) {
  auto frame = make<Frame>(kw("halign", 0.5), kw("valign", 0.5));
  if (text) frame->add(orvo::text(*text));
  return frame;
}

}  // namespace orvo

namespace orvo {

Ref<ImageGraphic> image(const String& url) { return make<ImageGraphic>(url); }

}  // namespace orvo
