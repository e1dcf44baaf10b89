#include <gtest/gtest.h>

#include <functional>

#include "platform/core/DateTime.h"
#include "platform/testing/Harness.h"
#include "tests/platform/control-base/toggle.h"

namespace orvo {
namespace {

using test_controls::FancyToggleUI;
using test_controls::PlaceholderToggleUI;
using test_controls::SubToggle;
using test_controls::Toggle;
using test_controls::ToggleUI;
using Strings = std::vector<std::string>;

struct ControlBaseTest : ::testing::Test {
  test::Harness h;
  ~ControlBaseTest() override { current_look_and_feel().clear(); }
};

TEST_F(ControlBaseTest, ValueAsAnyChecksTheExactTypeAndQueuesNothing) {
  auto t = make<Toggle>();
  try {
    t->set_value_as_any(1);
    FAIL();
  } catch (const ControlValueException& e) {
    EXPECT_EQ(e.message(), String("Attempting to set Toggle to a value of type: int"));
  }
  EXPECT_FALSE(t->value());
  t->set_value_as_any(true);
  EXPECT_TRUE(t->value());
  EXPECT_EQ(t->value_as_any(), Any(true));
  EXPECT_EQ(t->value_as_any().type(), Type::bool_type());
  EXPECT_EQ(t->value_type(), Type::bool_type());
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_EQ(t->form_value(), Any("true"));
}

// The traits of the other value types, on a bare ValueControlOf.
class Rich : public Object {};
class SubRich : public Rich {};
template <class T, class Traits = ValueTraits<T>>
struct Holder : Object, ValueControlOf<T, Traits> {
  T v{};
  T value() const override { return v; }
  void set_value(const T& x) override { v = x; }
  void unset_value() override { v = T{}; }
};

TEST_F(ControlBaseTest, EachValueTypeAcceptsExactlyItsValues) {
  Holder<double> d;
  EXPECT_THROW(d.set_value_as_any(5), ControlValueException);
  d.set_value_as_any(5.0);
  EXPECT_EQ(d.v, 5.0);
  EXPECT_EQ(d.form_value(), Any("5.0"));
  Holder<String> s;
  EXPECT_THROW(s.set_value_as_any(Any()), ControlValueException);
  s.set_value_as_any("x");
  EXPECT_EQ(s.form_value(), Any("x"));
  Holder<Ref<DateTime>, NullableObjectTraits<DateTime>> date;
  date.set_value_as_any(Any(DateTime::now()));
  date.set_value_as_any(nullptr);
  EXPECT_EQ(date.v, nullptr);
  EXPECT_EQ(date.value_type().name(), String("#DateTime"));
  EXPECT_EQ(date.form_value(), Any());
  EXPECT_THROW(date.set_value_as_any("2026-01-01"), ControlValueException);
  Holder<Ref<Rich>, ExactObjectTraits<Rich>> rich;
  EXPECT_THROW(rich.set_value_as_any(Any(make<SubRich>())), ControlValueException);
  EXPECT_THROW(rich.set_value_as_any("plain"), ControlValueException);
  rich.set_value_as_any(Any(make<Rich>()));
  EXPECT_NE(rich.v, nullptr);
  Holder<Any> any;
  any.set_value_as_any(3);
  EXPECT_EQ(any.v, Any(3));
  EXPECT_EQ(any.value_type(), Type::any_type());
  EXPECT_EQ(ValueControl::form_string(Any(2)), Any("2"));
}

TEST_F(ControlBaseTest, SetValueWithEventsQueuesChangedThenFinished) {
  auto t = make<Toggle>();
  test::EventRecorder rec;
  t->set_value_with_events(false);  // no change: only ValueFinished
  t->set_value_with_events(true);
  t->set_value_with_events(false);
  EXPECT_EQ(rec.entries().size(), 0u);  // nothing delivered inside the calls
  h.run_until_idle();
  EXPECT_EQ(rec.classes(t.get()), (Strings{"ValueFinished", "ValueChanged", "ValueFinished", "ValueChanged", "ValueFinished"}));
}

TEST_F(ControlBaseTest, UnsetPropertyClearsOnlyTheValue) {
  auto t = make<Toggle>(kw("value", true));
  EXPECT_FALSE(t->unset_property("label"));
  EXPECT_TRUE(t->value());
  EXPECT_TRUE(t->unset_property("value"));
  EXPECT_FALSE(t->value());
  EXPECT_EQ(h.pending(), 0u);
}

TEST_F(ControlBaseTest, TheDeclaringClassChoosesTheUiObject) {
  // No look and feel: the placeholder, which keeps the UI logic (a click still toggles and fires Action).
  auto t = make<Toggle>();
  ASSERT_NE(dynamic_cast<PlaceholderToggleUI*>(t->ui_object()), nullptr);
  EXPECT_EQ(t->ui_object()->control(), t.get());
  EXPECT_EQ(t->ui_object()->ui_graphic()->parent(), t.get());  // the UI is the control's content
  auto* ui = dynamic_cast<ToggleUI*>(t->ui_object());
  ui->set_size(LayoutContext{}, GRect::of_size(pt(10), pt(10)));
  auto press = make<PointerPress>();
  press->button = left_button;
  ui->handle_event(*press);
  auto release = make<PointerRelease>();
  release->button = left_button;
  release->x = pt(5);
  ui->handle_event(*release);
  EXPECT_EQ(t->actions, 1);
  EXPECT_TRUE(t->value());

  // A factory for Toggle serves Toggle and its subclasses that do not declare their own.
  int made = 0;
  current_look_and_feel().register_factory<Toggle>([&] { ++made; return Ref<Graphic>(make<FancyToggleUI>()); });
  auto sub = make<SubToggle>();
  EXPECT_NE(dynamic_cast<FancyToggleUI*>(sub->ui_object()), nullptr);
  Ref<Graphic> a = sub->create_default_ui_object();
  Ref<Graphic> b = sub->create_default_ui_object();
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(made, 3);
  // The ui-object keyword wins over the factory.
  auto given = make<FancyToggleUI>();
  auto with_ui = make<Toggle>(kw("ui-object", Any(given)));
  EXPECT_EQ(with_ui->ui_object()->ui_graphic(), given.get());
  EXPECT_THROW(make<Toggle>(kw("ui-object", Any(make<Frame>()))), CastException);
}

TEST_F(ControlBaseTest, ALookAndFeelChangeReplacesTheUiAndShowsTheCurrentState) {
  auto t = make<Toggle>(kw("value", true));
  Ref<Graphic> old(t->ui_object()->ui_graphic());
  auto laf = make<LookAndFeel>();
  laf->register_factory<Toggle>([] { return Ref<Graphic>(make<FancyToggleUI>()); });
  set_current_look_and_feel(laf);
  auto* fancy = dynamic_cast<FancyToggleUI*>(t->ui_object());
  ASSERT_NE(fancy, nullptr);
  EXPECT_EQ(fancy->drawn, Strings{"on"});
  EXPECT_EQ(dynamic_cast<ControlUI*>(old.get())->control(), nullptr);
  EXPECT_EQ(old->parent(), nullptr);
  EXPECT_EQ(t->graphical_child_count(), 1u);
  set_current_look_and_feel(nullptr);
  EXPECT_NE(dynamic_cast<PlaceholderToggleUI*>(t->ui_object()), nullptr);
}

// A UI object that owns a control of its own (as a combo box's UI owns its list).
class HostingToggleUI : public ToggleUI {
public:
  void init(Args& args) override {
    ToggleUI::init(args);
    inner = make<Toggle>();
  }
  Ref<Toggle> inner;
};

TEST_F(ControlBaseTest, ALookAndFeelChangeSurvivesControlsFreedByAnotherControlsNewUi) {
  Ref<HostingToggleUI> hosting = make<HostingToggleUI>();
  Toggle* inner = hosting->inner.get();
  auto outer = make<Toggle>(kw("ui-object", Any(hosting)));
  hosting = nullptr;  // the outer toggle's UI (and with it the inner toggle) is held only by the control
  auto laf = make<LookAndFeel>();
  int made = 0;
  laf->register_factory<Toggle>([&] { ++made; return Ref<Graphic>(make<FancyToggleUI>()); });
  set_current_look_and_feel(laf);  // the outer toggle goes first and frees the inner one
  EXPECT_NE(dynamic_cast<FancyToggleUI*>(outer->ui_object()), nullptr);
  EXPECT_EQ(made, 2);  // the inner toggle was told too, while it still lived
  for (auto* c : live_controls()) EXPECT_NE(c, static_cast<MultiUIControlFrame*>(inner));
  set_current_look_and_feel(nullptr);
}

TEST_F(ControlBaseTest, AUiObjectBelongsToOneControlAtATime) {
  auto a = make<Toggle>();
  Ref<Graphic> ui(a->ui_object()->ui_graphic());
  EXPECT_THROW(make<Toggle>(kw("ui-object", Any(ui))), Error);
  auto b = make<Toggle>();
  EXPECT_THROW(b->set_ui_object(ui), Error);
  EXPECT_EQ(a->ui_object()->control(), a.get());
  EXPECT_EQ(ui->parent(), a.get());
  // Once its control has let it go, the UI object may serve another.
  a->set_ui_object(make<FancyToggleUI>());
  b->set_ui_object(ui);
  EXPECT_EQ(b->ui_object()->control(), b.get());
  a = nullptr;
  EXPECT_EQ(b->ui_object()->control(), b.get());
}

TEST_F(ControlBaseTest, ConstructionOrderReachesTheUiFromRestOptions) {
  // The UI exists before the rest arguments are processed, so the option handler's redraw reaches it;
  // the refresh made before the base part ran did nothing.
  auto t = make<Toggle>(kw("test-accent", "red"), kw("enabled?", false));
  EXPECT_EQ(t->accent_changes, 1);
  EXPECT_EQ(t->visual_refresh_count(), 1u);
  EXPECT_EQ(t->state_refresh_count(), 2u);  // installing the UI, then the end of init
  EXPECT_TRUE(t->get_bool(opt::avoid_page_break));
  EXPECT_FALSE(t->ui_object()->ui_graphic()->enabled());  // nonlocal options reach the UI
  EXPECT_THROW(make<Toggle>("a child"), Error);
  EXPECT_THROW(make<Toggle>(kw("no-such-option", 1)), Error);
}

TEST_F(ControlBaseTest, FireEventAtControlAndTheDefaultForwarding) {
  auto t = make<Toggle>();
  Strings log;
  t->on<Action>([&](Action&) { log.push_back("handler"); });
  t->on<FocusOut>([&](FocusOut&) { log.push_back("control focus-out"); });
  t->on<KeyPress>([&](KeyPress&) { log.push_back("control key"); });
  auto a = make<Action>();
  t->ui_object()->fire_event_at_control(*a);
  EXPECT_EQ(t->actions, 1);
  t->ui_object()->ui_graphic()->request_key_focus();
  GuiManager::current().focus_manager().set_focus(nullptr);
  auto k = make<KeyPress>();
  t->ui_object()->ui_graphic()->handle_event(*k);
  k->consume();
  t->ui_object()->ui_graphic()->handle_event(*k);  // consumed: not forwarded
  EXPECT_EQ(log, (Strings{"handler", "control focus-out", "control key"}));
}

TEST_F(ControlBaseTest, ActivationTraversalAndMnemonics) {
  auto box = make<StandardActiveTraversalContainer>();
  auto inner = make<VBox>();
  box->add(inner);
  auto a = make<Toggle>(kw("mnemonic", 'a'));
  auto b = make<Toggle>(kw("mnemonic", 'B'));
  auto c = make<Toggle>(kw("takes-focus?", false));
  inner->add(a);
  inner->add(b);
  inner->add(c);
  EXPECT_EQ(box->traversors().size(), 3u);
  EXPECT_TRUE(a->become_active());
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(a.get()));
  EXPECT_TRUE(a->ui_object()->ui_graphic()->has_key_focus());  // focus goes to the UI object
  EXPECT_FALSE(c->become_active());
  EXPECT_TRUE(box->traverse());
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(b.get()));
  EXPECT_TRUE(box->traverse());  // c refuses: wraps to a
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(a.get()));
  EXPECT_TRUE(box->dispatch_mnemonic(u'b'));
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(b.get()));
  EXPECT_FALSE(box->dispatch_mnemonic(u'z'));
  b->detach();  // leaving the container unregisters
  EXPECT_EQ(box->traversors().size(), 2u);
  EXPECT_EQ(box->current_active(), nullptr);
}

