// The settings record AnalysisOptions: every option of every analysis, one variable
// per record of the options file, grouped by analysis and named like its key, with
// the defaults the program starts from. Dialogs use the fields directly or address
// them by key (FieldByKey); the two keys that occur twice ("SpeciesList", "Axes")
// are addressed by record number (FieldByRecord). Short texts keep their capacity.
// Each record of the options-file layout (fenwix/options/layout.h) is bound to its
// variable in settings_binding.cpp, where the compiler checks the variable's path,
// kind and capacity against the layout.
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

// The comment after a variable is its record number in the options file.
struct TCcaOptions {
  std::uint16_t CcaScaledBy = 0;             // 105
  std::uint16_t CcaScalingScores = 1;        // 106
  std::uint16_t CcaScoreGraph = 0;           // 107
  std::uint16_t CcaCorr = 1;                 // 108
  std::uint16_t CcaHypothesis = 0;           // 109
  std::uint16_t CcaRandomizationTest = 0;    // 112
  ShortText CcaRandomizationRuns{5, "999"};  // 113
};

struct TMultiplyOptions {
  std::uint16_t MultiplyType = 0;  // 102
  std::uint16_t Normalize = 1;     // 103
  std::uint16_t Divide = 1;        // 104
};

struct TDcaOptions {
  std::uint16_t DcaDownWeight = 0;  // 97
  std::uint16_t DcaRescale = 1;     // 98
  ShortText DcaThreshold{8, "0"};   // 99
  ShortText DcaSegments{2, "26"};   // 100
};

struct TBcordOptions {
  std::uint16_t BcordDistance = 0;      // 87
  std::uint16_t BcordEndPoint = 1;      // 88
  std::uint16_t AxisProjection = 0;     // 89
  std::uint16_t ResidualDistances = 0;  // 90
  ShortText Axes{2, "3"};               // 91
  ShortText ListResidual{2, "0"};       // 92
  std::uint16_t ListDistance = 0;       // 93
  std::uint16_t BcordGraphCol = 0;      // 147
};

struct TTwinSpanOptions {
  std::uint16_t TwinSpanCutLevel = 0;  // 81
  CutLevelArray CutLevels{ShortText{8}, ShortText{8}, ShortText{8}, ShortText{8}, ShortText{8},
                          ShortText{8}, ShortText{8}, ShortText{8}, ShortText{8}};  // 82
  ShortText Indicators{2, "5"};                                                     // 84
  ShortText Divisions{2, "6"};                                                      // 86
  ShortText GroupSize{3, "5"};                                                      // 83
  ShortText Species{4, "200"};                                                      // 85
};

struct TMRPPOptions {
  std::uint16_t MRPPDistance = 3;   // 77
  std::uint16_t MRPPWeight = 0;     // 78
  std::uint16_t MRPPExclude = 0;    // 79
  std::uint16_t MRPPPairwise = 0;   // 226
  std::uint16_t MRPPTransform = 0;  // 80
};

struct TBMRPPOptions {
  std::uint16_t BMRPPDistance = 3;  // 143
  std::uint16_t BMRPPAverage = 0;   // 144
  std::uint16_t BMRPPMedian = 1;    // 145
};

struct TNmsOptions {
  std::uint16_t NmsDistance = 0;             // 58
  std::uint16_t Coordinates = 0;             // 59
  ShortText Axes{2, "2"};                    // 60
  ShortText MaxIterations{4, "250"};         // 61
  ShortText Reduction{2, "1"};               // 62
  ShortText StepLength{8, ".20"};            // 63
  std::uint16_t WriteDistance = 0;           // 64
  std::uint16_t WriteCoordinates = 0;        // 65
  std::uint16_t ListStress = 0;              // 66
  std::uint16_t WriteConfiguration = 1;      // 67
  std::uint16_t PlotDistance = 0;            // 68
  std::uint16_t VarimaxRotation = 0;         // 69
  std::uint16_t NmsRandomizationTest = 0;    // 73
  ShortText NmsRandomizationRuns{5, "249"};  // 74
  std::uint16_t NMSGraphCol = 0;             // 148
  ShortText NMSRealRuns{4, "50"};            // 150
  ShortText NMSStable{9, "0.00001"};         // 151
  ShortText NMSLastN{3, "15"};               // 152
  std::uint16_t NMSStepDown = 1;             // 153
  std::uint16_t NMSLogList = 1;              // 154
  std::uint16_t NMSStress = 1;               // 155
  std::uint16_t NMSSpeed = 1;                // 156
  std::uint16_t NMSAutopilot = 0;            // 157
};

