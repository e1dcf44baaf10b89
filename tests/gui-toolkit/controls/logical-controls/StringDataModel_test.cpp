#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "platform/util/StringBoundaryLocator.h"

using namespace orvo;

namespace {

// Records what a model or range tells its observers.
struct Recorder : Observer {
  std::vector<std::string> log;
  void handle_observer_message(Observable&, const Any& m) override {
    if (auto* s = m.as<StringSpliceMessage>()) log.push_back("splice " + std::to_string(s->index) + " " + std::to_string(s->length));
    else if (auto* r = m.as<StringRemoveMessage>()) log.push_back("remove " + std::to_string(r->index) + " " + std::to_string(r->length));
    else log.push_back(m.is_null() ? "changed" : "other");
  }
};

Ref<SimpleStringDataModel> model_of(const char16_t* text) { return make<SimpleStringDataModel>(String(text)); }

std::string boundary_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const StringDataModelRangeBoundaryException& e) {
    return e.message().to_utf8();
  }
  return "no exception";
}

}  // namespace

TEST(StringDataModel, TrackingRulesForSpliceAndRemove) {
  struct Case {
    const char* what;
    int anchor, point;
    bool splice;
    int index, length;
    int want_anchor, want_point;
    bool notifies;
  };
  const Case cases[] = {
      {"insert at a caret lands before it", 3, 3, true, 3, 2, 5, 5, false},
      {"insert before a caret shifts it", 3, 3, true, 2, 2, 5, 5, false},
      {"insert after a caret leaves it", 3, 3, true, 4, 2, 3, 3, false},
      {"insert at the point end grows the selection", 2, 5, true, 5, 2, 2, 7, true},
      {"insert at the start shifts the selection", 2, 5, true, 2, 2, 4, 7, false},
      {"insert at the anchor end of a backward selection grows it", 5, 2, true, 5, 2, 7, 2, true},
      {"insert inside grows", 2, 5, true, 3, 1, 2, 6, true},
      {"remove across the start", 2, 6, false, 1, 3, 1, 3, true},
      {"remove everything collapses at the index", 2, 6, false, 0, 10, 0, 0, true},
      {"remove wholly before shifts", 6, 8, false, 1, 3, 3, 5, false},
      {"remove ending at a position moves it to the index", 4, 4, false, 1, 3, 1, 1, false},
      {"remove at a position leaves it", 4, 6, false, 4, 1, 4, 5, true},
      {"remove after the range leaves it", 1, 3, false, 5, 2, 1, 3, false},
      {"empty insert is harmless", 2, 5, true, 5, 0, 2, 5, false},
  };
  for (const auto& c : cases) {
    auto m = model_of(u"0123456789");
    auto r = make<StringDataModelRange>(m, c.anchor, c.point);
    Recorder rec;
    rec.observe(*r);
    if (c.splice) m->splice(String(std::u16string(c.length, u'x')), c.index);
    else m->remove(c.index, c.length);
    EXPECT_EQ(r->anchor(), c.want_anchor) << c.what;
    EXPECT_EQ(r->point(), c.want_point) << c.what;
    EXPECT_EQ(rec.log.size(), c.notifies ? 1u : 0u) << c.what;
  }
}

TEST(StringDataModel, MessagesAndQuietCases) {
  auto m = model_of(u"");
  Recorder rec;
  rec.observe(*m);
  m->clear();                       // empty: nothing
  m->set_contents(String(u"a"));    // only a splice
  m->remove(0, 0);                  // non-positive length: nothing
  m->remove(0, -2);
  m->splice(String(), 1);           // an empty insertion is still announced
  m->set_contents(String(u"xyz"));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"splice 0 1", "splice 1 0", "remove 0 1", "splice 0 3"}));
  EXPECT_EQ(m->to_String(), String(u"xyz"));

  // Index errors are the buffer's; nothing is announced and nothing changes.
  rec.log.clear();
  EXPECT_THROW(m->splice(String(u"q"), 4), IndexError);
  EXPECT_THROW(m->remove(2, 5), IndexError);
  EXPECT_THROW(m->remove(4, 1, false), IndexError);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(m->to_String(), String(u"xyz"));
}

