// The UI side shared by every tab control: told of each change of the control's panes, by pane index.
//
// The control calls note_pane_to_be_removed and note_pane_to_be_shown before the change they announce
// (the index is the pane's index before it), note_pane_added and note_pane_modified after it. Laying the
// panes out (and making them graphical children) is the look and feel's work.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class BaseTabControl;

class BaseTabControlUI : public ControlUIOf<Frame> {
public:
  ~BaseTabControlUI() override;

  BaseTabControl* base_tab_control() const;
  bool focus() const { return focus_; }

  virtual void note_pane_added(int index) = 0;
  virtual void note_pane_to_be_removed(int index) = 0;
  virtual void note_pane_modified(int index) = 0;
  virtual void note_pane_to_be_shown(int index) = 0;

  // Track focus?, run the control base's handling, then redraw.
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;

private:
  bool focus_ = false;
};

}  // namespace orvo
