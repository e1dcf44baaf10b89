// Clocks and alarms.
//
// Time comes from the calling thread's clock: a real one in programs, a virtual one in tests. Alarms are
// scheduled on it and fire on their thread; after each alarm the event queue runs until idle.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>

#include "platform/core/Object.h"

namespace orvo {

class Alarm;

class Clock {
public:
  using AlarmId = std::uint64_t;
  // Alarms still started on a clock that goes are stopped, so none refers to it afterwards.
  virtual ~Clock();

  // Monotonic seconds.
  virtual double now() const = 0;
  // Wall time in microseconds since 1970-01-01 UTC.
  virtual std::int64_t wall_micros() const = 0;

  // Schedules fn at the monotonic time `due`; alarms due at the same time fire in scheduling order.
  AlarmId schedule(double due, std::function<void()> fn);
  void cancel(AlarmId id);
  bool scheduled(AlarmId id) const;
  // The earliest due time, or +infinity.
  double next_due() const;
  // Fires the earliest alarm if it is due at `t`; answers whether one fired.
  bool fire_next_due(double t);
  std::size_t alarm_count() const { return alarms_.size(); }

  // The clock of the calling thread (a real clock unless one was installed).
  static Clock& current();
  // Installs c for the calling thread (nullptr restores the real clock); answers the previous one.
  static Clock* install(Clock* c);

private:
  struct Key {
    double due; AlarmId seq;
    bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
  };
  std::map<Key, std::function<void()>> alarms_;
  std::map<AlarmId, Key> by_id_;
  AlarmId next_id_ = 1;
  friend class Alarm;
  std::set<Alarm*> started_;  // the alarms whose clock_ is this
};

class RealClock : public Clock {
public:
  double now() const override;
  std::int64_t wall_micros() const override;
  // Fires due alarms and delivers queued events; waits at most `timeout` seconds for the next alarm.
  void run_once(double timeout);
};

class VirtualClock : public Clock {
public:
  // The virtual wall clock starts at 2026-01-01 00:00:00 UTC unless told otherwise.
  explicit VirtualClock(std::int64_t wall_start_micros = 1767225600LL * 1000000);
  double now() const override { return now_; }
  std::int64_t wall_micros() const override {
    return wall_start_ + static_cast<std::int64_t>(now_ * 1e6 + (now_ >= 0 ? 0.5 : -0.5));
  }
  // Moves time forward, firing every due alarm in time order and running the event queue until idle
  // after each. A negative or NaN step raises Error and changes nothing.
  void advance(double seconds);

private:
  double now_ = 0;
  std::int64_t wall_start_;
};

// An alarm owned by an object: it dies with its owner. start(delay, interval) schedules the first tick
// after delay and then one every interval (0 = once).
class Alarm {
public:
  explicit Alarm(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {}
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;
  ~Alarm() { stop(); }

  void start(double delay, double interval = 0);
  void stop();
  bool active() const { return clock_ != nullptr; }
  double interval() const { return interval_; }
  void set_interval(double s) { interval_ = s; }

private:
  friend class Clock;
  void tick();
  std::function<void()> on_tick_;
  Clock* clock_ = nullptr;
  Clock::AlarmId id_ = 0;
  double due_ = 0;
  double interval_ = 0;
};

}  // namespace orvo
