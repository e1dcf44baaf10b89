// Feeds arbitrary bytes to the translations reader. Parse errors are expected answers; any other
// exception, a crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "translate/read-xml/load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Url url("fuzz.xml");
  try {
    Ref<translate::SimpleTranslationDictionary> d = translate::read_translations(url, InputSource::from_bytes(bytes, url.name()));
    for (const auto& [key, value] : d->mapping)
      if (d->get(key) != value) __builtin_trap();
  } catch (const SAXParseException& e) {
    // A refused file; its place is known or marked unknown, never garbage.
    if (e.line_number() < -1 || e.column_number() < -1) __builtin_trap();
  }
  return 0;
}
