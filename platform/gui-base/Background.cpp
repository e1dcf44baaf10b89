/*
 * Converts values to backgrounds and compares backgrounds by their fills rather than by identity.
 */
#include "platform/gui-base/Background.h"

#include "platform/core/Args.h"

namespace orvo {

Ref<Background> Background::from_any(const Any& v) {
  if (auto b = v.as<Background>()) return Ref<Background>(b);
  return make<Background>(FillPattern::from_any(v));
}

Ref<Background> Background::transparent() {
  return make<Background>(FillPattern::from_rgb(0, 0, 0, 0));
}

bool Background::equals(const Object& other) const {
  auto* o = dynamic_cast<const Background*>(&other);
  if (!o) return false;
  // With a null fill on either side, only two nulls match; this also keeps the call below off a
  // null pointer.
  if (!fill_ || !o->fill_) return fill_ == o->fill_;
  return fill_->equals(*o->fill_);
}

}  // namespace orvo
