// The test driver run as a developer runs it: the real gauge library and the frame's
// test engine from a program folder made for the tests, in a temporary working folder.
#include "runtool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>

#include "fenwix/model/kept_outputs.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/options/layout.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/file_meta.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int code;
  std::string out, err;
};

const fs::path& programFolder() {
  static const fwtest::TestProgramDir dir;
  return dir.path();
}

ToolRun tool(std::vector<std::string> args) {
  args.insert(args.begin(), {"--program-dir", programFolder().string()});
  fwtest::ChangeDir keep(fs::current_path());  // the runner makes the start-in folder current
  std::ostringstream out, err;
  const int code = fw::tools::runTool(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(FenwixRun, SuccessfulRunListsTheFilesWritten) {
  fwtest::TempDir work;
  const ToolRun r = tool({"--start-in", work.path().string(), "TESTENG"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "FENWIX5.TMP\nRESULT.TXT\n");
  // The options file was written by the program's own writer from the defaults.
  EXPECT_EQ(fwtest::readFile(work / fw::files::kOptions).substr(0, 5), "5.0\r\n");
}

// A matrix opened from the working folder itself (a new matrix of the last run) is read
// before the outputs of the last run are cleared, and stays the user's file.
TEST(FenwixRun, AMatrixFromTheWorkingFolderIsReadNotRemoved) {
  for (const auto& [option, file, work1] :
       {std::tuple{"--main", fw::files::kTemp, fw::files::kWork},
        std::tuple{"--second", fw::files::kTemp2, fw::files::kWork2}}) {
    SCOPED_TRACE(file);
    fwtest::TempDir work;
    fwtest::writeFile(work / file, "the matrix");
    const ToolRun r =
        tool({"--start-in", work.path().string(), option, (work / file).string(), "TESTENG"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fwtest::readFile(work / work1), "the matrix");
    EXPECT_EQ(fwtest::readFile(work / file), "the matrix");
  }
}

// Names equal in the characters the analyses keep stop the run before anything is
// written, both named, in the main matrix or the second; an import reads neither.
TEST(FenwixRun, NamesTheResultsCouldNotTellApartStopTheRun) {
  const std::string clashing = fwtest::twoByTwoSheet("Agrostis1", "Agrostis2");
  for (const char* option : {"--main", "--second"}) {
    SCOPED_TRACE(option);
    fwtest::TempDir work, data;
    fwtest::writeFile(data / "m.wk1", clashing);
    const ToolRun r =
        tool({"--start-in", work.path().string(), option, (data / "m.wk1").string(), "TESTENG"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(std::string(option) == "--main" ? "The Main matrix" : "The Second matrix"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\n   Agrostis1\n   Agrostis2\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
    EXPECT_FALSE(fs::exists(work / fw::files::kResult));
  }
  fwtest::TempDir work, data;
  fwtest::writeFile(data / "m.wk1", fwtest::twoByTwoSheet("Agrostis", "Agrostis_"));
  EXPECT_EQ(tool({"--start-in", work.path().string(), "--main", (data / "m.wk1").string(), "--set",
                  "ImportExportOption=1", "PORTER"})
                .err.find("whose names are the same"),
            std::string::npos);
  // Only the matrices the engine reads: the PCA reads the main matrix alone, the CCA both.
  fwtest::writeFile(data / "env.wk1", fwtest::twoByTwoSheet("Moisture1", "Moisture2"));
  fwtest::writeFile(data / "main.wk1", fwtest::twoByTwoSheet("Agrostis", "Poa"));
  for (const char* engine : {"PRINAX", "DIRGRAD"}) {
    const ToolRun r =
        tool({"--start-in", work.path().string(), "--main", (data / "main.wk1").string(),
              "--second", (data / "env.wk1").string(), engine});
    EXPECT_EQ(r.err.find("whose names are the same") == std::string::npos,
              std::string(engine) == "PRINAX")
        << engine << ": " << r.err;
  }
}

// A run whose engine writes its new matrix over the matrix given from the working folder is
// refused before it starts, and the matrix stays the user's.
TEST(FenwixRun, ARunThatWouldWriteOverTheMatrixItReadsIsRefused) {
  fwtest::TempDir work;
  fwtest::writeFile(work / fw::files::kTemp, "the matrix");
  const ToolRun r = tool(
      {"--start-in", work.path().string(), "--main", (work / fw::files::kTemp).string(), "JUMBLE"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("would replace it"), std::string::npos) << r.err;
  EXPECT_EQ(fwtest::readFile(work / fw::files::kTemp), "the matrix");
  EXPECT_FALSE(std::filesystem::exists(work / fw::files::kWork));
}

TEST(FenwixRun, SettingsReachTheOptionsFile) {
  fwtest::TempDir work;
  const ToolRun r =
      tool({"--start-in", work.path().string(), "--set", "Description=Beetles 2026", "TESTENG"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kOptions).find("\r\nBeetles 2026"),
            std::string::npos);
}

// A name is typed as the shell gives it, in UTF-8, and reaches the engine as the worksheet
// holds it: an 8-letter name with an accent finds its column; a ninth letter is refused
// before anything runs; the engine's refusal shows it as it was typed. (Every name option
// is converted alike: the settings tests.)
TEST(FenwixRun, AnAccentedNameFindsItsColumn) {
  fwtest::TempDir work, data;
  fwtest::writeFile(data / "m.wk1", fwtest::twoByTwoSheet("Sp1", "Bare\xE4\"12"));
  const std::string programs = fwtest::programDir().string();
  const ToolRun r =
      tool({"--program-dir", programs, "--start-in", work.path().string(), "--main",
            (data / "m.wk1").string(), "--set", "DistributionVariable=Bare\u00E4\"12", "DENSITY"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find("Bare\xE4\"12"), std::string::npos);

  // The engine's refusal names the column as the terminal shows it, in UTF-8.
  fwtest::TempDir missing;
  const ToolRun refused =
      tool({"--program-dir", programs, "--start-in", missing.path().string(), "--main",
            (data / "m.wk1").string(), "--set", "DistributionVariable=M\u00FCller", "DENSITY"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("variable M\u00FCller "), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find('\xFC'), std::string::npos) << refused.err;

  fwtest::TempDir fresh;
  const ToolRun nine =
      tool({"--program-dir", programs, "--start-in", fresh.path().string(), "--main",
            (data / "m.wk1").string(), "--set", "GroupName=Gr\u00FCppe\"45", "DENSITY"});
  EXPECT_EQ(nine.code, 2);
  EXPECT_NE(nine.err.find("has 9 characters"), std::string::npos) << nine.err;
  EXPECT_FALSE(fs::exists(fresh / fw::files::kOptions));
}

// The summary engine with the defaults makes the row and column summary, as its command
// does; the outlier analysis when asked for.
TEST(FenwixRun, MarginsWithTheDefaultsSummarizesAndTheOutlierAnalysisWhenAsked) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  for (const auto& [settings, banner] :
       {std::pair{std::vector<std::string>{}, " Data Summarization "},
        std::pair{std::vector<std::string>{"--set", "RowColOutliersOption=2"},
                  " Outlier Analysis "}}) {
    SCOPED_TRACE(banner);
    fwtest::TempDir work;
    std::vector<std::string> args = {"--program-dir", fwtest::programDir().string(),
                                     "--start-in",    work.path().string(),
                                     "--main",        dune.string()};
    args.insert(args.end(), settings.begin(), settings.end());
    args.emplace_back("MARGINS");
    const ToolRun r = tool(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find(banner), std::string::npos);
  }
}

// The compact-data engine with the defaults makes the compact-format data summary, as its
// command does (the record holds 0, which the engine refuses, until a command sets it); the
// import when asked.
TEST(FenwixRun, DigestWithTheDefaultsSummarizesAndImportsWhenAsked) {
  for (const bool import : {false, true}) {
    SCOPED_TRACE(import ? "import" : "summary");
    fwtest::TempDir work, data;
    fwtest::writeFile(data / "data.txt", "P1,1,2.5,3,1.0/\r\nP2,12,4/\r\n");
    fwtest::writeFile(data / "species.txt",
                      "   1 Acer     Acer saccharum\r\n   3 Betula   Betula papyrifera\r\n"
                      "  12 Carex    Carex species\r\n");
    std::vector<std::string> args = {
        "--program-dir", fwtest::programDir().string(),
        "--start-in",    work.path().string(),
        "--set",         "ImportName=" + (data / "data.txt").string(),
        "--set",         "SpeciesFile=" + (data / "species.txt").string()};
    if (import) args.insert(args.end(), {"--set", "SummaryType=1"});
    args.emplace_back("DIGEST");
    const ToolRun r = tool(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find(" End of Data Summarization "),
              std::string::npos);
    EXPECT_EQ(fs::exists(work / fw::files::kTemp), import);
  }
}

// A transformation has no default: with none set, the run is refused before anything is
// written, saying which options to set, rather than leaving the engine to answer that its
// options are not recognized.
TEST(FenwixRun, ModifyWithoutATransformationSaysWhichOptionsToSet) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{}, {"--set", "TransOption=0"}, {"--set", "ModifyOption=1"}}) {
    fwtest::TempDir work;
    std::vector<std::string> args = {"--program-dir", fwtest::programDir().string(),
                                     "--start-in",    work.path().string(),
                                     "--main",        dune.string()};
    args.insert(args.end(), settings.begin(), settings.end());
    args.emplace_back("MODIFY");
    const ToolRun r = tool(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("set TransOption=N (1 power, 2 log,"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ModifyOption=0 (main, the default), 1 (second) or 2 (both)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
  }
  // Told what to do, it does it: the transposed matrix.
  fwtest::TempDir work;
  const ToolRun r =
      tool({"--program-dir", fwtest::programDir().string(), "--start-in", work.path().string(),
            "--main", dune.string(), "--set", "TransOption=18", "MODIFY"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(fw::files::kTemp), std::string::npos) << r.out;
}

// Every option the engines read as an 8-character name, typed by its key in UTF-8, reaches
// the options file in the worksheets' set, one byte a letter: an accented 8-letter name is
// written whole on its record's value line.
TEST(FenwixRun, EveryNameOptionReachesTheOptionsFileInTheWorksheetsSet) {
  std::map<std::string_view, int> uses;
  for (const fw::opt::Record& rec : fw::opt::kLayout) ++uses[rec.key];
  fwtest::TempDir work;
  std::vector<std::string> args = {"--start-in", work.path().string()};
  std::vector<const fw::opt::Record*> names;
  for (const fw::opt::Record& rec : fw::opt::kLayout) {
    if (rec.read != fw::opt::Read::A8) continue;
    names.push_back(&rec);
    // A key two records share names neither: such a record is set by its number.
    const std::string key = uses[rec.key] == 1 ? std::string(rec.key) : std::to_string(rec.record);
    args.insert(args.end(), {"--set", key + "=Bare\u00E4\"12"});
  }
  ASSERT_GE(names.size(), 15u);
  args.emplace_back("TESTENG");
  const ToolRun r = tool(args);
  ASSERT_EQ(r.code, 0) << r.err;
  // The file: a title line, then each record's key line and its value lines.
  const std::vector<std::string> lines =
      fwtest::lines(fwtest::readFile(work / fw::files::kOptions));
  for (const fw::opt::Record* rec : names) {
    SCOPED_TRACE(std::string(rec->key) + ", record " + std::to_string(rec->record));
    // The record's key line: the n-th of that key, n its rank among the records of the key.
    int rank = 0;
    for (const fw::opt::Record& other : fw::opt::kLayout) {
      if (&other == rec) break;
      if (other.key == rec->key) ++rank;
    }
    std::size_t at = 0;
    for (int seen = -1; at < lines.size(); ++at)
      if (lines[at] == rec->key && ++seen == rank) break;
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at + 1], "Bare\xE4\"12");
  }
}

// Every engine run with the defaults on the sample matrices does its analysis, or says what
// it lacks that has no default (a variable's name, a file, the conversion or transformation
// to make, the first stage before a second), never that its options are not recognized.
TEST(FenwixRun, EveryEngineWithTheDefaultsRunsOrSaysWhatToSet) {
  struct Case {
    const char* engine;
    int code;
    const char* says;  // a part of the message when the run is refused
  };
  const Case cases[] = {
      {"SCALER", 0, ""},
      {"PLACER", 1, "Error reading graph file with scores from calibration data."},
      {"PRINAX", 0, ""},
      {"DIRGRAD", 0, ""},
      {"POLAR", 0, ""},
      {"PORTER", 2, "set ImportExportOption=1 (import, with ImportName=FILE) or 2"},
      {"MODIFY", 2, "set TransOption=N"},
      {"DETREND", 2, "run PORTER with DCARA=1 (DCA) or DCARA=2 (RA)"},
      {"DIVISIVE", 2, "run PORTER with DCARA=3"},
      {"LINKAGE", 0, ""},
      {"ACCUM", 0, ""},
      {"DENSITY", 1, "Selected response variable"},
      {"NESTEDNESS", 0, ""},
      {"RANKABUN", 0, ""},
      {"GRPDIFF", 1, "Grouping variable does not match names"},
      {"BLOCKED", 1, "Grouping variable does not match names"},
      {"PERMANOVA", 1, "Grouping variable does not match names"},
      {"MATCORR", 0, ""},
      {"FIDELITY", 1, "Grouping variable does not match names"},
      {"MARGINS", 0, ""},
      {"DIGEST", 1, "Error reading compact format data file."},
      {"JUMBLE", 0, ""},
      {"PAIRWISE", 0, ""},
      {"PRODUCT", 0, ""},
      {"ROSTER", 1, "Error reading species file"},
  };
  const std::string_view listed[] = {
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) #name,
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  };
  ASSERT_EQ(std::size(cases), std::size(listed));
  for (std::size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(cases[k].engine, listed[k]);
  const fs::path samples = fwtest::sourceDir() / "samples";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    fwtest::TempDir work;
    const ToolRun r = tool({"--program-dir", fwtest::programDir().string(), "--start-in",
                            work.path().string(), "--main", (samples / "gradients.wk1").string(),
                            "--second", (samples / "gradients_env.wk1").string(), c.engine});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.err.find("not recognized"), std::string::npos) << r.err;
    if (c.code == 0)
      EXPECT_NE(r.out.find(fw::files::kResult), std::string::npos) << r.out;
    else
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The export before a second stage is set by the stage asked for, as the commands set it.
  fwtest::TempDir work;
  const ToolRun dca =
      tool({"--program-dir", fwtest::programDir().string(), "--start-in", work.path().string(),
            "--main", (samples / "gradients.wk1").string(), "--set", "DCARA=1", "PORTER"});
  ASSERT_EQ(dca.code, 0) << dca.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find("DETRENDED CORRESPONDENCE ANALYSIS"),
            std::string::npos);
}

// An export never writes over a file the run reads: the export name is refused by the
// program's own guard when it is the main or second matrix, a file an option names that the
// export reads (the species file of the compact form), or a working file of the folder, reached
// by any path: another spelling, a link, a hard link (as a disk that ignores letter case shows
// Main.WK1 for main.wk1), in the comma-delimited and the list form alike. The worksheet stays to
// the byte, and nothing is written in the working folder. A file an option names that this
// export does not read is the user's to write, as in the program.
TEST(FenwixRun, AnExportNeverWritesOverAFileTheRunReads) {
  fwtest::TempDir work, data;
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const std::string sheet = fwtest::readFile(dune);
  fs::copy_file(dune, data / "main.wk1");
  fs::copy_file(dune, data / "env.wk1");
  fs::copy_file(dune, work / fw::files::kWork);
  fwtest::writeFile(data / "species.txt", "   1 Acer     Acer saccharum\r\n");
  fs::create_symlink(data / "main.wk1", data / "link.wk1");
  fs::create_hard_link(data / "main.wk1", data / "Main.WK1");
  fs::create_hard_link(work / fw::files::kWork, data / "work-copy.wk1");
  struct Case {
    std::string exportName;
    const char* says;
  };
  const Case cases[] = {
      {(data / "main.wk1").string(), "is currently in use by FENWIX"},
      {(data / "x/../main.wk1").string(), "is currently in use by FENWIX"},
      {(data / "link.wk1").string(), "is currently in use by FENWIX"},
      {(data / "Main.WK1").string(), "is currently in use by FENWIX"},
      {(data / "env.wk1").string(), "is currently in use by FENWIX"},
      {(data / "work-copy.wk1").string(), "is currently in use by FENWIX"},
      {fw::files::kWork, "WORK.WK1 is a reserved name used by FENWIX."},
      {(work / "result.txt").string(), "RESULT.TXT is a reserved name used by FENWIX."},
  };
  fs::create_directory(data / "x");
  for (const char* fileType : {"4", "3", "1"}) {
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (std::string(fileType) == "1")
      all = {{(data / "species.txt").string(), "is currently in use by FENWIX"}};
    for (const Case& c : all) {
      SCOPED_TRACE(std::string(fileType) + " " + c.exportName);
      const ToolRun r =
          tool({"--program-dir", fwtest::programDir().string(), "--start-in", work.path().string(),
                "--main", (data / "main.wk1").string(), "--second", (data / "env.wk1").string(),
                "--set", "SpeciesFile=" + (data / "species.txt").string(), "--set",
                "ImportExportOption=2", "--set", std::string("FileType=") + fileType, "--set",
                "ExportName=" + c.exportName, "PORTER"});
      EXPECT_EQ(r.code, 2);
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("The export was not run: give ExportName another file."),
                std::string::npos)
          << r.err;
      for (const char* f : {"main.wk1", "env.wk1", "work-copy.wk1"})
        EXPECT_EQ(fwtest::readFile(data / f), sheet) << f;
      EXPECT_EQ(fwtest::readFile(data / "species.txt"), "   1 Acer     Acer saccharum\r\n");
      EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
      EXPECT_FALSE(fs::exists(work / fw::files::kProgramLock));
    }
  }
  // A file of nobody's is written.
  const ToolRun written =
      tool({"--program-dir", fwtest::programDir().string(), "--start-in", work.path().string(),
            "--main", (data / "main.wk1").string(), "--set", "ImportExportOption=2", "--set",
            "FileType=4", "--set", "ExportName=" + (data / "out.csv").string(), "PORTER"});
  ASSERT_EQ(written.code, 0) << written.err;
  EXPECT_NE(fwtest::readFile(data / "out.csv").find("Achimill"), std::string::npos);
  EXPECT_EQ(fwtest::readFile(data / "main.wk1"), sheet);
  // The species file that only the compact form reads: the comma-delimited export is written
  // there when asked.
  const ToolRun overSpecies = tool({"--program-dir", fwtest::programDir().string(), "--start-in",
                                    work.path().string(), "--main", (data / "main.wk1").string(),
                                    "--set", "SpeciesFile=" + (data / "species.txt").string(),
                                    "--set", "ImportExportOption=2", "--set", "FileType=4", "--set",
                                    "ExportName=" + (data / "species.txt").string(), "PORTER"});
  ASSERT_EQ(overSpecies.code, 0) << overSpecies.err;
  EXPECT_NE(fwtest::readFile(data / "species.txt").find("Achimill"), std::string::npos);
  EXPECT_EQ(fwtest::readFile(data / "main.wk1"), sheet);
}

// On a stick that ignores letter case (exFAT through FUSE, each spelling its own inode number)
// no run and no option-named output writes or removes a file of the user's that the disk takes
// for one of the run's: the user's report, the copies of the matrices, a matrix the run reads
// named again by an output, an export over the matrix, score files named as the ones read.
// Each is refused by name; mounted again, the disk holds the user's files to the byte and
// nothing of the program's. A run with the names out of the way writes its report.
TEST(FenwixRun, NoRunWritesAUsersFileOnADiskThatIgnoresLetterCase) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const std::string sheet = fwtest::readFile(dune);
  const fs::path folder = stick / "field";
  fs::create_directory(folder);
  const std::vector<std::pair<std::string, std::string>> mine = {
      {"dune.wk1", sheet},          {"Result.txt", "my field notes\r\n"},
      {"Work.wk1", "my worksheet"}, {"Work2.wk1", "my second worksheet"},
      {"cal.gph", "my scores\r\n"}, {"caldata.wk1", sheet}};
  for (const auto& [name, bytes] : mine) fwtest::writeFile(folder / name, bytes);
  const std::vector<std::string> start = {"--program-dir", fwtest::programDir().string(),
                                          "--start-in", folder.string()};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), start.begin(), start.end());
    return tool(args);
  };
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"--main", (folder / "dune.wk1").string(), "PRINAX"}, 1, "are one name"},
      {{"--main", (folder / "dune.wk1").string(), "--set", "WriteTo=1", "--set",
        "WriteSpreadsheetFile=DUNE.WK1", "PAIRWISE"},
       2,
       "is currently in use by FENWIX"},
      {{"--main", (folder / "dune.wk1").string(), "--set", "ImportExportOption=2", "--set",
        "FileType=4", "--set", "ExportName=DUNE.WK1", "PORTER"},
       2,
       "is currently in use by FENWIX"},
      {{"--main", (folder / "dune.wk1").string(), "--set", "CalibrationDataFile=caldata.wk1",
        "--set", "CalibrationScoresFile=cal.gph", "--set", "ScoresGraphFile=1", "--set",
        "ScoresGraphFileName=CAL.GPH", "PLACER"},
       2,
       "is currently in use by FENWIX"},
      {{"--main", (folder / "dune.wk1").string(), "--set", "CalibrationDataFile=CalData.WK1",
        "--set", "CalibrationScoresFile=cal.gph", "--set", "ScoresTextFile=1", "--set",
        "ScoresTextFileName=caldata.WK1", "PLACER"},
       2,
       "is currently in use by FENWIX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.says);
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The run names each of the user's files in its way in turn, as the one before goes.
  std::map<std::string, std::string> moved;  // the user's name: where it went
  for (int k = 0; k < 3; ++k) {
    const ToolRun r = run(cases[0].args);
    EXPECT_EQ(r.code, 1) << r.out;
    for (const char* n : {"Result.txt", "Work.wk1", "Work2.wk1"})
      if (!moved.contains(n) &&
          r.err.find("/field/" + std::string(n) + "\nis a file of yours") != std::string::npos) {
        moved[n] = "mine" + std::to_string(k) + ".txt";
        fs::rename(folder / n, folder / moved[n]);
      }
    ASSERT_EQ(moved.size(), static_cast<std::size_t>(k + 1)) << r.err;
  }

  ASSERT_TRUE(stick.remount()) << stick.why();
  std::vector<std::string> names;
  for (const auto& [name, bytes] : mine) {
    const std::string now = moved.contains(name) ? moved[name] : name;
    EXPECT_EQ(fwtest::readFile(folder / now), bytes) << now;
    names.push_back(now);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(stick.listed("field"), names);

  // Out of the way, the run writes its report and its copies of the matrices, and an output at
  // a new name is written.
  const ToolRun pca = run(cases[0].args);
  ASSERT_EQ(pca.code, 0) << pca.err;
  EXPECT_NE(fwtest::readFile(folder / fw::files::kResult).find("PRINCIPAL COMPONENTS"),
            std::string::npos);
  const ToolRun pairwise = run({"--main", (folder / "dune.wk1").string(), "--set", "WriteTo=1",
                                "--set", "WriteSpreadsheetFile=Distances.wk1", "PAIRWISE"});
  ASSERT_EQ(pairwise.code, 0) << pairwise.err;
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_NE(fwtest::readFile(folder / fw::files::kResult).find("Writing distance matrix"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "Distances.wk1"));
  EXPECT_EQ(fwtest::readFile(folder / "dune.wk1"), sheet);
  for (const std::string& n : stick.listed("field")) EXPECT_FALSE(n.starts_with(".fenwix5")) << n;
}

// On a stick whatever letters the names hold, and whatever case the user gave them: the disk is
// asked which names are one. An output named in another spelling of the matrix the run reads (ừ
// and Ừ, ґ and Ґ, ϊ and Ϊ), of the second matrix, or in a folder spelt otherwise, is refused by
// name; a run beside the user's result.txt, fenwix.err, work.wk1 or graphrow.gph (the disk keeps
// the case each name was made with: small letters are the user's) is refused and removes none.
// A name with a character the disk refuses says which. Mounted again, the disk holds the user's
// files to the byte.
TEST(FenwixRun, NoRunWritesAUsersFileUnderAnySpellingTheStickFolds) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const std::string sheet = fwtest::readFile(dune);
  const fs::path field = stick / "m/field";
  fs::create_directories(field / "ґ1");
  const std::vector<std::pair<std::string, std::string>> mine = {{"rừng.wk1", sheet},
                                                                 {"ґрунт.wk1", sheet},
                                                                 {"ϊdata.wk1", sheet},
                                                                 {"ϊb.wk1", sheet},
                                                                 {"ґ1/data.wk1", sheet},
                                                                 {"cal.gph", "my scores\r\n"},
                                                                 {"result.txt", "my notes\r\n"},
                                                                 {"fenwix.err", "my errors\r\n"},
                                                                 {"work.wk1", "my sheet"},
                                                                 {"graphrow.gph", "my graph\r\n"}};
  for (const auto& [name, bytes] : mine) fwtest::writeFile(field / name, bytes);
  const auto run = [&](const fs::path& folder, std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--program-dir", fwtest::programDir().string(), "--start-in", folder.string()});
    return tool(args);
  };
  const std::string main = (field / "rừng.wk1").string();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--main", main, "--set", "WriteTo=1", "--set", "WriteSpreadsheetFile=RỪNG.WK1", "PAIRWISE"},
       "ỪNG.WK1\nis currently in use by FENWIX"},
      {{"--main", (field / "ґрунт.wk1").string(), "--set", "ImportExportOption=2", "--set",
        "FileType=4", "--set", "ExportName=ҐРУНТ.WK1", "PORTER"},
       "ExportName names it, and the run reads it as the main matrix (--main)"},
      {{"--main", main, "--set", "CalibrationDataFile=ϊdata.wk1", "--set",
        "CalibrationScoresFile=cal.gph", "--set", "ScoresSpreadsheet=1", "--set",
        "ScoresSpreadsheetFileName=Ϊdata.wk1", "PLACER"},
       "the run reads it as the file of CalibrationDataFile"},
      {{"--main", main, "--second", (field / "ϊb.wk1").string(), "--set", "WriteTo=1", "--set",
        "WriteSpreadsheetFile=ΪB.WK1", "PAIRWISE"},
       "the run reads it as the second matrix (--second)"},
      {{"--main", (field / "ґ1/data.wk1").string(), "--set", "WriteTo=1", "--set",
        "WriteSpreadsheetFile=" + (field / "Ґ1/DATA.WK1").string(), "PAIRWISE"},
       "the run reads it as the main matrix (--main)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.says);
    const ToolRun r = run(field, c.args);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The run names each of the user's small-letter files in its way in turn, as the one before
  // goes, and removes none of them.
  std::map<std::string, std::string> moved;  // the user's name: where it went
  const char* small[] = {"result.txt", "fenwix.err", "work.wk1", "graphrow.gph"};
  for (std::size_t k = 0; k < std::size(small); ++k) {
    const ToolRun r = run(field, {"--main", main, "PRINAX"});
    EXPECT_EQ(r.code, 1) << r.out;
    for (const char* n : small)
      if (!moved.contains(n) &&
          r.err.find("/field/" + std::string(n) + "\nis a file of yours") != std::string::npos) {
        moved[n] = "kept" + std::to_string(k) + ".txt";
        fs::rename(field / n, field / moved[n]);
      }
    ASSERT_EQ(moved.size(), k + 1) << r.err;
  }
  // A character the disk does not take in a name is named.
  fs::create_directory(stick / "colon");
  fwtest::writeFile(stick / "colon/dune.wk1", sheet);
  const ToolRun colon =
      run(stick / "colon", {"--main", (stick / "colon/dune.wk1").string(), "--set", "WriteTo=1",
                            "--set", "WriteSpreadsheetFile=a:b.wk1", "PAIRWISE"});
  EXPECT_EQ(colon.code, 1) << colon.out;
  EXPECT_NE(
      colon.err.find("Could not write a:b.wk1: the disk that holds " + (stick / "colon").string() +
                     " does not allow the character \":\" in a file name"),
      std::string::npos)
      << colon.err;

  ASSERT_TRUE(stick.remount()) << stick.why();
  std::vector<std::string> names = {"cal.gph", "ґ1",        "ґрунт.wk1",
                                    "ϊb.wk1",  "ϊdata.wk1", "rừng.wk1"};
  for (const auto& [name, bytes] : mine) {
    const std::string now = moved.contains(name) ? moved[name] : name;
    EXPECT_EQ(fwtest::readFile(field / now), bytes) << now;
    if (moved.contains(name)) names.push_back(now);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(stick.listed("m/field"), names);
}

// What a folder holds, each file's name with its bytes, but for the run lock every run leaves.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != fw::files::kRunLock)
      files[e.path().filename().string()] = fwtest::readFile(e.path());
  return files;
}

