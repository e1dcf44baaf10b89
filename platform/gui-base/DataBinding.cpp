/*
 * Pushes binding values into a target's properties; the first unknown name raises an error, and
 * values applied before it stay.
 */
#include "platform/gui-base/DataBinding.h"

#include "platform/core/Message.h"

namespace orvo {

void DataBindingTarget::update_data_bindings() {
  auto* self = dynamic_cast<Visual*>(this);
  // Iterates over a copy, so bindings added while a property is being set cannot upset the loop.
  for (const auto& b : std::vector<Ref<DataBinding>>(bindings_)) {
    Any v = b->source_value();
    bool known = v.is_null() ? (self && self->unset_property(b->property_name()))
                             : set_bound_property(b->property_name(), v);
    if (!known)
      error("%1!s! has no bindable property '%2!s!'", self ? self->class_name() : String("object"),
            b->property_name());
  }
}

}  // namespace orvo
