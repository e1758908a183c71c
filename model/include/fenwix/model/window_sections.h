// The other graph windows' preference sections (scatterplot matrix, scatterplot,
// distributions plot, dendrogram, species-area curves, scree plot), the file histories, the
// files last drawn by four graph windows and a few dialog choices. ReadAllGraphOptions and
// WriteAllGraphOptions handle all of them together with the two ordination-graph sections,
// in one pass over one INI document: the settings file or the sections of a project file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/model/graph_options.h"
#include "fenwix/model/ini_file.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/prefs_io.h"

namespace fw::model {

namespace domain {
// Both ends of a range are legal values, as the {0, 1} and {0, 5} code ranges below show. Zero
// lies outside this one, so the smallest jitter is 1 percent and the percentage alone cannot
// express none.
inline constexpr Domain kJittering{1, 20};  // percent
inline constexpr Domain kLegendOrientation{0, 1};
inline constexpr Domain kLineSpacing{1, 50};        // pixels between tree lines
inline constexpr Domain kDendrogramLength{1, 999};  // pixels
inline constexpr Domain kMatrixElement{0, 1};
// Five codes, 0 to 4. The colour scale that goes with the coding is a separate setting with its
// own range, kGradientColour, so the two are checked independently of each other.
inline constexpr Domain kMatrixCoding{0, 4};
inline constexpr Domain kGradientColour{0, 3};
inline constexpr Domain kPrintingPages{1, 100};
// The codes follow the order of the operators listed here: 0 is =, 3 is <= and 5 is <>. A stored
// number carries only the position, so reordering or inserting an operator would change the
// meaning of settings already saved.
inline constexpr Domain kDeleteLogic{0, 5};  // =, <, >, <=, >=, <>
inline constexpr Domain kTranslation{0, 2};
inline constexpr Domain kEnvelopeFormat{0, 1};
}  // namespace domain

// The five child windows in record order; their sections are "<Name> Window" and "<Name> History".
inline constexpr auto kChildNames =
    std::to_array<const char*>({"Main", "Second", "Row", "Col", "Result"});
// Taken from the name table so that arrays sized by it, such as ChildHistories, grow together with
// the names. The cast turns the unsigned size into an int.
inline constexpr int kChildCount = static_cast<int>(kChildNames.size());
using HistoryList = std::vector<std::string>;  // full paths, newest first

// ---- The legend keys of the scatterplot, distributions plot, dendrogram, species-area
// and scree plot sections: one sub-record, read and written by one function.
struct TLegendOptions {
  // These initialisers serve all five records that embed this one. None of the five overrides
  // them, so a change here changes the default legend of every one of those graphs.
  bool ShowLegend = true;
  bool ShowLegendFrame = true;
  bool TransparentLegends = false;
  std::uint16_t WeightLegendFrame = 1;
  // The enclosing option records default their own comparison, which compares this member too.
  // Without an operator here theirs would be defined as deleted, and comparing two of them would
  // not compile.
  bool operator==(const TLegendOptions&) const = default;
};

// The keys stand in two places of each section: the three flags together, and the
// frame's weight among the section's other line weights.
enum class LegendKeys : std::uint8_t { Flags, Weight };

// One call handles only one of the two groups, so each section has to call this twice, once with
// Flags and once with Weight. Leaving out the second call would compile, but the frame weight
// would be neither read nor written. The keys carry no graph name and go into the section the
// visitor is working on.
template <class V, class R>
requires RecordOf<R, TLegendOptions>
void visitLegend(V& v, R& o, LegendKeys keys) {
  if (keys == LegendKeys::Flags) {
    v.flag("Show Legend", o.ShowLegend);
    v.flag("Show Legend Frame", o.ShowLegendFrame);
    v.flag("Transparent Legends", o.TransparentLegends);
  } else {
    // The range is qualified because this function, unlike most of the visitFields overloads, does
    // not open the domain namespace.
    v.number("Weight Legend Frame", o.WeightLegendFrame, domain::kLineWeight);
  }
}

// ---- "Scatter Matrix Options"
struct TScatterMatrixOptions {
  // The code packs shape and size into one number, 32 to a shape: 6 * 32 + 1 = 193. Adding 1
  // therefore changes the size and adding 32 the shape.
  std::uint16_t SymbolsScatterMatrix = 193;  // shape 6, size 1
  std::int32_t ColorSymbols = 4;
  bool GraphTitle = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  bool HideToolBar = false;
  std::uint16_t WeightFrame = 2;
  std::uint16_t GraphColor = 0;
  std::int32_t XJitteringPercent = 5;
  std::int32_t YJitteringPercent = 5;
  // Compares member by member, so a newly added field takes part without further work. It does not
  // reach the file that way: the field also needs its own line in visitFields.
  bool operator==(const TScatterMatrixOptions&) const = default;
};
// Holds just the member initialisers above, so a default is changed there and nowhere else. Being
// inline, it is one object shared by all source files that include the header.
inline const TScatterMatrixOptions DefaultScatterMatrixOptions{};

// The visitFields overloads have identical template heads and parameters, and only the requires
// clause tells them apart. R is deduced from the argument, so a record reached through a const
// AllGraphOptions is visited as const, and a mutable one can be filled by the same list of keys.
template <class V, class R>
requires RecordOf<R, TScatterMatrixOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  // The quoted key, not the field name, is what ties a field to saved files. After a key is
  // renamed, files holding the old one no longer supply the value and the field reads as its
  // default. Renaming the field itself has no such effect.
  v.number("Symbols Scatter Matrix", o.SymbolsScatterMatrix, kSymbolCode);
  v.number("Color Symbols", o.ColorSymbols, kColourIndex);
  v.flag("Graph Title", o.GraphTitle);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.flag("Hide ToolBar", o.HideToolBar);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Graph Color", o.GraphColor, kBackground);
  // The two directions are stored separately, each with the same range of 1 to 20, so X at 5 and Y
  // at 12 is a legal pair.
  v.number("X Jittering Percent", o.XJitteringPercent, kJittering);
  v.number("Y Jittering Percent", o.YJitteringPercent, kJittering);
}

