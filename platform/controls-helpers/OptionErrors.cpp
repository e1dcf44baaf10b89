/*
 * Formats a refused value with Any::to_display_string, so null appears as "null" in the error.
 */
#include "platform/controls-helpers/OptionErrors.h"

#include "platform/core/Message.h"

namespace orvo {

void invalid_option_value(const String& option_name, const Any& value) {
  error("Invalid value for option '%1!s!': %2!s!", option_name, value.to_display_string());
}

}  // namespace orvo
