#include "platform/core/Event.h"

#include <algorithm>

namespace orvo {

void Event::dispatch(EventTarget& target) { target.on_event(*this); }

EventTarget::HandlerId EventTarget::add_event_handler(Handler h, const std::type_info* event_class) {
  HandlerId id = next_id_++;
  handlers_.push_back({id, std::move(h), event_class});
  return id;
}

void EventTarget::remove_event_handler(HandlerId id) {
  std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
}

std::size_t EventTarget::remove_event_handlers_for(const std::type_info& cls) {
  return std::erase_if(handlers_, [&cls](const Entry& e) { return e.event_class && *e.event_class == cls; });
}

std::size_t EventTarget::handler_count_for(const std::type_info& cls) const noexcept {
  return static_cast<std::size_t>(std::count_if(handlers_.begin(), handlers_.end(), [&cls](const Entry& e) {
    return e.event_class && *e.event_class == cls;
  }));
}

void EventTarget::enqueue_event(Ref<Event> e) { EventQueue::current().enqueue(Ref<EventTarget>(this), std::move(e)); }

void EventTarget::handle_event(Event& e) {
  Ref<EventTarget> keep(this);  // a handler may drop the last other reference
  Ref<Event> keep_event(&e);
  if (!handlers_.empty()) {
    // Handlers attached or removed during delivery take effect from the next event.
    std::vector<Entry> snapshot = handlers_;
    for (auto& h : snapshot) h.fn(e);
  }
  e.dispatch(*this);
}

EventQueue& EventQueue::current() {
  thread_local EventQueue queue;
  return queue;
}

void EventQueue::enqueue(Ref<EventTarget> target, Ref<Event> event) {
  pending_.push_back({std::move(target), std::move(event)});
}

bool EventQueue::dispatch_one() {
  if (pending_.empty()) return false;
  Pending p = std::move(pending_.front());
  pending_.pop_front();
  if (observer_) observer_(*p.target, *p.event);
  p.target->handle_event(*p.event);
  return true;
}

std::size_t EventQueue::run_until_idle() {
  std::size_t n = 0;
  while (dispatch_one()) ++n;
  return n;
}

}  // namespace orvo
