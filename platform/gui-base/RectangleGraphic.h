// RectangleGraphic: a rectangle filled with its `fill-color` (a colour name or fill pattern) and outlined in
// its `color`, of the size its `width` and `height` options give.
#pragma once

#include "platform/gui-base/Graphic.h"

namespace orvo {

class RectangleGraphic : public Graphic {
  ORVO_MADE_BY_MAKE(RectangleGraphic)
  ~RectangleGraphic() override;
  String style_element() const override;
};

}  // namespace orvo
