// The host as a program: its listing, its per-package names, its refusals and starting a launch package.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// status is the exit code, 128 plus the signal number if the process was killed, or -1 if it could
// not be started.
struct Result {
  int status;
  std::string out, err;
};

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// argument becomes '' and is still passed.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// popen gives only one stream, so standard output comes through the pipe and the error output
// through a temporary file. The process id in its name keeps test programs running side by side
// apart, and calls within one program follow each other, each removing the file at its end.
Result host(const std::vector<std::string>& args) {
  const std::string err_file = std::filesystem::temp_directory_path() / ("orvo-host-" + std::to_string(::getpid()));
  std::string command = ORVO_HOST;
  for (const auto& a : args) command += " " + quote(a);
  command += " 2>" + quote(err_file);
  Result r{-1, {}, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reads to the end before pclose, so that the host can't be cut off or held up by a full pipe.
  // Appending by count keeps zero bytes.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = ::pclose(p);
  // Keeps a crash apart from a refusal: a segmentation fault, signal 11, gives 139, while the
  // refusals tested below exit with 1 or 2.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read only after pclose has waited for the command, when the error output is complete.
  std::ifstream in(err_file);
  r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::filesystem::remove(err_file);
  return r;
}

// The host over the fixtures first, then the built packages.
Result fixture_host(std::vector<std::string> args) {
  // The two --packages options add up instead of replacing each other, and they stand before the
  // command so that whatever follows it is left to the command.
  std::vector<std::string> all = {"--packages", ORVO_FIXTURE_DIR, "--packages", ORVO_PACKAGES_DIR};
  all.insert(all.end(), args.begin(), args.end());
  return host(all);
}

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(Host, MainJobListsEveryDeliverableWithoutStartingTheLaunchPackages) {
  Result r = host({});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::filesystem::path packages_dir = ORVO_PACKAGES_DIR;
  // With no options, the list of deliverables is expected beside the packages folder, in its
  // parent.
  EXPECT_TRUE(r.out.starts_with("Deliverables listed in " + (packages_dir.parent_path() / "deliverables.txt").string() +
                                ", each loaded, checked and bound from " + packages_dir.string() + ":\n"))
      << r.out;
  const std::pair<const char*, const char*> packages[] = {
      {"ORVO.GUI.CONTROL-LOGICAL", "orvo-gui-toolkit-controls-logical-controls"},
      {"ORVO.DEVICE.CONTROLLER", "orvo-device-device-controller"},
      {"ORVO.TRANSLATE.READ-XML", "orvo-translate"},
      {"ORVO.LANG", "orvo-lang"},
      {"ORVO.APPS.ORVO-ENG", "orvo-apps-orvo-eng"},
      {"ORVO.APPS.ORVO", "orvo-apps-orvo"},
  };
  for (const auto& [name, file] : packages) {
    // Name, locator and the start of the symbols line must follow each other directly, so a
    // package name that appears elsewhere in the listing doesn't count.
    std::string block = std::string(name) + "\n  locator      orvo://install/packages/" + file + "\n  symbols      ";
    EXPECT_TRUE(has(r.out, block)) << name << "\n" << r.out;
    std::string rest = r.out.substr(r.out.find(block) + block.size());
    // Cuts the text shortly after the first initializer line that follows this block, so the
    // search stays near this package's own entry and a failure prints a short extract.
    rest = rest.substr(0, rest.find("\n  initializer  ") + 100);
    // Packages whose file name starts with orvo-apps- are launch packages: they are loaded and
    // checked, but listing must not run their initializers.
    bool launch = std::string(file).starts_with("orvo-apps-");
    EXPECT_TRUE(has(rest, launch ? "  initializer  deferred (launch package)\n" : "  initializer  ran\n")) << rest;
  }
  EXPECT_TRUE(has(r.out, "6 of 6 packages loaded\n")) << r.out;
}

TEST(Host, ShowListsTheSymbolAndImportNamesOneALine) {
  Result r = fixture_host({"show", "orvo://install/packages/fixture-counter"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The symbol and import lines are framed by line breaks and separated by tabs, so each must
  // match as a whole line.
  for (const char* line : {"TEST.COUNTER\n", "  imports      orvo://install/packages/orvo-Core (1 names)\n",
                           "\nsymbol\t[EnvBinding TEST.COUNTER.initializer-runs]\n",
                           "\nsymbol\t[Package TEST.COUNTER]\n", "\nsymbol\t[initializer for TEST.COUNTER]\n",
                           "\nimport\torvo://install/packages/orvo-Core\tcurrent-thread-id\n"})
    EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
}

// The tables as a user reads them: predicates with their "?", keywords unescaped, constructors, closures,
// options, constants and every method table.
TEST(Host, ShowGivesTheTablesTheRuntimesNames) {
  const std::pair<const char*, std::vector<const char*>> packages[] = {
      {"orvo://install/packages/orvo-device-device-controller",
       {"Controller.present?", "Win32Joystick.get-button-down?", "low-joystick-is-present?", "Controller.default",
        "Win32Joystick.default", "[EnvBinding ORVO.DEVICE.CONTROLLER.JOY_BUTTON1]",
        "[EnvBinding ORVO.DEVICE.CONTROLLER.JOY_BUTTON32]", "[EnvBinding ORVO.DEVICE.CONTROLLER.POV_CENTERED]",
        "[Method table #0 for Controller]", "[Method table #0 for Win32Joystick]"}},
      {"orvo://install/packages/orvo-gui-toolkit-controls-logical-controls",
       {"CommandButton.default", "CommandButton.default? (setter)", "ListItem.selected? (setter)",
        "StringDataModelMovableRange.point-at-word-start?", "TypingRichTextStringUndoItem.delete",
        "[{proc} inside CommandButton]", "[local-option CommandButton.repeating?]",
        "[nonlocal-option CommandButton.repeat-delay]", "[Method table #0 for StringUndoItem]",
        "[Method table #1 for ListBox]", "[entry stub -440 for MenuPane.pointer-exited-contents?]",
        // A setter beside an inline getter, and one whose getter a base in another package declares; a set_x
        // with no getter x is a method.
        "Slider.value (setter)", "ListBox.ui-object (setter)", "Slider.set-value-with-events",
        "RadioButton.set-value-without-setting-radio-frame", "BufferedStringDataModel.set-contents"}},
  };
  for (const auto& [locator, names] : packages) {
    Result r = host({"show", locator});
    ASSERT_EQ(r.status, 0) << r.err;
    // The closing line break matters: CommandButton.default is also the beginning of
    // "CommandButton.default? (setter)", which alone must not satisfy it.
    for (const char* name : names) EXPECT_TRUE(has(r.out, "\nsymbol\t" + std::string(name) + "\n")) << name;
    // No C++ spelling leaks: no escaped keyword, no two-step construction's init.
    for (const char* leak : {"_\n", "_]\n", ".init\n", "default_", "delete_", "-with-events (setter)"})
      EXPECT_FALSE(has(r.out, leak)) << leak;
  }
}

TEST(Host, RefusalsNameTheFailedCheckAndExitNonZero) {
  // Each row names the check that must stop it. The first two fail on the locator's form alone, a
  // ".." step and a foreign scheme. The last names a package that show accepts but run refuses, as
  // it is not a launch package.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"show", "orvo://install/packages/../fixture-counter"}, "check        locator\n"},
      {{"show", "https://example.org/x"}, "check        locator\n"},
      {{"show", "orvo://install/packages/fixture-not-elf"}, "check        open\n"},
      {{"show", "orvo://install/packages/fixture-bad-magic"}, "check        magic\n"},
      {{"show", "orvo://install/packages/fixture-wild-pointer"}, "check        layout\n"},
      {{"show", "orvo://install/packages/fixture-null-descriptor"}, "check        layout\n"},
      {{"show", "orvo://install/packages/fixture-cycle-b"}, "check        import-cycle\n"},
      {{"run", "orvo://install/packages/fixture-counter"}, "check        not-launch\n"},
  };
  for (const auto& [args, check] : cases) {
    Result r = fixture_host(args);
    EXPECT_EQ(r.status, 1) << args[1] << "\n" << r.err;
    // Printed once, on the error output.
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_TRUE(r.err.starts_with("FAILED " + args[1] + "\n")) << r.err;
    EXPECT_TRUE(has(r.err, check)) << args[1] << "\n" << r.err;
    // The search starts at 1 to pass over the FAILED that opens the output; finding another would
    // mean the refusal was printed twice.
    EXPECT_EQ(r.err.find("FAILED", 1), std::string::npos) << r.err;
  }
  // A listing goes on past a failed package and still fails; the refusal is part of the listing.
  Result r = fixture_host({"--deliverables", ORVO_FIXTURE_DIR "/../deliverables.txt", "list"});
  // One good package does not hide the bad one: the exit code is still 1. Unlike with show, the
  // refusal goes to standard output among the other entries, and the error output stays empty.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(has(r.out, "TEST.COUNTER\n  locator      orvo://install/packages/fixture-counter\n")) << r.out;
  EXPECT_TRUE(has(r.out, "FAILED orvo://install/packages/fixture-bad-magic\n  check        magic\n")) << r.out;
  EXPECT_TRUE(has(r.out, "1 of 2 packages loaded\n")) << r.out;
  EXPECT_EQ(r.err, "");

  // An unknown command, a missing locator, an option without its value, an unknown option and an
  // argument too many. These exit with 2, where a package that is refused gives 1.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"frobnicate"}, {"show"}, {"--packages"}, {"--frob"}, {"list", "x"}}) {
    Result w = host(wrong);
    EXPECT_EQ(w.status, 2) << wrong[0];
    EXPECT_TRUE(has(w.err, "orvo --help")) << w.err;
  }
}

TEST(Host, HelpPrintsEveryCommandOnTheStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    Result r = host({flag});
    // Help that was asked for succeeds and leaves the error output empty, whereas a wrong command
    // line points to --help there and fails.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* text : {"usage: orvo", "\n  list ", "\n  show LOCATOR", "\n  run LOCATOR [ARGS...]",
                             "--packages DIR", "--deliverables FILE"})
      EXPECT_TRUE(has(r.out, text)) << text << "\n" << r.out;
  }
}

