#include "platform/gui-base/GuiEvents.h"

#include "platform/core/ClassRegistry.h"
#include "platform/gui-base/Graphic.h"
#include "platform/gui-base/ScrollEvents.h"

namespace orvo {

// A target marked by Visual's constructor is a Visual: EventTarget, OptionList and Visual form a chain of
// single inheritance, so the static cast is exact and costs nothing, where a dynamic cast would walk the
// control's whole class tree on every delivery.
#define ORVO_DISPATCH(Name, method)                                        \
  void Name::dispatch(EventTarget& target) {                               \
    if (target.method_family() == Visual::event_methods)                   \
      static_cast<Visual&>(target).method(*this);                          \
    else                                                                   \
      target.on_event(*this);                                              \
  }                                                                        \
  ORVO_CLASS(Name);

ORVO_DISPATCH(Action, on_action)
ORVO_DISPATCH(ValueChanged, on_value_changed)
ORVO_DISPATCH(ValueFinished, on_value_finished)
ORVO_DISPATCH(SelectionChanged, on_selection_changed)
ORVO_DISPATCH(CommandChanged, on_command_changed)
ORVO_DISPATCH(PointerPress, on_pointer_press)
ORVO_DISPATCH(PointerRelease, on_pointer_release)
ORVO_DISPATCH(PointerMotion, on_pointer_motion)
ORVO_DISPATCH(PointerEnter, on_pointer_enter)
ORVO_DISPATCH(PointerLeave, on_pointer_leave)
ORVO_DISPATCH(DragOver, on_drag_over)
ORVO_DISPATCH(DragStarted, on_drag_started)
ORVO_DISPATCH(ContextMenuEvent, on_context_menu_event)
ORVO_DISPATCH(GestureBegin, on_gesture_begin)
ORVO_DISPATCH(GestureEnd, on_gesture_end)
ORVO_DISPATCH(GesturePan, on_gesture_pan)
ORVO_DISPATCH(GrabRelease, on_grab_release)
ORVO_DISPATCH(PointerScroll, on_pointer_scroll)
ORVO_DISPATCH(KeyPress, on_key_press)
ORVO_DISPATCH(RawKeyRelease, on_raw_key_release)
ORVO_DISPATCH(FocusIn, on_focus_in)
ORVO_DISPATCH(FocusOut, on_focus_out)
ORVO_DISPATCH(TimerEvent, on_timer_event)

#undef ORVO_DISPATCH

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(Adjustment);
ORVO_CLASS(AdjustmentFinished);

}  // namespace orvo
