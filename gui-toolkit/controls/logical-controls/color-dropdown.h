// ColorDropdown: a dropdown list for choosing a colour by name. Each entry shows a swatch and holds the
// colour's name; an optional last entry, shown as framed text, stands for no colour.
#pragma once

#include "gui-toolkit/controls/logical-controls/list-controls-dropdown.h"

namespace orvo {

class FillPattern;

class ColorDropdown : public DropdownList, public StandardControl {
  ORVO_MADE_BY_MAKE(ColorDropdown)
  // The package's colour list, shared by every colour dropdown given none: white, black, brown,
  // magenta, red, orange, yellow, green, cyan, blue, purple, gray.
  static const std::vector<String>& default_color_list();

  // Keywords no-color-value (a String or null), initial-color (a String or null), color-array (a
  // ValueArray of Strings; the default list), width (50pt); the other keywords go to the dropdown list.
  // "color-array for ColorDropdown must have contents" for an empty list, before anything is built.
  void init(Args& args) override;

  // The first default colour whose fill pattern p equals becomes the value (the dropdown list's error
  // when this control has no such entry); none: the value is unset.
  virtual void set_value_from_FillPattern(const Ref<FillPattern>& p);
  // Always "ColorDropdown:Incorrect non-keyword argument passed to constructor.".
  void add_from_init_args(const Any& value) override;

  // The swatch of a colour, and the box of the no-colour entry.
  static Ref<Graphic> make_color_box(const String& color, Distance width);
  static Ref<Graphic> make_default_box(const std::optional<String>& text, Distance width);
};

}  // namespace orvo