TEST(StringDataModel, RemovalCutShortAnnouncesTheLengthRemoved) {
  auto m = model_of(u"abcdef");
  auto r = make<StringDataModelRange>(m, 4, 6);
  Recorder rec;
  rec.observe(*m);
  m->remove(4, 10, false);
  EXPECT_EQ(rec.log, std::vector<std::string>{"remove 4 2"});
  EXPECT_EQ(m->to_String(), String(u"abcd"));
  EXPECT_EQ(r->anchor(), 4);
  EXPECT_EQ(r->point(), 4);
  m->remove(4, 3, false);  // nothing left to remove: nothing announced
  EXPECT_EQ(rec.log.size(), 1u);
}

TEST(StringDataModel, ValidatingSettersAndBoundaryErrors) {
  auto m = model_of(u"abc");
  auto r = make<StringDataModelMovableRange>(m, 1, 1);
  Recorder rec;
  rec.observe(*r);
  EXPECT_EQ(boundary_message([&] { r->set_point(-1); }), "Invalid point index: -1");
  EXPECT_EQ(boundary_message([&] { r->set_point(4); }), "Invalid point index: 4");
  EXPECT_EQ(boundary_message([&] { r->set_anchor(9); }), "Invalid anchor index: 9");
  try {
    r->set_point(7);
  } catch (const StringDataModelRangeBoundaryException& e) {
    EXPECT_EQ(e.range().get(), r.get());
  }
  r->set_point(1);  // the current value: nothing, not even a notification
  EXPECT_TRUE(rec.log.empty());
  r->set_point(3);
  EXPECT_EQ(rec.log.size(), 1u);
  EXPECT_EQ(boundary_message([&] { r->move_point_forward_one_character(); }), "Point already at max-index");
  EXPECT_EQ(boundary_message([&] { r->move_point_to_next_word_start(); }), "Point already at max-index");
  EXPECT_EQ(boundary_message([&] { r->move_point_to_next_paragraph_start(); }), "Point already at max-index");
  r->set_point(0);
  EXPECT_EQ(boundary_message([&] { r->move_point_backward_one_character(); }), "Point already at 0");
  EXPECT_EQ(boundary_message([&] { r->move_point_to_previous_word_start(); }), "Point already at 0");
  EXPECT_EQ(boundary_message([&] { r->move_point_to_previous_paragraph_start(); }), "Point already at 0");
  EXPECT_EQ(r->point(), 0);
  // A construction outside the text raises; the plain range stores anything.
  EXPECT_THROW(make<StringDataModelWritableRange>(m, 0, 5), StringDataModelRangeBoundaryException);
  auto plain = make<StringDataModelRange>(m, -3, 99);
  EXPECT_EQ(plain->anchor(), -3);
  EXPECT_EQ(plain->point(), 99);
  // It still follows edits by the rules, which keep it inside the text from then on, even from the
  // largest position.
  auto far = make<StringDataModelRange>(m, INT_MAX, INT_MAX);
  m->splice(String(u"x"), 0);
  EXPECT_EQ(plain->anchor(), -3);
  EXPECT_EQ(plain->point(), 4);
  EXPECT_EQ(far->point(), 4);
  m->remove(0, 1);
  auto copy = StringDataModelWritableRange::from_Range(*r);
  EXPECT_EQ(copy->data_model().get(), m.get());
}

TEST(StringDataModel, WholeRangeOperations) {
  auto m = model_of(u"hello");
  auto r = make<StringDataModelMovableRange>(m, 1, 3);
  Recorder rec;
  rec.observe(*r);
  r->swap_anchor_and_point();
  EXPECT_EQ(r->anchor(), 3);
  EXPECT_EQ(r->point(), 1);
  rec.log.clear();
  r->collapse_to_point();
  EXPECT_EQ(r->anchor(), 1);
  EXPECT_EQ(rec.log.size(), 2u);  // the anchor move, then the unconditional notice
  rec.log.clear();
  r->set_point(5);
  rec.log.clear();
  r->widen_to_all();  // only the anchor moves: one notice from it, one more from widen
  EXPECT_EQ(r->start(), 0);
  EXPECT_EQ(r->end(), 5);
  EXPECT_EQ(rec.log.size(), 2u);
  EXPECT_EQ(r->to_String(), String(u"hello"));
  StringDataModelSelection sel(Ref<StringDataModelRange>(r.get()));
  EXPECT_EQ(sel.get_text(), String(u"hello"));
  EXPECT_FALSE(sel.empty());
}

