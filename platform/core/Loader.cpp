/*
 * Brings package libraries into the process and connects their imported names to the exports of
 * other packages. load() and start() take the registry's lock, turn the locator into a file, check
 * and open it, check its tables, and load each provider by recursion before binding slots to its
 * addresses. The registry remembers the outcome for each file, so a later request meets the same
 * record or the same refusal. Refusals are thrown as PackageLoadError. load() initializes an
 * ordinary package, while a launch package runs only through start(). check_image() and
 * bind_image() apply the table steps to a block of memory.
 */
#include "platform/core/Loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace orvo {

namespace {

// ---------------------------------------------------------------------------------------------------------
// The mapped segments of one library: everything the loader reads or writes must lie in them.

struct Range {
  std::uintptr_t begin, end;
  // The length is compared with end - p, because p + n could wrap for a huge n. With [0x1000,
  // 0x2000) and p = 0x1FF8, n = 8 fits and n = 9 does not.
  bool holds(std::uintptr_t p, std::size_t n) const { return p >= begin && p <= end && n <= end - p; }
};

struct Segments {
  std::vector<Range> readable, writable, executable;
  std::vector<Range> relro;  // read-only once relocated, although the segment says writable

  // One range must hold all n bytes: an object that runs from one segment into the next is refused
  // even when the two touch.
  static bool any_holds(const std::vector<Range>& rs, const void* p, std::size_t n) {
    for (const Range& r : rs)
      if (r.holds(reinterpret_cast<std::uintptr_t>(p), n)) return true;
    return false;
  }
  // An empty range needs no address; a table of no entries may hold null.
  bool can_read(const void* p, std::size_t n) const { return n == 0 || (p && any_holds(readable, p, n)); }
  bool can_write(const void* p, std::size_t n) const {
    if (n == 0) return true;
    if (!p || !any_holds(writable, p, n)) return false;
    for (const Range& r : relro) {
      auto b = reinterpret_cast<std::uintptr_t>(p);
      // Any shared byte counts. With a relro range [0x3000, 0x4000), 8 bytes at 0x2FFC end at
      // 0x3004 and are refused, since a store there would fault once the range is read-only. The
      // sum cannot wrap, as a writable range already holds all n bytes.
      if (b < r.end && b + n > r.begin) return false;
    }
    return true;
  }
  // Proves only that the entry address lies in an executable segment, not how far the function
  // reaches.
  bool can_run(const void* p) const { return p && any_holds(executable, p, 1); }

  // n objects of type T, aligned for T and wholly inside the library.
  template <class T>
  bool can_read_array(const T* p, std::uintptr_t n) const {
    if (n == 0) return true;
    // The division keeps n * sizeof(T) from wrapping to a small size that would pass the range
    // check. Callers may multiply the same count again once this has answered true.
    return aligned(p) && n <= SIZE_MAX / sizeof(T) && can_read(p, n * sizeof(T));
  }
  template <class T>
  bool can_write_array(T* p, std::uintptr_t n) const {
    if (n == 0) return true;
    return aligned(p) && n <= SIZE_MAX / sizeof(T) && can_write(p, n * sizeof(T));
  }
  template <class T>
  static bool aligned(const T* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(T) == 0; }

  // A NUL-terminated string wholly inside the readable segments, or null.
  const char* string(const char* p, std::size_t limit = 1 << 16) const {
    if (!p) return nullptr;
    auto b = reinterpret_cast<std::uintptr_t>(p);
    for (const Range& r : readable) {
      if (b < r.begin || b >= r.end) continue;
      // The search for the NUL stops at the segment's end or after limit bytes (65 536 by
      // default), so it reads no unmapped memory. A longer string is answered as null, like a bad
      // address.
      std::size_t room = std::min<std::size_t>(r.end - b, limit);
      return std::memchr(p, 0, room) ? p : nullptr;
    }
    return nullptr;
  }
};

// What collect_segments looks for and where it puts the result; found tells a library without a
// match from one whose lists are merely empty.
struct FindSegments {
  const link_map* map;
  Segments* out;
  bool found = false;
};

int collect_segments(dl_phdr_info* info, std::size_t, void* data) {
  auto* f = static_cast<FindSegments*>(data);
  // Base address and name must both match the link map. Returning 0 lets dl_iterate_phdr go on to
  // the next object, and the 1 below stops it.
  if (info->dlpi_addr != f->map->l_addr || !info->dlpi_name || !f->map->l_name ||
      std::strcmp(info->dlpi_name, f->map->l_name) != 0)
    return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // Addresses in the file are relative to the load base. p_memsz rather than p_filesz takes in
    // the zero-filled data behind the file's bytes, where slots may lie. A segment at 0x2000 of
    // 0x300 bytes becomes [base + 0x2000, base + 0x2300).
    Range r{info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
    if (ph.p_type == PT_LOAD) {
      if (ph.p_flags & PF_R) f->out->readable.push_back(r);
      if (ph.p_flags & PF_W) f->out->writable.push_back(r);
      if (ph.p_flags & PF_X) f->out->executable.push_back(r);
    } else if (ph.p_type == PT_GNU_RELRO) {
      f->out->relro.push_back(r);
    }
  }
  f->found = true;
  return 1;
}

// The core's per-thread record as the thread-data cell addresses it (an offset from the thread pointer).
thread_local char thread_record_anchor;

// The signed distance from the thread pointer to the record: with the pointer at 0x5000 and the
// record at 0x4FF0 the result is -16. bind_slots stores it in a library's thread-data cell.
std::int32_t thread_record_offset() {
  auto tp = reinterpret_cast<std::intptr_t>(__builtin_thread_pointer());
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&thread_record_anchor) - tp);
}

