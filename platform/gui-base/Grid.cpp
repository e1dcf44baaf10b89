/*
 * Lays out children between horizontal and vertical lines. Each child has a cell pointing to its
 * four bounding lines, so new lines and new sizes need no change to the cells. Adding goes through
 * place, which checks the lines and records the cell; set_size then positions the lines of each
 * axis and derives every child's rectangle from them. Cells hold plain pointers, so a child's cell
 * must go when the child leaves.
 */
#include "platform/gui-base/Grid.h"

#include <algorithm>

#include "platform/core/Message.h"

namespace orvo {

Ref<GridLine> Grid::new_line(bool vertical) {
  Ref<GridLine> l = make<GridLine>();
  l->grid_ = this;
  l->vertical_ = vertical;
  return l;
}

void Grid::init(Args& args) {
  vlines_ = {new_line(true), new_line(true)};
  hlines_ = {new_line(false), new_line(false)};
  Box::init(args);
}

GridLine& Grid::add_line_after(GridLine& after) {
  auto& lines = after.vertical() ? vlines_ : hlines_;
  std::size_t at = index_in(lines, after);
  if (at == SIZE_MAX || at + 1 == lines.size()) error("%1!s! cannot take a line after that line", class_name());
  auto l = new_line(after.vertical());
  // Only the Refs shift; the GridLine objects stay put, so the pointers in cells_ remain valid. A
  // child that spanned just the split gap now spans two, and its wish fixes neither.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at + 1), l);
  request_layout();
  return *l;
}

std::size_t Grid::index_in(const std::vector<Ref<GridLine>>& lines, const GridLine& l) const {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].get() == &l) return i;
  return SIZE_MAX;
}

Ref<Graphic> Grid::add_between(Ref<Graphic> child, GridLine& top, GridLine& right, GridLine& bottom,
                               GridLine& left) {
  return place(std::move(child), SIZE_MAX, top, right, bottom, left);
}

Ref<Graphic> Grid::add_at(Ref<Graphic> child, std::size_t index) {
  return place(std::move(child), index, top(), right(), bottom(), left());
}

Ref<Graphic> Grid::place(Ref<Graphic> child, std::size_t index, GridLine& top, GridLine& right, GridLine& bottom,
                         GridLine& left) {
  // index_in compares identity, so a line of another grid or of the wrong axis yields SIZE_MAX.
  std::size_t l = index_in(vlines_, left), r = index_in(vlines_, right);
  std::size_t t = index_in(hlines_, top), b = index_in(hlines_, bottom);
  if (l == SIZE_MAX || r == SIZE_MAX || t == SIZE_MAX || b == SIZE_MAX || l >= r || t >= b)
    error("The grid lines given for %1!s! do not bound a cell of %2!s!",
          child ? child->class_name() : String("null"), class_name());
  if (child) std::erase_if(cells_, [&](const Cell& c) { return c.child == child.get(); });  // moved within
  Box::add_at(child, index);  // checks the child and detaches it from elsewhere
  // Recorded last, so a child that Box::add_at refuses by raising gets no new cell.
  cells_.push_back({child.get(), &top, &right, &bottom, &left});
  return child;
}

void Grid::remove_graphical_child(Graphic& child) {
  std::erase_if(cells_, [&](const Cell& c) { return c.child == &child; });
  Box::remove_graphical_child(child);
}

namespace {
std::optional<Distance> wish(const Graphic& g, bool vertical_lines) {
  Any v = g.get_option(vertical_lines ? opt::width : opt::height);
  if (auto d = v.get_if<Distance>()) return *d;
  if (auto* w = dynamic_cast<const GridSizeWish*>(&g)) return vertical_lines ? w->wished_width() : w->wished_height();
  return std::nullopt;
}
}  // namespace

// With a length of 100 and three gaps, the first wished at 30, share is 35 and the lines land at
// 0, 30, 65 and 100.
void Grid::place_lines(std::vector<Ref<GridLine>>& lines, Distance length, bool vertical) {
  const std::size_t gaps = lines.size() - 1;
  std::vector<std::optional<double>> fixed(gaps);
  for (auto& c : cells_) {
    std::size_t a = index_in(lines, vertical ? *c.left : *c.top);
    std::size_t b = index_in(lines, vertical ? *c.right : *c.bottom);
    if (b != a + 1) continue;
    if (auto w = wish(*c.child, vertical)) {
      // A negative wish fixes the gap at zero rather than leaving it flexible.
      double m = std::max(0.0, w->metres);
      fixed[a] = fixed[a] ? std::max(*fixed[a], m) : m;
    }
  }
  double total = std::max(0.0, length.metres), sum_fixed = 0;
  std::size_t flexible = 0;
  for (auto& f : fixed) {
    if (f) sum_fixed += *f;
    else ++flexible;
  }
  // Wishes of 60 and 90 in a length of 100 scale by 2/3 to 40 and 60, and flexible gaps get
  // nothing.
  double scale = sum_fixed > total ? total / sum_fixed : 1.0;
  double share = flexible ? std::max(0.0, total - sum_fixed) / double(flexible) : 0.0;
  double at = 0;
  lines[0]->position_ = Distance{0};
  for (std::size_t i = 0; i < gaps; ++i) {
    at += fixed[i] ? *fixed[i] * scale : share;
    lines[i + 1]->position_ = Distance{at};
  }
  lines.back()->position_ = Distance{total};  // no rounding drift at the far edge
}

void Grid::set_size(const LayoutContext& lc, const GRect& bounds) {
  Box::set_size(lc, bounds);
  place_lines(vlines_, bounds.width(), true);
  place_lines(hlines_, bounds.height(), false);
  // Line positions count from the left and top edges, but the grid's origin lies lextent and
  // ascent inside them, hence the shift.
  const Distance x0 = -bounds.lextent, y0 = -bounds.ascent;
  for (auto& c : cells_) {
    Distance l = c.left->position(), t = c.top->position();
    c.child->set_position(x0 + l, y0 + t);
    c.child->set_size(lc, GRect::of_size(c.right->position() - l, c.bottom->position() - t));
  }
}

}  // namespace orvo
