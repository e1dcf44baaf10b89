/*
 * Supplies the base step of two-phase construction, which rejects the first leftover keyword or
 * else the first leftover positional argument, and the default naming that its error texts use.
 */
#include "platform/core/Object.h"

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

void Object::init(Args& args) {
  if (!args.keywords().empty())
    error("Unknown keyword argument '%1!s!' for %2!s!", args.keywords().front().name, class_name());
  if (!args.positional().empty())
    error("Unexpected argument %1!s! for %2!s!", args.positional().front().to_display_string(), class_name());
}

String Object::class_name() const { return class_name_of(typeid(*this)); }

String Object::object_describe() const { return class_name(); }

}  // namespace orvo
