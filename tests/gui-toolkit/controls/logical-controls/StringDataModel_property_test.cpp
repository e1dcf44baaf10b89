// The plain model and its ranges against a std::u16string and positions recomputed by the tracking rules:
// seeded random splices, removals (some cut short at the end) and set-contents, from an empty model up to
// 20 M characters, compared after every step, messages included (a removal names the text it took). Then
// character, word and paragraph moves over a large model whose chunks cut surrogate pairs and combining
// sequences, against the same moves over a small model holding the same text.
//
// The normal run keeps the large sizes to a few steps; ORVO_LONG_TESTS=1 runs many more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"

using namespace orvo;

namespace {

bool long_run() {
  const char* v = std::getenv("ORVO_LONG_TESTS");
  return v && *v && *v != '0';
}

std::u16string random_text(std::mt19937& rng, std::size_t n) {
  static const char16_t alphabet[] = u"ab \n\u0301\U0001F600";
  std::u16string s(n, u'a');
  for (auto& c : s) c = alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)];
  return s;
}

// What the model told, checked against what the step did.
struct Heard : Observer {
  std::vector<Any> messages;
  void handle_observer_message(Observable&, const Any& m) override { messages.push_back(m); }
};

// A position as the tracking rules move it.
long long after_splice(long long p, long long i, long long len, long long n) { return i <= p ? std::min(p + len, n) : p; }
long long after_remove(long long p, long long i, long long len) {
  if (!(i < p)) return p;
  return i + len < p ? std::max(p - len, 0LL) : i;
}

}  // namespace

TEST(StringDataModelProperty, TextRangesAndMessagesFollowRandomEditsUpTo20M) {
  struct Phase {
    const char* what;
    std::size_t cap;
    int steps, long_steps;
  };
  const Phase phases[] = {{"small", 200, 4000, 40000}, {"a megabyte", 1 << 20, 150, 2000}, {"20 M", 20 << 20, 10, 200}};
  for (const Phase& ph : phases) {
    std::mt19937 rng(2024);
    auto model = make<SimpleStringDataModel>();
    std::u16string expect;
    // Plain ranges store what they are given; movable and writable ones validate. All follow the rules.
    std::vector<Ref<StringDataModelRange>> ranges = {
        make<StringDataModelRange>(model, 0, 0), make<StringDataModelMovableRange>(model, 0, 0),
        make<StringDataModelWritableRange>(model, 0, 0), make<StringDataModelWritableRange>(model, 0, 0),
        make<StringDataModelMovableRange>(model, 0, 0)};
    std::vector<std::pair<long long, long long>> at(ranges.size(), {0, 0});  // anchor, point as the rules say
    Heard heard;
    heard.observe(*model);
    const int steps = long_run() ? ph.long_steps : ph.steps;
    std::size_t largest = 0;
    for (int step = 0; step < steps; ++step) {
      const std::size_t n = expect.size();
      largest = std::max(largest, n);
      const int op = static_cast<int>(rng() % 100);
      heard.messages.clear();
      auto len_for = [&](std::size_t most) -> std::size_t {
        if (most == 0) return 0;
        return rng() % 3 ? std::min<std::size_t>(most, rng() % 6) : std::min<std::size_t>(most, rng() % (ph.cap / 2 + 1));
      };
      if (op < 50 && n < ph.cap) {
        const int i = static_cast<int>(rng() % (n + 1));
        const std::u16string t = random_text(rng, len_for(ph.cap - n));
        model->splice(String(t), i);
        expect.insert(static_cast<std::size_t>(i), t);
        ASSERT_EQ(heard.messages.size(), 1u);
        auto* m = heard.messages[0].as<StringSpliceMessage>();
        ASSERT_TRUE(m && m->index == i && m->length == static_cast<int>(t.size()));
        for (auto& [a, p] : at) {
          p = after_splice(p, i, static_cast<long long>(t.size()), static_cast<long long>(expect.size()));
          a = after_splice(a, i, static_cast<long long>(t.size()), static_cast<long long>(expect.size()));
        }
      } else if (op < 90) {
        const int i = static_cast<int>(rng() % (n + 1));
        // Sometimes asks for more than there is, with error-if-missing? off: cut short at the end.
        const bool past_end = rng() % 5 == 0;
        const std::size_t len = past_end ? n - static_cast<std::size_t>(i) : len_for(n - static_cast<std::size_t>(i));
        const int asked = static_cast<int>(len + (past_end ? 3 : 0));
        model->remove(i, asked, !past_end);
        const std::u16string removed = expect.substr(static_cast<std::size_t>(i), len);
        expect.erase(static_cast<std::size_t>(i), len);
        if (len == 0) {
          ASSERT_TRUE(heard.messages.empty());
        } else {
          ASSERT_EQ(heard.messages.size(), 1u);
          auto* m = heard.messages[0].as<StringRemoveMessage>();
          ASSERT_TRUE(m && m->index == i && m->length == static_cast<int>(len));
          ASSERT_TRUE(m->removed && *m->removed == String(removed));
          for (auto& [a, p] : at) {
            p = after_remove(p, i, static_cast<long long>(len));
            a = after_remove(a, i, static_cast<long long>(len));
          }
        }
      } else if (op < 95) {
        const std::u16string t = random_text(rng, len_for(ph.cap));
        model->set_contents(String(t));
        // A removal of everything (when there was text), then the splice.
        for (auto& [a, p] : at) {
          if (n > 0) {
            p = after_remove(p, 0, static_cast<long long>(n));
            a = after_remove(a, 0, static_cast<long long>(n));
          }
          p = after_splice(p, 0, static_cast<long long>(t.size()), static_cast<long long>(t.size()));
          a = after_splice(a, 0, static_cast<long long>(t.size()), static_cast<long long>(t.size()));
        }
        expect = t;
      } else {
        // Ranges moved by hand, so that they lie everywhere, not only where the edits pushed them.
        const std::size_t k = rng() % ranges.size();
        const int a = static_cast<int>(rng() % (expect.size() + 1)), p = static_cast<int>(rng() % (expect.size() + 1));
        ranges[k]->set_anchor(a);
        ranges[k]->set_point(p);
        at[k] = {a, p};
      }
      ASSERT_EQ(model->size(), static_cast<int>(expect.size())) << ph.what << " step " << step;
      ASSERT_TRUE(model->text_equals(String(expect))) << ph.what << " step " << step;
      for (std::size_t k = 0; k < ranges.size(); ++k) {
        ASSERT_EQ(ranges[k]->anchor(), at[k].first) << ph.what << " step " << step << " range " << k;
        ASSERT_EQ(ranges[k]->point(), at[k].second) << ph.what << " step " << step << " range " << k;
      }
    }
    EXPECT_GE(largest, ph.cap / 2) << ph.what << ": the phase did not reach its size";
    // Reads agree too: to-String, substr and get.
    ASSERT_EQ(model->to_String(), String(expect));
    for (int k = 0; k < 100 && !expect.empty(); ++k) {
      const int i = static_cast<int>(rng() % expect.size());
      ASSERT_EQ(model->get(i), expect[static_cast<std::size_t>(i)]);
      ASSERT_EQ(model->substr(i, 40), String(expect.substr(static_cast<std::size_t>(i), 40)));
    }
    heard.stop_observing(*model);
  }
}

