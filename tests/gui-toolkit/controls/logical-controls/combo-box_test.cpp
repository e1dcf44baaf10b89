// The combo box: construction, the value and event rules, the list selection following the text, the
// character limit, picking entries, model switches, undo, and a seeded walk of typing, picking, model
// edits, undo and redo checked against snapshots.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/list-control-uis-dropdown.h"
#include "platform/core/Message.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

struct RecordingComboUI : PlaceholderComboBoxUI {
  void change_dropdown(ListItemIterator& items) override { log.push_back("dropdown " + std::to_string(items.size())); }
  void setup_value_after_key_press(const String& text) override { log.push_back("after key"); }
  void draw_as_prompt() override { log.push_back("prompt"); }
  void draw_as_current_value() override { log.push_back("value"); }
  Strings take() { return std::exchange(log, {}); }
  Strings log;
};

struct ComboBoxTest : ::testing::Test {
  test::GuiHarness h;
  // The value events queued for c (SelectionChanged left out), and the queue emptied.
  Strings events(const ComboBox& c) {
    Strings out;
    for (auto& n : test::pending_classes(&c))
      if (n != "SelectionChanged") out.push_back(n);
    h.run_until_idle();
    return out;
  }
  static std::string text(const ComboBox& c) { return c.value().to_utf8(); }
  static void type(ComboBox& c, std::u16string_view s) {
    for (char16_t ch : s) c.type_character(ch);
  }
  static void caret(ComboBox& c, int at) {
    c.string_selected_range().set_anchor(at);
    c.string_selected_range().set_point(at);
  }
};

// ---- construction --------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, ConstructionStoresWhatTheSetterWouldAndRecordsNothing) {
  struct Case {
    const char* what;
    Any value;
    int max_chars;
    const char* text;
    bool has_value;
  };
  for (const auto& c : {Case{"no value", Any(), -1, "", false}, Case{"a value", Any("abc"), -1, "abc", true},
                        Case{"an empty value", Any(""), -1, "", true},
                        Case{"cut to the limit", Any("abcdef"), 3, "abc", true},
                        Case{"the first line", Any("ab\ncd"), -1, "ab", true},
                        Case{"the first line, cut", Any("abcd\nef"), 2, "ab", true}}) {
    SCOPED_TRACE(c.what);
    auto cb = make<ComboBox>(kw("value", c.value), kw("max-chars", c.max_chars), "x\ny", "ab");
    EXPECT_EQ(text(*cb), c.text);
    EXPECT_EQ(cb->has_value(), c.has_value);
    EXPECT_FALSE(cb->can_undo());  // a fresh control cannot be undone into another state
    EXPECT_EQ(cb->data_model()->get(0).as_string(), String("x"));  // entries keep their first line
    EXPECT_EQ(cb->selected_index(), std::string(c.text) == "ab" ? 1 : -1);
    EXPECT_TRUE(events(*cb).empty());
  }
  auto cb = make<ComboBox>(kw("prompt", "name"), kw("editable?", false));
  EXPECT_EQ(*cb->prompt(), String("name"));
  EXPECT_FALSE(cb->writable());
  EXPECT_TRUE(cb->get_option(opt::selection_context).is_null());
  EXPECT_EQ(cb->style_element(), String("ComboBox"));
  EXPECT_EQ(cb->test_type_name(), String("OrvoDropdown"));
  EXPECT_EQ(cb->ui_object()->ui_graphic()->class_name(), String("PlaceholderComboBoxUI"));
  EXPECT_EQ(test::raised_message<ControlValueException>([] { make<ComboBox>(kw("value", 3)); }),
            "Attempting to set ComboBox to a value of type: int");

  auto ui = make<RecordingComboUI>();
  make<ComboBox>(kw("ui-object", ui), "a", "b");
  EXPECT_EQ(ui->take(), (Strings{"dropdown 2"}));  // the built entries, once, when construction ends
}

