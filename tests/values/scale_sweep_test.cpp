// Every engine on the sample community (30 plots by 12 species, samples/gradients.wk1)
// times 1e-30, 1e-6, 1e6, 1e30 and up to 3e37, with the options that change the scale of what
// it writes, held against the same run on the data as they are. Every number read back
// from the report, the graph score and curve files and the exports is the unscaled
// run's number, or that number times the factor or a power of it (scale-free values are
// the power 0), as closely as the digits of both texts allow; or the run is refused
// with a message that names what failed. No field of asterisks, no two fields run
// together, no zero for a value that is not zero, and no scaled value shown less
// accurately than four digits (or the unscaled run's own digits) show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/results/gphfile.h"
#include "fenwix/results/grfile.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::eng::Matrix;
using Settings = std::vector<std::string>;

// ---- the data ----------------------------------------------------------------------

Matrix sample(const char* name, double scale) {
  Matrix m = fwtest::readMatrix(fwtest::sourceDir() / "samples" / name);
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j) m.x(i, j) = static_cast<float>(m.x(i, j) * scale);
  return m;
}

// Groups of the 30 plots: G the elevation band (5 groups of 6), B the moisture step (6
// blocks, each with one plot of every group), as the plots' names P<band>-<step> say.
Matrix groups() {
  std::vector<double> v;
  for (int band = 1; band <= 5; ++band)
    for (int step = 1; step <= 6; ++step) {
      v.push_back(band);
      v.push_back(step);
    }
  return fwtest::matrixByRows(30, 2, v, {}, {"G", "B"});
}

// The species file: code, name and a full name for each species of the sample.
void writeSpecies(const fwtest::EngineRun& run, const Matrix& m) {
  std::string text;
  for (int j = 0; j < m.ncols; ++j) {
    std::string code = std::to_string(j + 1);
    code.insert(0, 4 - code.size(), ' ');
    text += code + " " + m.colname[j] + " Species " + std::to_string(j + 1) + "\r\n";
  }
  fwtest::writeFile(run / "species.txt", text);
}

// Traits of the 12 species (the optima of their responses to moisture and elevation, as
// samples/make_samples.py sets them, on scales up to 100), times `scale`.
Matrix traits(double scale) {
  const double optima[12][2] = {{0.95, 0.10}, {1.00, 0.00}, {0.80, 0.30}, {0.70, 0.60},
                                {0.50, 0.40}, {0.40, 0.70}, {0.30, 0.50}, {0.10, 0.30},
                                {0.05, 0.10}, {0.30, 0.95}, {0.60, 1.00}, {0.20, 1.05}};
  std::vector<double> v;
  for (const auto& o : optima) {
    v.push_back(scale * 100 * o[0]);
    v.push_back(scale * (10 + 50 * o[1]));
  }
  return fwtest::matrixByRows(12, 2, v, {}, {"Moisture", "Elev"});
}

// The environmental matrix (moisture 0..100, elevation 300..1500) times `scale`.
Matrix environment(double scale) { return sample("gradients_env.wk1", scale); }

enum class Second : std::uint8_t { None, Environment, ScaledEnvironment, ScaledTraits, Groups };

// ---- inputs of engines that read more than the matrices ------------------------------

// An ordination of the plots to place new ones into: the calibration data (the sample at
// the run's scale) and scores on two axes, the plots' steps along the two gradients times
// `scoreScale`.
void calibrationScaled(fwtest::EngineRun& run, const Matrix& m, double scoreScale) {
  fwtest::writeMatrix(run / "calib.wk1", m);
  std::vector<float> scores(static_cast<std::size_t>(2 * m.nrows));
  for (int i = 0; i < m.nrows; ++i) {
    const int band = i / 6 + 1, step = i % 6 + 1;  // P<band>-<step>
    scores[static_cast<std::size_t>(i)] = static_cast<float>((step - 3.25) * scoreScale);
    scores[static_cast<std::size_t>(m.nrows + i)] =
        static_cast<float>((2.0 * band - 5.5) * scoreScale);
  }
  fwtest::writeFile(run / "calib.gph",
                    fw::gph::graphFileText("Calibration", 2, m.nrows, scores, m.rowname,
                                           fw::gph::GraphKind::Points));
  run.set({"CalibrationDataFile=@calib.wk1", "CalibrationScoresFile=@calib.gph"});
}

// The scores as an ordination has them, in the units of its configuration whatever the
// data's unit.
void calibration(fwtest::EngineRun& run, const Matrix& m, double) { calibrationScaled(run, m, 1); }

