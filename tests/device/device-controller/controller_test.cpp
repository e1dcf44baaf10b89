#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "device/device-controller/cfg/win32/joystick-win32.h"
#include "device/device-controller/cfg/win32/trampoline-winmm.h"
#include "device/device-controller/controller.h"
#include "platform/core/Core.h"
#include "platform/winmm/testing/FakeJoyBackend.h"

using namespace orvo;
using winmm::FakeJoyBackend;
using Call = FakeJoyBackend::Call;

namespace {

const std::string could_not_open = "Could not open joystick device. Has a joystick driver been installed?";

// The catch would also accept a subclass of E, so the typeid comparison pins the exact class. An
// exception unrelated to E passes through and fails the test in the framework.
template <class E, class F>
void expect_raises(F&& f, const std::string& text) {
  try {
    f();
    ADD_FAILURE() << "nothing raised; expected: " << text;
  } catch (const E& e) {
    EXPECT_EQ(e.message().to_utf8(), text);
    EXPECT_TRUE(typeid(e) == typeid(E)) << "raised " << e.class_name().to_utf8();
  }
}

// Every test starts a fresh process as far as the package's state goes, with a scripted device backend.
class JoystickTest : public ::testing::Test {
protected:
  // The body runs after fake and scope are built, and the destructor's body before they are
  // destroyed, so both resets happen with the fake backend installed.
  JoystickTest() { reset_process_globals_for_testing(); }
  ~JoystickTest() override { reset_process_globals_for_testing(); }

  // Device 0 plugged in with these capabilities, and the answers to its queries after construction.
  Ref<Win32Joystick> open(const winmm::JOYCAPSA& caps, std::vector<FakeJoyBackend::Step> steps = {}) {
    // A device count chosen by the test is kept; otherwise there are two slots.
    if (fake.devices == 0) fake.devices = 2;
    fake.plug(0, caps);
    auto stick = make<Win32Joystick>(kw("device", 0));
    // Queued after construction, because the presence scan made while constructing also asks for a
    // position and would use up the first answer.
    fake.script(0, std::move(steps));
    return stick;
  }

  // Declared before scope, which refers to it: members are built in this order and destroyed in
  // reverse, so the fake outlives its installation.
  FakeJoyBackend fake;
  winmm::BackendScope scope{fake};
};

}  // namespace

TEST_F(JoystickTest, NoDriver) {
  fake.devices = 0;
  EXPECT_FALSE(Controller::present());
  EXPECT_FALSE(Controller::present(5)) << "without a driver no id is out of range";
  expect_raises<Exception>([] { Controller::default_(); }, could_not_open);
  EXPECT_TRUE(joystick_globals().initialized);
  // Even with no driver the scan leaves one entry, marked not valid, and no device is asked for
  // its position.
  EXPECT_EQ(joystick_globals().valid, std::vector<bool>{false});
  EXPECT_EQ(fake.count(Call::pos, 0), 0u);
}

TEST_F(JoystickTest, IdsTwoAndUpAreNeverValidAndNeverAskedOfTheSystem) {
  fake.devices = 4;
  // Four working devices are offered, so the refusal of 2 and 3 comes from the package's own limit
  // and not from a missing device.
  for (winmm::UINT id = 0; id < 4; ++id) fake.plug(id, FakeJoyBackend::make_caps(2, 2));
  EXPECT_TRUE(Controller::present(0));
  EXPECT_TRUE(Controller::present(1));
  EXPECT_FALSE(Controller::present(2));
  EXPECT_FALSE(Controller::present(3));
  expect_raises<Exception>([] { make<Win32Joystick>(kw("device", 3)); }, could_not_open);

  JOYCAPS caps;
  JOYINFOEX info;
  // These ids are turned down with 11 before the system is called, as the check of the call log at
  // the end confirms; a null record gets the same answer.
  for (int id : {2, 3, 16, -1}) {
    EXPECT_EQ(joyGetPosEx(id, &info), 11) << id;
    EXPECT_EQ(joyGetDevCaps(id, &caps), 11) << id;
  }
  EXPECT_EQ(joyGetDevCaps(0, nullptr), 11);
  EXPECT_EQ(joyGetPosEx(0, nullptr), 11);
  for (const Call& c : fake.calls()) EXPECT_LT(c.id, 2u) << "kind " << c.kind;
}

