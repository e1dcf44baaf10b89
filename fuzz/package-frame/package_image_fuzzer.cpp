// The loader's checks of a descriptor and its tables over hostile library images, and its binding of what
// passes them.
//
// The input is a sequence of 64-bit little-endian words laid out as the library's data; the descriptor is
// word 0. A word whose high half is 0xF0F0F0F0 is an address inside the image (its low half is the byte
// offset), so mutations move pointers around and past the image; every other word stays as it is and,
// used as a pointer, points anywhere. The checks must refuse what they cannot use and never read outside
// the image; an image that passes is bound against its own symbol table (the thread-data cell and every
// slot written), and its names are then read back as the host prints them, which must still lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t words = size / 8;
  if (words < 6) return 0;
  std::vector<std::uintptr_t> image(words);
  std::memcpy(image.data(), data, words * 8);
  const auto base = reinterpret_cast<std::uintptr_t>(image.data());
  for (auto& w : image)
    if ((w >> 32) == 0xF0F0F0F0u) w = base + (w & 0xFFFFFFFFu);
  try {
    const orvo::LoadedPackage p = orvo::PackageLoader::bind_image(
        image.data(), words * 8, reinterpret_cast<const orvo::frame::PackageDescriptor*>(image.data()));
    std::size_t total = 0;
    for (const auto& sym : p.symbols) total += std::string_view(sym.name).size();
    for (const auto& lib : p.import_tables)
      for (std::size_t i = 0; i < lib.entry_count; ++i) total += std::string_view(lib.entries[i].name).size();
    if (total == static_cast<std::size_t>(-1)) std::abort();  // keeps the reads
  } catch (const orvo::PackageLoadError&) {
  }
  return 0;
}
