/*
 * Names the element used for styling: the graphic's own option, or "RectangleGraphic" when that is
 * empty.
 */
#include "platform/gui-base/RectangleGraphic.h"

namespace orvo {

RectangleGraphic::~RectangleGraphic() = default;

String RectangleGraphic::style_element() const {
  const String own = get_string(opt::style_element);
  return own.empty() ? String("RectangleGraphic") : own;
}

}  // namespace orvo
