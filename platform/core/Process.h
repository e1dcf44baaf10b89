// The process: its start-up record, the program's implicit arguments, exit and the error stream.
#pragma once

#include <vector>

#include "platform/core/String.h"

namespace orvo {

// Filled by the host before any package initializer runs.
struct StartupRecord {
  bool translator = false;  // the process is the source translator, which must not run package initializers
  String run_flag;          // set to "yes" by the script runner's launch package
};
StartupRecord& startup_record();

// The host's command-line arguments after the program's locator.
void set_implicit_args(std::vector<String> args);
// read-implicit-args-for: the arguments the host was given for `program`.
std::vector<String> read_implicit_args_for(const String& program);

// Flushes the standard streams, then ends the process with status n.
[[noreturn]] void exit_process(int n);
// Writes text to the error stream (fd 2) as it stands.
void errput(const String& text);

}  // namespace orvo
