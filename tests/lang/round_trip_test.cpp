/*
 * Runs a full conversation between two threads that reach each other only by thread id. The test
 * thread queues four system events for an applet thread, whose dispatch loop passes them to a
 * hook, and the replies come back through the test thread's own dispatch loop into a log. The
 * hooks must be set before the applet thread starts, and the applet's logs may be read only after
 * it is joined. One deadline bounds both loops.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lang/event.h"
#include "platform/core/Core.h"

using namespace orvo;

namespace {

std::string placement(const AppletWindowPlacement& p) {
  return std::to_string(p.parent_host_window_id()) + " " + std::to_string(p.x()) + " " + std::to_string(p.y()) +
         " " + std::to_string(p.w()) + " " + std::to_string(p.h());
}

bool before(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() < deadline; }

}  // namespace

// The engine (this thread) drives an applet thread through its life. The applet answers create early, fails
// to resume and mentions that failure, and stops its loop when killed. Every applet event gets exactly one
// answer, in order, from the applet's thread.
TEST(AppletRoundTrip, EngineAndAppletThreadsTalkByThreadId) {
  reset_process_globals_for_testing();
  const int engine = current_thread_id();
  // Both loops stop at this time, so a lost event ends in failed expectations instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);

  // Written on the applet thread only; read here after join.
  std::vector<std::string> applet_log;
  std::vector<int> hook_threads;
  bool killed = false;
  AppletSystemEvent::set_handle_self_hook([&](AppletSystemEvent& e) {
    hook_threads.push_back(current_thread_id());
    if (auto* create = dynamic_cast<CreateAppletSystemEvent*>(&e)) {
      applet_log.push_back("create " + placement(*create));
      // The answer leaves before the hook returns. The engine log still expects one reply for
      // create, so dispatching must not add a second.
      e.send_early_reply();
    } else if (auto* resume = dynamic_cast<ResumeAppletSystemEvent*>(&e)) {
      applet_log.push_back("resume " + placement(*resume));
      // This raises an Exception that leaves the hook and reaches the catch in the applet's loop.
      // The engine log expects the failed reply first and the mention second.
      error("Cannot resume %s", String("the applet"));
    } else if (dynamic_cast<SuspendAppletSystemEvent*>(&e)) {
      applet_log.push_back("suspend");
    } else if (dynamic_cast<KillAppletSystemEvent*>(&e)) {
      applet_log.push_back("kill");
      killed = true;
    }
  });

  // Written and read on this thread only.
  std::vector<std::string> engine_log;
  EngineSystemEvent::set_handle_self_hook([&](EngineSystemEvent& e) {
    engine_log.push_back("reply " + std::to_string(e.applet_thread_id()) + (e.handled() ? " handled" : " failed"));
  });
  MentionUnexpectedExceptionSystemEvent::set_handle_self_hook([&](MentionUnexpectedExceptionSystemEvent& e) {
    engine_log.push_back("mention " + std::to_string(e.applet_thread_id()) + " " + e.what().to_utf8() + ": " +
                         e.message().to_utf8());
  });

  std::promise<int> applet_id;
  std::thread applet([&] {
    const int self = current_thread_id();
    applet_id.set_value(self);
    // The hook sets killed on this same thread, from inside dispatch_system_events, so a plain
    // bool is enough.
    while (!killed && before(deadline)) {
      try {
        dispatch_system_events(1, 0.05);
      } catch (const Exception& ex) {
        enqueue_system_event_for_thread_id_aux(
            make<MentionUnexpectedExceptionSystemEvent>(self, ex.class_name(), ex.message(), ""),
            engine);
      }
    }
  });
  // Blocks until the applet thread has published its id, as nothing can be addressed to it
  // earlier.
  const int a = applet_id.get_future().get();

  enqueue_system_event_for_thread_id_aux(make<CreateAppletSystemEvent>(engine, 9, 10, 20, 300, 200), a);
  enqueue_system_event_for_thread_id_aux(make<SuspendAppletSystemEvent>(engine), a);
  enqueue_system_event_for_thread_id_aux(make<ResumeAppletSystemEvent>(engine, 9, 0, 0, 640, 480), a);
  enqueue_system_event_for_thread_id_aux(make<KillAppletSystemEvent>(engine), a);

  while (engine_log.size() < 5 && before(deadline)) dispatch_system_events(8, 0.05);
  applet.join();
  dispatch_system_events(8);  // anything sent twice would be here by now

  const std::string from = " " + std::to_string(a);
  EXPECT_EQ(engine_log, (std::vector<std::string>{"reply" + from + " handled", "reply" + from + " handled",
                                                  "reply" + from + " failed",
                                                  "mention" + from + " Error: Cannot resume the applet",
                                                  "reply" + from + " handled"}));
  EXPECT_EQ(applet_log, (std::vector<std::string>{"create 9 10 20 300 200", "suspend", "resume 9 0 0 640 480", "kill"}));
  // One entry for each of the four events, all with the applet's id: the hook never ran on the
  // engine thread.
  EXPECT_EQ(hook_threads, std::vector<int>(4, a));
  EXPECT_EQ(pending_system_events(engine), 0u);
  reset_process_globals_for_testing();
}
