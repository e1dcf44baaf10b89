/*
 * Checks that InitRestArgParser hands over a call's arguments one by one, keywords and positional
 * values mixed, in the order they were written. A logging subclass overrides both hooks to record
 * that order, while the plain base shows the error each hook raises by default.
 */
#include "platform/util/RestArgParser.h"

#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/testing/Harness.h"

using namespace orvo;

namespace {
// Writes each argument as it is handed over: "k=v" for a keyword, "v" for a positional value.
struct Logging : InitRestArgParser {
  std::vector<std::string> seen;
  void keyword_init_arg(const String& k, const Any& v) override {
    seen.push_back(k.to_utf8() + "=" + v.to_display_string().to_utf8());
  }
  void non_keyword_init_arg(const Any& v) override { seen.push_back(v.to_display_string().to_utf8()); }
};
}  // namespace

TEST(InitRestArgParser, ArgumentsArriveInTheOrderOfTheCall) {
  using V = std::vector<std::string>;
  struct Case { const char* name; Args args; V expected; };
  const Case cases[] = {
      {"interleaved", Args().add(1).kw("a", 2).add(3).add(4).kw("b", 5), V{"1", "a=2", "3", "4", "b=5"}},
      {"keywords first", Args().kw("a", 1).kw("b", 2).add(3), V{"a=1", "b=2", "3"}},
      {"keywords last", Args().add(1).add(2).kw("a", 3), V{"1", "2", "a=3"}},
      {"empty", Args(), V{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log only grows, so each case needs a new parser.
    Logging p;
    p.process_rest_args(c.args);
    EXPECT_EQ(p.seen, c.expected);
  }
}

TEST(InitRestArgParser, TheBaseRefusesWhatASubclassDoesNotHandle) {
  // The base can be used directly, and the same parser serves again after its first call has
  // thrown.
  InitRestArgParser p;
  EXPECT_EQ(test::raised_message<Error>([&] { p.process_rest_args(Args().kw("where", 3)); }),
            "Invalid keyword argument where=3");
  EXPECT_EQ(test::raised_message<Error>([&] { p.process_rest_args(Args().add("x")); }), "Invalid argument x");
}