// The scores in the data's unit (an ordination placed into scores times a factor gives
// its placements times that factor).
void scaledCalibration(fwtest::EngineRun& run, const Matrix& m, double scale) {
  calibrationScaled(run, m, scale);
}

// The sample as a compact data file (two-line form: the plot's name, then its species
// numbers and values), with the species file.
void compactData(fwtest::EngineRun& run, const Matrix& m, double) {
  std::string text;
  for (int i = 0; i < m.nrows; ++i) {
    text += m.rowname[static_cast<std::size_t>(i)] + "\r\n";
    for (int j = 0; j < m.ncols; ++j) {
      if (m.x(i, j) == 0) continue;
      // The shortest digits that read back to the value, with a point whatever the locale.
      char value[32];
      const auto end = std::to_chars(value, value + sizeof value, m.x(i, j)).ptr;
      text += " " + std::to_string(j + 1) + " " + std::string(value, end);
    }
    text += "/\r\n";
  }
  fwtest::writeFile(run / "data.txt", text);
  writeSpecies(run, m);
  run.set({"ImportName=@data.txt", "SpeciesFile=@species.txt"});
}

// The second stage of TWINSPAN after the conversion of the data.
void twinspan(fwtest::EngineRun& run, const Matrix&, double) { run.request.runDivisive = true; }

struct Case {
  const char* name;  // unique: the engine and what the options choose
  const char* engine;
  Settings settings;
  Second second = Second::None;
  bool species = false;                     // writes the species file
  std::vector<std::string> selection = {};  // MODIFY's columns
  // Files of random draws seeded by the clock, which no two runs share, and texts of the
  // report lines that show such draws or rounding residues (compared for their form only);
  // and the second stage's input DECO.FIL, the condensed export that PORTER's case holds.
  std::vector<std::string> unseeded = {};
  // An export of fixed columns that abut by its format line (the condensed format): held
  // as the matrix that PORTER imports back from it with these settings.
  Settings importBack = {};
  // Writes the further inputs of the run (with `scale`, the data's factor) and sets
  // what names them.
  void (*prepare)(fwtest::EngineRun&, const Matrix&, double) = nullptr;
  // Runs at every scale: a refusal, even by name, fails the case.
  bool neverRefused = false;
};

