// Undo items of the combo box's text, and the part of the combo box they work through.
#pragma once

#include <iosfwd>

#include "gui-toolkit/controls/logical-controls/undo-helpers.h"

namespace orvo {

class ComboBoxUndoTarget;

class ComboBoxUndoItem : public UndoItemOf<ComboBoxUndoTarget> {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~ComboBoxUndoItem() override;
  void apply_internal(int count, const String* replacement, ComboBoxUndoTarget& control, bool redo = false);
  int trim_index(int i, const ComboBoxUndoTarget& control) const;
  // One line describing the item; the base prints nothing.
  virtual void dump(std::ostream& out) const {}
  void dump() const;  // to the error stream
};

class TypingComboBoxUndoItem final : public TypingUndoItemOf<ComboBoxUndoItem> {
public:
  using TypingUndoItemOf::TypingUndoItemOf;
  using ComboBoxUndoItem::dump;
  void dump(std::ostream& out) const override;
};

class ConstantComboBoxUndoItem final : public ConstantUndoItemOf<ComboBoxUndoItem> {
public:
  using ConstantUndoItemOf::ConstantUndoItemOf;
  using ComboBoxUndoItem::dump;
  void dump(std::ostream& out) const override;
};

// What the combo box offers its undo: its text, its selected range and its edit operations. The combo box
// derives from it and so owns its history. Its factories never record an unset state.
class ComboBoxUndoTarget
    : public PlainTextUndoTargetOf<ComboBoxUndoItem, TypingComboBoxUndoItem, ConstantComboBoxUndoItem> {
public:
  virtual String value() const = 0;
  virtual StringDataModelWritableRange& string_selected_range() = 0;
  String undo_value() const override { return value(); }
  StringDataModelWritableRange& undo_range() override { return string_selected_range(); }

protected:
  bool recorded_has_value() const override { return true; }
};

}  // namespace orvo
