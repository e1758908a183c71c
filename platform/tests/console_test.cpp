// A program in a terminal window of its own, with stand-in terminals: the terminal the
// environment names, the program run at its exact path in the folder given and waited for
// to its own end (also where the terminal returns at once), a terminal that fails, and a
// program hung up once the console is given up or the process that started it is gone.
#include "fenwix/platform/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::platform::ConsoleProgram;
using State = ConsoleProgram::State;

void writeScript(const fs::path& p, const std::string& text) {
  fwtest::writeFile(p, text);
  ::chmod(p.c_str(), 0755);
}

// Terminals as they behave: one that runs its "-e" command itself; one that hands it to a
// server and returns at once; one that fails.
constexpr const char* kDirect =
    "#!/bin/sh\n[ \"$1\" = -e ] || exit 2\nshift\nexec \"$@\" </dev/null >/dev/null\n";
constexpr const char* kServer = "#!/bin/sh\nshift\n\"$@\" </dev/null >/dev/null 2>&1 &\nexit 0\n";
constexpr const char* kBroken = "#!/bin/sh\nexit 3\n";

// The state the program settles in, Ended or Failed (still Running only after a hang).
State waitFor(ConsoleProgram& c) {
  State s = c.poll();
  fwtest::WaitUntil([&] {
    s = c.poll();
    return s != State::Starting && s != State::Running;
  });
  return s;
}

