// Check buttons, radio buttons, radio frames and radio-buttons.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "gui-toolkit/controls/logical-controls/button-uis.h"
#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "platform/core/Exception.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using S = ReactiveLabelState;

// Shared base for the check button and radio tests. Tests give controls short names, act on them
// and compare the result of events() with a list such as "b:ValueChanged", so both the source and
// the order of deliveries are checked.
class ToggleTest : public ::testing::Test {
public:  // the case tables below reach the fixture from lambdas
  ToggleTest() { logical_controls::install_reactive_label_defaults(); }

  // Each delivery since the last call as "name:Event", names given with name().
  std::vector<std::string> events() {
    // Events are delivered from a queue, so it must run before the recorder is read. Clearing
    // afterwards makes each call return just what happened since the one before.
    harness.run_until_idle();
    std::vector<std::string> out;
    for (const auto& e : recorder.entries()) {
      auto it = names.find(e.target);
      // A control without a name shows up as "?" and is not dropped, so an event from an
      // unexpected source fails the comparison.
      out.push_back((it == names.end() ? std::string("?") : it->second) + ":" + e.event_class);
    }
    recorder.clear();
    return out;
  }
  template <class T>
  T* name(T* t, const std::string& n) {
    // The key is the address of the EventTarget base, the same one the recorder stores. The map
    // does not keep the control alive, so an entry goes stale when its control dies.
    names[static_cast<const EventTarget*>(t)] = n;
    return t;
  }
  static Graphic& ui(MultiUIControlFrame& c) { return *c.ui_object()->ui_graphic(); }
  void click(MultiUIControlFrame& c) {
    // The size set here, 100 by 20, makes the point 10, 10 fall inside the control.
    test::lay_out(ui(c), pt(100), pt(20));
    input.click(ui(c), pt(10), pt(10));
  }

  test::GuiHarness harness;
  test::EventRecorder recorder;
  test::InputInjector input;
  test::TestRecordLog log;
  std::map<const EventTarget*, std::string> names;
};

using V = std::vector<std::string>;

// --- check button ----------------------------------------------------------------------------------------

TEST_F(ToggleTest, CheckButtonValueRules) {
  // A check button counts as having a value from the start, namely false. Its form value is null
  // while off, so an unchecked box submits nothing, and "on" while checked unless a check-value is
  // given.
  auto b = make<CheckButton>();
  name(b.get(), "b");
  EXPECT_EQ(b->label()->get_text(), String("CheckButton"));
  EXPECT_EQ(b->value_type(), Type::bool_type());
  EXPECT_TRUE(b->has_value());
  EXPECT_FALSE(b->pending_value());
  EXPECT_TRUE(b->form_value().is_null());

  // The wrong type is refused and nothing changes; a bool is stored and queues nothing.
  for (const Any& wrong : {Any(1), Any("true"), Any(1.0), Any()}) {
    EXPECT_EQ(test::raised_message<ControlValueException>([&] { b->set_value_as_any(wrong); }),
              "Attempting to set CheckButton to a value of type: " + wrong.type().name().to_utf8());
    EXPECT_FALSE(b->value());
  }
  b->set_value_as_any(true);
  EXPECT_TRUE(b->value());
  EXPECT_EQ(b->value_as_any(), Any(true));
  EXPECT_EQ(events(), V{});
  EXPECT_EQ(b->form_value(), Any("on"));
  EXPECT_EQ(b->get_test_property("value"), Any("ON"));

  // With events: a change queues both, the same value only ValueFinished.
  b->set_value_with_events(true);
  EXPECT_EQ(events(), (V{"b:ValueFinished"}));
  // Both changes are made before the queue runs, so the pairs must stay in order and may not be
  // merged, although the value ends where it began.
  b->set_value_with_events(false);
  b->set_value_with_events(true);
  EXPECT_EQ(events(), (V{"b:ValueChanged", "b:ValueFinished", "b:ValueChanged", "b:ValueFinished"}));

  // Unsetting goes back to false silently, even though it changes the value.
  b->unset_value();
  EXPECT_FALSE(b->value());
  EXPECT_EQ(events(), V{});

  auto custom = make<CheckButton>(kw("value", true), kw("check-value", 42));
  EXPECT_EQ(custom->form_value(), Any("42"));
}

