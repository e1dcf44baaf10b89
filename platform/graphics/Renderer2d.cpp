#include "platform/graphics/Renderer2d.h"

#include <cmath>

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {
void check(std::initializer_list<Distance> ds) {
  for (Distance d : ds)
    if (!std::isfinite(d.metres)) error("Invalid drawing coordinate: %s", Any(d.metres));
}
// A fill pattern's own object, kept by the record (the caller's may be a temporary it made).
Ref<FillPattern> keep(const FillPattern& f) { return Ref<FillPattern>(const_cast<FillPattern*>(&f)); }
}  // namespace

Renderer2d::Renderer2d(Ref<FontMetrics> metrics, Distance pixel_size)
    : metrics_(metrics ? std::move(metrics) : FontMetrics::standard()),
      pixel_size_(pixel_size.metres > 0 && std::isfinite(pixel_size.metres) ? pixel_size : Distance{0.0254 / 96}),
      font_(make<Font>(String("sans-serif"), Distance::pt(10))), fill_(FillPattern::black()) {}

Renderer2d::~Renderer2d() = default;

void Renderer2d::set_font(Ref<Font> f) {
  if (f) font_ = std::move(f);
}

void Renderer2d::set_fill_pattern(Ref<FillPattern> p) {
  if (p) fill_ = std::move(p);
}

void Renderer2d::draw_string(Distance x, Distance y, std::u16string_view text, const Font& font, const FillPattern& fill) {
  check({x, y});
  do_draw_string(x, y, text, font, fill);
}

void Renderer2d::fill_rectangle(Distance x, Distance y, Distance w, Distance h, const FillPattern& fill, double repeats) {
  check({x, y, w, h});
  if (!std::isfinite(repeats)) error("Invalid drawing coordinate: %s", Any(repeats));
  do_fill_rectangle(x, y, w, h, fill, repeats);
}

void Renderer2d::draw_line(Distance x1, Distance y1, Distance x2, Distance y2, const FillPattern& fill, Distance t) {
  check({x1, y1, x2, y2, t});
  do_draw_line(x1, y1, x2, y2, fill, t);
}

void Renderer2d::draw_pixmap(Distance x, Distance y, const Pixmap& pixmap) {
  check({x, y});
  do_draw_pixmap(x, y, pixmap);
}

RecordingRenderer::~RecordingRenderer() = default;

void RecordingRenderer::do_draw_string(Distance x, Distance y, std::u16string_view text, const Font& font,
                                       const FillPattern& fill) {
  Op op;
  op.kind = Kind::string;
  op.x = x;
  op.y = y;
  op.text = std::u16string(text);
  op.font = Ref<Font>(const_cast<Font*>(&font));
  op.fill = keep(fill);
  op.argb = fill.argb();
  ops_.push_back(std::move(op));
}

void RecordingRenderer::do_fill_rectangle(Distance x, Distance y, Distance w, Distance h, const FillPattern& fill,
                                          double repeats) {
  Op op;
  op.kind = Kind::rectangle;
  op.x = x;
  op.y = y;
  op.width = w;
  op.height = h;
  op.fill = keep(fill);
  op.argb = fill.argb();
  op.repeats = repeats;
  ops_.push_back(std::move(op));
}

void RecordingRenderer::do_draw_line(Distance x1, Distance y1, Distance x2, Distance y2, const FillPattern& fill,
                                     Distance t) {
  Op op;
  op.kind = Kind::line;
  op.x = x1;
  op.y = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.thickness = t;
  op.fill = keep(fill);
  op.argb = fill.argb();
  ops_.push_back(std::move(op));
}

void RecordingRenderer::do_draw_pixmap(Distance x, Distance y, const Pixmap& pixmap) {
  Op op;
  op.kind = Kind::pixmap;
  op.x = x;
  op.y = y;
  op.width = Distance{pixmap.width() * pixel_size().metres};
  op.height = Distance{pixmap.height() * pixel_size().metres};
  op.pixmap = Ref<Pixmap>(const_cast<Pixmap*>(&pixmap));
  ops_.push_back(std::move(op));
}

}  // namespace orvo
