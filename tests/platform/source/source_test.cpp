/*
 * Checks the parser that turns Orvo markup into a tree of SourceItems, where an expression has a
 * head, keywords and arguments, and plain text and comments are items too. One dense sample covers
 * the accepted syntax, and a list of broken inputs covers the refusals.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/source/OrvoSource.h"

using namespace orvo;

namespace {
std::string literal_marks(const SourceItem& item) {
  std::string s;
  for (bool b : item.literal) s.push_back(b ? 'L' : '.');
  return s;
}
}  // namespace

TEST(OrvoSource, ExpressionsKeywordsAndContent) {
  // The C++ literal removes one level of backslashes, so the parser sees x\=y. That backslash
  // keeps the equals sign from making a keyword and is itself dropped, which ends the keywords
  // after w=bold.
  auto items = parse_orvo_source(
      u"{paragraph {text font-family=\"a \\\"b\\\" {c}\", font-size=10.5pt, text-underline?=true, n=3, "
      u"w=bold, x\\=y, z}{br}| a comment\n}tail");
  ASSERT_EQ(items.size(), 2u);
  const auto& para = items[0];
  EXPECT_EQ(para.head, String("paragraph"));
  EXPECT_TRUE(para.keywords.empty());
  ASSERT_EQ(para.arguments.size(), 4u);  // text, br, comment, the newline after it
  const auto& text = para.arguments[0];
  EXPECT_EQ(text.head, String("text"));
  ASSERT_EQ(text.keywords.size(), 5u);
  EXPECT_EQ(text.keywords[0].value, Any(String(u"a \"b\" {c}")));
  EXPECT_EQ(text.keywords[1].value, Any(Distance::pt(10.5)));
  EXPECT_EQ(text.keywords[2].value, Any(true));
  EXPECT_EQ(text.keywords[3].value, Any(3.0));
  EXPECT_TRUE(text.keywords[4].value.isa<SourceToken>());
  ASSERT_EQ(text.arguments.size(), 1u);
  EXPECT_EQ(String(text.arguments[0].text), String(u"x=y, z"));  // content after the first non-keyword
  // The six characters are x=y, z and only the escaped equals sign at index 1 is marked literal.
  EXPECT_EQ(literal_marks(text.arguments[0]), ".L....");
  EXPECT_EQ(para.arguments[1].head, String("br"));
  EXPECT_EQ(para.arguments[2].kind, SourceItem::Kind::comment);
  EXPECT_EQ(String(items[1].text), String("tail"));
}

TEST(OrvoSource, SyntaxErrors) {
  for (const char16_t* bad : {u"{text a", u"a}", u"{}", u"{ x}", u"{text f=\"open}", u"abc\\", u"{{x}}"}) {
    try {
      parse_orvo_source(bad);
      ADD_FAILURE() << String(bad).to_utf8();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), String(u"Unparsable source '") + String(bad) + String("'"));
    }
  }
  std::u16string deep;
  for (int i = 0; i < 300; ++i) deep += u"{a ";
  // The braces balance, 300 opened and 300 closed, so only the depth can make the first call
  // throw; the same text parses with a limit of 400.
  deep += u"x" + std::u16string(300, u'}');
  EXPECT_THROW(parse_orvo_source(deep), Error);  // nesting is bounded
  EXPECT_NO_THROW(parse_orvo_source(deep, 400));
}
