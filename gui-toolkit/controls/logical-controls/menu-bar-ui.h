// The UI side of a menu bar: told of every change of the bar's items, in order.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class MenuBar;

class MenuBarUI : public ControlUIOf<Frame> {
public:
  MenuBar* menu_bar() const;
  virtual void note_item_added(std::size_t index) = 0;
  virtual void note_item_removed(std::size_t index) = 0;
  virtual void note_items_cleared() = 0;
  // Tab stays in the bar (consumed here); every key press then takes the control base's way.
  void on_key_press(KeyPress& e) override;
};

class PlaceholderMenuBarUI : public MenuBarUI {
  ORVO_MADE_BY_MAKE(PlaceholderMenuBarUI)
  void note_item_added(std::size_t) override {}
  void note_item_removed(std::size_t) override {}
  void note_items_cleared() override {}
};

}  // namespace orvo
