// Every engine that reads an option offered as a choice (a radio group or a check box) takes
// each end of what its dialog offers and refuses the values just beyond them, naming the
// option, the value and the values allowed, before it reads any data; and every engine that
// reads an option with a fixed range takes both ends of it and refuses a value just outside,
// naming the option, the value and the range. The engines run on small matrices with a gauge
// that cancels at its first call, so that a value taken costs nothing.
// Every refusal of a count against a fixed limit (groups, blocks, bins, rows of a sheet, the
// size of an array) keeps its message and names, on the line after it, the count and the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/layout.h"
#include "fenwix/options/ranges.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

// What every run is given besides, so that a choice at its end finds the value it asks for
// (a seed where the user gives it, the user's flag for a poor fit, the quadrat size of a tree
// summary), and what an engine needs to run at all (the second stage of DCA).
std::vector<std::string> baseSettings(const std::string& engine) {
  std::vector<std::string> s = {
      "NMSRandomSeeds=1",    "PcaRandomSeeds=1",       "CcaRandomSeeds=1", "IndicatorRandomSeeds=1",
      "MantelRandomSeeds=1", "PerMANOVARandomSeeds=1", "UserFlag=50",      "QuadratSize=1"};
  if (engine == "DETREND") s.push_back("DCARA=1");
  return s;
}

// How much higher the options file writes the record than the settings hold it.
int offsetOf(const fw::opt::Record& rec) {
  return rec.form == fw::opt::Form::ValuePlus4 ? 4 : rec.form == fw::opt::Form::ValuePlus1 ? 1 : 0;
}

// Runs `engine` on small matrices with `settings` and the value line of record `rec` written
// as `line` (its first line, for a record of several); its error file, or "".
std::string errorWith(const std::string& engine, const fw::opt::Record& rec,
                      const std::string& line, const std::vector<std::string>& settings = {}) {
  fwtest::EngineRun run(engine);
  run.cancelAfter = 0;
  // The matrices under the names the runner copies them to.
  run.main(fwtest::smallGroupedMatrix(), fw::files::kWork);
  run.second(fwtest::smallEnvironment(), fw::files::kTemp);
  run.set(baseSettings(engine));
  run.set(settings);
  run.writeOptions();
  // The value line follows the record's key line; a key two records share is found by the
  // records before it that have it.
  const std::filesystem::path file = run.path() / fw::files::kOptions;
  std::string text = fwtest::readFile(file);
  const std::string keyLine = "\r\n" + std::string(rec.key) + "\r\n";
  std::size_t at = text.find(keyLine);
  for (const fw::opt::Record& before : fw::opt::kLayout)
    if (before.record < rec.record && before.key == rec.key) at = text.find(keyLine, at + 1);
  at += keyLine.size();
  const std::size_t end = text.find("\r\n", at);
  text.replace(at, end - at, line);
  fwtest::writeFile(file, text);
  run.call();
  return run.has(fw::files::kError) ? run.read(fw::files::kError) : "";
}
std::string errorWith(const std::string& engine, const fw::opt::Record& rec, int line) {
  return errorWith(engine, rec, std::to_string(line));
}

TEST(EngineChoices, EachEngineTakesEveryOfferedChoiceAndRefusesTheNextByName) {
  int runs = 0;
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    const fw::opt::Record* rec = fw::opt::recordByNumber(c.record);
    ASSERT_NE(rec, nullptr);
    for (const std::string& engine : fwtest::programEngines()) {
      if (!fw::opt::readBy(c, engine)) continue;
      SCOPED_TRACE(engine + " " + std::string(rec->key));
      const int offset = offsetOf(*rec);
      const int last = c.first + (c.count - 1) * c.step;
      for (const int taken : {c.first, last}) {
        const std::string err = errorWith(engine, *rec, taken + offset);
        EXPECT_EQ(err.find("Error reading Fenwix options file"), std::string::npos)
            << taken << ":\n"
            << err;
      }
      // An engine that takes more values than the dialog offers names its own range.
      fw::opt::Choice own = c;
      own.count = std::max(c.count, c.engineCount);
      const int ownLast = own.first + (own.count - 1) * own.step;
      if (ownLast != last) {
        const std::string err = errorWith(engine, *rec, ownLast + offset);
        EXPECT_EQ(err.find("Error reading Fenwix options file"), std::string::npos)
            << ownLast << ":\n"
            << err;
      }
      std::vector<int> refused = {c.first - 1, ownLast + 1};
      if (!fw::opt::contiguous(c)) refused.push_back(c.first + 1);
      for (const int value : refused) {
        const std::string err = errorWith(engine, *rec, value + offset);
        const std::string named = "The option " + fw::opt::notOffered(rec->key, value, own) + ".";
        EXPECT_NE(err.find(named), std::string::npos) << named << "\n" << err;
      }
      ++runs;
    }
  }
  // Every engine that a choice names is one of the program's.
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    std::string_view rest = c.engines;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      const std::string name(rest.substr(0, blank));
      const auto engines = fwtest::programEngines();
      EXPECT_NE(std::find(engines.begin(), engines.end(), name), engines.end()) << name;
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
  }
  EXPECT_GT(runs, 0);
}

