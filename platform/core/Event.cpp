#include "platform/core/Event.h"

#include <algorithm>
#include <cstring>

namespace orvo {

namespace {

// Freed event memory by size (in steps of 16 bytes up to 128), kept per thread for the next events of
// that size. The lists are plain data, constant-initialized, so events freed while the thread's other
// objects are destroyed at its exit still find them; once the thread's own cleanup has run (gone), memory
// goes straight back to the heap. Under AddressSanitizer the heap is used throughout, so that a stale
// event is still caught.
struct EventMemory {
  static constexpr std::size_t step = 16, classes = 8, kept_per_class = 8192;
  struct Block { Block* next; };
  Block* free[classes];
  std::uint32_t count[classes];
  bool cleanup_registered, gone;
};
// Read at a fixed offset from the thread pointer, without a call: Core is loaded with the program, and a
// program that opens it later finds room for these few bytes in the static TLS block's reserve.
constinit thread_local EventMemory event_memory __attribute__((tls_model("initial-exec"))){};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool keep_event_memory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool keep_event_memory = false;
#else
constexpr bool keep_event_memory = true;
#endif
#else
constexpr bool keep_event_memory = true;
#endif

struct EventMemoryCleanup {
  ~EventMemoryCleanup() {
    EventMemory& m = event_memory;
    m.gone = true;
    for (std::size_t c = 0; c < EventMemory::classes; ++c)
      while (EventMemory::Block* b = m.free[c]) {
        m.free[c] = b->next;
        ::operator delete(b);
      }
  }
};

EventQueue& this_thread_queue() {
  thread_local EventQueue queue __attribute__((tls_model("initial-exec")));
  return queue;
}

std::size_t size_class(std::size_t n) { return (n + EventMemory::step - 1) / EventMemory::step - 1; }

}  // namespace

void* Event::operator new(std::size_t n) {
  const std::size_t c = size_class(n);
  if (!keep_event_memory || c >= EventMemory::classes) return ::operator new(n);
  EventMemory& m = event_memory;
  if (EventMemory::Block* b = m.free[c]) {
    m.free[c] = b->next;
    --m.count[c];
    return b;
  }
  return ::operator new((c + 1) * EventMemory::step);
}

void Event::operator delete(void* p, std::size_t n) noexcept {
  const std::size_t c = size_class(n);
  EventMemory& m = event_memory;
  if (!keep_event_memory || c >= EventMemory::classes || m.gone || m.count[c] >= EventMemory::kept_per_class) {
    ::operator delete(p);
    return;
  }
  if (!m.cleanup_registered) {
    // The first memory the thread keeps: the cleanup that gives it back at the thread's exit.
    thread_local EventMemoryCleanup cleanup;
    (void)cleanup;
    m.cleanup_registered = true;
  }
  auto* b = static_cast<EventMemory::Block*>(p);
  b->next = m.free[c];
  m.free[c] = b;
  ++m.count[c];
}

void Event::dispatch(EventTarget& target) { target.on_event(*this); }

EventTarget::HandlerId EventTarget::add_event_handler(Handler h, const std::type_info* event_class) {
  HandlerId id = next_id_++;
  handlers_.push_back({id, std::make_unique<const Handler>(std::move(h)), event_class});
  return id;
}

template <class Pred>
std::size_t EventTarget::remove_handlers_if(Pred pred) {
  std::size_t n = 0;
  for (auto& e : handlers_)
    if (!e.removed && pred(e)) {
      e.removed = true;
      ++n;
    }
  if (n) {
    if (delivering_) removed_during_delivery_ = true;
    else std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
  }
  return n;
}

void EventTarget::remove_event_handler(HandlerId id) {
  remove_handlers_if([id](const Entry& e) { return e.id == id; });
}

std::size_t EventTarget::remove_event_handlers_for(const std::type_info& cls) {
  return remove_handlers_if([&cls](const Entry& e) { return e.event_class && *e.event_class == cls; });
}

std::size_t EventTarget::handler_count() const noexcept {
  return static_cast<std::size_t>(
      std::count_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return !e.removed; }));
}