std::string hex(std::uintptr_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%" PRIXPTR, v);
  return buf;
}

// ---------------------------------------------------------------------------------------------------------
// The process-wide registry.

struct Record {
  LoadedPackage pkg;
  Segments segments;
  enum class Phase { binding, bound, failed } phase = Phase::binding;
  // Kept so that a later request for the same file is refused for the same reason without opening
  // it again.
  std::string failed_check, failed_detail;
  // Set by check_tables, which also proves that its address is code; call_initializer relies on
  // both.
  const frame::Symbol* initializer = nullptr;
  std::int32_t* thread_cell = nullptr;  // as checked
};

struct Registry {
  // Recursive, because an initializer runs with the lock held and may itself call load() on the
  // same thread.
  std::recursive_mutex lock;
  // Owns the records, keyed by canonical path. Entries are not erased, failed ones included, so
  // the Record pointers in by_name and the package pointers in order stay valid.
  std::map<std::string, std::unique_ptr<Record>> by_path;
  std::map<std::string, Record*> by_name;
  // Bound packages, each provider ahead of the packages that import it.
  std::vector<const LoadedPackage*> order;
};

Registry& registry() {
  static Registry* r = new Registry;  // lives as long as the process, like the libraries it holds
  return *r;
}

[[noreturn]] void refuse(const std::string& check, const std::string& locator, const std::string& detail) {
  throw PackageLoadError(check, locator, detail);
}

// strcmp compares bytes as unsigned values, as string_view::compare does in find_symbol. The two
// must agree, or a table accepted here could not be searched there.
bool ascending(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// The byte ranges the loader reads from a library's tables, so that no word it writes may overlap one.
class ReadRanges {
public:
  void add(const void* p, std::size_t n) {
    if (n == 0) return;
    auto b = reinterpret_cast<std::uintptr_t>(p);
    ranges_.push_back({b, b + n});
  }
  // The NUL is counted too, since overwriting it would lengthen the string. Pass only strings that
  // Segments::string has accepted, because strlen has no bound of its own.
  void add_string(const char* s) { add(s, std::strlen(s) + 1); }
  // Sorts the ranges and joins those that overlap or touch: [10, 20), [15, 18) and [20, 25) become
  // [10, 25). Afterwards begins and ends both ascend, which the binary search in overlaps() needs.
  void seal() {
    std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    std::vector<Range> merged;
    for (const Range& r : ranges_) {
      if (!merged.empty() && r.begin <= merged.back().end) merged.back().end = std::max(merged.back().end, r.end);
      else merged.push_back(r);
    }
    ranges_ = std::move(merged);
  }
  // After seal(): whether [p, p + n) shares a byte with a read range.
  bool overlaps(const void* p, std::size_t n) const {
    if (n == 0) return false;
    auto b = reinterpret_cast<std::uintptr_t>(p), e = b + n;
    // Finds the first range that ends after p; earlier ones lie wholly before it, so only this
    // one's begin needs testing. With [10, 20) and [30, 40), 8 bytes at 20 end at 28 and are free,
    // while 4 bytes at 28 end at 32 and overlap.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), b, [](std::uintptr_t v, const Range& r) {
      return v < r.end;
    });
    return it != ranges_.end() && it->begin < e;
  }

