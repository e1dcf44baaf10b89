// The deterministic test harness: a virtual clock installed for the test's thread, the event queue run on
// demand, and a recorder of deliveries.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Event.h"
#include "platform/core/Exception.h"

namespace orvo::test {

// Installs a virtual clock for the calling thread for its lifetime; pending events are dropped at the end.
class Harness {
public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  VirtualClock& clock() { return clock_; }
  double now() const { return clock_.now(); }
  // Fires every due alarm in time order, running the queue until idle after each.
  void advance(double seconds) { clock_.advance(seconds); }
  std::size_t run_until_idle() { return EventQueue::current().run_until_idle(); }
  std::size_t pending() const { return EventQueue::current().size(); }

private:
  VirtualClock clock_;
  Clock* previous_;
};

// Records every delivery from the thread's queue: the target and the event's class, in delivery order.
// Recorders nest: an inner one passes each delivery on to the one before it and restores it when it goes.
class EventRecorder {
public:
  struct Entry {
    const EventTarget* target;
    std::string event_class;  // the runtime's class name ("Action", "ValueChanged")
    double time;              // the clock's time at delivery
  };
  EventRecorder();
  ~EventRecorder();

  const std::vector<Entry>& entries() const { return entries_; }
  // The class names delivered to target (or to every target when null), in order.
  std::vector<std::string> classes(const EventTarget* target = nullptr) const;
  std::size_t count(const std::string& event_class, const EventTarget* target = nullptr) const;
  void clear() { entries_.clear(); }

private:
  std::vector<Entry> entries_;
  EventQueue::DeliveryObserver outer_;  // a recorder that was listening before this one; it still hears
};

// The message of the exception of class E that f raises, or "(nothing raised)" when it raises none.
template <class E = Exception, class F>
std::string raised_message(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.message().to_utf8();
  }
  return "(nothing raised)";
}

// The class names of the events pending in the thread's queue for target (or every target), in order.
std::vector<std::string> pending_classes(const EventTarget* target = nullptr);

}  // namespace orvo::test
