#include "platform/core/Loader.h"

#include <dlfcn.h>
#include <link.h>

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
  bool holds(std::uintptr_t p, std::size_t n) const { return p >= begin && p <= end && n <= end - p; }
};

struct Segments {
  std::vector<Range> readable, writable, executable;
  std::vector<Range> relro;  // read-only once relocated, although the segment says writable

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
      if (b < r.end && b + n > r.begin) return false;
    }
    return true;
  }
  bool can_run(const void* p) const { return p && any_holds(executable, p, 1); }

  // n objects of type T, aligned for T and wholly inside the library.
  template <class T>
  bool can_read_array(const T* p, std::uintptr_t n) const {
    if (n == 0) return true;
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
      std::size_t room = std::min<std::size_t>(r.end - b, limit);
      return std::memchr(p, 0, room) ? p : nullptr;
    }
    return nullptr;
  }
};

struct FindSegments {
  const link_map* map;
  Segments* out;
  bool found = false;
};

int collect_segments(dl_phdr_info* info, std::size_t, void* data) {
  auto* f = static_cast<FindSegments*>(data);
  if (info->dlpi_addr != f->map->l_addr || !info->dlpi_name || !f->map->l_name ||
      std::strcmp(info->dlpi_name, f->map->l_name) != 0)
    return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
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
  std::string failed_check, failed_detail;
  const frame::Symbol* initializer = nullptr;
};

struct Registry {
  std::recursive_mutex lock;
  std::map<std::string, std::unique_ptr<Record>> by_path;
  std::map<std::string, Record*> by_name;
  std::vector<const LoadedPackage*> order;
};

Registry& registry() {
  static Registry* r = new Registry;  // lives as long as the process, like the libraries it holds
  return *r;
}

[[noreturn]] void refuse(const std::string& check, const std::string& locator, const std::string& detail) {
  throw PackageLoadError(check, locator, detail);
}

