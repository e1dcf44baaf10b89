// The joystick of the multimedia interface, device 0 or 1.
#pragma once

#include <vector>

#include "device/device-controller/cfg/win32/trampoline-winmm.h"
#include "device/device-controller/controller.h"
#include "package-frame/Names.h"

namespace orvo {

class Win32Joystick : public Controller {
  ORVO_MADE_BY_MAKE(Win32Joystick)
  // Keyword device:int (default 0). Raises Exception when the device is not present, and
  // ConstructorInitializationError when it has more axes than the six this package reads.
  void init(Args& args) override;

  int number_of_axes() const override;
  int number_of_buttons() const override;
  // False, keeping the last snapshot, when the device is unusable or the position request fails.
  bool query() override;
  // The raw minimum reads +1, the raw maximum -1. Raises for an index outside the axes, and for raw data
  // outside the device's range (a device reporting an empty range has no usable data).
  double axis(int index) const override;
  // Raises for an index outside the buttons; buttons past the 32nd never read pressed.
  bool get_button_down(int index) const override;
  ORVO_NAME(Win32Joystick::get_button_down, "get-button-down?");

  int device() const { return device_; }
  const JOYCAPS& joy_caps() const { return joy_caps_; }
  const JOYINFOEX& joy_info() const { return joy_info_; }

private:
  int device_ = -1;  // -1 until construction has found the device
  JOYCAPS joy_caps_;
  JOYINFOEX joy_info_;
  int numAxes_ = 0;  // wNumAxes, plus 2 for the hat
  // One entry per axis: the hat's two axes last, left/right then up/down, with min -1 and range 2.
  std::vector<int> axis_data_;
  std::vector<int> axis_min_;
  std::vector<int> axis_range_;
  // Pressed states of the buttons a position record can carry: min(wNumButtons, 32).
  std::vector<bool> button_data_;
  bool has_POV_ = false;
};

}  // namespace orvo
