// View: the root graphic of a window. It takes the two requests a graphic inside may make of its window:
// redraw everything, and bring the drawing that is pending up to date at once. Both are counted, since
// drawing itself belongs to the window system.
#pragma once

#include "platform/gui-base/Box.h"

namespace orvo {

class View : public Box {
  ORVO_MADE_BY_MAKE(View)
  ~View() override;
  virtual void request_redraw_all() { ++redraws_all_; }
  virtual void update_now() { ++updates_now_; }
  std::size_t redraw_all_count() const { return redraws_all_; }
  std::size_t update_now_count() const { return updates_now_; }

private:
  std::size_t redraws_all_ = 0;
  std::size_t updates_now_ = 0;
};

// The view g is shown in: its root, when that is a View; else null.
View* view_of(const Graphic& g);

}  // namespace orvo
