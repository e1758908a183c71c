// The preferences of the 2-D and 3-D ordination graphs: section "Graph Options" (the shared
// graph record, four further 2-D settings and the eight 2-D fonts) and section
// "Ordination 3D Options" (the 3-D record and its six fonts). The section "Graph Options"
// alone is also a graph option file (.op2 from the 2-D graph, .op3 from the 3-D graph).
// Each record carries its defaults in its member initialisers and a constant twin.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fenwix/model/ini_file.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/prefs_io.h"

namespace fw::model {

// Both names are looked up in stored files. After a rename, settings saved under the old name
// would no longer be found and the defaults would take their place.
inline constexpr const char* kGraphOptionsSection = "Graph Options";
inline constexpr const char* kGraph3DOptionsSection = "Ordination 3D Options";

namespace domain {
// A domain gives the lowest and the highest valid value, both included: an arrowhead size may be
// 0, 1, 2 or 3.
inline constexpr Domain kFlexibility{1, 100};
inline constexpr Domain kArrowheadSize{0, 3};
inline constexpr Domain kRotationDegrees{-360, 360};
// This range, kAxisScaling and kVectorScale are not used by the visitors below. They belong to
// VarianceDistance, AxisScaling and VectorScale, which stand in the section beside the record.
inline constexpr Domain kDistanceMeasure{0, 7};
inline constexpr Domain kAxisScaling{0, 2};
inline constexpr Domain kVectorScale{1, 1000};
inline constexpr Domain kRotationDelay{1, 25};  // timer steps of 20 ms
inline constexpr Domain kSymbol3D{0, 4};        // cube lines .. asterisk
inline constexpr Domain kSize3D{1, 10};         // percent of the range
inline constexpr Domain kArrowSymbol3D{0, 1};
}  // namespace domain

// Sizes both legend arrays and sets how many keys each one takes in the file: 32 slots give the
// keys numbered 0 to 31, once for symbols and once for colours. The default entries are the slot
// numbers, so a larger count also needs kSymbolShape and kColourIndex to admit the higher numbers.
inline constexpr int kLegendSlots = 32;

// The member initialisers are the one source of the defaults; DefaultGraphOptions is built from
// them. A new field joins the comparison by itself, but it reaches the file only when visitFields
// gets a line for it too.
struct TGraphOptions {
  std::int32_t Flexibility = 3;
  // Kept as text so that the user's own spelling survives. Comparison is therefore by characters:
  // "2.0" and "2" count as different settings.
  std::string EnvelopeStdDev = "2.0";  // as typed, with the locale's decimal separator
  std::uint16_t FrameType = 0;
  std::uint16_t TickType = 1;
  bool LabelPointsRow = false;
  bool LabelPointsCol = false;
  bool PlotPointsRow = true;
  bool PlotPointsCol = true;
  // Shape and size share one number, and both defaults fit shape * 32 + size: 0 * 32 + 3 = 3 for
  // rows and 11 * 32 + 3 = 355 for columns.
  std::uint16_t SymbolsRow = 3;    // shape 0, size 3
  std::uint16_t SymbolsCol = 355;  // shape 11, size 3
  std::int32_t ColorSymbolsRow = 4;
  std::int32_t ColorSymbolsCol = 4;
  std::int32_t OverlaySymbolSize = 0;
  bool ShowGraphTitle = true;  // key "Graph Title"
  bool AxisTitles = true;
  bool TickMarks = false;
  bool TickLabels = false;
  bool LabelEveryOtherTick = true;
  bool OverlayTickMarks = true;
  bool ShowQuantitative = true;
  bool Envelope = true;
  bool Regression = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  bool HideToolBar = false;
  bool ShowHints = true;
  bool ColorCode = true;
  bool SymbolCode = false;
  bool ShowLegend = true;
  bool ShowLegendFrame = true;
  bool TransparentLegends = false;
  // Indexed by legend slot; the entry is the symbol shape for that slot. By default slot 5 holds
  // shape 5. LegendColorOrder works the same way with colour indices.
  std::array<std::int32_t, kLegendSlots> LegendSymbolOrder = identityOrder();
  std::array<std::int32_t, kLegendSlots> LegendColorOrder = identityOrder();
  bool ColorCodeVectors = false;
  bool SuccessionalArrowheads = true;
  bool JointPlotArrowheads = false;
  bool ColumnLinesArrowheads = false;
  // Despite the word Weight, these three are bounded by kArrowheadSize (0 to 3), not by
  // kLineWeight like the line weights that follow. Each has its own on/off flag above, so a size
  // of 0 does not clear the flag.
  std::uint16_t SuccessionalWeightArrowheads = 0;
  std::uint16_t JointPlotWeightArrowheads = 0;
  std::uint16_t ColumnLinesWeightArrowheads = 0;
  std::uint16_t WeightFrame = 2;
  std::uint16_t WeightTicks = 2;
  std::uint16_t WeightLegendFrame = 1;
  std::uint16_t WeightRegressionLines = 1;
  std::uint16_t WeightEnvelopeLines = 1;
  std::uint16_t WeightVectors = 1;
  std::uint16_t WeightGrids = 1;
  std::uint16_t WeightJointPlots = 2;
  std::uint16_t WeightColumnLines = 1;
  std::int32_t ColorRegressionLines = 0;
  std::int32_t ColorEnvelopeLines = 4;
  std::int32_t ColorVectors = 4;
  std::int32_t ColorGrids = 4;
  std::int32_t ColorJointPlots = 0;
  std::int32_t ColorColumnLines = 4;
  // Bounded by kBackground, not by kColourIndex as the Color fields before it are, so the two
  // kinds of number must not be exchanged.
  std::uint16_t GraphColor = 0;
  std::uint16_t LabelsFrom = 0;
  bool QuadrantLabeling = false;
  // The range runs from -360 to 360, so code that uses the value has to cope with negative degrees
  // and with 0.
  std::int32_t ContinuousRotationDegrees = 5;
  bool JointPlotLabels = true;

