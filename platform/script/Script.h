// The script packages: the process's command-line arguments, switch tables, the switch parser and the
// script runner.
//
// A switch table names the switches a program knows and whether each takes a value. The parser reads
// switches from the front of the arguments and stops at the first argument that is not a known switch;
// what is left is the program's own arguments.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Thread.h"

namespace orvo::script {

// The command-line argument holder: the implicit arguments and the switch values read from them.
class ArgHolder {
public:
  void set_implicit(std::vector<String> args);
  const std::vector<String>& implicit() const noexcept { return implicit_; }
  // The values of the switches read so far; a switch without a value maps to "".
  const std::map<String, String>& switches() const noexcept { return switches_; }
  void set_switch(const String& name, const String& value) { switches_[name] = value; }

private:
  std::vector<String> implicit_;
  std::map<String, String> switches_;
};

class SwitchTable {
public:
  void add(const String& name, bool takes_value) { entries_[name] = takes_value; }
  bool knows(const String& name) const { return entries_.contains(name); }
  bool takes_value(const String& name) const;
  std::vector<String> names() const;

private:
  std::map<String, bool> entries_;
};

// The process globals of the script variables package.
struct ScriptGlobals : PackageGlobals {
  ArgHolder args;
  std::vector<String> calls;  // the script packages' operations in the order they ran
  // When set, analyze_script_switches calls this instead of running the script. For tests only.
  std::function<void()> analyze_hook;
};
ScriptGlobals& globals();

// Switches every program knows: "--help".
SwitchTable get_default_switches();
// "--debug", and "--locale" with a value.
void install_normal_switches(SwitchTable& table);
// "--script-arg" with a value.
void install_script_switches(SwitchTable& table);

// Reads the switches at the front of the holder's implicit arguments into the holder and answers the rest.
// A known switch without its value raises Error.
std::vector<String> parse_command_line_switches(ArgHolder& args, const SwitchTable& table);

// Parses the command line and runs the Lua script it names with the remaining arguments (ScriptRunner.h),
// then ends the process: status 0 after the script, 1 when it failed, 2 with a usage message when there
// is none or the command line is refused. Returns only when a test hook is installed (see ScriptGlobals).
void analyze_script_switches(SwitchTable& table);

}  // namespace orvo::script
