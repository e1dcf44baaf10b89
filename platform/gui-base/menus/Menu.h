// Menus of the base toolkit: the item list shared by menu bars and menu panes, and the two kinds of menu.
//
// Menu, BaseMenuBar and BaseMenuPane are mixins beside a Graphic: a menu control is a Graphic of its own
// kind (a control frame, say) that also is a menu, so the menu part reaches its graphic by a cross-cast.
// A menu keeps its items in order. The items are not its graphical children (what a menu shows is up to
// whoever draws it), but the menu is their option parent, so that an item finds its menu and the menu
// manager through the nonlocal options `menu` and `menu-manager` wherever it is drawn.
//
// The `menu` option holds a MenuHandle, not the menu itself: a menu names itself in its own options, and
// a strong reference there would keep it alive for ever.
#pragma once

#include <vector>

#include "platform/gui-base/GuiBase.h"
#include "package-frame/Names.h"

namespace orvo {

class Menu;
class MenuItem;
class MenuManager;
class MenuAction;

namespace opt {
extern const OptionKey& menu;          // "menu", nonlocal, any (a MenuHandle), null
extern const OptionKey& menu_manager;  // "menu-manager", nonlocal, any (a MenuManager), null
}  // namespace opt

// A non-owning reference to a menu; it answers null once the menu is gone.
class MenuHandle : public Object {
public:
  Menu* menu() const { return menu_; }

private:
  friend class Menu;
  Menu* menu_ = nullptr;
};

// The menu that o's `menu` option names, or null.
Menu* menu_of(const OptionList& o);
// The menu manager in o's `menu-manager` option, or null.
MenuManager* menu_manager_of(const OptionList& o);

class Menu {
public:
  Menu();
  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // The graphic this menu is part of.
  Graphic& menu_graphic();
  const Graphic& menu_graphic() const;
  // The value for the `menu` option that names this menu.
  const Ref<MenuHandle>& menu_handle() const { return handle_; }

  // Adds item (converted to a graphic; null adds nothing and answers null). The rest arguments may hold
  // the keyword `index` (an int from 0 to the item count without the item; the end by default). An item
  // held by another menu leaves it first; an item already here moves (a removal note, then an addition
  // note). A bad index raises "Invalid index %1!s! for adding child graphic to %2!s!", another argument
  // "Invalid keyword argument %1!s!=%2!s!" or "More than one object provided as argument to add
  // method."; nothing changes then. Answers the item.
  virtual Ref<Visual> add(const Any& item, Args rest = {});
  // Removes g. When g is not an item: raises KeyNotFoundException "Key '%s' not found." if
  // error_if_missing, else does nothing.
  virtual void remove(Graphic& g, bool error_if_missing = true);
  // Removes every item; the note goes out once, and only when there was an item.
  virtual void clear();

  // Told after each change of the item list.
  virtual void note_item_added(std::size_t index) {}
  virtual void note_item_removed(std::size_t index) {}
  virtual void note_items_cleared() {}

  // The graphic that receives the events meant for the menu during a traversal (null: the menu's own
  // graphic).
  virtual Graphic* event_delegate() const { return nullptr; }

  std::size_t item_count() const { return items_.size(); }
  Graphic& item(std::size_t i) const;  // raises the index error outside [0, count)
  const std::vector<Ref<Graphic>>& items() const { return items_; }
  std::ptrdiff_t index_of(const Graphic& g) const;

protected:
  // Called by the init of the graphic: names this menu in `menu` unless that is set locally already.
  void init_menu_part();

private:
  friend class MenuManager;
  void release_item(Graphic& g);

  std::vector<Ref<Graphic>> items_;
  Ref<MenuHandle> handle_;
  std::vector<MenuManager*> managers_;  // managers rooted here; told when the menu goes
};

// A horizontal bar of menus.
class BaseMenuBar : public Menu {
public:
  // Ends a traversal that runs in this bar, then removes every item.
  void clear() override;
};

// A pop-up or pull-down list of menu items. A pane is open while it takes part in a traversal: popped up
// as the root of one, or opened as the cascade of a submenu.
class BaseMenuPane : public Menu {
public:
  // Pops the pane up for visual at (x, y), in visual's coordinates: a traversal rooted at this pane
  // starts and becomes the thread's current one (ending any other). Popping up an open pane moves it.
  virtual void popup(Visual& visual, Distance x, Distance y);
  bool opened() const { return opened_; }
  // Where the pane was popped up last (null before the first popup and after it closed).
  Visual* popup_visual() const { return popup_visual_.get(); }
  Distance popup_x() const { return popup_x_; }
  Distance popup_y() const { return popup_y_; }

  // Whether the pointer at (x, y), in the pane's coordinates, has left what the pane shows.
  virtual bool pointer_exited_contents(Distance x, Distance y);
  ORVO_NAME(BaseMenuPane::pointer_exited_contents, "pointer-exited-contents?");
  // Whether the selected item stays shown while the pointer is outside the pane.
  virtual bool always_show_selection() const { return false; }
  // Whether moving the selection past the last (first) item goes round to the first (last).
  virtual bool wrap_selection() const { return true; }
  // Told of the traversal that ends in firing action, for each open pane, innermost first.
  virtual void record_traversals(MenuManager& manager, MenuAction& action) {}

  // The selected item's index, or -1.
  std::ptrdiff_t selected_index() const { return selected_; }
  MenuItem* selected_item() const;

  // The test action "Select" with one argument, a path (see select_menu_path). Classes that are panes
  // call it from their test_run.
  Any menu_test_run(const String& action, const std::vector<Any>& args);

private:
  friend class Menu;
  friend class MenuManager;
  bool opened_ = false;
  std::ptrdiff_t selected_ = -1;
  Ref<Visual> popup_visual_;
  Distance popup_x_{}, popup_y_{};
};

// Selects the item a test path names among elements, as the test driver does: the path is split at ';';
// the first part is "#n" (the n-th element, when it is a MenuItem) or the text of a MenuItem's label. A
// MenuAction fires (end_menu_traversal_and_fire_action); a SubMenu with more parts left hands the rest of
// the path to its cascade pane's test_run "Select". Anything else raises
// "Failed to execute '%1!s!' for '%2!s!'." with the part and owner's class. An empty path does nothing.
void select_menu_path(const std::vector<Ref<Graphic>>& elements, const String& path, const Visual& owner);

}  // namespace orvo
