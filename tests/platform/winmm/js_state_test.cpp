/*
 * Checks how Linux joystick events become winmm records. A layout built from a device's axis codes
 * decides which js axis feeds which record field, while a state gathers events and later writes
 * them into a JOYINFOEX through such a layout. The early tests take the layout and the value
 * conversions alone, and the last one joins both halves, applying events before filling. Codes and
 * events are made in memory, so no device is needed.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/winmm/JsState.h"

using namespace orvo::winmm;

namespace {
js_event event(std::uint8_t type, std::uint8_t number, std::int16_t value) {
  return js_event{0, value, type, number};
}

// Only the first codes.size() map entries mean anything. The rest stay zero, which is also the
// value of ABS_X, so the count passed beside the map is what marks the end.
JsLayout layout_of(std::vector<std::uint8_t> codes, int buttons = 0) {
  std::uint8_t map[JsLayout::axis_map_size] = {};
  std::copy(codes.begin(), codes.end(), map);
  return JsLayout::from(static_cast<int>(codes.size()), buttons, map);
}
}  // namespace

TEST(JsLayout, MapsTheFirstSixStickAxesAndTheHat) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> axes;  // js numbers of X, Y, Z, R, U, V in use
    bool pov;
    std::uint8_t hat_x, hat_y;
    UINT caps;
  };
  // Slots are handed out in the order of the axes that are not part of a hat: with the hat at js 0
  // and 1, js 2 feeds X and js 3 feeds Y. X and Y have no capability bit, so the flags begin at Z.
  const Case cases[] = {
      {"gamepad with hat", {ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_HAT0X, ABS_HAT0Y}, {0, 1, 2, 3}, true, 4, 5,
       JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV},
      {"hat listed first", {ABS_HAT0X, ABS_HAT0Y, ABS_X, ABS_Y}, {2, 3}, true, 0, 1, JOYCAPS_HASPOV},
      {"eight stick axes", {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_RUDDER},
       {0, 1, 2, 3, 4, 5}, false, 0, 0, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV},
      {"half a hat is an axis", {ABS_X, ABS_Y, ABS_HAT0X}, {0, 1, 2}, false, 0, 0, JOYCAPS_HASZ},
      {"no axes", {}, {}, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JsLayout layout = layout_of(c.codes, 12);
    ASSERT_EQ(layout.axis_count, static_cast<int>(c.axes.size()));
    for (std::size_t k = 0; k < c.axes.size(); ++k) EXPECT_EQ(layout.axis[k], c.axes[k]) << k;
    EXPECT_EQ(layout.has_pov, c.pov);
    if (c.pov) {
      EXPECT_EQ(layout.hat_x, c.hat_x);
      EXPECT_EQ(layout.hat_y, c.hat_y);
    }
    const JOYCAPSA caps = layout.caps("pad");
    EXPECT_EQ(caps.wNumAxes, c.axes.size());
    EXPECT_EQ(caps.wCaps, c.caps);
    EXPECT_EQ(caps.wNumButtons, 12u);
  }
}

TEST(JsLayout, CapsRecord) {
  const JsLayout layout = layout_of({ABS_X, ABS_Y}, 40);
  const JOYCAPSA caps = layout.caps(std::string(50, 'n'));
  EXPECT_EQ(caps.wNumButtons, 32u) << "a position record carries 32 buttons";
  EXPECT_EQ(caps.wMaxButtons, 32u);
  EXPECT_EQ(caps.wMaxAxes, 6u);
  EXPECT_EQ(caps.wXmin, 0u);
  EXPECT_EQ(caps.wXmax, 65534u);
  EXPECT_EQ(caps.wYmax, 65534u);
  EXPECT_EQ(std::string(caps.szPname), std::string(31, 'n')) << "the name is cut and terminated";
  EXPECT_EQ(caps.szRegKey[0], 0);
}

TEST(JsState, AxisValuesSpanTheRangeWithAnExactCentre) {
  EXPECT_EQ(JsState::axis_position(-32768), 0u);
  // Adding 32767 maps -32767..32767 onto 0..65534 with 0 at 32767. The one value below that,
  // -32768, would give -1 and is held at 0.
  EXPECT_EQ(JsState::axis_position(-32767), 0u);
  EXPECT_EQ(JsState::axis_position(0), 32767u);
  EXPECT_EQ(JsState::axis_position(32767), 65534u);
}

TEST(JsState, HatSignsGiveTheEightDirections) {
  struct Case { int x, y; DWORD angle; };
  // Angles are hundredths of a degree clockwise from up, and negative y is up. Only the signs
  // count, so (5, 5) is down-right, 13500.
  const Case cases[] = {
      {0, 0, 65535},      {0, -32767, 0},      {1, -1, 4500},      {32767, 0, 9000},
      {5, 5, 13500},      {0, 32767, 18000},   {-1, 1, 22500},     {-32767, 0, 27000},
      {-32768, -32768, 31500},
  };
  for (const auto& c : cases) EXPECT_EQ(JsState::pov_angle(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST(JsState, FillsWhatTheFlagsAskFor) {
  const JsLayout layout = layout_of({ABS_X, ABS_HAT0X, ABS_HAT0Y, ABS_Y}, 40);
  JsState state;
  // Here js 0 feeds X, js 3 feeds Y and js 1 and 2 are the hat. The INIT bit must not hide the
  // event type, and the event of type 0x04 must leave axis 0 and button 0 alone.
  for (const js_event& e : {event(JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32768), event(JS_EVENT_AXIS, 3, 0),
                            event(JS_EVENT_AXIS, 1, 32767), event(JS_EVENT_AXIS, 2, -32767),
                            event(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1), event(JS_EVENT_BUTTON, 31, 1),
                            event(JS_EVENT_BUTTON, 35, 1), event(JS_EVENT_BUTTON, 4, 1),
                            event(JS_EVENT_BUTTON, 4, 0), event(0x04, 0, 99)})
    state.apply(e);

  JOYINFOEX all{};
  all.dwSize = sizeof all;
  all.dwFlags = JOY_RETURNALL;
  state.fill(layout, all);
  EXPECT_EQ(all.dwXpos, 0u);
  EXPECT_EQ(all.dwYpos, 32767u);
  EXPECT_EQ(all.dwZpos, 0u) << "an axis the device lacks";
  EXPECT_EQ(all.dwPOV, 4500u);
  EXPECT_EQ(all.dwButtons, DWORD{1} | (DWORD{1} << 31)) << "button 35 is beyond the record";
  EXPECT_EQ(all.dwButtonNumber, 2u);

  JOYINFOEX some{};
  some.dwFlags = JOY_RETURNY | JOY_RETURNBUTTONS;
  // The 7 marks fields whose flags are not set, which fill must not touch.
  some.dwXpos = some.dwPOV = 7;
  state.fill(layout, some);
  EXPECT_EQ(some.dwXpos, 7u);
  EXPECT_EQ(some.dwPOV, 7u);
  EXPECT_EQ(some.dwYpos, 32767u);
  EXPECT_EQ(some.dwButtonNumber, 2u);

  JOYINFOEX no_hat{};
  no_hat.dwFlags = JOY_RETURNPOV;
  // The state still holds the hat's deflection from above, but a layout without a hat reports
  // centred.
  state.fill(layout_of({ABS_X}), no_hat);
  EXPECT_EQ(no_hat.dwPOV, JOY_POVCENTERED);
}
