// The UI side of a one-section-open accordion, and its placeholder.
#pragma once

#include "gui-toolkit/controls/logical-controls/single-tab-control-ui.h"

namespace orvo {

class TabAccordion;

class TabAccordionUI : public SingleTabControlUI {
  ORVO_MADE_BY_MAKE(TabAccordionUI)
  ~TabAccordionUI() override;
  TabAccordion* tab_accordion() const;
};

// Used while no look and feel supplies a UI for TabAccordion: it draws nothing and ignores the notes.
class PlaceholderTabAccordionUI : public TabAccordionUI {
  ORVO_MADE_BY_MAKE(PlaceholderTabAccordionUI)
  ~PlaceholderTabAccordionUI() override;
  void note_pane_added(int) override {}
  void note_pane_to_be_removed(int) override {}
  void note_pane_modified(int) override {}
  void note_pane_to_be_shown(int) override {}
};

}  // namespace orvo
