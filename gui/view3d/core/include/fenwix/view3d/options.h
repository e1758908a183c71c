// The 3-D graph preferences ("Ordination 3D Options") as the scene uses them, and the
// colour rules of the 3-D window: the graph colour table for codes 0..29, codes 30 and
// 31 from a contrast table per background, and the background and text colours.
#pragma once

#include "fenwix/graph/canvas.h"

namespace fw::view3d {

using graph::Color;

struct View3DOptions {
  bool plotRows = true, plotCols = true;
  int colorSymbolsRow = 4, colorSymbolsCol = 4;
  bool graphTitle = true, axisTitles = true, tickMarks = true, tickLabels = true;
  bool labelEveryOther = true, colorCode = true, showLegend = true;
  int weightSymbols = 1, weightFrame = 1, weightJointPlots = 2, weightColumnLines = 1;
  int tickType = 1;  // 0 inward, 1 outward, 2 both
  int colorFrame = 31, colorJointPlots = 0, colorColumnLines = 4;
  int background = 0;  // "ThreeD Color": 0 white, 1 silver, 2 black, 3 navy
  bool baseLine = true, zAxis = true, cubeFrame = true, backdrop = true;
  int rotationDelay = 2;
  bool continuousLabeling = false;
  bool dials = true;  // "3D Dials": the knob panel
  bool labelOneAxisSide = true;
  int symbolRow = 1, symbolCol = 4;
  int symbolRowSize = 5, symbolColSize = 5;
  int jointArrowSymbol = 0, columnArrowSymbol = 0;
  int jointArrowSize = 5, columnArrowSize = 5;
  bool jointArrowheads = false, columnArrowheads = false;
  bool jointLabels = true;
};

// Every number brought into its range (values from settings and project files are not
// trusted): colour codes 0..31, background 0..3, tick type 0..2, symbols 0..4,
// arrow symbols 0..1, weights 1..10, sizes 1..20, rotation delay 1..25.
View3DOptions Clamped(View3DOptions o);

Color BackgroundColour(int background);
Color TextColour(int background);
// The colour of code 0..29 from the graph colour table; 30 and 31 from the contrast
// table of the background. A code outside 0..31 gives the text colour.
Color CodeColour(int code, int background);

}  // namespace fw::view3d
