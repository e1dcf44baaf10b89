/*
 * Builds the bar in init and passes item changes on to the current MenuBarUI, dropping them when
 * there is none. State changes reach the control frame only once initialized_ is set, near the end
 * of init.
 */
#include "gui-toolkit/controls/logical-controls/menu-bar.h"
#include "package-frame/Names.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

ORVO_NAME(MenuBar::font_size_option, "[nonlocal-option MenuBar.font-size]");
const OptionKey& MenuBar::font_size_option = redeclare_option_for<MenuBar>(opt::font_size);

void MenuBar::init(Args& args) {
  // Taken out before the base init, which receives the remaining arguments.
  bool use_laf = args.take_or("use-look-and-feel?", true).as_bool();
  set_option(opt::menu, menu_handle());  // items inside find their menu through it
  init_menu_part();
  set_option(opt::selection_context, Any());
  set_option(opt::takes_focus, false);
  MultiUIControlFrame::init(args);
  use_look_and_feel_ = use_laf;
  manager_ = make<MenuManager>(this);
  set_option(opt::menu_manager, manager_);
  initialized_ = true;
  // Makes up for any reaction held back while initialized_ was still false.
  react_to_state_change();
}

void MenuBar::set_use_look_and_feel(bool v) {
  if (v == use_look_and_feel_) return;
  use_look_and_feel_ = v;
  react_to_state_change();
}

// The replace flag is ignored: the child goes through the item overload like any other item.
Ref<Graphic> MenuBar::add(Ref<Graphic> child, bool) { return ref_cast<Graphic>(add(Any(child))); }

void MenuBar::note_item_added(std::size_t index) {
  if (auto* ui = bar_ui()) ui->note_item_added(index);
}

void MenuBar::note_item_removed(std::size_t index) {
  if (auto* ui = bar_ui()) ui->note_item_removed(index);
}

void MenuBar::note_items_cleared() {
  if (auto* ui = bar_ui()) ui->note_items_cleared();
}

void MenuBar::react_to_state_change() {
  if (initialized_) MultiUIControlFrame::react_to_state_change();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MenuBar);

}  // namespace orvo
