// List models with 0, 1 or 2 list boxes attached, beside a plain baseline doing the same logical work in
// the same run: a std::vector<std::u16string> of the values and, per list, a byte per value for the
// selection. The work and the names match the Qt peer's list benchmarks (list/<op>/n:<n>/<impl>), so the two
// runs read side by side: impl `base` is the baseline, `orvo+Kbox` the project with K list boxes.
//
// Values are "Item 1234567" strings (scrambled digits), set and inserted values "Edit ...". Each list box
// has a rendered UI that shows its first rows and draws them after the operation, as a view on screen
// does: drawing makes the items of the rows it shows. Fixtures are built before each iteration and destroyed after it, untimed; the events the
// operation queued are delivered inside the timed part. The counter bytes_per_value of list/memory gives
// the memory one value costs in the model and its list boxes (allocator usable sizes, from a counting
// operator new).

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "gui-toolkit/controls/logical-controls/list-control-uis.h"
#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "platform/core/Event.h"

namespace orvo {
namespace {

constexpr int kBig = 1000000, kSmall = 100000, kFrontOps = 10000;

using bench::live_bytes;

struct Data {
  std::vector<std::u16string> a, b;  // the fill, and what sets and inserts bring in
  std::vector<Any> qa, qb;           // the same as runtime values
  Data() {
    for (int i = 0; i < kBig; ++i) {
      a.push_back(bench::scrambled_label(static_cast<std::uint32_t>(i), u"Item "));
      b.push_back(bench::scrambled_label(static_cast<std::uint32_t>(i), u"Edit "));
      qa.emplace_back(String(a.back()));
      qb.emplace_back(String(b.back()));
    }
  }
};
const Data& data() {
  static const Data d;
  return d;
}

// A UI on screen. It shows the first rows and draws after the operation, as a view repaints on the next
// turn of the event loop: drawing makes the items of the rows it shows and reads their text.
struct ShownRowsUI : PlaceholderListBoxUI {
  static constexpr int kRows = 24;
  void rebuild_list() override { dirty = true; }
  void setup_item(int i) override { dirty |= i < kRows; }
  void teardown_item(int i) override { dirty |= i < kRows; }
  void notify_item_selected(ListItem& item) override { dirty |= item.index() < kRows; }
  void notify_range_selected(int lower, int, bool) override { dirty |= lower < kRows; }
  void paint() {
    if (!dirty) return;
    dirty = false;
    for (int i = 0; i < kRows && i < list_box()->for_loop_count(); ++i)
      benchmark::DoNotOptimize(list_box()->get(i)->get_text());
  }
  bool dirty = false;
};

// ---- The project: a model and K list boxes -------------------------------------------------------------

struct Lists {
  Ref<DefaultListModel> model;
  std::vector<Ref<ListBox>> boxes;

  Lists(int fill, int k) {
    Args values;
    for (int i = 0; i < fill; ++i) values.add(data().qa[static_cast<std::size_t>(i)]);
    model = make_with<DefaultListModel>(std::move(values));
    for (int i = 0; i < k; ++i) {
      auto ui = make<ShownRowsUI>();
      boxes.push_back(make<ListBox>(kw("data-model", model), kw("ui-object", ui)));
      ui->set_size(LayoutContext{}, GRect{});  // rendered
    }
    paint();
  }
  void paint() {
    for (auto& box : boxes) static_cast<ShownRowsUI*>(box->list_box_ui())->paint();
  }
};

// ---- The baseline --------------------------------------------------------------------------------------

struct Base {
  std::vector<std::u16string> items;
  std::vector<char> selected;  // the selection as a bitmap
  explicit Base(int fill) : items(data().a.begin(), data().a.begin() + fill), selected(static_cast<std::size_t>(fill)) {}
};

enum Prep { kNone, kSelectAll };  // untimed, after filling

template <class Fixture, class Make, class Op>
void each_fresh(benchmark::State& st, const Make& make_fixture, const Op& op) {
  for (auto _ : st) {
    st.PauseTiming();
    std::unique_ptr<Fixture> fx = make_fixture();
    EventQueue::current().run_until_idle();
    st.ResumeTiming();
    op(*fx);
    EventQueue::current().run_until_idle();
    st.PauseTiming();
    fx.reset();
    st.ResumeTiming();
  }
}

// impl -1 is the baseline; impl k >= 0 is a DefaultListModel with k list boxes.
template <class ListsOp, class BaseOp>
void add(const char* op, int n, int fill, Prep prep, std::vector<int> impls, int iters, ListsOp l, BaseOp b) {
  for (int impl : impls) {
    std::string name = std::string("list/") + op + "/n:" + std::to_string(n) + "/" +
                       (impl < 0 ? "base" : "orvo+" + std::to_string(impl) + "box");
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
      if (impl < 0)
        each_fresh<Base>(st, [=] {
          auto x = std::make_unique<Base>(fill);
          if (prep == kSelectAll) std::fill(x->selected.begin(), x->selected.end(), 1);
          return x;
        }, [=](Base& x) { b(x, n); });
      else
        each_fresh<Lists>(st, [=] {
          auto x = std::make_unique<Lists>(fill, impl);
          if (prep == kSelectAll) x->boxes[0]->select_all_items();
          return x;
        }, [=](Lists& x) { l(x, n); x.paint(); });
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iters);
  }
}

// Memory of the model and its boxes, per value, beside the baseline's.
void memory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  double per_value = 0;
  data();
  for (auto _ : state) {
    const long long before = live_bytes.load();
    if (k < 0) {
      Base built(n);
      per_value = static_cast<double>(live_bytes.load() - before) / n;
    } else {
      Lists built(n, k);
      per_value = static_cast<double>(live_bytes.load() - before) / n;
    }
  }
  state.counters["bytes_per_value"] = per_value;
}