TEST_F(JoystickTest, DeviceIdOutOfRange) {
  fake.devices = 2;
  // The upper bound is the device count less one: two devices give 0-1, so 2 is the first id
  // refused. default_ shares the check and therefore its wording.
  const std::string tail = " specified to low-joystick-is-present? The value must be in the range 0-1.";
  expect_raises<Error>([] { Controller::present(5); }, "Invalid device id 5" + tail);
  expect_raises<Error>([] { Controller::present(-1); }, "Invalid device id -1" + tail);
  expect_raises<Error>([] { Controller::default_(2); }, "Invalid device id 2" + tail);
  EXPECT_FALSE(joystick_globals().initialized) << "a refused id does not scan";
  EXPECT_EQ(fake.count(Call::pos, 0), 0u);
}

TEST_F(JoystickTest, MessagesAreLocalisedBeforeFormatting) {
  fake.devices = 3;
  // The template is replaced before the numbers go in, and numbered places let a translation
  // reorder them: with three devices %2 is 2 and %1 is the id 7, giving "0-2 does not hold 7".
  auto previous = install_localizer([](const String& m) {
    return m.to_utf8().starts_with("Invalid device id") ? String("0-%2!s! does not hold %1!s!") : m;
  });
  expect_raises<Error>([] { Controller::present(7); }, "0-2 does not hold 7");
  install_localizer(previous);
}

TEST_F(JoystickTest, PresenceScanRunsOncePerProcess) {
  fake.devices = 2;
  fake.plug(0, FakeJoyBackend::make_caps(2, 2));
  EXPECT_TRUE(Controller::present(0));
  EXPECT_FALSE(Controller::present(1));
  // The two devices trade places after the scan, so a second scan would turn both answers round.
  fake.unplug(0);
  fake.plug(1, FakeJoyBackend::make_caps(2, 2));
  EXPECT_TRUE(Controller::present(0)) << "the scan's answer stands";
  EXPECT_FALSE(Controller::present(1)) << "a device plugged in after the scan is not seen";
  EXPECT_EQ(fake.count(Call::pos, 0), 1u);
  EXPECT_EQ(fake.count(Call::pos, 1), 1u);
  // Each scan request asks for the whole position record: 52 bytes, which is 13 fields of 4 bytes,
  // with the eight low flag bits set.
  for (const Call& c : fake.calls())
    if (c.kind == Call::pos) {
      EXPECT_EQ(c.size, 52u);
      EXPECT_EQ(c.flags, 255u);
    }

  reset_process_globals_for_testing();  // a new process scans again
  EXPECT_FALSE(Controller::present(0));
  EXPECT_TRUE(Controller::present(1));
  // The fake's log is not cleared by the reset, so the count is one request from each of the two
  // scans.
  EXPECT_EQ(fake.count(Call::pos, 0), 2u);
}

TEST_F(JoystickTest, SlotsReportedAfterTheScanAreNotPresent) {
  fake.devices = 1;
  fake.plug(0, FakeJoyBackend::make_caps(2, 2));
  EXPECT_TRUE(Controller::present(0));
  fake.devices = 2;  // the driver now offers more slots than were scanned
  fake.plug(1, FakeJoyBackend::make_caps(2, 2));
  // Id 1 now passes the range check, since two slots are reported, but the scan recorded just one;
  // the lookup must answer false for an id past its entries.
  EXPECT_FALSE(Controller::present(1));
  expect_raises<Exception>([] { make<Win32Joystick>(kw("device", 1)); }, could_not_open);
  EXPECT_EQ(fake.count(Call::pos, 1), 0u);
}

TEST_F(JoystickTest, AxesReadPlusOneAtTheMinimumAndMinusOneAtTheMaximum) {
  auto caps = FakeJoyBackend::make_caps(2, 0);
  caps.wYmin = 100;
  caps.wYmax = 300;
  struct Case { winmm::DWORD x, y; double ax, ay; };
  // With h = (raw - min) / (max - min), an axis reads 1 - 2h. For y over 100 to 300, raw 150 gives
  // h = 0.25 and reads 0.5; for x over 0 to 65534, raw 49150 gives h of about 0.75 and reads about
  // -0.5, hence the tolerance on x.
  const Case cases[] = {
      {0, 100, 1.0, 1.0}, {65534, 300, -1.0, -1.0}, {32767, 200, 0.0, 0.0}, {49150, 150, -0.5, 0.5}};
  std::vector<FakeJoyBackend::Step> steps;
  for (const auto& c : cases) steps.push_back(FakeJoyBackend::position({c.x, c.y}));
  auto stick = open(caps, steps);
  ASSERT_EQ(stick->number_of_axes(), 2);
  EXPECT_DOUBLE_EQ(stick->axis(0), 1.0) << "before the first query the raw data is zero";
  for (const auto& c : cases) {
    ASSERT_TRUE(stick->query());
    EXPECT_NEAR(stick->axis(0), c.ax, 1e-4) << c.x;
    EXPECT_DOUBLE_EQ(stick->axis(1), c.ay) << c.y;
  }
}

