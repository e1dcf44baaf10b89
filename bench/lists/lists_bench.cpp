// List models with two list boxes attached, beside plain std::vector baselines doing the same work:
// a value array and, per control, an array of heap items that carry their index and selection flag.
//
// Sizes 10^5 and 10^6. The counters "bytes_per_value" give the memory that one value costs in the model and
// both list boxes together (allocator usable sizes, from a counting operator new).
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui-toolkit/controls/logical-controls/list-controls.h"

// ---- Allocation counting -------------------------------------------------------------------------------

// GCC takes the replaced operator delete below for a mismatch with the library's operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> live_bytes{0};
}

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace orvo {
namespace {

// ---- The project: a model and two list boxes -----------------------------------------------------------

struct Lists {
  Ref<DefaultListModel> model;
  Ref<ListBox> a, b;

  explicit Lists(int n, bool shuffled = false) {
    Args values;
    std::mt19937 rng(7);
    for (int i = 0; i < n; ++i) values.add(shuffled ? static_cast<int>(rng() % 1000000) : i);
    model = make_with<DefaultListModel>(std::move(values));
    a = make<ListBox>(kw("data-model", model));
    b = make<ListBox>(kw("data-model", model));
  }
};

// ---- The baseline: the same arrays, kept by hand ------------------------------------------------------

struct PlainItem {
  orvo::Any value;
  int index;
  bool selected = false;
};

struct Plain {
  std::vector<Any> values;
  std::vector<std::unique_ptr<PlainItem>> a, b;

  explicit Plain(int n, bool shuffled = false) {
    std::mt19937 rng(7);
    for (int i = 0; i < n; ++i) push_back(shuffled ? static_cast<int>(rng() % 1000000) : i);
  }
  void push_back(const Any& v) {
    values.push_back(v);
    for (auto* items : {&a, &b}) items->push_back(std::make_unique<PlainItem>(PlainItem{v, static_cast<int>(items->size())}));
  }
  void insert_front(const Any& v) {
    values.insert(values.begin(), v);
    for (auto* items : {&a, &b}) {
      items->insert(items->begin(), std::make_unique<PlainItem>(PlainItem{v, 0}));
      for (std::size_t i = 0; i < items->size(); ++i) (*items)[i]->index = static_cast<int>(i);
    }
  }
  void remove(int index, int length) {
    values.erase(values.begin() + index, values.begin() + index + length);
    for (auto* items : {&a, &b}) {
      items->erase(items->begin() + index, items->begin() + index + length);
      for (std::size_t i = static_cast<std::size_t>(index); i < items->size(); ++i) (*items)[i]->index = static_cast<int>(i);
    }
  }
  void set(int index, const Any& v) {
    values[static_cast<std::size_t>(index)] = v;
    for (auto* items : {&a, &b}) (*items)[static_cast<std::size_t>(index)] = std::make_unique<PlainItem>(PlainItem{v, index});
  }
  void rebuild() {
    for (auto* items : {&a, &b}) {
      items->clear();
      for (std::size_t i = 0; i < values.size(); ++i)
        items->push_back(std::make_unique<PlainItem>(PlainItem{values[i], static_cast<int>(i)}));
    }
  }
};

constexpr int kEdits = 100;  // edits at the front per iteration: each moves the whole list

// ---- Append --------------------------------------------------------------------------------------------

void BM_Append_Lists(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Lists l(0);
    for (int i = 0; i < n; ++i) l.model->append(i);
    benchmark::DoNotOptimize(l.a->list_items().size());
    state.PauseTiming();
    { Lists gone = std::move(l); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Append_Vector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Plain p(0);
    for (int i = 0; i < n; ++i) p.push_back(i);
    benchmark::DoNotOptimize(p.a.data());
    state.PauseTiming();
    { Plain gone = std::move(p); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// ---- Insert and remove at the front --------------------------------------------------------------------

void BM_InsertFront_Lists(benchmark::State& state) {
  Lists l(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kEdits; ++i) l.model->insert(-i, 0);
    state.PauseTiming();
    l.model->remove(0, kEdits);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_InsertFront_Vector(benchmark::State& state) {
  Plain p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kEdits; ++i) p.insert_front(-i);
    state.PauseTiming();
    p.remove(0, kEdits);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}

// A hundred removals at the front, one report each, then the values put back in one splice (timed too:
// removals may leave work for the next insertion).
void BM_RemoveFront_Lists(benchmark::State& state) {
  Lists l(static_cast<int>(state.range(0)));
  const std::vector<Any> back(kEdits, Any(0));
  for (auto _ : state) {
    for (int i = 0; i < kEdits; ++i) l.model->remove(0);
    l.model->splice(back, 0);
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_RemoveFront_Vector(benchmark::State& state) {
  Plain p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kEdits; ++i) p.remove(0, 1);
    // One splice: the values and, per list, the items and their renumbering.
    p.values.insert(p.values.begin(), kEdits, Any(0));
    for (auto* items : {&p.a, &p.b}) {
      std::vector<std::unique_ptr<PlainItem>> made;
      for (int i = 0; i < kEdits; ++i) made.push_back(std::make_unique<PlainItem>(PlainItem{Any(0), i}));
      items->insert(items->begin(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
      for (std::size_t i = 0; i < items->size(); ++i) (*items)[i]->index = static_cast<int>(i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}

// Half the list in one call.
void BM_RemoveHalf_Lists(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto l = std::make_unique<Lists>(n);
    state.ResumeTiming();
    l->model->remove(n / 4, n / 2);
    state.PauseTiming();
    l.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (n / 2));
}

void BM_RemoveHalf_Vector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<Plain>(n);
    state.ResumeTiming();
    p->remove(n / 4, n / 2);
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (n / 2));
}

// ---- Set every value -----------------------------------------------------------------------------------

void BM_SetAll_Lists(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Lists l(n);
  for (auto _ : state)
    for (int i = 0; i < n; ++i) l.model->set(i, i + 1);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SetAll_Vector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Plain p(n);
  for (auto _ : state)
    for (int i = 0; i < n; ++i) p.set(i, i + 1);
  state.SetItemsProcessed(state.iterations() * n);
}

// ---- Sort ----------------------------------------------------------------------------------------------

void BM_Sort_Lists(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto l = std::make_unique<Lists>(n, true);
    state.ResumeTiming();
    l->model->sort();
    state.PauseTiming();
    l.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Sort_Vector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<Plain>(n, true);
    state.ResumeTiming();
    std::stable_sort(p->values.begin(), p->values.end(), default_less);
    p->rebuild();
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// ---- Select all and walk the selection -----------------------------------------------------------------

void BM_SelectAllIterate_Lists(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Lists l(n);
  for (auto _ : state) {
    long long sum = 0;
    for (ListBox* c : {l.a.get(), l.b.get()}) {
      c->select_all_items();
      auto it = c->selected_indices();
      for (auto [i, end] = it->read_one(); !end; std::tie(i, end) = it->read_one()) sum += i;
    }
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    l.a->deselect_all_items();
    l.b->deselect_all_items();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SelectAllIterate_Vector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Plain p(n);
  for (auto _ : state) {
    long long sum = 0;
    for (auto* items : {&p.a, &p.b}) {
      for (auto& item : *items) item->selected = true;
      for (auto& item : *items)
        if (item->selected) sum += item->index;
    }
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    for (auto* items : {&p.a, &p.b})
      for (auto& item : *items) item->selected = false;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// ---- Filter: drop every other value, one report per removal ----------------------------------------

template <class Walk>
void filter_lists(benchmark::State& state, const Walk& walk) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto l = std::make_unique<Lists>(n);
    state.ResumeTiming();
    walk(*l->model);
    benchmark::DoNotOptimize(l->a->list_items().size());
    state.PauseTiming();
    l.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_Filter_Lists(benchmark::State& state) {
  filter_lists(state, [](DefaultListModel& m) { m.filter([](const Any& v) { return v.as_int() % 2 == 0; }); });
}
void BM_FilterKeys_Lists(benchmark::State& state) {
  filter_lists(state, [](DefaultListModel& m) { m.filter_keys([](int k) { return k % 2 == 0; }); });
}

void BM_Filter_Vector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<Plain>(n);
    state.ResumeTiming();
    auto odd = [](const Any& v) { return v.as_int() % 2 != 0; };
    p->values.erase(std::remove_if(p->values.begin(), p->values.end(), odd), p->values.end());
    for (auto* items : {&p->a, &p->b}) {
      items->erase(std::remove_if(items->begin(), items->end(), [&](const auto& i) { return odd(i->value); }), items->end());
      for (std::size_t i = 0; i < items->size(); ++i) (*items)[i]->index = static_cast<int>(i);
    }
    benchmark::DoNotOptimize(p->a.size());
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// ---- Memory per value ----------------------------------------------------------------------------------

template <class Built>
void memory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double per_value = 0;
  for (auto _ : state) {
    const long long before = live_bytes.load();
    Built built(n);
    per_value = static_cast<double>(live_bytes.load() - before) / n;
    benchmark::DoNotOptimize(&built);
  }
  state.counters["bytes_per_value"] = per_value;
}
void BM_Memory_Lists(benchmark::State& state) { memory<Lists>(state); }
void BM_Memory_Vector(benchmark::State& state) { memory<Plain>(state); }

#define SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Append_Lists) SIZES;
BENCHMARK(BM_Append_Vector) SIZES;
BENCHMARK(BM_InsertFront_Lists) SIZES;
BENCHMARK(BM_InsertFront_Vector) SIZES;
BENCHMARK(BM_RemoveFront_Lists) SIZES;
BENCHMARK(BM_RemoveFront_Vector) SIZES;
BENCHMARK(BM_RemoveHalf_Lists) SIZES;
BENCHMARK(BM_RemoveHalf_Vector) SIZES;
BENCHMARK(BM_SetAll_Lists) SIZES;
BENCHMARK(BM_SetAll_Vector) SIZES;
BENCHMARK(BM_Sort_Lists) SIZES;
BENCHMARK(BM_Sort_Vector) SIZES;
BENCHMARK(BM_SelectAllIterate_Lists) SIZES;
BENCHMARK(BM_SelectAllIterate_Vector) SIZES;
BENCHMARK(BM_Filter_Lists) SIZES;
BENCHMARK(BM_FilterKeys_Lists) SIZES;
BENCHMARK(BM_Filter_Vector) SIZES;
BENCHMARK(BM_Memory_Lists) SIZES->Iterations(1);
BENCHMARK(BM_Memory_Vector) SIZES->Iterations(1);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
