#include <gtest/gtest.h>

#include <random>

#include "gui-toolkit/controls/logical-controls/load.h"
#include "gui-toolkit/controls/logical-controls/rich-text-area-ui.h"
#include "platform/testing/GuiHarness.h"
#include "text-state.h"

namespace orvo {
namespace {

using test::expect_state;

struct RichTextAreaTest : ::testing::Test {
  test::GuiHarness h;
  RichTextAreaTest() { logical_controls::initialize_package(); }
  void SetUp() override { h.run_until_idle(); }
};

const String weight("font-weight");
const Any bold("bold");

// The text with its styles, unset attributes told apart: "ab[b]cd" marks a bold stretch. Neighbouring runs
// that look the same read as one (undo may split a run; the characters' styles are what must come back).
std::string shown(const RichTextString& r) {
  std::string out, pending_text, pending_marks;
  auto flush = [&] {
    out += pending_marks.empty() ? pending_text : pending_text + "[" + pending_marks + "]";
    pending_text.clear();
  };
  for (int i = 0; i < r.size();) {
    const int e = r.get_run_limit(i);
    auto sub = r.rich_substr(i, e - i);
    const TextStyle& s = *sub->styles().front();
    std::string text = sub->to_String().to_utf8();
    std::string marks;
    if (s.is_set(TextStyle::font_weight) && s.effective_font_weight() == FontWeight::bold) marks += "b";
    if (s.is_set(TextStyle::font_size)) marks += "s";
    if (s.is_set(TextStyle::color)) marks += "c";
    if (marks != pending_marks) flush();
    pending_marks = marks;
    pending_text += text;
    i = e;
  }
  flush();
  return out;
}
std::string shown(const RichTextArea& a) { return shown(*a.value_with_unset_attributes()); }

Ref<RichTextString> with_bold(const char16_t* text, int a, int b) {
  auto r = make<RichTextString>(String(text));
  if (a < b) r->set_attribute(weight, bold, a, b);
  return r;
}

TEST_F(RichTextAreaTest, ValueRulesAndOneUndoItemPerChange) {
  auto a = make<RichTextArea>();
  expect_state(*a, {u"", false, false, false, false, {}}, "made");
  auto v = with_bold(u"abc", 1, 2);
  a->set_value(v);
  expect_state(*a, {u"abc", true, false, true, false, {}}, "set");
  EXPECT_EQ(a->stack_size(), 1);
  a->set_value(a->value());  // the very object read: nothing
  a->set_value(with_bold(u"abc", 1, 2));  // equal: only marks the area set
  EXPECT_EQ(a->stack_size(), 1);
  a->set_value(with_bold(u"xyz", 0, 3));
  EXPECT_EQ(a->stack_size(), 2);  // one step, not a removal and a splice
  a->undo();
  EXPECT_EQ(shown(*a), "ab[b]c");
  a->undo();
  EXPECT_EQ(a->has_value(), false);  // back to the unset area it was
  EXPECT_EQ(a->data_model()->size(), 0);
  h.run_until_idle();

  auto limited = make<RichTextArea>(kw("max-chars", 2));
  try {
    limited->set_value(with_bold(u"abc", 0, 0));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "RichTextArea value 'abc' is too long. The maximum size is 2.");
  }
  EXPECT_EQ(limited->data_model()->size(), 0);
}

TEST_F(RichTextAreaTest, UnsetAttributesAreSeenAsDefaultsUnlessTheOptionSaysNot) {
  auto a = make<RichTextArea>(kw("value", make<RichTextString>(u"ab")));
  EXPECT_TRUE(a->value()->styles().front()->is_set(TextStyle::color));
  EXPECT_FALSE(a->value_with_unset_attributes()->styles().front()->is_set(TextStyle::color));
  a->set_option("distinguish-unset-attributes?", true);
  EXPECT_FALSE(a->value()->styles().front()->is_set(TextStyle::color));
  EXPECT_EQ(a->format_as_orvo_source_fragment().to_utf8(), "{paragraph {text ab}}");
}

TEST_F(RichTextAreaTest, SetAttributeIsOneEditAndEveryStepAnnouncesIt) {
  auto a = make<RichTextArea>(kw("value", make<RichTextString>(u"0123456789")));
  h.run_until_idle();
  // An empty selection: no step, no event.
  a->set_attribute(weight, bold);
  expect_state(*a, {u"0123456789", true, false, false, false, {}}, "empty selection");
  a->selected_range().set_anchor(2);
  a->selected_range().set_point(5);
  h.run_until_idle();
  a->set_attribute(weight, bold);
  expect_state(*a, {u"0123456789", true, true, true, false, {"ValueChanged"}}, "bold");
  EXPECT_EQ(shown(*a), "01234[b]56789");
  EXPECT_EQ(a->stack_size(), 1);  // the model's own message made no second item
  h.run_until_idle();
  a->undo();
  EXPECT_EQ(shown(*a), "0123456789");
  expect_state(*a, {u"0123456789", true, true, false, true, {"ValueChanged"}}, "undone");
  h.run_until_idle();
  a->redo();
  EXPECT_EQ(shown(*a), "01234[b]56789");
  expect_state(*a, {u"0123456789", true, true, true, false, {"ValueChanged"}}, "redone");
  // A key or value the model refuses records nothing.
  EXPECT_ANY_THROW(a->set_attribute(String("weight"), bold));
  EXPECT_ANY_THROW(a->set_attribute(weight, Any(3)));
  EXPECT_EQ(a->stack_size(), 1);
}

TEST_F(RichTextAreaTest, PasteIsCutToTheLimitAndUndoTakesOutWhatWentIn) {
  auto a = make<RichTextArea>(kw("value", make<RichTextString>(u"abcdef")), kw("max-chars", 8));
  a->selected_range().set_anchor(3);
  a->selected_range().set_point(3);
  h.run_until_idle();
  a->replace_selection_with_rich_string(*with_bold(u"VWXYZ", 0, 5));
  EXPECT_EQ(shown(*a), "abc" "VW[b]" "def");
  EXPECT_EQ(a->selected_range().anchor(), 3);
  EXPECT_EQ(a->selected_range().point(), 5);
  expect_state(*a, {u"abcVWdef", true, true, true, false, {"ValueChanged"}}, "pasted");
  h.run_until_idle();
  a->undo();
  expect_state(*a, {u"abcdef", true, true, false, true, {"ValueChanged"}}, "undone");
  h.run_until_idle();

  // Full: nothing goes in and nothing is announced.
  auto full = make<RichTextArea>(kw("value", make<RichTextString>(u"abcdef")), kw("max-chars", 6));
  h.run_until_idle();
  full->replace_selection_with_rich_string(*with_bold(u"VWXYZ", 0, 5));
  expect_state(*full, {u"abcdef", true, false, false, false, {}}, "full");

  // Pasting nothing over a selection deletes it: an edit like any other.
  full->selected_range().set_anchor(1);
  full->selected_range().set_point(3);
  h.run_until_idle();
  full->replace_selection_with_rich_string(*make<RichTextString>());
  expect_state(*full, {u"adef", true, true, true, false, {"ValueChanged"}}, "deleted by an empty paste");
  full->undo();
  EXPECT_EQ(full->data_model()->to_String(), String("abcdef"));
}

TEST_F(RichTextAreaTest, AttributeChangesDuringTypingFoldOnlyWithinTheTypedText) {
  auto a = make<RichTextArea>(kw("value", make<RichTextString>(u"0123")));
  a->selected_range().set_anchor(2);
  a->selected_range().set_point(2);
  a->type_character(u'x');
  a->type_character(u'y');  // "01xy23", typed stretch 2..4
  EXPECT_EQ(a->stack_size(), 1);
  a->data_model()->set_attribute(weight, bold, 2, 4);  // within: folded
  EXPECT_EQ(a->stack_size(), 1);
  a->data_model()->set_attribute(String("font-size"), Any(Distance::pt(20)), 0, 6);  // wider: its own item
  EXPECT_EQ(a->stack_size(), 2);
  EXPECT_EQ(shown(*a), "01[s]xy[bs]23[s]");
  a->undo();
  EXPECT_EQ(shown(*a), "01xy[b]23");  // the styles outside the typed text are back too
  a->undo();
  EXPECT_EQ(shown(*a), "0123");
  a->redo();
  EXPECT_EQ(shown(*a), "01xy[b]23");
  a->redo();
  EXPECT_EQ(shown(*a), "01[s]xy[bs]23[s]");
}

TEST_F(RichTextAreaTest, AttributeCommands) {
  auto a = make<RichTextArea>(kw("value", with_bold(u"abcd", 0, 2)));
  const std::vector<std::pair<const char*, const char*>> names = {
      {"modify-font-weight", "font-weight"}, {"modify-text-underline?", "text-underline?"},
      {"modify-text-underline", ""},         {"modify-", ""},
      {"modify-weight", ""},                 {"cut", ""}};
  for (auto [name, key] : names) {
    auto [k, ok] = a->get_command_attribute_key(String(name));
    EXPECT_EQ(k.to_utf8(), key) << name;
    EXPECT_EQ(ok, *key != 0) << name;
  }
  auto* c = dynamic_cast<RichTextAttributeCommand*>(a->edit_command(String("modify-font-weight")));
  ASSERT_TRUE(c);
  EXPECT_TRUE(dynamic_cast<CutCommand*>(a->edit_command(String("cut"))));
  EXPECT_FALSE(c->enabled());  // nothing selected
  a->selected_range().set_anchor(1);
  a->selected_range().set_point(3);
  EXPECT_TRUE(c->enabled());
  c->update();
  EXPECT_EQ(c->get_current_value(), std::make_pair(Any("bold"), false));  // the first run's value, not uniform
  c->prepare();
  c->set_new_value_param(Any("normal"));
  c->execute();
  EXPECT_EQ(shown(*a), "a[b]bcd");
  a->set_option("editable?", false);
  EXPECT_FALSE(c->enabled());
}

TEST_F(RichTextAreaTest, FragmentsAndAutomation) {
  auto a = make<RichTextArea>();
  EXPECT_EQ(a->test_type_name(), String("OrvoRichEdit"));
  EXPECT_EQ(a->style_element(), String("RichTextArea"));
  EXPECT_TRUE(dynamic_cast<PlaceholderRichTextAreaUI*>(a->ui_object()));
  a->set_option("distinguish-unset-attributes?", true);
  EXPECT_FALSE(a->parse_orvo_source_fragment(String(u"{text ab{text font-weight=\"bold\", cd}}")));
  EXPECT_EQ(shown(*a), "ab[sc]cd[bsc]");  // the reader sets every attribute of the runs it reads
  EXPECT_EQ(a->get_test_property(String("value")).as_string(), a->format_as_orvo_source_fragment());
  EXPECT_NE(a->format_as_html_fragment().to_utf8().find("font-weight: bold"), std::string::npos);
  h.run_until_idle();
  a->test_run(String("Set"), {Any("{text xy}")});
  EXPECT_EQ(a->data_model()->to_String(), String("xy"));
  EXPECT_EQ(test::value_events_of(*a), (std::vector<std::string>{"ValueChanged", "ValueFinished"}));
  EXPECT_THROW(a->test_run(String("Bold"), {}), Exception);
  a->test_run(String("Bold"), {Any(true)});  // the placeholder does nothing with it
  EXPECT_THROW(a->test_run(String("Set"), {}), AssertionFailure);
  EXPECT_THROW(a->parse_orvo_source_fragment(String(u"{text")), Error);
  EXPECT_EQ(a->data_model()->to_String(), String("xy"));
}

// Random edits, attribute changes and pastes, then every step undone and redone against snapshots.
TEST_F(RichTextAreaTest, SeededUndoRedoRoundTrip) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); };
    auto a = make<RichTextArea>(kw("value", with_bold(u"Hello world\nsecond line", 6, 11)));
    std::vector<std::string> snapshots{shown(*a)};
    std::vector<int> depth{a->redo_index()};
    for (int step = 0; step < 40; ++step) {
      const int n = a->data_model()->size();
      auto& r = a->selected_range();
      const int x = pick(n + 1), y = pick(n + 1);
      r.set_anchor(x);
      r.set_point(y);
      const int kind = pick(5);
      switch (kind) {
        case 0: a->type_character(static_cast<char16_t>(u'a' + pick(26))); a->type_character(u' '); break;
        case 1: a->delete_by_key(pick(2) == 0); break;
        case 2:
          if (pick(2)) a->set_attribute(weight, pick(2) ? bold : Any("normal"));
          else a->set_attribute(String("color"), Any("#00ff00"));
          break;
        case 3: a->replace_selection_with_rich_string(*with_bold(u"PQ", pick(2), 2)); break;
        default: a->replace_selection_with_string(String(u"z\n")); break;
      }
      if (a->redo_index() != depth.back()) {
        snapshots.push_back(shown(*a));
        depth.push_back(a->redo_index());
      } else {
        snapshots.back() = shown(*a);  // folded into the open typing item
      }
    }
    for (std::size_t i = snapshots.size() - 1; i > 0; --i) {
      ASSERT_EQ(shown(*a), snapshots[i]) << "seed " << seed << " undo " << i;
      while (a->redo_index() > depth[i - 1]) a->undo();
    }
    ASSERT_EQ(shown(*a), snapshots[0]) << "seed " << seed;
    for (std::size_t i = 1; i < snapshots.size(); ++i) {
      while (a->redo_index() < depth[i]) a->redo();
      ASSERT_EQ(shown(*a), snapshots[i]) << "seed " << seed << " redo " << i;
    }
    h.run_until_idle();
  }
}

