// Background: what a graphic's `background` option holds, a fill pattern painted behind its content.
#pragma once

#include "platform/graphics/FillPattern.h"

namespace orvo {

class Background : public Object {
public:
  explicit Background(Ref<FillPattern> fill) : fill_(std::move(fill)) {}
  // A Background as it is; anything else converted to a fill pattern (FillPattern::from_any) and wrapped.
  static Ref<Background> from_any(const Any& v);
  // A background made from the transparent fill pattern.
  static Ref<Background> transparent();

  const Ref<FillPattern>& fill_pattern() const { return fill_; }
  bool equals(const Object& other) const override;
  std::size_t hash() const override { return fill_ ? fill_->hash() : 0; }

private:
  Ref<FillPattern> fill_;
};

}  // namespace orvo
