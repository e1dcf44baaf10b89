// The event classes of the GUI base.
//
// Each class overrides Event::dispatch to call its method on the target (on_action, on_pointer_press,
// ...) when the target is a Visual (or, for TimerEvent, a Timer); other targets get EventTarget::on_event.
// Attached handlers always run first (EventTarget::handle_event).
//
// ValueChanged and ValueFinished are GuiEvents of their own, not Actions: a handler attached for Action
// does not hear them.
#pragma once

#include <cstdint>

#include "platform/core/Event.h"
#include "platform/gui-base/Geometry.h"

namespace orvo {

class Visual;

class GuiEvent : public Event {
public:
  // Clears the consumed mark so that one event object can be delivered again.
  virtual void reset() { set_consumed(false); }
};

#define ORVO_GUI_EVENT(Name, Base)                                \
  class Name : public Base {                                      \
  public:                                                         \
    void dispatch(EventTarget& target) override;                  \
  };

ORVO_GUI_EVENT(Action, GuiEvent)
ORVO_GUI_EVENT(ValueChanged, GuiEvent)
ORVO_GUI_EVENT(ValueFinished, GuiEvent)
ORVO_GUI_EVENT(SelectionChanged, GuiEvent)
// Sent to a control bound to a command when the command's state or the binding changes.
ORVO_GUI_EVENT(CommandChanged, GuiEvent)

// Modifier keys held during an input event.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, meta = false;
  friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;
};

class InputEvent : public GuiEvent {
public:
  Modifiers modifiers;
  bool shift() const { return modifiers.shift; }
  bool ctrl() const { return modifiers.ctrl; }
  bool alt() const { return modifiers.alt; }
  bool meta() const { return modifiers.meta; }
};

// Pointer buttons.
constexpr int left_button = 1;
constexpr int middle_button = 2;
constexpr int right_button = 3;

// x and y are in the coordinates of the graphic the event is delivered to.
class PointerEvent : public InputEvent {
public:
  Distance x, y;
  int button = 0;       // the button pressed or released; 0 for motion, enter, leave
  int click_count = 1;
};

#define ORVO_POINTER_EVENT(Name) ORVO_GUI_EVENT(Name, PointerEvent)
ORVO_POINTER_EVENT(PointerPress)
ORVO_POINTER_EVENT(PointerRelease)
ORVO_POINTER_EVENT(PointerMotion)
ORVO_POINTER_EVENT(PointerEnter)
ORVO_POINTER_EVENT(PointerLeave)
ORVO_POINTER_EVENT(DragOver)
ORVO_POINTER_EVENT(DragStarted)
ORVO_POINTER_EVENT(ContextMenuEvent)
ORVO_POINTER_EVENT(GestureBegin)
ORVO_POINTER_EVENT(GestureEnd)
#undef ORVO_POINTER_EVENT

// The pointer grab ended, for any reason (the release that ends it, or a loss of the window or focus).
ORVO_GUI_EVENT(GrabRelease, InputEvent)

// The wheel. axis 0 is horizontal, 1 vertical; delta counts notches (negative: up or left).
class PointerScroll : public PointerEvent {
public:
  int axis = 1;
  int delta = 0;
  int unit_count = 3;  // lines per notch
  bool page = false;   // the wheel scrolls by pages
  void dispatch(EventTarget& target) override;
};

class GesturePan : public PointerEvent {
public:
  double dx = 0, dy = 0;  // in device pixels
  void dispatch(EventTarget& target) override;
};

// Key values above the character range.
constexpr char16_t KEY_BACKSPACE = 0x0008;
constexpr char16_t KEY_ENTER = 0x000D;
constexpr char16_t KEY_ESC = 0x001B;
constexpr char16_t KEY_DELETE = 0x007F;
constexpr char16_t KEY_TAB = 0xEF82;
constexpr char16_t KEY_LEFT = 0xEF86;
constexpr char16_t KEY_RIGHT = 0xEF87;
constexpr char16_t KEY_UP = 0xEF88;
constexpr char16_t KEY_DOWN = 0xEF89;
constexpr char16_t KEY_HOME = 0xEF8A;
constexpr char16_t KEY_END = 0xEF8B;
constexpr char16_t KEY_PAGE_UP = 0xEF8C;
constexpr char16_t KEY_PAGE_DOWN = 0xEF8D;

class KeyEvent : public InputEvent {
public:
  char16_t value = 0;  // the character, or a KEY_ value
  // Pressed without Ctrl, Alt or Meta; Shift may be held.
  bool no_modifiers() const { return !modifiers.ctrl && !modifiers.alt && !modifiers.meta; }
  // A mark beside consumed: a handler took note of the key without ending its delivery.
  bool handled() const { return handled_; }
  void set_handled(bool v = true) { handled_ = v; }
  void reset() override { GuiEvent::reset(); handled_ = false; }

private:
  bool handled_ = false;
};

ORVO_GUI_EVENT(KeyPress, KeyEvent)
ORVO_GUI_EVENT(RawKeyRelease, KeyEvent)

ORVO_GUI_EVENT(FocusIn, GuiEvent)
class FocusOut : public GuiEvent {
public:
  bool view_lost_focus = false;  // the whole view lost focus, not only this graphic
  void dispatch(EventTarget& target) override;
};

// A Timer's tick; delivered to the Timer through the queue.
class TimerEvent : public GuiEvent {
public:
  std::uint64_t generation = 0;  // the timer's run that queued it; ticks of a stopped run are dropped
  void dispatch(EventTarget& target) override;
};

#undef ORVO_GUI_EVENT

}  // namespace orvo