  bool operator==(const TGraphOptions&) const = default;

  // Returns 0, 1, ... 31, each slot naming itself. The initialisers above may call it before its
  // declaration because member initialisers are compiled as if the class were already complete.
  static constexpr std::array<std::int32_t, kLegendSlots> identityOrder() {
    std::array<std::int32_t, kLegendSlots> a{};
    for (int i = 0; i < kLegendSlots; ++i) a[i] = i;
    return a;
  }
};
inline const TGraphOptions DefaultGraphOptions{};

// Keys in file order; the arrowhead keys interleave flag and size, unlike the fields.
template <class V, class R>
requires RecordOf<R, TGraphOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  // Each call hands the visitor a key, the field and, for numbers, the valid range; what is done
  // with them is up to the visitor. Key texts are independent of the field names, so a field can
  // be renamed freely while its key has to stay letter for letter.
  v.number("Flexibility", o.Flexibility, kFlexibility);
  // Passed without a range, since text() takes none. The number check and the change of decimal
  // separator have to happen outside this function.
  v.text("EnvelopeStdDev", o.EnvelopeStdDev);
  v.number("Frame Type", o.FrameType, kFrameType);
  v.number("Tick Type", o.TickType, kTickType);
  v.flag("Label Points Row", o.LabelPointsRow);
  v.flag("Label Points Col", o.LabelPointsCol);
  v.flag("Plot Points Row", o.PlotPointsRow);
  v.flag("Plot Points Col", o.PlotPointsCol);
  // The packed code goes through as one number, so the range covers shape and size together and
  // the file holds 355, not 11 and 3.
  v.number("Symbols Row", o.SymbolsRow, kSymbolCode);
  v.number("Symbols Col", o.SymbolsCol, kSymbolCode);
  v.number("Color Symbols Row", o.ColorSymbolsRow, kColourIndex);
  v.number("Color Symbols Col", o.ColorSymbolsCol, kColourIndex);
  v.number("Overlay Symbol Size", o.OverlaySymbolSize, kSymbolSize);
  v.flag("Graph Title", o.ShowGraphTitle);
  v.flag("Axis Titles", o.AxisTitles);
  v.flag("Tick Marks", o.TickMarks);
  v.flag("Tick Labels", o.TickLabels);
  v.flag("Label Every Other Tick", o.LabelEveryOtherTick);
  v.flag("Overlay Tick Marks", o.OverlayTickMarks);
  v.flag("Show Quantitative", o.ShowQuantitative);
  v.flag("Envelope", o.Envelope);
  v.flag("Regression", o.Regression);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.flag("Hide ToolBar", o.HideToolBar);
  v.flag("Show Hints", o.ShowHints);
  v.flag("Color Code", o.ColorCode);
  v.flag("Symbol Code", o.SymbolCode);
  v.flag("Show Legend", o.ShowLegend);
  v.flag("Show Legend Frame", o.ShowLegendFrame);
  v.flag("Transparent Legends", o.TransparentLegends);
  // Writes out the slot number in each key, "Legend Symbol Order 0" to "Legend Symbol Order 31".
  // Entries are handed over one at a time, so nothing here keeps them distinct: two slots may name
  // the same shape.
  for (int i = 0; i < kLegendSlots; ++i)
    v.number("Legend Symbol Order " + decimalText(i), o.LegendSymbolOrder[i], kSymbolShape);
  // A second loop, because all symbol keys come before the first colour key in file order; merging
  // the loops would interleave them.
  for (int i = 0; i < kLegendSlots; ++i)
    v.number("Legend Color Order " + decimalText(i), o.LegendColorOrder[i], kColourIndex);
  v.flag("Color Code Vectors", o.ColorCodeVectors);
  v.flag("Successional Arrowheads", o.SuccessionalArrowheads);
  v.number("Successional Weight Arrowheads", o.SuccessionalWeightArrowheads, kArrowheadSize);
  v.flag("Joint Plot Arrowheads", o.JointPlotArrowheads);
  v.number("Joint Plot Weight Arrowheads", o.JointPlotWeightArrowheads, kArrowheadSize);
  v.flag("Column Lines Arrowheads", o.ColumnLinesArrowheads);
  v.number("Column Lines Weight Arrowheads", o.ColumnLinesWeightArrowheads, kArrowheadSize);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Weight Ticks", o.WeightTicks, kLineWeight);
  v.number("Weight Legend Frame", o.WeightLegendFrame, kLineWeight);
  v.number("Weight Regression Lines", o.WeightRegressionLines, kLineWeight);
  v.number("Weight Envelope Lines", o.WeightEnvelopeLines, kLineWeight);
  v.number("Weight Vectors", o.WeightVectors, kLineWeight);
  v.number("Weight Grids", o.WeightGrids, kLineWeight);
  v.number("Weight Joint Plots", o.WeightJointPlots, kLineWeight);
  v.number("Weight Column Lines", o.WeightColumnLines, kLineWeight);
  v.number("Color Regression Lines", o.ColorRegressionLines, kColourIndex);
  v.number("Color Envelope Lines", o.ColorEnvelopeLines, kColourIndex);
  v.number("Color Vectors", o.ColorVectors, kColourIndex);
  v.number("Color Grids", o.ColorGrids, kColourIndex);
  v.number("Color Joint Plots", o.ColorJointPlots, kColourIndex);
  v.number("Color Column Lines", o.ColorColumnLines, kColourIndex);
  v.number("Graph Color", o.GraphColor, kBackground);
  v.number("Labels From", o.LabelsFrom, kLabelsFrom);
  v.flag("Quadrant Labeling", o.QuadrantLabeling);
  v.number("Continuous Rotation Degrees", o.ContinuousRotationDegrees, kRotationDegrees);
  v.flag("Joint Plot Labels", o.JointPlotLabels);
}