TEST(Host, AMissingFolderOrListIsNamed) {
  Result r = host({"--packages", "/nonexistent"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvo: the packages folder /nonexistent does not exist\n");
  // --packages moves the library search only, not the list of deliverables.
  r = host({"--packages", ORVO_FIXTURE_DIR, "--packages", ORVO_PACKAGES_DIR});
  // The fixture folder is searched first, yet the count is that of the built packages, which shows
  // that the default list is still in use.
  EXPECT_TRUE(has(r.out, "6 of 6 packages loaded\n")) << r.out << r.err;
  r = host({"--deliverables", "/nonexistent/list.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvo: cannot read the list of deliverables /nonexistent/list.txt\n");
}

TEST(Host, ATruncatedPackageIsRefusedNotACrash) {
  auto dir = std::filesystem::temp_directory_path() / ("orvo-host-trunc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The first 3000 bytes keep the ELF header, so the file still looks like a library while its
    // segments claim more than it holds. The copy is closed at the end of its statement, so it is
    // on disk before the host starts.
    std::ifstream in(std::string(ORVO_PACKAGES_DIR) + "/orvo-lang.so", std::ios::binary);
    std::string bytes(3000, '\0');
    in.read(bytes.data(), 3000);
    std::ofstream(dir / "orvo-lang.so", std::ios::binary) << bytes;
  }
  Result r = host({"--packages", dir.string(), "show", "orvo://install/packages/orvo-lang"});
  // A crash would give a status above 128 here, so 1 shows that the host itself turned the file
  // down.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "check        open\n")) << r.err;
  EXPECT_TRUE(has(r.err, "a loadable segment reaches past the end of the file")) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(Host, RunStartsALaunchPackageWithTheRemainingArguments) {
  // --flag stands after the locator and must reach the package instead of being read as one of the
  // host's own options.
  Result r = fixture_host({"run", "orvo://install/packages/fixture-launch", "a", "b c", "--flag"});
  // The package's own exit code comes back through the host: 7 with these arguments, and 0 with
  // none.
  EXPECT_EQ(r.status, 7) << r.out;
  EXPECT_EQ(r.out, "launched a b c --flag\n");
  r = fixture_host({"run", "orvo://install/packages/fixture-launch"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "launched\n");
}

}  // namespace
