// Timer: ticks delivered as TimerEvents through the thread's queue.
//
// enable(delay) schedules the first tick after delay (the interval when not given), then one every
// interval. Each tick is queued; it reaches the timer's handler (and the handlers attached to the timer)
// when the queue delivers it. A tick still queued when the timer is disabled, re-enabled or destroyed is
// dropped, so nothing fires after disable(). The queue does not keep a timer alive: a timer dies with its
// owner, and its pending ticks with it.
#pragma once

#include <functional>

#include "platform/core/Args.h"
#include "platform/core/Clock.h"
#include "platform/gui-base/GuiEvents.h"

namespace orvo {

class Timer : public EventTarget {
public:
  using TickFn = std::function<void(TimerEvent&)>;

private:
  friend struct ::orvo::Construct;
  Timer();
  // make<Timer>(12_ms, [this](TimerEvent&) { tick(); }): a disabled timer with this interval and handler.
  Timer(Time interval, TickFn on_tick);

public:
  ~Timer() override;

  // Keywords: interval (Time), delay (Time, the first tick; enables the timer), enabled? (bool);
  // positional: an EventHandler.
  void init(Args& args) override;

  Time interval() const { return interval_; }
  // Takes effect from the next tick.
  void set_interval(Time t);
  void set_handler(TickFn fn) { on_tick_ = std::move(fn); }

  void enable() { enable(interval_); }
  void enable(Time delay);
  void disable();
  bool enabled() const { return alarm_.active(); }
  std::size_t tick_count() const { return ticks_; }

  void on_event(Event& e) override;

private:
  class Relay;
  void queue_tick();

  Time interval_{0.1};
  TickFn on_tick_;
  Alarm alarm_;
  Ref<Relay> relay_;
  std::uint64_t generation_ = 0;
  std::size_t ticks_ = 0;
};

}  // namespace orvo