private:
  std::vector<Range> ranges_;
};

// Reads and checks the descriptor and both tables of a freshly opened library. Every count and table address
// is read once; the checked copies go into rec.pkg, and everything after this reads only those.
void check_tables(Record& rec, const frame::PackageDescriptor* d) {
  const Segments& seg = rec.segments;
  const std::string& loc = rec.pkg.locator;
  ReadRanges reads;
  if (!d || !seg.can_read_array(d, 1)) refuse("layout", loc, "the descriptor lies outside the library");
  const frame::PackageDescriptor head = *d;
  reads.add(d, sizeof *d);
  if (head.magic != frame::kMagic) refuse("magic", loc, "magic " + hex(head.magic) + ", expected 0xE3D69A31");
  if (head.format_version != frame::kFormatVersion)
    refuse("format-version", loc, "format version " + std::to_string(head.format_version) + ", expected 1");

  if (!head.package || !seg.can_read_array(head.package, 1)) refuse("layout", loc, "no package object");
  const frame::Package package = *head.package;
  reads.add(head.package, sizeof package);
  const char* name = seg.string(package.name);
  if (!name || !*name) refuse("layout", loc, "the package has no name");
  reads.add_string(name);
  rec.pkg.name = name;
  rec.pkg.launch = (package.flags & frame::kLaunchPackage) != 0;

  if (!head.symbols || !seg.can_read_array(head.symbols, 1)) refuse("layout", loc, "no symbol table");
  const frame::SymbolTable st = *head.symbols;
  reads.add(head.symbols, sizeof st);
  // The cap of 16 777 216 entries bounds the loop below, and the array check bounds the reads. A
  // table of no entries passes here but is refused later for want of an initializer.
  if (st.count > (1u << 24) || !seg.can_read_array(st.entries, st.count))
    refuse("layout", loc, "the symbol table's entries lie outside the library");
  reads.add(st.entries, st.count * sizeof(frame::Symbol));
  for (std::uintptr_t i = 0; i < st.count; ++i) {
    const char* n = seg.string(st.entries[i].name);
    if (!n) refuse("layout", loc, "symbol " + std::to_string(i) + " has no name");
    reads.add_string(n);
    // Strictly ascending also rules out duplicates, so a name has one address. The previous name
    // was proved readable in the round before.
    if (i > 0 && !ascending(st.entries[i - 1].name, n))
      refuse("symbol-order", loc, std::string("symbol names not strictly ascending: '") + st.entries[i - 1].name +
                                      "' before '" + n + "'");
  }
  rec.pkg.descriptor = d;
  rec.pkg.symbols = std::span<const frame::Symbol>(st.entries, st.count);
  const std::string init_name = "[initializer for " + rec.pkg.name + "]";
  // find_symbol searches by halves, so this must come after the order check and after pkg.symbols
  // is set.
  rec.initializer = rec.pkg.find_symbol(init_name);
  if (!rec.initializer) refuse("initializer", loc, "no " + init_name + " in the symbol table");
  if (!seg.can_run(rec.initializer->address))
    refuse("initializer", loc, init_name + " is not code of the library");

  if (!head.imports || !seg.can_read_array(head.imports, 1)) refuse("layout", loc, "no import table");
  const frame::ImportTable it = *head.imports;
  reads.add(head.imports, sizeof it);
  if (it.version != frame::kImportVersion)
    refuse("import-version", loc, "import table version " + std::to_string(it.version) + ", expected 100001");
  if (it.flag != frame::kImportFlag)
    refuse("import-flag", loc, "import table flag " + std::to_string(it.flag) + ", expected 1");
  // A null work area is accepted; one that is given must be writable, though the loader itself
  // stores nothing in it.
  if (it.work_area && !seg.can_write_array(it.work_area, frame::kWorkAreaWords))
    refuse("layout", loc, "the work area is not writable data of the library");
  if (it.library_count > 4096 || !seg.can_read_array(it.libraries, it.library_count))
    refuse("layout", loc, "the imported libraries lie outside the library");
  reads.add(it.libraries, it.library_count * sizeof(frame::ImportLibrary));
  struct Write {
    const void* at;
    std::size_t size;
    std::string what;
  };
  // The intended writes are only collected here. They can be compared with the read ranges once
  // the last library's tables are known, since a slot of the first library might lie in a table of
  // the last.
  std::vector<Write> writes;
  if (head.thread_data_cell) {
    if (!seg.can_write_array(head.thread_data_cell, 1))
      refuse("layout", loc, "the thread-data cell is not writable data of the library");
    writes.push_back({head.thread_data_cell, sizeof(std::int32_t), "the thread-data cell"});
  }
  rec.thread_cell = head.thread_data_cell;
  std::vector<ImportedLibrary> libraries;
  for (std::uintptr_t l = 0; l < it.library_count; ++l) {
    const frame::ImportLibrary lib = it.libraries[l];
    const char* from = seg.string(lib.locator);
    if (!from) refuse("layout", loc, "imported library " + std::to_string(l) + " has no locator");
    reads.add_string(from);
    // The linked array is optional; when given, it runs parallel to the entries and has the same
    // count.
    if (lib.entry_count > (1u << 24) || !seg.can_read_array(lib.entries, lib.entry_count) ||
        (lib.linked && !seg.can_read_array(lib.linked, lib.entry_count)))
      refuse("layout", loc, std::string("the entries imported from ") + from + " lie outside the library");
    reads.add(lib.entries, lib.entry_count * sizeof(frame::ImportEntry));
    if (lib.linked) reads.add(lib.linked, lib.entry_count * sizeof(void*));
    for (std::uintptr_t i = 0; i < lib.entry_count; ++i) {
      const frame::ImportEntry& e = lib.entries[i];
      const char* n = seg.string(e.name);
      if (!n) refuse("layout", loc, std::string("an entry imported from ") + from + " has no name");
      reads.add_string(n);
      if (i > 0 && !ascending(lib.entries[i - 1].name, n))
        refuse("import-order", loc, std::string("names imported from ") + from + " not strictly ascending: '" +
                                        lib.entries[i - 1].name + "' before '" + n + "'");
      // An entry with no slots passes even if its slots pointer is null. Its name must still
      // resolve when the slots are bound.
      if (e.slot_count > (1u << 16) || !seg.can_write_array(e.slots, e.slot_count))
        refuse("layout", loc, std::string("the slots of ") + n + " are not writable data of the library");
      writes.push_back({e.slots, e.slot_count * sizeof(void*), std::string("a slot of ") + n});
    }
    libraries.push_back({from, lib.entries, lib.entry_count, lib.linked});
  }
  // A write into a table the loader reads would change what it reads after the checks.
  reads.seal();
  for (const Write& w : writes)
    if (reads.overlaps(w.at, w.size))
      refuse("layout", loc, w.what + " overlaps the package's tables");
  for (const auto& lib : libraries) rec.pkg.imports.push_back(lib.locator);
  // Handed over only after the overlap check, so a refused package keeps empty import lists and
  // bind_slots never sees unchecked tables.
  rec.pkg.import_tables = std::move(libraries);
}

