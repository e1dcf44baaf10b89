// Selection contexts that hold text, and the standard edit commands on them.
//
// TextSelectionContext: a context whose selection is a TextSelection; copy puts the selected text on the
// system clipboard. WritableTextSelectionContext adds the edits: cut, paste (the clipboard's plain text
// replaces the selection), undo and redo, and serves the commands "cut", "copy", "paste", "delete",
// "undo", "redo" and "select-all".
#pragma once

#include "platform/gui-base/SelectionContext.h"
#include "platform/gui-base/TextSelection.h"
#include "package-frame/Names.h"

namespace orvo {

// A TextSelection seen as the Selection the standard commands ask about.
class TextSelectionView final : public Selection {
public:
  Ref<TextSelection> text;
  bool empty() const override { return !text || text->empty(); }
};

class TextSelectionContext : public SelectionContext {
public:
  // The selected text (null when there is no selection object).
  virtual TextSelection* text_selection() = 0;
  Selection* selection() override;
  // The selected text to the system clipboard; nothing when the selection is empty.
  void copy_selection() override;

private:
  Ref<TextSelectionView> view_;
};

class WritableTextSelectionContext : public TextSelectionContext {
public:
  virtual void replace_selection_with_string(const String& text) = 0;
  // Copy, then delete the selection.
  virtual void cut_selection();
  // The clipboard's plain text replaces the selection; nothing when the clipboard holds no text.
  void paste() override;
  virtual bool can_undo() const { return false; }
  virtual bool can_redo() const { return false; }
  // The base has no history: both raise ("Nothing to undo", "Nothing to redo").
  virtual void undo();
  virtual void redo();

  // "cut", "copy", "paste", "delete", "undo", "redo", "select-all"; others null.
  Ref<Command> create_command(const String& name) override;
};

[[noreturn]] void raise_nothing_to_undo();
[[noreturn]] void raise_nothing_to_redo();

// cut: a non-empty selection in a writable context.
class CutCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit CutCommand(WritableTextSelectionContext& c) : SelectionContextCommand("cut", c), text_(&c) {}

public:
  bool enabled() const override;
  ORVO_NAME(CutCommand::enabled, "enabled?");
  void execute() override { text_->cut_selection(); }

private:
  WritableTextSelectionContext* text_;
};

class UndoCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit UndoCommand(WritableTextSelectionContext& c) : SelectionContextCommand("undo", c), text_(&c) {}

public:
  bool enabled() const override { return SelectionContextCommand::enabled() && text_->can_undo(); }
  void execute() override { text_->undo(); }

private:
  WritableTextSelectionContext* text_;
};

class RedoCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit RedoCommand(WritableTextSelectionContext& c) : SelectionContextCommand("redo", c), text_(&c) {}

public:
  bool enabled() const override { return SelectionContextCommand::enabled() && text_->can_redo(); }
  void execute() override { text_->redo(); }

private:
  WritableTextSelectionContext* text_;
};

}  // namespace orvo
