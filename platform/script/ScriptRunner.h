// The script runner: runs an applet written in Lua 5.4 on the thread's event queue, with the module
// `orvo` that reaches every class registered by name (platform/core/ClassRegistry.h).
//
// The script runs under a virtual clock (orvo.advance moves it) with a clean GUI state of the thread; input
// reaches controls through the test harness's injector, as a window system would deliver it. After the
// chunk returns, the queue runs until idle, then the Lua state closes, releasing every object the script
// still held.
//
// Values cross as Lua types: nil, booleans, integers, doubles, strings (UTF-8 in Lua, UTF-16 inside),
// tables as arrays (the runtime's array class), objects as userdata holding a reference. Distances cross as
// numbers of points and times as numbers of seconds. A runtime exception becomes a Lua error, a table with
// the fields `class` and `message` whose string form is "Class: message".
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "platform/core/String.h"

namespace orvo::script {

struct RunOptions {
  // Where print() writes; the standard output when empty.
  std::function<void(std::string_view)> out;
  // Where errors are reported; the error stream when empty.
  std::function<void(std::string_view)> err;
  // The switches of the command line, as orvo.switches.
  std::map<String, String> switches;
  // On the first class name that nobody registered, load the packages that hold the runtime's classes
  // from the directories of the loaded packages (the host's runner does; tests link the classes in).
  bool load_class_packages = false;
};

// Runs the script in the file `path` with `args` as arg[1..] (arg[0] is the path). Answers the exit
// status: 0, or 1 when the script could not be loaded, ended with an error, or an event handler raised
// one (each reported on the error output with its traceback; a handler's error lets the script go on).
int run_script_file(const String& path, const std::vector<String>& args, const RunOptions& options = {});
// The same for a chunk held in memory, named `name` in messages.
int run_script_source(std::string_view name, std::string_view source, const std::vector<String>& args,
                      const RunOptions& options = {});

// The packages holding the classes that scripts make by name, as locators.
const std::vector<const char*>& class_package_locators();

}  // namespace orvo::script
