// Reading a translations file: the reader (SAX layer, state machine, dictionary) beside expat alone
// copying the same text into UTF-16 strings, over the same bytes in memory; and files of one long token
// beside bare expat over the same bytes.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>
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
// One long token: a 16 MB attribute of the root, or a 16 MB key. Expat re-scans a token that does not end
// in the data it was given from its start each time more arrives, so these show how the document is fed:
// in blocks the attribute costs the square of its length.
std::string long_token_file(bool attribute) {
  const std::string big(16 << 20, 'x');
  if (attribute) return "<translation-dictionary note=\"" + big + "\"></translation-dictionary>";
  return "<translation-dictionary><string><key>" + big + "</key><translation>t</translation></string>"
         "</translation-dictionary>";
}

// From a file, as the runtime reads translations.
void BM_ReaderLongToken(benchmark::State& state) {
  const std::string bytes = long_token_file(state.range(0) == 1);
  char path[] = "/tmp/orvo-bench-XXXXXX.xml";
  int fd = ::mkstemps(path, 4);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the file");
    return;
  }
  ::close(fd);
  Url url{String(path)};
  for (auto _ : state) {
    auto d = translate::TranslationDictionary_from_xml_file(url);
    benchmark::DoNotOptimize(d.get());
  }
  ::unlink(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(state.range(0) == 1 ? "16 MB attribute" : "16 MB key");
}

// Baseline: expat over the same bytes in one call, with no handlers.
void BM_ExpatLongToken(benchmark::State& state) {
  const std::string bytes = long_token_file(state.range(0) == 1);
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreateNS(nullptr, '\n');
    benchmark::DoNotOptimize(XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1));
    XML_ParserFree(p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(state.range(0) == 1 ? "16 MB attribute" : "16 MB key");
}
}  // namespace

// On a shared machine the fastest of several repetitions is the steadiest figure: run with
// --benchmark_repetitions=N and read the "_min" rows.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_Reader)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ExpatBaseline)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ReaderLongToken)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ExpatLongToken)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK_MAIN();
