/*
 * Checks how leading command-line switches are split from the arguments that follow, and how the
 * process ends when no script can run. A SwitchTable is filled in steps and parsed against an
 * ArgHolder: the remaining arguments are returned, while the switches taken stay in the holder.
 * The death test needs child processes because analyze_script_switches ends its process in the
 * cases given.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Process.h"
#include "platform/script/Script.h"

using namespace orvo;
using namespace orvo::script;

namespace {
std::vector<String> strings(std::initializer_list<const char*> items) {
  return std::vector<String>(items.begin(), items.end());
}
SwitchTable all_switches() {
  SwitchTable t = get_default_switches();
  install_normal_switches(t);
  install_script_switches(t);
  return t;
}
}  // namespace

// The parser takes known switches from the front and stops at the first argument it does not know.
TEST(ScriptSwitches, ParserStopsAtTheFirstUnknownArgument) {
  struct Case {
    std::vector<String> args;
    std::vector<String> rest;
    std::map<String, String> switches;
  };
  // In the first row parsing stops at run.orvo, so the second --debug is left for the script.
  // Names match by case, so --Debug stops it at once.
  const Case cases[] = {
      {strings({"--debug", "--locale", "fr", "run.orvo", "--debug"}), strings({"run.orvo", "--debug"}),
       {{"--debug", ""}, {"--locale", "fr"}}},
      {strings({"--Debug", "--debug"}), strings({"--Debug", "--debug"}), {}},
      {strings({"--locale", "--debug"}), {}, {{"--locale", "--debug"}}},  // a value is taken as it stands
      {{}, {}, {}},
  };
  SwitchTable table = all_switches();
  for (const Case& c : cases) {
    ArgHolder holder;
    holder.set_implicit(c.args);
    EXPECT_EQ(parse_command_line_switches(holder, table), c.rest);
    EXPECT_EQ(holder.switches(), c.switches);
  }
  ArgHolder holder;
  holder.set_implicit(strings({"--debug", "--script-arg"}));
  EXPECT_THROW(parse_command_line_switches(holder, table), Error);
  // Without the script switches in the table, --script-arg is unknown and comes back together with
  // its x.
  SwitchTable normal_only = get_default_switches();
  install_normal_switches(normal_only);
  holder.set_implicit(strings({"--script-arg", "x"}));
  EXPECT_EQ(parse_command_line_switches(holder, normal_only), strings({"--script-arg", "x"}));
}

TEST(ScriptSwitchesDeathTest, RunnerEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](std::vector<String> args) {
    globals().args.set_implicit(std::move(args));
    SwitchTable t = all_switches();
    analyze_script_switches(t);
    // An abort ends the child by a signal, so ExitedWithCode fails if the call above ever returns.
    std::abort();  // not reached
  };
  EXPECT_EXIT(run(strings({"--debug", "no-such-script.lua", "a"})), testing::ExitedWithCode(1),
              "Cannot open script 'no-such-script.lua'");
  EXPECT_EXIT(run({}), testing::ExitedWithCode(2), "usage: orvo");
  EXPECT_EXIT(run(strings({"--locale"})), testing::ExitedWithCode(2), "Switch '--locale' needs a value.");
}