// The text fields had the same fault: a multi-line value recorded an item at construction.
TEST_F(ComboBoxTest, TextFieldConstructionRecordsNothingEither) {
  auto f = make<TextField>(kw("value", "ab\ncd"));
  EXPECT_EQ(f->value(), String("ab"));
  EXPECT_FALSE(f->can_undo());
  auto p = make<PasswordField>(kw("value", "x\ny"));
  EXPECT_FALSE(p->can_undo());
  EXPECT_EQ(test::raised_message<ControlValueException>([] { make<TextField>(kw("value", 3)); }),
            "Attempting to set TextField to a value of type: int");
}

TEST_F(ComboBoxTest, TheStringInstanceRefusesOtherEntries) {
  auto cb = make<ComboBox>("a");
  EXPECT_EQ(test::raised_message([&] { cb->append(Any(3)); }), "The type of 3 is not a String");
  EXPECT_EQ(cb->size(), 2);  // the entry stays
  cb->append("-");           // a separator, no error
  EXPECT_EQ(cb->size(), 3);
  cb->set_value("a");
  // Picking the non-string entry is refused with the same message; nothing changes.
  EXPECT_EQ(test::raised_message([&] { cb->select_index_with_events(1); }), "The type of 3 is not a String");
  EXPECT_EQ(text(*cb), "a");
  EXPECT_EQ(cb->selected_index(), 0);
  EXPECT_TRUE(events(*cb).empty());
  EXPECT_EQ(test::raised_message([&] { make<ComboBox>(kw("data-model", make<DefaultListModel>("a", 2))); }),
            "The type of 2 is not a String");
}

// ---- value, events and the list selection ---------------------------------------------------------------

