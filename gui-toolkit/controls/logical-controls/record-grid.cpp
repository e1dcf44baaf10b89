/*
 * Keeps a grid's selection, columns and options in step with its records, and leaves the display
 * to the UI object. The select operations check that their kind is enabled and that the indexes
 * are in range, change selection_, and report through note_selection_changed. Record events arrive
 * in note_record_set_event, which adjusts the stored indexes before the UI hears of the event. The
 * handlers that enable or disable selection and automatic columns wait until init has set
 * initialized_. The last part maps named test actions onto the same operations.
 */
#include "gui-toolkit/controls/logical-controls/record-grid.h"

#include "gui-toolkit/controls/logical-controls/record-grid-commands.h"

#include <algorithm>
#include <climits>

#include "gui-toolkit/controls/logical-controls/shared.h"
#include "package-frame/Names.h"
#include "platform/gui-base/Background.h"
#include "platform/gui-base/menus/Menu.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

namespace {
const Type bool_t = Type::bool_type();
const Type any_t = Type::any_type();
const char* const not_enabled_message = "Selection operation not currently enabled on this context.";
}  // namespace

const OptionKey& RecordGrid::automatic_columns_option = declare_option<RecordGrid>(
    "automatic-columns?", OptionScope::local, bool_t, true, &RecordGrid::on_automatic_columns_changed);
const OptionKey& RecordGrid::record_selection_enabled_option = declare_option<RecordGrid>(
    "record-selection-enabled?", OptionScope::local, bool_t, true, &RecordGrid::on_record_selection_enabled_changed);
// Column and region selection start disabled while record selection starts enabled, so
// select_column_range and select_region raise on a new grid until their option is turned on.
const OptionKey& RecordGrid::column_selection_enabled_option = declare_option<RecordGrid>(
    "column-selection-enabled?", OptionScope::local, bool_t, false, &RecordGrid::on_column_selection_enabled_changed);
const OptionKey& RecordGrid::region_selection_enabled_option = declare_option<RecordGrid>(
    "region-selection-enabled?", OptionScope::local, bool_t, false, &RecordGrid::on_region_selection_enabled_changed);
const OptionKey& RecordGrid::multiple_selection_enabled_option =
    declare_option<RecordGrid>("multiple-selection-enabled?", OptionScope::local, bool_t, true,
                               &RecordGrid::on_multiple_selection_enabled_changed);
// There is no change handler: turning this on selects nothing by itself.
// maybe_select_current_record reads it at the end of init, at record set events and when traversal
// enters the grid.
const OptionKey& RecordGrid::select_current_record_option =
    declare_option<RecordGrid>("select-current-record?", OptionScope::local, bool_t, false);
const OptionKey& RecordGrid::display_column_headers_option = declare_option<RecordGrid>(
    "display-column-headers?", OptionScope::local, bool_t, true, &RecordGrid::on_display_option_changed);
const OptionKey& RecordGrid::display_record_selectors_option = declare_option<RecordGrid>(
    "display-record-selectors?", OptionScope::local, bool_t, true, &RecordGrid::on_display_option_changed);
const OptionKey& RecordGrid::display_filler_column_option = declare_option<RecordGrid>(
    "display-filler-column?", OptionScope::local, bool_t, false, &RecordGrid::on_display_option_changed);
// No default is stored; unset reads as false.
const OptionKey& RecordGrid::display_navigation_panel_option = declare_option<RecordGrid>(
    "display-navigation-panel?", OptionScope::local, bool_t, false, &RecordGrid::on_display_option_changed);
// Two hooks with different jobs: check_background raises on a value that cannot be used, and
// on_display_option_changed reacts to a change.
const OptionKey& RecordGrid::background_option =
    declare_option<RecordGrid>("background", OptionScope::local, any_t, Any(), &RecordGrid::on_display_option_changed,
                               &RecordGrid::check_background);
const OptionKey& RecordGrid::row_background_spec_option =
    declare_option<RecordGrid>("row-background-spec", OptionScope::local, any_t, Any(),
                               &RecordGrid::on_display_option_changed, &RecordGrid::check_row_background_spec);
const OptionKey& RecordGrid::alternate_row_background_option =
    declare_option<RecordGrid>("alternate-row-background", OptionScope::nonlocal, Type::any_type(), Any());
const OptionKey& RecordGrid::grid_line_color_option =
    declare_option<RecordGrid>("grid-line-color", OptionScope::nonlocal, Type::any_type(), Any());
const OptionKey& RecordGrid::horizontal_grid_line_width_option =
    declare_option<RecordGrid>("horizontal-grid-line-width", OptionScope::nonlocal, Type::any_type(), 1);
const OptionKey& RecordGrid::vertical_grid_line_width_option =
    declare_option<RecordGrid>("vertical-grid-line-width", OptionScope::nonlocal, Type::any_type(), 1);

