// The descriptor, symbol table and import table of every built library, read with dlopen alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/Loader.h"
#include "tests/package-frame/frame_test_util.h"

namespace orvo {
namespace {

using test::deliverables;
using test::package_file;
using test::raw_descriptor;

// Returns what the command writes to standard output, or an empty string when it cannot be
// started. The exit status is dropped, so a failing tool shows up only as text the caller does not
// find.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Every package library of the build: the deliverables and the platform's.
std::vector<std::filesystem::path> all_libraries() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(ORVO_PACKAGES_DIR))
    if (e.path().extension() == ".so") files.push_back(e.path());
  return files;
}

TEST(Deliverables, TheBuildListsTheSix) {
  std::ifstream in(ORVO_DELIVERABLES_FILE);
  std::set<std::string> listed;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) listed.insert(line);
  // Comparing sets ignores the order of the lines in the file, and a repeated line counts once.
  EXPECT_EQ(listed, std::set<std::string>(deliverables().begin(), deliverables().end()));
}

TEST(Deliverables, ExportOnlyTheDescriptorFunction) {
  for (const auto& name : deliverables()) {
    std::string out = run(std::string(ORVO_NM) + " -D --defined-only " + package_file(name).string());
    std::vector<std::string> symbols;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\n', start);
      // On a last line without a newline, end is npos; substr clamps the length, so the rest of
      // the output is still taken.
      std::string line = out.substr(start, end - start);
      start = end == std::string::npos ? out.size() : end + 1;
      // The name is what follows the last space: "0000 T get_orvo_dll_info" gives
      // "get_orvo_dll_info". Without a space, rfind gives npos, npos + 1 wraps to 0 and the whole
      // line is kept.
      if (!line.empty()) symbols.push_back(line.substr(line.rfind(' ') + 1));
    }
    EXPECT_EQ(symbols, std::vector<std::string>{"get_orvo_dll_info"}) << name;
  }
}

TEST(Deliverables, DescriptorWordsHoldTheFixedValues) {
  // Maps each library file to its package name and to whether it carries the launch flag, which
  // only the two application packages do.
  const std::map<std::string, std::pair<std::string, bool>> expected = {
      {"orvo-gui-toolkit-controls-logical-controls", {"ORVO.GUI.CONTROL-LOGICAL", false}},
      {"orvo-device-device-controller", {"ORVO.DEVICE.CONTROLLER", false}},
      {"orvo-translate", {"ORVO.TRANSLATE.READ-XML", false}},
      {"orvo-lang", {"ORVO.LANG", false}},
      {"orvo-apps-orvo-eng", {"ORVO.APPS.ORVO-ENG", true}},
      {"orvo-apps-orvo", {"ORVO.APPS.ORVO", true}},
  };
  for (const auto& [file, want] : expected) {
    SCOPED_TRACE(file);
    const frame::PackageDescriptor* d = raw_descriptor(package_file(file));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->magic, 0xE3D69A31u);
    EXPECT_EQ(static_cast<std::uint32_t>(d->magic), 0xE3D69A31u);
    EXPECT_EQ(d->format_version, 1u);
    EXPECT_NE(d->thread_data_cell, nullptr);
    ASSERT_NE(d->package, nullptr);
    EXPECT_STREQ(d->package->name, want.first.c_str());
    EXPECT_EQ((d->package->flags & frame::kLaunchPackage) != 0, want.second);
    ASSERT_NE(d->imports, nullptr);
    EXPECT_EQ(d->imports->version, 100001u);
    EXPECT_EQ(d->imports->flag, 1u);
    EXPECT_EQ(d->imports->extra, nullptr);
    ASSERT_NE(d->imports->work_area, nullptr);
    // The work area has to be present but still empty, because raw_descriptor opens a library
    // without binding it.
    for (int i = 0; i < frame::kWorkAreaWords; ++i) EXPECT_EQ(d->imports->work_area[i], nullptr);
    ASSERT_NE(d->symbols, nullptr);
  }
}

// A library finds the others relative to itself, so an installed or moved tree works; an empty entry would
// search the working directory.
TEST(Deliverables, EveryLibraryFindsItsNeighboursFromItsOwnPlace) {
  for (const auto& file : all_libraries()) {
    std::string out = run(std::string(ORVO_READELF) + " -d " + file.string());
    auto at = out.find("runpath: [");
    ASSERT_NE(at, std::string::npos) << file << "\n" << out;
    // The searched text "runpath: [" is 10 characters long, so at + 10 is the first character of
    // the path and the closing bracket ends it. A second directory or an empty entry would make
    // the comparison fail.
    std::string path = out.substr(at + 10, out.find(']', at) - at - 10);
    EXPECT_EQ(path, "$ORIGIN") << file;
  }
}

