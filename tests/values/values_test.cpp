// Large and tiny values across the engines, and the program's own working files written
// through symbolic links. Every engine runs on one small matrix scaled to each magnitude
// from 1e4 to 1e38 and to 1e-40: whether it succeeds or refuses, no worksheet it writes
// holds an infinite or undefined number and its report presents none (no "Infinity",
// "NaN" or field of asterisks). The refusals that replace such results name what failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::eng::Matrix;
using Settings = std::vector<std::string>;

bool endsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
      return false;
  return true;
}

// The first number cell of a worksheet that is not finite, as "col,row"; empty when none.
std::string nonFiniteCell(const fs::path& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return "cannot open";
  fw::wk1::RecordStream in(f.get(), 0);
  fw::wk1::Record rec;
  while (in.next(rec) == fw::wk1::RecordStream::Status::Ok) {
    fw::wk1::Cell c;
    if (fw::wk1::decodeCell(rec, c) && c.kind == fw::wk1::CellKind::Number &&
        !std::isfinite(c.value))
      return std::to_string(c.col) + "," + std::to_string(c.row);
  }
  return {};
}

// A line of a report that presents a number as infinite, undefined or asterisks. Banners
// (a line that begins and ends with asterisks), footnote marks and the points of a
// character plot are text, not numbers: a field of asterisks is a run of four or more
// (the narrowest number field of a report) that stands between blanks, digits or the
// line's ends, where a plot's points meet its frame.
std::string badReportLine(const std::string& report) {
  const auto edge = [](const std::string& line, std::size_t i) {
    return i >= line.size() || line[i] == ' ' || std::isdigit(static_cast<unsigned char>(line[i]));
  };
  for (const std::string& line : fwtest::lines(report)) {
    if (line.find("Infinity") != std::string::npos || line.find("NaN") != std::string::npos)
      return line;
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    if (first == std::string::npos || (line[first] == '*' && line[last] == '*')) continue;
    for (std::size_t i = line.find("****"); i != std::string::npos; i = line.find("****", i)) {
      std::size_t end = i;
      while (end < line.size() && line[end] == '*') ++end;
      if ((i == 0 || edge(line, i - 1)) && edge(line, end)) return line;
      i = end;
    }
  }
  return {};
}

// The sweep's matrix: 6 sample units by 4 species, all positive and distinct, times
// `scale`; a second matrix with a grouping variable G (two groups of 3), a quantitative E
// and a blocking variable B (three blocks, each with one unit of either group).
Matrix scaled(double scale) {
  std::vector<double> v;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) v.push_back(scale * (1 + ((i * 5 + j * 3) % 7) + 0.25 * j));
  return fwtest::matrixByRows(6, 4, v);
}
// R's vegan `dune` (20 sample units by 30 species, cover classes 0-9), times `scale`.
Matrix dune(double scale) { return fwtest::duneMatrix(scale); }
Matrix groupsMatrix() {
  return fwtest::matrixByRows(6, 3, {1, 0.5, 1, 1, 1.5, 2, 1, 2, 3, 2, 3.5, 1, 2, 4, 2, 2, 5.5, 3},
                              {}, {"G", "E", "B"});
}

// The species file of the sweep's matrix: code, name and full name of Sp1 .. Sp4.
void writeSpecies(const fwtest::EngineRun& run) {
  std::string text;
  for (int j = 1; j <= 4; ++j)
    text += "   " + std::to_string(j) + " Sp" + std::to_string(j) + "      Species " +
            std::to_string(j) + "\r\n";
  fwtest::writeFile(run / "species.txt", text);
}

// The matrix as a one-line compact data file (unit, then species code and value pairs),
// the values as the shortest text that reads back to the same single-precision number.
void writeCompact(const fwtest::EngineRun& run, const Matrix& m) {
  std::string text;
  for (int i = 0; i < m.nrows; ++i) {
    text += "P" + std::to_string(i + 1);
    for (int j = 0; j < m.ncols; ++j) {
      char buf[32];
      const auto end = std::to_chars(buf, buf + sizeof buf, m.x(i, j)).ptr;
      text += "," + std::to_string(j + 1) + "," + std::string(buf, end);
    }
    text += "/\r\n";
  }
  fwtest::writeFile(run / "data.txt", text);
  writeSpecies(run);
}

