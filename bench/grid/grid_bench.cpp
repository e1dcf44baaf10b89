// A displayed-record view over 10^6 in-memory records of 10 fields: sorting by one column and by two,
// and filtering half, beside std::stable_sort and std::copy_if over a plain vector of the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"

using namespace orvo;

namespace {

constexpr int kRecords = 1000000;
constexpr int kFields = 10;

struct Row {
  int v[kFields];
};

// The same random values go into the record set and into the plain rows, so the view and the
// baselines sort and filter identical data. The fixed seed gives the same table on every run.
struct Data {
  Ref<MemoryRecordSet> set;
  std::vector<Row> rows;
  Data() {
    Args fields;
    for (int f = 0; f < kFields; ++f)
      fields.add(make<RecordField>(String("f") + String::from_int(f), make<StandardIntDomain>()));
    set = make_with<MemoryRecordSet>(std::move(fields));
    std::mt19937 rng(1);
    rows.resize(kRecords);
    for (auto& r : rows) {
      std::vector<Any> values;
      for (int f = 0; f < kFields; ++f) {
        // f1 has only 100 distinct values, about 10,000 records for each, so a sort by f1 leaves
        // long ties for the second column to settle; the other fields range up to 999,999.
        r.v[f] = static_cast<int>(rng() % (f == 1 ? 100 : 1000000));
        values.push_back(r.v[f]);
      }
      set->append(std::move(values));
    }
  }
};

// Built on the first call and then shared, so the million records are made once; the benchmarks
// must leave them unchanged, as each relies on the same rows.
Data& data() {
  static Data d;
  return d;
}

// Each benchmark gets a view of its own, so a sort or filter set in one does not carry over to the
// next, though the source is shared.
Ref<DisplayedRecords> view() {
  auto v = make<DisplayedRecords>();
  v->set_source(data().set);
  return v;
}

void BM_ViewSortOneColumn(benchmark::State& state) {
  auto v = view();
  auto column = make<RecordGridColumn>("f0");
  auto sort = make<RecordGridColumnSort>(column, true);
  for (auto _ : state) {
    v->set_sort(sort);
    // Reading the first record makes the pass depend on the sorted order.
    benchmark::DoNotOptimize(&v->get(0));
  }
}

void BM_StableSortOneColumn(benchmark::State& state) {
  for (auto _ : state) {
    // The copy is timed too, but it is needed: sorting the shared rows in place would hand every
    // later pass input already in order.
    std::vector<Row> copy = data().rows;
    std::stable_sort(copy.begin(), copy.end(), [](const Row& a, const Row& b) { return a.v[0] < b.v[0]; });
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_ViewSortTwoColumns(benchmark::State& state) {
  auto v = view();
  // f1 ascending, then f2 descending, the order that the baseline's comparison spells out below.
  auto sort = RecordGridInternalRecordSort::from_fields_sort_specs({{"f1", true}, {"f2", false}});
  for (auto _ : state) {
    v->set_sort(sort);
    benchmark::DoNotOptimize(&v->get(0));
  }
}

void BM_StableSortTwoColumns(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Row> copy = data().rows;
    std::stable_sort(copy.begin(), copy.end(), [](const Row& a, const Row& b) {
      // The second test is reversed for descending order: of (5, 10) and (5, 20), the row with 20
      // comes first.
      return a.v[1] != b.v[1] ? a.v[1] < b.v[1] : a.v[2] > b.v[2];
    });
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_ViewFilterHalf(benchmark::State& state) {
  auto v = view();
  // Field 3 is random below 1,000,000, so about half of the records are even and pass.
  auto filter = make<RecordFilter>(std::function<bool(const Record&)>([](const Record& r) { return r.get_at(3).as_int() % 2 == 0; }));
  for (auto _ : state) {
    v->set_filter(filter);
    benchmark::DoNotOptimize(v->size());
    // Taking the filter off again lets each pass start from the full list; that rebuild is part of
    // the time.
    v->set_filter(nullptr);
  }
}

void BM_CopyIfHalf(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Row> out;
    std::copy_if(data().rows.begin(), data().rows.end(), std::back_inserter(out),
                 [](const Row& r) { return r.v[3] % 2 == 0; });
    benchmark::DoNotOptimize(out.data());
    // The view rebuilds its full list when the filter goes; so does the baseline.
    std::vector<Row> all = data().rows;
    benchmark::DoNotOptimize(all.data());
  }
}

}  // namespace

BENCHMARK(BM_ViewSortOneColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortOneColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSortTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFilterHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyIfHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
