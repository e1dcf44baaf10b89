// RecordGridCell: one cell of a record grid, bound to a column and a display row index.
//
// A grid's UI object makes and recycles the cells: it binds a cell with set_column and set_record_index
// and refreshes it itself. For that pair the cell answers the record, the field, the value, its text
// (through `format-spec` or the field's domain), the parsing of typed text (`parse-spec` or the domain)
// and the writing of a value into the record. Writes never throw for refused or invalid data: update_data
// answers the DataException and leaves the record unchanged.
//
// A cell inherits every column option it does not set from its column (and so from the column's groups
// and the grid). The editors, pending values and drawing of real cells belong to the look and feel; the
// hooks for them have empty bodies here.
#pragma once

#include <memory>
#include <utility>

#include "gui-toolkit/controls/logical-controls/record-grid-options.h"
#include "platform/control-base/Traversal.h"
#include "platform/data-access/DataException.h"
#include "platform/data-access/RecordSet.h"

namespace orvo {

class RecordGrid;
class RecordGridColumn;
class RecordField;

// A refused data operation as an answer (update_data answers one instead of throwing); null on success.
using DataFailure = std::shared_ptr<const DataException>;
// The exception being handled (inside a catch of DataException), copied with its class.
DataFailure capture_data_exception();

// A ValidationException as a value: what parse answers for text the domain rejects.
class ValidationFailure : public Object {
public:
  explicit ValidationFailure(const ValidationException& e) : exception(std::make_shared<ValidationException>(e)) {}
  std::shared_ptr<const ValidationException> exception;
};

class RecordGridCell : public BaseFrame, public RecordGridOptions, public ActiveTraversor {
  ORVO_MADE_BY_MAKE(RecordGridCell)
  ~RecordGridCell() override;
  // Rest arguments go to the frame.
  void init(Args& args) override;
  OptionList& option_list() override { return *this; }

  // --- binding
  RecordGridColumn* column() const { return column_.get(); }
  // Moves the cell to another column (or none); every column option it inherits is announced again.
  virtual void set_column(RecordGridColumn* c);
  int record_index() const { return record_index_; }
  // Announces nothing: the UI refreshes the cell itself.
  virtual void set_record_index(int i) { record_index_ = i; }
  RecordGrid* grid() const;
  RecordField* field() const;
  // The record at record_index in the grid's displayed records, or null.
  Record* record() const;
  // (record index, column index in the grid's columns); the column index is -1 without grid or column.
  std::pair<int, int> get_indices() const;

  // --- state
  virtual bool selected() const;
  virtual bool current() const;
  virtual bool has_grid_focus() const;
  virtual bool can_update() const;
  ORVO_NAME(RecordGridCell::selected, "selected?");
  ORVO_NAME(RecordGridCell::current, "current?");
  ORVO_NAME(RecordGridCell::has_grid_focus, "has-grid-focus?");
  ORVO_NAME(RecordGridCell::can_update, "can-update?");

  // --- data
  struct Data {
    Any value;
    bool valid = false;
  };
  struct Text {
    String text;
    bool valid = false;
  };
  virtual Data get_data() const;
  // Through `format-spec`: a procedure (value) or (value, record), a format string, or null (format).
  virtual Text get_formatted_data() const;
  // Through `parse-spec`: a procedure (text) or (text, record), or null (parse).
  virtual Any get_parsed_value(const String& text);
  // "" without a field or for null; else the domain's text.
  virtual String format(const Any& value) const;
  // The domain's value for the trimmed text; a ValidationException is answered as a ValidationFailure
  // (null for empty text in a nullable field). Raises on an unbound cell.
  virtual Any parse(const String& text);
  // Writes the value (text is parsed first); answers the failure, or null. Raises on an unbound cell.
  virtual DataFailure update_data(const Any& value);

  // --- hooks for the look and feel and the UI
  virtual void refresh_data() {}
  virtual void refresh_appearance() {}
  virtual void note_grid_focus_in() {}
  virtual void note_grid_focus_out() {}
  virtual Any test_value() const { return Any(); }
  virtual bool pending_value_p() const;
  ORVO_NAME(RecordGridCell::pending_value_p, "pending-value?");
  virtual Any pending_value() const { return Any(); }
  virtual void flush_pending_value() {}
  virtual void commit_pending_value() {}

  // --- traversal, events, look
  bool become_active(bool forward = true) override;
  void handle_mnemonic() override {}
  void fire_event_at_container(Event& e) override;
  void on_key_press(KeyPress& e) override;
  Any halign_spec() const;
  Any valign_spec() const;
  String style_element() const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;

  // --- options
  std::optional<Any> option_lookup_here(const OptionKey& key) const override;
  void column_option_changed(const OptionKey& key, bool flag) override;
  void on_local_option_changed(const OptionKey& key) override;
  void refuse_mnemonic(const Any& v);
  void refuse_tab_index(const Any& v);
  static const OptionKey& mnemonic_option;   // "mnemonic": refused
  static const OptionKey& tab_index_option;  // "tab-index": refused

private:
  // Raises "Cannot perform operation on unbound RecordGridCell." without record or field.
  void ensure_cell_connected() const;
  void on_cells_take_focus_changed();

  Ref<RecordGridColumn> column_;
  int record_index_ = -1;
};

// Trims white space at both ends (the clean-up applied to typed text before it is parsed).
String trim_cell_text(const String& text);

}  // namespace orvo
