// The run frame as the program uses it: TESTENG.so is loaded by absolute path from a
// program folder made for the test (the engine beside the build's gauge library), its
// entry point called in a temporary working folder, and the files it wrote are read
// back. Expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "fenwix/meter_binding.h"
#include "fenwix/platform/library.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace fs = std::filesystem;
using fwtest::readFile;
using fwtest::writeFile;

namespace {

using Library = fw::platform::Library;

// Loads the engine from `lib`, calls its entry point once and frees it again.
void runEngine(const fs::path& lib) {
  Library engine(lib);
  ASSERT_TRUE(engine) << engine.error();
  auto entry = reinterpret_cast<void (*)()>(engine.symbol("TESTENG"));
  ASSERT_NE(entry, nullptr);
  entry();
}

const char kHeader[] =
    "\r\n\r\n********** Test engine **********\r\n"
    "Fenwix, 5.0                 \r\n"
    " 9 Mar 2026,  9:05\r\n";
const char kKept[] =
    "The report of this run was not kept: RESULT.TXT still holds the report of the run "
    "before.\r\n";
const char kCompleted[] =
    "\r\nSum of 1 to 2000 =  2001000\r\n"
    "\r\nCalculations completed  9 Mar 2026,  9:05\r\n";

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(meter_.bound()) << meter_.error();
    ASSERT_TRUE(meter_.cancelAfter(-1));
    writeFile(work_ / fw::files::kOptions, "5.0\r\n");
  }

  fs::path engine() const { return program_ / "TESTENG.so"; }
  void run() { runEngine(engine()); }
  std::string error() const { return readFile(work_ / fw::files::kError); }
  std::string result() const { return readFile(work_ / fw::files::kResult); }
  bool exists(const char* name) const { return fs::exists(work_ / name); }

  const fwtest::ScopedEnv clock_{{"FW_TEST_CLOCK", "2026-03-09 09:05:00"}};
  fwtest::TestProgramDir program_;
  // Holding the gauge library keeps it loaded, so the engine's own load finds
  // this same instance and its cancel setting.
  fw::meter::GaugeLibrary meter_{program_ / fw::files::kGaugeLibrary};
  fwtest::TempDir work_;
  fwtest::ChangeDir cd_{work_.path()};
};

}  // namespace

TEST_F(Frame, SuccessfulRunWritesTheResultAndNoErrorFile) {
  run();
  EXPECT_FALSE(exists(fw::files::kError)) << error();
  EXPECT_EQ(result(), std::string(kHeader) + kCompleted);
  // Two captions and one gauge call per changed per-mille position (1..1000).
  EXPECT_EQ(meter_.calls(), 2 + 1000);
}

TEST_F(Frame, CallingTwiceGivesTheSameFiles) {
  run();
  const std::string first = result();
  run();
  EXPECT_EQ(result(), first);
  {
    Library engine(this->engine());
    auto entry = reinterpret_cast<void (*)()>(engine.symbol("TESTENG"));
    ASSERT_NE(entry, nullptr);
    entry();
    EXPECT_EQ(result(), first);
    entry();  // twice through one load: nothing may survive in the library
    EXPECT_EQ(result(), first);
  }
  EXPECT_FALSE(exists(fw::files::kError));
}

TEST_F(Frame, WithoutTheGaugeLibraryNothingElseIsReadOrWritten) {
  // The engine alone in a program folder, and a gauge library in the working
  // folder, where it must not be looked for.
  fwtest::TempDir program;
  fs::copy_file(engine(), program / "TESTENG.so");
  fs::copy_file(fwtest::programDir() / fw::files::kGaugeLibrary, work_ / fw::files::kGaugeLibrary);
  runEngine(program / "TESTENG.so");
  EXPECT_EQ(error(), "Could not use meter.dll -- incomplete copy.\r\n");
  EXPECT_FALSE(exists(fw::files::kResult));
}

