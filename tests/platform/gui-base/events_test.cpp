/*
 * Exercises the path of an event from queue to handler, and what depends on it: focus, pointer
 * grabs, timers, commands and test hooks. Queued events wait until the harness runs its loop,
 * whereas handle_event delivers at once, so many tests check state both before and after
 * run_until_idle. Targets made by the fixture write into one shared log, which makes the order
 * across objects visible. Time comes from the harness clock, so timer tests advance it by hand.
 */
#include <gtest/gtest.h>

#include "platform/core/Message.h"
#include "platform/gui-base/GuiBase.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// Logs its own handler methods beside the attached handlers.
class Target : public Frame {
public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  // Records the consumed flag as the method finds it, which shows whether an attached handler
  // consumed the event first.
  void on_action(Action& e) override { log->push_back(name + ":method:" + (e.consumed() ? "consumed" : "fresh")); }
  void on_value_changed(ValueChanged&) override { log->push_back(name + ":changed"); }
  void on_focus_in(FocusIn&) override { log->push_back(name + ":focus-in"); }
  void on_focus_out(FocusOut& e) override { log->push_back(name + ":focus-out" + (e.view_lost_focus ? "(view)" : "")); }
  void on_grab_release(GrabRelease&) override { log->push_back(name + ":grab-release"); }
};

struct EventsTest : ::testing::Test {
  test::Harness h;
  std::vector<std::string> log;
  Ref<Target> make_target(std::string name) {
    auto t = make<Target>();
    t->log = &log;
    t->name = std::move(name);
    return t;
  }
};

TEST_F(EventsTest, QueuedEventsAreDeliveredLaterInFifoOrderAcrossTargets) {
  auto a = make_target("a");
  auto b = make_target("b");
  test::EventRecorder rec;
  a->queue_event<Action>();
  b->queue_event<ValueChanged>();
  a->queue_event<ValueChanged>();
  EXPECT_TRUE(log.empty());  // nothing inside the queuing calls
  // The pending list is in queuing order, a, b, a, and delivery below keeps it rather than
  // grouping events by target.
  EXPECT_EQ(test::pending_classes(), (std::vector<std::string>{"Action", "ValueChanged", "ValueChanged"}));
  h.run_until_idle();
  EXPECT_EQ(log, (std::vector<std::string>{"a:method:fresh", "b:changed", "a:changed"}));
  EXPECT_EQ(rec.classes(b.get()), std::vector<std::string>{"ValueChanged"});
}

TEST_F(EventsTest, EveryVisualGetsItsMethodsAndOtherTargetsTheFallback) {
  // A control's class has several bases beside the visual one; a plain target has none of the methods.
  struct Watcher {
    virtual ~Watcher() = default;
    int seen = 0;
  };
  // Watcher comes first and has data of its own, so the event target inside a Control need not
  // start at the object's address. Delivery has to find the right base by a real conversion.
  struct Control : Watcher, Target {};
  struct Plain : EventTarget {
    std::vector<std::string>* log = nullptr;
    void on_event(Event&) override { log->push_back("plain:fallback"); }
  };
  auto c = make<Control>();
  c->log = &log;
  c->name = "c";
  auto p = make<Plain>();
  p->log = &log;
  c->queue_event<ValueChanged>();
  p->queue_event<ValueChanged>();
  c->queue_event<Action>();
  p->queue_event<Action>();
  h.run_until_idle();
  EXPECT_EQ(log, (std::vector<std::string>{"c:changed", "plain:fallback", "c:method:fresh", "plain:fallback"}));
}

TEST_F(EventsTest, AttachedHandlersRunBeforeTheClassMethodAndAllOfThemRun) {
  auto a = make_target("a");
  // Consuming marks the event but stops nobody: the second handler and the class method still run,
  // and the method sees the mark.
  a->add_event_handler([&](Event& e) { log.push_back("first"); e.consume(); });
  a->on<Action>([&](Action&) { log.push_back("second"); });
  a->on<ValueFinished>([&](ValueFinished&) { log.push_back("not for actions"); });
  auto e = make<Action>();
  a->handle_event(*e);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "a:method:consumed"}));
  // An Action handler does not hear the value events.
  log.clear();
  auto c = make_target("c");
  int actions = 0;
  c->on<Action>([&](Action&) { ++actions; });
  auto vc = make<ValueChanged>();
  c->handle_event(*vc);
  EXPECT_EQ(actions, 0);
}

