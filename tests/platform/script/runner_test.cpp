// The script runner with the controls package linked in: values crossing, objects, handlers, and the
// report of every kind of failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "gui-toolkit/controls/logical-controls/load.h"
#include "gui-toolkit/controls/logical-controls/text-fields.h"
#include "platform/core/ClassRegistry.h"
#include "platform/script/ScriptRunner.h"
#include "platform/testing/GuiHarness.h"

using namespace orvo;
using namespace orvo::script;

namespace {

// A target that C++ keeps alive after the script ends, so that its Lua handler outlives the state.
class Kept : public Graphic {
public:
  static std::vector<Ref<Kept>>& all() {
    static std::vector<Ref<Kept>> v;
    return v;
  }
  void init(Args& args) override {
    Graphic::init(args);
    all().push_back(Ref<Kept>(this));
  }
};
ORVO_CLASS(Kept);

struct Result {
  int status;
  std::string out, err;
};

Result run(std::string_view source, std::vector<String> args = {}, std::map<String, String> switches = {}) {
  Result r{};
  RunOptions o;
  o.out = [&](std::string_view s) { r.out += s; };
  o.err = [&](std::string_view s) { r.err += s; };
  o.switches = std::move(switches);
  r.status = run_script_source("t.lua", source, args, o);
  return r;
}

// The first line of a report: the error without its traceback.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

class ScriptRunner : public ::testing::Test {
protected:
  static void SetUpTestSuite() { logical_controls::initialize_package(); }
};

}  // namespace

