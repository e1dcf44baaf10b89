#include <gtest/gtest.h>

#include <random>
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

// A StringBuf is walked in place, piece by piece of its chunks. Its pieces end inside surrogate pairs and
// between a base and its combining marks (an edit made and taken back there leaves a chunk's gap at that
// place), and every kind of locator finds over it exactly the boundaries it finds over the same String,
// forward, backward, at each position, and over a stretch.
TEST(BoundaryLocator, ABufferIsWalkedAcrossChunkBoundariesAsItsStringIs) {
  const std::u16string units[] = {u"\U0001F600", u"e\u0301", u"a\u0308\u0301", u"\r\n", u"x", u" ", u"\u0915\u094D\u0937",
                                  u"\U0001F44D\U0001F3FD", u".", u"\n", u"word", u"\u65E5\u672C"};
  std::mt19937 rng(11);
  std::u16string text;
  while (text.size() < 200000) text += units[rng() % std::size(units)];
  auto cuts_pair = [&](std::size_t i) { return text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF; };
  auto cuts_mark = [&](std::size_t i) { return text[i] == 0x0301 || text[i] == 0x0308 || text[i] == 0x094D; };
  StringBuf buf{std::u16string_view(text)};
  // A chunk keeps one gap, at its last edit: one such edit every 1,500 characters, pairs and marks in turn.
  bool pair_next = true;
  for (std::size_t i = 1, next = 1; i < text.size(); ++i)
    if (i >= next && (pair_next ? cuts_pair(i) : cuts_mark(i))) {
      buf.insert(static_cast<std::ptrdiff_t>(i), u'z');
      buf.remove(static_cast<std::ptrdiff_t>(i), 1);
      next = i + 1500;
      pair_next = !pair_next;
    }
  ASSERT_TRUE(buf == String(text));
  int pairs_cut = 0, marks_cut = 0;
  std::vector<std::ptrdiff_t> piece_ends;
  for (std::size_t pos = 0; pos < buf.size();) {
    auto p = buf.piece_at(pos);
    pos = p.start + p.length;
    if (pos >= buf.size()) break;
    piece_ends.push_back(static_cast<std::ptrdiff_t>(pos));
    pairs_cut += cuts_pair(pos);
    marks_cut += cuts_mark(pos);
  }
  EXPECT_GT(pairs_cut, 20);
  EXPECT_GT(marks_cut, 20);

  const String s(text);
  const auto n = static_cast<std::ptrdiff_t>(text.size());
  for (BoundaryKind kind : {BoundaryKind::character, BoundaryKind::word, BoundaryKind::line}) {
    auto over_string = StringBoundaryLocatorMaker::get(kind);
    auto over_buf = StringBoundaryLocatorMaker::get(kind);
    for (auto [start, limit] : {std::pair<std::ptrdiff_t, std::ptrdiff_t>{0, n}, {piece_ends[3] - 1, piece_ends[9] + 1}}) {
      over_string->set_text(s, start, limit);
      over_buf->set_text(buf, start, limit);
      for (SearchDirection dir : {SearchDirection::forward, SearchDirection::backward}) {
        const std::ptrdiff_t from = dir == SearchDirection::forward ? start : limit;
        over_string->set_position(from);
        over_buf->set_position(from);
        over_string->set_direction(dir);
        over_buf->set_direction(dir);
        std::vector<std::ptrdiff_t> a, b;
        while (auto x = over_string->next()) a.push_back(*x);
        while (auto x = over_buf->next()) b.push_back(*x);
        ASSERT_EQ(a, b) << "kind " << static_cast<int>(kind) << " from " << from;
        ASSERT_GT(a.size(), 10u);
      }
      // At every piece end and around it, and at every position of one stretch.
      std::vector<std::ptrdiff_t> probes;
      for (auto e : piece_ends)
        for (std::ptrdiff_t d = -2; d <= 2; ++d) probes.push_back(e + d);
      for (std::ptrdiff_t i = start; i < std::min(limit, start + 3000); ++i) probes.push_back(i);
      for (auto i : probes) {
        if (i < start || i > limit) continue;
        over_string->set_position(i);
        over_buf->set_position(i);
        ASSERT_EQ(over_string->is_boundary(), over_buf->is_boundary()) << "kind " << static_cast<int>(kind) << " at " << i;
      }
    }
  }
}
