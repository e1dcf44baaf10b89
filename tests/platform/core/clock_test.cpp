/*
 * Drives alarms and the current time through the harness's virtual clock, so no test waits for
 * real time. Advancing the clock fires the alarms that fall due on the way, and the callbacks log
 * the time they see. The remaining tests cover alarms and clocks that end before one another, and
 * thread ids.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Core.h"
#include "platform/testing/Harness.h"

using namespace orvo;

TEST(VirtualClock, FiresAlarmsInTimeOrderAndRunsTheQueueAfterEach) {
  test::Harness h;
  std::vector<std::pair<std::string, double>> log;
  Alarm once([&] { log.push_back({"once", h.now()}); });
  Alarm repeat([&] { log.push_back({"repeat", h.now()}); });
  Alarm same_time([&] { log.push_back({"same", h.now()}); });
  // First after 0.4, then each 0.25: 0.65 and 0.9 fall inside the second, 1.15 does not. It was
  // started before same_time, which decides their order at 0.4.
  repeat.start(0.4, 0.25);
  once.start(0.5);
  same_time.start(0.4);
  h.advance(1.0);
  std::vector<std::pair<std::string, double>> want = {
      {"repeat", 0.4}, {"same", 0.4}, {"once", 0.5}, {"repeat", 0.65}, {"repeat", 0.9}};
  EXPECT_EQ(log, want);
  EXPECT_DOUBLE_EQ(h.now(), 1.0);
  EXPECT_TRUE(repeat.active());
  EXPECT_FALSE(once.active());
  repeat.stop();
  h.advance(5);
  EXPECT_EQ(log.size(), want.size());
  // Time does not go back.
  EXPECT_THROW(h.advance(-1), Error);
  EXPECT_THROW(h.advance(std::nan("")), Error);
  // 1.0 plus 5; the two refused calls moved nothing.
  EXPECT_DOUBLE_EQ(h.now(), 6.0);
}

TEST(VirtualClock, AnAlarmDiesWithItsOwnerAndDateTimeFollowsTheClock) {
  test::Harness h;
  int fired = 0;
  {
    Alarm a([&] { ++fired; });
    a.start(0.1, 0.1);
  }
  h.advance(1);
  EXPECT_EQ(fired, 0);
  // The destroyed alarm has also left the clock's own list.
  EXPECT_EQ(h.clock().alarm_count(), 0u);
  auto before = DateTime::now();
  h.advance(0.5);
  EXPECT_DOUBLE_EQ(DateTime::now()->seconds_since(*before), 0.5);
}

TEST(ThreadIds, UniqueAndStable) {
  int mine = current_thread_id();
  int other = 0;
  std::thread t([&] { other = current_thread_id(); });
  t.join();
  EXPECT_EQ(current_thread_id(), mine);
  EXPECT_NE(other, mine);
  EXPECT_GT(other, 0);
}

TEST(VirtualClock, AnAlarmOutlivingItsClockIsStopped) {
  Alarm a([] {});
  {
    test::Harness h;  // installs a virtual clock for its lifetime
    a.start(1.0, 1.0);
    EXPECT_TRUE(a.active());
  }
  EXPECT_FALSE(a.active());  // and its destructor touches no dead clock
}
