// Reading a translations file: the reader (SAX layer, state machine, dictionary) beside expat alone
// copying the same text into UTF-16 strings, over the same bytes in memory.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>
#include <unordered_map>

#include "translate/read-xml/load.h"

using namespace orvo;

namespace {
std::string make_file(int entries) {
  std::string s = "<?xml version=\"1.0\"?>\n<translation-dictionary>\n";
  for (int i = 0; i < entries; ++i) {
    std::string n = std::to_string(i);
    s += "  <string>\n    <key>message." + n + "</key>\n    <original>Original text number " + n +
         " &amp; more</original>\n    <comment>a note</comment>\n    <translation>Traduction num&#233;ro " + n +
         "</translation>\n  </string>\n";
  }
  return s + "</translation-dictionary>\n";
}

void BM_Reader(benchmark::State& state) {
  std::string bytes = make_file(static_cast<int>(state.range(0)));
  Url url("bench.xml");
  for (auto _ : state) {
    auto d = translate::read_translations(url, InputSource::from_bytes(bytes, url.name()));
    benchmark::DoNotOptimize(d->mapping.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Baseline: expat with handlers that collect each element's text into a u16string and keep the
// translation under the key in a hash table.
struct Baseline {
  std::u16string text, key;
  std::unordered_map<std::u16string, std::u16string> map;
};
void BM_ExpatBaseline(benchmark::State& state) {
  std::string bytes = make_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Baseline b;
    XML_Parser p = XML_ParserCreateNS(nullptr, '\n');
    XML_SetUserData(p, &b);
    XML_SetElementHandler(
        p, [](void* d, const XML_Char*, const XML_Char**) { static_cast<Baseline*>(d)->text.clear(); },
        [](void* d, const XML_Char* name) {
          auto* b = static_cast<Baseline*>(d);
          std::string_view n(name);
          if (n == "key") b->key = b->text;
          else if (n == "translation") b->map[b->key] = b->text;
          b->text.clear();
        });
    XML_SetCharacterDataHandler(p, [](void* d, const XML_Char* s, int len) {
      static_cast<Baseline*>(d)->text += utf8_to_utf16(std::string_view(s, static_cast<std::size_t>(len)));
    });
    XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1);
    XML_ParserFree(p);
    benchmark::DoNotOptimize(b.map.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
}  // namespace

BENCHMARK(BM_Reader)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatBaseline)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
