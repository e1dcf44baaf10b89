// One-character edits on large texts with ten ranges attached, beside a std::u16string doing the same edits.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "bench/text/big_text.h"

using namespace orvo;
using orvo::bench::big_text;

namespace {

// Holds the model together with ten ranges on it for the whole run. The model is declared first,
// so the ranges are destroyed before this reference to it goes.
struct Fixture {
  Ref<SimpleStringDataModel> model;
  std::vector<Ref<StringDataModelWritableRange>> ranges;
  explicit Fixture(std::size_t n) : model(make<SimpleStringDataModel>(big_text(n))) {
    for (int k = 0; k < 10; ++k) {
      // Spreads the starts evenly: for n = 1048576 the step is 104857, so the last range runs from
      // 943713 to 943718, inside the text.
      int p = static_cast<int>(n / 10 * k);
      ranges.push_back(make<StringDataModelWritableRange>(model, p, p + 5));
    }
  }
};

// Alternates an insert and a remove so the size stays put; `moving` walks a caret forward instead of
// jumping to random places.
void model_edits(benchmark::State& state, bool moving) {
  const std::size_t n = state.range(0);
  Fixture f(n);
  std::mt19937 rng(7);
  // Both bounds are inclusive; n - 2 is a valid place for the insert and for the remove after it.
  std::uniform_int_distribution<int> where(0, static_cast<int>(n) - 2);
  int caret = static_cast<int>(n / 2);
  for (auto _ : state) {
    int i = moving ? caret : where(rng);
    f.model->splice(String(u"a"), i);
    // In moving mode this takes out the character just inserted and leaves the text as it was.
    // Otherwise a second draw picks the place, so inserted characters gather in the text.
    f.model->remove(moving ? i : where(rng), 1);
    if (moving) caret = (caret + 1) % (static_cast<int>(n) - 2);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void baseline_edits(benchmark::State& state, bool moving) {
  const std::size_t n = state.range(0);
  std::u16string s = big_text(n).u16();
  // Same seed and same order of draws as in model_edits, so both sides edit at the same places.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> where(0, static_cast<int>(n) - 2);
  int caret = static_cast<int>(n / 2);
  for (auto _ : state) {
    int i = moving ? caret : where(rng);
    s.insert(s.begin() + i, u'a');
    s.erase(s.begin() + (moving ? i : where(rng)));
    if (moving) caret = (caret + 1) % (static_cast<int>(n) - 2);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_Model_RandomPlaces(benchmark::State& s) { model_edits(s, false); }
void BM_Baseline_RandomPlaces(benchmark::State& s) { baseline_edits(s, false); }
void BM_Model_MovingCaret(benchmark::State& s) { model_edits(s, true); }
void BM_Baseline_MovingCaret(benchmark::State& s) { baseline_edits(s, true); }

void BM_Model_ToStringAfterEdit(benchmark::State& state) {
  Fixture f(state.range(0));
  for (auto _ : state) {
    // An edit stands between any two to_String calls, unlike in BM_Model_ToStringCached; both
    // edits are in the measured time.
    f.model->splice(String(u"a"), 5);
    benchmark::DoNotOptimize(f.model->to_String().size());
    f.model->remove(5, 1);
  }
}
void BM_Baseline_CopyAfterEdit(benchmark::State& state) {
  std::u16string s = big_text(state.range(0)).u16();
  for (auto _ : state) {
    s.insert(s.begin() + 5, u'a');
    // Copies all n characters; the insert and the erase at 5 each move nearly the whole text as
    // well.
    std::u16string copy = s;
    benchmark::DoNotOptimize(copy.data());
    s.erase(s.begin() + 5);
  }
}
void BM_Model_ToStringCached(benchmark::State& state) {
  Fixture f(state.range(0));
  // Called once before the timed loop, so a first conversion is not counted.
  f.model->to_String();
  for (auto _ : state) benchmark::DoNotOptimize(f.model->to_String().size());
}

// Counts UTF-16 units, not bytes: 1048576 of them take 2 MiB.
constexpr int MB = 1 << 20;
}  // namespace

BENCHMARK(BM_Model_RandomPlaces)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Baseline_RandomPlaces)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Model_MovingCaret)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Baseline_MovingCaret)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Model_ToStringAfterEdit)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Baseline_CopyAfterEdit)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Model_ToStringCached)->Arg(MB)->Arg(10 * MB);
BENCHMARK_MAIN();
