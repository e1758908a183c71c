// Field tables and window-free rules of the ordination, cluster and group-test dialogs
// (see analysis_fields.h).
#include "fenwix/dialogs/analysis_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "fenwix/formats/text.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/options/cut_levels.h"
#include "field_makers.h"

namespace fw::dialogs {
namespace {

using K = FieldKind;
using F = KeyFilter;
using makers::choice;
using makers::flag;

// Builds a whole-number edit whose limits the caller passes in. It serves the two fields below
// whose upper bound depends on the setup or the matrix at hand, where a fixed range would not do.
constexpr FieldSpec integer(const char* control, const char* key, int length, double lo, double hi,
                            F filter = F::Integer) {
  return {K::IntegerText, control, key, 0, filter, length, lo, hi};
}

// In this table and those below, `choice` ties a radio group to its variable and `flag` a check
// box. The first string is the control's object name and the second the variable's name, so
// renaming either must be matched here.
const std::array kPca{
    choice("CrossProductsRadioGroup", "PCAOption"),
    choice("CalculateScoresForRadioGroup", "PCAGraphCol"),
    flag("ListCrossProductsCheckBox", "PCAPrint"),
    flag("RandomizationTestCheckBox", "PCARandomizationTest"),
};

const std::array kCca{
    choice("StandardizedByRadioGroup", "CcaScaledBy"),
    choice("ScalingScoresRadioGroup", "CcaScalingScores"),
    choice("ScoreGraphRadioGroup", "CcaScoreGraph"),
    flag("CorrelationCheckBox", "CcaCorr"),
    flag("RandomizationTestCheckBox", "CcaRandomizationTest"),
    choice("NullHypothesisRadioGroup", "CcaHypothesis"),
};

const std::array kRa{flag("RaOptionCheckBox", "RaDownWeight")};

// A RangedField row states no limits of its own. Its last number is the edit's width, so
// ThresholdEdit takes eight characters and SegmentsEdit two.
constexpr std::array kDca{
    flag("DownWeightCheckBox", "DcaDownWeight"),
    flag("RescaleCheckBox", "DcaRescale"),
    RangedField("ThresholdEdit", "DcaThreshold", F::Real, 8),
    RangedField("SegmentsEdit", "DcaSegments", F::Integer, 2),
};

constexpr std::array kTwinSpan{
    choice("CutLevelsRadioGroup", "TwinSpanCutLevel"),
    RangedField("IndicatorsEdit", "Indicators", F::Integer, 2),
    RangedField("DivisionsEdit", "Divisions", F::Integer, 2),
    RangedField("GroupSizeEdit", "GroupSize", F::Integer, 3),
    RangedField("SpeciesEdit", "Species", F::Integer, 4),
};

// The axes edit is bound by record number where the other rows use a name, because "Axes" names
// more than one record and the name alone would not tell which is meant.
constexpr std::array kBcord{
    choice("DistanceRadioGroup", "BcordDistance"),
    choice("EndPointRadioGroup", "BcordEndPoint"),
    choice("AxisProjectionRadioGroup", "AxisProjection"),
    choice("ResidualDistancesRadioGroup", "ResidualDistances"),
    RangedRecordField("AxesEdit", kBcordAxesRecord, F::Integer, 2),
    RangedField("ListAxesEdit", "ListResidual", F::Integer, 2),
    flag("ListDistanceCheckBox", "ListDistance"),
    flag("GraphColCheckBox", "BcordGraphCol"),
};

const std::array kBcordDeviation{choice("BcordResidualRadioGroup", "BcordMinimizing")};
const std::array kBcordEndpointMethod{choice("BcordNonSubjectiveRadioGroup", "BcordNonSubjective")};

const std::array kClustr{
    choice("DistanceRadioGroup", "ClustrDistance"),
    choice("MethodRadioGroup", "ClustrMethod"),
    choice("WidthRadioGroup", "DendrogramWidth"),
    choice("SpacingRadioGroup", "DendrogramSpacing"),
    flag("ClusterCheckBox", "ClustrInfo"),
    flag("LogCheckBox", "DendrogramLog"),
    flag("PrintCheckBox", "PrintDistanceMatrix"),
    flag("GroupCheckBox", "AddGroup"),
    flag("CrudeDendrogramCheckBox", "CrudeDen"),
    flag("MainDistanceMatrixCheckBox", "MainDistanceMatrix"),
    flag("MainDistancesSquaredCheckBox", "MainDistancesSquared"),
};

// The first four rows use the same variables as kClustr, so an answer stored from one of the two
// dialogs is also the other's. Only ColumnRel belongs to this table alone.
const std::array kClustrTwoWay{
    choice("DistanceRadioGroup", "ClustrDistance"),
    choice("MethodRadioGroup", "ClustrMethod"),
    flag("ClusterCheckBox", "ClustrInfo"),
    flag("PrintCheckBox", "PrintDistanceMatrix"),
    choice("ClusteringColumnsRadioGroup", "ColumnRel"),
};

constexpr std::array kClustrBeta{RangedField("ClustrBetaValueEdit", "ClustrBetaValue", F::Real, 8)};

const std::array kGroupingMatrix{choice("GroupingIndexRadioGroup", "MRPPGroupingMatrix")};

const std::array kMrpp{
    choice("DistanceRadioGroup", "MRPPDistance"), choice("OptionRadioGroup", "MRPPWeight"),
    flag("ExcludeCheckBox", "MRPPExclude"),       flag("PairwiseCheckBox", "MRPPPairwise"),
    flag("TransformCheckBox", "MRPPTransform"),
};

// The exclude and pairwise rows share their variables with kMrpp, and kIndicator shares the
// exclude one. A change to what MRPPExclude means therefore touches three dialogs.
const std::array kBmrpp{
    flag("AverageCheckBox", "BMRPPAverage"),
    flag("MedianCheckBox", "BMRPPMedian"),
    flag("ExcludeCheckBox", "MRPPExclude"),
    flag("PairwiseCheckBox", "MRPPPairwise"),
};

const std::array kIndicator{
    flag("ExcludeCheckBox", "MRPPExclude"),
    flag("RandomizationTestCheckBox", "IndicatorRandomizationTest"),
};

const std::array kMantel{
    choice("MainDistanceRadioGroup", "MainMantelDistance"),
    choice("SecondDistanceRadioGroup", "SecondMantelDistance"),
    flag("MainMatrixCheckBox", "MantelMainMatrix"),
    flag("SecondMatrixCheckBox", "MantelSecondMatrix"),
    flag("ListFirstCheckBox", "MantelListFirst"),
    flag("ListSecondCheckBox", "MantelListSecond"),
    flag("WriteListCheckBox", "WriteMantelList"),
    choice("RandomizationTestRadioGroup", "MantelRandomizationTest"),
};

const std::array kPerMANOVA{
    choice("DistanceRadioGroup", "PerMANOVADistance"),
    choice("DesignRadioGroup", "PerMANOVADesign"),
    flag("RandomizationTestCheckBox", "PerMANOVARandomizationTest"),
    flag("PairwiseCheckBox", "PerMANOVAPairwise"),
    flag("WriteFStatisticsCheckBox", "PerMANOVAWriteFStatistics"),
    flag("CountUniqueValuesCheckBox", "PerMANOVACountUniqueValues"),
};

}  // namespace

// The spans returned here and below view arrays that live as long as the program, so a caller may
// keep one without copying its rows.
std::span<const FieldSpec> PcaSetupFields() { return kPca; }
std::span<const FieldSpec> CcaSetupFields() { return kCca; }
std::span<const FieldSpec> RaSetupFields() { return kRa; }
std::span<const FieldSpec> DcaSetupFields() { return kDca; }
std::span<const FieldSpec> TwinSpanLimitFields() { return kTwinSpan; }
std::span<const FieldSpec> BcordSetupFields() { return kBcord; }
std::span<const FieldSpec> BcordDeviationFields() { return kBcordDeviation; }
std::span<const FieldSpec> BcordEndpointMethodFields() { return kBcordEndpointMethod; }
std::span<const FieldSpec> ClustrSetupFields() { return kClustr; }
std::span<const FieldSpec> ClustrTwoWayFields() { return kClustrTwoWay; }
std::span<const FieldSpec> ClustrBetaFields() { return kClustrBeta; }
std::span<const FieldSpec> GroupingMatrixFields() { return kGroupingMatrix; }
std::span<const FieldSpec> MrppSetupFields() { return kMrpp; }
std::span<const FieldSpec> BmrppSetupFields() { return kBmrpp; }
std::span<const FieldSpec> IndicatorSetupFields() { return kIndicator; }
std::span<const FieldSpec> MantelSetupFields() { return kMantel; }
std::span<const FieldSpec> PerMANOVASetupFields() { return kPerMANOVA; }

FieldSpec BcordSubjectiveField(int axes) {
  // Raising a negative axis count to 0 keeps the upper limit from falling below the lower one: 3
  // axes allow 0 to 3, and -1 allows only 0.
  return integer("BcordNSEPAEdit", "BcordNSEPA", 2, 0, std::max(axes, 0));
}

// The edit takes no more characters than the variable keeps, so the level checked is the
// level stored.
FieldSpec ClustrGroupLevelField(int mainRows) {
  // The upper limit stays one below the row count, so a matrix of 20 rows accepts levels 1 to 19.
  return integer("GroupLevelEdit", "GroupLevel", 8, 1, mainRows - 1);
}

// Reads a text as a whole number only when all of it is one. " +12 " gives 12, while "12.5",
// "12a", a blank text and a number too large for an int give the fallback.
int TextAsInt(std::string_view text, int fallback) {
  text = fw::text::trim(text);
  // std::from_chars accepts a minus sign but no plus, so a leading plus has to go first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end pointer must reach the end of the text, otherwise "12.5" would pass as 12 because the
  // conversion stops quietly at the point.
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() ? v : fallback;
}

// Checks the edits from first to last and stops at the first failure, with `failed` as the index
// of that edit and `message` as the reason. Each level passes the field check, then the
// thousandths check, then the order check. Only a wrong order or a wholly blank set turns on
// `refuseOrCancel`. After a failure `stored` still holds the levels accepted before it, so callers
// must look at the failure first.
CutLevelWalk WalkCutLevels(const std::vector<std::string>& edits) {
  CutLevelWalk walk;
  const std::array<FieldSpec, 1> field{kCutLevelEdit};
  // Starting below zero lets a first level of 0 pass the ascending test.
  double previous = -1;
  std::string previousText;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const std::string& text = edits[i];
    const std::array<std::string, 1> value{text};
    if (auto err = ValidateFields(field, value, {true})) {
      walk.failed = i;
      walk.message = err->message;
      return walk;
    }
    // A blank edit is skipped and leaves `previous` alone, so in 5, blank, 3 the 3 is still
    // compared with the 5 and refused.
    if (text.empty()) continue;
    const double v = model::RealOfEdit(text);
    // 0.125 is 125 thousandths and goes on; 0.0005 is half of one and stops here.
    if (!opt::wholeThousandths(v)) {
      walk.failed = i;
      walk.message =
          "The cutoff level " + text +
          " is not a whole number of thousandths, the step in which levels and "
          "values are compared. Choose levels in whole thousandths, or multiply the "
          "data by a constant first (by 1000, with Modify, Multiply Or Add A Constant) and the "
          "levels with it.";
      return walk;
    }
    // Equal levels are refused too: 2 followed by 2 fails, since each level must be strictly above
    // the one before.
    if (!(previous < v)) {
      walk.failed = i;
      walk.refuseOrCancel = true;
      walk.message = "User defined cutoff levels must be in ascending order. The values " +
                     previousText + " and " + text + " are in descending order.";
      return walk;
    }
    // The text is kept as typed, not the number read from it. Blanks leave no gap, so "1", "", "5"
    // is stored as two entries and positions here need not match those in `edits`.
    walk.stored.push_back(text);
    previous = v;
    previousText = text;
  }
  // Reached only when no edit failed, so an empty list means that every edit was blank or none was
  // given. The failure is put on the first edit.
  if (walk.stored.empty()) {
    walk.failed = 0;
    walk.refuseOrCancel = true;
    walk.message = "User defined cutoff levels is selected, but cutoff is blank.";
  }
  return walk;
}

