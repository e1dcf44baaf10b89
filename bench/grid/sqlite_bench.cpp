// A grid's work on a table of 10^6 rows, through a displayed-record view: open, sort by a column, filter
// half away, scroll to the middle, edit a cell, copy 10^5 rows of three columns as tab-separated text and
// paste them onto the next 10^5 rows in one batch; then, for the file, close and reopen it and check that
// every edit is there and nothing else changed. The SQLite record set runs beside the in-memory record set
// filled from the same file. Each step's time is a counter in milliseconds; "peak_MB" is the process's
// peak resident memory over the scenario (reset before it).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "bench/grid/sqlite_bench_table.h"
#include "platform/control-base/RecordSetDisplay.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/data-access/SqliteRecordSet.h"

using namespace orvo;
using namespace orvo::bench;

namespace {

constexpr int kRows = 1000000;
constexpr int kCopied = 100000;

std::string dir() {
  static std::string d = make_temp_dir("orvo-sqlite-bench");
  return d;
}

const std::string& source_file() {
  static std::string path = [] {
    std::string p = dir() + "/source.db";
    fill_table(p, kRows);
    return p;
  }();
  return path;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The grid's steps over a view of set; answers the edits made, by row id: field name -> new text.
std::unordered_map<int, std::vector<String>> run_steps(benchmark::State& state, RecordSet& set, Stopwatch& w) {
  auto view = make<DisplayedRecords>();
  view->set_source(Ref<RecordSet>(&set));
  state.counters["open_ms"] = w.lap();  // (with the set's own opening, timed by the caller's watch)

  view->set_sort(make<FieldRecordSort>(std::vector<FieldOrder>{{"a", true}}));
  state.counters["sort_ms"] = w.lap();

  view->set_filter(make<RecordFilter>([](const Record& r) { return r.get_at(2).as_int() % 2 == 0; }));
  state.counters["filter_ms"] = w.lap();

  std::size_t mid = view->size() / 2;
  std::size_t chars = 0;
  for (std::size_t i = mid; i < mid + 50; ++i)
    for (int f = 0; f < 6; ++f) chars += view->get(static_cast<std::ptrdiff_t>(i)).get_at(f).to_display_string().size();
  benchmark::DoNotOptimize(chars);
  state.counters["scroll_ms"] = w.lap();

  std::unordered_map<int, std::vector<String>> edits;
  Record& edited = view->get(static_cast<std::ptrdiff_t>(mid));
  edited.set("name", "edited");
  edits[edited.get("id").as_int()] = {"edited", "", ""};  // "": the column keeps its value
  state.counters["edit_ms"] = w.lap();

  const RecordFields& fields = set.fields();
  int columns[3] = {fields.find("name"), fields.find("score"), fields.find("note")};
  std::u16string clip;
  for (std::size_t i = kCopied; i < 2 * kCopied; ++i) {
    Record& r = view->get(static_cast<std::ptrdiff_t>(i));
    for (int c = 0; c < 3; ++c) {
      if (c) clip += u'\t';
      clip += fields[static_cast<std::size_t>(columns[c])].domain().format(r.get_at(columns[c])).u16();
    }
    clip += u'\n';
  }
  state.counters["copy_ms"] = w.lap();

  set.set_batch_events(true);
  std::size_t at = 0;
  for (std::size_t i = 2 * kCopied; i < 3 * kCopied; ++i) {
    Record& r = view->get(static_cast<std::ptrdiff_t>(i));
    std::vector<String> texts;
    for (int c = 0; c < 3; ++c) {
      std::size_t end = clip.find(c < 2 ? u'\t' : u'\n', at);
      texts.emplace_back(clip.substr(at, end - at));
      at = end + 1;
    }
    int id = r.get("id").as_int();
    for (int c = 0; c < 3; ++c) {
      const RecordField& f = fields[static_cast<std::size_t>(columns[c])];
      r.set_at(columns[c], f.domain().parse(texts[static_cast<std::size_t>(c)]));
    }
    edits[id] = texts;
  }
  set.set_batch_events(false);
  state.counters["paste_ms"] = w.lap();
  return edits;
}

void BM_GridScenario_Memory(benchmark::State& state) {
  const std::string& source = source_file();
  for (auto _ : state) {
    reset_peak();
    Stopwatch w;
    auto set = open_memory(source);
    run_steps(state, *set, w);
  }
  state.counters["peak_MB"] = peak_mb();
}

void BM_GridScenario_Sqlite(benchmark::State& state) {
  const std::string& source = source_file();
  std::string path = dir() + "/edited.db";
  for (auto _ : state) {
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    reset_peak();
    Stopwatch w;
    std::unordered_map<int, std::vector<String>> edits;
    {
      auto set = open_sqlite(path);
      edits = run_steps(state, *set, w);
    }
    w.lap();
    auto again = open_sqlite(path);
    auto view = make<DisplayedRecords>();
    view->set_source(again);
    benchmark::DoNotOptimize(view->get(kRows / 2).get_at(3));
    state.counters["reopen_ms"] = w.lap();
    state.counters["peak_MB"] = peak_mb();

    // Every edit is in the file, and nothing else changed.
    std::size_t wrong = 0;
    if (again->size() != static_cast<std::size_t>(kRows)) wrong = 1;
    for (std::size_t i = 0; i < again->size() && wrong < 10; ++i) {
      Record& r = again->get(static_cast<std::ptrdiff_t>(i));
      int id = static_cast<int>(i) + 1;
      std::string name = name_of(id), note = note_of(id);
      String score = make<StandardDoubleDomain>()->format(score_of(id));
      if (auto it = edits.find(id); it != edits.end()) {
        name = it->second[0].to_utf8();
        if (!it->second[1].empty()) score = it->second[1];
        if (!it->second[2].empty()) note = it->second[2].to_utf8();
      }
      bool same = r.get("id").equals(id) && r.get("a").equals(a_of(id)) && r.get("b").equals(b_of(id)) &&
                  r.get("name").as_string().to_utf8() == name && r.get("note").as_string().to_utf8() == note &&
                  again->fields()[4].domain().format(r.get("score")) == score;
      if (!same) ++wrong;
    }
    if (wrong) state.SkipWithError("the reopened file differs from the edits made");
    state.counters["edited_rows"] = static_cast<double>(edits.size());
  }
}

}  // namespace

BENCHMARK(BM_GridScenario_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScenario_Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
