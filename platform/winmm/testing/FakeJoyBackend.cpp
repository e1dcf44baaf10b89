/*
 * Plays back prepared joystick answers and logs each request made of it. Tests set up slots with
 * plug and script, then the interface calls read them back. The log entry is written before any
 * check, so refused calls are counted too. Naming an id in a setup call creates its slot, while
 * caps and pos only look it up.
 */
#include "platform/winmm/testing/FakeJoyBackend.h"

#include <algorithm>

namespace orvo::winmm {

void FakeJoyBackend::plug(UINT id, const JOYCAPSA& caps) {
  Slot& slot = slots_[id];
  slot.caps = caps;
  slot.plugged = true;
}

void FakeJoyBackend::unplug(UINT id) { slots_[id].plugged = false; }
void FakeJoyBackend::replug(UINT id) { slots_[id].plugged = true; }

// Replaces any earlier script and starts from its first step. It does not plug the slot in: an id
// that was only scripted still answers JOYERR_UNPLUGGED.
void FakeJoyBackend::script(UINT id, std::vector<Step> steps) {
  Slot& slot = slots_[id];
  slot.steps = std::move(steps);
  slot.next = 0;
}

std::size_t FakeJoyBackend::count(Call::Kind kind, UINT id) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.kind == kind && c.id == id; }));
}

JOYCAPSA FakeJoyBackend::make_caps(UINT axes, UINT buttons, bool pov, UINT min, UINT max) {
  JOYCAPSA c{};
  UINT* mins[] = {&c.wXmin, &c.wYmin, &c.wZmin, &c.wRmin, &c.wUmin, &c.wVmin};
  UINT* maxs[] = {&c.wXmax, &c.wYmax, &c.wZmax, &c.wRmax, &c.wUmax, &c.wVmax};
  // Axes beyond the count keep a range of 0 to 0: with axes = 2 only X and Y get min and max.
  for (UINT k = 0; k < std::min(axes, 6u); ++k) {
    *mins[k] = min;
    *maxs[k] = max;
  }
  c.wNumAxes = axes;
  c.wMaxAxes = 6;
  c.wNumButtons = buttons;
  c.wMaxButtons = 32;
  if (pov) c.wCaps |= JOYCAPS_HASPOV;
  return c;
}

FakeJoyBackend::Step FakeJoyBackend::position(std::initializer_list<DWORD> axes, DWORD buttons, DWORD pov) {
  Step s;
  DWORD* fields[] = {&s.info.dwXpos, &s.info.dwYpos, &s.info.dwZpos,
                     &s.info.dwRpos, &s.info.dwUpos, &s.info.dwVpos};
  std::size_t k = 0;
  // Values past the sixth are dropped; axes not given stay 0.
  for (DWORD v : axes)
    if (k < 6) *fields[k++] = v;
  s.info.dwSize = sizeof(JOYINFOEX);
  s.info.dwFlags = JOY_RETURNALL;
  s.info.dwButtons = buttons;
  s.info.dwPOV = pov;
  return s;
}

UINT FakeJoyBackend::num_devs() {
  calls_.push_back({Call::num_devs, 0, 0, 0});
  return devices;
}

MMRESULT FakeJoyBackend::caps(UINT id, JOYCAPSA* caps, UINT size) {
  calls_.push_back({Call::caps, id, size, 0});
  auto it = slots_.find(id);
  // plugged is not consulted, so an unplugged slot still gives its capabilities.
  if (it == slots_.end() || size != sizeof(JOYCAPSA)) return JOYERR_PARMS;
  *caps = it->second.caps;
  return JOYERR_NOERROR;
}

MMRESULT FakeJoyBackend::pos(UINT id, JOYINFOEX* info) {
  calls_.push_back({Call::pos, id, info->dwSize, info->dwFlags});
  auto it = slots_.find(id);
  if (it == slots_.end() || !it->second.plugged) return JOYERR_UNPLUGGED;
  Slot& slot = it->second;
  if (slot.steps.empty()) return JOYERR_NOERROR;  // a device at rest: the record as it came
  const Step& step = slot.steps[slot.next];
  // Stops at the last step: three steps are answered as 0, 1, 2, 2 and so on.
  if (slot.next + 1 < slot.steps.size()) ++slot.next;
  // A failure uses up its step as well. A success overwrites the whole record, whatever dwFlags
  // asked for.
  if (step.result != JOYERR_NOERROR) return step.result;
  *info = step.info;
  return JOYERR_NOERROR;
}

}  // namespace orvo::winmm
