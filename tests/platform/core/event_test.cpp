#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/testing/Harness.h"

using namespace orvo;

namespace {
struct Ping : Event {};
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
  EXPECT_EQ(h.run_until_idle(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"a:class", "b:class", "a:class"}));
}

TEST(EventTarget, HandlersInAttachmentOrderThenTheClassMethod) {
  test::Harness h;
  std::vector<std::string> log;
  auto a = target(log, "a");
  a->on<Ping>([&](Ping&) { log.push_back("first"); });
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
  a->remove_event_handler(3);
  h.run_until_idle();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "a:class"}));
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