TEST_F(EventsTest, FocusMovesWithEventsAndSwitchesSelectionContexts) {
  struct Ctx : Frame, SelectionContext {
    std::vector<std::string>* log;
    Graphic* container() const override { return const_cast<Ctx*>(this); }
    Selection* selection() override { return nullptr; }
    void select_nothing() override {}
    // Logs first, then calls the base version, so the override adds a trace without replacing the
    // inherited behaviour.
    void note_selection_context_activated() override { log->push_back("ctx-on"); SelectionContext::note_selection_context_activated(); }
    void note_selection_context_deactivated() override { log->push_back("ctx-off"); SelectionContext::note_selection_context_deactivated(); }
  };
  auto ctx = make<Ctx>();
  ctx->log = &log;
  auto a = make_target("a");
  auto b = make_target("b");
  // The context is found through an option, so it applies to what sits below ctx. The box holding
  // a is outside it, which is why a gains focus without a "ctx-on".
  ctx->set_option(opt::selection_context, Any(ctx));
  auto holder = make<VBox>();
  holder->add(a);
  ctx->add(b);  // b inherits the context
  a->request_key_focus();
  b->request_key_focus();
  b->request_key_focus();  // already there: nothing
  EXPECT_TRUE(b->has_key_focus());
  GuiManager::current().focus_manager().view_lost_focus();
  // The context switches on only after both focus events of the move from a to b. Losing the
  // view's focus sends b a focus-out marked as such, but no "ctx-off" follows, so the context
  // stays active.
  EXPECT_EQ(log, (std::vector<std::string>{"a:focus-in", "a:focus-out", "b:focus-in", "ctx-on", "b:focus-out(view)"}));
  EXPECT_EQ(GuiManager::current().focus_manager().active_selection_context(), ctx.get());
}

TEST_F(EventsTest, PointerGrabEndsWithAGrabRelease) {
  auto a = make_target("a");
  auto b = make_target("b");
  auto& gm = GuiManager::current();
  gm.grab_pointer(*a);
  EXPECT_TRUE(gm.grabbed_object_p(*a));
  // A second grab takes over without an explicit release, so a is told here and b at the release
  // below.
  gm.grab_pointer(*b);  // a loses it
  gm.release_pointer_grab();
  gm.release_pointer_grab();  // none left: nothing
  EXPECT_EQ(log, (std::vector<std::string>{"a:grab-release", "b:grab-release"}));
  EXPECT_EQ(gm.grabbed_object(), nullptr);
}

TEST_F(EventsTest, TimerTicksOnScheduleAndNothingFiresAfterDisable) {
  std::vector<double> ticks;
  auto t = make<Timer>(0.1_s, [&](TimerEvent&) { ticks.push_back(h.now()); });
  // The argument is the delay to the first tick only; the 0.1 s interval applies from there. By
  // 0.65 s the ticks are 0.4, 0.5 and 0.6.
  t->enable(Time::s(0.4));
  h.advance(0.65);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_NEAR(ticks[0], 0.4, 1e-9);
  EXPECT_NEAR(ticks[2], 0.6, 1e-9);
  // A new interval counts from the next tick.
  t->set_interval(Time::s(0.25));
  h.advance(0.35);  // 0.7, then 0.95
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_NEAR(ticks[4], 0.95, 1e-9);
  // A tick queued but not yet delivered is dropped by disable.
  h.advance(0.25);  // 1.2
  // The clock stands at 1.25, so the limit of 1.5 takes in the tick due at 1.45. Firing it only
  // queues the event, which opens the gap between queuing and delivery that disable must cover.
  h.clock().fire_next_due(h.now() + 0.25);  // queues the 1.45 tick without delivering it
  t->disable();
  h.run_until_idle();
  h.advance(1);
  // Three ticks, then two, then the one at 1.2; the queued seventh must not appear.
  EXPECT_EQ(ticks.size(), 6u);
  // A destroyed timer's queued tick goes nowhere.
  t->enable(Time::s(0));
  h.clock().fire_next_due(h.now());
  t = nullptr;
  h.run_until_idle();
  EXPECT_EQ(ticks.size(), 6u);
}

TEST_F(EventsTest, CommandBindingQueuesCommandChangedOnTheControl) {
  struct Bound : Frame, CommandBinding {
    int changes = 0;
    void on_command_changed(CommandChanged&) override { ++changes; }
  };
  auto control = make<Bound>();
  int runs = 0;
  auto cmd = make<SimpleCommand>("go", [&] { ++runs; });
  control->set_bound_command(cmd);
  cmd->set_enabled(false);
  EXPECT_EQ(control->changes, 0);  // queued, not delivered
  h.run_until_idle();
  // One change for binding the command and one for disabling it; the two are not merged.
  EXPECT_EQ(control->changes, 2);
  EXPECT_FALSE(control->bound_command_impl()->do_command());
  cmd->set_enabled(true);
  EXPECT_TRUE(control->bound_command_impl()->do_command());
  EXPECT_EQ(runs, 1);
  control->set_bound_command(nullptr);
  h.run_until_idle();
  // Enabling the command and unbinding it add one change each, 2 + 2 = 4. Running the command adds
  // none.
  EXPECT_EQ(control->changes, 4);
  cmd->set_enabled(false);  // no longer bound: nothing
  h.run_until_idle();
  EXPECT_EQ(control->changes, 4);
}

