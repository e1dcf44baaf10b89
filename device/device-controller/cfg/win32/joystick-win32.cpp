/*
 * Turns one multimedia joystick into polled axes and buttons. Construction checks that the device
 * is present, reads its capabilities and sizes the per-axis and per-button arrays from them. Each
 * successful query() then copies a position record into those arrays, and the readers work from
 * that copy without asking the device again. A hat is folded in as two extra axes after the stick
 * axes, so axis() scales both kinds with one formula.
 */
#include "device/device-controller/cfg/win32/joystick-win32.h"

#include <algorithm>

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {
constexpr int max_axes = 6;      // X, Y, Z, R, U, V
constexpr int max_buttons = 32;  // the bits of dwButtons

// The raw minimum and maximum of axis k, in X, Y, Z, R, U, V order.
UINT JOYCAPS::*const axis_mins[max_axes] = {&JOYCAPS::wXmin, &JOYCAPS::wYmin, &JOYCAPS::wZmin,
                                            &JOYCAPS::wRmin, &JOYCAPS::wUmin, &JOYCAPS::wVmin};
UINT JOYCAPS::*const axis_maxs[max_axes] = {&JOYCAPS::wXmax, &JOYCAPS::wYmax, &JOYCAPS::wZmax,
                                            &JOYCAPS::wRmax, &JOYCAPS::wUmax, &JOYCAPS::wVmax};
// Must keep the order of the two tables above: init() and query() use the same index for an axis's
// limits and its position.
DWORD JOYINFOEX::*const axis_positions[max_axes] = {&JOYINFOEX::dwXpos, &JOYINFOEX::dwYpos,
                                                    &JOYINFOEX::dwZpos, &JOYINFOEX::dwRpos,
                                                    &JOYINFOEX::dwUpos, &JOYINFOEX::dwVpos};

// Right is 1 and left is -1; diagonals count on both hat axes, so 4500 gives 1 here and 1 in
// hat_vertical. A centred hat, or an angle that is not one of the eight constants, gives 0.
int hat_horizontal(DWORD pov) {
  switch (pov) {
    case POV_NORTHEAST: case POV_EAST: case POV_SOUTHEAST: return 1;
    case POV_SOUTHWEST: case POV_WEST: case POV_NORTHWEST: return -1;
    default: return 0;
  }
}

int hat_vertical(DWORD pov) {
  switch (pov) {
    case POV_NORTH: case POV_NORTHEAST: case POV_NORTHWEST: return 1;
    case POV_SOUTHEAST: case POV_SOUTH: case POV_SOUTHWEST: return -1;
    default: return 0;
  }
}
}  // namespace

void Win32Joystick::init(Args& args) {
  const int device = args.take_or("device", 0).as_int();
  joy_caps_ = JOYCAPS();
  joy_info_ = JOYINFOEX();
  if (!low_joystick_is_present(device))
    raise<Exception>("Could not open joystick device. Has a joystick driver been installed?");
  device_ = device;
  joyGetDevCaps(device_, &joy_caps_);  // a device that answered a position has capabilities

  // Checked before anything is sized by the count.
  if (joy_caps_.wNumAxes > max_axes)
    raise<ConstructorInitializationError>(
        "More axes were found for the joystick controller device than can be understood by the "
        "ORVO.DEVICE.CONTROLLER package.");
  const int stick_axes = static_cast<int>(joy_caps_.wNumAxes);
  has_POV_ = (joy_caps_.wCaps & JOYCAPS_HASPOV) != 0;
  // With four stick axes and a hat this is 6: sticks at 0 to 3, left/right at 4, up/down at 5.
  numAxes_ = stick_axes + (has_POV_ ? 2 : 0);
  axis_data_.assign(static_cast<std::size_t>(numAxes_), 0);
  axis_min_.assign(static_cast<std::size_t>(numAxes_), 0);
  axis_range_.assign(static_cast<std::size_t>(numAxes_), 0);
  for (int i = 0; i < stick_axes; ++i) {
    // Widened to 64 bits so that a maximum below the minimum gives a negative difference instead
    // of wrapping as unsigned.
    const std::int64_t min = joy_caps_.*axis_mins[i];
    axis_min_[i] = static_cast<int>(min);
    axis_range_[i] = static_cast<int>(std::int64_t{joy_caps_.*axis_maxs[i]} - min);
  }
  if (has_POV_) {
    for (int i = numAxes_ - 2; i < numAxes_; ++i) {
      // With these limits axis() maps a hat value of -1 to +1, 0 to 0 and 1 to -1, so right and up
      // read -1.
      axis_min_[i] = -1;
      axis_range_[i] = 2;
    }
  }

  // Capped so that query() never indexes past the 32 masks; a device with 40 buttons gets 32
  // entries.
  button_data_.assign(std::min<std::size_t>(joy_caps_.wNumButtons, max_buttons), false);
  auto& masks = joystick_globals().button_masks;
  for (int k = 0; k < max_buttons; ++k) masks[k] = DWORD{1} << k;  // JOY_BUTTON1 .. JOY_BUTTON32

  Controller::init(args);
}

int Win32Joystick::number_of_axes() const { return device_ < 0 ? 0 : numAxes_; }

int Win32Joystick::number_of_buttons() const {
  return device_ < 0 ? 0 : static_cast<int>(joy_caps_.wNumButtons);
}

bool Win32Joystick::query() {
  if (device_ < 0) return false;
  // Set before each request because a successful read overwrites the whole record, these two
  // fields included.
  joy_info_.dwSize = JOYINFOEX::sizeof_();
  joy_info_.dwFlags = JOY_RETURNALL;
  if (joyGetPosEx(device_, &joy_info_) != JOYERR_NOERROR) return false;
  const int stick_axes = numAxes_ - (has_POV_ ? 2 : 0);
  for (int i = 0; i < stick_axes; ++i) axis_data_[i] = static_cast<int>(joy_info_.*axis_positions[i]);
  if (has_POV_) {
    axis_data_[numAxes_ - 2] = hat_horizontal(joy_info_.dwPOV);
    axis_data_[numAxes_ - 1] = hat_vertical(joy_info_.dwPOV);
  }
  const auto& masks = joystick_globals().button_masks;
  for (std::size_t j = 0; j < button_data_.size(); ++j)
    button_data_[j] = (joy_info_.dwButtons & masks[j]) != 0;
  return true;
}

double Win32Joystick::axis(int index) const {
  if (index < 0 || index >= numAxes_) error("Invalid axis (%d) specified in call to Win32Joystick.axis", index);
  const auto i = static_cast<std::size_t>(index);
  // An empty range carries no position (the division would give NaN or an infinity).
  if (axis_range_[i] == 0) error("Out of range data in Win32Joystick.axis");
  // For limits 0 and 65535, raw 0 gives h = 0 and a result of 1, and raw 65535 gives h = 1 and a
  // result of -1. Converting to double first keeps the subtraction from overflowing int.
  const double h = (double(axis_data_[i]) - double(axis_min_[i])) / double(axis_range_[i]);
  if (h < -1.0 || h > 1.0) error("Out of range data in Win32Joystick.axis");
  return 1.0 - 2.0 * h;
}

bool Win32Joystick::get_button_down(int index) const {
  if (index < 0 || std::int64_t{index} >= std::int64_t{joy_caps_.wNumButtons})
    error("Invalid button (%d) specified in call to Win32Joystick.get-button-down?", index);
  const auto j = static_cast<std::size_t>(index);
  // With 40 reported buttons, index 35 passes the check above but has no entry here, so it answers
  // false.
  return j < button_data_.size() && button_data_[j];
}

}  // namespace orvo
