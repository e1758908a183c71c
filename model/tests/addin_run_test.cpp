// Add-in modules run by the runner: a program (here a shell script) started in a terminal
// window of its own in the working folder and waited for, whose TEMP.CSV comes back through
// PORTER as the new matrix, refused plainly where no terminal can show it; and a library
// called by its upper-cased file name. AddInWindow types into a real terminal window under a
// virtual display (addin_x11.sh).
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "fenwix/model/addin_modules.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace fs = std::filesystem;
using namespace fw::model;

namespace {

fs::path TestBin() {
  const char* d = std::getenv("FW_TESTBIN_DIR");
  return d ? fs::path(d) : fwtest::programDir().parent_path() / "testbin";
}

class AddInHost : public RunnerHost {
 public:
  AnalysisOptions options;
  std::vector<std::string> errors, captions;
  int inputEvents = 0;    // event passes that accept user input
  int noInputEvents = 0;  // event passes that do not
  void showError(const std::string& t) override { errors.push_back(t); }
  bool askYesNo(const std::string&) override { return false; }
  bool writeOptions(const fs::path& f, std::string& why) override {
    const std::error_code ec = WriteOptionsFile(options, f, '.');
    if (ec) why = ec.message();
    return !ec;
  }
  void setImportOptions(const std::string& csv, const std::string& wk1) override {
    options.ImportExportOption = 1;
    options.FileType = 5;
    options.ImportName = csv;
    options.SummaryType = 1;
    options.ImportExportWorkFile = wk1;
  }
  void processEvents() override { ++inputEvents; }
  void addInCaption(const std::string& c) override { captions.push_back(c); }
  std::function<void()> whileWaiting;  // runs at each pass of the wait for a program
  void processEventsWithoutInput() override {
    ++noInputEvents;
    if (whileWaiting) whileWaiting();
  }
};

void writeScript(const fs::path& p, const std::string& text) {
  fwtest::writeFile(p, text);
  ::chmod(p.c_str(), 0755);
}

class AddInRun : public ::testing::Test {
 protected:
  fwtest::ChangeDir keep{fs::current_path()};
  fwtest::TempDir work, prog, modules, bin;
  AddInHost host;
  // A terminal that runs its "-e" command itself, on a display of its own.
  std::optional<fwtest::ScopedEnv> terminal;
  void SetUp() override {
    fs::create_symlink(TestBin() / "METER.so", prog / "METER.so");
    fs::create_symlink(fwtest::programDir() / "PORTER.so", prog / "PORTER.so");
    writeScript(bin / "term", "#!/bin/sh\nshift\nexec \"$@\"\n");
    terminal.emplace(std::initializer_list<std::pair<const char*, const char*>>{
        {"DISPLAY", ":9"}, {"TERMINAL", (bin / "term").c_str()}});
  }
  RunOutcome Run(const fs::path& module) {
    RunRequest req;
    req.name = module.string();
    req.addInRun = true;
    req.expectGraphFiles = true;
    return EngineRunner(prog.path(), work.path(), host).run(req);
  }
};

TEST_F(AddInRun, ScriptWritingTempCsvGivesANewMatrix) {
  const fs::path script = modules / "smooth.sh";
  writeScript(script,
              "#!/bin/sh\n"
              "sleep 0.2\n"
              "printf '2,plots\\r\\n2,species\\r\\n,Q,Q\\r\\n,Acer,Betula\\r\\n"
              "p1,1,2\\r\\np2,3,4.5\\r\\n' > TEMP.CSV\n"
              "exit 4\n");
  fwtest::writeFile(work / fw::files::kTemp2Csv, "stale");
  const RunOutcome out = Run(script);
  EXPECT_EQ(out.stage, RunStage::Succeeded);
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
  EXPECT_TRUE(out.newMatrix[0]);
  EXPECT_FALSE(out.newMatrix[1]);  // the stale TEMP2.CSV was deleted before the module ran
  WkSheet sheet(work / fw::files::kTemp);
  sheet.SetupIndex(true);
  EXPECT_EQ(sheet.Params.NumRows, 2);
  EXPECT_EQ(sheet.Params.NumCols, 2);
  EXPECT_EQ(sheet.Params.ColNames, (std::vector<std::string>{"Acer", "Betula"}));
  std::string text;
  ASSERT_TRUE(sheet.GetCell(2, 5, text));
  EXPECT_EQ(text, "4.5");
  // The program is waited for without taking the user's input, and its exit status comes
  // back.
  EXPECT_GT(host.noInputEvents, 0);
  EXPECT_EQ(out.programStatus, 4);
}

// TEMP.CSV may end its lines with LF alone, as a Linux script writes them: the same matrix.
TEST_F(AddInRun, TempCsvWithLfLineEndsGivesTheSameMatrix) {
  const fs::path script = modules / "lf.sh";
  writeScript(script,
              "#!/bin/sh\n"
              "printf '2,plots\\n1,species\\n,Q\\n,Acer\\np1,1\\np2,2.5\\n' > TEMP.CSV\n");
  const RunOutcome out = Run(script);
  EXPECT_EQ(out.stage, RunStage::Succeeded);
  ASSERT_TRUE(out.newMatrix[0]);
  WkSheet sheet(work / fw::files::kTemp);
  sheet.SetupIndex(true);
  EXPECT_EQ(sheet.Params.ColNames, std::vector<std::string>{"Acer"});
  std::string text;
  ASSERT_TRUE(sheet.GetCell(1, 5, text));
  EXPECT_EQ(text, "2.5");
}

// An add-in that ends without an error report and writes no results (no report, no new
// matrix) is named, with how it ended: what it writes is its own business, so the message
// says no more than that it wrote none. The report before stays, and the message says so.
TEST_F(AddInRun, AnAddInThatWroteNothingIsNamed) {
  struct Case {
    const char* name;
    const char* body;
    const char* how;
  } cases[] = {
      {"quiet.sh", "exit 0", "The add-in quiet.sh ended and wrote no results"},
      {"failing.sh", "exit 3", "The add-in failing.sh ended with exit status 3 and wrote no "},
      {"closed.sh", "kill -HUP $$", "The add-in closed.sh ended when its window was closed and"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path script = modules / c.name;
    writeScript(script, std::string("#!/bin/sh\n") + c.body + "\n");
    fwtest::writeFile(work / fw::files::kResult, "the report before");
    host.errors.clear();
    const RunOutcome out = Run(script);
    EXPECT_NE(out.stage, RunStage::Succeeded);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].find(c.how), 0u) << host.errors[0];
    EXPECT_NE(host.errors[0].find("no report (RESULT.TXT) and no new matrix"), std::string::npos);
    EXPECT_NE(host.errors[0].find("\rRESULT.TXT still holds the report of the run before."),
              std::string::npos)
        << host.errors[0];
    EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the report before");
  }
}

