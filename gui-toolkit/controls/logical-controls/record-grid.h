// RecordGrid: a control that shows the records of a record set as rows and a list of columns, each bound
// to a record field. Everything visual belongs to its UI object (record-grid-ui.h).
//
// The record side (record source, sort, filter, displayed records, current record, key spec) is
// RecordSetDisplay's. The grid keeps the column collection: the tree of top-level columns and groups
// (base_columns), the concrete columns in display order (columns), the columns it makes from the record
// set's fields (automatic-columns?), and the frozen rows and columns; the column family lives in
// record-grid-columns.cpp. The grid is the last option parent of its columns' column options.
//
// The grid is its own selection context: its selection (record-grid-selection.h) holds records, columns
// and regions, changed through the selection operations below under the four selection-enabled options,
// each change announced with one SelectionChanged. The selected record indexes follow every event of the
// displayed records: shifted by additions and removals, rebuilt by key or cleared after anything else
// (record-grid-selection.cpp).
#pragma once

#include "gui-toolkit/controls/logical-controls/record-grid-columns.h"
#include "gui-toolkit/controls/logical-controls/record-grid-options.h"
#include "gui-toolkit/controls/logical-controls/record-grid-selection.h"
#include "gui-toolkit/controls/logical-controls/record-grid-ui.h"
#include "platform/control-base/ControlBase.h"
#include "platform/core/Clock.h"

namespace orvo {

class Background;

class RecordGrid : public RecordSetDisplay, public SelectionContext, public RecordGridOptions {
public:
  static const OptionKey& automatic_columns_option;           // "automatic-columns?", bool, true
  static const OptionKey& record_selection_enabled_option;    // "record-selection-enabled?", bool, true
  static const OptionKey& column_selection_enabled_option;    // "column-selection-enabled?", bool, false
  static const OptionKey& region_selection_enabled_option;    // "region-selection-enabled?", bool, false
  static const OptionKey& multiple_selection_enabled_option;  // "multiple-selection-enabled?", bool, true
  static const OptionKey& select_current_record_option;       // "select-current-record?", bool, false
  static const OptionKey& display_column_headers_option;      // "display-column-headers?", bool, true
  static const OptionKey& display_record_selectors_option;    // "display-record-selectors?", bool, true
  static const OptionKey& display_filler_column_option;       // "display-filler-column?", bool, false
  static const OptionKey& display_navigation_panel_option;    // "display-navigation-panel?", bool, none
  static const OptionKey& background_option;                  // "background", any, null
  static const OptionKey& row_background_spec_option;         // "row-background-spec", procedure or null
  static const OptionKey& alternate_row_background_option;  // "alternate-row-background", nonlocal, null
  static const OptionKey& grid_line_color_option;           // "grid-line-color", nonlocal, null
  static const OptionKey& horizontal_grid_line_width_option;  // "horizontal-grid-line-width", nonlocal, 1
  static const OptionKey& vertical_grid_line_width_option;    // "vertical-grid-line-width", nonlocal, 1

protected:
  friend struct ::orvo::Construct;
  RecordGrid();

public:
  ~RecordGrid() override;
  // Keywords: record-source, sort, filter, key-spec, header-options, ui-object. Rest arguments that are
  // columns become the base columns; the others go to the frame.
  void init(Args& args) override;
  OptionList& option_list() override { return *this; }

  // --- the record side
  void set_record_source(Ref<RecordSet> s) override;
  void set_filter(Ref<RecordFilter> f) override;
  // A key spec that differs from the old one gives the stored keys anew (reset_key).
  void set_key_spec(const Any& spec) override;
  void note_record_set_event(RecordSetEvent& e) override;
  void note_current_record_changed(bool follow, bool queue_event) override;