TEST_F(JoystickTest, AHatAddsTwoAxesThatReadItsDirection) {
  struct Case { winmm::DWORD pov; double horizontal, vertical; };
  // The hat's axes follow the four ordinary ones, as 4 (horizontal) and 5 (vertical). Directions
  // are matched exactly and not rounded: 12345 means 123.45 degrees, close to southeast, yet it
  // reads as centred.
  const Case cases[] = {
      {POV_CENTERED, 0, 0},    {POV_NORTH, 0, -1},     {POV_NORTHEAST, -1, -1}, {POV_EAST, -1, 0},
      {POV_SOUTHEAST, -1, 1},  {POV_SOUTH, 0, 1},      {POV_SOUTHWEST, 1, 1},   {POV_WEST, 1, 0},
      {POV_NORTHWEST, 1, -1},  {12345, 0, 0},
  };
  std::vector<FakeJoyBackend::Step> steps;
  for (const auto& c : cases) steps.push_back(FakeJoyBackend::position({0, 65534, 32767, 0}, 0, c.pov));
  auto stick = open(FakeJoyBackend::make_caps(4, 2, true), steps);
  ASSERT_EQ(stick->number_of_axes(), 6);
  EXPECT_DOUBLE_EQ(stick->axis(4), 0.0) << "the hat reads centred before the first query";
  EXPECT_DOUBLE_EQ(stick->axis(5), 0.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pov);
    ASSERT_TRUE(stick->query());
    EXPECT_DOUBLE_EQ(stick->axis(4), c.horizontal);
    EXPECT_DOUBLE_EQ(stick->axis(5), c.vertical);
    EXPECT_DOUBLE_EQ(stick->axis(0), 1.0);
    EXPECT_DOUBLE_EQ(stick->axis(1), -1.0);
    EXPECT_DOUBLE_EQ(stick->axis(2), 0.0);
  }
}

TEST_F(JoystickTest, MoreThanSixAxesFailConstruction) {
  expect_raises<ConstructorInitializationError>(
      [&] { open(FakeJoyBackend::make_caps(7, 2, true)); },
      "More axes were found for the joystick controller device than can be understood by the "
      "ORVO.DEVICE.CONTROLLER package.");
  // The limit of six covers the device's own axes and leaves out the hat's two, so six axes and a
  // hat give eight.
  EXPECT_EQ(open(FakeJoyBackend::make_caps(6, 2, true))->number_of_axes(), 8);
}

TEST_F(JoystickTest, AFailedQueryKeepsTheLastSnapshot) {
  auto stick = open(FakeJoyBackend::make_caps(2, 3),
                    {FakeJoyBackend::position({0, 65534}, JOY_BUTTON2),
                     FakeJoyBackend::failure(JOYERR_UNPLUGGED), FakeJoyBackend::position({65534, 0}, JOY_BUTTON3)});
  // pressed is a zero-based index, so JOY_BUTTON2 is expected as 1, and the other two buttons must
  // read as up.
  auto expect_snapshot = [&](double x, double y, int pressed) {
    EXPECT_DOUBLE_EQ(stick->axis(0), x);
    EXPECT_DOUBLE_EQ(stick->axis(1), y);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(stick->get_button_down(j), j == pressed) << j;
  };
  ASSERT_TRUE(stick->query());
  expect_snapshot(1, -1, 1);
  // A copy, so that the raw record can be compared after the failed query as well as the values
  // computed from it.
  const JOYINFOEX before = stick->joy_info();
  EXPECT_FALSE(stick->query()) << "unplugged";
  expect_snapshot(1, -1, 1);
  EXPECT_EQ(stick->joy_info().dwXpos, before.dwXpos);
  EXPECT_EQ(stick->joy_info().dwButtons, before.dwButtons);
  EXPECT_TRUE(stick->query()) << "plugged back";
  expect_snapshot(-1, 1, 2);
  fake.unplug(0);
  EXPECT_FALSE(stick->query());
  expect_snapshot(-1, 1, 2);
}

