/*
 * Exercises styled text in three forms: the rich string value, the editable model with its
 * observers and writable ranges, and the source and HTML fragments written from it. Small helpers
 * turn a text and a list of run starts into a value, a value into a model, and the resulting runs
 * back into a short string, so most expectations compare strings. Fixed tables pin down single
 * rules; two seeded random tests then check the model against a per-character array and the source
 * writer against the reader. Observers are attached before the edits, as they see messages sent
 * from then on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/load.h"

namespace orvo {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of String. With it a failed comparison shows readable UTF-8 text.
inline void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.to_utf8() << '"'; }
}  // namespace orvo

using namespace orvo;

namespace {

const Any bold("bold");
const Any normal_weight("normal");

// "0:b 5:-" lists the runs: index, then the set attributes in short form (b bold, i italic, u underline,
// c colour, f family, s size) or "-" for none.
std::string runs_of(const TextStyles& styles) {
  // Weight, style and underline show a letter when they are set and differ from the plain value,
  // so a run explicitly set to "normal" prints "-" just like an unset one. Colour, family and size
  // show that a value is set, not which one.
  std::string out;
  for (auto& s : styles) {
    if (!out.empty()) out += " ";
    out += std::to_string(s->index) + ":";
    std::string attrs;
    if (s->is_set(TextStyle::font_weight) && s->effective_font_weight() == FontWeight::bold) attrs += "b";
    if (s->is_set(TextStyle::font_style) && s->effective_font_style() == FontStyle::italic) attrs += "i";
    if (s->is_set(TextStyle::text_underline) && s->effective_text_underline()) attrs += "u";
    if (s->is_set(TextStyle::color)) attrs += "c";
    if (s->is_set(TextStyle::font_family)) attrs += "f";
    if (s->is_set(TextStyle::font_size)) attrs += "s";
    out += attrs.empty() ? "-" : attrs;
  }
  return out;
}

// Writes down messages in the order they arrive, so a test can check both what was announced and
// what was not. Other message types fall through the chain and leave no entry.
struct Log : Observer {
  std::vector<std::string> entries;
  void handle_observer_message(Observable&, const Any& m) override {
    if (auto* s = m.as<StringSpliceMessage>()) entries.push_back("splice " + std::to_string(s->index) + " " + std::to_string(s->length));
    else if (auto* r = m.as<StringRemoveMessage>()) entries.push_back("remove " + std::to_string(r->index) + " " + std::to_string(r->length));
    else if (auto* a = m.as<SetAttributeMessage>())
      entries.push_back("set " + a->key.to_utf8() + " " + std::to_string(a->start) + " " + std::to_string(a->limit));
  }
};

// A style from letters: b bold, i italic, u underlined.
Ref<TextStyle> style_of(const char* attrs) {
  // An empty string gives a style with nothing set, and letters other than the three are ignored.
  // The place of the run is not given here; rich passes it on through the order and length of its
  // pieces.
  auto s = make<TextStyle>();
  for (const char* a = attrs; *a; ++a) {
    if (*a == 'b') s->set_attribute(TextStyle::font_weight, bold);
    if (*a == 'i') s->set_attribute(TextStyle::font_style, Any("italic"));
    if (*a == 'u') s->set_attribute(TextStyle::text_underline, Any(true));
  }
  return s;
}

// The text in runs, each given by where it begins and its style letters; before the first, the default.
Ref<RichTextString> rich(const char16_t* text, const std::vector<std::pair<int, const char*>>& runs = {}) {
  // Built from a pointer, so the text ends at its first NUL; a text that contains one has to be
  // made without this helper.
  const std::u16string t = text;
  // The piece before the first run has a null style. With runs at 0, 4 and 8 of "0123456789" the
  // pieces are "", "0123", "4567" and "89", and the empty one leaves no run behind. Without runs
  // this one piece is the whole text.
  std::vector<RichTextString::Run> pieces{{String(t.substr(0, runs.empty() ? t.size() : runs.front().first)), nullptr}};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    // A run lasts until the next one begins, the last until the end of the text. The starts must
    // ascend and stay within the text: the subtraction below is unsigned, and substr throws for a
    // start past the end.
    const std::size_t from = runs[k].first, to = k + 1 < runs.size() ? runs[k + 1].first : t.size();
    pieces.push_back({String(t.substr(from, to - from)), style_of(runs[k].second)});
  }
  return RichTextString::from_runs(pieces);
}

Ref<RichTextStringDataModel> model_of(const RichTextString& r) { return make<RichTextStringDataModel>(r); }

}  // namespace

// Keeps apart an attribute that is unset and one set to its default value. The second argument of
// get_attribute decides which is seen: true answers the default for an unset attribute, false
// answers the unset marker.
TEST(TextStyle, AttributesDefaultsAndErrors) {
  logical_controls::initialize_package();
  auto s = make<TextStyle>(kw("index", 3), kw("font-weight", "bold"), kw("color", "crimson"));
  EXPECT_EQ(s->index, 3);
  EXPECT_TRUE(s->is_set(TextStyle::font_weight));
  EXPECT_FALSE(s->is_set(TextStyle::font_family));
  EXPECT_EQ(s->get_attribute("font-family", true), Any(String("sans-serif")));
  EXPECT_TRUE(RichTextAttributeUnsetValue::is(s->get_attribute("font-family", false)));
  EXPECT_EQ(s->get_attribute("font-size", true), Any(Distance::pt(10)));
  EXPECT_TRUE(s->has_attribute_value("color", Any(FillPattern::from_rgb(0xDC, 0x14, 0x3C))));
  EXPECT_FALSE(s->has_attribute_value("text-underline?", Any(false)));  // unset is not "has"
  // Storing the unset marker takes the attribute away again, so set_attribute also serves to
  // clear.
  s->set_attribute("font-weight", Any(RichTextAttributeUnsetValue::get()));
  EXPECT_FALSE(s->is_set(TextStyle::font_weight));
  auto d = TextStyle::default_style();
  EXPECT_EQ(d->index, -1);
  // A default style has nothing set, while its clone has the defaults filled in. They differ when
  // the comparison distinguishes unset from default (true) and agree when just the effective
  // values count (false).
  EXPECT_FALSE(d->equal(*d->clone_with_defaults(), true));
  EXPECT_TRUE(d->equal(*d->clone_with_defaults(), false));
  // Setting, getting and querying must refuse an unknown or empty key with the same message.
  // ADD_FAILURE marks the case where the call returns without throwing; the loop goes on to the
  // next accessor either way.
  for (auto f : std::vector<std::function<void()>>{[&] { s->set_attribute("weight", bold); },
                                                    [&] { s->get_attribute("x", true); },
                                                    [&] { s->has_attribute_value("", bold); }}) {
    try {
      f();
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().starts_with(u"Unknown attribute '"));
    }
  }
  // A known key with a value that does not convert is a different error from an unknown key. The
  // number 1 is not accepted as a truth value.
  EXPECT_THROW(s->set_attribute("font-size", Any("big")), CastException);
  EXPECT_THROW(s->set_attribute("text-underline?", Any(1)), CastException);
  // After the index come seven values and then seven flags in the same order, telling which values
  // count as set. Here family, weight and underline are flagged, so the 9pt size is passed in but
  // still reads as unset below.
  auto fields = TextStyle::from_fields(2, "mono", Distance::pt(9), FontWeight::bold, FontStyle::italic, nullptr, true,
                                       false, true, false, true, false, false, true, false);
  EXPECT_EQ(fields->get_attribute("font-family", false), Any(String("mono")));
  EXPECT_TRUE(RichTextAttributeUnsetValue::is(fields->get_attribute("font-size", false)));
  EXPECT_EQ(fields->get_attribute("font-weight", false), bold);
  EXPECT_EQ(fields->get_attribute("text-underline?", false), Any(true));
  std::vector<std::string> keys;
  for (auto& k : TextStyle::known_attribute_keys()) keys.push_back(k.to_utf8());
  // The order matters as well as the names: the source writer lists a run's attributes in this
  // order.
  EXPECT_EQ(keys, (std::vector<std::string>{"font-family", "font-size", "font-weight", "font-style", "color",
                                            "text-underline?", "text-line-through?"}));
  // The weight was cleared above and the family was not set, so both parts of the font come from
  // the defaults.
  auto font = s->effective_font();
  EXPECT_EQ(font->family(), String("sans-serif"));
  EXPECT_EQ(font->weight(), FontWeight::normal);
}

// Each row builds a model, makes one edit and compares the run list. Runs are half-open stretches,
// so a run's end is the start of the next or the end of the text.
TEST(RichTextStringDataModel, RunBookkeepingTable) {
  struct Case {
    const char* what;
    const char16_t* text;
    std::vector<std::pair<int, const char*>> runs;
    std::function<void(RichTextStringDataModel&)> edit;
    const char* want;
  };
  // The returned function outlives this call and therefore captures the two positions by value.
  auto set_bold = [](int s, int l) { return [=](RichTextStringDataModel& m) { m.set_attribute("font-weight", bold, s, l); }; };
  // Setting an attribute splits runs at both ends of the stretch: bold over 2 to 9 on runs at 0, 4
  // and 8 adds starts at 2 and 9, and the italic run at 4 keeps its italic. Equal neighbours made
  // this way stay separate ("0:b 5:b"). Typed text takes the style before it, except at 0 or after
  // a newline, and later starts move along. Removal drops covered runs: taking 2 to 7 out of runs
  // at 0, 3 and 6 loses the middle one and moves the last to 2.
  const std::vector<Case> cases = {
      {"bold on the first half splits the run", u"0123456789", {{0, ""}}, set_bold(0, 5), "0:b 5:-"},
      {"setting in two steps leaves equal adjacent runs", u"0123456789", {{0, ""}},
       [](RichTextStringDataModel& m) { m.set_attribute("font-weight", bold, 0, 5); m.set_attribute("font-weight", bold, 5, 10); },
       "0:b 5:b"},
      {"bold in the middle makes three runs", u"0123456789", {{0, ""}}, set_bold(3, 6), "0:- 3:b 6:-"},
      {"a value the run has changes nothing", u"0123456789", {{0, "b"}}, set_bold(2, 4), "0:b"},
      {"across runs", u"0123456789", {{0, ""}, {4, "i"}, {8, ""}}, set_bold(2, 9), "0:- 2:b 4:bi 8:b 9:-"},
      {"across runs that have it", u"0123456789", {{0, "b"}, {4, "i"}}, set_bold(2, 6), "0:b 4:bi 6:i"},
      {"a limit past the end", u"0123456789", {{0, ""}, {4, "i"}}, set_bold(2, 20), "0:- 2:b 4:bi"},
      {"start at the end does nothing", u"0123", {{0, ""}}, set_bold(4, 6), "0:-"},
      {"typing inside a bold run is bold", u"0123456789", {{0, ""}, {2, "b"}, {6, ""}},
       [](RichTextStringDataModel& m) { m.splice(String(u"x"), 3); }, "0:- 2:b 7:-"},
      {"typing at a run end joins the run before", u"0123456789", {{0, ""}, {2, "b"}, {6, ""}},
       [](RichTextStringDataModel& m) { m.splice(String(u"x"), 6); }, "0:- 2:b 7:-"},
      {"typing at 0 takes the first run", u"0123456789", {{0, "b"}, {5, ""}},
       [](RichTextStringDataModel& m) { m.splice(String(u"xy"), 0); }, "0:b 7:-"},
      {"typing after a newline takes the run that begins there", u"ab\ncd", {{0, ""}, {3, "b"}},
       [](RichTextStringDataModel& m) { m.splice(String(u"x"), 3); }, "0:- 3:b"},
      {"removing exactly one run deletes it", u"0123456789", {{0, ""}, {3, "b"}, {6, ""}},
       [](RichTextStringDataModel& m) { m.remove(3, 3); }, "0:- 3:-"},
      {"removing inside a run shortens it", u"0123456789", {{0, ""}, {3, "b"}, {6, ""}},
       [](RichTextStringDataModel& m) { m.remove(4, 1); }, "0:- 3:b 5:-"},
      {"removing across runs keeps the style after", u"0123456789", {{0, ""}, {3, "b"}, {6, "i"}},
       [](RichTextStringDataModel& m) { m.remove(2, 5); }, "0:- 2:i"},
      {"removing the first run", u"0123456789", {{0, "b"}, {3, ""}},
       [](RichTextStringDataModel& m) { m.remove(0, 3); }, "0:-"},
      {"removing everything leaves a default style", u"0123456789", {{0, "b"}, {3, "i"}},
       [](RichTextStringDataModel& m) { m.clear(); }, "0:-"},
      {"pasting two runs into a plain run keeps the text after plain", u"0123456789", {{0, ""}},
       [](RichTextStringDataModel& m) { m.splice_rich_string(4, *rich(u"abcd", {{0, "b"}, {2, "i"}})); },
       "0:- 4:b 6:i 8:-"},
      {"pasting at a run end merges with an equal following run", u"0123456789", {{0, ""}, {5, "b"}},
       [](RichTextStringDataModel& m) { m.splice_rich_string(5, *rich(u"ab", {{0, "i"}, {1, "b"}})); },
       "0:- 5:i 6:b"},
      {"pasting at 0", u"0123", {{0, "u"}},
       [](RichTextStringDataModel& m) { m.splice_rich_string(0, *rich(u"ab", {{0, "b"}})); }, "0:b 2:u"},
      {"pasting into an empty model takes the pasted runs", u"", {{0, ""}},
       [](RichTextStringDataModel& m) { m.splice_rich_string(0, *rich(u"ab", {{0, "b"}, {1, "i"}})); }, "0:b 1:i"},
      {"pasting a plain text into a plain run adds nothing", u"0123", {{0, ""}},
       [](RichTextStringDataModel& m) { m.splice_rich_string(2, *rich(u"ab")); }, "0:-"},
      {"whole replacement", u"0123", {{0, "b"}},
       [](RichTextStringDataModel& m) { m.set_rich_text_contents(*rich(u"xyz", {{0, "i"}, {1, ""}})); }, "0:i 1:-"},
  };
  // A fresh model for each row keeps the rows independent, and the row's description in the
  // failure output tells which rule broke.
  for (const auto& c : cases) {
    auto m = model_of(*rich(c.text, c.runs));
    c.edit(*m);
    EXPECT_EQ(runs_of(m->styles()), c.want) << c.what;
  }
}

TEST(RichTextStringDataModel, MessagesAndAttributeQueries) {
  auto m = model_of(*rich(u"0123456789", {{0, ""}, {4, "b"}}));
  Log log;
  // Observing starts after the model is built, so the log holds the edits below and nothing from
  // the construction.
  log.observe(*m);
  m->set_attribute("font-weight", bold, 5, 7);   // already bold: same runs, still announced
  EXPECT_EQ(runs_of(m->styles()), "0:- 4:b");
  m->set_attribute("font-weight", bold, 7, 7);   // empty stretch: nothing
  m->set_attribute("font-weight", bold, 2, -3);  // a limit before the start: nothing, however negative
  m->set_attribute("font-weight", bold, 0, -1);
  auto plain = rich(u"0123456789");
  plain->set_attribute("font-weight", bold, 2, -3);  // the same for the value
  EXPECT_EQ(runs_of(plain->styles()), "0:-");
  m->remove(3, 0);                               // announced even with nothing removed
  // Nine characters remain before the last one, so of INT_MAX one is removed. The end must not be
  // computed as index plus length here, since 9 + INT_MAX does not fit an int.
  m->remove(9, INT_MAX, false);                  // cut short: the length removed is announced
  m->remove(8, 5, false);
  // The text is down to eight characters, and 2 + 9 passes that end. Without the false argument a
  // removal too long is refused instead of being cut short.
  EXPECT_THROW(m->remove(2, 9), IndexError);     // refused before runs or text change
  EXPECT_THROW(m->splice(String(u"x"), 11), IndexError);
  EXPECT_THROW(m->set_attribute("font-size", Any("huge"), 0, 2), CastException);
  // Four entries for all the calls above: the empty attribute stretches and the three refused
  // edits must leave no trace, while an unchanged value and an empty removal are announced.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"set font-weight 5 7", "remove 3 0", "remove 9 1", "remove 8 1"}));
  EXPECT_EQ(m->to_String(), String(u"01234567"));
  EXPECT_EQ(runs_of(m->styles()), "0:- 4:b");

  // A caret at 0 asks the first run; a selection across a different run answers the first value, not uniform.
  auto [v0, u0] = m->get_attribute("font-weight", 0, 0, false);
  EXPECT_EQ(v0, normal_weight);
  EXPECT_TRUE(u0);
  auto [v1, u1] = m->get_attribute("font-weight", 2, 6, false);
  EXPECT_EQ(v1, normal_weight);
  EXPECT_FALSE(u1);
  auto [v2, u2] = m->get_attribute("font-weight", 4, 4, true);  // a caret takes the style before it
  // Position 4 is where the bold run begins, but the caret looks at character 3, whose run sets no
  // weight. As unset values are distinguished in this call, the marker comes back and not
  // "normal".
  EXPECT_TRUE(RichTextAttributeUnsetValue::is(v2));
  EXPECT_TRUE(u2);
  auto [v3, u3] = m->get_attribute("font-weight", 5, 8, true);
  EXPECT_EQ(v3, bold);
  EXPECT_TRUE(u3);
  auto [v4, u4] = m->get_attribute("font-weight", 2, -3, false);  // an empty stretch: the run at its start
  EXPECT_EQ(v4, normal_weight);
  EXPECT_TRUE(u4);

  // The value handed out is a copy, cached until the next edit; undistinguished copies set everything.
  auto a = m->to_RichTextString(), b = m->to_RichTextString();
  // Compares the pointers, not the contents: two reads without an edit between them hand out the
  // same object.
  EXPECT_EQ(a.get(), b.get());
  auto all = m->to_RichTextString(false);
  // With false the defaults are filled in, so even the first run, which has no attribute of its
  // own, reports a family as set.
  EXPECT_TRUE(all->styles()[0]->is_set(TextStyle::font_family));
  EXPECT_TRUE(m->equal_to_value(*a));
  m->splice(String(u"z"), 0);
  // The variable a still holds the earlier value, so its address cannot be reused and different
  // pointers do prove a new object.
  EXPECT_NE(m->to_RichTextString().get(), a.get());
  EXPECT_FALSE(m->equal_to_value(*a));
  // Runs at different places are not equal, even with the same styles in the same order.
  EXPECT_FALSE(rich(u"abcd", {{0, ""}, {1, "b"}})->equal(*rich(u"abcd", {{0, ""}, {2, "b"}})));
  // As values: two equal rich strings are equal and hash alike, so they can key a table.
  Any x(rich(u"abcd", {{0, ""}, {1, "b"}})), y(rich(u"abcd", {{0, ""}, {1, "b"}}));
  // Both values hold separate objects, so this passes through comparison by content; the hash has
  // to follow the same rule or table lookups would miss.
  EXPECT_TRUE(x.equals(y));
  EXPECT_EQ(x.hash(), y.hash());
}

// A range remembers a model and a stretch of it, and edits made through the range show up in the
// model's text and runs.
TEST(RichTextStringDataModel, WritableRange) {
  auto m = model_of(*rich(u"0123456789"));
  auto r = make<RichTextStringDataModelWritableRange>(m, 2, 5);
  r->set_attributes({{"font-weight", bold}, {"text-underline?", Any(true)}});
  EXPECT_EQ(runs_of(m->styles()), "0:- 2:bu 5:-");
  EXPECT_EQ(r->get_attribute("font-weight").first, bold);
  // An empty key is not an error here, unlike an unknown one in TextStyle: the answer is an empty
  // value that is not uniform.
  EXPECT_EQ(r->get_attribute(String()), std::make_pair(Any(), false));
  // The range covered 2 to 5 and collapses to its end, as the text pasted next lands at 5.
  r->collapse_to_point();
  // Two and three are the start and length within the pasted value, which gives "cde": c is plain,
  // d and e are italic. Inserted at 5 they make runs at 5 and 6, and the old text goes on at 8.
  r->splice_rich_substring_at_point(*rich(u"abcdef", {{0, ""}, {3, "i"}}), 2, 3);
  EXPECT_EQ(m->to_String(), String(u"01234cde56789"));
  EXPECT_EQ(runs_of(m->styles()), "0:- 2:bu 5:- 6:i 8:-");
  r->splice_rich_substring_at_point(*rich(u"abc"), 1, 0);  // an empty stretch: nothing
  EXPECT_EQ(m->size(), 13);
  // A rich range needs a rich model, however it is made.
  auto plain = StringDataModel::create(String("x"));
  // The model is checked when the range is made, both for a typed reference and for one wrapped in
  // an Any, so a plain model cannot get as far as a styled edit.
  EXPECT_THROW(make<RichTextStringDataModelWritableRange>(plain, 0, 0), AssertionFailure);
  EXPECT_THROW(make<RichTextStringDataModelWritableRange>(Any(Ref<Object>(plain)), 0, 0), AssertionFailure);
  auto made = make<RichTextStringDataModelWritableRange>(Any(Ref<Object>(m)), 0, 1);
  made->set_attribute("font-style", Any("italic"));
  EXPECT_EQ(runs_of(m->styles()), "0:i 1:- 2:bu 5:- 6:i 8:-");
}

TEST(RichTextString, ValueOperations) {
  auto r = rich(u"hello world", {{0, ""}, {6, "b"}});
  // An empty stretch gives null and not an empty rich string, so callers have to test the result
  // before using it.
  EXPECT_EQ(r->rich_substr(2, 0), nullptr);
  // Characters 4 to 8 of "hello world" cross the run that begins at 6. In the result starts count
  // from the stretch itself, so the bold run begins at 6 - 4 = 2.
  auto sub = r->rich_substr(4, 4);
  EXPECT_EQ(sub->to_String(), String(u"o wo"));
  EXPECT_EQ(sub->to_StringInterface(), sub->to_String());
  EXPECT_EQ(runs_of(sub->styles()), "0:- 2:b");
  EXPECT_EQ(r->get_run_limit(3), 6);
  // The last run has no successor; its limit is the size of the text.
  EXPECT_EQ(r->get_run_limit(6), 11);
  EXPECT_EQ(r->find(u'o', false, SearchDirection::backward), 7);
  r->append(u'!');  // joins the last run
  EXPECT_EQ(r->get_run_limit(8), 12);
  std::vector<std::string> seen;
  // Each step hands back the state for the next call, and an empty key ends the walk. The first
  // run sets nothing and so yields no step.
  for (auto step = r->iterate_attribute_values(0); !step.key.empty(); step = r->iterate_attribute_values(step.next_state))
    seen.push_back(step.key.to_utf8() + "@" + std::to_string(step.run_start) + "-" + std::to_string(step.run_limit));
  EXPECT_EQ(seen, std::vector<std::string>{"font-weight@6-12"});
  // Shortening to three characters also drops the bold run that began at 6.
  r->set_size(3);
  EXPECT_EQ(r->to_String(), String(u"hel"));
  EXPECT_EQ(runs_of(r->styles()), "0:-");
  EXPECT_THROW(r->remove(2, 5), IndexError);
  // Only one character is left after position 2, so the same stretch that was just refused is cut
  // to that one.
  r->remove(2, 5, false);
  EXPECT_EQ(r->to_String(), String(u"he"));
  // The largest length reads as "to the end", without overflow.
  EXPECT_EQ(rich(u"abcdef")->rich_substr(2, INT_MAX)->to_String(), String(u"cdef"));
  r->remove(1, INT_MAX, false);
  EXPECT_EQ(r->to_String(), String(u"h"));
}

// What a removal or an attribute change hands over must be the stretch of the value before it, run for run.
struct StretchCheck : Observer {
  Ref<RichTextString> before;  // the whole value before the edit
  std::vector<std::string> faults;
  // An empty stretch is null on both sides and counts as equal; null on one side alone is a
  // mismatch. The comparison distinguishes unset from default, so a message that filled in
  // defaults would be caught.
  static bool same(const Ref<RichTextString>& got, const Ref<RichTextString>& want) {
    return got ? want && got->equal(*want, true) : !want;
  }
  // The test has to store the value in before ahead of each edit. Mismatches are collected here
  // and asserted by the test, which can add the seed and the step.
  void handle_observer_message(Observable&, const Any& m) override {
    if (auto* r = message_as<StringRemoveMessage>(m)) {
      if (!same(ref_cast<RichTextString>(r->removed_styled), before->rich_substr(r->index, r->length)))
        faults.push_back("removal " + std::to_string(r->index) + " " + std::to_string(r->length));
    } else if (auto* a = m.as<SetAttributeMessage>()) {
      // The announced limit may lie past the end of the text. With ten characters and a stretch
      // from 2 to 20 the expected length is 10 - 2 = 8.
      const int end = std::min(a->limit, before->size());
      if (!same(a->before, before->rich_substr(a->start, end - a->start)))
        faults.push_back("attribute " + std::to_string(a->start) + " " + std::to_string(a->limit));
    }
  }
};

// Seeded random edits, checked after every step against a plain array of per-character styles; each
// message's stretch against the value before the edit, and a stretch read from the model in place against
// the same stretch of the whole value.
TEST(RichTextStringDataModel, ModelCheckAgainstPerCharacterStyles) {
  logical_controls::initialize_package();
  for (unsigned seed = 1; seed <= 25; ++seed) {
    // The seed printed with a failure brings back the same sequence of edits when run again with
    // the same standard library; the distribution's results may differ between libraries.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // About half the styles set a weight, a third an underline and a quarter a colour. The weight
    // can be an explicit "normal", so unset and set-to-default both take part.
    auto random_style = [&]() {
      auto s = TextStyle::default_style(0);
      if (pick(0, 1)) s->set_attribute(TextStyle::font_weight, Any(pick(0, 1) ? "bold" : "normal"));
      if (pick(0, 2) == 0) s->set_attribute(TextStyle::text_underline, Any(true));
      if (pick(0, 3) == 0) s->set_attribute(TextStyle::color, Any("red"));
      return s;
    };
    std::u16string text;
    // Stays as long as text. Several characters may share one style object, so a style in here
    // must be replaced and not changed in place.
    std::vector<Ref<TextStyle>> chars;  // the style of each character
    auto m = model_of(*make<RichTextString>());
    StretchCheck check;
    check.observe(*m);
    // Cloned, as style_at refers to a style inside the model and the result is still needed after
    // the next edit.
    auto effective = [&](int i) { return rich_runs::style_at(m->styles(), i, m->size()).clone(); };
    for (int step = 0; step < 250; ++step) {
      int n = static_cast<int>(text.size());
      // Taken before any edit of this step, with unset attributes kept apart, as the observer
      // compares during the edit.
      check.before = m->to_RichTextString(true);
      // Of the twelve values 0 to 2 type text, 3 and 4 remove, 5 to 7 set an attribute, 8 and 9
      // paste rich text, 10 removes with a cut and 11 replaces everything.
      int op = pick(0, 11);
      if (op == 10) {  // a removal that may reach past the end, cut short
        // The position may be the end itself, where nothing is removed. With five characters,
        // position 4 and length 6, one character goes.
        int i = pick(0, n), len = pick(1, 6), removed = std::min(len, n - i);
        m->remove(i, len, false);
        text.erase(i, removed);
        chars.erase(chars.begin() + i, chars.begin() + i + removed);
      } else if (op == 11) {  // the whole text replaced: plain (default style), rich, or nothing
        const int how = pick(0, 2);
        std::u16string t(pick(0, 5), u'W');
        // Clearing text leaves a default style; clearing an empty model keeps the one style it has.
        Ref<TextStyle> cleared = n > 0 ? TextStyle::default_style(0) : effective(0);
        if (how == 0) {
          m->clear();
          t.clear();
        } else if (how == 1) {
          m->set_contents(String(t));
        } else {
          m->set_rich_text_contents(*RichTextString::from_runs({{String(t), random_style()}}));
        }
        // Works for an empty text too: the model keeps one style at index 0 even then, and text
        // typed next takes it.
        Ref<TextStyle> s = rich_runs::style_at(m->styles(), 0, m->size()).clone();
        if (how < 2) {
          ASSERT_TRUE(s->equal(*cleared)) << "seed " << seed << " step " << step;
        }
        text = t;
        chars.assign(t.size(), s);
      } else if (op < 3) {  // typing or pasting plain text
        // One to three copies of a single character, a newline in about one of five cases so that
        // paragraph starts come up.
        std::u16string t(pick(1, 3), pick(0, 4) ? u'a' + pick(0, 5) : u'\n');
        int i = pick(0, n);
        bool paragraph_start = i == 0 || text[i - 1] == u'\n';
        // At the start of a paragraph the style comes from the character that follows, elsewhere
        // from the one before. After a newline that ends the text nothing follows, so the
        // newline's own style counts. The choice has to be made before the arrays grow.
        Ref<TextStyle> s = n == 0 ? effective(0) : paragraph_start && i < n ? chars[i] : chars[i == 0 ? 0 : i - 1];
        m->splice(String(t), i);
        text.insert(i, t);
        chars.insert(chars.begin() + i, t.size(), s);
      } else if (op < 5) {
        // With an empty text there is no character to work on, and the step ends without an edit.
        if (n == 0) continue;
        // The length stays within what is left after i, since this removal is the strict kind that
        // throws past the end.
        int i = pick(0, n - 1), len = pick(1, std::min(8, n - i));
        m->remove(i, len);
        text.erase(i, len);
        chars.erase(chars.begin() + i, chars.begin() + i + len);
      } else if (op < 8) {
        if (n == 0) continue;
        // A half-open stretch of at least one character, where l may be the size of the text.
        int s = pick(0, n - 1), l = pick(s + 1, n);
        const int a = pick(0, 1) ? TextStyle::font_weight : TextStyle::text_underline;
        Any v = a == TextStyle::font_weight ? Any(pick(0, 1) ? "bold" : "normal") : Any(pick(0, 1) == 1);
        m->set_attribute(TextStyle::key_name(a), v, s, l);
        for (int k = s; k < l; ++k) {
          // The style may be shared with neighbours outside the stretch; changing it without a
          // clone would alter them as well.
          auto c = chars[k]->clone();
          c->set_attribute(a, v);
          chars[k] = c;
        }
      } else {  // pasting rich text with one to three runs
        int len = pick(1, 6), i = pick(0, n);
        std::vector<RichTextString::Run> runs{{u"R", random_style()}};
        // The first run already has one letter, and each pass adds one more, either to the last
        // run or as a new run while there are fewer than three. The text therefore has exactly len
        // characters.
        for (int k = 1; k < len; ++k)
          if (runs.size() < 3 && pick(0, 2) == 0) runs.push_back({u"R", random_style()});
          else runs.back().text = String(runs.back().text.u16() + u"R");
        auto r = RichTextString::from_runs(runs);
        m->splice_rich_string(i, *r);
        text.insert(i, std::u16string(len, u'R'));
        std::vector<Ref<TextStyle>> pasted;
        // The references keep the pasted styles alive after r is gone. The cast serves to make a
        // Ref from a const style; later attribute edits go to clones, so the pasted value is not
        // altered.
        for (int k = 0; k < len; ++k) pasted.push_back(Ref<TextStyle>(const_cast<TextStyle*>(&rich_runs::style_at(r->styles(), k, len))));
        chars.insert(chars.begin() + i, pasted.begin(), pasted.end());
      }
      // A fatal assertion, since once text and model differ the later steps would compare nothing
      // useful.
      ASSERT_EQ(m->to_String().u16(), text) << "seed " << seed << " step " << step;
      const auto& st = m->styles();
      // The rules that hold after every edit: there is at least one run, the first begins at 0,
      // and starts do not descend or pass the end. Equal starts are allowed by these checks.
      ASSERT_FALSE(st.empty());
      ASSERT_EQ(st.front()->index, 0);
      for (std::size_t k = 1; k < st.size(); ++k) {
        ASSERT_LE(st[k - 1]->index, st[k]->index) << "seed " << seed << " step " << step;
        ASSERT_LE(st[k]->index, m->size()) << "seed " << seed << " step " << step;
      }
      // Compares styles character by character and not run by run, so it does not matter how the
      // model divides equal neighbours.
      for (int k = 0; k < m->size(); ++k)
        ASSERT_TRUE(rich_runs::style_at(st, k, m->size()).equal(*chars[k]))
            << "seed " << seed << " step " << step << " char " << k << " op " << op << ": " << runs_of(st);
      ASSERT_EQ(check.faults, std::vector<std::string>{}) << "seed " << seed << " step " << step;
      // Any stretch, also an empty one, one reaching past the end and one starting at the end.
      const int size = m->size(), at = pick(0, size), length = pick(-1, size - at + 2);
      for (bool distinguish : {true, false})
        ASSERT_TRUE(StretchCheck::same(m->rich_substr(at, length, distinguish),
                                       m->to_RichTextString(distinguish)->rich_substr(at, length)))
            << "seed " << seed << " step " << step << " stretch " << at << " " << length;
    }
    // Ends the observation while both the observer and the model still exist.
    check.stop_observing_all();
  }
}

// ---- Fragments ------------------------------------------------------------------------------------------

TEST(RichTextFragments, WriterOutput) {
  logical_controls::initialize_package();
  // An empty text is written as an empty string and not as an empty paragraph, in both formats.
  EXPECT_EQ(rich(u"")->publish("orvo-source-fragment"), String());
  EXPECT_EQ(rich(u"")->publish("html-fragment"), String());
  EXPECT_EQ(rich(u"abc")->publish("orvo-source-fragment"), String("{paragraph {text abc}}"));
  auto r = rich(u"a=b  c\n\nd");
  // The false argument writes out every attribute, defaults included. Of the two spaces the second
  // is escaped, because the reader collapses plain white space, and each newline becomes its own
  // {br}.
  EXPECT_EQ(r->publish("orvo-source-fragment", nullptr, false),
            String(u"{paragraph {text font-family=\"sans-serif\", font-size=10pt, font-weight=\"normal\", "
                   u"font-style=\"normal\", color=\"#000000\", text-underline?=false, text-line-through?=false, "
                   u"a\\=b \\ c{br}{br}d}}"));
  // Spaces at either end are escaped so that they are not lost. Braces, the bar and the backslash
  // have a meaning in the source, the bar starting a comment, and are escaped wherever they appear
  // in the text.
  EXPECT_EQ(rich(u" x= {|}\\ ", {{0, "b"}})->publish("orvo-source-fragment"),
            String(u"{paragraph {text font-weight=\"bold\", \\ x= \\{\\|\\}\\\\\\ }}"));
  StringBuf out;
  out.append(u"> ");
  // Given a buffer, the writer appends after what is already there and returns an empty string, so
  // callers must read the buffer.
  EXPECT_EQ(rich(u"q")->publish("orvo-source-fragment", &out), String());
  EXPECT_EQ(out.to_String(), String(u"> {paragraph {text q}}"));
  try {
    r->publish("rtf");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("Unknown format-type rtf"));
  }
}

TEST(RichTextFragments, HtmlForEachAttributeAndHostileText) {
  logical_controls::initialize_package();
  // The expected CSS is compared to the letter, including the space that follows most declarations
  // but not the text-decoration one.
  struct Case { const char* key; Any value; const char* css; };
  const Case cases[] = {
      {"font-family", Any("Georgia"), "font-family: Georgia; "},
      {"font-size", Any(Distance::pt(7.5)), "font-size: 7.5pt; "},
      {"font-weight", bold, "font-weight: bold; "},
      {"font-style", Any("italic"), "font-style: italic; "},
      {"color", Any("#e0e8ff"), "color: #E0E8FF; "},
      {"text-underline?", Any(true), "text-decoration: underline;"},
      {"text-line-through?", Any(true), "text-decoration: line-through;"},
      {"text-underline?", Any(false), "text-decoration: none;"},
  };
  for (const auto& c : cases) {
    auto r = rich(u"x");
    // Without a stretch the attribute goes on the whole value, which gives a single span.
    r->set_attribute(c.key, c.value);
    EXPECT_EQ(r->publish("html-fragment"), String(std::string("<p><span style=\"") + c.css + "\">x</span></p>")) << c.key;
  }
  auto both = rich(u"x", {{0, "u"}});
  both->set_attribute("text-line-through?", Any(true));
  // Both lines share one declaration; in CSS a second text-decoration would replace the first.
  EXPECT_EQ(both->publish("html-fragment"),
            String("<p><span style=\"text-decoration: underline line-through;\">x</span></p>"));
  EXPECT_EQ(rich(u"x")->publish("html-fragment", nullptr, false),
            String("<p><span style=\"font-family: sans-serif; font-size: 10pt; font-weight: normal; font-style: normal; "
                   "color: #000000; text-decoration: none;\">x</span></p>"));

  // HTML cannot carry a NUL, not even as a reference: the replacement character stands for it.
  auto nul = make<RichTextString>(String(std::u16string(u"a\0b", 3)));
  // The value was built with an explicit length of 3, as a plain pointer would have ended the text
  // at the NUL.
  EXPECT_EQ(nul->publish("html-fragment"), rich(u"a\uFFFDb")->publish("html-fragment"));
  EXPECT_EQ(nul->publish("html-fragment").view().find(u'\0'), std::u16string_view::npos);
  // Text and a family full of markup stay inside their places.
  auto hostile = rich(u"<b>&\"x\"</b>\n'");
  hostile->set_attribute("font-family", Any(String(u"A\"><script>x</script>; color: red; {}\\'")));
  // The family passes through two layers. For CSS it is put in single quotes, with its backslash
  // and apostrophe each preceded by a backslash; then the double quote and angle brackets become
  // HTML references, so the style attribute does not end early.
  EXPECT_EQ(hostile->publish("html-fragment"),
            String(u"<p><span style=\"font-family: 'A&quot;&gt;&lt;script&gt;x&lt;/script&gt;; color: red; {}\\\\\\''; \">"
                   u"&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;<br>'</span></p>"));
  // The source writer keeps the same family inside its quotes, and it reads back.
  String source = hostile->publish("orvo-source-fragment");
  auto [back, flagged] = RichTextString::create_from_orvo_source_fragment(source);
  EXPECT_EQ(back->to_String(), hostile->to_String());
  // Reading back must undo the source escapes exactly; the family is taken from the last run.
  EXPECT_EQ(back->styles().back()->effective_font_family(), String(u"A\"><script>x</script>; color: red; {}\\'"));
}

TEST(RichTextFragments, ReaderRules) {
  logical_controls::initialize_package();
  // The flag is the second result of the reader. It reports that something was skipped or read
  // leniently, while the text is still returned.
  struct Case { const char16_t* source; const char16_t* text; bool flagged; };
  // A skipped attribute or a different head costs the flag but no text. Escapes, {br} and comments
  // are regular source and leave the flag off.
  const Case cases[] = {
      {u"{text   a \t\r\n b\u00A0 c}", u"a b c", false},    // white space collapses, dropped at the start
      {u"{text a\\ \\ b}", u"a  b", false},                  // escaped spaces stand for themselves
      {u"{text a\\\tb\\\u00A0c}", u"a\tb\u00A0c", false},    // so do an escaped tab and no-break space
      {u"{text a{br}{br}b}", u"a\n\nb", false},
      {u"{text a| note\n b}", u"a b", false},                // comments are ignored, the piece goes on
      {u"{text color=\"nonsense\", a}", u"a", true},         // a value that does not convert is skipped
      {u"{text weight=\"bold\", a}", u"a", true},            // an unknown keyword is skipped
      {u"{bold a}", u"a", true},                             // another head reads leniently
      {u"{paragraph {text a}}", u"a", true},                 // the paragraph wrapper counts as such
      {u"plain", u"plain", false},
  };
  for (const auto& c : cases) {
    auto [r, flagged] = RichTextString::create_from_orvo_source_fragment(String(c.source));
    EXPECT_EQ(r->to_String(), String(c.text)) << String(c.source).to_utf8();
    EXPECT_EQ(flagged, c.flagged) << String(c.source).to_utf8();
  }
  auto [r, flagged] = RichTextString::create_from_orvo_source_fragment(
      u"{text a{text font-weight=\"bold\", font-size=12pt, b}c{text color=\"crimson\", }}");
  EXPECT_EQ(r->to_String(), String(u"abc"));
  // Colour, family and size come out set on every run, though the source names none of them for a
  // and c: the reader fills in the defaults. Inside the nested piece 12pt and bold replace them,
  // and after it the outer style returns.
  EXPECT_EQ(runs_of(r->styles()), "0:cfs 1:bcfs 2:cfs");  // the empty last run is dropped
  EXPECT_EQ(r->styles()[1]->effective_font_size(), Distance::pt(12));
  // A missing closing brace is an error and not a matter for the flag, as there is no complete
  // piece to return.
  EXPECT_THROW(RichTextString::create_from_orvo_source_fragment(u"{text a"), Error);
}

// Every value written reads back with the same text and the same effective style at every character.
TEST(RichTextFragments, RoundTripOverRandomStyledText) {
  logical_controls::initialize_package();
  // Mixes the characters the source format uses itself, several kinds of white space, markup, a
  // surrogate pair and a combining accent. Characters are picked by UTF-16 unit, so half of a pair
  // can also appear alone.
  const std::u16string alphabet = u"ab =,{}|\\\"\n\t\r\u000B\u000C\u000E\u00A0x<>&'\U0001F600\u0301";
  // Family names that hold quotes, braces, a backslash, a bar, a comma and an equals sign, to test
  // quoting inside attribute values. The pick below uses indexes 0 to 4 and must follow this
  // list's length.
  const char* families[] = {"serif", "A \"quoted\" {family}", "back\\slash|pipe", "<b>&amp;", "x=y, z"};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::u16string text;
    int n = pick(0, 24);
    for (int k = 0; k < n; ++k) text.push_back(alphabet[pick(0, static_cast<int>(alphabet.size()) - 1)]);
    std::vector<RichTextString::Run> runs;
    // The bound of at least 1 gives an empty text one pass, and so one empty run with a style.
    // There next is 0, and the at + 1 at the end of the loop is what stops it.
    for (int at = 0; at < std::max(n, 1);) {
      auto s = make<TextStyle>();
      if (pick(0, 1)) s->set_attribute(TextStyle::font_weight, Any(pick(0, 1) ? "bold" : "normal"));
      if (pick(0, 2) == 0) s->set_attribute(TextStyle::font_style, Any(pick(0, 1) ? "italic" : "oblique"));
      if (pick(0, 2) == 0) s->set_attribute(TextStyle::font_family, Any(families[pick(0, 4)]));
      // Sevenths of a point rarely have a finite decimal form, so the written number must carry
      // enough digits to read back as an equal size.
      if (pick(0, 2) == 0) s->set_attribute(TextStyle::font_size, Any(Distance::pt(pick(10, 400) / 7.0)));
      if (pick(0, 2) == 0) s->set_attribute(TextStyle::color, Any(FillPattern::from_rgb(pick(0, 255), pick(0, 255), pick(0, 255))));
      if (pick(0, 3) == 0) s->set_attribute(TextStyle::text_underline, Any(pick(0, 1) == 1));
      if (pick(0, 3) == 0) s->set_attribute(TextStyle::text_line_through, Any(true));
      const int next = std::min(n, at + pick(1, 6));
      runs.push_back({String(text.substr(at, next - at)), s});
      at = std::max(next, at + 1);
    }
    const auto built = RichTextString::from_runs(runs);
    const RichTextString& original = *built;
    // Source with just the set attributes and source with all of them must both give the same
    // effective styles.
    for (bool distinguish : {true, false}) {
      String source = original.publish(RichTextStringFormatType::orvo_source_fragment, nullptr, distinguish);
      auto [back, flagged] = RichTextString::create_from_orvo_source_fragment(source);
      ASSERT_EQ(back->to_String(), original.to_String()) << "seed " << seed << ": " << source.to_utf8();
      for (int k = 0; k < original.size(); ++k)
        ASSERT_TRUE(rich_runs::style_at(back->styles(), k, back->size())
                        .equal(rich_runs::style_at(original.styles(), k, original.size()), false))
            << "seed " << seed << " char " << k << ": " << source.to_utf8();
      // An empty text produces an empty source without the paragraph wrapper, so there is nothing
      // to flag.
      EXPECT_EQ(flagged, !text.empty());  // the paragraph wrapper, as the writer always puts it
    }
  }
}
