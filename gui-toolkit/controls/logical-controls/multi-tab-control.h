// MultiTabControl: a tab control that keeps any set of its panes open.
//
// Panes open through show? at insertion, show_pane or show_pane_at_index, and close through hide_pane or
// hide_pane_at_index; opening queues TabPaneShown on the pane, closing TabPaneHidden. Removing an open
// pane closes it first (the UI hears note_pane_to_hide, then note_pane_to_be_removed, and the pane gets
// TabPaneHidden), so the open panes are always panes the control holds. Construction queues no pane
// events, then one TabPaneShown for the last pane opened, when any is open.
#pragma once

#include "gui-toolkit/controls/logical-controls/base-tab-control.h"
#include "gui-toolkit/controls/logical-controls/multi-tab-control-ui.h"

namespace orvo {

class MultiTabControl : public BaseTabControl {
  ORVO_MADE_BY_MAKE(MultiTabControl)
public:
  ~MultiTabControl() override;
  // Keyword ui-object (a MultiTabControlUI or null); the rest as BaseTabControl.
  void init(Args& args) override;

  // The open panes, in the order they were opened (a read-only view).
  const std::vector<TabPane*>& open_panes() const { return open_; }
  bool initializing() const { return initializing_ > 0; }
  MultiTabControlUI* multi_tab_control_ui() const { return dynamic_cast<MultiTabControlUI*>(ui_object()); }

  // False when index is out of range. Closing a pane that is not open answers true and does nothing.
  virtual bool hide_pane_at_index(int index);
  // False when the control does not hold pane.
  virtual bool hide_pane(TabPane& pane);

  bool remove_pane_at_index(int index) override;
  bool showing(const TabPane& pane) const override;
  ORVO_NAME(MultiTabControl::showing, "showing?");
  // The UI hears note_pane_to_be_shown also for a pane already open (which gets no event).
  bool show_pane_at_index(int index) override;
  bool show_pane(TabPane& pane) override;

  // "Show" desc and "Hide" desc open and close the pane desc names (get_tab_pane_from_desc).
  Any test_run(const String& action, const std::vector<Any>& args) override;
  String test_type_name() const override { return test_type_names::multi_tab; }

private:
  std::vector<TabPane*> open_;  // always panes of tab_panes(), which keeps them alive
  int initializing_ = 0;        // a Quiet depth: construction queues no pane events
};

}  // namespace orvo
