/*
 * Sends injected pointer, key and grab events to frames and checks who hears each one, in which
 * coordinates and in what order. Pad turns the events it receives into log lines, which the first
 * two tests compare whole. The last two tests use Toggle: one through a complete click on its
 * placeholder UI, the other through a look and feel whose factory comes and goes.
 */
#include <gtest/gtest.h>

#include "platform/testing/GuiHarness.h"
#include "tests/platform/control-base/toggle.h"

namespace orvo {
namespace {

using test_controls::FancyToggleUI;
using test_controls::Toggle;
using test_controls::ToggleUI;
using Strings = std::vector<std::string>;

// Logs the pointer and key events it receives.
class Pad : public Frame {
public:
  Strings log;
  bool grab_on_press = true;
  void on_pointer_press(PointerPress& e) override {
    log.push_back("press " + std::to_string(int(e.x.points())));
    // Without the grab, later motion goes to whichever pad lies under the pointer, which is why
    // the grab test switches this off for the second pad.
    if (grab_on_press) GuiManager::current().grab_pointer(*this);
  }
  void on_pointer_motion(PointerMotion& e) override { log.push_back("motion " + std::to_string(int(e.x.points()))); }
  void on_pointer_release(PointerRelease& e) override { log.push_back("release " + std::to_string(int(e.x.points()))); }
  void on_grab_release(GrabRelease&) override { log.push_back("grab-release"); }
  void on_pointer_enter(PointerEnter&) override { log.push_back("enter"); }
  void on_pointer_leave(PointerLeave&) override { log.push_back("leave"); }
  void on_pointer_scroll(PointerScroll& e) override { log.push_back("wheel " + std::to_string(e.delta)); }
  void on_key_press(KeyPress& e) override {
    log.push_back(std::string("key ") + char(e.value) + (e.alt() ? "+alt" : "") + (e.no_modifiers() ? " plain" : ""));
  }
  void on_raw_key_release(RawKeyRelease& e) override { log.push_back(std::string("up ") + char(e.value)); }
};

struct InputTest : ::testing::Test {
  test::GuiHarness h;
  test::InputInjector in;
};

TEST_F(InputTest, TheGrabberGetsMotionAndReleaseAndThenAGrabRelease) {
  auto row = make<HBox>();
  auto pad = make<Pad>();
  auto other = make<Pad>();
  other->grab_on_press = false;
  row->add(pad);
  row->add(other);
  other->set_position(pt(100), pt(0));  // other's origin is 100pt to the right of pad's
  in.press(*pad, pt(5), pt(0));
  in.motion(*other, pt(10), pt(0));  // over other, but pad holds the grab: pad hears it, at x = 110
  // Released at 20 in the other pad, which is 120 for the grabber; the left release also ends the
  // grab, so grab-release follows it in the log.
  in.release(*other, pt(20), pt(0));
  in.motion(*other, pt(1), pt(0));  // the grab is over
  EXPECT_EQ(pad->log, (Strings{"press 5", "motion 110", "release 120", "grab-release"}));
  EXPECT_EQ(other->log, Strings{"motion 1"});
  // A release of another button does not end the grab; losing the window does.
  pad->log.clear();
  in.press(*pad, pt(0), pt(0));
  // The press was made with the left button, so this release is logged but leaves the grab in
  // place.
  in.release(*pad, pt(0), pt(0), right_button);
  EXPECT_TRUE(GuiManager::current().grabbed_object_p(*pad));
  in.lose_grab();
  EXPECT_EQ(pad->log, (Strings{"press 0", "release 0", "grab-release"}));
}

TEST_F(InputTest, KeysGoToTheFocusHolderWithTheirModifiers) {
  auto a = make<Pad>();
  auto b = make<Pad>();
  in.key('x');  // nobody has focus: nothing
  in.focus(*a);
  // Shift does not count as a modifier for no_modifiers(), so this key is still logged as plain,
  // while alt on the next one is not.
  in.key('a', Modifiers{.shift = true});
  in.key('b', Modifiers{.alt = true});
  in.key_release('a');
  // Names its target, so the press and release of z both reach b although a was given the focus.
  in.type("z", b.get());
  in.enter(*a);
  in.wheel(*a, pt(0), pt(0), -2);
  in.leave(*a);
  EXPECT_EQ(a->log, (Strings{"key a plain", "key b+alt", "up a", "enter", "wheel -2", "leave"}));
  EXPECT_EQ(b->log, (Strings{"key z plain", "up z"}));
}

TEST_F(InputTest, AClickOnAPlaceholderUiWorksLikeAnyClick) {
  test::TestRecordLog records;
  auto t = make<Toggle>();
  auto* ui = t->ui_object()->ui_graphic();
  // Gives the UI a size of 20 by 10, so that (5, 5) lies inside it and (50, 5) outside.
  test::lay_out(*ui, pt(20), pt(10));
  test::EventRecorder rec;
  // Press, drag out, release outside: nothing.
  in.press(*ui, pt(5), pt(5));
  in.motion(*ui, pt(50), pt(5));
  in.release(*ui, pt(50), pt(5));
  EXPECT_FALSE(t->value());
  // An ordinary click.
  in.click(*ui, pt(5), pt(5));
  EXPECT_TRUE(t->value());
  EXPECT_EQ(t->actions, 1);
  EXPECT_EQ(records.lines(), Strings{"Click"});
  h.run_until_idle();
  EXPECT_EQ(rec.classes(t.get()), (Strings{"ValueChanged", "ValueFinished"}));
  EXPECT_EQ(GuiManager::current().grabbed_object(), nullptr);
}

TEST_F(InputTest, ATestLookAndFeelServesRegisteredFactories) {
  test::TestLookAndFeel laf;
  laf.register_ui<Toggle, FancyToggleUI>();
  auto t = make<Toggle>();
  EXPECT_NE(dynamic_cast<FancyToggleUI*>(t->ui_object()), nullptr);
  // With the factory gone, the announced change makes the toggle fall back to its placeholder, so
  // the count of UIs made by the look and feel stays at 1.
  laf.clear_factory<Toggle>();
  laf.announce_change();
  EXPECT_EQ(dynamic_cast<FancyToggleUI*>(t->ui_object()), nullptr);
  EXPECT_EQ(laf.made(), 1);
}

}  // namespace
}  // namespace orvo
