#include "platform/gui-base/SelectionContext.h"

namespace orvo {

Ref<Command> SelectionContext::create_command(const String& name) {
  if (name == String("copy")) return Ref<Command>(new CopyCommand(*this));
  if (name == String("paste")) return Ref<Command>(new PasteCommand(*this));
  if (name == String("delete")) return Ref<Command>(new DeleteCommand(*this));
  if (name == String("select-all")) return Ref<Command>(new SelectAllCommand(*this));
  return nullptr;
}

bool SelectionContextCommand::enabled() const {
  Graphic* g = context_->container();
  return g && g->enabled();
}

bool CopyCommand::enabled() const {
  auto* s = context().selection();
  return SelectionContextCommand::enabled() && s && !s->empty();
}

bool PasteCommand::enabled() const { return SelectionContextCommand::enabled() && context().writable(); }

bool DeleteCommand::enabled() const {
  auto* s = context().selection();
  return SelectionContextCommand::enabled() && s && !s->empty() && context().writable();
}

}  // namespace orvo
