// The grid's clipboard text over 100,000 records x 10 columns: copying every record as text and pasting
// that text back over them, beside a plain join and split of the same strings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/record-grid-commands.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/core/Event.h"
#include "platform/data-access/MemoryRecordSet.h"

using namespace orvo;

namespace {

// Together 1,000,000 cells, the number of strings the plain join and split work on.
constexpr int rows = 100000, columns = 10;

Ref<MemoryRecordSet> records() {
  std::vector<Ref<RecordField>> fields;
  for (int c = 0; c < columns; ++c)
    fields.push_back(make<RecordField>(String("f" + std::to_string(c)), make<StandardStringDomain>()));
  auto set = make<MemoryRecordSet>();
  for (auto& f : fields) set->add_field(f);
  for (int r = 0; r < rows; ++r) {
    std::vector<Any> values;
    // Cells are numbered row by row, so row 2, column 3 holds "v23", the same text that
    // plain_strings puts at index 23.
    for (int c = 0; c < columns; ++c) values.push_back(Any(String("v" + std::to_string(r * columns + c))));
    set->append(std::move(values));
  }
  return set;
}

// set is declared before grid because members are initialized in that order and the grid is made
// from the set.
struct Grid {
  Ref<MemoryRecordSet> set = records();
  Ref<RecordGrid> grid = make<RecordGrid>(kw("record-source", set));
  Grid() {
    grid->select_all();
    // Delivers the events queued so far, so that they do not fall into the first timed pass.
    EventQueue::current().run_until_idle();
  }
};

// One grid serves both benchmarks. Pasting puts back the text just copied, so the cells read the
// same whichever benchmark runs first.
Grid& shared_grid() {
  static Grid g;
  return g;
}

void BM_GridCopyText(benchmark::State& state) {
  Grid& g = shared_grid();
  for (auto _ : state) benchmark::DoNotOptimize(record_grid_copy_text(*g.grid));
}

void BM_GridPasteText(benchmark::State& state) {
  Grid& g = shared_grid();
  // Copied once before the loop, so only the paste and its events are timed.
  String text = record_grid_copy_text(*g.grid);
  for (auto _ : state) {
    benchmark::DoNotOptimize(record_grid_paste_text(*g.grid, text));
    // Events left by the paste are delivered inside the timing; otherwise they would pile up from
    // pass to pass.
    EventQueue::current().run_until_idle();
  }
}

std::vector<std::u16string> plain_strings() {
  std::vector<std::u16string> out;
  for (int i = 0; i < rows * columns; ++i) {
    std::string s = "v" + std::to_string(i);
    out.emplace_back(s.begin(), s.end());
  }
  return out;
}

void BM_PlainJoin(benchmark::State& state) {
  auto strings = plain_strings();
  for (auto _ : state) {
    std::u16string out;
    for (int r = 0; r < rows; ++r) {
      // Separators go between items only, so the text has 99,999 newlines and none at its end.
      if (r) out.push_back(u'\n');
      for (int c = 0; c < columns; ++c) {
        if (c) out.push_back(u'\t');
        out += strings[static_cast<std::size_t>(r * columns + c)];
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_PlainSplit(benchmark::State& state) {
  auto strings = plain_strings();
  std::u16string text;
  for (int r = 0; r < rows; ++r) {
    if (r) text.push_back(u'\n');
    for (int c = 0; c < columns; ++c) {
      if (c) text.push_back(u'\t');
      text += strings[static_cast<std::size_t>(r * columns + c)];
    }
  }
  for (auto _ : state) {
    std::size_t i = 0;
    std::u16string_view v(text);
    std::size_t pos = 0;
    // The test is <= so that an empty last cell still counts. For "a\tb" (size 3), pos goes 0, 2,
    // then 4, which ends the loop after two cells.
    while (pos <= v.size()) {
      std::size_t end = v.find_first_of(u"\t\n", pos);
      if (end == std::u16string_view::npos) end = v.size();
      // The text has exactly as many cells as strings has elements, so i stays in range and each
      // cell lands in its own string, whose storage can be reused.
      strings[i++ % strings.size()].assign(v.substr(pos, end - pos));
      pos = end + 1;
    }
    benchmark::DoNotOptimize(strings.data());
  }
}

}  // namespace

BENCHMARK(BM_GridCopyText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPasteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