// A control that refuses activation by Tab and runs something while it is asked.
class Refusing : public Toggle {
public:
  std::function<void()> when_asked;
  bool become_active_from_traversal(bool) override {
    if (when_asked) when_asked();
    return false;
  }
};

TEST_F(ControlBaseTest, TraversalSkipsATraversorFreedWhileAnotherWasAsked) {
  auto box = make<StandardActiveTraversalContainer>();
  auto first = make<Refusing>();
  auto doomed = make<Toggle>();
  auto last = make<Toggle>();
  box->add(ref_cast<Graphic>(make<VBox>(first, doomed, last)));
  Toggle* doomed_ptr = doomed.get();
  first->when_asked = [&] { doomed_ptr->detach(); };  // the dialog rebuilds: the next control goes away
  doomed = nullptr;
  last->become_active();
  EXPECT_TRUE(box->traverse());  // wraps to first (refuses, frees doomed), then lands on last
  EXPECT_EQ(box->current_active(), static_cast<ActiveTraversor*>(last.get()));
  EXPECT_EQ(box->traversors().size(), 2u);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST(DialogTest, ControlsFindTheirDialogAndFormsCollectFormValues) {
  test::Harness h;
  auto form = make<HttpForm>();
  auto box = make<VBox>();
  form->add(box);
  auto a = make<test_controls::Toggle>(kw("value", true));
  auto b = make<test_controls::Toggle>();
  box->add(a);
  box->add(b);
  EXPECT_EQ(a->get_option(opt::dialog).object(), form.get());
  EXPECT_EQ(test::raised_message([&] { form->submit("go", nullptr); }), "The HttpForm has no sender");
  std::vector<HttpForm::Submission> sent;
  form->set_sender([&](HttpForm&, const HttpForm::Submission& s) { sent.push_back(s); });
  auto s = form->submit("go", nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].values.size(), 2u);
  EXPECT_EQ(s.submit_name, Any("go"));
  ASSERT_EQ(s.values.size(), 2u);
  EXPECT_EQ(s.values[0].second, Any("true"));
  EXPECT_EQ(s.values[1].second, Any("false"));
  form->reset();
  EXPECT_FALSE(a->value());
  EXPECT_EQ(ensure_min_size(pt(60))->minimum(), pt(60));
}

// A value control whose reset rebuilds its part of the dialog.
class Rebuilding : public test_controls::Toggle {
public:
  std::function<void()> on_unset;
  void unset_value() override {
    Toggle::unset_value();
    if (on_unset) on_unset();
  }
};

TEST(DialogTest, AResetThatDropsControlsStillReachesEachSafely) {
  test::Harness h;
  auto form = make<HttpForm>();
  auto box = make<VBox>();
  form->add(box);
  auto first = make<Rebuilding>(kw("value", true));
  box->add(first);
  box->add(make<test_controls::Toggle>(kw("value", true)));  // held only by the box
  first->on_unset = [&] { box->clear(); };
  form->reset();
  EXPECT_FALSE(first->value());
  EXPECT_EQ(box->child_count(), 0u);
}

}  // namespace
}  // namespace orvo