// A run that leaves groups out of dune.wk1 by Manage of its environment matrix `env`, in
// `folder`: group 2 of the second matrix's variable (`grouping` 1) or of the main's (0).
std::vector<std::string> groupsRun(const fs::path& folder, const fs::path& data,
                                   const std::string& engine, int grouping,
                                   const std::string& codes = "2") {
  return {"--program-dir",
          fwtest::programDir().string(),
          "--start-in",
          folder.string(),
          "--main",
          (data / "dune.wk1").string(),
          "--second",
          (data / "env.wk1").string(),
          "--set",
          "MRPPVarName=Manage",
          "--set",
          "MRPPExclude=1",
          "--set",
          "MRPPGroupingMatrix=" + std::to_string(grouping),
          "--exclude-groups",
          codes,
          engine};
}

void copyDune(const fs::path& to) {
  const fs::path reference = fwtest::sourceDir() / "engines/secondstage/tests/reference";
  fs::copy_file(reference / "dune.wk1", to / "dune.wk1");
  fs::copy_file(reference / "dune_env.wk1", to / "env.wk1");
}

// The runs that leave groups out, of each grouping matrix the commands give them.
const std::vector<std::pair<std::string, int>> kGroupRuns = {
    {"GRPDIFF", 0}, {"GRPDIFF", 1}, {"FIDELITY", 0}, {"FIDELITY", 1}, {"BLOCKED", 1}};

