// TabAccordion: panes stacked as sections under their tab buttons, one section open at a time (a single
// tab control). Options (local): animate? (true) and tab-orientation ("vertical" or "horizontal",
// default "vertical"); laying out and animating the sections is the look and feel's work.
#pragma once

#include "gui-toolkit/controls/logical-controls/accordion-ui.h"
#include "gui-toolkit/controls/logical-controls/single-tab-control.h"

namespace orvo {

class TabAccordion : public SingleTabControl {
  ORVO_MADE_BY_MAKE(TabAccordion)
public:
  static const OptionKey& animate_option;          // "animate?", true
  static const OptionKey& tab_orientation_option;  // "tab-orientation", "vertical"

  ~TabAccordion() override;
  // Keyword ui-object (a TabAccordionUI or null); the rest as SingleTabControl.
  void init(Args& args) override;

  bool animate() const { return get_bool(animate_option); }
  Orientation tab_orientation() const;
  void set_tab_orientation(Orientation o);

  // The UI object as a TabAccordionUI, or null.
  TabAccordionUI* tab_container_ui() const { return dynamic_cast<TabAccordionUI*>(ui_object()); }
  Ref<Graphic> create_default_ui_object() override {
    return create_default_ui_object_for<TabAccordion, PlaceholderTabAccordionUI>();
  }
  String style_element() const override { return style_element_or(*this, "TabAccordion"); }
};

}  // namespace orvo