void register_all() {
  data();
  const std::vector<int> all{-1, 0, 1, 2}, viewed{-1, 1, 2};
  for (int n : {kSmall, kBig}) {
    const int it = n >= kBig ? 3 : 10;
    add("append", n, 0, kNone, all, it,
        [](Lists& x, int n) { for (int i = 0; i < n; ++i) x.model->append(data().qa[static_cast<std::size_t>(i)]); },
        [](Base& x, int n) { for (int i = 0; i < n; ++i) x.items.push_back(data().a[static_cast<std::size_t>(i)]); });
    add("set_data", n, n, kNone, all, it,
        [](Lists& x, int n) { for (int i = 0; i < n; ++i) x.model->set(i, data().qb[static_cast<std::size_t>(i)]); },
        [](Base& x, int n) { for (int i = 0; i < n; ++i) x.items[static_cast<std::size_t>(i)] = data().b[static_cast<std::size_t>(i)]; });
    add("sort", n, n, kNone, all, n >= kBig ? 1 : 3,
        [](Lists& x, int) { x.model->sort(); },
        [](Base& x, int) { std::sort(x.items.begin(), x.items.end()); });
    add("select_all", n, n, kNone, viewed, it,
        [](Lists& x, int) { x.boxes[0]->select_all_items(); },
        [](Base& x, int) { std::fill(x.selected.begin(), x.selected.end(), 1); });
    add("iterate_selected", n, n, kSelectAll, viewed, it,
        [](Lists& x, int) {
          long long sum = 0;
          auto sel = x.boxes[0]->selected_indices();
          for (auto [i, end] = sel->read_one(); !end; std::tie(i, end) = sel->read_one()) sum += i;
          benchmark::DoNotOptimize(sum);
        },
        [](Base& x, int n) {
          long long sum = 0;
          for (int i = 0; i < n; ++i)
            if (x.selected[static_cast<std::size_t>(i)]) sum += i;
          benchmark::DoNotOptimize(sum);
        });
    // Half the values in one removal, and every other value through filter (one report per removal).
    add("remove_half", n, n, kNone, all, it,
        [](Lists& x, int n) { x.model->remove(n / 4, n / 2); },
        [](Base& x, int n) { x.items.erase(x.items.begin() + n / 4, x.items.begin() + n / 4 + n / 2); });
    add("filter_every_other", n, n, kNone, all, it,
        [](Lists& x, int) { x.model->filter_keys([](int k) { return k % 2 == 0; }); },
        [](Base& x, int) {
          std::size_t k = 0;
          std::erase_if(x.items, [&](const std::u16string&) { return k++ % 2 != 0; });
        });
  }
  add("insert_front_x1e4", kSmall, kSmall, kNone, all, 5,
      [](Lists& x, int) { for (int i = 0; i < kFrontOps; ++i) x.model->insert(data().qb[static_cast<std::size_t>(i)], 0); },
      [](Base& x, int) { for (int i = 0; i < kFrontOps; ++i) x.items.insert(x.items.begin(), data().b[static_cast<std::size_t>(i)]); });
  add("remove_front_x1e4", kSmall, kSmall, kNone, all, 5,
      [](Lists& x, int) { for (int i = 0; i < kFrontOps; ++i) x.model->remove(0); },
      [](Base& x, int) { for (int i = 0; i < kFrontOps; ++i) x.items.erase(x.items.begin()); });
  benchmark::RegisterBenchmark("list/memory", memory)
      ->ArgsProduct({{kBig}, {-1, 0, 1, 2}})
      ->ArgNames({"n", "boxes"})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  orvo::register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
