// ORVO.APPS.ORVO: the script runner as a program.
#pragma once

namespace orvo::apps_orvo {
// The package initializer, run when the package is loaded as the program to start: hands the command
// line to the script runner, which runs the script and ends the process.
[[noreturn]] void initialize_package();
}