// Same text, and every character in an equal style (how the runs are cut may differ).
bool same_styles(const RichTextString& a, const RichTextString& b) {
  if (!(a.to_String() == b.to_String())) return false;
  for (int k = 0; k < a.size(); ++k)
    if (!rich_runs::style_at(a.styles(), k, a.size()).equal(rich_runs::style_at(b.styles(), k, b.size()), true))
      return false;
  return true;
}

// A typing run reads what it replaces from the model as it goes: after every key its undo text must be
// exactly (run for run) that stretch of the value when the run began, and undo and redo must give back
// the value before and after the run. Keys: '<' backspace, '>' forward delete, anything else typed.
void check_typing_run(const Ref<RichTextString>& value, int anchor, int point, const std::u16string& keys,
                      const std::string& what) {
  auto a = make<RichTextArea>(kw("value", value));
  a->selected_range().set_anchor(anchor);
  a->selected_range().set_point(point);
  auto start = a->value_with_unset_attributes();
  for (std::size_t key = 0; key < keys.size(); ++key) {
    if (keys[key] == u'<' || keys[key] == u'>') a->delete_by_key(keys[key] == u'>');
    else a->type_character(keys[key]);
    auto* item = dynamic_cast<TypingRichTextStringUndoItem*>(a->current_typing_undo_item());
    ASSERT_NE(item, nullptr) << what << " key " << key;
    auto want = start->rich_substr(item->index, item->length);
    ASSERT_TRUE(item->undo_buf ? want && item->undo_buf->equal(*want, true) : !want)
        << what << " key " << key << ": " << (item->undo_buf ? shown(*item->undo_buf) : "none");
  }
  ASSERT_EQ(a->stack_size(), 1) << what;
  auto end = a->value_with_unset_attributes();
  a->undo();
  ASSERT_TRUE(same_styles(*a->value_with_unset_attributes(), *start)) << what << ": " << shown(*a);
  a->redo();
  ASSERT_TRUE(same_styles(*a->value_with_unset_attributes(), *end)) << what << ": " << shown(*a);
}

