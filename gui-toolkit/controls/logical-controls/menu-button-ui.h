// MenuButtonUI: the drawing and input side of a MenuButton, supplied by the look and feel;
// PlaceholderMenuButtonUI until one is registered. The UI hears every change of the button's two element
// lists through the note operations, and decides when to pop the menu up, when to call the button's
// menu_proc and when to rebuild its menu (synchronize_menu_elements).
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class MenuButton;

class MenuButtonUI : public ControlUIOf<Frame> {
public:
  MenuButton* menu_button() const;
  virtual void note_menu_item_added(std::size_t index) = 0;
  virtual void note_other_item_added(std::size_t index) = 0;
  virtual void note_menu_item_removed(std::size_t index) = 0;
  virtual void note_other_item_removed(std::size_t index) = 0;
  virtual void note_items_cleared() = 0;
  virtual void synchronize_menu_elements() = 0;

  // The control base's handling, then a redraw (the focus mark).
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;
};

class PlaceholderMenuButtonUI : public MenuButtonUI {
  ORVO_MADE_BY_MAKE(PlaceholderMenuButtonUI)
  ~PlaceholderMenuButtonUI() override;
  void note_menu_item_added(std::size_t) override {}
  void note_other_item_added(std::size_t) override {}
  void note_menu_item_removed(std::size_t) override {}
  void note_other_item_removed(std::size_t) override {}
  void note_items_cleared() override {}
  void synchronize_menu_elements() override {}
};

}  // namespace orvo
