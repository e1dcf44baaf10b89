// Renderer2d: what graphics draw into. It keeps a current font and fill pattern, knows its device pixel
// size, and measures text through its font metrics; subclasses put the drawing somewhere (a window, an
// image, a record for tests).
//
// Coordinates are Distances in the drawing graphic's space, y growing downwards; text is drawn with its
// baseline at y. Lengths that are NaN or infinite are refused ("Invalid drawing coordinate"), so nothing
// undefined reaches a device.
#pragma once

#include <string_view>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Pixmap.h"

namespace orvo {

class Renderer2d : public Object {
public:
  // metrics null: FontMetrics::standard(); pixel size 1/96 in when not positive.
  explicit Renderer2d(Ref<FontMetrics> metrics = nullptr, Distance pixel_size = Distance{0});
  ~Renderer2d() override;

  const Ref<Font>& font() const { return font_; }
  void set_font(Ref<Font> f);
  const Ref<FillPattern>& fill_pattern() const { return fill_; }
  void set_fill_pattern(Ref<FillPattern> p);
  Distance pixel_size() const { return pixel_size_; }
  const FontMetrics& metrics() const { return *metrics_; }

  // Measures of the current font.
  Distance string_width(std::u16string_view s) const { return metrics_->string_width(*font_, s); }
  Distance font_ascent() const { return metrics_->ascent(*font_); }
  Distance font_descent() const { return metrics_->descent(*font_); }
  Distance font_underline_position() const { return metrics_->underline_position(*font_); }
  Distance font_underline_thickness() const { return metrics_->underline_thickness(*font_); }

  // The drawing operations. Each checks its coordinates, then hands them to the do_ hook.
  void draw_string(Distance x, Distance y, std::u16string_view text, const Font& font, const FillPattern& fill);
  // A pixmap pattern is tiled repeats times across the width (once per pixmap width when repeats <= 0).
  void fill_rectangle(Distance x, Distance y, Distance width, Distance height, const FillPattern& fill,
                      double repeats = 0);
  void draw_line(Distance x1, Distance y1, Distance x2, Distance y2, const FillPattern& fill, Distance thickness);
  void draw_pixmap(Distance x, Distance y, const Pixmap& pixmap);

protected:
  virtual void do_draw_string(Distance x, Distance y, std::u16string_view text, const Font& font,
                              const FillPattern& fill) = 0;
  virtual void do_fill_rectangle(Distance x, Distance y, Distance width, Distance height, const FillPattern& fill,
                                 double repeats) = 0;
  virtual void do_draw_line(Distance x1, Distance y1, Distance x2, Distance y2, const FillPattern& fill,
                            Distance thickness) = 0;
  virtual void do_draw_pixmap(Distance x, Distance y, const Pixmap& pixmap) = 0;

private:
  Ref<FontMetrics> metrics_;
  Distance pixel_size_;
  Ref<Font> font_;
  Ref<FillPattern> fill_;
};

// A renderer that keeps a list of what it was asked to draw, in order: for tests, and for anything that
// wants to replay or inspect a drawing.
class RecordingRenderer final : public Renderer2d {
public:
  enum class Kind { string, rectangle, line, pixmap };
  struct Op {
    Kind kind = Kind::string;
    Distance x, y;           // string: its start on the baseline; rectangle, pixmap: top left; line: one end
    Distance width, height;  // rectangle; pixmap: its size in pixels times the pixel size
    Distance x2, y2;         // line: the other end
    Distance thickness;      // line
    std::u16string text;     // string
    Ref<Font> font;          // string
    Ref<FillPattern> fill;   // string, rectangle, line
    std::uint32_t argb = 0;  // fill's colour
    double repeats = 0;      // rectangle with a pixmap pattern
    Ref<Pixmap> pixmap;      // pixmap (a copy is not made: the pixmap drawn)
  };

  using Renderer2d::Renderer2d;
  ~RecordingRenderer() override;
  const std::vector<Op>& ops() const { return ops_; }
  void clear() { ops_.clear(); }

protected:
  void do_draw_string(Distance x, Distance y, std::u16string_view text, const Font& font,
                      const FillPattern& fill) override;
  void do_fill_rectangle(Distance x, Distance y, Distance width, Distance height, const FillPattern& fill,
                         double repeats) override;
  void do_draw_line(Distance x1, Distance y1, Distance x2, Distance y2, const FillPattern& fill,
                    Distance thickness) override;
  void do_draw_pixmap(Distance x, Distance y, const Pixmap& pixmap) override;

private:
  std::vector<Op> ops_;
};

}  // namespace orvo
