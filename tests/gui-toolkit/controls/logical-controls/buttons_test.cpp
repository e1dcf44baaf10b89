/*
 * Drives a command button and its UI object through injected pointer, key and focus events on a
 * test clock, and checks when an Action fires and what state the UI shows. The fixture lays each
 * button out at a known size and records the clock time of every Action in one vector, so tests
 * can compare both the count and the exact times of clicks. Input goes to the button's graphic,
 * the UI object turns it into pressed, rollover and grabbed state, and the Action reaches the
 * handler added when the button was made. Timed tests advance the clock by hand; tests of queued
 * work run the harness until idle before they look.
 */
#include "gui-toolkit/controls/logical-controls/buttons.h"

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/button-uis.h"
#include "platform/core/Exception.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using S = ReactiveLabelState;

// A button with its UI laid out as 100 x 20 pt, input delivered as the window system delivers it, and
// every Action with its time.
class ButtonTest : public ::testing::Test {
protected:
  // Runs after the harness member is built and before a test body makes its first button, so the
  // label defaults are in place by then.
  ButtonTest() { logical_controls::install_reactive_label_defaults(); }

  // Buttons made within one test share the `actions` vector. A test that uses several of them, or
  // starts a new round, has to clear it or count on from the earlier clicks.
  Ref<CommandButton> make_button(Args args = {}) {
    auto b = make_with<CommandButton>(std::move(args));
    b->on<Action>([this](Action&) { actions.push_back(harness.now()); });
    // The size gives the pointer positions their meaning: x = 10 and y = 10 lie inside 100 x 20,
    // while `outside` lies beyond the right edge.
    test::lay_out(*b->ui_object()->ui_graphic(), pt(100), pt(20));
    return b;
  }
  // The cast result is dereferenced unchecked, so the button must already have a UI object of this
  // type.
  static CommandButtonUI& ui(CommandButton& b) { return *dynamic_cast<CommandButtonUI*>(b.ui_object()); }

  // Pointer positions in points, in the UI object's coordinates.
  void press(CommandButton& b, double x = 10) { input.press(*b.ui_object()->ui_graphic(), pt(x), pt(10)); }
  void move(CommandButton& b, double x) { input.motion(*b.ui_object()->ui_graphic(), pt(x), pt(10)); }
  void release(CommandButton& b, double x = 10) { input.release(*b.ui_object()->ui_graphic(), pt(x), pt(10)); }
  void key(CommandButton& b, char16_t c, Modifiers m = {}) { input.key(c, m, b.ui_object()->ui_graphic()); }
  // The release carries no modifiers, even when the key went down with Alt or Ctrl, so the tests
  // of chords rely on the character alone ending the hold.
  void key_release(CommandButton& b, char16_t c) { input.key_release(c, {}, b.ui_object()->ui_graphic()); }

  // Members are built in this order and destroyed in reverse, so the harness exists before the
  // injector and the log and outlives both.
  test::GuiHarness harness;
  test::InputInjector input;
  test::TestRecordLog log;
  std::vector<double> actions;
};

// Three times the laid-out width of 100, so a move here leaves the button whatever its border.
constexpr double outside = 300;

