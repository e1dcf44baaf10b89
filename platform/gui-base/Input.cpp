#include "platform/gui-base/Input.h"

#include "platform/gui-base/SelectionContext.h"

namespace orvo {

void FocusManager::set_focus(Graphic* g, bool view_lost_focus) {
  if (g == focus_.get()) return;
  Ref<Graphic> old = focus_;
  focus_ = g;
  if (old) {
    auto e = make<FocusOut>();
    e->view_lost_focus = view_lost_focus;
    old->handle_event(*e);
  }
  // A handler may have moved focus again; only tell g if it still holds it.
  if (g && focus_.get() == g) {
    auto e = make<FocusIn>();
    g->handle_event(*e);
    if (focus_.get() == g) activate_context_of(*g);
  }
}

void FocusManager::activate_context_of(Graphic& g) {
  Any v = g.get_option(opt::selection_context);
  auto* sc = dynamic_cast<SelectionContext*>(v.object());
  if (!sc || sc == context_) return;
  Ref<Object> old_owner = context_owner_;
  SelectionContext* old = context_;
  context_owner_ = Ref<Object>(v.object());
  context_ = sc;
  if (old) old->note_selection_context_deactivated();
  sc->note_selection_context_activated();
}

// The focus and the grab may be the last holders of their graphics when the thread ends.
GuiManager::GuiManager() : focus_manager_((prepare_thread_option_tables(), make<FocusManager>())) {}

GuiManager& GuiManager::current() {
  thread_local GuiManager m;
  return m;
}

void GuiManager::grab_pointer(Graphic& g) {
  if (grabber_.get() == &g) return;
  if (grabber_) release_pointer_grab();
  grabber_ = &g;
}

void GuiManager::release_pointer_grab() {
  Ref<Graphic> old = std::move(grabber_);
  grabber_ = nullptr;
  if (old) {
    auto e = make<GrabRelease>();
    old->handle_event(*e);
  }
}

FocusManager& GuiManager::focus_manager_for(const Graphic& g) {
  if (auto* fm = g.get_option(opt::focus_manager).as<FocusManager>()) return *fm;
  return *focus_manager_;
}

void GuiManager::reset() {
  grabber_ = nullptr;
  focus_manager_ = make<FocusManager>();
}

}  // namespace orvo
