/*
 * Checks what submit_button and reset_button build and what a click on them does in a form, in a
 * plain dialog and outside both. The shared click helper goes through test_run, which has run the
 * button's handlers by the time it returns; take_action instead queues an Action that arrives when
 * the harness runs. Submissions are observed through the sender a test installs on its HttpForm,
 * which receives the form and a Submission with the button's name, its value and the values of the
 * controls.
 */
#include "gui-toolkit/controls/logical-controls/http-form-btns.h"

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/button-uis.h"
#include "gui-toolkit/controls/logical-controls/text-fields.h"
#include "platform/core/Exception.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

class FormButtonsTest : public ::testing::Test {
protected:
  // The harness member is constructed before this body runs, so the label defaults are installed
  // with the harness already up.
  FormButtonsTest() { logical_controls::install_reactive_label_defaults(); }
  static void click(CommandButton& b) { b.test_run("Click", {}); }
  test::GuiHarness harness;
};

TEST_F(FormButtonsTest, ConstructionDefaultsAndAnOrdinaryButton) {
  auto submit = submit_button();
  EXPECT_EQ(submit->label()->get_text(), String("Submit"));
  // The default width is a minimum of 60 points built by ensure_min_size, while a width given by
  // keyword replaces it outright.
  EXPECT_EQ(submit->get_option(opt::width), Any(ensure_min_size(pt(60))));
  auto reset = reset_button(kw("label", "Clear"), kw("width", pt(80)));
  EXPECT_EQ(reset->label()->get_text(), String("Clear"));
  EXPECT_EQ(reset->get_option(opt::width), Any(pt(80)));
  EXPECT_EQ(reset_button()->label()->get_text(), String("Reset"));
  submit->set_label(make<Label>("Send"));
  EXPECT_EQ(submit->label()->get_text(), String("Send"));
  EXPECT_THROW(submit_button(kw("submit-name", 3)), CastException);
  EXPECT_THROW(submit_button(kw("no-such-option", 3)), Exception);

  // The label text goes through the localiser.
  Localizer previous = install_localizer([](const String& s) { return s == String("Submit") ? String("Senden") : s; });
  EXPECT_EQ(submit_button()->label()->get_text(), String("Senden"));
  // install_localizer returns the localiser it replaced; without putting it back, buttons made
  // later would still read "Senden".
  install_localizer(previous);
}

// A form with a text field, a password field, a checked and an unchecked check button and a radio group.
TEST_F(FormButtonsTest, ASubmitButtonHandsOverExactlyTheFormsValues) {
  auto form = make<HttpForm>();
  auto name = make<TextField>(kw("value", "Ada"));
  auto secret = make<PasswordField>(kw("value", "s3cret"));
  auto agree = make<CheckButton>(kw("value", true), kw("check-value", "yes"));
  auto spam = make<CheckButton>();
  auto size = radio_buttons(kw("value", "M"), "S", "M", "L");
  int extra_actions = 0;
  auto named = submit_button(kw("submit-name", "go"), kw("submit-value", "Send now"),
                             make_event_handler<Action>([&](Action&) { ++extra_actions; }));
  auto bare = submit_button();
  form->add(make<VBox>(name, secret, agree, spam, size, named, bare));

  std::vector<HttpForm::Submission> sent;
  form->set_sender([&](HttpForm& f, const HttpForm::Submission& s) {
    EXPECT_EQ(&f, form.get());
    sent.push_back(s);
  });
  click(*named);
  click(*bare);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].submit_name, Any("go"));
  EXPECT_EQ(sent[0].submit_value, Any("Send now"));
  EXPECT_TRUE(sent[1].submit_name.is_null());
  EXPECT_TRUE(sent[1].submit_value.is_null());
  EXPECT_EQ(extra_actions, 1);  // handlers given in the rest arguments run as well

  // The values follow the order of the controls in the form. The checked button contributes its
  // check-value "yes" rather than true, the unchecked one has no entry, and neither submit button
  // appears among the values.
  std::vector<std::pair<ValueControl*, Any>> expected = {
      {name.get(), Any("Ada")}, {secret.get(), Any("s3cret")}, {agree.get(), Any("yes")}, {size.get(), Any("M")}};
  EXPECT_EQ(sent[0].values, expected);
  EXPECT_EQ(sent[1].values, expected);

  // The queued programmatic click submits too, when its Action is delivered.
  named->take_action();
  EXPECT_EQ(sent.size(), 2u);
  harness.run_until_idle();
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(FormButtonsTest, OutsideAFormASubmitButtonRaisesAndAResetButtonDoesNothing) {
  const std::string message = "Button created by submit-button used outside of an HttpForm";
  auto loose = submit_button();
  EXPECT_EQ(test::raised_message([&] { click(*loose); }), message);
  auto dialog = make<Dialog>();
  auto in_dialog = submit_button();
  dialog->add(in_dialog);
  EXPECT_EQ(test::raised_message([&] { click(*in_dialog); }), message);  // a dialog that is not a form

  // A form without a sender refuses to drop what was entered.
  auto form = make<HttpForm>();
  auto in_form = submit_button();
  form->add(in_form);
  EXPECT_EQ(test::raised_message([&] { click(*in_form); }), "The HttpForm has no sender");
  // The refused submission is not counted either.
  EXPECT_EQ(form->submit_count(), 0u);

  auto loose_reset = reset_button();
  EXPECT_NO_THROW(click(*loose_reset));
}

TEST_F(FormButtonsTest, AResetButtonResetsItsDialogOnce) {
  auto dialog = make<Dialog>();
  auto check = make<CheckButton>(kw("value", true));
  auto text = make<TextField>(kw("value", "typed"));
  auto group = radio_buttons(kw("value", "b"), "a", "b");
  auto reset = reset_button();
  dialog->add(make<VBox>(check, text, group, reset));
  click(*reset);
  EXPECT_EQ(dialog->reset_count(), 1u);
  // Reset empties the controls instead of going back to the values they were made with: the check
  // button began as true, the field as "typed" and the group as "b".
  EXPECT_FALSE(check->value());
  EXPECT_FALSE(text->has_value());
  EXPECT_FALSE(group->has_value());

  // In a form it resets the form, and submits nothing.
  auto form = make<HttpForm>();
  int sends = 0;
  form->set_sender([&](HttpForm&, const HttpForm::Submission&) { ++sends; });
  auto form_reset = reset_button();
  form->add(form_reset);
  click(*form_reset);
  EXPECT_EQ(form->reset_count(), 1u);
  EXPECT_EQ(sends, 0);
}

}  // namespace
}  // namespace orvo