// The options that change the scale of what each engine writes; engines whose options
// do not (presence-based or relativized results) run once with their defaults.
const Case kCases[] = {
    {"PRINAX covariance", "PRINAX", {"PCAOption=1"}},
    {"PRINAX cross-products", "PRINAX", {"PCAOption=2"}},
    {"DIRGRAD", "DIRGRAD", {}, Second::Environment, false, {}, {"Residual ="}},
    {"POLAR Euclidean", "POLAR", {"BcordDistance=3"}},
    {"ACCUM Euclidean", "ACCUM", {"SpeciesAreaDistance=3"}},
    {"DENSITY continuous",
     "DENSITY",
     {"DistributionVariable=Poapratn", "DistributionType=0", "CurveSteps=20"}},
    // Cover values counted at whole numbers: refused by name where rounding loses them
    // (x 1e-30, 1e-6), where the whole numbers are too many to bin (x 1e6) and where the
    // variance passes single precision (x 1e30 and up).
    {"DENSITY discrete",
     "DENSITY",
     {"DistributionVariable=Poapratn", "DistributionType=1", "CurveSteps=20"}},
    {"LINKAGE Euclidean", "LINKAGE", {"ClustrDistance=3", "PrintDistanceMatrix=1"}},
    {"NESTEDNESS",
     "NESTEDNESS",
     {},
     Second::None,
     false,
     {},
     {"DISCREPANCIES.TXT", "under null hypothesis", "Variance of d", "Standard deviation of d",
      "probability", "Probability", "= z", "Nestedness, N_a", "= p,", "number of runs"}},
    {"RANKABUN", "RANKABUN", {}},
    {"GRPDIFF Euclidean",
     "GRPDIFF",
     {"MRPPGroupingMatrix=1", "MRPPVarName=G", "MRPPDistance=3"},
     Second::Groups},
    {"BLOCKED Euclidean",
     "BLOCKED",
     {"MRPPGroupingMatrix=1", "MRPPVarName=G", "BMRPPVarName=B", "BMRPPDistance=3"},
     Second::Groups},
    {"PERMANOVA Euclidean",
     "PERMANOVA",
     {"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVADistance=3",
      "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=9", "PerMANOVARandomOption=1",
      "PerMANOVARandomSeeds=7"},
     Second::Groups},
    {"FIDELITY",
     "FIDELITY",
     {"MRPPGroupingMatrix=1", "MRPPVarName=G", "IndicatorRandomOption=1", "IndicatorRandomSeeds=7"},
     Second::Groups},
    {"MATCORR Euclidean with pairs",
     "MATCORR",
     {"MainMantelDistance=3", "SecondMantelDistance=3", "WriteMantelList=1",
      "MantelRandomizationTest=0"},
     Second::Environment},
    {"MARGINS summary", "MARGINS", {"RowColOutliersOption=1", "RowColOption=2"}},
    {"MARGINS outliers Euclidean",
     "MARGINS",
     {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=3", "OutlierDistance=3",
      "Cutoff=1.0"}},
    {"PAIRWISE Euclidean comma-delimited",
     "PAIRWISE",
     {"WriteTo=2", "SpreadsheetFileType=1", "WriteSpreadsheetFile=@dist.csv",
      "DistanceMatrixFormat=1", "Distance=3"}},
    {"PAIRWISE squared Euclidean worksheet",
     "PAIRWISE",
     {"WriteTo=2", "SpreadsheetFileType=0", "WriteSpreadsheetFile=@dist.wk1",
      "DistanceMatrixFormat=0", "Distance=7"}},
    {"PRODUCT weighted averages not normalized",
     "PRODUCT",
     {"MultiplyType=4", "Normalize=0", "Divide=2"},
     Second::ScaledTraits},
    {"PRODUCT A'E", "PRODUCT", {"MultiplyType=0", "Normalize=0", "Divide=0"}, Second::Environment},
    {"ROSTER",
     "ROSTER",
     {"SpeciesFile=@species.txt", "SpeciesNumbers=1", "SpeciesNames=1", "SpeciesAbundanceValues=1",
      "SpeciesAggregateAverages=1"},
     Second::None,
     true},
    {"JUMBLE", "JUMBLE", {}, Second::None, false, {}, {"TEMP.WK1"}},
    {"MODIFY relativized by maxima",
     "MODIFY",
     {"ModifyOption=0", "RowCol=0", "TransOption=7", "RelPValue=1"},
     Second::None,
     false,
     {"Carexaqu", "Typhalat", "Juncueff", "Salixbeb", "Poapratn", "Festrubr", "Achilmil",
      "Artemfri", "Boutegra", "Pinuspon", "Vacciniu", "Dryasoct"}},
    {"SCALER Euclidean",
     "SCALER",
     {"NmsDistance=3", "NMSRealRuns=1", "NMSStepDown=0", "NMSRandomOption=1", "NMSRandomSeeds=1200",
      "WriteDistance=1", "WriteCoordinates=1", "ListStress=1", "WriteConfiguration=1",
      "PlotDistance=1", "VarimaxRotation=1", "NMSGraphCol=1"}},
    {"PORTER export old",
     "PORTER",
     {"ImportExportOption=2", "FileType=0", "ExportName=@x.txt", "ExpDbsOmitZeros=0"}},
    {"PORTER export condensed",
     "PORTER",
     {"ImportExportOption=2", "FileType=2", "ExportName=@x.txt", "ExpDbsOmitZeros=0"},
     Second::None,
     false,
     {},
     {},
     {"ImportExportOption=1", "ImportName=@x.txt", "FileType=2", "ModifyOption=0"}},
    {"PORTER export list",
     "PORTER",
     {"ImportExportOption=2", "FileType=3", "ExpDbsNumbers=1", "ExportName=@x.txt",
      "ExpDbsOmitZeros=0"}},
    {"PORTER export list in exponent form",
     "PORTER",
     {"ImportExportOption=2", "FileType=3", "ExpDbsNumbers=2", "ExportName=@x.txt",
      "ExpDbsOmitZeros=0"}},
    {"PORTER export comma-delimited",
     "PORTER",
     {"ImportExportOption=2", "FileType=4", "ExportName=@x.txt", "ExpDbsOmitZeros=0"}},
    {"PORTER export compact",
     "PORTER",
     {"ImportExportOption=2", "FileType=1", "ExportName=@x.txt", "SpeciesFile=@species.txt",
      "ExpDbsNumbers=1"},
     Second::None,
     true},
    {.name = "PRINAX covariance with the cross-products listed and the randomization test",
     .engine = "PRINAX",
     .settings = {"PCAOption=1", "PCAPrint=1", "PCAGraphCol=2", "PCARandomizationTest=1",
                  "PcaRandomOption=1", "PcaRandomSeeds=7", "PcaRandomizationRuns=9"}},
    {.name = "POLAR squared Euclidean with distances, residuals and column scores",
     .engine = "POLAR",
     .settings = {"BcordDistance=7", "ListDistance=1", "ListResidual=1", "BcordGraphCol=1"}},
    {.name = "ACCUM squared Euclidean", .engine = "ACCUM", .settings = {"SpeciesAreaDistance=7"}},
    {.name = "DIRGRAD environment in its units, Hill's scaling, scores from the main matrix",
     .engine = "DIRGRAD",
     .settings = {"CcaScaledBy=1", "CcaScalingScores=2", "CcaScoreGraph=1"},
     .second = Second::ScaledEnvironment,
     .unseeded = {"Residual ="}},
    {.name = "LINKAGE squared Euclidean Ward two-way",
     .engine = "LINKAGE",
     .settings = {"ClustrDistance=7", "ClustrMethod=5", "ClusterTwoWay=1",
                  "PrintDistanceMatrix=1"}},
    {.name = "GRPDIFF squared Euclidean pairwise",
     .engine = "GRPDIFF",
     .settings = {"MRPPGroupingMatrix=1", "MRPPVarName=G", "MRPPDistance=7", "MRPPPairwise=1"},
     .second = Second::Groups},
    {.name = "BLOCKED squared Euclidean median-aligned pairwise",
     .engine = "BLOCKED",
     .settings = {"MRPPGroupingMatrix=1", "MRPPVarName=G", "BMRPPVarName=B", "BMRPPDistance=7",
                  "BMRPPMedian=1", "MRPPPairwise=1"},
     .second = Second::Groups},
    {.name = "PERMANOVA in blocks squared Euclidean pairwise",
     .engine = "PERMANOVA",
     .settings = {"PerMANOVADesign=4", "PerMANOVAFactor1=G", "PerMANOVAFactor2=B",
                  "PerMANOVADistance=7", "PerMANOVAPairwise=1", "PerMANOVARandomizationTest=1",
                  "PerMANOVARandomizationRuns=9", "PerMANOVARandomOption=1",
                  "PerMANOVARandomSeeds=7"},
     .second = Second::Groups},
    {.name = "MATCORR squared Euclidean against relative Euclidean, both listed, randomized",
     .engine = "MATCORR",
     .settings = {"MainMantelDistance=7", "SecondMantelDistance=4", "MantelListFirst=1",
                  "MantelListSecond=1", "MantelRandomizationTest=1", "MantelRandomizationRuns=9",
                  "MantelRandomOption=1", "MantelRandomSeeds=7"},
     .second = Second::Environment},
    {.name = "MARGINS summary by groups",
     .engine = "MARGINS",
     .settings = {"RowColOutliersOption=1", "RowColOption=0", "SummaryBreakDown=1",
                  "MRPPVarName=G"},
     .second = Second::Groups},
    {.name = "MARGINS outliers of columns squared Euclidean",
     .engine = "MARGINS",
     .settings = {"RowColOutliersOption=2", "OutliersOption=1", "Outlier=3", "OutlierDistance=7",
                  "Cutoff=1.0"}},
    {.name = "PAIRWISE Euclidean to the result as a list",
     .engine = "PAIRWISE",
     .settings = {"WriteTo=0", "DistanceMatrixFormat=2", "Distance=3"}},
    {.name = "PAIRWISE Euclidean to the result as a matrix",
     .engine = "PAIRWISE",
     .settings = {"WriteTo=0", "DistanceMatrixFormat=0", "Distance=3"}},
    {.name = "PRODUCT (A'E)' divided by the count",
     .engine = "PRODUCT",
     .settings = {"MultiplyType=2", "Normalize=0", "Divide=1"},
     .second = Second::ScaledEnvironment},
    {.name = "MODIFY squared",
     .engine = "MODIFY",
     .settings = {"ModifyOption=0", "TransOption=1", "PowerPValue=2"},
     .selection = {"Carexaqu", "Typhalat", "Juncueff", "Salixbeb", "Poapratn", "Festrubr",
                   "Achilmil", "Artemfri", "Boutegra", "Pinuspon", "Vacciniu", "Dryasoct"}},
    {.name = "MODIFY adjusted to column means",
     .engine = "MODIFY",
     .settings = {"ModifyOption=0", "RowCol=1", "TransOption=10"}},
    {.name = "PLACER Euclidean one axis at a time, every score file",
     .engine = "PLACER",
     .settings = {"NmsDistance=3", "Method=1", "Intermediate=1", "ScoresTextFile=1",
                  "ScoresGraphFile=1", "ScoresSpreadsheet=1", "SpreadsheetHeaderRows=1",
                  "ScoresTextFileName=@scores.txt", "ScoresGraphFileName=@scores.gph",
                  "ScoresSpreadsheetFileName=@scores.wk1"},
     .prepare = calibration},
    {.name = "PLACER Euclidean simultaneous axes",
     .engine = "PLACER",
     .settings = {"NmsDistance=3", "Method=0", "Flag=1", "UserFlag=20."},
     .prepare = calibration},
    {.name = "PLACER Euclidean one axis at a time into scaled scores, with the search",
     .engine = "PLACER",
     .settings = {"NmsDistance=3", "Method=1", "Intermediate=1", "ScoresTextFile=1",
                  "ScoresGraphFile=1", "ScoresSpreadsheet=1", "SpreadsheetHeaderRows=1",
                  "ScoresTextFileName=@scores.txt", "ScoresGraphFileName=@scores.gph",
                  "ScoresSpreadsheetFileName=@scores.wk1"},
     .prepare = scaledCalibration,
     .neverRefused = true},
    {.name = "PLACER Euclidean simultaneous axes into scaled scores, with the search",
     .engine = "PLACER",
     .settings = {"NmsDistance=3", "Method=0", "Intermediate=1", "ScoresTextFile=1",
                  "ScoresTextFileName=@scores.txt"},
     .prepare = scaledCalibration,
     .neverRefused = true},
    {.name = "DIGEST summary",
     .engine = "DIGEST",
     .settings = {"SummaryType=2", "CompactDataType=1", "CompactRowName=Plots",
                  "CompactColName=Species", "Statistical=1", "Verification=1", "TreeList=1"},
     .prepare = compactData},
    {.name = "DIGEST import",
     .engine = "DIGEST",
     .settings = {"SummaryType=1", "ImportDataType=1", "ImportRowName=Plots",
                  "ImportColName=Species", "ModifyOption=0"},
     .prepare = compactData},
    {.name = "DIGEST trees by diameter",
     .engine = "DIGEST",
     .settings = {"SummaryType=2", "CompactDataType=0", "CompactRowName=Plots",
                  "CompactColName=Species", "Statistical=1", "TreeDataUnits=0", "QuadratSize=0.1"},
     .prepare = compactData},
    {.name = "DETREND DCA",
     .engine = "PORTER",
     .settings = {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=1"},
     .unseeded = {"DECO.FIL"}},
    {.name = "DETREND RA",
     .engine = "PORTER",
     .settings = {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=2"},
     .unseeded = {"DECO.FIL"}},
    {.name = "DIVISIVE presence-absence",
     .engine = "PORTER",
     .settings = {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=3",
                  "TwinSpanCutLevel=2"},
     .unseeded = {"DECO.FIL"},
     .prepare = twinspan},
};

// The last makes the largest cell of the sample (60) 3e37, near the single-precision top.
const double kScales[] = {1e-30, 1e-6, 1e6, 1e30, 5e35};

// ---- reading numbers back --------------------------------------------------------------

struct Token {
  double value = 0;
  int digits = 0;      // significant digits shown
  double halfUlp = 0;  // half a unit of the last digit shown
};

// A text that is one number ("12.5", "-.125", "1.2500E-07", "1.", "7", "1.2D+03").
bool number(std::string_view t, Token& out) {
  if (t.empty()) return false;
  std::string s(t);
  if (s[0] == '+') s.erase(0, 1);
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  double v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) {
    // "5." and ".5" as Fortran writes them
    if (s.back() == '.' && s.size() > 1) {
      s.pop_back();
      e = s.data() + s.size();
      r = std::from_chars(s.data(), e, v);
      if (r.ec != std::errc() || r.ptr != e) return false;
    } else {
      return false;
    }
  }
  // Digits: from the first non-zero digit of the mantissa to its last digit.
  const std::size_t ex = s.find_first_of("Ee");
  const std::string mant = s.substr(0, ex);
  int exponent = 0;
  if (ex != std::string::npos)
    std::from_chars(s.data() + ex + 1 + (s[ex + 1] == '+'), s.data() + s.size(), exponent);
  const std::size_t point = mant.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mant.size() - point - 1);
  int digits = 0;
  bool started = false;
  for (char c : mant) {
    if (c >= '1' && c <= '9') started = true;
    if (started && c >= '0' && c <= '9') ++digits;
  }
  out.value = v;
  out.digits = digits;
  out.halfUlp = 0.5 * std::pow(10.0, exponent - decimals);
  return true;
}

