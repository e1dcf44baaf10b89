// The package loader: maps a locator to a library, checks its descriptor and tables, loads its imports
// first, binds every import slot by name against the provider's symbol table, registers the package and
// runs its initializer once per process.
//
// The registry is process-wide and keyed by the library file, so every loader of the process shares it and
// an initializer never runs twice, whichever loader or thread asks first. Libraries are never unloaded.
//
// What runs when. Before the file is mapped, its ELF header and program headers are read and checked (an
// ELF shared object for this machine whose loadable segments lie within the file); nothing of it runs.
// Mapping it with dlopen then runs the library's ELF constructors (its C++ static initializers) and those of
// the libraries it links against, as any dlopen does: that is code of the library, and it runs before the
// descriptor is looked at. The deliverables' frame adds none of its own (the descriptor and tables are
// constant data). After that, nothing in the library is trusted before it is checked: every address the
// loader reads or writes must lie in the library's own mapped segments, no word the loader writes (the
// thread-data cell, the import slots) may overlap a table it reads, and every count and table address is
// read once and used only as checked. The package initializer runs last, after every check and every
// binding, and only for a package that is not a launch package.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "package-frame/Descriptor.h"

namespace orvo {

// A refused locator or library. check() names the check that failed ("locator", "open", "export", "magic",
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

// The entries a package imports from one library, as checked when it was loaded.
struct ImportedLibrary {
  std::string locator;
  const frame::ImportEntry* entries = nullptr;
  std::size_t entry_count = 0;
  const void* const* linked = nullptr;  // may be null
};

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
  // The symbol table and import table as checked: read these, not the descriptor's words again.
  std::span<const frame::Symbol> symbols;
  std::vector<ImportedLibrary> import_tables;

  std::size_t symbol_count() const { return symbols.size(); }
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
  // Checks as check_image does, then fills the thread-data cell and binds every import slot as load() does,
  // each name resolved against the image's own symbol table (the image is its own provider). Answers the
  // checked package; its descriptor and tables point into the image. Runs nothing.
  static LoadedPackage bind_image(void* image, std::size_t size, const frame::PackageDescriptor* d);

  // Checks a file before it is mapped: an ELF shared object for this machine whose program headers and
  // loadable segments lie within the file. Throws PackageLoadError with check "open".
  static void check_elf_file(const std::filesystem::path& file, std::string_view locator);

  // Every package registered in this process, in the order loading finished.
  static std::vector<const LoadedPackage*> loaded();

private:
  std::vector<std::filesystem::path> dirs_;
};

}  // namespace orvo
