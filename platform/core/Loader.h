// The package loader: maps a locator to a library, checks its descriptor and tables, loads its imports
// first, binds every import slot by name against the provider's symbol table, registers the package and
// runs its initializer once per process.
//
// The registry is process-wide and keyed by the library file, so every loader of the process shares it and
// an initializer never runs twice, whichever loader or thread asks first. Libraries are never unloaded.
// Nothing in a library is trusted before it is checked: every address the loader reads or writes must lie
// in the library's own mapped segments, so a broken or hostile file is refused with the check that failed.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "package-frame/Descriptor.h"

namespace orvo {

// A refused locator or library. check() names the check that failed ("locator", "open", "magic",
// "format-version", "import-version", "import-flag", "layout", "symbol-order", "import-order", "initializer",
// "unresolved-import", "import-cycle", "import", "duplicate-package", "not-launch").
class PackageLoadError : public std::runtime_error {
public:
  PackageLoadError(std::string check, std::string locator, std::string detail);
  const std::string& check() const noexcept { return check_; }
  const std::string& locator() const noexcept { return locator_; }
  const std::string& detail() const noexcept { return detail_; }

private:
  std::string check_, locator_, detail_;
};

enum class InitializerState {
  pending,   // not run yet
  deferred,  // a launch package: runs only when the package is started as the program
  running,
  ran,
  failed,
};
const char* initializer_state_name(InitializerState s);

// A loaded, checked and bound package. Lives as long as the process.
struct LoadedPackage {
  std::string name;     // "ORVO.LANG"
  std::string locator;  // "orvo://install/packages/orvo-lang"
  std::filesystem::path path;
  const frame::PackageDescriptor* descriptor = nullptr;
  bool launch = false;
  std::vector<std::string> imports;  // the locators of the imported libraries, in table order
  InitializerState initializer = InitializerState::pending;
  std::string initializer_error;

  std::size_t symbol_count() const { return descriptor->symbols->count; }
  // The address the symbol table gives for name, or null (binary search: the table is sorted).
  const frame::Symbol* find_symbol(std::string_view name) const;
};

class PackageLoader {
public:
  // Locators name files in the first of dirs that has them.
  explicit PackageLoader(std::vector<std::filesystem::path> dirs);

  static constexpr std::string_view kLocatorPrefix = "orvo://install/packages/";
  // The file name a locator names; refuses any other form (PackageLoadError with check "locator").
  static std::string file_name_of(std::string_view locator);
  static std::string locator_of(std::string_view file_name) { return std::string(kLocatorPrefix) + std::string(file_name); }
  // The library file of a locator: <dir>/<name>.so in the first directory that has it.
  std::filesystem::path locate(std::string_view locator) const;

  // Loads, checks, binds and registers the package and its imports, and runs the initializers of all but a
  // launch package. Thread safe; a package that failed once fails again with the same error.
  const LoadedPackage& load(std::string_view locator);
  // Loads a launch package and runs its initializer: the program, which may not return.
  const LoadedPackage& start(std::string_view locator);

  // Checks a descriptor and its tables as load() does, for a library image in memory: [image, image + size)
  // counts as the library's readable, writable and executable data. Binds and runs nothing; throws
  // PackageLoadError. For the fuzzer and other checks of hostile input.
  static void check_image(const void* image, std::size_t size, const frame::PackageDescriptor* d);

  // Every package registered in this process, in the order loading finished.
  static std::vector<const LoadedPackage*> loaded();

private:
  std::vector<std::filesystem::path> dirs_;
};

}  // namespace orvo
