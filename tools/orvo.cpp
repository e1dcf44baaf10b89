// orvo: the host. Loads, checks and binds packages, and starts launch packages.
//
//   orvo [--packages DIR]... [list]            every deliverable: name, locator, symbols, imports, initializer
//   orvo [--packages DIR]... show LOCATOR      one package, then its symbol and import names, one per line
//   orvo [--packages DIR]... run LOCATOR ARGS  starts a launch package with ARGS as the program's arguments
//
// The packages directory defaults to ../packages beside the executable; its parent holds deliverables.txt,
// the list of deliverables the build made. Exit status: 0 when every package loaded, 1 when one failed
// (named with the check that failed), 2 for a wrong command line.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/Loader.h"
#include "platform/core/Process.h"

namespace {

using orvo::LoadedPackage;
using orvo::PackageLoader;
using orvo::PackageLoadError;

std::filesystem::path default_packages_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "packages";
  return exe.parent_path().parent_path() / "packages";
}

int usage() {
  std::cerr << "usage: orvo [--packages DIR]... [list | show LOCATOR | run LOCATOR [ARGS...]]\n";
  return 2;
}

void print_package(const LoadedPackage& p) {
  std::cout << p.name << "\n"
            << "  locator      " << p.locator << "\n"
            << "  symbols      " << p.symbol_count() << "\n";
  const auto* it = p.descriptor->imports;
  if (it->library_count == 0) std::cout << "  imports      none\n";
  for (std::uintptr_t l = 0; l < it->library_count; ++l)
    std::cout << "  imports      " << it->libraries[l].locator << " (" << it->libraries[l].entry_count
              << " names)\n";
  std::cout << "  initializer  " << orvo::initializer_state_name(p.initializer);
  if (!p.initializer_error.empty()) std::cout << ": " << p.initializer_error;
  std::cout << "\n";
}

void print_names(const LoadedPackage& p) {
  const auto* st = p.descriptor->symbols;
  for (std::uintptr_t i = 0; i < st->count; ++i) std::cout << "symbol\t" << st->entries[i].name << "\n";
  const auto* it = p.descriptor->imports;
  for (std::uintptr_t l = 0; l < it->library_count; ++l) {
    const auto& lib = it->libraries[l];
    for (std::uintptr_t i = 0; i < lib.entry_count; ++i)
      std::cout << "import\t" << lib.locator << "\t" << lib.entries[i].name << "\n";
  }
}

void print_failure(const PackageLoadError& e) {
  std::cout << "FAILED " << e.locator() << "\n  check        " << e.check() << "\n  reason       " << e.detail()
            << "\n";
  std::cerr << "orvo: " << e.what() << "\n";
}

int list(PackageLoader& loader, const std::filesystem::path& packages_dir) {
  auto list_file = packages_dir.parent_path() / "deliverables.txt";
  std::ifstream in(list_file);
  if (!in) {
    std::cerr << "orvo: cannot read " << list_file.string() << "\n";
    return 1;
  }
  int failed = 0, total = 0;
  for (std::string name; std::getline(in, name);) {
    if (name.empty()) continue;
    ++total;
    auto locator = PackageLoader::locator_of(name);
    try {
      print_package(loader.load(locator));
    } catch (const PackageLoadError& e) {
      ++failed;
      print_failure(e);
    }
  }
  std::cout << total - failed << " of " << total << " packages loaded\n";
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> dirs;
  int i = 1;
  while (i < argc && std::string(argv[i]) == "--packages") {
    if (i + 1 >= argc) return usage();
    dirs.emplace_back(argv[i + 1]);
    i += 2;
  }
  if (dirs.empty()) dirs.push_back(default_packages_dir());
  PackageLoader loader(dirs);
  std::string command = i < argc ? argv[i++] : "list";
  try {
    if (command == "list") {
      if (i != argc) return usage();
      return list(loader, dirs.front());
    }
    if (command == "show") {
      if (i + 1 != argc) return usage();
      const LoadedPackage& p = loader.load(argv[i]);
      print_package(p);
      print_names(p);
      return 0;
    }
    if (command == "run") {
      if (i >= argc) return usage();
      std::string locator = argv[i++];
      std::vector<orvo::String> args;
      for (; i < argc; ++i) args.emplace_back(std::string_view(argv[i]));
      orvo::set_implicit_args(std::move(args));
      loader.start(locator);
      std::fflush(nullptr);
      return 0;
    }
  } catch (const PackageLoadError& e) {
    print_failure(e);
    return 1;
  }
  return usage();
}
