// MultiTabAccordion: panes stacked as sections under their tab buttons, any number of sections open (a
// multi tab control). Option (local): tab-orientation ("vertical" or "horizontal", default "vertical").
#pragma once

#include "gui-toolkit/controls/logical-controls/multi-accordion-ui.h"
#include "gui-toolkit/controls/logical-controls/multi-tab-control.h"

namespace orvo {

class MultiTabAccordion : public MultiTabControl {
  ORVO_MADE_BY_MAKE(MultiTabAccordion)
public:
  static const OptionKey& tab_orientation_option;  // "tab-orientation", "vertical"

  ~MultiTabAccordion() override;
  // Keyword ui-object (a MultiTabAccordionUI or null); the rest as MultiTabControl.
  void init(Args& args) override;

  Orientation tab_orientation() const;
  void set_tab_orientation(Orientation o);

  // The UI object as a MultiTabAccordionUI, or null.
  MultiTabAccordionUI* multi_tab_accordion_ui() const { return dynamic_cast<MultiTabAccordionUI*>(ui_object()); }
  Ref<Graphic> create_default_ui_object() override {
    return create_default_ui_object_for<MultiTabAccordion, PlaceholderMultiTabAccordionUI>();
  }
  String style_element() const override { return style_element_or(*this, "MultiTabAccordion"); }
};

}  // namespace orvo