TEST_F(JoystickTest, AxisAndButtonIndexErrors) {
  // Two axes and a hat make indices 0 to 3 valid, as do four buttons, so -1 and 4 lie just outside
  // at either end.
  auto stick = open(FakeJoyBackend::make_caps(2, 4, true));
  for (int i : {-1, 4})
    expect_raises<Error>([&] { stick->axis(i); },
                         "Invalid axis (" + std::to_string(i) + ") specified in call to Win32Joystick.axis");
  for (int j : {-1, 4})
    expect_raises<Error>([&] { stick->get_button_down(j); }, "Invalid button (" + std::to_string(j) +
                                                                 ") specified in call to Win32Joystick.get-button-down?");
}

TEST_F(JoystickTest, AnEmptyRangeAndDataPastTheLimitsAreRefused) {
  auto caps = FakeJoyBackend::make_caps(3, 0);
  // The divisor max - min is 0 here: raw 500 gives 0/0 and raw 501 gives 1/0, and both must raise
  // instead of handing a meaningless number to the caller.
  caps.wXmin = caps.wXmax = 500;  // a device reporting an empty range
  caps.wYmin = 100;
  caps.wYmax = 300;
  auto stick = open(caps, {FakeJoyBackend::position({500, 501, 0}), FakeJoyBackend::position({501, 99, 0})});
  const std::string out_of_range = "Out of range data in Win32Joystick.axis";
  ASSERT_TRUE(stick->query());
  expect_raises<Error>([&] { stick->axis(0); }, out_of_range);
  expect_raises<Error>([&] { stick->axis(1); }, out_of_range);  // h = 2.005
  // The refusal is per axis: the third one still reads normally from the same snapshot.
  EXPECT_DOUBLE_EQ(stick->axis(2), 1.0);
  ASSERT_TRUE(stick->query());
  expect_raises<Error>([&] { stick->axis(0); }, out_of_range);
  // The accepted band is h in -1 .. 1, so data just below the minimum still reads (slightly above +1).
  EXPECT_NEAR(stick->axis(1), 1.0 + 2.0 / double(caps.wYmax - caps.wYmin), 1e-9);
}

TEST_F(JoystickTest, ButtonsFollowTheMasks) {
  // The device claims 40 buttons, but their state arrives as 32 bits. Indices 32 to 39 are
  // therefore accepted and read as up, even when every bit is set, while index 40 raises.
  auto stick = open(FakeJoyBackend::make_caps(2, 40),
                    {FakeJoyBackend::position({0, 0}, JOY_BUTTON1 | JOY_BUTTON3 | JOY_BUTTON32),
                     FakeJoyBackend::position({0, 0}, 0xFFFFFFFF)});
  EXPECT_EQ(stick->number_of_buttons(), 40);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(joystick_globals().button_masks[k], winmm::DWORD{1} << k);
  EXPECT_FALSE(stick->get_button_down(0)) << "no button reads pressed before the first query";
  ASSERT_TRUE(stick->query());
  for (int j = 0; j < 40; ++j) EXPECT_EQ(stick->get_button_down(j), j == 0 || j == 2 || j == 31) << j;
  ASSERT_TRUE(stick->query());
  for (int j = 0; j < 40; ++j) EXPECT_EQ(stick->get_button_down(j), j < 32) << "past the 32nd: " << j;
  expect_raises<Error>([&] { stick->get_button_down(40); },
                       "Invalid button (40) specified in call to Win32Joystick.get-button-down?");
}

TEST_F(JoystickTest, AJoystickIsOnlyEverBuiltWhole) {
  // Only make<Win32Joystick> reaches the constructor, and its init either finds the device or raises:
  // no joystick without a device is ever handed out, and a refused one asks nothing more of the system.
  static_assert(!std::is_default_constructible_v<Win32Joystick>);
  fake.devices = 2;
  expect_raises<Exception>([] { make<Win32Joystick>(kw("device", 1)); }, could_not_open);
  // The refusal rests on the scan's position request, so the capabilities are not fetched for an
  // absent device.
  EXPECT_EQ(fake.count(Call::caps, 1), 0u) << "nothing is asked after the refusal";
}

