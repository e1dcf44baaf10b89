/*
 * Stands between the package's own joystick records and the system's multimedia calls. Each device
 * wrapper checks the id and the pointer, calls the system with a local record of the system's
 * type, and copies the result out only on success. The presence check uses the position wrapper to
 * scan the slots once per process, and later calls answer from the stored result.
 */
#include "device/device-controller/cfg/win32/trampoline-winmm.h"

#include "platform/core/Message.h"
#include "platform/winmm/winmm.h"
#include "package-frame/Names.h"

namespace orvo {

namespace {
// Only the first two joysticks are reachable.
bool reachable(int id) { return id == 0 || id == 1; }
// Call only after reachable() has accepted the id, since any id other than 0 maps to the second
// joystick.
winmm::UINT system_id(int id) { return id == 0 ? winmm::JOYSTICKID1 : winmm::JOYSTICKID2; }
}  // namespace

JoystickGlobals& joystick_globals() { return process_globals<JoystickGlobals>(); }

int joyGetNumDevs() { return static_cast<int>(winmm::joyGetNumDevs()); }

// Fields are copied one by one because the package's record is a separate type from the system's.
// On a failure code caps keeps its earlier contents.
int joyGetDevCaps(int id, JOYCAPS* caps) {
  if (!reachable(id) || !caps) return joy_invalid_parameter;
  winmm::JOYCAPSA sys{};
  const auto result = static_cast<int>(winmm::joyGetDevCapsA(system_id(id), &sys, sizeof sys));
  if (result != JOYERR_NOERROR) return result;
  caps->wMid = sys.wMid;
  caps->wPid = sys.wPid;
  caps->wXmin = sys.wXmin;
  caps->wXmax = sys.wXmax;
  caps->wYmin = sys.wYmin;
  caps->wYmax = sys.wYmax;
  caps->wZmin = sys.wZmin;
  caps->wZmax = sys.wZmax;
  caps->wNumButtons = sys.wNumButtons;
  caps->wPeriodMin = sys.wPeriodMin;
  caps->wPeriodMax = sys.wPeriodMax;
  caps->wRmin = sys.wRmin;
  caps->wRmax = sys.wRmax;
  caps->wUmin = sys.wUmin;
  caps->wUmax = sys.wUmax;
  caps->wVmin = sys.wVmin;
  caps->wVmax = sys.wVmax;
  caps->wCaps = sys.wCaps;
  caps->wMaxAxes = sys.wMaxAxes;
  caps->wNumAxes = sys.wNumAxes;
  caps->wMaxButtons = sys.wMaxButtons;
  return result;
}

int joyGetPosEx(int id, JOYINFOEX* info) {
  if (!reachable(id) || !info) return joy_invalid_parameter;
  winmm::JOYINFOEX sys{};
  // The defaults go into the local record, so a caller's zero size or flags stay zero if the
  // request fails.
  sys.dwSize = info->dwSize ? info->dwSize : JOYINFOEX::sizeof_();
  sys.dwFlags = info->dwFlags ? info->dwFlags : JOY_RETURNALL;
  const auto result = static_cast<int>(winmm::joyGetPosEx(system_id(id), &sys));
  if (result != JOYERR_NOERROR) return result;
  *info = {sys.dwSize, sys.dwFlags, sys.dwXpos, sys.dwYpos, sys.dwZpos, sys.dwRpos, sys.dwUpos,
           sys.dwVpos, sys.dwButtons, sys.dwButtonNumber, sys.dwPOV, sys.dwReserved1, sys.dwReserved2};
  return result;
}

// Relies on the shared state: the first call that gets past the range check scans every slot,
// whichever device was asked about. A joystick plugged in or removed afterwards does not change
// the answer.
bool low_joystick_is_present(int device) {
  auto& g = joystick_globals();
  const int n = joyGetNumDevs();
  if (n <= 0) {
    // With no slots, a single absent entry stands in for the scan and counts as the process's one
    // scan, so slots reported later are still answered as not present.
    if (!g.initialized) g.valid.assign(1, false);
    g.initialized = true;
    return false;
  }
  // Checked against the current slot count, not the scanned one: with 16 slots, 15 is accepted and
  // 16 is an error.
  if (device < 0 || device >= n)
    error("Invalid device id %1!s! specified to low-joystick-is-present? The value must be in the range 0-%2!s!.",
          device, n - 1);
  if (!g.initialized) {
    g.valid.assign(static_cast<std::size_t>(n), false);
    // Slots from 2 up are refused by joyGetPosEx before the system is asked, so they are recorded
    // as absent.
    for (int i = 0; i < n; ++i) {
      JOYINFOEX info;
      info.dwSize = JOYINFOEX::sizeof_();
      info.dwFlags = JOY_RETURNALL;
      g.valid[static_cast<std::size_t>(i)] = joyGetPosEx(i, &info) == JOYERR_NOERROR;
    }
    g.initialized = true;
  }
  // A slot reported after the scan was never asked about, so it is not present.
  return static_cast<std::size_t>(device) < g.valid.size() && g.valid[static_cast<std::size_t>(device)];
}

// The package constants, each a public binding of the package.
ORVO_ENV_BINDING(JOY_BUTTON1);
ORVO_ENV_BINDING(JOY_BUTTON2);
ORVO_ENV_BINDING(JOY_BUTTON3);
ORVO_ENV_BINDING(JOY_BUTTON4);
ORVO_ENV_BINDING(JOY_BUTTON5);
ORVO_ENV_BINDING(JOY_BUTTON6);
ORVO_ENV_BINDING(JOY_BUTTON7);
ORVO_ENV_BINDING(JOY_BUTTON8);
ORVO_ENV_BINDING(JOY_BUTTON9);
ORVO_ENV_BINDING(JOY_BUTTON10);
ORVO_ENV_BINDING(JOY_BUTTON11);
ORVO_ENV_BINDING(JOY_BUTTON12);
ORVO_ENV_BINDING(JOY_BUTTON13);
ORVO_ENV_BINDING(JOY_BUTTON14);
ORVO_ENV_BINDING(JOY_BUTTON15);
ORVO_ENV_BINDING(JOY_BUTTON16);
ORVO_ENV_BINDING(JOY_BUTTON17);
ORVO_ENV_BINDING(JOY_BUTTON18);
ORVO_ENV_BINDING(JOY_BUTTON19);
ORVO_ENV_BINDING(JOY_BUTTON20);
ORVO_ENV_BINDING(JOY_BUTTON21);
ORVO_ENV_BINDING(JOY_BUTTON22);
ORVO_ENV_BINDING(JOY_BUTTON23);
ORVO_ENV_BINDING(JOY_BUTTON24);
ORVO_ENV_BINDING(JOY_BUTTON25);
ORVO_ENV_BINDING(JOY_BUTTON26);
ORVO_ENV_BINDING(JOY_BUTTON27);
ORVO_ENV_BINDING(JOY_BUTTON28);
ORVO_ENV_BINDING(JOY_BUTTON29);
ORVO_ENV_BINDING(JOY_BUTTON30);
ORVO_ENV_BINDING(JOY_BUTTON31);
ORVO_ENV_BINDING(JOY_BUTTON32);
ORVO_ENV_BINDING(JOY_RETURNALL);
ORVO_ENV_BINDING(JOY_RETURNX);
ORVO_ENV_BINDING(JOYCAPS_HASPOV);
ORVO_ENV_BINDING(JOYERR_NOERROR);
ORVO_ENV_BINDING(JOYERR_UNPLUGGED);
ORVO_ENV_BINDING(MAXPNAMELEN);
ORVO_ENV_BINDING(MAX_JOYSTICKOEMVXDNAME);
// Hat directions are hundredths of a degree clockwise from north, so 9000 is east. The centred
// value lies outside that circle and matches no direction.
ORVO_ENV_BINDING(POV_CENTERED);
ORVO_ENV_BINDING(POV_NORTH);
ORVO_ENV_BINDING(POV_NORTHEAST);
ORVO_ENV_BINDING(POV_EAST);
ORVO_ENV_BINDING(POV_SOUTHEAST);
ORVO_ENV_BINDING(POV_SOUTH);
ORVO_ENV_BINDING(POV_SOUTHWEST);
ORVO_ENV_BINDING(POV_WEST);
ORVO_ENV_BINDING(POV_NORTHWEST);

}  // namespace orvo
