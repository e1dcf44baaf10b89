/*
 * Implements pixel storage, the base renderer's fallbacks and a renderer that turns each drawing
 * call into a record. The base text and pattern calls check their coordinates, then hand over to
 * the simpler virtual calls, so a renderer that implements only those still draws something. The
 * recording renderer overrides both to keep the font, fill and repeats. It adds the origin at the
 * time of the call, so later shifts leave earlier records as they are.
 */
#include "platform/graphics/Renderer2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exception.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {
// Records use 1/96 inch whatever pixel_size() says: 0.0254 m comes out as 96.
constexpr double metres_per_px = 0.0254 / 96;
}

// pixels_ is declared last, so it is sized from the clamped members: -3 by 5 gives no pixels.
// Casting before multiplying keeps the product out of int range limits.
Pixmap::Pixmap(int width, int height, String name)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), name_(std::move(name)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

String Pixmap::object_describe() const { return name_; }

// Pixels lie row by row: with width 4, (1, 2) is at 2 * 4 + 1 = 9. Each axis needs its own check,
// since (4, 0) would otherwise land on (0, 1).
std::size_t Pixmap::at(int x, int y) const {
  if (x < 0 || x >= width_) aref_out_of_bounds(x, width_);
  if (y < 0 || y >= height_) aref_out_of_bounds(y, height_);
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

std::uint32_t Pixmap::get(int x, int y) const { return pixels_[at(x, y)]; }
void Pixmap::set(int x, int y, std::uint32_t argb) { pixels_[at(x, y)] = argb; }

Renderer2d::~Renderer2d() = default;

void Renderer2d::check_finite(std::initializer_list<Distance> ds) {
  for (Distance d : ds)
    if (!std::isfinite(d.metres)) error("Invalid drawing coordinate: %s", Any(d.metres));
}

void Renderer2d::set_pixel_size(Distance d) {
  // An unusable length is ignored rather than raised, so the last good size stays; NaN already
  // fails the comparison.
  if (d.metres > 0 && std::isfinite(d.metres)) pixel_size_ = d;
}

void Renderer2d::draw_string(Distance x, Distance y, std::u16string_view text, const Font&, const FillPattern& fill) {
  check_finite({x, y});
  // The fill itself goes along as the colour option; the font is dropped, as draw_text has no
  // place for it.
  draw_text(String(std::u16string(text)), x, y, Any(Ref<FillPattern>(const_cast<FillPattern*>(&fill))));
}

void Renderer2d::fill_pattern_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h, double) {
  check_finite({x, y, w, h});
  fill_rect(fill, x, y, w, h);
}

// With an origin of 0.0254 m, a distance of 0.0127 m gives 96 + 48 = 144. Widths and heights skip
// this, as the origin does not move them.
double RecordingRenderer::px_x(Distance d) const { return (d.metres + origin_x().metres) / metres_per_px; }
double RecordingRenderer::px_y(Distance d) const { return (d.metres + origin_y().metres) / metres_per_px; }

void RecordingRenderer::fill_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h) {
  ops_.push_back({Kind::fill_rect, px_x(x), px_y(y), w.metres / metres_per_px, h.metres / metres_per_px, fill.argb()});
}

void RecordingRenderer::draw_line(const FillPattern& color, Distance x0, Distance y0, Distance x1, Distance y1,
                                  LineStyle style) {
  // The second end is a point, not a size, so it gets the origin too.
  Op op{Kind::line, px_x(x0), px_y(y0), px_x(x1), px_y(y1), color.argb()};
  op.style = style;
  ops_.push_back(std::move(op));
}

void RecordingRenderer::draw_pixmap(const Pixmap& pixmap, Distance x, Distance y, Distance w, Distance h) {
  Op op{Kind::pixmap, px_x(x), px_y(y), w.metres / metres_per_px, h.metres / metres_per_px};
  // A bare pointer: the pixmap must outlive any reading of it through the record.
  op.pixmap = &pixmap;
  ops_.push_back(std::move(op));
}

void RecordingRenderer::draw_text(const String& text, Distance x, Distance y, const Any& color) {
  Op op{Kind::text, px_x(x), px_y(y), 0, 0};
  op.text = text;
  op.color = color;
  ops_.push_back(std::move(op));
}

void RecordingRenderer::draw_string(Distance x, Distance y, std::u16string_view text, const Font& font,
                                    const FillPattern& fill) {
  check_finite({x, y});
  Op op{Kind::text, px_x(x), px_y(y), 0, 0, fill.argb()};
  op.text = String(std::u16string(text));
  op.font = Ref<Font>(const_cast<Font*>(&font));
  op.fill = Ref<FillPattern>(const_cast<FillPattern*>(&fill));
  // The same fill also goes in as the colour, so readers of draw_text records find it in the usual
  // place.
  op.color = Any(op.fill);
  ops_.push_back(std::move(op));
}

void RecordingRenderer::fill_pattern_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h,
                                          double repeats) {
  check_finite({x, y, w, h});
  // repeats is a plain number, not a Distance, so check_finite cannot cover it.
  if (!std::isfinite(repeats)) error("Invalid drawing coordinate: %s", Any(repeats));
  Op op{Kind::fill_rect, px_x(x), px_y(y), w.metres / metres_per_px, h.metres / metres_per_px, fill.argb()};
  op.fill = Ref<FillPattern>(const_cast<FillPattern*>(&fill));
  op.repeats = repeats;
  ops_.push_back(std::move(op));
}

std::size_t RecordingRenderer::count(Kind k) const {
  std::size_t n = 0;
  for (auto& op : ops_) n += op.kind == k;
  return n;
}

const Ref<FillPattern>& standard_empty_fill() {
  // Made on the first call and shared from then on, which lets callers compare by identity.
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
