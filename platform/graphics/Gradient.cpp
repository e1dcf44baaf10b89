/*
 * Builds colour spectra and the linear gradients that use them, and compares and describes them. A
 * Spectrum checks its stops on construction and a gradient refuses a null spectrum, so the later
 * methods use stops and colours without testing them again.
 */
#include "platform/graphics/Gradient.h"

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

Spectrum::Spectrum(std::vector<Stop> stops) : stops_(std::move(stops)) {
  if (stops_.empty()) error("A spectrum needs at least one colour.");
  for (std::size_t i = 0; i < stops_.size(); ++i) {
    if (!stops_[i].color) error("A spectrum colour cannot be null.");
    // The negated form refuses NaN as well. Neighbours may share a position, so 0, 0.5, 0.5, 1 is
    // accepted.
    if (!(stops_[i].position >= 0 && stops_[i].position <= 1) ||
        (i > 0 && stops_[i].position < stops_[i - 1].position))
      error("Spectrum positions must rise from 0 to 1.");
  }
}

Ref<Spectrum> Spectrum::from_endpoints(Ref<FillPattern> start, Ref<FillPattern> end) {
  return make<Spectrum>(std::vector<Stop>{{0.0, std::move(start)}, {1.0, std::move(end)}});
}

bool Spectrum::equals(const Object& other) const {
  auto* o = dynamic_cast<const Spectrum*>(&other);
  if (!o || o->stops_.size() != stops_.size()) return false;
  for (std::size_t i = 0; i < stops_.size(); ++i)
    if (stops_[i].position != o->stops_[i].position || !stops_[i].color->equals(*o->stops_[i].color)) return false;
  return true;
}

// The base is initialised before spectrum_ and before the check in the body, so it must cope with
// a null spectrum itself. It reads the parameter before the move empties it. The first stop's
// colour becomes the gradient's argb.
LinearGradientFillPattern::LinearGradientFillPattern(RelativePoint start, RelativePoint end, Ref<Spectrum> spectrum)
    : FillPattern(spectrum ? spectrum->stops().front().color->argb() : 0),
      start_(start), end_(end), spectrum_(std::move(spectrum)) {
  if (!spectrum_) error("A gradient needs a spectrum.");
}

bool LinearGradientFillPattern::equals(const Object& other) const {
  auto* o = dynamic_cast<const LinearGradientFillPattern*>(&other);
  return o && o->start_ == start_ && o->end_ == end_ && o->spectrum_->equals(*spectrum_);
}

// Lists the colours without positions or end points, for example "linear-gradient(#FF0000,
// #0000FF)".
String LinearGradientFillPattern::object_describe() const {
  String out = String("linear-gradient(");
  for (std::size_t i = 0; i < spectrum_->stops().size(); ++i) {
    if (i) out = out + String(", ");
    out = out + spectrum_->stops()[i].color->to_hex();
  }
  return out + String(")");
}

}  // namespace orvo
