#include "platform/graphics/Gradient.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Args.h"

namespace orvo {

Ref<Spectrum> Spectrum::from_colors(const Any& start, const Any& end) {
  return make<Spectrum>(FillPattern::from_any(start), FillPattern::from_any(end));
}

Ref<FillPattern> Spectrum::color_at(double t) const {
  t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
  auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return FillPattern::from_rgb(mix(start_->red(), end_->red()), mix(start_->green(), end_->green()),
                               mix(start_->blue(), end_->blue()), mix(start_->alpha(), end_->alpha()));
}

bool Spectrum::equals(const Object& other) const {
  auto* o = dynamic_cast<const Spectrum*>(&other);
  return o && o->start_->equals(*start_) && o->end_->equals(*end_);
}

bool LinearGradientFillPattern::equals(const Object& other) const {
  auto* o = dynamic_cast<const LinearGradientFillPattern*>(&other);
  return o && o->start_ == start_ && o->end_ == end_ && o->spectrum_->equals(*spectrum_);
}

String LinearGradientFillPattern::object_describe() const {
  return String("gradient ") + spectrum_->start()->to_hex() + String(" to ") + spectrum_->end()->to_hex();
}

}  // namespace orvo
