// A user's road through a table, through a record grid, its UI's cells and its commands: open a grid
// over the table, sort by a column, filter half of the rows away, scroll to the middle, edit a cell,
// copy a block of rows (all columns) with the copy command and paste it back shifted with the paste
// command. The SQLite record set runs beside the in-memory record set filled from the same file; for the
// file, the grid is closed, the file reopened and every row checked against the edits made.
//
// Each scenario runs in a child process of its own, so that "peak_MB" (the child's VmHWM) is that
// scenario's peak resident memory alone. Each step's time is a counter in milliseconds.
//
// The table has 10^5 rows and a block of 10^4 by default; ORVO_GRID_BENCH_ROWS=1000000 runs the full
// size (the block is a tenth of the rows).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/grid/sqlite_bench_table.h"
#include "gui-toolkit/controls/logical-controls/record-grid-commands.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/core/Event.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/data-access/SqliteRecordSet.h"
#include "platform/testing/FakeRecordGridUI.h"

using namespace orvo;
using namespace orvo::bench;

namespace {

int rows() {
  static int n = [] {
    const char* v = std::getenv("ORVO_GRID_BENCH_ROWS");
    int r = v ? std::atoi(v) : 0;
    return r >= 1000 ? r : 100000;
  }();
  return n;
}
int block() { return rows() / 10; }

std::string dir() {
  static std::string d = make_temp_dir("orvo-grid-bench");
  return d;
}

const std::string& source_file() {
  static std::string path = [] {
    std::string p = dir() + "/source.db";
    fill_table(p, rows());
    return p;
  }();
  return path;
}

using Counters = std::map<std::string, double>;

// The displayed order the grid must reach (even ids, by a), and where the steps act in it.
struct Plan {
  std::vector<int> shown;
  int middle, first, target;
  Plan() {
    for (int id = 2; id <= rows(); id += 2) shown.push_back(id);
    std::sort(shown.begin(), shown.end(), [](int x, int y) { return a_of(x) < a_of(y); });
    middle = static_cast<int>(shown.size()) / 2;
    first = middle - block() / 4;   // the copied block holds the edited cell
    target = first + block() / 2;   // and is pasted half over itself
  }
};

// The grid's steps over set, each timed. The key and the sort and filter columns are not editable, so
// the paste moves no record and the rows it reaches are the planned ones.
void run_grid_steps(RecordSet& set, const Plan& plan, Stopwatch& w, Counters& out) {
  auto ui = make<test::FakeRecordGridUI>(kw("visible-rows", 40));
  auto grid = make<RecordGrid>(kw("record-source", Ref<RecordSet>(&set)), kw("ui-object", ui));
  ui->relayout();
  EventQueue::current().run_until_idle();
  auto column = [&](const char* name) -> RecordGridColumn& {
    for (auto& c : grid->columns())
      if (c->field() && c->field()->name() == String(name)) return *c;
    std::abort();
  };
  for (const char* fixed : {"id", "a", "b"}) column(fixed).set_option(RecordGridOptions::editable_option, false);
  out["open_ms"] = w.lap();  // with the set's own opening, timed by the caller's watch

  grid->set_sort(make<RecordGridColumnSort>(Ref<RecordGridColumn>(&column("a")), true));
  EventQueue::current().run_until_idle();
  out["sort_ms"] = w.lap();

  grid->set_filter(make<RecordFilter>([](const Record& r) { return r.get_at(2).as_int() % 2 == 0; }));
  EventQueue::current().run_until_idle();
  out["filter_ms"] = w.lap();

  ui->scroll_to(plan.middle);
  EventQueue::current().run_until_idle();
  out["scroll_ms"] = w.lap();

  RecordGridCell* cell = ui->get_cell_at_index(plan.middle, 3);
  if (!cell || cell->update_data(String("edited"))) std::abort();
  EventQueue::current().run_until_idle();
  out["edit_ms"] = w.lap();

  grid->select_record_range(plan.first, plan.first + block() - 1);
  EventQueue::current().run_until_idle();
  if (!grid->get_command("copy")->do_command()) std::abort();
  out["copy_ms"] = w.lap();

  grid->select_record_range(plan.target, plan.target + block() - 1);
  EventQueue::current().run_until_idle();
  if (!grid->get_command("paste")->do_command()) std::abort();
  EventQueue::current().run_until_idle();
  out["paste_ms"] = w.lap();
  if (grid->records().size() != plan.shown.size()) std::abort();
}

// Compares the file with the planned edits; answers the rows that differ.
double wrong_rows(const std::string& path, const Plan& plan) {
  std::vector<std::string> name(rows() + 1), note(rows() + 1);
  std::vector<double> score(rows() + 1);
  for (int id = 1; id <= rows(); ++id) name[id] = name_of(id), note[id] = note_of(id), score[id] = score_of(id);
  name[plan.shown[plan.middle]] = "edited";
  std::vector<std::string> n0 = name, t0 = note;
  std::vector<double> s0 = score;
  for (int j = 0; j < block(); ++j) {
    int from = plan.shown[plan.first + j], to = plan.shown[plan.target + j];
    name[to] = n0[from], note[to] = t0[from], score[to] = s0[from];
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, a, b, name, score, note FROM t ORDER BY id", -1, &s, nullptr);
  double wrong = 0;
  int expected_id = 1;
  while (sqlite3_step(s) == SQLITE_ROW) {
    int id = sqlite3_column_int(s, 0);
    bool same = id == expected_id && sqlite3_column_int(s, 1) == a_of(id) && sqlite3_column_int(s, 2) == b_of(id) &&
                name[id] == reinterpret_cast<const char*>(sqlite3_column_text(s, 3)) &&
                score[id] == sqlite3_column_double(s, 4) &&
                note[id] == reinterpret_cast<const char*>(sqlite3_column_text(s, 5));
    wrong += !same;
    ++expected_id;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return wrong + std::abs(expected_id - 1 - rows());
}

Counters memory_scenario(const Plan& plan) {
  Counters out;
  Stopwatch w;
  auto set = open_memory(source_file());
  run_grid_steps(*set, plan, w, out);
  out["peak_MB"] = peak_mb();
  return out;
}

Counters sqlite_scenario(const Plan& plan) {
  Counters out;
  std::string path = dir() + "/edited.db";
  std::filesystem::copy_file(source_file(), path, std::filesystem::copy_options::overwrite_existing);
  Stopwatch w;
  {
    auto set = open_sqlite(path);
    run_grid_steps(*set, plan, w, out);
  }
  w.lap();
  // Reopened with a fresh set and a fresh grid; the middle shown.
  {
    auto again = open_sqlite(path);
    auto ui = make<test::FakeRecordGridUI>(kw("visible-rows", 40));
    auto grid = make<RecordGrid>(kw("record-source", again), kw("ui-object", ui));
    ui->scroll_to(rows() / 2);
    EventQueue::current().run_until_idle();
    out["reopen_ms"] = w.lap();
  }
  out["peak_MB"] = peak_mb();
  out["wrong_rows"] = wrong_rows(path, plan);
  return out;
}

// Runs the scenario in a child process and answers its counters (empty when the child failed).
Counters in_child(Counters (*scenario)(const Plan&), const Plan& plan) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::ostringstream text;
    for (auto& [k, v] : scenario(plan)) text << k << ' ' << v << '\n';
    std::string s = text.str();
    if (write(fds[1], s.data(), s.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Counters out;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
  std::istringstream in(got);
  std::string k;
  double v;
  while (in >> k >> v) out[k] = v;
  return out;
}

void run(benchmark::State& state, Counters (*scenario)(const Plan&)) {
  source_file();  // made in the parent, before the child's peak is counted
  Plan plan;
  for (auto _ : state) {
    Counters c = in_child(scenario, plan);
    if (c.empty()) {
      state.SkipWithError("the scenario failed");
      return;
    }
    if (c.count("wrong_rows") && c["wrong_rows"] != 0) state.SkipWithError("the reopened file differs from the edits made");
    for (auto& [k, v] : c) state.counters[k] = v;
  }
  state.counters["rows"] = rows();
  state.counters["copied_rows"] = block();
}

void BM_GridRoad_Memory(benchmark::State& state) { run(state, memory_scenario); }
void BM_GridRoad_Sqlite(benchmark::State& state) { run(state, sqlite_scenario); }

}  // namespace

BENCHMARK(BM_GridRoad_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRoad_Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
