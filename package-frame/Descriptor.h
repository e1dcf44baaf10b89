// The package descriptor, import table and symbol table every package library carries.
//
// A package library exports one function, get_orvo_dll_info, answering the address of its descriptor. A word
// is a machine word: the head keeps its six words in order and value, and every address is a real pointer.
// The tables are generated at build time (package-frame/gen_tables.py) from the library's own object files;
// ORVO_PACKAGE_DESCRIPTOR below writes the descriptor and the export around them.
//
// Layout invariants the loader checks before using a library:
//   - magic == kMagic, format_version == kFormatVersion;
//   - imports->version == kImportVersion, imports->flag == kImportFlag;
//   - symbol names strictly ascending in byte order (strcmp), and so are the entries of each imported library;
//   - every import slot lies in the library's writable data and is null until the loader binds it;
//   - neither the thread-data cell nor any import slot overlaps a table, entry or string the loader reads.
#pragma once

#include <cstdint>

namespace orvo::frame {

inline constexpr std::uintptr_t kMagic = 0xE3D69A31u;
inline constexpr std::uintptr_t kFormatVersion = 1;
inline constexpr std::uintptr_t kImportVersion = 100001;
inline constexpr std::uintptr_t kImportFlag = 1;
// The size of the zero-filled area the loader may use while binding, in words.
inline constexpr int kWorkAreaWords = 16;
// What a symbol entry holds in code_or_size for code; data entries hold their size in bytes.
inline constexpr std::uintptr_t kCode = 1;

// Package flags.
inline constexpr std::uintptr_t kLaunchPackage = 1;  // its initializer starts a program

struct Symbol {
  const char* name;
  const void* address;
  std::uintptr_t code_or_size;
};

struct SymbolTable {
  std::uintptr_t count;
  const Symbol* entries;
};

// One imported name. The slots are slot_count consecutive writable words the loader fills with the address
// the provider's symbol table gives for the name.
struct ImportEntry {
  const char* name;
  std::uintptr_t slot_count;
  void** slots;
};

struct ImportLibrary {
  const char* locator;  // orvo://install/packages/<file name>
  std::uintptr_t entry_count;
  const ImportEntry* entries;
  // linked[i]: the address the dynamic linker bound for entries[i], so binding by name can be checked.
  const void* const* linked;
};

struct ImportTable {
  std::uintptr_t version;
  void** work_area;
  const void* extra;  // the parameterized types the package instantiates; none here
  std::uintptr_t flag;
  std::uintptr_t library_count;
  const ImportLibrary* libraries;
};

// The runtime's record of the package (descriptor word 4).
struct Package {
  const char* name;  // "ORVO.LANG"
  std::uintptr_t flags;
};

struct PackageDescriptor {
  std::uintptr_t magic;
  std::int32_t* thread_data_cell;  // filled by the loader: offset of the core's thread record from the thread pointer
  const ImportTable* imports;
  std::uintptr_t format_version;
  const Package* package;
  const SymbolTable* symbols;
};
static_assert(sizeof(PackageDescriptor) == 6 * sizeof(void*), "the descriptor head is six words");

using GetDllInfo = const PackageDescriptor* (*)();
inline constexpr const char* kExportName = "get_orvo_dll_info";

}  // namespace orvo::frame

// The descriptor and the export of one library. The generated tables define orvo_frame_symbols,
// orvo_frame_imports and orvo_frame_package_object in the same translation unit; everything here is constant
// data, so the frame adds no code of its own to what mapping the library runs (the library's own static
// initializers, which dlopen runs; see platform/core/Loader.h).
#define ORVO_PACKAGE_DESCRIPTOR()                                                                 \
  namespace {                                                                                     \
  std::int32_t orvo_frame_thread_cell = 0;                                                        \
  constinit const ::orvo::frame::PackageDescriptor orvo_frame_descriptor{                         \
      ::orvo::frame::kMagic,          &orvo_frame_thread_cell, &orvo_frame_imports,               \
      ::orvo::frame::kFormatVersion, &orvo_frame_package_object, &orvo_frame_symbols};            \
  }                                                                                               \
  extern "C" __attribute__((visibility("default"))) const ::orvo::frame::PackageDescriptor*       \
  get_orvo_dll_info() {                                                                           \
    return &orvo_frame_descriptor;                                                                \
  }
