// Reads arbitrary text as a source fragment. What reads must write out and read back to the same text
// with the same effective style at every character.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"

using namespace orvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  String source(std::string_view(reinterpret_cast<const char*>(data), size));
  Ref<RichTextString> first;
  try {
    first = RichTextString::create_from_orvo_source_fragment(source).first;
  } catch (const Error&) {
    return 0;  // unparsable: refused cleanly
  }
  for (bool distinguish : {true, false}) {
    String written = first->publish(RichTextStringFormatType::orvo_source_fragment, nullptr, distinguish);
    auto again = RichTextString::create_from_orvo_source_fragment(written).first;
    if (!(again->to_String() == first->to_String())) std::abort();
    for (int k = 0; k < first->size(); ++k)
      if (!rich_runs::style_at(again->styles(), k, again->size())
               .equal(rich_runs::style_at(first->styles(), k, first->size()), false))
        std::abort();
    first->publish(RichTextStringFormatType::html_fragment, nullptr, distinguish);
  }
  return 0;
}
