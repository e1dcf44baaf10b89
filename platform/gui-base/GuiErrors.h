// Errors of the GUI base and the checks of option values shared by many classes.
#pragma once

#include "platform/core/Any.h"
#include "platform/core/Exception.h"

namespace orvo {

// A refused argument.
class IllegalArgumentException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("IllegalArgumentException"); }
};

// Raises Error "Option '%1!s!' needs a distance, not %2!s!" unless v is a Distance.
void verify_any_is_distance_type(const Any& v, const String& option_name);
// Accepts null, a Distance, an int or a double; otherwise raises
// "Option '%1!s!' needs a distance or a number, not %2!s!".
void verify_any_is_dimension_like(const Any& v, const String& option_name);
// A Distance as it stands; an int or double counts points. Other values raise the core's CastException.
Distance any_to_distance(const Any& v);

}  // namespace orvo
