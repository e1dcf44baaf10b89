/*
 * Parses locale names with ICU and copies out the month and weekday names that belong to them. A
 * Locale keeps only strings, so DateTimeFormatter parses the canonical name again and fills its
 * four lists in the constructor, while the ICU symbols that own the names are alive. The working
 * locale is shared by the process behind one mutex.
 */
#include "platform/core/Locale.h"

#include <mutex>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {
icu::Locale icu_locale(const String& name) {
  const std::string utf8 = name.to_utf8();
  // A hyphen selects the language tag parser: "en-US" goes there, while "en_US" or "fr" goes to
  // the constructor below.
  if (utf8.find('-') != std::string::npos) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale l = icu::Locale::forLanguageTag(utf8, status);
    if (U_FAILURE(status) || l.isBogus()) error("Unknown locale '%1!s!'", name);
    return l;
  }
  icu::Locale l(utf8.c_str());
  if (l.isBogus()) error("Unknown locale '%1!s!'", name);
  return l;
}

String from_icu(const icu::UnicodeString& s) {
  // The length is passed because ICU's buffer need not end in a null.
  return String(std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length())));
}

struct Working {
  std::mutex mutex;
  Ref<Locale> locale;
};
Working& working_state() {
  static Working w;
  return w;
}
}  // namespace

Locale::Locale(const String& name) {
  icu::Locale l = icu_locale(name);
  // Storing ICU's spelling makes "en-US" and "en_US" equal, since equals and hash use name_.
  name_ = String(l.getName());
  language_ = String(l.getLanguage());
}

Ref<Locale> Locale::working() {
  Working& w = working_state();
  std::lock_guard lock(w.mutex);
  // A null passed to set_working brings ICU's default back here at the next call.
  if (!w.locale) w.locale = make<Locale>(String(icu::Locale::getDefault().getName()));
  return w.locale;
}

void Locale::set_working(Ref<Locale> locale) {
  Working& w = working_state();
  std::lock_guard lock(w.mutex);
  w.locale = std::move(locale);
}

bool Locale::equals(const Object& other) const {
  auto* o = dynamic_cast<const Locale*>(&other);
  return o && o->name_ == name_;
}

String Locale::class_name() const { return "Locale"; }

DateTimeFormatter::~DateTimeFormatter() = default;

DateTimeFormatter::DateTimeFormatter(Ref<Locale> locale) : locale_(std::move(locale)) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(icu_locale(locale_->name()), status);
  if (U_FAILURE(status)) error("No date names for the locale '%1!s!'", locale_->name());
  auto months = [&](icu::DateFormatSymbols::DtWidthType width) {
    std::int32_t n = 0;
    const icu::UnicodeString* names = symbols.getMonths(n, icu::DateFormatSymbols::FORMAT, width);
    std::vector<String> out;
    // At most 12 names are kept, even if ICU supplies more.
    for (std::int32_t i = 0; i < n && i < 12; ++i) out.push_back(from_icu(names[i]));
    return out;
  };
  // ICU's weekday arrays have 8 slots: [0] unused, [1] Sunday ... [7] Saturday.
  auto weekdays = [&](icu::DateFormatSymbols::DtWidthType width) {
    std::int32_t n = 0;
    const icu::UnicodeString* names = symbols.getWeekdays(n, icu::DateFormatSymbols::FORMAT, width);
    std::vector<String> out;
    // Day 2 (Monday) lands at index 0; day 8 wraps to slot 1, putting Sunday at index 6. Fewer
    // than 8 slots give an empty list.
    for (int day = 2; day <= 8 && n >= 8; ++day) out.push_back(from_icu(names[day == 8 ? 1 : day]));
    return out;
  };
  month_names_ = months(icu::DateFormatSymbols::WIDE);
  short_month_names_ = months(icu::DateFormatSymbols::ABBREVIATED);
  weekday_names_ = weekdays(icu::DateFormatSymbols::WIDE);
  short_weekday_names_ = weekdays(icu::DateFormatSymbols::ABBREVIATED);
}

}  // namespace orvo
