// Graph statistics. Sums in extended precision as the graphs always had them;
// results stored in single precision.
#include "fenwix/graph/statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fenwix/formats/moments.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"
#include "fenwix/graph/graph_files.h"

namespace fw::graph {

// Relates the axis scores of graph points to variables of a data matrix, by Pearson's r and
// Kendall's tau, and derives from r which joint plot vectors are shown. Matrix rows and points are
// paired by index. Cells are read with bounds checks, and values as typed are preferred over their
// singles where available. A correlation that cannot be computed comes back with ok unset and a
// message. The joint plot correlations must be filled in before the cutoff is applied, because the
// cutoff works from the stored r of each item.
std::optional<float> MatrixCell(std::span<const MatrixRow> matrix, int row, int column) {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= matrix.size()) return std::nullopt;
  const MatrixRow& r = matrix[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= r.size()) return std::nullopt;
  return r[static_cast<std::size_t>(column)];
}

// The matrix decides whether a cell exists, and one outside it reads as 0. Only then is the typed
// value taken, with the decimal value of the stored single as fallback, so typed may be empty or
// shorter than the matrix.
double TypedCell(std::span<const MatrixRow> matrix, std::span<const TypedRow> typed,
                 std::size_t row, std::size_t column) {
  if (row >= matrix.size() || column >= matrix[row].size()) return 0.0;
  if (row < typed.size() && column < typed[row].size()) return typed[row][column];
  return eng::decimalValue(matrix[row][column]);
}

namespace {

constexpr const char* kNoVariance = "is empty or has no variance. Attempt to divide by zero";
constexpr const char* kNegativeRoot = "Attempt to take square root of negative number";
constexpr const char* kKendallZero = "Attempt to divide by zero in Kendall correlation. ";
constexpr const char* kKendallNegative =
    "Attempt to take square root of negative number in Kendall correlation";
constexpr float kDefaultCutoff = 0.2f;

std::string sampleSizeMessage(std::size_t n) {
  return "Sample size = " + std::to_string(n) + " in Correlation function";
}

// Sum over tied groups of t(t - 1).
template <typename T>
long double tieSum(std::span<const T> v) {
  // Sorts a copy, because the caller's values are paired by index with the other variable and must
  // keep their order.
  std::vector<T> s(v.begin(), v.end());
  std::sort(s.begin(), s.end());
  long double sum = 0;
  // Sorting makes equal values neighbours, so each pass takes one run from i to j. For 3, 1, 3, 3
  // the runs have 1 and 3 members and give 0 + 3 * 2 = 6.
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = i + 1;
    while (j < s.size() && s[j] == s[i]) ++j;
    const long double t = static_cast<long double>(j - i);
    sum += t * (t - 1);
    i = j;
  }
  return sum;
}

}  // namespace

// Fits the column as y on the axis score as x. A column that no row has leaves syy at 0 and so
// ends in the no variance message.
CorrelationResult PearsonWithColumn(std::span<const GraphPoint> points,
                                    std::span<const MatrixRow> matrix, int column, int axis,
                                    std::span<const TypedRow> typedRows) {
  CorrelationResult r;
  if (points.size() != matrix.size()) {
    r.StatMessage =
        RowsAgainstPointsMsg("", static_cast<int>(matrix.size()), static_cast<int>(points.size()));
    return r;
  }
  const std::size_t n = points.size();
  // One point has no spread, and none at all would divide by zero in the means.
  if (n <= 1) {
    r.StatMessage = sampleSizeMessage(n);
    return r;
  }
  auto loaded = [&](std::size_t i) {
    return column >= 0 && static_cast<std::size_t>(column) < matrix[i].size();
  };
  // The variable as typed: centring its singles would magnify their rounding by the values'
  // size over their spread (a 470th of the spread of latitudes of 60.0027 to 60.0036, all of
  // that of 10000000.27 to 10000000.45, whose singles are one number). Counts are their own
  // decimals.
  std::vector<double> typed(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    if (loaded(i)) typed[i] = TypedCell(matrix, typedRows, i, static_cast<std::size_t>(column));
  long double sx = 0, sy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sx += points[i].Coord[axis];
    if (loaded(i)) sy += typed[i];
  }
  const long double mx = sx / n, my = sy / n;
  long double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long double dx = points[i].Coord[axis] - mx;
    sxx += dx * dx;
    if (loaded(i)) {
      const long double dy = typed[i] - my;
      sxy += dx * dy;
      syy += dy * dy;
    }
  }
  const long double p = sxx * syy;
  if (p == 0 || p < 0) {
    r.Intercept = static_cast<float>(my);
    r.StatMessage = p == 0 ? kNoVariance : kNegativeRoot;
    return r;
  }
  // Scores 1, 2, 3 against values 2, 4, 6 have means 2 and 4, sxy 4, sxx 2 and syy 8, which gives
  // r = 4 / sqrt(16) = 1, slope 2 and intercept 0.
  r.R = static_cast<float>(sxy / std::sqrt(p));
  r.Slope = static_cast<float>(sxy / sxx);
  // Uses the slope already rounded to single, so that the stored slope and intercept together
  // describe a line through the two means.
  r.Intercept = static_cast<float>(my - mx * r.Slope);
  r.ok = true;
  return r;
}