TEST_F(ToggleTest, CheckButtonTogglesByClickTestActionAndMnemonic) {
  auto b = make<CheckButton>(kw("label", make<Label>(kw("mnemonic", u'k'), "Keep")));
  name(b.get(), "b");
  click(*b);
  EXPECT_TRUE(b->value());
  click(*b);
  EXPECT_FALSE(b->value());
  EXPECT_EQ(events(), (V{"b:ValueChanged", "b:ValueFinished", "b:ValueChanged", "b:ValueFinished"}));
  // Each click leaves the action that would repeat it in the test log, with the state reached and
  // not just a toggle.
  EXPECT_EQ(log.lines(b.get()), (std::vector<std::string>{"Set ON", "Set OFF"}));

  // Any text other than "on" turns the button off, "nope" included. Going on, on again and off
  // gives a full pair, a lone ValueFinished and another full pair.
  b->test_run("Set", {Any("on")});  // ignoring case
  EXPECT_TRUE(b->value());
  b->test_run("Set", {Any("ON")});
  b->test_run("Set", {Any("nope")});
  EXPECT_FALSE(b->value());
  EXPECT_EQ(events(), (V{"b:ValueChanged", "b:ValueFinished", "b:ValueFinished", "b:ValueChanged",
                         "b:ValueFinished"}));
  EXPECT_THROW(b->test_run("Set", {}), IndexError);

  // The mnemonic was given to the label; the button takes it over as its own option.
  EXPECT_EQ(b->get_option(opt::mnemonic), Any(u'k'));
  b->handle_mnemonic();
  EXPECT_TRUE(b->value());
  b->set_option(opt::enabled, false);
  b->handle_mnemonic();
  EXPECT_TRUE(b->value());  // a disabled button does not toggle
}

TEST_F(ToggleTest, StylesLabelsAndTypeNames) {
  struct Case { Ref<MultiUIControlFrame> button; const char* element; const char* type; };
  // A style adds its name after a plus sign, the default style adds nothing, and a number may
  // stand for a style name, as 1 does for label-only. An explicit _style-element replaces the
  // whole result, style included.
  const Case cases[] = {
      {make<CheckButton>(), "CheckButton", "OrvoCheckBox"},
      {make<CheckButton>(kw("style", "command-button-rollover")), "CheckButton+command-button-rollover", "OrvoCheckBox"},
      {make<RadioButton>(kw("style", 1)), "RadioButton+label-only", "OrvoRadioButton"},
      {make<RadioButton>(kw("style", 2), kw("_style-element", "Mine")), "Mine", "OrvoRadioButton"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.button->style_element(), String(c.element));
    EXPECT_EQ(c.button->test_type_name(), String(c.type));
  }
  EXPECT_EQ(make<RadioFrame>()->style_element(), String("RadioFrame"));
  EXPECT_EQ(test::raised_message([] { make<CheckButton>(kw("style", "fancy")); }), "Unknown CheckButtonStyle 'fancy'");
  // The constructor raises a CastException for a value of the wrong type, while the setter in the
  // test above raises a ControlValueException.
  EXPECT_THROW(make<CheckButton>(kw("value", 1)), CastException);
  EXPECT_THROW(make<CheckButton>(kw("label-inset", "wide")), Exception);
  EXPECT_THROW(make<CheckButton>(kw("ui-object", make<PlaceholderRadioButtonUI>())), CastException);

  // A radio button without a label shows its radio value; with neither, an empty label.
  EXPECT_EQ(make<RadioButton>(kw("radio-value", "tea"))->label()->get_text(), String("tea"));
  EXPECT_EQ(make<RadioButton>(kw("radio-value", 3))->label()->get_text(), String("3"));
  EXPECT_EQ(make<RadioButton>()->label()->get_text(), String(""));
  EXPECT_EQ(make<RadioButton>(kw("label", "Milk"), kw("radio-value", "m"))->test_description(), Any("Milk"));
  auto rb = make<RadioButton>();
  EXPECT_EQ(rb->get_option(opt::valign), Any("origin"));
  EXPECT_TRUE(rb->form_value().is_null());
}

