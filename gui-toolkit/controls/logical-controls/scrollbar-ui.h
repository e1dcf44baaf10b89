// ScrollbarUI: the drawing and dragging side of a Scrollbar, supplied by the look and feel;
// PlaceholderScrollbarUI until one is registered. A look and feel sets is_adjusting around a thumb drag
// and moves with set_scroll_value, scroll_by_units and scroll_by_blocks.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class Scrollbar;

class ScrollbarUI : public ControlUIOf<BaseFrame> {
  ORVO_MADE_BY_MAKE(ScrollbarUI)
  Scrollbar* scrollbar() const;
};

class PlaceholderScrollbarUI : public ScrollbarUI { ORVO_MADE_BY_MAKE(PlaceholderScrollbarUI) };

}  // namespace orvo