// The engines that read each option with a fixed range (fenwix/options/ranges.h), and the
// settings under which they use it. Every range of the table has its line here.
struct RangeReader {
  int record;
  const char* engine;
  std::vector<std::string> settings;
  // The randomized runs that an options file written elsewhere may ask for beyond the dialog:
  // the engine takes more, and refuses fewer than its own least by its own range.
  bool takesMore = false;
  bool takesNone = false;  // ... and takes none (PERMANOVA's own range starts at 0)
  // The engine holds a value outside the range to rules of its own (its own message, or a
  // value it takes): only the ends of the range are run.
  bool ownRules = false;
};

std::vector<RangeReader> rangeReaders() {
  const auto key = [](std::string_view k) { return fw::opt::detail::recordOfKey(k); };
  return {
      {key("DcaThreshold"), "DETREND", {"DCARA=1"}},
      {key("DcaSegments"), "DETREND", {"DCARA=1"}},
      {key("Indicators"), "DIVISIVE", {}},
      {key("Divisions"), "DIVISIVE", {}},
      {key("GroupSize"), "DIVISIVE", {}},
      {key("Species"), "DIVISIVE", {}},
      {key("NineUserCutLevels"), "DIVISIVE", {"TwinSpanCutLevel=3"}, false, false, true},
      {fw::opt::kBcordAxesRecord, "POLAR", {}},
      {key("ListResidual"), "POLAR", {}},
      {key("ClustrBetaValue"), "LINKAGE", {"ClustrMethod=6"}},
      {fw::opt::kNmsAxesRecord, "SCALER", {"NMSAutopilot=0"}},
      {key("MaxIterations"), "SCALER", {"NMSAutopilot=0"}},
      {key("StepLength"), "SCALER", {"NMSAutopilot=0"}},
      {key("NMSRealRuns"), "SCALER", {"NMSAutopilot=0"}},
      {key("NMSStable"), "SCALER", {"NMSAutopilot=0"}},
      {key("NMSLastN"), "SCALER", {"NMSAutopilot=0"}},
      {key("Limit"), "PLACER", {}},
      {key("UserFlag"), "PLACER", {"Flag=1"}},
      {key("NmsRandomizationRuns"), "SCALER", {"NMSAutopilot=0", "NmsRandomizationTest=1"}},
      {key("PcaRandomizationRuns"), "PRINAX", {"PCARandomizationTest=1"}, true},
      {key("CcaRandomizationRuns"), "DIRGRAD", {"CcaRandomizationTest=1"}, true},
      {key("IndicatorRandomizationRuns"),
       "FIDELITY",
       {"IndicatorRandomizationTest=1"},
       true,
       false,
       true},
      {key("MantelRandomizationRuns"), "MATCORR", {"MantelRandomizationTest=1"}, true, false, true},
      // PERMANOVA takes the counts of an options file written elsewhere beyond the dialog's.
      {key("PerMANOVARandomizationRuns"),
       "PERMANOVA",
       {"PerMANOVARandomizationTest=1"},
       true,
       true},
      {key("NMSRandomSeeds"), "SCALER", {"NMSAutopilot=0", "NMSRandomOption=1"}},
      {key("PcaRandomSeeds"), "PRINAX", {"PCARandomizationTest=1", "PcaRandomOption=1"}},
      {key("CcaRandomSeeds"), "DIRGRAD", {"CcaRandomizationTest=1", "CcaRandomOption=1"}},
      {key("IndicatorRandomSeeds"),
       "FIDELITY",
       {"IndicatorRandomizationTest=1", "IndicatorRandomOption=1"},
       false,
       false,
       true},
      {key("MantelRandomSeeds"),
       "MATCORR",
       {"MantelRandomizationTest=1", "MantelRandomOption=1"},
       false,
       false,
       true},
      {key("PerMANOVARandomSeeds"),
       "PERMANOVA",
       {"PerMANOVARandomizationTest=1", "PerMANOVARandomOption=1"}},
      {key("PowerPValue"), "MODIFY", {"TransOption=1"}, false, false, true},
      {key("RelPValue"), "MODIFY", {"TransOption=7"}, false, false, true},
      {key("Constant"), "MODIFY", {"TransOption=22"}, false, false, true},
      {key("Cutoff"), "MARGINS", {"RowColOutliersOption=2"}, false, false, true},
      {key("QuadratSize"), "DIGEST", {"SummaryType=2", "CompactDataType=0"}},
      {key("TreeCutOff"), "DIGEST", {"SummaryType=2", "CompactDataType=0", "ExcludeTrees=1"}},
      {key("CurveSteps"), "DENSITY", {}, false, false, true},
      {key("LognormalConstant"), "DENSITY", {"LognormalMethod=1"}, false, false, true},
      {key("FixedPercent"), "DENSITY", {}, false, false, true},
  };
}

