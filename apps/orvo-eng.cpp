#include "apps/orvo-eng.h"

namespace orvo::apps_orvo_eng {

void initialize_package() {
  // Starts the remote engine helper.
}

}  // namespace orvo::apps_orvo_eng
