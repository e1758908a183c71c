// The settings record AnalysisOptions: every option of every analysis, one variable
// per record of the options file, grouped by analysis and named like its key, with
// the defaults the program starts from. Dialogs use the fields directly or address
// them by key (FieldByKey); the two keys that occur twice ("SpeciesList", "Axes")
// are addressed by record number (FieldByRecord). Short texts keep their capacity.
// The records list of the options file (fenwix/options/records.def) names the variable
// each record holds; the compiler checks its path, kind and capacity against the layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fenwix/options/layout.h"

namespace fw::model {

// A short text of fixed capacity, as typed by the user: whatever is stored is cut to
// the capacity, so no field ever carries more than the options file allows.
class ShortText {
 public:
  constexpr explicit ShortText(std::size_t capacity, std::string_view init = {})
      : capacity_(capacity), value_(init.substr(0, capacity)) {}
  ShortText(const ShortText&) = default;
  ShortText& operator=(const ShortText& other) { return *this = std::string_view(other.value_); }
  ShortText& operator=(std::string_view v) {
    value_.assign(v.substr(0, capacity_));
    return *this;
  }
  ShortText& operator=(const std::string& v) { return *this = std::string_view(v); }
  ShortText& operator=(const char* v) { return *this = std::string_view(v); }

