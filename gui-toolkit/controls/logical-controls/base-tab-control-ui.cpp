/*
 * Keeps a focus flag for a tab control's UI object. Each focus handler sets the flag first, lets
 * the control base handle the event, then redraws, so both see the new value.
 */
#include "gui-toolkit/controls/logical-controls/base-tab-control-ui.h"

#include "gui-toolkit/controls/logical-controls/base-tab-control.h"
#include "package-frame/Names.h"

namespace orvo {

BaseTabControlUI::~BaseTabControlUI() = default;

BaseTabControl* BaseTabControlUI::base_tab_control() const { return dynamic_cast<BaseTabControl*>(control()); }

void BaseTabControlUI::on_focus_in(FocusIn& e) {
  focus_ = true;
  ControlUIOf<Frame>::on_focus_in(e);
  react_to_state_change();
}

void BaseTabControlUI::on_focus_out(FocusOut& e) {
  focus_ = false;
  ControlUIOf<Frame>::on_focus_out(e);
  react_to_state_change();
}

}  // namespace orvo
