/*
 * Reports a helper call as one line of text holding its three arguments, then ends the process
 * through exit_process.
 */
#include "platform/engine-helper/EngineHelper.h"

#include <cstdio>

#include "platform/core/Process.h"

namespace orvo::engine_helper {

void run_helper_engine_remote(const String& a, const String& b, const String& c) {
  std::string text = "engine-helper " + a.to_utf8() + " " + b.to_utf8() + " " + c.to_utf8() + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  exit_process(0);
}

}  // namespace orvo::engine_helper