// Matched to the fonts by position: key 3, "Axis Titles", belongs to DefaultGraphFonts[3], Arial
// 14. Reordering one list alone would give fonts to the wrong texts. "Graph Title", "Axis Titles"
// and "Tick Labels" are also flag keys of this section, so a font stored under the bare name would
// collide with the flag.
inline constexpr auto kGraphFontKeys = std::to_array<const char*>(
    {"Graph Title", "Row Labels", "Column Labels", "Axis Titles", "Joint Plot", "Tick Labels",
     "Correlations Labels", "Legend Labels"});
// The size 8 is written out here and in GraphOptionsSection, so it does not follow the key list.
// With too few entries this still compiles, and the last fonts are then just value-initialised.
inline const std::array<TGraphFont, 8> DefaultGraphFonts{{{"Arial", 16, 0},
                                                          {"Small Fonts", 6, 0},
                                                          {"Small Fonts", 6, 0},
                                                          {"Arial", 14, 0},
                                                          {"Arial", 10, 0},
                                                          {"Arial", 10, 0},
                                                          {"Arial", 10, 0},
                                                          {"Arial", 12, 0}}};

// Everything section "Graph Options" holds, which is also the content of a graph option file.
struct GraphOptionsSection {
  // This field, AxisScaling, VariableCutoff and VectorScale lie outside TGraphOptions, so
  // visitFields does not reach them. A setting added at this level needs its own handling when the
  // section is read and written.
  std::int32_t VarianceDistance = 0;  // distance-measure code 0 to 7
  TGraphOptions GraphOptions;
  std::int16_t AxisScaling = 1;         // 0 raw scores, 1 proportion of max, 2 min to max
  // With a comma as the separator the stored ".200" is held as ",200". As with EnvelopeStdDev,
  // comparison is by characters, so "0.200" differs from ".200".
  std::string VariableCutoff = ".200";  // as typed, with the locale's decimal separator
  // As a percentage, the range 1 to 1000 goes from a hundredth of the length to ten times it.
  std::int32_t VectorScale = 100;       // percent
  std::array<TGraphFont, 8> GraphFonts = DefaultGraphFonts;
  bool operator==(const GraphOptionsSection&) const = default;
};

