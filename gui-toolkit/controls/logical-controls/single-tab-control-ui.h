// The UI side of a control that shows one pane at a time.
#pragma once

#include "gui-toolkit/controls/logical-controls/base-tab-control-ui.h"

namespace orvo {

class SingleTabControl;

class SingleTabControlUI : public BaseTabControlUI {
  ORVO_MADE_BY_MAKE(SingleTabControlUI)
  ~SingleTabControlUI() override;
  SingleTabControl* single_tab_control() const;
};

}  // namespace orvo