// On a stick, the list of the groups left out never goes over the user's groups.tmp or
// groups2.tmp that the disk takes for GROUPS.TMP or GROUPS2.TMP: every run that leaves groups out,
// of either grouping matrix, is refused by name before anything is written, and one refused for
// the user's Result.txt beside it writes no list either. Mounted again, the stick holds the user's
// files to the byte and nothing of the program's; out of the way, a run writes its list.
TEST(FenwixRun, NoRunWritesItsListOfTheGroupsLeftOutOverAUsersFileOnAStick) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  const fs::path folder = stick / "field";
  fs::create_directory(folder);
  copyDune(folder);
  const auto before = contentsOf(folder);
  std::map<std::string, std::string> kept;  // the user's file, where it went
  for (const std::string mine : {"groups.tmp", "groups2.tmp"}) {
    const std::string notes = "my groups, " + mine + "\r\n";
    fwtest::writeFile(folder / mine, notes);
    for (const auto& [engine, grouping] : kGroupRuns) {
      SCOPED_TRACE(mine + " " + engine + " of grouping matrix " + std::to_string(grouping));
      const ToolRun r = tool(groupsRun(folder, folder, engine, grouping));
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.err.find("/field/" + mine + "\nis a file of yours"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("The analysis was not run."), std::string::npos) << r.err;
    }
    // The user's report is named first; the list waits for every check.
    fwtest::writeFile(folder / "Result.txt", "my report\r\n");
    const ToolRun r = tool(groupsRun(folder, folder, "GRPDIFF", mine == "groups.tmp" ? 0 : 1));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find("/field/Result.txt\nis a file of yours"), std::string::npos) << r.err;
    EXPECT_EQ(fwtest::readFile(folder / mine), notes);
    fs::remove(folder / "Result.txt");
    kept["kept " + mine] = notes;
    fs::rename(folder / mine, folder / ("kept " + mine));
  }
  ASSERT_TRUE(stick.remount()) << stick.why();
  std::map<std::string, std::string> expected = before;
  expected.insert(kept.begin(), kept.end());
  EXPECT_EQ(contentsOf(folder), expected);

  // Out of the way, the list goes to the program's name.
  const ToolRun r = tool(groupsRun(folder, folder, "GRPDIFF", 1));
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(stick.remount()) << stick.why();
  const std::vector<std::string> listed = stick.listed("field");
  EXPECT_NE(std::find(listed.begin(), listed.end(), fw::files::kGroups2), listed.end());
  EXPECT_EQ(fwtest::readFile(folder / fw::files::kGroups2),
            (folder / "env.wk1").string() + "\r\nManage\r\n2\r\n\x1a");
  for (const auto& [name, bytes] : kept) EXPECT_EQ(fwtest::readFile(folder / name), bytes);
}

