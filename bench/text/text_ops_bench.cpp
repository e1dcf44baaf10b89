// The text work the Qt peer measures (load, typing at a moving caret, a character at a random place, 1,000
// characters typed then all undone), on 2^20 and 10 * 2^20 characters in 64-character lines with 10 ranges
// kept besides the caret, done by the string model (`model`) and by a text area (`area`), beside a
// std::u16string (`base_flat`) and the gap buffer StringBuf used to be (`base_gap`), each with the same 11
// positions moved by hand. Names follow the peer's: text/<operation>/chars:<n>/<implementation>.
//
// The area's load reports the heap it holds per character (`bytes_per_char`, its undo on), beside the
// text it was given, which the caller keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/text/old_gap_buf.h"
#include "gui-toolkit/controls/logical-controls/text-area.h"

using namespace orvo;

namespace {

constexpr int marks = 10;
const std::u16string line = u"The quick brown fox jumps over the lazy dog, and then it runs.\n";

std::u16string make_text(std::size_t chars) {
  std::u16string s;
  s.reserve(chars);
  while (s.size() < chars) s.append(line, 0, std::min(line.size(), chars - s.size()));
  return s;
}

// The peer's generator, so that random places are the same.
struct Lcg {
  std::uint64_t s = 42;
  std::uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return std::uint32_t(s >> 33);
  }
  std::uint32_t below(std::uint64_t n) { return std::uint32_t((std::uint64_t(next()) * n) >> 32); }
};

const std::vector<String>& typed() {
  static const std::vector<String> chars = [] {
    std::vector<String> v;
    for (char16_t c : line) v.push_back(String::from_char(c));
    return v;
  }();
  return chars;
}

std::size_t heap_in_use() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// ---- The model and the area ---------------------------------------------------------------------------

struct ModelText {
  Ref<SimpleStringDataModel> model;
  Ref<StringDataModelWritableRange> caret;
  std::vector<Ref<StringDataModelWritableRange>> kept;
  explicit ModelText(const String& text) : model(make<SimpleStringDataModel>(text)) {
    const int n = model->size();
    for (int i = 0; i < marks; ++i) kept.push_back(make<StringDataModelWritableRange>(model, n / marks * i + 7, n / marks * i + 7));
    caret = make<StringDataModelWritableRange>(model, n / 2, n / 2);
  }
  std::size_t size() const { return static_cast<std::size_t>(model->size()); }
  void type(std::size_t i) { caret->insert_string_at_point(typed()[i % typed().size()]); }
  void insert_x(std::size_t p) { model->splice(typed()[1], static_cast<int>(p)); }  // one character
};

struct AreaText {
  benchmark::State* untimed_delivery = nullptr;  // set: events are delivered with the clock stopped
  Ref<TextArea> area;
  std::vector<Ref<StringDataModelWritableRange>> kept;
  std::size_t edits = 0;
  AreaText(const String& text, bool undo) : area(make<TextArea>(kw("value", text))) {
    if (!undo) area->request_undo_stack_depth_limit(0);
    const int n = area->data_model()->size();
    for (int i = 0; i < marks; ++i)
      kept.push_back(make<StringDataModelWritableRange>(area->data_model(), n / marks * i + 7, n / marks * i + 7));
    area->selected_range().set_point(n / 2);
    area->select_nothing();
  }
  std::size_t size() const { return static_cast<std::size_t>(area->data_model()->size()); }
  // A key: the typing run recorded (when undo is on), the character put in at the caret, the events queued.
  void type(std::size_t i) {
    area->type_character(line[i % line.size()]);
    drain();
  }
  // A click at p, then a key.
  void insert_x(std::size_t p) {
    area->selected_range().set_point(static_cast<int>(p));
    area->select_nothing();
    area->type_character(u'x');
    drain();
  }
  // The queued events are delivered from time to time, as the event loop would.
  void drain() {
    if (++edits % 1024 != 0) return;
    if (untimed_delivery) untimed_delivery->PauseTiming();
    EventQueue::current().run_until_idle();
    if (untimed_delivery) untimed_delivery->ResumeTiming();
  }
};

// ---- Baselines, with the same 11 positions moved by hand ------------------------------------------------

template <class Buf>
struct BaseText {
  Buf text;
  std::size_t cursor, pos[marks];
  explicit BaseText(const std::u16string& t) : text(t), cursor(t.size() / 2) {
    for (int i = 0; i < marks; ++i) pos[i] = t.size() / marks * i + 7;
  }
  std::size_t size() const { return text.size(); }
  void insert(std::size_t p, char16_t c) {
    if constexpr (std::is_same_v<Buf, std::u16string>) text.insert(text.begin() + static_cast<std::ptrdiff_t>(p), c);
    else text.insert(p, std::u16string_view(&c, 1));
    for (auto& m : pos) m += m >= p;
    if (cursor >= p) ++cursor;
  }
  void type(std::size_t i) { insert(cursor, line[i % line.size()]); }
  void insert_x(std::size_t p) { insert(p, u'x'); }
};
using FlatText = BaseText<std::u16string>;
using GapText = BaseText<bench::OldGapBuf>;

