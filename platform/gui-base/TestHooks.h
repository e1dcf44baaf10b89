// The thread's test-automation hooks: where test_record goes, and what test_run does with an action that
// no class knows. Both are empty by default: nothing is recorded, and unknown actions raise
// "Unknown test action '%1!s!' for %2!s!".
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Any.h"

namespace orvo {

class Visual;

struct TestHooks {
  std::function<void(Visual&, const String& action, const std::vector<Any>& args)> record;
  std::function<Any(Visual&, const String& action, const std::vector<Any>& args)> run_fallback;
};

// The hooks of the calling thread.
TestHooks& test_hooks();

}  // namespace orvo