TEST_F(Frame, AGaugeLibraryWithoutTheExportsIsRefused) {
  fwtest::TempDir program;
  fs::copy_file(engine(), program / "TESTENG.so");
  fs::copy_file(engine(), program / fw::files::kGaugeLibrary);  // a library, but not the gauge
  runEngine(program / "TESTENG.so");
  EXPECT_EQ(error(), "Could not get addresses from meter.dll.\r\n");
  EXPECT_FALSE(exists(fw::files::kResult));
}

// Only what is in the working folder's listing, hidden files included.
std::size_t filesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// A cancelled run's report is dropped: the previous run's stays whole, and without one
// there is none.
TEST_F(Frame, CancelFromTheGaugeEndsTheRunAndKeepsThePreviousReport) {
  for (const bool previous : {true, false}) {
    for (int after : {0, 1, 500}) {
      SCOPED_TRACE(testing::Message() << after << (previous ? " over a report" : ""));
      fs::remove(work_ / fw::files::kError);
      fs::remove(work_ / fw::files::kResult);
      if (previous) writeFile(work_ / fw::files::kResult, "the previous report");
      meter_.cancelAfter(after);
      run();
      EXPECT_EQ(error(), std::string("Program interrupted by user.\r\n") + (previous ? kKept : ""));
      EXPECT_EQ(previous ? result() : std::string(exists(fw::files::kResult) ? "a report" : ""),
                previous ? "the previous report" : "");
      EXPECT_EQ(meter_.calls(), after + 1);  // stopped at the call that cancelled
      // The options, the error file and the report: nothing left beside them.
      EXPECT_EQ(filesIn(work_.path()), previous ? 3u : 2u);
    }
  }
}

// A report the disk cannot hold (the write limit stands in for a full disk) leaves the
// previous one whole, and the error file names the file and the full disk.
TEST_F(Frame, AReportTheDiskCannotHoldLeavesThePreviousOne) {
  writeFile(work_ / fw::files::kResult, "the previous report");
  fwtest::WriteLimit limit(40, fw::files::kResult);
  run();
  EXPECT_EQ(result(), "the previous report");
  const std::string e = error();
  EXPECT_EQ(e.substr(0, e.find("Could not")),
            "Error writing result file.\r\nError writing to output file.\r\n");
  EXPECT_NE(e.find(fw::files::kResult + std::string(": not enough space on the disk\r\n") + kKept),
            std::string::npos)
      << e;
}

TEST_F(Frame, TheEnvironmentCanCancelAHeadlessGauge) {
  // A fresh load of the gauge reads the variable (this fixture's explicit
  // setting would win, so use a private copy of the program folder).
  fwtest::TempDir program;
  fs::copy_file(engine(), program / "TESTENG.so");
  fs::copy_file(fwtest::programDir() / fw::files::kGaugeLibrary,
                program / fw::files::kGaugeLibrary);
  setenv(FW_METER_CANCEL_ENV, "3", 1);
  runEngine(program / "TESTENG.so");
  unsetenv(FW_METER_CANCEL_ENV);
  EXPECT_EQ(error(), "Program interrupted by user.\r\n");
  EXPECT_FALSE(exists(fw::files::kResult));
}

