#include "platform/graphics/Renderer2d.h"

namespace orvo {

namespace {
constexpr double metres_per_px = 0.0254 / 96;
}

String Pixmap::object_describe() const { return name_; }
Renderer2d::~Renderer2d() = default;

double RecordingRenderer::px_x(Distance d) const { return (d.metres + origin_x().metres) / metres_per_px; }
double RecordingRenderer::px_y(Distance d) const { return (d.metres + origin_y().metres) / metres_per_px; }

void RecordingRenderer::fill_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h) {
  ops_.push_back({Kind::fill_rect, px_x(x), px_y(y), w.metres / metres_per_px, h.metres / metres_per_px, fill.argb()});
}

void RecordingRenderer::draw_line(const FillPattern& color, Distance x0, Distance y0, Distance x1, Distance y1,
                                  LineStyle style) {
  Op op{Kind::line, px_x(x0), px_y(y0), px_x(x1), px_y(y1), color.argb()};
  op.style = style;
  ops_.push_back(std::move(op));
}

void RecordingRenderer::draw_pixmap(const Pixmap& pixmap, Distance x, Distance y, Distance w, Distance h) {
  Op op{Kind::pixmap, px_x(x), px_y(y), w.metres / metres_per_px, h.metres / metres_per_px};
  op.pixmap = &pixmap;
  ops_.push_back(std::move(op));
}

void RecordingRenderer::draw_text(const String& text, Distance x, Distance y, const Any& color) {
  Op op{Kind::text, px_x(x), px_y(y), 0, 0};
  op.text = text;
  op.color = color;
  ops_.push_back(std::move(op));
}

std::size_t RecordingRenderer::count(Kind k) const {
  std::size_t n = 0;
  for (auto& op : ops_) n += op.kind == k;
  return n;
}

const Ref<FillPattern>& standard_empty_fill() {
  static const Ref<FillPattern> f = make<FillPattern>(std::uint32_t{0});
  return f;
}
const Ref<FillPattern>& standard_fill() {
  static const Ref<FillPattern> f = make<FillPattern>(std::uint32_t{0xFFFFFFFF});
  return f;
}
const Ref<FillPattern>& standard_selection_fill() {
  static const Ref<FillPattern> f = make<FillPattern>(std::uint32_t{0xFF3875D7});
  return f;
}
const Ref<FillPattern>& standard_selection_color() {
  static const Ref<FillPattern> f = make<FillPattern>(std::uint32_t{0xFFFFFFFF});
  return f;
}

}  // namespace orvo
