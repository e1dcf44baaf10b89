/*
 * Makes the standard commands for a selection and decides when they are enabled. A command holds a
 * bare pointer to its context, which the context's destructor clears. The enabled tests here
 * therefore ask SelectionContextCommand::enabled first, and touch context() only once that has
 * found the pointer set.
 */
#include "platform/gui-base/SelectionContext.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

Ref<Command> SelectionContext::create_command(const String& name) {
  if (name == String("copy")) return make<CopyCommand>(*this);
  if (name == String("paste")) return make<PasteCommand>(*this);
  if (name == String("delete")) return make<DeleteCommand>(*this);
  if (name == String("select-all")) return make<SelectAllCommand>(*this);
  return nullptr;
}

// The cast skips commands of other kinds, which have no context_ to clear.
SelectionContext::~SelectionContext() {
  for_each_command([](Command& c) {
    if (auto* sc = dynamic_cast<SelectionContextCommand*>(&c)) sc->context_ = nullptr;
  });
}

bool SelectionContextCommand::enabled() const {
  if (!context_) return false;
  // A context without a container counts as disabled.
  Graphic* g = context_->container();
  return g && g->enabled();
}

bool CopyCommand::enabled() const {
  if (!SelectionContextCommand::enabled()) return false;
  auto* s = context().selection();
  return s && !s->empty();
}

// The order matters: && stops before context() dereferences a cleared pointer.
bool PasteCommand::enabled() const { return SelectionContextCommand::enabled() && context().writable(); }

bool DeleteCommand::enabled() const {
  if (!SelectionContextCommand::enabled()) return false;
  auto* s = context().selection();
  return s && !s->empty() && context().writable();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(SelectionContext, method("select-all", &SelectionContext::select_all),
           method("select-nothing", &SelectionContext::select_nothing),
           method("copy-selection", &SelectionContext::copy_selection), method("paste", &SelectionContext::paste),
           method("delete-selection", &SelectionContext::delete_selection));

}  // namespace orvo
