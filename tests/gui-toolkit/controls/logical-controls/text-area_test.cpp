/*
 * Drives TextArea through injected keys, its own edit methods and direct changes to its data
 * model, then compares text, selection, queued events and undo state with what a user should see.
 * Each route feeds the same undo stack, so keyboard edits and model edits unwind together. Value
 * events wait in the harness queue until it is run, so the tests drain it between steps to keep
 * each expected list short. The last test plays random edits against a plain string kept beside
 * the control.
 */
#include <gtest/gtest.h>

#include <random>

#include "gui-toolkit/controls/logical-controls/text-area-ui.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/testing/GuiHarness.h"
#include "text-state.h"

namespace orvo {
namespace {

// The system clipboard outlives a single test, so the constructor empties it; otherwise a paste
// could pick up text from an earlier test.
struct TextAreaTest : ::testing::Test {
  test::GuiHarness h;
  test::InputInjector in;
  TextAreaTest() { Clipboard::get_system_clipboard().clear(); }
  void key(char16_t v, bool shift = false, bool ctrl = false) { in.key(v, Modifiers{shift, ctrl, false, false}); }
};

String text(const TextArea& a) { return a.data_model()->to_String(); }

// Enter and 'e' each queue a ValueChanged yet share one undo entry, while the paste adds a second
// entry. Two undos therefore return to "ab\ncd", and one redo restores the typing and leaves the
// paste still redoable.
TEST_F(TextAreaTest, KeepsEveryLineAndTypesLineFeeds) {
  using test::expect_state;
  auto a = make<TextArea>(kw("value", "ab\ncd"));
  EXPECT_EQ(a->value(), String("ab\ncd"));
  expect_state(*a, {u"ab\ncd", true, false, false, false, {}}, "made");
  a->become_active_from_traversal();  // the caret at the end
  key(KEY_ENTER);
  key(u'e');
  expect_state(*a, {u"ab\ncd\ne", true, true, true, false, {"ValueChanged", "ValueChanged"}}, "typed");
  EXPECT_EQ(a->stack_size(), 1);  // one typing run, line feed included
  h.run_until_idle();
  Clipboard::get_system_clipboard().write_text("1\n2");
  key(u'v', false, true);
  expect_state(*a, {u"ab\ncd\ne1\n2", true, true, true, false, {"ValueChanged"}}, "pasted");
  h.run_until_idle();
  key(u'z', false, true);
  key(u'z', false, true);
  expect_state(*a, {u"ab\ncd", true, true, false, true, {"ValueChanged", "ValueChanged"}}, "both undone");
  h.run_until_idle();
  key(u'y', false, true);
  expect_state(*a, {u"ab\ncd\ne", true, true, true, true, {"ValueChanged"}}, "typing redone");
  EXPECT_EQ(a->test_type_name(), String("OrvoEdit"));
}

// Offsets in "ab\ncd\n" are a=0, c=3, d=4. From 4, Up first goes to the start of its own paragraph
// at 3, then to the previous one at 0. Shift+Down selects 0 to 3, line feed included.
TEST_F(TextAreaTest, UpAndDownMoveByParagraphsAndShiftExtends) {
  auto a = make<TextArea>(kw("value", "ab\ncd\n"));
  a->become_active();
  auto& r = a->selected_range();
  r.set_point(4);
  key(KEY_UP);
  EXPECT_EQ(r.point(), 3);
  key(KEY_UP);
  EXPECT_EQ(r.point(), 0);
  key(KEY_DOWN, true);
  EXPECT_EQ(r.anchor(), 0);
  EXPECT_EQ(r.point(), 3);
  key(KEY_DELETE);  // deletes the selected first line
  EXPECT_EQ(text(*a), String("cd\n"));
  key(u'z', false, true);
  EXPECT_EQ(text(*a), String("ab\ncd\n"));
}

TEST_F(TextAreaTest, TraversalLeavesTheCaretAfterTheLastCharacter) {
  auto a = make<TextArea>(kw("value", "abc"));
  EXPECT_TRUE(a->become_active_from_traversal());
  EXPECT_TRUE(a->selected_range().collapsed());
  EXPECT_EQ(a->selected_range().point(), 3);
}

// The recorder starts after the typing events are drained. Only a has an uncommitted edit, so only
// a reports ValueFinished.
TEST_F(TextAreaTest, FocusLeavingFinishesAPendingEdit) {
  auto a = make<TextArea>();
  auto b = make<TextArea>();
  a->become_active();
  key(u'x');
  h.run_until_idle();
  test::EventRecorder rec;
  b->become_active();
  h.run_until_idle();
  EXPECT_EQ(rec.count("ValueFinished", a.get()), 1u);
  EXPECT_EQ(rec.count("ValueFinished", b.get()), 0u);
}

}  // namespace

// Edits straight to the model, keys, an emptied model, a new model and a value set from outside: after each
// the remembered value for undo is the last non-empty text, and undoing everything puts the first text back.
TEST_F(TextAreaTest, TheValueRememberedForUndoFollowsEveryEdit) {
  auto a = make<TextArea>(kw("value", "0123456789"));
  // Up to 300 edits must stay undoable for the final unwinding to reach the first text.
  a->request_undo_stack_depth_limit(-1);
  std::u16string expect = u"0123456789", last = expect;
  auto check = [&](const char* step) {
    if (!expect.empty()) last = expect;
    EXPECT_EQ(text(*a), String(expect)) << step;
    EXPECT_EQ(a->previous_value_for_undo(), std::optional<String>(String(last))) << step;
  };
  auto& m = *a->data_model();
  // A fixed seed replays the same edits on each run, so a failing step can be reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 300; ++step) {
    const int n = static_cast<int>(expect.size());
    const int i = static_cast<int>(rng() % (n + 1));
    switch (rng() % 5) {
      case 0: {
        // At i == n the length is 0, so the model is left alone and the erase on the string is a
        // legal no-op.
        const int len = std::min<int>(n - i, 1 + rng() % 4);
        if (len > 0) m.remove(i, len);
        expect.erase(i, len);
        break;
      }
      case 1:
        a->selected_range().set_point(i);
        // Collapsing the range first makes the letter go in at i instead of replacing a selection.
        a->select_nothing();
        a->type_character(u'a' + step % 26);
        expect.insert(expect.begin() + i, u'a' + step % 26);
        break;
      case 2:
        a->selected_range().set_point(i);
        a->select_nothing();
        a->delete_by_key(!(i > 0 && step % 2));  // forward, or backspace
        if (i > 0 && step % 2) expect.erase(i - 1, 1);
        else if (i < n) expect.erase(i, 1);
        break;
      case 3:
        if (step % 7 == 0 && n > 0) {
          m.remove(0, n);  // emptied: the last text is kept
          expect.clear();
        }
        break;
      default:
        m.splice(String(u"xy"), i);
        expect.insert(i, u"xy");
    }
    check("edit");
  }
  while (a->can_undo()) a->undo();
  EXPECT_EQ(text(*a), String("0123456789"));

  a->data_model()->splice(String("!"), 0);
  EXPECT_EQ(a->previous_value_for_undo(), std::optional<String>(String("!0123456789")));
  // A new model restarts the remembered value: "new" loses its first letter, and one undo brings
  // it back.
  a->set_data_model(StringDataModel::create("new"));
  a->data_model()->remove(0, 1);
  EXPECT_EQ(a->previous_value_for_undo(), std::optional<String>(String("ew")));
  a->undo();
  EXPECT_EQ(text(*a), String("new"));
}

}  // namespace orvo
