/*
 * Gives the UI typed access to its control; the cast answers null for another control class.
 */
#include "gui-toolkit/controls/logical-controls/single-tab-control-ui.h"

#include "gui-toolkit/controls/logical-controls/single-tab-control.h"

namespace orvo {

SingleTabControlUI::~SingleTabControlUI() = default;

SingleTabControl* SingleTabControlUI::single_tab_control() const {
  return dynamic_cast<SingleTabControl*>(control());
}

}  // namespace orvo
