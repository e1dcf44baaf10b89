// TabContainer: the tabbed notebook, a single tab control with a row of tab buttons.
//
// Its options (all local): tab-placement ("top", "bottom", "left", "right"), tab-style ("compress",
// "scroll", "hide"), close-button-proc (a procedure taking the container, or null; the test action
// "Close" calls it) and panes-skin (anything, for the look and feel). The enumerations below name the
// option values for C++ callers; the look and feel reads them.
#pragma once

#include "gui-toolkit/controls/logical-controls/single-tab-control.h"
#include "gui-toolkit/controls/logical-controls/tab-container-ui.h"

namespace orvo {

enum class TabPlacement : std::uint8_t { top, bottom, left, right };
enum class TabStyle : std::uint8_t { compress, scroll, hide };

class TabContainer : public SingleTabControl {
  ORVO_MADE_BY_MAKE(TabContainer)
public:
  static const OptionKey& tab_placement_option;      // "tab-placement", "top"
  static const OptionKey& tab_style_option;          // "tab-style", "scroll"
  static const OptionKey& close_button_proc_option;  // "close-button-proc", null
  static const OptionKey& panes_skin_option;         // "panes-skin", null (no change handler)

  ~TabContainer() override;
  // Keyword ui-object (a TabContainerUI or null); the rest as SingleTabControl.
  void init(Args& args) override;

  TabPlacement tab_placement() const;
  void set_tab_placement(TabPlacement p);
  TabStyle tab_style() const;
  void set_tab_style(TabStyle s);

  // The UI object as a TabContainerUI, or null.
  TabContainerUI* tab_container_ui() const { return dynamic_cast<TabContainerUI*>(ui_object()); }
  // Scrolls the tab row to the pane's button; pane_not_found_error when the container does not hold it.
  virtual void ensure_button_visible(TabPane& pane);

  // As the single tab control's, then the current pane's button is made visible.
  bool show_pane_at_index(int index) override;
  bool show_pane(TabPane& pane) override;
  // "Close" calls close-button-proc with the container when it is set.
  Any test_run(const String& action, const std::vector<Any>& args) override;
  Ref<Graphic> create_default_ui_object() override {
    return create_default_ui_object_for<TabContainer, PlaceholderTabContainerUI>();
  }
  String style_element() const override { return style_element_or(*this, "TabContainer"); }
};

}  // namespace orvo
