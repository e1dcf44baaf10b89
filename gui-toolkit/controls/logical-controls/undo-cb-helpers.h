// Undo items of the combo box's text, and the part of the combo box they work through.
#pragma once

#include <iosfwd>

#include "gui-toolkit/controls/logical-controls/undo-helpers.h"

namespace orvo {

class ComboBoxUndoTarget;

class ComboBoxUndoItem : public UndoItemOf<ComboBoxUndoTarget> {
public:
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
class ComboBoxUndoTarget : public TextUndoHistoryOf<ComboBoxUndoItem> {
public:
  std::optional<String> previous_value_for_undo;

  virtual String value() const = 0;
  virtual bool has_value() const = 0;
  virtual StringDataModelWritableRange& string_selected_range() = 0;
  virtual void replace_selection_with_string(const String& text) = 0;
  virtual void delete_selection() = 0;
  virtual void unset_value() = 0;
  String undo_value() const { return value(); }

  Ref<ComboBoxUndoItem> create_typing_undo_item(char16_t c) override;
  Ref<ComboBoxUndoItem> create_typing_deletion_undo_item(int count, bool forward) override;
  virtual Ref<ComboBoxUndoItem> create_replacement_undo_item(const String& text);
  virtual Ref<ComboBoxUndoItem> create_splice_undo_item(const StringSpliceMessage& m);
  virtual Ref<ComboBoxUndoItem> create_remove_undo_item(const StringRemoveMessage& m);
  virtual Ref<ComboBoxUndoItem> create_generic_undo_item();
};

}  // namespace orvo
