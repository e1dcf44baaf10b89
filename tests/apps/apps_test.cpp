/*
 * Runs the two launchers' initialize_package under chosen command lines and checks exit status,
 * output and recorded state. Launches that end the process go through run_child, which forks,
 * captures both output streams and returns a ChildResult; launches that leave by an exception run
 * in the test process itself. start_with comes first in both cases, because the launchers take
 * their arguments from process-wide state and not from parameters.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "apps/orvo-eng.h"
#include "apps/orvo.h"
#include "platform/core/Exception.h"
#include "platform/core/Process.h"
#include "platform/core/Thread.h"
#include "platform/script/Script.h"

using namespace orvo;

namespace {
struct ChildResult {
  int status = -1;  // the exit status, or -1 when the child was killed
  int signal = 0;
  std::string out, err;
};

// Runs body in a child process and collects its exit, standard output and error output. A body that
// returns exits with 100.
ChildResult run_child(const std::function<void()>& body) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) ADD_FAILURE() << "pipe";
  // The child inherits unwritten stdio buffers, so text still waiting here would be written again,
  // into the captured output.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]); close(err[0]); close(out[1]); close(err[1]);
    body();
    // _exit skips the stdio flush along with the inherited exit handlers, so buffered output is
    // pushed out by hand first.
    std::fflush(nullptr);
    _exit(100);
  }
  // A pipe reports its end once no write end is open, so the parent must drop its own copies or
  // the loop below would wait out its timeout.
  close(out[1]);
  close(err[1]);
  ChildResult r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_count = 2;
  while (open_count > 0 && poll(fds, 2, 10000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor, which is how a finished stream drops out. POLLHUP alone
      // still needs a read, whose 0 result closes the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) { sinks[i]->append(buf, static_cast<std::size_t>(n)); continue; }
      close(fds[i].fd);
      fds[i].fd = -1;
      --open_count;
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  return r;
}

std::vector<String> strings(std::vector<const char*> items) {
  return std::vector<String>(items.begin(), items.end());
}

// A fresh process state for each launch.
void start_with(std::vector<const char*> args) {
  reset_process_globals_for_testing();
  startup_record().run_flag = String();
  set_implicit_args(strings(std::move(args)));
}

// Thrown by a hook to leave the launcher early; a type of its own cannot be mistaken for an error
// the launcher raises.
struct Stop {};
}  // namespace

// The engine helper starts only for the exact internal form after the normal switches; every other
// command line is refused with status 89.
TEST(OrvoEng, StartsTheEngineHelperOnlyForTheInternalForm) {
  const char* refused = "This script is for internal use only!\n";
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;
    const char* err;
  };
  // The helper's name is matched with its case and takes exactly three values, so two and four are
  // both refused. A launch that merely returned would show up as status 100.
  const Case cases[] = {
      {{"--engine-helper", "host", "4711", "cookie"}, 0, "engine-helper host 4711 cookie\n", ""},
      {{"--debug", "--locale", "fr", "--help", "--engine-helper", "a", "b", "c"}, 0, "engine-helper a b c\n", ""},
      {{"--engine-helper", "a", "b"}, 89, "", refused},
      {{"--engine-helper", "a", "b", "c", "d"}, 89, "", refused},
      {{"--Engine-Helper", "a", "b", "c"}, 89, "", refused},
      {{"--ENGINE-HELPER", "a", "b", "c"}, 89, "", refused},
      {{"--engine-helpe", "a", "b", "c"}, 89, "", refused},
      {{"x", "--engine-helper", "a", "b"}, 89, "", refused},
      {{"--script-arg", "v", "--engine-helper", "a", "b", "c"}, 89, "", refused},  // not a switch here
      {{}, 89, "", refused},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    ChildResult r = run_child([&] {
      start_with(c.args);
      apps_orvo_eng::initialize_package();
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(OrvoEng, ExceptionIsRecordedAsPendingAndRethrown) {
  start_with({"--debug", "--locale"});
  pending_exception() = nullptr;
  try {
    apps_orvo_eng::initialize_package();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "Switch '--locale' needs a value.");
    // Two exception pointers are equal when they refer to the same exception object, so raising an
    // equal copy would fail here.
    EXPECT_EQ(pending_exception(), std::current_exception());
  }
  pending_exception() = nullptr;
}

// The script runner gets the command line, the start-up field and the switch table, in that order.
TEST(Orvo, HandsTheCommandLineToTheScriptRunner) {
  start_with({"--debug", "run.orvo", "a"});
  std::vector<String> implicit;
  String flag;
  // The hook copies the state as it stands when analysis begins, then throws so that the runner
  // goes no further in this process.
  script::globals().analyze_hook = [&] {
    implicit = script::globals().args.implicit();
    flag = startup_record().run_flag;
    throw Stop{};
  };
  EXPECT_THROW(apps_orvo::initialize_package(), Stop);
  EXPECT_EQ(script::globals().calls,
            strings({"set-implicit", "get-default-switches", "install-normal-switches", "install-script-switches",
                     "analyze-script-switches"}));
  EXPECT_EQ(implicit, strings({"--debug", "run.orvo", "a"}));
  EXPECT_EQ(flag.to_utf8(), "yes");
  reset_process_globals_for_testing();
}

// The script's file name and arguments reach it as they are: nothing passes through a shell.
TEST(Orvo, RunsTheScriptAndExits) {
  auto dir = std::filesystem::temp_directory_path() / ("orvo-apps-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Through a shell this name would break at its quote or semicolon, or create a file named pwned.
  std::string script = (dir / "it's $(touch pwned); `x`.lua").string();
  std::ofstream(script) << "print(arg[1], arg[2], orvo.switches['--script-arg'])\n";
  std::ofstream(dir / "fails.lua") << "error('stop')\n";
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;
    const char* err_start;
  };
  // The cases keep bare c_str pointers, so these strings must outlive them.
  const std::string fails = (dir / "fails.lua").string(), missing = (dir / "none.lua").string();
  const Case cases[] = {
      {{"--debug", "--script-arg", "$(id)", script.c_str(), "a;b", "*"}, 0, "a;b\t*\t$(id)\n", ""},
      {{fails.c_str()}, 1, "", "/"},
      {{missing.c_str()}, 1, "", "Error: Cannot open script '"},
      {{}, 2, "", "usage: orvo"},
  };
  for (const Case& c : cases) {
    ChildResult r = run_child([&] {
      start_with(c.args);
      apps_orvo::initialize_package();
    });
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
  }
  // A shell would resolve the bare name against the working directory, which the child shares with
  // the test, so that place is checked too.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  std::filesystem::remove_all(dir);
}

TEST(Orvo, ReturningRunnerIsAnInternalError) {
  // The hook returns instead of ending the launch, which must abort; the child keeps that abort
  // away from the test process.
  ChildResult r = run_child([] {
    start_with({"run.orvo"});
    script::globals().analyze_hook = [] {};
    apps_orvo::initialize_package();
  });
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_NE(r.err.find("Reached code that cannot be reached"), std::string::npos) << r.err;
}
