// The rich model's runs under seeded random edits, against two references kept beside it:
// - the style of every character, moved by the plain rules (typed text takes the style of the character
//   before it, or at a paragraph start of the character after; pasted text brings its own; an attribute
//   change restyles its stretch; a text emptied by a removal is left with a default style);
// - the runs as an array of styles with absolute starts, edited by the array rules (rich_runs and the
//   rich insertion below), so that run boundaries, unmerged equal neighbours and copies match exactly.
// Texts go from empty to a few million characters with tens of thousands of runs. The run tree itself is
// also checked against a flat sequence through its splits and merges.
//
// The normal run keeps the large sizes to a few steps; ORVO_LONG_TESTS=1 runs many more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/StyleRunTree.h"
#include "gui-toolkit/controls/logical-controls/load.h"

using namespace orvo;

namespace {

bool long_run() {
  const char* v = std::getenv("ORVO_LONG_TESTS");
  return v && *v && *v != '0';
}

// ---- The run tree against a flat sequence ---------------------------------------------------------------

struct FlatRuns {
  std::vector<std::pair<TextStyle*, int>> runs;
  // The last run beginning at or before key, or the first.
  std::size_t find(long long key) const {
    long long start = 0;
    std::size_t found = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (start > key) break;
      found = i;
      start += runs[i].second;
    }
    return found;
  }
};

std::string tree_mismatch(const StyleRunTree& t, const FlatRuns& flat) {
  if (!t.check()) return "tree check";
  if (t.count() != flat.runs.size()) return "count";
  std::string bad;
  long long start = 0;
  t.for_each_from(0, [&](const StyleRunTree::Run& r) {
    const auto& [style, length] = flat.runs[r.position];
    if (r.style != style || r.length != length || r.start != start) bad = "run " + std::to_string(r.position);
    start += length;
    return bad.empty();
  });
  if (bad.empty() && start != t.total()) bad = "total";
  return bad;
}

