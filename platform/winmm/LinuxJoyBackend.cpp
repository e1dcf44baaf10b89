/*
 * Serves joystick queries from js device nodes, one slot per id. caps and pos share a path: take
 * lock_, open the slot if it has no descriptor, then answer from the slot. For pos, queued events
 * are first drained into the slot's state, from which the requested fields are filled. When the
 * device has gone, the descriptor is dropped and a later call tries the path again.
 */
#include "platform/winmm/LinuxJoyBackend.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo::winmm {

LinuxJoyBackend::LinuxJoyBackend(std::string directory) : directory_(std::move(directory)) {}

LinuxJoyBackend::~LinuxJoyBackend() {
  for (auto& slot : slots_) close(slot);
}

UINT LinuxJoyBackend::num_devs() {
  struct stat st;
  return ::stat(directory_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? slot_count : 0;
}

bool LinuxJoyBackend::open(UINT id, Slot& slot) {
  if (slot.fd >= 0) return true;
  const std::string path = directory_ + "/js" + std::to_string(id);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::uint8_t axes = 0, buttons = 0;
  std::uint8_t axis_map[JsLayout::axis_map_size] = {};
  char name[128] = {};
  if (::ioctl(fd, JSIOCGAXES, &axes) < 0 || ::ioctl(fd, JSIOCGBUTTONS, &buttons) < 0 ||
      ::ioctl(fd, JSIOCGAXMAP, axis_map) < 0) {
    ::close(fd);  // not a joystick device
    return false;
  }
  // A missing name is tolerated, unlike the counts and the map. The size passed leaves the last
  // zero byte untouched, so name stays terminated.
  if (::ioctl(fd, JSIOCGNAME(sizeof name - 1), name) < 0) name[0] = 0;
  slot.fd = fd;
  slot.layout = JsLayout::from(axes, buttons, axis_map);
  // A slot may be reopened after its device went away, so nothing of the earlier device may
  // remain.
  slot.state.clear();
  slot.stream.reset();
  slot.name = name;
  return true;
}

void LinuxJoyBackend::close(Slot& slot) {
  if (slot.fd >= 0) ::close(slot.fd);
  // The -1 makes the next open try the device again and a second close do nothing.
  slot.fd = -1;
}

MMRESULT LinuxJoyBackend::caps(UINT id, JOYCAPSA* caps, UINT size) {
  if (id >= slot_count || size != sizeof(JOYCAPSA)) return JOYERR_PARMS;
  std::lock_guard guard(lock_);
  Slot& slot = slots_[id];
  if (!open(id, slot)) return JOYERR_PARMS;
  *caps = slot.layout.caps(slot.name);
  return JOYERR_NOERROR;
}

MMRESULT LinuxJoyBackend::pos(UINT id, JOYINFOEX* info) {
  if (id >= slot_count) return JOYERR_PARMS;
  if (info->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
  std::lock_guard guard(lock_);
  Slot& slot = slots_[id];
  if (!open(id, slot)) return JOYERR_UNPLUGGED;
  if (slot.stream.drain(slot.fd, slot.state) == JsEventStream::Drain::gone) {
    close(slot);
    return JOYERR_UNPLUGGED;
  }
  slot.state.fill(slot.layout, *info);
  return JOYERR_NOERROR;
}

}  // namespace orvo::winmm
