/*
 * Finds keyword values by name with a linear scan that keeps the order of those left.
 */
#include "platform/core/Args.h"

#include <algorithm>

namespace orvo {

std::optional<Any> Args::take(const String& name) {
  auto it = std::find_if(keywords_.begin(), keywords_.end(), [&](const Keyword& k) { return k.name == name; });
  if (it == keywords_.end()) return std::nullopt;
  // Moved out first, because erase destroys the keyword and invalidates the iterator.
  Any v = std::move(it->value);
  keywords_.erase(it);
  return v;
}

bool Args::has(const String& name) const {
  return std::any_of(keywords_.begin(), keywords_.end(), [&](const Keyword& k) { return k.name == name; });
}

}  // namespace orvo
