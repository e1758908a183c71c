// Summary of the stress table and the choice of dimensionality.
#include "fenwix/nms/dimensionality.h"

#include <algorithm>

#include "fenwix/engine/randomization_tests.h"

namespace fw::nms {

namespace {
// Condenses the stresses of one dimensionality into the range and mean of its real and randomized
// runs plus a p-value, and picks the number of axes to recommend from best stresses and p-values.
// The picker reads no StressTable, only one best and one p per dimensionality, and it writes its
// conclusion to the output as it returns it.
constexpr const eng::RandomizationTest& kStressTest = eng::randomizationTest("SCALER");
}  // namespace

// Columns of s count from 1, the real runs first and the randomized ones straight after. realRuns
// must be at least 1, since column 1 is read unconditionally and the mean divides by it.
StressSummary summarize(const StressTable& s, int k, int realRuns, int randRuns, float best,
                        float perfectFit) {
  StressSummary out;
  // The minimum is taken from the caller, not searched for in the table; the randomized runs are
  // compared with this same value.
  out.realMin = best;
  float mx = s.at(k, 1);
  float sum = 0.0f;
  for (int r = 1; r <= realRuns; ++r) {
    mx = std::max(mx, s.at(k, r));
    sum += s.at(k, r);
  }
  out.realMax = mx;
  out.realMean = sum / static_cast<float>(realRuns);
  if (randRuns >= 1) {
    out.randomized = true;
    float mn = s.at(k, realRuns + 1), rmx = mn, rsum = 0.0f;
    int c = 0;
    for (int r = realRuns + 1; r <= realRuns + randRuns; ++r) {
      const float v = s.at(k, r);
      mn = std::min(mn, v);
      rmx = std::max(rmx, v);
      rsum += v;
      if (eng::atMostObserved(kStressTest, v, best, perfectFit)) ++c;
    }
    out.randMin = mn;
    out.randMax = rmx;
    out.randMean = rsum / static_cast<float>(randRuns);
    out.below = c;
    // Adding one to both counts keeps p above zero: with 49 randomized runs and none counted, p is
    // 1/50 = 0.02.
    out.p = static_cast<float>(c + 1) / static_cast<float>(randRuns + 1);
  }
  return out;
}

// Returns 0 when no dimensionality qualifies. The two early returns write no conclusion.
int pickDimensionality(eng::TextOut& out, int kmax, bool test, bool stepDown,
                       std::span<const float> best, std::span<const float> p) {
  // best and p are indexed by dimensionality - 1.
  if (kmax == 1) return 1;
  if (!test && !stepDown) return kmax;
  int chosen = 0;
  if (!stepDown) {
    // Here test must be true, so only the p-value of the highest dimensionality decides.
    chosen = p[kmax - 1] <= kAlpha ? kmax : 0;
  } else {
    if (test) chosen = p[0] < kAlpha ? 1 : 0;
    for (int f = 2; f <= kmax; ++f) {
      // A failed test skips f without ending the search: 3 axes can still win after 2 fail, and
      // their drop is measured from the 2-axis stress. Too small a drop, however, ends it.
      if (test && p[f - 1] > kAlpha) continue;
      if (best[f - 2] - best[f - 1] < kLeastDrop) break;
      chosen = f;
    }
  }
  if (chosen >= 1) {
    out.write("(/,/,'Conclusion:  a',I2,'-dimensional solution is recommended.')", {chosen});
    if (chosen >= 4)
      out.write(
          "('Note: Fenwix`s graph module uses only the first 3 axes.' /"
          " '      Be aware that since you have more than 3 axes,' /"
          " '      the graphed axes may not be the strongest of your axes.')",
          {});
  } else {
    out.write(
        "(/,'Conclusion:  a useful NMS ordination was not found.' /"
        " '   The data may be weakly structured or data problems' /"
        " '   may be interfering with NMS finding a good solution.' /"
        " '   Two common examples of such problems are outliers ' /"
        " '   and single variables having drastically greater weight' /"
        " '   than the other variables.  Check for the former with' /"
        " '   Summary | Outlier Analysis.  Check for the latter with' /"
        " '   Summary | Row and Column Summary, then compare totals' /"
        " '   and standard deviations of the columns.')",
        {});
  }
  return chosen;
}

}  // namespace fw::nms
