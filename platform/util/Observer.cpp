#include "platform/util/Observer.h"

#include <algorithm>

namespace orvo {

Observable::~Observable() {
  auto list = std::move(observers_);
  for (Observer* o : list) {
    if (!o) continue;
    std::erase(o->observed_, this);
    o->observable_destroyed(*this);
  }
}

void Observable::add_observer(Observer* o) {
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Observable::remove_observer(Observer* o) {
  auto it = std::find(observers_.begin(), observers_.end(), o);
  if (it == observers_.end()) return;
  if (delivering_) *it = nullptr;
  else observers_.erase(it);
}

std::size_t Observable::observer_count() const {
  return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(), [](Observer* o) { return o; }));
}

void Observable::notify_observers(const Any& message) {
  ++delivering_;
  struct Done {
    Observable* self;
    ~Done() {
      if (--self->delivering_ == 0) std::erase(self->observers_, nullptr);
    }
  } done{this};
  // Observers added during delivery are past n and hear from the next message on.
  const std::size_t n = observers_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Observer* o = observers_[i]) o->handle_observer_message(*this, message);
}

Observer::~Observer() { stop_observing_all(); }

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