TEST(Console, TheTerminalIsTheDesktopsChoiceThenTheSystems) {
  fwtest::TempDir bin, empty;
  writeScript(bin / "myterm", kDirect);
  writeScript(bin / "xterm", kDirect);
  const std::string mine = (bin / "myterm").string(), xterm = (bin / "xterm").string();
  struct Case {
    const char* name;
    const char* display;
    const char* terminal;
    std::string path;
    std::string program;  // empty: none, `missing` then holds `says`
    const char* says;
  };
  const Case cases[] = {
      {"no display", nullptr, mine.c_str(), bin.path(), "", "DISPLAY is not set"},
      {"named by path", ":9", mine.c_str(), empty.path(), mine, ""},
      {"named, found in PATH", ":9", "myterm", bin.path(), mine, ""},
      {"named but missing", ":9", "noterm", bin.path(), xterm, ""},
      {"none", ":9", nullptr, empty.path(), "", "Install xterm or set TERMINAL"},
      {"named, none", ":9", "noterm", empty.path(), "", "TERMINAL (noterm)"},
      // A program named with its arguments is found by its first word, never as one name.
      {"named with arguments", ":9", "myterm --single-instance", bin.path(), mine, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::ScopedEnv env{{"DISPLAY", c.display},
                          {"WAYLAND_DISPLAY", nullptr},
                          {"TERMINAL", c.terminal},
                          {"PATH", c.path.c_str()}};
    const fw::platform::Terminal t = fw::platform::FindTerminal();
    EXPECT_EQ(t.program, c.program);
    EXPECT_EQ(t.arguments, std::string_view(c.name) == "named with arguments"
                               ? std::vector<std::string>{"--single-instance"}
                               : std::vector<std::string>{});
    if (c.program.empty()) {
      EXPECT_NE(t.missing.find(c.says), std::string::npos) << t.missing;
    }
  }
}

// A path holding spaces, quotes and ";" runs that file and nothing else, in the folder
// given, and its own end (not the terminal's) ends the wait, with its exit status.
TEST(Console, RunsTheProgramAtItsPathInTheFolderToItsEnd) {
  fwtest::TempDir bin, root;
  const fs::path program = root / "mod 'x' \"y\"; touch INJECTED; .sh";
  writeScript(program, "#!/bin/sh\nsleep 0.3\npwd > ran.txt\nexit 7\n");
  const fs::path folder = root / "work; touch INJECTED";
  fs::create_directory(folder);
  for (const char* terminal : {kDirect, kServer}) {
    SCOPED_TRACE(terminal);
    writeScript(bin / "term", terminal);
    fs::remove(folder / "ran.txt");
    fwtest::ScopedEnv env{{"DISPLAY", ":9"}, {"TERMINAL", (bin / "term").c_str()}};
    fwtest::ChangeDir here(root.path());
    ConsoleProgram c;
    ASSERT_TRUE(c.start(program, folder, "title")) << c.error();
    EXPECT_EQ(waitFor(c), State::Ended) << c.error();
    EXPECT_EQ(c.exitStatus(), 7);
    EXPECT_EQ(fwtest::readFile(folder / "ran.txt"), folder.string() + "\n");
    EXPECT_FALSE(fs::exists(root / "INJECTED"));
    EXPECT_FALSE(fs::exists(folder / "INJECTED"));
  }
}

// TERMINAL naming the program with arguments ("kitty --single-instance"): the words, split at
// blanks and never read by a shell, come before the command the terminal runs.
TEST(Console, TheTerminalsOwnArgumentsComeFirst) {
  fwtest::TempDir bin, work;
  writeScript(bin / "term",
              "#!/bin/sh\n[ \"$1\" = --single-instance ] && [ \"$2\" = '$HOME;x' ] || exit 2\n"
              "shift 2\n[ \"$1\" = -e ] || exit 2\nshift\nexec \"$@\" </dev/null >/dev/null\n");
  writeScript(work / "mod", "#!/bin/sh\nexit 5\n");
  const std::string terminal = (bin / "term").string() + "  --single-instance\t$HOME;x ";
  fwtest::ScopedEnv env{{"DISPLAY", ":9"}, {"TERMINAL", terminal.c_str()}};
  ConsoleProgram c;
  ASSERT_TRUE(c.start(work / "mod", work.path(), "mod")) << c.error();
  EXPECT_EQ(waitFor(c), State::Ended) << c.error();
  EXPECT_EQ(c.exitStatus(), 5);
  EXPECT_EQ(c.terminal(), (bin / "term").string() + " --single-instance $HOME;x");
}

TEST(Console, ATerminalThatFailsIsReported) {
  fwtest::TempDir bin, work;
  writeScript(bin / "term", kBroken);
  writeScript(work / "mod", "#!/bin/sh\ntouch ran\n");
  fwtest::ScopedEnv env{{"DISPLAY", ":9"}, {"TERMINAL", (bin / "term").c_str()}};
  ConsoleProgram c;
  ASSERT_TRUE(c.start(work / "mod", work.path(), "mod"));
  EXPECT_EQ(waitFor(c), State::Failed);
  EXPECT_NE(c.error().find("ended at once (exit status 3)"), std::string::npos) << c.error();
  EXPECT_FALSE(fs::exists(work / "ran"));
}

// A console given up while its program runs hangs the program up, as closing its window
// does, whether the terminal runs it itself or hands it to a server.
TEST(Console, AConsoleGivenUpHangsItsProgramUp) {
  fwtest::TempDir bin, work;
  writeScript(work / "mod", "#!/bin/sh\necho $$ > pid.new\nmv pid.new pid\nsleep 30\ntouch late\n");
  for (const char* terminal : {kDirect, kServer}) {
    SCOPED_TRACE(terminal);
    writeScript(bin / "term", terminal);
    fs::remove(work / "pid");
    fwtest::ScopedEnv env{{"DISPLAY", ":9"}, {"TERMINAL", (bin / "term").c_str()}};
    {
      ConsoleProgram c;
      ASSERT_TRUE(c.start(work / "mod", work.path(), "mod")) << c.error();
      ASSERT_TRUE(fwtest::WaitUntil([&] { return c.poll() == State::Running; }));
      ASSERT_TRUE(fwtest::WaitUntil([&] { return fs::exists(work / "pid"); }));
    }
    const pid_t program = std::stoi(fwtest::readFile(work / "pid"));
    const bool gone = fwtest::WaitUntil([program] { return ::kill(program, 0) != 0; });
    EXPECT_TRUE(gone);
    if (!gone) ::kill(program, SIGKILL);
  }
  EXPECT_FALSE(fs::exists(work / "late"));
}

// The program that started it killed: the add-in does not go on writing in the working
// folder on its own.
TEST(Console, TheProgramIsHungUpWhenItsStarterIsGone) {
  fwtest::TempDir bin, work;
  writeScript(bin / "term", kDirect);
  writeScript(work / "mod", "#!/bin/sh\necho $$ > pid.new\nmv pid.new pid\nsleep 30\ntouch late\n");
  fwtest::ScopedEnv env{{"DISPLAY", ":9"}, {"TERMINAL", (bin / "term").c_str()}};
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    ConsoleProgram c;
    c.start(work / "mod", work.path(), "mod");
    fwtest::WaitUntil([&] { return fs::exists(work / "pid"); });
    ::_exit(0);  // as a kill would: nothing is cleaned up
  }
  int st = 0;
  ::waitpid(starter, &st, 0);
  ASSERT_TRUE(fs::exists(work / "pid"));
  const pid_t program = std::stoi(fwtest::readFile(work / "pid"));
  const bool gone = fwtest::WaitUntil([program] { return ::kill(program, 0) != 0; });
  EXPECT_TRUE(gone);
  if (!gone) ::kill(program, SIGKILL);
  EXPECT_FALSE(fs::exists(work / "late"));
}

}  // namespace
