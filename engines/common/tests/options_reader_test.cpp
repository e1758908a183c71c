// The engines' options reader: field rules, early ends, read failures with their note,
// reader profiles and copies. Files are built line by line here from the layout's keys,
// so each case states exactly which value lines it changes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fenwix/engine/options.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fw::eng::EngineError;
using fw::eng::Options;
using fw::eng::READOPT;
using fw::opt::Read;

// Value lines of a plain valid file: every number 1 (a choice of index 0), texts empty.
std::vector<std::string> plainValue(const fw::opt::Record& r) {
  // The number of lines must match what the reader takes for the kind: two for a pair of seeds,
  // nine for cut levels, one otherwise. A line too few or too many would shift every record after
  // it.
  switch (r.read) {
    case Read::I10:
      return {"1"};
    case Read::F12_3:
      return {"1."};
    case Read::I10Pair:
      return {"", "0"};
    case Read::CutLevels:
      return std::vector<std::string>(9, "");
    default:
      return {""};
  }
}

struct FileSpec {
  // The key is the record number, not the item number; from record 135 on, the item is one higher.
  // An entry replaces all value lines of its record, so a pair of seeds needs both lines given.
  std::map<int, std::vector<std::string>> values;  // record -> value lines
  // With 0 the file holds the title line and no record.
  int lastRecord = fw::opt::kRecordCount;          // the file ends after this record
  bool ctrlZ = true;
};

std::string buildFile(const FileSpec& spec) {
  std::string text = "5.0\r\n";
  for (const auto& r : fw::opt::kLayout) {
    // Stopping at the first larger number relies on the layout being in ascending record order.
    if (r.record > spec.lastRecord) break;
    text += std::string(r.key) + "\r\n";
    auto it = spec.values.find(r.record);
    for (const std::string& line : it != spec.values.end() ? it->second : plainValue(r))
      text += line + "\r\n";
  }
  // Ctrl-Z is the old DOS mark for the end of a text file, written here on a line of its own.
  if (spec.ctrlZ) text += "\x1A\r\n";
  return text;
}

struct ReadRun {
  int code;
  EngineError err;
  Options opt;
};

ReadRun read(const fwtest::TempDir& dir, const FileSpec& spec,
             fw::eng::ReaderProfile profile = {}) {
  fwtest::writeFile(dir / fw::files::kOptions, buildFile(spec));
  ReadRun run{};
  // The returned code and the error are kept apart so that a test can check both.
  run.code = READOPT(run.opt, run.err, profile, dir.path());
  return run;
}

TEST(OptionsReader, MissingFileIsCode11WithoutNote) {
  fwtest::TempDir dir;
  Options opt;
  EngineError err;
  // A marker value: the path for a missing file must set the code and leave the context alone.
  err.context = 3;  // left as the caller set it
  EXPECT_EQ(READOPT(opt, err, {}, dir.path()), 11);
  EXPECT_EQ(err.code, 11);
  EXPECT_EQ(err.context, 3);
  EXPECT_FALSE(std::filesystem::exists(dir / fw::files::kOptionsError));
}

TEST(OptionsReader, ReadsFromTheCurrentFolderByDefault) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / fw::files::kOptions, buildFile({{{61, {"250"}}}}));
  // READOPT is called below without a folder, so the change of folder has to be in force before
  // the call.
  fwtest::ChangeDir cd(dir.path());
  Options opt;
  EngineError err;
  EXPECT_EQ(READOPT(opt, err), 0);
  EXPECT_EQ(opt.MaxIterations, 250);
}

TEST(OptionsReader, LetterInNumericItemWritesNoteAndCode15) {
  fwtest::TempDir dir;
  // The last character is the letter O, not a zero.
  const ReadRun run = read(dir, {{{61, {"25O"}}}});
  EXPECT_EQ(run.code, 15);
  EXPECT_EQ(run.err.code, 15);
  EXPECT_EQ(run.err.context, 6);
  EXPECT_EQ(run.err.row, 61);
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kOptionsError),
            "\r\n\r\n Error reading FENWIX4.TMP, item: 61\r\n");
  // StepLength is record 63, after the failing 61. The file gives it 1, so 0 shows that reading
  // stopped.
  EXPECT_EQ(run.opt.StepLength, 0.0f) << "items after the failure are not read";
}

