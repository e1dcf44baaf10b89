// A tree of 1,111,110 nodes (10 children per node, 6 levels under the root, labels "Node 0123456"), in a
// TreeModel shown by a TreeControl, beside nested std::vector nodes and a std::unordered_set for the
// expanded and selected sets, doing the same work:
//   build          top-down, while attached to the model (baseline: nested vectors with reserve(10))
//   walk           every node through the model (size, get, node-data's text length)
//   walk_visit     the same through the model's visiting walk (TreeModel::visit_nodes)
//   walk_display   every node in display order with next_node, all expanded
//   walk_display_visit   the same through the control's visiting walk (TreeControl::visit_nodes)
//   expand_all / collapse_all   expand-node / collapse-node of the root with their descendants
//   select_subtree select-nodes of one top-level subtree (111,111 nodes), all expanded
// The counter bytes_per_node is the memory of the model (allocator usable sizes, from a counting
// operator new) per node.

#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "gui-toolkit/controls/logical-controls/tree-control.h"

namespace orvo {
namespace {

constexpr int kFan = 10, kDepth = 6;
// The sum 10 + 100 + ... + 1000000 for kFan and kDepth, without the root. It is written out, so a
// change to either constant needs a new value here, in the benchmark names and in the count
// SelectSubtreeOrvo checks.
constexpr std::size_t kNodes = 1111110;

using bench::live_bytes;

std::u16string label(std::uint32_t i) { return bench::scrambled_label(i, u"Node "); }

// The same labels in both string types, so the two sides store equal text. Entries 0 to kNodes - 1
// go to the nodes in build order; the extra last one is the root's.
struct Labels {
  std::vector<std::u16string> u;
  std::vector<String> s;
  Labels() {
    u.reserve(kNodes + 1);
    s.reserve(kNodes + 1);
    for (std::size_t i = 0; i <= kNodes; ++i) {
      u.push_back(label(static_cast<std::uint32_t>(i)));
      s.emplace_back(u.back());
    }
  }
};
const Labels& labels() {
  // Constructed by the first call and kept until exit; later calls return the same object.
  static const Labels l;
  return l;
}

// ---- the project ----------------------------------------------------------------------------------------

void build(TreeNode& parent, int depth, std::size_t& next, const std::vector<String>& text) {
  // Appends all ten children before going deeper, so siblings get consecutive labels: the root's
  // children take 0 to 9, the first child's children 10 to 19. The parent is already in the model
  // when its children arrive, which makes this a build on an attached tree.
  for (int i = 0; i < kFan; ++i) {
    Ref<TreeNode> n = make<DefaultTreeNode>();
    n->set_node_data(text[next++]);
    parent.append(std::move(n));
  }
  // Depth is the level being filled, starting at 1 under the root. The 100000 calls at depth 6 add
  // the 1000000 leaves and stop there.
  if (depth < kDepth)
    for (int i = 0; i < kFan; ++i) build(*parent.get(i), depth + 1, next, text);
}

struct Tree {
  Ref<TreeModel> model;
  Ref<TreeControl> control;
  explicit Tree(bool with_control = true) {
    model = make<TreeModel>(kw("root", make<DefaultTreeNode>(kw("node-data", labels().s[kNodes]))));
    // Created before the nodes are added, so with a control the build runs while the model is
    // being shown. The multiple policy lets SelectSubtreeOrvo hold a whole subtree selected.
    if (with_control) control = make<TreeControl>(kw("data-model", model), kw("selection-policy", "multiple"));
    std::size_t next = 0;
    build(*model->root(), 1, next, labels().s);
  }
};

// Counts the descendants of parent but not parent itself, so a walk from the root ends at kNodes.
void walk(TreeNode& parent, std::size_t& nodes, std::size_t& chars) {
  const int n = parent.size();
  for (int i = 0; i < n; ++i) {
    TreeNode* c = parent.get(i);
    ++nodes;
    // Dereferenced without a test: each node must hold a String, as build and the Tree constructor
    // see to.
    chars += c->node_data().get_if<String>()->size();
    walk(*c, nodes, chars);
  }
}

// ---- the baseline --------------------------------------------------------------------------------------

struct Node {
  std::u16string text;
  // Children are stored by value, so growing this vector would move them. The baselines keep Node
  // pointers in sets, which holds only because the tree does not change after build.
  std::vector<Node> kids;
};

void build(Node& parent, int depth, std::size_t& next, const std::vector<std::u16string>& text) {
  // Room for all ten up front: one allocation per parent, and no child is moved while the others
  // are added.
  parent.kids.reserve(kFan);
  for (int i = 0; i < kFan; ++i) parent.kids.push_back(Node{text[next++], {}});
  if (depth < kDepth)
    for (Node& k : parent.kids) build(k, depth + 1, next, text);
}

void walk(const Node& parent, std::size_t& nodes, std::size_t& chars) {
  for (const Node& k : parent.kids) {
    ++nodes;
    chars += k.text.size();
    walk(k, nodes, chars);
  }
}

// Calls f on n itself and then on its descendants, parents first. Unlike walk it includes the
// starting node, so the root gives kNodes + 1 calls.
template <class F>
void each_node(Node& n, F&& f) {
  f(n);
  for (Node& k : n.kids) each_node(k, f);
}

// ---- the benchmarks ------------------------------------------------------------------------------------

void check_nodes(benchmark::State& st, std::size_t nodes) {
  if (nodes != kNodes) st.SkipWithError("walk did not visit every node");
}

void BuildBase(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    auto root = std::make_unique<Node>();
    // Read after the root is allocated, so the figure covers the child arrays and texts but not
    // the root object.
    const long long before = live_bytes.load();
    st.ResumeTiming();
    std::size_t next = 0;
    build(*root, 1, next, labels().u);
    st.PauseTiming();
    st.counters["bytes_per_node"] = double(live_bytes.load() - before) / kNodes;
    // Freed with the clock stopped, so tearing down the tree is not counted as building.
    root.reset();
    st.ResumeTiming();
  }
}

void BuildOrvo(benchmark::State& st, bool with_control) {
  for (auto _ : st) {
    const long long before = live_bytes.load();
    // The whole constructor is timed: model, root, control if asked for, and all nodes. With a
    // control, its memory is part of bytes_per_node too.
    auto t = std::make_unique<Tree>(with_control);
    st.PauseTiming();
    st.counters["bytes_per_node"] = double(live_bytes.load() - before) / kNodes;
    t.reset();
    st.ResumeTiming();
  }
}

void WalkBase(benchmark::State& st) {
  Node root;
  std::size_t next = 0, nodes = 0, chars = 0;
  build(root, 1, next, labels().u);
  for (auto _ : st) {
    // Reset for each pass, so the check after the loop sees the count of the last walk alone.
    nodes = chars = 0;
    walk(root, nodes, chars);
    benchmark::DoNotOptimize(chars);
  }
  check_nodes(st, nodes);
}

void WalkOrvo(benchmark::State& st) {
  Tree t(false);
  std::size_t nodes = 0, chars = 0;
  for (auto _ : st) {
    nodes = chars = 0;
    walk(*t.model->root(), nodes, chars);
    benchmark::DoNotOptimize(chars);
  }
  check_nodes(st, nodes);
}

void WalkVisitOrvo(benchmark::State& st) {
  Tree t(false);
  std::size_t nodes = 0, chars = 0;
  for (auto _ : st) {
    nodes = chars = 0;
    TreeModel::visit_nodes([&](TreeNode& n) {
      ++nodes;
      chars += n.node_data().get_if<String>()->size();
      // Returning false lets the walk go on; a walk cut short would fail check_nodes.
      return false;
    }, t.model->root());
    --nodes;  // the root, which the other walks do not count
    benchmark::DoNotOptimize(chars);
  }
  check_nodes(st, nodes);
}

void WalkDisplayVisitOrvo(benchmark::State& st) {
  Tree t;
  // Done before the loop, so only the walk is timed. Every node has to be displayed for the count
  // to reach kNodes.
  t.control->expand_node(*t.model->root(), Expand::descendants);
  std::size_t nodes = 0;
  for (auto _ : st) {
    nodes = 0;
    t.control->visit_nodes([&](TreeNode&) { ++nodes; return false; });
    // Takes off the root, which this walk visits as well.
    --nodes;
    benchmark::DoNotOptimize(nodes);
  }
  check_nodes(st, nodes);
}

void WalkDisplayOrvo(benchmark::State& st) {
  Tree t;
  t.control->expand_node(*t.model->root(), Expand::descendants);
  std::size_t nodes = 0;
  for (auto _ : st) {
    nodes = 0;
    // Starts at the node after the root, so nothing has to be subtracted, and ends when next_node
    // returns null.
    for (TreeNode* n = t.control->next_node(*t.model->root()); n; n = t.control->next_node(*n)) ++nodes;
    benchmark::DoNotOptimize(nodes);
  }
  check_nodes(st, nodes);
}

void ExpandCollapseBase(benchmark::State& st, bool collapse) {
  Node root;
  std::size_t next = 0;
  build(root, 1, next, labels().u);
  std::unordered_set<Node*> expanded;
  for (auto _ : st) {
    st.PauseTiming();
    expanded.clear();
    // Refills the set off the clock, so each timed collapse has all kNodes + 1 entries to erase.
    if (collapse) each_node(root, [&](Node& n) { expanded.insert(&n); });
    st.ResumeTiming();
    if (collapse) each_node(root, [&](Node& n) { expanded.erase(&n); });
    else each_node(root, [&](Node& n) { expanded.insert(&n); });
    benchmark::DoNotOptimize(expanded.size());
  }
}

void ExpandCollapseOrvo(benchmark::State& st, bool collapse) {
  Tree t;
  TreeNode& root = *t.model->root();
  for (auto _ : st) {
    st.PauseTiming();
    // Puts the tree in the opposite state off the clock; otherwise every pass after the first
    // would find the work already done.
    if (collapse) t.control->expand_node(root, Expand::descendants);
    else t.control->collapse_node(root, Collapse::descendants);
    st.ResumeTiming();
    if (collapse) t.control->collapse_node(root, Collapse::descendants);
    else t.control->expand_node(root, Expand::descendants);
  }
  // The root and the leaves count as expanded too, hence kNodes + 1 = 1111111 after expanding and
  // 0 after collapsing.
  if (t.control->expanded_nodes().size() != (collapse ? 0 : kNodes + 1)) st.SkipWithError("wrong expansion");
}

void SelectSubtreeBase(benchmark::State& st) {
  Node root;
  std::size_t next = 0;
  build(root, 1, next, labels().u);
  std::unordered_set<Node*> selected;
  for (auto _ : st) {
    st.PauseTiming();
    selected.clear();
    std::vector<Node*> pick;
    // One of the ten top-level subtrees: 1 + 10 + ... + 100000 = 111111 nodes. Gathering them
    // untimed leaves the set insertions to be measured, not the walk.
    each_node(root.kids[3], [&](Node& n) { pick.push_back(&n); });
    st.ResumeTiming();
    for (Node* n : pick) selected.insert(n);
    benchmark::DoNotOptimize(selected.size());
  }
}

void SelectSubtreeOrvo(benchmark::State& st) {
  Tree t;
  t.control->expand_node(*t.model->root(), Expand::descendants);
  std::vector<TreeNode*> pick;
  // Collected once, as the tree stays unchanged; the pointers are valid as long as t lives.
  t.model->walk_nodes([&](TreeNode& n) { pick.push_back(&n); return false; }, t.model->root()->get(3));
  for (auto _ : st) {
    st.PauseTiming();
    // Clears the selection off the clock, so each timed call starts from an empty one.
    t.control->select_nothing();
    st.ResumeTiming();
    t.control->select_nodes(pick);
  }
  if (t.control->tree_selection().nodes().size() != 111111) st.SkipWithError("wrong selection");
}

// Takes a plain function pointer, so the lambdas passed in cannot capture. Three fixed iterations
// keep the library from searching for a count of its own.
void reg(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

// The initializer registers the benchmarks before main runs; the value serves only to give it a
// variable to initialize.
const bool registered = [] {
  reg("tree/build/nodes:1111110/base", BuildBase);
  reg("tree/build/nodes:1111110/orvo", [](benchmark::State& st) { BuildOrvo(st, false); });
  reg("tree/build/nodes:1111110/orvo+control", [](benchmark::State& st) { BuildOrvo(st, true); });
  reg("tree/walk/nodes:1111110/base", WalkBase);
  reg("tree/walk/nodes:1111110/orvo", WalkOrvo);
  reg("tree/walk_visit/nodes:1111110/orvo", WalkVisitOrvo);
  reg("tree/walk_display/nodes:1111110/orvo", WalkDisplayOrvo);
  reg("tree/walk_display_visit/nodes:1111110/orvo", WalkDisplayVisitOrvo);
  reg("tree/expand_all/nodes:1111110/base", [](benchmark::State& st) { ExpandCollapseBase(st, false); });
  reg("tree/expand_all/nodes:1111110/orvo", [](benchmark::State& st) { ExpandCollapseOrvo(st, false); });
  reg("tree/collapse_all/nodes:1111110/base", [](benchmark::State& st) { ExpandCollapseBase(st, true); });
  reg("tree/collapse_all/nodes:1111110/orvo", [](benchmark::State& st) { ExpandCollapseOrvo(st, true); });
  reg("tree/select_subtree/nodes:111111/base", SelectSubtreeBase);
  reg("tree/select_subtree/nodes:111111/orvo", SelectSubtreeOrvo);
  return true;
}();

}  // namespace
}  // namespace orvo

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
