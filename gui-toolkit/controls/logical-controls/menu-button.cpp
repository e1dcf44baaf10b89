// Sections: the add parser | options and construction | the element lists | adding, placing, removing |
#include "platform/core/ClassRegistry.h"
// notes and test hooks
#include "gui-toolkit/controls/logical-controls/menu-button.h"

#include "package-frame/Names.h"
#include "platform/core/Message.h"

namespace orvo {

// ---- the add parser -------------------------------------------------------------------------------------

namespace {
// One released parser per thread. Applets add on their own threads, so a slot shared by the process
// would hand one parser to two adds at once.
thread_local Ref<MenuButtonAddParser> released_parser;
}  // namespace

// Only box_ is set here. A reused parser still has the null where_ left by reinitialize, so
// process_add_args must call reset before keywords are read; otherwise position_unset answers
// false and position keywords go to the base parser.
Ref<MenuButtonAddParser> MenuButtonAddParser::create(MenuButton& box) {
  Ref<MenuButtonAddParser> p = std::move(released_parser);
  released_parser = nullptr;
  if (!p) p = make<MenuButtonAddParser>();
  p->box_ = &box;
  return p;
}

void MenuButtonAddParser::release_parser(Ref<MenuButtonAddParser> p) {
  if (!p) error("Internal Error: MenuButtonAddParser.release");
  // Cleared before it goes into the slot, so an idle parser keeps neither the last graphic nor a
  // pointer to a button that may be gone by the next add.
  p->reinitialize();
  released_parser = std::move(p);
}

void MenuButtonAddParser::reinitialize() {
  box_ = nullptr;
  graphic_ = Any();
  where_ = Any();
}

Ref<Graphic> MenuButtonAddParser::process_add_args(const Any& object, const Args& rest) {
  // Set before rest is read, so that a further positional value in rest raises. With a null object
  // the first non-null positional value in rest becomes the graphic instead.
  graphic_ = object;
  reset();
  process_rest_args(rest);
  return add_at_index();
}

void MenuButtonAddParser::non_keyword_init_arg(const Any& value) {
  if (!graphic_.is_null()) error("More than one object provided as argument to add method.");
  graphic_ = value;
}

void MenuButtonAddParser::keyword_init_arg(const String& keyword, const Any& value) {
  // Once where_ has moved away from "default", a second position keyword falls through to the
  // base. With index=2 followed by before=g, the second one ends there. An explicit
  // index="default" leaves the position unset, so another keyword may still follow it.
  if (keyword == String("index") && position_unset()) {
    where_ = value;  // checked when placing
    return;
  }
  if ((keyword == String("before") || keyword == String("after")) && before_after_conversion(keyword, value))
    return;
  InitRestArgParser::keyword_init_arg(keyword, value);
}

// Answers false for a position already set, a value that is not a Graphic, or an anchor the box
// does not hold; the caller then hands the keyword to the base parser.
bool MenuButtonAddParser::before_after_conversion(const String& keyword, const Any& value) {
  if (!position_unset()) return false;
  auto* anchor = value.as<Graphic>();
  std::ptrdiff_t i = anchor ? box_->find(anchor) : -1;
  if (i < 0) return false;
  // With menu elements A, B, C and after=B, i is 1 and where_ becomes 2, between B and C; before=B
  // gives 1, between A and B.
  where_ = static_cast<int>(keyword == String("after") ? i + 1 : i);
  return true;
}

Ref<Graphic> MenuButtonAddParser::add_at_index() {
  // The converted graphic is both placed and answered, so the caller gets the object that the list
  // holds even when the argument was something else.
  Ref<Graphic> g = to_graphic(graphic_);
  box_->add_at_index(g, where_);
  return g;
}

// ---- options and construction ---------------------------------------------------------------------------

const OptionKey& MenuButton::menu_label_option = declare_option<MenuButton>(
    "menu-label", OptionScope::local, Type::any_type(), Any(), &MenuButton::on_state_option,
    &MenuButton::check_menu_label);
ORVO_NAME(MenuButton::menu_label_option, "[local-option MenuButton.menu-label]");
// This option and show-focus? ask only for a visual reaction when they change, while menu-label
// goes through the state reaction.
const OptionKey& MenuButton::rollover_option = declare_option<MenuButton>(
    "rollover?", OptionScope::local, Type::bool_type(), true, &MenuButton::on_visual_option);
ORVO_NAME(MenuButton::rollover_option, "[local-option MenuButton.rollover?]");
const OptionKey& MenuButton::show_focus_option = declare_option<MenuButton>(
    "show-focus?", OptionScope::local, Type::bool_type(), true, &MenuButton::on_visual_option);
ORVO_NAME(MenuButton::show_focus_option, "[local-option MenuButton.show-focus?]");

// The label must convert (the conversion raises otherwise); the converted label itself is not kept.
void MenuButton::check_menu_label(const Any& v) {
  // Null is the option's default and means no label, so it skips the conversion.
  if (!v.is_null()) to_label(v);
}

void MenuButton::init(Args& args) {
  // Set ahead of the control frame's init, which reads the caller's options, so that a value given
  // there comes later and replaces this one.
  set_option(opt::avoid_page_break, true);
  MultiUIControlFrame::init(args);
  react_to_state_change();
  if (!menu_proc_) react_to_visual_change();
}

// The procedure is stored between creation and init, because init and the adds it makes test
// menu_proc_: a menu element among the arguments is refused like any later one. An empty procedure
// raises a cast error, since a button holding one would pass for an ordinary button.
Ref<MenuButton> MenuButton::from_proc(MenuProc menu_proc, Args args) {
  if (!menu_proc) throw_cast_error(Any(), Type::procedure_type());
  Ref<MenuButton> b = Construct::create<MenuButton>();
  b->menu_proc_ = std::move(menu_proc);
  b->init(args);
  return b;
}

// ---- the element lists ----------------------------------------------------------------------------------

namespace {
// Compares identity, not content: two separate items with the same label are different entries.
std::ptrdiff_t index_in(const std::vector<Ref<Graphic>>& list, const Graphic* g) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == g) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

Graphic& element_at(const std::vector<Ref<Graphic>>& list, std::size_t i) {
  // The index is unsigned, so a -1 from find arrives as a huge value and fails this test; the cast
  // back lets the error report it as -1.
  if (i >= list.size()) aref_out_of_bounds(static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(list.size()));
  return *list[i];
}

[[noreturn]] void refuse_menu_change(const char* verb) {
  raise<IllegalArgumentException>(String("It is illegal to ") + verb +
                                  " a MenuItem or a MenuSeparator if a MenuButton.from-proc was used to "
                                  "construct the MenuButton.");
}
}  // namespace

