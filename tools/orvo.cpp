// orvo: the host. Loads, checks and binds packages, and starts launch packages.
//
// Run `orvo --help` for the commands. The packages folder defaults to the one installed beside the host
// (../lib/orvo/packages from an installed bin/orvo, ../packages in the build tree); the list of deliverables
// the main job loads lies beside that folder (deliverables.txt in its parent) unless --deliverables names
// another. Exit status: 0 when every package loaded, 1 when one failed (named with the check that failed) or
// a folder or file is missing, 2 for a wrong command line.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Loader.h"
#include "platform/core/Process.h"

#ifndef ORVO_HOST_PACKAGES_FROM_BIN
// Joined to the executable's own directory, not to the working directory. The guard lets a build
// with another install layout define its own path.
#define ORVO_HOST_PACKAGES_FROM_BIN "../lib/orvo/packages"
#endif

namespace {

namespace fs = std::filesystem;
using orvo::LoadedPackage;
using orvo::PackageLoader;
using orvo::PackageLoadError;

constexpr const char* kUsage =
    "usage: orvo [OPTIONS] [COMMAND]\n"
    "\n"
    "Commands:\n"
    "  list                     load, check and bind every deliverable and print, for each, its name,\n"
    "                           locator, number of symbols, imports and initializer state (the default)\n"
    "  show LOCATOR             load one package, print it as list does, then its symbol names and\n"
    "                           import entries, one a line\n"
    "  run LOCATOR [ARGS...]    start a launch package as the program, with ARGS as its arguments\n"
    "\n"
    "Options:\n"
    "  --packages DIR           look for libraries in DIR (repeatable, searched in order) instead of the\n"
    "                           packages folder installed beside the host\n"
    "  --deliverables FILE      the list of deliverables that list loads, one library name a line\n"
    "                           (default: deliverables.txt beside the host's packages folder)\n"
    "  -h, --help               print this help and exit\n"
    "\n"
    "A locator has the form orvo://install/packages/NAME and names the file NAME.so.\n"
    "Exit status: 0 when every package loaded, 1 when one was refused or a folder or file is missing,\n"
    "2 for a wrong command line.\n";

// Writes to stderr, leaving stdout to results, and hands back the status so that a caller can end
// with `return usage_error(...)`.
int usage_error(const std::string& why) {
  std::cerr << "orvo: " << why << "\n" << "Run 'orvo --help' for the commands.\n";
  return 2;
}

// The packages folder installed beside the executable, or every place looked at when there is none.
std::optional<fs::path> default_packages_dir(std::string& looked) {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // The installed layout is tried before the build tree. For /opt/x/bin/orvo the default gives
  // /opt/x/lib/orvo/packages, then /opt/x/packages; lexically_normal folds the `..` as text, so
  // messages show the short path.
  for (const char* rel : {ORVO_HOST_PACKAGES_FROM_BIN, "../packages"}) {
    auto dir = (exe.parent_path() / rel).lexically_normal();
    if (fs::is_directory(dir, ec)) return dir;
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  return std::nullopt;
}

void print_package(const LoadedPackage& p) {
  std::cout << p.name << "\n"
            << "  locator      " << p.locator << "\n"
            << "  symbols      " << p.symbol_count() << "\n";
  if (p.import_tables.empty()) std::cout << "  imports      none\n";
  for (const auto& lib : p.import_tables)
    std::cout << "  imports      " << lib.locator << " (" << lib.entry_count << " names)\n";
  std::cout << "  initializer  " << orvo::initializer_state_name(p.initializer);
  if (!p.initializer_error.empty()) std::cout << ": " << p.initializer_error;
  std::cout << "\n";
}

void print_names(const LoadedPackage& p) {
  for (const auto& s : p.symbols) std::cout << "symbol\t" << s.name << "\n";
  for (const auto& lib : p.import_tables)
    for (std::size_t i = 0; i < lib.entry_count; ++i)
      std::cout << "import\t" << lib.locator << "\t" << lib.entries[i].name << "\n";
}

// The caller picks the stream: list writes refusals to stdout among its results, while main writes
// the one that ended a command to stderr.
void print_failure(std::ostream& out, const PackageLoadError& e) {
  out << "FAILED " << e.locator() << "\n  check        " << e.check() << "\n  reason       " << e.detail() << "\n";
}

std::string joined(const std::vector<fs::path>& dirs) {
  std::string s;
  for (const auto& d : dirs) s += (s.empty() ? "" : ", ") + d.string();
  return s;
}

// One refused package does not stop the run: it is printed and counted, and the next name is
// tried. With 5 names and 2 refusals the last line reads `3 of 5 packages loaded` and the result
// is 1; a file with no names gives `0 of 0` and 0.
int list(PackageLoader& loader, const fs::path& list_file, const std::vector<fs::path>& dirs) {
  std::ifstream in(list_file);
  if (!in) {
    std::cerr << "orvo: cannot read the list of deliverables " << list_file.string() << "\n";
    return 1;
  }
  std::cout << "Deliverables listed in " << list_file.string() << ", each loaded, checked and bound from "
            << joined(dirs) << ":\n";
  int failed = 0, total = 0;
  for (std::string name; std::getline(in, name);) {
    // Blank lines are neither loaded nor counted. A line of spaces is not empty and goes to the
    // loader as a name.
    if (name.empty()) continue;
    ++total;
    try {
      print_package(loader.load(PackageLoader::locator_of(name)));
    } catch (const PackageLoadError& e) {
      ++failed;
      print_failure(std::cout, e);
    }
  }
  std::cout << total - failed << " of " << total << " packages loaded\n";
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> dirs;
  std::optional<fs::path> list_file;
  int i = 1;
  // Options end at the first word without a leading dash. In `orvo --packages p run L -x` the loop
  // stops with i at `run`, so -x is left for the package.
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--packages" || a == "--deliverables") {
      // Checked before ++i reads the value. The value is taken as it stands, even with a leading
      // dash, and the loop's own ++i then steps past it.
      if (i + 1 >= argc) return usage_error(a + " needs a value");
      if (a == "--packages") dirs.emplace_back(argv[++i]);
      else list_file = argv[++i];
      continue;
    }
    if (a.starts_with("-")) return usage_error("unknown option '" + a + "'");
    break;
  }
  std::error_code ec;
  for (const auto& d : dirs)
    if (!fs::is_directory(d, ec)) {
      std::cerr << "orvo: the packages folder " << d.string() << " does not exist\n";
      return 1;
    }
  std::string looked;
  // Looked up even when --packages was given, because list still takes its default deliverables
  // file from beside this folder.
  std::optional<fs::path> installed = default_packages_dir(looked);
  if (dirs.empty()) {
    if (!installed) {
      std::cerr << "orvo: no packages folder beside the host (looked in " << looked << ")\n";
      return 1;
    }
    dirs.push_back(*installed);
  }
  PackageLoader loader(dirs);
  // Afterwards i is the index of the command's first argument. With no command it stays equal to
  // argc, which is what list demands below.
  const std::string command = i < argc ? argv[i++] : "list";
  try {
    if (command == "list") {
      if (i != argc) return usage_error("list takes no arguments");
      if (!list_file) {
        if (!installed) {
          std::cerr << "orvo: no list of deliverables: no packages folder beside the host (looked in " << looked
                    << "); name one with --deliverables\n";
          return 1;
        }
        // installed is set here, as the check above returned otherwise. /opt/x/lib/orvo/packages
        // gives /opt/x/lib/orvo/deliverables.txt, whatever --packages named.
        list_file = installed->parent_path() / "deliverables.txt";
      }
      return list(loader, *list_file, dirs);
    }
    if (command == "show") {
      if (i + 1 != argc) return usage_error("show takes one locator");
      const LoadedPackage& p = loader.load(argv[i]);
      print_package(p);
      print_names(p);
      return 0;
    }
    if (command == "run") {
      if (i >= argc) return usage_error("run needs a locator");
      std::string locator = argv[i++];
      std::vector<orvo::String> args;
      for (; i < argc; ++i) args.emplace_back(std::string_view(argv[i]));
      // Set before start, so the arguments are in place when the package begins. For `orvo run L a
      // b` they are a and b; the locator is not among them.
      orvo::set_implicit_args(std::move(args));
      loader.start(locator);
      std::fflush(nullptr);
      return 0;
    }
  } catch (const PackageLoadError& e) {
    // Flushed first, so that anything already written to cout comes ahead of the message when both
    // streams go to one place.
    std::cout.flush();
    print_failure(std::cerr, e);
    return 1;
  }
  // Each known command returns above, so only an unknown word gets here, after the folder checks
  // have passed.
  return usage_error("unknown command '" + command + "'");
}
