// ORVO.APPS.ORVO-ENG: the engine helper of a remote engine as a program.
#pragma once

namespace orvo::apps_orvo_eng {
// The package initializer, run when the package is loaded as the program to start. The only command line
// it accepts is [normal switches] --engine-helper A B C, which starts the engine helper; any other is
// refused with status 89.
void initialize_package();
}
