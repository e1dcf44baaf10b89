/*
 * Sets up a menu pane, relays item changes to its UI object, and builds the handlers that pop a
 * pane up on a context menu event. During construction the pane first makes itself the menu its
 * items will find, then lets the control frame read items and options; state reactions are dropped
 * until initialized_ is set. Both ways of attaching a context menu share one closure, which
 * chooses the pane when the event arrives.
 */
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "package-frame/Names.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

ORVO_NAME(MenuPane::font_size_option, "[nonlocal-option MenuPane.font-size]");
const OptionKey& MenuPane::font_size_option = redeclare_option_for<MenuPane>(opt::font_size);

void MenuPane::init(Args& args) {
  // Both keywords are taken out of args here, before the control frame reads what is left.
  bool use_laf = args.take_or("use-look-and-feel?", true).as_bool();
  vscroll_ = args.take_or("vscroll?", true).as_bool();
  set_option(opt::menu, menu_handle());  // items inside find their menu through it
  init_menu_part();
  set_option(opt::selection_context, Any());
  set_option(opt::takes_focus, false);
  MultiUIControlFrame::init(args);
  use_look_and_feel_ = use_laf;
  // Must precede the call below, which would otherwise be dropped; that call makes up for the
  // reactions held back during init.
  initialized_ = true;
  react_to_state_change();
}

void MenuPane::set_use_look_and_feel(bool v) {
  if (v == use_look_and_feel_) return;
  use_look_and_feel_ = v;
  react_to_state_change();
}

Ref<Graphic> MenuPane::add(Ref<Graphic> child, bool) { return ref_cast<Graphic>(add(Any(child))); }

void MenuPane::note_item_added(std::size_t index) {
  if (auto* ui = pane_ui()) ui->note_item_added(index);
}

void MenuPane::note_item_removed(std::size_t index) {
  if (auto* ui = pane_ui()) ui->note_item_removed(index);
}

void MenuPane::note_items_cleared() {
  if (auto* ui = pane_ui()) ui->note_items_cleared();
}

bool MenuPane::pointer_exited_contents(Distance x, Distance y) {
  MenuPaneUI* ui = pane_ui();
  if (!ui) return true;
  // x and y are this method's own copies, so converting them to the UI graphic's coordinates does
  // not affect the caller.
  transform_coordinates(x, y, *ui_object()->ui_graphic());
  return ui->pointer_exited_contents(x, y);
}

void MenuPane::react_to_state_change() {
  if (initialized_) MultiUIControlFrame::react_to_state_change();
}

// --- context menus -----------------------------------------------------------------------------------------

namespace {
using ContextHandler = std::function<void(Event&, EventTarget&)>;

ContextHandler show_context_menu(Ref<MenuPane> menu_pane, MenuPaneProc menu_pane_proc) {
  return [menu_pane = std::move(menu_pane), proc = std::move(menu_pane_proc)](Event& event, EventTarget& target) {
    auto* e = dynamic_cast<ContextMenuEvent*>(&event);
    auto* visual = dynamic_cast<Visual*>(&target);
    // Returns before consume, so an event of another class or a target that is not a Visual stays
    // available to other handlers.
    if (!e || !visual) return;
    e->consume();
    Ref<MenuPane> pane = menu_pane;
    if (!pane && proc) pane = proc(*visual);
    if (pane) pane->popup(*visual, e->x, e->y);
  };
}
}  // namespace

Ref<EventHandler> context_popup(Ref<MenuPane> menu_pane, MenuPaneProc menu_pane_proc) {
  return make_event_handler<ContextMenuEvent>(show_context_menu(std::move(menu_pane), std::move(menu_pane_proc)));
}

void add_context_popup(Visual& visual, Ref<MenuPane> menu_pane, MenuPaneProc menu_pane_proc) {
  visual.remove_event_handlers_for(typeid(ContextMenuEvent));
  // Attached under its event class, so that the next call finds it.
  auto show = show_context_menu(std::move(menu_pane), std::move(menu_pane_proc));
  // A plain pointer, because the visual holds this handler: an owning reference would form a cycle
  // and keep the visual alive.
  EventTarget* target = &visual;
  visual.add_event_handler([show, target](Event& e) { show(e, *target); }, &typeid(ContextMenuEvent));
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MenuPane);
ORVO_CLASS(DropdownMenuPane);

}  // namespace orvo
