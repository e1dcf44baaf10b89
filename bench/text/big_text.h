// The large texts the text benchmarks edit: n characters in lines of 60 and a line feed.
#pragma once

#include "platform/core/String.h"

namespace orvo::bench {

inline String big_text(std::size_t n) {
  std::u16string s(n, u'x');
  for (std::size_t i = 0; i < n; i += 61) s[i] = u'\n';
  return String(std::move(s));
}

}  // namespace orvo::bench
