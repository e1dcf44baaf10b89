// The loader over the built libraries and the broken fixtures.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <unistd.h>

#include "platform/core/Loader.h"
#include "tests/package-frame/frame_test_util.h"

namespace orvo {
namespace {

// Searches the built packages as well as the fixtures, since fixtures import from orvo-Core, which
// lies among the packages.
PackageLoader fixture_loader() { return PackageLoader({ORVO_FIXTURE_DIR, ORVO_PACKAGES_DIR}); }

std::string locator(const std::string& file) { return PackageLoader::locator_of(file); }

// Every bound slot holds what the dynamic linker bound for the same name; answers how many were checked.
int check_slots(const LoadedPackage& p) {
  int checked = 0;
  const frame::ImportTable& it = *p.descriptor->imports;
  for (std::uintptr_t l = 0; l < it.library_count; ++l) {
    const frame::ImportLibrary& lib = it.libraries[l];
    for (std::uintptr_t i = 0; i < lib.entry_count; ++i) {
      const frame::ImportEntry& e = lib.entries[i];
      for (std::uintptr_t k = 0; k < e.slot_count; ++k) {
        EXPECT_NE(e.slots[k], nullptr) << p.locator << " " << e.name;
        // The linked array runs parallel to the entries, with one address per entry, so all slots
        // of entry i must hold the same linked[i].
        EXPECT_EQ(e.slots[k], lib.linked[i]) << p.locator << " " << e.name;
        ++checked;
      }
    }
  }
  return checked;
}

TEST(Loader, BindsEverySlotOfEveryDeliverableToWhatTheLinkerBound) {
  PackageLoader loader({ORVO_PACKAGES_DIR});
  for (const auto& name : test::deliverables()) {
    const LoadedPackage& p = loader.load(locator(name));
    EXPECT_EQ(p.locator, locator(name));
    // Loading runs the initializer of an ordinary package at once, but a launch package is only
    // bound and waits for start.
    EXPECT_EQ(p.initializer, p.launch ? InitializerState::deferred : InitializerState::ran) << name;
  }
  std::size_t packages = 0;
  for (const LoadedPackage* p : PackageLoader::loaded()) {
    check_slots(*p);
    ++packages;
  }
  // The list covers the whole process, including packages loaded as imports or by earlier tests,
  // so only a lower bound can be checked.
  EXPECT_GE(packages, test::deliverables().size());
}

// Needs a process in which nobody has loaded fixture-counter yet: an earlier load would already
// have raised the run counter and filled the slots that are expected to be untouched here.
TEST(Loader, BindsImportsByNameAndRunsTheInitializerOncePerProcess) {
  auto file = test::fixture_file("fixture-counter");
  // Mapping the library alone runs no package code and binds nothing.
  const frame::PackageDescriptor* d = test::raw_descriptor(file);
  ASSERT_NE(d, nullptr);
  // The symbol's address is the counter inside the mapped library, so the same pointer shows the
  // later runs.
  auto* runs = static_cast<const std::atomic<int>*>(
      test::raw_symbol(d, "[EnvBinding TEST.COUNTER.initializer-runs]")->address);
  EXPECT_EQ(runs->load(), 0);
  ASSERT_EQ(d->imports->library_count, 1u);
  EXPECT_STREQ(d->imports->libraries[0].locator, "orvo://install/packages/orvo-Core");
  EXPECT_EQ(d->imports->libraries[0].entries[0].slots[0], nullptr);

  PackageLoader loader = fixture_loader();
  const LoadedPackage& p = loader.load(locator("fixture-counter"));
  EXPECT_EQ(p.name, "TEST.COUNTER");
  // Opening a library again yields the mapping that already exists, so the loader has to arrive at
  // the same descriptor address as the plain dlopen above.
  EXPECT_EQ(p.descriptor, d);
  EXPECT_EQ(p.initializer, InitializerState::ran);
  EXPECT_EQ(runs->load(), 1);
  EXPECT_GT(check_slots(p), 0);
  EXPECT_EQ(p.imports, std::vector<std::string>{"orvo://install/packages/orvo-Core"});

  EXPECT_EQ(&loader.load(locator("fixture-counter")), &p);
  // A temporary loader returns the same record, so records belong to the process and not to a
  // loader, and the reference p does not depend on the loader that returned it.
  EXPECT_EQ(&fixture_loader().load(locator("fixture-counter")), &p);
  EXPECT_EQ(runs->load(), 1);

  // Another file claiming the same package name is refused.
  try {
    loader.load(locator("fixture-counter-dup"));
    ADD_FAILURE() << "a second TEST.COUNTER was accepted";
  } catch (const PackageLoadError& e) {
    EXPECT_EQ(e.check(), "duplicate-package");
  }
}

// One library the loader must refuse, the name of the check that refuses it, and text to look for
// in the reason. An empty detail accepts any reason, because find of an empty string succeeds at
// position 0.
struct Refusal {
  const char* file;
  const char* check;
  const char* detail;  // a part of the reason
};

TEST(Loader, RefusesBrokenLibrariesNamingTheCheck) {
  const Refusal cases[] = {
      {"fixture-bad-magic", "magic", "magic 0x12345678, expected 0xE3D69A31"},
      {"fixture-format-2", "format-version", "format version 2, expected 1"},
      {"fixture-import-version", "import-version", "version 100002, expected 100001"},
      {"fixture-unsorted", "symbol-order", "'[initializer for TEST.BROKEN]' before '[Package TEST.BROKEN]'"},
      {"fixture-unsorted-imports", "import-order", "'current-thread-id' before 'String.default ()'"},
      {"fixture-unresolved", "unresolved-import", "no-such-procedure from orvo://install/packages/orvo-Core"},
      {"fixture-cycle-a", "import-cycle",
       "import cycle orvo://install/packages/fixture-cycle-a -> orvo://install/packages/fixture-cycle-b -> "
       "orvo://install/packages/fixture-cycle-a"},
      {"fixture-no-initializer", "initializer", "no [initializer for TEST.BROKEN] in the symbol table"},
      {"fixture-wild-pointer", "layout", "outside the library"},
      {"fixture-null-descriptor", "layout", "the descriptor lies outside the library"},
      {"fixture-read-only-slot", "layout", "not writable data of the library"},
      {"fixture-no-export", "export", ""},
      {"fixture-cell-over-symbol-count", "layout", "the thread-data cell overlaps the package's tables"},
      {"fixture-slot-over-symbol-count", "layout", "a slot of current-thread-id overlaps the package's tables"},
      {"fixture-slot-over-entry-count", "layout", "a slot of current-thread-id overlaps the package's tables"},
      {"fixture-not-elf", "open", ""},
      {"fixture-missing", "open", "no file fixture-missing.so"},
  };
  PackageLoader loader = fixture_loader();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.file);
    for (int attempt = 0; attempt < 2; ++attempt) {  // a failure is remembered, not retried
      try {
        loader.load(locator(c.file));
        ADD_FAILURE() << "accepted";
      } catch (const PackageLoadError& e) {
        EXPECT_EQ(e.check(), c.check) << e.what();
        EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.what();
        EXPECT_EQ(e.locator(), locator(c.file));
      }
    }
  }
  // No refused library may leave a record behind. Searching for the text, instead of comparing
  // whole names, also catches longer names that contain it.
  for (const LoadedPackage* p : PackageLoader::loaded()) EXPECT_EQ(p->name.find("TEST.BROKEN"), std::string::npos);
}