  const std::string& str() const { return value_; }
  operator std::string_view() const { return value_; }
  constexpr std::size_t capacity() const { return capacity_; }
  bool empty() const { return value_.empty(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.value_ == b.value_; }

 private:
  std::size_t capacity_;
  std::string value_;
};

// One random-number setting of an analysis: the seed source (0 time of day, 1 user
// seed), the seed text, and a second seed text that stays "0".
struct TRandomNumberOptions {
  std::uint16_t RandomOption = 0;
  ShortText Seed{4};
  ShortText SeedTwo{4, "0"};
};

using CutLevelArray = std::array<ShortText, opt::kCutLevelCount>;  // TWINSPAN cut levels 1..9

struct TCcaOptions {
  std::uint16_t CcaScaledBy = 0;
  std::uint16_t CcaScalingScores = 1;
  std::uint16_t CcaScoreGraph = 0;
  std::uint16_t CcaCorr = 1;
  std::uint16_t CcaHypothesis = 0;
  std::uint16_t CcaRandomizationTest = 0;
  ShortText CcaRandomizationRuns{5, "999"};
};

// The MultiplyType of a PRODUCT run that writes its products as the graph score files
// (weighted averaging among them); every other kind makes new matrices.
inline constexpr int kProductGraphFiles = 4;

struct TMultiplyOptions {
  std::uint16_t MultiplyType = 0;
  std::uint16_t Normalize = 1;
  std::uint16_t Divide = 1;
};

struct TDcaOptions {
  std::uint16_t DcaDownWeight = 0;
  std::uint16_t DcaRescale = 1;
  ShortText DcaThreshold{8, "0"};
  ShortText DcaSegments{2, "26"};
};

struct TBcordOptions {
  std::uint16_t BcordDistance = 0;
  std::uint16_t BcordEndPoint = 1;
  std::uint16_t AxisProjection = 0;
  std::uint16_t ResidualDistances = 0;
  ShortText Axes{2, "3"};
  ShortText ListResidual{2, "0"};
  std::uint16_t ListDistance = 0;
  std::uint16_t BcordGraphCol = 0;
};

struct TTwinSpanOptions {
  std::uint16_t TwinSpanCutLevel = 0;
  CutLevelArray CutLevels{ShortText{8}, ShortText{8}, ShortText{8}, ShortText{8}, ShortText{8},
                          ShortText{8}, ShortText{8}, ShortText{8}, ShortText{8}};
  ShortText Indicators{2, "5"};
  ShortText Divisions{2, "6"};
  ShortText GroupSize{3, "5"};
  ShortText Species{4, "200"};
};

struct TMRPPOptions {
  std::uint16_t MRPPDistance = 3;
  std::uint16_t MRPPWeight = 0;
  std::uint16_t MRPPExclude = 0;
  std::uint16_t MRPPPairwise = 0;
  std::uint16_t MRPPTransform = 0;
};

struct TBMRPPOptions {
  std::uint16_t BMRPPDistance = 3;
  std::uint16_t BMRPPAverage = 0;
  std::uint16_t BMRPPMedian = 1;
};

struct TNmsOptions {
  std::uint16_t NmsDistance = 0;
  std::uint16_t Coordinates = 0;
  ShortText Axes{2, "2"};
  ShortText MaxIterations{4, "250"};
  ShortText Reduction{2, "1"};
  ShortText StepLength{8, ".20"};
  std::uint16_t WriteDistance = 0;
  std::uint16_t WriteCoordinates = 0;
  std::uint16_t ListStress = 0;
  std::uint16_t WriteConfiguration = 1;
  std::uint16_t PlotDistance = 0;
  std::uint16_t VarimaxRotation = 0;
  std::uint16_t NmsRandomizationTest = 0;
  ShortText NmsRandomizationRuns{5, "249"};
  std::uint16_t NMSGraphCol = 0;
  ShortText NMSRealRuns{4, "50"};
  ShortText NMSStable{9, "0.00001"};
  ShortText NMSLastN{3, "15"};
  std::uint16_t NMSStepDown = 1;
  std::uint16_t NMSLogList = 1;
  std::uint16_t NMSStress = 1;
  std::uint16_t NMSSpeed = 1;
  std::uint16_t NMSAutopilot = 0;
};

struct TNmsScoresOptions {
  std::uint16_t Method = 0;
  std::uint16_t Flag = 0;
  ShortText Limit{2, "5"};
  ShortText UserFlag{3};
  std::uint16_t Intermediate = 0;
  std::uint16_t ScoresResultsFile = 1;
  std::uint16_t ScoresGraphFile = 0;
  std::uint16_t ScoresTextFile = 0;
  std::uint16_t ScoresSpreadsheet = 0;
  std::uint16_t SpreadsheetHeaderRows = 1;
  std::string ScoresGraphFileName;
  std::string ScoresTextFileName;
  std::string ScoresSpreadsheetFileName;
};

struct TIndicatorOptions {
  std::uint16_t IndicatorRandomizationTest = 1;
  ShortText IndicatorRandomizationRuns{5, "4999"};
};

struct TTreeDataOptions {
  std::uint16_t TreeDataUnits = 0;
  ShortText QuadratSize{8};
  std::uint16_t ExcludeTrees = 0;
  ShortText TreeCutOff{8, "0"};
};

struct TCompactOptions {
  std::uint16_t CompactDataType = 1;
  std::uint16_t CompactAggregate = 0;
  std::uint16_t SpeciesList = 0;
  ShortText CompactRowName{8};
  ShortText CompactColName{8};
  std::uint16_t Statistical = 0;
  std::uint16_t Breakpoints = 0;
  std::uint16_t Verification = 0;
  std::uint16_t TreeList = 0;
};

struct TImportOptions {
  std::uint16_t ImportDataType = 1;
  std::uint16_t ImportAggregate = 0;
  std::uint16_t SpeciesList = 0;
  ShortText ImportRowName{8};
  ShortText ImportColName{8};
};

struct TRelOptions {
  ShortText RelPValue{8, "1"};
  std::uint16_t RowCol = 0;
};

struct TConstantOptions {
  ShortText Constant{8};
  std::uint16_t Operator = 1;
};

struct TRandomSampleOptions {
  std::uint16_t SimpleOrStratified = 0;
  std::string RowsSimple;
  std::string RowsStatified;
  std::string StratificationVariable;
};

struct TCombineOptions {
  ShortText Entity{8};
  std::uint16_t Combine = 0;
};

struct TOutlierOptions {
  std::uint16_t OutliersOption = 0;
  std::uint16_t OutlierDistance = 3;
  std::uint16_t Outlier = 0;
  ShortText Cutoff{8, "2.0"};
};

struct TPcaOptions {
  std::uint16_t PCAPrint = 0;
  std::uint16_t PCAGraphCol = 1;
  std::uint16_t PCAOption = 0;
  std::uint16_t PCARandomizationTest = 0;
  ShortText PcaRandomizationRuns{5, "999"};
};

struct TClustrOptions {
  std::uint16_t ClustrDistance = 3;
  std::uint16_t ClustrMethod = 5;
  std::uint16_t DendrogramWidth = 0;
  std::uint16_t DendrogramSpacing = 0;
  std::uint16_t ClustrInfo = 0;
  std::uint16_t DendrogramLog = 0;
  std::uint16_t PrintDistanceMatrix = 0;
  std::uint16_t AddGroup = 0;
  std::uint16_t CrudeDen = 1;
  std::uint16_t ColumnRel = 0;
  std::uint16_t MainDistanceMatrix = 0;
  std::uint16_t MainDistancesSquared = 0;
};

struct TClustrGroupOptions {
  ShortText GroupLevel{8};
  ShortText GroupName{8};
  std::uint16_t LevelCheck = 0;
};

struct TMantelOptions {
  std::uint16_t MainMantelDistance = 0;
  std::uint16_t SecondMantelDistance = 0;
  std::uint16_t MantelMainMatrix = 0;
  std::uint16_t MantelSecondMatrix = 0;
  std::uint16_t MantelListFirst = 0;
  std::uint16_t MantelListSecond = 0;
  std::uint16_t WriteMantelList = 0;
  std::uint16_t MantelRandomizationTest = 0;
  ShortText MantelRandomizationRuns{5, "999"};
};

struct TPerMANOVAOptions {
  std::uint16_t PerMANOVADesign = 0;
  std::uint16_t PerMANOVADistance = 0;
  std::uint16_t PerMANOVAPairwise = 0;
  std::uint16_t PerMANOVAWriteFStatistics = 0;
  std::uint16_t PerMANOVACountUniqueValues = 0;
  std::string PerMANOVAFactor1;
  std::string PerMANOVAFactor2;
  std::string PerMANOVAFactor3;
  std::uint16_t PerMANOVARandomizationTest = 1;
  ShortText PerMANOVARandomizationRuns{5, "4999"};
};

struct TSpeciesListOptions {
  std::uint16_t SpeciesListsAggregate = 0;
  std::uint16_t SpeciesNumbers = 1;
  std::uint16_t SpeciesNames = 0;
  std::uint16_t SpeciesFullNames = 0;
  std::uint16_t SpeciesAbundanceValues = 0;
  std::uint16_t SpeciesAggregateAverages = 1;
  std::uint16_t SpeciesAggregateCounts = 0;
  std::uint16_t SpeciesAggregatePercentages = 0;
  std::uint16_t SpeciesBreakDown = 0;
};

struct TImpDbsOptions {
  std::uint16_t ImpDbsMethod = 0;
  std::uint16_t ImpDbsFirstLine = 1;
  ShortText ImpDbsRows{8};
  ShortText ImpDbsCols{8};
  std::uint16_t ImpDbsTab = 1;
  std::uint16_t ImpDbsComma = 1;
  std::uint16_t ImpDbsSpace = 1;
  std::uint16_t ImpDbsSemicolon = 1;
  std::uint16_t ImpDbsDoubleQuotes = 1;
  std::uint16_t ImpDbsSingleQuotes = 0;
};

struct TExpDbsOptions {
  std::uint16_t ExpDbsNumbers = 1;
  std::uint16_t ExpDbsDelimiter = 0;
  std::uint16_t ExpDbsQuotedStrings = 1;
  std::uint16_t ExpDbsOmitZeros = 1;
  std::uint16_t ExpSingleLine = 0;
};

struct TDistanceMatrixOptions {
  std::uint16_t WriteTo = 1;
  std::uint16_t IncludeFENWIXHeader = 1;
  std::uint16_t SpreadsheetFileType = 0;
  std::uint16_t DistanceMatrixFormat = 0;
  std::uint16_t DistanceCorrelation = 0;
  std::uint16_t Distance = 0;
};

struct TDistributionsOptions {
  ShortText CurveSteps{3, "100"};
  std::string DistributionVariable;
  std::uint16_t DistributionType = 0;
  std::uint16_t LognormalMethod = 0;
  ShortText LognormalConstant{8, "1"};
  ShortText FixedPercent{5, "15"};
};

struct AnalysisOptions {
  std::uint16_t MRPPGroupingMatrix = 1;
  ShortText Description{80};
  std::uint16_t TransOption = 0;
  std::uint16_t ImportExportOption = 0;
  std::uint16_t BcordMinimizing = 0;
  ShortText BcordNSEPA{2, "0"};
  std::uint16_t BcordNonSubjective = 1;
  std::uint16_t RaDownWeight = 0;
  TRandomNumberOptions CcaRandomOptions;
  TCcaOptions CcaOptions;
  TMultiplyOptions MultiplyOptions;
  TDcaOptions DcaOptions;
  TBcordOptions BcordOptions;
  TTwinSpanOptions TwinSpanOptions;
  TMRPPOptions MRPPOptions;
  TBMRPPOptions BMRPPOptions;
  TRandomNumberOptions NmsRandomOptions;
  TNmsOptions NmsOptions;
  TNmsScoresOptions NmsScoresOptions;
  TRandomNumberOptions IndicatorRandomOptions;
  TIndicatorOptions IndicatorOptions;
  TTreeDataOptions TreeDataOptions;
  std::uint16_t TreeDataMain = 0;
  TCompactOptions CompactOptions;
  TImportOptions ImportOptions;
  TRelOptions RelOptions;
  TConstantOptions ConstantOptions;
  TRandomSampleOptions RandomSampleOptions;
  TCombineOptions CombineOptions;
  TOutlierOptions OutlierOptions;
  ShortText PowerPValue{8, "0"};
  ShortText NValue{8, "1"};
  std::uint16_t RowColOutliersOption = 0;
  std::uint16_t RowColOption = 2;
  std::uint16_t SummaryBreakDown = 0;
  TRandomNumberOptions PcaRandomOptions;
  TPcaOptions PcaOptions;
  TClustrOptions ClustrOptions;
  TClustrGroupOptions ClustrGroupOptions;
  ShortText ClustrBetaValue{8, "-.25"};
  TRandomNumberOptions MantelRandomOptions;
  TMantelOptions MantelOptions;
  TRandomNumberOptions PerMANOVARandomOptions;
  TPerMANOVAOptions PerMANOVAOptions;
  std::uint16_t FileType = 0;
  TSpeciesListOptions SpeciesListOptions;
  TImpDbsOptions ImpDbsOptions;
  TExpDbsOptions ExpDbsOptions;
  std::uint16_t SpeciesAreaDistance = 0;
  TDistanceMatrixOptions DistanceMatrixOptions;
  TDistributionsOptions DistributionsOptions;
  std::uint16_t ModifyOption = 0;
  std::uint16_t ClusterTwoWay = 0;
  std::string TwoWayMainFileAge;
  std::string ExecutablePath;
  std::string ImportName;
  std::string ExportName;
  std::string ImportExportWorkFile;
  std::string SpeciesFile;
  std::string NMSRandomFile;
  std::string CalibrationDataFile;
  std::string CalibrationScoresFile;
  std::string WriteSpreadsheetFile;
  std::string AppendMatrixFile;
  std::uint16_t DCARA = 0;
  ShortText MRPPVarName{20};
  ShortText BMRPPVarName{20};
  std::uint16_t SummaryType = 0;
};

// The defaults, as at the first start before any options file is read.
inline const AnalysisOptions DefaultAnalysisOptions{};

// One variable of the settings record, addressed through the options-file layout.
// A record has 1 value line, or 2 (a seed pair: Seed, SeedTwo) or 9 (cut levels).
class OptionField {
 public:
  const opt::Record& record() const { return *record_; }
  bool isChoice() const;  // a 16-bit choice or flag
  int lineCount() const;  // value lines of the record
  std::uint16_t choice() const;
  void setChoice(std::uint16_t v) const;
  // The text of value line `line` (short text, real as typed, or long text).
  std::string text(int line = 0) const;
  // Stores a text, cut to the variable's capacity. SeedTwo cannot be changed.
  void setText(std::string_view v, int line = 0) const;

