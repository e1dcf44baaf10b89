// Observable and Observer: synchronous notification in registration order.
//
// An observer unregisters itself when destroyed, and an observable tells its observers when it goes, so
// neither side is left holding a dangling pointer. A message goes to the observers registered when its
// delivery starts, in registration order: one added meanwhile hears from the next message on, one that
// stops observing meanwhile still hears this message, and only one destroyed meanwhile is skipped. When
// the observable itself is destroyed during a delivery, that delivery stops.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Any.h"

namespace orvo {

class Observer;

class Observable {
public:
  Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  virtual ~Observable();

  // Delivers message (which may be null) to every observer registered now, in registration order.
  // One observer (a range's control, mostly) is called here directly: nothing is read after its call,
  // so whatever it destroys meanwhile (itself, this observable) cannot be reached, and no delivery record
  // is needed.
  void notify_observers(const Any& message = Any());
  const std::vector<Observer*>& observers() const { return observers_; }
  std::size_t observer_count() const { return observers_.size(); }

private:
  friend class Observer;
  void notify_each(const Any& message);
  void add_observer(Observer* o);
  void remove_observer(Observer* o);

  std::vector<Observer*> observers_;
};

class Observer {
public:
  Observer() = default;
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  virtual ~Observer();

  // Registers with o; observing the same observable twice registers once.
  void observe(Observable& o);
  void stop_observing(Observable& o);
  void stop_observing_all();
  bool observing(const Observable& o) const;

  // sender is the observable that sent the message.
  virtual void handle_observer_message(Observable& sender, const Any& message) = 0;
  // The observable is being destroyed; it has already dropped this observer.
  virtual void observable_destroyed(Observable& sender) {}

private:
  friend class Observable;
  std::vector<Observable*> observed_;
};

inline void Observable::notify_observers(const Any& message) {
  if (observers_.size() == 1) observers_.front()->handle_observer_message(*this, message);
  else if (!observers_.empty()) notify_each(message);
}

}  // namespace orvo
