#include <gtest/gtest.h>

#include <memory>

#include "platform/util/Observer.h"

using namespace orvo;

namespace {
struct Model : Observable {};
struct Watcher : Observer {
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> during;
  void handle_observer_message(Observable&, const Any& m) override {
    log->push_back(name + ":" + m.to_display_string().to_utf8());
    if (during) during();
  }
};
}  // namespace

TEST(Observer, RegistrationOrderAndChangesDuringDelivery) {
  std::vector<std::string> log;
  Model m;
  auto a = std::make_unique<Watcher>(), b = std::make_unique<Watcher>(), c = std::make_unique<Watcher>();
  a->log = b->log = c->log = &log;
  a->name = "a", b->name = "b", c->name = "c";
  a->observe(m);
  b->observe(m);
  b->observe(m);  // once only
  a->during = [&] { b->stop_observing(m); c->observe(m); };
  m.notify_observers(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));  // b removed before its turn, c only from the next
  a->during = nullptr;
  m.notify_observers(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "c:2"}));
  c.reset();  // a destroyed observer is dropped
  m.notify_observers(Any());
  EXPECT_EQ(log.back(), "a:null");
  EXPECT_EQ(m.observer_count(), 1u);
}

TEST(Observer, ObservableDestroyedFirst) {
  Watcher w;
  std::vector<std::string> log;
  w.log = &log;
  {
    Model m;
    w.observe(m);
    EXPECT_TRUE(w.observing(m));
  }
  w.stop_observing_all();  // nothing dangles
  SUCCEED();
}