// Keys and default fonts are parallel arrays joined by position: index 1 here is "Scatter Matrix
// Labels" and index 1 below is Small Fonts at 6. A key added or moved must be matched in the
// defaults and in the array length used by AllGraphOptions.
inline constexpr auto kScatterMatrixFontKeys =
    std::to_array<const char*>({"Graph Title", "Scatter Matrix Labels"});
inline const std::array<TGraphFont, 2> DefaultScatterMatrixFonts{
    {{"Arial", 16, 0}, {"Small Fonts", 6, 0}}};

// ---- "Scatterplot Options"
struct TScatterplotOptions {
  std::uint16_t FrameType = 0;
  std::uint16_t TickType = 1;
  bool LabelPointsRow = false;
  bool PlotPointsRow = true;
  // With the packing of 32 to a shape, 3 is shape 0 at size 3, so this default differs from the
  // scatterplot matrix's 193 in both parts.
  std::uint16_t SymbolsRow = 3;
  std::int32_t ColorSymbolsRow = 4;
  bool GraphTitle = true;
  bool AxisTitles = true;
  bool TickMarks = false;
  bool TickLabels = false;
  bool LabelEveryOtherTick = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  bool HideToolBar = false;
  bool ShowHints = true;
  // Colour coding starts on and symbol coding off. The distributions plot starts with both on, so
  // the two records' defaults are not interchangeable although many of their keys are the same.
  bool ColorCode = true;
  bool SymbolCode = false;
  std::uint16_t WeightFrame = 2;
  std::uint16_t WeightTicks = 2;
  std::uint16_t GraphColor = 0;
  std::uint16_t LabelsFrom = 0;
  bool QuadrantLabeling = false;
  std::int32_t XJitteringPercent = 5;
  std::int32_t YJitteringPercent = 5;
  // Held as a nested record, but its keys are stored flat among the others of this section,
  // through the two visitLegend calls below.
  TLegendOptions Legend;
  bool operator==(const TScatterplotOptions&) const = default;
};
inline const TScatterplotOptions DefaultScatterplotOptions{};