TEST_F(ComboBoxTest, ValueRulesAndEvents) {
  auto ui = make<RecordingComboUI>();
  auto cb = make<ComboBox>(kw("ui-object", ui), "red", "green");
  ui->take();
  ui->set_size(LayoutContext{}, GRect{});
  EXPECT_EQ(ui->take(), (Strings{"prompt"}));
  cb->set_value("green");
  EXPECT_EQ(cb->selected_index(), 1);
  ui->take();
  const auto refreshes = cb->state_refresh_count();
  cb->set_value("green");  // the text already shown: nothing at all
  EXPECT_EQ(cb->state_refresh_count(), refreshes);
  EXPECT_TRUE(events(*cb).empty());

  cb->set_value_with_events("green\nmore");  // compares what is stored: the first line
  EXPECT_EQ(events(*cb), (Strings{"ValueFinished"}));
  cb->set_value_with_events("blue");
  EXPECT_EQ(events(*cb), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_EQ(cb->selected_index(), -1);
  cb->unset_value();
  cb->set_value_with_events("");  // unset to set, although the text is the same
  EXPECT_EQ(events(*cb), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_TRUE(cb->has_value());
  EXPECT_EQ(cb->form_value().as_string(), String(""));

  // A test Select of a description that names no entry types it in.
  cb->test_run("Select", {Any("violet")});
  EXPECT_EQ(text(*cb), "violet");
  EXPECT_EQ(events(*cb), (Strings{"ValueChanged", "ValueFinished"}));
  cb->test_run("Select", {Any("red")});
  EXPECT_EQ(cb->selected_index(), 0);
  EXPECT_EQ(text(*cb), "red");
  EXPECT_EQ(events(*cb), (Strings{"ValueChanged", "ValueFinished"}));
}

TEST_F(ComboBoxTest, TypingSelectsTheEqualEntryQuietly) {
  auto ui = make<RecordingComboUI>();
  auto cb = make<ComboBox>(kw("ui-object", ui), "ab", "abc", "-", "ab");
  type(*cb, u"ab");
  EXPECT_EQ(cb->selected_index(), 0);
  EXPECT_TRUE(cb->pending_value());
  EXPECT_EQ(events(*cb), (Strings{"ValueChanged", "ValueChanged"}));
  type(*cb, u"c");
  EXPECT_EQ(cb->selected_index(), 1);
  type(*cb, u"d");
  EXPECT_EQ(cb->selected_index(), -1);
  cb->delete_by_key(false);
  cb->delete_by_key(false);
  EXPECT_EQ(cb->selected_index(), 0);
  // The selected entry that equals the text stays selected (not the first equal one).
  cb->select_index(3);
  EXPECT_EQ(cb->selected_index(), 3);
  EXPECT_EQ(cb->string_selected_range().size(), 2);  // the copied text is selected
  ui->take();
  cb->replace_selection_with_string("x\ny");  // the first line only
  EXPECT_EQ(text(*cb), "x");
  EXPECT_EQ(cb->selected_index(), -1);
  EXPECT_EQ(ui->take().front(), "after key");
  for (int i = 0; i < cb->for_loop_count(); ++i) EXPECT_FALSE(cb->row_selected(i));
}

TEST_F(ComboBoxTest, ModelReportsThatDropTheSelectedEntryUnsetTheField) {
  auto cb = make<ComboBox>(kw("value", "b"), "a", "b", "c");
  auto* m = cb->data_model<DefaultListModel>();
  m->insert("z", 0);
  EXPECT_EQ(cb->selected_index(), 2);
  EXPECT_EQ(text(*cb), "b");
  m->set(2, "B");  // the selected entry replaced
  EXPECT_FALSE(cb->has_value());
  EXPECT_EQ(text(*cb), "");
  EXPECT_EQ(cb->selected_index(), -1);
  cb->set_value("c");
  m->remove(3);
  EXPECT_FALSE(cb->has_value());
  EXPECT_TRUE(events(*cb).empty());
  cb->undo();  // the cleared text was an edit like any other, and comes back
  EXPECT_EQ(text(*cb), "c");
}

// ---- the limit -----------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, TheLimit) {
  auto cb = make<ComboBox>(kw("max-chars", 4), "abcdef", "abcdxy");
  EXPECT_EQ(test::raised_message([&] { cb->set_value("abcde"); }),
            "ComboBox value 'abcde' is too long. The maximum size is 4.");
  EXPECT_FALSE(cb->has_value());
  // Picking an entry that must be cut: its first four characters, the entry kept selected, one
  // ValueChanged, and no pending value once ValueFinished is queued.
  cb->select_index_with_events(1);
  EXPECT_EQ(text(*cb), "abcd");
  EXPECT_EQ(cb->selected_index(), 1);
  EXPECT_FALSE(cb->pending_value());
  EXPECT_EQ(events(*cb), (Strings{"ValueChanged", "ValueFinished"}));
  // Typing the cut text selects the first entry it was cut from.
  cb->unset_value();
  type(*cb, u"abcdz");  // the fifth character does not fit
  EXPECT_EQ(text(*cb), "abcd");
  EXPECT_EQ(cb->selected_index(), 0);
  cb->select_all();
  cb->replace_selection_with_string("123456");
  EXPECT_EQ(text(*cb), "1234");
  EXPECT_EQ(cb->selected_index(), -1);
  cb->undo();
  EXPECT_EQ(text(*cb), "abcd");  // what the cut insertion replaced, and nothing more
  events(*cb);

  // A model that already holds more than the limit (its message raised after the change): typed text
  // finds no room and nothing is inserted.
  EXPECT_EQ(test::raised_message([&] { cb->string_data_model()->splice("XY", 0); }),
            "ComboBox value 'XYabcd' is too long. The maximum size is 4.");
  caret(*cb, 6);
  cb->replace_selection_with_string("q");
  EXPECT_EQ(text(*cb), "XYabcd");
  EXPECT_EQ(events(*cb), Strings{});

  // A new limit empties the field and unsets it.
  cb->set_max_chars(2);
  EXPECT_EQ(text(*cb), "");
  EXPECT_FALSE(cb->has_value());
  EXPECT_EQ(cb->selected_index(), -1);
  EXPECT_EQ(cb->max_chars(), 2);
}

// ---- models --------------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, SwitchingListModelsKeepsTheTextAndRecordsNothing) {
  auto ui = make<RecordingComboUI>();
  auto cb = make<ComboBox>(kw("ui-object", ui), kw("value", "b"), "a", "b");
  ui->take();
  caret(*cb, 1);
  cb->set_data_model(make<DefaultListModel>("x", "y"));
  EXPECT_EQ(text(*cb), "b");
  EXPECT_EQ(cb->string_selected_range().point(), 1);  // the text part does not see the switch
  EXPECT_TRUE(cb->has_value());
  EXPECT_EQ(cb->selected_index(), -1);
  EXPECT_FALSE(cb->can_undo());  // not two items for a field the user never touched
  EXPECT_EQ(ui->take(), (Strings{"dropdown 2"}));
  cb->set_data_model(make<DefaultListModel>("q", "b"));
  EXPECT_EQ(cb->selected_index(), 1);
  EXPECT_FALSE(cb->can_undo());
  EXPECT_TRUE(events(*cb).empty());
  auto unset = make<ComboBox>("a");
  unset->set_data_model(make<DefaultListModel>(""));
  EXPECT_FALSE(unset->has_value());
  EXPECT_EQ(unset->selected_index(), -1);
}

