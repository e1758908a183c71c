// The layout of the options file FENWIX5.TMP: one row per record in file order, the
// one description of the file. The program's writer and reader and the engines' reader
// all work from it, and the two records that hold the values (the program's settings
// record and the engines' options record) bind their variables to it in tables that
// the compiler checks against it. A row gives the record number, the key line, how the
// program writes the value, the settings variable it holds, the engine's item number
// (which skips 135) and how engines read it, and where a file may end early.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace fw::opt {

inline constexpr std::string_view kVersionText = "5.0";  // line 1; engines keep it as the run title
inline constexpr int kRecordCount = 227;
inline constexpr int kLastItem = 228;       // item numbers run 1..134, 136..228
inline constexpr char kEndOfFileMark = '\x1A';
inline constexpr int kSeedCapacity = 4;
inline constexpr int kCutLevelCount = 9;
inline constexpr int kCutLevelCapacity = 8;

// How the program writes a record's value line(s) from the settings variable.
enum class Form : std::uint8_t {
  Value = 1,       // 16-bit choice as it is
  ValuePlus1 = 2,  // 16-bit choice plus one (what the engines receive)
  ValuePlus4 = 3,  // "OutliersOption" only: plus four
  Text = 4,        // short text of `capacity` characters, as held
  Real = 5,        // short text holding a typed real: "." and always a point
  LongText = 6,    // path, variable name or date stamp, written whole
  SeedPair = 7,    // two lines of text[4]: Seed, then SeedTwo
  CutLevels = 8,   // nine lines of real[8]
};

// How the engines read the value line(s).
enum class Read : std::uint8_t {
  I10 = 1,        // whole number in columns 1-10
  F12_3 = 2,      // real in columns 1-12, three implied decimals without a point
  A8 = 3,         // first 8 characters, padded with blanks
  A80 = 4,        // first 80 characters, padded with blanks
  Path = 5,       // the whole line (a path must never be cut)
  I10Pair = 6,    // I10, then I10 on the next line
  CutLevels = 7,  // nine lines of F10.3
};

struct Record {
  int record;               // options-file record number, 1..227
  std::string_view key;     // the key line
  Form form;
  int capacity;             // characters of a short text or real; 0 where none applies
  std::string_view field;   // the settings variable it holds, as its path in the settings record
  int item;                 // the engine reader's item number (reported on a read failure)
  Read read;
  bool engineMayEndBefore;  // an engine stops quietly when the file ends before this item
  bool guiReadsBack;        // false: the program's reader passes the value over
  bool guiMayEndAfter;      // the program's reader stops quietly at an end right after it
};