// Many keys, such as "Graph Title", "Weight Frame" and "Print BW", occur in several records. Only
// the section name separates them, so two of these records must never be visited into one section.
template <class V, class R>
requires RecordOf<R, TScatterplotOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.number("Frame Type", o.FrameType, kFrameType);
  v.number("Tick Type", o.TickType, kTickType);
  v.flag("Label Points Row", o.LabelPointsRow);
  v.flag("Plot Points Row", o.PlotPointsRow);
  v.number("Symbols Row", o.SymbolsRow, kSymbolCode);
  v.number("Color Symbols Row", o.ColorSymbolsRow, kColourIndex);
  v.flag("Graph Title", o.GraphTitle);
  v.flag("Axis Titles", o.AxisTitles);
  v.flag("Tick Marks", o.TickMarks);
  v.flag("Tick Labels", o.TickLabels);
  v.flag("Label Every Other Tick", o.LabelEveryOtherTick);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.flag("Hide ToolBar", o.HideToolBar);
  v.flag("Show Hints", o.ShowHints);
  v.flag("Color Code", o.ColorCode);
  v.flag("Symbol Code", o.SymbolCode);
  visitLegend(v, o.Legend, LegendKeys::Flags);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Weight Ticks", o.WeightTicks, kLineWeight);
  // The second half of the legend. It stands here to keep the frame weight next to the other line
  // weights, while the flags went out after "Symbol Code".
  visitLegend(v, o.Legend, LegendKeys::Weight);
  v.number("Graph Color", o.GraphColor, kBackground);
  v.number("Labels From", o.LabelsFrom, kLabelsFrom);
  v.flag("Quadrant Labeling", o.QuadrantLabeling);
  v.number("X Jittering Percent", o.XJitteringPercent, kJittering);
  v.number("Y Jittering Percent", o.YJitteringPercent, kJittering);
}

// The scatterplot and the distributions plot share this font layout.
inline constexpr auto kScatterplotFontKeys = std::to_array<const char*>(
    {"Graph Title", "Row Labels", "Axis Titles", "Tick Labels", "Legend Labels"});
// The position decides the meaning: entry 1 is "Row Labels" in Small Fonts 6 and entry 2 is "Axis
// Titles" in Arial 14. AllGraphOptions starts the distributions plot's fonts from this array as
// well, so an edit here changes the defaults of both graphs.
inline const std::array<TGraphFont, 5> DefaultScatterplotFonts{{{"Arial", 16, 0},
                                                                {"Small Fonts", 6, 0},
                                                                {"Arial", 14, 0},
                                                                {"Arial", 10, 0},
                                                                {"Arial", 12, 0}}};

// ---- "Distributions Plot Options"
struct TDistributionsPlotOptions {
  std::uint16_t FrameType = 0;
  std::uint16_t TickType = 1;
  // 7 * 32 + 1 = 225, the same packing as the scatterplot matrix's symbol code, where 193 is one
  // shape lower at the same size.
  std::uint16_t Symbols = 225;  // shape 7, size 1
  std::int32_t ColorSymbols = 4;
  bool GraphTitle = true;
  bool AxisTitles = true;
  bool TickMarks = false;
  bool TickLabels = false;
  bool LabelEveryOtherTick = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  bool HideToolBar = false;
  bool ShowHints = true;
  // Points, labels and lines are three independent flags, so the record can hold any combination,
  // all off included. Nothing here forces at least one to stay on.
  bool DistributionsPoints = true;
  bool DistributionsLabels = false;
  bool DistributionsLines = true;
  bool ColorCode = true;
  bool SymbolCode = true;
  std::uint16_t WeightFrame = 2;
  std::uint16_t WeightTicks = 2;
  std::uint16_t WeightLines = 1;
  std::int32_t ColorDistributionsLines = 4;
  std::uint16_t GraphColor = 0;
  TLegendOptions Legend;
  bool operator==(const TDistributionsPlotOptions&) const = default;
};
inline const TDistributionsPlotOptions DefaultDistributionsPlotOptions{};

