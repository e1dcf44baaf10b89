// Selection contexts that hold text, and the standard edit commands on them.
//
// TextSelectionContext: a context whose selection is a TextSelection; copy puts the selected text on the
// system clipboard. WritableTextSelectionContext adds the edits: cut, paste (the clipboard's plain text
// replaces the selection), undo and redo, and serves the commands "cut", "copy", "paste", "delete",
// "undo", "redo" and "select-all".
//
// A control that is its own selection context cannot put itself in its `selection-context` option: an
// option value holds its object strongly, so the control (and its UI object, which caches the inherited
// value) would keep itself alive for ever. It puts a SelectionContextHandle there instead: a small object
// that forwards every call to the control while it lives and answers "nothing selected, nothing enabled"
// after it is gone. Its commands act through the handle, so a command kept by a menu never reaches a
// destroyed control.
#pragma once

#include "platform/gui-base/SelectionContext.h"
#include "platform/gui-base/TextSelection.h"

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

  // "cut", "copy", "paste", "delete", "undo", "redo", "select-all"; others null. The commands act on
  // command_target().
  Ref<Command> create_command(const String& name) override;
  // The context the commands made here act on: this one, or the handle that stands in for it.
  virtual WritableTextSelectionContext& command_target() { return *this; }
};

[[noreturn]] void raise_nothing_to_undo();
[[noreturn]] void raise_nothing_to_redo();

// What a control puts in its `selection-context` option in its own place (see above). The control makes
// it, and calls detach() when it is destroyed.
class SelectionContextHandle final : public Object, public WritableTextSelectionContext {
public:
  explicit SelectionContextHandle(WritableTextSelectionContext& target) : target_(&target) {}
  WritableTextSelectionContext* target() const { return target_; }
  void detach() { target_ = nullptr; }

  Graphic* container() const override { return target_ ? target_->container() : nullptr; }
  Selection* selection() override { return target_ ? target_->selection() : nullptr; }
  TextSelection* text_selection() override { return target_ ? target_->text_selection() : nullptr; }
  void select_nothing() override { if (target_) target_->select_nothing(); }
  void select_all() override { if (target_) target_->select_all(); }
  bool writable() const override { return target_ && target_->writable(); }
  void copy_selection() override { if (target_) target_->copy_selection(); }
  void cut_selection() override { if (target_) target_->cut_selection(); }
  void paste() override { if (target_) target_->paste(); }
  void delete_selection() override { if (target_) target_->delete_selection(); }
  void replace_selection_with_string(const String& text) override {
    if (target_) target_->replace_selection_with_string(text);
  }
  bool can_undo() const override { return target_ && target_->can_undo(); }
  bool can_redo() const override { return target_ && target_->can_redo(); }
  void undo() override { if (target_) target_->undo(); else raise_nothing_to_undo(); }
  void redo() override { if (target_) target_->redo(); else raise_nothing_to_redo(); }
  void note_selection_context_activated() override;
  void note_selection_context_deactivated() override;
  // The target's commands, which it makes to act through this handle.
  Ref<Command> create_command(const String& name) override {
    return target_ ? target_->create_command(name) : nullptr;
  }
  WritableTextSelectionContext& command_target() override { return *this; }

private:
  WritableTextSelectionContext* target_;  // the control; it detaches us when it goes
};

// cut: a non-empty selection in a writable context.
class CutCommand : public SelectionContextCommand {
public:
  explicit CutCommand(WritableTextSelectionContext& c) : SelectionContextCommand("cut", c), text_(&c) {}
  bool enabled() const override;
  void execute() override { text_->cut_selection(); }

private:
  WritableTextSelectionContext* text_;
};

class UndoCommand : public SelectionContextCommand {
public:
  explicit UndoCommand(WritableTextSelectionContext& c) : SelectionContextCommand("undo", c), text_(&c) {}
  bool enabled() const override { return SelectionContextCommand::enabled() && text_->can_undo(); }
  void execute() override { text_->undo(); }

private:
  WritableTextSelectionContext* text_;
};

class RedoCommand : public SelectionContextCommand {
public:
  explicit RedoCommand(WritableTextSelectionContext& c) : SelectionContextCommand("redo", c), text_(&c) {}
  bool enabled() const override { return SelectionContextCommand::enabled() && text_->can_redo(); }
  void execute() override { text_->redo(); }

private:
  WritableTextSelectionContext* text_;
};

}  // namespace orvo