// A value line that the engines read as `v` (F12.3 takes a number without a point as
// thousandths, so a point is always written).
std::string valueLine(double v, fw::opt::Number number) {
  if (number == fw::opt::Number::Whole) return std::to_string(static_cast<long long>(v));
  std::string t = fw::opt::numberText(v, number);
  if (t.find('e') != std::string::npos) {
    // Fixed notation, in no locale's form.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(static_cast<float>(v)),
                                 std::chars_format::fixed, 9);
    t.assign(buf, r.ptr);
  }
  if (t.find('.') == std::string::npos) t += ".";
  return t;
}

TEST(EngineRanges, EachEngineTakesBothEndsOfEveryRangeAndRefusesJustOutsideByName) {
  const std::vector<RangeReader> readers = rangeReaders();
  for (const fw::opt::Range& range : fw::opt::kRanges) {
    const fw::opt::Record* rec = fw::opt::recordByNumber(range.record);
    ASSERT_NE(rec, nullptr);
    SCOPED_TRACE(std::string(rec->key) + " (record " + std::to_string(rec->record) + ")");
    int engines = 0;
    for (const RangeReader& r : readers) {
      if (r.record != range.record) continue;
      ++engines;
      SCOPED_TRACE(r.engine);
      const auto step = [&](double bound) {
        return range.number == fw::opt::Number::Whole ? 1.0
                                                      : std::max(std::fabs(bound), 1.0) * 1e-4;
      };
      const double bottom = range.aboveLo ? range.lo + step(range.lo) : range.lo;
      for (const double inside : {bottom, range.hi}) {
        const std::string err =
            errorWith(r.engine, *rec, valueLine(inside, range.number), r.settings);
        EXPECT_EQ(err.find("outside its range"), std::string::npos) << inside << ":\n" << err;
        EXPECT_EQ(err.find("Error reading Fenwix options file"), std::string::npos) << err;
      }
      if (r.ownRules) continue;
      const double below = range.aboveLo ? range.lo : range.lo - step(range.lo);
      const double above = range.hi + step(range.hi);
      for (const double outside : {below, above}) {
        const std::string err =
            errorWith(r.engine, *rec, valueLine(outside, range.number), r.settings);
        if ((outside == above && r.takesMore) || (outside == below && r.takesNone)) {
          EXPECT_EQ(err.find("outside its range"), std::string::npos) << err;
          continue;
        }
        const std::string named = "The option \"" + std::string(rec->key) + "\" is " +
                                  fw::opt::numberText(outside, range.number) +
                                  ", outside its range: ";
        const std::string own = "a whole number from 1 to 2147483646";
        EXPECT_NE(err.find(named + (r.takesMore ? own : fw::opt::rangeText(range)) + "."),
                  std::string::npos)
            << named << "\n"
            << err;
      }
    }
    EXPECT_GT(engines, 0) << "no engine is listed as reading this range";
  }
}