ORVO_NAME(RecordGrid::automatic_columns_option, "[local-option RecordGrid.automatic-columns?]");
ORVO_NAME(RecordGrid::record_selection_enabled_option, "[local-option RecordGrid.record-selection-enabled?]");
ORVO_NAME(RecordGrid::column_selection_enabled_option, "[local-option RecordGrid.column-selection-enabled?]");
ORVO_NAME(RecordGrid::region_selection_enabled_option, "[local-option RecordGrid.region-selection-enabled?]");
ORVO_NAME(RecordGrid::multiple_selection_enabled_option, "[local-option RecordGrid.multiple-selection-enabled?]");
ORVO_NAME(RecordGrid::select_current_record_option, "[local-option RecordGrid.select-current-record?]");
ORVO_NAME(RecordGrid::display_column_headers_option, "[local-option RecordGrid.display-column-headers?]");
ORVO_NAME(RecordGrid::display_record_selectors_option, "[local-option RecordGrid.display-record-selectors?]");
ORVO_NAME(RecordGrid::display_filler_column_option, "[local-option RecordGrid.display-filler-column?]");
ORVO_NAME(RecordGrid::display_navigation_panel_option, "[local-option RecordGrid.display-navigation-panel?]");
ORVO_NAME(RecordGrid::background_option, "[local-option RecordGrid.background]");
ORVO_NAME(RecordGrid::row_background_spec_option, "[local-option RecordGrid.row-background-spec]");

RecordGrid::RecordGrid() = default;

// The selection, the columns and the header options are separate objects that others may still
// hold, so each is cut loose from the grid here. The null tests cover a grid whose init never ran
// or did not get that far.
RecordGrid::~RecordGrid() {
  if (selection_) selection_->detach();
  detach_all_columns();
  if (header_options_) header_options_->set_grid(nullptr);
}

void RecordGrid::init(Args& args) {
  // The selection and the header options are in place before RecordSetDisplay::init runs, so that
  // whatever it sets off finds them.
  selection_ = make<DefaultRecordGridSelection>(*this);
  Any header = args.take_or("header-options", Any());
  header_options_ = header.is_null() ? make<RecordGridRowOptions>() : header.as_ref<RecordGridRowOptions>();
  header_options_->set_grid(this);
  std::vector<Ref<BaseRecordGridColumn>> initial;
  auto& pos = args.positional();
  // Columns may stand anywhere among the positional arguments. They are moved to initial in their
  // order, and what is left stays in args for the base init. erase returns the next position, so
  // the iterator advances only in the other branch.
  for (auto it = pos.begin(); it != pos.end();) {
    if (auto c = it->as<BaseRecordGridColumn>()) {
      initial.push_back(Ref<BaseRecordGridColumn>(c));
      it = pos.erase(it);
    } else {
      ++it;
    }
  }
  set_option(opt::test_parent, true);
  RecordSetDisplay::init(args);
  set_option(opt::selection_context, Any(static_cast<Object*>(this)));
  // Until this point the selection option handlers and note_record_set_event return early, so
  // nothing set off by the base init can work on columns still waiting in initial. The columns go
  // in only after this.
  initialized_ = true;
  set_base_columns_impl(std::move(initial), true, true, true);
  // No selection event goes out for the first selection, as the grid is still being made.
  maybe_select_current_record(Notify::no);
}

// ---- the record side -------------------------------------------------------------------------------------

void RecordGrid::set_record_source(Ref<RecordSet> s) {
  if (s.get() == record_source()) return;
  // The stored indexes stand for records of the old source, so they are dropped while that source
  // is still attached. The new columns and commands are then worked out from the new source.
  select_nothing();
  RecordSetDisplay::set_record_source(std::move(s));
  refresh_automatic_columns();
  react_to_state_change();
  request_update_commands();
}

void RecordGrid::set_filter(Ref<RecordFilter> f) {
  if (auto* u = ui()) u->note_filter_changing();
  RecordSetDisplay::set_filter(std::move(f));
}

void RecordGrid::set_key_spec(const Any& spec) {
  // The old spec is read before the base replaces it and is compared with what key_spec() gives
  // afterwards. An equal spec leaves the stored keys alone; a different one makes them useless for
  // finding records, so they are all read again.
  Any old = key_spec();
  RecordSetDisplay::set_key_spec(spec);
  if (selection_ && !old.equals(key_spec())) selection_->reset_key();
}

// The base handles the event first, then the selection is adjusted, and the UI hears last, so that
// it meets a selection that already fits the event. All changes to the selection are gathered in
// changed and reported at most once.
void RecordGrid::note_record_set_event(RecordSetEvent& e) {
  RecordSetDisplay::note_record_set_event(e);
  if (!initialized_) return;
  auto& sel = *selection_;
  bool changed = false;
  // Regions hold only row and column numbers and no record keys, so they cannot be matched to
  // their records again. Every record set event drops them.
  if (sel.region_count() > 0) {
    sel.clear_regions();
    changed = true;
  }
  if (sel.record_count() > 0) {
    int i = e.index();
    // Only an event that carries an index and is one of these three kinds can be handled by
    // adjusting single entries. Everything else goes to the key or the fallback branch below.
    bool indexed = e.indexed() && (dynamic_cast<RecordAdded*>(&e) || dynamic_cast<RecordRemoved*>(&e) ||
                                   dynamic_cast<RecordModified*>(&e));
    if (indexed && dynamic_cast<RecordModified*>(&e)) {
      if (sel.contains_record(i)) sel.insert_record(i);  // the key it stores is read again
    } else if (indexed && dynamic_cast<RecordAdded*>(&e)) {
      // The new record takes position i, and the record that was there moves down with those after
      // it. With 1, 2 and 5 selected, an insertion at 2 leaves 1, 3 and 6, which are the same
      // records as before.
      changed |= sel.increment_records_above(i, 1);
    } else if (indexed) {
      // The removed index goes first, so that the shift cannot move the record below onto it.
      if (sel.contains_record(i)) {
        sel.remove_record(i);
        changed = true;
      }
      // With 1, 2 and 5 selected, removing record 2 first drops index 2, then moves 5 to 4,
      // leaving 1 and 4.
      changed |= sel.increment_records_above(i + 1, -1);
    } else if (has_key()) {
      changed |= sel.rebuild_records_on_key();
    } else if (!(get_bool(select_current_record_option) && sel.record_count() == 1 &&
                 sel.contains_record(current_index()))) {
      sel.clear_records();
      changed = true;
    }
  }
  // Notify::no, because the result is merged into changed and reported by the next line.
  changed |= maybe_select_current_record(Notify::no);
  if (changed) note_selection_changed();
  request_update_commands();
  if (dynamic_cast<RecordFieldsChanged*>(&e)) refresh_automatic_columns();
  if (auto* u = ui()) u->note_record_set_event(e);
}