TEST(OptionsReader, FailuresReachTheErrorFileThroughTheReporter) {
  {
    fwtest::TempDir dir;
    fwtest::writeFile(dir / fw::files::kOptions, buildFile({{{61, {"25O"}}}}));
    Options opt;
    EngineError err;
    // The reporter returns the reader's code and also writes the error file. The blocks here cover
    // an unreadable item, a missing file, and a good file that must leave no error file behind.
    EXPECT_EQ(fw::eng::readOptionsAndReport(opt, err, {}, fw::eng::ErrorTable::Scaler, dir.path()),
              15);
    EXPECT_TRUE(err.reported);
    EXPECT_EQ(fwtest::readFile(dir / fw::files::kError),
              "Check for possible\r\n mixed or multiple version numbers of Fenwix.\r\n"
              "Error reading Fenwix options file.\r\nItem:    61\r\n");
  }
  {
    fwtest::TempDir dir;
    Options opt;
    EngineError err;
    EXPECT_EQ(fw::eng::readOptionsAndReport(opt, err, {}, fw::eng::ErrorTable::Full, dir.path()),
              11);
    EXPECT_EQ(fwtest::readFile(dir / fw::files::kError), "Cannot find Fenwix options file\r\n");
  }
  {
    fwtest::TempDir dir;
    fwtest::writeFile(dir / fw::files::kOptions, buildFile({}));
    Options opt;
    EngineError err;
    EXPECT_EQ(fw::eng::readOptionsAndReport(opt, err, {}, fw::eng::ErrorTable::Full, dir.path()),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir / fw::files::kError));
  }
}

TEST(OptionsReader, FailureReportsTheItemNumber) {
  struct Case {
    const char* name;
    int record;
    std::vector<std::string> lines;
    int item;
  };
  // The item is that of the whole record, whichever of its lines is bad: the fifth of nine cut
  // levels still gives 82. Records 135 and 140 give items 136 and 141, because no item is numbered
  // 135.
  const Case cases[] = {
      {"real with letters after the skipped 135", 140, {"five"}, 141},
      {"fifth cut level", 82, {"", "", "", "", "x", "", "", "", ""}, 82},
      {"second seed line", 71, {"12", "a"}, 71},
      {"first seed line", 135, {"b", "0"}, 136},
      {"real with two points", 63, {"1.2.3"}, 63},
  };
  for (const Case& c : cases) {
    fwtest::TempDir dir;
    const ReadRun run = read(dir, {{{c.record, c.lines}}});
    EXPECT_EQ(run.err.code, 15) << c.name;
    EXPECT_EQ(run.err.row, c.item) << c.name;
  }
}

