#include "apps/orvo.h"

namespace orvo::apps_orvo {

void initialize_package() {
  // Starts the script runner.
}

}  // namespace orvo::apps_orvo
