// The fill pattern that tiles a pixmap (Pixmap itself is in Renderer2d.h).
#pragma once

#include "platform/graphics/Renderer2d.h"

namespace orvo {

// As a colour it reads black (the red, green and blue of 0xFF000000); two such patterns are equal only
// when they are the same object.
class PixmapFillPattern final : public FillPattern {
public:
  explicit PixmapFillPattern(Ref<Pixmap> pixmap) : FillPattern(0xFF000000u), pixmap_(std::move(pixmap)) {}
  const Ref<Pixmap>& pixmap() const { return pixmap_; }
  bool equals(const Object& other) const override { return this == &other; }
  ~PixmapFillPattern() override;

private:
  Ref<Pixmap> pixmap_;
};

}  // namespace orvo