bool allOf(std::string_view t, std::string_view chars) {
  return !t.empty() && t.find_first_not_of(chars) == std::string_view::npos;
}

// Two numbers with nothing between them ("293.563-282.277", "58744.43750454844.43750");
// whole numbers joined by a hyphen are text (pages "32-46", plots "P1-2").
bool runTogether(std::string_view t) {
  if (t.size() > 1 && t.back() == '.') t.remove_suffix(1);  // the end of a sentence
  if (!allOf(t, "0123456789.+-Ee") || t.find('.') == t.npos) return false;
  if (std::count(t.begin(), t.end(), '.') >= 2) return true;
  for (std::size_t i = 1; i < t.size(); ++i)
    if ((t[i] == '-' || t[i] == '+') && t[i - 1] != 'E' && t[i - 1] != 'e') return true;
  return false;
}

struct Reading {
  std::vector<std::vector<Token>> lines;  // the numbers of each line
  std::vector<std::string> text;          // each line as written
  std::vector<std::string> faults;        // asterisks and fields run together
};

Reading readText(const std::string& content) {
  Reading r;
  for (const std::string& line : fwtest::lines(content)) {
    r.text.push_back(line);
    r.lines.emplace_back();
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    // Banners of asterisks, and character plots (frames of dots, points of asterisks),
    // are text.
    const bool banner = first != std::string::npos && ((line[first] == '*' && line[last] == '*') ||
                                                       (line[first] == '.' && line[last] == '.') ||
                                                       line.find("....") != std::string::npos);
    std::string tok;
    const auto flush = [&] {
      Token t;
      if (number(tok, t)) {
        r.lines.back().push_back(t);
      } else if (tok == "NaN" || tok == "Infinity" || tok == "-Infinity" || tok == "Inf" ||
                 tok == "-Inf") {
        r.faults.push_back("no finite number: " + line);
      } else if (!banner && allOf(tok, "*") && tok.size() >= 4) {
        r.faults.push_back("asterisks: " + line);
      } else if (!banner && runTogether(tok)) {
        r.faults.push_back("fields run together: " + line);
      }
      tok.clear();
    };
    for (char c : line) {
      if (c == ' ' || c == ',' || c == '\t' || c == '=' || c == '(' || c == ')' || c == ':')
        flush();
      else
        tok += c;
    }
    flush();
  }
  return r;
}

