#include "gui-toolkit/controls/logical-controls/group-box.h"

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "gui-toolkit/controls/logical-controls/group-box-ui.h"
#include "platform/core/Exception.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

class GroupBoxTest : public ::testing::Test {
protected:
  GroupBoxTest() { logical_controls::install_reactive_label_defaults(); }
  test::GuiHarness harness;
};

TEST_F(GroupBoxTest, TitleLabelAndMnemonic) {
  auto plain = make<GroupBox>();
  ASSERT_NE(plain->label(), nullptr);
  EXPECT_EQ(plain->label()->get_text(), String("GroupBox"));
  EXPECT_EQ(plain->style_element(), String("GroupBox"));
  EXPECT_NE(dynamic_cast<PlaceholderGroupBoxUI*>(plain->ui_object()), nullptr);
  EXPECT_FALSE(plain->get_bool(opt::takes_focus));
  EXPECT_FALSE(plain->get_bool(opt::discrete_select_in_range));
  // The UI object shows the title above the container.
  auto* ui = dynamic_cast<GroupBoxUI*>(plain->ui_object());
  ASSERT_NE(ui, nullptr);
  auto* body = dynamic_cast<Box*>(ui->content());
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->child_count(), 2u);
  EXPECT_EQ(&body->child(0), plain->label());
  EXPECT_EQ(&body->child(1), plain->contents());

  auto title = make<Label>(kw("mnemonic", u'g'), "Group");
  auto box = make<GroupBox>(kw("label", title));
  EXPECT_EQ(box->get_option(opt::mnemonic), Any(u'g'));
  const auto visuals = box->visual_refresh_count();
  box->set_label(title);  // the same label: nothing
  EXPECT_EQ(box->visual_refresh_count(), visuals);
  box->set_label(nullptr);  // the title goes, the mnemonic stays
  EXPECT_EQ(box->label(), nullptr);
  EXPECT_EQ(box->get_option(opt::mnemonic), Any(u'g'));
  EXPECT_EQ(box->visual_refresh_count(), visuals + 1);
  auto* b2 = dynamic_cast<Box*>(dynamic_cast<GroupBoxUI*>(box->ui_object())->content());
  ASSERT_EQ(b2->child_count(), 1u);
  EXPECT_EQ(&b2->child(0), box->contents());
  box->set_label(make<Label>("Other"));
  ASSERT_EQ(b2->child_count(), 2u);
  EXPECT_EQ(b2->child(0).get_text(), String("Other"));
}

TEST_F(GroupBoxTest, ContentGoesIntoTheContainer) {
  auto inner = make<CheckButton>();
  auto box = make<GroupBox>(inner);
  EXPECT_EQ(box->contents()->content(), inner.get());
  EXPECT_EQ(inner->get_option(opt::active_traversal_container).object(), box->contents());
  EXPECT_THROW(box->add(make<CheckButton>()), Error);  // the container holds one graphic
  auto other = make<CheckButton>();
  EXPECT_EQ(box->add(other, true).get(), other.get());
  box->remove_child();
  EXPECT_EQ(box->contents()->content(), nullptr);
  box->add(inner);
  box->clear();
  EXPECT_EQ(box->contents()->content(), nullptr);

  box->set_option(opt::tab_index, 3);
  EXPECT_EQ(box->contents()->get_option(opt::tab_index), Any(3));
  EXPECT_THROW(box->set_option(opt::tab_index, "first"), CastException);
  EXPECT_EQ(box->get_option(opt::tab_index), Any(3));  // refused, nothing changed
  box->remove_option(opt::tab_index);
  EXPECT_FALSE(box->contents()->has_local_option(opt::tab_index));
}

// A dialog: a check button, a group box holding a column of two check buttons, a last check button.
TEST_F(GroupBoxTest, TraversalAndTheMnemonicChooseAControlInsideTheGroup) {
  auto dialog = make<Dialog>();
  auto first = make<CheckButton>();
  auto in1 = make<CheckButton>();
  auto in2 = make<CheckButton>();
  auto last = make<CheckButton>();
  auto group = make<GroupBox>(kw("label", make<Label>(kw("mnemonic", u'o'), "Options")), make<VBox>(in1, in2));
  dialog->add(make<VBox>(first, group, last));
  auto active = [&](ActiveTraversor* t) { return static_cast<ActiveTraversor*>(t); };

  // The mnemonic activates the first control inside, never the box.
  EXPECT_TRUE(dialog->dispatch_mnemonic(u'o'));
  EXPECT_EQ(group->contents()->current_active(), active(in1.get()));
  EXPECT_TRUE(in1->ui_object()->ui_graphic()->has_key_focus());  // the box holds the group's place, never the focus
  EXPECT_EQ(dialog->current_active(), active(group.get()));
  EXPECT_FALSE(in1->value());  // it activates, it does not click

  // Once a control inside was active, coming back to the group returns to it.
  in2->become_active();
  first->become_active();
  EXPECT_TRUE(dialog->traverse());  // first -> the group, which hands the activation inside
  EXPECT_EQ(group->contents()->current_active(), active(in2.get()));
  EXPECT_TRUE(in2->ui_object()->ui_graphic()->has_key_focus());
  EXPECT_TRUE(dialog->traverse());  // and on to the control after the group
  EXPECT_EQ(dialog->current_active(), active(last.get()));

  // A disabled group box ignores its mnemonic.
  group->set_option(opt::enabled, false);
  EXPECT_FALSE(dialog->dispatch_mnemonic(u'o'));
}

}  // namespace
}  // namespace orvo
