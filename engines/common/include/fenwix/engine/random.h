// The engines' random numbers: a shuffling generator built from three linear
// congruential generators (two make each deviate, the third picks which of 97
// stored deviates is returned), a random permutation and the shuffle of values
// within the columns of a matrix. Every draw goes through a RandomState that the
// run owns and passes down; two callers sharing one state share one sequence.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "fenwix/engine/error.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/steptick.h"

namespace fw::eng {

struct RandomState {
  std::int32_t ix1 = 0;
  std::int32_t ix2 = 0;
  std::int32_t ix3 = 0;
  std::array<float, 97> table{};
  bool initialized = false;  // a fresh state restarts at its first draw, whatever the seed
};

// A deviate in [0, 1). A negative seed (or the first draw of a fresh state)
// restarts the generator from that seed and sets the seed to 1; any other seed
// draws the next deviate. Start a sequence with the negated seed, then pass 1.
float urand(std::int32_t& seed, RandomState& state);

// The next out.size() deviates into `out`, as that many calls of urand with a seed of 1.
void urandFill(RandomState& state, std::span<float> out);

// The state after `draws` more deviates from a started state (one that urand has
// drawn from), found without drawing them: the three generators jump ahead, and each
// stored deviate is the one last put in its place, found by stepping the generators
// back from there. Drawing on from it gives the numbers that drawing on from `state`
// gives after those deviates, so that parts of one stream can be drawn side by side.
RandomState advanced(const RandomState& state, std::uint64_t draws);

// Permutes v in place, drawing one element after another from those not yet drawn;
// `work` holds at least v.size() integers. Nothing happens for fewer than 2 elements.
void permute(std::span<std::int32_t> v, std::span<std::int32_t> work, RandomState& state);

// Swaps every value of each column of x (n rows by p columns, column by column) with
// the value of a randomly chosen other row of the same column, row after row; the
// columns keep their multisets. Unless `progress` is null (quiet), shows the caption
// "Shuffling within columns..." there and moves the gauge before column j: through
// `tick`(1, p, j) when one is given, else through GAUGEPOS (1, p, j) on `progress`.
// Returns code 50 when the user cancels, else 0. Needs n >= 2 (n < 2: nothing moves).
EngineError shuffleColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress = nullptr, const StepTick& tick = {});

// Permutes the values of each column of x (laid out as for shuffleColumns) at random,
// every order of a column equally likely: row after row, row i takes the value of a
// row drawn from i..n (itself included), one draw per row. Caption, gauge, cancel and
// the needs of n as for shuffleColumns.
EngineError permuteColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress = nullptr, const StepTick& tick = {});

}  // namespace fw::eng
