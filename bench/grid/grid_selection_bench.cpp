// A record grid's selection over 10^5 and 10^6 records: selecting all, selecting a region, walking the
// selected records and deleting every other record, each beside a plain baseline doing the same work on
// std::vector.
#include <benchmark/benchmark.h>

#include <numeric>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/core/Event.h"
#include "platform/data-access/MemoryRecordSet.h"

using namespace orvo;

namespace {

// Ids equal the record indexes, 0 to n - 1, which lets the vector version delete by id what the
// grid deletes by index.
Ref<MemoryRecordSet> records(int n) {
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()),
                                   make<RecordField>("v", make<StandardIntDomain>()));
  for (int i = 0; i < n; ++i) set->append({i, i % 97});
  return set;
}

struct Grid {
  Ref<MemoryRecordSet> set;
  Ref<RecordGrid> grid;
  // set is initialized first, as the grid is built from it. Region selection starts out on; the
  // benchmarks that select whole records by select_all turn it off.
  explicit Grid(int n) : set(records(n)), grid(make<RecordGrid>(kw("record-source", set), kw("region-selection-enabled?", true))) {}
  // Delivers the events waiting in this thread's queue; called once per pass, it keeps them from
  // piling up.
  void drain() { EventQueue::current().run_until_idle(); }
};

void BM_GridSelectAll(benchmark::State& state) {
  Grid g(static_cast<int>(state.range(0)));
  g.grid->set_option("region-selection-enabled?", false);
  for (auto _ : state) {
    g.grid->select_all();
    benchmark::DoNotOptimize(g.grid->selection()->record_count());
    // Emptying the selection is timed as well, and makes the next select_all start from nothing.
    g.grid->select_nothing();
    g.drain();
  }
}

void BM_VectorSelectAll(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  std::vector<int> selected;
  for (auto _ : state) {
    selected.resize(n);
    std::iota(selected.begin(), selected.end(), 0);
    benchmark::DoNotOptimize(selected.data());
    selected.clear();
    // Clearing alone would keep the capacity; asking for it to be given back makes the next pass
    // allocate again.
    selected.shrink_to_fit();
  }
}

void BM_GridSelectRegion(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Grid g(n);
  for (auto _ : state) {
    // First row, first column, row count and column count: with n = 100,000 the region covers rows
    // 25,000 to 74,999 of both columns.
    g.grid->select_region(make<RecordGridRegion>(n / 4, 0, n / 2, 2));
    benchmark::DoNotOptimize(g.grid->selection()->region_count());
    g.grid->select_nothing();
    g.drain();
  }
}

// The region is four ints whatever n is, so this time should not grow with n; clear keeps the
// capacity, so passes after the first need no allocation.
void BM_VectorSelectRegion(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  struct Region { int first_row, first_column, row_count, column_count; };
  std::vector<Region> regions;
  for (auto _ : state) {
    regions.push_back({n / 4, 0, n / 2, 2});
    benchmark::DoNotOptimize(regions.data());
    regions.clear();
  }
}

void BM_GridIterateSelected(benchmark::State& state) {
  Grid g(static_cast<int>(state.range(0)));
  g.grid->set_option("region-selection-enabled?", false);
  // Selected once before the timing, since the loop only reads the selection.
  g.grid->select_all();
  for (auto _ : state) {
    // The sum needs 64 bits: for 1,000,000 records it is 499,999,500,000.
    std::int64_t sum = 0;
    for (int i : g.grid->selection()->records()) sum += i;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_VectorIterateSelected(benchmark::State& state) {
  std::vector<int> selected(static_cast<std::size_t>(state.range(0)));
  std::iota(selected.begin(), selected.end(), 0);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i : selected) sum += i;
    benchmark::DoNotOptimize(sum);
  }
}

// Every other record selected (built outside the timing), then delete-selection.
void BM_GridDeleteEveryOther(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Deleting uses up the grid, so each pass builds a new one with the clock stopped. Holding it
    // by pointer lets reset destroy it before the clock starts again.
    auto g = std::make_unique<Grid>(n);
    for (int i = 0; i < n; i += 2) g->grid->selection()->insert_record(i);
    state.ResumeTiming();
    g->grid->delete_selection();
    benchmark::DoNotOptimize(g->set->size());
    state.PauseTiming();
    // Drained while paused, so events still queued after the deletion are not part of the measured
    // time.
    g->drain();
    g.reset();
    state.ResumeTiming();
  }
}

void BM_VectorDeleteEveryOther(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  struct Row { int id, v; };
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Row> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i] = {static_cast<int>(i), static_cast<int>(i % 97)};
    state.ResumeTiming();
    // Removes ids 0, 2, 4 and so on, the same n / 2 rows the grid loses, moving the survivors up
    // in a single pass.
    std::erase_if(rows, [](const Row& r) { return r.id % 2 == 0; });
    benchmark::DoNotOptimize(rows.data());
  }
}

}  // namespace

BENCHMARK(BM_GridSelectAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSelectAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSelectRegion)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorSelectRegion)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridIterateSelected)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorIterateSelected)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// The pass count is fixed because the library otherwise picks it from measured time, which leaves
// out the costly building of n records before each deletion.
BENCHMARK(BM_GridDeleteEveryOther)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorDeleteEveryOther)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