TEST_F(ScriptRunner, ArgumentsAndValuesCrossAsLuaTypes) {
  Result r = run(R"(
    print(arg[0], arg[1], select("#", ...), (...), orvo.switches["--script-arg"], arg[2])
    local f = orvo.new("TextField", {value = "h\u{e9}llo \u{1F600}"})
    local v = f:value()
    print(v, #v, math.type(orvo.new("Slider", {value = 7}):value()))
    local b = orvo.new("ListBox", {1, 2.5, "x", true, ["selection-policy"] = "multiple"})
    b:set_value({2.5, "x"})
    local got = b:value()
    print(#got, math.type(got[1]), got[2], b:size())
    print(f == f, f ~= b, orvo.new("Frame", {f}) ~= nil)
  )", {"a b", "$(rm -rf /)"}, {{"--script-arg", "v; ls"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "t.lua\ta b\t2\ta b\tv; ls\t$(rm -rf /)\n"
            "h\xC3\xA9llo \xF0\x9F\x98\x80\t11\tinteger\n"
            "2\tfloat\tx\t4\n"
            "true\ttrue\ttrue\n");
}

// Every failure gives the runtime's exact message (as C++ sees it) and status 1, never a crash.
TEST_F(ScriptRunner, FailuresGiveTheRuntimesMessage) {
  test::GuiHarness h;
  auto b = make<CommandButton>(kw("label", "x"));
  auto f = make<TextField>();
  std::string wrong_type = test::raised_message([&] { b->set_option("repeating?", String("yes")); });
  std::string unknown_option = test::raised_message([&] { b->set_option("no-such-option", 1); });
  std::string nothing_to_undo = test::raised_message([&] { f->undo(); });
  std::string bad_value = test::raised_message([&] { b->set_option("repeat-delay", String("soon")); });
  struct Case {
    const char* source;
    std::string first_line;
  };
  const Case cases[] = {
      {"x = = 1", "t.lua:1: unexpected symbol near '='"},
      {"orvo.new('NoSuchClass')", "Error: Unknown class 'NoSuchClass'"},
      {"orvo.new('CommandButton')['no-such-option'] = 1", "Error: " + unknown_option},
      {"orvo.new('CommandButton')['repeating?'] = 'yes'", "CastException: " + wrong_type},
      {"orvo.new('CommandButton')['repeat-delay'] = 'soon'", "CastException: " + bad_value},
      {"orvo.new('TextField'):undo()", "Error: " + nothing_to_undo},
      {"orvo.new('CommandButton', {nope = 1})", "Error: Unknown keyword argument 'nope' for CommandButton"},
      {"orvo.new('CommandButton'):no_such_method()", "Error: Unknown method 'no_such_method' for CommandButton"},
      {"orvo.new('CommandButton'):on('NoEvent', print)", "Error: Unknown event class 'NoEvent'"},
      {"orvo.new('ListBox'):select_index(1, 2)", "Error: select-index takes 1 arguments, not 2"},
      {"orvo.new('ListBox', {{a = 1}})", "Error: A table crosses as an array; this one has the key a"},
      {"local t = {} t[1] = t orvo.new('ListBox', {t})", "Error: Tables nest too deeply to cross as values"},
      {"orvo.advance(-1)", "Error: Cannot advance the clock by -1.0 seconds"},
      {"error('plain')", "t.lua:1: plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Result r = run(c.source);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(first_line(r.err), c.first_line);
    // A chunk that does not compile never ran, so it has no traceback.
    EXPECT_EQ(r.err.find("stack traceback:") != std::string::npos, c.first_line.find("unexpected") == std::string::npos)
        << r.err;
  }
}

TEST_F(ScriptRunner, RuntimeErrorsAreLuaValuesThatScriptsCanCatch) {
  Result r = run(R"(
    local ok, e = pcall(function() orvo.new("TextField"):undo() end)
    print(ok, e.class, e.message, tostring(e))
  )");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "false\tError\tNothing to undo\tError: Nothing to undo\n");
}

// A handler's error is reported where it happens; the script goes on and the run fails at the end.
TEST_F(ScriptRunner, HandlerErrorIsReportedAndTheScriptGoesOn) {
  Result r = run(R"(
    local b = orvo.new("CommandButton", {label = "Go"})
    b:on("Action", function(e) error("boom in " .. e:class_name()) end)
    b:on("Action", function(e) print("second handler ran") end)
    orvo.click(b)
    orvo.run_until_idle()
    print("after")
  )");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "second handler ran\nafter\n");
  EXPECT_EQ(first_line(r.err), "Error in Action handler: t.lua:3: boom in Action");
  EXPECT_NE(r.err.find("stack traceback:"), std::string::npos);
}

TEST_F(ScriptRunner, EventsQueuedByTheScriptAreDeliveredAfterItsLastLine) {
  Result r = run(R"(
    local f = orvo.new("TextField")
    f:on("ValueChanged", function() print("changed to " .. f:value()) end)
    orvo.type(f, "ab")
    print("typed")
  )");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "typed\nchanged to ab\nchanged to ab\n");
}

TEST_F(ScriptRunner, VirtualClockAndClipboard) {
  Result r = run(R"(
    local b = orvo.new("CommandButton", {["repeating?"] = true})
    local n = 0
    b:on("Action", function() n = n + 1 end)
    orvo.press(b)
    orvo.advance(0.4)
    local at = n
    orvo.advance(0.1)
    orvo.release(b)
    orvo.set_clipboard("copied \u{e9}")
    print(at, n, orvo.now(), orvo.clipboard())
  )");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\t10\t0.5\tcopied \xC3\xA9\n");
}

// Objects that Lua still holds when the script ends are released when the state closes; an object that
// C++ keeps alive keeps its handler, which does nothing once the state is gone (ASan checks the rest).
TEST_F(ScriptRunner, ObjectsOutliveTheScriptSafely) {
  Kept::all().clear();
  Result r = run(R"(
    kept = orvo.new("Kept")
    kept:on("Action", function() print("must not run after the script") end)
    cycle = orvo.new("CommandButton")
    cycle:on("Action", function() print(cycle) end)
    held = {orvo.new("ListBox", {"a"}), orvo.new("TextField", {value = "x"})}
  )");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Kept::all().size(), 1u);
  Ref<Kept> k = Kept::all().front();
  Kept::all().clear();
  EXPECT_EQ(k->ref_count(), 1);
  auto a = make<Action>();
  k->handle_event(*a);
  EXPECT_EQ(r.out, "");
}
