// The multimedia joystick interface: the three calls, their records and codes, and the backend behind them.
//
// The calls have C linkage under their usual names. They go to the installed backend: the Linux joystick
// interface (/dev/input/jsN) unless a test has installed one of its own.
#pragma once

#include <cstdint>

namespace orvo::winmm {

using CHAR = char;
using WORD = std::uint16_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using MMRESULT = UINT;

inline constexpr UINT MAXPNAMELEN = 32;
inline constexpr UINT MAX_JOYSTICKOEMVXDNAME = 260;

// Result codes.
inline constexpr MMRESULT JOYERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT JOYERR_PARMS = 165;
inline constexpr MMRESULT JOYERR_NOCANDO = 166;
inline constexpr MMRESULT JOYERR_UNPLUGGED = 167;

inline constexpr UINT JOYSTICKID1 = 0;
inline constexpr UINT JOYSTICKID2 = 1;

// JOYCAPSA.wCaps bits.
inline constexpr UINT JOYCAPS_HASZ = 0x01;
inline constexpr UINT JOYCAPS_HASR = 0x02;
inline constexpr UINT JOYCAPS_HASU = 0x04;
inline constexpr UINT JOYCAPS_HASV = 0x08;
inline constexpr UINT JOYCAPS_HASPOV = 0x10;

// JOYINFOEX.dwFlags bits: which fields to fill.
inline constexpr DWORD JOY_RETURNX = 0x01;
inline constexpr DWORD JOY_RETURNY = 0x02;
inline constexpr DWORD JOY_RETURNZ = 0x04;
inline constexpr DWORD JOY_RETURNR = 0x08;
inline constexpr DWORD JOY_RETURNU = 0x10;
inline constexpr DWORD JOY_RETURNV = 0x20;
inline constexpr DWORD JOY_RETURNPOV = 0x40;
inline constexpr DWORD JOY_RETURNBUTTONS = 0x80;
inline constexpr DWORD JOY_RETURNALL = 0xFF;

// Point-of-view angles in hundredths of a degree, clockwise from forward.
inline constexpr DWORD JOY_POVCENTERED = 0xFFFF;
inline constexpr DWORD JOY_POVFORWARD = 0;
inline constexpr DWORD JOY_POVRIGHT = 9000;
inline constexpr DWORD JOY_POVBACKWARD = 18000;
inline constexpr DWORD JOY_POVLEFT = 27000;

struct JOYCAPSA {
  WORD wMid;
  WORD wPid;
  CHAR szPname[MAXPNAMELEN];
  UINT wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;
  UINT wNumButtons;
  UINT wPeriodMin, wPeriodMax;
  UINT wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
  UINT wCaps;
  UINT wMaxAxes, wNumAxes, wMaxButtons;
  CHAR szRegKey[MAXPNAMELEN];
  CHAR szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
};

struct JOYINFOEX {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos;
  DWORD dwButtons;
  DWORD dwButtonNumber;
  DWORD dwPOV;
  DWORD dwReserved1, dwReserved2;
};

static_assert(sizeof(JOYCAPSA) == 404 && sizeof(JOYINFOEX) == 52, "records keep the system's layout");

extern "C" {
// The number of device slots the driver offers, whether or not anything is plugged in; 0 means no driver.
UINT joyGetNumDevs();
// The capabilities of slot id; size must be sizeof(JOYCAPSA).
MMRESULT joyGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size);
// The position of slot id; info->dwSize must be sizeof(JOYINFOEX), info->dwFlags says what to fill.
// On failure the record is left as it was.
MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info);
}

// What answers the three calls.
class JoyBackend {
public:
  virtual ~JoyBackend() = default;
  virtual UINT num_devs() = 0;
  virtual MMRESULT caps(UINT id, JOYCAPSA* caps, UINT size) = 0;
  virtual MMRESULT pos(UINT id, JOYINFOEX* info) = 0;
};

// Installs backend (not owned) and answers the previous one; null restores the Linux backend. A test seam:
// the backend must outlive its installation.
JoyBackend* set_backend(JoyBackend* backend);

}  // namespace orvo::winmm
