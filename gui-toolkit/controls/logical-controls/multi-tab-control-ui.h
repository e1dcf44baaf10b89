// The UI side of a control that keeps any set of panes open: told also of a pane about to close.
#pragma once

#include "gui-toolkit/controls/logical-controls/base-tab-control-ui.h"

namespace orvo {

class MultiTabControl;

class MultiTabControlUI : public BaseTabControlUI {
public:
  ~MultiTabControlUI() override;
  MultiTabControl* multi_tab_control() const;
  // Before the open pane at index closes.
  virtual void note_pane_to_hide(int index) = 0;
};

}  // namespace orvo