// Without a display, or without a terminal program, the run is refused with what is missing
// and what to do; the module never runs and the report before stays.
TEST_F(AddInRun, NoTerminalRefusesTheRunPlainly) {
  const fs::path script = modules / "ask.sh";
  writeScript(script, "#!/bin/sh\ntouch RAN\n");
  struct Case {
    const char* name;
    const char* display;
    const char* says;
  };
  for (const Case& c : {Case{"no display", nullptr, "there is no display"},
                        Case{"no terminal", ":9", "Install xterm or set TERMINAL"}}) {
    SCOPED_TRACE(c.name);
    fwtest::ScopedEnv env{{"DISPLAY", c.display},
                          {"WAYLAND_DISPLAY", nullptr},
                          {"TERMINAL", nullptr},
                          {"PATH", modules.path().c_str()}};
    fwtest::writeFile(work / fw::files::kResult, "the report before");
    host.errors.clear();
    const std::string prefix =
        "No terminal program could be started for the add-in " + script.string() + ": ";
    EXPECT_EQ(ConsoleProblem(script.string()).substr(0, prefix.size()), prefix);
    {
      const RunOutcome out = Run(script);
      EXPECT_NE(out.stage, RunStage::Succeeded);
      EXPECT_FALSE(out.engineRan);
    }
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].substr(0, prefix.size()), prefix);
    EXPECT_NE(host.errors[0].find(c.says), std::string::npos) << host.errors[0];
    EXPECT_FALSE(fs::exists(work / "RAN"));
    EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the report before");
  }
  EXPECT_EQ(ConsoleProblem((modules / "lib.so").string()), "");  // a library needs no window
}

TEST_F(AddInRun, LibraryIsCalledByItsUpperCasedName) {
  fs::create_symlink(TestBin() / "RUNOK.so", modules / "runok.so");
  {
    const RunOutcome out = Run(modules / "runok.so");  // holds the folder's lock while it lives
    EXPECT_EQ(out.stage, RunStage::Succeeded);
    EXPECT_TRUE(out.engineRan);
    EXPECT_EQ(host.captions, std::vector<std::string>{"Running RUNOK"});
  }

  fs::create_symlink(TestBin() / "RUNOK.so", modules / "other.so");
  host.errors.clear();
  EXPECT_EQ(Run(modules / "other.so").stage, RunStage::EngineMissing);
  EXPECT_EQ(host.errors, std::vector<std::string>{"Could not find OTHER procedure"});
}

// The module asks in its terminal window (the system's own, on the virtual display) and
// reads the answer typed there, which comes back in its new matrix.
class AddInWindow : public AddInRun {
 protected:
  void SetUp() override {
    AddInRun::SetUp();
    terminal.reset();
  }
};

TEST_F(AddInWindow, TheAnswerTypedInItsWindowReachesTheModule) {
  if (!std::getenv("FW_ADDIN_X11")) GTEST_SKIP() << "needs a virtual X display (addin_x11.sh)";
  const fs::path script = modules / "ask.sh";
  writeScript(script,
              "#!/bin/sh\n"
              "printf 'Name of the species: '\n"
              "read name\n"
              "printf '2,plots\\r\\n1,species\\r\\n,Q\\r\\n,%s\\r\\np1,1\\r\\np2,2\\r\\n' "
              "\"$name\" > TEMP.CSV\n");
  bool typed = false;
  host.whileWaiting = [&typed] {
    if (typed) return;
    typed = true;
    // The terminal's window waited for as long as a hang allows: it comes when it comes.
    const std::string find = "timeout " + std::to_string(fwtest::kHangLimit.count()) +
                             " xdotool search --sync --name 'Fenwix5 add-in ask.sh' windowfocus "
                             "--sync type --delay 20 'Quercus'";
    const int found = std::system(find.c_str());
    const int entered = std::system("xdotool key Return");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(entered, 0);
  };
  const RunOutcome out = Run(script);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
  EXPECT_EQ(out.stage, RunStage::Succeeded);
  EXPECT_EQ(out.programStatus, 0);
  ASSERT_TRUE(out.newMatrix[0]);
  WkSheet sheet(work / fw::files::kTemp);
  sheet.SetupIndex(true);
  EXPECT_EQ(sheet.Params.ColNames, std::vector<std::string>{"Quercus"});
}

}  // namespace
