/*
 * Ties a grid's UI object to its grid and to keyboard traversal. It refuses two options, tracks
 * which cell holds the grid focus and passes container events upwards.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-ui.h"

#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/core/Message.h"

namespace orvo {

const OptionKey& RecordGridUI::mnemonic_option = declare_option<RecordGridUI>(
    "mnemonic", OptionScope::local, Type::char_type(), char16_t(0), nullptr, &RecordGridUI::refuse_mnemonic);
const OptionKey& RecordGridUI::tab_index_option = declare_option<RecordGridUI>(
    "tab-index", OptionScope::local, Type::any_type(), Any(), nullptr, &RecordGridUI::refuse_tab_index);

void RecordGridUI::refuse_mnemonic(const Any&) { error("RecordGridUI may not have a mnemonic."); }
void RecordGridUI::refuse_tab_index(const Any&) { error("Cannot set tab-index on a RecordGridUI."); }

void RecordGridUI::init(Args& args) {
  ControlUIOf<Frame>::init(args);
  set_option(opt::active_traversal_container, Any(this));
}

RecordGrid* RecordGridUI::grid() const { return dynamic_cast<RecordGrid*>(control()); }

void RecordGridUI::set_control(MultiUIControlFrame* c) {
  control_set_ = true;
  ControlUI::set_control(c);
  if (RecordGrid* g = grid())
    for (auto& col : g->base_columns()) col->update_option_parent();
}

void RecordGridUI::set_grid_focus(RecordGridCell* cell) {
  if (cell == grid_focus_.get()) return;
  // A refusal returns before anything changes, so the old cell keeps the focus.
  if (cell && !cell->column_option_bool(RecordGridOptions::cells_take_focus_option)) return;
  // The local reference keeps the old cell alive while it hears of its loss, and grid_focus_
  // already names the new cell by then.
  Ref<RecordGridCell> old = std::move(grid_focus_);
  grid_focus_ = Ref<RecordGridCell>(cell);
  if (old) old->note_grid_focus_out();
  if (cell && cell->record_index() != -1) cell->note_grid_focus_in();
  else grid_focus_ = nullptr;
}

void RecordGridUI::fire_event_at_container(Event& e) {
  // The search starts at the parent because init set this option on the UI itself, and a lookup
  // from here would find the UI again.
  Graphic* above = parent();
  if (!above) return;
  auto* c = dynamic_cast<ActiveTraversalContainer*>(above->get_option(opt::active_traversal_container).object());
  if (c && c != this) c->handle_container_event(e);
}

}  // namespace orvo
