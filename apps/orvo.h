// The package initializer, run once per process after the package's imports are loaded.
#pragma once

namespace orvo::apps_orvo {
void initialize_package();
}
