// RecordGrid: a control that shows the records of a record set as rows and a list of columns, each bound
// to a record field. Everything visual belongs to its UI object (record-grid-ui.h).
//
// The record side (record source, sort, filter, displayed records, current record, key specification) is
// RecordSetDisplay's. The grid keeps the column collection: the tree of top-level columns and groups
// (base_columns), the concrete columns in display order (columns), the columns it makes from the record
// set's fields (automatic-columns?), and the frozen rows and columns; the column family lives in
// record-grid-columns.cpp. The grid is the last option parent of its columns' column options.
#pragma once

#include "gui-toolkit/controls/logical-controls/record-grid-columns.h"
#include "gui-toolkit/controls/logical-controls/record-grid-options.h"
#include "gui-toolkit/controls/logical-controls/record-grid-ui.h"
#include "platform/control-base/ControlBase.h"

namespace orvo {

class RecordGrid : public RecordSetDisplay, public RecordGridOptions {
public:
  static const OptionKey& automatic_columns_option;         // "automatic-columns?", bool, true
  static const OptionKey& column_selection_enabled_option;  // "column-selection-enabled?", bool, false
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
  void note_record_set_event(RecordSetEvent& e) override;
  void note_current_record_changed(bool follow, bool queue_event) override;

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
  RecordGridUI* ui() const { return dynamic_cast<RecordGridUI*>(ui_object()); }
  void note_column_changed(BaseRecordGridColumn& column, const String& option_name);
  void note_row_options_changed(RecordGridRowOptions& options, const String& option_name);
  void on_local_option_changed(const OptionKey& key) override;
  void column_option_changed(const OptionKey& key, bool flag) override;

  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override;
  String test_type_name() const override;
  Any get_test_property(const String& name) const override;

  // How many times the columns were rebuilt, for tests.
  std::size_t column_resync_count() const { return resyncs_; }

protected:
  // Called after each rebuild of the columns, before the UI hears of it: the selection drops or clips
  // what no longer lies within the columns (it comes with the grid's selection).
  virtual void note_columns_rebuilt() {}

private:
  void on_automatic_columns_changed(const Any& v);
  void on_column_selection_enabled_changed(const Any& v);
  void set_base_columns_impl(std::vector<Ref<BaseRecordGridColumn>> columns, bool validate, bool refresh,
                             bool force = false);
  void resync_column_array(bool refresh_automatic);
  void remove_automatic_columns();
  void detach_all_columns();
  // Runs fn with _bulk-column-changes? set, restoring it also when fn raises.
  template <class F> void in_bulk(F&& fn);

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
