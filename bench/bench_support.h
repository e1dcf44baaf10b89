// Pieces the benchmark programs share: scrambled labels, and a counting allocator for the memory counters.
//
// Include this header in exactly one source file of a program: it replaces the global operator new and
// delete, which may be defined only once.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace orvo::bench {

// The allocator's usable bytes now live, through the operator new below.
inline std::atomic<long long> live_bytes{0};

// prefix then 7 scrambled digits ("Item 0123456"), so a sort has real work to do.
inline std::u16string scrambled_label(std::uint32_t i, const char16_t* prefix) {
  std::u16string s(prefix);
  std::uint32_t v = static_cast<std::uint32_t>((std::uint64_t(i) * 2654435761u) % 10000000u);
  char16_t d[7];
  for (int k = 6; k >= 0; --k, v /= 10) d[k] = static_cast<char16_t>(u'0' + v % 10);
  return s.append(d, 7);
}

}  // namespace orvo::bench

// GCC takes the replaced operator delete below for a mismatch with the library's operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  orvo::bench::live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  orvo::bench::live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
