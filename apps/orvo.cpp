/*
 * Sets up the process-wide script state, then hands over for good: implicit arguments and run flag
 * come first, and both switch groups share the table that is analyzed.
 */
#include "apps/orvo.h"

#include "platform/core/Exception.h"
#include "platform/core/Process.h"
#include "platform/script/Script.h"

namespace orvo::apps_orvo {

void initialize_package() {
  script::globals().args.set_implicit(read_implicit_args_for("orvo"));
  startup_record().run_flag = "yes";
  script::SwitchTable switches = script::get_default_switches();
  script::install_normal_switches(switches);
  script::install_script_switches(switches);
  script::analyze_script_switches(switches);
  unreachable();
}

}  // namespace orvo::apps_orvo
