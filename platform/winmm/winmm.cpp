/*
 * Forwards the three C calls to the installed backend, turning away null records first because the
 * backends dereference them unchecked.
 */
#include "platform/winmm/winmm.h"

#include <atomic>

#include "platform/winmm/LinuxJoyBackend.h"

namespace orvo::winmm {

namespace {
std::atomic<JoyBackend*> installed{nullptr};

JoyBackend& backend() {
  // Acquire pairs with the exchange in set_backend, so a thread that sees the pointer also sees
  // the object built before it was installed.
  if (auto* b = installed.load(std::memory_order_acquire)) return *b;
  static LinuxJoyBackend linux_backend;
  return linux_backend;
}
}  // namespace

JoyBackend* set_backend(JoyBackend* b) { return installed.exchange(b, std::memory_order_acq_rel); }

extern "C" UINT joyGetNumDevs() { return backend().num_devs(); }

extern "C" MMRESULT joyGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size) {
  if (!caps) return MMSYSERR_INVALPARAM;
  return backend().caps(id, caps, size);
}

extern "C" MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
  if (!info) return MMSYSERR_INVALPARAM;
  return backend().pos(id, info);
}

}  // namespace orvo::winmm
