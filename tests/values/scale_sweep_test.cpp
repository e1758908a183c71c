// Every engine on the sample community (30 plots by 12 species, samples/gradients.wk1)
// times 1e-30, 1e-6, 0.0005, 0.01, 1e6, 1e30 and up to 3e37, and on its plots' proportions
// times 1e4, 1 and 0.0005, with the options that change the scale of what
// it writes and every distance measure of the engines that measure distances, held against
// the same run on the data as they are. Every number read back from the report, the graph
// score and curve files and the exports is the unscaled run's number times the factor to
// one power (scale-free values are the power 0), the same power at every scale, as closely
// as the digits of both texts allow; a zero stays zero or a residue of its line or column.
// A run is refused only where the case expects it, with the message it names. No field of
// asterisks, no two fields run together, no zero for a value that is not zero, and no
// scaled value shown less accurately than four digits (or the unscaled run's own digits)
// show it where its field has room for them, and no name of 8 characters run into the
// number after it. The fixed tables of the reports are read by their layouts' columns as
// well: every row has the layout's width and a number in each number field.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/exact_data.h"
#include "fenwix/formats/editdesc.h"
#include "fenwix/formats/fields.h"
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

// A sample at `scale` as a user would type it in that unit: the decimal each value holds,
// times the factor, read into single precision (a single multiplied by the factor can
// land on a single whose decimal is another number, some 1e-7 off, where arrangements
// that tie at x 1 no longer tie).
Matrix sample(const char* name, double scale) {
  Matrix m = fwtest::readMatrix(fwtest::sourceDir() / "samples" / name);
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      m.x(i, j) = static_cast<float>(fw::eng::decimalValue(m.x(i, j)) * scale);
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

// TWINSPAN with the cut levels 0, 2, 5, 10 and 20 of the data's unit, as a user of that unit
// chooses them.
void scaledCutLevels(fwtest::EngineRun& run, const Matrix& m, double scale) {
  twinspan(run, m, scale);
  std::string levels = "NineUserCutLevels=0";
  for (double level : {2.0, 5.0, 10.0, 20.0}) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(level * scale)).ptr;
    levels += "|" + std::string(text, end);
  }
  run.set({levels});
}

struct Refusal {
  double scale;
  const char* text;
  const char* detail = nullptr;  // a text the lines after the first hold, where given
};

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
  // The refusals the case expects: at each scale listed, the first line of the error (and
  // the detail that says why, where one is given). Any other refusal fails the case, and
  // so does a listed one that does not come.
  std::vector<Refusal> refused = {};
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
    // Each randomized run ranks its own dissimilarities, tied by the shuffled data's decimals
    // as the real run's are: ranked by their singles' equality, pairs tie at one unit and not
    // at another, and a run takes another path to the same stress (85 iterations at x 1e-30,
    // 1e6 and 1e30 for 80 at x 1, run 15).
    {"SCALER Monte Carlo test",
     "SCALER",
     {"NmsDistance=3", "NMSRealRuns=2", "NmsRandomizationTest=1", "NmsRandomizationRuns=20",
      "NMSRandomOption=1", "NMSRandomSeeds=1200"}},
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
     .prepare = scaledCalibration},
    {.name = "PLACER Euclidean simultaneous axes into scaled scores, with the search",
     .engine = "PLACER",
     .settings = {"NmsDistance=3", "Method=0", "Intermediate=1", "ScoresTextFile=1",
                  "ScoresTextFileName=@scores.txt"},
     .prepare = scaledCalibration},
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

// Each engine that measures distances, with every measure the options offer (the first
// setting names it, the others are the engine's defaults): scale-free measures sum the
// data's values as the scaled ones do, and have to hold at every unit as well.
struct DistanceEngine {
  const char* engine;
  const char* key;
  Settings settings;
  Second second = Second::None;
};

