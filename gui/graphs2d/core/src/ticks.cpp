// Axis ticks and the number formats of the graph statistics.
#include "fenwix/graph/ticks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "fenwix/graph/number_format.h"
#include "graph_parts.h"

namespace fw::graph {

// Chooses round tick steps for an axis from the size of its range, widens the axis to whole steps,
// and formats the tick labels and statistics. The table is searched from the front for the first
// limit that holds the range, so its limits must stay in ascending order. Each limit is 8 times
// its step, which bounds the number of ticks. Ranges outside the table are refused, leaving the
// axis as it was.
const std::array<TickStep, 36> kTickSteps = std::to_array<TickStep>({
    {0.000016f, 0.000002f},
    {0.00004f, 0.000005f},
    {0.00008f, 0.00001f},
    {0.00016f, 0.00002f},
    {0.0004f, 0.00005f},
    {0.0008f, 0.0001f},
    {0.0016f, 0.0002f},
    {0.004f, 0.0005f},
    {0.008f, 0.001f},
    {0.016f, 0.002f},
    {0.04f, 0.005f},
    {0.08f, 0.01f},
    {0.16f, 0.02f},
    {0.4f, 0.05f},
    {0.8f, 0.1f},
    {1.6f, 0.2f},
    {4.0f, 0.5f},
    {8.0f, 1.0f},
    {16.0f, 2.0f},
    {40.0f, 5.0f},
    {80.0f, 10.0f},
    {160.0f, 20.0f},
    {400.0f, 50.0f},
    {800.0f, 100.0f},
    {1600.0f, 200.0f},
    {4000.0f, 500.0f},
    {8000.0f, 1000.0f},
    {16000.0f, 2000.0f},
    {40000.0f, 5000.0f},
    {80000.0f, 10000.0f},
    {160000.0f, 20000.0f},
    {400000.0f, 50000.0f},
    {800000.0f, 100000.0f},
    {1600000.0f, 200000.0f},
    {4000000.0f, 500000.0f},
    {8000000.0f, 1000000.0f},
});

namespace {
using parts::kEveryOtherMinIntervals;
// Tick labels carry the 7 significant digits a single-precision value holds.
constexpr int kTickPrecision = 7;
}  // namespace

float FloorF(float x) {
  const float t = std::trunc(x);
  return (x < 0 && x < t) ? t - 1 : t;
}

float CeilF(float x) {
  const float t = std::trunc(x);
  return (x > 0 && x > t) ? t + 1 : t;
}

// Rounds to single where the value fits; larger magnitudes, infinities and NaN pass through
// unchanged, since they have no finite single to round to.
double KeepSingle(double x) {
  return std::fabs(x) <= std::numeric_limits<float>::max() ? double(static_cast<float>(x)) : x;
}

// Gives 0 for NaN, infinities and results outside int, whose conversion would be undefined. The
// limits are compared in double because a single cannot hold INT_MAX exactly.
int SafeCeil(float x) {
  if (!std::isfinite(x)) return 0;
  const double c = std::ceil(double(x));
  if (c < double(INT_MIN) || c > double(INT_MAX)) return 0;
  return static_cast<int>(c);
}

bool CalcAxisTicks(float& min, float& max, float& range, int& decimals, int& intervals,
                   float& step) {
  const float b = std::fabs(range);
  // Written as a negated test so that a NaN range is refused too; it also guarantees that the
  // search below stops inside the table.
  if (!(b >= kTickSteps.front().limit && b <= kTickSteps.back().limit)) return false;
  std::size_t i = 0;
  while (kTickSteps[i].limit < b) ++i;
  step = kTickSteps[i].step;
  min = static_cast<float>(double(FloorF(static_cast<float>(double(min) / step))) * step);
  max = static_cast<float>(double(CeilF(static_cast<float>(double(max) / step))) * step);
  range = max - min;
  intervals = static_cast<int>(std::nearbyint(double(range) / step));
  if (step < 1) {
    double v = 1;
    do {
      // Adds to the caller's count, which must therefore be set beforehand. A step of 0.05 adds 2;
      // steps of 1 or more add nothing.
      ++decimals;
      v *= 10;
    } while (!(v * step > 1));
  }
  return true;
}

// Works on single copies, so a refusal leaves the caller's doubles untouched. The range is tested
// in double first, before it is narrowed.
bool CalcAxisTicks(double& min, double& max, double& range, int& decimals, int& intervals,
                   float& step) {
  const double b = std::fabs(range);
  if (!(b >= kTickSteps.front().limit && b <= kTickSteps.back().limit)) return false;
  auto lo = static_cast<float>(min), hi = static_cast<float>(max), r = static_cast<float>(range);
  if (!CalcAxisTicks(lo, hi, r, decimals, intervals, step)) return false;
  min = lo;
  max = hi;
  range = r;
  return true;
}

std::string FormatTickLabel(bool nice, int decimals, float x) {
  if (nice) return FormatFixed(x, kTickPrecision, decimals);
  if (x == 0) return "0";
  // Tested before the two-decimal form, so 9.5 already counts as a whole number label; 999 and
  // beyond, like values below 1, take the exponent form.
  if ((x > 9 && x < 999) || (x > -999 && x < -9)) return FormatFloat("###", x);
  if ((x >= 1 && x < 10) || (x > -10 && x <= -1)) return FormatFloat("#.##", x);
  return FormatFloat("#.#E+00", x);
}

// The first label belongs to the tick one step after minValue and the last to the axis end.
// Skipped ticks get an empty string, so that entry k - 1 still matches tick k.
std::vector<std::string> IntermediateTickLabels(float minValue, float step, int intervals,
                                                int decimals, bool everyOther) {
  std::vector<std::string> labels;
  float value = minValue;
  for (int k = 1; k <= intervals; ++k) {
    value = value + step;
    const bool skip = everyOther && intervals >= kEveryOtherMinIntervals && k % 2 != 0;
    labels.push_back(skip ? std::string() : FormatFixed(value, kTickPrecision, decimals));
  }
  return labels;
}

// Must agree with the skip rule in IntermediateTickLabels; here k = 0, the axis start, counts as
// even and is shown.
bool TickLabelShown(int k, int intervals, bool everyOther) {
  return intervals < kEveryOtherMinIntervals || k % 2 == 0 || !everyOther;
}

std::string FormatR3(int width, double x) {
  // A negative width is raised to 0 first, as it would turn into a huge unsigned padding.
  return PadLeft(FormatFloat("#.000", x), static_cast<std::size_t>(std::max(width, 0)));
}
std::string FormatR1(int width, double x) {
  return PadLeft(FormatFloat("#.0", x), static_cast<std::size_t>(std::max(width, 0)));
}
std::string FormatR03(int width, double x) {
  return PadLeft(FormatFloat("#0.000", x), static_cast<std::size_t>(std::max(width, 0)));
}
std::string PadName8(const std::string& name) { return PadRight(name, 8); }

}  // namespace fw::graph
