/*
 * Keeps timed callbacks for each thread's clock and fires them in order of due time, running the
 * event queue after each. alarms_ sorts by due time and then id, while by_id_ finds the same entry
 * for cancel, so the two maps must change together. RealClock sleeps at most until the next due
 * time; VirtualClock jumps from one due time to the next. An Alarm and its clock point at each
 * other, and whichever goes first clears the link.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/core/Event.h"
#include "platform/core/Message.h"

namespace orvo {

Clock::~Clock() {
  // Clears the pointer directly, since stop() would erase from started_ during the loop.
  for (Alarm* a : started_) a->clock_ = nullptr;
}

Clock::AlarmId Clock::schedule(double due, std::function<void()> fn) {
  AlarmId id = next_id_++;
  Key k{due, id};
  alarms_.emplace(k, std::move(fn));
  by_id_.emplace(id, k);
  return id;
}

void Clock::cancel(AlarmId id) {
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return;
  alarms_.erase(it->second);
  by_id_.erase(it);
}

bool Clock::scheduled(AlarmId id) const { return by_id_.count(id) != 0; }

double Clock::next_due() const {
  return alarms_.empty() ? std::numeric_limits<double>::infinity() : alarms_.begin()->first.due;
}

bool Clock::fire_next_due(double t) {
  if (alarms_.empty() || alarms_.begin()->first.due > t) return false;
  auto it = alarms_.begin();
  // The entry leaves both maps before the call, so fn may schedule or cancel alarms without
  // disturbing an iterator in use.
  auto fn = std::move(it->second);
  by_id_.erase(it->first.seq);
  alarms_.erase(it);
  fn();
  return true;
}

namespace {
thread_local Clock* installed_clock = nullptr;
RealClock& thread_real_clock() {
  thread_local RealClock clock;
  return clock;
}
}  // namespace

Clock& Clock::current() { return installed_clock ? *installed_clock : thread_real_clock(); }

Clock* Clock::install(Clock* c) { return std::exchange(installed_clock, c); }

double RealClock::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t RealClock::wall_micros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void RealClock::run_once(double timeout) {
  // With no alarm next_due is infinite and timeout decides; an overdue alarm makes wait negative
  // and skips the sleep.
  double wait = std::min(timeout, next_due() - now());
  if (wait > 0 && EventQueue::current().empty())
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  while (fire_next_due(now())) EventQueue::current().run_until_idle();
  EventQueue::current().run_until_idle();
}

VirtualClock::VirtualClock(std::int64_t wall_start_micros) : wall_start_(wall_start_micros) {}

void VirtualClock::advance(double seconds) {
  // Monotonic time never goes back (alarms already fired would be due again).
  if (!(seconds >= 0)) error("Cannot advance the clock by %s seconds", seconds);
  const double target = now_ + seconds;
  EventQueue::current().run_until_idle();
  while (next_due() <= target) {
    // An alarm scheduled for a time already past fires now instead of turning the clock back.
    now_ = std::max(now_, next_due());
    fire_next_due(now_);
    EventQueue::current().run_until_idle();
  }
  now_ = target;
}

void Alarm::start(double delay, double interval) {
  stop();
  interval_ = interval;
  clock_ = &Clock::current();
  clock_->started_.insert(this);
  due_ = clock_->now() + delay;
  id_ = clock_->schedule(due_, [this] { tick(); });
}

void Alarm::stop() {
  if (!clock_) return;
  clock_->cancel(id_);
  clock_->started_.erase(this);
  clock_ = nullptr;
}

void Alarm::tick() {
  Clock* c = clock_;
  if (interval_ > 0) {
    // The next tick counts from the due time, not from when this one ran, so ticks do not drift.
    due_ += interval_;
    // Rescheduled before on_tick_ runs, so the handler can stop or restart the alarm. A late run
    // catches up: with interval 1, if the tick due at 5 runs at 7.5, those due at 6 and 7 follow
    // at once and the next waits for 8.
    id_ = c->schedule(due_, [this] { tick(); });
  } else {
    c->started_.erase(this);
    clock_ = nullptr;
  }
  on_tick_();
}

}  // namespace orvo