  // --- the selection
  RecordGridSelection* selection() override { return selection_.get(); }
  Graphic* container() const override { return const_cast<RecordGrid*>(this); }
  bool record_selection_enabled() const { return get_bool(record_selection_enabled_option); }
  bool column_selection_enabled() const { return get_bool(column_selection_enabled_option); }
  bool region_selection_enabled() const { return get_bool(region_selection_enabled_option); }
  bool multiple_selection_enabled() const { return get_bool(multiple_selection_enabled_option); }
  // Selects the records from first to last (either order); not additive: instead of everything else.
  enum class Additive { no, yes };
  void select_record_range(int first, int last, Additive additive = Additive::no);
  void select_record(int index, Additive additive = Additive::no) { select_record_range(index, index, additive); }
  void deselect_record(int index);
  // Columns of another grid change nothing; a group stands for the columns it spans.
  void select_column_range(BaseRecordGridColumn& first, BaseRecordGridColumn& last, Additive additive = Additive::no);
  // Raises for a column of another grid.
  void select_column(BaseRecordGridColumn& column, Additive additive = Additive::no);
  void deselect_column(BaseRecordGridColumn& column);
  void select_region(Ref<RecordGridRegion> region, Additive additive = Additive::no);
  void deselect_region(const RecordGridRegion& region);
  // Replaces the last selected region (a drag extending it); always announced.
  void modify_last_selected_region(Ref<RecordGridRegion> region);
  void select_all() override;
  void select_nothing() override;
  // Deletes the selected records from the record source; raises on a grid that is not editable?.
  void delete_selection() override;
  bool writable() const override { return column_option_bool(editable_option); }  // editable?
  // The grid's own commands, then the display's, then the selection context's.
  Ref<Command> create_command(const String& name) override;
  CommandContext& display_command_context() override { return *this; }
  void on_selection_changed(SelectionChanged& e) override;

  // --- activation and pointer
  // The grid's traversor part makes it active; the key focus goes where its focus object says.
  bool become_active(bool forward = true) override;
  // Only when enabled? and takes-focus?: the current record is selected first (announced), then the grid
  // becomes active. False otherwise.
  bool become_active_from_traversal(bool forward = true) override;
  // A menu from the UI's context_menu_at (the point in the UI's coordinates), popped up at the event's
  // position; an event already consumed, or a disabled grid, shows nothing.
  void on_context_menu_event(ContextMenuEvent& e) override;
  // What lies at (x, y), in the grid's coordinates; nothing without a UI.
  RecordGridObjects grid_objects_at(Distance x, Distance y);

  // --- columns
  const std::vector<Ref<BaseRecordGridColumn>>& base_columns() const { return base_columns_; }
  // Validates (a column met twice raises "Invalid BaseRecordGridColumn array -- columns are repeated.").
  void set_base_columns(std::vector<Ref<BaseRecordGridColumn>> columns);
  const std::vector<Ref<RecordGridColumn>>& columns() const { return columns_; }
  // Exactly these columns, as top-level columns: groups are dropped.
  void set_columns(const std::vector<Ref<RecordGridColumn>>& columns);
  void refresh_automatic_columns();
  // Moves the column at from to before the column at to (to may be the count). A grouped column stays in
  // its group. Out-of-range indexes change nothing.
  void move_column(int from, int to);
  // A column whose group changed (null: a group's children changed).
  void note_column_parentage_changed(BaseRecordGridColumn* column);
  void note_pending_column_change() { column_change_pending_ = true; }
  bool column_change_pending() const { return column_change_pending_; }
  int max_column_depth() const { return max_column_depth_; }
  // Whether c is in this grid's tree of columns.
  bool lists(const BaseRecordGridColumn& c) const;

  // --- the frozen region
  int frozen_row_count() const { return frozen_row_count_; }
  int frozen_row_start() const { return frozen_row_start_; }
  int frozen_column_count() const { return frozen_column_count_; }
  int frozen_column_start() const { return frozen_column_start_; }
  void set_frozen_row_count(int n) { set_frozen_region(n, frozen_column_count_); }
  void set_frozen_column_count(int n) { set_frozen_region(frozen_row_count_, n); }
  void set_frozen_row_start(int s) { set_frozen_region(frozen_row_count_, frozen_column_count_, s); }
  void set_frozen_column_start(int s) { set_frozen_region(frozen_row_count_, frozen_column_count_, -1, s); }
  // Negative counts count as 0, negative starts keep the current ones; frozen columns are widened so that
  // they never end inside a group.
  void set_frozen_region(int row_count, int column_count, int row_start = -1, int column_start = -1);
  void unset_frozen_region() { set_frozen_region(0, 0, 0, 0); }
  bool frozen() const {
    return frozen_row_count_ > 0 || frozen_column_count_ > 0 || frozen_row_start_ > 0 || frozen_column_start_ > 0;
  }

