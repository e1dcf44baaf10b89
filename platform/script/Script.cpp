/*
 * Reads command line switches and runs a script with what remains. The install functions fill a
 * SwitchTable first; analyze_script_switches then parses the leading switches, takes the next word
 * as the script and exits the process with the outcome. The steps log their names in
 * globals().calls as they start, which shows their order.
 */
#include "platform/script/Script.h"

#include "platform/core/Message.h"
#include "platform/core/Process.h"
#include "platform/script/ScriptRunner.h"

namespace orvo::script {

namespace {
void record(const char* call) { globals().calls.emplace_back(call); }
}  // namespace

ScriptGlobals& globals() { return process_globals<ScriptGlobals>(); }

void ArgHolder::set_implicit(std::vector<String> args) {
  record("set-implicit");
  implicit_ = std::move(args);
  // Switches parsed from earlier arguments do not carry over.
  switches_.clear();
}

bool SwitchTable::takes_value(const String& name) const {
  auto it = entries_.find(name);
  // An unknown name also answers false, so ask knows first.
  return it != entries_.end() && it->second;
}

std::vector<String> SwitchTable::names() const {
  std::vector<String> out;
  out.reserve(entries_.size());
  for (const auto& [name, takes] : entries_) out.push_back(name);
  return out;
}

SwitchTable get_default_switches() {
  record("get-default-switches");
  SwitchTable table;
  table.add("--help", false);
  return table;
}

void install_normal_switches(SwitchTable& table) {
  record("install-normal-switches");
  table.add("--debug", false);
  table.add("--locale", true);
}

void install_script_switches(SwitchTable& table) {
  record("install-script-switches");
  table.add("--script-arg", true);
}

std::vector<String> parse_command_line_switches(ArgHolder& args, const SwitchTable& table) {
  record("parse-command-line-switches");
  const std::vector<String>& all = args.implicit();
  std::size_t i = 0;
  // Stops at the first word the table does not know: "--debug main --help" leaves "main --help"
  // for the script.
  while (i < all.size() && table.knows(all[i])) {
    const String& name = all[i++];
    if (!table.takes_value(name)) {
      args.set_switch(name, String());
      continue;
    }
    // The next word is taken as the value even if it looks like a switch.
    if (i == all.size()) error("Switch '%s' needs a value.", name);
    args.set_switch(name, all[i++]);
  }
  return std::vector<String>(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
}

void analyze_script_switches(SwitchTable& table) {
  record("analyze-script-switches");
  ScriptGlobals& g = globals();
  // A hook replaces the parsing, the run and the exit.
  if (g.analyze_hook) return g.analyze_hook();
  std::vector<String> rest;
  try {
    rest = parse_command_line_switches(g.args, table);
  } catch (const Exception& e) {
    errput(e.message() + String("\n"));
    exit_process(2);
  }
  // Relies on exit_process not returning, as rest.front() below needs a word.
  if (rest.empty() || g.args.switches().contains("--help")) {
    errput("usage: orvo [switches] SCRIPT [ARGS...]\n");
    exit_process(2);
  }
  RunOptions options;
  options.switches = g.args.switches();
  options.load_class_packages = true;
  exit_process(run_script_file(rest.front(), std::vector<String>(rest.begin() + 1, rest.end()), options));
}

}  // namespace orvo::script