const DistanceEngine kDistanceEngines[] = {
    {"POLAR", "BcordDistance", {"BcordGraphCol=1"}},
    {"ACCUM", "SpeciesAreaDistance", {}},
    {"LINKAGE", "ClustrDistance", {"PrintDistanceMatrix=1"}},
    {"GRPDIFF", "MRPPDistance", {"MRPPGroupingMatrix=1", "MRPPVarName=G"}, Second::Groups},
    // BLOCKED takes Euclidean and squared Euclidean distances only, whose cases stand above.
    {"PAIRWISE", "Distance", {"WriteTo=0", "DistanceMatrixFormat=2"}},
    {"MARGINS", "OutlierDistance", {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=3"}},
    {"SCALER",
     "NmsDistance",
     {"NMSRealRuns=1", "NMSStepDown=0", "NMSRandomOption=1", "NMSRandomSeeds=1200",
      "NMSGraphCol=1"}},
};

const char* const kMeasures[] = {"Sorensen",   "relative Sorensen",  "Jaccard",
                                 "Euclidean",  "relative Euclidean", "correlation",
                                 "chi-square", "squared Euclidean"};

// The cases of the grid that the distance engines add, and those it holds of its own.
const Case kMoreCases[] = {
    {.name = "PRINAX Sorensen with weighted-average column scores",
     .engine = "PRINAX",
     .settings = {"PCAOption=3", "PCAGraphCol=1"}},
    {.name = "PRINAX correlation with weighted-average column scores",
     .engine = "PRINAX",
     .settings = {"PCAOption=0", "PCAGraphCol=1"}},
    {.name = "PRINAX cross-products with weighted-average column scores",
     .engine = "PRINAX",
     .settings = {"PCAOption=2", "PCAGraphCol=1"}},
    {.name = "MODIFY Beals smoothing",
     .engine = "MODIFY",
     .settings = {"ModifyOption=0", "TransOption=6", "RowCol=1"}},
    {.name = "POLAR Sorensen, other endpoints, projection and residual distances",
     .engine = "POLAR",
     .settings = {"BcordDistance=0", "BcordEndPoint=1", "AxisProjection=1", "ResidualDistances=1",
                  "ListDistance=1", "ListResidual=1"}},
    {.name = "LINKAGE Sorensen flexible beta with the cycles reported, columns relativized",
     .engine = "LINKAGE",
     .settings = {"ClustrDistance=0", "ClustrMethod=3", "ClustrBetaValue=-0.25", "ClustrInfo=1",
                  "ClusterTwoWay=1", "ColumnRel=1"}},
    {.name = "GRPDIFF Sorensen ranked, other weights",
     .engine = "GRPDIFF",
     .settings = {"MRPPGroupingMatrix=1", "MRPPVarName=G", "MRPPWeight=1", "MRPPTransform=1"},
     .second = Second::Groups},
    {.name = "BLOCKED Sorensen averaged",
     .engine = "BLOCKED",
     .settings = {"MRPPGroupingMatrix=1", "MRPPVarName=G", "BMRPPVarName=B", "BMRPPAverage=1"},
     .second = Second::Groups},
    {.name = "PERMANOVA Sorensen with the F statistics written",
     .engine = "PERMANOVA",
     .settings = {"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVARandomizationTest=1",
                  "PerMANOVARandomizationRuns=9", "PerMANOVARandomOption=1",
                  "PerMANOVARandomSeeds=7", "PerMANOVAWriteFStatistics=1"},
     .second = Second::Groups},
    {.name = "FIDELITY with the randomization test",
     .engine = "FIDELITY",
     .settings = {"MRPPGroupingMatrix=1", "MRPPVarName=G", "IndicatorRandomOption=1",
                  "IndicatorRandomSeeds=7", "IndicatorRandomizationTest=1",
                  "IndicatorRandomizationRuns=9"},
     .second = Second::Groups},
    {.name = "DIRGRAD correlations and the randomization test",
     .engine = "DIRGRAD",
     .settings = {"CcaCorr=1", "CcaHypothesis=1", "CcaRandomizationTest=1", "CcaRandomOption=1",
                  "CcaRandomSeeds=7", "CcaRandomizationRuns=9"},
     .second = Second::Environment,
     .unseeded = {"Residual ="}},
    {.name = "ROSTER aggregate counts and percentages, full names, broken down",
     .engine = "ROSTER",
     .settings = {"SpeciesFile=@species.txt", "SpeciesNumbers=1", "SpeciesNames=1",
                  "SpeciesFullNames=1", "SpeciesAbundanceValues=1", "SpeciesAggregateAverages=1",
                  "SpeciesAggregateCounts=1", "SpeciesAggregatePercentages=1",
                  "SpeciesBreakDown=1"},
     .species = true},
    {.name = "PAIRWISE Sorensen with the correlation of distances",
     .engine = "PAIRWISE",
     .settings = {"WriteTo=0", "DistanceMatrixFormat=2", "Distance=0", "DistanceCorrelation=1"}},
    {.name = "PRODUCT normalized A'E",
     .engine = "PRODUCT",
     .settings = {"MultiplyType=0", "Normalize=1", "Divide=0"},
     .second = Second::Environment},
    {.name = "PRODUCT weighted averages not divided",
     .engine = "PRODUCT",
     .settings = {"MultiplyType=4", "Normalize=0", "Divide=0"},
     .second = Second::ScaledTraits},
    {.name = "DETREND DCA with rare species downweighted, 20 segments, rescaled above 0.5",
     .engine = "PORTER",
     .settings = {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=1",
                  "DcaDownWeight=1", "DcaSegments=20", "DcaRescale=1", "DcaThreshold=0.5"},
     .unseeded = {"DECO.FIL"}},
    {.name = "DETREND RA with rare species downweighted",
     .engine = "PORTER",
     .settings = {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=2",
                  "RaDownWeight=1"},
     .unseeded = {"DECO.FIL"}},
    {.name = "DIVISIVE cut levels of the user's in the data's unit",
     .engine = "PORTER",
     .settings = {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=3",
                  "TwinSpanCutLevel=3"},
     .unseeded = {"DECO.FIL"},
     .prepare = scaledCutLevels},
    {.name = "DIRGRAD environment in its units, centred and standardized, rows optimized",
     .engine = "DIRGRAD",
     .settings = {"CcaScaledBy=0", "CcaScalingScores=1", "CcaScoreGraph=0"},
     .second = Second::ScaledEnvironment,
     .unseeded = {"Residual ="}},
    {.name = "LINKAGE Euclidean group average",
     .engine = "LINKAGE",
     .settings = {"ClustrDistance=3", "ClustrMethod=4"}},
    {.name = "LINKAGE Euclidean centroid two-way",
     .engine = "LINKAGE",
     .settings = {"ClustrDistance=3", "ClustrMethod=6", "ClusterTwoWay=1"}},
    {.name = "POLAR Euclidean minimum deviation endpoints",
     .engine = "POLAR",
     .settings = {"BcordDistance=3", "BcordEndPoint=2", "ListDistance=1"}},
    {.name = "PERMANOVA relative Euclidean",
     .engine = "PERMANOVA",
     .settings = {"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVADistance=4",
                  "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=9",
                  "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=7"},
     .second = Second::Groups},
    {.name = "MATCORR Sorensen against Euclidean of the environment in its units, both listed",
     .engine = "MATCORR",
     .settings = {"MainMantelDistance=0", "SecondMantelDistance=3", "MantelListFirst=1",
                  "MantelListSecond=1", "MantelRandomizationTest=0"},
     .second = Second::ScaledEnvironment},
    {.name = "GRPDIFF Euclidean groups weighted 1/g",
     .engine = "GRPDIFF",
     .settings = {"MRPPGroupingMatrix=1", "MRPPVarName=G", "MRPPDistance=3", "MRPPWeight=2"},
     .second = Second::Groups},
};

// The refusals by name that the cases expect. Squared distances (and the squares that
// every Euclidean distance sums) are held in single precision: refused below x 1e-30
// and above x 1e30. So are eigenvalues of covariances and cross-products. The old
// export format has fixed fields that hold the data at their own unit only; a discrete
// distribution needs counts; a value beyond single precision cannot be stored.
using Refusals = std::vector<Refusal>;
const char* const kSquaresBelow =
    "Squared distances are below single precision (too small to hold).";
const char* const kDistanceMatrix = "Error calculating distance matrix.";
const char* const kStatistic = "A statistic is beyond single precision (infinite or undefined).";
const char* const kEigenBelow = "Eigenvalues are below single precision (too small to hold).";
const char* const kEigenBeyond = "Eigenvalues are beyond single precision (too large to hold).";
const char* const kNewMatrix = "Error writing new matrix.";
const char* const kProductBelow = "A product is below single precision (too small to hold).";
const char* const kDataBelow = "A value of the data is below single precision (too small to hold).";
const char* const kCutLevels = "Cut levels must be whole numbers of thousandths, please try again.";
const char* const kNotThousandths =
    "of thousandths, the step in which levels and values are compared";
const Refusals kSquares = {
    {1e-30, kSquaresBelow}, {1e30, kDistanceMatrix}, {5e35, kDistanceMatrix}};
const Refusals kEigenvalues = {{1e-30, kEigenBelow}, {1e30, kEigenBeyond}, {5e35, kEigenBeyond}};

const std::map<std::string, Refusals>& expectedRefusals() {
  static const std::map<std::string, Refusals> m = {
      {"DENSITY continuous", {{1e30, kStatistic}, {5e35, kStatistic}}},
      {"DENSITY discrete",
       {{1e-30, "The values are not counts: rounded to whole numbers for a discrete"},
        {1e-6, "The values are not counts: rounded to whole numbers for a discrete"},
        {0.0005, "The values are not counts: rounded to whole numbers for a discrete"},
        {0.01, "The values are not counts: rounded to whole numbers for a discrete"},
        {1e6,
         "Too many bins (categories) to plot a discrete distribution. Please select continuous "
         "distribution."},
        {1e30, kStatistic},
        {5e35, kStatistic}}},
      {"DIGEST trees by diameter",
       {{1e-30, kDataBelow},
        {1e30, "A value is too large for single precision.  Column: Poapratn"},
        {5e35, "A value is too large for single precision.  Column: Poapratn"}}},
      {"DIRGRAD", {{5e35, kStatistic}}},
      {"DIRGRAD environment in its units, Hill's scaling, scores from the main matrix",
       {{5e35, kStatistic}}},
      {"DIRGRAD correlations and the randomization test", {{5e35, kStatistic}}},
      {"ACCUM squared Euclidean", kSquares},
      {"GRPDIFF squared Euclidean pairwise", kSquares},
      {"LINKAGE Euclidean", kSquares},
      {"LINKAGE squared Euclidean Ward two-way", kSquares},
      {"MARGINS outliers of columns squared Euclidean", kSquares},
      {"MATCORR squared Euclidean against relative Euclidean, both listed, randomized", kSquares},
      {"PAIRWISE squared Euclidean worksheet", kSquares},
      {"PERMANOVA Euclidean", kSquares},
      {"PERMANOVA in blocks squared Euclidean pairwise", kSquares},
      {"POLAR Euclidean", kSquares},
      {"POLAR squared Euclidean with distances, residuals and column scores", kSquares},
      {"LINKAGE Euclidean group average", kSquares},
      {"LINKAGE Euclidean centroid two-way", kSquares},
      {"POLAR Euclidean minimum deviation endpoints", kSquares},
      {"DIRGRAD environment in its units, centred and standardized, rows optimized",
       {{5e35, kStatistic}}},
      // Values and levels are compared in whole thousandths: levels of a user in a unit
      // that makes them fractions of a thousandth (x 1e-30, 1e-6; the proportions' x 5e-8)
      // or puts one between two thousandths (x 0.0005: 0.0025; x 1e-4: 0.0002) are refused
      // by name.
      {"DIVISIVE cut levels of the user's in the data's unit",
       {{1e-30, kCutLevels, kNotThousandths},
        {1e-6, kCutLevels, kNotThousandths},
        {0.0005, kCutLevels, kNotThousandths},
        {1e-4, kCutLevels, kNotThousandths},
        {5e-8, kCutLevels, kNotThousandths}}},
      {"LINKAGE grid chi-square", {{5e35, kSquaresBelow}}},
      {"POLAR grid chi-square", {{5e35, kSquaresBelow}}},
      {"MODIFY squared", {{1e-30, kDataBelow}, {1e30, kNewMatrix}, {5e35, kNewMatrix}}},
      {"PRINAX covariance", kEigenvalues},
      {"PRINAX cross-products", kEigenvalues},
      {"PRINAX covariance with the cross-products listed and the randomization test", kEigenvalues},
      {"PRINAX cross-products with weighted-average column scores", kEigenvalues},
      {"PRODUCT (A'E)' divided by the count",
       {{1e-30, kProductBelow}, {1e30, kNewMatrix}, {5e35, kNewMatrix}}},
      {"PRODUCT A'E", {{5e35, kNewMatrix}}},
      {"PRODUCT weighted averages not divided",
       {{1e-30, kProductBelow},
        {1e30, "A value is not a finite single-precision number"},
        {5e35, "A value is not a finite single-precision number"}}},
  };
  return m;
}

std::vector<Case> allCases() {
  std::vector<Case> all(std::begin(kCases), std::end(kCases));
  all.insert(all.end(), std::begin(kMoreCases), std::end(kMoreCases));
  static std::vector<std::string> names;  // the cases keep pointers into it
  if (names.empty())
    for (const DistanceEngine& d : kDistanceEngines)
      for (const char* m : kMeasures) names.push_back(std::string(d.engine) + " grid " + m);
  std::size_t n = 0;
  for (const DistanceEngine& d : kDistanceEngines)
    for (int m = 0; m < 8; ++m) {
      Case c;
      c.name = names[n++].c_str();
      // The group tests' chi-square distance needs every species in every group.
      if (std::string(d.engine) == "GRPDIFF" && m == 6) continue;
      // The Euclidean measures of every engine have cases of their own above.
      if (m == 3 || m == 7) continue;
      c.engine = d.engine;
      c.settings = d.settings;
      c.settings.push_back(std::string(d.key) + "=" + std::to_string(m));
      c.second = d.second;
      all.push_back(c);
    }
  for (Case& c : all)
    if (const auto it = expectedRefusals().find(c.name); it != expectedRefusals().end())
      c.refused = it->second;
  return all;
}

// The last makes the largest cell of the sample (60) 3e37, near the single-precision top;
// x 0.0005 and x 0.01 are the small units in between.
const double kScales[] = {1e-30, 1e-6, 0.0005, 0.01, 1e6, 1e30, 5e35};

// The scales the sweep runs at: all of them, or (FW_SWEEP_SCALES, a comma-separated list, as
// the sanitizer tree sets it) those listed, each one of kScales.
std::vector<double> sweptScales() {
  const char* listed = std::getenv("FW_SWEEP_SCALES");
  if (listed == nullptr) return {std::begin(kScales), std::end(kScales)};
  std::vector<double> scales;
  std::istringstream in(listed);
  for (std::string item; std::getline(in, item, ',');) {
    const double scale = std::strtod(item.c_str(), nullptr);
    if (std::find(std::begin(kScales), std::end(kScales), scale) == std::end(kScales))
      ADD_FAILURE() << "FW_SWEEP_SCALES: " << item << " is not a scale of the sweep";
    else
      scales.push_back(scale);
  }
  return scales;
}

// The data as proportions of each plot's total, the commonest relativization: runs on
// the proportions times 1e4 are held against those on the proportions themselves (x
// 1e-4 of them) and on the proportions times 0.0005 (x 5e-8), whose values carry more
// significant digits than a fixed number of decimals shows.
const double kProportionScales[] = {1e-4, 5e-8};
constexpr double kProportionsUnit = 1e4;

// Cases that do not yet hold at the small units and on proportions, each with what goes
// wrong there; they are held at the other scales. A case leaves this list with its fix.
const std::map<std::string, const char*>& openAtSmallUnits() {
  static const std::map<std::string, const char*> m = {};
  return m;
}

// Cases that do not hold on proportions alone, with the reason.
const std::map<std::string, const char*>& openOnProportions() {
  static const std::map<std::string, const char*> m = {
      // An axis has converged when the squared change of its unit-variance scores is below
      // 1e-13, the rounding of single precision: the proportions times 1e4 round otherwise
      // than the proportions themselves, and an axis stops an iteration sooner or later
      // (axis 1 after 50 or 51), which adds or takes away a line of the iteration log. A
      // factor of 2 to a power rounds alike and keeps every line; the scores agree.
      {"DIRGRAD", "an axis converges an iteration sooner or later on the data's own rounding"},
      {"DIRGRAD correlations and the randomization test",
       "an axis converges an iteration sooner or later on the data's own rounding"},
      {"DIRGRAD environment in its units, Hill's scaling, scores from the main matrix",
       "an axis converges an iteration sooner or later on the data's own rounding"},
      {"DIRGRAD environment in its units, centred and standardized, rows optimized",
       "an axis converges an iteration sooner or later on the data's own rounding"},
      {"DENSITY discrete", "proportions are no counts: refused, as at x 1e-6"},
      // NMS ties two dissimilarities where the data's decimals make them equal. Proportions
      // rounded to single precision at each unit are other decimals at each: two Sorensen
      // (and Jaccard) dissimilarities that differ at x 1 are equal at x 1e-4, and the
      // solution takes the tie.
      {"SCALER grid Sorensen", "two dissimilarities tie at one unit's decimals, not another's"},
      {"SCALER grid Jaccard", "two dissimilarities tie at one unit's decimals, not another's"},
  };
  return m;
}

Matrix proportions(double scale) {
  Matrix m = sample("gradients.wk1", 1);
  for (int i = 0; i < m.nrows; ++i) {
    double total = 0;
    for (int j = 0; j < m.ncols; ++j) total += m.x(i, j);
    for (int j = 0; j < m.ncols; ++j)
      m.x(i, j) = static_cast<float>(m.x(i, j) / total * kProportionsUnit * scale);
  }
  return m;
}

// ---- reading numbers back --------------------------------------------------------------

struct Token {
  double value = 0;
  int digits = 0;      // significant digits shown
  double halfUlp = 0;  // half a unit of the last digit shown
  // With one blank before it, the text takes every column since the text before it: its
  // field holds no more digits than it shows.
  bool full = false;
  std::size_t at = 0, size = 0;  // the columns of its text in a line of a report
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

// The names of the data that fill a field of 8 characters (the species of the sample, the
// variables of the environment): a text that begins with one and goes on with a number
// is a name run into the field after it ("Carexaqu-0.1234").
const std::vector<std::string>& fullWidthNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const char* file : {"gradients.wk1", "gradients_env.wk1"}) {
      const Matrix m = fwtest::readMatrix(fwtest::sourceDir() / "samples" / file);
      for (const auto* list : {&m.rowname, &m.colname})
        for (const std::string& n : *list)
          if (n.size() == 8 && n.find(' ') == std::string::npos) out.push_back(n);
    }
    return out;
  }();
  return names;
}

