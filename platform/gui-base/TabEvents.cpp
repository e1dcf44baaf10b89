#include "platform/gui-base/TabEvents.h"

namespace orvo {

TabPaneShown::~TabPaneShown() = default;
TabPaneHidden::~TabPaneHidden() = default;
CurrentPaneChanged::~CurrentPaneChanged() = default;

}  // namespace orvo
