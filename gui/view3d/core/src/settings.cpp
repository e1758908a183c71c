/*
 * Copies the stored 3-D graph settings field by field into the view's options and clamps the
 * result; an option not assigned here silently keeps its View3DOptions default.
 */
#include "fenwix/view3d/settings.h"

namespace fw::view3d {

View3DOptions FromSettings(const model::TGraph3DOptions& s) {
  View3DOptions o;
  o.plotRows = s.PlotPointsRow;
  o.plotCols = s.PlotPointsCol;
  o.colorSymbolsRow = s.ColorSymbolsRow;
  o.colorSymbolsCol = s.ColorSymbolsCol;
  o.graphTitle = s.ShowGraphTitle;
  o.axisTitles = s.AxisTitles;
  // Marks and labels both on, or the backdrop alone, make BuildScene compute nice ticks, which can
  // also move the axis ends and so every plotted point.
  o.tickMarks = s.TickMarks;
  o.tickLabels = s.TickLabels;
  o.labelEveryOther = s.LabelEveryOtherTick;
  o.colorCode = s.ColorCode;
  o.showLegend = s.ShowLegend;
  o.weightSymbols = s.WeightSymbols;
  o.weightFrame = s.WeightFrame;
  o.weightJointPlots = s.WeightJointPlots;
  o.weightColumnLines = s.WeightColumnLines;
  o.tickType = s.TickType;
  o.colorFrame = s.ColorFrame;
  o.colorJointPlots = s.ColorJointPlots;
  o.colorColumnLines = s.ColorColumnLines;
  // Also passed to CodeColour with each colour code, so it can affect more than the clear colour.
  o.background = s.ThreeDColor;
  o.baseLine = s.BaseLine;
  o.zAxis = s.ZAxis;
  o.cubeFrame = s.CubeFrame;
  o.backdrop = s.Backdrop;
  o.rotationDelay = s.RotationDelay;
  o.continuousLabeling = s.ContinuousLabeling;
  o.dials = s.ThreeDDials;
  o.labelOneAxisSide = s.LabelOneAxisSide;
  o.symbolRow = s.SymbolRow;
  o.symbolCol = s.SymbolCol;
  // Hundredths of a scene unit: size 4 gives a half-width of 4 * 0.01 / 2 = 0.02.
  o.symbolRowSize = s.SymbolRowSize;
  o.symbolColSize = s.SymbolColSize;
  o.jointArrowSymbol = s.JointPlotArrowSymbol;
  o.columnArrowSymbol = s.ColumnLinesArrowSymbol;
  o.jointArrowSize = s.JointPlotArrowSize;
  o.columnArrowSize = s.ColumnLinesArrowSize;
  o.jointArrowheads = s.JointPlotArrowheads;
  o.columnArrowheads = s.ColumnLinesArrowheads;
  o.jointLabels = s.JointPlotLabels;
  return Clamped(o);
}

}  // namespace fw::view3d