// ---- Refusals of a count against a fixed limit ----

// One refusal of a count against a limit: the engine run that makes it, and the count and the
// limit as the line after the fixed message names them.
struct LimitCase {
  int code;
  const char* what;
  std::function<void(fwtest::EngineRun&)> prepare;  // matrices and settings; the run follows
  const char* engine;
  const char* count;
  const char* limit;
  bool direct = false;  // the engine called on the folder as prepared, without the runner
};

fw::eng::Matrix column(const char* name, int n, const std::function<double(int)>& value) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(value(i));
  return fwtest::matrixByRows(n, 1, v, {}, {name});
}

// Every code whose refusal weighs a count against a fixed limit, each with a run that meets
// it. The size check's and the worksheet's refusals have their own tests beside their code;
// here each is met once more through an engine.
const std::vector<LimitCase>& limitCases() {
  static const std::vector<LimitCase> cases = {
      {4, "the old format's 999 columns",
       [](fwtest::EngineRun& r) {
         fw::eng::Matrix m = fwtest::matrixByRows(2, 1000, std::vector<double>(2000, 1.0));
         fwtest::writeMatrix(r / "huge.wk1", m);
         r.set({"ImportExportOption=2", "FileType=0", "ExportName=@old.txt",
                "ImportExportWorkFile=@huge.wk1"});
       },
       "PORTER", "1,000 columns", "at most 999"},
      {9, "the size of the table of a second stage's file",
       [](fwtest::EngineRun& r) {
         std::string format = "(I5,4(I5,F11.5))";
         format.resize(69, ' ');
         fwtest::writeFile(r / fw::files::kDecoFil, "30000\r\n30000\r\nhuge\r\n" + format +
                                                        "4\r\n    1    1    1.00000\r\n00000\r\n");
         r.writeOptions();
       },
       "DIVISIVE", "30,000 rows and 30,000 columns, 900,000,000 values", "at most 536,848,900",
       true},
      {-9, "a worksheet's 32,767 rows",
       [](fwtest::EngineRun& r) {
         r.main(column("Sp1", 257, [](int i) { return i + 1; }));
         r.set({"Distance=3", "WriteTo=1", "SpreadsheetFileType=0",
                "WriteSpreadsheetFile=@pairs.wk1", "DistanceMatrixFormat=1"});
       },
       "PAIRWISE", "32,896 rows", "at most 32,767"},
      {65, "a grouping variable's 100 groups",
       [](fwtest::EngineRun& r) {
         r.main(fwtest::matrixByRows(101, 2, std::vector<double>(202, 1.0)));
         r.second(column("Grp", 101, [](int i) { return i; }));
         r.set(
             {"RowColOutliersOption=1", "RowColOption=0", "SummaryBreakDown=1", "MRPPVarName=Grp"});
       },
       "MARGINS", "\"Grp\" defines 101 groups", "at most 100"},
      {81, "TWINSPAN's smallest group", [](fwtest::EngineRun& r) { r.set("GroupSize=1"); },
       "DIVISIVE", "is 1", "from 2"},
      {82, "TWINSPAN's indicators", [](fwtest::EngineRun& r) { r.set("Indicators=16"); },
       "DIVISIVE", "is 16", "to 15"},
      {83, "TWINSPAN's species in the table", [](fwtest::EngineRun& r) { r.set("Species=0"); },
       "DIVISIVE", "is 0", "from 1"},
      {84, "TWINSPAN's levels of division", [](fwtest::EngineRun& r) { r.set("Divisions=15"); },
       "DIVISIVE", "is 15", "to 14"},
      {98, "CCA's variables below the rows",
       [](fwtest::EngineRun& r) {
         r.main(fwtest::matrixByRows(3, 2, {1, 2, 3, 4, 5, 6}));
         r.second(fwtest::matrixByRows(3, 3, {1, 0, 2, 3, 1, 0, 2, 2, 1}));
       },
       "DIRGRAD", "3 columns for 3 rows", "at most 2"},
      {111, "the pairs a line of the condensed format",
       [](fwtest::EngineRun& r) {
         fwtest::writeFile(r / "in.txt", "x\r\n(I5,4(I5,F11.5))\r\n250\r\n");
         r.set({"ImportExportOption=1", "ImportName=@in.txt", "ModifyOption=0", "FileType=2"});
       },
       "PORTER", "250 pairs", "at most 247"},
      {165, "blocked MRPP's 1,000 blocks",
       [](fwtest::EngineRun& r) {
         std::vector<double> second;
         for (int i = 0; i < 2002; ++i) second.insert(second.end(), {double(i % 2), double(i / 2)});
         r.main(column("Sp1", 2002, [](int i) { return i % 7; }));
         r.second(fwtest::matrixByRows(2002, 2, second, {}, {"Group", "Block"}));
         r.set({"MRPPGroupingMatrix=1", "MRPPVarName=Group", "BMRPPVarName=Block",
                "BMRPPDistance=3", "BMRPPAverage=0", "BMRPPMedian=0", "MRPPExclude=0",
                "MRPPPairwise=0"});
       },
       "BLOCKED", "\"Block\" defines 1,001 groups", "at most 1,000"},
      {241, "a discrete distribution's bins",
       [](fwtest::EngineRun& r) {
         r.main(fwtest::matrixByRows(2, 1, {0, 999}));
         r.set({"DistributionVariable=Sp1", "DistributionType=1"});
       },
       "DENSITY", "1,000 bins", "at most 999"},
  };
  return cases;
}

