// The package initializer, run once per process after the package's imports are loaded.
#pragma once

namespace orvo::translate {
void initialize_package();
}
