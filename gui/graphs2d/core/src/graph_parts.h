// Small pieces that the graphs of this library share: pixel rounding, the filled bar,
// the start values of the range searches and the measures of the plots' frames.
#pragma once

#include <algorithm>
#include <cmath>

#include "fenwix/graph/canvas.h"

namespace fw::graph::parts {

// Start values of the minimum-to-maximum searches (the largest single value).
constexpr float kFloatMax = 3.4e38f;
constexpr float kNoMin = 3.4e38f, kNoMax = -3.4e38f;

// Margin around a graph in its window and between its parts, in pixels.
constexpr int kMargin = 6;
// Gap between tick labels or titles and the frame or axis, in pixels.
constexpr int kLabelGap = 6;
// Tick length inside or outside the frame.
constexpr int kTickLength = 4;
// Every-other-tick labelling starts at this many intervals.
constexpr int kEveryOtherMinIntervals = 5;

// To the nearest pixel, ties to even.
inline int rnd(double x) { return static_cast<int>(std::nearbyint(x)); }

// A filled bar in the current pen and brush, whatever the order of its corners.
inline void bar(Canvas& c, int x0, int y0, int x1, int y1) {
  c.rectangle({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
}

}  // namespace fw::graph::parts
