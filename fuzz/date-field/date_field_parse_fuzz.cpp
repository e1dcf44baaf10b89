// Reads arbitrary text as a date field does. The first byte picks the format spec, the locale and whether
// four-digit years are required; the rest is the text (UTF-8). Text is either refused with "Failed to
// parse." or gives a calendar day whose part positions lie in the text, and whose formatted text parses
// back to the same day.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui-toolkit/controls/logical-controls/date-field.h"
#include "platform/data-access/DataException.h"

using namespace orvo;

namespace {
const char* const specs[] = {"mdy", "dmy", "ymd", "iso", "local"};
const char* const locales[] = {"en_US", "fr_FR", "ja_JP", "zh_CN"};

DateField& field_for(int spec, int locale) {
  static Ref<DateField> fields[5][4];
  Ref<DateField>& f = fields[spec][locale];
  if (!f) {
    f = make<DateField>(kw("locale", make<Locale>(String(locales[locale]))));
    f->set_option(DateField::date_format_spec_option, specs[spec]);
  }
  return *f;
}

bool in_text(int start, int end, std::size_t size) {
  return 0 <= start && start <= end && static_cast<std::size_t>(end) <= size;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256) return 0;
  const int spec = data[0] % 5, locale = (data[0] / 5) % 4;
  const bool four = (data[0] / 20) % 2;
  DateField& f = field_for(spec, locale);
  const String text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  ParsedDate p;
  try {
    p = f.get_parsed_value(text, four);
  } catch (const ValidationException& e) {
    if (e.message() != String("Failed to parse.")) std::abort();
    return 0;
  }
  if (!p.date || !p.date->equals(*DateTime::date(*p.date))) std::abort();
  if (!in_text(p.day_start, p.day_end, text.size()) || !in_text(p.month_start, p.month_end, text.size()) ||
      !in_text(p.year_start, p.year_end, text.size()))
    std::abort();
  const String written = f.get_formatted_data(*p.date);
  for (bool require : {false, true})
    if (!f.get_parsed_value(written, require).date->equals(*p.date)) std::abort();
  return 0;
}