bool MenuButton::is_menu_element(const Graphic& g) {
  return dynamic_cast<const MenuItem*>(&g) || dynamic_cast<const MenuSeparator*>(&g);
}

Graphic& MenuButton::get_menu_element_at_index(std::size_t i) const { return element_at(menu_elements_, i); }
Graphic& MenuButton::get_other_element_at_index(std::size_t i) const { return element_at(other_elements_, i); }

std::ptrdiff_t MenuButton::find(const Graphic* g) const {
  // Menu elements are searched first, and the answer does not tell which list matched. A caller
  // that needs the list must also ask is_menu_element.
  if (!g) return -1;
  auto i = index_in(menu_elements_, g);
  return i >= 0 ? i : index_in(other_elements_, g);
}

// ---- adding, placing, removing --------------------------------------------------------------------------

Ref<Visual> MenuButton::add(const Any& object, Args rest) {
  // Holds the button through the UI notes and conversions below, which may drop other references
  // to it.
  Ref<MenuButton> keep(this);
  // Must come before keywords are resolved. With A, B, C and A added after=C, removal leaves B, C,
  // so C is at 1 and the position is 2, giving B, C, A. Resolved against the full list it would be
  // 3, beyond the two remaining entries, and raise.
  if (auto* g = object.as<Graphic>(); g && find(g) >= 0) remove(*g);
  Ref<MenuButtonAddParser> parser = MenuButtonAddParser::create(*this);
  Ref<Graphic> placed;
  try {
    placed = parser->process_add_args(object, rest);
  } catch (...) {
    // The parser goes back to the slot on failure too, cleared of this button and graphic, before
    // the exception travels on.
    MenuButtonAddParser::release_parser(std::move(parser));
    throw;
  }
  MenuButtonAddParser::release_parser(std::move(parser));
  return placed;
}

// The flag is ignored. With no position keyword the child goes to the end of its list.
Ref<Graphic> MenuButton::add(Ref<Graphic> child, bool) { return ref_cast<Graphic>(add(Any(child))); }