template <class V, class R>
requires RecordOf<R, TDistributionsPlotOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.number("Frame Type", o.FrameType, kFrameType);
  v.number("Tick Type", o.TickType, kTickType);
  v.number("Symbols", o.Symbols, kSymbolCode);
  v.number("Color Symbols", o.ColorSymbols, kColourIndex);
  v.flag("Graph Title", o.GraphTitle);
  v.flag("Axis Titles", o.AxisTitles);
  v.flag("Tick Marks", o.TickMarks);
  v.flag("Tick Labels", o.TickLabels);
  v.flag("Label Every Other Tick", o.LabelEveryOtherTick);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.flag("Hide ToolBar", o.HideToolBar);
  v.flag("Show Hints", o.ShowHints);
  v.flag("Distributions Points", o.DistributionsPoints);
  v.flag("Distributions Labels", o.DistributionsLabels);
  v.flag("Distributions Lines", o.DistributionsLines);
  v.flag("Color Code", o.ColorCode);
  v.flag("Symbol Code", o.SymbolCode);
  visitLegend(v, o.Legend, LegendKeys::Flags);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Weight Ticks", o.WeightTicks, kLineWeight);
  v.number("Weight Lines", o.WeightLines, kLineWeight);
  visitLegend(v, o.Legend, LegendKeys::Weight);
  // The line colour comes after the legend weight and not beside "Weight Lines". The calls give
  // the order of the keys, so moving this one would move the key in a written section.
  v.number("Color Distributions Lines", o.ColorDistributionsLines, kColourIndex);
  v.number("Graph Color", o.GraphColor, kBackground);
}

// ---- "Dendrogram Options" (dendrogram, two-way dendrogram and ordered-matrix windows)
struct TDendrogramOptions {
  bool ClusterTitle = true;
  bool AxisTitles = true;
  bool DistanceScale = true;
  bool InformationScale = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  bool ColorCode = true;
  bool SymbolCode = false;
  bool ShowHints = true;
  // The legend's direction sits in this record and not in TLegendOptions, because the other
  // sections with a legend have no such key.
  std::uint16_t LegendOrientation = 1;  // 0 vertical, 1 horizontal
  std::uint16_t ScaleLine = 2;
  std::uint16_t WeightTicks = 2;
  std::uint16_t TreeLines = 1;
  std::uint16_t WeightBoxes = 2;
  std::uint16_t GraphColor = 0;
  std::int32_t LineSpacing = 10;
  // Rows and columns have their own lengths, each from 1 to 999 pixels. Both keys are visited
  // regardless of which kind of dendrogram the settings are used for.
  std::int32_t DendrogramLengthRows = 300;
  std::int32_t DendrogramLengthCols = 300;
  std::int32_t MatrixCoding = 0;
  std::uint16_t MatrixCodingColor = 0;
  std::uint16_t MatrixElementSymbol = 0;  // 0 square, 1 circle
  bool RowLabels = true;
  bool ShowMatrixCodingLegend = true;
  // The two-way settings are kept apart from DistanceScale and InformationScale above and start
  // differently: the distance scale is on in the plain setting and off in this one. Changing one
  // of a pair leaves the other as it was.
  bool DistanceScaleTwoWay = false;
  bool InformationScaleTwoWay = true;
  // Red is the lowest byte, so 255 = 0x000000FF is pure red. Pure blue would be 0x00FF0000, the
  // reverse of the usual RRGGBB order. The other colours in this record are small codes and cannot
  // be exchanged with this value.
  std::int32_t BoxDrawColor = 255;  // a platform colour value 0x00BBGGRR
  TLegendOptions Legend;
  bool operator==(const TDendrogramOptions&) const = default;
};
inline const TDendrogramOptions DefaultDendrogramOptions{};

// Keys in file order, which differs from the field order around "Row Labels".
template <class V, class R>
requires RecordOf<R, TDendrogramOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.flag("Cluster Title", o.ClusterTitle);
  v.flag("Axis Titles", o.AxisTitles);
  v.flag("Distance Scale", o.DistanceScale);
  v.flag("Information Scale", o.InformationScale);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.flag("Color Code", o.ColorCode);
  v.flag("Symbol Code", o.SymbolCode);
  visitLegend(v, o.Legend, LegendKeys::Flags);
  v.flag("Show Hints", o.ShowHints);
  v.number("Legend Orientation", o.LegendOrientation, kLegendOrientation);
  // Visited here between the legend orientation and the line weights, although the field is
  // declared much later, next to the matrix coding legend.
  v.flag("Row Labels", o.RowLabels);
  v.number("Scale Line", o.ScaleLine, kLineWeight);
  v.number("Weight Ticks", o.WeightTicks, kLineWeight);
  v.number("Tree Lines", o.TreeLines, kLineWeight);
  visitLegend(v, o.Legend, LegendKeys::Weight);
  v.number("Weight Boxes", o.WeightBoxes, kLineWeight);
  v.number("Graph Color", o.GraphColor, kBackground);
  v.number("Line Spacing", o.LineSpacing, kLineSpacing);
  v.number("Dendrogram Length Rows", o.DendrogramLengthRows, kDendrogramLength);
  v.number("Dendrogram Length Cols", o.DendrogramLengthCols, kDendrogramLength);
  // Also out of field order: the element symbol is visited before the two coding values, while the
  // record declares it after them.
  v.number("Matrix Element Symbol", o.MatrixElementSymbol, kMatrixElement);
  v.number("Matrix Coding", o.MatrixCoding, kMatrixCoding);
  v.number("Matrix Coding Color", o.MatrixCodingColor, kGradientColour);
  v.flag("Show Matrix Coding Legend", o.ShowMatrixCodingLegend);
  v.flag("Distance Scale Two Way", o.DistanceScaleTwoWay);
  v.flag("Information Scale Two Way", o.InformationScaleTwoWay);
  // Takes kAny because this is a full colour value. A palette range such as kColourIndex belongs
  // to index fields like ColorSymbols.
  v.number("Box Draw Color", o.BoxDrawColor, kAny);
}