// Independent of the 2-D record even where names agree: TickMarks is off by default there and on
// here, and some colour fields have another integer type. Symbols are not packed; shape and size
// are separate fields.
struct TGraph3DOptions {
  bool PlotPointsRow = true;
  bool PlotPointsCol = true;
  std::int32_t ColorSymbolsRow = 4;
  std::int32_t ColorSymbolsCol = 4;
  bool ShowGraphTitle = true;  // key "Graph Title"
  bool AxisTitles = true;
  bool TickMarks = true;
  bool TickLabels = true;
  bool LabelEveryOtherTick = true;
  bool PrintBW = false;
  bool SaveBW = false;
  bool CopyBW = false;
  bool ColorCode = true;
  bool ShowLegend = true;
  bool ShowLegendFrame = true;
  bool TransparentLegends = false;
  bool ShowHints = true;
  std::uint16_t WeightSymbols = 1;
  std::uint16_t WeightFrame = 1;
  std::uint16_t WeightLegendFrame = 1;
  std::uint16_t WeightJointPlots = 2;
  std::uint16_t WeightColumnLines = 1;
  std::uint16_t TickType = 1;
  std::uint16_t ColorFrame = 31;
  std::uint16_t ColorJointPlots = 0;
  std::uint16_t ColorColumnLines = 4;
  std::uint16_t ThreeDColor = 0;
  bool BaseLine = true;
  bool ZAxis = true;
  bool CubeFrame = true;
  bool Backdrop = true;
  // At 20 ms a step the default is 40 ms, and the range 1 to 25 gives 20 to 500 ms.
  std::int32_t RotationDelay = 2;
  bool ContinuousLabeling = false;
  bool LabelOneAxisSide = true;
  bool AdjustableLabels = true;
  bool ThreeDDials = true;  // key "3D Dials"
  std::uint16_t SymbolRow = 1;
  // 4 is the top of kSymbol3D, the asterisk.
  std::uint16_t SymbolCol = 4;
  // Percent of the range: 5 on an axis range of 200 makes 10 units.
  std::int32_t SymbolRowSize = 5;
  std::int32_t SymbolColSize = 5;
  std::uint16_t JointPlotArrowSymbol = 0;
  std::uint16_t ColumnLinesArrowSymbol = 0;
  std::int32_t JointPlotArrowSize = 5;
  std::int32_t ColumnLinesArrowSize = 5;  // key "Column Lines Arrrow Size", three r
  bool JointPlotArrowheads = false;
  bool ColumnLinesArrowheads = false;
  bool JointPlotLabels = true;

  bool operator==(const TGraph3DOptions&) const = default;
};
inline const TGraph3DOptions DefaultGraph3DOptions{};

