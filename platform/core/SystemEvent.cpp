#include "platform/core/SystemEvent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/core/Thread.h"

namespace orvo {

namespace {

struct SystemEventQueue {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Ref<SystemEvent>> events;  // oldest first
  bool closed = false;                  // the thread has ended; nothing more is accepted
};

// Queues are shared with enqueuers that looked one up just before its thread ended, so a closed queue
// lives until the last of them lets go.
struct QueueRegistry {
  std::mutex lock;
  std::unordered_map<int, std::shared_ptr<SystemEventQueue>> by_thread;
};

QueueRegistry& registry() {
  static QueueRegistry* r = new QueueRegistry;  // lives as long as the process, past thread-local teardown
  return *r;
}

std::shared_ptr<SystemEventQueue> find_queue(int thread_id) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.by_thread.find(thread_id);
  return it == r.by_thread.end() ? nullptr : it->second;
}

void free_event(Ref<SystemEvent>& event) {
  event->unsafe_free();
  event = nullptr;
}

// Frees the event however its handling ended.
struct FreeOnExit {
  Ref<SystemEvent>& event;
  ~FreeOnExit() { free_event(event); }
};

constinit std::atomic<EngineEventMaker> the_engine_event_maker{nullptr};

}  // namespace

void SystemEvent::handle_event() {
  std::exception_ptr failure;
  try {
    handle_self();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    finish_self(current_thread_id());
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

void enqueue_system_event_for_thread_id_aux(Ref<SystemEvent> event, int thread_id) {
  ORVO_ASSERT(event, "event != null");
  if (auto q = find_queue(thread_id)) {
    std::unique_lock g(q->lock);
    if (!q->closed) {
      q->events.push_back(std::move(event));
      g.unlock();
      q->ready.notify_one();
      return;
    }
  }
  free_event(event);
  error("No system event queue for thread %d", thread_id);
}

std::size_t dispatch_system_events(std::size_t max, double timeout_seconds) {
  auto q = find_queue(current_thread_id());
  if (!q) return 0;  // the thread is ending
  std::size_t handled = 0;
  while (handled < max) {
    Ref<SystemEvent> event;
    {
      std::unique_lock g(q->lock);
      if (q->events.empty() && handled == 0 && timeout_seconds > 0) {
        auto ready = [&] { return !q->events.empty(); };
        // Past about 30 years the wait is unbounded: the deadline would not fit the clock's ticks.
        if (timeout_seconds > 1e9) q->ready.wait(g, ready);
        else q->ready.wait_for(g, std::chrono::duration<double>(timeout_seconds), ready);
      }
      if (q->events.empty()) break;
      event = std::move(q->events.front());
      q->events.pop_front();
    }
    ++handled;
    FreeOnExit free_after{event};
    event->handle_event();
  }
  return handled;
}

std::size_t pending_system_events(int thread_id) {
  auto q = find_queue(thread_id);
  if (!q) return 0;
  std::lock_guard g(q->lock);
  return q->events.size();
}

EngineEventMaker engine_event_maker() { return the_engine_event_maker.load(std::memory_order_acquire); }

EngineEventMaker set_engine_event_maker(EngineEventMaker maker) {
  return the_engine_event_maker.exchange(maker, std::memory_order_acq_rel);
}

std::vector<Ref<SystemEvent>> take_queued_system_events_for_testing(int thread_id) {
  std::vector<Ref<SystemEvent>> taken;
  if (auto q = find_queue(thread_id)) {
    std::lock_guard g(q->lock);
    for (auto& e : q->events) taken.push_back(std::move(e));
    q->events.clear();
  }
  return taken;
}

void detail::open_system_event_queue(int thread_id) {
  auto q = std::make_shared<SystemEventQueue>();
  auto& r = registry();
  std::lock_guard g(r.lock);
  r.by_thread[thread_id] = std::move(q);
}

void detail::close_system_event_queue(int thread_id) {
  std::shared_ptr<SystemEventQueue> q;
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.by_thread.find(thread_id);
    if (it == r.by_thread.end()) return;
    q = std::move(it->second);
    r.by_thread.erase(it);
  }
  std::deque<Ref<SystemEvent>> left;
  {
    std::lock_guard g(q->lock);
    q->closed = true;
    left.swap(q->events);
  }
  for (auto& e : left) free_event(e);  // outside the locks: freeing may run arbitrary destructors
}

SystemEvent::~SystemEvent() = default;

}  // namespace orvo
