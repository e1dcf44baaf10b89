/*
 * Finds a graphic's window by climbing its parent links to the root.
 */
#include "platform/gui-base/View.h"

namespace orvo {

View::~View() = default;

View* view_of(const Graphic& g) {
  const Graphic* root = &g;
  while (root->parent()) root = root->parent();
  return dynamic_cast<View*>(const_cast<Graphic*>(root));
}

}  // namespace orvo