  // --- options and the UI
  RecordGridRowOptions& header_options() const { return *header_options_; }
  void set_header_options(Ref<RecordGridRowOptions> o);
  // The `background` option through the Background conversion; null when unset.
  Ref<Background> background() const;
  RecordGridUI* ui() const { return dynamic_cast<RecordGridUI*>(ui_object()); }
  void note_column_changed(BaseRecordGridColumn& column, const String& option_name);
  void note_row_options_changed(RecordGridRowOptions& options, const String& option_name);
  void on_local_option_changed(const OptionKey& key) override;
  void column_option_changed(const OptionKey& key, bool flag) override;

  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override;
  String test_type_name() const override;
  Any get_test_property(const String& name) const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;
  // One row per displayed record, one value per column: the text the shown cell displays, null
  // where the UI shows no cell for it (or the cell has no valid data). Nothing is scrolled to fetch it.
  std::vector<std::vector<Any>> get_test_tabular_data() const;
  // The test arguments that name a record or column index ("#n") and a width (pixels), as the test
  // driver reads them back. A negative index names nothing and raises.
  Any test_arg_from_int(int index) const;
  Any test_arg_from_distance(Distance d) const;

  // How many times the columns were rebuilt, for tests.
  std::size_t column_resync_count() const { return resyncs_; }

protected:
  // Called after each rebuild of the columns, before the UI hears of it: the selection drops or clips
  // what no longer lies within the columns (it comes with the grid's selection).
  virtual void note_columns_rebuilt();

private:
  void on_automatic_columns_changed(const Any& v);
  void on_record_selection_enabled_changed(const Any& v);
  void on_column_selection_enabled_changed(const Any& v);
  void on_region_selection_enabled_changed(const Any& v);
  void on_multiple_selection_enabled_changed(const Any& v);
  void on_display_option_changed(const Any& v);
  void check_background(const Any& v);
  void check_row_background_spec(const Any& v);
  // Raises "Selection operation not currently enabled on this context." unless on.
  void require_enabled(bool on) const;
  // Raises unless the region lies within the displayed records and the columns.
  void ensure_region_fits(const RecordGridRegion& region) const;
  void note_selection_changed() { queue_event<SelectionChanged>(); }
  // The current-record selection rule; answers whether it changed the selection.
  enum class Notify { no, yes };
  bool maybe_select_current_record(Notify notify);
  // The record index and column index a test argument names ("#n"), within range.
  int test_record_arg(const String& action, const Any& arg) const;
  int test_column_arg(const String& action, const Any& arg) const;
  void set_base_columns_impl(std::vector<Ref<BaseRecordGridColumn>> columns, bool validate, bool refresh,
                             bool force = false);
  void resync_column_array(bool refresh_automatic);
  void remove_automatic_columns();
  void detach_all_columns();
  // Runs fn with _bulk-column-changes? set, restoring it also when fn raises.
  template <class F> void in_bulk(F&& fn);

  Ref<DefaultRecordGridSelection> selection_;
  // Runs the current-record selection rule once the event that moved the current record is handled.
  Alarm follow_current_alarm_{[this] { maybe_select_current_record(Notify::yes); }};
  std::vector<Ref<BaseRecordGridColumn>> base_columns_;
  std::vector<Ref<RecordGridColumn>> columns_;
  Ref<RecordGridRowOptions> header_options_;
  int frozen_row_count_ = 0, frozen_row_start_ = 0, frozen_column_count_ = 0, frozen_column_start_ = 0;
  int max_column_depth_limit_ = 256;  // `_max-column-depth`
  int max_column_depth_ = 0;
  int previous_frozen_row_count_ = -1, previous_frozen_col_count_ = -1;
  int previous_frozen_row_start_ = -1, previous_frozen_col_start_ = -1;
  bool bulk_column_changes_ = false;
  bool column_change_pending_ = false;
  bool initialized_ = false;
  std::size_t resyncs_ = 0;
};

}  // namespace orvo