// This has five entries like kScatterplotFontKeys but another order: index 1 is "Axis Titles" here
// and "Row Labels" there. Both font arrays have the same C++ type, so the compiler would accept
// one in place of the other and the fonts would end up on the wrong texts.
inline constexpr auto kDendrogramFontKeys = std::to_array<const char*>(
    {"Cluster Title", "Axis Titles", "Row Labels", "Tick Labels", "Legend Labels"});
inline const std::array<TGraphFont, 5> DefaultDendrogramFonts{
    {{"Arial", 16, 0}, {"Arial", 16, 0}, {"Arial", 8, 0}, {"Arial", 10, 0}, {"Arial", 8, 0}}};

// ---- "Species Curves Options"
struct TSpeciesCurvesOptions {
  bool SpeciesTitle = true;
  bool SpeciesAxisTitle = true;
  bool DistanceAxisTitle = true;
  bool NumSubplotsAxisTitle = true;
  // Four plots can be switched separately: each of the two curves and each of their confidence
  // plots. Every one has its own style, weight and colour further down, so adding a plot means
  // adding all four kinds of field.
  bool SpeciesPlot = true;
  bool DistancePlot = true;
  bool SpeciesConfidencePlot = true;
  bool DistanceConfidencePlot = true;
  bool TickMarks = true;
  bool TickLabels = true;
  bool LabelEveryOtherTick = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  std::uint16_t GraphColor = 0;
  std::uint16_t SpeciesStyle = 0;
  std::uint16_t DistanceStyle = 0;
  std::uint16_t SpeciesConfidenceStyle = 2;
  std::uint16_t DistanceConfidenceStyle = 2;
  std::uint16_t TickType = 1;
  std::uint16_t WeightFrame = 2;
  std::uint16_t WeightTicks = 2;
  std::uint16_t WeightSpeciesLine = 1;
  std::uint16_t WeightDistanceLine = 1;
  std::uint16_t WeightSpeciesConfidenceLine = 1;
  std::uint16_t WeightDistanceConfidenceLine = 1;
  // The colours are 16-bit here and 32-bit in the scatterplot and dendrogram records, yet they
  // share the range kColourIndex. A visitor's number function therefore has to accept both field
  // types.
  std::uint16_t SpeciesColor = 30;
  std::uint16_t DistanceColor = 4;
  std::uint16_t SpeciesConfidenceColor = 0;
  std::uint16_t DistanceConfidenceColor = 2;
  TLegendOptions Legend;
  bool operator==(const TSpeciesCurvesOptions&) const = default;
};
inline const TSpeciesCurvesOptions DefaultSpeciesCurvesOptions{};