// The label follows the button's state only after layout: it shows normal before that, although
// the value is already true.
TEST_F(ToggleTest, UIsShowTheCheckedStatesOnlyOnceLaidOut) {
  auto rl = make<ReactiveLabel>(kw("label", "x"), kw("label-checked", "on"));
  auto b = make<CheckButton>(kw("reactive-label", rl), kw("value", true));
  EXPECT_EQ(rl->current_state(), S::normal);  // not rendered yet
  test::lay_out(ui(*b), pt(100), pt(20));
  EXPECT_EQ(rl->current_state(), S::checked);
  input.press(ui(*b), pt(10), pt(10));
  EXPECT_EQ(rl->current_state(), S::pressed_checked);
  // x = 300 lies outside the width of 100 while the pointer button is still down. The release out
  // there is no click, so the value stays true and the label ends as disabled_checked.
  input.motion(ui(*b), pt(300), pt(10));
  EXPECT_EQ(rl->current_state(), S::checked);  // a check button looks pressed only while over it
  input.release(ui(*b), pt(300), pt(10));
  b->set_option(opt::enabled, false);
  EXPECT_EQ(rl->current_state(), S::disabled_checked);

  auto rrl = make<ReactiveLabel>(kw("label", "y"));
  auto r = make<RadioButton>(kw("reactive-label", rrl));
  test::lay_out(ui(*r), pt(100), pt(20));
  input.press(ui(*r), pt(10), pt(10));
  input.motion(ui(*r), pt(300), pt(10));
  EXPECT_EQ(rrl->current_state(), S::pressed);  // a radio button's label follows the pointer button
  // Dragging off does not change the pressed look here, but it does cancel the click: the radio
  // button is still off after the release.
  input.release(ui(*r), pt(300), pt(10));
  EXPECT_EQ(rrl->current_state(), S::normal);
  EXPECT_FALSE(r->value());
}

// --- radio group -----------------------------------------------------------------------------------------

// A dialog holding radio-buttons "a", "b", "c" (b selected unless told otherwise), every button and the
// frame named for the event log.
class RadioTest : public ToggleTest {
public:
  // Tests start with "b" selected; those that need another start call build again, which replaces
  // the dialog and the frame.
  void SetUp() override { build(Any("b")); }
  void build(const Any& value, Args more = {}) {
    // The old controls are about to go, and a new one could be allocated at the same address and
    // inherit the wrong name.
    names.clear();
    dialog = make<Dialog>();
    Args args = Args().kw("value", value).add("a").add("b").add("c");
    // Extra arguments are passed on in their original order, because radio_buttons reads its list
    // from left to right and an option can depend on its place in it.
    more.for_each_in_order([&](const Args::Keyword& k) { args.kw(k.name, k.value); },
                           [&](const Any& v) { args.add(v); });
    frame = radio_buttons(std::move(args));
    dialog->add(frame);
    name(frame.get(), "F");
    for (auto* b : frame->radio_buttons()) name(b, b->radio_value().as_string().to_utf8());
    // Throws away what was queued while building, so that a test sees just the events it causes.
    events();
  }
  RadioButton& button(std::size_t i) { return *frame->radio_buttons().at(i); }
  // "a" "b" "c" of the buttons that are on.
  std::string on() {
    // If two buttons were on at once, both letters would appear, for example "bc", so comparing
    // with one letter also proves that the selection is exclusive.
    std::string s;
    for (auto* b : frame->radio_buttons())
      if (b->value()) s += b->radio_value().as_string().to_utf8();
    return s;
  }

  Ref<Dialog> dialog;
  Ref<RadioFrame> frame;
};

TEST_F(RadioTest, RadioButtonsBuildsAVerticalGroup) {
  EXPECT_EQ(on(), "b");
  EXPECT_EQ(frame->value(), Any("b"));
  EXPECT_EQ(frame->selected_button(), &button(1));
  auto* box = dynamic_cast<VBox*>(frame->content());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->child_count(), 3u);
  EXPECT_EQ(button(0).label()->get_text(), String("a"));
  EXPECT_EQ(button(0).get_option(opt::background), Any(Background::transparent()));
  EXPECT_EQ(frame->form_value(), Any("b"));

  auto h = radio_buttons(kw("direction", "horizontal"), "x");
  auto* hbox = dynamic_cast<HBox*>(h->content());
  ASSERT_NE(hbox, nullptr);
  EXPECT_EQ(hbox->get_option(opt::spacing), Any(pt(5)));
  // No value was given, so the group starts with nothing selected and its form value is null.
  EXPECT_FALSE(h->has_value());
  EXPECT_TRUE(h->form_value().is_null());
}

