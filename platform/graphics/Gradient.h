// Gradients: a Spectrum (colours at positions from 0 to 1) and a LinearGradientFillPattern, which runs a
// spectrum from one point to another, both given relative to the filled area ((0, 0) its top left,
// (1, 1) its bottom right). A gradient is a FillPattern whose solid colour is its spectrum's first.
#pragma once

#include <vector>

#include "platform/graphics/FillPattern.h"

namespace orvo {

class Spectrum : public Object {
public:
  struct Stop {
    double position;  // 0 to 1
    Ref<FillPattern> color;
  };
  // Stops in order of position; at least one.
  explicit Spectrum(std::vector<Stop> stops);
  // From start at 0 to end at 1.
  static Ref<Spectrum> from_endpoints(Ref<FillPattern> start, Ref<FillPattern> end);

  const std::vector<Stop>& stops() const { return stops_; }
  bool equals(const Object& other) const override;

private:
  std::vector<Stop> stops_;
};

struct RelativePoint {
  double x = 0, y = 0;
  friend bool operator==(const RelativePoint&, const RelativePoint&) = default;
};

class LinearGradientFillPattern : public FillPattern {
public:
  LinearGradientFillPattern(RelativePoint start, RelativePoint end, Ref<Spectrum> spectrum);

  RelativePoint start() const { return start_; }
  RelativePoint end() const { return end_; }
  const Ref<Spectrum>& spectrum() const { return spectrum_; }
  // Equal when the points and the spectra are.
  bool equals(const Object& other) const override;
  String object_describe() const override;

private:
  RelativePoint start_, end_;
  Ref<Spectrum> spectrum_;
};

}  // namespace orvo
