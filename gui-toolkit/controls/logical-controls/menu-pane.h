// MenuPane: a pop-up or pull-down list of menu items as a control; DropdownMenuPane, the open list of
// dropdown-style controls; and context menus, which pop a pane up for a visual on a ContextMenuEvent.
//
// A pane is the base toolkit's menu pane and a control frame drawn by a MenuPaneUI; it tells its UI object
// of every change of its items. It has no menu manager of its own: popping it up starts a traversal
// rooted at it, and as the cascade of a submenu it inherits the manager of the menu above.
#pragma once

#include <functional>

#include "gui-toolkit/controls/logical-controls/menu-pane-ui.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/gui-base/menus/Menus.h"
#include "package-frame/Names.h"

namespace orvo {

class MenuPane : public MultiUIControlFrame, public BaseMenuPane {
  ORVO_MADE_BY_MAKE(MenuPane)
  static const OptionKey& font_size_option;  // the base's nonlocal `font-size`, declared for the pane

  // Keywords: ui-object (a MenuPaneUI or null), use-look-and-feel? (true), vscroll? (true); the rest
  // (items and options) goes to the control frame.
  void init(Args& args) override;

  bool use_look_and_feel() const { return use_look_and_feel_; }
  void set_use_look_and_feel(bool v);
  ORVO_NAME(MenuPane::use_look_and_feel, "use-look-and-feel?");
  bool vscroll() const { return vscroll_; }
  bool initialized() const { return initialized_; }

  // The menu part's item list; positional construction arguments come here too.
  Ref<Visual> add(const Any& item, Args rest = {}) override { return BaseMenuPane::add(item, std::move(rest)); }
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  template <class T>
  Ref<Visual> add(const Ref<T>& item, Args rest = {}) { return add(Any(item), std::move(rest)); }
  void add_from_init_args(const Any& value) override { add(value); }
  void remove(Graphic& g, bool error_if_missing = true) override { BaseMenuPane::remove(g, error_if_missing); }
  void clear() override { BaseMenuPane::clear(); }

  void note_item_added(std::size_t index) override;
  void note_item_removed(std::size_t index) override;
  void note_items_cleared() override;
  Graphic* event_delegate() const override { return ui_object() ? ui_object()->ui_graphic() : nullptr; }
  // (x, y) in the pane's coordinates; asked of a MenuPaneUI in its own. Without one: true.
  bool pointer_exited_contents(Distance x, Distance y) override;
  ORVO_NAME(MenuPane::pointer_exited_contents, "pointer-exited-contents?");

  // Nothing reaches the UI object until construction is complete.
  void react_to_state_change() override;
  Ref<Graphic> create_default_ui_object() override {
    return create_default_ui_object_for<MenuPane, PlaceholderMenuPaneUI>();
  }
  String style_element() const override { return style_element_or(*this, "MenuPane"); }
  // "Select" with a path is the menu pane's (what a submenu hands on); other actions the visual's.
  Any test_run(const String& action, const std::vector<Any>& args) override {
    if (action == String("Select")) return menu_test_run(action, args);
    return MultiUIControlFrame::test_run(action, args);
  }

private:
  MenuPaneUI* pane_ui() const { return dynamic_cast<MenuPaneUI*>(ui_object()); }

  bool use_look_and_feel_ = true;
  bool initialized_ = false;
  bool vscroll_ = true;
};

// The open list of a dropdown: it always shows its selection, does not wrap it, and records no traversals.
class DropdownMenuPane : public MenuPane {
  ORVO_MADE_BY_MAKE(DropdownMenuPane)
  bool always_show_selection() const override { return true; }
  bool wrap_selection() const override { return false; }
  void record_traversals(MenuManager&, MenuAction&) override {}
  String style_element() const override { return style_element_or(*this, "DropdownMenuPane"); }
};

// What a context menu pops up for a visual.
using MenuPaneProc = std::function<Ref<MenuPane>(Visual&)>;

// A handler for ContextMenuEvent that consumes the event and pops up menu_pane, or else the pane that
// menu_pane_proc answers for the target (asked anew each time), at the event's position. With neither
// (or a null answer) it only consumes the event.
Ref<EventHandler> context_popup(Ref<MenuPane> menu_pane = nullptr, MenuPaneProc menu_pane_proc = nullptr);
// Removes every ContextMenuEvent handler of visual, then attaches context_popup of the two values.
void add_context_popup(Visual& visual, Ref<MenuPane> menu_pane = nullptr, MenuPaneProc menu_pane_proc = nullptr);

}  // namespace orvo