// Has the same signature as the 2-D overload; the constraint on R is what tells the two apart. The
// calls follow the order of the fields in the struct.
template <class V, class R>
requires RecordOf<R, TGraph3DOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.flag("Plot Points Row", o.PlotPointsRow);
  v.flag("Plot Points Col", o.PlotPointsCol);
  v.number("Color Symbols Row", o.ColorSymbolsRow, kColourIndex);
  v.number("Color Symbols Col", o.ColorSymbolsCol, kColourIndex);
  v.flag("Graph Title", o.ShowGraphTitle);
  v.flag("Axis Titles", o.AxisTitles);
  v.flag("Tick Marks", o.TickMarks);
  v.flag("Tick Labels", o.TickLabels);
  v.flag("Label Every Other Tick", o.LabelEveryOtherTick);
  v.flag("Print BW", o.PrintBW);
  v.flag("Save BW", o.SaveBW);
  v.flag("Copy BW", o.CopyBW);
  v.flag("Color Code", o.ColorCode);
  v.flag("Show Legend", o.ShowLegend);
  v.flag("Show Legend Frame", o.ShowLegendFrame);
  v.flag("Transparent Legends", o.TransparentLegends);
  v.flag("Show Hints", o.ShowHints);
  v.number("Weight Symbols", o.WeightSymbols, kLineWeight);
  v.number("Weight Frame", o.WeightFrame, kLineWeight);
  v.number("Weight Legend Frame", o.WeightLegendFrame, kLineWeight);
  v.number("Weight Joint Plots", o.WeightJointPlots, kLineWeight);
  v.number("Weight Column Lines", o.WeightColumnLines, kLineWeight);
  v.number("Tick Type", o.TickType, kTickType);
  v.number("Color Frame", o.ColorFrame, kColourIndex);
  v.number("Color Joint Plots", o.ColorJointPlots, kColourIndex);
  v.number("Color Column Lines", o.ColorColumnLines, kColourIndex);
  // The key spells out "ThreeD", while the dials' key below begins with "3D"; neither can be
  // derived from the other's pattern.
  v.number("ThreeD Color", o.ThreeDColor, kBackground);
  v.flag("Base Line", o.BaseLine);
  v.flag("Z Axis", o.ZAxis);
  v.flag("Cube Frame", o.CubeFrame);
  v.flag("Backdrop", o.Backdrop);
  v.number("Rotation Delay", o.RotationDelay, kRotationDelay);
  v.flag("Continuous Labeling", o.ContinuousLabeling);
  v.flag("Label One Axis Side", o.LabelOneAxisSide);
  v.flag("Adjustable Labels", o.AdjustableLabels);
  v.flag("3D Dials", o.ThreeDDials);
  // The range check sees shape and size separately here, unlike the single symbol code of the 2-D
  // record.
  v.number("Symbol Row", o.SymbolRow, kSymbol3D);
  v.number("Symbol Col", o.SymbolCol, kSymbol3D);
  v.number("Symbol Row Size", o.SymbolRowSize, kSize3D);
  v.number("Symbol Col Size", o.SymbolColSize, kSize3D);
  v.number("Joint Plot Arrow Symbol", o.JointPlotArrowSymbol, kArrowSymbol3D);
  v.number("Column Lines Arrow Symbol", o.ColumnLinesArrowSymbol, kArrowSymbol3D);
  v.number("Joint Plot Arrow Size", o.JointPlotArrowSize, kSize3D);
  v.number("Column Lines Arrrow Size", o.ColumnLinesArrowSize, kSize3D);
  v.flag("Joint Plot Arrowheads", o.JointPlotArrowheads);
  v.flag("Column Lines Arrowheads", o.ColumnLinesArrowheads);
  v.flag("Joint Plot Labels", o.JointPlotLabels);
}

// Paired by position with DefaultGraph3DFonts and Graph3DFonts. The order is not that of the 2-D
// list: "Tick Labels" is entry 4 here and entry 5 there, so an index must not be carried over.
// Four of the names are also flag keys in visitFields.
inline constexpr auto kGraph3DFontKeys =
    std::to_array<const char*>({"Graph Title", "Symbol Labels", "Axis Titles", "Joint Plot Labels",
                                "Tick Labels", "Legend Labels"});
inline const std::array<TGraphFont, 6> DefaultGraph3DFonts{{{"Arial", 16, 0},
                                                            {"Arial", 10, 0},
                                                            {"Arial", 14, 0},
                                                            {"Arial", 10, 0},
                                                            {"Arial", 10, 0},
                                                            {"Arial", 12, 0}}};

// Holds just the record and its fonts, with no typed reals among them, which is why its read and
// write functions take no separator.
struct Graph3DSection {
  TGraph3DOptions Graph3DOptions;
  std::array<TGraphFont, 6> Graph3DFonts = DefaultGraph3DFonts;
  bool operator==(const Graph3DSection&) const = default;
};

// The typed reals "EnvelopeStdDev" and "Variable Cutoff" are stored with "." and held with the
// locale's decimal separator `sep` (PointToDecimalSeparator on reading, DecimalSeparatorToPoint
// on writing); a stored text that is no number in the field's range gives the default.
GraphOptionsSection ReadGraphOptions(const IniFile& ini, char sep = LocaleDecimalSeparator());
// Here sep has to be the separator the texts in s are held with, as that is the character turned
// back into a point. The default argument is evaluated at each call, so a locale changed between
// reading and writing gives a different one; pass sep explicitly in that case.
void WriteGraphOptions(IniFile& ini, const GraphOptionsSection& s,
                       char sep = LocaleDecimalSeparator());
Graph3DSection ReadGraph3DOptions(const IniFile& ini);
void WriteGraph3DOptions(IniFile& ini, const Graph3DSection& s);

// Graph option files (.op2, .op3). Reading a missing file or one without the section gives
// the defaults; writing keeps whatever else the file holds and raises IniWriteError on failure.
GraphOptionsSection ReadGraphOptionsFile(const std::filesystem::path& path,
                                         char sep = LocaleDecimalSeparator());
// Takes the 2-D section for an .op3 file as well, so the settings of TGraph3DOptions and the 3-D
// fonts cannot travel in an option file.
void WriteGraphOptionsFile(const std::filesystem::path& path, const GraphOptionsSection& s,
                           char sep = LocaleDecimalSeparator());

}  // namespace fw::model
