// The dotted rectangle that marks the keyboard focus, and its colour.
#pragma once

#include "platform/graphics/Renderer2d.h"

namespace orvo {

// The colour of focus rectangles (dark grey).
const Ref<FillPattern>& focus_color();
// Four dotted lines along the edges of the rectangle with its top left corner at (x, y); the right and
// bottom lines lie just inside the rectangle.
void draw_dotted_focus_rectangle(Renderer2d& r, Distance x, Distance y, Distance w, Distance h,
                                 const FillPattern& color);

}  // namespace orvo
