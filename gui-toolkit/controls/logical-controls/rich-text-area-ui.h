// The UI class of the rich text area and its placeholder. The look and feel's UI draws the text (with a
// RichTextStringGraphic), maps keys to the area's edits and shows the formatting panel; the two automation
// operations below are its to carry out.
#pragma once

#include "gui-toolkit/controls/logical-controls/rich-text-area.h"
#include "gui-toolkit/controls/logical-controls/text-field-uis.h"

namespace orvo {

class RichTextAreaUI : public BaseTextControlUI {
public:
  ~RichTextAreaUI() override;
  RichTextArea* area() const { return dynamic_cast<RichTextArea*>(control()); }
  // action: "Bold", "Italic", "Underline", "LineThrough", "FontFamily", "FontSize" or "Color".
  virtual void test_set_attribute(const String& action, const String& value) = 0;
  virtual void test_splice_string(const String& text, int index) = 0;
};

class PlaceholderRichTextAreaUI : public RichTextAreaUI {
  ORVO_MADE_BY_MAKE(PlaceholderRichTextAreaUI)
  void test_set_attribute(const String&, const String&) override {}
  void test_splice_string(const String&, int) override {}
};

}  // namespace orvo
