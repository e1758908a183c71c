// GAUGEPOS: turns the progress of a loop into the gauge's per-mille position and
// moves the gauge only when that position changed, so that a loop over any
// number of items makes at most 1001 gauge calls. `lastPos` belongs to the loop's
// owner (start it at 0: a first position of 0 is then not sent).
#pragma once

#include <cstdint>

#include "fenwix/engine/progress.h"

namespace fw::eng {

// The position 1000*(current-start)/(total-start), rounded half away from zero;
// not clamped. Returns lastPos unchanged when total == start.
int gaugePosition(std::int64_t start, std::int64_t total, std::int64_t current, int lastPos);

// Sends the position to `sink` when it differs from `lastPos` and stores it there.
// Returns true when the user asked to stop (the caller ends the run with code 50).
bool GAUGEPOS(std::int64_t start, std::int64_t total, std::int64_t current, int& lastPos,
              ProgressSink& sink);

}  // namespace fw::eng