void RecordGrid::note_current_record_changed(bool follow, bool queue_event) {
  auto* u = ui();
  // While the UI is in the middle of a selection gesture, following the current record could move
  // the view under the user, so the alarm is not started then.
  if (follow && !(u && u->selecting())) follow_current_alarm_.start(0);
  if (u) u->note_current_record_changed();
  RecordSetDisplay::note_current_record_changed(follow, queue_event);
}

// Answers whether it selected something. With Notify::no the caller must send the selection event
// itself; with Notify::yes select_record takes care of it.
bool RecordGrid::maybe_select_current_record(Notify notify) {
  if (!get_bool(select_current_record_option) || !record_selection_enabled()) return false;
  // A focused cell or a gesture in progress takes precedence over the automatic selection.
  if (auto* u = ui(); u && (u->grid_focus() || u->selecting())) return false;
  int i = current_index();
  // A negative index means that there is no current record. If the current one is already
  // selected, possibly among others, the selection stays as it is.
  if (i < 0 || selection_->contains_record(i)) return false;
  if (notify == Notify::yes) {
    select_record(i);
  } else {
    selection_->clear_records();
    selection_->insert_record(i);
  }
  return true;
}

// ---- the selection ---------------------------------------------------------------------------------------

void RecordGrid::require_enabled(bool on) const {
  if (!on) error(not_enabled_message);
}

// Takes the two ends in either order, both inclusive. Without multiple selection only a single
// record is accepted, and an additive request replaces the selection instead of adding to it. A
// request that would change nothing returns without an event.
void RecordGrid::select_record_range(int a, int b, Additive additive) {
  require_enabled(record_selection_enabled());
  int lo = std::min(a, b), hi = std::max(a, b);
  bool multiple = multiple_selection_enabled();
  if (lo < 0 || static_cast<std::size_t>(hi) >= records().size() || (lo != hi && !multiple))
    error("Attempted to select out of bound indices in RecordGrid.select-record-range.");
  bool add = additive == Additive::yes && multiple;
  auto& sel = *selection_;
  // Counted in 64 bits, since the inclusive count is one more than the difference.
  std::int64_t span = std::int64_t(hi) - lo + 1;
  // When replacing, the shortcut is tried only if as many records are selected as the range holds
  // and no column or region is selected. Finding the whole range in the selection then means that
  // the two are identical.
  if (add || (sel.record_count() == span && sel.column_count() == 0 && sel.region_count() == 0)) {
    // This is a view of the selection's own storage, so it must not be read once clear_all or
    // insert_record_range has run.
    auto held = sel.records();
    // Every index of lo..hi already selected: the selected indexes from lo on are lo, lo+1, ... hi.
    auto from = std::lower_bound(held.begin(), held.end(), lo);
    // Because the indexes ascend without repeats, it is enough to look at one element. For 3 to 5
    // the span is 3: with 1, 3, 4, 5, 9 held, the third index from 3 on is 5, so all are selected;
    // with 3, 5, 6 it is 6, so 4 is missing.
    if (held.end() - from >= span && *(from + (span - 1)) == hi) return;
  }
  if (!add) sel.clear_all();
  sel.insert_record_range(lo, hi);
  note_selection_changed();
}

void RecordGrid::deselect_record(int index) {
  if (!selection_->contains_record(index)) return;
  selection_->remove_record(index);
  note_selection_changed();
}

namespace {
// The column indexes a column or group spans; -1 each when it spans none.
std::pair<int, int> column_span(BaseRecordGridColumn& c, const std::vector<Ref<RecordGridColumn>>& columns) {
  if (auto* g = dynamic_cast<RecordGridColumnGroup*>(&c)) return {g->first_column_index(), g->last_column_index()};
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].get() == &c) return {static_cast<int>(i), static_cast<int>(i)};
  return {-1, -1};
}
}  // namespace

