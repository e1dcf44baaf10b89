/*
 * Reads the leftover command line once the normal switches are taken off and turns the process
 * into the engine helper for one exact form; otherwise control falls to the refusal at the end.
 */
#include "apps/orvo-eng.h"

#include "platform/core/Exception.h"
#include "platform/core/Process.h"
#include "platform/core/Thread.h"
#include "platform/engine-helper/EngineHelper.h"
#include "platform/script/Script.h"

namespace orvo::apps_orvo_eng {

void initialize_package() {
  try {
    script::ArgHolder& args = script::globals().args;
    args.set_implicit(read_implicit_args_for("orvo-eng"));
    script::SwitchTable switches = script::get_default_switches();
    script::install_normal_switches(switches);
    std::vector<String> rest = script::parse_command_line_switches(args, switches);
    if (rest.size() == 4 && rest[0] == String("--engine-helper"))
      engine_helper::run_helper_engine_remote(rest[1], rest[2], rest[3]);
  } catch (const Exception&) {
    // Recorded before the rethrow, so pending_exception() already holds it when a caller's handler
    // runs.
    pending_exception() = std::current_exception();
    throw;
  }
  errput("This script is for internal use only!\n");
  exit_process(89);
}

}  // namespace orvo::apps_orvo_eng