// A name followed by whole digits alone is a pseudospecies, the species at a cut level, as
// TWINSPAN writes its indicators ("Typhalat1(+)").
bool nameRunsIntoNumber(std::string_view t) {
  return std::any_of(fullWidthNames().begin(), fullWidthNames().end(), [&](const std::string& n) {
    if (t.size() <= n.size() || !t.starts_with(n)) return false;
    const std::string_view rest = t.substr(n.size());
    return std::string_view("0123456789.+-").find(rest[0]) != std::string_view::npos &&
           rest.find_first_not_of("0123456789") != std::string_view::npos;
  });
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
    // The token's first column, and the column after the last character before it that is
    // no blank (a separator such as ":" counts).
    std::size_t at = 0, start = 0, textEnd = 0, before = 0;
    const auto flush = [&] {
      Token t;
      if (number(tok, t)) {
        t.full = start <= before + 1;
        t.at = start;
        t.size = tok.size();
        r.lines.back().push_back(t);
      } else if (tok == "NaN" || tok == "Infinity" || tok == "-Infinity" || tok == "Inf" ||
                 tok == "-Inf") {
        r.faults.push_back("no finite number: " + line);
      } else if (!banner && allOf(tok, "*") && tok.size() >= 4) {
        r.faults.push_back("asterisks: " + line);
      } else if (!banner && runTogether(tok)) {
        r.faults.push_back("fields run together: " + line);
      } else if (nameRunsIntoNumber(tok)) {
        r.faults.push_back("a name runs into a number: " + line);
      }
      tok.clear();
    };
    for (char c : line) {
      if (c == ' ' || c == ',' || c == '\t' || c == '=' || c == '(' || c == ')' || c == ':') {
        flush();
      } else {
        if (tok.empty()) {
          start = at;
          before = textEnd;
        }
        tok += c;
      }
      ++at;
      if (c != ' ') textEnd = at;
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

// One number of the unscaled run as every scaled run wrote it.
struct Seen {
  double scale = 1;
  Token b;
  double largest = 0;  // the largest magnitude of b's line and column
};

// How the unscaled number a relates to the scaled ones: times scale^power, or (a
// logarithm of a value that scales, as a log-normal fit or a dominance curve's log
// abundance) plus log10 or ln of the factor.
enum class Shift : std::uint8_t { None, Log10, Ln };

constexpr double kRounding = 2e-5;  // single-precision arithmetic along the way
// A value at or below this share of its line's or column's largest is rounding residue
// (a curve's floor, a centred sum, a tail within single precision's reach of 0): it
// carries no digits to hold, and a zero may become one.
constexpr double kResidue = 1e-6;

bool residue(double v, double largest) { return std::fabs(v) <= kResidue * largest; }

// Whether b (at `scale`) is a times scale^p (or a shifted by the log of the factor),
// within the digits both show and single precision's rounding; `carried` adds the
// rounding of the largest value of a's line (scores and loadings are sums of terms of
// that size), `lineLargest`.
bool matches(const Token& a, const Token& b, double scale, double p, Shift shift, bool carried,
             double lineLargest) {
  if (shift != Shift::None) {
    const double d = shift == Shift::Log10 ? std::log10(scale) : std::log(scale);
    const double want = a.value + d;
    const double tol = a.halfUlp + b.halfUlp + kRounding * (std::fabs(a.value) + std::fabs(d));
    return std::fabs(b.value - want) <= tol;
  }
  const double f = std::pow(scale, p);
  if (!std::isfinite(f) || f == 0) return false;
  const double want = a.value * f;
  const double tol = a.halfUlp * std::fabs(f) + b.halfUlp + kRounding * std::fabs(want) +
                     (carried ? kRounding * lineLargest * std::fabs(f) : 0.0);
  return std::fabs(b.value - want) <= tol;
}

// Whether b, the value a times f, is as accurate as four significant digits (or as a's
// own digits, when it shows fewer): a field that keeps fewer digits of a scaled value
// than that has lost them ("0.00000001" for 1.45e-8). A text that fills its field (`full`)
// shows what the field holds: its own last digit bounds it.
bool asAccurate(const Token& a, const Token& b, double f) {
  constexpr double kFourDigits = 5e-4;  // half a unit of the fourth digit, at most
  const double want = a.value * f;
  const double room = a.halfUlp * std::fabs(f) +
                      (kRounding + (a.digits >= 4 ? kFourDigits : 0)) * std::fabs(want) +
                      (b.full ? b.halfUlp : 0.0);
  return std::fabs(b.value - want) <= room;
}

std::string shown(const std::vector<Seen>& seen) {
  std::ostringstream o;
  for (const Seen& s : seen) o << " " << s.b.value << " at x " << s.scale << ";";
  return o.str();
}

// What is wrong with one number of the unscaled run, a (`lineLargest` and `largest`: the
// largest magnitudes of its line, and of its line and column), as the scaled runs wrote it;
// empty when nothing is. One power (or one shift) holds it at every scale: the power is
// the number's own, fixed across the scales, not one chosen for each. A zero stays zero, or
// becomes a residue of its line or column.
std::string judge(const Token& a, double lineLargest, double largest,
                  const std::vector<Seen>& seen) {
  const bool aResidue = a.value != 0 && residue(a.value, largest);
  bool allResidue = true;
  for (const Seen& s : seen) allResidue = allResidue && residue(s.b.value, s.largest);
  if (a.value == 0) {
    if (allResidue) return {};
    return "a zero of the unscaled run is not zero:" + shown(seen);
  }
  if (aResidue && allResidue) return {};
  for (const Seen& s : seen)
    if (s.b.value == 0) return "a zero for a value that is not zero:" + shown(seen);
  struct Mode {
    double p;
    Shift shift;
  };
  std::vector<Mode> modes;
  // Half powers: the chi-square distance goes with the factor's root (the columns'
  // totals divide the squared differences of proportions).
  for (double p : {0.0, 1.0, 2.0, -1.0, -2.0, 3.0, 4.0, -3.0, -4.0, 0.5, -0.5, 1.5, -1.5})
    modes.push_back({p, Shift::None});
  modes.push_back({0, Shift::Log10});
  modes.push_back({0, Shift::Ln});
  // The line's rounding is allowed only where no power holds without it.
  for (bool carried : {false, true}) {
    for (const Mode& m : modes) {
      const bool all = std::all_of(seen.begin(), seen.end(), [&](const Seen& s) {
        return matches(a, s.b, s.scale, m.p, m.shift, carried, lineLargest);
      });
      if (!all) continue;
      if (m.p == 0 || m.shift != Shift::None || aResidue) return {};
      for (const Seen& s : seen)
        if (!asAccurate(a, s.b, std::pow(s.scale, m.p)))
          return "lost digits at x " + std::to_string(s.scale) + ":" + shown(seen);
      return {};
    }
  }
  return "no one power of the factor holds it at every scale:" + shown(seen);
}

// The numbers of a file, by line: the largest magnitude of each line, and of each column
// (the k-th number of the lines that hold as many numbers).
struct Largest {
  std::vector<double> line;
  std::map<std::pair<std::size_t, std::size_t>, double> column;  // (count, k)
  double at(std::size_t l, std::size_t k, std::size_t count) const {
    const auto it = column.find({count, k});
    return std::max(line[l], it == column.end() ? 0.0 : it->second);
  }
};

Largest largestOf(const Reading& r) {
  Largest g;
  for (const auto& numbers : r.lines) {
    double m = 0;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const double v = std::fabs(numbers[k].value);
      m = std::max(m, v);
      double& c = g.column[{numbers.size(), k}];
      c = std::max(c, v);
    }
    g.line.push_back(m);
  }
  return g;
}

// What is wrong with the files of the scaled runs (`runs`, the scale and the files of
// each run that was not refused) held against `a`, the unscaled run's; empty when
// nothing is.
std::vector<std::string> compare(
    const std::map<std::string, Reading>& a,
    const std::vector<std::pair<double, std::map<std::string, Reading>>>& runs,
    const std::vector<std::string>& unseeded) {
  std::vector<std::string> bad;
  for (const auto& file : a) {
    // Named, not bound: the lambdas below take them.
    const auto& name = file.first;
    const auto& ra = file.second;
    if (std::find(unseeded.begin(), unseeded.end(), name) != unseeded.end()) continue;
    // The form first: every file there, each with its lines and their counts of numbers.
    std::vector<std::pair<double, const Reading*>> rbs;
    bool formHolds = true;
    for (const auto& [scale, files] : runs) {
      const std::string at = " at x " + std::to_string(scale);
      const auto it = files.find(name);
      if (it == files.end()) {
        bad.push_back(name + " is missing" + at);
        formHolds = false;
        continue;
      }
      const Reading& rb = it->second;
      if (!rb.faults.empty()) bad.push_back(name + at + ": " + rb.faults.front());
      if (ra.lines.size() != rb.lines.size()) {
        bad.push_back(name + at + ": " + std::to_string(rb.lines.size()) + " lines, not " +
                      std::to_string(ra.lines.size()));
        formHolds = false;
        continue;
      }
      for (std::size_t l = 0; l < ra.lines.size(); ++l)
        if (ra.lines[l].size() != rb.lines[l].size()) {
          bad.push_back(name + at + " line " + std::to_string(l + 1) + ": \"" + rb.text[l] +
                        "\" against \"" + ra.text[l] + "\" (another count of numbers)");
          formHolds = false;
          break;
        }
      rbs.emplace_back(scale, &rb);
    }
    if (!formHolds) continue;
    const Largest la = largestOf(ra);
    std::vector<Largest> lbs;
    for (const auto& rb : rbs) lbs.push_back(largestOf(*rb.second));
    // Then every number; the first fault of each file tells what is wrong with it.
    for (std::size_t l = 0; l < ra.lines.size(); ++l) {
      // The time a run took is no number of its results.
      if (ra.text[l].find("minutes elapsed time") != std::string::npos) continue;
      const bool drawn = std::any_of(unseeded.begin(), unseeded.end(), [&](const std::string& u) {
        return ra.text[l].find(u) != std::string::npos;
      });
      const auto& numbers = ra.lines[l];
      std::string fault;
      for (std::size_t k = 0; k < numbers.size() && fault.empty(); ++k) {
        std::vector<Seen> seen;
        for (std::size_t r = 0; r < rbs.size(); ++r)
          seen.push_back(
              {rbs[r].first, rbs[r].second->lines[l][k], lbs[r].at(l, k, numbers.size())});
        if (drawn) {
          // Random draws: only whether each is zero.
          for (const Seen& s : seen)
            if ((s.b.value == 0) != (numbers[k].value == 0))
              fault = "a drawn value is zero in one run only:" + shown(seen);
        } else {
          fault = judge(numbers[k], la.line[l], la.at(l, k, numbers.size()), seen);
        }
        if (!fault.empty()) fault = " (number " + std::to_string(k + 1) + ": " + fault + ")";
      }
      if (!fault.empty()) {
        bad.push_back(name + " line " + std::to_string(l + 1) + ": \"" + ra.text[l] + "\"" + fault);
        break;
      }
    }
  }
  return bad;
}

// ---- fixed tables read by their columns ------------------------------------------------

// A table of fixed columns in an engine's report, as its layout gives it: the rows follow
// the line that holds `head` (after `skip` lines more) up to an empty line, a rule of
// hyphens or, where the layout begins with blanks, a line of text that does not. Each row is one of
// the layouts `rows`; with `open`, a row ends after any whole repetition of the layout's repeated
// part (a row of fewer items, as writing ends at the first field without a value).
struct FixedTable {
  const char* engine;
  const char* head;
  int skip;
  std::vector<const char*> rows;
  bool open = false;
};

const FixedTable kFixedTables[] = {
    // MULTIPLE REGRESSION RESULTS: I4,1X,A8,3F8.3,1X,3F11.3,E11.3 (E11.4 as written).
    {"DIRGRAD", "    Variable    Axis 1  Axis 2  Axis 3", 1, {"(I4,1X,A8,3F8.3,1X,3F11.3,E11.4)"}},
    // FINAL SCORES: I4,1X,A8,3F13.6 and the raw data total.
    {"DIRGRAD", "Axis 1       Axis 2       Axis 3          Totals", 1, {"(I4,1X,A8,3F13.6,F16.4)"}},
    // The scores of each axis, four rows a line.
    {"POLAR", "     Ordination scores on axis", 2, {"(1X,4(I6,1X,A8,F8.3))"}, true},
    // The species-area table: a row for each number of plots, the last without deviations.
    {"ACCUM",
     "--------- -------- -------- -------- --------",
     0,
     {"(I9,F9.2,F9.4,F9.4,F9.5)", "(I9,F9.2,9X,F9.4)"}},
    // The outliers: each row's rank, name, average distance and its deviations.
    {"MARGINS", " RANK    NAME        DISTANCE   DEVIATIONS", 1, {"(I5,2X,A8,2X,F12.5,F12.5)"}},
    // The best-fit scores, one axis at a time and simultaneous.
    {"PLACER", "Item       Score    Fit  Flag", 1, {"(A8,3(2F8.3,I5))"}, true},
    {"PLACER", "   Item    Fit   Flag", 1, {"(A8,F8.4,I5,3F9.4)"}, true},
};

// One field of a layout: its kind, first column (0-based), width and decimals.
struct Column {
  fw::eng::EditItem::Kind kind;
  int at, w, d;
};

// The fields of a layout in order, and the columns where a row may end (with `open`, the
// end of every repetition of a repeated item at the top level; else the layout's end).
struct Columns {
  std::vector<Column> fields;
  std::set<int> ends;
};

void expand(const std::vector<fw::eng::EditItem>& items, int& at, Columns& out, bool top,
            bool open) {
  using K = fw::eng::EditItem::Kind;
  for (const fw::eng::EditItem& it : items)
    for (int r = 0; r < it.repeat; ++r) {
      if (it.kind == K::Group) {
        expand(it.children, at, out, false, open);
      } else if (it.kind == K::X) {
        out.fields.push_back({it.kind, at, it.w, 0});
        at += it.w;
      } else if (it.kind == K::I || it.kind == K::F || it.kind == K::E || it.kind == K::G ||
                 it.kind == K::A) {
        out.fields.push_back({it.kind, at, it.w, it.d});
        at += it.w;
      }
      if (top && open && it.repeat > 1) out.ends.insert(at);
    }
}

Columns columnsOf(const char* layout, bool open) {
  Columns c;
  int at = 0;
  expand(fw::eng::parseEditFormat(layout).items, at, c, true, open);
  c.ends.insert(at);
  return c;
}

// What is wrong with `line` read by `layout`: empty when it has one of the widths the
// layout allows, its skipped columns are blank and every number field holds one number.
std::string rowFault(std::string_view line, const char* layout, bool open) {
  const Columns c = columnsOf(layout, open);
  const int width = static_cast<int>(line.size());
  if (!c.ends.contains(width)) return std::to_string(width) + " columns";
  using K = fw::eng::EditItem::Kind;
  for (const Column& f : c.fields) {
    if (f.at >= width) break;
    const std::string_view text =
        line.substr(static_cast<std::size_t>(f.at), static_cast<std::size_t>(f.w));
    const std::string col = "columns " + std::to_string(f.at + 1) + "-" +
                            std::to_string(f.at + f.w) + " \"" + std::string(text) + "\"";
    if (f.kind == K::X && text.find_first_not_of(' ') != std::string_view::npos)
      return col + " are no blanks";
    if (f.kind == K::X || f.kind == K::A) continue;
    const std::size_t first = text.find_first_not_of(' ');
    const bool oneText =
        first != std::string_view::npos && text.find(' ', first) == std::string_view::npos;
    double v = 0;
    int i = 0;
    const bool read =
        f.kind == K::I ? fw::eng::parseIntField(text, i) : fw::eng::parseRealField(text, f.d, v);
    if (!oneText || !read) return col + " hold no number";
  }
  return {};
}

// A number read from the number fields of a row read by `layout` fills its field when,
// with a blank before it, it takes the field's every column.
void markFullFields(std::vector<Token>& numbers, const char* layout, bool open) {
  using K = fw::eng::EditItem::Kind;
  for (const Column& f : columnsOf(layout, open).fields) {
    if (f.kind == K::X || f.kind == K::A) continue;
    for (Token& t : numbers)
      if (t.at >= static_cast<std::size_t>(f.at) && t.at < static_cast<std::size_t>(f.at + f.w))
        t.full = t.size + 1 >= static_cast<std::size_t>(f.w);
  }
}

// The faults of the fixed tables of `report` (an engine's report of `engine`). With
// `reading` (the report read as numbers), the numbers of each row are known as filling
// their fields or not by the row's layout.
std::vector<std::string> tableFaults(const std::string& engine, const std::string& report,
                                     Reading* reading = nullptr) {
  std::vector<std::string> bad;
  const std::vector<std::string> lines = fwtest::lines(report);
  for (const FixedTable& t : kFixedTables) {
    if (engine != t.engine) continue;
    const bool indented =
        columnsOf(t.rows.front(), t.open).fields.front().kind == fw::eng::EditItem::Kind::X;
    const auto isRow = [&](const std::string& line) {
      return !line.empty() && !line.starts_with("-") && (!indented || line.starts_with(" "));
    };
    for (std::size_t h = 0; h < lines.size(); ++h) {
      if (lines[h].find(t.head) == std::string::npos) continue;
      for (std::size_t l = h + 1 + static_cast<std::size_t>(t.skip);
           l < lines.size() && isRow(lines[l]); ++l) {
        std::string fault;
        for (const char* layout : t.rows) {
          fault = rowFault(lines[l], layout, t.open);
          if (!fault.empty()) continue;
          if (reading && l < reading->lines.size())
            markFullFields(reading->lines[l], layout, t.open);
          break;
        }
        if (!fault.empty())
          bad.push_back("line " + std::to_string(l + 1) + " \"" + lines[l] + "\" by " +
                        t.rows.front() + ": " + fault);
      }
    }
  }
  return bad;
}

std::unique_ptr<fwtest::EngineRun> runAt(const Case& c, double scale, bool asProportions) {
  auto run = std::make_unique<fwtest::EngineRun>(c.engine);
  run->options.Description = "Scale sweep";
  run->request.expectGraphFiles = false;
  const Matrix m = asProportions ? proportions(scale) : sample("gradients.wk1", scale);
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

// The first line of an engine's error text: what the run was refused for.
std::string firstLine(const std::string& error) { return error.substr(0, error.find('\r')); }

// Every case at `scales` of the data (or of its proportions) held against the case at
// x 1.
void sweep(const std::vector<Case>& cases, std::span<const double> allScales, bool asProportions) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool open = openAtSmallUnits().contains(c.name);
    if (asProportions && (open || openOnProportions().contains(c.name))) continue;
    std::vector<double> scales;
    for (double scale : allScales)
      if (!open || scale < 1e-6 || scale > 1) scales.push_back(scale);
    const auto one = runAt(c, 1, asProportions);
    if (one->has(fw::files::kError)) {
      ADD_FAILURE() << "the unscaled run fails: " << one->told();
      continue;
    }
    for (const std::string& f : tableFaults(c.engine, one->result()))
      ADD_FAILURE() << "at x 1: " << f;
    auto reference = outputsOf(c, *one);
    if (const auto it = reference.find(fw::files::kResult); it != reference.end())
      tableFaults(c.engine, one->result(), &it->second);
    for (const auto& [file, reading] : reference) {
      for (const std::string& f : reading.faults) ADD_FAILURE() << file << ": " << f;
    }
    std::vector<std::pair<double, std::map<std::string, Reading>>> runs;
    for (double scale : scales) {
      const auto run = runAt(c, scale, asProportions);
      const auto expected = std::find_if(c.refused.begin(), c.refused.end(),
                                         [&](const Refusal& r) { return r.scale == scale; });
      if (run->has(fw::files::kError)) {
        const std::string told = firstLine(run->error());
        if (expected == c.refused.end() || told != expected->text ||
            (expected->detail && run->error().find(expected->detail) == std::string::npos))
          ADD_FAILURE() << "at x " << scale << " refused: " << run->error();
        if (run->has(fw::files::kResult)) {
          for (const std::string& f : readText(run->result()).faults)
            ADD_FAILURE() << "at x " << scale << ": " << f;
        }
      } else if (expected != c.refused.end()) {
        ADD_FAILURE() << "at x " << scale << " not refused (\"" << expected->text << "\")";
      } else {
        for (const std::string& f : tableFaults(c.engine, run->result()))
          ADD_FAILURE() << "at x " << scale << ": " << f;
        auto files = outputsOf(c, *run);
        if (const auto it = files.find(fw::files::kResult); it != files.end())
          tableFaults(c.engine, run->result(), &it->second);
        runs.emplace_back(scale, std::move(files));
      }
    }
    for (const std::string& b : compare(reference, runs, c.unseeded)) ADD_FAILURE() << b;
  }
}