TEST(OptionsReader, FieldRules) {
  struct Case {
    const char* line;
    bool ok;
    std::int32_t i10;  // read as MaxIterations (I10)
  };
  // Blanks are dropped, so an empty field is 0 and "1 2" is 12. Ten columns count: "12345678901"
  // loses its last digit and fits, while "99999999999" is cut to 9999999999, too large for 32
  // bits, and is refused.
  const Case ints[] = {
      {"", true, 0},
      {"   ", true, 0},
      {"  12", true, 12},
      {"1 2", true, 12},
      {"-5", true, -5},
      {"+7", true, 7},
      {"12345678901", true, 1234567890},
      {"2.5", false, 0},
      {"x", false, 0},
      {"99999999999", false, 0},
      {"2147483647", true, 2147483647},
  };
  for (const Case& c : ints) {
    fwtest::TempDir dir;
    const ReadRun run = read(dir, {{{61, {c.line}}}});
    EXPECT_EQ(run.err.code == 0, c.ok) << '"' << c.line << '"';
    if (c.ok) {
      EXPECT_EQ(run.opt.MaxIterations, c.i10) << '"' << c.line << '"';
    }
  }
  struct RealCase {
    const char* line;
    bool ok;
    float value;  // read as StepLength (F12.3)
  };
  // Without a decimal point the last three digits are decimals, so "5" is 0.005 and "250" is 0.25.
  // "1E3" is 0.001 times 1000, which is 1. A written point overrides this, and "1E99" is refused
  // because a float cannot hold it.
  const RealCase reals[] = {
      {"5", true, 0.005f},    {"5.", true, 5.0f},     {"", true, 0.0f},
      {"-.25", true, -0.25f}, {".20", true, 0.2f},    {"1.E-5", true, 1e-5f},
      {"1E3", true, 1.0f},    {" 2 .5 ", true, 2.5f}, {"0.00001", true, 1e-5f},
      {"250", true, 0.25f},   {"abc", false, 0.0f},   {"1.5x", false, 0.0f},
      {"1E99", false, 0.0f},
  };
  for (const RealCase& c : reals) {
    fwtest::TempDir dir;
    const ReadRun run = read(dir, {{{63, {c.line}}}});
    EXPECT_EQ(run.err.code == 0, c.ok) << '"' << c.line << '"';
    if (c.ok) {
      // The comparison is exact, so the reader must round to the same float as the compiler does
      // for the literal.
      EXPECT_EQ(run.opt.StepLength, c.value) << '"' << c.line << '"';
    }
  }
}

TEST(OptionsReader, TextsArePaddedOrCutAndPathsReadWhole) {
  fwtest::TempDir dir;
  const std::string longPath = "/home/user/" + std::string(300, 'p') + "/data.wk1";
  const ReadRun run =
      read(dir, {{{28, {"ABCDEFGHIJ"}}, {76, {""}}, {1, {"Dune plots"}}, {32, {longPath}}}});
  ASSERT_EQ(run.code, 0);
  // Texts have fixed widths, filled with blanks: 20 for the title, 8 for names and 80 for the
  // description. A longer name is cut, so ten letters become eight, but a path of over 300
  // characters stays whole.
  EXPECT_EQ(run.opt.OPTTITLE, "5.0" + std::string(17, ' '));
  EXPECT_EQ(run.opt.GroupName, "ABCDEFGH");
  EXPECT_EQ(run.opt.MRPPVarName, std::string(8, ' '));
  EXPECT_EQ(run.opt.Description, "Dune plots" + std::string(70, ' '));
  EXPECT_EQ(run.opt.ImportName, longPath);
}

TEST(OptionsReader, EarlyEnds) {
  struct Case {
    const char* name;
    int lastRecord;
    bool ctrlZ;
    int code;
    // The first item missing from the file, or 0 where the end is accepted. An end after record
    // 216 lacks record 217, which is item 218; an end after record 100 lacks item 101.
    int item;
  };
  const Case cases[] = {
      {"after ExpDbsOmitZeros (item 174)", 173, true, 0, 0},
      {"after SpeciesAreaDistance", 174, true, 0, 0},
      {"after Distance, no Ctrl-Z", 185, false, 0, 0},
      {"after SpreadsheetHeaderRows", 216, true, 15, 218},
      {"after AppendMatrixFile", 222, true, 15, 224},
      {"after ExecutablePath", 223, true, 0, 0},
      {"after FixedPercent", 225, true, 0, 0},
      {"in the middle", 100, true, 15, 101},
      {"after the title", 0, true, 15, 1},
  };
  for (const Case& c : cases) {
    fwtest::TempDir dir;
    FileSpec spec;
    spec.lastRecord = c.lastRecord;
    spec.ctrlZ = c.ctrlZ;
    const ReadRun run = read(dir, spec);
    EXPECT_EQ(run.code, c.code) << c.name;
    EXPECT_EQ(run.err.row, c.item) << c.name;
    // The note must exist exactly when the read fails, so an accepted early end leaves none.
    EXPECT_EQ(std::filesystem::exists(dir / fw::files::kOptionsError), c.code != 0) << c.name;
  }
}