// The legend flags come before the black-and-white keys in this section and after them in the
// scatterplot and dendrogram sections. The blocks look alike, but copying one over another would
// change the key order.
template <class V, class R>
requires RecordOf<R, TSpeciesCurvesOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.flag("Species Title", o.SpeciesTitle);
  v.flag("Species Axis Title", o.SpeciesAxisTitle);
  v.flag("Distance Axis Title", o.DistanceAxisTitle);
  v.flag("Num Subplots Axis Title", o.NumSubplotsAxisTitle);
  v.flag("Species Plot", o.SpeciesPlot);
  v.flag("Distance Plot", o.DistancePlot);
  v.flag("Species Confidence Plot", o.SpeciesConfidencePlot);
  v.flag("Distance Confidence Plot", o.DistanceConfidencePlot);
  v.flag("Tick Marks", o.TickMarks);
  v.flag("Tick Labels", o.TickLabels);
  v.flag("Label Every Other Tick", o.LabelEveryOtherTick);
  visitLegend(v, o.Legend, LegendKeys::Flags);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.number("Graph Color", o.GraphColor, kBackground);
  v.number("Species Style", o.SpeciesStyle, kLineStyle);
  v.number("Distance Style", o.DistanceStyle, kLineStyle);
  v.number("Species Confidence Style", o.SpeciesConfidenceStyle, kLineStyle);
  v.number("Distance Confidence Style", o.DistanceConfidenceStyle, kLineStyle);
  v.number("Tick Type", o.TickType, kTickType);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Weight Ticks", o.WeightTicks, kLineWeight);
  v.number("Weight Species Line", o.WeightSpeciesLine, kLineWeight);
  v.number("Weight Distance Line", o.WeightDistanceLine, kLineWeight);
  v.number("Weight Species Confidence Line", o.WeightSpeciesConfidenceLine, kLineWeight);
  v.number("Weight Distance Confidence Line", o.WeightDistanceConfidenceLine, kLineWeight);
  visitLegend(v, o.Legend, LegendKeys::Weight);
  v.number("Species Color", o.SpeciesColor, kColourIndex);
  v.number("Distance Color", o.DistanceColor, kColourIndex);
  v.number("Species Confidence Color", o.SpeciesConfidenceColor, kColourIndex);
  v.number("Distance Confidence Color", o.DistanceConfidenceColor, kColourIndex);
}

inline constexpr auto kSpeciesCurvesFontKeys =
    std::to_array<const char*>({"Species Title", "Axis Titles", "Tick Labels", "Legend Labels"});
// Title 16, axis titles 12, tick labels 10 and legend 8, matched by position to the four keys
// above. The scree plot has an equal but separate array, so a change here does not reach it.
inline const std::array<TGraphFont, 4> DefaultSpeciesCurvesFonts{
    {{"Arial", 16, 0}, {"Arial", 12, 0}, {"Arial", 10, 0}, {"Arial", 8, 0}}};

// ---- "Stress Options" (the NMS scree plot)
struct TStressOptions {
  bool StressTitle = true;
  bool StressAxisTitle = true;
  bool DimensionsAxisTitle = true;
  // Lines and symbols are switched separately for the randomized and the real data, which gives
  // four flags. Randomized data can thus be set to lines only while real data has both.
  bool RandomizedLinesPlot = true;
  bool RealDataLinesPlot = true;
  bool RandomizedSymbolsPlot = true;
  bool RealDataSymbolsPlot = true;
  bool TickMarks = true;
  bool TickLabels = true;
  bool LabelEveryOtherTick = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  std::uint16_t GraphColor = 0;
  std::uint16_t RandomizedStyle = 0;
  std::uint16_t RealDataStyle = 0;
  std::uint16_t TickType = 1;
  std::uint16_t WeightFrame = 2;
  std::uint16_t WeightTicks = 2;
  std::uint16_t WeightRandomizedLine = 1;
  std::uint16_t WeightRealDataLine = 1;
  // Both series start with the same symbol, shape 7 at size 1 (7 * 32 + 1), and so differ by
  // default in colour: 0 against 2 for the symbols and 30 against 4 for the lines.
  std::uint16_t RandomizedSymbol = 225;
  std::uint16_t RealDataSymbol = 225;
  std::uint16_t RandomizedLineColor = 30;
  std::uint16_t RealDataLineColor = 4;
  std::uint16_t RandomizedSymbolColor = 0;
  std::uint16_t RealDataSymbolColor = 2;
  TLegendOptions Legend;
  bool operator==(const TStressOptions&) const = default;
};
inline const TStressOptions DefaultStressOptions{};

