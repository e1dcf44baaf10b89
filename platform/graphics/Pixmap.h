// Pixmaps: small rectangles of ARGB pixels, and the fill pattern that tiles one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/FillPattern.h"

namespace orvo {

class Pixmap : public Object {
public:
  // Every pixel fully transparent; sizes below 0 count as 0.
  Pixmap(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Out of range raises the core's index error.
  std::uint32_t get(int x, int y) const;
  void set(int x, int y, std::uint32_t argb);
  ~Pixmap() override;

private:
  std::size_t at(int x, int y) const;
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// A fill pattern that tiles a pixmap. As a colour it reads black (its red, green and blue are those of
// 0xFF000000); two such patterns are equal only when they are the same object.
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
