// MenuButton: a button whose face shows ordinary graphics and which opens a drop-down menu.
//
// The button keeps two ordered lists: the menu elements (menu items of any kind and menu separators, the
// content of the drop-down) and the other elements (every other graphic, shown on the face). It tells its
// UI object of each change to either list through the note operations, once per change, and leaves
// drawing, popping up and input to the UI. The lists hold the graphics; neither their graphical parent
// nor their option parent changes, since where they are shown is the UI's affair.
//
// A button made with from_proc gets its menu from a procedure, which it keeps for the UI and never calls;
// its menu list stays empty, and adding or removing a menu element raises IllegalArgumentException.
//
// Adding goes through MenuButtonAddParser, which reads the position keywords `index`, `before` and
// `after`. A graphic that is already in the button is removed first, so position keywords are resolved
// against the lists without it, and an add that then fails leaves it removed.
#pragma once

#include <functional>
#include <vector>

#include "gui-toolkit/controls/logical-controls/menu-button-ui.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/gui-base/menus/Menus.h"
#include "platform/util/RestArgParser.h"

namespace orvo {

class MenuButton;

// The procedure that supplies a from_proc button's menu elements.
using MenuProc = std::function<std::vector<Ref<Graphic>>()>;

// Reads the arguments of one MenuButton::add: one positional object (the graphic) and at most one
// position keyword. Released parsers are kept for reuse, one per thread, since every applet has a thread
// of its own and adds on it; a parser is taken out of the slot while in use, so an add made during
// another add gets a parser of its own.
class MenuButtonAddParser : public Object, public InitRestArgParser {
public:
  // A released parser of this thread, or a new one, for box.
  static Ref<MenuButtonAddParser> create(MenuButton& box);
  // release (named apart from Object::release, the reference count's): clears p and keeps it for the
  // next create of this thread (replacing the one kept there). A null p
  // raises "Internal Error: MenuButtonAddParser.release".
  static void release_parser(Ref<MenuButtonAddParser> p);

  // graphic := object, where := "default"; reads rest in order; then places the graphic.
  Ref<Graphic> process_add_args(const Any& object, const Args& rest);
  // The object, unless one is there already: "More than one object provided as argument to add method."
  void non_keyword_init_arg(const Any& value) override;
  // `index`, `before` and `after`, once; anything else raises "Invalid keyword argument %1!s!=%2!s!".
  void keyword_init_arg(const String& keyword, const Any& value) override;
  // `before` or `after` with a graphic the box holds, while no position is set: the position from it.
  bool before_after_conversion(const String& keyword, const Any& value);
  // The graphic converted to a Graphic, placed in the box at where; answers it (null for none).
  Ref<Graphic> add_at_index();
  void reset() { where_ = String("default"); }
  void reinitialize();

  MenuButton* box() const { return box_; }
  const Any& graphic() const { return graphic_; }
  const Any& where() const { return where_; }

private:
  bool position_unset() const { return where_ == Any("default"); }

  MenuButton* box_ = nullptr;  // the button of the add under way; null between adds
  Any graphic_;
  Any where_ = String("default");
};

class MenuButton : public MultiUIControlFrame, public StandardControl {
  ORVO_MADE_BY_MAKE(MenuButton)
  // Local options.
  static const OptionKey& menu_label_option;  // "menu-label", any, null (must convert to a Label)
  static const OptionKey& rollover_option;    // "rollover?", bool, true
  static const OptionKey& show_focus_option;  // "show-focus?", bool, true

  // Keyword: ui-object (a MenuButtonUI or null); the rest (elements and options) for the control frame.
  void init(Args& args) override;
  // A button whose menu comes from menu_proc (which must not be empty); the arguments as for make.
  static Ref<MenuButton> from_proc(MenuProc menu_proc, Args args = {});
  template <class... A>
  static Ref<MenuButton> from_proc(MenuProc menu_proc, A&&... a) {
    Args args;
    detail::collect(args, std::forward<A>(a)...);
    return from_proc(std::move(menu_proc), std::move(args));
  }

  // --- the element lists
  std::size_t menu_element_count() const { return menu_elements_.size(); }
  std::size_t other_element_count() const { return other_elements_.size(); }
  const std::vector<Ref<Graphic>>& menu_elements() const { return menu_elements_; }
  const std::vector<Ref<Graphic>>& other_elements() const { return other_elements_; }
  // Raise the core's index error outside [0, count).
  Graphic& get_menu_element_at_index(std::size_t i) const;
  Graphic& get_other_element_at_index(std::size_t i) const;
  // The index in the menu list, else in the other list, else -1 (also for null).
  std::ptrdiff_t find(const Graphic* g) const;
  // Whether g belongs in the menu list: a MenuItem of any kind or a MenuSeparator.
  static bool is_menu_element(const Graphic& g);

  // Adds object (converted to a graphic) with the position keywords index ("first", "last", "default" or
  // an int from 0 to the size of the graphic's list), before or after (a graphic the button holds, whose
  // index in its own list is used as an index into the list of the graphic added). Answers the graphic,
  // or null for a null object.
  Ref<Visual> add(const Any& object, Args rest = {});
  template <class T>
  Ref<Visual> add(const Ref<T>& object, Args rest = {}) { return add(Any(object), std::move(rest)); }
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  void add_from_init_args(const Any& value) override { add(value); }
  // Places g (nothing for null; a graphic held already leaves its old place first) in its list at where;
  // an unusable where raises "Invalid index %1!s! for adding child graphic to %2!s!".
  virtual void add_at_index(Ref<Graphic> g, const Any& where);
  // Removes g from its list. Not held: KeyNotFoundException "Key '%s' not found." when error_if_missing.
  enum class IfMissing : bool { ignore, raise };
  virtual void remove(Graphic& g, IfMissing if_missing = IfMissing::raise);
  // Empties both lists; one note_items_cleared, only when something was there.
  void clear() override;

  // --- what the UI is told, forwarded to a MenuButtonUI (and dropped for a UI of another kind)
  virtual void synchronize_menu_elements();
  virtual void note_menu_item_added(std::size_t index);
  virtual void note_other_item_added(std::size_t index);
  virtual void note_menu_item_removed(std::size_t index);
  virtual void note_other_item_removed(std::size_t index);
  virtual void note_items_cleared();

  // The procedure given to from_proc (empty for a button made with make).
  const MenuProc& menu_proc() const { return menu_proc_; }

  // --- the rest
  Ref<Graphic> create_default_ui_object() override {
    return create_default_ui_object_for<MenuButton, PlaceholderMenuButtonUI>();
  }
  String style_element() const override { return style_element_or(*this, "MenuButton"); }
  String test_type_name() const override { return test_type_names::menu_button; }
  // "menu items count" and "other items count" (ints); other names the visual's.
  Any get_test_property(const String& name) const override;
  // "Select" with one argument, a path: "#n" or a label per level, levels separated by ';'.
  Any test_run(const String& action, const std::vector<Any>& args) override;

private:
  MenuButtonUI* button_ui() const { return dynamic_cast<MenuButtonUI*>(ui_object()); }
  void check_menu_label(const Any& v);
  void on_state_option(const Any&) { react_to_state_change(); }
  void on_visual_option(const Any&) { react_to_visual_change(); }

  std::vector<Ref<Graphic>> menu_elements_;
  std::vector<Ref<Graphic>> other_elements_;
  MenuProc menu_proc_;
};

}  // namespace orvo
