// Renderer2d: what a graphic draws into; RecordingRenderer: a renderer that keeps what was drawn, so tests
// can read it; Pixmap: an image of a size in pixels; and the 2D package's standard fills.
//
// Coordinates are Distances in the drawing graphic's own frame. The renderer keeps an origin: a container
// that draws a child moves the origin to the child's position for the child's drawing (OriginShift) and
// back afterwards, so every graphic draws relative to its own origin.
//
// The interface is abstract with inline helpers only, so that the GUI base draws through it without
// linking this package.
#pragma once

#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Args.h"
#include "platform/graphics/FillPattern.h"

namespace orvo {

// An image of a size in pixels (the pixels themselves are the display's business).
class Pixmap : public Object {
public:
  Pixmap(int width, int height, String name = String()) : width_(width), height_(height), name_(std::move(name)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  const String& name() const { return name_; }
  String object_describe() const override;

private:
  int width_, height_;
  String name_;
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

  // The origin, relative to the renderer's own.
  Distance origin_x() const { return ox_; }
  Distance origin_y() const { return oy_; }
  void translate(Distance dx, Distance dy) { ox_.metres += dx.metres; oy_.metres += dy.metres; }

private:
  Distance ox_{}, oy_{};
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
  };

  void fill_rect(const FillPattern& fill, Distance x, Distance y, Distance w, Distance h) override;
  void draw_line(const FillPattern& color, Distance x0, Distance y0, Distance x1, Distance y1,
                 LineStyle style = LineStyle::solid) override;
  void draw_pixmap(const Pixmap& pixmap, Distance x, Distance y, Distance w, Distance h) override;
  void draw_text(const String& text, Distance x, Distance y, const Any& color) override;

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
