// Grid: children placed between grid lines.
//
// A grid has two edges on each axis (left and right, top and bottom) and any number of further lines
// between them, each made just after (right of, or below) an existing line. A child is added with the
// four lines that bound it.
//
// Layout (set_size) places the lines of each axis in order. A gap between two neighbouring lines is
// fixed when a child that spans exactly that gap wishes for a length: its local `width` (or `height`)
// option when that holds a Distance, else its own wish (GridSizeWish); the gap is then the longest such
// wish. The other gaps share what is left equally. When the fixed gaps need more than there is, they
// shrink in proportion. Each child then gets the rectangle between its lines.
#pragma once

#include <optional>
#include <vector>

#include "platform/gui-base/Box.h"

namespace orvo {

// What a graphic wishes for across a grid cell; nullopt: it stretches.
class GridSizeWish {
public:
  virtual ~GridSizeWish() = default;
  virtual std::optional<Distance> wished_width() const { return std::nullopt; }
  virtual std::optional<Distance> wished_height() const { return std::nullopt; }
};

class Grid;

class GridLine : public Object {
public:
  bool vertical() const { return vertical_; }
  // Where layout put the line, in the grid's coordinates.
  Distance position() const { return position_; }

private:
  friend class Grid;
  Grid* grid_ = nullptr;
  bool vertical_ = true;
  Distance position_{};
};

class Grid : public Box {
  ORVO_MADE_BY_MAKE(Grid)
  void init(Args& args) override;

  GridLine& left() const { return *vlines_.front(); }
  GridLine& right() const { return *vlines_.back(); }
  GridLine& top() const { return *hlines_.front(); }
  GridLine& bottom() const { return *hlines_.back(); }
  // A new line just after `after` (not the right or bottom edge) on after's axis.
  GridLine& add_line_after(GridLine& after);

  // Adds child between the four lines, which must be this grid's: left and right vertical and in that
  // order, top and bottom horizontal and in that order. Otherwise an error is raised and nothing changes.
  Ref<Graphic> add_between(Ref<Graphic> child, GridLine& top, GridLine& right, GridLine& bottom, GridLine& left);
  // Box::add and add_at place a child over the whole grid.
  Ref<Graphic> add(Ref<Graphic> child) override { return add_at(std::move(child), SIZE_MAX); }
  Ref<Graphic> add_at(Ref<Graphic> child, std::size_t index) override;

  void set_size(const LayoutContext& lc, const GRect& bounds) override;

protected:
  void remove_graphical_child(Graphic& child) override;

private:
  Ref<Graphic> place(Ref<Graphic> child, std::size_t index, GridLine& top, GridLine& right, GridLine& bottom,
                     GridLine& left);
  struct Cell { Graphic* child; GridLine* top; GridLine* right; GridLine* bottom; GridLine* left; };
  std::size_t index_in(const std::vector<Ref<GridLine>>& lines, const GridLine& l) const;
  void place_lines(std::vector<Ref<GridLine>>& lines, Distance length, bool vertical);
  Ref<GridLine> new_line(bool vertical);

  std::vector<Ref<GridLine>> vlines_;  // left to right
  std::vector<Ref<GridLine>> hlines_;  // top to bottom
  std::vector<Cell> cells_;
};

}  // namespace orvo
