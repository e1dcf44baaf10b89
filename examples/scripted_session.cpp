// A scripted session with two controls: text typed into a field, a click on a button whose handler reads
// the field, and a repeating button held for half a second of virtual time.
//
// The UI objects are the placeholders (they draw nothing); input arrives through the test harness's
// injector as a window system would deliver it.
#include <cstdio>

#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "gui-toolkit/controls/logical-controls/load.h"
#include "gui-toolkit/controls/logical-controls/text-fields.h"
#include "platform/testing/GuiHarness.h"

using namespace orvo;

int main() {
  logical_controls::initialize_package();
  test::GuiHarness session;  // a virtual clock and a clean GUI state for this thread
  test::InputInjector input;

  auto name = make<TextField>(kw("value", ""));
  auto greet = make<CommandButton>(kw("label", "Greet"));
  greet->on<Action>([&](Action&) { std::printf("Hello, %s!\n", name->value().to_utf8().c_str()); });
  int changes = 0;
  name->on<ValueChanged>([&](ValueChanged&) { ++changes; });

  test::lay_out(*greet->ui_object()->ui_graphic(), Distance::pt(80), Distance::pt(20));
  input.focus(*name->ui_object()->ui_graphic());
  input.type("world");
  session.run_until_idle();  // queued events are delivered here, never inside the call that queued them
  std::printf("Typing queued %d ValueChanged events.\n", changes);
  input.click(*greet->ui_object()->ui_graphic(), Distance::pt(10), Distance::pt(10));
  session.run_until_idle();

  int ticks = 0;
  auto repeat = make<CommandButton>(kw("label", "More"), kw("repeating?", true));
  repeat->on<Action>([&](Action&) { ++ticks; });
  test::lay_out(*repeat->ui_object()->ui_graphic(), Distance::pt(80), Distance::pt(20));
  input.press(*repeat->ui_object()->ui_graphic(), Distance::pt(10), Distance::pt(10));
  session.advance(0.5);  // one Action at the press, one at 0.4 s, then one every 0.012 s
  input.release(*repeat->ui_object()->ui_graphic(), Distance::pt(10), Distance::pt(10));
  session.run_until_idle();
  std::printf("A half-second hold fired %d actions.\n", ticks);
  return 0;
}
