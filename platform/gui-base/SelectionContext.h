// Selection contexts: the objects that own a selection (a text control, a grid, a tree) and the commands
// that work on it.
//
// A graphic names its context in the nonlocal option `selection-context`. When key focus enters a graphic
// whose context differs from the one active in its focus manager, the old context is deactivated and the
// new one activated (note_selection_context_deactivated / ..._activated).
#pragma once

#include "platform/gui-base/Command.h"
#include "package-frame/Names.h"

namespace orvo {

// A selection. Subclasses say what is selected.
class Selection : public Object {
public:
  virtual bool empty() const = 0;
};

class SelectionContext : public CommandContext {
public:
  // Its commands may outlive it (a bound button holds one): they are told, and stay disabled.
  ~SelectionContext() override;
  // The graphic that shows the selection.
  virtual Graphic* container() const = 0;
  // The current selection (never null for a live context).
  virtual Selection* selection() = 0;
  virtual void select_nothing() = 0;
  virtual void select_all() {}
  // The context's edits; the base cannot do them.
  virtual bool writable() const { return false; }
  virtual void copy_selection() {}
  virtual void paste() {}
  virtual void delete_selection() {}

  // A pointer press on a graphic that works in this context, in container()'s coordinates; the base
  // ignores it.
  virtual void handle_pointer_press(PointerPress& e) {}

  virtual void note_selection_context_activated() { active_ = true; }
  virtual void note_selection_context_deactivated() { active_ = false; }
  bool selection_context_active() const { return active_; }

  // "copy", "paste", "delete" and "select-all" give the standard commands below; others null.
  Ref<Command> create_command(const String& name) override;

private:
  bool active_ = false;
};

// A command on a selection context: enabled when the context's container is enabled. Once the context
// is gone the command is disabled and does nothing.
class SelectionContextCommand : public Command {
  friend struct ::orvo::Construct;

protected:
  SelectionContextCommand(String name, SelectionContext& context) : Command(std::move(name)), context_(&context) {}

public:
  SelectionContext& context() const { return *context_; }
  bool has_context() const { return context_ != nullptr; }
  bool enabled() const override;
  ORVO_NAME(SelectionContextCommand::enabled, "enabled?");

private:
  friend class SelectionContext;
  SelectionContext* context_;  // cleared by the context when it goes
};

// copy: enabled with a non-empty selection.
class CopyCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit CopyCommand(SelectionContext& c) : SelectionContextCommand("copy", c) {}

public:
  bool enabled() const override;
  ORVO_NAME(CopyCommand::enabled, "enabled?");
  void execute() override { context().copy_selection(); }
};
// paste: enabled when the context is writable.
class PasteCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit PasteCommand(SelectionContext& c) : SelectionContextCommand("paste", c) {}

public:
  bool enabled() const override;
  ORVO_NAME(PasteCommand::enabled, "enabled?");
  void execute() override { context().paste(); }
};
// delete: the copy rule, and a writable context.
class DeleteCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit DeleteCommand(SelectionContext& c) : SelectionContextCommand("delete", c) {}

public:
  bool enabled() const override;
  ORVO_NAME(DeleteCommand::enabled, "enabled?");
  void execute() override { context().delete_selection(); }
};
class SelectAllCommand : public SelectionContextCommand {
  friend struct ::orvo::Construct;

protected:
  explicit SelectAllCommand(SelectionContext& c) : SelectionContextCommand("select-all", c) {}

public:
  void execute() override { context().select_all(); }
};

}  // namespace orvo
