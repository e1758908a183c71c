// The progress of a kernel's outer loop: the kernel calls the tick once per step
// with (first, last, current); true back means the user asked to stop (code 50).
// gaugeTick binds it to the progress gauge through GAUGEPOS, so a loop of any
// length moves the bar at most 1001 times.
#pragma once

#include <functional>

#include "fenwix/engine/progress.h"

namespace fw::eng {

using StepTick = std::function<bool(int first, int last, int current)>;

// A tick for one loop: GAUGEPOS on `sink` with the loop's own last position.
StepTick gaugeTick(ProgressSink& sink);

}  // namespace fw::eng
