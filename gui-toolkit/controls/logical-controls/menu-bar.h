// MenuBar: a horizontal bar of menus as a control. The bar is the base toolkit's menu bar and a control
// frame drawn by a MenuBarUI; it tells its UI object of every change of its items and runs its own menu
// manager, which its items (and the items of their cascades) find through the `menu-manager` option.
#pragma once

#include "gui-toolkit/controls/logical-controls/menu-bar-ui.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/gui-base/menus/Menus.h"
#include "package-frame/Names.h"

namespace orvo {

class MenuBar : public MultiUIControlFrame, public BaseMenuBar {
  ORVO_MADE_BY_MAKE(MenuBar)
  static const OptionKey& font_size_option;  // the base's nonlocal `font-size`, declared for the bar

  // Keywords: ui-object (a MenuBarUI or null), use-look-and-feel? (true); the rest (menus, items and
  // options) goes to the control frame.
  void init(Args& args) override;

  bool use_look_and_feel() const { return use_look_and_feel_; }
  void set_use_look_and_feel(bool v);
  ORVO_NAME(MenuBar::use_look_and_feel, "use-look-and-feel?");
  bool initialized() const { return initialized_; }

  // The menu part's item list; positional construction arguments come here too.
  Ref<Visual> add(const Any& item, Args rest = {}) override { return BaseMenuBar::add(item, std::move(rest)); }
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  template <class T>
  Ref<Visual> add(const Ref<T>& item, Args rest = {}) { return add(Any(item), std::move(rest)); }
  void add_from_init_args(const Any& value) override { add(value); }
  void remove(Graphic& g, bool error_if_missing = true) override { BaseMenuBar::remove(g, error_if_missing); }
  void clear() override { BaseMenuBar::clear(); }

  void note_item_added(std::size_t index) override;
  void note_item_removed(std::size_t index) override;
  void note_items_cleared() override;
  Graphic* event_delegate() const override { return ui_object() ? ui_object()->ui_graphic() : nullptr; }

  // Nothing reaches the UI object until construction is complete.
  void react_to_state_change() override;
  Ref<Graphic> create_default_ui_object() override {
    return create_default_ui_object_for<MenuBar, PlaceholderMenuBarUI>();
  }
  String style_element() const override { return style_element_or(*this, "MenuBar"); }

  // The bar's own menu manager (rooted at the bar).
  MenuManager* own_menu_manager() const { return manager_.get(); }

private:
  MenuBarUI* bar_ui() const { return dynamic_cast<MenuBarUI*>(ui_object()); }

  bool use_look_and_feel_ = true;
  bool initialized_ = false;
  Ref<MenuManager> manager_;
};

}  // namespace orvo