TEST(StyleRunTree, MatchesAFlatSequenceThroughSplitsAndMerges) {
  std::mt19937 rng(11);
  auto pick = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
  std::vector<Ref<TextStyle>> palette;
  for (int k = 0; k < 8; ++k) palette.push_back(TextStyle::default_style(k));
  StyleRunTree t;
  FlatRuns flat;
  // Lengths include 0, so lookups must pass over empty runs to the last one beginning at the key.
  auto random_op = [&](int insert_weight) {
    const std::size_t n = flat.runs.size();
    const long long op = pick(0, 9);
    if (n == 0 || op < insert_weight) {
      const std::size_t at = static_cast<std::size_t>(pick(0, static_cast<long long>(n)));
      TextStyle* s = palette[pick(0, 7)].get();
      const int len = static_cast<int>(pick(0, 5));
      t.insert(at, Ref<TextStyle>(s), len);
      flat.runs.insert(flat.runs.begin() + static_cast<std::ptrdiff_t>(at), {s, len});
    } else if (op < 7) {
      const std::size_t at = static_cast<std::size_t>(pick(0, static_cast<long long>(n) - 1));
      t.erase(at);
      flat.runs.erase(flat.runs.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op == 7) {
      const std::size_t at = static_cast<std::size_t>(pick(0, static_cast<long long>(n) - 1));
      const int delta = static_cast<int>(pick(-flat.runs[at].second, 4));
      t.add_length(at, delta);
      flat.runs[at].second += delta;
    } else if (op == 8) {
      const long long key = pick(-1, t.total() + 1);
      const std::size_t at = flat.find(key);
      EXPECT_EQ(t.grow_at(key, 3).position, at);
      flat.runs[at].second += 3;
    } else {
      const std::size_t at = static_cast<std::size_t>(pick(0, static_cast<long long>(n) - 1));
      TextStyle* s = palette[pick(0, 7)].get();
      t.set_style(at, Ref<TextStyle>(s));
      flat.runs[at].first = s;
    }
  };
  auto lookups_agree = [&]() {
    for (int k = 0; k < 20 && !flat.runs.empty(); ++k) {
      const long long key = pick(-1, t.total() + 1);
      const StyleRunTree::Run r = t.find(key);
      if (r.position != flat.find(key)) return false;
      if (t.at(r.position).start != r.start || t.at(r.position).style != r.style) return false;
    }
    return true;
  };
  // Growing from nothing through leaf and inner splits, churning, then erasing to nothing through merges.
  const int grow = long_run() ? 40000 : 12000;
  for (int step = 1; step <= grow; ++step) {
    random_op(7);
    if (step % 1000 == 0) {
      ASSERT_EQ(tree_mismatch(t, flat), "") << "growing, step " << step;
      ASSERT_TRUE(lookups_agree()) << "growing, step " << step;
    }
  }
  EXPECT_GE(t.height(), 3);
  for (int step = 1; step <= grow; ++step) {
    random_op(5);
    if (step % 1000 == 0) {
      ASSERT_EQ(tree_mismatch(t, flat), "") << "churning, step " << step;
    }
  }
  while (!flat.runs.empty()) {
    random_op(0);
    if (flat.runs.size() % 997 == 0) {
      ASSERT_EQ(tree_mismatch(t, flat), "") << "shrinking at " << flat.runs.size();
      ASSERT_TRUE(lookups_agree());
    }
  }
  ASSERT_EQ(tree_mismatch(t, flat), "");
  EXPECT_EQ(t.height(), 0);

  // A sequence built whole, then edited at both ends and in the middle.
  std::vector<std::pair<Ref<TextStyle>, int>> built;
  for (int k = 0; k < 200000; ++k) {
    TextStyle* s = palette[pick(0, 7)].get();
    const int len = static_cast<int>(pick(0, 9));
    built.emplace_back(Ref<TextStyle>(s), len);
    flat.runs.emplace_back(s, len);
  }
  t.assign(std::move(built));
  ASSERT_EQ(tree_mismatch(t, flat), "");
  EXPECT_GE(t.height(), 4);
  ASSERT_TRUE(lookups_agree());
  for (int step = 1; step <= 600; ++step) {
    random_op(4);
    if (step % 200 == 0) {
      ASSERT_EQ(tree_mismatch(t, flat), "") << "built, step " << step;
    }
  }
  for (int k = 0; k < 30000; ++k) {
    t.erase(0);
    t.erase(t.count() - 1);
  }
  flat.runs.erase(flat.runs.begin(), flat.runs.begin() + 30000);
  flat.runs.erase(flat.runs.end() - 30000, flat.runs.end());
  ASSERT_EQ(tree_mismatch(t, flat), "");
  ASSERT_TRUE(lookups_agree());
}

// ---- The rich model against both references -------------------------------------------------------------

// Three attributes, each unset or one of two values: a style's code is 0..26.
constexpr int attributes[] = {TextStyle::font_weight, TextStyle::text_underline, TextStyle::font_family};

Any attribute_value(int which, int v) {
  if (v == 0) return Any(RichTextAttributeUnsetValue::get());
  switch (which) {
    case 0: return Any(v == 2 ? "bold" : "normal");
    case 1: return Any(v == 2);
    default: return Any(v == 2 ? "serif" : "mono");
  }
}

int digit_of(const TextStyle& s, int which) {
  const int a = attributes[which];
  if (!s.is_set(a)) return 0;
  switch (which) {
    case 0: return s.effective_font_weight() == FontWeight::bold ? 2 : 1;
    case 1: return s.effective_text_underline() ? 2 : 1;
    default: return s.effective_font_family() == String("serif") ? 2 : 1;
  }
}

std::uint8_t code_of(const TextStyle& s) {
  return static_cast<std::uint8_t>(digit_of(s, 0) + 3 * digit_of(s, 1) + 9 * digit_of(s, 2));
}

std::uint8_t with_digit(std::uint8_t code, int which, int v) {
  const int p = which == 0 ? 1 : which == 1 ? 3 : 9;
  return static_cast<std::uint8_t>(code - (code / p % 3) * p + v * p);
}

struct Reference {
  std::u16string text;
  std::vector<std::uint8_t> codes;  // each character's style
  std::uint8_t empty_code = 0;      // the style an empty text types with
  TextStyles runs{TextStyle::default_style(0)};

  int size() const { return static_cast<int>(text.size()); }

  void splice(const std::u16string& t, int index) {
    const int n = static_cast<int>(t.size());
    if (n == 0) return;
    const bool paragraph_start = index == 0 || text[index - 1] == u'\n';
    const std::uint8_t code = text.empty()        ? empty_code
                              : !paragraph_start  ? codes[index - 1]
                              : index < size()    ? codes[index]
                                                  : codes[index - 1];
    for (auto& s : runs)
      if (s->index >= (paragraph_start ? index + 1 : index)) s->index += n;
    text.insert(index, t);
    codes.insert(codes.begin() + index, t.size(), code);
  }

  void remove(int index, int length) {
    if (length <= 0) return;
    runs = rich_runs::remove_range_from_styles(index, length, size(), std::move(runs));
    text.erase(index, length);
    codes.erase(codes.begin() + index, codes.begin() + index + length);
    if (text.empty()) empty_code = 0;
  }

  void set_attribute(int which, int v, int start, int limit) {
    if (limit <= start || start >= size()) return;
    runs = rich_runs::set_attribute_on_styles(attributes[which], attribute_value(which, v), start, limit, size(),
                                              std::move(runs));
    for (int k = start; k < limit; ++k) codes[k] = with_digit(codes[k], which, v);
  }

  static std::vector<std::uint8_t> codes_of(const RichTextString& r) {
    std::vector<std::uint8_t> out;
    out.reserve(r.size());
    const TextStyles& st = r.styles();
    for (std::size_t k = 0; k < st.size(); ++k) {
      const int limit = std::min(rich_runs::get_style_limit(k, st, r.size()), r.size());
      out.resize(std::max<std::size_t>(out.size(), limit), code_of(*st[k]));
    }
    return out;
  }

  // The rich insertion on an array: the run before the insertion, the inserted runs, the run before again
  // when the insertion lay inside it, a following equal run merged.
  void splice_rich(int index, const RichTextString& r) {
    const int n = r.size();
    if (n == 0) return;
    const bool was_empty = text.empty();
    const int old_size = size();
    auto found = rich_runs::get_style_for_index(runs, index, old_size, true);
    Ref<TextStyle> s(found.style);
    const int limit = found.limit;
    std::size_t at = found.position + 1;
    const TextStyles& rs = r.styles();
    const TextStyle* last_inserted = nullptr;
    if (!rs.front()->equal(*s)) {
      if (index == 0) {
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(found.position));
        at = found.position;
      }
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at++), TextStyle::from_TextStyle(index, *rs.front()));
      last_inserted = rs.front().get();
    }
    for (std::size_t k = 1; k < rs.size(); ++k) {
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at++),
                  TextStyle::from_TextStyle(index + rs[k]->index, *rs[k]));
      last_inserted = rs[k].get();
    }
    if (index < limit && !was_empty && !rs.back()->equal(*s)) {
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at++), TextStyle::from_TextStyle(index + n, *s));
      last_inserted = s.get();
    }
    if (index == limit && at < runs.size() && (last_inserted ? *last_inserted : *s).equal(*runs[at]))
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t k = at; k < runs.size(); ++k) runs[k]->index += n;
    rich_runs::maybe_add_default_style(runs);
    text.insert(index, r.to_String().u16());
    auto pasted = codes_of(r);
    codes.insert(codes.begin() + index, pasted.begin(), pasted.end());
  }

  void set_rich_contents(const RichTextString& r) {
    remove(0, size());
    runs = rich_runs::copy(r.styles());
    rich_runs::maybe_add_default_style(runs);
    text = r.to_String().u16();
    codes = codes_of(r);
    if (text.empty()) empty_code = code_of(*runs.back());
  }

  std::pair<Any, bool> get_attribute(int a, int start, int limit, bool distinguish) const {
    const bool trailing = start == limit && (start == 0 || text[start - 1] != u'\n');
    auto found = rich_runs::get_style_for_index(runs, start, size(), trailing);
    Any value = found.style->get_attribute(a, !distinguish);
    for (std::size_t k = found.position + 1; k < runs.size() && runs[k]->index < limit; ++k)
      if (!runs[k]->get_attribute(a, !distinguish).equals(value)) return {value, false};
    return {value, true};
  }
};

