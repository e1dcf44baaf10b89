// One-character edits on large styled texts (a run every 48 characters on average, ten ranges attached),
// beside the plain model doing the same edits on the same text in the same run, and beside the runs kept
// as an array of styles with absolute starts (the runs only: every edit moves the starts after it).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/text/big_text.h"
#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/load.h"

using namespace orvo;
using orvo::bench::big_text;

namespace {

constexpr int run_spacing = 48;

Ref<TextStyle> style_number(int k) {
  auto s = TextStyle::default_style(0);
  if (k & 1) s->set_attribute(TextStyle::font_weight, Any("bold"));
  if (k & 2) s->set_attribute(TextStyle::text_underline, Any(true));
  if (k & 4) s->set_attribute(TextStyle::font_family, Any("serif"));
  return s;
}

// The text of big_text(n) with runs of 1 to 2 * run_spacing - 1 characters in eight styles.
Ref<RichTextString> styled_text(std::size_t n) {
  std::mt19937 rng(3);
  TextStyles styles;
  for (std::size_t at = 0; at < n; at += 1 + rng() % (2 * run_spacing - 1)) {
    auto s = style_number(static_cast<int>(rng() % 8));
    s->index = static_cast<int>(at);
    styles.push_back(s);
  }
  return make<RichTextString>(big_text(n), styles);
}

template <class M>
struct Fixture {
  Ref<M> model;
  std::vector<Ref<StringDataModelWritableRange>> ranges;
  explicit Fixture(Ref<M> m) : model(std::move(m)) {
    const int n = model->size();
    for (int k = 0; k < 10; ++k) {
      int p = n / 10 * k;
      ranges.push_back(StringDataModelWritableRange::create(model, p, p + 5));
    }
  }
};

Ref<SimpleStringDataModel> plain_model(std::size_t n) { return make<SimpleStringDataModel>(big_text(n)); }
Ref<RichTextStringDataModel> rich_model(std::size_t n) {
  logical_controls::initialize_package();
  return make<RichTextStringDataModel>(*styled_text(n));
}

// Alternates an insert and a remove so the size stays put; `moving` walks a caret forward (typing)
// instead of jumping to random places.
template <class M>
void edits(benchmark::State& state, Ref<M> model, bool moving) {
  Fixture<M> f(std::move(model));
  const int n = f.model->size();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> where(0, n - 2);
  int caret = n / 2;
  const String a(u"a");
  for (auto _ : state) {
    int i = moving ? caret : where(rng);
    f.model->splice(a, i);
    f.model->remove(moving ? i : where(rng), 1);
    if (moving) caret = (caret + 1) % (n - 2);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_Rich_RandomPlaces(benchmark::State& s) { edits(s, rich_model(s.range(0)), false); }
void BM_Plain_RandomPlaces(benchmark::State& s) { edits(s, plain_model(s.range(0)), false); }
void BM_Rich_MovingCaret(benchmark::State& s) { edits(s, rich_model(s.range(0)), true); }
void BM_Plain_MovingCaret(benchmark::State& s) { edits(s, plain_model(s.range(0)), true); }

// The runs alone as an array with absolute starts, as the same edits move them.
void BM_ArrayRuns_RandomPlaces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TextStyles styles = rich_runs::copy(styled_text(n)->styles());
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> where(1, n - 2);
  for (auto _ : state) {
    const int i = where(rng);
    for (auto& s : styles)
      if (s->index >= i) s->index += 1;
    styles = rich_runs::remove_range_from_styles(where(rng), 1, n + 1, std::move(styles));
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["runs"] = static_cast<double>(styles.size());
}

// An attribute set on a short random stretch (splitting runs), then typing inside it.
void BM_Rich_SetAttributeAndType(benchmark::State& state) {
  Fixture<RichTextStringDataModel> f(rich_model(state.range(0)));
  const int n = f.model->size();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> where(0, n - 40);
  bool bold = false;
  for (auto _ : state) {
    const int i = where(rng);
    f.model->set_attribute("font-weight", Any((bold = !bold) ? "bold" : "normal"), i, i + 1 + rng() % 30);
    f.model->splice(String(u"b"), i + 1);
    f.model->remove(i + 1, 1);
  }
  state.counters["runs"] = static_cast<double>(f.model->runs().count());
}

void BM_Rich_Load(benchmark::State& state) {
  auto text = styled_text(state.range(0));
  auto m = rich_model(0);
  for (auto _ : state) m->set_rich_text_contents(*text);
  state.counters["runs"] = static_cast<double>(m->runs().count());
  state.counters["tree_bytes_per_run"] =
      static_cast<double>(m->runs().memory_bytes()) / static_cast<double>(m->runs().count());
}
void BM_Plain_Load(benchmark::State& state) {
  auto text = big_text(state.range(0));
  auto m = plain_model(0);
  for (auto _ : state) m->set_contents(text);
}

constexpr int MB = 1 << 20;
}  // namespace

BENCHMARK(BM_Rich_RandomPlaces)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Plain_RandomPlaces)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_ArrayRuns_RandomPlaces)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Rich_MovingCaret)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Plain_MovingCaret)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Rich_SetAttributeAndType)->Arg(MB)->Arg(10 * MB);
BENCHMARK(BM_Rich_Load)->Arg(10 * MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Load)->Arg(10 * MB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