struct TNmsScoresOptions {
  std::uint16_t Method = 0;                 // 138
  std::uint16_t Flag = 0;                   // 139
  ShortText Limit{2, "5"};                  // 140
  ShortText UserFlag{3};                    // 141
  std::uint16_t Intermediate = 0;           // 142
  std::uint16_t ScoresResultsFile = 1;      // 212
  std::uint16_t ScoresGraphFile = 0;        // 213
  std::uint16_t ScoresTextFile = 0;         // 214
  std::uint16_t ScoresSpreadsheet = 0;      // 215
  std::uint16_t SpreadsheetHeaderRows = 1;  // 216
  std::string ScoresGraphFileName;          // 217
  std::string ScoresTextFileName;           // 218
  std::string ScoresSpreadsheetFileName;    // 219
};

struct TIndicatorOptions {
  std::uint16_t IndicatorRandomizationTest = 1;     // 125
  ShortText IndicatorRandomizationRuns{5, "4999"};  // 126
};

struct TTreeDataOptions {
  std::uint16_t TreeDataUnits = 0;  // 53
  ShortText QuadratSize{8};         // 54
  std::uint16_t ExcludeTrees = 0;   // 55
  ShortText TreeCutOff{8, "0"};     // 56
};

struct TCompactOptions {
  std::uint16_t CompactDataType = 1;   // 39
  std::uint16_t CompactAggregate = 0;  // 40
  std::uint16_t SpeciesList = 0;       // 41
  ShortText CompactRowName{8};         // 42
  ShortText CompactColName{8};         // 43
  std::uint16_t Statistical = 0;       // 44
  std::uint16_t Breakpoints = 0;       // 47
  std::uint16_t Verification = 0;      // 45
  std::uint16_t TreeList = 0;          // 46
};

struct TImportOptions {
  std::uint16_t ImportDataType = 1;   // 48
  std::uint16_t ImportAggregate = 0;  // 49
  std::uint16_t SpeciesList = 0;      // 50
  ShortText ImportRowName{8};         // 51
  ShortText ImportColName{8};         // 52
};

struct TRelOptions {
  ShortText RelPValue{8, "1"};  // 4
  std::uint16_t RowCol = 0;     // 5
};

struct TConstantOptions {
  ShortText Constant{8};       // 8
  std::uint16_t Operator = 1;  // 7
};

struct TRandomSampleOptions {
  std::uint16_t SimpleOrStratified = 0;  // 196
  std::string RowsSimple;                // 197
  std::string RowsStatified;             // 198
  std::string StratificationVariable;    // 199
};

struct TCombineOptions {
  ShortText Entity{8};        // 10
  std::uint16_t Combine = 0;  // 9
};

struct TOutlierOptions {
  std::uint16_t OutliersOption = 0;   // 13
  std::uint16_t OutlierDistance = 3;  // 15
  std::uint16_t Outlier = 0;          // 14
  ShortText Cutoff{8, "2.0"};         // 16
};

struct TPcaOptions {
  std::uint16_t PCAPrint = 0;                // 18
  std::uint16_t PCAGraphCol = 1;             // 149
  std::uint16_t PCAOption = 0;               // 17
  std::uint16_t PCARandomizationTest = 0;    // 187
  ShortText PcaRandomizationRuns{5, "999"};  // 190
};

