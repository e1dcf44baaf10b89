/*
 * Runs commands and carries their state changes to bound controls: a command notifies its
 * observers, the binding's Watch hears it, and the control queues a CommandChanged. A context
 * makes commands on request and keeps them by name.
 */
#include "platform/gui-base/Command.h"

namespace orvo {

void Command::init(Args& args) {
  if (auto v = args.take("name")) name_ = v->as_string();
  Object::init(args);
}

bool Command::do_command() {
  if (!enabled()) return false;
  ++runs_;
  // execute may drop the last outside reference to this command.
  Ref<Command> keep(this);
  execute();
  return true;
}

void SimpleCommand::set_enabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  note_state_changed();
}

void CommandBinding::set_bound_command(Ref<Command> c) {
  if (c == command_) return;
  // Must come before the assignment, while command_ still names the old command.
  if (command_) watch_.stop_observing(*command_);
  command_ = std::move(c);
  if (command_) watch_.observe(*command_);
  notify_control();
}

void CommandBinding::Watch::handle_observer_message(Observable& sender, const Any&) {
  // Messages from anything but the currently bound command are dropped.
  if (&sender == static_cast<Observable*>(owner->command_.get())) owner->notify_control();
}

void CommandBinding::notify_control() {
  if (auto* target = dynamic_cast<EventTarget*>(this)) target->queue_event<CommandChanged>();
}

Command* CommandContext::get_command(const String& name) {
  auto it = commands_.find(name);
  if (it != commands_.end()) return it->second.get();
  Ref<Command> c = create_command(name);
  // Null is not stored, so the next request for this name asks create_command again.
  if (!c) return nullptr;
  return commands_.emplace(name, std::move(c)).first->second.get();
}

void CommandContext::request_update_commands() {
  ++update_requests_;
  // A copy: an update may ask the context for a command it has not made yet.
  std::vector<Ref<Command>> made;
  made.reserve(commands_.size());
  for (auto& [name, c] : commands_) made.push_back(c);
  for (auto& c : made) c->update();
}

SimpleCommand::~SimpleCommand() = default;

}  // namespace orvo