// The program's own names, as the class test of the program's commands takes them
// (model::ReservedNames), each spelt in small letters as a user's file on a stick, all at once:
// the runs of the tool that leave groups out, of either grouping matrix, name each file of the
// user's in their way in turn, as the one before goes (the stick mounted again after each), and
// then run with the others still there; none of them writes or removes a file of the user's. (The
// engines that leave groups out share one list of names: the test above runs each.) The engines are
// missing from the program folder, so that a run ends once the folder is prepared, its list
// written. Mounted again, the stick holds every one of the user's files to the byte.
TEST(FenwixRun, NoGroupRunWritesAUsersFileAtAnyOfTheProgramsNamesOnAStick) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  const fs::path folder = stick / "field";
  fs::create_directory(folder);
  copyDune(folder);
  std::map<std::string, std::string> mine;  // each of the user's files, as it is now named
  for (const std::string_view ours : fw::model::ReservedNames()) {
    std::string theirs(ours);
    for (char& c : theirs) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (theirs == ours) continue;  // a hidden name of the program's: never the user's
    mine[theirs] = "the user's " + theirs + "\r\n";
    fwtest::writeFile(folder / theirs, mine[theirs]);
  }
  std::set<std::string> named;
  for (bool refused = true; refused;) {
    refused = false;
    for (const int grouping : {0, 1}) {
      std::vector<std::string> args = groupsRun(folder, folder, "GRPDIFF", grouping);
      args.insert(args.end(), {"--program-dir", programFolder().string()});
      const ToolRun r = tool(args);
      const std::size_t at = r.err.find("\nis a file of yours");
      if (at == std::string::npos) {
        EXPECT_NE(r.err.find("Could not find"), std::string::npos) << r.err;
        continue;
      }
      const std::string theirs = fs::path(r.err.substr(0, at)).filename().string();
      ASSERT_TRUE(mine.contains(theirs) && named.insert(theirs).second) << r.err;
      mine["kept " + theirs] = mine[theirs];
      mine.erase(theirs);
      fs::rename(folder / theirs, folder / ("kept " + theirs));
      // The driver answers a name it was asked for before the rename from its memory of it.
      ASSERT_TRUE(stick.remount()) << stick.why();
      refused = true;
      break;
    }
  }
  EXPECT_TRUE(named.contains("groups.tmp") && named.contains("groups2.tmp") &&
              named.contains("result.txt"))
      << ::testing::PrintToString(named);
  ASSERT_TRUE(stick.remount()) << stick.why();
  for (const auto& [name, bytes] : mine) EXPECT_EQ(fwtest::readFile(folder / name), bytes) << name;
  for (const std::string& n : stick.listed("field"))
    EXPECT_TRUE(!n.starts_with(".fenwix5") || n == fw::files::kRunLock) << n;
}

// A run that leaves groups out and is refused leaves the folder as it was, the list of the run
// before included: refused for a read-only report or list, or for a folder that the program
// holds. Without the obstacle the run writes its list.
TEST(FenwixRun, ARefusedRunLeavesNoListOfTheGroupsLeftOut) {
  fwtest::TempDir data;
  copyDune(data.path());
  const std::string earlier = (data / "env.wk1").string() + "\r\nManage\r\n3\r\n\x1a";
  for (const bool listBefore : {false, true}) {
    fwtest::TempDir work;
    if (listBefore) fwtest::writeFile(work / fw::files::kGroups2, earlier);
    // `only`: the grouping matrix whose runs are refused (-1: both).
    const auto refused = [&](const std::string& why, int only) {
      SCOPED_TRACE(why + (listBefore ? ", a list of the run before there" : ""));
      const auto before = contentsOf(work.path());
      for (const auto& [engine, grouping] : kGroupRuns) {
        if (only >= 0 && grouping != only) continue;
        const ToolRun r = tool(groupsRun(work.path(), data.path(), engine, grouping));
        EXPECT_EQ(r.code, 1) << engine << " " << r.out;
        EXPECT_EQ(contentsOf(work.path()), before) << engine << " " << r.err;
      }
    };
    for (const char* name : {fw::files::kResult, fw::files::kGroups2}) {
      const bool made = !fs::exists(work / name);
      if (made) fwtest::writeFile(work / name, "the report before\r\n");
      fs::permissions(work / name, fs::perms::owner_read | fs::perms::group_read);
      refused(std::string("a read-only ") + name,
              std::string_view(name) == fw::files::kResult ? -1 : 1);
      fs::permissions(work / name, fs::perms::owner_read | fs::perms::owner_write);
      if (made) fs::remove(work / name);
    }
    {
      const fw::platform::FileLock program(work / fw::files::kProgramLock);
      ASSERT_TRUE(program);
      refused("the program in the folder", -1);
    }
    fs::remove(work / fw::files::kProgramLock);
    const ToolRun r = tool(groupsRun(work.path(), data.path(), "GRPDIFF", 1));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fwtest::readFile(work / fw::files::kGroups2),
              (data / "env.wk1").string() + "\r\nManage\r\n2\r\n\x1a");
  }
}

// Groups to leave out that the grouping variable does not hold, or that leave fewer than two of
// its groups, are refused naming the codes and the groups held, before anything is written: the
// folder stays as it was to the byte, the list of the run before and its report among it. The
// variable is read from the grouping matrix the run takes, the main or the second.
TEST(FenwixRun, GroupsToLeaveOutThatTheVariableLacksOrThatLeaveOneGroupAreRefused) {
  fwtest::TempDir data;
  copyDune(data.path());
  fwtest::TempDir work;
  fwtest::writeFile(work / fw::files::kGroups, "the list before\r\n");
  fwtest::writeFile(work / fw::files::kGroups2, "the list before\r\n");
  fwtest::writeFile(work / fw::files::kResult, "the report before\r\n");
  const auto before = contentsOf(work.path());
  const std::string held =
      "--exclude-groups: the grouping variable Manage holds the groups 1, 2, 3, 4; ";
  const std::pair<std::string, std::string> cases[] = {
      {"7", "it has no group 7"},
      {"99999,2,-1", "it has no groups 99999, -1"},
      {"0", "it has no group 0"},
      {"3,1,2", "leaving out 3, 1, 2 leaves 1 group, and the analysis compares two groups or more"},
      {"4,3,2,1", "leaving out 4, 3, 2, 1 leaves 0 groups"},
  };
  for (const auto& [codes, says] : cases)
    for (const auto& [engine, grouping] : kGroupRuns) {
      SCOPED_TRACE(engine + " " + std::to_string(grouping) + " --exclude-groups " + codes);
      std::vector<std::string> args = groupsRun(work.path(), data.path(), engine, grouping, codes);
      // Of the main matrix, the variable is the main matrix's own: the second lacks it.
      if (grouping == 0) std::swap(args[5], args[7]);
      const ToolRun r = tool(args);
      EXPECT_EQ(r.code, 2) << r.out;
      EXPECT_NE(r.err.find(held + says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("The analysis was not run."), std::string::npos) << r.err;
      EXPECT_EQ(contentsOf(work.path()), before) << r.err;
    }
  // Two of its groups left, the run goes on and its list is written.
  const ToolRun r = tool(groupsRun(work.path(), data.path(), "GRPDIFF", 1, "4,1"));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fwtest::readFile(work / fw::files::kGroups2),
            (data / "env.wk1").string() + "\r\nManage\r\n4\r\n1\r\n\x1a");
}

