/*
 * Keeps a default and an optional override for each preference, and reads give the override when
 * there is one. Every lookup goes through entry, which refuses unknown names, so the constructor's
 * rows are the whole set. Changes are made under lock_, but observers are told only after it is
 * released, since an observer that calls get or set would otherwise lock the same std::mutex
 * twice.
 */
#include "platform/gui-base/Preferences.h"

#include <vector>

#include "platform/core/Message.h"

namespace orvo {

Preferences::Preferences() {
  table_[String("list-box-selected-background")] = {Any(String("#3875D7")), std::nullopt};
  table_[String("list-box-selected-foreground")] = {Any(String("white")), std::nullopt};
  table_[String("scrollbar-thickness")] = {Any(Distance::pt(12)), std::nullopt};
}

Preferences& Preferences::prefs() {
  static Preferences* p = new Preferences;  // lives as long as the process, past every static destructor
  return *p;
}

// Takes no lock: the callers already hold lock_.
Preferences::Entry& Preferences::entry(const String& name) {
  auto it = table_.find(name);
  if (it == table_.end()) error("Unknown preference '%s'", name);
  return it->second;
}

const Preferences::Entry& Preferences::entry(const String& name) const {
  return const_cast<Preferences*>(this)->entry(name);
}

Any Preferences::get(const String& name) const {
  std::lock_guard g(lock_);
  const Entry& e = entry(name);
  return e.value ? *e.value : e.default_value;
}

Any Preferences::default_value(const String& name) const {
  std::lock_guard g(lock_);
  return entry(name).default_value;
}

void Preferences::set(const String& name, Any value) {
  {
    std::lock_guard g(lock_);
    entry(name).value = std::move(value);
  }
  // Carries only the name, so an observer calls get for the value, which another thread may have
  // changed again by then.
  notify_observers(Any(name));
}

void Preferences::reset(const String& name) {
  bool was_set;
  {
    std::lock_guard g(lock_);
    Entry& e = entry(name);
    was_set = e.value.has_value();
    e.value.reset();
  }
  if (was_set) notify_observers(Any(name));
}

void Preferences::reset_all() {
  // Names are gathered first because observers may change the table while they are being told.
  std::vector<String> changed;
  {
    std::lock_guard g(lock_);
    for (auto& [name, e] : table_)
      if (e.value) {
        e.value.reset();
        changed.push_back(name);
      }
  }
  for (const String& name : changed) notify_observers(Any(name));
}

}  // namespace orvo