TEST_F(RadioTest, RadioButtonsReadsItsArgumentsInOrder) {
  int actions = 0;
  Any bound = Any("y");
  auto ready = make<RadioButton>(kw("radio-value", "r"));
  // The binding reads the variable anew at each update, so assigning to bound below is enough to
  // change what the frame receives.
  auto binding = make<DataBinding>("value", [&] { return bound; });
  auto f = radio_buttons("x", kw("background", "#ff0000"), "y", ready,
                         make_event_handler<ValueChanged>([&](ValueChanged&) { ++actions; }), binding,
                         kw("enabled?", false));
  const auto& bs = f->radio_buttons();
  ASSERT_EQ(bs.size(), 3u);
  // The background applies to the buttons made after it, and is set on the frame itself too.
  EXPECT_EQ(bs[0]->get_option(opt::background), Any(Background::transparent()));
  EXPECT_EQ(bs[1]->get_option(opt::background), Any(Background::from_any("#ff0000")));
  EXPECT_EQ(f->get_option(opt::background), Any("#ff0000"));
  EXPECT_EQ(bs[2], ready.get());
  EXPECT_FALSE(bs[0]->enabled());  // an option of the frame, inherited
  ASSERT_EQ(f->data_bindings().size(), 1u);
  // The binding sets the frame to "y", and a null later unsets it.
  f->update_data_bindings();
  EXPECT_EQ(f->value(), Any("y"));
  bound = Any();
  f->update_data_bindings();
  EXPECT_FALSE(f->has_value());
  f->set_value_with_events(Any("r"));
  harness.run_until_idle();
  // The handler counts one call although the value changed three times: neither update from the
  // binding queued a ValueChanged on the frame.
  EXPECT_EQ(actions, 1);
  EXPECT_THROW(radio_buttons(kw("no-such-option", 1)), Exception);
}

