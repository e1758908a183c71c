// Addressing the settings record through the options-file layout: one accessor per
// record, in record order (the settings tests check each against the layout's form).
#include <array>

#include "settings_binding.h"

namespace fw::model {
namespace {

SettingsSlot at(std::uint16_t& v) { return SettingsSlot{&v, nullptr, nullptr, nullptr, nullptr}; }
SettingsSlot at(ShortText& v) { return SettingsSlot{nullptr, &v, nullptr, nullptr, nullptr}; }
SettingsSlot at(std::string& v) { return SettingsSlot{nullptr, nullptr, &v, nullptr, nullptr}; }
SettingsSlot at(TRandomNumberOptions& v) { return SettingsSlot{nullptr, nullptr, nullptr, &v, nullptr}; }
SettingsSlot at(CutLevelArray& v) { return SettingsSlot{nullptr, nullptr, nullptr, nullptr, &v}; }

using Accessor = SettingsSlot (*)(AnalysisOptions&);

constexpr std::array<Accessor, opt::kRecordCount> kAccessors{{
    [](AnalysisOptions& o) { return at(o.Description); },  // 1 Description
    [](AnalysisOptions& o) { return at(o.TransOption); },  // 2 TransOption
    [](AnalysisOptions& o) { return at(o.PowerPValue); },  // 3 PowerPValue
    [](AnalysisOptions& o) { return at(o.RelOptions.RelPValue); },  // 4 RelPValue
    [](AnalysisOptions& o) { return at(o.RelOptions.RowCol); },  // 5 RowCol
    [](AnalysisOptions& o) { return at(o.NValue); },  // 6 NValue
    [](AnalysisOptions& o) { return at(o.ConstantOptions.Operator); },  // 7 Operator
    [](AnalysisOptions& o) { return at(o.ConstantOptions.Constant); },  // 8 Constant
    [](AnalysisOptions& o) { return at(o.CombineOptions.Combine); },  // 9 Combine
    [](AnalysisOptions& o) { return at(o.CombineOptions.Entity); },  // 10 Entity
    [](AnalysisOptions& o) { return at(o.RowColOutliersOption); },  // 11 RowColOutliersOption
    [](AnalysisOptions& o) { return at(o.RowColOption); },  // 12 RowColOption
    [](AnalysisOptions& o) { return at(o.OutlierOptions.OutliersOption); },  // 13 OutliersOption
    [](AnalysisOptions& o) { return at(o.OutlierOptions.Outlier); },  // 14 Outlier
    [](AnalysisOptions& o) { return at(o.OutlierOptions.OutlierDistance); },  // 15 OutlierDistance
    [](AnalysisOptions& o) { return at(o.OutlierOptions.Cutoff); },  // 16 Cutoff
    [](AnalysisOptions& o) { return at(o.PcaOptions.PCAOption); },  // 17 PCAOption
    [](AnalysisOptions& o) { return at(o.PcaOptions.PCAPrint); },  // 18 PCAPrint
    [](AnalysisOptions& o) { return at(o.ClustrOptions.ClustrDistance); },  // 19 ClustrDistance
    [](AnalysisOptions& o) { return at(o.ClustrOptions.ClustrMethod); },  // 20 ClustrMethod
    [](AnalysisOptions& o) { return at(o.ClustrOptions.DendrogramWidth); },  // 21 DendrogramWidth
    [](AnalysisOptions& o) { return at(o.ClustrOptions.DendrogramSpacing); },  // 22 DendrogramSpacing
    [](AnalysisOptions& o) { return at(o.ClustrOptions.ClustrInfo); },  // 23 ClustrInfo
    [](AnalysisOptions& o) { return at(o.ClustrOptions.DendrogramLog); },  // 24 DendrogramLog
    [](AnalysisOptions& o) { return at(o.ClustrOptions.PrintDistanceMatrix); },  // 25 PrintDistanceMatrix
    [](AnalysisOptions& o) { return at(o.ClustrOptions.AddGroup); },  // 26 AddGroup
    [](AnalysisOptions& o) { return at(o.ClustrGroupOptions.GroupLevel); },  // 27 GroupLevel
    [](AnalysisOptions& o) { return at(o.ClustrGroupOptions.GroupName); },  // 28 GroupName
    [](AnalysisOptions& o) { return at(o.ClustrGroupOptions.LevelCheck); },  // 29 LevelCheck
    [](AnalysisOptions& o) { return at(o.ClustrBetaValue); },  // 30 ClustrBetaValue
    [](AnalysisOptions& o) { return at(o.ImportExportOption); },  // 31 ImportExportOption
    [](AnalysisOptions& o) { return at(o.ImportName); },  // 32 ImportName
    [](AnalysisOptions& o) { return at(o.ExportName); },  // 33 ExportName
    [](AnalysisOptions& o) { return at(o.ImportExportWorkFile); },  // 34 ImportExportWorkFile
    [](AnalysisOptions& o) { return at(o.FileType); },  // 35 FileType
    [](AnalysisOptions& o) { return at(o.DCARA); },  // 36 DCARA
    [](AnalysisOptions& o) { return at(o.SpeciesFile); },  // 37 SpeciesFile
    [](AnalysisOptions& o) { return at(o.SummaryType); },  // 38 SummaryType
    [](AnalysisOptions& o) { return at(o.CompactOptions.CompactDataType); },  // 39 CompactDataType
    [](AnalysisOptions& o) { return at(o.CompactOptions.CompactAggregate); },  // 40 CompactAggregate
    [](AnalysisOptions& o) { return at(o.CompactOptions.SpeciesList); },  // 41 SpeciesList
    [](AnalysisOptions& o) { return at(o.CompactOptions.CompactRowName); },  // 42 CompactRowName
    [](AnalysisOptions& o) { return at(o.CompactOptions.CompactColName); },  // 43 CompactColName
    [](AnalysisOptions& o) { return at(o.CompactOptions.Statistical); },  // 44 Statistical
    [](AnalysisOptions& o) { return at(o.CompactOptions.Verification); },  // 45 Verification
    [](AnalysisOptions& o) { return at(o.CompactOptions.TreeList); },  // 46 TreeList
    [](AnalysisOptions& o) { return at(o.CompactOptions.Breakpoints); },  // 47 Breakpoints
    [](AnalysisOptions& o) { return at(o.ImportOptions.ImportDataType); },  // 48 ImportDataType
    [](AnalysisOptions& o) { return at(o.ImportOptions.ImportAggregate); },  // 49 ImportAggregate
    [](AnalysisOptions& o) { return at(o.ImportOptions.SpeciesList); },  // 50 SpeciesList
    [](AnalysisOptions& o) { return at(o.ImportOptions.ImportRowName); },  // 51 ImportRowName
    [](AnalysisOptions& o) { return at(o.ImportOptions.ImportColName); },  // 52 ImportColName
    [](AnalysisOptions& o) { return at(o.TreeDataOptions.TreeDataUnits); },  // 53 TreeDataUnits
    [](AnalysisOptions& o) { return at(o.TreeDataOptions.QuadratSize); },  // 54 QuadratSize
    [](AnalysisOptions& o) { return at(o.TreeDataOptions.ExcludeTrees); },  // 55 ExcludeTrees
    [](AnalysisOptions& o) { return at(o.TreeDataOptions.TreeCutOff); },  // 56 TreeCutOff
    [](AnalysisOptions& o) { return at(o.TreeDataMain); },  // 57 TreeDataMain
    [](AnalysisOptions& o) { return at(o.NmsOptions.NmsDistance); },  // 58 NmsDistance
    [](AnalysisOptions& o) { return at(o.NmsOptions.Coordinates); },  // 59 Coordinates
    [](AnalysisOptions& o) { return at(o.NmsOptions.Axes); },  // 60 Axes
    [](AnalysisOptions& o) { return at(o.NmsOptions.MaxIterations); },  // 61 MaxIterations
    [](AnalysisOptions& o) { return at(o.NmsOptions.Reduction); },  // 62 Reduction
    [](AnalysisOptions& o) { return at(o.NmsOptions.StepLength); },  // 63 StepLength
    [](AnalysisOptions& o) { return at(o.NmsOptions.WriteDistance); },  // 64 WriteDistance
    [](AnalysisOptions& o) { return at(o.NmsOptions.WriteCoordinates); },  // 65 WriteCoordinates
    [](AnalysisOptions& o) { return at(o.NmsOptions.ListStress); },  // 66 ListStress
    [](AnalysisOptions& o) { return at(o.NmsOptions.WriteConfiguration); },  // 67 WriteConfiguration
    [](AnalysisOptions& o) { return at(o.NmsOptions.PlotDistance); },  // 68 PlotDistance
    [](AnalysisOptions& o) { return at(o.NmsOptions.VarimaxRotation); },  // 69 VarimaxRotation
    [](AnalysisOptions& o) { return at(o.NmsRandomOptions.RandomOption); },  // 70 NMSRandomOption
    [](AnalysisOptions& o) { return at(o.NmsRandomOptions); },  // 71 NMSRandomSeeds
    [](AnalysisOptions& o) { return at(o.NMSRandomFile); },  // 72 NMSRandomFile
    [](AnalysisOptions& o) { return at(o.NmsOptions.NmsRandomizationTest); },  // 73 NmsRandomizationTest
    [](AnalysisOptions& o) { return at(o.NmsOptions.NmsRandomizationRuns); },  // 74 NmsRandomizationRuns
    [](AnalysisOptions& o) { return at(o.MRPPGroupingMatrix); },  // 75 MRPPGroupingMatrix
    [](AnalysisOptions& o) { return at(o.MRPPVarName); },  // 76 MRPPVarName
    [](AnalysisOptions& o) { return at(o.MRPPOptions.MRPPDistance); },  // 77 MRPPDistance
    [](AnalysisOptions& o) { return at(o.MRPPOptions.MRPPWeight); },  // 78 MRPPWeight
    [](AnalysisOptions& o) { return at(o.MRPPOptions.MRPPExclude); },  // 79 MRPPExclude
    [](AnalysisOptions& o) { return at(o.MRPPOptions.MRPPTransform); },  // 80 MRPPTransform
    [](AnalysisOptions& o) { return at(o.TwinSpanOptions.TwinSpanCutLevel); },  // 81 TwinSpanCutLevel
    [](AnalysisOptions& o) { return at(o.TwinSpanOptions.CutLevels); },  // 82 NineUserCutLevels
    [](AnalysisOptions& o) { return at(o.TwinSpanOptions.GroupSize); },  // 83 GroupSize
    [](AnalysisOptions& o) { return at(o.TwinSpanOptions.Indicators); },  // 84 Indicators
    [](AnalysisOptions& o) { return at(o.TwinSpanOptions.Species); },  // 85 Species
    [](AnalysisOptions& o) { return at(o.TwinSpanOptions.Divisions); },  // 86 Divisions
    [](AnalysisOptions& o) { return at(o.BcordOptions.BcordDistance); },  // 87 BcordDistance
    [](AnalysisOptions& o) { return at(o.BcordOptions.BcordEndPoint); },  // 88 BcordEndPoint
    [](AnalysisOptions& o) { return at(o.BcordOptions.AxisProjection); },  // 89 AxisProjection
    [](AnalysisOptions& o) { return at(o.BcordOptions.ResidualDistances); },  // 90 ResidualDistances
    [](AnalysisOptions& o) { return at(o.BcordOptions.Axes); },  // 91 Axes
    [](AnalysisOptions& o) { return at(o.BcordOptions.ListResidual); },  // 92 ListResidual
    [](AnalysisOptions& o) { return at(o.BcordOptions.ListDistance); },  // 93 ListDistance
    [](AnalysisOptions& o) { return at(o.BcordMinimizing); },  // 94 BcordMinimizing
    [](AnalysisOptions& o) { return at(o.BcordNSEPA); },  // 95 BcordNSEPA
    [](AnalysisOptions& o) { return at(o.BcordNonSubjective); },  // 96 BcordNonSubjective
    [](AnalysisOptions& o) { return at(o.DcaOptions.DcaDownWeight); },  // 97 DcaDownWeight
    [](AnalysisOptions& o) { return at(o.DcaOptions.DcaRescale); },  // 98 DcaRescale
    [](AnalysisOptions& o) { return at(o.DcaOptions.DcaThreshold); },  // 99 DcaThreshold
    [](AnalysisOptions& o) { return at(o.DcaOptions.DcaSegments); },  // 100 DcaSegments
    [](AnalysisOptions& o) { return at(o.RaDownWeight); },  // 101 RaDownWeight
    [](AnalysisOptions& o) { return at(o.MultiplyOptions.MultiplyType); },  // 102 MultiplyType
    [](AnalysisOptions& o) { return at(o.MultiplyOptions.Normalize); },  // 103 Normalize
    [](AnalysisOptions& o) { return at(o.MultiplyOptions.Divide); },  // 104 Divide
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaScaledBy); },  // 105 CcaScaledBy
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaScalingScores); },  // 106 CcaScalingScores
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaScoreGraph); },  // 107 CcaScoreGraph
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaCorr); },  // 108 CcaCorr
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaHypothesis); },  // 109 CcaHypothesis
    [](AnalysisOptions& o) { return at(o.CcaRandomOptions.RandomOption); },  // 110 CcaRandomOption
    [](AnalysisOptions& o) { return at(o.CcaRandomOptions); },  // 111 CcaRandomSeeds
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaRandomizationTest); },  // 112 CcaRandomizationTest
    [](AnalysisOptions& o) { return at(o.CcaOptions.CcaRandomizationRuns); },  // 113 CcaRandomizationRuns
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesListsAggregate); },  // 114 SpeciesListsAggregate
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesNumbers); },  // 115 SpeciesNumbers
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesNames); },  // 116 SpeciesNames
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesFullNames); },  // 117 SpeciesFullNames
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesAbundanceValues); },  // 118 SpeciesAbundanceValues
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesAggregateAverages); },  // 119 SpeciesAggregateAverages
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesAggregateCounts); },  // 120 SpeciesAggregateCounts
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesAggregatePercentages); },  // 121 SpeciesAggregatePercentages
    [](AnalysisOptions& o) { return at(o.SpeciesListOptions.SpeciesBreakDown); },  // 122 SpeciesBreakDown
    [](AnalysisOptions& o) { return at(o.IndicatorRandomOptions.RandomOption); },  // 123 IndicatorRandomOption
    [](AnalysisOptions& o) { return at(o.IndicatorRandomOptions); },  // 124 IndicatorRandomSeeds
    [](AnalysisOptions& o) { return at(o.IndicatorOptions.IndicatorRandomizationTest); },  // 125 IndicatorRandomizationTest
    [](AnalysisOptions& o) { return at(o.IndicatorOptions.IndicatorRandomizationRuns); },  // 126 IndicatorRandomizationRuns
    [](AnalysisOptions& o) { return at(o.MantelOptions.MainMantelDistance); },  // 127 MainMantelDistance
    [](AnalysisOptions& o) { return at(o.MantelOptions.MantelMainMatrix); },  // 128 MantelMainMatrix
    [](AnalysisOptions& o) { return at(o.MantelOptions.MantelSecondMatrix); },  // 129 MantelSecondMatrix
    [](AnalysisOptions& o) { return at(o.MantelOptions.MantelListFirst); },  // 130 MantelListFirst
    [](AnalysisOptions& o) { return at(o.MantelOptions.MantelListSecond); },  // 131 MantelListSecond
    [](AnalysisOptions& o) { return at(o.MantelOptions.MantelRandomizationTest); },  // 132 MantelRandomizationTest
    [](AnalysisOptions& o) { return at(o.MantelOptions.MantelRandomizationRuns); },  // 133 MantelRandomizationRuns
    [](AnalysisOptions& o) { return at(o.MantelRandomOptions.RandomOption); },  // 134 MantelRandomOption
    [](AnalysisOptions& o) { return at(o.MantelRandomOptions); },  // 135 MantelRandomSeeds
    [](AnalysisOptions& o) { return at(o.CalibrationDataFile); },  // 136 CalibrationDataFile
    [](AnalysisOptions& o) { return at(o.CalibrationScoresFile); },  // 137 CalibrationScoresFile
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.Method); },  // 138 Method
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.Flag); },  // 139 Flag
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.Limit); },  // 140 Limit
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.UserFlag); },  // 141 UserFlag
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.Intermediate); },  // 142 Intermediate
    [](AnalysisOptions& o) { return at(o.BMRPPOptions.BMRPPDistance); },  // 143 BMRPPDistance
    [](AnalysisOptions& o) { return at(o.BMRPPOptions.BMRPPAverage); },  // 144 BMRPPAverage
    [](AnalysisOptions& o) { return at(o.BMRPPOptions.BMRPPMedian); },  // 145 BMRPPMedian
    [](AnalysisOptions& o) { return at(o.BMRPPVarName); },  // 146 BMRPPVarName
    [](AnalysisOptions& o) { return at(o.BcordOptions.BcordGraphCol); },  // 147 BcordGraphCol
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSGraphCol); },  // 148 NMSGraphCol
    [](AnalysisOptions& o) { return at(o.PcaOptions.PCAGraphCol); },  // 149 PCAGraphCol
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSRealRuns); },  // 150 NMSRealRuns
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSStable); },  // 151 NMSStable
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSLastN); },  // 152 NMSLastN
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSStepDown); },  // 153 NMSStepDown
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSLogList); },  // 154 NMSLogList
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSStress); },  // 155 NMSStress
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSSpeed); },  // 156 NMSSpeed
    [](AnalysisOptions& o) { return at(o.NmsOptions.NMSAutopilot); },  // 157 NMSAutopilot
    [](AnalysisOptions& o) { return at(o.MantelOptions.SecondMantelDistance); },  // 158 SecondMantelDistance
    [](AnalysisOptions& o) { return at(o.MantelOptions.WriteMantelList); },  // 159 WriteMantelList
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsMethod); },  // 160 ImpDbsMethod
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsFirstLine); },  // 161 ImpDbsFirstLine
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsRows); },  // 162 ImpDbsRows
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsCols); },  // 163 ImpDbsCols
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsTab); },  // 164 ImpDbsTab
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsComma); },  // 165 ImpDbsComma
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsSpace); },  // 166 ImpDbsSpace
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsSemicolon); },  // 167 ImpDbsSemicolon
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsDoubleQuotes); },  // 168 ImpDbsDoubleQuotes
    [](AnalysisOptions& o) { return at(o.ImpDbsOptions.ImpDbsSingleQuotes); },  // 169 ImpDbsSingleQuotes
    [](AnalysisOptions& o) { return at(o.ExpDbsOptions.ExpDbsNumbers); },  // 170 ExpDbsNumbers
    [](AnalysisOptions& o) { return at(o.ExpDbsOptions.ExpDbsDelimiter); },  // 171 ExpDbsDelimiter
    [](AnalysisOptions& o) { return at(o.ExpDbsOptions.ExpDbsQuotedStrings); },  // 172 ExpDbsQuotedStrings
    [](AnalysisOptions& o) { return at(o.ExpDbsOptions.ExpDbsOmitZeros); },  // 173 ExpDbsOmitZeros
    [](AnalysisOptions& o) { return at(o.SpeciesAreaDistance); },  // 174 SpeciesAreaDistance
    [](AnalysisOptions& o) { return at(o.ModifyOption); },  // 175 ModifyOption
    [](AnalysisOptions& o) { return at(o.ClusterTwoWay); },  // 176 ClusterTwoWay
    [](AnalysisOptions& o) { return at(o.ClustrOptions.CrudeDen); },  // 177 CrudeDen
    [](AnalysisOptions& o) { return at(o.ClustrOptions.ColumnRel); },  // 178 ColumnRel
    [](AnalysisOptions& o) { return at(o.DistanceMatrixOptions.WriteTo); },  // 179 WriteTo
    [](AnalysisOptions& o) { return at(o.DistanceMatrixOptions.IncludeFENWIXHeader); },  // 180 IncludeFENWIXHeader
    [](AnalysisOptions& o) { return at(o.DistanceMatrixOptions.SpreadsheetFileType); },  // 181 SpreadsheetFileType
    [](AnalysisOptions& o) { return at(o.WriteSpreadsheetFile); },  // 182 WriteSpreadsheetFile
    [](AnalysisOptions& o) { return at(o.DistanceMatrixOptions.DistanceMatrixFormat); },  // 183 DistanceMatrixFormat
    [](AnalysisOptions& o) { return at(o.DistanceMatrixOptions.DistanceCorrelation); },  // 184 DistanceCorrelation
    [](AnalysisOptions& o) { return at(o.DistanceMatrixOptions.Distance); },  // 185 Distance
    [](AnalysisOptions& o) { return at(o.TwoWayMainFileAge); },  // 186 TwoWayMainFileAge
    [](AnalysisOptions& o) { return at(o.PcaOptions.PCARandomizationTest); },  // 187 PCARandomizationTest
    [](AnalysisOptions& o) { return at(o.PcaRandomOptions.RandomOption); },  // 188 PcaRandomOption
    [](AnalysisOptions& o) { return at(o.PcaRandomOptions); },  // 189 PcaRandomSeeds
    [](AnalysisOptions& o) { return at(o.PcaOptions.PcaRandomizationRuns); },  // 190 PcaRandomizationRuns
    [](AnalysisOptions& o) { return at(o.DistributionsOptions.DistributionVariable); },  // 191 DistributionVariable
    [](AnalysisOptions& o) { return at(o.DistributionsOptions.DistributionType); },  // 192 DistributionType
    [](AnalysisOptions& o) { return at(o.DistributionsOptions.LognormalMethod); },  // 193 LognormalMethod
    [](AnalysisOptions& o) { return at(o.DistributionsOptions.LognormalConstant); },  // 194 LognormalConstant
    [](AnalysisOptions& o) { return at(o.DistributionsOptions.CurveSteps); },  // 195 CurveSteps
    [](AnalysisOptions& o) { return at(o.RandomSampleOptions.SimpleOrStratified); },  // 196 SimpleOrStratified
    [](AnalysisOptions& o) { return at(o.RandomSampleOptions.RowsSimple); },  // 197 RowsSimple
    [](AnalysisOptions& o) { return at(o.RandomSampleOptions.RowsStatified); },  // 198 RowsStatified
    [](AnalysisOptions& o) { return at(o.RandomSampleOptions.StratificationVariable); },  // 199 StratificationVariable
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVADesign); },  // 200 PerMANOVADesign
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVADistance); },  // 201 PerMANOVADistance
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVAPairwise); },  // 202 PerMANOVAPairwise
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVAFactor1); },  // 203 PerMANOVAFactor1
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVAFactor2); },  // 204 PerMANOVAFactor2
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVAFactor3); },  // 205 PerMANOVAFactor3
    [](AnalysisOptions& o) { return at(o.PerMANOVARandomOptions.RandomOption); },  // 206 PerMANOVARandomOption
    [](AnalysisOptions& o) { return at(o.PerMANOVARandomOptions.Seed); },  // 207 PerMANOVARandomSeeds
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVARandomizationTest); },  // 208 PerMANOVARandomizationTest
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVARandomizationRuns); },  // 209 PerMANOVARandomizationRuns
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVAWriteFStatistics); },  // 210 PerMANOVAWriteFStatistics
    [](AnalysisOptions& o) { return at(o.PerMANOVAOptions.PerMANOVACountUniqueValues); },  // 211 PerMANOVACountUniqueValues
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresResultsFile); },  // 212 ScoresResultsFile
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresGraphFile); },  // 213 ScoresGraphFile
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresTextFile); },  // 214 ScoresTextFile
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresSpreadsheet); },  // 215 ScoresSpreadsheet
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.SpreadsheetHeaderRows); },  // 216 SpreadsheetHeaderRows
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresGraphFileName); },  // 217 ScoresGraphFileName
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresTextFileName); },  // 218 ScoresTextFileName
    [](AnalysisOptions& o) { return at(o.NmsScoresOptions.ScoresSpreadsheetFileName); },  // 219 ScoresSpreadsheetFileName
    [](AnalysisOptions& o) { return at(o.ClustrOptions.MainDistanceMatrix); },  // 220 MainDistanceMatrix
    [](AnalysisOptions& o) { return at(o.ClustrOptions.MainDistancesSquared); },  // 221 MainDistancesSquared
    [](AnalysisOptions& o) { return at(o.AppendMatrixFile); },  // 222 AppendMatrixFile
    [](AnalysisOptions& o) { return at(o.ExecutablePath); },  // 223 ExecutablePath
    [](AnalysisOptions& o) { return at(o.SummaryBreakDown); },  // 224 SummaryBreakDown
    [](AnalysisOptions& o) { return at(o.DistributionsOptions.FixedPercent); },  // 225 FixedPercent
    [](AnalysisOptions& o) { return at(o.MRPPOptions.MRPPPairwise); },  // 226 MRPPPairwise
    [](AnalysisOptions& o) { return at(o.ExpDbsOptions.ExpSingleLine); },  // 227 ExpSingleLine
}};

}  // namespace

SettingsSlot SlotOf(AnalysisOptions& options, int record) {
  return kAccessors[static_cast<std::size_t>(record - 1)](options);
}

}  // namespace fw::model