// Selects every concrete column from the leftmost to the rightmost one covered by the two
// arguments, either of which may be a group. Columns of another grid, or groups that span no
// column, are ignored without an error.
void RecordGrid::select_column_range(BaseRecordGridColumn& c1, BaseRecordGridColumn& c2, Additive additive) {
  if (c1.grid() != this || c2.grid() != this) return;
  require_enabled(column_selection_enabled());
  auto [f1, l1] = column_span(c1, columns_);
  auto [f2, l2] = column_span(c2, columns_);
  if (f1 < 0 || l1 < 0 || f2 < 0 || l2 < 0) return;
  // For a group over columns 2 to 4 and the single column 1, this gives 1 to 4. A group of several
  // columns therefore counts as a range and raises when multiple selection is off.
  int lo = std::min(f1, f2), hi = std::max(l1, l2);
  bool multiple = multiple_selection_enabled();
  if (lo < 0 || static_cast<std::size_t>(hi) >= columns_.size() || (lo != hi && !multiple))
    error("Attempted to select out of bound indices in RecordGrid.select-column-range.");
  bool add = additive == Additive::yes && multiple;
  auto& sel = *selection_;
  // As for records, a replacing request is compared only if the counts agree and nothing else is
  // selected. Columns are kept in the order of their selection, so each one is looked up instead
  // of testing a run.
  if (add || (sel.column_count() == hi - lo + 1 && sel.record_count() == 0 && sel.region_count() == 0)) {
    bool all = true;
    for (int i = lo; i <= hi && all; ++i) all = sel.contains_column(*columns_[static_cast<std::size_t>(i)]);
    if (all) return;
  }
  if (!add) sel.clear_all();
  for (int i = lo; i <= hi; ++i) sel.insert_column(*columns_[static_cast<std::size_t>(i)]);
  note_selection_changed();
}

void RecordGrid::select_column(BaseRecordGridColumn& column, Additive additive) {
  // A foreign column raises here, whereas select_column_range would return silently.
  if (column.grid() != this) error("Attempted to select non-member column in RecordGrid.select-column.");
  select_column_range(column, column, additive);
}

void RecordGrid::deselect_column(BaseRecordGridColumn& column) {
  if (auto* c = dynamic_cast<RecordGridColumn*>(&column)) {
    if (!selection_->contains_column(*c)) return;
    selection_->remove_column(*c);
    note_selection_changed();
    return;
  }
  auto* g = dynamic_cast<RecordGridColumnGroup*>(&column);
  if (!g || g->child_columns().empty() || g->first_column_index() < 0) return;
  for (int i = g->last_column_index(); i >= g->first_column_index(); --i)
    if (static_cast<std::size_t>(i) < columns_.size()) selection_->remove_column(*columns_[static_cast<std::size_t>(i)]);
  note_selection_changed();  // also when none of them was selected
}

// Compared in 64 bits: a region's end cannot wrap past the record or column count.
void RecordGrid::ensure_region_fits(const RecordGridRegion& r) const {
  if (r.first_row < 0 || r.first_column < 0 || r.row_count < 1 || r.column_count < 1 ||
      r.row_end() > static_cast<std::int64_t>(records().size()) ||
      r.column_end() > static_cast<std::int64_t>(columns_.size()))
    error("Attempted to select out of bounds region in RecordGrid.");
}

void RecordGrid::select_region(Ref<RecordGridRegion> region, Additive additive) {
  require_enabled(region_selection_enabled());
  if (!region) throw_cast_error(Any(), Type::of_class<RecordGridRegion>());
  ensure_region_fits(*region);
  auto& sel = *selection_;
  // An additive request is dropped when one stored region already covers it. Only single regions
  // are tested, so a region covered by two stored ones together is still inserted. With multiple
  // selection off, the request replaces the selection.
  if (additive == Additive::yes && multiple_selection_enabled()) {
    for (auto& r : sel.regions())
      if (r->contains_region(*region)) return;
    sel.insert_region(std::move(region));
  } else {
    // equal ignores the anchors, so selecting the same rectangle from another corner keeps the
    // stored region with its old anchors and sends no event.
    if (sel.region_count() == 1 && sel.regions()[0]->equal(*region) && sel.record_count() == 0 &&
        sel.column_count() == 0)
      return;
    sel.clear_all();
    sel.insert_region(std::move(region));
  }
  note_selection_changed();
}

void RecordGrid::deselect_region(const RecordGridRegion& region) {
  for (auto& r : selection_->regions())
    if (r->equal(region)) {
      // Removing changes the list that this loop walks, so the method must return without taking
      // another step.
      selection_->remove_region(region);
      note_selection_changed();
      return;
    }
}

void RecordGrid::modify_last_selected_region(Ref<RecordGridRegion> region) {
  if (!region) throw_cast_error(Any(), Type::of_class<RecordGridRegion>());
  // The replacement has to meet the same limits as a newly selected region, because it is stored
  // without any other check of its extent.
  ensure_region_fits(*region);
  selection_->replace_last_region(std::move(region));
  note_selection_changed();
}

// Selects everything in each enabled kind, leaving the disabled kinds untouched. It needs multiple
// selection and at least one enabled kind.
void RecordGrid::select_all() {
  bool records_on = record_selection_enabled(), columns_on = column_selection_enabled(),
       regions_on = region_selection_enabled();
  require_enabled(multiple_selection_enabled() && (records_on || columns_on || regions_on));
  auto& sel = *selection_;
  // Read before the insertions, since afterwards the answer would no longer tell whether they
  // changed anything.
  bool was_full = sel.full_selection();
  int rows = static_cast<int>(records().size());
  int cols = static_cast<int>(columns_.size());
  // An empty grid is skipped, as the range would otherwise run from 0 to -1.
  if (records_on && rows > 0) sel.insert_record_range(0, rows - 1);
  if (columns_on)
    for (auto& c : columns_) sel.insert_column(*c);
  if (regions_on) {
    // One region over the whole grid replaces the stored ones, which it would cover anyway. A
    // region needs at least one row and one column, so none is made for an empty grid.
    sel.clear_regions();
    if (rows > 0 && cols > 0) sel.insert_region(make<RecordGridRegion>(0, 0, rows, cols));
  }
  if (!was_full) note_selection_changed();
}

