// Text formats: text laid out as a graphic.
#pragma once

#include <optional>

#include "platform/gui-base/Label.h"

namespace orvo {

// center: a frame showing text centred in the room it is given (`halign` and `valign` 0.5). No text gives
// an empty frame.
Ref<Frame> center(const std::optional<String>& text);

}  // namespace orvo
