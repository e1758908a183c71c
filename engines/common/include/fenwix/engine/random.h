// The engines' random numbers: the combined multiple recursive generator MRG32k3a
// (L'Ecuyer 1999, Operations Research 47:159-164), whose stream repeats only after
// about 3.1e57 deviates, so no run draws any number twice; a random permutation and
// the uniform shuffle of values within the columns of a matrix. Every draw goes
// through a RandomState that the run owns and passes down; two callers sharing one
// state share one sequence.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "fenwix/engine/error.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/steptick.h"

namespace fw::eng {

struct RandomState {
  // The last three values of each component, oldest first: x1 modulo 2^32 - 209,
  // x2 modulo 2^32 - 22853; neither triple is all zero once started.
  std::array<std::uint64_t, 3> x1{};
  std::array<std::uint64_t, 3> x2{};
  bool initialized = false;  // a fresh state restarts at its first draw, whatever the seed
};

// A deviate in [0, 1), a multiple of 2^-24 (the generator's value cut to the 24 bits
// a float holds, never rounded up to 1). A negative seed (or the first draw of a
// fresh state) restarts the generator from that seed and sets the seed to 1; any
// other seed draws the next deviate. Start a sequence with the negated seed, then
// pass 1. Every 32-bit seed starts its own stream (the six starting values are the
// seed's SplitMix64 sequence), so clock seeds of any size never share one.
float urand(std::int32_t& seed, RandomState& state);

// The next out.size() deviates into `out`, as that many calls of urand with a seed of 1.
void urandFill(RandomState& state, std::span<float> out);

// The state after `draws` more deviates from a started state (one that urand has
// drawn from), found without drawing them: each component's recurrence, a 3 x 3
// matrix modulo its modulus, is raised to the power `draws`. Drawing on from it gives
// the numbers that drawing on from `state` gives after those deviates, so that parts
// of one stream can be drawn side by side.
RandomState advanced(const RandomState& state, std::uint64_t draws);

// A whole number in 0..n-1, every one exactly equally likely: trunc(u n) computed exactly
// from the deviate u (an integer m over 2^24), with the few values of m that would make some
// numbers likelier than others (2^24 mod n of them) drawn again, so that no number is
// favoured as a remainder or a rounding would favour it (Lemire 2019, ACM TOMACS 29:3).
// Beyond 2^24 two deviates make one 48-bit value. n = 1 gives 0 after one deviate, as a
// shuffle's last row takes one; n < 1 gives 0, drawing nothing.
int drawBelow(int n, RandomState& state);
// The number drawBelow takes among n (1 <= n <= 2^24) for a deviate u = m / 2^24, or -1 for
// a value of m that is drawn again.
int numberBelow(std::uint32_t m, int n);

// Permutes v in place, drawing one element after another from those not yet drawn (the
// k-th of the i left, k from drawBelow); `work` holds at least v.size() integers. Nothing
// happens for fewer than 2 elements.
void permute(std::span<std::int32_t> v, std::span<std::int32_t> work, RandomState& state);

// Row k (0-based) of n drawn uniformly from rows first..n-1: first + drawBelow(n - first).
// One step of a uniform shuffle: called for first = 0, 1, ..., n - 1 in turn, each
// row drawn exchanged with row `first`, every order of the n rows is equally likely.
int drawFromRest(int first, int n, RandomState& state);

// Permutes the values of each column of x (n rows by p columns, column by column) at
// random, every order of a column equally likely and the columns independent: row
// after row, row i takes the value of a row drawn from i..n (itself included), one
// draw per row (drawFromRest). The columns keep their multisets. Unless `progress` is
// null (quiet), shows the caption "Shuffling within columns..." there and moves the
// gauge before column j: through `tick`(1, p, j) when one is given, else through
// GAUGEPOS (1, p, j) on `progress`. Returns code 50 when the user cancels, else 0.
// Needs n >= 2 (n < 2: nothing moves).
EngineError permuteColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress = nullptr, const StepTick& tick = {});

}  // namespace fw::eng
