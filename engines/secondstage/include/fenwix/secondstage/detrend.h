// Correspondence analysis by reciprocal averaging (Hill 1973) and detrended
// correspondence analysis (Hill & Gauch 1980), on a sparse community table.
//
//   1. Optional downweighting of rare species: a species whose effective frequency
//      (sum y)^2 / sum y^2 is below a fifth of the largest one has its values
//      multiplied by its frequency over that fifth.
//   2. Each axis by reciprocal averaging: species scores -> sample scores (weighted
//      averages) -> species scores, repeated until the species scores no longer change.
//      RA makes the sample scores uncorrelated with the earlier axes (weighted by the
//      sample totals); DCA instead detrends them by segments of each earlier axis, there
//      and back again (1; 1 2 1; 1 2 3 2 1): the axis is cut into `segments` equal
//      parts, the weighted mean of each block of three neighbouring segments is found
//      (two at the ends), and each sample score loses the plain mean of the three
//      blocks around its segment (at an end segment: its own mean and two blocks).
//      The eigenvalue is the shrink of the species scores in one cycle. RA iterates to
//      the eigenvector itself. DCA follows Hill's published procedure (start 1.1, 2, 3,
//      ...; up to four cycles at a time combined by a small tridiagonal problem; stopped
//      once the residual is below 5e-6), which stops a little short of the
//      eigenvector: where a sample lies on a detrending boundary, the point where it
//      stops decides the segment, and the later axes are those of the standard figures
//      only when it stops there too. The axis is turned so that its centred species
//      scores reach further on the positive side.
//   3. Without rescaling, scores in standard-deviation units: the mean within-sample
//      variance of the species scores about their sample's score is made 1.
//   4. DCA with rescaling. The within-sample variance of a sample is the mean square
//      deviation of its species' scores from its own, weighted by 1 - sum p^2 (p the
//      shares of its species); summed over equal segments of the range of the sample
//      scores, the sums smoothed by running means (1/4, 1/2, 1/4) until no segment
//      from the third on (from the low end) is empty and three times more, their ratio
//      is the segment variance. The axis is first scaled so that the mean variance of
//      20 such segments is 1. Then up to four times, while its length is above the
//      threshold: with int(5 length + 1) segments (10 to 45), each segment is
//      stretched by 1 / sqrt(variance + 1 / (5 length)), the species scores moving
//      with their segment (with the end segments beyond the range), and the axis is
//      scaled again. The sample scores follow as weighted averages, and the axis
//      starts at 0.
// The kernel is deterministic: the start vector is fixed, and no step depends on timing.
#pragma once

#include <functional>
#include <vector>

#include "fenwix/secondstage/community.h"

namespace fw::sst {

enum class CaMethod : int { Dca = 1, Ra = 2 };

struct CaSettings {
  CaMethod method = CaMethod::Dca;
  bool downweight = false;
  bool rescale = true;     // DCA only
  double threshold = 0.0;  // DCA: rescaling stops once the axis is no longer than this
  int segments = 26;       // DCA: segments for detrending and rescaling
  int axes = 4;
};

inline constexpr int kMinSegments = 5;  // the detrending smooths over blocks of three
inline constexpr int kMaxAxes = 4;

struct CaAxis {
  double eigenvalue = 0.0;  // from the iteration (the detrended shrink for DCA)
  double scoreRatio = 0.0;  // weighted variance of sample over species scores
  double length = 0.0;      // range of the sample scores, in SD units
  bool rescaled = false;    // DCA: the rescaling was applied
  bool converged = true;    // the iteration reached its tolerance
  int iterations = 0;
};

struct CaResult {
  int axes = 0;
  std::vector<CaAxis> axis;
  std::vector<double> rowScores;  // rows by axes, axis after axis
  std::vector<double> colScores;  // columns by axes, axis after axis
  std::vector<double> weight;     // the downweighting factor of each species (1 when off)
  double totalInertia = 0.0;      // mean square contingency of the (downweighted) table
  // The first axis (1-based) whose samples have no within-sample variance, the
  // eigenvalue-1 axis of samples that fall into groups sharing no species: it has no
  // scale, and the ordination stops there. 0 when there is none.
  int disconnectedAxis = 0;
  double row(int i, int k) const {
    return rowScores[static_cast<std::size_t>(k) * rowsPerAxis + i];
  }
  double col(int j, int k) const {
    return colScores[static_cast<std::size_t>(k) * colsPerAxis + j];
  }
  std::size_t rowsPerAxis = 0;
  std::size_t colsPerAxis = 0;
};

// Called now and then with the work done so far out of `total`; true asks to stop.
using CaTick = std::function<bool(long done, long total)>;

// False when the tick asked to stop (the result is then incomplete). The table must
// have passed buildCommunity; the number of axes is limited by the table's size.
bool ordinate(const Community& table, const CaSettings& settings, CaResult& out,
              const CaTick& tick);

// The downweighting factors of step 1 for the species of `table`.
std::vector<double> rareSpeciesWeights(const Community& table);

}  // namespace fw::sst
