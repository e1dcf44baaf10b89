// BorderSpec: the space a box leaves around its content. A layout engine reads it; without one it is only
// stored. The keywords, in order: top, right, bottom, left and gap (the room left before the first child).
#pragma once

#include "platform/core/Args.h"

namespace orvo {

class BorderSpec : public Object {
  ORVO_MADE_BY_MAKE(BorderSpec)
  // Keywords top, right, bottom, left, gap: Distances, 0 when not given.
  void init(Args& args) override;
  Distance top() const { return top_; }
  Distance right() const { return right_; }
  Distance bottom() const { return bottom_; }
  Distance left() const { return left_; }
  Distance gap() const { return gap_; }

private:
  Distance top_{}, right_{}, bottom_{}, left_{}, gap_{};
};

}  // namespace orvo