// "" when the model's runs match both references; otherwise what differs first.
std::string model_mismatch(const RichTextStringDataModel& m, const Reference& ref, bool whole_text) {
  if (m.size() != ref.size()) return "size " + std::to_string(m.size()) + " vs " + std::to_string(ref.size());
  if (whole_text && m.to_String().u16() != ref.text) return "text";
  const StyleRunTree& runs = m.runs();
  if (!runs.check()) return "tree check";
  if (runs.total() != m.size()) return "runs cover " + std::to_string(runs.total());
  if (runs.count() != ref.runs.size())
    return "run count " + std::to_string(runs.count()) + " vs " + std::to_string(ref.runs.size());
  if (ref.text.empty() && code_of(*runs.find(0).style) != ref.empty_code) return "style of the empty text";
  std::string bad;
  runs.for_each_from(0, [&](const StyleRunTree::Run& r) {
    const TextStyle& o = *ref.runs[r.position];
    if (r.start != o.index || !r.style->equal(o)) {
      bad = "run " + std::to_string(r.position) + " at " + std::to_string(r.start) + " vs " + std::to_string(o.index);
      return false;
    }
    const std::uint8_t code = code_of(*r.style);
    for (int k = r.start; k < r.limit(); ++k)
      if (ref.codes[k] != code) {
        bad = "style of character " + std::to_string(k);
        return false;
      }
    return true;
  });
  return bad;
}