// Copies of a real package, cut short or with one header field changed, each refused before it is mapped.
TEST(Loader, RefusesFilesThatAreNotWholeSharedObjectsForThisMachineBeforeMappingThem) {
  std::ifstream in(test::fixture_file("fixture-counter"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The truncated case keeps 3000 bytes, so the original must be longer or the copy would be the
  // whole, valid file.
  ASSERT_GT(good.size(), 3000u);
  // Overwrites bytes in place, so the length and all later offsets stay as they were. In a 64-bit
  // ELF header, offset 4 holds the class, 16 the type, 18 the machine and 32 the position of the
  // program headers.
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // Strings with zero bytes are built with an explicit length, as a plain literal would end at the
  // first zero. In headers-past-end the eight little-endian bytes give the position 0xffffff,
  // about 16 million, far behind the file's end. The 40 bytes of header-only are fewer than the 64
  // of a whole header.
  const struct {
    const char* name;
    std::string bytes;
    const char* detail;
  } cases[] = {
      {"truncated", good.substr(0, 3000), "a loadable segment reaches past the end of the file"},
      {"header-only", good.substr(0, 40), "no ELF header"},
      {"other-machine", patched(18, std::string("\x28\x00", 2)), "(another machine)"},
      {"relocatable", patched(16, std::string("\x01\x00", 2)), "(not a shared object)"},
      {"other-class", patched(4, "\x01"), "(another class, byte order or version)"},
      {"headers-past-end", patched(32, std::string("\xff\xff\xff\x00\x00\x00\x00\x00", 8)),
       "the program headers reach past the end of the file"},
  };
  // The process id keeps test runs that share the temporary directory apart.
  auto dir = std::filesystem::temp_directory_path() / ("orvo-elf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  PackageLoader loader({dir, ORVO_PACKAGES_DIR});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before load opens it.
    std::ofstream(dir / (std::string("elf-") + c.name + ".so"), std::ios::binary) << c.bytes;
    try {
      loader.load(locator(std::string("elf-") + c.name));
      ADD_FAILURE() << "accepted";
    } catch (const PackageLoadError& e) {
      EXPECT_EQ(e.check(), "open") << e.what();
      EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Loader, RefusesLocatorsOfAnyOtherForm) {
  // Pairs a locator with text its refusal must contain. Two dots are refused even inside a name,
  // as in "a..b", and "../orvo-Core" must be reported for its dots although it has a slash too.
  const std::pair<const char*, const char*> cases[] = {
      {"orvo://install/packages/../orvo-Core", "'..'"},
      {"orvo://install/packages/a..b", "'..'"},
      {"orvo://install/packages/sub/orvo-Core", "'/'"},
      {"orvo://install/packages/", "no library name"},
      {"orvo://install/packages/.hidden", "invalid character"},
      {"orvo://install/packages/a b", "invalid character"},
      {"orvo://elsewhere/orvo-Core", "only orvo://install/packages/"},
      {"file:///etc/passwd", "unsupported scheme 'file'"},
      {"http://install/packages/orvo-Core", "unsupported scheme 'http'"},
      {"/usr/lib/libc.so.6", "not a locator"},
      {"orvo-Core", "not a locator"},
  };
  PackageLoader loader = fixture_loader();
  for (const auto& [bad, why] : cases) {
    try {
      loader.load(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const PackageLoadError& e) {
      EXPECT_EQ(e.check(), "locator") << bad;
      EXPECT_NE(e.detail().find(why), std::string::npos) << bad << ": " << e.detail();
    }
  }
  EXPECT_EQ(PackageLoader::file_name_of("orvo://install/packages/orvo-gui-base"), "orvo-gui-base");
}

TEST(Loader, AFailedInitializerIsReportedAndNotRunAgain) {
  PackageLoader loader = fixture_loader();
  // The second attempt must give the same check and reason as the first, although the initializer
  // does not run again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      loader.load(locator("fixture-throws"));
      ADD_FAILURE() << "accepted";
    } catch (const PackageLoadError& e) {
      EXPECT_EQ(e.check(), "initializer");
      EXPECT_EQ(e.detail(), "the initializer raised: the fixture refuses to start");
    }
  }
  const frame::PackageDescriptor* d = test::raw_descriptor(test::fixture_file("fixture-throws"));
  // Reads the counter in the library itself: 1 after two attempts means that only the first one
  // ran the initializer.
  EXPECT_EQ(*static_cast<const int*>(test::raw_symbol(d, "[EnvBinding TEST.THROWS.initializer-runs]")->address), 1);
}

TEST(Loader, ALaunchPackageRunsOnlyWhenStarted) {
  PackageLoader loader = fixture_loader();
  const LoadedPackage& p = loader.load(locator("fixture-launch"));
  EXPECT_TRUE(p.launch);
  EXPECT_EQ(p.initializer, InitializerState::deferred);
  // Points at the live counter, so the checks after each start see the current number of runs.
  const int* runs = static_cast<const int*>(p.find_symbol("[EnvBinding TEST.LAUNCH.initializer-runs]")->address);
  EXPECT_EQ(*runs, 0);

  // Capturing starts after the load, so the expected text has to come from start.
  testing::internal::CaptureStdout();
  loader.start(locator("fixture-launch"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "launched\n");
  EXPECT_EQ(*runs, 1);
  // The reference from load sees the new state, as start changes the existing record in place.
  EXPECT_EQ(p.initializer, InitializerState::ran);

  try {
    loader.start(locator("fixture-launch"));
    ADD_FAILURE() << "started twice";
  } catch (const PackageLoadError& e) {
    EXPECT_EQ(e.check(), "initializer");
  }
  // An ordinary package is refused for its kind, under a different check than a program started
  // twice.
  try {
    loader.start(locator("fixture-counter"));
    ADD_FAILURE() << "started a package that is not a program";
  } catch (const PackageLoadError& e) {
    EXPECT_EQ(e.check(), "not-launch");
  }
  EXPECT_EQ(*runs, 1);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// A library image in memory, valid until a case breaks one field of it.
struct Image {
  frame::PackageDescriptor d;
  frame::Package package;
  frame::SymbolTable st;
  frame::Symbol syms[2];
  frame::ImportTable it;
  frame::ImportLibrary lib;
  frame::ImportEntry entry;
  const void* linked[1];
  void* slots[1];
  void* work[frame::kWorkAreaWords];
  std::int32_t cell;
  char text[64];

  // The tables point at members of this same object, so an Image has to be used where it was
  // built: the pointers in a copy would still lead to the original.
  Image() {
    // Zeroes the slots, the work area and the cell, which get no value below.
    std::memset(this, 0, sizeof *this);
    // The strings are packed with their end bytes: "T" takes 0 to 1, "[Package T]" 2 to 13 and
    // "[initializer for T]" 14 to 33, which leaves 34 for "x". Changing one text shifts the
    // offsets used below and in the tests.
    std::strcpy(text, "T");
    std::strcpy(text + 2, "[Package T]");
    std::strcpy(text + 14, "[initializer for T]");
    std::strcpy(text + 34, "x");
    d = {frame::kMagic, &cell, &it, frame::kFormatVersion, &package, &st};
    package = {text, 0};
    // The two symbols are in ascending order, because 'P' comes before 'i' in byte order.
    syms[0] = {text + 2, &package, sizeof package};
    // The initializer's address is merely a place inside the image that holds text, so it must
    // never be called.
    syms[1] = {text + 14, text, frame::kCode};
    st = {2, syms};
    entry = {text + 34, 1, slots};
    lib = {"orvo://install/packages/orvo-Core", 1, &entry, linked};
    it = {frame::kImportVersion, work, nullptr, frame::kImportFlag, 1, &lib};
  }
};

void check(const Image& im) { PackageLoader::check_image(&im, sizeof im, &im.d); }

TEST(LoaderImage, RefusesTablesThatPointOutsideOrAreMisaligned) {
  // Every string must lie in the library too, so the locator points at one inside the image.
  Image ok;
  ok.lib.locator = ok.text + 34;
  // The unchanged image has to pass, so that each refusal below can be put down to the one field
  // its case breaks.
  EXPECT_NO_THROW(check(ok));

  // Has the same text as the real name but lies on the stack, so only its place can be the reason
  // for refusal.
  char outside[] = "[Package T]";
  const std::pair<const char*, std::function<void(Image&)>> cases[] = {
      {"descriptor", [](Image& im) { im.d.package = reinterpret_cast<const frame::Package*>(im.text + 1); }},
      {"outside", [&](Image& im) { im.syms[0].name = outside; }},
      {"count", [](Image& im) { im.st.count = 3; }},
      {"huge", [](Image& im) { im.st.count = ~std::uintptr_t{0} / 8; }},
      {"libraries", [](Image& im) { im.it.library_count = 2; }},
      {"slots", [&](Image& im) { im.entry.slots = reinterpret_cast<void**>(&outside[0]); }},
      {"misaligned slot", [](Image& im) { im.entry.slots = reinterpret_cast<void**>(im.text + 1); }},
      {"work area", [](Image& im) { im.it.work_area = reinterpret_cast<void**>(im.text + 1); }},
      {"no string end", [](Image& im) {  // up to the image's last byte
         // The length runs to the end of the object, including padding after text, since a zero
         // byte there would end the string.
         std::memset(im.text + 34, 'x', sizeof(Image) - offsetof(Image, text) - 34);
       }},
  };
  for (const auto& [what, breakit] : cases) {
    Image im;
    im.lib.locator = im.text + 34;
    // Breaks the image last, so that the case's change is not overwritten by the locator set
    // above.
    breakit(im);
    try {
      check(im);
      ADD_FAILURE() << what << " accepted";
    } catch (const PackageLoadError& e) {
      EXPECT_EQ(e.check(), "layout") << what << ": " << e.what();
    }
  }
}

TEST(LoaderImage, BindsAgainstItsOwnSymbolsAndRefusesWritesIntoItsTables) {
  Image im;
  im.lib.locator = im.text + 34;
  // Makes the import name a symbol of the image itself, so that it can be resolved without a
  // second library and the slot must receive the address of package.
  im.entry.name = im.text + 2;  // "[Package T]", which the image defines
  LoadedPackage p = PackageLoader::bind_image(&im, sizeof im, &im.d);
  EXPECT_EQ(im.slots[0], &im.package);
  EXPECT_EQ(p.symbol_count(), 2u);
  ASSERT_EQ(p.import_tables.size(), 1u);
  EXPECT_EQ(p.import_tables[0].entry_count, 1u);

  // Turns the address of any table word into a slot pointer, dropping const. Such a slot is
  // aligned and inside the image, which leaves the overlap as the reason to refuse it.
  auto at = [](auto& word) { return reinterpret_cast<void**>(const_cast<void*>(static_cast<const void*>(&word))); };
  // In each case a write by the loader would land in a table that it relies on, for example
  // changing the symbol count after it was checked.
  const std::pair<const char*, std::function<void(Image&)>> overlays[] = {
      {"cell over the symbol count",
       [](Image& im) { im.d.thread_data_cell = reinterpret_cast<std::int32_t*>(&im.st.count); }},
      {"slot over the entry count", [&](Image& im) { im.entry.slots = at(im.lib.entry_count); }},
      {"slot over the library count", [&](Image& im) { im.entry.slots = at(im.it.library_count); }},
      {"slot over a symbol entry", [&](Image& im) { im.entry.slots = at(im.syms[1].name); }},
      {"slot over the descriptor", [&](Image& im) { im.entry.slots = at(im.d.symbols); }},
  };

  for (const auto& [what, breakit] : overlays) {
    Image bad;
    bad.lib.locator = bad.text + 34;
    // Keeps the import resolvable, so that the refusal is not about an unknown name.
    bad.entry.name = bad.text + 2;
    breakit(bad);
    try {
      PackageLoader::bind_image(&bad, sizeof bad, &bad.d);
      ADD_FAILURE() << what << " accepted";
    } catch (const PackageLoadError& e) {
      EXPECT_EQ(e.check(), "layout") << what;
      EXPECT_NE(e.detail().find("overlaps the package's tables"), std::string::npos) << what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace orvo