TEST(ScaleSweep, EveryNumberWrittenHoldsAtEveryScaleOrTheRunIsRefusedByName) {
  const std::vector<Case> cases = allCases();
  std::set<std::string> names;
  for (const Case& c : cases) ASSERT_TRUE(names.insert(c.name).second) << c.name;
  for (const auto* open : {&openAtSmallUnits(), &openOnProportions()})
    for (const auto& [name, why] : *open) EXPECT_TRUE(names.contains(name)) << name << ": " << why;
  sweep(cases, sweptScales(), false);
}

TEST(ScaleSweep, OnProportionsEveryNumberWrittenHoldsAtTheirUnitAndSmaller) {
  sweep(allCases(), kProportionScales, true);
}

// Options of the sweep's engines that no case sets, and why the unit of the data does
// not bear on them: each is about the form of a file, a text, a count of the user's
// choosing or a constant in the user's unit, or the search of an ordination that works on
// ranks of distances whatever their unit.
const std::map<std::string, const char*>& optionsOutsideTheSweep() {
  static const std::map<std::string, const char*> m = {
      {"Description", "the title of the run"},
      {"CalibrationDataFile", "set by the PLACER cases' preparation, with the calibration"},
      {"CalibrationScoresFile", "set by the PLACER cases' preparation, with the calibration"},
      {"LognormalMethod", "the log-normal's constant: chosen from the data (the default) or given"},
      {"LognormalConstant", "a constant in the user's unit, added to every value"},
      {"FixedPercent", "a share of the range, the same at every unit"},
      {"CompactAggregate", "how plots of one name are joined: by name, whatever the unit"},
      {"SpeciesList", "a list of species names"},
      {"Breakpoints", "size classes in the user's unit"},
      {"ImportAggregate", "how plots of one name are joined: by name, whatever the unit"},
      {"ExcludeTrees", "a diameter in the user's unit below which trees are left out"},
      {"TreeCutOff", "a diameter in the user's unit"},
      {"TreeDataMain", "which matrix the tree data become"},
      {"MRPPExclude", "groups left out, by their codes"},
      {"DendrogramWidth", "the dendrogram's width in characters"},
      {"DendrogramSpacing", "the dendrogram's spacing in lines"},
      {"DendrogramLog", "the dendrogram's scale of objective function: a share of it"},
      {"AddGroup", "a grouping variable added at a count of groups"},
      {"GroupLevel", "the count of groups"},
      {"GroupName", "the grouping variable's name"},
      {"LevelCheck", "whether a count of groups is asked"},
      {"CrudeDen", "the character dendrogram's form"},
      {"TwoWayMainFileAge", "which file the two-way table reads"},
      {"MainDistanceMatrix", "a distance matrix given by the user instead of the data"},
      {"MainDistancesSquared", "whether given distances are squared"},
      {"MantelMainMatrix", "a distance matrix given by the user instead of the data"},
      {"MantelSecondMatrix", "a distance matrix given by the user instead of the data"},
      {"NValue", "a count of occurrences below which species are deleted"},
      {"Operator", "an arithmetic with a constant in the user's unit"},
      {"Constant", "a constant in the user's unit"},
      {"SimpleOrStratified", "a random sample of rows: counts"},
      {"RowsSimple", "a count of rows"},
      {"RowsStatified", "a count of rows"},
      {"StratificationVariable", "a variable's name"},
      {"AppendMatrixFile", "the name of a file to append"},
      {"IncludeFENWIXHeader", "the header rows of a worksheet"},
      {"PerMANOVAFactor3", "a third factor's name"},
      {"PerMANOVACountUniqueValues", "whether the groups are counted"},
      {"Axes", "a count of axes"},
      {"Reduction", "the ordination's search: on ranks of distances"},
      {"StepLength", "the ordination's search: on ranks of distances"},
      {"Limit", "the ordination's search: on ranks of distances"},
      {"ScoresResultsFile", "whether scores go into the result file"},
      {"BcordMinimizing", "the endpoints' choice: on distances, ranked"},
      {"BcordNSEPA", "endpoints named by the user"},
      {"BcordNonSubjective", "endpoints named by the user"},
      {"ImportExportWorkFile", "which matrix is exported"},
      {"ImpDbsMethod", "how a text file is read"},
      {"ImpDbsFirstLine", "how a text file is read"},
      {"ImpDbsRows", "how a text file is read"},
      {"ImpDbsCols", "how a text file is read"},
      {"ImpDbsTab", "how a text file is read"},
      {"ImpDbsComma", "how a text file is read"},
      {"ImpDbsSpace", "how a text file is read"},
      {"ImpDbsSemicolon", "how a text file is read"},
      {"ImpDbsDoubleQuotes", "how a text file is read"},
      {"ImpDbsSingleQuotes", "how a text file is read"},
      {"ExpDbsDelimiter", "the delimiter of an export"},
      {"ExpDbsQuotedStrings", "the quotes of an export"},
      {"ExpSingleLine", "the lines of an export"},
      {"SpeciesListsAggregate", "lists of species by group: names"},
      {"Coordinates", "a starting configuration given by the user"},
      {"MaxIterations", "the ordination's search: on ranks of distances"},
      {"NMSRandomFile", "a starting configuration given by the user"},
      {"NMSStable", "the ordination's search: on ranks of distances"},
      {"NMSLastN", "the ordination's search: on ranks of distances"},
      {"NMSLogList", "the ordination's search: on ranks of distances"},
      {"NMSStress", "the ordination's search: on ranks of distances"},
      {"NMSSpeed", "the ordination's search: on ranks of distances"},
      {"NMSAutopilot", "the ordination's search: on ranks of distances"},
  };
  return m;
}