TEST_F(JoystickTest, DefaultOpensTheGivenDevice) {
  fake.devices = 2;
  fake.plug(1, FakeJoyBackend::make_caps(3, 6));
  Ref<Controller> c = Controller::default_(1);
  // default_ hands back the base type; the cast shows which class was built and gives access to
  // device().
  auto* stick = dynamic_cast<Win32Joystick*>(c.get());
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->device(), 1);
  EXPECT_EQ(stick->number_of_axes(), 3);
  EXPECT_EQ(stick->number_of_buttons(), 6);
  // Capabilities are read once, from the requested device, with no call spent on device 0.
  EXPECT_EQ(fake.count(Call::caps, 1), 1u);
  EXPECT_EQ(fake.count(Call::caps, 0), 0u);
}

TEST_F(JoystickTest, DummyJoystickReportsNothing) {
  Ref<Controller> dummy = make<DummyJoystick>();
  EXPECT_EQ(dummy->number_of_axes(), 0);
  EXPECT_EQ(dummy->number_of_buttons(), 0);
  EXPECT_FALSE(dummy->query());
  // Unlike Win32Joystick, the dummy accepts any of these indices, negative ones included, and
  // answers with a neutral value.
  for (int i : {-1, 0, 9}) {
    EXPECT_EQ(dummy->axis(i), 0.0);
    EXPECT_FALSE(dummy->get_button_down(i));
  }
  EXPECT_THROW(make<DummyJoystick>(kw("device", 0)), Error) << "its constructor takes nothing";
}

TEST_F(JoystickTest, WrappersPassAndCopyTheRecords) {
  fake.devices = 2;
  // Five axes over 10 to 20: U is the fifth and has its maximum at 20, while V would be the sixth
  // and stays 0.
  auto sys_caps = FakeJoyBackend::make_caps(5, 9, true, 10, 20);
  sys_caps.wMid = 7;
  sys_caps.wPeriodMax = 1000;
  std::snprintf(sys_caps.szPname, sizeof sys_caps.szPname, "%s", "Pad");
  auto step = FakeJoyBackend::position({1, 2, 3, 4, 5, 6}, 0x30, POV_EAST);
  step.info.dwButtonNumber = 2;
  step.info.dwReserved1 = 77;
  fake.plug(0, sys_caps);
  // The wrappers are called directly here, with no presence scan before them, so the first
  // joyGetPosEx takes the good answer and the second the failure.
  fake.script(0, {step, FakeJoyBackend::failure(JOYERR_UNPLUGGED)});

  JOYCAPS caps;
  ASSERT_EQ(joyGetDevCaps(0, &caps), 0);
  EXPECT_EQ(caps.wMid, 7);
  EXPECT_EQ(caps.wNumAxes, 5u);
  EXPECT_EQ(caps.wNumButtons, 9u);
  EXPECT_EQ(caps.wUmax, 20u);
  EXPECT_EQ(caps.wVmax, 0u);
  EXPECT_EQ(caps.wPeriodMax, 1000u);
  EXPECT_EQ(caps.wCaps, JOYCAPS_HASPOV);
  EXPECT_EQ(caps.szPname[0], 0) << "names are not copied";
  EXPECT_EQ(fake.calls().back().size, 404u);

  JOYINFOEX info;  // zero size and flags ask for the whole record
  ASSERT_EQ(joyGetPosEx(0, &info), 0);
  EXPECT_EQ(fake.calls().back().size, 52u);
  EXPECT_EQ(fake.calls().back().flags, 255u);
  EXPECT_EQ(info.dwVpos, 6u);
  EXPECT_EQ(info.dwButtons, 0x30u);
  EXPECT_EQ(info.dwButtonNumber, 2u);
  EXPECT_EQ(info.dwPOV, POV_EAST);
  EXPECT_EQ(info.dwReserved1, 77u);
  EXPECT_EQ(info.dwSize, 52u);

  JOYINFOEX kept;
  // Flags that are not zero go to the system as given, where a zero is replaced by 255.
  kept.dwFlags = JOY_RETURNX;
  kept.dwXpos = 99;
  EXPECT_EQ(joyGetPosEx(0, &kept), JOYERR_UNPLUGGED);
  EXPECT_EQ(fake.calls().back().flags, JOY_RETURNX);
  EXPECT_EQ(kept.dwXpos, 99u) << "a failure leaves the record alone";
  // dwSize stays 0 although the system needs a size, so a caller's record is written only on
  // success; after the good call above it holds 52.
  EXPECT_EQ(kept.dwSize, 0u);
  EXPECT_EQ(JOYINFOEX::sizeof_(), 52);
}