// Fills the thread-data cell and binds every slot, each name resolved by resolve(library, name); reads only
// the checked copies (and the entries, which no write may overlap).
template <class Resolve>
void bind_slots(const Record& rec, Resolve&& resolve) {
  // Call only after check_tables has returned, as the cell and the slots are written without
  // further checks. A null cell means that the library asked for no offset.
  if (rec.thread_cell) *rec.thread_cell = thread_record_offset();
  for (const ImportedLibrary& lib : rec.pkg.import_tables) {
    // Asked once for each library, before its entries. For a real package this may load and
    // initialize the provider, so its symbols exist when the lookups begin.
    const void* provider = resolve.library(lib);
    for (std::size_t i = 0; i < lib.entry_count; ++i) {
      const frame::ImportEntry e = lib.entries[i];
      const void* address = resolve.symbol(provider, lib, e.name);
      // One lookup serves all slots of the entry; an entry with three slots gets the same address
      // three times.
      for (std::uintptr_t k = 0; k < e.slot_count; ++k) e.slots[k] = const_cast<void*>(address);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

PackageLoadError::PackageLoadError(std::string check, std::string locator, std::string detail)
    : std::runtime_error(locator + ": " + check + ": " + detail),
      check_(std::move(check)),
      locator_(std::move(locator)),
      detail_(std::move(detail)) {}

const char* initializer_state_name(InitializerState s) {
  switch (s) {
    case InitializerState::pending: return "pending";
    case InitializerState::deferred: return "deferred (launch package)";
    case InitializerState::running: return "running";
    case InitializerState::ran: return "ran";
    case InitializerState::failed: return "failed";
  }
  return "?";
}

// Binary search over the sorted names, null when absent. In a, c, e a search for d compares c (lo
// becomes 2), then e (hi becomes 2), and ends without a match.
const frame::Symbol* LoadedPackage::find_symbol(std::string_view name) const {
  std::size_t lo = 0, hi = symbols.size();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    int c = std::string_view(symbols[mid].name).compare(name);
    if (c == 0) return &symbols[mid];
    if (c < 0) lo = mid + 1; else hi = mid;
  }
  return nullptr;
}

PackageLoader::PackageLoader(std::vector<std::filesystem::path> dirs) : dirs_(std::move(dirs)) {}

std::string PackageLoader::file_name_of(std::string_view locator) {
  const std::string loc(locator);
  if (!locator.starts_with(kLocatorPrefix)) {
    auto scheme = locator.find("://");
    if (scheme == std::string_view::npos) refuse("locator", loc, "not a locator of the form orvo://install/packages/NAME");
    if (locator.substr(0, scheme) != "orvo")
      refuse("locator", loc, "unsupported scheme '" + std::string(locator.substr(0, scheme)) + "'");
    refuse("locator", loc, "only orvo://install/packages/ locators name libraries");
  }
  std::string_view name = locator.substr(kLocatorPrefix.size());
  if (name.empty()) refuse("locator", loc, "no library name");
  if (name.find("..") != std::string_view::npos) refuse("locator", loc, "'..' in the library name");
  if (name.find('/') != std::string_view::npos) refuse("locator", loc, "'/' in the library name");
  // A dot, underscore or hyphen may follow but not lead, so a-1.b is accepted and .b is not.
  auto ok = [](char c, bool first) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (!first && (c == '.' || c == '_' || c == '-'));
  };
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!ok(name[i], i == 0)) refuse("locator", loc, "invalid character in the library name");
  return std::string(name);
}

