/*
 * Stops a process whose start-up record has translator set before any package initialization goes
 * on.
 */
#include "lang/load.h"

#include "platform/core/Exception.h"
#include "platform/core/Process.h"

namespace orvo::lang {

void initialize_package() {
  if (startup_record().translator) panic_abort_process("orvo2c should not run package initializers (P22233)");
}

}  // namespace orvo::lang
