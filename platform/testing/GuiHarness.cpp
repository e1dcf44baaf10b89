/*
 * Drives controls in tests by building event objects and handing them straight to
 * Graphic::handle_event, with no window system involved. Presses, motions, releases, pans and
 * gesture ends first pass through route(), which redirects them to the holder of the pointer grab;
 * enter, leave, wheel, drag-and-drop and gesture begin go to the graphic named. The injector
 * remembers which button started a grab so that the matching release can end it. The fixtures
 * share the thread's GuiManager, test hooks and current look and feel, so their lifetimes must
 * nest inside the GuiHarness that resets them.
 */
#include "platform/testing/GuiHarness.h"

namespace orvo::test {

GuiHarness::GuiHarness() {
  GuiManager::current().reset();
  test_hooks() = TestHooks{};
  current_look_and_feel().clear();
}

// Runs before the base Harness destructor, so the GUI state is dropped while the rest of the
// harness still stands.
GuiHarness::~GuiHarness() {
  GuiManager::current().reset();
  test_hooks() = TestHooks{};
  current_look_and_feel().clear();
}

TestLookAndFeel::TestLookAndFeel() : laf_(make<LookAndFeel>()) { set_current_look_and_feel(laf_); }

TestLookAndFeel::~TestLookAndFeel() {
  // The empty look and feel again; live controls are not told (the test is ending).
  current_look_and_feel().clear();
  // Factories from register_ui capture this object, so they must not stay behind in a look and
  // feel that something else still holds.
  laf_->clear();
}

TestRecordLog::TestRecordLog() {
  // There is one hook slot: a second log takes over from the first, and destroying either one
  // stops the recording. Entries keep the bare address of the visual, which lines() only compares
  // and never follows.
  test_hooks().record = [this](Visual& v, const String& action, const std::vector<Any>& args) {
    entries_.push_back({&v, action.to_utf8(), args});
  };
}

TestRecordLog::~TestRecordLog() { test_hooks().record = nullptr; }

std::vector<std::string> TestRecordLog::lines(const Visual* v) const {
  std::vector<std::string> out;
  for (auto& e : entries_) {
    if (v && e.visual != v) continue;
    std::string line = e.action;
    for (auto& a : e.args) line += " " + a.to_display_string().to_utf8();
    out.push_back(line);
  }
  return out;
}

template <class E>
Ref<E> InputInjector::pointer_event(Distance x, Distance y, int button, Modifiers m) {
  auto e = make<E>();
  e->x = x;
  e->y = y;
  e->button = button;
  e->modifiers = m;
  // Stored before delivery, so marks that a handler sets on the event can be read afterwards, and
  // a nested event replaces it.
  last_pointer_ = e;
  return e;
}

// Changes x and y in place: they come in as coordinates of g and leave as coordinates of the
// graphic returned.
Graphic& InputInjector::route(Graphic& g, Distance& x, Distance& y) {
  Graphic* grabber = GuiManager::current().grabbed_object();
  if (!grabber || grabber == &g) return g;
  g.transform_coordinates(x, y, *grabber);
  return *grabber;
}

void InputInjector::press(Graphic& g, Distance x, Distance y, int button, Modifiers m) {
  // A handler may drop the last other reference to g. This one lasts for a single call, so click()
  // and drag() need the caller to keep g alive between their events.
  Ref<Graphic> keep(&g);
  Graphic& to = route(g, x, y);
  bool had_grab = GuiManager::current().grabbed_object() != nullptr;
  auto e = pointer_event<PointerPress>(x, y, button, m);
  to.handle_event(*e);
  // Only the press during which the grab appeared sets the button. If the left button started it,
  // pressing and releasing the right one meanwhile leaves the grab alone.
  if (!had_grab && GuiManager::current().grabbed_object()) grab_button_ = button;
}

void InputInjector::motion(Graphic& g, Distance x, Distance y, Modifiers m) {
  Ref<Graphic> keep(&g);
  Graphic& to = route(g, x, y);
  auto e = pointer_event<PointerMotion>(x, y, 0, m);
  to.handle_event(*e);
}

void InputInjector::release(Graphic& g, Distance x, Distance y, int button, Modifiers m) {
  Ref<Graphic> keep(&g);
  Graphic& to = route(g, x, y);
  Ref<Graphic> keep_to(&to);
  auto e = pointer_event<PointerRelease>(x, y, button, m);
  to.handle_event(*e);
  auto& gm = GuiManager::current();
  if (gm.grabbed_object() && button == grab_button_) {
    // Cleared before the grab ends, because ending it notifies the grabber, whose handler may
    // inject input again.
    grab_button_ = 0;
    gm.release_pointer_grab();
  }
}

void InputInjector::click(Graphic& g, Distance x, Distance y, int button, Modifiers m) {
  press(g, x, y, button, m);
  release(g, x, y, button, m);
}

void InputInjector::enter(Graphic& g, Distance x, Distance y) {
  auto e = pointer_event<PointerEnter>(x, y, 0, {});
  g.handle_event(*e);
}

void InputInjector::leave(Graphic& g, Distance x, Distance y) {
  auto e = pointer_event<PointerLeave>(x, y, 0, {});
  g.handle_event(*e);
}

void InputInjector::drag(Graphic& g, Distance x0, Distance y0, Distance x1, Distance y1, int steps) {
  press(g, x0, y0);
  // With 4 steps from 0 to 100pt the motions land at 25, 50, 75 and 100pt. With 0 steps there is
  // only the press and the release.
  for (int i = 1; i <= steps; ++i) {
    double f = static_cast<double>(i) / steps;
    motion(g, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
  }
  release(g, x1, y1);
}

void InputInjector::drag_started(Graphic& g, Distance x, Distance y) {
  auto e = pointer_event<DragStarted>(x, y, left_button, {});
  g.handle_event(*e);
}

void InputInjector::drag_over(Graphic& g, Distance x, Distance y) {
  auto e = pointer_event<DragOver>(x, y, 0, {});
  g.handle_event(*e);
}

void InputInjector::wheel(Graphic& g, Distance x, Distance y, int delta, int axis, bool page) {
  auto e = pointer_event<PointerScroll>(x, y, 0, {});
  e->delta = delta;
  e->axis = axis;
  e->page = page;
  g.handle_event(*e);
}

void InputInjector::wheel_units(Graphic& g, Distance x, Distance y, int delta, int unit_count, int axis) {
  auto e = pointer_event<PointerScroll>(x, y, 0, {});
  e->delta = delta;
  e->axis = axis;
  e->unit_count = unit_count;
  g.handle_event(*e);
}

void InputInjector::gesture_begin(Graphic& g, Distance x, Distance y, bool grab) {
  Ref<Graphic> keep(&g);
  // The grab is in place before g sees the begin event. It does not set grab_button_;
  // gesture_end() is what releases it.
  if (grab) GuiManager::current().grab_pointer(g);
  auto e = pointer_event<GestureBegin>(x, y, 0, {});
  g.handle_event(*e);
}

void InputInjector::gesture_pan(Graphic& g, double dx, double dy) {
  Ref<Graphic> keep(&g);
  // The event carries the origin of g, converted if another graphic holds the grab; the movement
  // itself is in dx and dy, passed on unconverted.
  Distance x{}, y{};
  Graphic& to = route(g, x, y);
  auto e = pointer_event<GesturePan>(x, y, 0, {});
  e->dx = dx;
  e->dy = dy;
  to.handle_event(*e);
}

void InputInjector::gesture_end(Graphic& g) {
  Ref<Graphic> keep(&g);
  Distance x{}, y{};
  Graphic& to = route(g, x, y);
  Ref<Graphic> keep_to(&to);
  auto e = pointer_event<GestureEnd>(x, y, 0, {});
  to.handle_event(*e);
  // The handler may already have ended the grab or passed it on, so it is released only if this
  // receiver still holds it.
  if (GuiManager::current().grabbed_object_p(to)) GuiManager::current().release_pointer_grab();
}

Graphic* InputInjector::key_target(Graphic* target) {
  return target ? target : GuiManager::current().focus_manager().focus();
}

template <class E>
void InputInjector::send_key(char16_t value, Modifiers m, Graphic* target) {
  Graphic* to = key_target(target);
  auto e = make<E>();
  e->value = value;
  e->modifiers = m;
  // Set even when there is no target and no focus, so last_key_event() may return an event that
  // nobody received.
  last_key_ = e;
  if (to) Ref<Graphic>(to)->handle_event(*e);
}

void InputInjector::key(char16_t value, Modifiers m, Graphic* target) { send_key<KeyPress>(value, m, target); }

void InputInjector::key_release(char16_t value, Modifiers m, Graphic* target) {
  send_key<RawKeyRelease>(value, m, target);
}

// Sends one pair per UTF-16 unit, so a character outside the basic plane arrives as two. Without a
// target the focus is looked up for each event: if a press moves the focus, its release goes to
// the new holder.
void InputInjector::type(const String& text, Graphic* target) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    key(text[i], {}, target);
    key_release(text[i], {}, target);
  }
}

void InputInjector::blur() { GuiManager::current().focus_manager().set_focus(nullptr); }

void InputInjector::view_lost_focus() { GuiManager::current().focus_manager().view_lost_focus(); }

void lay_out(Graphic& g, Distance w, Distance h, int pass) {
  g.set_size(LayoutContext{pass}, GRect::of_size(w, h));
}

}  // namespace orvo::test
