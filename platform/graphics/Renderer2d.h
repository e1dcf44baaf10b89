// Renderer2d: what a graphic draws into; RecordingRenderer: a renderer that keeps what was drawn, so tests
// can read it; Pixmap: an image of a size in pixels; and the 2D package's standard fills.
//
// Coordinates are Distances in the drawing graphic's own frame. The renderer keeps an origin: a container
// that draws a child moves the origin to the child's position for the child's drawing (OriginShift) and
// back afterwards, so every graphic draws relative to its own origin.
//
// Text is drawn either as a graphic's plain text (draw_text, with the colour option in effect) or, by text
// graphics that lay out and measure their own text, with a font and a fill (draw_string). For those the
// renderer keeps a current font and fill pattern, the metrics text is measured with (the standard ones
// unless set) and the device pixel size. NaN or infinite coordinates are refused ("Invalid drawing
// coordinate"), so nothing undefined reaches a device.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Args.h"
#include "platform/graphics/FillPattern.h"
#include "platform/graphics/FontMetrics.h"

namespace orvo {

// An image of a size in pixels, every pixel fully transparent until set (ARGB). Sizes below 0 count as 0.
class Pixmap : public Object {
public:
  Pixmap(int width, int height, String name = String());
  int width() const { return width_; }
  int height() const { return height_; }
  const String& name() const { return name_; }
  // Out of range raises the core's index error.
  std::uint32_t get(int x, int y) const;
  void set(int x, int y, std::uint32_t argb);
  String object_describe() const override;

private:
  std::size_t at(int x, int y) const;
  int width_, height_;
  String name_;
  std::vector<std::uint32_t> pixels_;
};

enum class LineStyle : unsigned char { solid, dotted };

class Renderer2d {
public:
  virtual ~Renderer2d();

  // Fills the rectangle with its top left corner at (x, y).
  virtual void fill_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h) = 0;
  virtual void draw_line(const FillPattern& color, Distance x0, Distance y0, Distance x1, Distance y1,
                         LineStyle style = LineStyle::solid) = 0;
  // Draws the pixmap scaled to fill the rectangle.
  virtual void draw_pixmap(const Pixmap& pixmap, Distance x, Distance y, Distance w, Distance h) = 0;
  // Draws text with its origin at (x, y); color is the `color` option in effect (null: the default).
  virtual void draw_text(const String& text, Distance x, Distance y, const Any& color) = 0;

  // --- text with a font and a fill, for graphics that measure their own text
  const Ref<Font>& font() const { return font_; }
  void set_font(Ref<Font> f) { if (f) font_ = std::move(f); }
  const Ref<FillPattern>& fill_pattern() const { return fill_; }
  void set_fill_pattern(Ref<FillPattern> p) { if (p) fill_ = std::move(p); }
  const FontMetrics& metrics() const { return metrics_ ? *metrics_ : *FontMetrics::standard(); }
  void set_metrics(Ref<FontMetrics> m) { metrics_ = std::move(m); }
  Distance pixel_size() const { return pixel_size_; }
  // Positive and finite lengths only.
  void set_pixel_size(Distance d);
  // Measures of the current font.
  Distance string_width(std::u16string_view s) const { return metrics().string_width(*font_, s); }
  Distance font_ascent() const { return metrics().ascent(*font_); }
  Distance font_underline_position() const { return metrics().underline_position(*font_); }
  Distance font_underline_thickness() const { return metrics().underline_thickness(*font_); }
  // Text with its baseline at y. The base draws it as plain text in the fill's colour.
  virtual void draw_string(Distance x, Distance y, std::u16string_view text, const Font& font, const FillPattern& fill);
  // A rectangle filled with a pattern tiled repeats times across it (a pixmap pattern; 0: its own size).
  // The base fills it plainly.
  virtual void fill_pattern_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h,
                                 double repeats = 0);

  // The origin, relative to the renderer's own.
  Distance origin_x() const { return ox_; }
  Distance origin_y() const { return oy_; }
  void translate(Distance dx, Distance dy) { ox_.metres += dx.metres; oy_.metres += dy.metres; }

protected:
  static void check_finite(std::initializer_list<Distance> ds);

private:
  Distance ox_{}, oy_{};
  Ref<Font> font_ = make<Font>(String("sans-serif"), Distance::pt(10));
  Ref<FillPattern> fill_ = FillPattern::black();
  Ref<FontMetrics> metrics_;
  Distance pixel_size_{0.0254 / 96};
};

// Moves a renderer's origin for a scope.
class OriginShift {
public:
  OriginShift(Renderer2d& r, Distance dx, Distance dy) : r_(r), dx_(dx), dy_(dy) { r_.translate(dx_, dy_); }
  ~OriginShift() { r_.translate(Distance{-dx_.metres}, Distance{-dy_.metres}); }
  OriginShift(const OriginShift&) = delete;
  OriginShift& operator=(const OriginShift&) = delete;

private:
  Renderer2d& r_;
  Distance dx_, dy_;
};

// Keeps every drawing operation with its coordinates made absolute (the origin added) and in pixels.
class RecordingRenderer : public Renderer2d {
public:
  enum class Kind : unsigned char { fill_rect, line, pixmap, text };
  struct Op {
    Kind kind;
    double x, y, w, h;         // pixels; a line's w and h are its second point
    std::uint32_t argb = 0;    // fill or line colour
    LineStyle style = LineStyle::solid;
    const Pixmap* pixmap = nullptr;
    String text;
    Any color;                 // text colour as given
    Ref<Font> font;            // draw_string: the font
    Ref<FillPattern> fill;     // draw_string, fill_pattern_rect: the fill
    double repeats = 0;        // fill_pattern_rect
  };

  void fill_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h) override;
  void draw_line(const FillPattern& color, Distance x0, Distance y0, Distance x1, Distance y1,
                 LineStyle style = LineStyle::solid) override;
  void draw_pixmap(const Pixmap& pixmap, Distance x, Distance y, Distance w, Distance h) override;
  void draw_text(const String& text, Distance x, Distance y, const Any& color) override;
  void draw_string(Distance x, Distance y, std::u16string_view text, const Font& font, const FillPattern& fill) override;
  void fill_pattern_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h,
                         double repeats = 0) override;

  const std::vector<Op>& ops() const { return ops_; }
  std::size_t count(Kind k) const;
  void clear() { ops_.clear(); }

private:
  double px_x(Distance d) const;
  double px_y(Distance d) const;
  std::vector<Op> ops_;
};

// The standard fills of the 2D package. The empty fill is told apart by identity, never by colour.
const Ref<FillPattern>& standard_empty_fill();
const Ref<FillPattern>& standard_fill();            // white
const Ref<FillPattern>& standard_selection_fill();  // the selection background when none is set
const Ref<FillPattern>& standard_selection_color(); // the selected text colour when none is set

}  // namespace orvo
