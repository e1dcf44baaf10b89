// Rich text at scale: a full layout of n characters of styled text; one typed character near the middle of
// a rich text area holding n characters (64 K, 1 M, 10 M), recorded for undo, with the graphic that shows it
// laid out again after each key (incremental) and, beside it, the same key followed by a full relayout; the
// plain text area typing the same key as the baseline. Styles change every 100 characters; lines wrap at
// about 80 characters. The per-key figures should not grow with n.
#include <benchmark/benchmark.h>

#include "bench/text/big_text.h"
#include "bench/text-controls/text_area_typing.h"
#include "gui-toolkit/controls/logical-controls/RichTextStringGraphic.h"
#include "gui-toolkit/controls/logical-controls/load.h"
#include "gui-toolkit/controls/logical-controls/rich-text-area.h"
#include "gui-toolkit/controls/logical-controls/text-area.h"

using namespace orvo;
using orvo::bench::big_text;

namespace {

// Bold for the first 100 of every 200 characters (where 100 follow), built in one pass.
Ref<RichTextString> styled_text(std::size_t n) {
  const String text = big_text(n);
  const auto bold = make<TextStyle>(kw("font-weight", "bold"));
  std::vector<RichTextString::Run> runs;
  for (std::size_t i = 0; i < n; i += 200) {
    if (i + 100 >= n) {
      runs.push_back({text.substr(i, n - i), nullptr});
      break;
    }
    runs.push_back({text.substr(i, 100), bold});
    runs.push_back({text.substr(i + 100, std::min<std::size_t>(100, n - i - 100)), nullptr});
  }
  return RichTextString::from_runs(runs);
}

// Near the middle, at the same place in the pattern of lines (61) and styles (200) whatever n is, so that
// every size types into the same surroundings.
int caret_for(std::size_t n) {
  const std::size_t period = 61 * 200;
  return static_cast<int>(n / 2 - n / 2 % period + 30);
}

// 80 default advances of the standard metrics, plus the caret.
const Distance line_width{80 * Distance::pt(6).metres};

void full_layout(benchmark::State& state) {
  logical_controls::initialize_package();
  auto g = make<RichTextStringGraphic>(styled_text(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(g->validate_line_indices(line_width, DisplayContext::thread_default()));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

// mode 0: incremental relayout; 1: a full relayout after every key.
void rich_typing(benchmark::State& state, int mode) {
  logical_controls::initialize_package();
  const std::size_t n = state.range(0);
  auto area = make<RichTextArea>(kw("value", styled_text(n)));
  auto g = make<RichTextStringGraphic>();
  g->follow_model(area->data_model());
  g->constrain_width(LayoutContext{}, Distance{0}, Distance{line_width.metres + g->caret_width().metres});
  const int at = caret_for(n);
  area->selected_range().set_point(at);
  area->select_nothing();
  std::size_t k = 0;
  for (auto _ : state) {
    area->type_character(u'a');
    if (mode == 1) g->validate_line_indices(line_width, DisplayContext::thread_default());
    if (++k % 256 == 0) {
      state.PauseTiming();
      EventQueue::current().run_until_idle();
      area->data_model()->remove(at, 256);  // keep the size near n
      area->clear_undo_stack();
      area->selected_range().set_point(at);
      area->select_nothing();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(full_layout)->Name("rich/full_layout")->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rich_typing, incremental, 0)
    ->Name("rich/type_key_incremental")
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(rich_typing, full, 1)->Name("rich/type_key_full_relayout")->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(bench::text_area_typing)
    ->Name("rich/plain_text_area_type_key")
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMicrosecond);
