#include <gtest/gtest.h>

#include <vector>

#include "platform/util/StringBoundaryLocator.h"

using namespace orvo;

namespace {
std::vector<std::ptrdiff_t> forward_boundaries(BoundaryKind kind, const String& text, std::ptrdiff_t start = 0,
                                               std::ptrdiff_t limit = -1) {
  auto loc = StringBoundaryLocatorMaker::get(kind);
  loc->set_text(text, start, limit);
  std::vector<std::ptrdiff_t> out{loc->position()};
  while (auto b = loc->next()) out.push_back(*b);
  return out;
}
std::vector<std::ptrdiff_t> backward_boundaries(BoundaryKind kind, const String& text) {
  auto loc = StringBoundaryLocatorMaker::get(kind);
  loc->set_text(text);
  loc->set_position(static_cast<std::ptrdiff_t>(text.size()));
  loc->set_direction(SearchDirection::backward);
  std::vector<std::ptrdiff_t> out{loc->position()};
  while (auto b = loc->next()) out.push_back(*b);
  return out;
}
}  // namespace

TEST(BoundaryLocator, CharactersKeepSurrogatePairsAndCombiningMarksTogether) {
  // a, U+1F600 (a surrogate pair), e + combining acute, b
  String text(u"a\U0001F600e\u0301b");
  using V = std::vector<std::ptrdiff_t>;
  EXPECT_EQ(forward_boundaries(BoundaryKind::character, text), (V{0, 1, 3, 5, 6}));
  EXPECT_EQ(backward_boundaries(BoundaryKind::character, text), (V{6, 5, 3, 1, 0}));
  auto loc = StringBoundaryLocatorMaker::get(BoundaryKind::character);
  loc->set_text(text);
  loc->set_position(2);
  EXPECT_FALSE(loc->is_boundary());
  loc->set_position(4);
  EXPECT_FALSE(loc->is_boundary());
  loc->set_position(6);
  EXPECT_TRUE(loc->is_boundary());
  EXPECT_EQ(loc->next(), std::nullopt);
}

TEST(BoundaryLocator, WordsAndLines) {
  using V = std::vector<std::ptrdiff_t>;
  EXPECT_EQ(forward_boundaries(BoundaryKind::word, "hello  world, x"), (V{0, 5, 7, 12, 13, 14, 15}));
  EXPECT_EQ(forward_boundaries(BoundaryKind::line, "ab cd\n\nef"), (V{0, 3, 6, 7, 9}));
  // A walk bounded to a stretch answers indexes into the whole text and stops at the limit.
  EXPECT_EQ(forward_boundaries(BoundaryKind::word, "xx hello world", 3, 11), (V{3, 8, 9, 11}));
  EXPECT_EQ(forward_boundaries(BoundaryKind::word, ""), (V{0}));
}

TEST(BoundaryLocator, MakerPoolsPerKind) {
  std::size_t before = StringBoundaryLocatorMaker::pooled(BoundaryKind::word);
  {
    auto a = StringBoundaryLocatorMaker::get(BoundaryKind::word);
    auto b = StringBoundaryLocatorMaker::get(BoundaryKind::word);
    EXPECT_EQ(a->kind(), BoundaryKind::word);
  }
  EXPECT_EQ(StringBoundaryLocatorMaker::pooled(BoundaryKind::word), std::max<std::size_t>(before, 2));
  auto c = StringBoundaryLocatorMaker::get(BoundaryKind::word);
  EXPECT_EQ(c->direction(), SearchDirection::forward);
}

TEST(WordStartBetweenPair, Table) {
  struct Case { char16_t before, after; bool start; };
  const Case cases[] = {
      {u' ', u'a', true},      {u'a', u'b', false},     {u'a', u' ', false},     {u'.', u'7', true},
      {u'x', u'7', false},     {u' ', u'\u0301', false}, {u'e', u'\u0301', false},
      {u' ', 0xD83D, true},    {0xD83D, 0xDE00, false},  // a surrogate pair never splits
      {u'\u65E5', u'\u672C', true},  {u'\u3042', u'\u3044', true},  // each ideograph or kana is a word
      {u'a', u'\u65E5', false}, {u',', u'\u00E9', true},  {u'\u00E9', u'\u00E9', false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(word_start_between_pair(c.before, c.after), c.start) << int(c.before) << " " << int(c.after);
}
