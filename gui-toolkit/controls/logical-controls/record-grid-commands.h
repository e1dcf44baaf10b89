// The record grid's commands: copy, paste, delete and select-all on its selection, the moves of the grid
// focus cell, and the key press that the UI forwards through the grid.
//
// Clipboard text (written by copy, read by paste): the texts of a row's cells joined by TAB, rows joined
// by LF, no LF after the last row, no header, no quoting or escaping (a TAB or LF inside a cell's text is
// written as it is). A cell's text is its formatted data. Copy and paste reach every selected record: where
// the UI shows no cell for a record and column (a UI shows only its visible rows), a cell bound to that
// record and column for the purpose formats, parses and writes instead.
#pragma once

#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"
#include "platform/gui-base/SelectionContext.h"

namespace orvo {

class RecordGrid;

// The grid's clipboard text for its selection (what copy puts on the clipboard).
String record_grid_copy_text(RecordGrid& grid);
// Writes text into the grid from its paste anchor, as paste does; answers how many cells were written to.
std::size_t record_grid_paste_text(RecordGrid& grid, const String& text);

class RecordGridCopy : public CopyCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridCopy(RecordGrid& grid);

public:
  RecordGrid* grid() const;
  bool enabled() const override;
  void execute() override;
  ORVO_NAME(RecordGridCopy::enabled, "enabled?");
};

class RecordGridPaste : public PasteCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridPaste(RecordGrid& grid);

public:
  RecordGrid* grid() const;
  bool enabled() const override;
  // Nothing when the clipboard fails (HostClipboardException) or holds no text.
  void execute() override;
  ORVO_NAME(RecordGridPaste::enabled, "enabled?");
};

class RecordGridDelete : public DeleteCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridDelete(RecordGrid& grid);

public:
  RecordGrid* grid() const;
  bool enabled() const override;
  void execute() override;
  ORVO_NAME(RecordGridDelete::enabled, "enabled?");
};

class RecordGridSelectAll : public SelectAllCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridSelectAll(RecordGrid& grid);

public:
  RecordGrid* grid() const;
  bool enabled() const override;
  void execute() override;
  ORVO_NAME(RecordGridSelectAll::enabled, "enabled?");
};

// The moves of the grid focus. The grid holds its commands, so a command's grid outlives it.
class RecordGridMoveCommand : public Command {
protected:
  friend struct ::orvo::Construct;
  RecordGridMoveCommand(String name, RecordGrid& grid) : Command(std::move(name)), record_grid_(&grid) {}

public:
  RecordGrid& record_grid() const { return *record_grid_; }
  void execute() override;

protected:
  virtual void move() = 0;
  // At least one record and one column.
  bool has_cells() const;
  // The grid focus cell may move on (towards the last cell, or the first).
  bool can_step(bool forward) const;

private:
  RecordGrid* record_grid_;
};

class RecordGridMoveNextCommand : public RecordGridMoveCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridMoveNextCommand(RecordGrid& grid) : RecordGridMoveCommand("grid-move-next", grid) {}

public:
  bool enabled() const override;
  ORVO_NAME(RecordGridMoveNextCommand::enabled, "enabled?");

protected:
  void move() override;
};

class RecordGridMovePreviousCommand : public RecordGridMoveCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridMovePreviousCommand(RecordGrid& grid) : RecordGridMoveCommand("grid-move-prev", grid) {}

public:
  bool enabled() const override;
  ORVO_NAME(RecordGridMovePreviousCommand::enabled, "enabled?");

protected:
  void move() override;
};

class RecordGridMoveToCommand : public RecordGridMoveCommand {
protected:
  friend struct ::orvo::Construct;
  explicit RecordGridMoveToCommand(RecordGrid& grid) : RecordGridMoveCommand("grid-move-to", grid) {}

public:
  // The target cell, set before executing.
  int record_index = 0;
  int column_index = 0;
  bool enabled() const override;
  ORVO_NAME(RecordGridMoveToCommand::enabled, "enabled?");

protected:
  void move() override;
};

// A key press on its way through the grid, wrapping the original: consuming it consumes the original.
class RecordGridKeyPress : public KeyPress {
public:
  RecordGridKeyPress(Ref<KeyPress> original, bool upwards);
  KeyPress& original() const { return *original_; }
  bool upwards() const { return upwards_; }
  void consume() noexcept override;

private:
  Ref<KeyPress> original_;
  bool upwards_;
};

}  // namespace orvo