struct Generator {
  std::mt19937 rng;
  explicit Generator(unsigned seed) : rng(seed) {}
  long long pick(long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); }
  int pick_int(long long lo, long long hi) { return static_cast<int>(pick(lo, hi)); }

  Ref<TextStyle> style(int index = 0) {
    auto s = TextStyle::default_style(index);
    for (int which = 0; which < 3; ++which)
      if (int v = pick_int(0, 2)) s->set_attribute(attributes[which], attribute_value(which, v));
    return s;
  }
  std::u16string text(int n) {
    std::u16string t(n, u'a');
    for (auto& c : t) c = pick(0, 12) == 0 ? u'\n' : static_cast<char16_t>(u'a' + pick(0, 25));
    return t;
  }
  // n characters with a run every 1 to 2 * run_length of them, well-formed.
  Ref<RichTextString> rich(int n, int run_length) {
    TextStyles styles{style(0)};
    for (int at = pick_int(1, 2 * run_length); at < n; at += pick_int(1, 2 * run_length)) styles.push_back(style(at));
    return make<RichTextString>(String(text(n)), styles);
  }
};

// One random edit on the model and the reference; wide edits reach across many runs.
void random_step(RichTextStringDataModel& m, Reference& ref, Generator& g, int& caret, bool replace_whole) {
  const int n = ref.size();
  const long long op = g.pick(0, replace_whole ? 15 : 14);
  if (op < 4) {  // typing at the caret, sometimes elsewhere
    if (g.pick(0, 3) == 0 || caret > n) caret = g.pick_int(0, n);
    auto t = g.text(g.pick_int(1, 3));
    m.splice(String(t), caret);
    ref.splice(t, caret);
    caret += static_cast<int>(t.size());
  } else if (op == 4) {
    const int at = g.pick_int(0, n);
    auto t = g.text(g.pick_int(1, 200));
    m.splice(String(t), at);
    ref.splice(t, at);
  } else if (op < 7) {  // a short removal, sometimes reaching past the end
    const int at = g.pick_int(0, n), len = g.pick_int(0, 8), removed = std::min(len, n - at);
    m.remove(at, len, false);
    ref.remove(at, removed);
  } else if (op == 7) {
    const int at = g.pick_int(0, n), len = g.pick_int(0, std::max(1, n / 40));
    const int removed = std::min(len, n - at);
    m.remove(at, removed);
    ref.remove(at, removed);
  } else if (op < 11) {  // an attribute on a short or a wide stretch
    const int which = g.pick_int(0, 2), v = g.pick_int(0, 2);
    const int start = g.pick_int(0, n), limit = start + g.pick_int(0, op == 10 ? std::max(1, n / 3) : 40);
    const int clipped = std::min(limit, n);
    m.set_attribute(TextStyle::key_name(attributes[which]), attribute_value(which, v), start, clipped);
    ref.set_attribute(which, v, start, clipped);
  } else if (op < 13) {  // pasting a made-up rich text
    const int at = g.pick_int(0, n);
    auto r = g.rich(g.pick_int(1, 30), 6);
    m.splice_rich_string(at, *r);
    ref.splice_rich(at, *r);
  } else if (op == 13) {  // copying a stretch of the model and pasting it elsewhere
    if (n == 0) return;
    const int from = g.pick_int(0, n - 1), len = g.pick_int(1, std::min(n - from, 3000));
    auto r = m.to_RichTextString()->rich_substr(from, len);
    const int at = g.pick_int(0, n);
    m.splice_rich_string(at, *r);
    ref.splice_rich(at, *r);
  } else if (op == 14) {  // asking, as a caret or a selection would
    const int which = g.pick_int(0, 2), start = g.pick_int(0, n);
    const int limit = g.pick(0, 1) ? start : g.pick_int(start, n);
    const bool distinguish = g.pick(0, 1);
    auto got = m.get_attribute(TextStyle::key_name(attributes[which]), start, limit, distinguish);
    auto want = ref.get_attribute(attributes[which], start, limit, distinguish);
    EXPECT_TRUE(got.first.equals(want.first) && got.second == want.second) << "get-attribute " << start << " " << limit;
  } else {  // the whole text replaced
    const long long how = g.pick(0, 2);
    if (how == 0) {
      auto t = g.text(g.pick_int(0, 40));
      m.set_contents(String(t));
      ref.remove(0, n);
      ref.splice(t, 0);
    } else if (how == 1) {
      auto r = g.pick(0, 3) ? g.rich(g.pick_int(1, 60), 5) : make<RichTextString>(String(), TextStyles{g.style(0)});
      m.set_rich_text_contents(*r);
      ref.set_rich_contents(*r);
    } else {
      m.clear();
      ref.remove(0, n);
    }
  }
}

