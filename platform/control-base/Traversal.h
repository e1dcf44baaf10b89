// Activation and keyboard traversal among controls.
//
// An ActiveTraversor (a control) belongs to the traversal container named by its nonlocal option
// `active-traversal-container`, and registers with it when the option reaches it. become_active makes it
// the container's current active control and gives key focus to its focus object. A container walks its
// traversors with traverse (Tab, Shift+Tab) and hands mnemonics to the traversor whose `mnemonic` option
// matches (dispatch_mnemonic).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui-base/GuiBase.h"

namespace orvo {

namespace opt {
extern const OptionKey& takes_focus;                 // "takes-focus?", local, bool, true
extern const OptionKey& mnemonic;                    // "mnemonic", local, char, 0 (none)
extern const OptionKey& tab_index;                   // "tab-index", local, any, null
extern const OptionKey& active_traversal_container;  // "active-traversal-container", nonlocal, any, null
extern const OptionKey& dialog;                      // "dialog", nonlocal, any, null
extern const OptionKey& pressed_color;               // "pressed-color", nonlocal, any, null
extern const OptionKey& rollover_color;              // "rollover-color", nonlocal, any, null
}  // namespace opt

class ActiveTraversalContainer;

class ActiveTraversor {
public:
  virtual ~ActiveTraversor();

  // Makes this the active control of its container and requests key focus for focus_object();
  // false (and nothing happens) when `takes-focus?` is false.
  virtual bool become_active(bool forward = true);
  // Activation by Tab; the base is become_active.
  virtual bool become_active_from_traversal(bool forward = true) { return become_active(forward); }
  // The standard mnemonic handling: become_active.
  virtual void handle_mnemonic() { become_active(); }
  // The graphic that takes key focus when the traversor becomes active (the base: itself).
  virtual Graphic* focus_object();
  // Hands e to the container (no-op without one).
  virtual void fire_event_at_container(Event& e);

  ActiveTraversalContainer* traversal_container() const { return container_; }
  Graphic* traversor_graphic();

  void on_active_traversal_container_changed(const Any& v);

private:
  friend class ActiveTraversalContainer;
  ActiveTraversalContainer* container_ = nullptr;
};

class ActiveTraversalContainer {
public:
  virtual ~ActiveTraversalContainer();

  ActiveTraversor* current_active() const { return current_; }
  virtual void set_current_active(ActiveTraversor* t) { current_ = t; }
  void register_active_traversor(ActiveTraversor& t);
  void unregister_active_traversor(ActiveTraversor& t);
  const std::vector<ActiveTraversor*>& traversors() const { return traversors_; }

  // Moves activation to the next (previous) traversor that accepts it, wrapping; false when none does.
  virtual bool traverse(bool forward = true);
  // Runs handle_mnemonic of the first enabled traversor whose mnemonic matches c, ignoring case.
  virtual bool dispatch_mnemonic(char16_t c);
  // Makes t active whatever the current state.
  void insist_active(ActiveTraversor& t) { t.become_active(); }
  virtual void react_to_child_change() {}
  virtual void handle_container_event(Event& e) {}

private:
  std::vector<ActiveTraversor*> traversors_;  // in registration order
  ActiveTraversor* current_ = nullptr;
  std::uint64_t unregistrations_ = 0;
};

// The standard traversor and the mixin of standard controls add nothing to the base classes.
using StandardActiveTraversor = ActiveTraversor;
class StandardControl {
public:
  virtual ~StandardControl() = default;
};

// A frame that is the traversal container of everything inside it. Tab and Shift+Tab traverse;
// Alt+character dispatches a mnemonic.
class StandardActiveTraversalContainer : public Frame, public ActiveTraversalContainer {
  ORVO_MADE_BY_MAKE(StandardActiveTraversalContainer)
  void init(Args& args) override;
  void on_key_press(KeyPress& e) override;
  virtual bool become_active(bool forward = true);
};

}  // namespace orvo