struct TClustrOptions {
  std::uint16_t ClustrDistance = 3;        // 19
  std::uint16_t ClustrMethod = 5;          // 20
  std::uint16_t DendrogramWidth = 0;       // 21
  std::uint16_t DendrogramSpacing = 0;     // 22
  std::uint16_t ClustrInfo = 0;            // 23
  std::uint16_t DendrogramLog = 0;         // 24
  std::uint16_t PrintDistanceMatrix = 0;   // 25
  std::uint16_t AddGroup = 0;              // 26
  std::uint16_t CrudeDen = 1;              // 177
  std::uint16_t ColumnRel = 0;             // 178
  std::uint16_t MainDistanceMatrix = 0;    // 220
  std::uint16_t MainDistancesSquared = 0;  // 221
};

struct TClustrGroupOptions {
  ShortText GroupLevel{8};       // 27
  ShortText GroupName{8};        // 28
  std::uint16_t LevelCheck = 0;  // 29
};

struct TMantelOptions {
  std::uint16_t MainMantelDistance = 0;         // 127
  std::uint16_t SecondMantelDistance = 0;       // 158
  std::uint16_t MantelMainMatrix = 0;           // 128
  std::uint16_t MantelSecondMatrix = 0;         // 129
  std::uint16_t MantelListFirst = 0;            // 130
  std::uint16_t MantelListSecond = 0;           // 131
  std::uint16_t WriteMantelList = 0;            // 159
  std::uint16_t MantelRandomizationTest = 0;    // 132
  ShortText MantelRandomizationRuns{5, "999"};  // 133
};

struct TPerMANOVAOptions {
  std::uint16_t PerMANOVADesign = 0;                // 200
  std::uint16_t PerMANOVADistance = 0;              // 201
  std::uint16_t PerMANOVAPairwise = 0;              // 202
  std::uint16_t PerMANOVAWriteFStatistics = 0;      // 210
  std::uint16_t PerMANOVACountUniqueValues = 0;     // 211
  std::string PerMANOVAFactor1;                     // 203
  std::string PerMANOVAFactor2;                     // 204
  std::string PerMANOVAFactor3;                     // 205
  std::uint16_t PerMANOVARandomizationTest = 1;     // 208
  ShortText PerMANOVARandomizationRuns{5, "4999"};  // 209
};

struct TSpeciesListOptions {
  std::uint16_t SpeciesListsAggregate = 0;        // 114
  std::uint16_t SpeciesNumbers = 1;               // 115
  std::uint16_t SpeciesNames = 0;                 // 116
  std::uint16_t SpeciesFullNames = 0;             // 117
  std::uint16_t SpeciesAbundanceValues = 0;       // 118
  std::uint16_t SpeciesAggregateAverages = 1;     // 119
  std::uint16_t SpeciesAggregateCounts = 0;       // 120
  std::uint16_t SpeciesAggregatePercentages = 0;  // 121
  std::uint16_t SpeciesBreakDown = 0;             // 122
};

struct TImpDbsOptions {
  std::uint16_t ImpDbsMethod = 0;        // 160
  std::uint16_t ImpDbsFirstLine = 1;     // 161
  ShortText ImpDbsRows{8};               // 162
  ShortText ImpDbsCols{8};               // 163
  std::uint16_t ImpDbsTab = 1;           // 164
  std::uint16_t ImpDbsComma = 1;         // 165
  std::uint16_t ImpDbsSpace = 1;         // 166
  std::uint16_t ImpDbsSemicolon = 1;     // 167
  std::uint16_t ImpDbsDoubleQuotes = 1;  // 168
  std::uint16_t ImpDbsSingleQuotes = 0;  // 169
};

struct TExpDbsOptions {
  std::uint16_t ExpDbsNumbers = 1;        // 170
  std::uint16_t ExpDbsDelimiter = 0;      // 171
  std::uint16_t ExpDbsQuotedStrings = 1;  // 172
  std::uint16_t ExpDbsOmitZeros = 1;      // 173
  std::uint16_t ExpSingleLine = 0;        // 227
};