std::size_t EventTarget::handler_count_for(const std::type_info& cls) const noexcept {
  return static_cast<std::size_t>(std::count_if(handlers_.begin(), handlers_.end(), [&cls](const Entry& e) {
    return !e.removed && e.event_class && *e.event_class == cls;
  }));
}

void EventTarget::enqueue_event(Ref<Event> e) { this_thread_queue().enqueue(*this, std::move(e)); }

void EventTarget::handle_event(Event& e) {
  // A handler may drop the last other reference to the target or the event. An object that nobody holds
  // yet (an event on the caller's stack) is not taken over, or releasing it here would delete it.
  Ref<EventTarget> keep(ref_count() > 0 ? this : nullptr);
  Ref<Event> keep_event(e.ref_count() > 0 ? &e : nullptr);
  deliver(e);
}

void EventTarget::deliver(Event& e) {
  if (!handlers_.empty()) {
    ++delivering_;
    struct Done {
      EventTarget* self;
      ~Done() {
        if (--self->delivering_ == 0 && self->removed_during_delivery_) {
          self->removed_during_delivery_ = false;
          std::erase_if(self->handlers_, [](const Entry& x) { return x.removed; });
        }
      }
    } done{this};
    // Handlers attached meanwhile lie past n and hear from the next event on.
    const std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Entry& entry = handlers_[i];
      if (!entry.removed) (*entry.fn)(e);
    }
  }
  e.dispatch(*this);
}

EventQueue& EventQueue::current() { return this_thread_queue(); }

bool EventQueue::dispatch_one() {
  if (empty()) return false;
  deliver_next();
  return true;
}

void EventQueue::deliver_next() {
  const Pending p = buf_[head_++];
  if (head_ == tail_) head_ = tail_ = 0;
  // The queue's references, taken out with the entry, live until the delivery ends (also when a handler
  // throws). A target held by the entry that began a run of entries to it stays held until the run's last
  // one is delivered: the reference goes on to the run's next entry, so a burst costs one count.
  struct Release {
    EventQueue& q;
    const Pending& p;
    ~Release() {
      if (p.target.holds()) {
        // The next entry, to the same target and not holding it: bits equal to p's without the mark.
        if (!q.empty() && q.buf_[q.head_].target.bits == (p.target.bits & ~std::uintptr_t(1)))
          q.buf_[q.head_].target.bits |= 1;
        else
          p.target->release();
      }
      p.event->release();
    }
  } release{*this, p};
  if (observer_) observer_(*p.target, *p.event);
  // Most targets have no attached handlers: the class's own method at once.
  if (p.target->handlers_.empty()) p.event->dispatch(*p.target);
  else p.target->deliver(*p.event);
}

void EventQueue::make_room() {
  const std::size_t live = tail_ - head_;
  if (cap_ > 0 && head_ * 2 >= tail_) {
    std::memmove(buf_.get(), buf_.get() + head_, live * sizeof(Pending));
  } else {
    const std::size_t cap = cap_ ? cap_ * 2 : 64;
    std::unique_ptr<Pending[]> grown(new Pending[cap]);
    if (live) std::memcpy(grown.get(), buf_.get() + head_, live * sizeof(Pending));
    buf_ = std::move(grown);
    cap_ = cap;
  }
  head_ = 0;
  tail_ = live;
}

void EventQueue::clear() {
  // Taken out first: releasing an event or a target may run a destructor that queues again.
  std::unique_ptr<Pending[]> gone = std::move(buf_);
  const std::size_t from = head_, to = tail_, cap = cap_;
  head_ = tail_ = cap_ = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (gone[i].target.holds()) gone[i].target->release();
    gone[i].event->release();
  }
  if (!buf_) {  // keep the room
    buf_ = std::move(gone);
    cap_ = cap;
  }
}

std::size_t EventQueue::run_until_idle() {
  std::size_t n = 0;
  for (; !empty(); ++n) deliver_next();
  return n;
}

EventTarget::~EventTarget() = default;

}  // namespace orvo