TEST(StringDataModel, CharacterWordAndParagraphMovement) {
  // "a😀 é x\nyz" : the face is a surrogate pair at 1..3, é is e + combining acute at 4..6.
  auto m = model_of(u"a\U0001F600 e\u0301x\nyz\n");
  auto r = make<StringDataModelMovableRange>(m, 0, 0);
  std::vector<int> stops;
  while (r->point() < r->max_index()) {
    r->move_point_forward_one_character();
    stops.push_back(r->point());
  }
  EXPECT_EQ(stops, (std::vector<int>{1, 3, 4, 6, 7, 8, 9, 10, 11}));
  stops.clear();
  while (r->point() > 0) {
    r->move_point_backward_one_character();
    stops.push_back(r->point());
  }
  EXPECT_EQ(stops, (std::vector<int>{10, 9, 8, 7, 6, 4, 3, 1, 0}));

  auto w = model_of(u"one  two,three\u0301 x");
  auto wr = make<StringDataModelMovableRange>(w, 0, 0);
  stops.clear();
  while (wr->point() < wr->max_index()) {
    wr->move_point_to_next_word_start();
    stops.push_back(wr->point());
  }
  EXPECT_EQ(stops, (std::vector<int>{5, 9, 16, 17}));
  stops.clear();
  while (wr->point() > 0) {
    wr->move_point_to_previous_word_start();
    stops.push_back(wr->point());
  }
  EXPECT_EQ(stops, (std::vector<int>{16, 9, 5, 0}));
  // A letter outside the basic plane is one word character in two halves: no word starts between them.
  auto astral = model_of(u"x 𝐀𝐁 y");
  auto ar = make<StringDataModelMovableRange>(astral, 0, 0);
  stops.clear();
  while (ar->point() < ar->max_index()) {
    ar->move_point_to_next_word_start();
    stops.push_back(ar->point());
  }
  EXPECT_EQ(stops, (std::vector<int>{2, 7, 8}));
  wr->set_point(10);
  EXPECT_FALSE(wr->point_at_word_start());
  wr->set_point(17);
  EXPECT_TRUE(wr->point_at_word_start());

  auto p = model_of(u"ab\ncd\n");
  auto pr = make<StringDataModelMovableRange>(p, 4, 4);
  pr->move_point_to_previous_paragraph_start();
  EXPECT_EQ(pr->point(), 3);
  pr->move_point_to_previous_paragraph_start();
  EXPECT_EQ(pr->point(), 0);
  pr->set_point(3);
  pr->move_point_to_next_paragraph_start();
  EXPECT_EQ(pr->point(), 6);
  EXPECT_TRUE(pr->point_at_paragraph_start());
  pr->set_point(0);
  EXPECT_TRUE(pr->point_at_paragraph_start());
  pr->set_point(2);
  EXPECT_FALSE(pr->point_at_paragraph_start());
}

// One step from every position lands where a walk of the whole text lands, also for characters longer
// than the stretch the step looks at: a long combining sequence, a long run of flags (pairs of regional
// indicators, counted from the run's start), an emoji joined by ZWJ, CR LF, and text with no Latin at all.
TEST(StringDataModel, CharacterStepsMatchTheWholeText) {
  std::u16string flags;
  for (int i = 0; i < 45; ++i) flags += u"\U0001F1E6";  // an odd count: the last one stands alone
  const std::u16string texts[] = {
      u"ab" + std::u16string(150, u'\u0301') + u"cd",
      u"xy" + flags + u"z" + flags,
      u"a\U0001F469\u200D\U0001F4BB b\r\nc\u00A9\u200D\U0001F525",
      std::u16string(200, u'\u0436') + u"\u0301\u0436",
  };
  for (const auto& t : texts) {
    const String text(t);
    const int n = static_cast<int>(t.size());
    auto whole = StringBoundaryLocatorMaker::get(BoundaryKind::character);
    whole->set_text(text);
    auto m = model_of(t.c_str());
    auto r = make<StringDataModelMovableRange>(m, 0, 0);
    for (int p = 0; p <= n; ++p) {
      if (p < n) {
        r->set_point(p);
        r->move_point_forward_one_character();
        whole->set_position(p);
        whole->set_direction(SearchDirection::forward);
        EXPECT_EQ(r->point(), *whole->next()) << "forward from " << p;
      }
      if (p > 0) {
        r->set_point(p);
        r->move_point_backward_one_character();
        whole->set_position(p);
        whole->set_direction(SearchDirection::backward);
        EXPECT_EQ(r->point(), *whole->next()) << "backward from " << p;
      }
    }
  }
}

