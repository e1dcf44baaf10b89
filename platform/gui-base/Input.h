// Pointer grab and key focus.
//
// The GUI manager of a thread knows which graphic holds the pointer grab. While a graphic holds it,
// pointer motion and release go to it (the input source routes them, see platform/testing/Input.h);
// when the grab ends for any reason the grabber receives a GrabRelease at once.
//
// A FocusManager knows which graphic has key focus. Moving focus delivers FocusOut to the old holder and
// FocusIn to the new one at once (handle_event). Key presses go to the focus holder. A graphic asks the
// focus manager in its `focus-manager` option, or the thread's default one. Focus entering a graphic whose
// `selection-context` names a context other than the active one switches the active context.
#pragma once

#include "platform/gui-base/Graphic.h"

namespace orvo {

class SelectionContext;

class FocusManager : public Object {
public:
  Graphic* focus() const { return focus_.get(); }
  // Moves key focus to g (null: nobody). No events when g already has it.
  void set_focus(Graphic* g, bool view_lost_focus = false);
  // The whole view loses focus: FocusOut with view_lost_focus, and nobody holds focus.
  void view_lost_focus() { set_focus(nullptr, true); }
  // The selection context activated by the last focus change that entered one (null: none yet).
  SelectionContext* active_selection_context() const { return context_; }

private:
  void activate_context_of(Graphic& g);
  Ref<Graphic> focus_;
  Ref<Object> context_owner_;  // keeps the active context alive
  SelectionContext* context_ = nullptr;
};

class GuiManager {
public:
  // The manager of the calling thread.
  static GuiManager& current();

  void grab_pointer(Graphic& g);
  // Ends the grab (no-op without one) and delivers GrabRelease to the former grabber.
  void release_pointer_grab();
  Graphic* grabbed_object() const { return grabber_.get(); }
  bool grabbed_object_p(const Graphic& g) const { return grabber_.get() == &g; }

  // The thread's default focus manager.
  FocusManager& focus_manager() { return *focus_manager_; }
  // The focus manager that serves g: its `focus-manager` option when that holds one, else the default.
  FocusManager& focus_manager_for(const Graphic& g);

  // Drops the grab and the focus without events, and forgets everything (tests call it between cases).
  void reset();

private:
  GuiManager();
  Ref<Graphic> grabber_;
  Ref<FocusManager> focus_manager_;
};

}  // namespace orvo