TEST(OptionsReader, TolerateEndKeepsPresetsAndSkipsLaterCopies) {
  fwtest::TempDir dir;
  FileSpec spec;
  // The file ends after Distance, one of the accepted early ends, so the read succeeds with the
  // later options untouched.
  spec.lastRecord = 185;
  spec.values[175] = {"3"};  // ModifyOption
  fwtest::writeFile(dir / fw::files::kOptions, buildFile(spec));
  Options opt;
  opt.CurveSteps = 100;  // an engine's preset default
  opt.DistributionsModifyOption = -1;
  EngineError err;
  ASSERT_EQ(READOPT(opt, err, {}, dir.path()), 0);
  EXPECT_EQ(opt.ModifyOption, 3);
  EXPECT_EQ(opt.Distance, 1);
  EXPECT_EQ(opt.CurveSteps, 100);
  // A full read copies ModifyOption into this variable. The early end comes before that copy, so
  // the preset -1 stays although ModifyOption itself was read as 3.
  EXPECT_EQ(opt.DistributionsModifyOption, -1);
}

TEST(OptionsReader, ProfilesStopAtTheirLastItem) {
  EXPECT_EQ(fw::eng::readerProfileFor("PLACER").lastItem, 224);
  EXPECT_EQ(fw::eng::readerProfileFor("SCALER").lastItem, 225);
  EXPECT_EQ(fw::eng::readerProfileFor("LINKAGE").lastItem, 226);
  EXPECT_EQ(fw::eng::readerProfileFor("GRPDIFF").lastItem, 227);
  EXPECT_EQ(fw::eng::readerProfileFor("PORTER").lastItem, 228);
  EXPECT_TRUE(fw::eng::readerProfileFor("DIGEST").digestModifyCopy);
  EXPECT_FALSE(fw::eng::readerProfileFor("PORTER").digestModifyCopy);

  // A bad SummaryBreakDown (item 225) stops only the readers that reach it.
  for (const char* engine : {"PLACER", "SCALER", "PORTER"}) {
    fwtest::TempDir dir;
    const auto profile = fw::eng::readerProfileFor(engine);
    // Record 224 is item 225. PLACER stops at 224 and never sees the bad text, so its row stays 0;
    // SCALER and PORTER reach it and fail there.
    const ReadRun run = read(dir, {{{224, {"two"}}}}, profile);
    EXPECT_EQ(run.err.row, profile.lastItem >= 225 ? 225 : 0) << engine;
  }
}

TEST(OptionsReader, CopiesFollowTheProfile) {
  FileSpec spec;
  spec.values[75] = {"2"};          // MRPPGroupingMatrix
  // Nine characters, one more than a name holds, so the copies must show the cut form "HABITAT_".
  spec.values[76] = {"HABITAT_X"};  // MRPPVarName
  spec.values[79] = {"2"};          // MRPPExclude
  spec.values[175] = {"4"};         // ModifyOption
  spec.values[226] = {"2"};         // MRPPPairwise
  struct Case {
    const char* engine;
    bool summaryName;
    bool pairwise;
    bool digest;
  };
  for (const Case& c : {Case{"PLACER", false, false, false}, Case{"SCALER", true, false, false},
                        Case{"BLOCKED", true, true, false}, Case{"DIGEST", true, true, true}}) {
    fwtest::TempDir dir;
    // The copies alone: the file's other values are no choices the engines check.
    fw::eng::ReaderProfile profile = fw::eng::readerProfileFor(c.engine);
    profile.engine = {};
    const ReadRun run = read(dir, spec, profile);
    ASSERT_EQ(run.code, 0) << c.engine;
    EXPECT_EQ(run.opt.BMRPPGroupingMatrix, 2) << c.engine;
    EXPECT_EQ(run.opt.BMRPPGroupVarName, "HABITAT_") << c.engine;
    EXPECT_EQ(run.opt.SpeciesBreakDownName, "HABITAT_") << c.engine;
    // Where the profile makes no copy the name stays empty, not filled with blanks as a text read
    // from the file would be.
    EXPECT_EQ(run.opt.SummaryBreakDownName, c.summaryName ? "HABITAT_" : "") << c.engine;
    EXPECT_EQ(run.opt.BMRPPExclude, 2) << c.engine;
    EXPECT_EQ(run.opt.DistributionsModifyOption, 4) << c.engine;
    // Record 226 is item 227. SCALER stops at item 225, so the value is not read and the copy
    // stays 0.
    EXPECT_EQ(run.opt.BMRPPPairwise, c.pairwise ? 2 : 0) << c.engine;
    EXPECT_EQ(run.opt.DigestModifyOption, c.digest ? 4 : 0) << c.engine;
  }
}