void RecordGrid::select_nothing() {
  if (!selection_ || selection_->empty()) return;
  selection_->clear_all();
  note_selection_changed();
}

void RecordGrid::delete_selection() {
  // This is tested before the count, so a grid that is not editable raises even when nothing is
  // selected.
  if (!column_option_bool(editable_option)) error("Attempted to delete selection in non-editable RecordGrid.");
  auto& sel = *selection_;
  if (sel.record_count() == 0) return;
  // The records themselves are collected before anything changes: clearing the selection loses the
  // indexes, and each deletion can shift those that remain. The references keep the records alive
  // until the end. Indexes past the last shown record are skipped.
  std::vector<Ref<Record>> doomed;
  doomed.reserve(static_cast<std::size_t>(sel.record_count()));
  for (int i : sel.records())
    if (static_cast<std::size_t>(i) < records().size()) doomed.push_back(Ref<Record>(&records().get(i)));
  set_current_index(-1);
  sel.clear_all();
  // The selection is gone whatever the deletion does: its event goes out also when a deletion fails.
  note_selection_changed();
  RecordSet* source = record_source();
  // The references keep the source and the view alive through the deletion, so that restore can
  // put back the flags on the same two objects even if the grid has moved on to others.
  Ref<RecordSet> keep_source(source);
  Ref<DisplayedRecords> keep_view(&records());
  // The earlier batch settings are remembered instead of assuming false, so that a caller who
  // already had batching on gets it back unchanged.
  bool source_batch = source && source->batch_events();
  bool view_batch = records().batch_events();
  if (source) source->set_batch_events(true);
  records().set_batch_events(true);
  auto restore = [&] {
    if (source) source->set_batch_events(source_batch);
    keep_view->set_batch_events(view_batch);
  };
  try {
    if (source) source->delete_records(doomed);
    else
      for (auto& r : doomed) r->delete_();
  } catch (...) {
    // The flags go back on failure too; otherwise both sets would stay in batch mode after the
    // exception has passed on.
    restore();
    throw;
  }
  restore();
}

// The base class is asked first, so a command that it supplies under one of these names wins over
// the grid's own. Names that match nothing here go to SelectionContext.
Ref<Command> RecordGrid::create_command(const String& name) {
  if (auto c = RecordSetDisplay::create_command(name)) return c;
  if (name == String("copy")) return make<RecordGridCopy>(*this);
  if (name == String("paste")) return make<RecordGridPaste>(*this);
  if (name == String("delete")) return make<RecordGridDelete>(*this);
  if (name == String("select-all")) return make<RecordGridSelectAll>(*this);
  if (name == String("grid-move-next")) return make<RecordGridMoveNextCommand>(*this);
  if (name == String("grid-move-prev")) return make<RecordGridMovePreviousCommand>(*this);
  if (name == String("grid-move-to")) return make<RecordGridMoveToCommand>(*this);
  return SelectionContext::create_command(name);
}

void RecordGrid::on_selection_changed(SelectionChanged&) {
  // A selection and a focused cell exclude each other, so a selection that is not empty takes the
  // focus away. An emptied selection leaves the focus where it is.
  if (auto* u = ui(); u && !selection_->empty()) u->set_grid_focus(nullptr);
  react_to_state_change();
  request_update_commands();
}

// After a rebuild of the columns, no region may reach past them: those that do are clipped, or dropped
// when they start past the last column.
void RecordGrid::note_columns_rebuilt() {
  if (selection_ && selection_->fit_regions_to_columns(static_cast<int>(columns_.size()))) note_selection_changed();
}

// ---- options ---------------------------------------------------------------------------------------------

void RecordGrid::on_automatic_columns_changed(const Any& v) {
  if (!initialized_) return;
  if (v.as_bool()) refresh_automatic_columns();
  else remove_automatic_columns();
}

void RecordGrid::on_record_selection_enabled_changed(const Any& v) {
  if (!initialized_) return;
  // Turning a kind off clears the other kinds too, but only if something of the kind being turned
  // off is selected. Otherwise the selection stays.
  if (!v.as_bool() && selection_->record_count() > 0) select_nothing();
  request_update_commands();
}

void RecordGrid::on_column_selection_enabled_changed(const Any& v) {
  if (!initialized_) return;
  if (!v.as_bool() && selection_->column_count() > 0) select_nothing();
  request_update_commands();
}

void RecordGrid::on_region_selection_enabled_changed(const Any& v) {
  if (!initialized_) return;
  if (!v.as_bool() && selection_->region_count() > 0) select_nothing();
  request_update_commands();
}

void RecordGrid::on_multiple_selection_enabled_changed(const Any& v) {
  if (!initialized_) return;
  auto& sel = *selection_;
  // The three kinds are counted together: one record and one column make 2 and are cleared. A
  // single region counts as 1 however many cells it has, so it stays.
  if (!v.as_bool() && sel.record_count() + sel.column_count() + sel.region_count() > 1) select_nothing();
  request_update_commands();
}