// The text has runs that look alike side by side, which a stretch read in two pieces must not join or
// split differently.
TEST_F(RichTextAreaTest, TypingRunsReadWhatTheyReplaceFromTheModel) {
  // After backspacing over typed text and into a paragraph's first character, the next character takes the
  // style of the text after the run (bold here), not that of the typed text that stood there.
  check_typing_run(with_bold(u"a\nxB", 3, 4), 3, 3, u"t<<u", "back to a paragraph start");
  check_typing_run(with_bold(u"ab\ncd", 1, 5), 2, 4, u"x>>\ny<<<<z", "over a newline, both ways");
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); };
    auto v = with_bold(u"abcdefgh\nijklmnop\nqrstuvwx", 3, 12);
    v->set_attribute(weight, Any("normal"), 5, 7);  // "normal" beside unset: two runs
    v->set_attribute(weight, bold, 16, 20);
    v->set_attribute(String("text-underline?"), Any(true), 18, 22);
    const int n = v->size();
    const int anchor = pick(n + 1), point = pick(n + 1);
    std::u16string keys;
    for (int key = 0; key < 24; ++key) {
      const int k = pick(5);
      keys += k == 0 ? u'<' : k == 1 ? u'>' : k == 2 ? u'\n' : static_cast<char16_t>(u'a' + pick(26));
    }
    check_typing_run(v, anchor, point, keys, "seed " + std::to_string(seed));
    h.run_until_idle();
  }
}

