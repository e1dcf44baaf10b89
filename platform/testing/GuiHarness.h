// The GUI side of the test harness: input injection with grab tracking, manual layout, a look and feel
// whose factories a test registers, and a log of test_record calls.
#pragma once

#include <string>
#include <vector>

#include "platform/control-base/ControlBase.h"
#include "platform/testing/Harness.h"

namespace orvo::test {

// A Harness that also starts and ends with a clean GUI state of the thread: no grab, no focus, no test
// hooks, an empty look and feel.
class GuiHarness : public Harness {
public:
  GuiHarness();
  ~GuiHarness();
};

// Installs a fresh look and feel for its lifetime (the empty one again afterwards).
class TestLookAndFeel {
public:
  TestLookAndFeel();
  ~TestLookAndFeel();
  // Registers a factory making UI objects of class U for controls whose declaring class is C, and counts
  // the objects made.
  template <class C, class U>
  void register_ui() {
    laf_->register_factory<C>([this] { ++made_; return Ref<Graphic>(make<U>()); });
  }
  template <class C>
  void register_factory(UIFactory f) { laf_->register_factory<C>(std::move(f)); }
  template <class C>
  void clear_factory() { laf_->clear_factory<C>(); }
  // Tells the live controls, which replace their UI objects.
  void announce_change() { set_current_look_and_feel(laf_); }
  LookAndFeel& look_and_feel() { return *laf_; }
  int made() const { return made_; }

private:
  Ref<LookAndFeel> laf_;
  int made_ = 0;
};

// Records every test_record call of the thread for its lifetime: "Click", "Set ON".
class TestRecordLog {
public:
  struct Entry { const Visual* visual; std::string action; std::vector<Any> args; };
  TestRecordLog();
  ~TestRecordLog();
  const std::vector<Entry>& entries() const { return entries_; }
  // "action arg1 arg2" per entry.
  std::vector<std::string> lines(const Visual* v = nullptr) const;

private:
  std::vector<Entry> entries_;
};

// Input as the window system would deliver it. Positions are in the coordinates of the graphic named in
// the call. While a graphic holds the pointer grab, motion and release go to it (converted into its
// coordinates) wherever the pointer is; after a release of the button that started the grab has been
// delivered, the grab ends and the grabber receives GrabRelease. Keys go to the focus holder (or the
// graphic given).
class InputInjector {
public:
  void press(Graphic& g, Distance x, Distance y, int button = left_button, Modifiers m = {});
  void motion(Graphic& g, Distance x, Distance y, Modifiers m = {});
  void release(Graphic& g, Distance x, Distance y, int button = left_button, Modifiers m = {});
  void click(Graphic& g, Distance x, Distance y, int button = left_button, Modifiers m = {});
  void enter(Graphic& g, Distance x = {}, Distance y = {});
  void leave(Graphic& g, Distance x = {}, Distance y = {});
  // Press at from, motion in `steps` equal steps to `to`, release there.
  void drag(Graphic& g, Distance x0, Distance y0, Distance x1, Distance y1, int steps = 4);
  void drag_started(Graphic& g, Distance x, Distance y);
  void drag_over(Graphic& g, Distance x, Distance y);
  void wheel(Graphic& g, Distance x, Distance y, int delta, int axis = 1, bool page = false);
  // The wheel with the lines per notch the window system reports.
  void wheel_units(Graphic& g, Distance x, Distance y, int delta, int unit_count, int axis = 1);
  // A touch pan: begin takes the pointer grab for g (as the window system does for the graphic under the
  // touch) unless grab is false; pan moves by (dx, dy) device pixels; end delivers the end and releases
  // the grab. Pan and end go to the grabber when there is one.
  void gesture_begin(Graphic& g, Distance x, Distance y, bool grab = true);
  void gesture_pan(Graphic& g, double dx, double dy);
  void gesture_end(Graphic& g);

  void key(char16_t value, Modifiers m = {}, Graphic* target = nullptr);
  void key_release(char16_t value, Modifiers m = {}, Graphic* target = nullptr);
  // key then key_release for each character.
  void type(const String& text, Graphic* target = nullptr);

  void focus(Graphic& g) { g.request_key_focus(); }
  void blur();               // nobody holds focus
  void view_lost_focus();    // FocusOut with view_lost_focus
  // The window lost the pointer: the grab ends.
  void lose_grab() { GuiManager::current().release_pointer_grab(); }

  // The last event delivered of each kind (to check consumed marks).
  const Ref<PointerEvent>& last_pointer_event() const { return last_pointer_; }
  const Ref<KeyEvent>& last_key_event() const { return last_key_; }

private:
  template <class E>
  Ref<E> pointer_event(Distance x, Distance y, int button, Modifiers m);
  Graphic& route(Graphic& g, Distance& x, Distance& y);
  Graphic* key_target(Graphic* target);
  template <class E> void send_key(char16_t value, Modifiers m, Graphic* target);

  int grab_button_ = 0;
  Ref<PointerEvent> last_pointer_;
  Ref<KeyEvent> last_key_;
};

// Manual layout: bounds of w by h with the origin at the top left corner, in layout pass `pass`.
void lay_out(Graphic& g, Distance w, Distance h, int pass = 1);

}  // namespace orvo::test