// The directories are tried in their given order and the first regular file wins. The error code
// makes an unreadable directory count as one without the file instead of throwing.
std::filesystem::path PackageLoader::locate(std::string_view locator) const {
  std::string file = file_name_of(locator) + ".so";
  std::error_code ec;
  for (const auto& dir : dirs_) {
    auto p = dir / file;
    // The canonical path becomes the registry's key, so a file reached through a symbolic link
    // shares the record of its target rather than being bound twice.
    if (std::filesystem::is_regular_file(p, ec)) return std::filesystem::canonical(p, ec);
  }
  std::string where;
  for (const auto& dir : dirs_) where += (where.empty() ? "" : ", ") + dir.string();
  refuse("open", std::string(locator), "no file " + file + " in " + (where.empty() ? "no directory" : where));
}

namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
#error "the ELF machine of this platform is not known"
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr int kData = ELFDATA2LSB;
#else
constexpr int kData = ELFDATA2MSB;
#endif
// Word size of the running build: 8-byte pointers give ELFCLASS64. With kMachine and kData it is
// what a library's ELF header must match.
constexpr int kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Closes the descriptor on every way out of check_elf_file, including the exceptions that refuse()
// throws.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads exactly n bytes or answers false. A short read continues where it stopped, an interrupted
// one is repeated, and reaching the end of the file early is a failure.
bool read_at(int fd, void* buf, std::size_t n, std::uint64_t offset) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