// ---- The work ---------------------------------------------------------------------------------------------

template <class T>
void typing(benchmark::State& st, std::unique_ptr<T> t) {
  const std::size_t chars = t->size();
  std::size_t i = 0;
  for (auto _ : st) t->type(i++);
  if (t->size() != chars + i) st.SkipWithError("typing left the wrong length");
}

template <class T>
void random_inserts(benchmark::State& st, std::unique_ptr<T> t) {
  Lcg rng;
  for (auto _ : st) t->insert_x(rng.below(t->size() + 1));
}

void reg(const std::string& name, benchmark::TimeUnit unit, int iterations, std::function<void(benchmark::State&)> fn) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(unit)->UseRealTime();
  if (iterations) b->Iterations(iterations);
}

void register_all() {
  using benchmark::State;
  for (std::size_t chars : {std::size_t(1) << 20, std::size_t(10) << 20}) {
    const std::string sz = "/chars:" + std::to_string(chars) + "/";
    const std::u16string src = make_text(chars);
    const String text(src);

    reg("text/load" + sz + "base_flat", benchmark::kMillisecond, 5, [src](State& st) {
      for (auto _ : st) {
        std::u16string s = src;
        benchmark::DoNotOptimize(s.data());
        st.PauseTiming();
        s = std::u16string();
        st.ResumeTiming();
      }
    });
    reg("text/load" + sz + "model", benchmark::kMillisecond, 5, [text](State& st) {
      for (auto _ : st) {
        auto m = make<SimpleStringDataModel>(text);
        st.PauseTiming();
        st.counters["bytes_per_char"] = double(m->text_buffer()->rope().memory_bytes()) / double(text.size());
        m = nullptr;
        st.ResumeTiming();
      }
    });
    reg("text/load" + sz + "area", benchmark::kMillisecond, 5, [text](State& st) {
      for (auto _ : st) {
        st.PauseTiming();
        const std::size_t before = heap_in_use();
        st.ResumeTiming();
        auto a = make<TextArea>(kw("value", text));
        st.PauseTiming();
        st.counters["bytes_per_char"] = double(heap_in_use() - before) / double(text.size());
        a = nullptr;
        EventQueue::current().run_until_idle();
        st.ResumeTiming();
      }
    });

    reg("text/type" + sz + "base_flat", benchmark::kMicrosecond, 2000, [src](State& st) { typing(st, std::make_unique<FlatText>(src)); });
    reg("text/type" + sz + "base_gap", benchmark::kMicrosecond, 20000, [src](State& st) { typing(st, std::make_unique<GapText>(src)); });
    reg("text/type" + sz + "model", benchmark::kMicrosecond, 20000, [text](State& st) { typing(st, std::make_unique<ModelText>(text)); });
    reg("text/type" + sz + "area", benchmark::kMicrosecond, 20000, [text](State& st) { typing(st, std::make_unique<AreaText>(text, false)); });
    reg("text/type" + sz + "area+undo", benchmark::kMicrosecond, 20000, [text](State& st) { typing(st, std::make_unique<AreaText>(text, true)); });
    // The same, the queued events delivered with the clock stopped: the control's own share.
    reg("text/type" + sz + "area+undo-delivery", benchmark::kMicrosecond, 20000, [text](State& st) {
      auto t = std::make_unique<AreaText>(text, true);
      t->untimed_delivery = &st;
      typing(st, std::move(t));
    });

    reg("text/random_insert" + sz + "base_flat", benchmark::kMicrosecond, 2000, [src](State& st) { random_inserts(st, std::make_unique<FlatText>(src)); });
    reg("text/random_insert" + sz + "base_gap", benchmark::kMicrosecond, 2000, [src](State& st) { random_inserts(st, std::make_unique<GapText>(src)); });
    reg("text/random_insert" + sz + "model", benchmark::kMicrosecond, 20000, [text](State& st) { random_inserts(st, std::make_unique<ModelText>(text)); });
    reg("text/random_insert" + sz + "area", benchmark::kMicrosecond, 20000, [text](State& st) { random_inserts(st, std::make_unique<AreaText>(text, false)); });
    reg("text/random_insert" + sz + "area+undo", benchmark::kMicrosecond, 20000, [text](State& st) { random_inserts(st, std::make_unique<AreaText>(text, true)); });
    reg("text/random_insert" + sz + "area+undo-delivery", benchmark::kMicrosecond, 20000, [text](State& st) {
      auto t = std::make_unique<AreaText>(text, true);
      t->untimed_delivery = &st;
      random_inserts(st, std::move(t));
    });

    // 1,000 characters typed with undo on (one typing run), then undone to the start.
    reg("text/type1000_undo_all" + sz + "area+undo", benchmark::kMillisecond, 0, [text](State& st) {
      AreaText t(text, true);
      for (auto _ : st) {
        for (std::size_t i = 0; i < 1000; ++i) t.type(i);
        st.counters["undo_steps"] = double(t.area->stack_size());
        while (t.area->can_undo()) t.area->undo();
        t.area->clear_undo_stack();
        EventQueue::current().run_until_idle();
      }
      if (t.size() != text.size()) st.SkipWithError("undo did not restore the text length");
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
