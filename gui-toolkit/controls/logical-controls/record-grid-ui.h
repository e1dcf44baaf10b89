// The protocol between a record grid and its UI object, and the UI used when no look and feel supplies
// one.
//
// The grid draws nothing itself: a RecordGridUI shows its cells, headers and scrolling, and hears of every
// change through the note_... operations. The UI is also the traversal container through which keyboard
// traversal moves among the cells: it names itself in `active-traversal-container`, so cells find it, and
// hands events for the container to the one above it (the grid's).
#pragma once

#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"
#include "platform/control-base/ControlBase.h"
#include "platform/data-access/RecordSet.h"

namespace orvo {

class RecordGrid;
class RecordGridColumn;
class BaseRecordGridColumn;
class RecordGridRowOptions;
class RecordGridCell;
class BaseMenuPane;

// What lies at a point of the grid: the cell (or null), the record index and the column index (-1 each
// when none).
struct RecordGridObjects {
  RecordGridCell* cell = nullptr;
  int record_index = -1;
  int column_index = -1;
};

class RecordGridUI : public ControlUIOf<Frame>, public ActiveTraversalContainer {
public:
  static const OptionKey& mnemonic_option;   // "mnemonic": refused
  static const OptionKey& tab_index_option;  // "tab-index": refused

  // The frame's rest arguments; then the UI names itself as its cells' traversal container.
  void init(Args& args) override;

  RecordGrid* grid() const;
  bool control_set() const { return control_set_; }
  // Attaching: the ControlUI part, then the UI becomes the option parent of the grid's top-level columns.
  void set_control(MultiUIControlFrame* c) override;

  // --- to be supplied by the look and feel
  virtual bool selecting() const = 0;
  virtual bool slide_grid_focus_on_record_change() const = 0;
  virtual void set_slide_grid_focus_on_record_change(bool v) = 0;
  virtual RecordGridObjects grid_objects_at(Distance x, Distance y) = 0;
  virtual RecordGridCell* get_cell_at(Record& record, RecordGridColumn& column) = 0;
  virtual RecordGridCell* get_cell_at_index(int record_index, int column_index) = 0;
  virtual void reveal_index(int row_index = -1, int column_index = -1) = 0;
  virtual void resize_column_range(int first, int last, Distance width) = 0;

  // --- with a body here
  virtual BaseMenuPane* context_menu_at(Distance x, Distance y) { return nullptr; }
  virtual void note_record_set_event(RecordSetEvent& e) {}
  virtual void note_current_record_changed() {}
  virtual void note_columns_collection_changed() {}
  virtual void note_column_changed(BaseRecordGridColumn& column, const String& option_name) {}
  virtual void note_row_options_changed(RecordGridRowOptions& options, const String& option_name) {}
  virtual void note_frozen_count_changed() {}
  virtual void note_filter_changing() {}
  virtual void reveal_grid_focus_cell() {}
  // The cell that holds the grid focus, or null. The grid drops it (null) when a selection is made.
  RecordGridCell* grid_focus() const { return grid_focus_.get(); }
  // Nothing for the cell that has the focus, or for a cell whose `cells-take-focus?` is false. Otherwise
  // the old cell hears note_grid_focus_out; a cell that shows a row keeps the focus and hears
  // note_grid_focus_in, any other leaves no focus.
  virtual void set_grid_focus(RecordGridCell* cell);
  virtual bool reserved_key(KeyPress& e) { return false; }
  virtual std::array<int, 3> get_test_tabular_attributes() const { return {0, 0, 0}; }

  // Events for the traversal container go to the container above the UI: the value of
  // `active-traversal-container` that the UI's parent has (the UI names itself for its cells).
  void fire_event_at_container(Event& e);
  bool dispatch_mnemonic(char16_t c) override { return false; }
  bool traverse_from_visual() const { return false; }

  void refuse_mnemonic(const Any& v);
  void refuse_tab_index(const Any& v);

private:
  bool control_set_ = false;
  Ref<RecordGridCell> grid_focus_;
};

class PlaceholderRecordGridUI : public RecordGridUI {
  ORVO_MADE_BY_MAKE(PlaceholderRecordGridUI)
  bool selecting() const override { return false; }
  bool slide_grid_focus_on_record_change() const override { return false; }
  void set_slide_grid_focus_on_record_change(bool) override {}
  RecordGridObjects grid_objects_at(Distance, Distance) override { return {}; }
  RecordGridCell* get_cell_at(Record&, RecordGridColumn&) override { return nullptr; }
  RecordGridCell* get_cell_at_index(int, int) override { return nullptr; }
  void reveal_index(int, int) override {}
  void resize_column_range(int, int, Distance) override {}
  bool traverse(bool) override { return false; }
  void set_current_active(ActiveTraversor*) override {}
};

}  // namespace orvo