Reading readSheet(const fs::path& file) {
  Reading r;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return r;
  fw::wk1::RecordStream in(f.get(), 0);
  fw::wk1::Record rec;
  r.lines.emplace_back();
  r.text.emplace_back("worksheet cells");
  while (in.next(rec) == fw::wk1::RecordStream::Status::Ok) {
    fw::wk1::Cell c;
    if (fw::wk1::decodeCell(rec, c) && c.kind == fw::wk1::CellKind::Number) {
      Token t;
      t.value = c.value;
      t.digits = 17;
      t.halfUlp = std::fabs(c.value) * 6e-8;  // a single-precision value in a double
      r.lines.back().push_back(t);
    }
  }
  return r;
}

// The files of a run that hold its results: everything it wrote but its inputs.
// A distributions file (binary single precision): a line a record, its x and every curve's
// value, each carrying the digits a float holds.
Reading readCurves(const fs::path& file) {
  Reading r;
  fw::gr::Content c;
  if (fw::gr::readFile(file, c) != fw::gr::ReadStatus::Ok) {
    r.faults.push_back("the distributions file cannot be read");
    return r;
  }
  for (int rec = 0; rec < c.records; ++rec) {
    r.text.push_back(c.pointNames.empty() ? "record" : c.pointNames[static_cast<std::size_t>(rec)]);
    r.lines.emplace_back();
    for (int v = 0; v < c.variables; ++v) {
      const float x = c.value(rec, v);
      if (c.isMissing(x)) continue;
      if (!std::isfinite(x)) r.faults.push_back("a value that is not a number");
      const float up = std::nextafter(x, x >= 0 ? HUGE_VALF : -HUGE_VALF);
      r.lines.back().push_back({x, 7, 0.5 * std::fabs(static_cast<double>(up) - x)});
    }
  }
  return r;
}

