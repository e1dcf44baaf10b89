/*
 * Exercises the immutable-style String and the editable StringBuf on encoding, searching, bounds
 * and edits. The random test applies the same edits to a std::u16string and expects equal results,
 * while the others use small texts whose outcome can be worked out by hand. Bounds follow two
 * policies: some calls clip a length that runs past the end, others raise IndexError and leave the
 * text as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <random>

#include "platform/core/Core.h"

using namespace orvo;

TEST(String, Utf8RoundTripsAndMalformedInputBecomesReplacement) {
  const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, an emoji
  String s(text);
  EXPECT_EQ(s.size(), 5u);  // the emoji is a surrogate pair
  EXPECT_EQ(s.to_utf8(), text);
  // Neither byte can belong to a valid sequence, so each one gives its own replacement character.
  EXPECT_EQ(String("\xC0\xAF").u16(), std::u16string(u"\uFFFD\uFFFD"));  // overlong
  // These three bytes would decode to the surrogate D800, which UTF-8 does not allow, so each byte
  // is replaced separately and the size is 3.
  EXPECT_EQ(String("\xED\xA0\x80").size(), 3u);                          // encoded surrogate
  EXPECT_EQ(String(std::u16string(1, 0xD800)).to_utf8(), "\xEF\xBF\xBD"); // lone surrogate
}

TEST(String, FindAndSubstr) {
  String s("abcabc");
  EXPECT_EQ(s.find(u'c'), 2);
  EXPECT_EQ(s.find(u'C', true), 2);
  EXPECT_EQ(s.find(u'a', false, SearchDirection::backward), 3);
  // A backward search from -1 starts before the first character, so it finds nothing even though
  // index 0 holds an 'a'.
  EXPECT_EQ(s.find(u'a', false, SearchDirection::backward, -1), -1);
  EXPECT_EQ(s.find(u'a', false, SearchDirection::forward, 99), -1);
  EXPECT_EQ(s.find_string("ca"), 2);
  EXPECT_EQ(s.substr(4), String("bc"));
  EXPECT_EQ(s.substr(1, 2), String("bc"));
  EXPECT_THROW(s.substr(7), IndexError);
  EXPECT_EQ(s.substr(2, PTRDIFF_MAX), String("cabc"));  // a length past the end runs to the end
  EXPECT_THROW(s.get(6), IndexError);
  EXPECT_TRUE(String("On").equal("ON", true));
}

TEST(StringBuf, MatchesAPlainStringUnderRandomEdits) {
  // The fixed seed makes a failing step come up again at the same place.
  std::mt19937 rng(42);
  StringBuf buf;
  std::u16string model;
  for (int step = 0; step < 5000; ++step) {
    // The position may equal the size, which makes an insert an append and leaves a removal
    // nothing to take.
    std::size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
    switch (rng() % 4) {
      case 0:
      case 1: {
        std::u16string t(rng() % 5 + 1, static_cast<char16_t>(u'a' + rng() % 26));
        buf.insert(static_cast<std::ptrdiff_t>(pos), t);
        model.insert(pos, t);
        break;
      }
      case 2: {
        std::size_t n = rng() % 4;
        std::size_t removed = buf.remove(static_cast<std::ptrdiff_t>(pos), n, false);
        // With false as the last argument the removal is clipped: at position 8 of 10, asking for
        // 3 removes 2.
        EXPECT_EQ(removed, std::min(n, model.size() - pos));
        model.erase(pos, n);
        break;
      }
      case 3:
        if (!model.empty()) {
          std::size_t i = rng() % model.size();
          buf.set(static_cast<std::ptrdiff_t>(i), u'#');
          model[i] = u'#';
        }
        break;
    }
    ASSERT_EQ(buf.size(), model.size());
    // Sizes are compared at each step, but the full text only now and then because that copies the
    // whole buffer.
    if (step % 97 == 0) {
      ASSERT_EQ(buf.to_u16string(), model);
      std::size_t s = model.empty() ? 0 : rng() % model.size();
      ASSERT_EQ(buf.substr(static_cast<std::ptrdiff_t>(s), 7).u16(), model.substr(s, 7));
    }
  }
  EXPECT_EQ(buf.to_u16string(), model);
}

TEST(StringBuf, AppendsAStretchOfAnotherBufferAcrossItsGap) {
  StringBuf source(String("abcdef"));
  source.insert(3, u"XY");  // the gap now sits after "abcXY"
  struct Case { std::size_t start, length; const char* appended; };
  // In "abcXYdef" the gap is at 5, so {4, 3} takes "Y" from before it and "de" from after it. {5,
  // 99} is clipped to the three characters left, and {8, 2} starts exactly at the end, which is
  // allowed and adds nothing.
  for (const Case& c : std::initializer_list<Case>{{0, 8, "abcXYdef"}, {1, 3, "bcX"}, {4, 3, "Yde"},
                                                   {5, 99, "def"}, {8, 2, ""}, {2, 0, ""}}) {
    StringBuf to(String("> "));
    to.insert(0, u"<");  // a gap away from the end too
    to.append(source, c.start, c.length);
    EXPECT_EQ(to.to_String(), String(std::string("<> ") + c.appended)) << c.start << " " << c.length;
  }
  StringBuf to;
  // The start is checked against the source, whose size is 8, so 9 raises where 8 did not.
  EXPECT_THROW(to.append(source, 9, 1), IndexError);
  // The buffer is both read and grown here; the appended "cXY" must be the text as it stood before
  // the call.
  source.append(source, 2, 3);
  EXPECT_EQ(source.to_String(), String("abcXYdefcXY"));
}

TEST(StringBuf, BoundsAndSelfInsert) {
  StringBuf b(String("hello"));
  EXPECT_THROW(b.insert(6, u"x"), IndexError);
  EXPECT_THROW(b.remove(3, 5, true), IndexError);
  EXPECT_EQ(b.to_String(), String("hello"));  // nothing changed by the refused removal
  EXPECT_EQ(b.remove(3, 5, false), 2u);
  // The buffer holds "hel" by now, so growing it to 5 adds two NUL characters.
  b.set_size(5);
  EXPECT_EQ(b.size(), 5u);
  EXPECT_EQ(b.get(4), u'\0');
  // A length too large to add to the index is still a removal past the end: it never wraps.
  StringBuf big(String("hello"));
  EXPECT_THROW(big.remove(1, SIZE_MAX, true), IndexError);
  EXPECT_EQ(big.to_String(), String("hello"));
  EXPECT_EQ(big.remove(1, SIZE_MAX, false), 4u);
  EXPECT_EQ(big.to_String(), String("h"));
  EXPECT_EQ(StringBuf(String("hello")).substr(1, PTRDIFF_MAX), String("ello"));
  EXPECT_EQ(String("hello").substr(3, PTRDIFF_MAX), String("lo"));
  StringBuf c(String("ab"));
  // The inserted view holds the buffer's own text: "ab" placed at 1 gives "a", "ab", "b".
  c.insert(1, std::u16string_view(&c.to_u16string()[0], 2));
  EXPECT_EQ(c.to_String(), String("aabb"));
}
