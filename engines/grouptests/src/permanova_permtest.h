// PERMTEST: the observed analysis of variance of a PERMANOVA design and the pseudo-F
// ratios of R randomizations of its groupings, with the count per term of ratios not
// smaller than the observed one. The randomizations are drawn on the calling thread
// in the order of a one-thread run (each permutes the labels as the previous one left
// them), in batches whose evaluations run on all threads into their own slots; the
// slots are then taken in run order (checks, gauge, counts), so the results do not
// depend on the number of threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/random.h"
#include "fenwix/formats/format.h"
#include "permanova_kernel.h"

namespace fw::grp::permanova {

struct PermInput {
  Design design = Design::OneWay;
  const fw::eng::PackedSquares* d = nullptr;
  // Group numbers 1..a and 1..b of every row, permuted in place: on return they are
  // as the last randomization left them. B is not used by the one-way design.
  std::span<std::int32_t> labelsA, labelsB;
  int a = 0, b = 0;
  int runs = 0;  // R
};

struct PermOutcome {
  Layout layout;
  double sst = 0;
  Evaluation observed;
  std::array<float, kMaxTerms> ms{};  // observed mean squares as single precision
  float msr = 0;
  // F ratios by run r = 0..R (0: observed) and term k: frun[r * terms + k]. A term
  // tested in the second loop holds that loop's ratios.
  std::vector<double> frun;
  // The rounding bound of each ratio (Evaluation::fBound), laid out as frun: the count of
  // distinct ratios decides their ties by it.
  std::vector<double> fbound;
  std::array<std::int64_t, kMaxTerms> nge{};  // observed row included

  std::size_t at(std::int64_t r, int k) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(layout.terms) +
           static_cast<std::size_t>(k);
  }
  double f(std::int64_t r, int k) const { return frun[at(r, k)]; }
  double bound(std::int64_t r, int k) const { return fbound[at(r, k)]; }
  // p = NGE / (R + 1).
  double p(int k, int runs) const {
    return static_cast<double>(nge[static_cast<std::size_t>(k)]) /
           (static_cast<double>(runs) + 1.0);
  }
};

struct PermServices {
  fw::eng::RandomState* random = nullptr;  // the run's generator, continued
  fw::eng::ProgressSink* progress = nullptr;
  fw::eng::TextOut* result = nullptr;  // diagnostic lines of the blocks design
  int threads = 0;                     // 0: fw::eng::workerCount()
};

// Codes: 60 a design outside 1..5, 50 cancelled, 245 no variance within groups,
// -10 a replicate count that is not positive; nothing is reported here.
fw::eng::EngineError permtest(const PermInput& in, const PermServices& services, PermOutcome& out);

}  // namespace fw::grp::permanova
