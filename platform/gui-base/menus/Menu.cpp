/*
 * Keeps a menu's ordered items in step with their option parent, with the selected index when the
 * menu is a pane, and with the notes sent to subclasses. Adding, removing and clearing settle the
 * list and the selection first and send the note last, so an override sees the finished state.
 * Removing a submenu also closes its open cascade through the thread's current MenuManager.
 * Popping up a pane starts a new traversal.
 */
#include "platform/gui-base/menus/Menu.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/gui-base/menus/MenuManager.h"

namespace orvo {

namespace opt {
const OptionKey& menu = declare_option<Visual>("menu", OptionScope::nonlocal, Type::any_type(), nullptr);
const OptionKey& menu_manager =
    declare_option<Visual>("menu-manager", OptionScope::nonlocal, Type::any_type(), nullptr);
}  // namespace opt

Menu* menu_of(const OptionList& o) {
  auto* h = o.get_option(opt::menu).as<MenuHandle>();
  return h ? h->menu() : nullptr;
}

MenuManager* menu_manager_of(const OptionList& o) { return o.get_option(opt::menu_manager).as<MenuManager>(); }

// --- Menu --------------------------------------------------------------------------------------------------

Menu::Menu() : handle_(new MenuHandle()) { handle_->menu_ = this; }

Menu::~Menu() {
  handle_->menu_ = nullptr;
  // Managers point at their root without owning it. Once told, a manager's destructor no longer
  // touches managers_.
  for (MenuManager* m : managers_) m->forget_root();
}

Graphic& Menu::menu_graphic() {
  // The cast needs the complete object: while Menu's own constructor or destructor runs it would
  // fail and abort the process.
  auto* g = dynamic_cast<Graphic*>(this);
  if (!g) panic_abort_process("A menu must be a graphic");
  return *g;
}

const Graphic& Menu::menu_graphic() const { return const_cast<Menu*>(this)->menu_graphic(); }

void Menu::init_menu_part() {
  Graphic& g = menu_graphic();
  // Only a local value counts; an inherited one names an outer menu, and the items here must find
  // this one.
  if (!g.has_local_option(opt::menu)) g.set_option(opt::menu, Any(handle_));
}

Graphic& Menu::item(std::size_t i) const {
  if (i >= items_.size())
    aref_out_of_bounds(static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(items_.size()));
  return *items_[i];
}

std::ptrdiff_t Menu::index_of(const Graphic& g) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &g) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

namespace {
// The menu whose item g is: items have their menu as option parent.
Menu* holder_of(Graphic& g) {
  auto* m = dynamic_cast<Menu*>(g.option_parent());
  return m && m->index_of(g) >= 0 ? m : nullptr;
}
}  // namespace

Ref<Visual> Menu::add(const Any& item, Args rest) {
  Any where = rest.take_or("index", Any());
  if (!rest.positional().empty())
    error("More than one object provided as argument to add method.");
  if (!rest.keywords().empty())
    error("Invalid keyword argument %1!s!=%2!s!", rest.keywords()[0].name, rest.keywords()[0].value);
  Ref<Graphic> g = to_graphic(item);
  if (!g) return nullptr;
  Graphic& self = menu_graphic();
  // A submenu is the option parent of its cascade pane, so this walk also catches adding a submenu
  // to its own cascade, before any list changes.
  for (OptionList* a = &self; a; a = a->option_parent())
    if (a == g.get()) error("Cannot add %1!s! to itself or to one of its own descendants", g->class_name());

  Menu* old = holder_of(*g);
  // An item that moves within this menu is not counted: with 3 items, moving one of them allows
  // index 0 to 2.
  std::size_t n = items_.size() - (old == this ? 1 : 0);
  std::size_t at = n;
  if (!where.is_null()) {
    auto k = where.get_if<std::int32_t>();
    if (!k || *k < 0 || static_cast<std::size_t>(*k) > n)
      error("Invalid index %1!s! for adding child graphic to %2!s!", where, self.class_name());
    at = static_cast<std::size_t>(*k);
  }
  // Leaving the old menu resets the option parent, so this comes before the new parent is set.
  if (old) old->remove(*g);
  g->set_special_option_parent(&self);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), g);
  // The selection stays on its item: with index 2 selected, inserting at 1 or 2 makes it 3. No
  // selection (-1) is below any index.
  if (auto* pane = dynamic_cast<BaseMenuPane*>(this); pane && pane->selected_ >= static_cast<std::ptrdiff_t>(at))
    ++pane->selected_;
  note_item_added(at);
  return g;
}

void Menu::release_item(Graphic& g) {
  // A cascade that is open goes with its submenu.
  if (auto* s = dynamic_cast<SubMenu*>(&g); s && s->cascade_pane() && s->cascade_pane()->opened())
    if (auto* m = MenuManager::current()) m->close_pane(*s->cascade_pane());
  g.set_special_option_parent(nullptr);
}

