// The UI side of a tab container: the notes of a single tab control, and scrolling the tab row so that a
// pane's button is visible.
#pragma once

#include "gui-toolkit/controls/logical-controls/single-tab-control-ui.h"

namespace orvo {

class TabContainer;

class TabContainerUI : public SingleTabControlUI {
public:
  ~TabContainerUI() override;
  TabContainer* tab_container() const;
  // Scrolls the tab row so that the button of the pane at index is visible.
  virtual void ensure_button_visible(int index) = 0;
};

// Used while no look and feel supplies a UI for TabContainer: it draws nothing and ignores the notes.
class PlaceholderTabContainerUI : public TabContainerUI {
  ORVO_MADE_BY_MAKE(PlaceholderTabContainerUI)
  ~PlaceholderTabContainerUI() override;
  void note_pane_added(int) override {}
  void note_pane_to_be_removed(int) override {}
  void note_pane_modified(int) override {}
  void note_pane_to_be_shown(int) override {}
  void ensure_button_visible(int) override {}
};

}  // namespace orvo
