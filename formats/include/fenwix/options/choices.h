// The choices of the options set by radio groups and check boxes: one line per option that a
// setup dialog offers as a choice, with the number of values it offers (0 .. count-1, as the
// settings hold them; a check box offers 0 and 1) and the engines that read it. The dialogs'
// field tables take their choices from here (a choice field of an option missing here does
// not compile), fenwix-run refuses a value outside them before anything runs, and every engine
// named here refuses one it meets in the options file, naming the option, the value and the
// values allowed, before it reads its data. The README lists these options engine by engine
// with what each allows, and fenwix-run's tests hold that list to this table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fenwix/options/layout.h"
#include "fenwix/options/ranges.h"

namespace fw::opt {

struct Choice {
  int record = 0;
  int count = 0;             // how many values the dialog offers: first, first + step, ...
  std::string_view engines;  // the engines that read it, by name, a blank between names
  int first = 0;             // the first value (a radio group's first button gives 0)
  int step = 1;              // between two values (a group mapped to codes of its own)
  // The values 0 .. engineCount-1 that the engines take from an options file written
  // elsewhere, where they take more than the dialog offers (0: none more).
  int engineCount = 0;
};

namespace detail {

constexpr Choice choice(std::string_view key, int count, std::string_view engines,
                        int engineCount = 0) {
  return {recordOfKey(key), count, engines, 0, 1, engineCount};
}
constexpr Choice flag(std::string_view key, std::string_view engines) {
  return {recordOfKey(key), 2, engines};
}
// A check box of a record whose key another record shares ("SpeciesList").
constexpr Choice flagOfRecord(int record, std::string_view engines) { return {record, 2, engines}; }
// A radio group whose buttons stand for codes of their own, `first` and every `step` after it.
constexpr Choice codes(std::string_view key, int count, int first, int step,
                       std::string_view engines) {
  return {recordOfKey(key), count, engines, first, step};
}

}  // namespace detail

inline constexpr int kDistanceChoices = 8;  // the distance measures of the setup dialogs

inline constexpr Choice kChoices[] = {
    // Transformations
    detail::choice("RowCol", 2, "MODIFY"),
    detail::choice("Operator", 2, "MODIFY"),
    detail::choice("MultiplyType", 5, "PRODUCT"),
    detail::flag("Normalize", "PRODUCT"),
    detail::choice("Divide", 3, "PRODUCT"),
    detail::choice("SimpleOrStratified", 2, "MODIFY"),
    // Row and column summary, outliers
    detail::choice("RowColOption", 3, "MARGINS"),
    detail::flag("SummaryBreakDown", "MARGINS"),
    detail::choice("OutliersOption", 2, "MARGINS"),
    detail::choice("Outlier", 4, "MARGINS"),
    detail::choice("OutlierDistance", kDistanceChoices, "MARGINS"),
    // PCA
    detail::choice("PCAOption", 3, "PRINAX", 4),  // the engine's fourth: Sorensen
    detail::choice("PCAGraphCol", 3, "PRINAX"),
    detail::flag("PCAPrint", "PRINAX"),
    detail::flag("PCARandomizationTest", "PRINAX"),
    detail::choice("PcaRandomOption", 2, "PRINAX"),
    // CCA
    detail::choice("CcaScaledBy", 2, "DIRGRAD"),
    detail::choice("CcaScalingScores", 3, "DIRGRAD"),
    detail::choice("CcaScoreGraph", 2, "DIRGRAD"),
    detail::flag("CcaCorr", "DIRGRAD"),
    detail::flag("CcaRandomizationTest", "DIRGRAD"),
    detail::choice("CcaHypothesis", 2, "DIRGRAD"),
    detail::choice("CcaRandomOption", 2, "DIRGRAD"),
    // DCA, RA and TWINSPAN
    detail::flag("RaDownWeight", "DETREND"),
    detail::flag("DcaDownWeight", "DETREND"),
    detail::flag("DcaRescale", "DETREND"),
    detail::choice("TwinSpanCutLevel", 4, "DIVISIVE"),
    // Bray-Curtis ordination
    detail::choice("BcordDistance", kDistanceChoices, "POLAR"),
    detail::choice("BcordEndPoint", 4, "POLAR"),
    detail::choice("AxisProjection", 2, "POLAR"),
    detail::choice("ResidualDistances", 2, "POLAR"),
    detail::flag("ListDistance", "POLAR"),
    detail::flag("BcordGraphCol", "POLAR"),
    detail::choice("BcordMinimizing", 2, "POLAR"),
    detail::choice("BcordNonSubjective", 3, "POLAR"),
    // Cluster analysis
    detail::choice("ClustrDistance", 7, "LINKAGE", kDistanceChoices),  // the engine: squared too
    detail::choice("ClustrMethod", 8, "LINKAGE"),
    detail::choice("DendrogramWidth", 2, "LINKAGE"),
    detail::choice("DendrogramSpacing", 2, "LINKAGE"),
    detail::flag("ClustrInfo", "LINKAGE"),
    detail::flag("DendrogramLog", "LINKAGE"),
    detail::flag("PrintDistanceMatrix", "LINKAGE"),
    detail::flag("AddGroup", "LINKAGE"),
    detail::flag("LevelCheck", "LINKAGE"),
    detail::flag("CrudeDen", "LINKAGE"),
    detail::flag("MainDistanceMatrix", "LINKAGE"),
    detail::flag("MainDistancesSquared", "LINKAGE"),
    detail::choice("ColumnRel", 5, "LINKAGE"),
    // Group tests
    detail::choice("MRPPGroupingMatrix", 2, "GRPDIFF BLOCKED FIDELITY"),
    detail::choice("MRPPDistance", kDistanceChoices, "GRPDIFF"),
    detail::choice("MRPPWeight", 4, "GRPDIFF"),
    detail::flag("MRPPExclude", "GRPDIFF BLOCKED FIDELITY"),
    detail::flag("MRPPPairwise", "GRPDIFF BLOCKED"),
    detail::flag("MRPPTransform", "GRPDIFF"),
    detail::codes("BMRPPDistance", 2, 3, 4, "BLOCKED"),  // Euclidean 3, squared Euclidean 7
    detail::flag("BMRPPAverage", "BLOCKED"),
    detail::flag("BMRPPMedian", "BLOCKED"),
    detail::flag("IndicatorRandomizationTest", "FIDELITY"),
    detail::choice("IndicatorRandomOption", 2, "FIDELITY"),
    detail::choice("MainMantelDistance", kDistanceChoices, "MATCORR"),
    detail::choice("SecondMantelDistance", kDistanceChoices, "MATCORR"),
    detail::flag("MantelMainMatrix", "MATCORR"),
    detail::flag("MantelSecondMatrix", "MATCORR"),
    detail::flag("MantelListFirst", "MATCORR"),
    detail::flag("MantelListSecond", "MATCORR"),
    detail::flag("WriteMantelList", "MATCORR"),
    detail::choice("MantelRandomizationTest", 2, "MATCORR"),
    detail::choice("MantelRandomOption", 2, "MATCORR"),
    detail::choice("PerMANOVADistance", kDistanceChoices, "PERMANOVA"),
    detail::choice("PerMANOVADesign", 5, "PERMANOVA"),
    detail::flag("PerMANOVARandomizationTest", "PERMANOVA"),
    detail::flag("PerMANOVAPairwise", "PERMANOVA"),
    detail::flag("PerMANOVAWriteFStatistics", "PERMANOVA"),
    detail::flag("PerMANOVACountUniqueValues", "PERMANOVA"),
    detail::choice("PerMANOVARandomOption", 2, "PERMANOVA"),
    // NMS and NMS scores
    detail::flag("NMSAutopilot", "SCALER"),
    detail::choice("NMSSpeed", 3, "SCALER"),
    detail::choice("NmsDistance", kDistanceChoices, "SCALER PLACER"),
    detail::flag("NMSStepDown", "SCALER"),
    detail::choice("Coordinates", 2, "SCALER"),
    detail::flag("WriteDistance", "SCALER"),
    detail::flag("WriteCoordinates", "SCALER"),
    detail::flag("ListStress", "SCALER"),
    detail::flag("WriteConfiguration", "SCALER"),
    detail::flag("PlotDistance", "SCALER"),
    detail::flag("NmsRandomizationTest", "SCALER"),
    detail::flag("VarimaxRotation", "SCALER"),
    detail::flag("NMSLogList", "SCALER"),
    detail::flag("NMSStress", "SCALER"),
    detail::flag("NMSGraphCol", "SCALER"),
    detail::choice("NMSRandomOption", 2, "SCALER"),
    detail::choice("Method", 2, "PLACER"),
    detail::choice("Flag", 2, "PLACER"),
    detail::flag("Intermediate", "PLACER"),
    detail::flag("ScoresResultsFile", ""),
    detail::flag("ScoresGraphFile", "PLACER"),
    detail::flag("ScoresTextFile", "PLACER"),
    detail::flag("ScoresSpreadsheet", "PLACER"),
    detail::flag("SpreadsheetHeaderRows", "PLACER"),
    // Import, export and compact data
    detail::choice("FileType", 6, "PORTER"),
    detail::choice("ImpDbsMethod", 2, "PORTER"),
    detail::flag("ImpDbsFirstLine", "PORTER"),
    detail::flag("ImpDbsTab", "PORTER"),
    detail::flag("ImpDbsComma", "PORTER"),
    detail::flag("ImpDbsSemicolon", "PORTER"),
    detail::flag("ImpDbsSpace", "PORTER"),
    detail::flag("ImpDbsDoubleQuotes", "PORTER"),
    detail::flag("ImpDbsSingleQuotes", "PORTER"),
    detail::choice("ExpDbsNumbers", 3, "PORTER"),
    detail::choice("ExpDbsDelimiter", 3, "PORTER"),
    detail::flag("ExpDbsQuotedStrings", "PORTER"),
    detail::flag("ExpDbsOmitZeros", "PORTER"),
    detail::flag("ExpSingleLine", "PORTER"),
    detail::choice("CompactDataType", 3, "DIGEST"),
    detail::flag("CompactAggregate", "DIGEST"),
    detail::flag("Statistical", "DIGEST"),
    detail::flag("Verification", "DIGEST"),
    detail::flag("TreeList", "DIGEST"),
    detail::flag("Breakpoints", "DIGEST"),
    detail::choice("ImportDataType", 3, "DIGEST"),
    detail::flag("ImportAggregate", "DIGEST"),
    detail::flagOfRecord(41, "DIGEST"),  // "SpeciesList" of the compact summary
    detail::flagOfRecord(50, "DIGEST"),  // "SpeciesList" of the compact import
    detail::choice("TreeDataUnits", 5, "DIGEST"),
    detail::flag("ExcludeTrees", "DIGEST"),
    detail::choice("TreeDataMain", 2, "DIGEST"),
    // Species lists
    detail::flag("SpeciesListsAggregate", "ROSTER"),
    detail::flag("SpeciesNumbers", "ROSTER"),
    detail::flag("SpeciesNames", "ROSTER"),
    detail::flag("SpeciesFullNames", "ROSTER"),
    detail::flag("SpeciesAbundanceValues", "ROSTER"),
    detail::flag("SpeciesAggregateAverages", "ROSTER"),
    detail::flag("SpeciesAggregateCounts", "ROSTER"),
    detail::flag("SpeciesAggregatePercentages", "ROSTER"),
    detail::flag("SpeciesBreakDown", "ROSTER"),
    // Species-area curves, distributions
    detail::choice("SpeciesAreaDistance", kDistanceChoices, "ACCUM"),
    detail::choice("DistributionType", 2, "DENSITY"),
    detail::choice("LognormalMethod", 2, "DENSITY"),
    // Distance matrix written
    detail::choice("WriteTo", 3, "PAIRWISE"),
    detail::flag("IncludeFENWIXHeader", "PAIRWISE"),
    detail::choice("SpreadsheetFileType", 2, "PAIRWISE"),
    detail::choice("Distance", kDistanceChoices, "PAIRWISE"),
    detail::choice("DistanceMatrixFormat", 3, "PAIRWISE"),
    detail::choice("DistanceCorrelation", 2, "PAIRWISE"),
};

// The choices declared to change no file that a run opens through the options' path records
// (fenwix/options/path_records.h): each picks what is computed (a measure, a method, a speed,
// the source of a seed) or how a file the path names is laid out, never whether the file is
// read or written. The test of what runs open varies every other choice of an engine whose
// runs use path records one value at a time, and these (with the choices of every other
// engine) all at once.
inline constexpr std::string_view kChoicesOpeningNoOtherFile[] = {
    "NMSSpeed",
    "NmsDistance",
    "NMSStepDown",
    "VarimaxRotation",
    "NMSRandomOption",
    "Method",
    "Flag",
    "RowCol",
    "Operator",
    "SimpleOrStratified",
    "Distance",
    "DistanceCorrelation",
    "ExpDbsNumbers",
    "ExpDbsQuotedStrings",
    "ExpDbsOmitZeros",
    "TreeDataUnits",
};

// The choices of a record, nullptr when no dialog offers it as a choice.
constexpr const Choice* choiceOfRecord(int record) {
  for (const Choice& c : kChoices)
    if (c.record == record) return &c;
  return nullptr;
}

// The choices of a key that one record alone has; a constant expression fails to compile on
// a key without them, so that a dialog's radio group or check box cannot go unchecked.
constexpr const Choice& choiceOf(std::string_view key) {
  const Choice* c = choiceOfRecord(detail::recordOfKey(key));
  if (!c) throw "this option is offered as no choice";
  return *c;
}

// Whether the choice is declared to change no file a path record names.
constexpr bool opensNoOtherFile(const Choice& choice) {
  for (std::string_view key : kChoicesOpeningNoOtherFile)
    if (detail::recordOfKey(key) == choice.record) return true;
  return false;
}
static_assert(
    [] {
      for (std::string_view key : kChoicesOpeningNoOtherFile)
        if (!choiceOfRecord(detail::recordOfKey(key))) return false;
      return true;
    }(),
    "a choice declared to change no file is offered by no dialog");

// Whether `engine` is one of the engines that read the choice.
constexpr bool readBy(const Choice& choice, std::string_view engine) {
  std::string_view rest = choice.engines;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    if (rest.substr(0, blank) == engine) return true;
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return false;
}

// Whether the values a choice offers follow one another (0 .. count-1 and the like).
constexpr bool contiguous(const Choice& choice) { return choice.step == 1; }

// Whether a value (in the settings' numbers) is one the choice offers.
constexpr bool offers(const Choice& choice, long long value) {
  const long long k = value - choice.first;
  return k >= 0 && k % choice.step == 0 && k / choice.step < choice.count;
}

// The values a choice offers that follow one another, as a range of whole numbers in the
// settings' numbers.
constexpr Range rangeOfChoice(const Choice& choice) {
  return {choice.record, Number::Whole, static_cast<double>(choice.first),
          static_cast<double>(choice.first + choice.count - 1)};
}

// What a record's value must be: the fixed range of a number, or the choices of a radio group
// or check box that follow one another; nullopt for any other record.
constexpr std::optional<Range> limitsOfRecord(int record) {
  if (const Range* r = rangeOfRecord(record)) return *r;
  if (const Choice* c = choiceOfRecord(record); c && contiguous(*c)) return rangeOfChoice(*c);
  return std::nullopt;
}

// The values a choice offers, as a message says them: "a whole number from 0 to 3", or the
// values one by one where they do not follow one another: "3 or 7".
std::string choicesText(const Choice& choice);

// The refusal of a value that a choice does not offer, in the form of outOfRange:
// `"BMRPPDistance" is 4, outside its choices: 3 or 7`.
std::string notOffered(std::string_view key, long long value, const Choice& choice);

}  // namespace fw::opt
