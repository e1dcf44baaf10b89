// The rope behind StringBuf, against a std::u16string taking the same edits: seeded random inserts, removals,
// whole replacements and single-character writes, from an empty text up to 20 M characters, with the tree's
// cached sizes, links and fill rules checked after every step.
//
// The normal run keeps the large sizes to a few steps; ORVO_LONG_TESTS=1 runs many more at every size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/core/String.h"

using namespace orvo;

namespace {

bool long_run() {
  const char* v = std::getenv("ORVO_LONG_TESTS");
  return v && *v && *v != '0';
}

std::u16string random_text(std::mt19937& rng, std::size_t n) {
  static const char16_t alphabet[] = u"abc xyz\n\u00e9\u0301\U0001F600";  // a surrogate pair and a mark among them
  std::u16string s(n, u'a');
  for (auto& c : s) c = alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)];
  return s;
}

// One random edit on both; the sizes of inserts and removals are drawn around `scale`.
void random_step(std::mt19937& rng, StringBuf& buf, std::u16string& expect, std::size_t scale, std::size_t cap) {
  const std::size_t n = expect.size();
  const int op = static_cast<int>(rng() % 100);
  auto length = [&](std::size_t most) -> std::size_t {
    if (most == 0) return 0;
    // Mostly short edits, some as long as a few chunks, a few of the scale's size.
    switch (rng() % 4) {
      case 0: case 1: return std::min<std::size_t>(most, rng() % 8);
      case 2: return std::min<std::size_t>(most, rng() % 5000);
      default: return std::min<std::size_t>(most, rng() % (scale + 1));
    }
  };
  if (op < 45 && n < cap) {
    const std::size_t at = rng() % (n + 1);
    const std::u16string t = random_text(rng, length(cap - n));
    buf.insert(static_cast<std::ptrdiff_t>(at), t);
    expect.insert(at, t);
  } else if (op < 85) {
    const std::size_t at = rng() % (n + 1);
    const std::size_t k = length(n - at);
    EXPECT_EQ(buf.remove(static_cast<std::ptrdiff_t>(at), k), k);
    expect.erase(at, k);
  } else if (op < 92 && n > 0) {
    const std::size_t at = rng() % n;
    buf.set(static_cast<std::ptrdiff_t>(at), u'#');
    expect[at] = u'#';
  } else if (op < 96) {
    // Inserting a stretch of the buffer into itself.
    const std::size_t at = rng() % (n + 1), k = std::min<std::size_t>(length(n - at), cap - n);
    const std::size_t to = rng() % (n + 1);
    const String part = buf.substr(static_cast<std::ptrdiff_t>(at), static_cast<std::ptrdiff_t>(k));
    buf.insert(static_cast<std::ptrdiff_t>(to), part.view());
    expect.insert(to, part.view());
  } else {
    const std::u16string t = random_text(rng, length(cap));
    buf = StringBuf(std::u16string_view(t));
    expect = t;
  }
}

void check_same(const StringBuf& buf, const std::u16string& expect, const char* what, int step) {
  ASSERT_TRUE(buf.rope().check()) << what << " step " << step;
  ASSERT_EQ(buf.size(), expect.size()) << what << " step " << step;
  ASSERT_TRUE(buf == String(expect)) << what << " step " << step;
}

}  // namespace

