// The user preferences of the GUI toolkit: one table per process of named values with defaults.
//
// Every preference has a default, known from the start; get answers the value set, else the default. A
// name the table does not know is refused by get, set and reset alike ("Unknown preference '%s'"), so a
// misspelt name fails where it is written. The table is an observable: after each change it tells its
// observers the name of the preference (a String), on the thread that made the change.
//
//   "list-box-selected-background"   fill of a selected list item's background      "#3875D7"
//   "list-box-selected-foreground"   fill of a selected list item's text            "white"
//   "scrollbar-thickness"            a scrollbar's thickness                        12pt
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "platform/core/Any.h"
#include "platform/core/Object.h"
#include "platform/util/Observer.h"

namespace orvo {

class Preferences : public Object, public Observable {
public:
  // The process's table.
  static Preferences& prefs();

  Any get(const String& name) const;
  // Stores value (null too) and tells the observers, even when the value is the same.
  void set(const String& name, Any value);
  // Back to the default; the observers hear of it when a value was set.
  void reset(const String& name);
  // Every preference back to its default, telling the observers of each that was set. For tests.
  void reset_all();
  Any default_value(const String& name) const;

  Preferences();

private:
  struct Entry { Any default_value; std::optional<Any> value; };
  Entry& entry(const String& name);
  const Entry& entry(const String& name) const;

  mutable std::mutex lock_;  // the table is read from any applet's thread
  std::map<String, Entry> table_;
};

// Preferences::prefs().
inline Preferences& prefs() { return Preferences::prefs(); }

}  // namespace orvo