// A run that fails before its report holds anything of its own (beyond the banner and the
// header) leaves the previous report, and the error file says so.
TEST_F(Frame, FailuresAreReportedOnceThroughTheErrorFile) {
  struct {
    const char* command;
    const char* error;
  } cases[] = {
      // The refusal names the size and the limit: 23,170 squared distances fit, 23,170^2 values.
      {"size 23171 1 2",
       "Out of memory OR error allocating memory.\r\nThe matrix has 23,171 rows; this analysis "
       "takes at most 23,170.\r\n"},
      {"size 40000 40000 1",
       "Out of memory OR error allocating memory.\r\nThe matrix has 40,000 rows and 40,000 "
       "columns, 1,600,000,000 values; an analysis takes at most 536,848,900.\r\n"},
      {"fail 8 1 3 ALT",
       "Error reading main matrix.\r\n Row:     3\r\nError reading variable types.\r\n"},
      {"fail 5 1 1", "Error reading main matrix.\r\n Row:     1\r\nMatrix too small.\r\n"},
      {"fail 0 7 0", "Error reading temporary file.\r\n"},
      {"throw", "Unexpected condition. Routine terminated.\r\n"},
      {"oom", "Out of memory OR error allocating memory.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    fs::remove(work_ / fw::files::kError);
    writeFile(work_ / fw::files::kResult, "the previous report");
    writeFile(work_ / fw::files::kTestEngineCommand, std::string(c.command) + "\r\n");
    run();
    // A routine that writes the error file itself (the size check) gets the note below
    // its lines as the frame's own report does.
    EXPECT_EQ(error(), std::string(c.error) + kKept);
    EXPECT_EQ(result(), "the previous report");
  }
  // A run right after a failed one starts clean (the program removed the error file).
  fs::remove(work_ / fw::files::kError);
  writeFile(work_ / fw::files::kTestEngineCommand, "size 23170 23170 1\r\n");
  run();
  EXPECT_FALSE(exists(fw::files::kError));
  EXPECT_EQ(result(), std::string(kHeader) + kCompleted);
}

// An engine that writes its banner before it reads its options, and fails there, has no
// report of its own: its banner goes, the previous report stays.
TEST_F(Frame, AFailureBeforeTheHeaderKeepsThePreviousReport) {
  const struct {
    const char* name;
    const char* commands;
    std::string error;
  } cases[] = {
      {"after the banner", "banner\r\nfail 15 6 3\r\n", "Error reading Fenwix options file.\r\n"},
      {"a routine's own report", "banner\r\nsize 23171 1 2\r\n",
       "Out of memory OR error allocating memory.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work_ / fw::files::kError);
    writeFile(work_ / fw::files::kResult, "the previous report");
    writeFile(work_ / fw::files::kTestEngineCommand, c.commands);
    run();
    EXPECT_EQ(result(), "the previous report");
    const std::string e = error();
    EXPECT_TRUE(e.ends_with(kKept)) << e;
    EXPECT_NE(e.find(c.error), std::string::npos) << e;
  }
}

// A failed run that has reported something of its own puts its report in place as far as
// it came, ending with what went wrong, over a previous report or none.
TEST_F(Frame, AFailedRunsPartialReportEndsWithWhatWentWrong) {
  for (const bool previous : {true, false}) {
    SCOPED_TRACE(previous ? "over a report" : "no report before");
    fs::remove(work_ / fw::files::kError);
    fs::remove(work_ / fw::files::kResult);
    if (previous) writeFile(work_ / fw::files::kResult, "the previous report");
    writeFile(work_ / fw::files::kTestEngineCommand, "line 12 rows read\r\nfail 5 1 1\r\n");
    run();
    const std::string what = "Error reading main matrix.\r\n Row:     1\r\nMatrix too small.\r\n";
    EXPECT_EQ(error(), what);
    EXPECT_EQ(result(), std::string(kHeader) + "12 rows read\r\n\r\n" + what);
  }
}

// The first of two stages keeps the previous report when it succeeds (the second stage's
// report replaces it), and puts its own in place when it fails.
TEST_F(Frame, TheFirstOfTwoStagesLeavesTheReportToTheSecond) {
  writeFile(work_ / fw::files::kResult, "the previous report");
  writeFile(work_ / fw::files::kTestEngineCommand, "first\r\n");
  run();
  EXPECT_FALSE(exists(fw::files::kError)) << error();
  EXPECT_EQ(result(), "the previous report");

  writeFile(work_ / fw::files::kTestEngineCommand, "first\r\nline DECO.FIL\r\nfail 76 0 0\r\n");
  run();
  const std::string what = "Delete empty columns from matrix, then rerun\r\n";
  EXPECT_EQ(error(), what);
  EXPECT_EQ(result(), std::string(kHeader) + "DECO.FIL\r\n\r\n" + what);
}

// The disk filling while the run writes another file than the report: the previous report
// stays, and the error file is written whole, naming the file and the full disk, also when
// the room the run holds for it is less than it asks for. A file system of its own where
// mounting is allowed, and the write limit standing in for it.
TEST_F(Frame, ADiskThatFillsWhileAnotherFileIsWrittenKeepsThePreviousReport) {
  const std::string full = "OTHER.TXT: not enough space on the disk\r\n" + std::string(kKept);
  fwtest::SmallDisk disk(work_ / "small", 256);
  if (disk) {
    fwtest::ChangeDir into(disk.path());
    writeFile(disk.path() / fw::files::kOptions, "5.0\r\n");
    writeFile(disk.path() / fw::files::kResult, "the previous report");
    writeFile(disk.path() / fw::files::kTestEngineCommand,
              "line 12 rows read\r\nfill OTHER.TXT 200000\r\n");
    disk.fill(12 * 1024);  // less than the room for the error report asks for
    run();
    EXPECT_EQ(readFile(disk.path() / fw::files::kResult), "the previous report");
    EXPECT_EQ(readFile(disk.path() / fw::files::kError),
              "Error writing temporary file.\r\nCould not write " + full);
    EXPECT_FALSE(fs::exists(disk.path() / fw::files::kErrorReserve));
  }
  writeFile(work_ / fw::files::kResult, "the previous report");
  writeFile(work_ / fw::files::kTestEngineCommand, "line 12 rows read\r\nwrite OTHER.TXT 5000\r\n");
  fwtest::WriteLimit limit(2000, "OTHER.TXT");
  run();
  EXPECT_EQ(result(), "the previous report");
  EXPECT_EQ(error(), "Error writing temporary file.\r\nCould not write " + full);
}

// The note that the previous report stays is given only while RESULT.TXT is the file the
// run found: a report put there meanwhile by another hand is not the run before's.
TEST_F(Frame, TheNoteOfAKeptReportIsTrue) {
  writeFile(work_ / fw::files::kResult, "the previous report");
  writeFile(work_ / fw::files::kTestEngineCommand, "line own\r\nreplace another report\r\n");
  meter_.cancelAfter(1);  // at the caption after the commands
  run();
  EXPECT_EQ(error(), "Program interrupted by user.\r\n");
  EXPECT_EQ(result(), "another report");
}

TEST_F(Frame, MissingOptionsEndTheRunBeforeTheResultFile) {
  fs::remove(work_ / fw::files::kOptions);
  run();
  EXPECT_EQ(error(), "Cannot find Fenwix options file\r\n");
  EXPECT_FALSE(exists(fw::files::kResult));
}

TEST_F(Frame, TheTitleComesFromTheOptionsReaderCutOrPaddedTo20) {
  writeFile(work_ / fw::files::kOptions, "A title longer than twenty\r\n");
  run();
  const std::string r = result();
  EXPECT_NE(r.find("\r\nFenwix, A title longer than \r\n"), std::string::npos) << r;
}

TEST_F(Frame, TheEngineUnloadsCompletelyAfterItsRun) {
  run();
  // Nothing pins the library (no unique symbols): after the free it is gone.
  EXPECT_FALSE(Library::resident(engine()));
}

TEST_F(Frame, OnlyTheEntryPointIsExported) {
  Library engine(this->engine());
  ASSERT_TRUE(engine);
  EXPECT_NE(engine.symbol("TESTENG"), nullptr);
  for (const char* hidden :
       {"_ZN2fw3eng9runEngineEPKcPKvPFvRNS0_10RunContextEE",
        "_ZN2fw3eng6ERRMSGERKNS0_11EngineErrorENS0_10ErrorTableE", "UPDATE", "GAUGE"})
    EXPECT_EQ(engine.symbol(hidden), nullptr) << hidden;
}
