// The elements of a menu: items (actions and submenus) and separators.
//
// An item's text is its `label` option; a MenuAction queues an Action at itself when it fires; a SubMenu
// owns the pane that opens beside it (its cascade pane), whose option parent it is, so that the pane's
// items inherit what the submenu inherits (the menu manager of a bar, fonts).
#pragma once

#include "platform/gui-base/menus/Menu.h"

namespace orvo {

namespace opt {
extern const OptionKey& item_label;   // "label", local (MenuItem), any, null
}  // namespace opt

class MenuItem : public Graphic {
  ORVO_MADE_BY_MAKE(MenuItem)
  // A positional argument is the label.
  void add_from_init_args(const Any& value) override;
  // The text of the label taken as a Label ("" without a label).
  String get_text() const override;
  Any test_description() const override { return Any(get_text()); }
  // The menu holding the item (through the `menu` option), or null.
  Menu* menu() const { return menu_of(*this); }
};

class MenuAction : public MenuItem {
  ORVO_MADE_BY_MAKE(MenuAction)
  // Ends the menu traversal the item takes part in (open panes are told through record_traversals
  // first), then queues an Action at the item.
  void end_menu_traversal_and_fire_action();
};

class SubMenu : public MenuItem {
  ORVO_MADE_BY_MAKE(SubMenu)
  ~SubMenu() override;
  // Keyword `cascade-pane`: the pane (a graphic that is a BaseMenuPane).
  void init(Args& args) override;

  BaseMenuPane* cascade_pane() const { return pane_; }
  Graphic* cascade_pane_graphic() const { return pane_graphic_.get(); }
  // Replaces the cascade pane (null: none). A graphic that is not a menu pane raises the error
  // "%1!s! is not a menu pane".
  void set_cascade_pane(Ref<Graphic> pane);

private:
  Ref<Graphic> pane_graphic_;
  BaseMenuPane* pane_ = nullptr;
};

class MenuSeparator : public Graphic { ORVO_MADE_BY_MAKE(MenuSeparator) };

// menu-separator: a new separator.
Ref<MenuSeparator> menu_separator();

}  // namespace orvo