void Menu::remove(Graphic& g, bool error_if_missing) {
  auto i = index_of(g);
  if (i < 0) {
    if (error_if_missing) raise<KeyNotFoundException>("Key '%s' not found.", Ref<Graphic>(&g));
    return;
  }
  // The list may hold the last reference; keep lets g outlive the erase until the note is out.
  Ref<Graphic> keep(&g);
  items_.erase(items_.begin() + i);
  if (auto* pane = dynamic_cast<BaseMenuPane*>(this)) {
    if (pane->selected_ == i) pane->selected_ = -1;
    else if (pane->selected_ > i) --pane->selected_;
  }
  release_item(g);
  note_item_removed(static_cast<std::size_t>(i));
}

void Menu::clear() {
  if (items_.empty()) return;
  // items_ is empty before the first item is released, and gone keeps the items alive until after
  // the note.
  std::vector<Ref<Graphic>> gone = std::move(items_);
  items_.clear();
  if (auto* pane = dynamic_cast<BaseMenuPane*>(this)) pane->selected_ = -1;
  for (auto& g : gone) release_item(*g);
  note_items_cleared();
}

// --- BaseMenuBar -------------------------------------------------------------------------------------------

void BaseMenuBar::clear() {
  // Closing a bar's cascades one by one would leave the traversal running, so it is ended as a
  // whole first.
  if (auto* m = MenuManager::current(); m && m->root_menu() == this) m->end_menu_traversal();
  Menu::clear();
}

// --- BaseMenuPane ------------------------------------------------------------------------------------------

void BaseMenuPane::popup(Visual& visual, Distance x, Distance y) {
  // Ending a traversal clears popup_visual_, which may hold the last reference to this same
  // visual. For the same reason popup_visual_ is set after the old traversal has ended.
  Ref<Visual> keep(&visual);
  if (auto* m = MenuManager::current()) m->end_menu_traversal();
  auto manager = make<MenuManager>(this);
  manager->begin_menu_traversal();
  popup_visual_ = keep;
  popup_x_ = x;
  popup_y_ = y;
}

bool BaseMenuPane::pointer_exited_contents(Distance x, Distance y) { return !menu_graphic().contains_point(x, y); }

MenuItem* BaseMenuPane::selected_item() const {
  return selected_ < 0 ? nullptr : dynamic_cast<MenuItem*>(&item(static_cast<std::size_t>(selected_)));
}

Any BaseMenuPane::menu_test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Select")) {
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    select_menu_path(items(), args[0].as_string(), menu_graphic());
    return Any();
  }
  // The qualified call skips virtual dispatch; a pane whose test_run forwards here would otherwise
  // recurse without end.
  return menu_graphic().Visual::test_run(action, args);
}

// --- test paths --------------------------------------------------------------------------------------------

namespace {
// "#n" with n a plain decimal number; -1 for anything else.
std::ptrdiff_t parse_item_number(const String& p) {
  // At most nine digits pass, so n stays below 1000000000 and fits in 32 bits. The caller has
  // checked the '#'.
  if (p.size() < 2 || p.size() > 10) return -1;
  std::ptrdiff_t n = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (p[i] < u'0' || p[i] > u'9') return -1;
    n = n * 10 + (p[i] - u'0');
  }
  return n;
}
}  // namespace

void select_menu_path(const std::vector<Ref<Graphic>>& elements, const String& path, const Visual& owner) {
  if (path.empty()) return;
  auto semi = path.find(u';');
  String part = semi < 0 ? path : path.substr(0, semi);
  MenuItem* found = nullptr;
  // Numbers count from 0 and include separators. A number that names no MenuItem falls through to
  // the label search.
  if (part.starts_with(u"#")) {
    auto n = parse_item_number(part);
    if (n >= 0 && static_cast<std::size_t>(n) < elements.size()) found = dynamic_cast<MenuItem*>(elements[n].get());
  }
  if (!found) {
    for (auto& e : elements) {
      auto* item = dynamic_cast<MenuItem*>(e.get());
      // get_text answers an empty string without a label, which would match an empty part, as in
      // ";Open".
      if (item && !item->get_option(opt::item_label).is_null() && item->get_text() == part) {
        found = item;
        break;
      }
    }
  }
  if (auto* action = dynamic_cast<MenuAction*>(found)) {
    action->end_menu_traversal_and_fire_action();
    return;
  }
  // A submenu as the last part, with no ';' after it, ends in the error below.
  if (auto* sub = dynamic_cast<SubMenu*>(found); sub && semi >= 0 && sub->cascade_pane_graphic()) {
    Ref<Graphic> pane(sub->cascade_pane_graphic());
    pane->test_run(String("Select"), {Any(path.substr(semi + 1))});
    return;
  }
  error("Failed to execute '%1!s!' for '%2!s!'.", part, owner.class_name());
}

}  // namespace orvo