inline constexpr std::array<Record, kRecordCount> kLayout{{
    {1, "Description", Form::Text, 80, "Description", 1, Read::A80, false, true, false},
    {2, "TransOption", Form::Value, 0, "TransOption", 2, Read::I10, false, false, false},
    {3, "PowerPValue", Form::Real, 8, "PowerPValue", 3, Read::F12_3, false, true, false},
    {4, "RelPValue", Form::Real, 8, "RelOptions.RelPValue", 4, Read::F12_3, false, true, false},
    {5, "RowCol", Form::ValuePlus1, 0, "RelOptions.RowCol", 5, Read::I10, false, true, false},
    {6, "NValue", Form::Text, 8, "NValue", 6, Read::I10, false, true, false},
    {7, "Operator", Form::ValuePlus1, 0, "ConstantOptions.Operator", 7, Read::I10, false, true, false},
    {8, "Constant", Form::Real, 8, "ConstantOptions.Constant", 8, Read::F12_3, false, true, false},
    {9, "Combine", Form::ValuePlus1, 0, "CombineOptions.Combine", 9, Read::I10, false, true, false},
    {10, "Entity", Form::Text, 8, "CombineOptions.Entity", 10, Read::A8, false, true, false},
    {11, "RowColOutliersOption", Form::Value, 0, "RowColOutliersOption", 11, Read::I10, false, true, false},
    {12, "RowColOption", Form::ValuePlus1, 0, "RowColOption", 12, Read::I10, false, true, false},
    {13, "OutliersOption", Form::ValuePlus4, 0, "OutlierOptions.OutliersOption", 13, Read::I10, false, true, false},
    {14, "Outlier", Form::ValuePlus1, 0, "OutlierOptions.Outlier", 14, Read::I10, false, true, false},
    {15, "OutlierDistance", Form::ValuePlus1, 0, "OutlierOptions.OutlierDistance", 15, Read::I10, false, true, false},
    {16, "Cutoff", Form::Real, 8, "OutlierOptions.Cutoff", 16, Read::F12_3, false, true, false},
    {17, "PCAOption", Form::ValuePlus1, 0, "PcaOptions.PCAOption", 17, Read::I10, false, true, false},
    {18, "PCAPrint", Form::ValuePlus1, 0, "PcaOptions.PCAPrint", 18, Read::I10, false, true, false},
    {19, "ClustrDistance", Form::ValuePlus1, 0, "ClustrOptions.ClustrDistance", 19, Read::I10, false, true, false},
    {20, "ClustrMethod", Form::ValuePlus1, 0, "ClustrOptions.ClustrMethod", 20, Read::I10, false, true, false},
    {21, "DendrogramWidth", Form::ValuePlus1, 0, "ClustrOptions.DendrogramWidth", 21, Read::I10, false, true, false},
    {22, "DendrogramSpacing", Form::ValuePlus1, 0, "ClustrOptions.DendrogramSpacing", 22, Read::I10, false, true, false},
    {23, "ClustrInfo", Form::ValuePlus1, 0, "ClustrOptions.ClustrInfo", 23, Read::I10, false, true, false},
    {24, "DendrogramLog", Form::ValuePlus1, 0, "ClustrOptions.DendrogramLog", 24, Read::I10, false, true, false},
    {25, "PrintDistanceMatrix", Form::ValuePlus1, 0, "ClustrOptions.PrintDistanceMatrix", 25, Read::I10, false, true, false},
    {26, "AddGroup", Form::ValuePlus1, 0, "ClustrOptions.AddGroup", 26, Read::I10, false, true, false},
    {27, "GroupLevel", Form::Text, 8, "ClustrGroupOptions.GroupLevel", 27, Read::I10, false, true, false},
    {28, "GroupName", Form::Text, 8, "ClustrGroupOptions.GroupName", 28, Read::A8, false, true, false},
    {29, "LevelCheck", Form::ValuePlus1, 0, "ClustrGroupOptions.LevelCheck", 29, Read::I10, false, true, false},
    {30, "ClustrBetaValue", Form::Real, 8, "ClustrBetaValue", 30, Read::F12_3, false, true, false},
    {31, "ImportExportOption", Form::Value, 0, "ImportExportOption", 31, Read::I10, false, false, false},
    {32, "ImportName", Form::LongText, 0, "ImportName", 32, Read::Path, false, true, false},
    {33, "ExportName", Form::LongText, 0, "ExportName", 33, Read::Path, false, true, false},
    {34, "ImportExportWorkFile", Form::LongText, 0, "ImportExportWorkFile", 34, Read::Path, false, true, false},
    {35, "FileType", Form::ValuePlus1, 0, "FileType", 35, Read::I10, false, true, false},
    {36, "DCARA", Form::Value, 0, "DCARA", 36, Read::I10, false, false, false},
    {37, "SpeciesFile", Form::LongText, 0, "SpeciesFile", 37, Read::Path, false, true, false},
    {38, "SummaryType", Form::Value, 0, "SummaryType", 38, Read::I10, false, true, false},
    {39, "CompactDataType", Form::ValuePlus1, 0, "CompactOptions.CompactDataType", 39, Read::I10, false, true, false},
    {40, "CompactAggregate", Form::ValuePlus1, 0, "CompactOptions.CompactAggregate", 40, Read::I10, false, true, false},
    {41, "SpeciesList", Form::ValuePlus1, 0, "CompactOptions.SpeciesList", 41, Read::I10, false, true, false},
    {42, "CompactRowName", Form::Text, 8, "CompactOptions.CompactRowName", 42, Read::A8, false, true, false},
    {43, "CompactColName", Form::Text, 8, "CompactOptions.CompactColName", 43, Read::A8, false, true, false},
    {44, "Statistical", Form::ValuePlus1, 0, "CompactOptions.Statistical", 44, Read::I10, false, true, false},
    {45, "Verification", Form::ValuePlus1, 0, "CompactOptions.Verification", 45, Read::I10, false, true, false},
    {46, "TreeList", Form::ValuePlus1, 0, "CompactOptions.TreeList", 46, Read::I10, false, true, false},
    {47, "Breakpoints", Form::ValuePlus1, 0, "CompactOptions.Breakpoints", 47, Read::I10, false, true, false},
    {48, "ImportDataType", Form::ValuePlus1, 0, "ImportOptions.ImportDataType", 48, Read::I10, false, true, false},
    {49, "ImportAggregate", Form::ValuePlus1, 0, "ImportOptions.ImportAggregate", 49, Read::I10, false, true, false},
    {50, "SpeciesList", Form::ValuePlus1, 0, "ImportOptions.SpeciesList", 50, Read::I10, false, true, false},
    {51, "ImportRowName", Form::Text, 8, "ImportOptions.ImportRowName", 51, Read::A8, false, true, false},
    {52, "ImportColName", Form::Text, 8, "ImportOptions.ImportColName", 52, Read::A8, false, true, false},
    {53, "TreeDataUnits", Form::ValuePlus1, 0, "TreeDataOptions.TreeDataUnits", 53, Read::I10, false, true, false},
    {54, "QuadratSize", Form::Real, 8, "TreeDataOptions.QuadratSize", 54, Read::F12_3, false, true, false},
    {55, "ExcludeTrees", Form::ValuePlus1, 0, "TreeDataOptions.ExcludeTrees", 55, Read::I10, false, true, false},
    {56, "TreeCutOff", Form::Real, 8, "TreeDataOptions.TreeCutOff", 56, Read::F12_3, false, true, false},
    {57, "TreeDataMain", Form::ValuePlus1, 0, "TreeDataMain", 57, Read::I10, false, true, false},
    {58, "NmsDistance", Form::ValuePlus1, 0, "NmsOptions.NmsDistance", 58, Read::I10, false, true, false},
    {59, "Coordinates", Form::ValuePlus1, 0, "NmsOptions.Coordinates", 59, Read::I10, false, true, false},
    {60, "Axes", Form::Text, 2, "NmsOptions.Axes", 60, Read::I10, false, true, false},
    {61, "MaxIterations", Form::Text, 4, "NmsOptions.MaxIterations", 61, Read::I10, false, true, false},
    {62, "Reduction", Form::Text, 2, "NmsOptions.Reduction", 62, Read::I10, false, true, false},
    {63, "StepLength", Form::Real, 8, "NmsOptions.StepLength", 63, Read::F12_3, false, true, false},
    {64, "WriteDistance", Form::ValuePlus1, 0, "NmsOptions.WriteDistance", 64, Read::I10, false, true, false},
    {65, "WriteCoordinates", Form::ValuePlus1, 0, "NmsOptions.WriteCoordinates", 65, Read::I10, false, true, false},
    {66, "ListStress", Form::ValuePlus1, 0, "NmsOptions.ListStress", 66, Read::I10, false, true, false},
    {67, "WriteConfiguration", Form::ValuePlus1, 0, "NmsOptions.WriteConfiguration", 67, Read::I10, false, true, false},
    {68, "PlotDistance", Form::ValuePlus1, 0, "NmsOptions.PlotDistance", 68, Read::I10, false, true, false},
    {69, "VarimaxRotation", Form::ValuePlus1, 0, "NmsOptions.VarimaxRotation", 69, Read::I10, false, true, false},
    {70, "NMSRandomOption", Form::ValuePlus1, 0, "NmsRandomOptions.RandomOption", 70, Read::I10, false, true, false},
    {71, "NMSRandomSeeds", Form::SeedPair, 4, "NmsRandomOptions", 71, Read::I10Pair, false, true, false},
    {72, "NMSRandomFile", Form::LongText, 0, "NMSRandomFile", 72, Read::Path, false, true, false},
    {73, "NmsRandomizationTest", Form::ValuePlus1, 0, "NmsOptions.NmsRandomizationTest", 73, Read::I10, false, true, false},
    {74, "NmsRandomizationRuns", Form::Text, 5, "NmsOptions.NmsRandomizationRuns", 74, Read::I10, false, true, false},
    {75, "MRPPGroupingMatrix", Form::ValuePlus1, 0, "MRPPGroupingMatrix", 75, Read::I10, false, true, false},
    {76, "MRPPVarName", Form::Text, 20, "MRPPVarName", 76, Read::A8, false, true, false},
    {77, "MRPPDistance", Form::ValuePlus1, 0, "MRPPOptions.MRPPDistance", 77, Read::I10, false, true, false},
    {78, "MRPPWeight", Form::ValuePlus1, 0, "MRPPOptions.MRPPWeight", 78, Read::I10, false, true, false},
    {79, "MRPPExclude", Form::ValuePlus1, 0, "MRPPOptions.MRPPExclude", 79, Read::I10, false, true, false},
    {80, "MRPPTransform", Form::ValuePlus1, 0, "MRPPOptions.MRPPTransform", 80, Read::I10, false, true, false},
    {81, "TwinSpanCutLevel", Form::ValuePlus1, 0, "TwinSpanOptions.TwinSpanCutLevel", 81, Read::I10, false, true, false},
    {82, "NineUserCutLevels", Form::CutLevels, 8, "TwinSpanOptions.CutLevels", 82, Read::CutLevels, false, true, false},
    {83, "GroupSize", Form::Text, 3, "TwinSpanOptions.GroupSize", 83, Read::I10, false, true, false},
    {84, "Indicators", Form::Text, 2, "TwinSpanOptions.Indicators", 84, Read::I10, false, true, false},
    {85, "Species", Form::Text, 4, "TwinSpanOptions.Species", 85, Read::I10, false, true, false},
    {86, "Divisions", Form::Text, 2, "TwinSpanOptions.Divisions", 86, Read::I10, false, true, false},
    {87, "BcordDistance", Form::ValuePlus1, 0, "BcordOptions.BcordDistance", 87, Read::I10, false, true, false},
    {88, "BcordEndPoint", Form::ValuePlus1, 0, "BcordOptions.BcordEndPoint", 88, Read::I10, false, true, false},
    {89, "AxisProjection", Form::ValuePlus1, 0, "BcordOptions.AxisProjection", 89, Read::I10, false, true, false},
    {90, "ResidualDistances", Form::ValuePlus1, 0, "BcordOptions.ResidualDistances", 90, Read::I10, false, true, false},
    {91, "Axes", Form::Text, 2, "BcordOptions.Axes", 91, Read::I10, false, true, false},
    {92, "ListResidual", Form::Text, 2, "BcordOptions.ListResidual", 92, Read::I10, false, true, false},
    {93, "ListDistance", Form::ValuePlus1, 0, "BcordOptions.ListDistance", 93, Read::I10, false, true, false},
    {94, "BcordMinimizing", Form::ValuePlus1, 0, "BcordMinimizing", 94, Read::I10, false, true, false},
    {95, "BcordNSEPA", Form::Text, 2, "BcordNSEPA", 95, Read::I10, false, true, false},
    {96, "BcordNonSubjective", Form::ValuePlus1, 0, "BcordNonSubjective", 96, Read::I10, false, true, false},
    {97, "DcaDownWeight", Form::ValuePlus1, 0, "DcaOptions.DcaDownWeight", 97, Read::I10, false, true, false},
    {98, "DcaRescale", Form::ValuePlus1, 0, "DcaOptions.DcaRescale", 98, Read::I10, false, true, false},
    {99, "DcaThreshold", Form::Real, 8, "DcaOptions.DcaThreshold", 99, Read::F12_3, false, true, false},
    {100, "DcaSegments", Form::Text, 2, "DcaOptions.DcaSegments", 100, Read::I10, false, true, false},
    {101, "RaDownWeight", Form::ValuePlus1, 0, "RaDownWeight", 101, Read::I10, false, true, false},
    {102, "MultiplyType", Form::ValuePlus1, 0, "MultiplyOptions.MultiplyType", 102, Read::I10, false, true, false},
    {103, "Normalize", Form::ValuePlus1, 0, "MultiplyOptions.Normalize", 103, Read::I10, false, true, false},
    {104, "Divide", Form::ValuePlus1, 0, "MultiplyOptions.Divide", 104, Read::I10, false, true, false},
    {105, "CcaScaledBy", Form::ValuePlus1, 0, "CcaOptions.CcaScaledBy", 105, Read::I10, false, true, false},
    {106, "CcaScalingScores", Form::ValuePlus1, 0, "CcaOptions.CcaScalingScores", 106, Read::I10, false, true, false},
    {107, "CcaScoreGraph", Form::ValuePlus1, 0, "CcaOptions.CcaScoreGraph", 107, Read::I10, false, true, false},
    {108, "CcaCorr", Form::ValuePlus1, 0, "CcaOptions.CcaCorr", 108, Read::I10, false, true, false},
    {109, "CcaHypothesis", Form::ValuePlus1, 0, "CcaOptions.CcaHypothesis", 109, Read::I10, false, true, false},
    {110, "CcaRandomOption", Form::ValuePlus1, 0, "CcaRandomOptions.RandomOption", 110, Read::I10, false, true, false},
    {111, "CcaRandomSeeds", Form::SeedPair, 4, "CcaRandomOptions", 111, Read::I10Pair, false, true, false},
    {112, "CcaRandomizationTest", Form::ValuePlus1, 0, "CcaOptions.CcaRandomizationTest", 112, Read::I10, false, true, false},
    {113, "CcaRandomizationRuns", Form::Text, 5, "CcaOptions.CcaRandomizationRuns", 113, Read::I10, false, true, false},
    {114, "SpeciesListsAggregate", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesListsAggregate", 114, Read::I10, false, true, false},
    {115, "SpeciesNumbers", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesNumbers", 115, Read::I10, false, true, false},
    {116, "SpeciesNames", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesNames", 116, Read::I10, false, true, false},
    {117, "SpeciesFullNames", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesFullNames", 117, Read::I10, false, true, false},
    {118, "SpeciesAbundanceValues", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesAbundanceValues", 118, Read::I10, false, true, false},
    {119, "SpeciesAggregateAverages", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesAggregateAverages", 119, Read::I10, false, true, false},
    {120, "SpeciesAggregateCounts", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesAggregateCounts", 120, Read::I10, false, true, false},
    {121, "SpeciesAggregatePercentages", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesAggregatePercentages", 121, Read::I10, false, true, false},
    {122, "SpeciesBreakDown", Form::ValuePlus1, 0, "SpeciesListOptions.SpeciesBreakDown", 122, Read::I10, false, true, false},
    {123, "IndicatorRandomOption", Form::ValuePlus1, 0, "IndicatorRandomOptions.RandomOption", 123, Read::I10, false, true, false},
    {124, "IndicatorRandomSeeds", Form::SeedPair, 4, "IndicatorRandomOptions", 124, Read::I10Pair, false, true, false},
    {125, "IndicatorRandomizationTest", Form::ValuePlus1, 0, "IndicatorOptions.IndicatorRandomizationTest", 125, Read::I10, false, true, false},
    {126, "IndicatorRandomizationRuns", Form::Text, 5, "IndicatorOptions.IndicatorRandomizationRuns", 126, Read::I10, false, true, false},
    {127, "MainMantelDistance", Form::ValuePlus1, 0, "MantelOptions.MainMantelDistance", 127, Read::I10, false, true, false},
    {128, "MantelMainMatrix", Form::ValuePlus1, 0, "MantelOptions.MantelMainMatrix", 128, Read::I10, false, true, false},
    {129, "MantelSecondMatrix", Form::ValuePlus1, 0, "MantelOptions.MantelSecondMatrix", 129, Read::I10, false, true, false},
    {130, "MantelListFirst", Form::ValuePlus1, 0, "MantelOptions.MantelListFirst", 130, Read::I10, false, true, false},
    {131, "MantelListSecond", Form::ValuePlus1, 0, "MantelOptions.MantelListSecond", 131, Read::I10, false, true, false},
    {132, "MantelRandomizationTest", Form::ValuePlus1, 0, "MantelOptions.MantelRandomizationTest", 132, Read::I10, false, true, false},
    {133, "MantelRandomizationRuns", Form::Text, 5, "MantelOptions.MantelRandomizationRuns", 133, Read::I10, false, true, false},
    {134, "MantelRandomOption", Form::ValuePlus1, 0, "MantelRandomOptions.RandomOption", 134, Read::I10, false, true, false},
    {135, "MantelRandomSeeds", Form::SeedPair, 4, "MantelRandomOptions", 136, Read::I10Pair, false, true, false},
    {136, "CalibrationDataFile", Form::LongText, 0, "CalibrationDataFile", 137, Read::Path, false, true, false},
    {137, "CalibrationScoresFile", Form::LongText, 0, "CalibrationScoresFile", 138, Read::Path, false, true, false},
    {138, "Method", Form::ValuePlus1, 0, "NmsScoresOptions.Method", 139, Read::I10, false, true, false},
    {139, "Flag", Form::ValuePlus1, 0, "NmsScoresOptions.Flag", 140, Read::I10, false, true, false},
    {140, "Limit", Form::Real, 2, "NmsScoresOptions.Limit", 141, Read::F12_3, false, true, false},
    {141, "UserFlag", Form::Real, 3, "NmsScoresOptions.UserFlag", 142, Read::F12_3, false, true, false},
    {142, "Intermediate", Form::ValuePlus1, 0, "NmsScoresOptions.Intermediate", 143, Read::I10, false, true, false},
    {143, "BMRPPDistance", Form::ValuePlus1, 0, "BMRPPOptions.BMRPPDistance", 144, Read::I10, false, true, false},
    {144, "BMRPPAverage", Form::ValuePlus1, 0, "BMRPPOptions.BMRPPAverage", 145, Read::I10, false, true, false},
    {145, "BMRPPMedian", Form::ValuePlus1, 0, "BMRPPOptions.BMRPPMedian", 146, Read::I10, false, true, false},
    {146, "BMRPPVarName", Form::Text, 20, "BMRPPVarName", 147, Read::A8, false, true, false},
    {147, "BcordGraphCol", Form::ValuePlus1, 0, "BcordOptions.BcordGraphCol", 148, Read::I10, false, true, false},
    {148, "NMSGraphCol", Form::ValuePlus1, 0, "NmsOptions.NMSGraphCol", 149, Read::I10, false, true, false},
    {149, "PCAGraphCol", Form::ValuePlus1, 0, "PcaOptions.PCAGraphCol", 150, Read::I10, false, true, false},
    {150, "NMSRealRuns", Form::Text, 4, "NmsOptions.NMSRealRuns", 151, Read::I10, false, true, false},
    {151, "NMSStable", Form::Real, 9, "NmsOptions.NMSStable", 152, Read::F12_3, false, true, false},
    {152, "NMSLastN", Form::Text, 3, "NmsOptions.NMSLastN", 153, Read::I10, false, true, false},
    {153, "NMSStepDown", Form::ValuePlus1, 0, "NmsOptions.NMSStepDown", 154, Read::I10, false, true, false},
    {154, "NMSLogList", Form::ValuePlus1, 0, "NmsOptions.NMSLogList", 155, Read::I10, false, true, false},
    {155, "NMSStress", Form::ValuePlus1, 0, "NmsOptions.NMSStress", 156, Read::I10, false, true, false},
    {156, "NMSSpeed", Form::ValuePlus1, 0, "NmsOptions.NMSSpeed", 157, Read::I10, false, true, false},
    {157, "NMSAutopilot", Form::ValuePlus1, 0, "NmsOptions.NMSAutopilot", 158, Read::I10, false, true, false},
    {158, "SecondMantelDistance", Form::ValuePlus1, 0, "MantelOptions.SecondMantelDistance", 159, Read::I10, false, true, false},
    {159, "WriteMantelList", Form::ValuePlus1, 0, "MantelOptions.WriteMantelList", 160, Read::I10, false, true, false},
    {160, "ImpDbsMethod", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsMethod", 161, Read::I10, false, true, false},
    {161, "ImpDbsFirstLine", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsFirstLine", 162, Read::I10, false, true, false},
    {162, "ImpDbsRows", Form::Text, 8, "ImpDbsOptions.ImpDbsRows", 163, Read::A8, false, true, false},
    {163, "ImpDbsCols", Form::Text, 8, "ImpDbsOptions.ImpDbsCols", 164, Read::A8, false, true, false},
    {164, "ImpDbsTab", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsTab", 165, Read::I10, false, true, false},
    {165, "ImpDbsComma", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsComma", 166, Read::I10, false, true, false},
    {166, "ImpDbsSpace", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsSpace", 167, Read::I10, false, true, false},
    {167, "ImpDbsSemicolon", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsSemicolon", 168, Read::I10, false, true, false},
    {168, "ImpDbsDoubleQuotes", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsDoubleQuotes", 169, Read::I10, false, true, false},
    {169, "ImpDbsSingleQuotes", Form::ValuePlus1, 0, "ImpDbsOptions.ImpDbsSingleQuotes", 170, Read::I10, false, true, false},
    {170, "ExpDbsNumbers", Form::ValuePlus1, 0, "ExpDbsOptions.ExpDbsNumbers", 171, Read::I10, false, true, false},
    {171, "ExpDbsDelimiter", Form::ValuePlus1, 0, "ExpDbsOptions.ExpDbsDelimiter", 172, Read::I10, false, true, false},
    {172, "ExpDbsQuotedStrings", Form::ValuePlus1, 0, "ExpDbsOptions.ExpDbsQuotedStrings", 173, Read::I10, false, true, false},
    {173, "ExpDbsOmitZeros", Form::ValuePlus1, 0, "ExpDbsOptions.ExpDbsOmitZeros", 174, Read::I10, false, true, false},
    {174, "SpeciesAreaDistance", Form::ValuePlus1, 0, "SpeciesAreaDistance", 175, Read::I10, true, true, true},
    {175, "ModifyOption", Form::ValuePlus1, 0, "ModifyOption", 176, Read::I10, true, false, false},
    {176, "ClusterTwoWay", Form::ValuePlus1, 0, "ClusterTwoWay", 177, Read::I10, true, false, false},
    {177, "CrudeDen", Form::ValuePlus1, 0, "ClustrOptions.CrudeDen", 178, Read::I10, true, true, false},
    {178, "ColumnRel", Form::ValuePlus1, 0, "ClustrOptions.ColumnRel", 179, Read::I10, true, true, true},
    {179, "WriteTo", Form::ValuePlus1, 0, "DistanceMatrixOptions.WriteTo", 180, Read::I10, true, true, false},
    {180, "IncludeFENWIXHeader", Form::ValuePlus1, 0, "DistanceMatrixOptions.IncludeFENWIXHeader", 181, Read::I10, true, true, false},
    {181, "SpreadsheetFileType", Form::ValuePlus1, 0, "DistanceMatrixOptions.SpreadsheetFileType", 182, Read::I10, true, true, false},
    {182, "WriteSpreadsheetFile", Form::LongText, 0, "WriteSpreadsheetFile", 183, Read::Path, true, true, false},
    {183, "DistanceMatrixFormat", Form::ValuePlus1, 0, "DistanceMatrixOptions.DistanceMatrixFormat", 184, Read::I10, true, true, false},
    {184, "DistanceCorrelation", Form::ValuePlus1, 0, "DistanceMatrixOptions.DistanceCorrelation", 185, Read::I10, true, true, false},
    {185, "Distance", Form::ValuePlus1, 0, "DistanceMatrixOptions.Distance", 186, Read::I10, true, true, true},
    {186, "TwoWayMainFileAge", Form::LongText, 0, "TwoWayMainFileAge", 187, Read::A80, true, false, false},
    {187, "PCARandomizationTest", Form::ValuePlus1, 0, "PcaOptions.PCARandomizationTest", 188, Read::I10, true, true, false},
    {188, "PcaRandomOption", Form::ValuePlus1, 0, "PcaRandomOptions.RandomOption", 189, Read::I10, true, true, false},
    {189, "PcaRandomSeeds", Form::SeedPair, 4, "PcaRandomOptions", 190, Read::I10Pair, true, true, false},
    {190, "PcaRandomizationRuns", Form::Text, 5, "PcaOptions.PcaRandomizationRuns", 191, Read::I10, true, true, false},
    {191, "DistributionVariable", Form::LongText, 0, "DistributionsOptions.DistributionVariable", 192, Read::A8, true, true, false},
    {192, "DistributionType", Form::ValuePlus1, 0, "DistributionsOptions.DistributionType", 193, Read::I10, true, true, false},
    {193, "LognormalMethod", Form::ValuePlus1, 0, "DistributionsOptions.LognormalMethod", 194, Read::I10, true, true, false},
    {194, "LognormalConstant", Form::Real, 8, "DistributionsOptions.LognormalConstant", 195, Read::F12_3, true, true, false},
    {195, "CurveSteps", Form::Text, 3, "DistributionsOptions.CurveSteps", 196, Read::I10, true, true, false},
    {196, "SimpleOrStratified", Form::ValuePlus1, 0, "RandomSampleOptions.SimpleOrStratified", 197, Read::I10, true, true, false},
    {197, "RowsSimple", Form::LongText, 0, "RandomSampleOptions.RowsSimple", 198, Read::I10, true, true, false},
    {198, "RowsStatified", Form::LongText, 0, "RandomSampleOptions.RowsStatified", 199, Read::I10, true, true, false},
    {199, "StratificationVariable", Form::LongText, 0, "RandomSampleOptions.StratificationVariable", 200, Read::A8, true, true, false},
    {200, "PerMANOVADesign", Form::ValuePlus1, 0, "PerMANOVAOptions.PerMANOVADesign", 201, Read::I10, true, true, false},
    {201, "PerMANOVADistance", Form::ValuePlus1, 0, "PerMANOVAOptions.PerMANOVADistance", 202, Read::I10, true, true, false},
    {202, "PerMANOVAPairwise", Form::ValuePlus1, 0, "PerMANOVAOptions.PerMANOVAPairwise", 203, Read::I10, true, true, false},
    {203, "PerMANOVAFactor1", Form::LongText, 0, "PerMANOVAOptions.PerMANOVAFactor1", 204, Read::A8, true, true, false},
    {204, "PerMANOVAFactor2", Form::LongText, 0, "PerMANOVAOptions.PerMANOVAFactor2", 205, Read::A8, true, true, false},
    {205, "PerMANOVAFactor3", Form::LongText, 0, "PerMANOVAOptions.PerMANOVAFactor3", 206, Read::A8, true, true, false},
    {206, "PerMANOVARandomOption", Form::ValuePlus1, 0, "PerMANOVARandomOptions.RandomOption", 207, Read::I10, true, true, false},
    {207, "PerMANOVARandomSeeds", Form::Text, 4, "PerMANOVARandomOptions.Seed", 208, Read::I10, true, true, false},
    {208, "PerMANOVARandomizationTest", Form::ValuePlus1, 0, "PerMANOVAOptions.PerMANOVARandomizationTest", 209, Read::I10, true, true, false},
    {209, "PerMANOVARandomizationRuns", Form::Text, 5, "PerMANOVAOptions.PerMANOVARandomizationRuns", 210, Read::I10, true, true, false},
    {210, "PerMANOVAWriteFStatistics", Form::ValuePlus1, 0, "PerMANOVAOptions.PerMANOVAWriteFStatistics", 211, Read::I10, true, true, false},
    {211, "PerMANOVACountUniqueValues", Form::ValuePlus1, 0, "PerMANOVAOptions.PerMANOVACountUniqueValues", 212, Read::I10, true, true, false},
    {212, "ScoresResultsFile", Form::ValuePlus1, 0, "NmsScoresOptions.ScoresResultsFile", 213, Read::I10, true, true, false},
    {213, "ScoresGraphFile", Form::ValuePlus1, 0, "NmsScoresOptions.ScoresGraphFile", 214, Read::I10, true, true, false},
    {214, "ScoresTextFile", Form::ValuePlus1, 0, "NmsScoresOptions.ScoresTextFile", 215, Read::I10, true, true, false},
    {215, "ScoresSpreadsheet", Form::ValuePlus1, 0, "NmsScoresOptions.ScoresSpreadsheet", 216, Read::I10, true, true, false},
    {216, "SpreadsheetHeaderRows", Form::ValuePlus1, 0, "NmsScoresOptions.SpreadsheetHeaderRows", 217, Read::I10, true, true, false},
    {217, "ScoresGraphFileName", Form::LongText, 0, "NmsScoresOptions.ScoresGraphFileName", 218, Read::Path, false, true, false},
    {218, "ScoresTextFileName", Form::LongText, 0, "NmsScoresOptions.ScoresTextFileName", 219, Read::Path, false, true, false},
    {219, "ScoresSpreadsheetFileName", Form::LongText, 0, "NmsScoresOptions.ScoresSpreadsheetFileName", 220, Read::Path, false, true, false},
    {220, "MainDistanceMatrix", Form::ValuePlus1, 0, "ClustrOptions.MainDistanceMatrix", 221, Read::I10, true, true, false},
    {221, "MainDistancesSquared", Form::ValuePlus1, 0, "ClustrOptions.MainDistancesSquared", 222, Read::I10, true, true, false},
    {222, "AppendMatrixFile", Form::LongText, 0, "AppendMatrixFile", 223, Read::Path, false, true, false},
    {223, "ExecutablePath", Form::LongText, 0, "ExecutablePath", 224, Read::Path, false, false, true},
    {224, "SummaryBreakDown", Form::ValuePlus1, 0, "SummaryBreakDown", 225, Read::I10, true, true, true},
    {225, "FixedPercent", Form::Real, 5, "DistributionsOptions.FixedPercent", 226, Read::F12_3, true, true, true},
    {226, "MRPPPairwise", Form::ValuePlus1, 0, "MRPPOptions.MRPPPairwise", 227, Read::I10, true, true, true},
    {227, "ExpSingleLine", Form::ValuePlus1, 0, "ExpDbsOptions.ExpSingleLine", 228, Read::I10, true, true, false},
}};

// For the compile-time checks of the records bound to the layout: instantiated with the
// first record that disagrees (0 for none), so the compiler's message names the record.
template <int FirstRecordOff>
constexpr bool agreesWithLayout() {
  static_assert(FirstRecordOff == 0,
                "a bound record disagrees with the options-file layout (its number stands in "
                "the comparison below)");
  return true;
}

// The row of a record number (1..227); nullptr outside.
const Record* recordByNumber(int record);
// The row of a key; nullptr for an unknown key and for the two keys that occur twice
// ("SpeciesList", "Axes"), which must be addressed by record number.
const Record* recordByKey(std::string_view key);
// The row of an engine item number; nullptr for 135 and outside 1..228.
const Record* recordByItem(int item);
// True for the keys that occur twice.
bool isDuplicateKey(std::string_view key);

}  // namespace fw::opt