// The calibration PLACER places new units against: the same matrix with its scores from a
// SCALER run (when that run gives scores at this magnitude).
void writeCalibration(const fwtest::EngineRun& run, const Matrix& m) {
  fwtest::EngineRun scaler("SCALER");
  scaler.main(m);
  scaler.set({"NMSRealRuns=1", "NMSStepDown=0", "NMSRandomOption=1", "NMSRandomSeeds=1200"});
  scaler.run();
  fwtest::writeMatrix(run / fw::files::kCalibWk1, m);
  if (scaler.has(fw::files::kGraphRow))
    fwtest::writeFile(run / fw::files::kCalibGph, scaler.read(fw::files::kGraphRow));
}

struct EngineCase {
  const char* engine;
  Settings settings;
  bool second = false;                      // the groups matrix as the second matrix
  std::vector<std::string> selection = {};  // the selection list, when the engine reads one
  // The input files beside the matrices that the engine reads (species, compact data,
  // calibration), written from the scaled matrix.
  void (*prepare)(const fwtest::EngineRun&, const Matrix&) = nullptr;
};

// The settings that take each engine past the checks it makes of its options, so that
// the sweep runs its computation: grouping and blocking variables, the files it reads
// beside the matrices and where it writes.

const EngineCase kEngines[] = {
    {"SCALER", {"NMSRealRuns=1", "NMSStepDown=0", "NMSRandomOption=1", "NMSRandomSeeds=1200"}},
    {"PLACER",
     {"CalibrationDataFile=@CALIB.WK1", "CalibrationScoresFile=@CALIB.GPH"},
     false,
     {},
     writeCalibration},
    {"PRINAX", {}},
    {"DIRGRAD", {}, true},
    {"POLAR", {}},
    {"ACCUM", {}},
    {"DENSITY", {"DistributionVariable=Sp1", "DistributionType=0", "CurveSteps=20"}},
    {"LINKAGE", {}},
    {"NESTEDNESS", {}},
    {"RANKABUN", {}},
    {"BLOCKED", {"MRPPGroupingMatrix=1", "MRPPVarName=G", "BMRPPVarName=B"}, true},
    {"FIDELITY", {"MRPPGroupingMatrix=1", "MRPPVarName=G"}, true},
    {"GRPDIFF", {"MRPPGroupingMatrix=1", "MRPPVarName=G"}, true},
    {"MATCORR", {}, true},
    {"PERMANOVA",
     {"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVARandomizationTest=1",
      "PerMANOVARandomizationRuns=9", "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=7"},
     true},
    {"PORTER", {"ImportExportOption=2", "FileType=3", "ExportName=@list.txt", "ExpDbsNumbers=1"}},
    {"MODIFY",
     {"ModifyOption=0", "TransOption=1", "PowerPValue=2"},
     false,
     {"Sp1", "Sp2", "Sp3", "Sp4"}},
    {"PAIRWISE", {"WriteTo=2", "SpreadsheetFileType=0", "WriteSpreadsheetFile=@dist.wk1"}},
    {"DIGEST",
     {"ImportName=@data.txt", "SpeciesFile=@species.txt", "SummaryType=1", "ImportDataType=1",
      "ImportAggregate=0", "ImportRowName=Plots", "ImportColName=Species"},
     false,
     {},
     writeCompact},
    {"JUMBLE", {}},
    {"MARGINS", {"RowColOutliersOption=1", "RowColOption=2"}},
    {"PRODUCT", {"MultiplyType=0", "Normalize=0", "Divide=0"}, true},
    {"ROSTER",
     {"SpeciesFile=@species.txt", "SpeciesNumbers=1", "SpeciesNames=1", "SpeciesAbundanceValues=1",
      "SpeciesAggregateAverages=1"},
     false,
     {},
     [](const fwtest::EngineRun& run, const Matrix&) { writeSpecies(run); }},
};

// The sweep takes every engine of the list of engines, but the second stages, which run
// only after PORTER has written their input.
TEST(ValueSweep, TakesEveryEngineOfTheList) {
  const std::string_view listed[] = {
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) #name,
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  };
  std::set<std::string_view> swept;
  for (const EngineCase& e : kEngines) swept.insert(e.engine);
  for (std::string_view name : listed) {
    if (name == "DETREND" || name == "DIVISIVE") continue;
    EXPECT_TRUE(swept.contains(name)) << name;
  }
  EXPECT_EQ(swept.size(), std::size(listed) - 2);
}

