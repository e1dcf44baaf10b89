/*
 * Tests how events are queued, delivered and freed. enqueue_event puts an event and its target on
 * the current queue, and run_until_idle delivers them in order, including those added meanwhile,
 * and returns how many it delivered. For each delivery a target runs its attached handlers and
 * then its own on_event. The tests also cover changes made during a delivery, which references the
 * queue holds, and event objects made and dropped on different threads.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/core/Core.h"
#include "platform/testing/Harness.h"

using namespace orvo;

namespace {
struct Ping : Event {};
// Logs the class method's turn as "name:class", so its place after the handlers can be seen. The
// log is a plain pointer: target() must set it before an event arrives, and the vector must
// outlive the deliveries.
struct Target : EventTarget {
  std::vector<std::string>* log;
  std::string name;
  void on_event(Event& e) override { log->push_back(name + ":class"); }
};
Ref<Target> target(std::vector<std::string>& log, std::string name) {
  auto t = make<Target>();
  t->log = &log;
  t->name = std::move(name);
  return t;
}
}  // namespace

TEST(EventQueue, FifoAcrossTargetsAndNeverInsideTheQueuingCall) {
  test::Harness h;
  std::vector<std::string> log;
  auto a = target(log, "a"), b = target(log, "b");
  auto shared = make<Ping>();
  a->enqueue_event(shared);
  b->enqueue_event(make<Ping>());
  a->enqueue_event(shared);  // the same event may be pending twice
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(test::pending_classes(), (std::vector<std::string>{"Ping", "Ping", "Ping"}));
  // The return value counts deliveries, so the shared event counts twice.
  EXPECT_EQ(h.run_until_idle(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"a:class", "b:class", "a:class"}));
}

TEST(EventTarget, HandlersInAttachmentOrderThenTheClassMethod) {
  test::Harness h;
  std::vector<std::string> log;
  auto a = target(log, "a");
  a->on<Ping>([&](Ping&) { log.push_back("first"); });
  // No event class is given, so this handler hears any event. The id it returns is what removes it
  // later.
  auto second = a->add_event_handler([&](Event&) { log.push_back("second"); });
  a->on<Ping>([&](Ping&) {
    log.push_back("third");
    a->enqueue_event(make<Ping>());  // queued during delivery: delivered afterwards
  });
  Ping p;  // an event on the stack, which nobody holds by reference, is delivered and left alone
  a->handle_event(p);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "a:class"}));
  a->remove_event_handler(second);
  log.clear();
  test::EventRecorder rec;
  // The third handler has the id 3. It must go before the queue runs: it queues a new Ping on each
  // delivery, so run_until_idle would never come to an end.
  a->remove_event_handler(3);
  h.run_until_idle();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "a:class"}));
  // The recorder was created after the first delivery, so it has heard only the Ping that the
  // third handler queued.
  EXPECT_EQ(rec.classes(a.get()), std::vector<std::string>{"Ping"});
}

TEST(EventTarget, HandlersCanBeRemovedByTheirEventClass) {
  test::Harness h;
  struct Pong : Event {};
  std::vector<std::string> log;
  auto a = target(log, "a");
  a->on<Ping>([&](Ping&) { log.push_back("ping1"); });
  a->on<Pong>([&](Pong&) { log.push_back("pong"); });
  a->add_event_handler([&](Event&) { log.push_back("any"); });
  // Naming the class by its typeid is the same as using on<Ping>: both are counted and removed
  // together. The handler without a class is not among them.
  a->add_event_handler([&](Event&) { log.push_back("ping2"); }, &typeid(Ping));
  EXPECT_EQ(a->handler_count_for(typeid(Ping)), 2u);
  EXPECT_EQ(a->remove_event_handlers_for(typeid(Ping)), 2u);
  EXPECT_EQ(a->handler_count(), 2u);
  auto e = make<Ping>();
  a->handle_event(*e);
  EXPECT_EQ(log, (std::vector<std::string>{"any", "a:class"}));
}

TEST(EventTarget, HandlersRemovedDuringDeliveryAreNotCalledAfterwards) {
  test::Harness h;
  std::vector<std::string> log;
  auto a = target(log, "a");
  // Captured by reference, because the ids are known only after add_event_handler has returned.
  EventTarget::HandlerId self = 0, later = 0;
  self = a->add_event_handler([&](Event&) {
    log.push_back("self");
    a->remove_event_handler(self);  // a handler may remove itself while it runs
    a->remove_event_handler(later);
  });
  later = a->add_event_handler([&](Event&) { log.push_back("later"); });
  a->add_event_handler([&](Event&) { log.push_back("last"); });
  EXPECT_EQ(a->handler_count(), 3u);
  a->enqueue_event(make<Ping>());
  a->enqueue_event(make<Ping>());
  h.run_until_idle();
  // In the first delivery "later" is removed before its turn comes and stays silent, while "last"
  // still runs although the list changed under it. The second delivery finds only "last".
  EXPECT_EQ(log, (std::vector<std::string>{"self", "last", "a:class", "last", "a:class"}));
  EXPECT_EQ(a->handler_count(), 1u);
}

TEST(EventRecorder, RecordersNest) {
  test::Harness h;
  std::vector<std::string> log;
  auto a = target(log, "a");
  test::EventRecorder outer;
  {
    test::EventRecorder inner;
    a->enqueue_event(make<Ping>());
    h.run_until_idle();
    EXPECT_EQ(inner.count("Ping"), 1u);
  }
  a->enqueue_event(make<Ping>());
  h.run_until_idle();
  EXPECT_EQ(outer.count("Ping"), 2u);  // heard through the inner one, and again after it went
}

TEST(EventTarget, ATypedHandlerTellsEachClassApartWhenTheyAlternate) {
  test::Harness h;
  struct Pong : Event {};
  struct LoudPing : Ping {};
  std::vector<std::string> log;
  auto a = target(log, "a");
  int pings = 0;
  a->on<Ping>([&](Ping&) { ++pings; });
  // The handler's answer for one class must not be taken for the next one.
  for (Ref<Event> e : {Ref<Event>(make<Ping>()), Ref<Event>(make<Pong>()), Ref<Event>(make<LoudPing>()),
                       Ref<Event>(make<Pong>()), Ref<Event>(make<Pong>()), Ref<Event>(make<Ping>())})
    a->handle_event(*e);
  // The two Pings and the LoudPing, which derives from Ping; the three Pongs do not count.
  EXPECT_EQ(pings, 3);
}

TEST(EventQueue, AQueueThatNeverRunsDryKeepsItsOrder) {
  test::Harness h;
  struct Numbered : Event {
    int n = 0;
  };
  std::vector<int> heard;
  auto a = make<EventTarget>();
  int next = 0;
  // next is both the number of the next event and the count queued so far, so the heard numbers
  // show any loss or change of order.
  auto queue = [&] {
    auto e = make<Numbered>();
    e->n = next++;
    a->enqueue_event(e);
  };
  // Each delivery queues two more until 1,000 were queued: the queue grows while its head is delivered.
  a->on<Numbered>([&](Numbered& e) {
    heard.push_back(e.n);
    if (next < 1000) queue();
    // Tested again because the call above may have queued the last of the 1,000.
    if (next < 1000) queue();
    if (e.n == 300) {
      // The event being delivered has already left the queue, so 301 is at the head. One event at
      // the start and two for each of 301 deliveries make 603, so the last one pending is 602.
      auto pending = EventQueue::current().pending();
      ASSERT_FALSE(pending.empty());
      EXPECT_EQ(static_cast<Numbered&>(*pending.front().event).n, 301);
      EXPECT_EQ(static_cast<Numbered&>(*pending.back().event).n, next - 1);
    }
  });
  queue();
  EXPECT_EQ(h.run_until_idle(), 1000u);
  ASSERT_EQ(heard.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(heard[i], i);
  EXPECT_TRUE(EventQueue::current().empty());

  // A steady backlog: 100 pending while each delivery queues one more, so the full buffer is compacted
  // again and again instead of growing.
  heard.clear();
  // The numbering starts over, so that heard[i] == i holds for the second run too.
  next = 0;
  auto b = make<EventTarget>();
  b->on<Numbered>([&](Numbered& e) {
    heard.push_back(e.n);
    if (next < 10000) {
      auto more = make<Numbered>();
      more->n = next++;
      b->enqueue_event(more);
    }
  });
  // These 100 are the backlog. Each delivery replaces the event it takes until 10,000 have been
  // queued, and after that the queue drains.
  for (int i = 0; i < 100; ++i) {
    auto e = make<Numbered>();
    e->n = next++;
    b->enqueue_event(e);
  }
  EXPECT_EQ(h.run_until_idle(), 10000u);
  ASSERT_EQ(heard.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(heard[i], i);
}

TEST(EventQueue, ClearingDropsEveryPendingEvent) {
  test::Harness h;
  std::vector<std::string> log;
  auto a = target(log, "a");
  auto kept = make<Ping>();
  for (int i = 0; i < 3; ++i) a->enqueue_event(kept);
  a->enqueue_event(make<Ping>());
  // One reference is held here and one by each of the three queued entries.
  EXPECT_EQ(kept->ref_count(), 4);
  EventQueue::current().clear();
  EXPECT_TRUE(EventQueue::current().empty());
  EXPECT_EQ(kept->ref_count(), 1);
  // The queue still works after being cleared.
  a->enqueue_event(make<Ping>());
  EXPECT_EQ(h.run_until_idle(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"a:class"});
}

// The queue keeps every target it will deliver to alive, however a run of events to one target ends:
// delivered, cleared from inside a delivery, cut short by a throwing handler, or grown during delivery.
TEST(EventQueue, ATargetNobodyElseHoldsLivesUntilItsLastQueuedEvent) {
  // Its destructor reports through gone, and n counts the events its class method has heard. Both
  // pointers refer to locals of the test declared before the target, so they are still valid when
  // it is destroyed.
  struct Watched : EventTarget {
    bool* gone;
    std::vector<int>* heard;
    int n = 0;
    ~Watched() override { *gone = true; }
    void on_event(Event&) override { heard->push_back(n++); }
  };
  enum class During { nothing, clear, throw_once, queue_more };
  for (During during : {During::nothing, During::clear, During::throw_once, During::queue_more}) {
    SCOPED_TRACE(static_cast<int>(during));
    test::Harness h;
    bool gone = false;
    std::vector<int> heard;
    std::vector<std::string> log;
    auto other = target(log, "other");
    auto t = make<Watched>();
    t->gone = &gone;
    t->heard = &heard;
    // The handler uses a plain pointer because t is set to null below, and a captured reference
    // would itself keep the target alive.
    Watched* raw = t.get();
    bool thrown = false;
    t->add_event_handler([&](Event&) {
      ASSERT_FALSE(gone);
      // Handlers run before on_event, so n is 0 during the first delivery. Clearing drops the
      // other three events, but this delivery must still finish on a living target.
      if (during == During::clear && raw->n == 0) EventQueue::current().clear();
      if (during == During::throw_once && !thrown) {
        thrown = true;
        throw std::runtime_error("handler failed");
      }
      // True once only, in the third delivery, since on_event then raises n. The event for the
      // other target splits the two new ones, so they do not form one run.
      if (during == During::queue_more && raw->n == 2) {
        raw->enqueue_event(make<Ping>());
        other->enqueue_event(make<Ping>());
        raw->enqueue_event(make<Ping>());
      }
    });
    other->enqueue_event(make<Ping>());
    for (int i = 0; i < 4; ++i) t->enqueue_event(make<Ping>());
    // From here on the queued events are all that keeps the target alive.
    t = nullptr;
    EXPECT_FALSE(gone);
    if (during == During::throw_once) {
      // The exception comes out of run_until_idle and leaves the remaining events queued, so the
      // target has to survive until the second run.
      EXPECT_THROW(h.run_until_idle(), std::runtime_error);
      EXPECT_FALSE(gone);
    }
    h.run_until_idle();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(EventQueue::current().empty());
    // Clearing leaves the one delivery under way. The throwing handler ends its delivery before
    // on_event, so three of four are heard. Queuing more adds two to the four.
    const std::size_t expected = during == During::clear        ? 1
                                 : during == During::throw_once ? 3
                                 : during == During::queue_more ? 6
                                                                : 4;
    EXPECT_EQ(heard.size(), expected);
  }
}

TEST(Event, MemoryUsedAgainStartsAsANewEvent) {
  // Events of several sizes made and dropped in bursts, on two threads: every new one starts with its
  // fields at their first values, whatever memory it was given.
  struct Small : Event {};
  struct Wide : Event {
    long fields[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  };
  struct Huge : Event {
    char bytes[300] = {};
  };
  auto burst = [] {
    for (int round = 0; round < 3; ++round) {
      // Holds 1,500 events and drops them together at the end of the round, so the next round may
      // be given the same memory.
      std::vector<Ref<Event>> held;
      for (int i = 0; i < 500; ++i) {
        auto w = make<Wide>();
        EXPECT_EQ(w->fields[8], 9);
        EXPECT_FALSE(w->consumed());
        // The event is spoiled on purpose before it is dropped: a later one that kept old contents
        // would fail the checks above.
        w->fields[8] = -1;
        w->consume();
        held.push_back(w);
        auto s = make<Small>();
        EXPECT_FALSE(s->consumed());
        s->consume();
        held.push_back(s);
        auto g = make<Huge>();
        EXPECT_EQ(g->bytes[299], 0);
        g->bytes[299] = 1;
        held.push_back(g);
      }
    }
  };
  burst();
  std::thread other(burst);
  other.join();
  // Made here, dropped by a thread that ends right after.
  std::vector<Ref<Event>> handed;
  for (int i = 0; i < 100; ++i) handed.push_back(make<Wide>());
  // The vector is moved into the thread, so the last references, and with them the events, go away
  // there.
  std::thread dropper([v = std::move(handed)]() mutable { v.clear(); });
  dropper.join();
  // Runs once more on this thread, after its events were freed by another one that has since
  // ended.
  burst();
}
