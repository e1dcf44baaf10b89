/*
 * Looks up named values, first among those set and then among the defaults, and notifies observers
 * after each change.
 */
#include "platform/gui-base/InterimPreferences.h"

namespace orvo::interim {

Preferences::Preferences() { defaults_["scrollbar-thickness"] = Distance::pt(12); }

Any Preferences::get(const String& name) const {
  const std::string key = name.to_utf8();
  // A null that was set still counts as found and hides the default until reset erases it.
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return Any();
}

void Preferences::set(const String& name, Any value) {
  values_[name.to_utf8()] = std::move(value);
  notify_observers(name);
}

void Preferences::reset(const String& name) {
  values_.erase(name.to_utf8());
  notify_observers(name);
}

Preferences& prefs() {
  static Preferences p;
  return p;
}

}  // namespace orvo::interim