bool ascending(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// Reads and checks the descriptor and both tables of a freshly opened library.
void check_tables(Record& rec, const frame::PackageDescriptor* d) {
  const Segments& seg = rec.segments;
  const std::string& loc = rec.pkg.locator;
  if (!d || !seg.can_read_array(d, 1)) refuse("layout", loc, "the descriptor lies outside the library");
  if (d->magic != frame::kMagic) refuse("magic", loc, "magic " + hex(d->magic) + ", expected 0xE3D69A31");
  if (d->format_version != frame::kFormatVersion)
    refuse("format-version", loc, "format version " + std::to_string(d->format_version) + ", expected 1");

  if (!d->package || !seg.can_read_array(d->package, 1)) refuse("layout", loc, "no package object");
  const char* name = seg.string(d->package->name);
  if (!name || !*name) refuse("layout", loc, "the package has no name");
  rec.pkg.name = name;
  rec.pkg.launch = (d->package->flags & frame::kLaunchPackage) != 0;

  const frame::SymbolTable* st = d->symbols;
  if (!st || !seg.can_read_array(st, 1)) refuse("layout", loc, "no symbol table");
  if (st->count > (1u << 24) || !seg.can_read_array(st->entries, st->count))
    refuse("layout", loc, "the symbol table's entries lie outside the library");
  for (std::uintptr_t i = 0; i < st->count; ++i) {
    const char* n = seg.string(st->entries[i].name);
    if (!n) refuse("layout", loc, "symbol " + std::to_string(i) + " has no name");
    if (i > 0 && !ascending(st->entries[i - 1].name, n))
      refuse("symbol-order", loc, std::string("symbol names not strictly ascending: '") + st->entries[i - 1].name +
                                      "' before '" + n + "'");
  }
  rec.pkg.descriptor = d;
  const std::string init_name = "[initializer for " + rec.pkg.name + "]";
  rec.initializer = rec.pkg.find_symbol(init_name);
  if (!rec.initializer) refuse("initializer", loc, "no " + init_name + " in the symbol table");
  if (!seg.can_run(rec.initializer->address))
    refuse("initializer", loc, init_name + " is not code of the library");

  const frame::ImportTable* it = d->imports;
  if (!it || !seg.can_read_array(it, 1)) refuse("layout", loc, "no import table");
  if (it->version != frame::kImportVersion)
    refuse("import-version", loc, "import table version " + std::to_string(it->version) + ", expected 100001");
  if (it->flag != frame::kImportFlag)
    refuse("import-flag", loc, "import table flag " + std::to_string(it->flag) + ", expected 1");
  if (it->work_area && !seg.can_write_array(it->work_area, frame::kWorkAreaWords))
    refuse("layout", loc, "the work area is not writable data of the library");
  if (it->library_count > 4096 ||
      !seg.can_read_array(it->libraries, it->library_count))
    refuse("layout", loc, "the imported libraries lie outside the library");
  for (std::uintptr_t l = 0; l < it->library_count; ++l) {
    const frame::ImportLibrary& lib = it->libraries[l];
    const char* from = seg.string(lib.locator);
    if (!from) refuse("layout", loc, "imported library " + std::to_string(l) + " has no locator");
    if (lib.entry_count > (1u << 24) || !seg.can_read_array(lib.entries, lib.entry_count) ||
        (lib.linked && !seg.can_read_array(lib.linked, lib.entry_count)))
      refuse("layout", loc, std::string("the entries imported from ") + from + " lie outside the library");
    for (std::uintptr_t i = 0; i < lib.entry_count; ++i) {
      const frame::ImportEntry& e = lib.entries[i];
      const char* n = seg.string(e.name);
      if (!n) refuse("layout", loc, std::string("an entry imported from ") + from + " has no name");
      if (i > 0 && !ascending(lib.entries[i - 1].name, n))
        refuse("import-order", loc, std::string("names imported from ") + from + " not strictly ascending: '" +
                                        lib.entries[i - 1].name + "' before '" + n + "'");
      if (e.slot_count > (1u << 16) || !seg.can_write_array(e.slots, e.slot_count))
        refuse("layout", loc, std::string("the slots of ") + n + " are not writable data of the library");
    }
    rec.pkg.imports.push_back(from);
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

const frame::Symbol* LoadedPackage::find_symbol(std::string_view name) const {
  const frame::SymbolTable* st = descriptor->symbols;
  std::size_t lo = 0, hi = st->count;
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    int c = std::string_view(st->entries[mid].name).compare(name);
    if (c == 0) return &st->entries[mid];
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
  auto ok = [](char c, bool first) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (!first && (c == '.' || c == '_' || c == '-'));
  };
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!ok(name[i], i == 0)) refuse("locator", loc, "invalid character in the library name");
  return std::string(name);
}

std::filesystem::path PackageLoader::locate(std::string_view locator) const {
  std::string file = file_name_of(locator) + ".so";
  std::error_code ec;
  for (const auto& dir : dirs_) {
    auto p = dir / file;
    if (std::filesystem::is_regular_file(p, ec)) return std::filesystem::canonical(p, ec);
  }
  std::string where;
  for (const auto& dir : dirs_) where += (where.empty() ? "" : ", ") + dir.string();
  refuse("open", std::string(locator), "no file " + file + " in " + (where.empty() ? "no directory" : where));
}

namespace {

struct LoadContext {
  const PackageLoader& loader;
  std::vector<std::string> chain;  // the locators being bound, outermost first
};

// Calls the initializer; answers the error it raised, or an empty string.
std::string call_initializer(const Record& rec) {
  try {
    reinterpret_cast<void (*)()>(const_cast<void*>(rec.initializer->address))();
  } catch (const std::exception& e) {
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
  p.initializer = InitializerState::failed;
  p.initializer_error = std::move(error);
  refuse("initializer", p.locator, p.initializer_error);
}

// Runs under the registry's lock, so a second thread waits until the first has initialized the package.
void run_initializer(Record& rec) {
  auto& p = rec.pkg;
  if (p.initializer == InitializerState::ran || p.initializer == InitializerState::running) return;
  if (p.initializer == InitializerState::failed) refuse("initializer", p.locator, p.initializer_error);
  p.initializer = InitializerState::running;
  finish_initializer(rec, call_initializer(rec));
}

Record& load_locked(LoadContext& ctx, std::string_view locator);

void open_and_bind(LoadContext& ctx, Record& rec) {
  auto& p = rec.pkg;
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
  if (!rec.segments.can_run(fn)) refuse("export", p.locator, "get_orvo_dll_info is not defined by this library");
  const frame::PackageDescriptor* d = reinterpret_cast<frame::GetDllInfo>(fn)();
  check_tables(rec, d);

  auto& reg = registry();
  if (auto it = reg.by_name.find(p.name); it != reg.by_name.end() && it->second != &rec)
    refuse("duplicate-package", p.locator, "package " + p.name + " is already loaded from " +
                                               it->second->pkg.path.string());
  reg.by_name[p.name] = &rec;

  if (d->thread_data_cell && rec.segments.can_write_array(d->thread_data_cell, 1))
    *d->thread_data_cell = thread_record_offset();

  // Imports first: each provider is loaded, registered and initialized before its slots are bound.
  ctx.chain.push_back(p.locator);
  const frame::ImportTable* it = d->imports;
  for (std::uintptr_t l = 0; l < it->library_count; ++l) {
    const frame::ImportLibrary& lib = it->libraries[l];
    Record* provider = nullptr;
    try {
      provider = &load_locked(ctx, lib.locator);
      if (!provider->pkg.launch) run_initializer(*provider);
    } catch (const PackageLoadError& e) {
      if (e.check() == "import-cycle") refuse("import-cycle", p.locator, e.detail());
      refuse("import", p.locator, std::string("imported library ") + lib.locator + " failed: " + e.check() + ": " +
                                      e.detail());
    }
    for (std::uintptr_t i = 0; i < lib.entry_count; ++i) {
      const frame::ImportEntry& e = lib.entries[i];
      const frame::Symbol* s = provider->pkg.find_symbol(e.name);
      if (!s) refuse("unresolved-import", p.locator, std::string(e.name) + " from " + lib.locator);
      for (std::uintptr_t k = 0; k < e.slot_count; ++k) e.slots[k] = const_cast<void*>(s->address);
    }
  }
  ctx.chain.pop_back();
}

Record& load_locked(LoadContext& ctx, std::string_view locator) {
  auto path = ctx.loader.locate(locator);
  auto& reg = registry();
  auto key = path.string();
  if (auto it = reg.by_path.find(key); it != reg.by_path.end()) {
    Record& rec = *it->second;
    switch (rec.phase) {
      case Record::Phase::bound: return rec;
      case Record::Phase::failed: refuse(rec.failed_check, rec.pkg.locator, rec.failed_detail);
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
  reg.by_path.emplace(key, std::move(owned));
  try {
    open_and_bind(ctx, rec);
  } catch (const PackageLoadError& e) {
    rec.phase = Record::Phase::failed;
    rec.failed_check = e.check();
    rec.failed_detail = e.detail();
    if (auto it = reg.by_name.find(rec.pkg.name); it != reg.by_name.end() && it->second == &rec)
      reg.by_name.erase(it);
    throw;
  }
  rec.phase = Record::Phase::bound;
  if (rec.pkg.launch) rec.pkg.initializer = InitializerState::deferred;
  reg.order.push_back(&rec.pkg);
  return rec;
}

}  // namespace

const LoadedPackage& PackageLoader::load(std::string_view locator) {
  auto& reg = registry();
  std::lock_guard g(reg.lock);
  LoadContext ctx{*this, {}};
  Record& rec = load_locked(ctx, locator);
  if (!rec.pkg.launch) run_initializer(rec);
  return rec.pkg;
}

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
    rec->pkg.initializer = InitializerState::running;
  }
  // The program runs outside the registry's lock, so that any of its threads may load packages.
  std::string error = call_initializer(*rec);
  std::lock_guard g(registry().lock);
  finish_initializer(*rec, std::move(error));
  return rec->pkg;
}

void PackageLoader::check_image(const void* image, std::size_t size, const frame::PackageDescriptor* d) {
  Record rec;
  rec.pkg.locator = locator_of("image");
  auto b = reinterpret_cast<std::uintptr_t>(image);
  Range all{b, b + size};
  rec.segments.readable = rec.segments.writable = rec.segments.executable = {all};
  check_tables(rec, d);
}

std::vector<const LoadedPackage*> PackageLoader::loaded() {
  auto& reg = registry();
  std::lock_guard g(reg.lock);
  return reg.order;
}

}  // namespace orvo
