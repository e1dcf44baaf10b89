// Events, event targets and the per-thread FIFO event queue.
//
// Each thread has one queue shared by all its targets. enqueue_event appends and never delivers inside the
// call; handle_event delivers at once: the attached handlers in attachment order, then the class's own
// method (Event::dispatch, which event classes override to call their on_... method). The same event
// object may be pending twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Args.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

class EventTarget;

class Event : public Object {
public:
  // Events are small, made by the thousand and mostly gone soon after delivery: their memory is kept by
  // the thread that frees them and handed out again (Event.cpp), so a burst costs no trips to malloc.
  static void* operator new(std::size_t n);
  static void operator delete(void* p, std::size_t n) noexcept;

  bool consumed() const noexcept { return consumed_; }
  // Virtual: an event that wraps another consumes both.
  virtual void consume() noexcept { consumed_ = true; }
  void set_consumed(bool v) noexcept { consumed_ = v; }
  // The class's own method of the target; called after the attached handlers.
  virtual void dispatch(EventTarget& target);

private:
  bool consumed_ = false;
};

class EventTarget : public Object {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~EventTarget() override;
  using Handler = std::function<void(Event&)>;
  using HandlerId = std::uint64_t;

  // event_class names the event class the handler is for, so that handlers can be found and removed by
  // class; null leaves it unnamed.
  HandlerId add_event_handler(Handler h, const std::type_info* event_class = nullptr);
  // A handler that only hears events of class E (or a subclass).
  // The answer of the class test is kept for the last class of event heard, so that a handler hearing one
  // kind of event over and over casts once.
  template <class E, class F>
  HandlerId on(F fn) {
    return add_event_handler([fn = std::move(fn), seen = static_cast<const std::type_info*>(nullptr),
                              hears = false](Event& e) mutable {
      const std::type_info& cls = typeid(e);
      if (&cls != seen) {
        hears = dynamic_cast<E*>(&e) != nullptr;
        seen = &cls;
      }
      if (hears) fn(static_cast<E&>(e));
    }, &typeid(E));
  }
  void remove_event_handler(HandlerId id);
  // Removes every handler attached for exactly the event class cls; answers how many went.
  std::size_t remove_event_handlers_for(const std::type_info& cls);
  std::size_t handler_count() const noexcept;
  // The number of handlers attached for exactly the event class cls.
  std::size_t handler_count_for(const std::type_info& cls) const noexcept;

  // Appends to the current thread's queue; delivered later by the event loop.
  void enqueue_event(Ref<Event> e);
  // The one spelling for "queue a new event of class E": enqueue_event(make<E>(args...)).
  template <class E, class... A>
  void queue_event(A&&... args) { enqueue_event(make<E>(std::forward<A>(args)...)); }
  // Delivers now: attached handlers in order, then e.dispatch(*this). A handler attached during delivery
  // hears the next event, not this one; a handler removed during delivery is not called afterwards.
  void handle_event(Event& e);
  // The fallback of Event::dispatch for events without a method of their own.
  virtual void on_event(Event& e) {}

  // A mark a package gives the targets that have its event methods (the GUI base marks its visuals), so
  // that an event's dispatch finds them with one compare instead of a cast through the target's class
  // tree, which is costly for the deep, multiply inherited classes of controls. 0 is a plain target.
  std::uint8_t method_family() const noexcept { return method_family_; }

protected:
  // Set by the constructor of the class that defines the methods; subclasses inherit it.
  void set_method_family(std::uint8_t f) noexcept { method_family_ = f; }

private:
  friend class EventQueue;
  // A removed entry keeps its place and its handler (marked removed) while a delivery runs, and is
  // compacted after the outermost delivery, so a handler that removes itself finishes its call. The
  // handler lives on the heap, so entries may move when a handler attaches another.
  struct Entry {
    HandlerId id;
    std::unique_ptr<const Handler> fn;
    const std::type_info* event_class;
    bool removed = false;
  };
  template <class Pred> std::size_t remove_handlers_if(Pred pred);
  // handle_event without taking references: the caller holds the target and the event.
  void deliver(Event& e);
  std::vector<Entry> handlers_;
  HandlerId next_id_ = 1;
  int delivering_ = 0;
  bool removed_during_delivery_ = false;
  std::uint8_t method_family_ = 0;
};