// The grid is drawn from the engines' options: every option that the options file holds
// for an engine of the sweep is set by a case, or is one of the options above.
TEST(ScaleSweep, EveryOptionOfTheSweptEnginesIsSweptOrNamedOutside) {
  std::set<std::string> engines, set;
  for (const Case& c : allCases()) {
    engines.insert(c.engine);
    for (const auto* list : {&c.settings, &c.importBack})
      for (const std::string& setting : *list) set.insert(setting.substr(0, setting.find('=')));
  }
  const std::string records = fwtest::readFile(fwtest::sourceDir() / "formats" / "include" /
                                               "fenwix" / "options" / "records.def");
  int options = 0;
  for (const std::string& line : fwtest::lines(records)) {
    if (!line.starts_with("FW_OPTION_RECORD(")) continue;
    const std::size_t comma = line.find(',');
    const std::size_t end = line.find(',', comma + 1);
    std::string key = line.substr(comma + 1, end - comma - 1);
    key.erase(0, key.find_first_not_of(' '));
    const std::size_t note = line.find("//");
    ASSERT_NE(note, std::string::npos) << line;
    const std::string users = line.substr(note + 2);
    if (users.find("all but") != std::string::npos) continue;  // the title
    bool swept = false;
    for (const std::string& e : engines) {
      const std::size_t at = users.find(e);
      if (at != std::string::npos &&
          (at + e.size() == users.size() ||
           !std::isalnum(static_cast<unsigned char>(users[at + e.size()]))))
        swept = true;
    }
    if (!swept) continue;
    ++options;
    EXPECT_TRUE(set.contains(key) || optionsOutsideTheSweep().contains(key))
        << key << " (" << users << ") is set by no case of the sweep";
  }
  EXPECT_GT(options, 150);
}