TEST_F(ComboBoxTest, ReplacingTheTextModel) {
  auto cb = make<ComboBox>(kw("max-chars", 3), kw("value", "a"), "a", "bc");
  auto m = StringDataModel::create(String("bc"));
  cb->set_string_data_model(m);
  EXPECT_EQ(text(*cb), "bc");
  EXPECT_EQ(cb->selected_index(), 1);
  EXPECT_EQ(cb->string_selected_range().data_model(), m);
  m->splice("a", 0);  // the control hears its new model
  EXPECT_EQ(text(*cb), "abc");
  EXPECT_EQ(cb->selected_index(), -1);
  auto too_long = StringDataModel::create(String("abcd"));
  EXPECT_EQ(test::raised_message([&] { cb->set_string_data_model(too_long); }),
            "ComboBox value 'abcd' is too long. The maximum size is 3.");
  EXPECT_EQ(cb->string_data_model(), m);
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { cb->set_string_data_model(nullptr); }),
            "The string data model of a ComboBox cannot be null.");
  EXPECT_TRUE(events(*cb).empty());
}

// ---- undo ----------------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, UndoStack) {
  auto cb = make<ComboBox>();
  type(*cb, u"ab");
  // One item after one run of typing: one undo, and a second has nothing to do.
  EXPECT_TRUE(cb->can_undo());
  EXPECT_EQ(cb->redo_index(), 1);
  cb->undo();
  EXPECT_EQ(text(*cb), "");
  EXPECT_FALSE(cb->can_undo());
  EXPECT_EQ(test::raised_message([&] { cb->undo(); }), "Nothing to undo");
  cb->redo();
  EXPECT_EQ(text(*cb), "ab");
  EXPECT_EQ(test::raised_message([&] { cb->redo(); }), "Nothing to redo");
  // Moving the caret splits the run.
  caret(*cb, 1);
  type(*cb, u"x");
  EXPECT_EQ(text(*cb), "axb");
  cb->undo();
  EXPECT_EQ(text(*cb), "ab");
  cb->redo();
  // The limit drops the oldest items.
  cb->request_undo_stack_depth_limit(2);
  EXPECT_EQ(cb->stack_size(), 2);
  cb->set_value("new");
  EXPECT_EQ(cb->stack_size(), 2);
  cb->undo();
  cb->undo();
  EXPECT_EQ(text(*cb), "ab");
  EXPECT_FALSE(cb->can_undo());
  // A limit of 0 empties the stack, and nothing is recorded afterwards.
  cb->request_undo_stack_depth_limit(0);
  EXPECT_FALSE(cb->can_redo());
  type(*cb, u"z");
  EXPECT_FALSE(cb->can_undo());
  // A read-only field neither undoes nor redoes.
  cb->request_undo_stack_depth_limit(-1);
  type(*cb, u"q");
  cb->set_option(ComboBox::editable_option, false);
  EXPECT_FALSE(cb->can_undo());
  EXPECT_EQ(test::raised_message([&] { cb->undo(); }), "Nothing to undo");
  const std::string before = text(*cb);
  type(*cb, u"r");
  cb->delete_by_key(false);
  EXPECT_EQ(text(*cb), before);
}

// ---- a seeded walk -------------------------------------------------------------------------------------