struct TDistanceMatrixOptions {
  std::uint16_t WriteTo = 1;               // 179
  std::uint16_t IncludeFENWIXHeader = 1;   // 180
  std::uint16_t SpreadsheetFileType = 0;   // 181
  std::uint16_t DistanceMatrixFormat = 0;  // 183
  std::uint16_t DistanceCorrelation = 0;   // 184
  std::uint16_t Distance = 0;              // 185
};

struct TDistributionsOptions {
  ShortText CurveSteps{3, "100"};       // 195
  std::string DistributionVariable;     // 191
  std::uint16_t DistributionType = 0;   // 192
  std::uint16_t LognormalMethod = 0;    // 193
  ShortText LognormalConstant{8, "1"};  // 194
  ShortText FixedPercent{5, "15"};      // 225
};

struct AnalysisOptions {
  std::uint16_t MRPPGroupingMatrix = 1;  // 75
  ShortText Description{80};             // 1
  std::uint16_t TransOption = 0;         // 2
  std::uint16_t ImportExportOption = 0;  // 31
  std::uint16_t BcordMinimizing = 0;     // 94
  ShortText BcordNSEPA{2, "0"};          // 95
  std::uint16_t BcordNonSubjective = 1;  // 96
  std::uint16_t RaDownWeight = 0;        // 101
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
  std::uint16_t TreeDataMain = 0;  // 57
  TCompactOptions CompactOptions;
  TImportOptions ImportOptions;
  TRelOptions RelOptions;
  TConstantOptions ConstantOptions;
  TRandomSampleOptions RandomSampleOptions;
  TCombineOptions CombineOptions;
  TOutlierOptions OutlierOptions;
  ShortText PowerPValue{8, "0"};           // 3
  ShortText NValue{8, "1"};                // 6
  std::uint16_t RowColOutliersOption = 0;  // 11
  std::uint16_t RowColOption = 2;          // 12
  std::uint16_t SummaryBreakDown = 0;      // 224
  TRandomNumberOptions PcaRandomOptions;
  TPcaOptions PcaOptions;
  TClustrOptions ClustrOptions;
  TClustrGroupOptions ClustrGroupOptions;
  ShortText ClustrBetaValue{8, "-.25"};  // 30
  TRandomNumberOptions MantelRandomOptions;
  TMantelOptions MantelOptions;
  TRandomNumberOptions PerMANOVARandomOptions;
  TPerMANOVAOptions PerMANOVAOptions;
  std::uint16_t FileType = 0;  // 35
  TSpeciesListOptions SpeciesListOptions;
  TImpDbsOptions ImpDbsOptions;
  TExpDbsOptions ExpDbsOptions;
  std::uint16_t SpeciesAreaDistance = 0;  // 174
  TDistanceMatrixOptions DistanceMatrixOptions;
  TDistributionsOptions DistributionsOptions;
  std::uint16_t ModifyOption = 0;     // 175
  std::uint16_t ClusterTwoWay = 0;    // 176
  std::string TwoWayMainFileAge;      // 186
  std::string ExecutablePath;         // 223
  std::string ImportName;             // 32
  std::string ExportName;             // 33
  std::string ImportExportWorkFile;   // 34
  std::string SpeciesFile;            // 37
  std::string NMSRandomFile;          // 72
  std::string CalibrationDataFile;    // 136
  std::string CalibrationScoresFile;  // 137
  std::string WriteSpreadsheetFile;   // 182
  std::string AppendMatrixFile;       // 222
  std::uint16_t DCARA = 0;            // 36
  ShortText MRPPVarName{20};          // 76
  ShortText BMRPPVarName{20};         // 146
  std::uint16_t SummaryType = 0;      // 38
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
// it: a choice takes a whole number 0..65535, a text is stored as given. False with
// `why` set for a malformed setting, an unknown key or a choice that is no number.
bool ApplySetting(AnalysisOptions& options, std::string_view keyValue, std::string& why);

// Starting a new project empties the four file options and leaves the rest.
void ClearProjectFiles(AnalysisOptions& options);

}  // namespace fw::model
