/*
 * Checks the decoder that turns raw Linux joystick records into axis and button state, whatever
 * the sizes of the pieces they arrive in. Tests either feed bytes directly or send them through a
 * non-blocking pipe that stands for the device. The stream keeps the bytes of an unfinished record
 * between calls, and the caller's JsState changes only when a record is complete.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/winmm/JsEventStream.h"

using namespace orvo::winmm;

namespace {
std::vector<std::uint8_t> bytes_of(std::initializer_list<js_event> events) {
  std::vector<std::uint8_t> out(events.size() * sizeof(js_event));
  std::size_t at = 0;
  for (const js_event& e : events) {
    std::memcpy(out.data() + at, &e, sizeof e);
    at += sizeof e;
  }
  return out;
}

// A recording with INIT replay, axis motion, presses and releases.
std::vector<std::uint8_t> recording() {
  // Fields are time, value, type and number. INIT is a flag added to the type, so axis 1 takes
  // 12000 from a flagged record before -300 replaces it. Button 0 ends released, button 7 stays
  // down.
  return bytes_of({
      {100, -32768, JS_EVENT_AXIS | JS_EVENT_INIT, 0},
      {100, 12000, JS_EVENT_AXIS | JS_EVENT_INIT, 1},
      {100, 0, JS_EVENT_BUTTON | JS_EVENT_INIT, 0},
      {108, 1, JS_EVENT_BUTTON, 0},
      {116, -300, JS_EVENT_AXIS, 1},
      {124, 1, JS_EVENT_BUTTON, 7},
      {132, 0, JS_EVENT_BUTTON, 0},
      {140, 32767, JS_EVENT_AXIS, 0},
  });
}

void expect_final_state(const JsState& s) {
  EXPECT_EQ(s.axis(0), 32767);
  EXPECT_EQ(s.axis(1), -300);
  EXPECT_FALSE(s.button(0));
  EXPECT_TRUE(s.button(7));
}

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    // Without O_NONBLOCK, draining the empty pipe would hang instead of reporting that it is up to
    // date. If the call fails, both ends stay -1.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    close_writer();
  }
  void write(const std::uint8_t* p, std::size_t n) { ASSERT_EQ(::write(write_end, p, n), ssize_t(n)); }
  void close_writer() {
    if (write_end >= 0) ::close(write_end);
    // Resetting to -1 keeps the destructor from closing the same descriptor number twice.
    write_end = -1;
  }
};
}  // namespace

TEST(JsEventStream, DecodesRecordsSplitAtAnyByte) {
  const auto bytes = recording();
  // Eight records of 8 bytes make 64, so the sizes run from single bytes to the whole recording at
  // once.
  for (std::size_t chunk = 1; chunk <= bytes.size(); ++chunk) {
    SCOPED_TRACE(chunk);
    JsEventStream stream;
    JsState state;
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
      stream.feed(bytes.data() + at, std::min(chunk, bytes.size() - at), state);
    expect_final_state(state);
    EXPECT_EQ(stream.pending_bytes(), 0u);
  }
}

TEST(JsEventStream, HoldsAPartialRecordUntilTheRestArrives) {
  const auto bytes = bytes_of({{0, 500, JS_EVENT_AXIS, 2}});
  JsEventStream stream;
  JsState state;
  // Five bytes hold the 4-byte time and half of the value, so the axis must not move yet.
  stream.feed(bytes.data(), 5, state);
  EXPECT_EQ(state.axis(2), 0);
  EXPECT_EQ(stream.pending_bytes(), 5u);
  stream.feed(bytes.data() + 5, 3, state);
  EXPECT_EQ(state.axis(2), 500);
  EXPECT_EQ(stream.pending_bytes(), 0u);

  stream.feed(bytes.data(), 2, state);
  // Without the reset, the two leftover bytes would be joined to the next record and shift all its
  // fields.
  stream.reset();  // a reopened device starts on a record boundary
  const auto next = bytes_of({{0, -7, JS_EVENT_AXIS, 3}});
  stream.feed(next.data(), next.size(), state);
  EXPECT_EQ(state.axis(3), -7);
}

TEST(JsEventStream, DrainsADescriptorUntilItWouldBlock) {
  Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  const auto bytes = recording();
  JsEventStream stream;
  JsState state;

  EXPECT_EQ(stream.drain(pipe.read_end, state), JsEventStream::Drain::current) << "nothing yet";
  const std::size_t split = bytes.size() - 3;  // the last record in part
  pipe.write(bytes.data(), split);
  EXPECT_EQ(stream.drain(pipe.read_end, state), JsEventStream::Drain::current);
  EXPECT_EQ(state.axis(0), -32768) << "the last axis event has not fully arrived";
  EXPECT_TRUE(state.button(7));
  EXPECT_EQ(stream.pending_bytes(), sizeof(js_event) - 3);

  pipe.write(bytes.data() + split, 3);
  EXPECT_EQ(stream.drain(pipe.read_end, state), JsEventStream::Drain::current);
  expect_final_state(state);

  // A burst larger than one read, as after a buffer overrun replay.
  std::vector<std::uint8_t> burst;
  // The 1000 records take 8000 bytes, which fit a default Linux pipe, so one write takes them all;
  // the last value, 999, shows that drain read to the end.
  for (int i = 0; i < 1000; ++i) {
    const auto one = bytes_of({{0, static_cast<std::int16_t>(i), JS_EVENT_AXIS, 5}});
    burst.insert(burst.end(), one.begin(), one.end());
  }
  pipe.write(burst.data(), burst.size());
  EXPECT_EQ(stream.drain(pipe.read_end, state), JsEventStream::Drain::current);
  EXPECT_EQ(state.axis(5), 999);

  // With the writer closed, read returns end of file rather than "would block", and that tells
  // gone from current.
  pipe.close_writer();
  EXPECT_EQ(stream.drain(pipe.read_end, state), JsEventStream::Drain::gone);
  EXPECT_EQ(stream.drain(-1, state), JsEventStream::Drain::gone) << "a read error";
}
