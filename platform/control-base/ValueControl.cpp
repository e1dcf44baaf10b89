/*
 * Gives value controls their form strings and their error for refused values.
 */
#include "platform/control-base/ValueControl.h"

#include "platform/core/Message.h"

namespace orvo {

Any ValueControl::form_string(const Any& v) {
  if (v.is_null()) return Any();
  if (v.holds<String>()) return v;
  return Any(v.to_display_string());
}

void ValueControl::refuse_value(const Any& v) const {
  // ValueControl does not derive from Object; the cast finds the control's Object side, if any.
  auto* self = dynamic_cast<const Object*>(this);
  raise<ControlValueException>("Attempting to set %1!s! to a value of type: %2!s!",
                               self ? self->class_name() : String("ValueControl"), v.type());
}

}  // namespace orvo