TEST(OptionsReader, LfLineEndsReadAlike) {
  fwtest::TempDir dir;
  // Two records far apart are changed, so a reader that miscounted lines without carriage returns
  // would miss at least the later one.
  std::string text = buildFile({{{60, {"3"}}, {91, {"2"}}}});
  std::string lf;
  for (char ch : text)
    if (ch != '\r') lf.push_back(ch);
  fwtest::writeFile(dir / fw::files::kOptions, lf);
  Options opt;
  EngineError err;
  ASSERT_EQ(READOPT(opt, err, {}, dir.path()), 0);
  EXPECT_EQ(opt.NmsAxes, 3);
  EXPECT_EQ(opt.BcordAxes, 2);
}

TEST(OptionsLayout, LookupsByKeyRecordAndItem) {
  EXPECT_EQ(fw::opt::recordByKey("LevelCheck")->record, 29);
  // This key and "Axes" do exist, at records 41 and 91 as checked below, yet the lookup by key
  // finds nothing for them. Such records have to be reached by number.
  EXPECT_EQ(fw::opt::recordByKey("SpeciesList"), nullptr);
  EXPECT_EQ(fw::opt::recordByKey("Axes"), nullptr);
  EXPECT_EQ(fw::opt::recordByKey("NoSuchKey"), nullptr);
  EXPECT_EQ(fw::opt::recordByNumber(41)->key, "SpeciesList");
  EXPECT_EQ(fw::opt::recordByNumber(91)->key, "Axes");
  EXPECT_EQ(fw::opt::recordByItem(135), nullptr);
  EXPECT_EQ(fw::opt::recordByItem(136)->key, "MantelRandomSeeds");
  // The last item, 228, is record 227, which is why record number 228 below finds nothing.
  EXPECT_EQ(fw::opt::recordByItem(228)->key, "ExpSingleLine");
  EXPECT_EQ(fw::opt::recordByNumber(0), nullptr);
  EXPECT_EQ(fw::opt::recordByNumber(228), nullptr);
}

TEST(OptionsLayout, EveryRecordHasItsOwnVariable) {
  Options opt;
  std::set<const void*> seen;
  for (const auto& r : fw::opt::kLayout) {
    const auto ref = fw::eng::OptionOfRecord(opt, r.record);
    // Takes whichever pointer is set, as a plain address, so that variables of different types can
    // be compared in one set.
    const void* p = ref.integer ? static_cast<const void*>(ref.integer)
                    : ref.real  ? static_cast<const void*>(ref.real)
                    : ref.text  ? static_cast<const void*>(ref.text)
                    : ref.seeds ? static_cast<const void*>(ref.seeds)
                                : static_cast<const void*>(ref.cutLevels);
    ASSERT_NE(p, nullptr) << r.record;
    // insert reports false when the address is already there. Two records sharing a variable would
    // let the later one overwrite the earlier during a read.
    EXPECT_TRUE(seen.insert(p).second) << "record " << r.record << " shares a variable";
  }
}

}  // namespace