void RecordGrid::on_display_option_changed(const Any&) { react_to_state_change(); }

// Anything the Background conversion takes (it raises on the rest), or null.
void RecordGrid::check_background(const Any& v) {
  if (!v.is_null()) Background::from_any(v);
}

Ref<Background> RecordGrid::background() const {
  Any v = get_option(background_option);
  // check_background only tests a value and discards the converted result, so the conversion is
  // made again at each call.
  return v.is_null() ? nullptr : Background::from_any(v);
}

// A procedure (RecordGrid, Record, int) -> #Background, or null.
void RecordGrid::check_row_background_spec(const Any& v) {
  if (v.is_null()) return;
  auto p = v.get_if<Ref<Procedure>>();
  // Only the number of parameters is tested, not their types.
  if (!p || (*p)->params().size() != 3) invalid_option_value("row-background-spec", v);
}

void RecordGrid::on_local_option_changed(const OptionKey& key) {
  RecordSetDisplay::on_local_option_changed(key);
  if (is_special_option(key)) column_option_changed(key, false);
}

// The grid's column options reach every top-level column that does not set them itself.
void RecordGrid::column_option_changed(const OptionKey& key, bool flag) {
  // The walk goes over a copy that holds references, so a column that reacts by changing the
  // grid's columns cannot upset the loop.
  for (auto& c : std::vector<Ref<BaseRecordGridColumn>>(base_columns_))
    if (!c->option_set_locally(key)) c->column_option_changed(key, flag);
}

void RecordGrid::set_header_options(Ref<RecordGridRowOptions> o) {
  // Null and the object already in use are ignored, so the grid has header options at all times
  // after init. The old object is unlinked before the new one is linked.
  if (!o || o == header_options_) return;
  header_options_->set_grid(nullptr);
  header_options_ = std::move(o);
  header_options_->set_grid(this);
  react_to_state_change();
}

void RecordGrid::note_column_changed(BaseRecordGridColumn& column, const String& option_name) {
  if (auto* u = ui()) u->note_column_changed(column, option_name);
}

void RecordGrid::note_row_options_changed(RecordGridRowOptions& options, const String& option_name) {
  if (auto* u = ui()) u->note_row_options_changed(options, option_name);
}

// ---- UI and test hooks -----------------------------------------------------------------------------------

Ref<Graphic> RecordGrid::create_default_ui_object() {
  return create_default_ui_object_for<RecordGrid, PlaceholderRecordGridUI>();
}

String RecordGrid::style_element() const { return style_element_or(*this, "RecordGrid"); }
String RecordGrid::test_type_name() const { return test_type_names::data_table; }

Any RecordGrid::get_test_property(const String& name) const {
  // Counts the displayed records, which are the ones that the test actions below index, and not
  // those of the source.
  if (name == String("rows")) return static_cast<int>(records().size());
  if (name == String("columns")) return static_cast<int>(columns_.size());
  return RecordSetDisplay::get_test_property(name);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RecordGrid);

}  // namespace orvo

// ---- the test driver -------------------------------------------------------------------------------------

namespace orvo {

namespace {
// "#n" with n decimal digits that fit an int; -1 otherwise.
int parse_test_index(const Any& arg) {
  if (arg.holds<std::int32_t>()) return arg.as_int() < 0 ? -1 : arg.as_int();
  auto text = arg.get_if<String>();
  if (!text) return -1;
  std::string s = text->to_utf8();
  // At most ten digits pass, which cannot overflow the 64-bit sum. "#12" gives 12 and
  // "#2147483647" is the highest text accepted, while "#2147483648" gets as far as the last line
  // and gives -1.
  if (s.size() < 2 || s.size() > 11 || s[0] != '#') return -1;
  std::int64_t n = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    n = n * 10 + (s[i] - '0');
  }
  return n > INT_MAX ? -1 : static_cast<int>(n);
}

int parse_test_bool(const String& action, const Any& arg) {
  if (arg.holds<bool>()) return arg.as_bool();
  if (auto t = arg.get_if<String>()) {
    if (*t == String("true")) return 1;
    if (*t == String("false")) return 0;
  }
  error("Could not parse argument to %s as a bool.", action);
}

void expect_count(const String& action, const std::vector<Any>& args, std::size_t n) {
  if (args.size() != n) error("Incorrect argument count for %s.", action);
}
}  // namespace

bool RecordGrid::become_active(bool forward) { return ActiveTraversor::become_active(forward); }

bool RecordGrid::become_active_from_traversal(bool forward) {
  if (!enabled() || !get_bool(opt::takes_focus)) return false;
  // Done before the grid becomes active, so the current record is already selected when activation
  // starts. This one reports the change, as no caller merges it.
  maybe_select_current_record(Notify::yes);
  return become_active(forward);
}

void RecordGrid::on_context_menu_event(ContextMenuEvent& e) {
  if (e.consumed() || !enabled()) return;
  RecordGridUI* u = ui();
  if (!u) return;
  // The copies are converted to the UI's coordinates for the lookup. The event keeps the grid's
  // own coordinates, which popup needs because the menu is shown relative to the grid.
  Distance x = e.x, y = e.y;
  if (!transform_coordinates(x, y, *u)) return;
  BaseMenuPane* pane = u->context_menu_at(x, y);
  // The event is consumed only if there is a menu to show, so without one it stays available to
  // others.
  if (!pane) return;
  e.consume();
  pane->popup(*this, e.x, e.y);
}

