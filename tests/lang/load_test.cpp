/*
 * Checks both outcomes of lang::initialize_package: with the translator flag set in the startup
 * record the process aborts, and without it the call installs no event maker, hook or profile.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "lang/event.h"
#include "lang/load.h"
#include "platform/core/Process.h"
#include "platform/core/Thread.h"

using namespace orvo;

TEST(LangPackageDeathTest, TheTranslatorProcessAbortsInTheInitializer) {
  // The statement below runs in a child process, so the flag it sets stays out of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        startup_record().translator = true;
        lang::initialize_package();
      },
      ::testing::KilledBySignal(SIGABRT), "orvo2c should not run package initializers \\(P22233\\)");
}

TEST(LangPackage, AnOrdinaryProcessLoadsWithoutEffect) {
  reset_process_globals_for_testing();
  ASSERT_FALSE(startup_record().translator);
  lang::initialize_package();
  EXPECT_EQ(engine_event_maker(), nullptr);
  EXPECT_FALSE(AppletSystemEvent::handle_self_hook());
  EXPECT_FALSE(EngineSystemEvent::handle_self_hook());
  EXPECT_FALSE(ProfileEvent::the_profile());
}
