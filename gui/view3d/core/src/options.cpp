/*
 * Brings the 3-D options into range and answers which colour a code or background stands for. The
 * colour functions limit the background themselves before indexing a table, so they also accept
 * values that have not been through Clamped.
 */
#include "fenwix/view3d/options.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "fenwix/graph/primitives.h"

namespace fw::view3d {
namespace {

// Per background (white, silver, black, navy) as 0xRRGGBB.
constexpr auto kBackground = std::to_array<std::uint32_t>({0xFFFFFF, 0xC0C0C0, 0x000000, 0x000080});
constexpr auto kText = std::to_array<std::uint32_t>({0x000000, 0x000000, 0xEFEFEF, 0xFFFFFF});
// Two per background: the colour of code 31, then of code 30.
constexpr auto kContrast = std::to_array<std::uint32_t>(
    {0x111111, 0x000080, 0x111111, 0x000080, 0xFFFFFF, 0x000080, 0xEFEFEF, 0x111111});

int Background(int b) { return std::clamp(b, 0, 3); }

}  // namespace

// Works on its own copy and returns it. Clamping twice changes nothing, so callers may pass
// options that are already in range.
View3DOptions Clamped(View3DOptions o) {
  auto code = [](int& v) { v = std::clamp(v, 0, 31); };
  code(o.colorSymbolsRow);
  code(o.colorSymbolsCol);
  code(o.colorFrame);
  code(o.colorJointPlots);
  code(o.colorColumnLines);
  o.background = Background(o.background);
  o.tickType = std::clamp(o.tickType, 0, 2);
  for (int* w : {&o.weightSymbols, &o.weightFrame, &o.weightJointPlots, &o.weightColumnLines})
    *w = std::clamp(*w, 1, 10);
  o.symbolRow = std::clamp(o.symbolRow, 0, 4);
  o.symbolCol = std::clamp(o.symbolCol, 0, 4);
  o.jointArrowSymbol = std::clamp(o.jointArrowSymbol, 0, 1);
  o.columnArrowSymbol = std::clamp(o.columnArrowSymbol, 0, 1);
  for (int* s : {&o.symbolRowSize, &o.symbolColSize, &o.jointArrowSize, &o.columnArrowSize})
    *s = std::clamp(*s, 1, 20);
  o.rotationDelay = std::clamp(o.rotationDelay, 1, 25);
  return o;
}

Color BackgroundColour(int background) {
  return Color::rgb(kBackground[static_cast<std::size_t>(Background(background))]);
}

Color TextColour(int background) {
  return Color::rgb(kText[static_cast<std::size_t>(Background(background))]);
}

Color CodeColour(int code, int background) {
  const int b = Background(background);
  if (code == 30 || code == 31)
    return Color::rgb(kContrast[static_cast<std::size_t>(b * 2 + (31 - code))]);
  if (code < 0 || code > 29) return TextColour(b);
  // The palette is asked for white whatever the background, so codes 0..29 look the same on all
  // four.
  return graph::PaletteColor(code, false, graph::GraphBackground::White);
}

}  // namespace fw::view3d
