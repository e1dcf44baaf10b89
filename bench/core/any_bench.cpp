// Any: construction and general equality over n values, beside the same work on plain C++ values.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/Any.h"

namespace {

using namespace orvo;

// Times three constructions and two comparisons per element, one comparison unequal and one equal,
// so neither outcome is favoured; equal ends each pass at n.
void BM_Any_IntConstructEquals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    long equal = 0;
    for (int i = 0; i < n; ++i) {
      // i ^ 1 flips the lowest bit, so b is always a neighbour of a (4 gives 5, 5 gives 4) and
      // never equal to it, while c always is.
      Any a(i), b(i ^ 1), c(i);
      // Without these the compiler could see both values and fold the comparisons into constants.
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      equal += a.equals(b) + a.equals(c);
    }
    benchmark::DoNotOptimize(equal);
  }
  // An item is one value of i, not one comparison, so rates compare directly with the plain
  // version below.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Any_IntConstructEquals)->Range(1 << 10, 1 << 20);

// The baseline keeps the same three values and two comparisons, with plain ints in place of Any.
void BM_Plain_IntConstructEquals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    long equal = 0;
    for (int i = 0; i < n; ++i) {
      int a = i, b = i ^ 1, c = i;
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      equal += (a == b) + (a == c);
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Plain_IntConstructEquals)->Range(1 << 10, 1 << 20);

// Numbers of two types compare by value: int against double.
void BM_Any_MixedNumberEquals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    long equal = 0;
    for (int i = 0; i < n; ++i) {
      // A double holds each of these ints exactly, so a and b are equal at every step.
      Any a(i), b(static_cast<double>(i));
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      equal += a.equals(b);
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Any_MixedNumberEquals)->Range(1 << 10, 1 << 20);

void BM_Plain_MixedNumberEquals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    long equal = 0;
    for (int i = 0; i < n; ++i) {
      int a = i;
      double b = i;
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      // The cast spells out the by-value comparison that Any has to work out from the two types at
      // run time.
      equal += static_cast<double>(a) == b;
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Plain_MixedNumberEquals)->Range(1 << 10, 1 << 20);

// Strings: wrapping an existing String (a shared copy) and comparing content.
void BM_Any_StringConstructEquals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<String> strings, copies;  // copies: equal content in separate storage
  // 64 distinct strings are built before the timing; 64 is a power of two, so i & 63 wraps the
  // index: at i = 63, a takes string 63 and b takes string 0.
  for (int i = 0; i < 64; ++i) {
    strings.emplace_back("value number " + std::to_string(i));
    copies.emplace_back("value number " + std::to_string(i));
  }
  for (auto _ : state) {
    long equal = 0;
    for (int i = 0; i < n; ++i) {
      // c comes from copies so that its equality with a has to be found in the characters and not
      // in shared storage.
      Any a(strings[i & 63]), b(strings[(i + 1) & 63]), c(copies[i & 63]);
      benchmark::DoNotOptimize(a);
      equal += a.equals(b) + a.equals(c);
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Any_StringConstructEquals)->Range(1 << 10, 1 << 20);

// Here each construction copies the 14 or 15 characters, where the Any version shares them.
// Neighbouring strings have a 13-character prefix in common, so most unequal comparisons run
// nearly to the end.
void BM_Plain_U16StringConstructEquals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::u16string> strings;
  for (int i = 0; i < 64; ++i) {
    std::string s = "value number " + std::to_string(i);
    strings.emplace_back(s.begin(), s.end());
  }
  for (auto _ : state) {
    long equal = 0;
    for (int i = 0; i < n; ++i) {
      std::u16string a(strings[i & 63]), b(strings[(i + 1) & 63]), c(strings[i & 63]);
      benchmark::DoNotOptimize(a);
      equal += (a == b) + (a == c);
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Plain_U16StringConstructEquals)->Range(1 << 10, 1 << 20);

}  // namespace