TEST(ValueSweep, NoEngineWritesOrReportsAnInfiniteOrAsteriskNumber) {
  const double magnitudes[] = {1e4,  1e8,  1e12, 1e16, 1e20,  1e24,  1e28,
                               1e32, 1e36, 3e37, 1e38, 1e-20, 1e-31, 1e-40};
  for (const EngineCase& e : kEngines) {
    for (double scale : magnitudes) {
      SCOPED_TRACE(std::string(e.engine) + " at " + std::to_string(scale));
      fwtest::EngineRun run(e.engine);
      run.options.Description = "Value sweep";
      run.request.expectGraphFiles = false;
      // 1e38 times the fixture's largest factor is beyond single precision: the largest
      // magnitude keeps every cell just below the maximum.
      const Matrix m = scaled(scale == 1e38 ? 3.4e38 / 8 : scale);
      run.main(m);
      if (e.second) run.second(groupsMatrix());
      if (e.prepare) e.prepare(run, m);
      run.set(e.settings);
      if (!e.selection.empty()) run.request.selection = e.selection;
      const bool ran = run.run();
      // At a plain magnitude every engine gets past its checks and computes.
      if (scale == 1e4) {
        EXPECT_TRUE(ran) << run.told();
      }
      for (const auto& entry : fs::directory_iterator(run.path())) {
        const std::string name = entry.path().filename().string();
        if (endsWithNoCase(name, ".wk1")) {
          EXPECT_EQ(nonFiniteCell(entry.path()), "") << name;
        }
      }
      if (run.has(fw::files::kResult)) {
        EXPECT_EQ(badReportLine(run.result()), "");
      }
    }
  }
}

// Small values through each export and back through the import of the same format: every
// cell comes back non-zero and as close as the format's digits allow (the old format and
// the comma-delimited one: the same single-precision value). The exports used to write
// such values as zeros (or with a digit or two) and report "Export completed".
TEST(ValueSweep, ExportsKeepSmallValues) {
  struct Format {
    const char* name;
    Settings out, in;
    double tolerance;  // relative, of a value read back
  };
  const Settings list = {"FileType=3",        "ImpDbsMethod=0",       "ImpDbsFirstLine=1",
                         "ImpDbsTab=1",       "ImpDbsComma=0",        "ImpDbsSpace=0",
                         "ImpDbsSemicolon=0", "ImpDbsDoubleQuotes=0", "ImpDbsSingleQuotes=0"};
  const Format formats[] = {
      {"comma-delimited", {"FileType=4"}, {"FileType=4"}, 0},  // the same single-precision value
      {"list, real numbers", {"FileType=3", "ExpDbsNumbers=1", "ExpDbsDelimiter=0"}, list, 1e-5},
      {"list, exponent form", {"FileType=3", "ExpDbsNumbers=2", "ExpDbsDelimiter=0"}, list, 1e-5},
      {"condensed", {"FileType=2"}, {"FileType=2"}, 1e-6},
      {"old", {"FileType=0"}, {"FileType=0"}, 0},
  };
  for (const Format& f : formats) {
    for (double scale : {1e-3, 1e-6, 1e-10, 1e-20, 1e-30}) {
      SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(scale));
      const Matrix m = scaled(scale);
      fwtest::EngineRun out("PORTER");
      out.main(m);
      out.set({"ImportExportOption=2", "ExportName=@x.txt", "ExpDbsQuotedStrings=0",
               "ExpDbsOmitZeros=0"});
      out.set(f.out);
      ASSERT_TRUE(out.run()) << out.told();
      fwtest::EngineRun in("PORTER");
      fwtest::writeFile(in / "x.txt", out.read("x.txt"));
      in.set({"ImportExportOption=1", "ImportName=@x.txt", "ModifyOption=0"});
      in.set(f.in);
      ASSERT_TRUE(in.run()) << in.told();
      const Matrix back = fwtest::readMatrix(in / fw::files::kTemp);
      ASSERT_EQ(back.xmat.size(), m.xmat.size());
      for (std::size_t k = 0; k < m.xmat.size(); ++k) {
        EXPECT_NE(back.xmat[k], 0.0f) << k;
        EXPECT_LE(std::fabs(static_cast<double>(back.xmat[k]) - m.xmat[k]),
                  f.tolerance * std::fabs(static_cast<double>(m.xmat[k])))
            << k << ": " << back.xmat[k] << " for " << m.xmat[k];
      }
    }
  }
}