// Design 0 names one factor and leaves `f2` unused. Designs 2 and 3 are nested and 4 is blocked,
// so swapping the two factors changes what the sentence says. A design outside 0 to 4 gives an
// empty text.
text::SheetText PerMANOVADesignSentence(int design, const text::SheetText& f1,
                                        const text::SheetText& f2) {
  switch (design) {
    case 0:
      return text::joined("Replicates within ", f1, " as grouping variable.");
    case 1:
      return text::joined("Replicates within ", f1, " and ", f2, " as grouping variables.");
    case 2:
      return text::joined("Replicates within ", f1, " nested within ", f2,
                          " as grouping variable.");
    case 3:
      return text::joined("Replicates nested within ", f1, ", nested within ", f2, ".");
    case 4:
      return text::joined("Blocks are ", f1, ", fixed factor ", f2, " is grouping variable.");
    default:
      return {};
  }
}

// Only methods 2, 5 and 7 have a name here. Call it for those alone, as another code leaves the
// sentence without its subject.
std::string ClusterWarningText(int method) {
  const char* name = method == 2   ? "Median"
                     : method == 5 ? "Ward's"
                     : method == 7 ? "McQuitty's"
                                   : "";
  return std::string(name) +
         " linkage method is incompatible\nwith Sorensen and Jaccard distances.";
}

