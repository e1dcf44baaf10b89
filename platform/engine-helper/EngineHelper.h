// The engine helper: the process that serves a remote engine.
#pragma once

#include "platform/core/String.h"

namespace orvo::engine_helper {

// run-helper-engine-remote: serves the remote engine named by the three arguments, then ends the
// process with status 0. There is no remote engine in this runtime: the helper reports the call on the
// standard output ("engine-helper A B C").
[[noreturn]] void run_helper_engine_remote(const String& a, const String& b, const String& c);

}  // namespace orvo::engine_helper