// Each case of a result that is not a finite single-precision number: before, the engine
// wrote it (inf or nan into a new matrix, "Infinity" into the report) and reported
// success; now the run stops with a message that names what failed.
TEST(ValueRefusals, ResultsBeyondSinglePrecisionStopTheRunNamingWhatFailed) {
  struct Case {
    const char* name;
    const char* engine;
    Matrix main;
    std::optional<Matrix> second;
    Settings settings;
    std::vector<std::string> selection;
    std::string error;  // the error file
  };
  const Matrix big = fwtest::matrixByRows(3, 2, {1, 2, 3, 1e20, 5, 6});
  const Case cases[] = {
      {"MODIFY power 2 of 1e20",
       "MODIFY",
       big,
       std::nullopt,
       {"ModifyOption=0", "TransOption=1", "PowerPValue=2"},
       {"Sp1", "Sp2"},
       "Error writing new matrix.\r\n Row:     2\r\nA value is not a finite single-precision "
       "number\r\n(too large, or undefined).  Column: Sp2     \r\n"},
      {"PRODUCT near the single-precision maximum",
       "PRODUCT",
       fwtest::matrixByRows(2, 2, {3e38, 3e38, 1, 1}),
       fwtest::matrixByRows(2, 1, {2, 2}, {}, {"E"}),
       {"MultiplyType=0", "Normalize=0", "Divide=0"},
       {},
       "Error writing new matrix.\r\n Row:     1\r\nA value is not a finite single-precision "
       "number\r\n(too large, or undefined).  Column: E       \r\n"},
      {"PERMANOVA with Euclidean distances near 1e19",
       "PERMANOVA",
       fwtest::matrixByRows(6, 1, {0, 1.8e19, 0, 1.8e19, 0, 1.8e19}),
       groupsMatrix(),
       {"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVADistance=3",
        "PerMANOVARandomizationTest=0"},
       {},
       "Error calculating distance matrix.\r\nThe sums of squared distances are beyond single "
       "precision (infinite): the data hold\r\nvalues too large for this distance measure. "
       "Consider dividing the data by a constant.\r\n"},
      {"DENSITY variance of values from 1e20",
       "DENSITY",
       fwtest::matrixByRows(4, 1, {1e20, 3e20, 2e20, 5e20}),
       std::nullopt,
       {"DistributionVariable=Sp1", "DistributionType=0", "CurveSteps=20"},
       {},
       "A statistic is beyond single precision (infinite or undefined).\r\nConsider dividing or "
       "multiplying the data by a constant.\r\n"},
      // Normal single-precision values, whose range of 4e-34 leaves densities beyond it
      // (values below its normal numbers are refused by name as they are read).
      {"DENSITY densities of values near 1e-34",
       "DENSITY",
       fwtest::matrixByRows(4, 1, {1e-34, 3e-34, 2e-34, 5e-34}),
       std::nullopt,
       {"DistributionVariable=Sp1", "DistributionType=0", "CurveSteps=20"},
       {},
       "The values are too small for single precision: their densities cannot be held.\r\n"
       "Consider multiplying the data by a constant.\r\n"},
      {"MARGINS sums near 3.3e38",
       "MARGINS",
       fwtest::matrixByRows(2, 3, {3.3e38, 3.3e38, 1, 1, 2, 3}),
       std::nullopt,
       {"RowColOutliersOption=1", "RowColOption=2"},
       {},
       "A statistic is beyond single precision (infinite or undefined).\r\nConsider dividing or "
       "multiplying the data by a constant.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::EngineRun run(c.engine);
    run.request.expectGraphFiles = false;
    run.main(c.main);
    if (c.second) run.second(*c.second);
    run.set(c.settings);
    if (!c.selection.empty()) run.request.selection = c.selection;
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.error(), c.error);
    for (const char* sheet : {fw::files::kTemp, fw::files::kTemp2, fw::files::kDominance})
      EXPECT_FALSE(run.has(sheet)) << sheet;
    if (run.has(fw::files::kResult)) {
      EXPECT_EQ(badReportLine(run.result()), "");
    }
  }
}

