// MenuManager: one traversal of a menu tree by keyboard and pointer.
//
// A manager has a root menu (a bar, or a pane that was popped up) and, while its traversal runs, the
// chain of open panes, outermost first: the popped-up root pane, then the cascade of each submenu opened
// in the pane before it. At most one traversal runs on a thread at a time; it is the GUI manager's menu
// manager (current()). Beginning one ends the other.
//
// While a traversal runs, the thread holds the manager and its root, so a popped-up pane stays alive
// until the traversal ends. Outside a traversal the manager refers to its root without owning it (a bar
// holds its manager in its options); the root tells the manager when it goes.
#pragma once

#include <vector>

#include "platform/gui-base/menus/MenuItem.h"

namespace orvo {

class MenuManager : public Object {
public:
  explicit MenuManager(Menu* root);
  ~MenuManager() override;

  Menu* root_menu() const { return root_; }

  // The traversal that runs on this thread, or null.
  static MenuManager* current();
  bool in_traversal() const { return current() == this; }
  // Makes this the thread's traversal (ending another one). A root pane opens.
  void begin_menu_traversal();
  // Closes every open pane (selections are cleared) and ends the traversal. Nothing when not running.
  void end_menu_traversal();

  const std::vector<BaseMenuPane*>& open_panes() const { return open_; }
  BaseMenuPane* innermost_pane() const { return open_.empty() ? nullptr : open_.back(); }
  // Opens the cascade pane of s, closing the panes opened after the one that holds s. Begins the
  // traversal if needed. Nothing when s has no pane.
  void open_cascade(SubMenu& s);
  // Closes pane and every pane opened after it; closing the root pane ends the traversal.
  void close_pane(BaseMenuPane& pane);

  // Selects the item at index in pane (-1: none).
  void select(BaseMenuPane& pane, std::ptrdiff_t index);
  // Moves the selection of pane to the next (previous) enabled item, skipping separators, round the end
  // when the pane wraps its selection. Answers whether the selection moved.
  bool move_selection(BaseMenuPane& pane, bool forward);
  // A disabled item does nothing; a MenuAction fires; a SubMenu opens its cascade, its first item selected.
  void activate(MenuItem& item);

  // Keyboard traversal in the innermost open pane: Up and Down move the selection, Enter activates it,
  // Right opens a selected submenu, Left closes a cascade, Esc closes the innermost pane. A key that is
  // used is consumed; answers whether it was.
  bool handle_key_press(KeyPress& e);
  // The pointer moved to (x, y) in pane's coordinates: once it has left what the pane shows, the
  // selection is cleared unless the pane always shows it.
  void note_pointer_motion(BaseMenuPane& pane, Distance x, Distance y);

  // Where the events meant for menu go during the traversal: its event delegate, else its graphic.
  static Graphic& event_target_for(Menu& menu);

private:
  friend class Menu;
  void close_from(std::size_t i);
  void forget_root() { root_ = nullptr; }

  Menu* root_;
  std::vector<BaseMenuPane*> open_;
  std::vector<Ref<Graphic>> keep_open_;  // the open panes' graphics, alive while open
};

}  // namespace orvo
