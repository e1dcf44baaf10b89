// The user preferences that the scrollbars read, until the base toolkit's own preferences object lands.
//
// One object per process (interim::prefs()): named values with defaults; changing a value notifies the
// observers with the preference's name (a String). Known names and their defaults:
//   "scrollbar-thickness"  12pt
// Unknown names answer null. Used from the GUI thread only, like every graphic.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/core/Any.h"
#include "platform/util/Observer.h"

namespace orvo::interim {

class Preferences : public Observable {
public:
  Preferences();
  // The value of name, or its default, or null.
  Any get(const String& name) const;
  // Sets name and tells the observers (also when the value is unchanged: the caller asked).
  void set(const String& name, Any value);
  // Back to the default (tests call it between cases); observers are told.
  void reset(const String& name);

private:
  std::unordered_map<std::string, Any> values_;
  std::unordered_map<std::string, Any> defaults_;
};

Preferences& prefs();

}  // namespace orvo::interim