template <class V, class R>
requires RecordOf<R, TStressOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.flag("Stress Title", o.StressTitle);
  v.flag("Stress Axis Title", o.StressAxisTitle);
  v.flag("Dimensions Axis Title", o.DimensionsAxisTitle);
  v.flag("Randomized Lines Plot", o.RandomizedLinesPlot);
  v.flag("Real Data Lines Plot", o.RealDataLinesPlot);
  v.flag("Randomized Symbols Plot", o.RandomizedSymbolsPlot);
  v.flag("Real Data Symbols Plot", o.RealDataSymbolsPlot);
  v.flag("Tick Marks", o.TickMarks);
  v.flag("Tick Labels", o.TickLabels);
  v.flag("Label Every Other Tick", o.LabelEveryOtherTick);
  visitLegend(v, o.Legend, LegendKeys::Flags);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.number("Graph Color", o.GraphColor, kBackground);
  v.number("Randomized Style", o.RandomizedStyle, kLineStyle);
  v.number("Real Data Style", o.RealDataStyle, kLineStyle);
  v.number("Tick Type", o.TickType, kTickType);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Weight Ticks", o.WeightTicks, kLineWeight);
  v.number("Weight Randomized Line", o.WeightRandomizedLine, kLineWeight);
  v.number("Weight Real Data Line", o.WeightRealDataLine, kLineWeight);
  visitLegend(v, o.Legend, LegendKeys::Weight);
  // These are packed shape and size codes and take kSymbolCode, while the symbol colours below are
  // palette indexes and take kColourIndex. All are plain 16-bit numbers, so the compiler would not
  // notice the two ranges being exchanged.
  v.number("Randomized Symbol", o.RandomizedSymbol, kSymbolCode);
  v.number("Real Data Symbol", o.RealDataSymbol, kSymbolCode);
  v.number("Randomized Line Color", o.RandomizedLineColor, kColourIndex);
  v.number("Real Data Line Color", o.RealDataLineColor, kColourIndex);
  v.number("Randomized Symbol Color", o.RandomizedSymbolColor, kColourIndex);
  v.number("Real Data Symbol Color", o.RealDataSymbolColor, kColourIndex);
}

inline constexpr auto kStressFontKeys =
    std::to_array<const char*>({"Stress Title", "Axis Titles", "Tick Labels", "Legend Labels"});
inline const std::array<TGraphFont, 4> DefaultStressFonts{
    {{"Arial", 16, 0}, {"Arial", 12, 0}, {"Arial", 10, 0}, {"Arial", 8, 0}}};

// ---- "Envelope Curves" (the "Save Envelope Curves" dialog)
struct TEnvelopeCurvesOptions {
  // A name is kept for each format, and both are stored whatever FileFormat says, so switching
  // between fixed width and CSV does not lose the other name.
  std::string FixFileName;
  std::string CSVFileName;
  std::int32_t FileFormat = 1;                 // 0 fixed width, 1 CSV
  bool MM = false;                             // save for the main matrix
  bool SM = false;                             // save for the second matrix
  bool MA1 = false, MA2 = false, MA3 = false;  // main-matrix axes
  bool SA1 = false, SA2 = false, SA3 = false;  // second-matrix axes
  bool operator==(const TEnvelopeCurvesOptions&) const = default;
};
inline const TEnvelopeCurvesOptions DefaultEnvelopeCurvesOptions{};

template <class V, class R>
requires RecordOf<R, TEnvelopeCurvesOptions>
void visitFields(V& v, R& o) {
  v.text("Fix FileName", o.FixFileName);
  v.text("CSV FileName", o.CSVFileName);
  v.number("File Format", o.FileFormat, domain::kEnvelopeFormat);
  v.flag("MM", o.MM);
  v.flag("SM", o.SM);
  // The axis flags alternate between the matrices, axis by axis: MA1, SA1, MA2, SA2, MA3, SA3. The
  // record declares the three main-matrix flags first and then the three of the second matrix.
  v.flag("MA1", o.MA1);
  v.flag("SA1", o.SA1);
  v.flag("MA2", o.MA2);
  v.flag("SA2", o.SA2);
  v.flag("MA3", o.MA3);
  v.flag("SA3", o.SA3);
}

// Everything ReadAllGraphOptions reads and WriteAllGraphOptions writes.
struct AllGraphOptions {
  GraphOptionsSection Graph;  // "Graph Options"
  Graph3DSection Graph3D;     // "Ordination 3D Options"

