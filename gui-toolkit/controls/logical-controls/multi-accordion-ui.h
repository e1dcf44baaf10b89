// The UI side of an accordion with any number of sections open, and its placeholder.
#pragma once

#include "gui-toolkit/controls/logical-controls/multi-tab-control-ui.h"

namespace orvo {

class MultiTabAccordion;

class MultiTabAccordionUI : public MultiTabControlUI {
  ORVO_MADE_BY_MAKE(MultiTabAccordionUI)
  ~MultiTabAccordionUI() override;
  MultiTabAccordion* multi_tab_accordion() const;
};

// Used while no look and feel supplies a UI for MultiTabAccordion: it draws nothing and ignores the notes.
class PlaceholderMultiTabAccordionUI : public MultiTabAccordionUI {
  ORVO_MADE_BY_MAKE(PlaceholderMultiTabAccordionUI)
  ~PlaceholderMultiTabAccordionUI() override;
  void note_pane_added(int) override {}
  void note_pane_to_be_removed(int) override {}
  void note_pane_modified(int) override {}
  void note_pane_to_be_shown(int) override {}
  void note_pane_to_hide(int) override {}
};

}  // namespace orvo
