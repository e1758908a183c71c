// Field tables of the NMS setup, NMS scores and random-numbers dialogs (see nms_fields.h).
#include "fenwix/dialogs/nms_fields.h"

#include <string>

#include "fenwix/formats/held_rows.h"
#include "field_makers.h"

namespace fw::dialogs {
namespace {

using K = FieldKind;
using F = KeyFilter;
using makers::choice;
using makers::flag;

// Lists the controls of the NMS setup, each with its page, and those of the scores dialog, and
// carries random-number settings between the options and a dialog. Those settings share one pair
// of load and store functions: the analysis selects a row of keys, and the keys select the
// options. For NMS the number of runs also depends on the NmsRandomizationTest option, so that
// option must be up to date before either function is called.
constexpr auto kNmsFields = std::to_array<NmsFieldSpec>({
    {flag("AutopilotCheckBox", "NMSAutopilot"), kAutopilotPage},
    {choice("SpeedRadioGroup", "NMSSpeed"), kAutopilotPage},
    {choice("DistanceRadioGroup", "NmsDistance"), kDistancePage},
    {RangedRecordField("AxesEdit", kNmsAxesRecord, F::Integer, 2), kParameterPage},
    {RangedField("MaxIterationsEdit", "MaxIterations", F::None, 3), kParameterPage},
    // Every move of a solution is scaled by the step length: 0 would never move.
    {RangedField("StepLengthEdit", "StepLength", F::Real, 8), kParameterPage},
    {RangedField("RealRunsEdit", "NMSRealRuns", F::Integer, 4), kParameterPage},
    {RangedField("StableEdit", "NMSStable", F::Real, 9), kParameterPage},
    {RangedField("LastNEdit", "NMSLastN", F::Integer, 3), kParameterPage},
    {flag("StepDownCheckBox", "NMSStepDown"), kParameterPage},
    {choice("CoordinatesRadioGroup", "Coordinates"), kParameterPage},
    {flag("WriteDistanceCheckBox", "WriteDistance"), kOutputPage},
    {flag("WriteCoordinatesCheckBox", "WriteCoordinates"), kOutputPage},
    {flag("ListStressCheckBox", "ListStress"), kOutputPage},
    {flag("WriteConfigurationCheckBox", "WriteConfiguration"), kOutputPage},
    {flag("PlotDistanceCheckBox", "PlotDistance"), kOutputPage},
    {flag("RandomizationTestCheckBox", "NmsRandomizationTest"), kOutputPage},
    {flag("VarimaxRotationCheckBox", "VarimaxRotation"), kOutputPage},
    {flag("LogListCheckBox", "NMSLogList"), kOutputPage},
    {flag("StressCheckBox", "NMSStress"), kOutputPage},
    {flag("GraphColCheckBox", "NMSGraphCol"), kOutputPage},
});

// The limit edit holds no more characters than its variable keeps, so what is checked and
// shown is what is stored.
constexpr auto kNmsScoreFields = std::to_array<FieldSpec>({
    choice("MethodRadioGroup", "Method"),
    choice("FlagRadioGroup", "Flag"),
    RangedField("LimitEdit", "Limit", F::Real, 2),
    flag("IntermediateCheckBox", "Intermediate"),
    flag("ScoresResultsFileCheckBox", "ScoresResultsFile"),
    flag("ScoresGraphFileCheckBox", "ScoresGraphFile"),
    flag("ScoresTextFileCheckBox", "ScoresTextFile"),
    flag("ScoresSpreadsheetCheckBox", "ScoresSpreadsheet"),
    flag("SpreadsheetHeaderRowsCheckBox", "SpreadsheetHeaderRows"),
});

// One row for each analysis, in the analyses' order.
struct RandomKeysRow {
  // Read by the order check below; lookups go by the row's position.
  RandomAnalysis analysis;
  RandomNumberKeys keys;
};
constexpr auto kRandomKeys = std::to_array<RandomKeysRow>({
    {RandomAnalysis::Nms,
     {"NMS Random Numbers", "NMSRandomOption", "NMSRandomSeeds", "NmsRandomizationRuns"}},
    {RandomAnalysis::Pca,
     {"PCA Random Numbers", "PcaRandomOption", "PcaRandomSeeds", "PcaRandomizationRuns"}},
    {RandomAnalysis::Cca,
     {"CCA Random Numbers", "CcaRandomOption", "CcaRandomSeeds", "CcaRandomizationRuns"}},
    {RandomAnalysis::Indicator,
     {"Indicator Random Numbers", "IndicatorRandomOption", "IndicatorRandomSeeds",
      "IndicatorRandomizationRuns"}},
    {RandomAnalysis::Mantel,
     {"Mantel Test Random Numbers", "MantelRandomOption", "MantelRandomSeeds",
      "MantelRandomizationRuns"}},
    {RandomAnalysis::PerMANOVA,
     {"PerMANOVA Random Numbers", "PerMANOVARandomOption", "PerMANOVARandomSeeds",
      "PerMANOVARandomizationRuns"}},
});
// RandomKeysOf indexes the table without comparing the analysis, so a row out of place would
// silently load and store the settings of another analysis. This stops such a table from
// compiling.
static_assert(held::rowsInMemberOrder<RandomAnalysis, RandomKeysRow>(kRandomKeys,
                                                                     &RandomKeysRow::analysis,
                                                                     IsRandomAnalysis));

}  // namespace

std::span<const NmsFieldSpec> NmsSetupFields() { return kNmsFields; }
std::span<const FieldSpec> NmsScoreFields() { return kNmsScoreFields; }

const RandomNumberKeys& RandomKeysOf(RandomAnalysis analysis) {
  // There is no range check here: the analysis must be a member of the enumeration that has a row.
  // The reference is to static data, so it may be kept.
  return kRandomKeys[static_cast<std::size_t>(analysis)].keys;
}

RandomNumberValues LoadRandomNumbers(RandomAnalysis analysis, model::AnalysisOptions& options) {
  const RandomNumberKeys& k = RandomKeysOf(analysis);
  RandomNumberValues v;
  // A key that finds no option gives source 0 or an empty text, so loading has no failure to
  // report.
  v.source = model::ChoiceByKey(options, k.optionKey).value_or(0);
  v.seed = model::TextByKey(options, k.seedsKey).value_or("");
  v.runs = model::TextByKey(options, k.runsKey).value_or("");
  // NMS uses the runs only for its randomization test, so the edit follows that option; for the
  // other analyses it is always enabled.
  v.runsEnabled = analysis != RandomAnalysis::Nms || options.NmsOptions.NmsRandomizationTest == 1;
  return v;
}

void StoreRandomNumbers(RandomAnalysis analysis, const RandomNumberValues& values,
                        model::AnalysisOptions& options) {
  const RandomNumberKeys& k = RandomKeysOf(analysis);
  // No upper bound is set because StoreField does not look at one for a choice; it compares the
  // number with those the option offers.
  FieldSpec source{FieldKind::Choice, "SourceRadioGroup", k.optionKey};
  // The shared seed and runs fields carry no analysis of their own, so each is copied and the copy
  // is given this analysis's key.
  FieldSpec seed = kSeedField;
  seed.key = k.seedsKey;
  FieldSpec runs = kRunsField;
  runs.key = k.runsKey;
  // StoreField takes text and parses it back. A source of -1, as from a group with no button
  // chosen, leaves the option as it was.
  StoreField(source, std::to_string(values.source), true, options);
  // The flag tells StoreField whether the seed went through its check, which is so only for source
  // 1. For a numeric field left unchecked, text that does not read as a number is dropped and the
  // old seed stays.
  StoreField(seed, values.seed, values.source == 1, options);
  // Worked out again from the options, and not taken from values.runsEnabled, which only says
  // whether the text was checked. With the test off, the stored NMS run count is left untouched.
  const bool runsWanted =
      analysis != RandomAnalysis::Nms || options.NmsOptions.NmsRandomizationTest == 1;
  if (runsWanted) StoreField(runs, values.runs, values.runsEnabled, options);
}

}  // namespace fw::dialogs
