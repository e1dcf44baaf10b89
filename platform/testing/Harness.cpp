/*
 * Puts a test in charge of the thread's clock and event queue, and logs what the queue delivers.
 * Both classes work as scopes: the constructor saves what was installed and the destructor puts it
 * back, so nested instances must end in reverse order.
 */
#include "platform/testing/Harness.h"

namespace orvo::test {

// clock_ is declared before previous_, so it is already constructed when its address is installed
// here.
Harness::Harness() : previous_(Clock::install(&clock_)) { EventQueue::current().clear(); }

Harness::~Harness() {
  EventQueue::current().clear();
  Clock::install(previous_);
}

EventRecorder::EventRecorder() : outer_(EventQueue::current().delivery_observer()) {
  // The lambda captures this, so the recorder must stay at one address while it is installed.
  EventQueue::current().set_delivery_observer([this](EventTarget& t, Event& e) {
    if (outer_) outer_(t, e);
    entries_.push_back({&t, e.class_name().to_utf8(), Clock::current().now()});
  });
}

EventRecorder::~EventRecorder() { EventQueue::current().set_delivery_observer(std::move(outer_)); }

std::vector<std::string> EventRecorder::classes(const EventTarget* target) const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (!target || e.target == target) out.push_back(e.event_class);
  return out;
}

std::size_t EventRecorder::count(const std::string& event_class, const EventTarget* target) const {
  std::size_t n = 0;
  for (auto& e : entries_)
    if ((!target || e.target == target) && e.event_class == event_class) ++n;
  return n;
}

std::vector<std::string> pending_classes(const EventTarget* target) {
  std::vector<std::string> out;
  for (auto& p : EventQueue::current().pending())
    if (!target || p.target.get() == target) out.push_back(p.event->class_name().to_utf8());
  return out;
}

}  // namespace orvo::test
