/*
 * Links controls to the container they belong to and moves activation among them. A change of the
 * container option makes a traversor leave its old container and join the new one; key presses in
 * the standard container then become a walk over its traversors or a mnemonic search. The links
 * are raw pointers in both directions, so whichever side is destroyed first clears the other's.
 */
#include "platform/control-base/Traversal.h"

#include <algorithm>

namespace orvo {

namespace opt {
const OptionKey& takes_focus =
    declare_option<Visual>("takes-focus?", OptionScope::local, Type::bool_type(), true);
const OptionKey& mnemonic =
    declare_option<Visual>("mnemonic", OptionScope::local, Type::char_type(), char16_t(0));
const OptionKey& tab_index = declare_option<Visual>("tab-index", OptionScope::local, Type::any_type(), nullptr);
const OptionKey& active_traversal_container = declare_option<Visual>(
    "active-traversal-container", OptionScope::nonlocal, Type::any_type(), nullptr);
const OptionKey& dialog = declare_option<Visual>("dialog", OptionScope::nonlocal, Type::any_type(), nullptr);
const OptionKey& pressed_color =
    declare_option<Visual>("pressed-color", OptionScope::nonlocal, Type::any_type(), nullptr);
const OptionKey& rollover_color =
    declare_option<Visual>("rollover-color", OptionScope::nonlocal, Type::any_type(), nullptr);
}  // namespace opt

namespace {
const OptionKey& container_handler = add_option_handler<ActiveTraversor>(
    "active-traversal-container", OptionScope::nonlocal, &ActiveTraversor::on_active_traversal_container_changed);
}

ActiveTraversor::~ActiveTraversor() {
  // The container lists this object by raw pointer; leaving also clears its current traversor if
  // that is this one.
  if (container_) container_->unregister_active_traversor(*this);
}

Graphic* ActiveTraversor::traversor_graphic() { return dynamic_cast<Graphic*>(this); }

Graphic* ActiveTraversor::focus_object() { return traversor_graphic(); }

bool ActiveTraversor::become_active(bool) {
  Graphic* g = traversor_graphic();
  if (!g || !g->get_bool(opt::takes_focus)) return false;
  if (container_) container_->set_current_active(this);
  if (Graphic* f = focus_object()) f->request_key_focus();
  return true;
}

void ActiveTraversor::fire_event_at_container(Event& e) {
  if (container_) container_->handle_container_event(e);
}

void ActiveTraversor::on_active_traversal_container_changed(const Any& v) {
  auto* c = dynamic_cast<ActiveTraversalContainer*>(v.object());
  // A container that sets the option to itself is handed itself here, so the value is looked up
  // again from its option parent.
  if (c == dynamic_cast<ActiveTraversalContainer*>(this)) {
    // A container inside another belongs to the outer one.
    Graphic* g = traversor_graphic();
    OptionList* p = g ? g->option_parent() : nullptr;
    c = p ? dynamic_cast<ActiveTraversalContainer*>(p->get_option(opt::active_traversal_container).object()) : nullptr;
  }
  if (c == container_) return;
  if (container_) container_->unregister_active_traversor(*this);
  if (c) c->register_active_traversor(*this);
}

ActiveTraversalContainer::~ActiveTraversalContainer() {
  // Traversors may outlive the container, and their destructors would call through a stale
  // pointer.
  for (auto* t : traversors_) t->container_ = nullptr;
}

void ActiveTraversalContainer::register_active_traversor(ActiveTraversor& t) {
  if (t.container_ == this) return;
  if (t.container_) t.container_->unregister_active_traversor(t);
  traversors_.push_back(&t);
  t.container_ = this;
}

void ActiveTraversalContainer::unregister_active_traversor(ActiveTraversor& t) {
  // Counts only real removals, so a traverse in progress can tell that its copy may hold stale
  // pointers.
  if (std::erase(traversors_, &t)) ++unregistrations_;
  if (t.container_ == this) t.container_ = nullptr;
  if (current_ == &t) current_ = nullptr;
}

bool ActiveTraversalContainer::traverse(bool forward) {
  std::size_t n = traversors_.size();
  if (n == 0) return false;
  auto at = std::find(traversors_.begin(), traversors_.end(), current_);
  // With no current traversor the start is chosen so that the first step lands on an end: with n =
  // 3, forward starts at 2 and tries 0, backward starts at 0 and tries 2.
  std::size_t start = at == traversors_.end() ? (forward ? n - 1 : 0) : static_cast<std::size_t>(at - traversors_.begin());
  // A traversor may unregister (or be freed) while another one activates: the walk goes over a copy
  // and skips whoever has left since.
  auto list = traversors_;
  const std::uint64_t seen = unregistrations_;
  // Step n comes back to the start, so a current traversor is itself offered activation last.
  for (std::size_t step = 1; step <= n; ++step) {
    std::size_t i = forward ? (start + step) % n : (start + n - step) % n;
    // Compares addresses only, since list[i] may already be freed; the search is skipped while the
    // count is unchanged.
    if (unregistrations_ != seen && std::find(traversors_.begin(), traversors_.end(), list[i]) == traversors_.end())
      continue;
    if (list[i]->become_active_from_traversal(forward)) return true;
  }
  return false;
}

bool ActiveTraversalContainer::dispatch_mnemonic(char16_t c) {
  auto list = traversors_;
  for (auto* t : list) {
    Graphic* g = t->traversor_graphic();
    if (!g) continue;
    char16_t m = g->get_option(opt::mnemonic).as_char();
    if (m != 0 && to_lower_char(m) == to_lower_char(c) && g->enabled()) {
      t->handle_mnemonic();
      return true;
    }
  }
  return false;
}

void StandardActiveTraversalContainer::init(Args& args) {
  set_option(opt::active_traversal_container, Any(this));
  Frame::init(args);
}

void StandardActiveTraversalContainer::on_key_press(KeyPress& e) {
  if (e.consumed()) return;
  if (e.value == KEY_TAB && !e.ctrl() && !e.alt()) {
    traverse(!e.shift());
    // Tab is consumed even when no traversor accepted activation.
    e.consume();
  } else if (e.alt() && !e.ctrl() && dispatch_mnemonic(e.value)) {
    e.consume();
  }
}

bool StandardActiveTraversalContainer::become_active(bool forward) {
  // A refusal by the current traversor is returned as it is; the others are tried only when there
  // is no current one.
  if (current_active()) return current_active()->become_active(forward);
  return traverse(forward);
}

}  // namespace orvo