// The pressed look follows the pointer while the grab lasts, and the release clicks if the button
// is pressed at that moment. In "drag out and back in" the moves to 300 and 50 turn the state off
// and on again, so the release at 50 gives one click.
TEST_F(ButtonTest, PointerClicksFireOnReleaseOverTheButton) {
  struct Case {
    const char* name;
    std::vector<double> moves;  // x positions visited while held
    double release_x;
    std::size_t clicks;
  };
  const std::vector<Case> cases = {
      {"click", {}, 10, 1},
      {"drag out and release", {outside}, outside, 0},
      {"drag out and back in", {outside, 50}, 50, 1},
      {"wander inside", {20, 30, 40}, 40, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    actions.clear();
    // The log is kept for the whole test while `actions` is cleared for each case, so the entries
    // are counted from here.
    const auto logged = log.entries().size();
    auto b = make_button();
    press(*b);
    EXPECT_TRUE(ui(*b).button_pressed());
    EXPECT_TRUE(ui(*b).grabbed());
    EXPECT_TRUE(actions.empty());  // nothing on the press
    for (double x : c.moves) {
      move(*b, x);
      EXPECT_EQ(ui(*b).button_pressed(), x != outside);
      EXPECT_EQ(ui(*b).rollover(), x != outside);
    }
    release(*b, c.release_x);
    EXPECT_EQ(actions.size(), c.clicks);
    EXPECT_FALSE(ui(*b).button_pressed());
    EXPECT_FALSE(ui(*b).pointer_pressed());
    EXPECT_FALSE(ui(*b).grabbed());
    // A user click leaves one log entry, and a press that is dragged off leaves none.
    EXPECT_EQ(log.entries().size() - logged, c.clicks);
  }
}

// The leave already clears the rollover before a motion arrives outside. The motion that follows
// must still release the pressed look, though the rollover has nothing left to change.
TEST_F(ButtonTest, ALeaveBeforeTheMotionOutStillLetsTheButtonGo) {
  auto b = make_button();
  press(*b);
  input.leave(*b->ui_object()->ui_graphic(), pt(outside), pt(10));
  EXPECT_FALSE(ui(*b).rollover());
  move(*b, outside);
  EXPECT_FALSE(ui(*b).button_pressed());
  release(*b, outside);
  EXPECT_TRUE(actions.empty());

  // Back in through an enter, then a motion: the release clicks.
  press(*b);
  move(*b, outside);
  input.enter(*b->ui_object()->ui_graphic(), pt(10), pt(10));
  move(*b, 10);
  EXPECT_TRUE(ui(*b).button_pressed());
  release(*b);
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ButtonTest, TheButtonsLabelShowsItsState) {
  auto pressed = text("down");
  auto disabled = text("off");
  auto rl = make<ReactiveLabel>(kw("label", "OK"), kw("label-pressed", pressed), kw("label-disabled", disabled));
  auto b = make_button(Args().kw("reactive-label", rl));
  // Without a look and feel the button has a placeholder UI, which holds the label.
  EXPECT_NE(dynamic_cast<PlaceholderCommandButtonUI*>(b->ui_object()), nullptr);
  EXPECT_EQ(b->ui_object()->ui_graphic()->graphical_children().at(0).get(), rl.get());
  EXPECT_EQ(b->label(), rl.get());
  press(*b);
  EXPECT_EQ(rl->current_label(), pressed.get());
  move(*b, outside);
  // The grab is still held here, but the label goes by the pressed and rollover states, both of
  // which are off.
  EXPECT_EQ(rl->current_state(), S::normal);  // not shown pressed, and not over the button
  release(*b, outside);
  b->set_option(opt::enabled, false);
  EXPECT_EQ(rl->current_label(), disabled.get());
  b->remove_option(opt::enabled);
  EXPECT_EQ(rl->current_state(), S::normal);
}

// Grab and rollover are kept up without regard to the enabled state; only the pressed state, and
// with it the click, depends on it.
TEST_F(ButtonTest, ADisabledButtonTracksThePointerButNeverClicks) {
  auto b = make_button(Args().kw("enabled?", false));
  press(*b);
  EXPECT_TRUE(ui(*b).grabbed());
  EXPECT_TRUE(ui(*b).rollover());
  EXPECT_FALSE(ui(*b).button_pressed());
  release(*b);
  EXPECT_TRUE(actions.empty());
}

TEST_F(ButtonTest, FireOnPressFiresOnThePressOnly) {
  auto b = make_button(Args().kw("fire-on-press?", true));
  press(*b);
  EXPECT_EQ(actions.size(), 1u);
  release(*b);
  EXPECT_EQ(actions.size(), 1u);
  press(*b);
  // Leaving and coming back during the same hold must not count as a second press, so this round
  // adds one Action and the total is 2.
  move(*b, outside);
  move(*b, 10);
  release(*b);
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_FALSE(ui(*b).button_pressed());
}

// The times of the clicks of a repeating button held from `start` until `end`: one at the press, one after
// the delay, then one every interval (counted from each due time, as the clock does).
std::vector<double> repeat_times(double start, double end, double delay, double interval) {
  std::vector<double> t = {start};
  // Due times are summed step by step rather than multiplied out, so they gather the same rounding
  // as the clock and whole vectors can be compared exactly. A hold from 0 to 0.45 with delay 0.4
  // and interval 0.012 gives 0, 0.4, 0.412, 0.424, 0.436 and 0.448; the next, 0.46, is past the
  // end.
  for (double due = start + delay; due <= end; due += interval) t.push_back(due);
  return t;
}

TEST_F(ButtonTest, ARepeatingButtonClicksAtThePressAfterTheDelayThenEveryInterval) {
  auto b = make_button(Args().kw("repeating?", true));
  press(*b);
  harness.advance(1.0);
  release(*b);
  auto expected = repeat_times(0, 1.0, 0.4, 0.012);
  ASSERT_EQ(actions.size(), expected.size());
  // Fifty intervals of 0.012 fill the 0.6 s left after the delay, so the last due time falls on
  // 1.0 itself, where rounding decides whether it counts. The click at the press and the fifty
  // from 0.4 to 0.988 are sure, which makes 51.
  EXPECT_GE(actions.size(), 51u);  // 0, 0.4, 0.412, ... up to the release
  EXPECT_GT(actions.back(), 1.0 - 0.012);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(actions[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(actions[1], 0.4);
  EXPECT_NEAR(actions[2], 0.412, 1e-12);

  // Release stopped it.
  harness.advance(1.0);
  EXPECT_EQ(actions.size(), expected.size());
  EXPECT_FALSE(ui(*b).timer()->enabled());
}

TEST_F(ButtonTest, TheRepeatPausesOutsideAndResumesInside) {
  auto b = make_button(Args().kw("repeating?", true));
  press(*b);
  harness.advance(0.5);
  const auto at_half = actions.size();
  EXPECT_EQ(at_half, repeat_times(0, 0.5, 0.4, 0.012).size());
  move(*b, outside);
  harness.advance(0.2);
  EXPECT_EQ(actions.size(), at_half);  // paused
  // The timer keeps running while the pointer is outside and its ticks just do not click. That is
  // why the later clicks fall on the old beat instead of waiting for a new delay.
  EXPECT_TRUE(ui(*b).timer()->enabled());
  move(*b, 10);
  harness.advance(0.1);
  // Resumed on the timer's own beat.
  auto all = repeat_times(0, 0.8, 0.4, 0.012);
  std::size_t resumed = 0;
  // The lower bound is strict because a tick due at 0.7 belongs to the advance that ended there,
  // with the pointer still outside.
  for (double t : all) resumed += (t > 0.7 && t <= 0.8);
  EXPECT_EQ(actions.size(), at_half + resumed);
  EXPECT_GT(actions.back(), 0.7);
  release(*b);
  harness.advance(1.0);
  EXPECT_EQ(actions.size(), at_half + resumed);
}

TEST_F(ButtonTest, TheRepeatStopsOnGrabLossAndOnDisabling) {
  auto b = make_button(Args().kw("repeating?", true));
  press(*b);
  input.lose_grab();
  harness.advance(1.0);
  // The one click is that of the press; losing the grab neither clicks nor leaves the timer
  // running, though no release arrives.
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_FALSE(ui(*b).grabbed());

  actions.clear();
  press(*b);
  // A tick due exactly at the end of an advance is delivered within it, so the press and the end
  // of the delay make two clicks.
  harness.advance(0.4);
  EXPECT_EQ(actions.size(), 2u);
  b->set_option(opt::enabled, false);
  EXPECT_FALSE(ui(*b).timer()->enabled());
  EXPECT_FALSE(ui(*b).button_pressed());
  harness.advance(1.0);
  EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ButtonTest, RepeatTimingIsInheritedFromAncestors) {
  auto box = make<Frame>(kw("repeat-delay", Time::s(0.1)), kw("repeat-interval", Time::s(0.05)));
  auto b = make_button(Args().kw("repeating?", true));
  // The button joins the frame after it was made and laid out, so the delay and interval must be
  // looked up later than construction for this to pass.
  box->add(b);
  press(*b);
  harness.advance(0.2);
  release(*b);
  EXPECT_EQ(actions, repeat_times(0, 0.2, 0.1, 0.05));
}

TEST_F(ButtonTest, ActionKeys) {
  auto b = make_button();
  auto& u = ui(*b);
  // The placeholder has no action characters: the keyboard does not click it.
  EXPECT_FALSE(u.is_action_char(u' '));
  key(*b, u' ');
  key_release(*b, u' ');
  EXPECT_TRUE(actions.empty());

  u.add_action_char(u' ');
  EXPECT_TRUE(u.is_action_char(u' '));
  key(*b, u' ');
  EXPECT_TRUE(u.button_pressed());
  EXPECT_TRUE(actions.empty());  // the key clicks on its release
  // The repeated key-down comes while the first still holds the button. Counting it as another
  // press would break the single click expected at the release.
  key(*b, u' ');                  // auto-repeat of the held key adds nothing
  key_release(*b, u' ');
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_FALSE(u.button_pressed());

  // Alt without Ctrl is never an action key; Alt with Ctrl is.
  key(*b, u' ', {.alt = true});
  EXPECT_FALSE(u.action_char_key_pressed());
  key_release(*b, u' ');
  EXPECT_EQ(actions.size(), 1u);
  key(*b, u' ', {.ctrl = true, .alt = true});
  key_release(*b, u' ');
  EXPECT_EQ(actions.size(), 2u);

  // A key released while the pointer also holds the button does not click; the pointer's release does.
  press(*b);
  key(*b, u' ');
  key_release(*b, u' ');
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_TRUE(u.button_pressed());
  release(*b);
  EXPECT_EQ(actions.size(), 3u);

  u.remove_action_char(u' ');
  key(*b, u' ');
  key_release(*b, u' ');
  EXPECT_EQ(actions.size(), 3u);
}

TEST_F(ButtonTest, ActionKeysOfARepeatingButton) {
  auto b = make_button(Args().kw("repeating?", true));
  ui(*b).add_action_char(u'\r');
  key(*b, u'\r');
  EXPECT_EQ(actions.size(), 1u);  // on the press
  harness.advance(0.45);
  key_release(*b, u'\r');
  harness.advance(1.0);
  // The clock has run on for a second since the release, so equality also shows that the release
  // added no click and stopped the repeat.
  EXPECT_EQ(actions, repeat_times(0, 0.45, 0.4, 0.012));

  // Focus leaving while the key holds the button ends the repeat (the release will go elsewhere).
  actions.clear();
  // The button needs the focus first, or moving it to the other frame would take nothing away from
  // the button.
  b->become_active();
  key(*b, u'\r');
  auto elsewhere = make<Frame>();
  input.focus(*elsewhere);
  EXPECT_FALSE(ui(*b).button_pressed());
  EXPECT_FALSE(ui(*b).timer()->enabled());
  harness.advance(1.0);
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ButtonTest, TakeActionQueuesWithoutTheUI) {
  auto b = make_button();
  b->take_action();
  EXPECT_TRUE(actions.empty());
  // The Action is only queued at this point; the handler hears it when the harness runs the queue.
  EXPECT_EQ(test::pending_classes(b.get()), std::vector<std::string>{"Action"});
  harness.run_until_idle();
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_TRUE(log.entries().empty());  // the test recorder hears only user clicks
  EXPECT_FALSE(ui(*b).button_pressed());
}

TEST_F(ButtonTest, ClicksRunTheBoundCommand) {
  int runs = 0;
  auto cmd = make<SimpleCommand>("go", [&] { ++runs; });
  auto b = make_button(Args().kw("bound-command", cmd));
  // Pending work runs before the press, so that the command's state has reached the button by
  // then.
  harness.run_until_idle();
  press(*b);
  release(*b);
  EXPECT_EQ(runs, 1);

  // A disabled command disables the button, which then cannot be clicked.
  cmd->set_enabled(false);
  harness.run_until_idle();
  EXPECT_FALSE(b->enabled());
  // Disabling through the command writes a local option on the button. Enabling removes that
  // option instead of setting it to true, so a disabled ancestor would still count.
  EXPECT_TRUE(b->has_local_option(opt::enabled));
  press(*b);
  release(*b);
  EXPECT_EQ(runs, 1);
  // Enabled again, the button follows its ancestors again.
  cmd->set_enabled(true);
  harness.run_until_idle();
  EXPECT_TRUE(b->enabled());
  EXPECT_FALSE(b->has_local_option(opt::enabled));
  // Without a command the button is disabled.
  b->set_bound_command(nullptr);
  harness.run_until_idle();
  EXPECT_FALSE(b->enabled());
}

// A command that refuses to be run by a control, and counts its calls to show how far the button
// got with it.
class ShyCommand : public Command {
public:
  bool invokable_by_control() const override { return false; }
  void execute() override { ++runs; }
  void prepare() override { ++prepared; }
  int runs = 0, prepared = 0;
};

TEST_F(ButtonTest, OnActionLeavesTheEventUnconsumedWhenTheCommandDoesNotRun) {
  auto cmd = make<ShyCommand>();
  auto b = make_button(Args().kw("bound-command", cmd));
  auto e = make<Action>();
  b->handle_event(*e);
  // The command is prepared before it is asked whether it may run, so the count is 1 although
  // nothing executes.
  EXPECT_EQ(cmd->prepared, 1);
  EXPECT_EQ(cmd->runs, 0);
  EXPECT_FALSE(e->consumed());

  auto plain = make_button();
  auto consumed = make<Action>();
  consumed->consume();
  auto cmd2 = make<SimpleCommand>("x", nullptr);
  plain->set_bound_command(cmd2);
  auto fresh = make<Action>();
  plain->handle_event(*fresh);
  EXPECT_TRUE(fresh->consumed());
  EXPECT_EQ(cmd2->run_count(), 1u);
  plain->handle_event(*consumed);  // already consumed: the command does not run
  EXPECT_EQ(cmd2->run_count(), 1u);
}

TEST_F(ButtonTest, StyleElement) {
  struct Case { CommandButtonStyle style; const char* element; };
  for (auto c : {Case{CommandButtonStyle::standard, "CommandButton"},
                 Case{CommandButtonStyle::label_only, "CommandButton+label-only"},
                 Case{CommandButtonStyle::rollover, "CommandButton+rollover"}}) {
    auto b = make_button();
    auto refreshes = b->style_refresh_count();
    b->set_style(c.style);
    EXPECT_EQ(b->style_element(), String(c.element));
    EXPECT_EQ(b->style_refresh_count(), refreshes + 1);
  }
  // An explicit style element wins over the one derived from the style: the result is "Toolbar",
  // not "CommandButton+rollover".
  auto b = make_button(Args().kw("style", "rollover").kw("_style-element", "Toolbar"));
  EXPECT_EQ(b->style(), CommandButtonStyle::rollover);
  EXPECT_EQ(b->style_element(), String("Toolbar"));
}

TEST_F(ButtonTest, LabelsAndMnemonics) {
  auto b = make_button();
  EXPECT_EQ(b->label()->get_text(), String("CommandButton"));
  EXPECT_EQ(b->test_description(), Any(String("CommandButton")));
  EXPECT_EQ(b->test_type_name(), String("OrvoButton"));
  EXPECT_TRUE(b->get_bool(opt::avoid_page_break));
  EXPECT_FALSE(b->is_default());

  // A plain label is wrapped; its mnemonic becomes the button's.
  auto exit = make<Label>(kw("mnemonic", 'x'), "Exit");
  auto visual_refreshes = b->visual_refresh_count();
  b->set_label(exit);
  ReactiveLabel* wrapped = b->reactive_label();
  EXPECT_EQ(wrapped->visual_for(S::normal), exit.get());
  EXPECT_EQ(b->get_option(opt::mnemonic), Any(char16_t(u'x')));
  EXPECT_EQ(b->visual_refresh_count(), visual_refreshes + 1);
  EXPECT_EQ(b->ui_object()->ui_graphic()->graphical_children().at(0).get(), wrapped);  // the UI shows the new label
  b->set_reactive_label(Ref<ReactiveLabel>(wrapped));
  EXPECT_EQ(b->visual_refresh_count(), visual_refreshes + 1);  // the same label: nothing happens

  auto with_m = make_button(Args().kw("label", make<Label>(kw("mnemonic", 'm'), "Mail")));
  EXPECT_EQ(with_m->get_option(opt::mnemonic), Any(char16_t(u'm')));
  EXPECT_EQ(with_m->test_description(), Any(String("Mail")));
}

TEST_F(ButtonTest, MnemonicClicksOnlyWhenEnabled) {
  auto b = make_button();
  b->handle_mnemonic();
  EXPECT_EQ(test::pending_classes(b.get()), std::vector<std::string>{"Action"});
  // Empties the queue, so that the check after disabling sees only what the second mnemonic would
  // have added.
  harness.run_until_idle();
  b->set_option(opt::enabled, false);
  b->handle_mnemonic();
  EXPECT_TRUE(test::pending_classes(b.get()).empty());
}

TEST_F(ButtonTest, TestRunClick) {
  auto b = make_button();
  EXPECT_TRUE(b->test_run("Click", {}).is_null());
  // The click is complete when test_run returns, with no idle run between, unlike take_action,
  // which queues.
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(log.lines(b.get()), std::vector<std::string>{"Click"});
  EXPECT_EQ(GuiManager::current().focus_manager().focus(), b->ui_object()->ui_graphic());
  EXPECT_TRUE(ui(*b).focus());

  auto other = make_button();
  try {
    other->test_run("Click", {Any("extra")});
    FAIL() << "no assertion";
  } catch (const AssertionFailure& e) {
    EXPECT_EQ(e.condition(), String("args.size == 0"));
  }
  // The button takes the focus before the arguments are checked, so the failed call leaves it
  // focused but not clicked.
  EXPECT_EQ(GuiManager::current().focus_manager().focus(), other->ui_object()->ui_graphic());  // already active
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_THROW(other->test_run("Twist", {}), Error);
}

TEST_F(ButtonTest, LabelInsetMustBeADistance) {
  auto b = make_button();
  EXPECT_EQ(b->get_option(CommandButton::label_inset), Any(px(4)));
  EXPECT_THROW(b->set_option(CommandButton::label_inset, 4), Error);
  // The bare number is refused before it is stored, so the default stays in force.
  EXPECT_FALSE(b->has_local_option(CommandButton::label_inset));
  auto refreshes = b->visual_refresh_count();
  b->set_option(CommandButton::label_inset, pt(2));
  EXPECT_EQ(b->visual_refresh_count(), refreshes + 1);
}

TEST_F(ButtonTest, ActiveColorsFollowTheState) {
  auto box = make<Frame>(kw("pressed-color", "#FF0000"), kw("rollover-color", "#00FF00"));
  auto b = make_button();
  box->add(b);
  auto& u = ui(*b);
  press(*b);
  EXPECT_EQ(u.get_option(opt::color), Any("#FF0000"));
  move(*b, outside);
  EXPECT_TRUE(u.get_option(opt::color).is_null());
  move(*b, 10);
  box->remove_option(opt::pressed_color);
  // The colour is worked out anew from the inherited options on this call; the pointer has not
  // moved since the frame's option was removed.
  u.set_active_colors();
  EXPECT_EQ(u.get_option(opt::color), Any("#00FF00"));  // pressed falls back to the rollover colour
  // A colour that does not convert to a fill pattern does not count.
  box->set_option(opt::pressed_color, 42);
  u.set_active_colors();
  EXPECT_EQ(u.get_option(opt::color), Any("#00FF00"));
  release(*b);
  b->set_option(opt::enabled, false);
  EXPECT_FALSE(u.has_local_option(opt::color));
}

TEST_F(ButtonTest, FirstLayoutMarksTheUIRendered) {
  // Made without the fixture's helper, which would already have done the first layout.
  auto b = make_with<CommandButton>(Args());
  EXPECT_FALSE(ui(*b).has_been_rendered());
  test::lay_out(*b->ui_object()->ui_graphic(), pt(10), pt(10));
  EXPECT_TRUE(ui(*b).has_been_rendered());
}

// Adds nothing to the placeholder; its separate type lets the test tell which UI object the button
// received.
class FancyButtonUI : public PlaceholderCommandButtonUI {};

TEST_F(ButtonTest, ALookAndFeelSuppliesTheUI) {
  test::TestLookAndFeel laf;
  laf.register_ui<CommandButton, FancyButtonUI>();
  auto b = make_button();
  // From here on new UI objects are placeholders again, which the later generate_ui_object call
  // relies on. The first button keeps the one it was given.
  laf.clear_factory<CommandButton>();
  EXPECT_EQ(laf.made(), 1);
  EXPECT_NE(dynamic_cast<FancyButtonUI*>(b->ui_object()), nullptr);
  press(*b);
  release(*b);
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_THROW(make_button(Args().kw("ui-object", make<PlaceholderControlUI>())), CastException);
  auto given = make<PlaceholderCommandButtonUI>();
  EXPECT_EQ(make_button(Args().kw("ui-object", given))->ui_object(), given.get());
  // A replaced UI object takes the label along.
  b->generate_ui_object();
  EXPECT_NE(dynamic_cast<PlaceholderCommandButtonUI*>(b->ui_object()), nullptr);
  EXPECT_EQ(b->ui_object()->ui_graphic()->graphical_children().at(0).get(), b->label());
}

}  // namespace
}  // namespace orvo
