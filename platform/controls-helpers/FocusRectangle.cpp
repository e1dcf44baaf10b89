/*
 * Draws the dotted outline as four separate lines, clockwise from the top left corner, and keeps
 * one shared colour object that is created on first use.
 */
#include "platform/controls-helpers/FocusRectangle.h"

namespace orvo {

const Ref<FillPattern>& focus_color() {
  static const Ref<FillPattern> c = make<FillPattern>(std::uint32_t{0xFF404040});
  return c;
}

void draw_dotted_focus_rectangle(Renderer2d& r, Distance x, Distance y, Distance w, Distance h,
                                 const FillPattern& color) {
  // One pixel at 96 to the inch: with x = 0 and w = 10 pixels, right is 9 pixels.
  const Distance one_px{0.0254 / 96};
  const Distance right{x.metres + w.metres - one_px.metres}, bottom{y.metres + h.metres - one_px.metres};
  r.draw_line(color, x, y, right, y, LineStyle::dotted);
  r.draw_line(color, right, y, right, bottom, LineStyle::dotted);
  r.draw_line(color, right, bottom, x, bottom, LineStyle::dotted);
  r.draw_line(color, x, bottom, x, y, LineStyle::dotted);
}

}  // namespace orvo
