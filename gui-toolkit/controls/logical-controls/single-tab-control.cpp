/*
 * Keeps one index, current_, in step with the pane list of BaseTabControl. Every move to a
 * different pane ends in internal_set_current_pane_index, which checks the index, tells the UI and
 * queues the events. Adding and removing also shift the index directly when the same pane merely
 * changes position, so no events result from that.
 */
#include "gui-toolkit/controls/logical-controls/single-tab-control.h"
#include "platform/core/ClassRegistry.h"

#include "platform/core/Message.h"

namespace orvo {

SingleTabControl::~SingleTabControl() = default;

void SingleTabControl::init(Args& args) {
  check_ui_keyword<SingleTabControlUI>(args);
  current_ = -1;
  {
    // The guard covers only the base initialization: the index may move in it without events, and
    // the pane current at the end is announced below.
    Quiet quiet(initializing_);
    BaseTabControl::init(args);
  }
  if (TabPane* p = current_pane()) p->queue_event<TabPaneShown>();
  react_to_state_change();
}

TabPane* SingleTabControl::current_pane() const {
  return current_ < 0 ? nullptr : tab_panes()[static_cast<std::size_t>(current_)].get();
}

void SingleTabControl::set_current_pane(TabPane& pane) {
  int i = index_of(pane);
  if (i < 0) pane_not_found_error();
  set_current_pane_index(i);
}

void SingleTabControl::set_current_pane_index(int i) {
  // This test comes first, so -1 on a control that already has no current pane is accepted
  // silently.
  if (i == current_) return;
  if (i == -1 && pane_count() > 0)
    error("Cannot set SingleTabControl.current-pane-index to -1 when panes are present.");
  internal_set_current_pane_index(i);
}

void SingleTabControl::internal_set_current_pane_index(int i) {
  if (i < -1 || i >= pane_count()) pane_not_found_error();
  if (i == current_) return;
  // The UI hears of the coming pane before current_ changes, even during construction, since the
  // initializing test comes later.
  if (i != -1)
    if (auto* ui = base_tab_control_ui()) ui->note_pane_to_be_shown(i);
  int old = current_;
  current_ = i;
  if (initializing()) return;
  if (old != -1) tab_panes()[static_cast<std::size_t>(old)]->queue_event<TabPaneHidden>();
  queue_event<CurrentPaneChanged>();
  if (i != -1) tab_panes()[static_cast<std::size_t>(i)]->queue_event<TabPaneShown>();
}

bool SingleTabControl::show_next(Wrap wrap) {
  int n = pane_count();
  if (current_ < 0 || (current_ == n - 1 && wrap == Wrap::stop)) return false;
  // With three panes and index 2, cycling gives (2 + 1) % 3 = 0. The test above also keeps an
  // empty control from dividing by zero.
  set_current_pane_index((current_ + 1) % n);
  return true;
}

bool SingleTabControl::show_previous(Wrap wrap) {
  int n = pane_count();
  if (current_ < 0 || (current_ == 0 && wrap == Wrap::stop)) return false;
  // Adding n before subtracting keeps the operand from going negative: index 0 of three gives (0 +
  // 2) % 3 = 2.
  set_current_pane_index((current_ + n - 1) % n);
  return true;
}

bool SingleTabControl::add_pane_at_index(Ref<TabPane> pane, int index, PaneShow show) {
  if (index < 0 || index > pane_count()) return false;
  // Checked here too, so that a refused pane leaves the current index where it was.
  check_pane_is_free(pane.get());
  bool asked = resolve_show(*pane, show);
  // With panes A and B and B current at 1, inserting at 0 makes the index 2, which is where B
  // lands.
  if (index <= current_) ++current_;
  BaseTabControl::add_pane_at_index(std::move(pane), index, asked ? PaneShow::show : PaneShow::leave_hidden);
  if (!asked && pane_count() == 1) internal_set_current_pane_index(0);
  return true;
}

bool SingleTabControl::remove_pane_at_index(int index) {
  if (!valid_index(index)) return false;
  if (index == current_) {
    int last = pane_count() - 1;
    // The neighbour takes over before the pane is detached, while both indexes are still valid.
    // Removing index 1 of three moves to 2, and the decrement after detaching brings that back to
    // 1, the same pane. The internal setter is needed because the public one refuses -1 while the
    // last pane is still held.
    internal_set_current_pane_index(last == 0 ? -1 : index == last ? index - 1 : index + 1);
  }
  detach_pane_at(index);
  if (index < current_) --current_;
  return true;
}

bool SingleTabControl::showing(const TabPane& pane) const { return current_pane() == &pane; }

bool SingleTabControl::show_pane_at_index(int index) {
  if (!valid_index(index)) return false;
  set_current_pane_index(index);
  return true;
}

bool SingleTabControl::show_pane(TabPane& pane) {
  int i = index_of(pane);
  // Unlike set_current_pane, a pane that is not held answers false here instead of raising.
  if (i < 0) return false;
  set_current_pane_index(i);
  return true;
}

Any SingleTabControl::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Select")) {
    become_active();
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    TabPane* pane = get_tab_pane_from_desc(args[0].as_string());
    if (!pane) error("Failed to parse the arguments for '%s'.", action);
    if (!pane->showing()) show_pane(*pane);
    return Any();
  }
  if (action == String("Close")) {
    ORVO_ASSERT(args.empty(), "args.size == 0");
    return Any();
  }
  return BaseTabControl::test_run(action, args);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(SingleTabControl, method("show-next", [](SingleTabControl& c) { return c.show_next(); }),
           method("show-previous", [](SingleTabControl& c) { return c.show_previous(); }));

}  // namespace orvo
