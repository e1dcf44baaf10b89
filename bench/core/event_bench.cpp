// The per-thread event queue: enqueue n events at one target, then deliver them all, beside a plain queue
// of (target, event) pairs doing the same work (one attached handler, then the class's own method).
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/core/Event.h"

namespace {

using namespace orvo;

class CountingTarget : public EventTarget {
public:
  void on_event(Event&) override { ++own; }
  long own = 0;
};

void BM_EventQueue_EnqueueDeliver(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto target = make<CountingTarget>();
  long handled = 0;
  target->add_event_handler([&handled](Event&) { ++handled; });
  std::vector<Ref<Event>> events;
  for (std::size_t i = 0; i < n; ++i) events.push_back(make<Event>());
  EventQueue& q = EventQueue::current();
  for (auto _ : state) {
    for (auto& e : events) target->enqueue_event(e);
    benchmark::DoNotOptimize(q.run_until_idle());
  }
  benchmark::DoNotOptimize(handled);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_EventQueue_EnqueueDeliver)->Range(1 << 10, 1 << 20);

// The baseline: the same delivery order with no reference counts and no per-thread queue lookup.
struct PlainEvent {
  virtual ~PlainEvent() = default;
  virtual void dispatch(struct PlainTarget& t);
};
struct PlainTarget {
  std::vector<std::function<void(PlainEvent&)>> handlers;
  long own = 0;
};
void PlainEvent::dispatch(PlainTarget& t) { ++t.own; }

void BM_PlainQueue_EnqueueDeliver(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  PlainTarget target;
  long handled = 0;
  target.handlers.push_back([&handled](PlainEvent&) { ++handled; });
  std::vector<PlainEvent> events(n);
  std::deque<std::pair<PlainTarget*, PlainEvent*>> q;
  for (auto _ : state) {
    for (auto& e : events) q.emplace_back(&target, &e);
    std::size_t delivered = 0;
    while (!q.empty()) {
      auto [t, e] = q.front();
      q.pop_front();
      for (auto& h : t->handlers) h(*e);
      e->dispatch(*t);
      ++delivered;
    }
    benchmark::DoNotOptimize(delivered);
  }
  benchmark::DoNotOptimize(handled);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_PlainQueue_EnqueueDeliver)->Range(1 << 10, 1 << 20);

}  // namespace