// Correlates two axes of the same points, so no row count can disagree. Only R is set on success;
// without variance the Intercept receives the mean of axisB.
CorrelationResult PearsonAxes(std::span<const GraphPoint> points, int axisA, int axisB) {
  CorrelationResult r;
  const std::size_t n = points.size();
  if (n <= 1) {
    r.StatMessage = sampleSizeMessage(n);
    return r;
  }
  const fw::stats::CoDeviations c = fw::stats::coDeviationsOf(
      n, [&](std::size_t i) { return static_cast<double>(points[i].Coord[axisA]); },
      [&](std::size_t i) { return static_cast<double>(points[i].Coord[axisB]); });
  const double my = c.meanY, sxx = c.sxx, syy = c.syy, sxy = c.sxy;
  const double prod = sxx * syy;
  if (prod == 0 || prod < 0) {
    r.Intercept = static_cast<float>(my);
    r.StatMessage = prod == 0 ? kNoVariance : kNegativeRoot;
    return r;
  }
  r.R = static_cast<float>(sxy / std::sqrt(prod));
  r.ok = true;
  return r;
}

namespace {

// Compares each pair of cases once, so the time grows with the square of n; this is why it polls
// for an abort.
template <typename T>
KendallResult kendallTau(std::span<const T> x, std::span<const float> y, const AbortPoll& abort) {
  KendallResult r;
  // Both variables are cut to the shorter length before the ties are counted, so that ties and
  // pairs refer to the same cases.
  const std::size_t n = std::min(x.size(), y.size());
  x = x.first(n);
  y = y.first(n);
  const long double tx = tieSum(x), ty = tieSum(y);

  // Twice the score of the pairs: concordant 2, tied in either variable 1, discordant 0.
  long double twiceD = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The first poll comes at i = 0, before any pair is compared. An aborted result has neither ok
    // nor a message set by this function.
    if (i % kAbortPollEvery == 0 && abort && abort()) {
      r.aborted = true;
      return r;
    }
    const T xi = x[i];
    const float yi = y[i];
    for (std::size_t j = i + 1; j < n; ++j) {
      const T dx = xi - x[j];
      const float dy = yi - y[j];
      if (dx == 0 || dy == 0)
        twiceD += 1;
      else if ((dx > 0) == (dy > 0))
        twiceD += 2;
    }
  }

  // Counts ordered pairs, n(n - 1), as tieSum does. The test for n > 0 keeps the unsigned n - 1
  // from wrapping; with 0 or 1 cases f is 0 and the division by zero message follows.
  const float f = static_cast<float>(n) * static_cast<float>(n > 0 ? n - 1 : 0);
  const long double w = (f - tx) * (f - ty);
  if (w == 0 || w < 0) {
    r.StatMessage = w == 0 ? kKendallZero : kKendallNegative;
    return r;
  }
  // Tau with ties corrected in the denominator. For x = 1, 2, 3 and y = 1, 3, 2 two pairs agree
  // and one does not: twiceD is 4, f is 6, and tau is (8 - 6) / 6 = 0.33.
  r.Tau = static_cast<float>((2 * twiceD - f) / std::sqrt(w));
  r.ok = true;
  return r;
}

}  // namespace

KendallResult KendallTau(std::span<const float> x, std::span<const float> y,
                         const AbortPoll& abort) {
  return kendallTau(x, y, abort);
}
// Takes the variable in double, where values that would round to the same single remain distinct
// instead of counting as ties.
KendallResult KendallTau(std::span<const double> x, std::span<const float> y,
                         const AbortPoll& abort) {
  return kendallTau(x, y, abort);
}

void CalcJointPlotCorrelations(OrdinationGraph& g, std::span<const MatrixRow> matrix,
                               std::span<const TypedRow> typed) {
  if (!g.JointPlotList) return;
  for (JointPlotItem& item : *g.JointPlotList) {
    for (int a = 1; a <= g.AxisCount; ++a) {
      const CorrelationResult c = PearsonWithColumn(g.RowPoints, matrix, item.Column, a, typed);
      // A failed correlation is stored as 0, so the vector has no length along that axis; its
      // message is dropped.
      item.R[a] = c.ok ? c.R : 0.0f;
    }
  }
}

// Accepts a decimal comma and a missing leading zero: ",3" becomes "0.3" and "-.5" becomes "-0.5".
// The whole text must be a number, so empty text, "0.3x" or "+0.3" falls back to kDefaultCutoff.
float ParseVariableCutoff(std::string_view text) {
  std::string s(fw::text::trim(text));
  std::replace(s.begin(), s.end(), ',', '.');
  if (!s.empty() && s.front() == '.') s.insert(s.begin(), '0');
  if (s.size() > 1 && s[0] == '-' && s[1] == '.') s.insert(s.begin() + 1, '0');
  float v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return kDefaultCutoff;
  return v;
}

// Depends on the axes shown, so it has to run again when they change as well as when the cutoff
// does.
void JointPlotCutoff(OrdinationGraph& g, float cutoff) {
  if (!g.JointPlotList) return;
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  for (JointPlotItem& item : *g.JointPlotList) {
    // Squares r but keeps its sign, so the vector still points the right way: -0.5 becomes -0.25.
    // With 0.6 on the other axis, giving 0.36, the length is about 0.44, and the item shows at a
    // cutoff of 0.2.
    item.SignedR2X = item.R[h] * std::fabs(item.R[h]);
    item.SignedR2Y = item.R[v] * std::fabs(item.R[v]);
    const float len = static_cast<float>(std::sqrt(double(item.SignedR2X) * item.SignedR2X +
                                                   double(item.SignedR2Y) * item.SignedR2Y));
    item.Shown = cutoff <= len;
  }
}

}  // namespace fw::graph