// A value beyond single precision in the data every engine reads: one above its largest
// number is refused by the reader, naming the row and column; one other than zero below its
// normal numbers (which keeps a few digits, or none and reads as 0) by the engine, naming
// the column by number and name. Before, MATCORR, MARGINS, PRODUCT and most others computed
// on what was left of it or wrote it back. In the second matrix, the columns an engine uses
// are checked (the whole matrix where it is all used, the grouping and blocking variables
// where only they are) and the message says it is the second matrix's; a value in a column
// the engine does not use leaves the run alone.
TEST(ValueRefusals, DataBeyondSinglePrecisionAreRefusedByColumnInEveryEngine) {
  struct Where {
    const char* engine;
    int column;           // 1-based column of the matrix that gets the value
    const char* name;     // its name
    bool second = false;  // the value in the second matrix (groupsMatrix)
    bool refused = true;  // false: the engine does not use the column and runs (a value too
                          // large for the reader is refused wherever it is)
  };
  std::vector<Where> wheres;
  for (const EngineCase& e : kEngines) {
    const std::string name = e.engine;
    if (name == "DIGEST") continue;  // reads compact data, no matrix
    // DENSITY reads only its variable, which the settings make Sp3.
    wheres.push_back({e.engine, 3, "Sp3     "});
  }
  const Where seconds[] = {
      {"DIRGRAD", 2, "E       ", true},        {"MATCORR", 2, "E       ", true},
      {"PRODUCT", 2, "E       ", true},        {"GRPDIFF", 1, "G       ", true},
      {"FIDELITY", 1, "G       ", true},       {"PERMANOVA", 1, "G       ", true},
      {"BLOCKED", 1, "G       ", true},        {"BLOCKED", 3, "B       ", true},
      {"GRPDIFF", 2, "E       ", true, false},
  };
  wheres.insert(wheres.end(), std::begin(seconds), std::end(seconds));
  for (const Where& w : wheres) {
    const EngineCase& e =
        *std::find_if(std::begin(kEngines), std::end(kEngines),
                      [&](const EngineCase& c) { return std::string(c.engine) == w.engine; });
    for (double value : {1e-40, -1e-50, 1e39}) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%g", value);
      SCOPED_TRACE(std::string(w.engine) + (w.second ? " second " : " main ") + w.name + " " +
                   shown);
      fwtest::EngineRun run(e.engine);
      run.request.expectGraphFiles = false;
      const Matrix m = scaled(1);
      run.main(m);
      if (e.second) run.second(groupsMatrix());
      if (e.prepare) e.prepare(run, m);
      run.set(e.settings);
      if (std::string(w.engine) == "DENSITY") run.set({"DistributionVariable=Sp3"});
      if (!e.selection.empty()) run.request.selection = e.selection;
      // Data row 2 is the sheet's row 5 (0-based), below the definition and names rows.
      fwtest::setSheetCell(run / (w.second ? "second.wk1" : "main.wk1"), w.column, 5, value);
      const bool ran = run.run();
      if (!w.refused && value < 1) {
        EXPECT_TRUE(ran) << run.told();
        continue;
      }
      EXPECT_FALSE(ran);
      const std::string error = run.error();
      if (value > 1) {
        EXPECT_NE(error.find(" Row:     2\r\nA value is too large for single precision.  Column: " +
                             std::string(w.name)),
                  std::string::npos)
            << error;
      } else {
        EXPECT_NE(error.find("A value of the data is below single precision (too small to "
                             "hold).\r\nConsider multiplying the data by a constant.\r\n"
                             "Column number     " +
                             std::to_string(w.column) + "   Name: " + w.name + "\r\n"),
                  std::string::npos)
            << error;
        EXPECT_EQ(error.find("second matrix") != std::string::npos, w.second) << error;
      }
      for (const char* sheet : {fw::files::kTemp, fw::files::kTemp2, fw::files::kDominance,
                                "list.txt", "dist.wk1", fw::files::kGraphRow})
        EXPECT_FALSE(run.has(sheet)) << sheet;
    }
  }
}

// A cell nothing can be computed from stops the read naming its row and column, in the
// engines that once named the row alone.
TEST(ValueRefusals, CellsThatAreNotSinglesAreNamedByRowAndColumn) {
  const Settings permanova = {"PerMANOVADesign=0", "PerMANOVAFactor1=G",
                              "PerMANOVARandomizationTest=0"};
  for (const char* engine : {"LINKAGE", "PERMANOVA"}) {
    SCOPED_TRACE(engine);
    fwtest::EngineRun run(engine);
    run.request.expectGraphFiles = false;
    run.main(scaled(1));
    run.second(groupsMatrix());
    fwtest::setSheetCell(run / "main.wk1", 2, 5, std::numeric_limits<double>::quiet_NaN());
    if (std::string(engine) == "PERMANOVA") run.set(permanova);
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.told(),
              "Error reading main matrix.\n Row:     2\nA value is not a number (infinite or "
              "undefined).  Column: Sp2     \n");
  }
}