TEST(StringDataModel, WidenToParagraphAndWord) {
  struct Case { const char16_t* text; int anchor, point; int want_anchor, want_point; };
  const Case paragraphs[] = {
      {u"ab\ncd\n", 4, 4, 3, 6},     // a caret inside the second paragraph
      {u"ab\ncd\n", 1, 4, 0, 6},     // a selection across both
      {u"ab\ncd\n", 4, 1, 6, 0},     // backward, direction kept
      {u"ab\ncd", 5, 5, 3, 5},       // at the end, last paragraph without newline
      {u"ab\ncd\n", 3, 3, 3, 6},     // at a paragraph start
      {u"", 0, 0, 0, 0},             // empty model: nothing
      // a surrogate pair and a combining mark inside the paragraphs change nothing
      {u"\U0001F600\ne\u0301\n", 4, 4, 3, 6},
      {u"\U0001F600\ne\u0301\n", 1, 1, 0, 3},
      {u"\U0001F600\ne\u0301\n", 5, 2, 6, 0},
  };
  for (const auto& c : paragraphs) {
    auto r = make<StringDataModelMovableRange>(model_of(c.text), c.anchor, c.point);
    r->widen_to_paragraph();
    EXPECT_EQ(r->anchor(), c.want_anchor) << c.anchor << "," << c.point;
    EXPECT_EQ(r->point(), c.want_point) << c.anchor << "," << c.point;
  }
  const Case words[] = {
      {u"hello  world, x", 2, 2, 0, 5},      // a caret inside a word
      {u"hello  world, x", 7, 7, 7, 12},     // a caret at a word start keeps it and reaches the next boundary
      {u"hello  world, x", 9, 3, 12, 0},     // backward over two words
      {u"hello  world, x", 15, 15, 14, 15},  // at the end
      {u"caf\u00E9 e\u0301t\u00E9 \U0001F600x", 7, 7, 5, 9},  // combining mark inside the word
  };
  for (const auto& c : words) {
    auto r = make<StringDataModelMovableRange>(model_of(c.text), c.anchor, c.point);
    r->widen_to_word();
    EXPECT_EQ(r->anchor(), c.want_anchor) << c.anchor << "," << c.point;
    EXPECT_EQ(r->point(), c.want_point) << c.anchor << "," << c.point;
  }
}

TEST(StringDataModel, WritableRangeEdits) {
  auto m = model_of(u"abcd");
  auto r = make<StringDataModelWritableRange>(m, 2, 2);
  r->insert_string_at_point(String(u"XY"));
  EXPECT_EQ(m->to_String(), String(u"abXYcd"));
  EXPECT_EQ(r->point(), 4);
  EXPECT_TRUE(r->collapsed());
  r->set_anchor(1);
  r->delete_range();
  EXPECT_EQ(m->to_String(), String(u"acd"));
  EXPECT_EQ(r->anchor(), 1);
  EXPECT_EQ(r->point(), 1);
  Recorder rec;
  rec.observe(*m);
  r->delete_range();  // collapsed: nothing
  EXPECT_TRUE(rec.log.empty());
}

