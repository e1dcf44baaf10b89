// The package's view of the multimedia joystick interface: its records and constants, the wrappers that
// reach the system's calls, the presence check, and the package's per-process joystick state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Thread.h"
#include "package-frame/Names.h"

namespace orvo {

using CHAR = char;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

inline constexpr DWORD JOY_BUTTON1 = 1u << 0, JOY_BUTTON2 = 1u << 1, JOY_BUTTON3 = 1u << 2,
                       JOY_BUTTON4 = 1u << 3, JOY_BUTTON5 = 1u << 4, JOY_BUTTON6 = 1u << 5,
                       JOY_BUTTON7 = 1u << 6, JOY_BUTTON8 = 1u << 7, JOY_BUTTON9 = 1u << 8,
                       JOY_BUTTON10 = 1u << 9, JOY_BUTTON11 = 1u << 10, JOY_BUTTON12 = 1u << 11,
                       JOY_BUTTON13 = 1u << 12, JOY_BUTTON14 = 1u << 13, JOY_BUTTON15 = 1u << 14,
                       JOY_BUTTON16 = 1u << 15, JOY_BUTTON17 = 1u << 16, JOY_BUTTON18 = 1u << 17,
                       JOY_BUTTON19 = 1u << 18, JOY_BUTTON20 = 1u << 19, JOY_BUTTON21 = 1u << 20,
                       JOY_BUTTON22 = 1u << 21, JOY_BUTTON23 = 1u << 22, JOY_BUTTON24 = 1u << 23,
                       JOY_BUTTON25 = 1u << 24, JOY_BUTTON26 = 1u << 25, JOY_BUTTON27 = 1u << 26,
                       JOY_BUTTON28 = 1u << 27, JOY_BUTTON29 = 1u << 28, JOY_BUTTON30 = 1u << 29,
                       JOY_BUTTON31 = 1u << 30, JOY_BUTTON32 = 1u << 31;
inline constexpr DWORD JOY_RETURNALL = 255;
inline constexpr DWORD JOY_RETURNX = 1;
inline constexpr UINT JOYCAPS_HASPOV = 16;
inline constexpr int JOYERR_NOERROR = 0;
inline constexpr int JOYERR_UNPLUGGED = 167;
inline constexpr int MAXPNAMELEN = 32;
inline constexpr int MAX_JOYSTICKOEMVXDNAME = 260;
inline constexpr DWORD POV_CENTERED = 65535;
inline constexpr DWORD POV_NORTH = 0, POV_NORTHEAST = 4500, POV_EAST = 9000, POV_SOUTHEAST = 13500;
inline constexpr DWORD POV_SOUTH = 18000, POV_SOUTHWEST = 22500, POV_WEST = 27000, POV_NORTHWEST = 31500;

// The answer of the wrappers for an id the system is never asked about, or a missing record.
inline constexpr int joy_invalid_parameter = 11;

// A device's capabilities. The device call fills only the numeric fields; the names stay empty.
struct JOYCAPS {
  WORD wMid = 0, wPid = 0;
  std::array<CHAR, MAXPNAMELEN> szPname{};
  UINT wXmin = 0, wXmax = 0, wYmin = 0, wYmax = 0, wZmin = 0, wZmax = 0;
  UINT wNumButtons = 0;
  UINT wPeriodMin = 0, wPeriodMax = 0;
  UINT wRmin = 0, wRmax = 0, wUmin = 0, wUmax = 0, wVmin = 0, wVmax = 0;
  UINT wCaps = 0;
  UINT wMaxAxes = 0, wNumAxes = 0, wMaxButtons = 0;
  std::array<CHAR, MAXPNAMELEN> szRegKey{};
  std::array<CHAR, MAX_JOYSTICKOEMVXDNAME> szOEMVxD{};
};

// A position record.
struct JOYINFOEX {
  DWORD dwSize = 0, dwFlags = 0;
  DWORD dwXpos = 0, dwYpos = 0, dwZpos = 0, dwRpos = 0, dwUpos = 0, dwVpos = 0;
  DWORD dwButtons = 0, dwButtonNumber = 0, dwPOV = 0;
  DWORD dwReserved1 = 0, dwReserved2 = 0;

  // The size of the system's record.
  static constexpr int sizeof_() { return 52; }
};

// The number of device slots the system offers; 0 when there is no driver.
int joyGetNumDevs();
// Reads the capabilities of device 0 or 1 into caps; any other id, or no record, answers 11 without asking
// the system. Answers the system's code.
int joyGetDevCaps(int id, JOYCAPS* caps);
// Reads the position of device 0 or 1 into info, asking for info's dwSize and dwFlags (52 and
// JOY_RETURNALL when zero); any other id, or no record, answers 11. On failure info is left alone.
int joyGetPosEx(int id, JOYINFOEX* info);
// Whether device answered a position request in the process's one presence scan.
bool low_joystick_is_present(int device);
ORVO_NAME(low_joystick_is_present, "low-joystick-is-present?");

// Per-process state of the package. The scan result holds one entry per device slot the system reported
// at the time of the scan.
struct JoystickGlobals : PackageGlobals {
  bool initialized = false;             // Win32Joystick.initialized?: the presence scan has run
  std::vector<bool> valid;              // Win32Joystick.valid?: one entry per scanned slot
  std::array<DWORD, 32> button_masks{};  // JOY_BUTTON1 .. JOY_BUTTON32, rebuilt by each construction
};
JoystickGlobals& joystick_globals();

}  // namespace orvo
