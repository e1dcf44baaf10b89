#include "gui-toolkit/controls/logical-controls/load.h"

#include "gui-toolkit/controls/logical-controls/reactive-label.h"

namespace orvo::logical_controls {

void initialize_package() {
  // Process-wide option defaults and class variables are installed here as the controls that own them land.
  install_reactive_label_defaults();
}

}  // namespace orvo::logical_controls
