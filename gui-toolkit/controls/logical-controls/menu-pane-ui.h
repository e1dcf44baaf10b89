// The UI side of a menu pane: told of every change of the pane's items, in order, and asked whether the
// pointer has left what it shows.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class MenuPane;

class MenuPaneUI : public ControlUIOf<Frame> {
public:
  MenuPane* menu_pane() const;
  // (x, y) in the UI's coordinates.
  virtual bool pointer_exited_contents(Distance x, Distance y) = 0;
  virtual void note_item_added(std::size_t index) = 0;
  virtual void note_item_removed(std::size_t index) = 0;
  virtual void note_items_cleared() = 0;
  // Tab stays in the pane (consumed here); every key press then takes the control base's way.
  void on_key_press(KeyPress& e) override;
  String style_element() const override { return style_element_or(*this, "MenuPaneUI"); }
};

class PlaceholderMenuPaneUI : public MenuPaneUI {
  ORVO_MADE_BY_MAKE(PlaceholderMenuPaneUI)
  bool pointer_exited_contents(Distance, Distance) override { return false; }
  void note_item_added(std::size_t) override {}
  void note_item_removed(std::size_t) override {}
  void note_items_cleared() override {}
};

}  // namespace orvo
