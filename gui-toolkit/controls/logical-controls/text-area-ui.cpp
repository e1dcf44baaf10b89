/*
 * Moves the text area's caret by paragraphs for the up and down keys.
 */
#include "gui-toolkit/controls/logical-controls/text-area-ui.h"

namespace orvo {

bool TextAreaUI::handle_vertical(BaseTextField& f, char16_t key, bool extend) {
  auto& r = f.selected_range();
  // At either end of the text the point stays put, yet the key is still used up.
  if (key == KEY_UP && r.point() > 0) r.move_point_to_previous_paragraph_start();
  else if (key == KEY_DOWN && r.point() < r.max_index()) r.move_point_to_next_paragraph_start();
  if (!extend) r.collapse_to_point();
  return true;
}

}  // namespace orvo