TEST(RichTextStringDataModelProperty, RunsFollowRandomStyledEditsUpToMillionsOfCharacters) {
  logical_controls::initialize_package();
  struct Phase {
    int size, run_length, steps;
  };
  const bool long_tests = long_run();
  const Phase phases[] = {
      {0, 4, long_tests ? 20000 : 4000},           // from empty, replaced now and then
      {20000, 8, long_tests ? 3000 : 600},         // thousands of runs
      {3000000, 40, long_tests ? 600 : 40},        // a few million characters, ~75 000 runs
  };
  for (unsigned seed = 1; seed <= (long_tests ? 6u : 2u); ++seed) {
    Generator g(seed);
    for (const Phase& phase : phases) {
      auto m = make<RichTextStringDataModel>();
      Reference ref;
      if (phase.size > 0) {
        auto r = g.rich(phase.size, phase.run_length);
        m->set_rich_text_contents(*r);
        ref.set_rich_contents(*r);
      }
      ASSERT_EQ(model_mismatch(*m, ref, true), "") << "seed " << seed << " loading " << phase.size;
      int caret = ref.size() / 2;
      for (int step = 0; step < phase.steps; ++step) {
        random_step(*m, ref, g, caret, phase.size == 0);
        ASSERT_EQ(model_mismatch(*m, ref, ref.size() <= 50000), "")
            << "seed " << seed << " phase " << phase.size << " step " << step;
      }
      ASSERT_EQ(model_mismatch(*m, ref, true), "") << "seed " << seed << " phase " << phase.size;
      // The array of styles and the value the model hands out say the same.
      const TextStyles& st = m->styles();
      ASSERT_EQ(st.size(), ref.runs.size());
      for (std::size_t k = 0; k < st.size(); ++k) ASSERT_EQ(st[k]->index, ref.runs[k]->index) << k;
      auto value = m->to_RichTextString();
      EXPECT_TRUE(m->equal_to_value(*value));
      EXPECT_TRUE(rich_runs::equal_runs(value->styles(), ref.runs, true));
    }
  }
}

// Rich texts whose runs are out of order or reach past their text are read with each start held between
// the one before it and the size.
TEST(RichTextStringDataModelProperty, RunStartsHandedInAreHeldInOrder) {
  logical_controls::initialize_package();
  auto r = make<RichTextString>(String(u"abcdef"), TextStyles{TextStyle::default_style(0)});
  auto styled = [](int index) {
    auto s = TextStyle::default_style(index);
    s->set_attribute(TextStyle::font_weight, Any("bold"));
    return s;
  };
  r->mutable_styles() = {TextStyle::default_style(0), styled(4), styled(2), styled(9)};
  auto m = make<RichTextStringDataModel>(*r);
  const TextStyles& st = m->styles();
  ASSERT_EQ(st.size(), 4u);
  EXPECT_EQ(st[1]->index, 4);
  EXPECT_EQ(st[2]->index, 4);
  EXPECT_EQ(st[3]->index, 6);
  EXPECT_TRUE(m->runs().check());
  EXPECT_EQ(m->runs().total(), 6);
  m->splice_rich_string(1, *r);  // inserted with the same holding, inside the text it brings
  EXPECT_TRUE(m->runs().check());
  EXPECT_EQ(m->runs().total(), 12);
  EXPECT_EQ(m->to_String(), String(u"aabcdefbcdef"));
}

}  // namespace
