/*
 * Declares the accordion's two local options, whose change callbacks both call
 * react_to_state_change, and translates the orientation between its stored string and the
 * Orientation enum. The option's check, the getter and the setter must agree on the same two
 * words.
 */
#include "gui-toolkit/controls/logical-controls/accordion.h"
#include "platform/core/ClassRegistry.h"

#include "platform/controls-helpers/OptionErrors.h"

namespace orvo {

ORVO_NAME(TabAccordion::animate_option, "[local-option TabAccordion.animate?]");
const OptionKey& TabAccordion::animate_option = declare_option_fn<TabAccordion>(
    "animate?", OptionScope::local, Type::bool_type(), true,
    [](TabAccordion& a, const Any&) { a.react_to_state_change(); });
ORVO_NAME(TabAccordion::tab_orientation_option, "[local-option TabAccordion.tab-orientation]");
const OptionKey& TabAccordion::tab_orientation_option = declare_option_fn<TabAccordion>(
    "tab-orientation", OptionScope::local, Type::string_type(), String("vertical"),
    [](TabAccordion& a, const Any&) { a.react_to_state_change(); },
    [](TabAccordion&, const Any& v) {
      // Values other than these two words are passed to invalid_option_value.
      if (!(v == Any("vertical") || v == Any("horizontal"))) invalid_option_value("tab-orientation", v);
    });

TabAccordion::~TabAccordion() = default;

void TabAccordion::init(Args& args) {
  // The UI keyword is checked before the base class init works on the arguments.
  check_ui_keyword<TabAccordionUI>(args);
  SingleTabControl::init(args);
}

Orientation TabAccordion::tab_orientation() const {
  // Whatever is not "horizontal" reads as vertical, which matches the option's default.
  return get_option(tab_orientation_option) == Any("horizontal") ? Orientation::horizontal : Orientation::vertical;
}

void TabAccordion::set_tab_orientation(Orientation o) {
  set_option(tab_orientation_option, String(o == Orientation::horizontal ? "horizontal" : "vertical"));
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TabAccordion);

}  // namespace orvo
