// SingleTabControl: a tab control that shows exactly one pane, the current pane, whenever it has panes.
//
// The first pane added becomes current even when it did not ask to be shown; removing the current pane
// shows the one after it (the one before it when it was the last); only removing the last pane leaves no
// current pane (index -1). A change of the current pane queues TabPaneHidden on the old pane,
// CurrentPaneChanged on the control and TabPaneShown on the new pane, in that order; construction queues
// none of them, then one TabPaneShown for the pane current at its end.
#pragma once

#include "gui-toolkit/controls/logical-controls/base-tab-control.h"
#include "gui-toolkit/controls/logical-controls/single-tab-control-ui.h"

namespace orvo {

// Whether stepping past the last (or first) pane goes round to the other end.
enum class Wrap : std::uint8_t { stop, cycle };

class SingleTabControl : public BaseTabControl {
  ORVO_MADE_BY_MAKE(SingleTabControl)
public:
  ~SingleTabControl() override;
  // Keyword ui-object (a SingleTabControlUI or null); the rest as BaseTabControl.
  void init(Args& args) override;

  // The current pane, or null when there are no panes.
  virtual TabPane* current_pane() const;
  // Raises pane_not_found_error when the control does not hold pane.
  virtual void set_current_pane(TabPane& pane);
  virtual int current_pane_index() const { return current_; }
  // Raises "Cannot set SingleTabControl.current-pane-index to -1 when panes are present." for -1 while
  // panes exist, and pane_not_found_error for any other index that names no pane.
  virtual void set_current_pane_index(int i);
  // The next (previous) pane becomes current; false when there is no current pane, or it is the last
  // (first) and wrap is stop.
  virtual bool show_next(Wrap wrap = Wrap::stop);
  virtual bool show_previous(Wrap wrap = Wrap::stop);

  // Makes the pane at i current (-1: none), telling the UI and queueing the events unless initializing.
  // pane_not_found_error for i below -1 or beyond the panes.
  void internal_set_current_pane_index(int i);
  bool initializing() const { return initializing_ > 0; }
  SingleTabControlUI* single_tab_control_ui() const { return dynamic_cast<SingleTabControlUI*>(ui_object()); }

  // An insertion at or before the current index keeps the same pane current.
  bool add_pane_at_index(Ref<TabPane> pane, int index, PaneShow show = PaneShow::as_pane_asks) override;
  bool remove_pane_at_index(int index) override;
  bool showing(const TabPane& pane) const override;
  ORVO_NAME(SingleTabControl::showing, "showing?");
  bool show_pane_at_index(int index) override;
  bool show_pane(TabPane& pane) override;

  // "Select" desc: shows the pane desc names (get_tab_pane_from_desc); "Close": nothing.
  Any test_run(const String& action, const std::vector<Any>& args) override;
  String test_type_name() const override { return test_type_names::tab; }

private:
  int current_ = -1;
  int initializing_ = 0;  // a Quiet depth: construction queues no pane events
};

}  // namespace orvo
