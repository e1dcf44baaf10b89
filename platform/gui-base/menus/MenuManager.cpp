/*
 * Runs one menu traversal per thread, as a chain of open panes from outermost to innermost. A
 * thread-local slot holds the running manager and its root; beginning fills it, and ending closes
 * the chain and empties it. open_ and keep_open_ match index by index, so they grow and shrink
 * together, in begin_menu_traversal, open_cascade and close_from. Key presses work on the
 * innermost pane and lead back to those methods.
 */
#include "platform/gui-base/menus/MenuManager.h"

#include <algorithm>

#include "platform/core/Exception.h"

namespace orvo {

namespace {
// The GUI manager's menu manager: the traversal running on this thread, with its root kept alive.
struct Current {
  Ref<Graphic> root;          // declared first: released after the manager
  Ref<MenuManager> manager;
  // The root may be released at thread exit, after everything made later on the thread.
  Current() { prepare_thread_option_tables(); }
  // A thread that ends amid a traversal closes it: open panes let go of what they were popped up for.
  ~Current() {
    if (manager) manager->end_menu_traversal();
  }
};
Current& current_slot() {
  thread_local Current slot;
  return slot;
}

bool selectable(Graphic& g) {
  auto* item = dynamic_cast<MenuItem*>(&g);
  return item && item->enabled();
}
}  // namespace

MenuManager::MenuManager(Menu* root) : root_(root) {
  if (root_) root_->managers_.push_back(this);
}

MenuManager::~MenuManager() {
  // root_ is null when the menu died first, and its list of managers is gone too.
  if (root_) std::erase(root_->managers_, this);
}

MenuManager* MenuManager::current() { return current_slot().manager.get(); }

void MenuManager::begin_menu_traversal() {
  if (!root_ || in_traversal()) return;
  Ref<MenuManager> keep(this);
  // Must come before the slot is overwritten: a manager that is not in the slot ignores
  // end_menu_traversal, and its panes would stay marked open.
  if (MenuManager* other = current()) other->end_menu_traversal();
  auto& slot = current_slot();
  slot.manager = keep;
  slot.root = Ref<Graphic>(&root_->menu_graphic());
  // A bar opens no pane itself, so open_ stays empty until a cascade opens.
  if (auto* pane = dynamic_cast<BaseMenuPane*>(root_)) {
    open_.push_back(pane);
    keep_open_.push_back(slot.root);
    pane->opened_ = true;
    pane->selected_ = -1;
  }
}

void MenuManager::end_menu_traversal() {
  if (!in_traversal()) return;
  Ref<MenuManager> keep(this);
  close_from(0);
  auto& slot = current_slot();
  // The root is released on return, after the slot is empty and while keep still holds the manager
  // that the root's destructor tells.
  Ref<Graphic> root = std::move(slot.root);
  slot.manager = nullptr;
}

void MenuManager::close_from(std::size_t i) {
  if (i >= open_.size()) return;
  // With panes A, B, C open, close_from(1) closes B and C and leaves A.
  for (std::size_t j = i; j < open_.size(); ++j) {
    open_[j]->opened_ = false;
    open_[j]->selected_ = -1;
    open_[j]->popup_visual_ = nullptr;
  }
  open_.resize(i);
  // Released last: a pane may go with its last reference.
  std::vector<Ref<Graphic>> closed(keep_open_.begin() + static_cast<std::ptrdiff_t>(i), keep_open_.end());
  keep_open_.resize(i);
}

void MenuManager::close_pane(BaseMenuPane& pane) {
  auto it = std::find(open_.begin(), open_.end(), &pane);
  if (it == open_.end()) return;
  // Under a bar the first open pane is a cascade, so closing it leaves the traversal running.
  if (it == open_.begin() && root_ == &pane) end_menu_traversal();
  else close_from(static_cast<std::size_t>(it - open_.begin()));
}

void MenuManager::open_cascade(SubMenu& s) {
  BaseMenuPane* pane = s.cascade_pane();
  if (!pane) return;
  begin_menu_traversal();
  if (!in_traversal()) return;
  Menu* holder = s.menu();
  // With A and B open and s held by A, next is 1 and B closes. A bar as holder is not in the
  // chain, which gives 0.
  auto it = std::find(open_.begin(), open_.end(), holder);
  std::size_t next = it != open_.end() ? static_cast<std::size_t>(it - open_.begin()) + 1
                                       : (dynamic_cast<BaseMenuPane*>(root_) ? 1 : 0);
  // Already open in the right place: it keeps its selection and only deeper panes close.
  if (next < open_.size() && open_[next] == pane) {
    close_from(next + 1);
    return;
  }
  close_from(next);
  open_.push_back(pane);
  keep_open_.push_back(Ref<Graphic>(s.cascade_pane_graphic()));
  pane->opened_ = true;
  pane->selected_ = -1;
}

void MenuManager::select(BaseMenuPane& pane, std::ptrdiff_t index) {
  if (index < -1 || index >= static_cast<std::ptrdiff_t>(pane.item_count()))
    aref_out_of_bounds(index, static_cast<std::ptrdiff_t>(pane.item_count()));
  pane.selected_ = index;
}

bool MenuManager::move_selection(BaseMenuPane& pane, bool forward) {
  auto n = static_cast<std::ptrdiff_t>(pane.item_count());
  // Starts one step outside the list when nothing is selected, so the first step lands on index 0
  // or n - 1.
  std::ptrdiff_t pos = pane.selected_ >= 0 ? pane.selected_ : (forward ? -1 : n);
  bool wrap = pane.wrap_selection();
  for (std::ptrdiff_t step = 0; step < n; ++step) {
    pos += forward ? 1 : -1;
    if (pos < 0 || pos >= n) {
      if (!wrap) return false;
      // With n = 3, position 3 becomes 0 and -1 becomes 2.
      pos = (pos + n) % n;
    }
    if (pos == pane.selected_) return false;  // went round without finding another
    if (selectable(pane.item(static_cast<std::size_t>(pos)))) {
      pane.selected_ = pos;
      return true;
    }
  }
  return false;
}

void MenuManager::activate(MenuItem& item) {
  // The enabled check is made here; firing an action directly does not make it.
  if (!item.enabled()) return;
  Ref<MenuItem> keep(&item);
  if (auto* action = dynamic_cast<MenuAction*>(&item)) {
    action->end_menu_traversal_and_fire_action();
  } else if (auto* sub = dynamic_cast<SubMenu*>(&item); sub && sub->cascade_pane()) {
    open_cascade(*sub);
    // open_cascade opens nothing when the manager's root is gone.
    if (sub->cascade_pane()->opened()) move_selection(*sub->cascade_pane(), true);
  }
}

bool MenuManager::handle_key_press(KeyPress& e) {
  BaseMenuPane* pane = innermost_pane();
  if (!in_traversal() || !pane || e.consumed()) return false;
  Ref<MenuManager> keep(this);
  MenuItem* selected = pane->selected_item();
  bool used = true;
  switch (e.value) {
    case KEY_UP: move_selection(*pane, false); break;
    case KEY_DOWN: move_selection(*pane, true); break;
    case KEY_ENTER:
      if (selected) activate(*selected);
      break;
    case KEY_RIGHT:
      used = dynamic_cast<SubMenu*>(selected) != nullptr;
      if (used) activate(*selected);
      break;
    case KEY_LEFT:
      // Left on the root pane stays unconsumed.
      used = pane != root_;
      if (used) close_pane(*pane);
      break;
    case KEY_ESC: close_pane(*pane); break;
    default: used = false;
  }
  if (used) e.consume();
  return used;
}

void MenuManager::note_pointer_motion(BaseMenuPane& pane, Distance x, Distance y) {
  if (pane.pointer_exited_contents(x, y) && !pane.always_show_selection()) pane.selected_ = -1;
}

Graphic& MenuManager::event_target_for(Menu& menu) {
  Graphic* d = menu.event_delegate();
  return d ? *d : menu.menu_graphic();
}

}  // namespace orvo