// A run killed on a stick (exFAT through FUSE: no marks, no birth times, and other device and
// inode numbers each time it is mounted), the stick pulled and put back and the folder renamed:
// the next run there removes every hidden file the killed one left (its program lock file, the room
// for its error report, the new files it was writing, its kept folder), and the user's matrix
// stays. A handful of kill points spread over a run, checked to meet each kind of hidden file.
TEST(FenwixRun, WhatAKilledRunLeftOnAStickGoesAfterARemountAndARename) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  fwtest::TempDir hookDir, state;
  fwtest::ScopedEnv record{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path hookFile = hookDir / "faults";
  fwtest::writeFile(hookFile, std::string(sizeof(fw::platform::FaultRecord), '\0'));
  const int fd = ::open(hookFile.c_str(), O_RDWR | O_CLOEXEC);
  void* at =
      ::mmap(nullptr, sizeof(fw::platform::FaultRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(at, MAP_FAILED);
  auto* hook = static_cast<fw::platform::FaultRecord*>(at);
  fwtest::ScopedEnv faults{{fw::platform::kFaultVariable, hookFile.c_str()}};
  const auto arm = [hook](std::uint64_t step) {
    hook->failAt = 0;
    hook->steps = 0;
    hook->error = 0;  // the process ends there, as a kill
    hook->sticky = 0;
    __atomic_store_n(&hook->failAt, step, __ATOMIC_SEQ_CST);
  };
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const std::string sheet = fwtest::readFile(dune);
  const auto pca = [&](const fs::path& folder) {
    return tool({"--program-dir", fwtest::programDir().string(), "--start-in", folder.string(),
                 "--main", (folder / "dune.wk1").string(), "PRINAX"});
  };
  const auto hidden = [&](const fs::path& folder) {
    std::vector<std::string> names;
    for (const std::string& n : stick.listed(folder))
      if (n.starts_with(".fenwix5") && n != fw::files::kRunLock) names.push_back(n);
    return names;
  };
  // The steps of a run after a run before (whose report it keeps aside while it runs).
  fs::create_directory(stick / "count");
  fwtest::writeFile(stick / "count/dune.wk1", sheet);
  ASSERT_EQ(pca(stick / "count").code, 0);
  arm(0);
  ASSERT_EQ(pca(stick / "count").code, 0);
  const std::uint64_t steps = __atomic_load_n(&hook->steps, __ATOMIC_SEQ_CST);
  ASSERT_GT(steps, 20u);

  std::set<std::string> kinds;  // what the kills left, by kind
  constexpr int kPoints = 9;
  for (int k = 1; k <= kPoints; ++k) {
    const std::uint64_t step = steps * k / (kPoints + 1);
    SCOPED_TRACE("killed at step " + std::to_string(step) + " of " + std::to_string(steps));
    const std::string name = "kill" + std::to_string(k);
    fs::create_directory(stick / name);
    fwtest::writeFile(stick / name / "dune.wk1", sheet);
    arm(0);
    ASSERT_EQ(pca(stick / name).code, 0);
    const pid_t child = ::fork();
    if (child == 0) {
      arm(step);
      pca(stick / name);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    arm(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode);
    for (const std::string& n : hidden(name))
      kinds.insert(n == fw::files::kErrorReserve    ? "reserve"
                   : n.starts_with(".fenwix5~")     ? "replacement"
                   : n.starts_with(".fenwix5-kept") ? "kept"
                                                    : n);
  }
  ASSERT_TRUE(stick.remount()) << stick.why();
  for (int k = 1; k <= kPoints; ++k) {
    const std::string name = "kill" + std::to_string(k), moved = "moved" + std::to_string(k);
    SCOPED_TRACE(moved);
    fs::rename(stick / name, stick / moved);
    const ToolRun again = pca(stick / moved);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(hidden(moved), std::vector<std::string>{});
    EXPECT_EQ(fwtest::readFile(stick / moved / "dune.wk1"), sheet);
  }
  // Nothing the next runs did put anything back on the disk that a remount shows.
  ASSERT_TRUE(stick.remount()) << stick.why();
  for (int k = 1; k <= kPoints; ++k)
    EXPECT_EQ(hidden("moved" + std::to_string(k)), std::vector<std::string>{}) << k;
  EXPECT_EQ(kinds,
            (std::set<std::string>{"kept", "replacement", "reserve", fw::files::kProgramLock}));
  ::munmap(at, sizeof(fw::platform::FaultRecord));
}

// No file a run writes in the working folder (its report, its outputs, the copies of the
// matrices) is one that the command line names for reading: such a run is refused before it
// starts, the file as it was.
TEST(FenwixRun, ARunNeverWritesOverAFileTheCommandLineNames) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  {
    SCOPED_TRACE("the working folder's WORK.WK1 as the second matrix");
    fwtest::TempDir work;
    fs::copy_file(dune, work / fw::files::kWork);
    const std::string sheet = fwtest::readFile(work / fw::files::kWork);
    const ToolRun r =
        tool({"--program-dir", fwtest::programDir().string(), "--start-in", work.path().string(),
              "--main", (fwtest::sourceDir() / "samples/gradients.wk1").string(), "--second",
              (work / fw::files::kWork).string(), "MARGINS"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find((work / fw::files::kWork).string() +
                         "\nis named on the command line, and this analysis would replace it."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(fwtest::readFile(work / fw::files::kWork), sheet);
    EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
    EXPECT_FALSE(fs::exists(work / fw::files::kProgramLock));
  }
  {
    SCOPED_TRACE("the report as the species file, through a hard link");
    fwtest::TempDir work, data;
    fwtest::writeFile(work / fw::files::kResult, "   1 Acer     Acer saccharum\r\n");
    fs::create_hard_link(work / fw::files::kResult, data / "species.txt");
    const ToolRun r = tool({"--program-dir", fwtest::programDir().string(), "--start-in",
                            work.path().string(), "--main", dune.string(), "--set",
                            "SpeciesFile=" + (data / "species.txt").string(), "ROSTER"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("would replace it"), std::string::npos) << r.err;
    EXPECT_EQ(fwtest::readFile(data / "species.txt"), "   1 Acer     Acer saccharum\r\n");
  }
}

// A key that two records share names both, by record number and settings variable, and
// says how to choose; a record number chooses.
TEST(FenwixRun, AKeyTwoRecordsShareIsAmbiguousAndTheRecordNumberChooses) {
  fwtest::TempDir work;
  ToolRun r = tool({"--start-in", work.path().string(), "--set", "Axes=3", "TESTENG"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "option \"Axes\" is ambiguous: records 60 (NmsOptions.Axes) and 91 "
            "(BcordOptions.Axes) share that key; set one by its record number (60=...)\n");
  EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
  r = tool({"--start-in", work.path().string(), "--set", "91=3", "TESTENG"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines =
      fwtest::lines(fwtest::readFile(work / fw::files::kOptions));
  const auto second =
      std::find(std::find(lines.begin(), lines.end(), "Axes") + 1, lines.end(), "Axes");
  ASSERT_LT(second + 1, lines.end());
  EXPECT_EQ(second[1], "3");
}

// The description is counted in the characters the reports hold it in (the worksheets' set, one
// byte a letter): 80 accented letters fill it, an 81st is refused, and a character the set
// lacks is named.
TEST(FenwixRun, TheDescriptionIsCountedInCharacters) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "\u00E9";
  fwtest::TempDir work;
  ToolRun r =
      tool({"--start-in", work.path().string(), "--set", "Description=" + eighty, "TESTENG"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(
      fwtest::readFile(work / fw::files::kOptions).find("\r\n" + std::string(80, '\xE9') + "\r\n"),
      std::string::npos);
  fwtest::TempDir fresh;
  r = tool(
      {"--start-in", fresh.path().string(), "--set", "Description=" + eighty + "e", "TESTENG"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("holds at most 80 characters a line: \"" + eighty + "e\" has 81"),
            std::string::npos)
      << r.err;
  r = tool({"--start-in", fresh.path().string(), "--set", "Description=Plot \u6F22", "TESTENG"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("\"\u6F22\" is not a character of the worksheets' set"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(fresh / fw::files::kOptions));
}

// The selection list and the groups left out are given on the command line and written as the
// program writes them (CHOICES.TMP by the runner, GROUPS.TMP or GROUPS2.TMP as the Exclude
// Groups dialog writes it): the engine reads them. Asking for the exclusion without the groups
// is refused before anything is written.
TEST(FenwixRun, TheSelectionListAndTheGroupsLeftOutAreGiven) {
  fwtest::TempDir work;
  ToolRun r = tool(
      {"--start-in", work.path().string(), "--choose", "Bare\u00E4", "--choose", "Sp3", "TESTENG"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fwtest::readFile(work / fw::files::kChoices), "Bare\xE4\r\nSp3\r\n\x1a");

  const fs::path samples = fwtest::sourceDir() / "samples";
  const std::vector<std::string> groupTest = {
      "--program-dir", fwtest::programDir().string(),
      "--start-in",    work.path().string(),
      "--main",        (samples / "gradients.wk1").string(),
      "--second",      (samples / "gradients_env.wk1").string(),
      "--set",         "MRPPGroupingMatrix=1",
      "--set",         "MRPPVarName=Moisture"};
  std::vector<std::string> args = groupTest;
  args.insert(args.end(), {"--exclude-groups", "99999,7", "GRPDIFF"});
  r = tool(args);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("it has no groups 99999, 7"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work / fw::files::kGroups2));

  fwtest::TempDir fresh;
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"--set", "MRPPExclude=1", "GRPDIFF"},
        {"--exclude-groups", "3", "PRINAX"},
        {"--exclude-groups", "3,x", "GRPDIFF"}}) {
    args = groupTest;
    args[3] = fresh.path().string();
    args.insert(args.end(), asked.begin(), asked.end());
    r = tool(args);
    EXPECT_EQ(r.code, 2) << asked.back();
    EXPECT_NE(r.err.find("exclude-groups"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(fresh.path()));
  }
}

// A disk or share that refuses to set a file's times (ENOSYS through FUSE, EPERM on a share
// owned by another user) refuses no run: the copy of the main matrix, and a run whose main
// matrix is the folder's own WORK.WK1, each put a new report in place.
TEST(FenwixRun, TimesThatCannotBeSetRefuseNoRun) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  for (const char* refusal : {"ENOSYS", "EPERM"}) {
    SCOPED_TRACE(refusal);
    fwtest::TempDir work;
    fwtest::ScopedEnv env{{fw::platform::kTimelessDiskVariable, refusal}};
    for (const fs::path& main : {dune, work / fw::files::kWork, work / fw::files::kWork}) {
      fwtest::writeFile(work / fw::files::kResult, "the report before");
      const ToolRun r = tool({"--program-dir", fwtest::programDir().string(), "--start-in",
                              work.path().string(), "--main", main.string(), "MARGINS"});
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find(" Data Summarization "),
                std::string::npos);
    }
  }
}

// A run's syncs, counted by the platform layer, are at most what the README says of each run in
// a folder holding the report of the run before: a MARGINS run (its report), a PCA (its report
// and two graph score files) and the whole DCA job (PORTER's export, then DETREND).
TEST(FenwixRun, EachRunMakesAtMostTheSyncsOfTheReadme) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  struct Case {
    std::vector<std::string> asked;
    std::uint64_t most;
  };
  const Case cases[] = {{{"MARGINS"}, 10}, {{"PRINAX"}, 14}, {{"--set", "DCARA=1", "PORTER"}, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.back());
    fwtest::TempDir work;
    std::vector<std::string> args = {"--program-dir", fwtest::programDir().string(),
                                     "--start-in",    work.path().string(),
                                     "--main",        dune.string()};
    args.insert(args.end(), c.asked.begin(), c.asked.end());
    ASSERT_EQ(tool(args).code, 0);  // the report of the run before
    const std::uint64_t before = fw::platform::SyncsMade();
    const ToolRun r = tool(args);
    const std::uint64_t syncs = fw::platform::SyncsMade() - before;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_LE(syncs, c.most);
    EXPECT_GT(syncs, 0u) << "the run's files are made durable, and counted";
  }
}

TEST(FenwixRun, EveryCutLevelGivenReachesItsLine) {
  fwtest::TempDir work;
  const ToolRun r =
      tool({"--start-in", work.path().string(), "--set", "NineUserCutLevels=0|3|6", "TESTENG"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Nine lines: the three levels given, then six empty ones.
  EXPECT_NE(fwtest::readFile(work / fw::files::kOptions)
                .find("\r\n0.\r\n3.\r\n6.\r\n\r\n\r\n\r\n\r\n\r\n\r\n"),
            std::string::npos);
}

TEST(FenwixRun, CancelFromTheGaugeEndsTheRunWithTheErrorFile) {
  fwtest::TempDir work;
  const ToolRun r = tool({"--start-in", work.path().string(), "--cancel-after", "0", "TESTENG"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Program interrupted by user.\n");
  EXPECT_TRUE(fs::exists(work / fw::files::kError));
}

TEST(FenwixRun, MissingEngineAndBadArguments) {
  fwtest::TempDir work;
  ToolRun r = tool({"--start-in", work.path().string(), "NOSUCH"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Could not find " + (programFolder() / "NOSUCH.so").string() + "\n");

  fwtest::TempDir fresh;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"TESTENG"}, "usage:"},
      {{"--start-in", (fresh / "absent").string(), "TESTENG"}, "does not exist"},
      {{"--start-in", fresh.path().string(), "--set", "NoSuchKey=1", "TESTENG"}, "unknown option"},
      {{"--start-in", fresh.path().string(), "--set", "NmsDistance=x", "TESTENG"}, "whole number"},
      {{"--start-in", fresh.path().string(), "--main", "/no/such.wk1", "TESTENG"},
       "no such matrix"},
      {{"--start-in", fresh.path().string(), "--cancel-after", "-3", "TESTENG"}, "whole number"},
      // A value its field cannot hold is refused, never cut.
      {{"--start-in", fresh.path().string(), "--set", "Reduction=100", "TESTENG"},
       "holds at most 2 characters a line: \"100\" has 3"},
      // A value of a number outside its range names the range, before its field's size.
      {{"--start-in", fresh.path().string(), "--set", "IndicatorRandomizationRuns=100000",
        "TESTENG"},
       "\"IndicatorRandomizationRuns\" is 100000, outside its range: a whole number from 1 to "
       "15999"},
      {{"--start-in", fresh.path().string(), "--set", "NineUserCutLevels=1|2|3|4|5|6|7|8|9|10",
        "TESTENG"},
       "has 9 lines, 10 were given"},
  };
  for (const auto& c : cases) {
    r = tool(c.args);
    EXPECT_EQ(r.code, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(fresh / fw::files::kOptions));
    EXPECT_FALSE(fs::exists(fresh / fw::files::kProgramLock));  // a refused run leaves nothing
  }
}

// The fenwix-run executable as another process: exit code and everything it printed.
ToolRun executable(const fs::path& startIn, const fs::path& outFile) {
  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  const std::string cmd = exe + " --program-dir " + programFolder().string() + " --start-in " +
                          startIn.string() + " TESTENG >" + outFile.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fwtest::readFile(outFile), ""};
}

// A run in `work` refused with `message` (its lines as the tool prints them), in another
// process (its output to `log`) and in this one.
void expectRefused(const fs::path& work, const fs::path& log, std::string message) {
  std::replace(message.begin(), message.end(), '\r', '\n');
  message += '\n';
  const ToolRun separate = executable(work, log);
  EXPECT_EQ(separate.code, 1);
  EXPECT_EQ(separate.out, message);
  const ToolRun inProcess = tool({"--start-in", work.string(), "TESTENG"});
  EXPECT_EQ(inProcess.code, 1);
  EXPECT_EQ(inProcess.err, message);
}

TEST(FenwixRun, ARunInAFolderThatAnotherRunHoldsIsRefused) {
  fwtest::TempDir work, other, logs;
  fwtest::writeFile(work / fw::files::kResult, "the other run's result");
  fwtest::writeFile(work / fw::files::kOptions, "the other run's options");
  fw::platform::FileLock held(work / fw::files::kRunLock);  // the program's run in `work`
  ASSERT_TRUE(held);
  expectRefused(work.path(), logs / "refused.txt",
                fw::model::msg::RunInProgress(work.path().string()));
  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the other run's result");
  EXPECT_EQ(fwtest::readFile(work / fw::files::kOptions), "the other run's options");
  EXPECT_FALSE(fs::exists(work / fw::files::kError));

  // Another folder runs meanwhile.
  const ToolRun elsewhere = executable(other.path(), logs / "other.txt");
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.out;
  EXPECT_EQ(elsewhere.out, "FENWIX5.TMP\nRESULT.TXT\n");
}

// A folder that a program works in (it holds its folder lock for its whole life, between runs
// too) is refused before anything in it is touched, in another process and in this one.
TEST(FenwixRun, AFolderThatAProgramHoldsIsRefused) {
  fwtest::TempDir work, logs;
  fwtest::writeFile(work / fw::files::kResult, "the program's result");
  fwtest::writeFile(work / fw::files::kWork, "the program's working copy");
  {
    fw::platform::FileLock program(work / fw::files::kProgramLock);
    ASSERT_TRUE(program);
    expectRefused(work.path(), logs / "refused.txt",
                  fw::model::msg::FolderHeldByProgram(work.path().string()));
    EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the program's result");
    EXPECT_EQ(fwtest::readFile(work / fw::files::kWork), "the program's working copy");
    EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
  }
  // The program gone, the folder runs; the tool lets it go again at its end.
  EXPECT_EQ(tool({"--start-in", work.path().string(), "TESTENG"}).code, 0);
  EXPECT_TRUE(fw::platform::FileLock(work / fw::files::kProgramLock));
}

// The program holds the folder itself: a cleaner that removes its lock file (or puts another
// in its place) lets no run in.
TEST(FenwixRun, AFolderWhoseProgramLostItsLockFileIsStillRefused) {
  for (const bool madeAgain : {false, true}) {
    SCOPED_TRACE(madeAgain ? "removed and made again" : "removed");
    fwtest::TempDir work, logs;
    fwtest::writeFile(work / fw::files::kResult, "the program's result");
    const fw::platform::FileLock program(work / fw::files::kProgramLock,
                                         fw::platform::FileLock::Hold::FileAndFolder);
    ASSERT_TRUE(program);
    fs::remove(work / fw::files::kProgramLock);
    if (madeAgain) fwtest::writeFile(work / fw::files::kProgramLock, "");
    // The message says how the folder is held as it is now: by its lock file, or by the
    // folder itself once that file is gone.
    const std::string says = fw::model::msg::FolderHeldByProgram(work.path().string());
    EXPECT_NE(says.find(madeAgain ? "it holds the lock file .fenwix5-program.lock there"
                                  : "it holds the folder itself; its lock file "
                                    ".fenwix5-program.lock there has been removed"),
              std::string::npos)
        << says;
    expectRefused(work.path(), logs / "refused.txt", says);
    EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the program's result");
    EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
    // The refused runs made no lock file where the program's was removed.
    EXPECT_EQ(fs::exists(work / fw::files::kProgramLock), madeAgain);
  }
}

// Two runs started at once in one folder, again and again: each runs, or is refused for the
// other holding the folder. The lock file goes only when a run ends (or starts) there, so a
// refusal never says that it was removed.
TEST(FenwixRun, TwoRunsStartedAtOnceNeverSayTheLockFileWasRemoved) {
  fwtest::TempDir work, logs;
  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  const std::string run = "timeout 60 " + exe + " --program-dir " + programFolder().string() +
                          " --start-in " + work.path().string() + " TESTENG >";
  std::string held = fw::model::msg::FolderHeldByProgram(work.path().string());
  std::replace(held.begin(), held.end(), '\r', '\n');
  const std::string lockFile = "(it holds the lock file .fenwix5-program.lock there)";
  const std::string ended = "(it was ending, and has let the folder go since: try again)";
  ASSERT_NE(held.find(ended), std::string::npos) << held;  // nobody holds it now
  int refused = 0;
  for (int round = 0; round < 30; ++round) {
    const fs::path a = logs / "a.txt", b = logs / "b.txt";
    const std::string both =
        "(" + run + a.string() + " 2>&1 & " + run + b.string() + " 2>&1 & wait) 2>/dev/null";
    ASSERT_EQ(std::system(both.c_str()), 0);
    for (const fs::path& log : {a, b}) {
      const std::string out = fwtest::readFile(log);
      SCOPED_TRACE("round " + std::to_string(round) + ": " + out);
      EXPECT_EQ(out.find("has been removed"), std::string::npos);
      if (out == "FENWIX5.TMP\nRESULT.TXT\n") continue;
      ++refused;
      // The message as the tool prints it, with how the other held the folder at that moment.
      std::string says = held;
      says.replace(says.find(ended), ended.size(),
                   out.find(lockFile) != std::string::npos ? lockFile : ended);
      EXPECT_EQ(out, says + "\n");
    }
    EXPECT_FALSE(fs::exists(work / fw::files::kProgramLock));
  }
  std::cout << refused << " of 60 runs refused\n";
}

// A line break in a value the options file carries is refused, naming what holds it: the
// option, the working folder's path, or the program folder's. The user's report stays.
TEST(FenwixRun, ALineBreakInAValueNamesWhatHoldsIt) {
  fwtest::TempDir base;
  const fs::path plain = base / "plain", broken = base / "two\nlines";
  const std::string breaks =
      " holds a line break (a carriage return or a newline), which no line of the options file "
      "can hold";
  struct Case {
    const char* name;
    fs::path startIn;
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {"an option's value",
       plain,
       {"--set", "Description=first\rsecond"},
       "the value of Description" + breaks + ": give Description a value without one."},
      {"the working folder's path",
       broken,
       {"--set", "AppendMatrixFile=" + (broken / "more.wk1").string()},
       "the path of the working folder" + breaks +
           " (AppendMatrixFile names a file in it): choose a working folder whose path holds "
           "none."},
      {"the program folder's path",
       plain,
       {"--program-dir", (base / "program\nfolder").string()},
       "the path of the program folder (ExecutablePath)" + breaks +
           ": install or copy the program into a folder whose path holds none."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.startIn);
    fwtest::writeFile(c.startIn / fw::files::kResult, "the user's report");
    std::vector<std::string> args{"--start-in", c.startIn.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("TESTENG");
    const ToolRun r = tool(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Could not write the options file " +
                         (c.startIn / fw::files::kOptions).string() + ": " + c.says +
                         " The analysis was not run.\n");
    EXPECT_EQ(fwtest::readFile(c.startIn / fw::files::kResult), "the user's report");
  }
}

// A symbolic link planted at either lock file's name is never followed: the refusal says that
// the link is in the way and what to do, and the file it points at is untouched.
TEST(FenwixRun, ALinkAtALockFileIsNamedAsInTheWay) {
  for (const char* lockFile : {fw::files::kRunLock, fw::files::kProgramLock}) {
    SCOPED_TRACE(lockFile);
    fwtest::TempDir work, elsewhere;
    fwtest::writeFile(elsewhere / "target", "someone's file");
    fs::create_symlink(elsewhere / "target", work / lockFile);
    const ToolRun r = tool({"--start-in", work.path().string(), "TESTENG"});
    EXPECT_EQ(r.code, 1);
    const std::string link = (work / lockFile).string() +
                             " is a symbolic link, which the program never follows: it is in "
                             "the way of the program's own lock file. Remove the link (the "
                             "program makes its lock file there itself), then try again.\n";
    EXPECT_NE(r.err.find("Could not lock the working folder\n" + work.path().string() +
                         "\n(its lock file " + lockFile + ": "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(link + "The analysis was not run.\n"), std::string::npos) << r.err;
    EXPECT_EQ(fwtest::readFile(elsewhere / "target"), "someone's file");
    EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
    // Removed as it says, the folder runs.
    fs::remove(work / lockFile);
    EXPECT_EQ(tool({"--start-in", work.path().string(), "TESTENG"}).code, 0);
  }
}

// A working folder on a disk mounted read-only is refused as one before anything runs, naming
// the lock file that could not be made there.
TEST(FenwixRun, AFolderOnAReadOnlyDiskIsRefusedAsOne) {
  fwtest::TempDir base;
  const fs::path at = base / "disk";
  fwtest::SmallDisk disk(at);
  if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
  if (::mount("tmpfs", at.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "the small disk cannot be made read-only here";
  const ToolRun r = tool({"--start-in", at.string(), "TESTENG"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Could not lock the working folder\n" + at.string() +
                       "\n(its lock file .fenwix5-program.lock: " +
                       std::generic_category().message(EROFS) +
                       ")\nThe disk that holds the working folder is read-only: choose a working "
                       "folder on a disk you can write to.\nThe analysis was not run.\n");
  EXPECT_TRUE(fs::is_empty(at));
}

TEST(FenwixRun, TheFolderIsFreeAfterSuccessCancelAndAMissingEngine) {
  fwtest::TempDir work;
  const std::vector<std::string> runs[] = {
      {"TESTENG"}, {"--cancel-after", "0", "TESTENG"}, {"NOSUCH"}};
  const int codes[] = {0, 1, 1};
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    std::vector<std::string> args{"--start-in", work.path().string()};
    args.insert(args.end(), runs[i].begin(), runs[i].end());
    EXPECT_EQ(tool(args).code, codes[i]) << i;
    // The lock files it made go with it.
    EXPECT_FALSE(fs::exists(work / fw::files::kRunLock)) << i;
    EXPECT_FALSE(fs::exists(work / fw::files::kProgramLock)) << i;
  }
}

TEST(FenwixRun, TheGaugeCancelsAsTheEnvironmentSays) {
  fwtest::TempDir work;
  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  const std::string cmd = "FW_METER_CANCEL_AFTER=0 " + exe + " --program-dir " +
                          programFolder().string() + " --start-in " + work.path().string() +
                          " TESTENG >" + (work / "out.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(fwtest::readFile(work / "out.txt"), "Program interrupted by user.\n");
}

// A cancel drops the run's report: the previous one stays, and the message says so.
TEST(FenwixRun, ACancelledRunKeepsThePreviousReportAndSaysSo) {
  fwtest::TempDir work;
  fwtest::writeFile(work / fw::files::kResult, "the previous report");
  const ToolRun r = tool({"--start-in", work.path().string(), "--cancel-after", "1", "TESTENG"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "Program interrupted by user.\nThe report of this run was not kept: RESULT.TXT still "
            "holds the report of the run before.\n");
  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the previous report");
}

// Starts args[0] with `args` and this environment, its gauge's log sent to `log`: the child's
// process id, or 0 when it did not start.
pid_t spawnWithGaugeLog(std::vector<std::string> args, const fs::path& log, int output = -1) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"FW_METER_LOG=" + log.string()};
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 13) != "FW_METER_LOG=") env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The signals that end a program act in the child as they would in a terminal's, whatever
  // this process was started with.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&ending, s);
  posix_spawnattr_setsigdefault(&attr, &ending);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  // Its output and messages into `output` where one is given.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0)
    for (int fd : {1, 2}) posix_spawn_file_actions_adddup2(&actions, output, fd);
  pid_t child = 0;
  const int rc = ::posix_spawn(&child, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? child : 0;
}

// fenwix-run killed while its engine writes the report: the previous report stays whole,
// and what the killed run left (the room for its error report, the new report beside the
// old) goes with the next run in that folder. The run waits at its gauge until it is ended,
// so the kill finds it there however the machine schedules the two processes.
TEST(FenwixRun, AKilledRunLeavesThePreviousReportAndTheNextRunClearsUp) {
  fwtest::TempDir work, logs;
  fwtest::writeFile(work / fw::files::kResult, "the previous report");
  fwtest::writeFile(work / fw::files::kGraphRow, "the previous rows");
  fwtest::writeFile(work / fw::files::kTestEngineCommand, "wait 60000\r\n");
  const fs::path log = logs / "gauge.log";

  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  std::vector<std::string> args{exe,          "--program-dir",      programFolder().string(),
                                "--start-in", work.path().string(), "TESTENG"};
  const pid_t child = spawnWithGaugeLog(args, log);
  ASSERT_NE(child, 0);

  const bool waiting = fwtest::WaitUntil([&log] {
    return fs::exists(log) && fwtest::readFile(log).find("UPDATE Waiting") != std::string::npos;
  });
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(waiting) << "the run never reached its gauge";
  ASSERT_TRUE(WIFSIGNALED(status));
  fs::remove(work / fw::files::kTestEngineCommand);

  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the previous report");
  EXPECT_TRUE(fs::exists(work / fw::files::kErrorReserve));
  // The report's graph file was kept aside for the run, in the hidden folder its journal
  // names; the next run puts it back first.
  bool keptAside = false;
  for (const auto& e : fs::directory_iterator(work.path()))
    keptAside = keptAside ||
                (fw::model::KeptOutputs::isKeptFolderName(e.path().filename().string()) &&
                 fs::exists(e.path() / "JOURNAL") && fs::exists(e.path() / fw::files::kGraphRow));
  EXPECT_TRUE(keptAside);
  const auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work.path())) {
      const std::string n = e.path().filename().string();
      if (n[0] == '.' && n != fw::files::kRunLock) names.push_back(n);
    }
    return names;
  };
  EXPECT_GE(leftovers().size(), 2u);

  // A run that fails leaves the report before and the graph file that went with it.
  fwtest::writeFile(work / fw::files::kTestEngineCommand, "banner\r\nfail 15 6 3\r\n");
  const ToolRun failed = tool({"--start-in", work.path().string(), "TESTENG"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the previous report");
  EXPECT_EQ(fwtest::readFile(work / fw::files::kGraphRow), "the previous rows");
  EXPECT_NE(failed.err.find("still holds the report of the run before"), std::string::npos)
      << failed.err;
  fs::remove(work / fw::files::kTestEngineCommand);

  const ToolRun next = tool({"--start-in", work.path().string(), "TESTENG"});
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find("Sum of 1 to 2000"),
            std::string::npos);
  // The new report has no graph: the old graph went with the old report.
  EXPECT_FALSE(fs::exists(work / fw::files::kGraphRow));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// fenwix-run of a DCA (PORTER's DECO.FIL, then DETREND) killed in its second stage: the
// report of the run before stays whole, not the first stage's export note, and the next run
// there clears what the killed one left. The gauge's log is a pipe read for every call of
// the first stage and the first of the second, then left unread, so that the run stands
// still at its next gauge call.
TEST(FenwixRun, ARunKilledInItsSecondStageLeavesThePreviousReport) {
  fwtest::TempDir work, logs, firstOnly;
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  // The DCA command's run: PORTER writes DECO.FIL, DETREND follows.
  const auto dca = [&](const fs::path& programs) {
    return std::vector<std::string>{
        "--program-dir", programs.string(), "--start-in", work.path().string(),
        "--main",        dune.string(),     "--set",      "ImportExportOption=2",
        "--set",         "FileType=2",      "--set",      "ExportName=DECO.FIL",
        "--set",         "DCARA=1",         "PORTER"};
  };
  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  // The first stage's gauge calls: the DCA with a program folder that has no second stage.
  for (const char* lib : {fw::files::kGaugeLibrary, "PORTER.so"})
    fs::create_symlink(fwtest::programDir() / lib, firstOnly / lib);
  const fs::path countLog = logs / "first.log";
  std::string first = "FW_METER_LOG=" + countLog.string() + " " + exe;
  for (const auto& a : dca(firstOnly.path())) first += " " + a;
  first += " >" + (logs / "first.txt").string() + " 2>&1";
  EXPECT_NE(std::system(first.c_str()), 0);  // the second stage is missing
  const std::size_t firstCalls = fwtest::lines(fwtest::readFile(countLog)).size();
  ASSERT_GT(firstCalls, 0u);

  fwtest::writeFile(work / fw::files::kResult, "the previous report");
  for (const char* graph : {fw::files::kGraphRow, fw::files::kGraphCol})
    fwtest::writeFile(work / graph, std::string("the previous ") + graph);
  const fs::path pipe = logs / "gauge.log";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<std::string> args = dca(fwtest::programDir());
  args.insert(args.begin(), exe);
  pid_t child = spawnWithGaugeLog(args, pipe);
  ASSERT_NE(child, 0);

  // Every call of the first stage and the first of the second come through.
  std::size_t calls = 0;
  char chunk[4096];
  bool reached = true;
  while (calls < firstCalls + 1) {
    pollfd in{reader, POLLIN, 0};
    if (::poll(&in, 1, 60000) != 1) {  // a bound for a broken run, no timing
      reached = false;
      break;
    }
    const ssize_t n = ::read(reader, chunk, sizeof chunk);
    if (n > 0) {
      calls += static_cast<std::size_t>(std::count(chunk, chunk + n, '\n'));
    } else if (n == 0) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) {  // the run ended before its second stage
        child = 0;
        reached = false;
        break;
      }
      ::usleep(1000);  // no writer between two calls: wait for the next
    }
  }
  ::close(reader);
  if (child != 0) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  ASSERT_TRUE(reached) << "the run never reached its second stage";

  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the previous report");
  EXPECT_FALSE(fs::exists(work / fw::files::kError));
  EXPECT_TRUE(fs::exists(work / fw::files::kDecoFil));
  // The next run puts the graph files of the report back before anything else.
  {
    fwtest::ChangeDir keep(fs::current_path());
    fw::model::KeptOutputs::settleAbandoned(work.path());
  }
  for (const char* graph : {fw::files::kGraphRow, fw::files::kGraphCol})
    EXPECT_EQ(fwtest::readFile(work / graph), std::string("the previous ") + graph);

  const ToolRun next = tool(dca(fwtest::programDir()));
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find("DETRENDED CORRESPONDENCE ANALYSIS"),
            std::string::npos);
  for (const auto& e : fs::directory_iterator(work.path())) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n[0] != '.' || n == fw::files::kRunLock) << n;
  }
}

// fenwix-run told to end while its engine runs (Ctrl+C, SIGTERM as a session ends, SIGHUP as its
// terminal goes): the run is cancelled at the gauge's next call, the folder keeps the report
// before and its graph file and holds nothing of the tool's own, and the tool ends as the
// signal ends a program.
TEST(FenwixRun, ASignalToEndCancelsTheRunAndLeavesTheFolderAsItWas) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fwtest::TempDir work, logs;
    fwtest::writeFile(work / fw::files::kResult, "the previous report");
    fwtest::writeFile(work / fw::files::kGraphRow, "the previous rows");
    // Far longer than the test takes to see the run wait and signal it, on any machine.
    fwtest::writeFile(work / fw::files::kTestEngineCommand, "wait 60000\r\n");
    const fs::path log = logs / "gauge.log";
    const std::string exe = (fwtest::programDir() / "fenwix-run").string();
    const pid_t child = spawnWithGaugeLog({exe, "--program-dir", programFolder().string(),
                                           "--start-in", work.path().string(), "TESTENG"},
                                          log);
    ASSERT_NE(child, 0);
    const bool waiting = fwtest::WaitUntil([&log] {
      return fs::exists(log) && fwtest::readFile(log).find("UPDATE Waiting") != std::string::npos;
    });
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(waiting) << "the run never reached its gauge";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    const std::string gauge = fwtest::readFile(log);
    EXPECT_EQ(gauge.find("UPDATE Counting"), std::string::npos) << "the run went on to its end";
    EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the previous report");
    EXPECT_EQ(fwtest::readFile(work / fw::files::kGraphRow), "the previous rows");
    std::vector<std::string> hidden;
    for (const auto& e : fs::directory_iterator(work.path()))
      if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
    EXPECT_EQ(hidden, std::vector<std::string>{});
  }
}

// The names of `folder`'s entries that start with `prefix`.
std::vector<std::string> namesStarting(const fs::path& folder, std::string_view prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with(prefix))
      names.push_back(e.path().filename().string());
  return names;
}

// `fenwix-run ... | tee log` whose tee has ended (the terminal hung up): its output and messages
// go into a pipe whose reader is gone. A run that completes ends with its own status, an NMS with
// its real runs leaving no scratch file; one cancelled at its gauge ends with its own; one told to
// end by a signal ends as the signal ends it. Each lets its folder go: nothing of the program's
// stays, and the report before stays where the run was cancelled.
TEST(FenwixRun, OutputIntoAPipeWhoseReaderHasGoneEndsTheRunAsItsOwnEnd) {
  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after the start-in folder
    const char* command;            // the test engine's, or null
    int code;                       // the exit status, or the signal that ends it (negative)
  };
  const Case cases[] = {
      {"a complete NMS",
       {"--program-dir", fwtest::programDir().string(), "--main", "dune.wk1", "--set",
        "NMSRealRuns=2", "--set", "MaxIterations=40", "SCALER"},
       nullptr,
       0},
      {"a run cancelled at its gauge",
       {"--program-dir", programFolder().string(), "--cancel-after", "0", "TESTENG"},
       nullptr,
       1},
      {"a run told to end by its terminal",
       {"--program-dir", programFolder().string(), "TESTENG"},
       "wait 60000\r\n",
       -SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fwtest::TempDir work, logs;
    fs::copy_file(dune, work / "dune.wk1");
    fwtest::writeFile(work / fw::files::kResult, "the previous report");
    if (c.command) fwtest::writeFile(work / fw::files::kTestEngineCommand, c.command);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);  // the reader has gone
    std::vector<std::string> args = {exe, "--start-in", work.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const fs::path log = logs / "gauge.log";
    const fwtest::ChangeDir here(work.path());  // the main matrix named from the folder
    const pid_t child = spawnWithGaugeLog(args, log, pipe[1]);
    ::close(pipe[1]);
    ASSERT_NE(child, 0);
    if (c.code < 0) {
      const bool waiting = fwtest::WaitUntil([&log] {
        return fs::exists(log) && fwtest::readFile(log).find("UPDATE Waiting") != std::string::npos;
      });
      ::kill(child, -c.code);
      EXPECT_TRUE(waiting) << "the run never reached its gauge";
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.code >= 0) {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), c.code);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), -c.code);
    }
    EXPECT_EQ(namesStarting(work.path(), "."), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(work / fw::files::kDissim));
    EXPECT_FALSE(fs::exists(work / fw::files::kMonteNms));
    if (c.code != 0) {
      EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the previous report");
    }
  }
}

