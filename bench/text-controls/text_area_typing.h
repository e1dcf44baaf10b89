// Typing into a plain text area: the text-area benchmark, and the baseline the rich text benchmarks run
// beside their own.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/text/big_text.h"
#include "gui-toolkit/controls/logical-controls/text-area.h"

namespace orvo::bench {

// One typed character at a time at the middle of n characters; every 256 keys (untimed) the queued events
// are delivered and the text typed is taken out again, so the size stays near n.
inline void text_area_typing(benchmark::State& state) {
  const std::size_t n = state.range(0);
  auto area = make<TextArea>(kw("value", big_text(n)));
  area->selected_range().set_point(static_cast<int>(n / 2));
  area->select_nothing();
  std::size_t k = 0;
  for (auto _ : state) {
    area->type_character(u'a');
    if (++k % 256 == 0) {
      state.PauseTiming();
      EventQueue::current().run_until_idle();
      area->data_model()->remove(static_cast<int>(n / 2), 256);
      area->clear_undo_stack();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace orvo::bench