// Moves by character, word and paragraph over a model of many chunks whose pieces cut surrogate pairs and
// combining sequences land where the same moves land over a one-chunk model of the same text.
TEST(StringDataModelProperty, MovesOverManyChunksMatchMovesOverOne) {
  const std::u16string units[] = {u"\U0001F600", u"e\u0301", u"a\u0308\u0301", u"x", u" ", u"\n", u"word", u"\u65E5"};
  std::mt19937 rng(3);
  std::u16string text;
  while (text.size() < 100000) text += units[rng() % std::size(units)];
  auto big = make<SimpleStringDataModel>(String(text));
  // Edits taken back at places inside pairs and before marks leave the chunks' gaps there.
  for (std::size_t i = 1, next = 1; i < text.size(); ++i)
    if (i >= next && ((text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) || text[i] == 0x0301 || text[i] == 0x0308)) {
      big->splice(String(u"z"), static_cast<int>(i));
      big->remove(static_cast<int>(i), 1);
      next = i + 900;
    }
  ASSERT_TRUE(big->text_equals(String(text)));
  int compared = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int p = static_cast<int>(rng() % (text.size() + 1));
    // The one-chunk model holds the stretch around p; its positions are shifted by `base`.
    const int base = std::max(0, p - 1000), end = std::min<int>(static_cast<int>(text.size()), p + 1000);
    auto small = make<SimpleStringDataModel>(String(text.substr(static_cast<std::size_t>(base), static_cast<std::size_t>(end - base))));
    auto r = make<StringDataModelMovableRange>(big, p, p);
    auto s = make<StringDataModelMovableRange>(small, p - base, p - base);
    const int which = trial % 3;
    auto move = [&](StringDataModelMovableRange& x) {
      if (which == 0) {
        if (x.point() < x.max_index()) x.move_point_forward_one_character();
        if (x.point() > 0) x.move_point_backward_one_character();
        if (x.point() > 0) x.move_point_backward_one_character();
      } else if (which == 1) {
        x.widen_to_word();
      } else {
        x.widen_to_paragraph();
      }
    };
    move(*r);
    move(*s);
    // Away from the stretch's own ends, both agree.
    if (p - base > 200 && end - p > 200 && r->start() - base > 0 && r->end() < end && ++compared) {
      ASSERT_EQ(std::make_pair(r->anchor() - base, r->point() - base), std::make_pair(s->anchor(), s->point()))
          << "trial " << trial << " at " << p;
    }
  }
  EXPECT_GT(compared, 200);
}

// The splice message is used again from one splice to the next: an observer that splices while one is
// announced, or keeps a message, never sees a message change under it.
TEST(StringDataModelProperty, ASpliceMessageNeverChangesUnderItsReaders) {
  auto model = make<SimpleStringDataModel>(String("abc"));
  struct Nested : Observer {
    SimpleStringDataModel* model = nullptr;
    void handle_observer_message(Observable&, const Any& m) override {
      auto* s = message_as<StringSpliceMessage>(m);
      if (s && s->index == 0 && s->length == 1) model->splice(String("zz"), 3);  // once, from the outer splice
    }
  } nested;
  nested.model = model.get();
  Heard later;  // registered after: hears the nested splice, then the outer one
  nested.observe(*model);
  later.observe(*model);
  model->splice(String("x"), 0);
  ASSERT_EQ(later.messages.size(), 2u);
  auto* inner = later.messages[0].as<StringSpliceMessage>();
  auto* outer = later.messages[1].as<StringSpliceMessage>();
  EXPECT_EQ(std::make_pair(inner->index, inner->length), std::make_pair(3, 2));
  EXPECT_EQ(std::make_pair(outer->index, outer->length), std::make_pair(0, 1));
  model->splice(String("y"), 1);  // the kept messages stay as they were
  EXPECT_EQ(std::make_pair(outer->index, outer->length), std::make_pair(0, 1));
  EXPECT_EQ(model->to_String(), String("xyabzzc"));
  nested.stop_observing(*model);
  later.stop_observing(*model);
}
