// The shared refusal of an option value.
#pragma once

#include "platform/core/Any.h"

namespace orvo {

// Raises Error "Invalid value for option '%1!s!': %2!s!" (the value in its default string form).
[[noreturn]] void invalid_option_value(const String& option_name, const Any& value);

}  // namespace orvo
