#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

TEST(Observer, MessageGoesToTheObserversRegisteredWhenItStarts) {
  std::vector<std::string> log;
  Model m;
  auto a = std::make_unique<Watcher>(), b = std::make_unique<Watcher>(), c = std::make_unique<Watcher>(),
       d = std::make_unique<Watcher>();
  for (auto* w : {a.get(), b.get(), c.get(), d.get()}) w->log = &log;
  a->name = "a", b->name = "b", c->name = "c", d->name = "d";
  a->observe(m);
  b->observe(m);
  b->observe(m);  // once only
  c->observe(m);
  // While hearing 1, a unregisters b, destroys c and registers d.
  a->during = [&] { b->stop_observing(m); c.reset(); d->observe(m); };
  m.notify_observers(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));  // b still hears it, c is gone, d comes later
  a->during = nullptr;
  m.notify_observers(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:2", "d:2"}));
  EXPECT_EQ(m.observer_count(), 2u);
}

TEST(Observer, NestedDeliveriesAndAnObservableDestroyedWhileDelivering) {
  std::vector<std::string> log;
  auto m = std::make_unique<Model>();
  Model inner;
  Watcher a, b, c;
  a.log = b.log = c.log = &log;
  a.name = "a", b.name = "b", c.name = "c";
  a.observe(*m);
  b.observe(*m);
  c.observe(inner);
  // An inner delivery that destroys b must keep b out of the outer one too.
  std::unique_ptr<Watcher> late = std::make_unique<Watcher>();
  late->log = &log, late->name = "late";
  late->observe(*m);
  c.during = [&] { late.reset(); };
  a.during = [&] { inner.notify_observers(0); };
  m->notify_observers(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:0", "b:1"}));
  // The observable goes while its message is being delivered: the delivery stops there.
  log.clear();
  c.during = nullptr;
  a.during = [&] { m.reset(); };
  m->notify_observers(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:2"}));
  EXPECT_FALSE(a.observing(inner));
}

TEST(Observer, ManyObserversEachHearOnce) {
  std::vector<std::string> log;
  Model m;
  std::vector<std::unique_ptr<Watcher>> ws;
  for (int i = 0; i < 20; ++i) {
    ws.push_back(std::make_unique<Watcher>());
    ws.back()->log = &log;
    ws.back()->name = std::to_string(i);
    ws.back()->observe(m);
  }
  ws[0]->during = [&] { ws[19].reset(); ws[5]->stop_observing(m); };  // past the inline snapshot
  m.notify_observers(7);
  EXPECT_EQ(log.size(), 19u);
  EXPECT_EQ(log[5], "5:7");
  EXPECT_EQ(log.back(), "18:7");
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

// The only observer of a model: while hearing it, it makes a nested delivery, then destroys the model and
// itself (nothing of either may be read afterwards).
struct Doomed : Observer {
  std::vector<std::string>* log;
  Model* inner;
  std::unique_ptr<Model>* model;
  std::unique_ptr<Doomed>* self;
  void handle_observer_message(Observable&, const Any& m) override {
    log->push_back("doomed:" + m.to_display_string().to_utf8());
    inner->notify_observers(3);
    model->reset();
    self->reset();
  }
};

TEST(Observer, ALoneObserverMayDestroyTheObservableAndItselfWhileHearing) {
  std::vector<std::string> log;
  Model inner;
  Watcher x, y;
  x.log = y.log = &log;
  x.name = "x", y.name = "y";
  x.observe(inner);
  y.observe(inner);
  auto m = std::make_unique<Model>();
  auto d = std::make_unique<Doomed>();
  d->log = &log, d->inner = &inner, d->model = &m, d->self = &d;
  d->observe(*m);
  m->notify_observers(1);
  EXPECT_EQ(log, (std::vector<std::string>{"doomed:1", "x:3", "y:3"}));
  EXPECT_FALSE(m);
  EXPECT_FALSE(d);
  EXPECT_EQ(inner.observer_count(), 2u);
}