void MenuButton::add_at_index(Ref<Graphic> g, const Any& where) {
  if (!g) return;
  const bool menu = is_menu_element(*g);
  if (menu && menu_proc_) refuse_menu_change("add");
  auto& list = menu ? menu_elements_ : other_elements_;
  // Counts the list as it will be once g has left it. Moving A within A, B, C gives n = 2, so
  // positions 0 to 2 are accepted, and 2 means last.
  std::size_t n = list.size() - (index_in(list, g.get()) >= 0 ? 1 : 0);
  std::size_t at = n + 1;  // invalid until resolved
  if (where == Any("default") || where == Any("last")) at = n;
  else if (where == Any("first")) at = 0;
  else if (auto k = where.get_if<std::int32_t>(); k && *k >= 0 && static_cast<std::size_t>(*k) <= n) at = std::size_t(*k);
  // Raised before either list is touched, so a bad position given directly to this method leaves a
  // held graphic where it was. Negative integers and values of other types also end here.
  if (at > n) error("Invalid index %1!s! for adding child graphic to %2!s!", where, Any(this));
  // A graphic held already leaves its old place first, so that no list holds it twice.
  if (find(g.get()) >= 0) remove(*g);
  // The list is changed before the note, so a UI that looks up the index it is told finds the new
  // graphic there.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(g));
  if (menu) note_menu_item_added(at);
  else note_other_item_added(at);
}

void MenuButton::remove(Graphic& g, IfMissing if_missing) {
  // The list may hold the last reference to g; this one keeps it alive past the erase, and also
  // serves as the key in the error.
  Ref<Graphic> keep(&g);
  const bool menu = is_menu_element(g);
  if (menu && menu_proc_) refuse_menu_change("remove");
  auto& list = menu ? menu_elements_ : other_elements_;
  auto i = index_in(list, &g);
  if (i < 0) {
    if (if_missing == IfMissing::raise) raise<KeyNotFoundException>("Key '%s' not found.", keep);
    return;
  }
  // The index noted afterwards is the old one: removing B from A, B, C reports 1 when the list is
  // already A, C, so the UI cannot look B up by it.
  list.erase(list.begin() + i);
  if (menu) note_menu_item_removed(static_cast<std::size_t>(i));
  else note_other_item_removed(static_cast<std::size_t>(i));
}

void MenuButton::clear() {
  if (menu_elements_.empty() && other_elements_.empty()) return;
  menu_elements_.clear();
  other_elements_.clear();
  note_items_cleared();
}

// ---- notes and test hooks -------------------------------------------------------------------------------

void MenuButton::synchronize_menu_elements() {
  if (auto* ui = button_ui()) ui->synchronize_menu_elements();
}
void MenuButton::note_menu_item_added(std::size_t index) {
  if (auto* ui = button_ui()) ui->note_menu_item_added(index);
}
void MenuButton::note_other_item_added(std::size_t index) {
  if (auto* ui = button_ui()) ui->note_other_item_added(index);
}
void MenuButton::note_menu_item_removed(std::size_t index) {
  if (auto* ui = button_ui()) ui->note_menu_item_removed(index);
}
void MenuButton::note_other_item_removed(std::size_t index) {
  if (auto* ui = button_ui()) ui->note_other_item_removed(index);
}
void MenuButton::note_items_cleared() {
  if (auto* ui = button_ui()) ui->note_items_cleared();
}

Any MenuButton::get_test_property(const String& name) const {
  if (name == String("menu items count")) return static_cast<int>(menu_elements_.size());
  if (name == String("other items count")) return static_cast<int>(other_elements_.size());
  return MultiUIControlFrame::get_test_property(name);
}

Any MenuButton::test_run(const String& action, const std::vector<Any>& args) {
  if (action != String("Select")) return MultiUIControlFrame::test_run(action, args);
  ORVO_ASSERT(args.size() == 1, "args.size == 1");
  // A selected item's action may release the button; this reference keeps it valid until the call
  // is over.
  Ref<MenuButton> keep(this);
  // A copy: firing an action may change the lists.
  std::vector<Ref<Graphic>> elements = menu_elements_;
  // For a from_proc button the copied list is empty, as the procedure is not called here.
  select_menu_path(elements, args[0].as_string(), *this);
  return Any();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MenuButton);

}  // namespace orvo
