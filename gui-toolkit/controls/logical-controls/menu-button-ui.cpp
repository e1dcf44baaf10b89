/*
 * Reaches the button by casting the control on each call, null when it is not a MenuButton, and
 * ties focus changes to redraws.
 */
#include "gui-toolkit/controls/logical-controls/menu-button-ui.h"

#include "gui-toolkit/controls/logical-controls/menu-button.h"

namespace orvo {

PlaceholderMenuButtonUI::~PlaceholderMenuButtonUI() = default;

MenuButton* MenuButtonUI::menu_button() const { return dynamic_cast<MenuButton*>(control()); }

void MenuButtonUI::on_focus_in(FocusIn& e) {
  ControlUIOf<Frame>::on_focus_in(e);
  request_draw();
}

void MenuButtonUI::on_focus_out(FocusOut& e) {
  ControlUIOf<Frame>::on_focus_out(e);
  request_draw();
}

}  // namespace orvo
