/*
 * Turns bytes read from a joystick descriptor into js_event records and applies them to a JsState
 * in arrival order. drain reads and feed splits; an incomplete tail waits in pending_ for the next
 * call.
 */
#include "platform/winmm/JsEventStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvo::winmm {

namespace {
// Copying avoids an unaligned access, since a record may start at any byte.
js_event decode(const std::uint8_t* bytes) {
  js_event e;
  std::memcpy(&e, bytes, sizeof e);
  return e;
}
}  // namespace

void JsEventStream::feed(const std::uint8_t* bytes, std::size_t size, JsState& state) {
  constexpr std::size_t record = sizeof(js_event);
  if (size == 0) return;
  // With 5 bytes held and 10 arriving, 3 complete the record and the other 7 become the new tail.
  if (pending_size_ > 0) {
    const std::size_t take = std::min(record - pending_size_, size);
    std::memcpy(pending_.data() + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    size -= take;
    if (pending_size_ < record) return;
    state.apply(decode(pending_.data()));
    pending_size_ = 0;
  }
  for (; size >= record; bytes += record, size -= record) state.apply(decode(bytes));
  std::memcpy(pending_.data(), bytes, size);
  pending_size_ = size;
}

JsEventStream::Drain JsEventStream::drain(int fd, JsState& state) {
  std::uint8_t buffer[64 * sizeof(js_event)];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      feed(buffer, static_cast<std::size_t>(n), state);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Drain::current;
    return Drain::gone;
  }
}

}  // namespace orvo::winmm