// The dynamic linker maps the file's loadable segments and reads its headers from the mapping: a segment
// past the end of the file is a mapping past the end of the file, which faults (SIGBUS) when touched.
void PackageLoader::check_elf_file(const std::filesystem::path& file, std::string_view locator) {
  const std::string loc(locator);
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) refuse("open", loc, "cannot open " + file.string() + ": " + std::strerror(errno));
  struct stat st {};
  // Asked of the open descriptor, not of the path, so type and size belong to the very file whose
  // headers are read below.
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) refuse("open", loc, file.string() + " is not a regular file");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::string not_ours = " is not an ELF shared object for this machine";
  ElfW(Ehdr) eh;
  if (size < sizeof eh || !read_at(f.fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
    refuse("open", loc, file.string() + not_ours + " (no ELF header)");
  if (eh.e_ident[EI_CLASS] != kClass || eh.e_ident[EI_DATA] != kData || eh.e_ident[EI_VERSION] != EV_CURRENT)
    refuse("open", loc, file.string() + not_ours + " (another class, byte order or version)");
  if (eh.e_type != ET_DYN) refuse("open", loc, file.string() + not_ours + " (not a shared object)");
  if (eh.e_machine != kMachine) refuse("open", loc, file.string() + not_ours + " (another machine)");
  // The table is read as an array of this build's header type, so the entry size must be the same.
  // PN_XNUM marks a count stored elsewhere in the file, which is not followed.
  if (eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0 || eh.e_phnum == PN_XNUM)
    refuse("open", loc, file.string() + ": unreadable program headers");
  const std::uint64_t ph_bytes = std::uint64_t{eh.e_phnum} * sizeof(ElfW(Phdr));
  // The offset is tested first, so the subtraction cannot wrap. In a file of 1000 bytes, two
  // headers of 56 bytes at offset 64 need 112 of the remaining 936 and pass.
  if (eh.e_phoff > size || ph_bytes > size - eh.e_phoff)
    refuse("open", loc, file.string() + ": the program headers reach past the end of the file");
  std::vector<ElfW(Phdr)> ph(eh.e_phnum);
  if (!read_at(f.fd, ph.data(), ph_bytes, eh.e_phoff))
    refuse("open", loc, file.string() + ": the program headers cannot be read");
  bool loadable = false;
  for (const auto& h : ph) {
    if (h.p_type != PT_LOAD) continue;
    loadable = true;
    // The same wrap-free form. A segment of 8192 bytes at offset 4096 in a file of 8192 bytes has
    // only 4096 left and is refused as 12288 bytes of 8192.
    if (h.p_offset > size || h.p_filesz > size - h.p_offset)
      refuse("open", loc, file.string() + ": a loadable segment reaches past the end of the file (" +
                              std::to_string(h.p_offset + h.p_filesz) + " bytes of " + std::to_string(size) + ")");
    if (h.p_filesz > h.p_memsz) refuse("open", loc, file.string() + ": a loadable segment is larger in the file");
  }
  if (!loadable) refuse("open", loc, file.string() + ": no loadable segment");
  // The headers the dynamic linker reads from the mapping must be file data of a loadable segment.
  for (const auto& h : ph) {
    if (h.p_type != PT_DYNAMIC && h.p_type != PT_NOTE && h.p_type != PT_GNU_PROPERTY) continue;
    bool inside = false;
    // Compared with p_filesz, since the memory behind it is zero fill and no file data. For a
    // loadable segment at 0x1000 with 0x500 file bytes, a header at 0x1400 of 0x100 bytes just
    // fits, and one of 0x101 does not.
    for (const auto& l : ph)
      if (l.p_type == PT_LOAD && h.p_vaddr >= l.p_vaddr && h.p_vaddr - l.p_vaddr <= l.p_filesz &&
          h.p_filesz <= l.p_filesz - (h.p_vaddr - l.p_vaddr))
        inside = true;
    if (!inside) refuse("open", loc, file.string() + ": a segment header lies outside the file's loadable data");
  }
}

namespace {

// Made anew by each outer call and passed down through the imports, which are therefore looked up
// in the same loader's directories.
struct LoadContext {
  const PackageLoader& loader;
  std::vector<std::string> chain;  // the locators being bound, outermost first
};

// Calls the initializer; answers the error it raised, or an empty string.
std::string call_initializer(const Record& rec) {
  try {
    reinterpret_cast<void (*)()>(const_cast<void*>(rec.initializer->address))();
  } catch (const std::exception& e) {
    // The fixed words in front keep the result from being empty even if what() is, as an empty
    // text means success to finish_initializer.
    return std::string("the initializer raised: ") + e.what();
  } catch (...) {
    return "the initializer raised an unknown exception";
  }
  return {};
}

void finish_initializer(Record& rec, std::string error) {
  auto& p = rec.pkg;
  if (error.empty()) {
    p.initializer = InitializerState::ran;
    return;
  }
  // State and text are stored before refuse() throws, so that later callers of run_initializer get
  // the same error.
  p.initializer = InitializerState::failed;
  p.initializer_error = std::move(error);
  refuse("initializer", p.locator, p.initializer_error);
}

// Runs under the registry's lock, so a second thread waits until the first has initialized the package.
void run_initializer(Record& rec) {
  auto& p = rec.pkg;
  // Running can be met here only by the thread that is inside the initializer, as others wait at
  // the lock. It gets the package half initialized; waiting for it would never end.
  if (p.initializer == InitializerState::ran || p.initializer == InitializerState::running) return;
  if (p.initializer == InitializerState::failed) refuse("initializer", p.locator, p.initializer_error);
  // Set before the call, so that a load() from within the initializer takes the early return above
  // instead of running it again.
  p.initializer = InitializerState::running;
  finish_initializer(rec, call_initializer(rec));
}

Record& load_locked(LoadContext& ctx, std::string_view locator);

void open_and_bind(LoadContext& ctx, Record& rec) {
  auto& p = rec.pkg;
  // Must come before dlopen, which maps the file and would touch pages that a truncated file does
  // not have.
  PackageLoader::check_elf_file(p.path, p.locator);
  // RTLD_NOW makes an unresolved ELF symbol fail here rather than at its first call, and
  // RTLD_LOCAL keeps the library's symbols out of other libraries' lookups. The handle is not
  // closed, because other packages' slots will point into the mapping.
  void* handle = ::dlopen(p.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    refuse("open", p.locator, why ? why : "the library cannot be opened");
  }
  link_map* map = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) refuse("open", p.locator, "no link map");
  FindSegments find{map, &rec.segments};
  ::dl_iterate_phdr(collect_segments, &find);
  if (!find.found) refuse("open", p.locator, "the library's segments cannot be found");

  void* fn = ::dlsym(handle, frame::kExportName);
  if (!fn) refuse("export", p.locator, "no get_orvo_dll_info");
  // dlsym also searches the library's dependencies, so the function found may belong to another
  // object, whose descriptor would not lie in these segments.
  if (!rec.segments.can_run(fn)) refuse("export", p.locator, "get_orvo_dll_info is not defined by this library");
  const frame::PackageDescriptor* d = reinterpret_cast<frame::GetDllInfo>(fn)();
  check_tables(rec, d);

  auto& reg = registry();
  // Names must be unique across files. The name is entered before the imports are loaded, so that
  // an import carrying the same name is refused as well.
  if (auto it = reg.by_name.find(p.name); it != reg.by_name.end() && it->second != &rec)
    refuse("duplicate-package", p.locator, "package " + p.name + " is already loaded from " +
                                               it->second->pkg.path.string());
  reg.by_name[p.name] = &rec;

  // Imports first: each provider is loaded, registered and initialized before its slots are bound.
  struct Providers {
    LoadContext& ctx;
    const LoadedPackage& p;
    const void* library(const ImportedLibrary& lib) {
      try {
        Record* provider = &load_locked(ctx, lib.locator);
        // An imported launch package is bound but not run; its initializer stays deferred until
        // start().
        if (!provider->pkg.launch) run_initializer(*provider);
        return provider;
      } catch (const PackageLoadError& e) {
        // A cycle's text passes through the importers unchanged. Other failures gain one layer per
        // importer, so the message shows the way down to the library that failed.
        if (e.check() == "import-cycle") refuse("import-cycle", p.locator, e.detail());
        refuse("import", p.locator, "imported library " + lib.locator + " failed: " + e.check() + ": " + e.detail());
      }
    }
    const void* symbol(const void* provider, const ImportedLibrary& lib, const char* name) {
      const frame::Symbol* s = static_cast<const Record*>(provider)->pkg.find_symbol(name);
      if (!s) refuse("unresolved-import", p.locator, std::string(name) + " from " + lib.locator);
      return s->address;
    }
  };
  // The chain is not popped when binding throws. That exception ends the whole outer call, and the
  // context goes with it.
  ctx.chain.push_back(p.locator);
  bind_slots(rec, Providers{ctx, p});
  ctx.chain.pop_back();
}

// Answers the bound record for the locator, binding it on the first request. The caller holds the
// registry's lock and decides itself whether to run the initializer.
Record& load_locked(LoadContext& ctx, std::string_view locator) {
  auto path = ctx.loader.locate(locator);
  auto& reg = registry();
  auto key = path.string();
  if (auto it = reg.by_path.find(key); it != reg.by_path.end()) {
    Record& rec = *it->second;
    switch (rec.phase) {
      case Record::Phase::bound: return rec;
      case Record::Phase::failed: refuse(rec.failed_check, rec.pkg.locator, rec.failed_detail);
      // The file is met again while its own imports are being bound. If A imports B and B imports
      // A, the chain is A, B and the text reads A -> B -> A; importers ahead of A are left out. An
      // initializer that loads a package still being bound is refused here too.
      case Record::Phase::binding: {
        std::string cycle;
        bool in = false;
        for (const auto& l : ctx.chain) {
          in = in || l == rec.pkg.locator;
          if (in) cycle += l + " -> ";
        }
        refuse("import-cycle", std::string(locator), "import cycle " + cycle + std::string(locator));
      }
    }
  }
  auto owned = std::make_unique<Record>();
  Record& rec = *owned;
  rec.pkg.locator = std::string(locator);
  rec.pkg.path = path;
  // Entered before binding, in phase binding, which is how a cycle is noticed instead of recursing
  // forever. The reference rec survives the move because the record itself stays on the heap.
  reg.by_path.emplace(key, std::move(owned));
  try {
    open_and_bind(ctx, rec);
  } catch (const PackageLoadError& e) {
    rec.phase = Record::Phase::failed;
    rec.failed_check = e.check();
    rec.failed_detail = e.detail();
    // The comparison matters after a duplicate-package refusal: the name then belongs to the other
    // record and must stay.
    if (auto it = reg.by_name.find(rec.pkg.name); it != reg.by_name.end() && it->second == &rec)
      reg.by_name.erase(it);
    throw;
  }
  rec.phase = Record::Phase::bound;
  if (rec.pkg.launch) rec.pkg.initializer = InitializerState::deferred;
  // Reached after the imports have been bound, so if A imports B the order is B, A. A package
  // whose initializer fails later remains listed.
  reg.order.push_back(&rec.pkg);
  return rec;
}

}  // namespace