// The rule of the sweep on numbers as engines write them: the unscaled run's text, and
// the text of each scaled run with the largest magnitude of its line and column.
struct Written {
  double scale;
  const char* text;
  double largest = 0;  // 0: the number itself
};

std::string judgeTexts(const char* a, std::vector<Written> written, double aLargest = 0) {
  Token ta;
  EXPECT_TRUE(number(a, ta)) << a;
  std::vector<Seen> seen;
  for (const Written& w : written) {
    Seen s;
    s.scale = w.scale;
    EXPECT_TRUE(number(w.text, s.b)) << w.text;
    s.largest = std::max(w.largest, std::fabs(s.b.value));
    seen.push_back(s);
  }
  const double largest = std::max(aLargest, std::fabs(ta.value));
  return judge(ta, largest, largest, seen);
}

// A row of a fixed table read by its layout: the layout's width (or, open, a whole number
// of its repeated part) and a number in every number field.
TEST(ScaleSweepRule, AFixedTableRowHasItsLayoutsWidthAndANumberInEachField) {
  const char* const regression = "(I4,1X,A8,3F8.3)";
  const char* const scores = "(1X,4(I6,1X,A8,F8.3))";
  const struct {
    const char* layout;
    bool open;
    const char* row;
    bool holds;
  } cases[] = {
      {regression, false, "   1 Carexaqu -.05387   0.123   0.456", true},
      {regression, false, "   1 Carexaqu-5.387E-02   0.123   0.456", false},  // 2 columns wider
      {regression, false, "   1 Carexaqu -.05387  0.1 23   0.456", false},    // two texts
      {regression, false, "   1 Carexaqu -.05387   0.123  0.4567", true},
      {regression, false, "   1 Carexaqu -.05387   0.123", false},  // a field short
      {scores, true, "      1 P1-1      -1.250     2 P1-2       0.500", true},
      {scores, true, "      1 P1-1    -7.684E-04     2 P1-2       0.500", false},
      {scores, true, "      1 P1-1      -1.250     2 P1-2   ", false},
      {scores, false, "      1 P1-1      -1.250     2 P1-2       0.500", false},  // not open
  };
  for (const auto& c : cases)
    EXPECT_EQ(rowFault(c.row, c.layout, c.open).empty(), c.holds) << c.row;
}

