// Inherited option reads and the spread of a change, each beside a plain hand-written baseline.
//
// Trees: `chains` chains of depth 20 hanging from one root (20 * chains + 1 graphics).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "platform/gui-base/GuiBase.h"

namespace orvo {
namespace {

constexpr int depth = 20;

class Listener : public Box {
public:
  static long heard;
  void on_level(const Any&) { ++heard; }
  static const OptionKey& level;
};
long Listener::heard = 0;
const OptionKey& Listener::level =
    declare_option<Listener>("bench-level", OptionScope::nonlocal, Type::int_type(), 0, &Listener::on_level);

template <class Node>
struct Tree {
  Ref<Box> root = make<Box>();
  std::vector<Ref<Graphic>> nodes;  // every graphic below the root
  explicit Tree(int chains) {
    nodes.reserve(static_cast<std::size_t>(chains) * depth);
    for (int c = 0; c < chains; ++c) {
      Box* parent = root.get();
      for (int d = 0; d < depth; ++d) {
        auto n = make<Node>();
        parent->add(n);
        nodes.push_back(n);
        parent = n.get();
      }
    }
  }
};

// The same shape as plain structs: what reading costs when every read walks up to the root.
struct PlainTree {
  struct Node { int parent; bool has_value; int value; };
  std::vector<Node> nodes;
  explicit PlainTree(int chains) {
    nodes.push_back({-1, true, 1});
    for (int c = 0; c < chains; ++c) {
      int parent = 0;
      for (int d = 0; d < depth; ++d) {
        nodes.push_back({parent, false, 0});
        parent = static_cast<int>(nodes.size()) - 1;
      }
    }
  }
  int read(int i) const {
    while (!nodes[static_cast<std::size_t>(i)].has_value) i = nodes[static_cast<std::size_t>(i)].parent;
    return nodes[static_cast<std::size_t>(i)].value;
  }
};

// 10^5 graphics, caches warm: every graphic reads the root's value.
void BM_InheritedRead_Warm(benchmark::State& state) {
  Tree<Box> t(5000);
  t.root->set_option(opt::font_family, String("serif"));
  for (auto& n : t.nodes) benchmark::DoNotOptimize(n->get_option(opt::font_family));
  for (auto _ : state)
    for (auto& n : t.nodes) benchmark::DoNotOptimize(n->get_option(opt::font_family));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(t.nodes.size()));
}
BENCHMARK(BM_InheritedRead_Warm)->Unit(benchmark::kMillisecond);

// The same reads right after the root's value changed (the change itself, the invalidation and the
// refill included).
void BM_InheritedRead_AfterRootChange(benchmark::State& state) {
  Tree<Box> t(5000);
  int i = 0;
  for (auto _ : state) {
    t.root->set_option(opt::font_family, String(++i % 2 ? "serif" : "mono"));
    for (auto& n : t.nodes) benchmark::DoNotOptimize(n->get_option(opt::font_family));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(t.nodes.size()));
}
BENCHMARK(BM_InheritedRead_AfterRootChange)->Unit(benchmark::kMillisecond);

// Baseline: a hand loop walking parent links to the root for every read.
void BM_Baseline_ParentWalkRead(benchmark::State& state) {
  PlainTree t(5000);
  for (auto _ : state)
    for (int i = 1; i < static_cast<int>(t.nodes.size()); ++i) benchmark::DoNotOptimize(t.read(i));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(t.nodes.size() - 1));
}
BENCHMARK(BM_Baseline_ParentWalkRead)->Unit(benchmark::kMillisecond);

// Baseline: the same graphics, read by walking the option parents to the first local value on every
// read (what reading costs without the memoised entries).
void BM_Baseline_GraphicParentWalkRead(benchmark::State& state) {
  Tree<Box> t(5000);
  t.root->set_option(opt::font_family, String("serif"));
  auto read = [](const OptionList* o) {
    while (!o->has_local_option(opt::font_family)) o = o->option_parent();
    return *o->local_option(opt::font_family);
  };
  for (auto _ : state)
    for (auto& n : t.nodes) benchmark::DoNotOptimize(read(n.get()));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(t.nodes.size()));
}
BENCHMARK(BM_Baseline_GraphicParentWalkRead)->Unit(benchmark::kMillisecond);

// A change at the root reaching 10^4 descendants that each have a change handler.
void BM_RootChangeReachesHandlers(benchmark::State& state) {
  Tree<Listener> t(500);
  int v = 0;
  for (auto _ : state) t.root->set_option(Listener::level, ++v);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(t.nodes.size()));
  state.counters["handlers_per_change"] =
      benchmark::Counter(static_cast<double>(Listener::heard) / static_cast<double>(state.iterations()));
  Listener::heard = 0;
}
BENCHMARK(BM_RootChangeReachesHandlers)->Unit(benchmark::kMillisecond);

// Baseline: a hand-written depth-first walk over the same shape calling one std::function per node.
void BM_Baseline_TreeWalkCallbacks(benchmark::State& state) {
  const int chains = 500;
  std::vector<std::vector<int>> children(static_cast<std::size_t>(chains * depth + 1));
  std::vector<int> values(children.size(), 0);
  int next = 1;
  for (int c = 0; c < chains; ++c) {
    int parent = 0;
    for (int d = 0; d < depth; ++d) {
      children[static_cast<std::size_t>(parent)].push_back(next);
      parent = next++;
    }
  }
  long heard = 0;
  std::vector<std::function<void(int)>> handlers(children.size(), [&heard](int) { ++heard; });
  int v = 0;
  for (auto _ : state) {
    ++v;
    std::vector<int> stack{0};
    while (!stack.empty()) {
      int n = stack.back();
      stack.pop_back();
      if (values[static_cast<std::size_t>(n)] != v) {
        values[static_cast<std::size_t>(n)] = v;
        if (n) handlers[static_cast<std::size_t>(n)](v);
      }
      for (int c : children[static_cast<std::size_t>(n)]) stack.push_back(c);
    }
  }
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(children.size() - 1));
}
BENCHMARK(BM_Baseline_TreeWalkCallbacks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
