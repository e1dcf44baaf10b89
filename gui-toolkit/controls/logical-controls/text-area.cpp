/*
 * Gives the text area its placeholder UI and its own caret placement on keyboard entry.
 */
#include "gui-toolkit/controls/logical-controls/text-area.h"

#include "gui-toolkit/controls/logical-controls/text-area-ui.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

Ref<Graphic> TextArea::create_default_ui_object() {
  return create_default_ui_object_for<TextArea, PlaceholderTextAreaUI>();
}

bool TextArea::become_active_from_traversal(bool forward) {
  if (!BaseTextField::become_active_from_traversal(forward)) return false;
  // The base has just selected the whole text; collapsing to the point keeps the next typed key
  // from replacing it all.
  select_nothing();
  return true;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TextArea);

}  // namespace orvo