std::map<std::string, Reading> outputs(const fwtest::EngineRun& run) {
  static const std::set<std::string> inputs = {
      "main.wk1",          "second.wk1",      "species.txt",      "calib.wk1",
      "calib.gph",         "data.txt",        fw::files::kWork,   fw::files::kWork2,
      fw::files::kOptions, fw::files::kError, ".fenwix5-run.lock"};
  std::map<std::string, Reading> out;
  for (const auto& entry : fs::directory_iterator(run.path())) {
    const std::string name = entry.path().filename().string();
    if (inputs.contains(name) || !entry.is_regular_file()) continue;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.ends_with(".wk1"))
      out[name] = readSheet(entry.path());
    else if (lower.ends_with(".gr"))
      out[name] = readCurves(entry.path());
    else
      out[name] = readText(fwtest::readFile(entry.path()));
  }
  return out;
}

// ---- holding one run against the other ----------------------------------------------

// Whether b (at `scale`) is a, times scale to a power from -4 to 4 (a variance of a
// statistic of squared distances goes with the fourth power), within the digits both show
// (and single precision's rounding); the power found in `power`.
// A logarithm of a value that scales (a log-normal fit, a dominance curve's log abundance)
// moves by the logarithm of the factor instead: power 0.
// A value that scales may also carry the rounding of the largest value of its line (scores
// and loadings are sums of terms of that size): `lineLargest`, the largest magnitude of a's
// line.
bool scaledAlike(const Token& a, const Token& b, double scale, int& power, double lineLargest) {
  constexpr double kRounding = 2e-5;  // single-precision arithmetic along the way
  // The line's rounding is allowed only where no power matches without it.
  for (double share : {0.0, kRounding}) {
    for (int p : {0, 1, 2, -1, -2, 3, 4, -3, -4}) {
      const double f = std::pow(scale, p);
      if (!std::isfinite(f) || f == 0) continue;
      const double want = a.value * f;
      const double carried = p == 0 ? 0.0 : share * lineLargest * std::fabs(f);
      const double tol =
          a.halfUlp * std::fabs(f) + b.halfUlp + kRounding * std::fabs(want) + carried;
      if (std::fabs(b.value - want) <= tol) {
        power = p;
        return true;
      }
    }
  }
  power = 0;
  for (double shift : {std::log10(scale), std::log(scale)}) {
    const double want = a.value + shift;
    const double tol = a.halfUlp + b.halfUlp + kRounding * (std::fabs(a.value) + std::fabs(shift));
    if (std::fabs(b.value - want) <= tol) return true;
  }
  return false;
}