TEST(ScaleSweepRule, ANumberHoldsByOnePowerAtEveryScaleAndAZeroStaysZero) {
  const struct {
    const char* name;
    const char* a;
    std::vector<Written> written;
    bool holds;
    double aLargest = 0;
  } cases[] = {
      // Wrong: a zero of the unscaled run that becomes a number of its own.
      {"0.00000 against 123.456 at x 1e6", "0.00000", {{1e-6, "0.00000"}, {1e6, "123.456"}}, false},
      // Wrong: the first power at x 1e6, the power 0 at the others.
      {"45.20 against 45200000 at x 1e6",
       "45.20",
       {{1e-6, "45.20"}, {1e6, "45200000"}, {1e30, "45.20"}},
       false},
      // Wrong: the power 0 at x 1e6, the first power at the others.
      {"0.3127 against 0.3127 at x 1e6",
       "0.3127",
       {{1e-6, "3.127E-07"}, {1e6, "0.3127"}, {1e30, "3.127E+29"}},
       false},
      {"a number beside a large one still needs its power",
       "0.0125",
       {{1e-6, "1.250E-08"}, {1e6, "1.250E+10"}},
       false,
       1000},
      {"a value lost to 0", "2.5", {{1e-6, "0.00000"}, {1e6, "2500000."}}, false},
      {"lost digits", "1.2345", {{1e-6, "0.0000012"}, {1e6, "1234500."}}, false},
      // Right.
      {"the first power",
       "45.20",
       {{1e-6, "4.520E-05"}, {1e6, "45200000"}, {1e30, "4.52E+31"}},
       true},
      {"scale-free", "0.3127", {{1e-6, "0.3127"}, {1e6, "0.3127"}, {1e30, ".3127"}}, true},
      {"a variance", "2.5", {{1e-30, "2.5000E-60"}, {1e6, "2.50000E+12"}}, true},
      {"a zero stays zero", "0.00000", {{1e-6, "0.00000"}, {1e30, "0.0000E+00"}}, true},
      {"a zero becomes a residue of its column",
       "0.00000",
       {{1e6, "0.00012", 5e3}, {1e30, "-1.1E+19", 2e34}},
       true},
      {"a log10 abundance", "1.25", {{1e-6, "-4.75"}, {1e6, "7.25"}}, true},
  };
  for (const auto& c : cases) {
    const std::string fault = judgeTexts(c.a, c.written, c.aLargest);
    EXPECT_EQ(fault.empty(), c.holds) << c.name << ": " << fault;
  }
}

}  // namespace
