/*
 * Turns alarm callbacks into queued events. The alarm calls queue_tick, which stamps an event with
 * the current generation and queues it on the relay; the relay passes it to the timer if the stamp
 * still matches, and on_event then runs the handler.
 */
#include "platform/gui-base/Timer.h"

#include "platform/gui-base/Graphic.h"

namespace orvo {

// The queue holds the relay, not the timer: a destroyed timer clears it, and its ticks go nowhere.
class Timer::Relay : public EventTarget {
public:
  Timer* timer = nullptr;
  void on_event(Event& e) override {
    auto* tick = dynamic_cast<TimerEvent*>(&e);
    // A tick queued at generation 3 is dropped once disable or enable has moved the timer to 4.
    if (!timer || !tick || tick->generation != timer->generation_) return;
    // A handler may release the last other reference to the timer, so this one keeps it alive
    // until handle_event returns.
    Ref<Timer> keep(timer);
    ++timer->ticks_;
    timer->handle_event(*tick);
  }
};

Timer::Timer() : alarm_([this] { queue_tick(); }), relay_(make<Relay>()) { relay_->timer = this; }

Timer::Timer(Time interval, TickFn on_tick) : Timer() {
  interval_ = interval;
  on_tick_ = std::move(on_tick);
}

Timer::~Timer() { relay_->timer = nullptr; }

void Timer::init(Args& args) {
  if (auto v = args.take("interval")) interval_ = v->as_time();
  std::optional<Time> delay;
  if (auto v = args.take("delay")) delay = v->as_time();
  bool on = false;
  if (auto v = args.take("enabled?")) on = v->as_bool();
  auto positional = std::move(args.positional());
  args.positional().clear();
  for (auto& p : positional) {
    if (auto* h = p.as<EventHandler>()) h->attach_to(*this);
    else args.add(p);  // refused below
  }
  EventTarget::init(args);
  // Starts last, after the handlers are attached. A delay wins over enabled?, even when that is
  // false.
  if (delay) enable(*delay);
  else if (on) enable();
}


void Timer::set_interval(Time t) {
  interval_ = t;
  if (alarm_.active()) alarm_.set_interval(t.seconds);
}

void Timer::enable(Time delay) {
  ++generation_;
  alarm_.start(delay.seconds, interval_.seconds);
}

void Timer::disable() {
  ++generation_;
  alarm_.stop();
}

void Timer::queue_tick() {
  auto e = make<TimerEvent>();
  e->generation = generation_;
  relay_->enqueue_event(e);
}

void Timer::on_event(Event& e) {
  if (auto* tick = dynamic_cast<TimerEvent*>(&e); tick && on_tick_) on_tick_(*tick);
}

}  // namespace orvo
