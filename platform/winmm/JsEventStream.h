// Reading a joystick device's events: bytes to js_event records, keeping a record that arrived in part
// until the rest comes, and draining a non-blocking descriptor down to the current state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/winmm/JsState.h"

namespace orvo::winmm {

class JsEventStream {
public:
  enum class Drain {
    current,  // everything available was read
    gone,     // the device went away (end of file, ENODEV, EIO or another read error)
  };

  // Applies every whole record in the bytes, after any partial record left from before.
  void feed(const std::uint8_t* bytes, std::size_t size, JsState& state);
  // Reads fd until it would block, feeding what arrives.
  Drain drain(int fd, JsState& state);
  // Drops a partial record, as when the device is reopened.
  void reset() { pending_size_ = 0; }

  std::size_t pending_bytes() const { return pending_size_; }

private:
  std::array<std::uint8_t, sizeof(js_event)> pending_{};
  std::size_t pending_size_ = 0;  // bytes of an unfinished record, always below sizeof(js_event)
};

}  // namespace orvo::winmm
