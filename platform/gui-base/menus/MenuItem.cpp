/*
 * Gives menu items their text and their effect: an action ends the running traversal and queues an
 * Action event, while a submenu attaches a pane as its cascade. The submenu refers to that pane
 * twice, as a counted Graphic and as a raw BaseMenuPane pointer to the same object, and
 * set_cascade_pane changes both together.
 */
#include "platform/gui-base/menus/MenuItem.h"

#include "platform/core/Message.h"
#include "platform/gui-base/menus/MenuManager.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

namespace opt {
const OptionKey& item_label = declare_option<MenuItem>("label", OptionScope::local, Type::any_type(), nullptr);
}  // namespace opt

// --- MenuItem ----------------------------------------------------------------------------------------------

void MenuItem::add_from_init_args(const Any& value) {
  // The first positional argument becomes the label; once a local label exists, further ones go to
  // Graphic.
  if (has_local_option(opt::item_label)) Graphic::add_from_init_args(value);
  else set_option(opt::item_label, value);
}

String MenuItem::get_text() const {
  Any l = get_option(opt::item_label);
  if (l.is_null()) return String();
  if (auto s = l.get_if<String>()) return *s;
  if (l.isa<Visual>()) return to_label(l)->get_text();
  return l.to_display_string();
}

// --- MenuAction --------------------------------------------------------------------------------------------

void MenuAction::end_menu_traversal_and_fire_action() {
  // Ending the traversal may release the root pane and, with it, this item, which still has an
  // event to queue.
  Ref<MenuAction> keep(this);
  if (MenuManager* m = MenuManager::current()) {
    Ref<MenuManager> keep_manager(m);
    // A copy, since a record_traversals override may change the open list; taken before the
    // traversal ends, which empties it.
    auto panes = m->open_panes();
    for (auto it = panes.rbegin(); it != panes.rend(); ++it) (*it)->record_traversals(*m, *this);
    m->end_menu_traversal();
  }
  queue_event<Action>();
}

// --- SubMenu -----------------------------------------------------------------------------------------------

SubMenu::~SubMenu() {
  // A pane that lives on elsewhere returns to its own option parent; one that dies with us needs nothing.
  if (pane_graphic_ && pane_graphic_->ref_count() > 1) pane_graphic_->set_special_option_parent(nullptr);
}

void SubMenu::init(Args& args) {
  if (auto p = args.take("cascade-pane")) set_cascade_pane(p->as_ref<Graphic>());
  MenuItem::init(args);
}

void SubMenu::set_cascade_pane(Ref<Graphic> pane) {
  // Setting the same pane again must stop here, or the code below would detach the parent it had
  // just set.
  if (pane == pane_graphic_) return;
  BaseMenuPane* bp = nullptr;
  if (pane) {
    bp = dynamic_cast<BaseMenuPane*>(pane.get());
    if (!bp) error("%1!s! is not a menu pane", pane->class_name());
    pane->set_special_option_parent(this);  // raises on a cycle, before anything changed
  }
  // The old pane is closed and detached while pane_graphic_ still holds it.
  if (pane_) {
    if (pane_->opened())
      if (auto* m = MenuManager::current()) m->close_pane(*pane_);
    pane_graphic_->set_special_option_parent(nullptr);
  }
  pane_graphic_ = std::move(pane);
  pane_ = bp;
}

Ref<MenuSeparator> menu_separator() { return make<MenuSeparator>(); }

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MenuItem);
ORVO_CLASS(MenuAction, method("end-menu-traversal-and-fire-action", &MenuAction::end_menu_traversal_and_fire_action));
ORVO_CLASS(SubMenu, method("set-cascade-pane", &SubMenu::set_cascade_pane));
ORVO_CLASS(MenuSeparator);

}  // namespace orvo
