// The pure half of the Linux joystick backend: how a /dev/input/jsN device's axes map onto the six
// logical axes and the point-of-view hat, its state built from js_event records, and the records the
// multimedia interface answers from them. No file descriptors here.
#pragma once

#include <linux/joystick.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "platform/winmm/winmm.h"

namespace orvo::winmm {

// Which js axis numbers serve as X, Y, Z, R, U, V and as the hat.
struct JsLayout {
  static constexpr int max_axes = 6;
  static constexpr int max_buttons = 32;
  static constexpr int axis_map_size = 0x40;  // ABS_CNT

  int axis_count = 0;                  // logical axes in use, at most max_axes
  std::array<std::uint8_t, max_axes> axis{};  // js axis number of each logical axis
  bool has_pov = false;
  std::uint8_t hat_x = 0, hat_y = 0;   // js axis numbers of ABS_HAT0X and ABS_HAT0Y
  int button_count = 0;                // as the driver reports it

  // From the driver's axis and button counts and its axis map (the ABS code of each js axis). The first
  // six axes in js order that are not the hat become X, Y, Z, R, U, V; ABS_HAT0X with ABS_HAT0Y is the hat.
  static JsLayout from(int axes, int buttons, const std::uint8_t* axis_map);

  // The capabilities record: every axis spans 0 .. 65534 with its centre at 32767.
  JOYCAPSA caps(std::string_view name) const;
};

// The current values of a device, as the driver's events leave them.
class JsState {
public:
  void apply(const js_event& e);
  void clear() { *this = JsState(); }

  std::int16_t axis(std::uint8_t number) const { return axes_[number]; }
  bool button(std::uint8_t number) const { return buttons_[number]; }

  // Fills the fields of info that info->dwFlags asks for; the others are left alone.
  void fill(const JsLayout& layout, JOYINFOEX& info) const;

  // Axis value -32768 .. 32767 to 0 .. 65534.
  static DWORD axis_position(std::int16_t value);
  // Hat signs to an angle: y below zero is forward.
  static DWORD pov_angle(int x, int y);

private:
  std::array<std::int16_t, 256> axes_{};
  std::bitset<256> buttons_;
};

}  // namespace orvo::winmm
