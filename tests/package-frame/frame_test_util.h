// Shared helpers of the package-frame tests: where the built libraries are, and reading a descriptor
// straight from a library without the loader.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "package-frame/Descriptor.h"

namespace orvo::test {

inline const std::vector<std::string>& deliverables() {
  static const std::vector<std::string> names = {
      "orvo-gui-toolkit-controls-logical-controls", "orvo-device-device-controller", "orvo-translate",
      "orvo-lang", "orvo-apps-orvo-eng", "orvo-apps-orvo"};
  return names;
}

inline std::filesystem::path package_file(const std::string& name) {
  return std::filesystem::path(ORVO_PACKAGES_DIR) / (name + ".so");
}
inline std::filesystem::path fixture_file(const std::string& name) {
  return std::filesystem::path(ORVO_FIXTURE_DIR) / (name + ".so");
}

// The descriptor of a library opened with dlopen alone (no binding, no initializer).
inline const frame::PackageDescriptor* raw_descriptor(const std::filesystem::path& file) {
  void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  auto fn = reinterpret_cast<frame::GetDllInfo>(::dlsym(h, frame::kExportName));
  return fn ? fn() : nullptr;
}

inline const frame::Symbol* raw_symbol(const frame::PackageDescriptor* d, const std::string& name) {
  for (std::uintptr_t i = 0; i < d->symbols->count; ++i)
    if (name == d->symbols->entries[i].name) return &d->symbols->entries[i];
  return nullptr;
}

}  // namespace orvo::test