RecordGridObjects RecordGrid::grid_objects_at(Distance x, Distance y) {
  RecordGridUI* u = ui();
  if (!u || !transform_coordinates(x, y, *u)) return {};
  return u->grid_objects_at(x, y);
}

// Range messages: the index as parsed, and the highest index allowed (-1 when there is none).
int RecordGrid::test_record_arg(const String& action, const Any& arg) const {
  int i = parse_test_index(arg);
  if (i < 0) error("Could not parse argument to %s as a record.", action);
  int n = static_cast<int>(records().size());
  // In an empty grid n is 0, so every index raises and the message gives the range as [0, -1].
  if (i >= n) error("Record passed to %1!s! (%2!s!) is not within allowable range [0, %3!s!].", action, i, n - 1);
  return i;
}

int RecordGrid::test_column_arg(const String& action, const Any& arg) const {
  int i = parse_test_index(arg);
  if (i < 0) error("Could not parse argument to %s as a column.", action);
  int n = static_cast<int>(columns_.size());
  if (i >= n) error("Column passed to %1!s! (%2!s!) is not within allowable range [0, %3!s!].", action, i, n - 1);
  return i;
}

std::vector<std::vector<Any>> RecordGrid::get_test_tabular_data() const {
  RecordGridUI* u = ui();
  const auto& shown = records();
  // The table has its full size from the start. A cell that the UI does not supply, or whose data
  // is not valid, stays null, and without a UI all of them do.
  std::vector<std::vector<Any>> rows(shown.size(), std::vector<Any>(columns_.size()));
  if (!u) return rows;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < columns_.size(); ++c)
      if (RecordGridCell* cell = u->get_cell_at(shown.get(static_cast<int>(r)), *columns_[c])) {
        auto shown_text = cell->get_formatted_data();
        if (shown_text.valid) rows[r][c] = shown_text.text;
      }
  return rows;
}

Any RecordGrid::test_arg_from_int(int index) const {
  if (index < 0) error("Invalid index for a test argument: %s.", index);
  // The form that parse_test_index reads back: 7 becomes "#7".
  return Any(String("#" + std::to_string(index)));
}

// Gives a plain number of pixels, which ColumnResize accepts as a width and turns into a Distance
// again.
Any RecordGrid::test_arg_from_distance(Distance d) const { return Any(d.metres / metres_per_pixel); }

