/*
 * Finds the pane behind the UI by a checked cast, and consumes Tab before the control base sees
 * it.
 */
#include "gui-toolkit/controls/logical-controls/menu-pane-ui.h"

#include "gui-toolkit/controls/logical-controls/menu-pane.h"

namespace orvo {

MenuPane* MenuPaneUI::menu_pane() const { return dynamic_cast<MenuPane*>(control()); }

void MenuPaneUI::on_key_press(KeyPress& e) {
  if (e.value == KEY_TAB) e.consume();
  ControlUIOf<Frame>::on_key_press(e);
}

}  // namespace orvo
