#include "translate/read-xml/load.h"

namespace orvo::translate {

void initialize_package() {
  // Registers the XML translations reader with the runtime's dictionaries.
}

}  // namespace orvo::translate