 private:
  friend std::optional<OptionField> FieldByRecord(AnalysisOptions&, int);
  OptionField(const opt::Record& r, AnalysisOptions& o) : record_(&r), options_(&o) {}
  const opt::Record* record_;
  AnalysisOptions* options_;
};

// nullopt for a record number outside 1..227.
std::optional<OptionField> FieldByRecord(AnalysisOptions& options, int record);
// nullopt for an unknown key and for "SpeciesList" and "Axes" (address those by record).
std::optional<OptionField> FieldByKey(AnalysisOptions& options, std::string_view key);
// Read-only conveniences on the same addressing.
std::optional<std::uint16_t> ChoiceByKey(const AnalysisOptions& options, std::string_view key);
std::optional<std::string> TextByKey(const AnalysisOptions& options, std::string_view key);
// One "Key=Value" (or "record=Value") setting as fenwix-run and the engine tests give
// it: a choice takes a whole number 0..65535, a text is stored as given, a name (every
// option the engines read as an 8-character name) as typed in UTF-8, converted to the
// worksheets' set as the setup dialogs convert it (fw::text::typedWorksheetName), the cut
// levels as lines separated by "|" ("0|3|6"). False with `why` set for a malformed
// setting, an unknown key, a choice that is no number, a name the worksheets cannot hold
// (a character outside their set, more than 8 letters), or a text longer than its field
// holds.
bool ApplySetting(AnalysisOptions& options, std::string_view keyValue, std::string& why);

// Starting a new project empties the four file options and leaves the rest.
void ClearProjectFiles(AnalysisOptions& options);

}  // namespace fw::model