// Binding and initializing happen under one hold of the lock, so no other thread gets an ordinary
// package before its initializer has ended. The reference stays valid for the life of the process.
const LoadedPackage& PackageLoader::load(std::string_view locator) {
  auto& reg = registry();
  std::lock_guard g(reg.lock);
  LoadContext ctx{*this, {}};
  Record& rec = load_locked(ctx, locator);
  if (!rec.pkg.launch) run_initializer(rec);
  return rec.pkg;
}

// Runs a launch package once. A second start is refused whether the first is still running, has
// ended or has failed.
const LoadedPackage& PackageLoader::start(std::string_view locator) {
  Record* rec = nullptr;
  {
    auto& reg = registry();
    std::lock_guard g(reg.lock);
    LoadContext ctx{*this, {}};
    rec = &load_locked(ctx, locator);
    if (!rec->pkg.launch) refuse("not-launch", rec->pkg.locator, rec->pkg.name + " is not a launch package");
    if (rec->pkg.initializer != InitializerState::deferred)
      refuse("initializer", rec->pkg.locator, "the program has already been started");
    // Claimed while the lock is still held, so that of two threads starting the same program only
    // one goes on. The record pointer remains usable after unlocking, since records are not
    // erased.
    rec->pkg.initializer = InitializerState::running;
  }
  // The program runs outside the registry's lock, so that any of its threads may load packages.
  std::string error = call_initializer(*rec);
  // The lock is taken again because finish_initializer changes the record, and a failure is thrown
  // from here with the state already stored.
  std::lock_guard g(registry().lock);
  finish_initializer(*rec, std::move(error));
  return rec->pkg;
}

