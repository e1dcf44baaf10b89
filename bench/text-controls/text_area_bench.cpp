// One typed character at a time (and one backspace at a time) into a text area holding n characters, beside a std::u16string taking the
// same insertions. Each keystroke goes the whole way: typing undo run, model splice, range tracking, value
// bookkeeping and the queued events (the queue is emptied every 256 keys).
#include <benchmark/benchmark.h>

#include "gui-toolkit/controls/logical-controls/text-area.h"
#include "bench/text/big_text.h"
#include "bench/text-controls/text_area_typing.h"

using namespace orvo;
using orvo::bench::big_text;

namespace {

// Backspace at one place, the text put back every 256 keys.
void backspace(benchmark::State& state) {
  const std::size_t n = state.range(0);
  auto area = make<TextArea>(kw("value", big_text(n)));
  const int at = static_cast<int>(n / 2);
  area->selected_range().set_point(at);
  area->select_nothing();
  std::size_t k = 0;
  for (auto _ : state) {
    area->delete_by_key(false);
    if (++k % 256 == 0) {
      state.PauseTiming();
      EventQueue::current().run_until_idle();
      area->data_model()->splice(String(std::u16string(256, u'y')), at - 256);  // keep the size near n
      area->selected_range().set_point(at);
      area->select_nothing();
      area->clear_undo_stack();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void baseline(benchmark::State& state) {
  const std::size_t n = state.range(0);
  std::u16string s = big_text(n).u16();
  std::size_t at = n / 2, k = 0;
  for (auto _ : state) {
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at++), u'a');
    if (++k % 256 == 0) {
      s.erase(n / 2, 256);
      at = n / 2;
    }
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(bench::text_area_typing)->Name("typing")->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(backspace)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(baseline)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK_MAIN();
