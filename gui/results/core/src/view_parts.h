// Measures that the result graphs of this library share, in pixels.
#pragma once

namespace fw::resultcore::parts {

// Gap between a graph's parts: titles, tick labels, the frame and the legend.
constexpr int kGap = 6;
// Tick length inside or outside the frame.
constexpr int kTickLength = 4;

}  // namespace fw::resultcore::parts
