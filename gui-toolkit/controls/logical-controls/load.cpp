#include "gui-toolkit/controls/logical-controls/load.h"

namespace orvo::logical_controls {

void initialize_package() {
  // Process-wide option defaults and class variables are installed here as the controls that own them land.
}

}  // namespace orvo::logical_controls