text::SheetTexts ColumnRelItems(const text::SheetText& c) {
  return {text::joined("Relativize by ", c, " maximum (recommended)"),
          text::joined("Relativize by ", c, " totals"),
          text::joined("Relativize by ", c, " sum of squares"),
          text::joined("Relativize by ", c, " standard deviates"), "Do not relativize"};
}

// The layout is left to the model's function. GroupsFileMarks reads such a text back and expects
// the matrix path, the variable and then the groups, one to a line, so the two must change
// together.
std::string GroupsFileText(const std::string& matrixPath, const text::SheetText& variable,
                           const std::vector<std::string>& groups) {
  return model::groupsFileText(matrixPath, variable.bytes(), groups);
}

// Returns the group lines only when the file was written for this very matrix path and variable,
// compared exactly, with case. Otherwise the result is empty, as it also is for a file with no
// groups after its two heading lines.
std::vector<std::string> GroupsFileMarks(const std::string& fileText, const std::string& matrixPath,
                                         const text::SheetText& variable) {
  // Text from the first 0x1A character on, the old DOS end-of-file mark, is dropped. Without one,
  // `find` returns npos and the whole text is kept.
  const std::vector<std::string_view> lines =
      fw::text::splitLines(std::string_view(fileText).substr(0, fileText.find('\x1a')));
  if (lines.size() < 2 || lines[0] != matrixPath || lines[1] != variable.bytes()) return {};
  // The lines are views into `fileText`; the returned strings are copies and may outlive it.
  return {lines.begin() + 2, lines.end()};
}

}  // namespace fw::dialogs
