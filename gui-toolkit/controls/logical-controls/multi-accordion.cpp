/*
 * Gives the accordion its tab-orientation option and converts between the option's string and
 * Orientation. The option is the only store: the setter writes it and the getter reads it, so
 * script and C++ callers share one value, one check and one state reaction.
 */
#include "gui-toolkit/controls/logical-controls/multi-accordion.h"
#include "platform/core/ClassRegistry.h"

#include "platform/controls-helpers/OptionErrors.h"

namespace orvo {

ORVO_NAME(MultiTabAccordion::tab_orientation_option, "[local-option MultiTabAccordion.tab-orientation]");
const OptionKey& MultiTabAccordion::tab_orientation_option = declare_option_fn<MultiTabAccordion>(
    "tab-orientation", OptionScope::local, Type::string_type(), String("vertical"),
    [](MultiTabAccordion& a, const Any&) { a.react_to_state_change(); },
    [](MultiTabAccordion&, const Any& v) {
      if (!(v == Any("vertical") || v == Any("horizontal"))) invalid_option_value("tab-orientation", v);
    });

MultiTabAccordion::~MultiTabAccordion() = default;

void MultiTabAccordion::init(Args& args) {
  // Checked before the base init uses the arguments, so an unsuitable ui-object is refused first.
  check_ui_keyword<MultiTabAccordionUI>(args);
  MultiTabControl::init(args);
}

Orientation MultiTabAccordion::tab_orientation() const {
  return get_option(tab_orientation_option) == Any("horizontal") ? Orientation::horizontal : Orientation::vertical;
}

void MultiTabAccordion::set_tab_orientation(Orientation o) {
  set_option(tab_orientation_option, String(o == Orientation::horizontal ? "horizontal" : "vertical"));
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MultiTabAccordion);

}  // namespace orvo