TEST(Rope, FollowsAPlainStringThroughRandomEditsAtEverySize) {
  struct Phase {
    const char* what;
    std::size_t scale, cap;
    int steps, long_steps;
    std::size_t preload;  // loaded before the first step (the phase starts empty otherwise)
  };
  const Phase phases[] = {
      {"small", 40, 300, 3000, 30000, 0},
      {"a few chunks", 3000, 20000, 1500, 20000, 0},
      {"a megabyte", 200000, 1 << 20, 200, 3000, 0},
      {"20 M", 2 << 20, 20 << 20, 8, 200, 18 << 20},
  };
  for (const Phase& ph : phases) {
    std::mt19937 rng(1234);
    std::u16string expect = random_text(rng, ph.preload);
    StringBuf buf{std::u16string_view(expect)};
    std::size_t largest = expect.size();
    const int steps = long_run() ? ph.long_steps : ph.steps;
    for (int step = 0; step < steps; ++step) {
      random_step(rng, buf, expect, ph.scale, ph.cap);
      largest = std::max(largest, expect.size());
      check_same(buf, expect, ph.what, step);
      if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GE(largest, ph.cap / 2) << ph.what << ": the phase did not reach its size";
    // Reads: characters, pieces and searches agree with the plain string.
    std::mt19937 r2(99);
    for (int k = 0; k < 200 && !expect.empty(); ++k) {
      const std::size_t at = r2() % expect.size();
      ASSERT_EQ(buf[at], expect[at]);
      const auto f = buf.find(u'\n', SearchDirection::forward, static_cast<std::ptrdiff_t>(at));
      const auto fe = expect.find(u'\n', at);
      ASSERT_EQ(f, fe == std::u16string::npos ? -1 : static_cast<std::ptrdiff_t>(fe));
      const auto b = buf.find(u'\n', SearchDirection::backward, static_cast<std::ptrdiff_t>(at));
      const auto be = expect.rfind(u'\n', at);
      ASSERT_EQ(b, be == std::u16string::npos ? -1 : static_cast<std::ptrdiff_t>(be));
    }
  }
}

TEST(Rope, ChunksStayBoundedAndALoadedTextIsDense) {
  const std::size_t n = 10 << 20;
  StringBuf buf(std::u16string_view(std::u16string(n, u'x')));
  EXPECT_TRUE(buf.rope().check());
  // Loaded chunks are nearly full: at most 2.2 bytes a character, the tree included.
  EXPECT_LE(static_cast<double>(buf.rope().memory_bytes()) / n, 2.2);
  // A small text is one flat chunk of its own size.
  StringBuf small(std::u16string_view(std::u16string(100, u'y')));
  EXPECT_EQ(small.rope().chunk_count(), 1u);
  EXPECT_LE(small.rope().memory_bytes(), 400u);
  // A text built by appending stays dense too.
  StringBuf appended;
  for (int k = 0; k < 100000; ++k) appended.append(u"0123456789");
  EXPECT_TRUE(appended.rope().check());
  EXPECT_LE(static_cast<double>(appended.rope().memory_bytes()) / appended.size(), 2.3);
  // Removing most of the text leaves no crowd of near-empty chunks.
  buf.remove(1000, n - 2000);
  EXPECT_TRUE(buf.rope().check());
  EXPECT_LE(buf.rope().chunk_count(), 3u);
}

TEST(Rope, PiecesCoverTheTextInOrder) {
  std::mt19937 rng(5);
  std::u16string expect = random_text(rng, 50000);
  StringBuf buf{std::u16string_view(expect)};
  for (int k = 0; k < 50; ++k) {  // gaps at many places, so pieces end there too
    const std::size_t at = rng() % buf.size();
    buf.insert(static_cast<std::ptrdiff_t>(at), u'q');
    expect.insert(expect.begin() + static_cast<std::ptrdiff_t>(at), u'q');
  }
  std::u16string forward, backward;
  for (std::size_t pos = 0; pos < buf.size();) {
    auto p = buf.piece_at(pos, true);
    ASSERT_LE(p.start, pos);
    ASSERT_GT(p.start + p.length, pos);
    forward.append(p.data + (pos - p.start), p.length - (pos - p.start));
    pos = p.start + p.length;
  }
  for (std::size_t pos = buf.size(); pos > 0;) {
    auto p = buf.piece_at(pos, false);
    ASSERT_LT(p.start, pos);
    ASSERT_GE(p.start + p.length, pos);
    backward.insert(0, std::u16string_view(p.data, pos - p.start));
    pos = p.start;
  }
  EXPECT_EQ(forward, expect);
  EXPECT_EQ(backward, expect);
  EXPECT_EQ(buf.piece_at(buf.size(), true).length, 0u);
  EXPECT_EQ(buf.piece_at(0, false).length, 0u);
}
