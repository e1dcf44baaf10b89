/*
 * Keeps a list of open panes beside the panes the base control holds, and moves panes in and out
 * of it by index. The calls that take a pane only look up its index first, and removal and the
 * scripted test actions go through the same show and hide paths. The list holds plain pointers, so
 * a pane has to leave it before it is detached. While init runs, opening and closing change the
 * list but queue no events.
 */
#include "gui-toolkit/controls/logical-controls/multi-tab-control.h"
#include "platform/core/ClassRegistry.h"

#include <algorithm>

#include "platform/core/Message.h"

namespace orvo {

MultiTabControl::~MultiTabControl() = default;

void MultiTabControl::init(Args& args) {
  check_ui_keyword<MultiTabControlUI>(args);
  open_.clear();
  {
    Quiet quiet(initializing_);
    BaseTabControl::init(args);
  }
  // Panes opened inside the base init queued nothing; if three were opened there, just the third
  // is announced here.
  if (!open_.empty()) open_.back()->queue_event<TabPaneShown>();
  react_to_state_change();
}

bool MultiTabControl::showing(const TabPane& pane) const {
  return std::find(open_.begin(), open_.end(), &pane) != open_.end();
}

bool MultiTabControl::show_pane_at_index(int index) {
  if (!valid_index(index)) return false;
  // The UI is told before open_ changes, so during the note showing() still gives the old answer.
  if (auto* ui = base_tab_control_ui()) ui->note_pane_to_be_shown(index);
  TabPane* pane = tab_panes()[static_cast<std::size_t>(index)].get();
  if (!showing(*pane)) {
    open_.push_back(pane);
    if (!initializing()) pane->queue_event<TabPaneShown>();
  }
  return true;
}

bool MultiTabControl::show_pane(TabPane& pane) {
  int i = index_of(pane);
  return i >= 0 && show_pane_at_index(i);
}

bool MultiTabControl::hide_pane_at_index(int index) {
  if (!valid_index(index)) return false;
  TabPane* pane = tab_panes()[static_cast<std::size_t>(index)].get();
  if (!showing(*pane)) return true;
  if (auto* ui = multi_tab_control_ui()) ui->note_pane_to_hide(index);
  // Looked up again: the UI may have changed the open panes while it heard the note.
  auto at = std::find(open_.begin(), open_.end(), pane);
  if (at == open_.end()) return true;
  open_.erase(at);
  if (!initializing()) pane->queue_event<TabPaneHidden>();
  return true;
}

bool MultiTabControl::hide_pane(TabPane& pane) {
  int i = index_of(pane);
  return i >= 0 && hide_pane_at_index(i);
}

bool MultiTabControl::remove_pane_at_index(int index) {
  if (!valid_index(index)) return false;
  // Hiding comes first because it needs the index and the pane still held; after the detach, a
  // pointer left in open_ could dangle.
  hide_pane_at_index(index);
  detach_pane_at(index);
  return true;
}

Any MultiTabControl::test_run(const String& action, const std::vector<Any>& args) {
  bool show = action == String("Show");
  if (show || action == String("Hide")) {
    become_active();
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    TabPane* pane = get_tab_pane_from_desc(args[0].as_string());
    if (!pane) error("Failed to parse the arguments for '%s'.", action);
    if (show && !pane->showing()) show_pane(*pane);
    else if (!show && pane->showing()) hide_pane(*pane);
    return Any();
  }
  return BaseTabControl::test_run(action, args);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MultiTabControl);

}  // namespace orvo