TEST(FenwixRun, TheExecutableExitsWithTheRunsCode) {
  fwtest::TempDir work;
  const std::string exe = (fwtest::programDir() / "fenwix-run").string();
  const std::string cmd = exe + " --program-dir " + programFolder().string() + " --start-in " +
                          work.path().string() + " --cancel-after 0 TESTENG >" +
                          (work / "out.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(fwtest::readFile(work / "out.txt"), "Program interrupted by user.\n");
}

}  // namespace

// A day's sequence with the program's engines: a PCA, then analyses that write no graph score
// files (dominance curves, the row and column summary, TWINSPAN with its second stage, a
// multiplication into a new matrix), each
// of which keeps the PCA's graph files byte for byte, as the program keeps them for its Row
// and Col windows; a DCA then writes its own.
TEST(FenwixRun, AnalysesThatWriteNoGraphFilesKeepTheOrdinationsGraphFiles) {
  fwtest::TempDir work;
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const auto run = [&](std::vector<std::string> settings, const char* engine, bool second = false) {
    std::vector<std::string> args = {"--program-dir", fwtest::programDir().string(),
                                     "--start-in",    work.path().string(),
                                     "--main",        dune.string()};
    if (second) args.insert(args.end(), {"--second", dune.string()});
    for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
    args.emplace_back(engine);
    fwtest::ChangeDir keep(fs::current_path());
    std::ostringstream out, err;
    const int code = fw::tools::runTool(args, out, err);
    return ToolRun{code, out.str(), err.str()};
  };
  const std::vector<std::string> exportDeco = {"ImportExportOption=2", "FileType=2",
                                               "ExportName=DECO.FIL"};
  const auto withStage = [&](const char* dcara) {
    std::vector<std::string> s = exportDeco;
    s.push_back(std::string("DCARA=") + dcara);
    return s;
  };
  const ToolRun pca = run({}, "PRINAX");
  ASSERT_EQ(pca.code, 0) << pca.err;
  const std::string rows = fwtest::readFile(work / fw::files::kGraphRow);
  const std::string cols = fwtest::readFile(work / fw::files::kGraphCol);
  ASSERT_FALSE(rows.empty());
  struct Step {
    const char* engine;
    std::vector<std::string> settings;
    bool second = false;
  };
  for (const Step& s :
       {Step{"RANKABUN", {}}, Step{"MARGINS", {"RowColOutliersOption=1", "RowColOption=2"}},
        Step{"PORTER", withStage("3")},
        Step{"PRODUCT", {"MultiplyType=0", "Normalize=0", "Divide=0"}, true}}) {
    SCOPED_TRACE(s.engine);
    const std::string reportBefore = fwtest::readFile(work / fw::files::kResult);
    const ToolRun r = run(s.settings, s.engine, s.second);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(fwtest::readFile(work / fw::files::kResult), reportBefore);
    EXPECT_EQ(fwtest::readFile(work / fw::files::kGraphRow), rows);
    EXPECT_EQ(fwtest::readFile(work / fw::files::kGraphCol), cols);
    EXPECT_EQ(r.out.find(fw::files::kGraphRow), std::string::npos) << r.out;
  }
  const ToolRun dca = run(withStage("1"), "PORTER");
  ASSERT_EQ(dca.code, 0) << dca.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kGraphRow), rows);
}
