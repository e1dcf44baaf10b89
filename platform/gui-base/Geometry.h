// Lengths and rectangles of the graphic tree.
//
// Positions and extents are Distances. A graphic's bounds are measured from its origin: it reaches
// lextent to the left, rextent to the right, ascent up and descent down; width = lextent + rextent and
// height = ascent + descent. One pixel is 1/96 inch unless a display context says otherwise.
#pragma once

#include "platform/core/Any.h"

namespace orvo {

constexpr Distance operator+(Distance a, Distance b) { return {a.metres + b.metres}; }
constexpr Distance operator-(Distance a, Distance b) { return {a.metres - b.metres}; }
constexpr Distance operator-(Distance a) { return {-a.metres}; }
constexpr Distance operator*(Distance a, double k) { return {a.metres * k}; }
constexpr Distance operator*(double k, Distance a) { return {a.metres * k}; }
constexpr Distance operator/(Distance a, double k) { return {a.metres / k}; }

constexpr double metres_per_pixel = 0.0254 / 96;
constexpr Distance px(double v) { return {v * metres_per_pixel}; }
constexpr Distance pt(double v) { return Distance::pt(v); }

struct GRect {
  Distance lextent, rextent, ascent, descent;
  constexpr Distance width() const { return lextent + rextent; }
  constexpr Distance height() const { return ascent + descent; }
  // (x, y) relative to the origin; y grows downwards. Edges count as inside.
  constexpr bool contains(Distance x, Distance y) const {
    return x.metres >= -lextent.metres && x.metres <= rextent.metres &&
           y.metres >= -ascent.metres && y.metres <= descent.metres;
  }
  // A rectangle with its origin at the top left corner.
  static constexpr GRect of_size(Distance w, Distance h) { return {{0}, w, {0}, h}; }
  friend constexpr bool operator==(const GRect&, const GRect&) = default;
};

// What a layout pass hands to set_size.
struct LayoutContext {
  int pass = 0;
  double pixel_size = metres_per_pixel;  // metres per device pixel
};

}  // namespace orvo
