/*
 * Checks option values by the type they hold and converts them to distances, raising an error for
 * unsuitable ones.
 */
#include "platform/gui-base/GuiErrors.h"

#include "platform/core/Message.h"
#include "platform/gui-base/Geometry.h"

namespace orvo {

void verify_any_is_distance_type(const Any& v, const String& option_name) {
  if (!v.holds<Distance>()) error("Option '%1!s!' needs a distance, not %2!s!", option_name, v.to_display_string());
}

void verify_any_is_dimension_like(const Any& v, const String& option_name) {
  // Null passes here, yet any_to_distance raises on it, so test for null before converting.
  if (v.is_null() || v.holds<Distance>() || v.holds<std::int32_t>() || v.holds<double>()) return;
  error("Option '%1!s!' needs a distance or a number, not %2!s!", option_name, v.to_display_string());
}

Distance any_to_distance(const Any& v) {
  if (auto d = v.get_if<Distance>()) return *d;
  // An int 12 and a double 12.0 both give 12pt.
  if (v.holds<std::int32_t>() || v.holds<double>()) return pt(v.as_double());
  throw_cast_error(v, Type::distance_type());
}

}  // namespace orvo
