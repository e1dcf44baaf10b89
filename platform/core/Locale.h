// Locale: a language with an optional region and variant, named as ICU names locales ("en_US", "fr",
// "ja_JP"; the tag form "en-US" is read too). DateTimeFormatter: the month and weekday names of a locale,
// taken from ICU's date format symbols (the names used inside dates, as users type them).
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

class Locale : public Object {
public:
  // Raises Error "Unknown locale '%1!s!'" for a name ICU cannot read. A well-formed name of a language
  // ICU has no data for is kept; its names fall back to ICU's root data.
  explicit Locale(const String& name);

  // get-working-locale: the process's working locale; at first use ICU's default (from the environment).
  static Ref<Locale> working();
  static void set_working(Ref<Locale> locale);

  // The canonical name ("en_US").
  const String& name() const { return name_; }
  // The ISO language code in lower case ("en", "ja", "zh", "fr").
  const String& language() const { return language_; }

  bool equals(const Object& other) const override;
  std::size_t hash() const override { return name_.hash(); }
  String class_name() const override;
  String object_describe() const override { return name_; }

private:
  String name_;
  String language_;
};

// Read-only arrays of names: months January first (12 each), weekdays Monday first (7 each), so that
// weekday number n (1 = Monday ... 7 = Sunday) has the name at index n - 1.
class DateTimeFormatter : public Object {
public:
  explicit DateTimeFormatter(Ref<Locale> locale);
  ~DateTimeFormatter() override;

  const Ref<Locale>& locale() const { return locale_; }
  const std::vector<String>& month_names() const { return month_names_; }
  const std::vector<String>& short_month_names() const { return short_month_names_; }
  const std::vector<String>& weekday_names() const { return weekday_names_; }
  const std::vector<String>& short_weekday_names() const { return short_weekday_names_; }

private:
  Ref<Locale> locale_;
  std::vector<String> month_names_, short_month_names_, weekday_names_, short_weekday_names_;
};

}  // namespace orvo
