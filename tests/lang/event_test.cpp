/*
 * Sends applet events through the queue of the test's own thread, which plays both the applet and
 * the helper awaiting the answer, so a reply can be read back right after dispatch. An applet
 * event runs its hook, if one is set, and one engine event carrying the handled flag comes back.
 * Engine, mention and profile events are handled by direct calls, without the queue. Hooks, reply
 * maker and profile are process-wide, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lang/event.h"
#include "platform/core/Core.h"

using namespace orvo;

namespace {

// Each test starts as a fresh process: class variables null, no maker registered, own queue empty.
struct LangEventTest : ::testing::Test {
  int me = current_thread_id();
  void SetUp() override { reset_process_globals_for_testing(); }
  void TearDown() override {
    // Tests share this thread and so its queue: a reply left here would be counted by the next
    // test.
    take_queued_system_events_for_testing(me);
    set_engine_event_maker(nullptr);
    reset_process_globals_for_testing();
  }

  // Handles one event queued for this thread and answers the replies it queued, in order.
  std::vector<Ref<EngineSystemEvent>> handle_and_take_replies(Ref<SystemEvent> event) {
    enqueue_system_event_for_thread_id_aux(std::move(event), me);
    // One dispatch takes the event and leaves its reply queued, because the reply is addressed to
    // this same thread.
    EXPECT_EQ(dispatch_system_events(1), 1u);
    std::vector<Ref<EngineSystemEvent>> replies;
    for (auto& e : take_queued_system_events_for_testing(me)) {
      replies.push_back(ref_cast<EngineSystemEvent>(e));
      // A wrong type is kept as null, so callers check the element before using it. ASSERT_TRUE
      // cannot stand here, since it needs a function returning void.
      EXPECT_TRUE(replies.back()) << "a reply that is not an EngineSystemEvent";
    }
    return replies;
  }
};

}  // namespace

TEST_F(LangEventTest, EveryAppletEventWithoutHookAnswersOnceAsHandled) {
  // The helper is this thread too, so the reply lands in the queue under test.
  std::vector<std::pair<const char*, Ref<AppletSystemEvent>>> events{
      {"create", make<CreateAppletSystemEvent>(me, 77, 1, 2, 3, 4)},
      {"resume", make<ResumeAppletSystemEvent>(me, 77, 1, 2, 3, 4)},
      {"suspend", make<SuspendAppletSystemEvent>(me)},
      {"kill", make<KillAppletSystemEvent>(me)},
      {"base", make<AppletSystemEvent>(me)},
  };
  for (auto& [name, event] : events) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(event->handled());
    EXPECT_FALSE(event->replied());
    auto replies = handle_and_take_replies(event);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(replies[0]);
    EXPECT_TRUE(replies[0]->handled());
    EXPECT_EQ(replies[0]->applet_thread_id(), me);
    EXPECT_TRUE(event->handled());
    EXPECT_TRUE(event->replied());
  }
}

TEST_F(LangEventTest, AnEarlyReplyGoesOutAtOnceAndIsNotSentAgain) {
  std::size_t pending_after_early_reply = 0;
  bool handled_inside_hook = false;
  AppletSystemEvent::set_handle_self_hook([&](AppletSystemEvent& e) {
    e.send_early_reply();
    // The count is read while the hook still runs. The suspend event has already left the queue,
    // so the 1 is the reply alone.
    pending_after_early_reply = pending_system_events(me);  // the engine could go on from here
    handled_inside_hook = e.handled();
  });
  auto replies = handle_and_take_replies(make<SuspendAppletSystemEvent>(me));
  EXPECT_EQ(pending_after_early_reply, 1u);
  EXPECT_TRUE(handled_inside_hook);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0]->handled());
}

TEST_F(LangEventTest, AHookThatThrowsStillGetsOneUnhandledReply) {
  AppletSystemEvent::set_handle_self_hook([](AppletSystemEvent&) { error("applet is broken"); });
  Ref<AppletSystemEvent> event = make<KillAppletSystemEvent>(me);
  enqueue_system_event_for_thread_id_aux(event, me);
  // The exception passes out of the dispatch, yet the reply is already queued by then, with
  // handled still false.
  EXPECT_THROW(dispatch_system_events(1), Error);
  auto queued = take_queued_system_events_for_testing(me);
  ASSERT_EQ(queued.size(), 1u);
  auto reply = ref_cast<EngineSystemEvent>(queued[0]);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->handled());
  EXPECT_FALSE(event->handled());
  EXPECT_TRUE(event->replied());
}

namespace {
int maker_calls = 0;
int last_tid = 0;
bool last_handled = false;
Ref<SystemEvent> counting_maker(int applet_thread_id, bool handled) {
  ++maker_calls;
  last_tid = applet_thread_id;
  last_handled = handled;
  return make_engine_system_event(applet_thread_id, handled);
}
}  // namespace

TEST_F(LangEventTest, RepliesComeFromTheRegisteredMakerAtMostOncePerEvent) {
  maker_calls = 0;
  EXPECT_EQ(set_engine_event_maker(counting_maker), nullptr);

  AppletSystemEvent answered(me);
  // 4242 is only the applet id handed to the maker; the reply itself goes to the helper, this
  // thread. The finish that follows finds the event answered and leaves the call count at 1.
  answered.send_reply_aux(4242);
  answered.finish_self(me);
  EXPECT_EQ(maker_calls, 1);
  EXPECT_EQ(last_tid, 4242);
  EXPECT_FALSE(last_handled);
  EXPECT_EQ(take_queued_system_events_for_testing(me).size(), 1u);

  // A helper that is gone refuses the reply; the event counts as answered and does not try again.
  AppletSystemEvent orphan(1 << 30);
  EXPECT_THROW(orphan.send_early_reply(), Error);
  EXPECT_TRUE(orphan.replied());
  orphan.finish_self(me);
  // The refused reply had already been made, taking the count from 1 to 2; a retry by the finish
  // would make it 3. The early reply asked for handled as true.
  EXPECT_EQ(maker_calls, 2);
  EXPECT_TRUE(last_handled);
}

TEST_F(LangEventTest, EngineAndMentionEventsCallTheirHookOnlyWhenSet) {
  EngineSystemEvent reply(5, true);
  MentionUnexpectedExceptionSystemEvent mention(5, "Error", "no such file", "at main");
  reply.handle_self();  // no hooks: nothing happens
  mention.handle_self();

  std::vector<std::string> seen;
  EngineSystemEvent::set_handle_self_hook(
      [&](EngineSystemEvent& e) { seen.push_back("engine " + std::to_string(e.applet_thread_id())); });
  MentionUnexpectedExceptionSystemEvent::set_handle_self_hook([&](MentionUnexpectedExceptionSystemEvent& e) {
    seen.push_back((e.what() + String(": ") + e.message() + String(" / ") + e.backtrace()).to_utf8());
  });
  reply.handle_self();
  mention.handle_self();
  EXPECT_EQ(seen, (std::vector<std::string>{"engine 5", "Error: no such file / at main"}));
}

namespace {
struct RecordingProfile : BaseProfile {
  std::vector<std::string> calls;
  void start() override { calls.push_back("start"); }
  void stop() override { calls.push_back("stop"); }
  void finish() override { calls.push_back("finish"); }
  void cancel() override { calls.push_back("cancel"); }
};
}  // namespace

TEST_F(LangEventTest, ProfileEventsCallTheOperationOfTheirKind) {
  ProfileEvent(ProfileEvent::start).handle_self();  // no profile: nothing to call, nothing fails

  auto profile = make<RecordingProfile>();
  ProfileEvent::set_the_profile(profile);
  struct Case { int kind; std::vector<std::string> calls; };
  // The literal numbers pin the kinds to 0 through 3. Values on either side, such as -1 and 4,
  // must call nothing.
  for (const Case& c : std::vector<Case>{{0, {"start"}}, {1, {"stop"}}, {2, {"finish"}}, {3, {"cancel"}},
                                         {7, {}}, {-1, {}}, {4, {}}}) {
    profile->calls.clear();
    ProfileEvent(c.kind).handle_self();
    EXPECT_EQ(profile->calls, c.calls) << "kind " << c.kind;
  }
  ProfileEvent::set_the_profile(nullptr);
  // The local reference keeps the detached profile alive, so a stray finish call would still show
  // up in its list.
  profile->calls.clear();
  ProfileEvent(ProfileEvent::finish).handle_self();
  EXPECT_TRUE(profile->calls.empty());
}