// The area keeps no copy of its value for undo: while it holds text the previous value is the model's own;
// an edit that empties it leaves the stretch that edit removed, which is what undo puts back.
TEST_F(RichTextAreaTest, UndoKeepsNoCopyOfTheValue) {
  auto a = make<RichTextArea>(kw("value", with_bold(u"abcdef", 2, 4)));
  a->selected_range().set_point(6);
  a->select_nothing();
  a->type_character(u'g');
  EXPECT_EQ(a->previous_value_for_undo(), a->value_with_unset_attributes());
  auto before = a->value_with_unset_attributes();
  a->data_model()->remove(0, 7);  // an outside edit: recorded from its message alone
  ASSERT_NE(a->previous_value_for_undo(), nullptr);
  EXPECT_TRUE(a->previous_value_for_undo()->equal(*before, true));
  a->undo();
  EXPECT_TRUE(a->value_with_unset_attributes()->equal(*before, true));
  EXPECT_EQ(shown(*a), "abcd[b]efg");
  a->data_model()->set_attribute(weight, bold, 4, 99);  // past the end: taken back over the text there is
  EXPECT_EQ(shown(*a), "abcdefg[b]");
  a->undo();
  EXPECT_TRUE(a->value_with_unset_attributes()->equal(*before, true));
  h.run_until_idle();
}

}  // namespace
}  // namespace orvo
