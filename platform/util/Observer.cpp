#include "platform/util/Observer.h"

#include <algorithm>
#include <memory>

namespace orvo {

namespace {

// One delivery in progress on this thread: the observers it still has to reach. Deliveries nest (an
// observer may change a model while hearing another), so they form a stack through `outer`. Observers and
// observables are used on one thread, so the stack of the destroying thread is the one that matters.
struct Delivery {
  static constexpr std::size_t inline_size = 32;
  Observable* from;
  Observer** targets;
  std::size_t count;
  Delivery* outer;
};
// util is loaded with the program's first packages; a library opened later finds room for these eight
// bytes in the static TLS block's reserve, and the pointer is read without a call.
thread_local Delivery* current_delivery __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

Observable::~Observable() {
  for (Delivery* d = current_delivery; d; d = d->outer)
    if (d->from == this) d->from = nullptr;
  auto list = std::move(observers_);
  for (Observer* o : list) {
    std::erase(o->observed_, this);
    o->observable_destroyed(*this);
  }
}

void Observable::add_observer(Observer* o) {
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Observable::remove_observer(Observer* o) {
  auto it = std::find(observers_.begin(), observers_.end(), o);
  if (it != observers_.end()) observers_.erase(it);
}

void Observable::notify_each(const Any& message) {
  const std::size_t n = observers_.size();
  // The snapshot lives on the stack for up to a few dozen observers (a long text has a range per mark,
  // and every keystroke reaches them all).
  Observer* inline_targets[Delivery::inline_size];
  std::unique_ptr<Observer*[]> heap_targets;
  Observer** targets = inline_targets;
  if (n > Delivery::inline_size) {
    heap_targets.reset(new Observer*[n]);
    targets = heap_targets.get();
  }
  std::copy(observers_.begin(), observers_.end(), targets);
  Delivery*& top = current_delivery;
  Delivery d{this, targets, n, top};
  top = &d;
  struct Pop {
    Delivery*& top;
    Delivery* outer;
    ~Pop() { top = outer; }
  } pop{top, d.outer};
  for (std::size_t i = 0; i < n && d.from; ++i)
    if (Observer* o = targets[i]) o->handle_observer_message(*this, message);
}

Observer::~Observer() {
  // Deliveries in progress must not reach this observer, whether or not it is still registered.
  for (Delivery* d = current_delivery; d; d = d->outer)
    std::replace(d->targets, d->targets + d->count, static_cast<Observer*>(this), static_cast<Observer*>(nullptr));
  stop_observing_all();
}

void Observer::observe(Observable& o) {
  if (observing(o)) return;
  observed_.push_back(&o);
  o.add_observer(this);
}

void Observer::stop_observing(Observable& o) {
  auto it = std::find(observed_.begin(), observed_.end(), &o);
  if (it == observed_.end()) return;
  observed_.erase(it);
  o.remove_observer(this);
}

void Observer::stop_observing_all() {
  auto list = std::move(observed_);
  for (Observable* o : list) o->remove_observer(this);
}

bool Observer::observing(const Observable& o) const {
  return std::find(observed_.begin(), observed_.end(), &o) != observed_.end();
}

}  // namespace orvo