TEST_F(EventsTest, CommandContextMakesEachCommandOnce) {
  struct Ctx : Frame, SelectionContext {
    struct Sel : Selection { bool empty() const override { return is_empty; } bool is_empty = true; };
    Ref<Sel> sel = make<Sel>();
    int copies = 0;
    Graphic* container() const override { return const_cast<Ctx*>(this); }
    Selection* selection() override { return sel.get(); }
    void select_nothing() override { sel->is_empty = true; }
    void copy_selection() override { ++copies; }
  };
  auto ctx = make<Ctx>();
  Command* copy = ctx->get_command("copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ctx->get_command("copy"), copy);
  EXPECT_EQ(ctx->get_command("frobnicate"), nullptr);
  EXPECT_FALSE(copy->do_command());  // empty selection
  ctx->sel->is_empty = false;
  EXPECT_TRUE(copy->do_command());
  ctx->set_option(opt::enabled, false);
  EXPECT_FALSE(copy->enabled());
  // Disabled because the context is not writable, and also because ctx itself is disabled at this
  // point.
  EXPECT_FALSE(ctx->get_command("paste")->enabled());  // not writable
  EXPECT_EQ(ctx->copies, 1);
  // A command held past its context (a bound button keeps one) is disabled and runs nothing.
  ctx->set_option(opt::enabled, true);
  // These references keep the commands alive on their own, so after ctx is dropped they must
  // notice the loss instead of reaching into a destroyed context.
  Ref<Command> kept(copy);
  Ref<Command> kept_delete(ctx->get_command("delete"));
  ctx = nullptr;
  EXPECT_FALSE(kept->enabled());
  EXPECT_FALSE(kept->do_command());
  EXPECT_FALSE(kept_delete->enabled());
}

TEST_F(EventsTest, AnUpdateMayMakeFurtherCommands) {
  // Each command's update asks the context for more, as a command that depends on others would.
  struct Ctx : CommandContext {
    int made = 0;
    int updates = 0;
    Ref<Command> create_command(const String& name) override {
      ++made;
      struct Asking : Command {
        Ctx* ctx = nullptr;
        int n = 0;
        void update() override {
          ++ctx->updates;
          // The number n keeps each command's names apart. c0 is made first, so n is 1 and it asks
          // for c9 to c16; the next has n = 2 and asks for c17 to c24.
          for (int i = 0; i < 8; ++i) ctx->get_command(String("c") + String::from_int(n * 8 + i + 1));
        }
      };
      auto c = make<Asking>();
      c->ctx = this;
      c->n = made;
      return c;
    }
  } ctx;
  ctx.get_command("c0");
  ctx.request_update_commands();  // c0 makes eight more while the context walks its commands
  EXPECT_EQ(ctx.made, 9);
  EXPECT_EQ(ctx.updates, 1);  // the commands made meanwhile wait for the next request
  ctx.request_update_commands();
  // The second pass updates the nine commands known at its start, 1 + 9 = 10.
  EXPECT_EQ(ctx.updates, 10);
  // c0 asks again for names that exist and makes nothing new. The other eight make eight each, 64
  // on top of the 9.
  EXPECT_EQ(ctx.made, 9 + 64);
}

TEST_F(EventsTest, TestHooksRecordAndFallBack) {
  auto a = make_target("a");
  std::vector<std::string> recorded;
  test_hooks().record = [&](Visual& v, const String& action, const std::vector<Any>& args) {
    recorded.push_back(action.to_utf8() + "/" + std::to_string(args.size()));
  };
  a->test_record("Click");
  a->test_record("Set", {Any("ON")});
  // The hook is shared beyond this test and its lambda refers to a local vector, so it must be
  // cleared before the test returns. With no hook set, recording "Lost" does nothing.
  test_hooks().record = nullptr;
  a->test_record("Lost");
  EXPECT_EQ(recorded, (std::vector<std::string>{"Click/0", "Set/1"}));
  try {
    a->test_run("Frob", {});
    FAIL();
  } catch (const Error& e) {
    // The message names the dynamic class without its namespace.
    EXPECT_EQ(e.message(), String("Unknown test action 'Frob' for Target"));
  }
  int presses = 0;
  a->on<PointerPress>([&](PointerPress& e) { ++presses; EXPECT_EQ(e.button, left_button); });
  // RawClick takes two arguments and delivers one left-button press before it returns, with no run
  // of the loop.
  EXPECT_EQ(a->test_run("RawClick", {Any(3), Any(4)}), Any());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(a->get_test_property("anything"), Any());
  EXPECT_EQ(a->test_description(), Any());
  EXPECT_FALSE(a->unset_property("value"));
}

}  // namespace
}  // namespace orvo
