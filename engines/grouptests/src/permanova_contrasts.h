// Pairwise contrasts of PERMANOVA: for every pair of levels of a factor, the same
// permutation analysis on the rows of those two levels, printed as t = sqrt(F) with
// its permutation p. The two-way factorial design gets them twice per factor, with
// the other factor and the interaction in the model (METHOD 1) and without (METHOD 2);
// the all-random nested design gets none.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/error.h"
#include "fenwix/formats/format.h"
#include "permanova_kernel.h"
#include "permanova_permtest.h"

namespace fw::grp::permanova {

struct ContrastInput {
  Design design = Design::OneWay;
  const fw::eng::PackedSquares* d = nullptr;
  // The unpermuted group numbers 1..a and 1..b of every row (B empty one-way).
  std::span<const std::int32_t> groupsA, groupsB;
  // The user's code of each group number (code of group k at k - 1), as the pair lines
  // print them (B empty one-way).
  std::span<const int> codesA, codesB;
  std::string nameA, nameB;  // 8 characters
  Layout layout;             // of the main analysis
  int runs = 0;
  double interactionP = 1;  // p of the interaction (factorial design with runs)
};

// Writes the level counts, the blocks of pair lines and any warnings to `out`, running
// PERMTEST per pair with `services` (the generator continues). Codes: 244 with the
// factor's name for a pair without the expected number of rows, and those of PERMTEST.
fw::eng::EngineError writeContrasts(const ContrastInput& in, const PermServices& services,
                                    fw::eng::TextOut& out);

}  // namespace fw::grp::permanova
