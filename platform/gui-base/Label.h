// Label, the text graphic, and the conversions of values to visuals and labels.
#pragma once

#include "platform/gui-base/Box.h"

namespace orvo {

// A piece of text.
class TextGraphic : public Graphic {
  ORVO_MADE_BY_MAKE(TextGraphic)
  // A positional String argument is the text.
  void add_from_init_args(const Any& value) override;
  String get_text() const override { return text_; }
  const String& text_value() const { return text_; }
  void set_text(String t) { text_ = std::move(t); request_layout(); }
  // The text at the origin, in the `color` in effect.
  void draw(Renderer2d& r) override;

private:
  String text_;
};

// text(): a new text graphic (empty without an argument).
Ref<TextGraphic> text(String s = String());

// A frame showing a label's visual, with an optional mnemonic character (0: none). The mnemonic is a
// constant: it comes from the `mnemonic` keyword of the constructor. Positional arguments are the content
// (a String becomes a text graphic).
class Label : public Frame {
  ORVO_MADE_BY_MAKE(Label)
  void init(Args& args) override;
  char16_t mnemonic() const { return mnemonic_; }
  bool has_mnemonic() const { return mnemonic_ != 0; }
  // The text of the content, for the test driver.
  Any test_description() const override { return Any(get_text()); }

private:
  char16_t mnemonic_ = 0;
};

// get-label-mnemonic: the mnemonic of v when it is a Label, else 0.
char16_t get_label_mnemonic(const Visual* v);

// The implicit conversions. A Visual converts to itself and null stays null; a String becomes a text
// graphic; any other value becomes a text graphic of its default string form.
Ref<Visual> to_visual(const Any& v);
Ref<Graphic> to_graphic(const Any& v);
// A Label converts to itself; a String to a new Label with that text; another Visual to a new Label
// holding it; null stays null. Other values raise the core's CastException.
Ref<Label> to_label(const Any& v);

}  // namespace orvo
