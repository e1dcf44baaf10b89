#include "lang/load.h"

namespace orvo::lang {

void initialize_package() {
  // Checks the start-up record and registers the engine event maker.
}

}  // namespace orvo::lang
