// Small value types of layout: orientation and size specs given as option values.
#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/gui-base/Geometry.h"

namespace orvo {

enum class Orientation { vertical, horizontal };

// A width or height spec that keeps a graphic at least `minimum` long (ensure-min-size).
class MinSizeSpec : public Object {
public:
  explicit MinSizeSpec(Distance minimum) : minimum_(minimum) {}
  Distance minimum() const { return minimum_; }
  bool equals(const Object& other) const override {
    auto* o = dynamic_cast<const MinSizeSpec*>(&other);
    return o && o->minimum_ == minimum_;
  }
  // Equal specs hash alike.
  std::size_t hash() const override { return std::hash<double>{}(minimum_.metres == 0 ? 0.0 : minimum_.metres); }

private:
  Distance minimum_;
};

inline Ref<MinSizeSpec> ensure_min_size(Distance minimum) { return make<MinSizeSpec>(minimum); }

}  // namespace orvo
