/*
 * Tests the joystick calls at two levels: the global functions with a scripted fake behind them,
 * and the Linux backend called directly on a directory that is missing, empty or holds an ordinary
 * file. The installed backend is shared by the whole process, so the fake is put in place by a
 * scope object and the test then checks that it is gone. The last test reads a real joystick and
 * is skipped where there is none.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/winmm/LinuxJoyBackend.h"
#include "platform/winmm/testing/FakeJoyBackend.h"
#include "platform/winmm/winmm.h"

using namespace orvo::winmm;

namespace {
bool exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// The path stays empty when the directory can't be made, so a test must check it before use. The
// destructor removes js0 first because rmdir takes only an empty directory; a js0 that was never
// created does no harm.
struct TempDir {
  std::string path;
  TempDir() {
    char templ[] = "/tmp/winmm-test-XXXXXX";
    if (::mkdtemp(templ)) path = templ;
  }
  ~TempDir() {
    ::unlink((path + "/js0").c_str());
    ::rmdir(path.c_str());
  }
};

// dwSize must be filled in, since the Linux backend refuses a record with a wrong size.
JOYINFOEX request(DWORD flags = JOY_RETURNALL) {
  JOYINFOEX info{};
  info.dwSize = sizeof info;
  info.dwFlags = flags;
  return info;
}
}  // namespace

TEST(Winmm, CallsGoToTheInstalledBackend) {
  FakeJoyBackend fake;
  fake.devices = 2;
  fake.plug(1, FakeJoyBackend::make_caps(3, 5));
  fake.script(1, {FakeJoyBackend::position({1, 2, 3}, 0x5)});
  {
    BackendScope scope(fake);
    EXPECT_EQ(joyGetNumDevs(), 2u);
    JOYCAPSA caps{};
    EXPECT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumAxes, 3u);
    JOYINFOEX info = request();
    EXPECT_EQ(joyGetPosEx(1, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwZpos, 3u);
    EXPECT_EQ(info.dwButtons, 0x5u);
    // Device 0 lies within the count of 2 but was never plugged into the fake, so it is unplugged
    // rather than a bad parameter.
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);

    // Forgets the successful calls above, so that the empty list below speaks for the two null
    // requests alone.
    fake.clear_calls();
    EXPECT_EQ(joyGetDevCapsA(1, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetPosEx(1, nullptr), MMSYSERR_INVALPARAM);
    EXPECT_TRUE(fake.calls().empty()) << "a missing record never reaches the backend";
  }
  // The Linux backend is back: here it reports no driver unless the machine has joystick devices.
  EXPECT_EQ(joyGetNumDevs(), exists("/dev/input") ? LinuxJoyBackend::slot_count : 0u);
  EXPECT_EQ(set_backend(nullptr), nullptr);
}

TEST(LinuxJoyBackend, NoDriverWithoutTheDeviceDirectory) {
  LinuxJoyBackend backend("/nonexistent/input");
  EXPECT_EQ(backend.num_devs(), 0u);
  JOYINFOEX info = request();
  EXPECT_EQ(backend.pos(0, &info), JOYERR_UNPLUGGED);
}

TEST(LinuxJoyBackend, SlotsWithoutAJoystick) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  LinuxJoyBackend backend(dir.path);
  EXPECT_EQ(backend.num_devs(), LinuxJoyBackend::slot_count) << "slots exist whether or not plugged";

  JOYCAPSA caps{};
  JOYINFOEX info = request();
  info.dwXpos = 42;
  // The same empty slot gives different codes: a capabilities request fails with JOYERR_PARMS, a
  // position request with JOYERR_UNPLUGGED.
  EXPECT_EQ(backend.caps(0, &caps, sizeof caps), JOYERR_PARMS);
  EXPECT_EQ(backend.pos(0, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(info.dwXpos, 42u) << "a failed request leaves the record alone";

  // A node that is not a joystick device refuses the joystick requests.
  const int fd = ::open((dir.path + "/js0").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(backend.caps(0, &caps, sizeof caps), JOYERR_PARMS);
  EXPECT_EQ(backend.pos(0, &info), JOYERR_UNPLUGGED);

  // slot_count is the first index past the last slot.
  EXPECT_EQ(backend.caps(LinuxJoyBackend::slot_count, &caps, sizeof caps), JOYERR_PARMS);
  EXPECT_EQ(backend.caps(0, &caps, 400), JOYERR_PARMS);
  EXPECT_EQ(backend.pos(LinuxJoyBackend::slot_count, &info), JOYERR_PARMS);
  info.dwSize = 40;
  // Slot 0 still has no joystick, so this code instead of JOYERR_UNPLUGGED shows that the size is
  // checked before the device.
  EXPECT_EQ(backend.pos(0, &info), MMSYSERR_INVALPARAM);
}

TEST(LinuxJoyBackend, RealDeviceWhenPresent) {
  if (!exists("/dev/input/js0")) GTEST_SKIP() << "no joystick device on this machine";
  LinuxJoyBackend backend;
  JOYCAPSA caps{};
  ASSERT_EQ(backend.caps(0, &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_LE(caps.wNumAxes, 6u);
  JOYINFOEX info = request();
  ASSERT_EQ(backend.pos(0, &info), JOYERR_NOERROR);
  EXPECT_LE(info.dwXpos, 65534u);
}
