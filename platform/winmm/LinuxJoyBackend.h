// The multimedia joystick interface over the Linux joystick devices: slot n is <directory>/jsn, opened
// non-blocking on first use and kept open. Each position request drains the device's events, so it
// answers the current state; the driver replays the full state on open and after an overrun.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "platform/winmm/JsEventStream.h"
#include "platform/winmm/JsState.h"
#include "platform/winmm/winmm.h"

namespace orvo::winmm {

class LinuxJoyBackend final : public JoyBackend {
public:
  static constexpr UINT slot_count = 16;

  explicit LinuxJoyBackend(std::string directory = "/dev/input");
  ~LinuxJoyBackend() override;
  LinuxJoyBackend(const LinuxJoyBackend&) = delete;
  LinuxJoyBackend& operator=(const LinuxJoyBackend&) = delete;

  // slot_count when the device directory exists, else 0: no driver.
  UINT num_devs() override;
  // JOYERR_PARMS for a slot without a device or a wrong size.
  MMRESULT caps(UINT id, JOYCAPSA* caps, UINT size) override;
  // JOYERR_UNPLUGGED when the device is missing or went away (it is reopened on a later call);
  // MMSYSERR_INVALPARAM for a wrong record size; JOYERR_PARMS for a slot beyond slot_count.
  MMRESULT pos(UINT id, JOYINFOEX* info) override;

private:
  struct Slot {
    int fd = -1;
    JsLayout layout;
    JsState state;
    JsEventStream stream;
    std::string name;
  };
  bool open(UINT id, Slot& slot);
  void close(Slot& slot);

  std::mutex lock_;  // the calls may come from any thread
  std::string directory_;
  std::array<Slot, slot_count> slots_;
};

}  // namespace orvo::winmm