// Typing, picking, list model edits, commits, undo and redo in random order. After each step: the text
// fits the limit, an unset field is empty with nothing selected, the selected entry names the text (or
// was cut to it), exactly that row is flagged, commits leave no pending value, a pick queues at most one
// ValueChanged; and the text after an undo or redo is the one seen when that many items were applied.
TEST_F(ComboBoxTest, SeededWalkAgainstSnapshots) {
  const std::vector<const char16_t*> pool = {u"ab", u"abc", u"abcdef", u"b", u"-", u"abcd", u"ba"};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int limit = seed % 2 ? 4 : -1;
    auto cb = make<ComboBox>(kw("max-chars", limit), "ab", "abcdef", "-", "b");
    cb->request_undo_stack_depth_limit(-1);
    std::vector<std::string> seen = {text(*cb)};  // seen[k]: the text with k items applied
    for (int step = 0; step < 150; ++step) {
      const int what = pick(0, 12);
      std::string op;
      auto* list = cb->data_model<DefaultListModel>();
      const int n = list->size();
      const int r0 = cb->redo_index();
      try {
        switch (what) {
          case 0: case 1: op = "type"; cb->type_character(u"abcx"[pick(0, 3)]); break;
          case 2: op = "backspace"; cb->delete_by_key(pick(0, 1) == 1); break;
          case 3: {
            op = "caret";
            const int size = cb->string_data_model()->size();
            cb->string_selected_range().set_anchor(pick(0, size));
            cb->string_selected_range().set_point(pick(0, size));
            break;
          }
          case 4: op = "pick"; if (n > 0) cb->select_index_with_events(pick(0, n - 1)); break;
          case 5: op = "append"; list->append(String(pool[static_cast<std::size_t>(pick(0, 6))])); break;
          case 6: op = "remove"; if (n > 0) list->remove(pick(0, n - 1)); break;
          case 7: op = "set"; if (n > 0) list->set(pick(0, n - 1), String(pool[static_cast<std::size_t>(pick(0, 6))])); break;
          case 8: op = "commit"; cb->set_value_with_events(String(pool[static_cast<std::size_t>(pick(0, 6))]).substr(0, 4)); break;
          case 9: op = "undo"; if (cb->can_undo()) cb->undo(); break;
          case 10: op = "redo"; if (cb->can_redo()) cb->redo(); break;
          case 11: op = "paste"; cb->replace_selection_with_string(pick(0, 1) ? "ab" : "xyz\nq"); break;
          case 12: op = "switch"; cb->set_data_model(make<DefaultListModel>("b", "abcd", "ab")); break;
        }
      } catch (const Exception& e) {
        FAIL() << op << " raised " << e.message().to_utf8();
      }
      SCOPED_TRACE(op);
      const std::string t = text(*cb);
      if (limit >= 0) ASSERT_LE(static_cast<int>(t.size()), limit);
      if (!cb->has_value()) {
        ASSERT_EQ(t, "");
        ASSERT_EQ(cb->selected_index(), -1);
      }
      const int sel = cb->selected_index();
      if (sel >= 0) {
        const std::string entry = cb->data_model()->get(sel).as_string().to_utf8();
        ASSERT_TRUE(entry == t || (limit >= 0 && static_cast<int>(t.size()) == limit && entry.substr(0, 4) == t))
            << entry << " for " << t;
      }
      for (int i = 0; i < cb->for_loop_count(); ++i) ASSERT_EQ(cb->row_selected(i), i == sel) << i;
      const Strings ev = events(*cb);
      if ((op == "pick" && n > 0) || op == "commit") {
        ASSERT_FALSE(cb->pending_value());
        ASSERT_LE(std::count(ev.begin(), ev.end(), "ValueChanged"), 1);
      }
      const int r = cb->redo_index();
      const auto size = static_cast<std::size_t>(cb->stack_size());
      if (op == "undo" || op == "redo") {
        if (r != r0) ASSERT_EQ(t, seen[static_cast<std::size_t>(r)]);
      } else {
        if (r != r0 || size + 1 != seen.size()) seen.resize(size + 1);
        seen[static_cast<std::size_t>(r)] = t;  // a new item, or the current typing run grown
      }
    }
    // Everything undone and redone again.
    while (cb->can_undo()) cb->undo();
    ASSERT_EQ(text(*cb), seen[0]);
    while (cb->can_redo()) {
      cb->redo();
      ASSERT_EQ(text(*cb), seen[static_cast<std::size_t>(cb->redo_index())]);
    }
  }
}

}  // namespace
}  // namespace orvo