// The program's own working files are replaced when a symbolic link stands at their name
// in the working folder: the file the link names, elsewhere, keeps its bytes. A file the
// user names (the export) is still written through its link.
TEST(WorkingFileLinks, ScratchNamesReplaceTheLinkAndUserFilesAreWrittenThrough) {
  fwtest::TempDir elsewhere;
  fwtest::EngineRun run("PORTER");
  const std::string precious = "a file of the user's, elsewhere\r\n";
  const char* scratch[] = {fw::files::kWork,  fw::files::kTemp,    fw::files::kResult,
                           fw::files::kError, fw::files::kOptions, fw::files::kReadLog};
  for (const char* name : scratch) {
    fwtest::writeFile(elsewhere / name, precious);
    fs::create_symlink(elsewhere / name, run / name);
  }
  fwtest::writeFile(elsewhere / "export.txt", "old export\r\n");
  fs::create_symlink(elsewhere / "export.txt", run / "export.txt");
  run.main(fwtest::matrixByRows(2, 2, {1, 2, 3, 4}));
  run.set({"ImportExportOption=2", "FileType=4", "ExportName=@export.txt"});
  ASSERT_TRUE(run.run()) << run.told();
  for (const char* name : scratch) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fwtest::readFile(elsewhere / name), precious);
    if (fs::exists(fs::symlink_status(run / name))) {
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(run / name)));
    }
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(run / "export.txt")));
  EXPECT_NE(fwtest::readFile(elsewhere / "export.txt"), "old export\r\n");
}

// The grouping of dune's 20 sample units into four groups of five, for FIDELITY.
Matrix duneGroups() {
  std::vector<double> g;
  for (int i = 0; i < 20; ++i) g.push_back(1 + i % 4);
  return fwtest::matrixByRows(20, 1, g, {}, {"G"});
}

// The text of a report from its first line beginning with `from`, without the run's
// header; empty when no line begins so.
std::string reportFrom(const std::string& report, const std::string& from) {
  const std::size_t at = report.find("\r\n" + from);
  return at == std::string::npos ? std::string() : report.substr(at);
}

