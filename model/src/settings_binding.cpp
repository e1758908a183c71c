// Addressing the settings record through the options-file layout: one binding per
// record, in record order, each naming the variable it reaches. The compiler checks the
// table against the layout: record order, the variable's path (the layout's field),
// the kind of variable each form needs, and the capacity of every short text.
#include "settings_binding.h"

#include <array>
#include <string_view>

namespace fw::model {
namespace {

constexpr SettingsSlot at(std::uint16_t& v) { return {&v, nullptr, nullptr, nullptr, nullptr}; }
constexpr SettingsSlot at(ShortText& v) { return {nullptr, &v, nullptr, nullptr, nullptr}; }
constexpr SettingsSlot at(std::string& v) { return {nullptr, nullptr, &v, nullptr, nullptr}; }
constexpr SettingsSlot at(TRandomNumberOptions& v) {
  return {nullptr, nullptr, nullptr, &v, nullptr};
}
constexpr SettingsSlot at(CutLevelArray& v) { return {nullptr, nullptr, nullptr, nullptr, &v}; }

struct Binding {
  int record;
  std::string_view path;  // as written in the table: the layout's field
  SettingsSlot (*get)(AnalysisOptions&);
};

// FW_FIELD takes the path from the expression that reaches the variable.
#define FW_FIELD(record, path)                                   \
  Binding {                                                      \
    record, #path, [](AnalysisOptions& o) { return at(o.path); } \
  }
constexpr std::array<Binding, opt::kRecordCount> kBindings{{
    FW_FIELD(1, Description),
    FW_FIELD(2, TransOption),
    FW_FIELD(3, PowerPValue),
    FW_FIELD(4, RelOptions.RelPValue),
    FW_FIELD(5, RelOptions.RowCol),
    FW_FIELD(6, NValue),
    FW_FIELD(7, ConstantOptions.Operator),
    FW_FIELD(8, ConstantOptions.Constant),
    FW_FIELD(9, CombineOptions.Combine),
    FW_FIELD(10, CombineOptions.Entity),
    FW_FIELD(11, RowColOutliersOption),
    FW_FIELD(12, RowColOption),
    FW_FIELD(13, OutlierOptions.OutliersOption),
    FW_FIELD(14, OutlierOptions.Outlier),
    FW_FIELD(15, OutlierOptions.OutlierDistance),
    FW_FIELD(16, OutlierOptions.Cutoff),
    FW_FIELD(17, PcaOptions.PCAOption),
    FW_FIELD(18, PcaOptions.PCAPrint),
    FW_FIELD(19, ClustrOptions.ClustrDistance),
    FW_FIELD(20, ClustrOptions.ClustrMethod),
    FW_FIELD(21, ClustrOptions.DendrogramWidth),
    FW_FIELD(22, ClustrOptions.DendrogramSpacing),
    FW_FIELD(23, ClustrOptions.ClustrInfo),
    FW_FIELD(24, ClustrOptions.DendrogramLog),
    FW_FIELD(25, ClustrOptions.PrintDistanceMatrix),
    FW_FIELD(26, ClustrOptions.AddGroup),
    FW_FIELD(27, ClustrGroupOptions.GroupLevel),
    FW_FIELD(28, ClustrGroupOptions.GroupName),
    FW_FIELD(29, ClustrGroupOptions.LevelCheck),
    FW_FIELD(30, ClustrBetaValue),
    FW_FIELD(31, ImportExportOption),
    FW_FIELD(32, ImportName),
    FW_FIELD(33, ExportName),
    FW_FIELD(34, ImportExportWorkFile),
    FW_FIELD(35, FileType),
    FW_FIELD(36, DCARA),
    FW_FIELD(37, SpeciesFile),
    FW_FIELD(38, SummaryType),
    FW_FIELD(39, CompactOptions.CompactDataType),
    FW_FIELD(40, CompactOptions.CompactAggregate),
    FW_FIELD(41, CompactOptions.SpeciesList),
    FW_FIELD(42, CompactOptions.CompactRowName),
    FW_FIELD(43, CompactOptions.CompactColName),
    FW_FIELD(44, CompactOptions.Statistical),
    FW_FIELD(45, CompactOptions.Verification),
    FW_FIELD(46, CompactOptions.TreeList),
    FW_FIELD(47, CompactOptions.Breakpoints),
    FW_FIELD(48, ImportOptions.ImportDataType),
    FW_FIELD(49, ImportOptions.ImportAggregate),
    FW_FIELD(50, ImportOptions.SpeciesList),
    FW_FIELD(51, ImportOptions.ImportRowName),
    FW_FIELD(52, ImportOptions.ImportColName),
    FW_FIELD(53, TreeDataOptions.TreeDataUnits),
    FW_FIELD(54, TreeDataOptions.QuadratSize),
    FW_FIELD(55, TreeDataOptions.ExcludeTrees),
    FW_FIELD(56, TreeDataOptions.TreeCutOff),
    FW_FIELD(57, TreeDataMain),
    FW_FIELD(58, NmsOptions.NmsDistance),
    FW_FIELD(59, NmsOptions.Coordinates),
    FW_FIELD(60, NmsOptions.Axes),
    FW_FIELD(61, NmsOptions.MaxIterations),
    FW_FIELD(62, NmsOptions.Reduction),
    FW_FIELD(63, NmsOptions.StepLength),
    FW_FIELD(64, NmsOptions.WriteDistance),
    FW_FIELD(65, NmsOptions.WriteCoordinates),
    FW_FIELD(66, NmsOptions.ListStress),
    FW_FIELD(67, NmsOptions.WriteConfiguration),
    FW_FIELD(68, NmsOptions.PlotDistance),
    FW_FIELD(69, NmsOptions.VarimaxRotation),
    FW_FIELD(70, NmsRandomOptions.RandomOption),
    FW_FIELD(71, NmsRandomOptions),
    FW_FIELD(72, NMSRandomFile),
    FW_FIELD(73, NmsOptions.NmsRandomizationTest),
    FW_FIELD(74, NmsOptions.NmsRandomizationRuns),
    FW_FIELD(75, MRPPGroupingMatrix),
    FW_FIELD(76, MRPPVarName),
    FW_FIELD(77, MRPPOptions.MRPPDistance),
    FW_FIELD(78, MRPPOptions.MRPPWeight),
    FW_FIELD(79, MRPPOptions.MRPPExclude),
    FW_FIELD(80, MRPPOptions.MRPPTransform),
    FW_FIELD(81, TwinSpanOptions.TwinSpanCutLevel),
    FW_FIELD(82, TwinSpanOptions.CutLevels),
    FW_FIELD(83, TwinSpanOptions.GroupSize),
    FW_FIELD(84, TwinSpanOptions.Indicators),
    FW_FIELD(85, TwinSpanOptions.Species),
    FW_FIELD(86, TwinSpanOptions.Divisions),
    FW_FIELD(87, BcordOptions.BcordDistance),
    FW_FIELD(88, BcordOptions.BcordEndPoint),
    FW_FIELD(89, BcordOptions.AxisProjection),
    FW_FIELD(90, BcordOptions.ResidualDistances),
    FW_FIELD(91, BcordOptions.Axes),
    FW_FIELD(92, BcordOptions.ListResidual),
    FW_FIELD(93, BcordOptions.ListDistance),
    FW_FIELD(94, BcordMinimizing),
    FW_FIELD(95, BcordNSEPA),
    FW_FIELD(96, BcordNonSubjective),
    FW_FIELD(97, DcaOptions.DcaDownWeight),
    FW_FIELD(98, DcaOptions.DcaRescale),
    FW_FIELD(99, DcaOptions.DcaThreshold),
    FW_FIELD(100, DcaOptions.DcaSegments),
    FW_FIELD(101, RaDownWeight),
    FW_FIELD(102, MultiplyOptions.MultiplyType),
    FW_FIELD(103, MultiplyOptions.Normalize),
    FW_FIELD(104, MultiplyOptions.Divide),
    FW_FIELD(105, CcaOptions.CcaScaledBy),
    FW_FIELD(106, CcaOptions.CcaScalingScores),
    FW_FIELD(107, CcaOptions.CcaScoreGraph),
    FW_FIELD(108, CcaOptions.CcaCorr),
    FW_FIELD(109, CcaOptions.CcaHypothesis),
    FW_FIELD(110, CcaRandomOptions.RandomOption),
    FW_FIELD(111, CcaRandomOptions),
    FW_FIELD(112, CcaOptions.CcaRandomizationTest),
    FW_FIELD(113, CcaOptions.CcaRandomizationRuns),
    FW_FIELD(114, SpeciesListOptions.SpeciesListsAggregate),
    FW_FIELD(115, SpeciesListOptions.SpeciesNumbers),
    FW_FIELD(116, SpeciesListOptions.SpeciesNames),
    FW_FIELD(117, SpeciesListOptions.SpeciesFullNames),
    FW_FIELD(118, SpeciesListOptions.SpeciesAbundanceValues),
    FW_FIELD(119, SpeciesListOptions.SpeciesAggregateAverages),
    FW_FIELD(120, SpeciesListOptions.SpeciesAggregateCounts),
    FW_FIELD(121, SpeciesListOptions.SpeciesAggregatePercentages),
    FW_FIELD(122, SpeciesListOptions.SpeciesBreakDown),
    FW_FIELD(123, IndicatorRandomOptions.RandomOption),
    FW_FIELD(124, IndicatorRandomOptions),
    FW_FIELD(125, IndicatorOptions.IndicatorRandomizationTest),
    FW_FIELD(126, IndicatorOptions.IndicatorRandomizationRuns),
    FW_FIELD(127, MantelOptions.MainMantelDistance),
    FW_FIELD(128, MantelOptions.MantelMainMatrix),
    FW_FIELD(129, MantelOptions.MantelSecondMatrix),
    FW_FIELD(130, MantelOptions.MantelListFirst),
    FW_FIELD(131, MantelOptions.MantelListSecond),
    FW_FIELD(132, MantelOptions.MantelRandomizationTest),
    FW_FIELD(133, MantelOptions.MantelRandomizationRuns),
    FW_FIELD(134, MantelRandomOptions.RandomOption),
    FW_FIELD(135, MantelRandomOptions),
    FW_FIELD(136, CalibrationDataFile),
    FW_FIELD(137, CalibrationScoresFile),
    FW_FIELD(138, NmsScoresOptions.Method),
    FW_FIELD(139, NmsScoresOptions.Flag),
    FW_FIELD(140, NmsScoresOptions.Limit),
    FW_FIELD(141, NmsScoresOptions.UserFlag),
    FW_FIELD(142, NmsScoresOptions.Intermediate),
    FW_FIELD(143, BMRPPOptions.BMRPPDistance),
    FW_FIELD(144, BMRPPOptions.BMRPPAverage),
    FW_FIELD(145, BMRPPOptions.BMRPPMedian),
    FW_FIELD(146, BMRPPVarName),
    FW_FIELD(147, BcordOptions.BcordGraphCol),
    FW_FIELD(148, NmsOptions.NMSGraphCol),
    FW_FIELD(149, PcaOptions.PCAGraphCol),
    FW_FIELD(150, NmsOptions.NMSRealRuns),
    FW_FIELD(151, NmsOptions.NMSStable),
    FW_FIELD(152, NmsOptions.NMSLastN),
    FW_FIELD(153, NmsOptions.NMSStepDown),
    FW_FIELD(154, NmsOptions.NMSLogList),
    FW_FIELD(155, NmsOptions.NMSStress),
    FW_FIELD(156, NmsOptions.NMSSpeed),
    FW_FIELD(157, NmsOptions.NMSAutopilot),
    FW_FIELD(158, MantelOptions.SecondMantelDistance),
    FW_FIELD(159, MantelOptions.WriteMantelList),
    FW_FIELD(160, ImpDbsOptions.ImpDbsMethod),
    FW_FIELD(161, ImpDbsOptions.ImpDbsFirstLine),
    FW_FIELD(162, ImpDbsOptions.ImpDbsRows),
    FW_FIELD(163, ImpDbsOptions.ImpDbsCols),
    FW_FIELD(164, ImpDbsOptions.ImpDbsTab),
    FW_FIELD(165, ImpDbsOptions.ImpDbsComma),
    FW_FIELD(166, ImpDbsOptions.ImpDbsSpace),
    FW_FIELD(167, ImpDbsOptions.ImpDbsSemicolon),
    FW_FIELD(168, ImpDbsOptions.ImpDbsDoubleQuotes),
    FW_FIELD(169, ImpDbsOptions.ImpDbsSingleQuotes),
    FW_FIELD(170, ExpDbsOptions.ExpDbsNumbers),
    FW_FIELD(171, ExpDbsOptions.ExpDbsDelimiter),
    FW_FIELD(172, ExpDbsOptions.ExpDbsQuotedStrings),
    FW_FIELD(173, ExpDbsOptions.ExpDbsOmitZeros),
    FW_FIELD(174, SpeciesAreaDistance),
    FW_FIELD(175, ModifyOption),
    FW_FIELD(176, ClusterTwoWay),
    FW_FIELD(177, ClustrOptions.CrudeDen),
    FW_FIELD(178, ClustrOptions.ColumnRel),
    FW_FIELD(179, DistanceMatrixOptions.WriteTo),
    FW_FIELD(180, DistanceMatrixOptions.IncludeFENWIXHeader),
    FW_FIELD(181, DistanceMatrixOptions.SpreadsheetFileType),
    FW_FIELD(182, WriteSpreadsheetFile),
    FW_FIELD(183, DistanceMatrixOptions.DistanceMatrixFormat),
    FW_FIELD(184, DistanceMatrixOptions.DistanceCorrelation),
    FW_FIELD(185, DistanceMatrixOptions.Distance),
    FW_FIELD(186, TwoWayMainFileAge),
    FW_FIELD(187, PcaOptions.PCARandomizationTest),
    FW_FIELD(188, PcaRandomOptions.RandomOption),
    FW_FIELD(189, PcaRandomOptions),
    FW_FIELD(190, PcaOptions.PcaRandomizationRuns),
    FW_FIELD(191, DistributionsOptions.DistributionVariable),
    FW_FIELD(192, DistributionsOptions.DistributionType),
    FW_FIELD(193, DistributionsOptions.LognormalMethod),
    FW_FIELD(194, DistributionsOptions.LognormalConstant),
    FW_FIELD(195, DistributionsOptions.CurveSteps),
    FW_FIELD(196, RandomSampleOptions.SimpleOrStratified),
    FW_FIELD(197, RandomSampleOptions.RowsSimple),
    FW_FIELD(198, RandomSampleOptions.RowsStatified),
    FW_FIELD(199, RandomSampleOptions.StratificationVariable),
    FW_FIELD(200, PerMANOVAOptions.PerMANOVADesign),
    FW_FIELD(201, PerMANOVAOptions.PerMANOVADistance),
    FW_FIELD(202, PerMANOVAOptions.PerMANOVAPairwise),
    FW_FIELD(203, PerMANOVAOptions.PerMANOVAFactor1),
    FW_FIELD(204, PerMANOVAOptions.PerMANOVAFactor2),
    FW_FIELD(205, PerMANOVAOptions.PerMANOVAFactor3),
    FW_FIELD(206, PerMANOVARandomOptions.RandomOption),
    FW_FIELD(207, PerMANOVARandomOptions.Seed),
    FW_FIELD(208, PerMANOVAOptions.PerMANOVARandomizationTest),
    FW_FIELD(209, PerMANOVAOptions.PerMANOVARandomizationRuns),
    FW_FIELD(210, PerMANOVAOptions.PerMANOVAWriteFStatistics),
    FW_FIELD(211, PerMANOVAOptions.PerMANOVACountUniqueValues),
    FW_FIELD(212, NmsScoresOptions.ScoresResultsFile),
    FW_FIELD(213, NmsScoresOptions.ScoresGraphFile),
    FW_FIELD(214, NmsScoresOptions.ScoresTextFile),
    FW_FIELD(215, NmsScoresOptions.ScoresSpreadsheet),
    FW_FIELD(216, NmsScoresOptions.SpreadsheetHeaderRows),
    FW_FIELD(217, NmsScoresOptions.ScoresGraphFileName),
    FW_FIELD(218, NmsScoresOptions.ScoresTextFileName),
    FW_FIELD(219, NmsScoresOptions.ScoresSpreadsheetFileName),
    FW_FIELD(220, ClustrOptions.MainDistanceMatrix),
    FW_FIELD(221, ClustrOptions.MainDistancesSquared),
    FW_FIELD(222, AppendMatrixFile),
    FW_FIELD(223, ExecutablePath),
    FW_FIELD(224, SummaryBreakDown),
    FW_FIELD(225, DistributionsOptions.FixedPercent),
    FW_FIELD(226, MRPPOptions.MRPPPairwise),
    FW_FIELD(227, ExpDbsOptions.ExpSingleLine),
}};
#undef FW_FIELD

// Evaluating the default record needs a constexpr std::string, which clang 14 with
// libstdc++ 12 does not provide; the GCC builds (every build but the fuzz targets) check it.
#if !defined(__clang__)
constexpr bool fits(const ShortText& t, int capacity) {
  return t.capacity() == static_cast<std::size_t>(capacity);
}

// Whether a slot holds the kind of variable the record's form is written from, with
// the record's capacity.
constexpr bool holdsForm(const SettingsSlot& s, const opt::Record& r) {
  switch (r.form) {
    case opt::Form::Value:
    case opt::Form::ValuePlus1:
    case opt::Form::ValuePlus4:
      return s.choice != nullptr;
    case opt::Form::Text:
    case opt::Form::Real:
      return s.shortText && fits(*s.shortText, r.capacity);
    case opt::Form::LongText:
      return s.longText != nullptr;
    case opt::Form::SeedPair:
      return s.seeds && fits(s.seeds->Seed, r.capacity) && fits(s.seeds->SeedTwo, r.capacity);
    case opt::Form::CutLevels:
      if (!s.cutLevels) return false;
      for (const ShortText& level : *s.cutLevels)
        if (!fits(level, r.capacity)) return false;
      return true;
  }
  return false;
}

// The first record whose binding disagrees with the layout; 0 when all agree. As the
// paths are the layout's fields, which all differ, no two records share a variable.
constexpr int firstBindingOffLayout() {
  AnalysisOptions defaults;
  for (std::size_t n = 0; n < kBindings.size(); ++n) {
    const opt::Record& want = opt::kLayout[n];
    const Binding& have = kBindings[n];
    if (have.record != want.record || have.path != want.field) return want.record;
    if (!holdsForm(have.get(defaults), want)) return want.record;
  }
  return 0;
}
static_assert(opt::agreesWithLayout<firstBindingOffLayout()>());
#endif

}  // namespace

SettingsSlot SlotOf(AnalysisOptions& options, int record) {
  return kBindings[static_cast<std::size_t>(record - 1)].get(options);
}

}  // namespace fw::model