Any RecordGrid::test_run(const String& action, const std::vector<Any>& args) {
  // An action may release the last outside reference to the grid, so this one keeps it alive until
  // the call returns.
  Ref<RecordGrid> keep(this);
  auto is = [&](const char* name) { return action == String(name); };
  auto reveal = [&](int row, int column) {
    if (auto* u = ui()) u->reveal_index(row, column);
  };
  auto column_at = [&](int i) -> RecordGridColumn& { return *columns_[static_cast<std::size_t>(i)]; };
  auto cell_region = [&](std::size_t from) {
    int r1 = test_record_arg(action, args[from]), c1 = test_column_arg(action, args[from + 1]);
    int r2 = test_record_arg(action, args[from + 2]), c2 = test_column_arg(action, args[from + 3]);
    // The second corner goes back along with the region, because the region no longer tells which
    // corner ended the gesture, and that is the one to reveal.
    return std::pair{RecordGridRegion::from_corners(r1, c1, r2, c2), std::pair{r2, c2}};
  };
  if (is("Action")) {
    expect_count(action, args, 0);
    queue_event<Action>();
    return Any();
  }
  if (is("DeleteSelectedRows")) {
    expect_count(action, args, 0);
    // Goes through the command and not directly to delete_selection, and does nothing if there is
    // no such command.
    if (auto* c = get_command("delete")) c->do_command();
    return Any();
  }
  if (is("ColumnSort")) {
    expect_count(action, args, 2);
    int c = test_column_arg(action, args[0]);
    bool ascending = parse_test_bool(action, args[1]);
    // A column with a null sort-spec raises while the sort is being made, so the grid keeps its
    // present sort.
    set_sort(make<RecordGridColumnSort>(columns_[static_cast<std::size_t>(c)], ascending));
    return Any();
  }
  if (is("ColumnMove")) {
    expect_count(action, args, 2);
    int from = test_column_arg(action, args[0]);
    int to = parse_test_index(args[1]);
    if (to < 0) error("Could not parse argument to %s as a column.", action);
    // The target is a position between columns and may equal the column count, which
    // test_column_arg would refuse. With four columns, 0 to 4 are accepted.
    if (to > static_cast<int>(columns_.size()))
      error("Column passed to %1!s! (%2!s!) is not within allowable range [0, %3!s!].", action, to,
            static_cast<int>(columns_.size()));
    move_column(from, to);
    return Any();
  }
  if (is("ColumnResize") || is("ColumnsResize")) {
    // The width is the last argument in both forms. With two arguments the one column serves as
    // both ends; with three, the ends may come in either order.
    std::size_t n = is("ColumnResize") ? 2 : 3;
    expect_count(action, args, n);
    int first = test_column_arg(action, args[0]);
    int last = n == 3 ? test_column_arg(action, args[1]) : first;
    const Any& w = args[n - 1];
    Distance width = w.holds<Distance>() ? w.as_distance() : px(w.as_double());
    if (auto* u = ui()) u->resize_column_range(std::min(first, last), std::max(first, last), width);
    return Any();
  }
  if (is("GetCellData") || is("SetCellData") || is("ActivateCell")) {
    expect_count(action, args, is("SetCellData") ? 3 : 2);
    int r = test_record_arg(action, args[0]), c = test_column_arg(action, args[1]);
    // The cell is scrolled into view first, since a UI may have cells only for what it shows.
    reveal(r, c);
    auto* u = ui();
    RecordGridCell* cell = u ? u->get_cell_at(records().get(r), column_at(c)) : nullptr;
    if (is("GetCellData")) {
      // A missing cell and a null value both read as an empty string here, whereas the other two
      // actions raise when no cell is shown.
      Any v = cell ? cell->test_value() : Any();
      return v.is_null() ? Any(String()) : v;
    }
    if (!cell) error("No cell is shown for record %1!s!, column %2!s!.", r, c);
    if (is("ActivateCell")) return Any(cell->become_active());
    u->set_grid_focus(cell);
    // The cell gets only the value, as the row and column have done their work in finding it.
    return cell->test_run(action, {args[2]});
  }
  if (is("ActivateRow")) {
    expect_count(action, args, 1);
    int r = test_record_arg(action, args[0]);
    reveal(r, -1);
    // This is a request whose answer is passed on to the test, while SetCurrentIndex below sets
    // the index directly.
    return Any(request_current_record_change(r));
  }
  if (is("SetCurrentIndex")) {
    expect_count(action, args, 1);
    set_current_index(test_record_arg(action, args[0]));
    return Any();
  }
  if (is("SelectRow") || is("ExtendRow")) {
    expect_count(action, args, 1);
    int r = test_record_arg(action, args[0]);
    select_record(r, is("ExtendRow") ? Additive::yes : Additive::no);
    reveal(r, -1);
    return Any();
  }
  if (is("SelectRowsRange") || is("ExtendRowsRange")) {
    expect_count(action, args, 2);
    int a = test_record_arg(action, args[0]), b = test_record_arg(action, args[1]);
    select_record_range(a, b, is("ExtendRowsRange") ? Additive::yes : Additive::no);
    // Reveals the second argument, the end of the range, even when it is the lower index.
    reveal(b, -1);
    return Any();
  }
  if (is("DeselectRow") || is("DeselectRows")) {
    if (is("DeselectRow")) expect_count(action, args, 1);
    else if (args.empty()) error("Incorrect argument count for %s.", action);
    // All arguments are parsed before the first record is deselected, so a bad one raises with the
    // selection still whole.
    std::vector<int> rows;
    for (auto& a : args) rows.push_back(test_record_arg(action, a));
    for (int r : rows) deselect_record(r);
    return Any();
  }
  if (is("SelectColumn") || is("ExtendColumn")) {
    expect_count(action, args, 1);
    select_column(column_at(test_column_arg(action, args[0])), is("ExtendColumn") ? Additive::yes : Additive::no);
    return Any();
  }
  if (is("SelectColumnsRange") || is("ExtendColumnsRange")) {
    expect_count(action, args, 2);
    int a = test_column_arg(action, args[0]), b = test_column_arg(action, args[1]);
    select_column_range(column_at(a), column_at(b), is("ExtendColumnsRange") ? Additive::yes : Additive::no);
    return Any();
  }
  if (is("DeselectColumn") || is("DeselectColumns")) {
    if (is("DeselectColumn")) expect_count(action, args, 1);
    else if (args.empty()) error("Incorrect argument count for %s.", action);
    // The columns are held by reference and not by index, so deselecting one cannot change which
    // ones come next.
    std::vector<Ref<RecordGridColumn>> cols;
    for (auto& a : args) cols.push_back(columns_[static_cast<std::size_t>(test_column_arg(action, a))]);
    for (auto& c : cols) deselect_column(*c);
    return Any();
  }
  if (is("SelectCell") || is("ExtendCell")) {
    expect_count(action, args, 2);
    int r = test_record_arg(action, args[0]), c = test_column_arg(action, args[1]);
    select_region(make<RecordGridRegion>(r, c, 1, 1), is("ExtendCell") ? Additive::yes : Additive::no);
    reveal(r, c);
    return Any();
  }
  if (is("SelectCellsRange") || is("ExtendCellsRange") || is("ModifyCellsRange")) {
    expect_count(action, args, 4);
    auto [region, corner] = cell_region(0);
    // Modifying replaces the region inserted last, as a drag does when its far corner moves; the
    // other two go through select_region with its checks for enabled selection and for regions
    // already covered.
    if (is("ModifyCellsRange")) modify_last_selected_region(region);
    else select_region(region, is("ExtendCellsRange") ? Additive::yes : Additive::no);
    reveal(corner.first, corner.second);
    return Any();
  }
  if (is("SelectAll")) {
    expect_count(action, args, 0);
    select_all();
    return Any();
  }
  if (is("DeselectAll")) {
    expect_count(action, args, 0);
    select_nothing();
    return Any();
  }
  // Names not handled above are left to the base class.
  return RecordSetDisplay::test_run(action, args);
}

}  // namespace orvo
