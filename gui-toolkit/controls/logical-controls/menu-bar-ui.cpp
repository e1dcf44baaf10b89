/*
 * Finds the bar by casting the control, null for another class, and consumes Tab before the base
 * handler runs.
 */
#include "gui-toolkit/controls/logical-controls/menu-bar-ui.h"

#include "gui-toolkit/controls/logical-controls/menu-bar.h"

namespace orvo {

MenuBar* MenuBarUI::menu_bar() const { return dynamic_cast<MenuBar*>(control()); }

void MenuBarUI::on_key_press(KeyPress& e) {
  if (e.value == KEY_TAB) e.consume();
  ControlUIOf<Frame>::on_key_press(e);
}

}  // namespace orvo