// Seeded random edits on a model with several ranges, checked after every step against a plain string and
// positions recomputed by the rules.
TEST(StringDataModel, ModelCheckAgainstPlainString) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::u16string shadow = u"seed text\nwith lines";
    auto m = model_of(shadow.c_str());
    struct Tracked { Ref<StringDataModelRange> range; int anchor, point; Recorder rec; };
    std::vector<std::unique_ptr<Tracked>> ranges;
    for (int k = 0; k < 6; ++k) {
      auto t = std::make_unique<Tracked>();
      t->anchor = pick(0, static_cast<int>(shadow.size()));
      t->point = pick(0, static_cast<int>(shadow.size()));
      t->range = k % 2 ? Ref<StringDataModelRange>(make<StringDataModelWritableRange>(m, t->anchor, t->point))
                       : make<StringDataModelRange>(m, t->anchor, t->point);
      t->rec.observe(*t->range);
      ranges.push_back(std::move(t));
    }
    auto apply_splice = [&](int i, int len) {
      int n = static_cast<int>(shadow.size());
      for (auto& t : ranges) {
        if (i <= t->point) t->point = std::min(t->point + len, n);
        if (i <= t->anchor) t->anchor = std::min(t->anchor + len, n);
      }
    };
    auto apply_remove = [&](int i, int len) {
      for (auto& t : ranges)
        for (int* p : {&t->point, &t->anchor})
          if (i < *p) *p = i + len < *p ? std::max(*p - len, 0) : i;
    };
    for (int step = 0; step < 300; ++step) {
      // How many notices each range owes: one for each edit that changes its size.
      std::vector<int> sizes, owed(ranges.size(), 0);
      for (auto& t : ranges) sizes.push_back(std::abs(t->point - t->anchor)), t->rec.log.clear();
      auto count_notices = [&] {
        for (std::size_t k = 0; k < ranges.size(); ++k) {
          int now = std::abs(ranges[k]->point - ranges[k]->anchor);
          if (now != sizes[k]) ++owed[k];
          sizes[k] = now;
        }
      };
      int n = static_cast<int>(shadow.size());
      int op = pick(0, 19);
      if (op < 10) {
        std::u16string text(pick(0, 4), u'a' + pick(0, 25));
        int i = pick(0, n);
        shadow.insert(i, text);
        m->splice(String(text), i);
        apply_splice(i, static_cast<int>(text.size()));
        count_notices();
      } else if (op < 18) {
        if (n == 0) continue;
        int i = pick(0, n - 1), len = pick(1, 6);
        bool strict = op < 14;
        if (strict && i + len > n) {
          EXPECT_THROW(m->remove(i, len), IndexError);
          continue;
        }
        int removed = std::min(len, n - i);
        shadow.erase(i, removed);
        m->remove(i, len, strict);
        apply_remove(i, removed);
        count_notices();
      } else if (op == 18) {
        m->clear();
        apply_remove(0, n);
        shadow.clear();
        count_notices();
      } else {  // set-contents: a removal, then an insertion, each with its own notices
        std::u16string text(pick(0, 30), u'z');
        m->set_contents(String(text));
        apply_remove(0, n);
        count_notices();
        shadow = text;
        apply_splice(0, static_cast<int>(text.size()));
        count_notices();
      }
      ASSERT_EQ(m->to_String().u16(), shadow) << "seed " << seed << " step " << step;
      ASSERT_EQ(m->size(), static_cast<int>(shadow.size()));
      for (std::size_t k = 0; k < ranges.size(); ++k) {
        auto& t = *ranges[k];
        ASSERT_EQ(t.range->anchor(), t.anchor) << "seed " << seed << " step " << step;
        ASSERT_EQ(t.range->point(), t.point) << "seed " << seed << " step " << step;
        ASSERT_LE(t.range->end(), m->size());
        ASSERT_EQ(static_cast<int>(t.rec.log.size()), owed[k]) << "seed " << seed << " step " << step;
      }
    }
  }
}

// Large insertions and removals at random places, past the buffer's growth steps.
TEST(StringDataModel, LargeEditsKeepTheText) {
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::u16string shadow;
  auto m = model_of(u"");
  for (int step = 0; step < 400; ++step) {
    int n = static_cast<int>(shadow.size());
    if (pick(0, 2) || n == 0) {
      std::u16string text(pick(1, 9000), u'a' + pick(0, 25));
      int i = pick(0, n);
      shadow.insert(i, text);
      m->splice(String(text), i);
    } else {
      int i = pick(0, n - 1), len = pick(1, std::min(n - i, 7000));
      shadow.erase(i, len);
      m->remove(i, len);
    }
    ASSERT_EQ(m->to_String().u16(), shadow) << step;
    int s = pick(0, static_cast<int>(shadow.size()));
    ASSERT_EQ(m->substr(s, 50).u16(), shadow.substr(s, 50)) << step;
  }
}
