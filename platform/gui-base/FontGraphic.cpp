/*
 * Ties text-drawing graphics to the inherited options that shape their text. Option changes arrive
 * through handlers registered at start-up, which either report a new font or ask for a redraw. The
 * font itself is not cached: each request reads the options again and builds a new one.
 */
#include "platform/gui-base/FontGraphic.h"

namespace orvo {

namespace {
// These references are here for their initialisers, which register the handlers. They pass option
// names as strings, so they do not depend on the opt references of Graphic.cpp, whose
// initialisation order relative to this file is not fixed.
const OptionKey& family_handler =
    add_option_handler<FontGraphic>("font-family", OptionScope::nonlocal, &FontGraphic::on_font_option_changed);
const OptionKey& size_handler =
    add_option_handler<FontGraphic>("font-size", OptionScope::nonlocal, &FontGraphic::on_font_option_changed);
const OptionKey& weight_handler =
    add_option_handler<FontGraphic>("font-weight", OptionScope::nonlocal, &FontGraphic::on_font_option_changed);
const OptionKey& style_handler =
    add_option_handler<FontGraphic>("font-style", OptionScope::nonlocal, &FontGraphic::on_font_option_changed);
const OptionKey& dc_handler =
    add_option_handler<FontGraphic>("display-context", OptionScope::nonlocal, &FontGraphic::on_font_option_changed);
const OptionKey& enabled_handler =
    add_option_handler<FontGraphic>("enabled?", OptionScope::nonlocal, &FontGraphic::on_look_option_changed);
const OptionKey& sunken_handler = add_option_handler<FontGraphic>("disabled-text-sunken?", OptionScope::nonlocal,
                                                                  &FontGraphic::on_look_option_changed);
const OptionKey& disabled_color_handler =
    add_option_handler<FontGraphic>("disabled-color", OptionScope::nonlocal, &FontGraphic::on_look_option_changed);
}  // namespace

FontGraphic::~FontGraphic() = default;

Ref<Font> FontGraphic::font() const {
  // Each option may hold null, and each has its own fallback, so a partly specified font still
  // works.
  Any family = get_option(opt::font_family), size = get_option(opt::font_size);
  Any weight = get_option(opt::font_weight), style = get_option(opt::font_style);
  return make<Font>(family.is_null() ? String("sans-serif") : family.as_string(),
                    size.is_null() ? Distance::pt(10) : size.as_distance(),
                    weight.is_null() ? FontWeight::normal : font_weight_from_any(weight),
                    style.is_null() ? FontStyle::normal : font_style_from_any(style));
}

DisplayContext& FontGraphic::display_context() const {
  if (auto* dc = display_context_of(*this)) return *dc;
  return DisplayContext::thread_default();
}

}  // namespace orvo
