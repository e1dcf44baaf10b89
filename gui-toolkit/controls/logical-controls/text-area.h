// The text area: several lines of plain text.
#pragma once

#include "gui-toolkit/controls/logical-controls/text-fields.h"

namespace orvo {

class TextArea : public BaseTextField {
  ORVO_MADE_BY_MAKE(TextArea)
  String style_element() const override { return style_element_or(*this, "TextArea"); }
  Ref<Graphic> create_default_ui_object() override;
  // Entered from the keyboard, the caret stands after the last character with nothing selected.
  bool become_active_from_traversal(bool forward = true) override;
};

}  // namespace orvo
