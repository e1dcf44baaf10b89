#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/text-area-ui.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

struct TextAreaTest : ::testing::Test {
  test::GuiHarness h;
  test::InputInjector in;
  TextAreaTest() { Clipboard::get_system_clipboard().clear(); }
  void key(char16_t v, bool shift = false, bool ctrl = false) { in.key(v, Modifiers{shift, ctrl, false, false}); }
};

String text(const TextArea& a) { return a.data_model()->to_String(); }

TEST_F(TextAreaTest, KeepsEveryLineAndTypesLineFeeds) {
  auto a = make<TextArea>(kw("value", "ab\ncd"));
  EXPECT_EQ(a->value(), String("ab\ncd"));
  a->become_active_from_traversal();  // the caret at the end
  key(KEY_ENTER);
  key(u'e');
  EXPECT_EQ(text(*a), String("ab\ncd\ne"));
  EXPECT_EQ(a->stack_size(), 1);  // one typing run, line feed included
  Clipboard::get_system_clipboard().write_text("1\n2");
  key(u'v', false, true);
  EXPECT_EQ(text(*a), String("ab\ncd\ne1\n2"));
  key(u'z', false, true);
  key(u'z', false, true);
  EXPECT_EQ(text(*a), String("ab\ncd"));
  key(u'y', false, true);
  EXPECT_EQ(text(*a), String("ab\ncd\ne"));
  EXPECT_EQ(a->test_type_name(), String("OrvoEdit"));
}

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
}  // namespace orvo
