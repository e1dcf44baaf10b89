#include "platform/graphics/Pixmap.h"

#include <algorithm>

#include "platform/core/Exception.h"

namespace orvo {

Pixmap::Pixmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

Pixmap::~Pixmap() = default;

std::size_t Pixmap::at(int x, int y) const {
  if (x < 0 || x >= width_) aref_out_of_bounds(x, width_);
  if (y < 0 || y >= height_) aref_out_of_bounds(y, height_);
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

std::uint32_t Pixmap::get(int x, int y) const { return pixels_[at(x, y)]; }
void Pixmap::set(int x, int y, std::uint32_t argb) { pixels_[at(x, y)] = argb; }

PixmapFillPattern::~PixmapFillPattern() = default;

}  // namespace orvo