TEST(Tables, NamesAreUniqueAndStrictlyAscendingWithInitializerAndPackage) {
  for (const auto& file : all_libraries()) {
    SCOPED_TRACE(file.string());
    const frame::PackageDescriptor* d = raw_descriptor(file);
    ASSERT_NE(d, nullptr);
    const frame::SymbolTable& st = *d->symbols;
    // The strict comparison of neighbours rules out duplicates as well as wrong order. Starting at
    // 1 lets a table with no or one entry pass without reading before its start.
    for (std::uintptr_t i = 1; i < st.count; ++i)
      EXPECT_LT(std::strcmp(st.entries[i - 1].name, st.entries[i].name), 0)
          << st.entries[i - 1].name << " / " << st.entries[i].name;
    const std::string p = d->package->name;
    const frame::Symbol* init = test::raw_symbol(d, "[initializer for " + p + "]");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->code_or_size, frame::kCode);
    const frame::Symbol* pkg = test::raw_symbol(d, "[Package " + p + "]");
    ASSERT_NE(pkg, nullptr);
    // The symbol has to lead to the very Package that the descriptor points to, not to an equal
    // copy. For data such as this, code_or_size holds the size in bytes, while a procedure has
    // kCode there.
    EXPECT_EQ(pkg->address, d->package);
    EXPECT_EQ(pkg->code_or_size, sizeof(frame::Package));

    const frame::ImportTable& it = *d->imports;
    // Import names need to ascend only within one library, so the order starts afresh for each. A
    // library listed without entries is an error, and each entry has exactly one slot.
    for (std::uintptr_t l = 0; l < it.library_count; ++l) {
      const frame::ImportLibrary& lib = it.libraries[l];
      EXPECT_NO_THROW(PackageLoader::file_name_of(lib.locator)) << lib.locator;
      EXPECT_GT(lib.entry_count, 0u);
      for (std::uintptr_t i = 1; i < lib.entry_count; ++i)
        EXPECT_LT(std::strcmp(lib.entries[i - 1].name, lib.entries[i].name), 0) << lib.locator;
      for (std::uintptr_t i = 0; i < lib.entry_count; ++i) EXPECT_EQ(lib.entries[i].slot_count, 1u);
    }
  }
}

// Each method table starts at its offset-to-top word (0 for #0, the negative offset of the base's sub-object
// for #1 ... #n), followed by the class's typeinfo.
TEST(Tables, MethodTablesStartWhereTheirClassSaysTheyDo) {
  // Counts the tables numbered #1 and up over all libraries, so that the test cannot pass without
  // having met one.
  int secondary = 0;
  for (const auto& file : all_libraries()) {
    const frame::PackageDescriptor* d = raw_descriptor(file);
    ASSERT_NE(d, nullptr);
    for (std::uintptr_t i = 0; i < d->symbols->count; ++i) {
      const frame::Symbol& s = d->symbols->entries[i];
      std::string name = s.name;
      if (!name.starts_with("[Method table #")) continue;
      SCOPED_TRACE(file.string() + " " + name);
      const auto hash = name.find('#'), for_ = name.find(" for ");
      // For "[Method table #1 for Object]" the '#' is at 14 and " for " at 16, so the number is
      // the 1 character at 15. The class starts at 16 + 5 = 21 and has 28 - 16 - 6 = 6 characters,
      // which leaves out the closing bracket.
      const int n = std::stoi(name.substr(hash + 1, for_ - hash - 1));
      const std::string cls = name.substr(for_ + 5, name.size() - for_ - 6);
      const auto* words = static_cast<const std::intptr_t*>(s.address);
      // Guards the reads of words[0] and words[1] below, which need at least two words in the
      // table.
      ASSERT_GE(s.code_or_size, 2 * sizeof(void*));
      if (n == 0) {
        EXPECT_EQ(words[0], 0);
      } else {
        EXPECT_LT(words[0], 0);
        ++secondary;
      }
      // The typeinfo is compared only if this library lists the class itself; otherwise there is
      // no address here to compare with.
      if (const frame::Symbol* type = test::raw_symbol(d, "[ClassType " + cls + "]"))
        EXPECT_EQ(reinterpret_cast<const void*>(words[1]), type->address);
    }
  }
  EXPECT_GT(secondary, 0);
}

TEST(Tables, TheCoreListsItsOwnNamesInTheRuntimeForms) {
  const frame::PackageDescriptor* d = raw_descriptor(package_file("orvo-Core"));
  ASSERT_NE(d, nullptr);
  for (const char* name : {"EventTarget.enqueue-event", "EventTarget.handle-event", "current-thread-id",
                           "PackageLoader.load", "[ClassType Object]", "[Method table #0 for Object]"}) {
    const frame::Symbol* s = test::raw_symbol(d, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_NE(s->address, nullptr);
  }
  EXPECT_EQ(test::raw_symbol(d, "EventTarget.enqueue-event")->code_or_size, frame::kCode);
  // A value above kCode is a size in bytes, which marks the entry as data and not as a procedure.
  EXPECT_GT(test::raw_symbol(d, "[ClassType Object]")->code_or_size, frame::kCode);
  // The address is the one the dynamic linker gives everyone else.
  EXPECT_EQ(test::raw_symbol(d, "current-thread-id")->address,
            ::dlsym(RTLD_DEFAULT, "_ZN4orvo17current_thread_idEv"));
}

}  // namespace
}  // namespace orvo
