/*
 * Checks the life of a system event in a thread's queue: it is queued for a thread id, handled
 * when that thread dispatches, then finished and freed. A probe event writes each of these stages
 * to a log, and the tests compare the log with the expected order. They also cover a handler that
 * throws, a target thread that has ended, and a wait that another thread brings to an end.
 */
#include <gtest/gtest.h>

#include <string>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "platform/core/Core.h"
#include "platform/core/SystemEvent.h"

using namespace orvo;

namespace {

// Logs each step of its life; handle_self raises when asked to.
struct Probe : SystemEvent {
  // Borrowed, so the log must outlive the probe, including a probe that is still queued.
  std::vector<std::string>* log;
  std::string name;
  bool fail = false;
  Probe(std::vector<std::string>& l, std::string n, bool f = false) : log(&l), name(std::move(n)), fail(f) {}
  void handle_self() override {
    log->push_back(name + " handle");
    if (fail) error("%s failed", String(name));
  }
  void finish_self(int tid) override {
    // Compares the id passed in with the running thread, so the log shows on whose behalf the
    // event was finished.
    log->push_back(name + (tid == current_thread_id() ? " finish self" : " finish other"));
  }
  void unsafe_free() override { log->push_back(name + " free"); }
};

Ref<SystemEvent> probe(std::vector<std::string>& log, std::string name, bool fail = false) {
  return make<Probe>(log, std::move(name), fail);
}

struct SystemEventQueueTest : ::testing::Test {
  int me = current_thread_id();
  std::vector<std::string> log;
  // A probe left in the queue still points at log, so the queue is emptied before the fixture and
  // its log are destroyed.
  void TearDown() override { take_queued_system_events_for_testing(me); }
};

}  // namespace

TEST_F(SystemEventQueueTest, HandlesOldestFirstThenFinishesAsItsOwnThreadThenFrees) {
  enqueue_system_event_for_thread_id_aux(probe(log, "a"), me);
  enqueue_system_event_for_thread_id_aux(probe(log, "b"), me);
  EXPECT_TRUE(log.empty());  // queueing never runs the event
  EXPECT_EQ(pending_system_events(me), 2u);

  // The argument limits how many events are handled: one of the two runs, and the second stays
  // queued.
  EXPECT_EQ(dispatch_system_events(1), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"a handle", "a finish self", "a free"}));
  EXPECT_EQ(dispatch_system_events(10), 1u);
  EXPECT_EQ(log.size(), 6u);
  EXPECT_EQ(log[3], "b handle");
  EXPECT_EQ(dispatch_system_events(10), 0u);  // empty and no wait
}

TEST_F(SystemEventQueueTest, AFailingHandlerIsStillFinishedAndFreedAndLaterEventsWait) {
  enqueue_system_event_for_thread_id_aux(probe(log, "bad", true), me);
  enqueue_system_event_for_thread_id_aux(probe(log, "next"), me);
  try {
    dispatch_system_events(10);
    FAIL() << "the handler's exception must reach the loop";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("bad failed"));
  }
  // Finishing and freeing happen before the exception reaches the caller, and it stops the batch
  // although the limit was 10.
  EXPECT_EQ(log, (std::vector<std::string>{"bad handle", "bad finish self", "bad free"}));
  EXPECT_EQ(pending_system_events(me), 1u);
  EXPECT_EQ(dispatch_system_events(10), 1u);
}

TEST_F(SystemEventQueueTest, AnUnknownOrEndedThreadRefusesAndFreesTheEvent) {
  // The other thread writes to this log and to ended; both are read only after join, so no lock is
  // needed.
  std::vector<std::string> thread_log;
  int ended = 0;
  std::thread t([&] {
    ended = current_thread_id();
    // Left pending when the thread ends: freed with its queue, never handled.
    enqueue_system_event_for_thread_id_aux(probe(thread_log, "left"), ended);
  });
  t.join();
  EXPECT_EQ(thread_log, (std::vector<std::string>{"left free"}));

  // One id did belong to a thread that is now gone, the other is a large number standing for an
  // unknown thread. Both must refuse the event and free it without handling it.
  for (int tid : {ended, 1 << 30}) {
    log.clear();
    EXPECT_THROW(enqueue_system_event_for_thread_id_aux(probe(log, "late"), tid), Error);
    EXPECT_EQ(log, (std::vector<std::string>{"late free"})) << "thread " << tid;
    EXPECT_EQ(pending_system_events(tid), 0u);
  }
}

TEST_F(SystemEventQueueTest, AnUnboundedWaitEndsWhenAnEventArrives) {
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    enqueue_system_event_for_thread_id_aux(probe(log, "late"), me);
  });
  // With an infinite wait only an arriving event ends the call. The sender's delay makes it likely
  // that the wait has begun, but the result is the same if the event comes first.
  std::size_t handled = dispatch_system_events(1, std::numeric_limits<double>::infinity());
  sender.join();
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(log.front(), "late handle");
}
