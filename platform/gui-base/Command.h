// Commands, command contexts and command binding.
//
// A Command is a named operation that menus, buttons and key bindings run. A control bound to one
// (CommandBinding) hears of every change of the command's state, and of the binding itself, through a
// CommandChanged event queued on the control.
//
// The control runs a bound command through prepare(), enabled() and do_command(). do_command() runs
// execute() when the command is enabled. Two further questions let a command refuse to run from a
// control: invokable_by_control() (true by default) and invokable_always() (false by default); the
// control runs the command when either answers true.
#pragma once

#include <unordered_map>

#include "platform/core/Object.h"
#include "platform/gui-base/Graphic.h"
#include "platform/util/Observer.h"
#include "package-frame/Names.h"

namespace orvo {

class Command : public Object, public Observable {
  friend struct ::orvo::Construct;

protected:
  Command() = default;
  explicit Command(String name) : name_(std::move(name)) {}

public:
  // Keyword: name.
  void init(Args& args) override;

  const String& name() const { return name_; }
  virtual bool enabled() const { return true; }
  // Gets the command ready for the next do_command (reads parameters from its host, say).
  virtual void prepare() {}
  // Runs execute() when enabled; answers whether it ran.
  bool do_command();
  virtual void execute() {}
  virtual bool invokable_by_control() const { return true; }
  virtual bool invokable_always() const { return false; }

  // Re-reads the state and tells the hosts (bindings, menus) that it may have changed.
  virtual void update() { note_state_changed(); }
  void note_state_changed() { notify_observers(Any(String("state"))); }
  std::size_t run_count() const { return runs_; }

private:
  String name_;
  std::size_t runs_ = 0;
};

// A command whose execute is a procedure, and whose enabled state can be set (commands of applets).
class SimpleCommand : public Command {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~SimpleCommand() override;

protected:
  friend struct ::orvo::Construct;
  SimpleCommand(String name, std::function<void()> fn) : Command(std::move(name)), fn_(std::move(fn)) {}

public:
  bool enabled() const override { return enabled_; }
  void set_enabled(bool v);
  ORVO_NAME(SimpleCommand::enabled, "enabled?");
  void execute() override { if (fn_) fn_(); }

private:
  std::function<void()> fn_;
  bool enabled_ = true;
};

// The side of a control that holds a bound command. Mixed into an EventTarget (the control); it observes
// the command through a member, so the control stays free to be an Observer itself.
class CommandBinding {
public:
  CommandBinding() : watch_(*this) {}
  virtual ~CommandBinding() = default;
  // `bound-command` of the control. Binding, rebinding and unbinding queue a CommandChanged on the control,
  // and so does every state change the bound command reports.
  Command* bound_command_impl() const { return command_.get(); }
  const Ref<Command>& bound_command() const { return command_; }
  void set_bound_command(Ref<Command> c);

private:
  struct Watch : Observer {
    explicit Watch(CommandBinding& b) : owner(&b) {}
    void handle_observer_message(Observable& sender, const Any& message) override;
    CommandBinding* owner;
  };
  void notify_control();
  Ref<Command> command_;
  Watch watch_;
};

// Makes commands by name on first request and keeps them.
class CommandContext {
public:
  virtual ~CommandContext() = default;
  // A new command for name, or null when the context has none of that name.
  virtual Ref<Command> create_command(const String& name) { return nullptr; }
  // The context's command of that name (made once through create_command), or null.
  Command* get_command(const String& name);
  // Asks every command made so far to update itself.
  void request_update_commands();
  std::size_t update_request_count() const { return update_requests_; }

protected:
  // Visits the commands made so far (in no particular order).
  template <class F> void for_each_command(F&& f) const {
    for (auto& [name, c] : commands_) f(*c);
  }

private:
  std::unordered_map<String, Ref<Command>> commands_;
  std::size_t update_requests_ = 0;
};

}  // namespace orvo