// Results that do not depend on the scale of the data are the same on dune times 1 and
// on dune times a magnitude where single-precision sums overflow (1e19 and up) or
// underflow (1e-19 and down): relativizations, indicator values, Sorensen distances and
// their clusters, coefficients of variation, skewness. A centred matrix scales with the
// data. Each runs the way the program runs it.
TEST(ScaledDune, ScaleFreeResultsAreTheSameAtEveryMagnitude) {
  struct Case {
    const char* name;
    const char* engine;
    Settings settings;
    double scale;
    // What is compared: a new matrix (divided by the scale to the power `power`), one
    // column of DOMIN.WK1, or the report from a line on.
    enum class Out { Temp, Dominance, Report } out;
    int power = 0;
    const char* from = "";
    bool groups = false;
  };
  const Settings modify = {"ModifyOption=0", "RowCol=0"};
  const auto with = [](Settings s, std::initializer_list<std::string> more) {
    s.insert(s.end(), more);
    return s;
  };
  using Out = Case::Out;
  const Case cases[] = {
      {"MODIFY by Euclidean length at 1e19", "MODIFY",
       with(modify, {"TransOption=7", "RelPValue=2"}), 1e19, Out::Temp},
      {"MODIFY by totals at 3e37", "MODIFY", with(modify, {"TransOption=7", "RelPValue=1"}), 3e37,
       Out::Temp},
      {"MODIFY by Euclidean length at 1e-31", "MODIFY",
       with(modify, {"TransOption=7", "RelPValue=2"}), 1e-31, Out::Temp},
      {"MODIFY to standard deviates at 1e19", "MODIFY", with(modify, {"TransOption=11"}), 1e19,
       Out::Temp},
      {"MODIFY to standard deviates at 1e-31", "MODIFY", with(modify, {"TransOption=11"}), 1e-31,
       Out::Temp},
      {"MODIFY centred at 3e37", "MODIFY", with(modify, {"TransOption=10"}), 3e37, Out::Temp, 1},
      {"RANKABUN CV at 1e-31", "RANKABUN", {}, 1e-31, Out::Dominance},
      {"RANKABUN CV at 1e7", "RANKABUN", {}, 1e7, Out::Dominance},
      {"FIDELITY at 3e37",
       "FIDELITY",
       {"MRPPGroupingMatrix=1", "MRPPVarName=G", "IndicatorRandomOption=1",
        "IndicatorRandomSeeds=7"},
       3e37,
       Out::Report,
       0,
       "RELATIVE ABUNDANCE",
       true},
      {"LINKAGE with Sorensen at 1e-31",
       "LINKAGE",
       {"ClustrDistance=0", "ClustrMethod=3"},
       1e-31,
       Out::Report,
       0,
       "Distance measure"},
      {"DENSITY skewness at 1e-30",
       "DENSITY",
       {"DistributionVariable=Agrostol", "DistributionType=0", "CurveSteps=20"},
       1e-30,
       Out::Report,
       0,
       "Basic descriptive statistics"},
  };
  const auto runAt = [](const Case& c, double scale, const Matrix& names) {
    auto run = std::make_unique<fwtest::EngineRun>(c.engine);
    run->request.expectGraphFiles = false;
    run->main(dune(scale));
    if (c.groups) run->second(duneGroups());
    run->set(c.settings);
    if (std::string(c.engine) == "MODIFY") run->request.selection = names.colname;
    EXPECT_TRUE(run->run()) << run->told();
    return run;
  };
  const Matrix names = dune(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto one = runAt(c, 1, names);
    const auto scaled = runAt(c, c.scale, names);
    switch (c.out) {
      case Out::Temp:
      case Out::Dominance: {
        const char* file = c.out == Out::Temp ? fw::files::kTemp : fw::files::kDominance;
        const Matrix a = fwtest::readMatrix(*one / file), b = fwtest::readMatrix(*scaled / file);
        ASSERT_EQ(a.xmat.size(), b.xmat.size());
        const double divisor = c.power == 1 ? c.scale : 1.0;
        for (int i = 0; i < a.nrows; ++i)
          for (int j = 0; j < a.ncols; ++j) {
            if (c.out == Out::Dominance && j != 7) continue;  // CV%
            EXPECT_TRUE(fwtest::nearRel(b.x(i, j) / divisor, a.x(i, j), 2e-6, 1e-6))
                << i << "," << j << ": " << b.x(i, j) << " against " << a.x(i, j);
          }
        break;
      }
      case Out::Report: {
        const std::string a = reportFrom(one->result(), c.from);
        EXPECT_NE(a, "");
        if (std::string(c.engine) == "DENSITY") {
          // The skewness line; the other statistics scale.
          const auto line = [](const std::string& text) {
            for (const std::string& l : fwtest::lines(text))
              if (l.find(" = skewness") != std::string::npos) return l;
            return std::string();
          };
          EXPECT_NE(line(one->result()), "");
          EXPECT_EQ(line(scaled->result()), line(one->result()));
        } else {
          EXPECT_EQ(reportFrom(scaled->result(), c.from), a);
        }
        break;
      }
    }
  }
}

// Where a result cannot be had in single precision, the run stops and says why.
TEST(ScaledDune, UnusableMagnitudesAreRefusedByName) {
  struct Case {
    const char* name;
    const char* engine;
    Settings settings;
    double scale;
    bool second;
    std::string error;
  };
  const Case cases[] = {
      {"LINKAGE with Euclidean distances at 1e-31",
       "LINKAGE",
       {},
       1e-31,
       false,
       "Squared distances are below single precision (too small to hold).\r\nConsider multiplying "
       "the data by a constant.\r\n"},
      {"DIRGRAD with totals beyond single precision",
       "DIRGRAD",
       {},
       3.7e37,
       true,
       "A statistic is beyond single precision (infinite or undefined).\r\nConsider dividing or "
       "multiplying the data by a constant.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::EngineRun run(c.engine);
    run.request.expectGraphFiles = false;
    run.main(dune(c.scale));
    if (c.second) run.second(duneGroups());
    run.set(c.settings);
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.error(), c.error);
    if (run.has(fw::files::kResult)) {
      EXPECT_EQ(badReportLine(run.result()), "");
    }
  }
}

}  // namespace