// Each case starts from a fresh group with "b" on and takes another way to change it. User actions
// turn the old button off first, then the new one on, and end with the frame's own pair of events.
// Changes from code leave out the frame's pair, and a button whose own value was set stays silent
// while the one it turns off reports the change.
TEST_F(RadioTest, ExclusivityByEveryRoute) {
  struct Case {
    const char* name;
    std::function<void(RadioTest&)> act;
    std::string on;
    V events;
  };
  const std::vector<Case> cases = {
      {"click c", [](RadioTest& t) { t.click(t.button(2)); }, "c",
       {"b:ValueChanged", "b:ValueFinished", "c:ValueChanged", "c:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
      {"click a (turned off comes first)", [](RadioTest& t) { t.click(t.button(0)); }, "a",
       {"b:ValueChanged", "b:ValueFinished", "a:ValueChanged", "a:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
      {"click the selected one", [](RadioTest& t) { t.click(t.button(1)); }, "b", {}},
      {"test action Set", [](RadioTest& t) { t.button(2).test_run("Set", {Any("ON")}); }, "c",
       {"b:ValueChanged", "b:ValueFinished", "c:ValueChanged", "c:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
      {"down arrow", [](RadioTest& t) {
         t.button(1).become_active();
         t.input.key(KEY_DOWN, {}, t.button(1).ui_object()->ui_graphic());
       }, "c",
       {"b:ValueChanged", "b:ValueFinished", "c:ValueChanged", "c:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
      // A programmatic change switches the buttons in registration order.
      {"frame value", [](RadioTest& t) { t.frame->set_value(Any("a")); }, "a",
       {"a:ValueChanged", "a:ValueFinished", "b:ValueChanged", "b:ValueFinished"}},
      {"frame value_as_any, the same value", [](RadioTest& t) { t.frame->set_value_as_any(Any("b")); }, "b", {}},
      {"a button's own value", [](RadioTest& t) { t.button(0).set_value(true); }, "a",
       {"b:ValueChanged", "b:ValueFinished"}},
      {"a button's own value off", [](RadioTest& t) { t.button(1).set_value(false); }, "", {}},
      {"adding a button that is on", [](RadioTest& t) {
         auto d = make<RadioButton>(kw("radio-value", "d"), kw("value", true));
         t.name(d.get(), "d");
         dynamic_cast<Box*>(t.frame->content())->add(d);
       }, "d", {"b:ValueChanged", "b:ValueFinished"}},
      {"adding a button that is off", [](RadioTest& t) {
         dynamic_cast<Box*>(t.frame->content())->add(make<RadioButton>(kw("radio-value", "d")));
       }, "b", {}},
      {"removing the selected one", [](RadioTest& t) {
         // Detaching drops the box's hold on the button, so this reference keeps it alive for the
         // checks that follow.
         Ref<RadioButton> keep(&t.button(1));
         keep->detach();
         EXPECT_TRUE(keep->value());  // it keeps its own value
         EXPECT_EQ(keep->radio_frame(), nullptr);
       }, "", {}},
      {"unset-property value", [](RadioTest& t) { EXPECT_TRUE(t.frame->unset_property("value")); }, "",
       {"b:ValueChanged", "b:ValueFinished"}},
      {"dialog reset", [](RadioTest& t) { t.dialog->reset(); }, "", {"b:ValueChanged", "b:ValueFinished"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(Any("b"));
    c.act(*this);
    // The state is read before events() runs the queue: exclusivity is settled during the action
    // itself and does not wait for handlers.
    EXPECT_EQ(on(), c.on);
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(frame->has_value(), !c.on.empty());
    // An empty selection must read as null and not as an empty string.
    EXPECT_EQ(frame->value(), c.on.empty() ? Any() : Any(String(c.on.c_str())));
  }
}

TEST_F(RadioTest, MovingAButtonToAnotherFrameThroughItsOption) {
  auto other = radio_buttons(kw("value", "y"), "x", "y");
  dialog->add(make<VBox>(frame, other), true);
  name(other.get(), "G");
  for (auto* b : other->radio_buttons()) name(b, b->radio_value().as_string().to_utf8());
  events();

  Ref<RadioButton> b(&button(1));  // b, selected in F
  // Adding a button to a box of another group takes it out of its first group and registers it
  // with the second. F loses its selection without any event, while "y" is turned off and reports
  // it.
  dynamic_cast<Box*>(other->content())->add(b);
  EXPECT_EQ(b->radio_frame(), other.get());
  EXPECT_FALSE(frame->has_value());  // it left F with the selection
  EXPECT_EQ(other->value(), Any("b"));  // and arrived on, taking G's selection over
  EXPECT_EQ(events(), (V{"y:ValueChanged", "y:ValueFinished"}));
  EXPECT_EQ(other->radio_buttons().size(), 3u);
  EXPECT_EQ(frame->radio_buttons().size(), 2u);

  // Setting the option on a button directly also moves it.
  RadioButton& a = button(0);
  // Here just the option changes: the button stays in its old box but belongs to the other group,
  // so its place in the layout does not decide which group it is in.
  a.set_option(RadioButton::radio_frame_option, Any(other));
  EXPECT_EQ(a.radio_frame(), other.get());
  EXPECT_EQ(frame->radio_buttons().size(), 1u);
  EXPECT_THROW(a.set_option(RadioButton::radio_frame_option, Any("F")), CastException);  // refused, nothing moves
  EXPECT_EQ(a.radio_frame(), other.get());
}

TEST_F(RadioTest, AFrameValueNoButtonCarriesIsKeptForALaterButton) {
  // No button carries "z", so "b" is turned off and the frame has no value, but it remembers "z"
  // as provisional. The later button with that value is switched on as it is added, which uses up
  // the kept value.
  frame->set_value(Any("z"));
  EXPECT_EQ(on(), "");
  EXPECT_FALSE(frame->has_value());
  EXPECT_TRUE(frame->has_provisional_value());
  EXPECT_EQ(events(), (V{"b:ValueChanged", "b:ValueFinished"}));
  auto z = make<RadioButton>(kw("radio-value", "z"));
  name(z.get(), "z");
  dynamic_cast<Box*>(frame->content())->add(z);
  EXPECT_TRUE(z->value());
  EXPECT_FALSE(frame->has_provisional_value());
  EXPECT_EQ(frame->value(), Any("z"));

  // Unsetting the frame forgets a kept value: a reset form stays empty.
  frame->set_value(Any("w"));
  // Without this the kept "w" would select the button added next.
  frame->unset_value();
  dynamic_cast<Box*>(frame->content())->add(make<RadioButton>(kw("radio-value", "w")));
  EXPECT_FALSE(frame->has_value());
}

// Setting the value the frame already has queues nothing at all, unlike a check button, which
// still reports ValueFinished. A value that matches no button never becomes the frame's value, so
// repeating it counts as new each time.
TEST_F(RadioTest, FrameSetValueWithEventsFollowsItsRowAsWritten) {
  struct Case { const char* name; Any start; Any v; std::string on; V events; };
  const Case cases[] = {
      {"changes", Any("b"), Any("c"), "c",
       {"b:ValueChanged", "b:ValueFinished", "c:ValueChanged", "c:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
      {"the same value: nothing at all", Any("b"), Any("b"), "b", {}},
      {"no value yet", Any(), Any("a"), "a", {"a:ValueChanged", "a:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
      // The frame's value stays null, yet the pair is queued on the frame: it has no value.
      {"a value no button carries", Any(), Any("zz"), "", {"F:ValueChanged", "F:ValueFinished"}},
      {"a value no button carries, again", Any("zz"), Any("zz"), "", {"F:ValueChanged", "F:ValueFinished"}},
      {"away from a selection to nothing", Any("b"), Any("zz"), "",
       {"b:ValueChanged", "b:ValueFinished", "F:ValueChanged", "F:ValueFinished"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A start of "zz" leaves the group unselected with a kept value; a null start leaves it with
    // neither.
    build(c.start);
    frame->set_value_with_events(c.v);
    EXPECT_EQ(on(), c.on);
    EXPECT_EQ(events(), c.events);
  }
}

TEST_F(RadioTest, ArrowKeysMoveInRegistrationOrderSkippingDisabledAndStopAtTheEnds) {
  // The order is a, b, c, d with b disabled, so there is a button to skip in the middle and an
  // enabled one at each end.
  build(Any("a"), Args().add("d"));
  button(1).set_option(opt::enabled, false);  // b
  auto key = [&](char16_t k) {
    // Keys go to the selected button, since selection and focus move together here. The helper
    // needs a selection to exist.
    RadioButton* active = frame->selected_button();
    input.key(k, {}, active->ui_object()->ui_graphic());
  };
  button(0).become_active();
  key(KEY_DOWN);
  EXPECT_EQ(on(), "c");  // b is skipped
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(&button(2)));
  key(KEY_RIGHT);
  EXPECT_EQ(on(), "d");
  events();
  key(KEY_DOWN);  // the last: nothing, no wrap-around
  EXPECT_EQ(on(), "d");
  EXPECT_EQ(events(), V{});
  // Up goes from d to c, and Left from c to a, skipping b on the way back too.
  key(KEY_UP);
  key(KEY_LEFT);
  EXPECT_EQ(on(), "a");
  key(KEY_LEFT);
  EXPECT_EQ(on(), "a");
  // The arrow is consumed even at the end of the group, where nothing moves, so it does not travel
  // on to another handler.
  EXPECT_TRUE(input.last_key_event()->consumed());

  // Other keys go on as before: not consumed, nothing moves.
  key(u'x');
  EXPECT_FALSE(input.last_key_event()->consumed());
  EXPECT_EQ(on(), "a");

  // Outside any traversal container the arrows do nothing.
  auto loose = radio_buttons(kw("value", "p"), "p", "q");
  // This group was never put in a dialog, so there is no container to move the focus, and the
  // selection stays with it.
  input.key(KEY_DOWN, {}, loose->selected_button()->ui_object()->ui_graphic());
  EXPECT_EQ(loose->value(), Any("p"));
}

// A look and feel's radio UI that clicks on the space bar.
class SpaceRadioUI : public PlaceholderRadioButtonUI {
public:
  // The base is initialized first; the space character is then added to that working UI.
  void init(Args& args) override {
    PlaceholderRadioButtonUI::init(args);
    add_action_char(u' ');
  }
};

TEST_F(RadioTest, AnActionCharacterOfTheUIClicks) {
  {
    input.key(u' ', {}, button(2).ui_object()->ui_graphic());
    input.key_release(u' ', {}, button(2).ui_object()->ui_graphic());
    EXPECT_EQ(on(), "b");  // the placeholder registers none
  }
  // The UI is chosen when a button is made, so the registration has to come before build; the
  // group from SetUp keeps its placeholders.
  test::TestLookAndFeel laf;
  laf.register_ui<RadioButton, SpaceRadioUI>();
  build(Any("b"));
  EXPECT_NE(dynamic_cast<SpaceRadioUI*>(button(2).ui_object()), nullptr);
  input.key(u' ', {}, button(2).ui_object()->ui_graphic());
  EXPECT_EQ(on(), "b");  // a click on the key's release
  input.key_release(u' ', {}, button(2).ui_object()->ui_graphic());
  EXPECT_EQ(on(), "c");
  // The key press ends in the same logged action as a pointer click would.
  EXPECT_EQ(log.lines(&button(2)), (std::vector<std::string>{"Set ON"}));
}

// From the button before the group, Tab lands on the selected "b", and the next Tab leaves the
// group, passing over "c". The whole group counts as one stop.
TEST_F(RadioTest, TabReachesAGroupAtItsSelectedButtonOnly) {
  auto before = make<CheckButton>();
  auto after = make<CheckButton>();
  dialog->add(make<VBox>(before, frame, after), true);
  before->become_active();
  EXPECT_TRUE(dialog->traverse());
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(&button(1)));
  EXPECT_TRUE(dialog->traverse());
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(after.get()));

  // With no selection the first button takes the focus, and the group is left from there.
  frame->unset_value();
  before->become_active();
  EXPECT_TRUE(dialog->traverse());
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(&button(0)));
  EXPECT_TRUE(dialog->traverse());
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(after.get()));
  EXPECT_FALSE(frame->has_value());  // traversal alone selects nothing

  button(0).set_option(opt::enabled, false);
  // A disabled button refuses the focus by its return value, so traversal can look further.
  EXPECT_FALSE(button(0).become_active_from_traversal());
}

TEST_F(RadioTest, MnemonicAndTestActionErrors) {
  auto m = make<RadioButton>(kw("label", make<Label>(kw("mnemonic", u'm'), "More")), kw("radio-value", "m"));
  name(m.get(), "m");
  dynamic_cast<Box*>(frame->content())->add(m);
  // Case is ignored: the label registered 'm'. The mnemonic gives focus and selects as a click
  // does, with the old button's events first and the frame's last.
  EXPECT_TRUE(dialog->dispatch_mnemonic(u'M'));
  EXPECT_TRUE(m->value());
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(m.get()));
  EXPECT_EQ(events(), (V{"b:ValueChanged", "b:ValueFinished", "m:ValueChanged", "m:ValueFinished",
                         "F:ValueChanged", "F:ValueFinished"}));

  // Here "on" is rejected, because the radio action accepts no argument or exactly "ON"; the check
  // button ignores case.
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { button(0).test_run("Set", {Any("on")}); }),
            "args.size == 0 or (args.size == 1 and args[0] == \"ON\")");
  EXPECT_EQ(dialog->current_active(), static_cast<ActiveTraversor*>(&button(0)));  // it became active first
  // The failed action moved the focus but not the selection, so a caller that catches the error
  // finds the two apart.
  EXPECT_EQ(on(), "m");
  EXPECT_EQ(button(0).get_test_property("value"), Any("OFF"));
}

// Buttons and frames refer to each other, so either may be the last one held. The first half lets
// a button outlive its frame and dialog; the second destroys the frame while its selected button
// is still on.
TEST_F(RadioTest, ButtonsAndFramesDieInEitherOrder) {
  Ref<RadioButton> kept(&button(0));
  frame->detach();
  frame = nullptr;
  dialog = nullptr;
  kept = nullptr;  // the box and its other buttons went with the frame
  build(Any("b"));
  Ref<RadioFrame> f = frame;
  Ref<RadioButton> b(&button(1));
  frame = nullptr;
  dialog = nullptr;
  f = nullptr;  // the frame goes while a button is held elsewhere
  // The dying frame must clear the button's pointer to it, while the button keeps its own value.
  EXPECT_EQ(b->radio_frame(), nullptr);
  EXPECT_TRUE(b->value());
  // A change of value normally reaches the frame, so with a stale pointer this call would touch
  // freed memory.
  b->set_value(false);
}

}  // namespace
}  // namespace orvo
