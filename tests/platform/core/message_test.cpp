/*
 * Checks how message templates are filled in and translated, first by calling format_message
 * directly, then through error and localize_and_format with a localizer installed, and last
 * through exceptions that the core raises itself. An installed localizer stays until it is
 * replaced, so the test that installs one does it through a scope object, and the last test relies
 * on none being left behind.
 */
#include <gtest/gtest.h>

#include "platform/core/Core.h"

using namespace orvo;

namespace {
struct LocalizerScope {
  // install_localizer hands back the localizer it replaces. The destructor puts that one back even
  // when FAIL or an exception leaves the test early.
  explicit LocalizerScope(Localizer fn) : previous(install_localizer(std::move(fn))) {}
  ~LocalizerScope() { install_localizer(previous); }
  Localizer previous;
};
}  // namespace

TEST(Message, FormatsEveryPlaceholderForm) {
  struct Case { const char* format; std::vector<Any> args; const char* out; };
  const Case cases[] = {
      {"Invalid halign value: '%s'", {"up"}, "Invalid halign value: 'up'"},
      {"%d items", {3}, "3 items"},
      {"%d items", {3.0}, "3 items"},
      {"%2!s! before %1!s!", {"a", "b"}, "b before a"},
      {"%1!d!%%", {50}, "50%"},
      {"100% sure", {}, "100% sure"},
      {"trailing %", {}, "trailing %"},
      {"%s and %s", {true, Any()}, "true and null"},
  };
  for (auto& c : cases) EXPECT_EQ(format_message(c.format, c.args).to_utf8(), c.out) << c.format;
  // Two placeholders with one argument must raise, not leave the second one unfilled.
  EXPECT_THROW(format_message("%s %s", {1}), Error);
}

TEST(Message, LocalisesBeforeFormatting) {
  LocalizerScope scope([](const String& m) {
    // The lookup key is the raw template with its placeholders, so the translation can reorder
    // them: %2 is written first and still takes "int".
    if (m == String("Attempting to set %1!s! to a value of type: %2!s!"))
      return String("Type %2!s! refused by %1!s!");
    return m;
  });
  try {
    error("Attempting to set %1!s! to a value of type: %2!s!", "CheckButton", "int");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "Type int refused by CheckButton");
  }
  // The argument text itself is never looked up.
  EXPECT_EQ(localize_and_format("%s", {"Attempting to set %1!s! to a value of type: %2!s!"}).to_utf8(),
            "Attempting to set %1!s! to a value of type: %2!s!");
}

TEST(Message, IdentityWithoutLocaliserAndTheCoreErrors) {
  EXPECT_EQ(localize("Submit"), String("Submit"));
  try {
    throw_assert_failed("args.size == 1");
  } catch (const AssertionFailure& e) {
    EXPECT_EQ(e.condition(), String("args.size == 1"));
  }
  try {
    (void)String("ab").get(5);
    FAIL();
  } catch (const IndexError& e) {
    EXPECT_EQ(e.index(), 5);
    EXPECT_EQ(e.size(), 2);
    EXPECT_EQ(e.message().to_utf8(), "Index 5 is out of bounds for a size of 2");
  }
}
