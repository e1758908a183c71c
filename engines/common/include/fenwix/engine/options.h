// The options record that every engine receives from the options reader READOPT:
// one variable per item of FENWIX5.TMP, named like its key, typed as the engines read
// it (32-bit integer, 32-bit real, text padded to 8 or 80 characters, or a path read
// whole). Choices arrive one-based, as the program writes them; an engine lowers the
// ones it uses through OptionDecoder (option_checks.h), never by hand.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/error.h"
#include "fenwix/options/layout.h"

namespace fw::eng {

// After each variable: its record number in the options file (the reader's item number
// is one higher from record 135 on), the width of a text, and the engines that use it.
// The two keys that occur twice give CompactSpeciesList / ImportSpeciesList (41, 50)
// and NmsAxes / BcordAxes (60, 91). The reader binds each record to its variable in a
// table that the compiler checks against the layout (fenwix/options/layout.h): record
// order, the variable's name and its type must agree with the record's key and read.
struct Options {
  std::string OPTTITLE;  // first 20 characters of line 1, padded: the run title

  std::string Description;                       // 1 (80) all but JUMBLE, MODIFY, RANKABUN
  std::int32_t TransOption = 0;                  // 2 MODIFY
  float PowerPValue = 0.0f;                      // 3 MODIFY
  float RelPValue = 0.0f;                        // 4 MODIFY
  std::int32_t RowCol = 0;                       // 5 MODIFY
  std::int32_t NValue = 0;                       // 6 MODIFY
  std::int32_t Operator = 0;                     // 7 MODIFY
  float Constant = 0.0f;                         // 8 MODIFY
  std::int32_t Combine = 0;                      // 9 none
  std::string Entity;                            // 10 (8) none
  std::int32_t RowColOutliersOption = 0;         // 11 MARGINS
  std::int32_t RowColOption = 0;                 // 12 MARGINS
  std::int32_t OutliersOption = 0;               // 13 MARGINS
  std::int32_t Outlier = 0;                      // 14 MARGINS
  std::int32_t OutlierDistance = 0;              // 15 MARGINS
  float Cutoff = 0.0f;                           // 16 MARGINS
  std::int32_t PCAOption = 0;                    // 17 PRINAX
  std::int32_t PCAPrint = 0;                     // 18 PRINAX
  std::int32_t ClustrDistance = 0;               // 19 LINKAGE
  std::int32_t ClustrMethod = 0;                 // 20 LINKAGE
  std::int32_t DendrogramWidth = 0;              // 21 LINKAGE
  std::int32_t DendrogramSpacing = 0;            // 22 LINKAGE
  std::int32_t ClustrInfo = 0;                   // 23 LINKAGE
  std::int32_t DendrogramLog = 0;                // 24 LINKAGE
  std::int32_t PrintDistanceMatrix = 0;          // 25 LINKAGE
  std::int32_t AddGroup = 0;                     // 26 LINKAGE
  std::int32_t GroupLevel = 0;                   // 27 LINKAGE
  std::string GroupName;                         // 28 (8) LINKAGE
  std::int32_t LevelCheck = 0;                   // 29 LINKAGE
  float ClustrBetaValue = 0.0f;                  // 30 LINKAGE
  std::int32_t ImportExportOption = 0;           // 31 PORTER
  std::string ImportName;                        // 32 (whole line) DIGEST, PORTER
  std::string ExportName;                        // 33 (whole line) PORTER
  std::string ImportExportWorkFile;              // 34 (whole line) PORTER
  std::int32_t FileType = 0;                     // 35 PORTER
  std::int32_t DCARA = 0;                        // 36 PORTER
  std::string SpeciesFile;                       // 37 (whole line) DIGEST, PORTER, ROSTER
  std::int32_t SummaryType = 0;                  // 38 DIGEST
  std::int32_t CompactDataType = 0;              // 39 DIGEST
  std::int32_t CompactAggregate = 0;             // 40 DIGEST
  std::int32_t CompactSpeciesList = 0;           // 41 DIGEST
  std::string CompactRowName;                    // 42 (8) DIGEST
  std::string CompactColName;                    // 43 (8) DIGEST
  std::int32_t Statistical = 0;                  // 44 DIGEST
  std::int32_t Verification = 0;                 // 45 DIGEST
  std::int32_t TreeList = 0;                     // 46 DIGEST
  std::int32_t Breakpoints = 0;                  // 47 DIGEST
  std::int32_t ImportDataType = 0;               // 48 DIGEST
  std::int32_t ImportAggregate = 0;              // 49 DIGEST
  std::int32_t ImportSpeciesList = 0;            // 50 DIGEST
  std::string ImportRowName;                     // 51 (8) DIGEST
  std::string ImportColName;                     // 52 (8) DIGEST
  std::int32_t TreeDataUnits = 0;                // 53 DIGEST
  float QuadratSize = 0.0f;                      // 54 DIGEST
  std::int32_t ExcludeTrees = 0;                 // 55 DIGEST
  float TreeCutOff = 0.0f;                       // 56 DIGEST
  std::int32_t TreeDataMain = 0;                 // 57 DIGEST
  std::int32_t NmsDistance = 0;                  // 58 PLACER, SCALER
  std::int32_t Coordinates = 0;                  // 59 SCALER
  std::int32_t NmsAxes = 0;                      // 60 PLACER, SCALER
  std::int32_t MaxIterations = 0;                // 61 SCALER
  std::int32_t Reduction = 0;                    // 62 PLACER, SCALER
  float StepLength = 0.0f;                       // 63 PLACER, SCALER
  std::int32_t WriteDistance = 0;                // 64 PLACER, SCALER
  std::int32_t WriteCoordinates = 0;             // 65 PLACER, SCALER
  std::int32_t ListStress = 0;                   // 66 PLACER, SCALER
  std::int32_t WriteConfiguration = 0;           // 67 PLACER, SCALER
  std::int32_t PlotDistance = 0;                 // 68 PLACER, SCALER
  std::int32_t VarimaxRotation = 0;              // 69 PLACER, SCALER
  std::int32_t NMSRandomOption = 0;              // 70 PLACER, SCALER
  std::array<std::int32_t, 2> NMSRandomSeeds{};  // 71 SCALER (first line only)
  std::string NMSRandomFile;                     // 72 (whole line) SCALER
  std::int32_t NmsRandomizationTest = 0;         // 73 SCALER
  std::int32_t NmsRandomizationRuns = 0;         // 74 SCALER
  std::int32_t MRPPGroupingMatrix = 0;           // 75 FIDELITY, GRPDIFF
  std::string MRPPVarName;                       // 76 (8) FIDELITY, GRPDIFF
  std::int32_t MRPPDistance = 0;                 // 77 GRPDIFF
  std::int32_t MRPPWeight = 0;                   // 78 GRPDIFF
  std::int32_t MRPPExclude = 0;                  // 79 FIDELITY, GRPDIFF
  std::int32_t MRPPTransform = 0;                // 80 GRPDIFF
  std::int32_t TwinSpanCutLevel = 0;             // 81 none
  std::array<float, opt::kCutLevelCount> NineUserCutLevels{};  // 82 none
  std::int32_t GroupSize = 0;                                  // 83 none
  std::int32_t Indicators = 0;                                 // 84 none
  std::int32_t Species = 0;                                    // 85 none
  std::int32_t Divisions = 0;                                  // 86 none
  std::int32_t BcordDistance = 0;                              // 87 POLAR
  std::int32_t BcordEndPoint = 0;                              // 88 POLAR
  std::int32_t AxisProjection = 0;                             // 89 POLAR
  std::int32_t ResidualDistances = 0;                          // 90 POLAR
  std::int32_t BcordAxes = 0;                                  // 91 POLAR
  std::int32_t ListResidual = 0;                               // 92 POLAR
  std::int32_t ListDistance = 0;                               // 93 POLAR
  std::int32_t BcordMinimizing = 0;                            // 94 POLAR
  std::int32_t BcordNSEPA = 0;                                 // 95 POLAR
  std::int32_t BcordNonSubjective = 0;                         // 96 POLAR
  std::int32_t DcaDownWeight = 0;                              // 97 none
  std::int32_t DcaRescale = 0;                                 // 98 none
  float DcaThreshold = 0.0f;                                   // 99 none
  std::int32_t DcaSegments = 0;                                // 100 none
  std::int32_t RaDownWeight = 0;                               // 101 none
  std::int32_t MultiplyType = 0;                               // 102 PRODUCT
  std::int32_t Normalize = 0;                                  // 103 PRODUCT
  std::int32_t Divide = 0;                                     // 104 PRODUCT
  std::int32_t CcaScaledBy = 0;                                // 105 DIRGRAD
  std::int32_t CcaScalingScores = 0;                           // 106 DIRGRAD
  std::int32_t CcaScoreGraph = 0;                              // 107 DIRGRAD
  std::int32_t CcaCorr = 0;                                    // 108 DIRGRAD
  std::int32_t CcaHypothesis = 0;                              // 109 DIRGRAD
  std::int32_t CcaRandomOption = 0;                            // 110 DIRGRAD
  std::array<std::int32_t, 2> CcaRandomSeeds{};                // 111 DIRGRAD (first line only)
  std::int32_t CcaRandomizationTest = 0;                       // 112 DIRGRAD
  std::int32_t CcaRandomizationRuns = 0;                       // 113 DIRGRAD
  std::int32_t SpeciesListsAggregate = 0;                      // 114 ROSTER
  std::int32_t SpeciesNumbers = 0;                             // 115 ROSTER
  std::int32_t SpeciesNames = 0;                               // 116 ROSTER
  std::int32_t SpeciesFullNames = 0;                           // 117 ROSTER
  std::int32_t SpeciesAbundanceValues = 0;                     // 118 ROSTER
  std::int32_t SpeciesAggregateAverages = 0;                   // 119 ROSTER
  std::int32_t SpeciesAggregateCounts = 0;                     // 120 ROSTER
  std::int32_t SpeciesAggregatePercentages = 0;                // 121 ROSTER
  std::int32_t SpeciesBreakDown = 0;                           // 122 ROSTER
  std::int32_t IndicatorRandomOption = 0;                      // 123 FIDELITY
  std::array<std::int32_t, 2> IndicatorRandomSeeds{};          // 124 FIDELITY (first line only)
  std::int32_t IndicatorRandomizationTest = 0;                 // 125 FIDELITY
  std::int32_t IndicatorRandomizationRuns = 0;                 // 126 FIDELITY
  std::int32_t MainMantelDistance = 0;                         // 127 MATCORR
  std::int32_t MantelMainMatrix = 0;                           // 128 MATCORR
  std::int32_t MantelSecondMatrix = 0;                         // 129 MATCORR
  std::int32_t MantelListFirst = 0;                            // 130 MATCORR
  std::int32_t MantelListSecond = 0;                           // 131 MATCORR
  std::int32_t MantelRandomizationTest = 0;                    // 132 MATCORR
  std::int32_t MantelRandomizationRuns = 0;                    // 133 MATCORR
  std::int32_t MantelRandomOption = 0;                         // 134 MATCORR
  std::array<std::int32_t, 2> MantelRandomSeeds{};             // 135 MATCORR (first line only)
  std::string CalibrationDataFile;                             // 136 (whole line) PLACER
  std::string CalibrationScoresFile;                           // 137 (whole line) PLACER
  std::int32_t Method = 0;                                     // 138 PLACER
  std::int32_t Flag = 0;                                       // 139 PLACER
  float Limit = 0.0f;                                          // 140 PLACER
  float UserFlag = 0.0f;                                       // 141 PLACER
  std::int32_t Intermediate = 0;                               // 142 PLACER
  std::int32_t BMRPPDistance = 0;                              // 143 BLOCKED
  std::int32_t BMRPPAverage = 0;                               // 144 BLOCKED
  std::int32_t BMRPPMedian = 0;                                // 145 BLOCKED
  std::string BMRPPVarName;                                    // 146 (8) BLOCKED
  std::int32_t BcordGraphCol = 0;                              // 147 POLAR
  std::int32_t NMSGraphCol = 0;                                // 148 SCALER
  std::int32_t PCAGraphCol = 0;                                // 149 PRINAX
  std::int32_t NMSRealRuns = 0;                                // 150 SCALER
  float NMSStable = 0.0f;                                      // 151 SCALER
  std::int32_t NMSLastN = 0;                                   // 152 SCALER
  std::int32_t NMSStepDown = 0;                                // 153 SCALER
  std::int32_t NMSLogList = 0;                                 // 154 SCALER
  std::int32_t NMSStress = 0;                                  // 155 SCALER
  std::int32_t NMSSpeed = 0;                                   // 156 SCALER
  std::int32_t NMSAutopilot = 0;                               // 157 SCALER
  std::int32_t SecondMantelDistance = 0;                       // 158 MATCORR
  std::int32_t WriteMantelList = 0;                            // 159 MATCORR
  std::int32_t ImpDbsMethod = 0;                               // 160 PORTER
  std::int32_t ImpDbsFirstLine = 0;                            // 161 PORTER
  std::string ImpDbsRows;                                      // 162 (8) PORTER
  std::string ImpDbsCols;                                      // 163 (8) PORTER
  std::int32_t ImpDbsTab = 0;                                  // 164 PORTER
  std::int32_t ImpDbsComma = 0;                                // 165 PORTER
  std::int32_t ImpDbsSpace = 0;                                // 166 PORTER
  std::int32_t ImpDbsSemicolon = 0;                            // 167 PORTER
  std::int32_t ImpDbsDoubleQuotes = 0;                         // 168 PORTER
  std::int32_t ImpDbsSingleQuotes = 0;                         // 169 PORTER
  std::int32_t ExpDbsNumbers = 0;                              // 170 PORTER
  std::int32_t ExpDbsDelimiter = 0;                            // 171 PORTER
  std::int32_t ExpDbsQuotedStrings = 0;                        // 172 PORTER
  std::int32_t ExpDbsOmitZeros = 0;                            // 173 PORTER
  std::int32_t SpeciesAreaDistance = 0;                        // 174 ACCUM
  std::int32_t ModifyOption = 0;                               // 175 JUMBLE, MODIFY, PORTER
  std::int32_t ClusterTwoWay = 0;                              // 176 LINKAGE
  std::int32_t CrudeDen = 0;                                   // 177 LINKAGE
  std::int32_t ColumnRel = 0;                                  // 178 LINKAGE
  std::int32_t WriteTo = 0;                                    // 179 PAIRWISE
  std::int32_t IncludeFENWIXHeader = 0;                        // 180 PAIRWISE
  std::int32_t SpreadsheetFileType = 0;                        // 181 PAIRWISE
  std::string WriteSpreadsheetFile;                            // 182 (whole line) PAIRWISE
  std::int32_t DistanceMatrixFormat = 0;                       // 183 PAIRWISE
  std::int32_t DistanceCorrelation = 0;                        // 184 PAIRWISE
  std::int32_t Distance = 0;                                   // 185 PAIRWISE
  std::string TwoWayMainFileAge;                               // 186 (80) LINKAGE
  std::int32_t PCARandomizationTest = 0;                       // 187 PRINAX
  std::int32_t PcaRandomOption = 0;                            // 188 PRINAX
  std::array<std::int32_t, 2> PcaRandomSeeds{};                // 189 PRINAX (first line only)
  std::int32_t PcaRandomizationRuns = 0;                       // 190 PRINAX
  std::string DistributionVariable;                            // 191 (8) DENSITY
  std::int32_t DistributionType = 0;                           // 192 DENSITY
  std::int32_t LognormalMethod = 0;                            // 193 DENSITY
  float LognormalConstant = 0.0f;                              // 194 DENSITY
  std::int32_t CurveSteps = 0;                                 // 195 DENSITY
  std::int32_t SimpleOrStratified = 0;                         // 196 MODIFY
  std::int32_t RowsSimple = 0;                                 // 197 MODIFY
  std::int32_t RowsStatified = 0;                              // 198 MODIFY
  std::string StratificationVariable;                          // 199 (8) MODIFY
  std::int32_t PerMANOVADesign = 0;                            // 200 PERMANOVA
  std::int32_t PerMANOVADistance = 0;                          // 201 PERMANOVA
  std::int32_t PerMANOVAPairwise = 0;                          // 202 PERMANOVA
  std::string PerMANOVAFactor1;                                // 203 (8) PERMANOVA
  std::string PerMANOVAFactor2;                                // 204 (8) PERMANOVA
  std::string PerMANOVAFactor3;                                // 205 (8) PERMANOVA
  std::int32_t PerMANOVARandomOption = 0;                      // 206 PERMANOVA
  std::int32_t PerMANOVARandomSeeds = 0;                       // 207 PERMANOVA
  std::int32_t PerMANOVARandomizationTest = 0;                 // 208 PERMANOVA
  std::int32_t PerMANOVARandomizationRuns = 0;                 // 209 PERMANOVA
  std::int32_t PerMANOVAWriteFStatistics = 0;                  // 210 PERMANOVA
  std::int32_t PerMANOVACountUniqueValues = 0;                 // 211 PERMANOVA
  std::int32_t ScoresResultsFile = 0;                          // 212 PLACER
  std::int32_t ScoresGraphFile = 0;                            // 213 PLACER
  std::int32_t ScoresTextFile = 0;                             // 214 PLACER
  std::int32_t ScoresSpreadsheet = 0;                          // 215 PLACER
  std::int32_t SpreadsheetHeaderRows = 0;                      // 216 PLACER
  std::string ScoresGraphFileName;                             // 217 (whole line) PLACER
  std::string ScoresTextFileName;                              // 218 (whole line) PLACER
  std::string ScoresSpreadsheetFileName;                       // 219 (whole line) PLACER
  std::int32_t MainDistanceMatrix = 0;                         // 220 LINKAGE
  std::int32_t MainDistancesSquared = 0;                       // 221 LINKAGE
  std::string AppendMatrixFile;                                // 222 (whole line) MODIFY
  std::string ExecutablePath;                                  // 223 (whole line) none
  std::int32_t SummaryBreakDown = 0;                           // 224 MARGINS
  float FixedPercent = 0.0f;                                   // 225 DENSITY
  std::int32_t MRPPPairwise = 0;                               // 226 GRPDIFF
  std::int32_t ExpSingleLine = 0;                              // 227 PORTER