class EventQueue {
public:
  // An entry is plain data (two words), so that moving, compacting and emptying the queue touch no
  // reference counts. The queue owns one reference to each entry's event, and one to its target where the
  // entry starts a run of entries to that target (holds()): the rest of the run is kept alive by it, or by
  // the delivery in progress that hands its reference on.
  template <class T>
  struct Ptr {
    T* ptr;
    T* get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
  };
  // The target, with the entry's hold mark in the pointer's lowest bit (targets are word-aligned).
  struct TargetPtr {
    std::uintptr_t bits;
    static TargetPtr of(EventTarget* t, bool hold) noexcept {
      return {reinterpret_cast<std::uintptr_t>(t) | static_cast<std::uintptr_t>(hold)};
    }
    EventTarget* get() const noexcept { return reinterpret_cast<EventTarget*>(bits & ~std::uintptr_t(1)); }
    EventTarget* operator->() const noexcept { return get(); }
    EventTarget& operator*() const noexcept { return *get(); }
    bool holds() const noexcept { return bits & 1; }
  };
  static_assert(alignof(EventTarget) >= 2);
  struct Pending { TargetPtr target; Ptr<Event> event; };
  static_assert(std::is_trivially_copyable_v<Pending>);
  using DeliveryObserver = std::function<void(EventTarget&, Event&)>;

  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;
  ~EventQueue() { clear(); }

  // The queue of the calling thread.
  static EventQueue& current();

  void enqueue(Ref<EventTarget> target, Ref<Event> event) {
    EventTarget* t = target.get();
    const bool hold = empty() || buf_[tail_ - 1].target.get() != t;
    if (hold) target.leak();  // the entry takes the reference over
    append({TargetPtr::of(t, hold), {event.leak()}});
  }
  // The same, for a target the caller keeps alive until this returns.
  void enqueue(EventTarget& target, Ref<Event> event) {
    const bool hold = empty() || buf_[tail_ - 1].target.get() != &target;
    if (hold) target.retain();
    append({TargetPtr::of(&target, hold), {event.leak()}});
  }
  // Delivers the oldest pending event; false when there was none.
  bool dispatch_one();
  // Delivers until the queue is empty, including events queued meanwhile; answers how many.
  std::size_t run_until_idle();
  std::size_t size() const noexcept { return tail_ - head_; }
  bool empty() const noexcept { return head_ == tail_; }
  // The pending events, oldest first; valid until the queue next changes.
  std::span<const Pending> pending() const noexcept { return {buf_.get() + head_, size()}; }
  void clear();
  // Told of every delivery from the queue, before the handlers (the test recorder).
  void set_delivery_observer(DeliveryObserver fn) { observer_ = std::move(fn); }
  const DeliveryObserver& delivery_observer() const noexcept { return observer_; }

private:
  void append(const Pending& p) {
    if (tail_ == cap_) make_room();
    buf_[tail_++] = p;
  }
  // The buffer is full: a queue that never runs dry drops its delivered entries when at least half of
  // them are delivered, so each entry moves at most once per doubling; otherwise the buffer doubles.
  void make_room();
  // Delivers the oldest entry; the queue is not empty.
  inline void deliver_next();

  // The entries [head_, tail_) are pending; those before head_ were delivered (their references given
  // up). The buffer keeps its room when the queue runs dry, so queueing allocates nothing once the queue
  // has grown to the usual burst; its growth is out of line, so that appending is a few stores.
  std::unique_ptr<Pending[]> buf_;
  std::size_t head_ = 0, tail_ = 0, cap_ = 0;
  DeliveryObserver observer_;
};

}  // namespace orvo