  // A string and not a number, so the limit of 8 characters is not enforced by the type. Code that
  // sets it must keep to the limit itself.
  std::string DeleteCompareValue = "0";  // at most 8 characters
  std::string DeleteColumnName;
  std::int32_t DeleteLogic = 0;

  TScatterMatrixOptions ScatterMatrixOptions;
  // The font arrays need these explicit initialisers. Without them a fresh object would hold
  // whatever an empty TGraphFont is instead of the named defaults.
  std::array<TGraphFont, 2> ScatterMatrixFonts = DefaultScatterMatrixFonts;
  TScatterplotOptions ScatterplotOptions;
  std::array<TGraphFont, 5> ScatterplotFonts = DefaultScatterplotFonts;
  TDistributionsPlotOptions DistributionsPlotOptions;
  std::array<TGraphFont, 5> DistributionsFonts = DefaultScatterplotFonts;
  TDendrogramOptions DendrogramOptions;
  // Not part of TDendrogramOptions, so visiting that record does not cover it. It has to be read
  // and written by a step of its own, and comparing two TDendrogramOptions does not reveal a
  // changed page count.
  std::int32_t DendrogramPrintingPages = 1;
  std::array<TGraphFont, 5> DendrogramFonts = DefaultDendrogramFonts;
  TSpeciesCurvesOptions SpeciesCurvesOptions;
  std::array<TGraphFont, 4> SpeciesCurvesFonts = DefaultSpeciesCurvesFonts;
  TStressOptions StressOptions;
  std::array<TGraphFont, 4> StressFonts = DefaultStressFonts;

  // Indexed like kChildNames: entry 2 belongs to "Row" and so to the section "Row History". The
  // order of the names must not change without the code that uses fixed indexes.
  std::array<HistoryList, kChildCount> ChildHistories;  // "<Name> History"

  // The file each graph result window last drew; a file that no longer exists reads as empty.
  std::string DendrogramFile;
  std::string TwoWayFile;
  std::string SpeciesAreaFile;
  std::string StressFile;

  // These lists are independent of the last-drawn files above. A last-drawn file that has vanished
  // reads as empty, which says nothing about its entry in the history.
  HistoryList DendrogramHistory;
  HistoryList TwoWayHistory;
  HistoryList SpeciesAreaHistory;
  HistoryList StressHistory;
  HistoryList CoordinatesHistory;
  HistoryList DistributionsHistory;
  HistoryList ScoresGraphHistory;
  HistoryList ScoresTextHistory;
  HistoryList ScoresSpreadsheetHistory;

  // Stored as a number from 0 to 2, the span of kTranslation. The steps build on each other: 2
  // includes the move to the origin that 1 makes.
  std::int32_t VectorsTranslation = 0;  // 0 none, 1 to origin, 2 to origin and unit length
  bool TranslateAllAxes = true;
  TEnvelopeCurvesOptions EnvelopeCurvesOptions;
  std::string OrdinationGroupVariable;
  std::string ScatterplotGroupVariable;

  // Histories compare as ordered lists with exact letter case, so the same files in another order
  // count as a difference. Writing an object and reading it back need not give an equal one
  // either: a last-drawn file deleted in between comes back empty.
  bool operator==(const AllGraphOptions&) const = default;
};

// A history section holds one key per entry: key = the entry, value "H" and its index.
// Entries that differ only in letter case are different files here and both are kept.
HistoryList ReadHistory(const IniFile& ini, std::string_view section);
// The path is the key, so the order of the list survives only in the values. The list is newest
// first, and a higher index therefore means an older entry.
void WriteHistory(IniFile& ini, std::string_view section, const HistoryList& list);

// Reads every section listed above; missing sections and keys give defaults and empty lists.
// `sep` is the locale's decimal separator of the typed reals (see graph_options.h).
AllGraphOptions ReadAllGraphOptions(const IniFile& ini, char sep = LocaleDecimalSeparator());
// The separator must be the one the document is read with: 2.5 written with a comma becomes 2,5.
// The default is evaluated afresh at each call, so a locale changed between reading and writing
// changes it. Pass `sep` explicitly where both calls have to agree.
void WriteAllGraphOptions(IniFile& ini, const AllGraphOptions& a,
                          char sep = LocaleDecimalSeparator());

// Cuts a text to at most `n` bytes without splitting a UTF-8 character.
std::string CutText(std::string_view text, std::size_t n);

}  // namespace fw::model
