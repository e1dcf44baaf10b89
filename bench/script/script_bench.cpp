// The cost of driving a control from a script: a Lua loop setting and reading a list box's value, and
// appending values to it, beside the same work done in C++. Each run makes a fresh list box (and, for the
// scripts, a fresh Lua state), so the ratio of the two is the per-call overhead of the script runner.
#include <benchmark/benchmark.h>

#include <string>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "gui-toolkit/controls/logical-controls/load.h"
#include "platform/script/ScriptRunner.h"
#include "platform/testing/GuiHarness.h"

using namespace orvo;

namespace {

constexpr int kCalls = 100000;

void run_lua(benchmark::State& state, const std::string& source) {
  static bool loaded = (logical_controls::initialize_package(), true);
  (void)loaded;
  script::RunOptions o;
  o.out = [](std::string_view) {};
  for (auto _ : state) {
    if (script::run_script_source("bench.lua", source, {}, o) != 0) state.SkipWithError("script failed");
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

const std::string kSetGet = R"(
  local box = orvo.new("ListBox", {"a", "b", "c", ["selection-policy"] = "single"})
  local a, b, n = {"a"}, {"b"}, 0
  for i = 1, )" + std::to_string(kCalls / 2) + R"( do
    box:set_value(a); n = n + #box:value()
    box:set_value(b); n = n + #box:value()
  end
  assert(n == )" + std::to_string(kCalls) + R"()
)";

const std::string kAppend = R"(
  local box = orvo.new("ListBox")
  for i = 1, )" + std::to_string(kCalls) + R"( do box:append(i) end
  assert(box:size() == )" + std::to_string(kCalls) + R"()
)";

void BM_LuaListBoxSetAndReadValue(benchmark::State& state) { run_lua(state, kSetGet); }

void BM_CppListBoxSetAndReadValue(benchmark::State& state) {
  logical_controls::initialize_package();
  for (auto _ : state) {
    test::GuiHarness h;
    auto box = make<ListBox>("a", "b", "c", kw("selection-policy", "single"));
    Any a = ValueArray::of({Any("a")}), b = ValueArray::of({Any("b")});
    std::size_t n = 0;
    for (int i = 0; i < kCalls / 2; ++i) {
      box->set_value_as_any(a);
      n += values_of(box->value_as_any()).size();
      box->set_value_as_any(b);
      n += values_of(box->value_as_any()).size();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_LuaListBoxAppend(benchmark::State& state) { run_lua(state, kAppend); }

void BM_CppListBoxAppend(benchmark::State& state) {
  logical_controls::initialize_package();
  for (auto _ : state) {
    test::GuiHarness h;
    auto box = make<ListBox>();
    for (int i = 1; i <= kCalls; ++i) box->append(Any(i));
    benchmark::DoNotOptimize(box->size());
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The fixed cost of a run: a Lua state with the module, an empty chunk.
void BM_LuaEmptyScript(benchmark::State& state) {
  script::RunOptions o;
  for (auto _ : state) script::run_script_source("empty.lua", "", {}, o);
}

}  // namespace

BENCHMARK(BM_LuaListBoxSetAndReadValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppListBoxSetAndReadValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaListBoxAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppListBoxAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaEmptyScript)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