// Whether b, the value a times f, is as accurate as four significant digits (or as a's
// own digits, when it shows fewer): a field that keeps fewer digits of a scaled value
// than that has lost them ("0.00000001" for 1.45e-8).
// A value at or below this share of its line's largest is rounding residue (a curve's
// floor, a tail within single precision's reach of 0): it carries no digits to hold.
constexpr double kResidue = 1e-6;

bool asAccurate(const Token& a, const Token& b, double f) {
  constexpr double kFourDigits = 5e-4;  // half a unit of the fourth digit, at most
  constexpr double kRounding = 2e-5;
  const double want = a.value * f;
  const double room =
      a.halfUlp * std::fabs(f) + (kRounding + (a.digits >= 4 ? kFourDigits : 0)) * std::fabs(want);
  return std::fabs(b.value - want) <= room;
}

// What is wrong with `b`, the files of the run at `scale`, held against `a`; empty when
// nothing is.
std::vector<std::string> compare(const std::map<std::string, Reading>& a,
                                 const std::map<std::string, Reading>& b, double scale,
                                 const std::vector<std::string>& unseeded) {
  std::vector<std::string> bad;
  for (const auto& [name, ra] : a) {
    if (std::find(unseeded.begin(), unseeded.end(), name) != unseeded.end()) continue;
    const auto it = b.find(name);
    if (it == b.end()) {
      bad.push_back(name + " is missing");
      continue;
    }
    const Reading& rb = it->second;
    // The first fault of each file tells what is wrong with it.
    const std::size_t before = bad.size();
    if (!rb.faults.empty()) bad.push_back(name + ": " + rb.faults.front());
    if (ra.lines.size() != rb.lines.size()) {
      bad.push_back(name + ": " + std::to_string(rb.lines.size()) + " lines, not " +
                    std::to_string(ra.lines.size()));
      continue;
    }
    for (std::size_t l = 0; l < ra.lines.size() && bad.size() == before; ++l) {
      const auto& la = ra.lines[l];
      const auto& lb = rb.lines[l];
      const std::string where = name + " line " + std::to_string(l + 1) + ": \"" + rb.text[l] +
                                "\" against \"" + ra.text[l] + "\"";
      if (la.size() != lb.size()) {
        bad.push_back(where + " (another count of numbers)");
        continue;
      }
      // The time a run took is no number of its results.
      if (ra.text[l].find("minutes elapsed time") != std::string::npos) continue;
      const bool drawn = std::any_of(unseeded.begin(), unseeded.end(), [&](const std::string& u) {
        return ra.text[l].find(u) != std::string::npos;
      });
      double lineLargest = 0;
      for (const Token& t : la) lineLargest = std::max(lineLargest, std::fabs(t.value));
      for (std::size_t k = 0; k < la.size(); ++k) {
        const Token &ta = la[k], &tb = lb[k];
        int power = 0;
        if (drawn && (ta.value == 0) == (tb.value == 0)) {
          continue;
        } else if (ta.value != 0 && tb.value == 0) {
          bad.push_back(where + " (a zero for a value that is not zero)");
        } else if (!scaledAlike(ta, tb, scale, power, lineLargest)) {
          bad.push_back(where + " (number " + std::to_string(k + 1) + " differs)");
        } else if (power != 0 && std::fabs(ta.value) > kResidue * lineLargest &&
                   !asAccurate(ta, tb, std::pow(scale, power))) {
          bad.push_back(where + " (number " + std::to_string(k + 1) + " lost digits)");
        } else {
          continue;
        }
        break;
      }
    }
  }
  return bad;
}