// Runs check_tables on a block of memory that stands for a library. The whole block counts as
// readable, writable and executable, nothing is registered or written, and a bad table is reported
// by the exception alone.
void PackageLoader::check_image(const void* image, std::size_t size, const frame::PackageDescriptor* d) {
  Record rec;
  rec.pkg.locator = locator_of("image");
  auto b = reinterpret_cast<std::uintptr_t>(image);
  Range all{b, b + size};
  rec.segments.readable = rec.segments.writable = rec.segments.executable = {all};
  check_tables(rec, d);
}

// Checks the block as check_image does, then binds its imports to its own symbols, whatever
// library they name. The slots and the thread-data cell inside image are written. The result keeps
// pointers into image, which must outlive it.
LoadedPackage PackageLoader::bind_image(void* image, std::size_t size, const frame::PackageDescriptor* d) {
  Record rec;
  rec.pkg.locator = locator_of("image");
  auto b = reinterpret_cast<std::uintptr_t>(image);
  Range all{b, b + size};
  rec.segments.readable = rec.segments.writable = rec.segments.executable = {all};
  check_tables(rec, d);
  struct Self {
    const LoadedPackage& p;
    const void* library(const ImportedLibrary&) { return &p; }
    const void* symbol(const void*, const ImportedLibrary& lib, const char* name) {
      const frame::Symbol* s = p.find_symbol(name);
      if (!s) refuse("unresolved-import", p.locator, std::string(name) + " from " + lib.locator);
      return s->address;
    }
  };
  bind_slots(rec, Self{rec.pkg});
  return rec.pkg;
}

std::vector<const LoadedPackage*> PackageLoader::loaded() {
  auto& reg = registry();
  std::lock_guard g(reg.lock);
  // A copy made under the lock, so the caller can walk it while other threads load more packages.
  return reg.order;
}

}  // namespace orvo
