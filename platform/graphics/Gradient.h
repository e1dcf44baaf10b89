// Spectrum and LinearGradientFillPattern: a colour run from one colour to another, painted along the line
// between two points given relative to the filled area ((0, 0) its top left corner, (1, 1) its bottom right).
#pragma once

#include "platform/graphics/FillPattern.h"

namespace orvo {

class Spectrum : public Object {
public:
  Spectrum(Ref<FillPattern> start, Ref<FillPattern> end) : start_(std::move(start)), end_(std::move(end)) {}
  // Colours from colour text or fill patterns, as FillPattern::from_any.
  static Ref<Spectrum> from_colors(const Any& start, const Any& end);

  const Ref<FillPattern>& start() const { return start_; }
  const Ref<FillPattern>& end() const { return end_; }
  // The colour at t in [0, 1] (clamped), each component interpolated and rounded.
  Ref<FillPattern> color_at(double t) const;

  bool equals(const Object& other) const override;
  std::size_t hash() const override { return start_->hash() * 31 + end_->hash(); }

private:
  Ref<FillPattern> start_, end_;
};

struct RelativePoint {
  double x = 0, y = 0;
  friend bool operator==(const RelativePoint&, const RelativePoint&) = default;
};

// As a plain fill pattern its colour is the spectrum's start colour.
class LinearGradientFillPattern : public FillPattern {
public:
  LinearGradientFillPattern(RelativePoint start, RelativePoint end, Ref<Spectrum> spectrum)
      : FillPattern(spectrum->start()->argb()), start_(start), end_(end), spectrum_(std::move(spectrum)) {}

  RelativePoint start_point() const { return start_; }
  RelativePoint end_point() const { return end_; }
  const Ref<Spectrum>& spectrum() const { return spectrum_; }

  bool equals(const Object& other) const override;
  std::size_t hash() const override { return spectrum_->hash(); }
  String object_describe() const override;

private:
  RelativePoint start_, end_;
  Ref<Spectrum> spectrum_;
};

}  // namespace orvo
