// The UI class of the text area and its placeholder: Enter types a line feed, up and down move the caret
// by paragraphs.
#pragma once

#include "gui-toolkit/controls/logical-controls/text-area.h"
#include "gui-toolkit/controls/logical-controls/text-field-uis.h"

namespace orvo {

class TextAreaUI : public BaseTextFieldUI {
  ORVO_MADE_BY_MAKE(TextAreaUI)
protected:
  bool handle_enter(BaseTextField& f) override {
    f.type_character(u'\n');
    return true;
  }
  bool handle_vertical(BaseTextField& f, char16_t key, bool extend) override;
};

class PlaceholderTextAreaUI : public TextAreaUI { ORVO_MADE_BY_MAKE(PlaceholderTextAreaUI) };

}  // namespace orvo