  // Copies made by the reader for the engines that take these values under other names.
  std::int32_t BMRPPGroupingMatrix = 0;        // of MRPPGroupingMatrix, after item 75
  std::string BMRPPGroupVarName;               // of MRPPVarName, after item 76
  std::string SpeciesBreakDownName;            // of MRPPVarName, after item 76
  std::string SummaryBreakDownName;            // of MRPPVarName, by readers reaching item 225
  std::int32_t BMRPPExclude = 0;               // of MRPPExclude, after item 79
  std::int32_t DistributionsModifyOption = 0;  // of ModifyOption, after item 191
  std::int32_t DigestModifyOption = 0;         // of ModifyOption, after item 176 (DIGEST only)
  std::int32_t BMRPPPairwise = 0;              // of MRPPPairwise, after item 227
};

// Engines built at different times read different lengths of the list: each reads
// items 1..lastItem and ignores the rest.
struct ReaderProfile {
  int lastItem = 228;
  bool digestModifyCopy = false;  // DIGEST's reader also copies ModifyOption
};
inline constexpr int kLastItemExecutablePath = 224;
inline constexpr int kLastItemSummaryBreakDown = 225;
inline constexpr int kLastItemFixedPercent = 226;
inline constexpr int kLastItemMRPPPairwise = 227;
inline constexpr int kLastItemExpSingleLine = 228;

// The profile of an engine by its name (SCALER, PORTER, ...); an unknown name reads
// the whole list.
ReaderProfile readerProfileFor(std::string_view engine);

// Error codes of the options reader, for the error reporter.
inline constexpr int kErrOptionsMissing = 11;  // "Cannot find Fenwix options file"
inline constexpr int kErrOptionsRead = 15;     // "Error reading Fenwix options file." + item
inline constexpr int kCtxVersion = 6;          // "Check for possible" / " mixed or multiple ..."

// The variable of an options-file record (1..227): exactly one pointer is set; all are
// null outside 1..227. For generic uses such as tests and traces.
struct OptionRef {
  const std::int32_t* integer = nullptr;
  const float* real = nullptr;
  const std::string* text = nullptr;
  const std::array<std::int32_t, 2>* seeds = nullptr;
  const std::array<float, opt::kCutLevelCount>* cutLevels = nullptr;
};
OptionRef OptionOfRecord(const Options& opt, int record);

// READOPT: reads FENWIX5.TMP from `folder` (empty: the current folder, which the
// program has made the working folder) into `opt`. Variables of items not reached
// keep what the engine preset. On a missing file: err = {11, unchanged, unchanged}.
// On a value that does not fit its field, or an end where none is tolerated:
// err = {15, 6, item}, and the note TMPERR.TMP is written beside the options file.
// Returns err.code (0 after a complete read or a tolerated early end).
int READOPT(Options& opt, EngineError& err, const ReaderProfile& profile = {},
            const std::filesystem::path& folder = {});

// The frame's step of reading the options: READOPT, and on a failure the error file
// FENWIX.ERR beside the options file through the error reporter (code 11, or context 6
// with code 15 and the item); err.reported is then set so the frame does not report
// again. Returns err.code.
int readOptionsAndReport(Options& opt, EngineError& err, const ReaderProfile& profile,
                         ErrorTable table, const std::filesystem::path& folder = {});

}  // namespace fw::eng