// Refusals that say nothing of what failed.
bool namesWhatFailed(const std::string& error) {
  for (const char* vague : {"Unexpected condition", "Error writing temporary file.",
                            "Eigenanalysis failed -- program terminated."})
    if (error.find(vague) != std::string::npos) return false;
  return !error.empty();
}

std::unique_ptr<fwtest::EngineRun> runAt(const Case& c, double scale) {
  auto run = std::make_unique<fwtest::EngineRun>(c.engine);
  run->options.Description = "Scale sweep";
  run->request.expectGraphFiles = false;
  const Matrix m = sample("gradients.wk1", scale);
  run->main(m);
  switch (c.second) {
    case Second::None:
      break;
    case Second::Environment:
      run->second(environment(1));
      break;
    case Second::ScaledEnvironment:  // in hundreds, so that 5e35 still fits
      run->second(environment(scale / 100));
      break;
    case Second::ScaledTraits:
      run->second(traits(scale));
      break;
    case Second::Groups:
      run->second(groups());
      break;
  }
  if (c.species) writeSpecies(*run, m);
  run->set(c.settings);
  if (c.prepare) c.prepare(*run, m, scale);
  if (!c.selection.empty()) run->request.selection = c.selection;
  run->run();
  return run;
}

// The files of a run read back, an export of abutting columns through its import.
// The file imported is the one that the import settings name ("ImportName=@x.txt").
std::map<std::string, Reading> outputsOf(const Case& c, const fwtest::EngineRun& run) {
  std::map<std::string, Reading> out = outputs(run);
  std::string file;
  for (const std::string& s : c.importBack)
    if (s.starts_with("ImportName=@")) file = s.substr(12);
  if (file.empty() || !run.has(file)) return out;
  out.erase(file);
  fwtest::EngineRun in("PORTER");
  in.request.expectGraphFiles = false;
  fwtest::writeFile(in / file, run.read(file));
  in.set(c.importBack);
  if (!in.run()) {
    out[file].faults.push_back("import failed: " + in.told());
  } else {
    out[file] = readSheet(in / fw::files::kTemp);
  }
  return out;
}

TEST(ScaleSweep, EveryNumberWrittenHoldsAtEveryScaleOrTheRunIsRefusedByName) {
  std::set<std::string> names;
  for (const Case& c : kCases) {
    ASSERT_TRUE(names.insert(c.name).second) << c.name;
    SCOPED_TRACE(c.name);
    const auto one = runAt(c, 1);
    if (one->has(fw::files::kError)) {
      ADD_FAILURE() << "the unscaled run fails: " << one->told();
      continue;
    }
    const auto reference = outputsOf(c, *one);
    for (const auto& [file, reading] : reference) {
      for (const std::string& f : reading.faults) ADD_FAILURE() << file << ": " << f;
    }
    for (double scale : kScales) {
      std::ostringstream label;
      label << c.name << " at " << scale;
      SCOPED_TRACE(label.str());
      const auto run = runAt(c, scale);
      std::vector<std::string> bad;
      if (run->has(fw::files::kError)) {
        if (c.neverRefused) bad.push_back("refused: " + run->error());
        if (!namesWhatFailed(run->error()))
          bad.push_back("refused without a cause: " + run->error());
        if (run->has(fw::files::kResult)) {
          for (const std::string& f : readText(run->result()).faults) bad.push_back(f);
        }
      } else {
        bad = compare(reference, outputsOf(c, *run), scale, c.unseeded);
      }
      for (const std::string& b : bad) ADD_FAILURE() << b;
    }
  }
}

}  // namespace