// Codes whose messages speak of a size or a limit but refuse no count against a fixed one.
const std::map<int, const char*> kNoCountLimit = {
    {38, "a value beyond the arcsine's domain"},
    {71, "raised by no engine"},
    {72, "raised by no engine"},
    {86, "raised by no engine"},
    {87, "raised by no engine"},
    {100, "raised by no engine"},
    {190, "raised by no engine"},
    {201, "raised by no engine"},
    {227, "a probability out of its bounds"},
    {254, "raised by no engine"},
    {255, "a value beyond single precision"},
    {262, "a value beyond single precision"},
    {264, "counts a damaged file cannot hold: the limit is the file's length"},
    {301, "eigenvalues beyond single precision"},
};

struct DefinedError {
  int code;
  const char* message;
};
constexpr DefinedError kDefinedErrors[] = {
#define FW_ERROR(code, name, lacking, message) {code, message},
#define FW_ERROR_OLDER(code, tables, message)
#include "fenwix/formats/errors.def"
#undef FW_ERROR
#undef FW_ERROR_OLDER
};

// Each run is refused with its code's message and, after it, a line naming the count and the
// limit. The list is checked against the table of messages: a code whose message speaks of
// too many, too large, exceeding, a maximum or bounds is in it or set apart with a reason.
TEST(CountLimits, EachRefusalNamesTheCountAndTheLimitAfterItsMessage) {
  std::set<int> listed;
  for (const LimitCase& c : limitCases()) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.what);
    listed.insert(c.code);
    fwtest::EngineRun run(c.engine);
    c.prepare(run);
    if (c.direct)
      run.call();
    else
      EXPECT_FALSE(run.run());
    const std::string err = run.has(fw::files::kError) ? run.read(fw::files::kError) : "";
    const std::string message = fw::eng::errorFileText(c.code, 0, 0, "");
    ASSERT_FALSE(message.empty());
    const std::size_t at = err.find(message);
    ASSERT_NE(at, std::string::npos) << err;
    // The line that names them comes after the message, the last of the file.
    const std::string after = err.substr(at + message.size());
    const std::size_t lastStart = after.rfind("\r\n", after.size() - 3);
    const std::string last = after.substr(lastStart == std::string::npos ? 0 : lastStart + 2);
    EXPECT_NE(last.find(c.count), std::string::npos) << err;
    EXPECT_NE(last.find(c.limit), std::string::npos) << err;
  }
  for (const DefinedError& e : kDefinedErrors) {
    if (!e.message) continue;
    std::string lower(e.message);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const bool speaks =
        lower.find("too many") != std::string::npos ||
        lower.find("too large") != std::string::npos || lower.find("exceed") != std::string::npos ||
        lower.find("maximum") != std::string::npos || lower.find("bounds") != std::string::npos ||
        lower.find("larger") != std::string::npos;
    if (!speaks) continue;
    EXPECT_TRUE(listed.count(e.code) != 0 || kNoCountLimit.count(e.code) != 0)
        << e.code << " " << e.message << ": neither in the cases nor set apart";
  }
}

}  // namespace
