#include "platform/gui-base/TabEvents.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

TabPaneShown::~TabPaneShown() = default;
TabPaneHidden::~TabPaneHidden() = default;
CurrentPaneChanged::~CurrentPaneChanged() = default;

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TabPaneShown);
ORVO_CLASS(TabPaneHidden);
ORVO_CLASS(CurrentPaneChanged);

}  // namespace orvo
