// The ordination coordinate engine. Every computation is done in double and
// stored in single precision, as the graph keeps its coordinates.
#include "fenwix/graph/coordinates.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "fenwix/graph/view_setup.h"

namespace fw::graph {

namespace {

constexpr double kPi = 3.14159265358979323846;
// An axis whose centroid lies this close to 0, as a fraction of the largest size of
// the rows' scores on it, is centred: reflection negates it instead of mirroring it
// inside the file's range. Relative, so that a reflected graph does not depend on
// the unit of its scores; scores of size 1 keep the bound of 0.01.
constexpr double kCentredAxis = 0.01;
// Start values of the minimum-to-maximum search (the largest single value).
constexpr double kLargestSingle = 3.4e38;

// The size comes from the rows' range (index 0) whichever list is being reflected. With scores
// from -50 to 40 the bound is 0.5, so a centroid of 0.3 is centred. If all scores are 0 the bound
// is 0 and the strict comparison answers false.
bool centred(const OrdinationGraph& g, int a, float c) {
  const double size =
      std::max(std::fabs(double(g.AxisMax[0][a])), std::fabs(double(g.AxisMin[0][a])));
  return std::fabs(double(c)) < kCentredAxis * size;
}

// The number handed to f, 0 for rows and 1 for columns, is also the first index of AxisMin and
// AxisMax.
template <class F>
void forEachList(OrdinationGraph& g, F f) {
  f(0, g.RowPoints);
  if (g.ColPoints) f(1, *g.ColPoints);
}

bool hasTips(const OrdinationGraph& g) { return g.BiplotLines && g.JointPlotList.has_value(); }

// Turns one point about the centroid in the plane of axes h and v; other axes keep their values.
// The angle is subtracted, so a positive one turns clockwise with the vertical axis upward: (1, 0)
// about the origin goes to (0, -1) for a quarter turn.
void rotateOne(AxisValues& c, const AxisValues& centroid, int h, int v, double angle) {
  float radius = 0, theta = 0;
  CartesianToPolar(c[h] - centroid[h], c[v] - centroid[v], radius, theta);
  theta = static_cast<float>(theta - angle);
  float x = 0, y = 0;
  PolarToCartesian(theta, radius, x, y);
  c[h] = x + centroid[h];
  c[v] = y + centroid[v];
}

// Applies the whole accumulated total of the axis pair, so the coordinates must be unrotated when
// this is called.
void applyCurrentRotation(OrdinationGraph& g) {
  const int degrees = g.TotalRotation[g.AxisPair];
  if (degrees != 0) RotatePoints(g, degrees / kDegreesPerRadian);
}

// Mirror of c inside [lo, hi], or its negative on a centred axis.
float reflected(float c, bool isCentred, float hi, float lo) {
  // With a range of 1 to 5, a value of 2 becomes 4.
  return isCentred ? -c : static_cast<float>(double(hi) + double(lo) - double(c));
}

}  // namespace

// The angle runs counterclockwise from the positive x direction, from 0 to 2 pi; the zero vector
// gets 0.
void CartesianToPolar(float dx, float dy, float& radius, float& theta) {
  radius = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
  if (radius == 0) {
    theta = 0;
  } else if (dx == 0) {
    theta = dy > 0 ? 1.5707964f : 4.712389f;
  } else if (dx < 0 && dy == 0) {
    // Needs its own case: dy / dx would be a zero, pass the test a >= 0 below and give 0 instead
    // of pi.
    theta = 3.1415927f;
  } else {
    // The arctangent can't tell opposite quadrants apart, so the sign of dy decides what to add:
    // (-1, -1) has a = 0.785 and becomes 3.927, while (1, -1) has a = -0.785 and becomes 5.498.
    const double a = std::atan(double(dy) / dx);
    if (a >= 0)
      theta = static_cast<float>(dy >= 0 ? a : a + kPi);
    else
      theta = static_cast<float>(dy > 0 ? a + kPi : a + 2 * kPi);
  }
}

void PolarToCartesian(float theta, float radius, float& x, float& y) {
  x = static_cast<float>(std::cos(double(theta)) * radius);
  y = static_cast<float>(radius * std::sin(double(theta)));
}

// Works on Coord in place, so repeated calls add up. Arrow tips turn along only with biplot lines.
void RotatePoints(OrdinationGraph& g, double angle) {
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  forEachList(g, [&](int, std::vector<GraphPoint>& list) {
    for (GraphPoint& p : list) rotateOne(p.Coord, g.Centroid, h, v, angle);
  });
  if (hasTips(g))
    for (JointPlotItem& t : *g.JointPlotList) rotateOne(t.Coord, g.Centroid, h, v, angle);
}

// Starts again from the scores on each call, so rotations, reflections and rounding don't pile up.
// The steps then run in the order rotation, reflection, rescaling.
void RecalcCoordinates(OrdinationGraph& g) {
  // Rank mode has its own reflection and rescaling; rotation and vector translation are skipped.
  if (g.RankMode) {
    AxisVsRankCoordinates(g);
    return;
  }
  for (int a = 1; a <= g.AxisCount; ++a) {
    forEachList(g, [&](int, std::vector<GraphPoint>& list) {
      for (GraphPoint& p : list) p.Coord[a] = p.Score[a];
    });
    g.Centroid[a] = g.RawCentroid[a];
    if (hasTips(g))
      for (JointPlotItem& t : *g.JointPlotList) t.Coord[a] = t.Score[a];
  }

  // Translated vectors are displacements: neither reflected about a range nor rescaled.
  if (g.VectorsActive && g.Translation != VectorTranslation::None && !g.GridMode) {
    // TranslateVectors does its own reflection by negation and sets the shown centroid to 0, so
    // the rotation that follows turns about the origin.
    TranslateVectors(g);
    applyCurrentRotation(g);
    return;
  }

  applyCurrentRotation(g);

  // The points come before the centroid because the test for a centred axis must see the centroid
  // not yet reflected. Reflect is indexed from 1 but ShownAxes from 0, hence k - 1.
  forEachList(g, [&](int f, std::vector<GraphPoint>& list) {
    for (int k = 1; k <= 2; ++k) {
      if (!g.Reflect[k]) continue;
      const int a = g.ShownAxes[k - 1];
      const bool c = centred(g, a, g.Centroid[a]);
      for (GraphPoint& p : list)
        p.Coord[a] = reflected(p.Coord[a], c, g.AxisMax[f][a], g.AxisMin[f][a]);
    }
  });
  for (int k = 1; k <= 2; ++k) {
    if (!g.Reflect[k]) continue;
    const int a = g.ShownAxes[k - 1];
    g.Centroid[a] =
        centred(g, a, g.Centroid[a])
            ? -g.Centroid[a]
            : static_cast<float>(double(g.AxisMax[0][a]) - g.RawCentroid[a] + g.AxisMin[0][a]);
  }
  if (hasTips(g)) {
    for (int k = 1; k <= 2; ++k) {
      if (!g.Reflect[k]) continue;
      const int a = g.ShownAxes[k - 1];
      const bool c = centred(g, a, g.Centroid[a]);
      for (JointPlotItem& t : *g.JointPlotList)
        t.Coord[a] = reflected(t.Coord[a], c, g.AxisMax[0][a], g.AxisMin[0][a]);
    }
  }

  // Comes last so that the 0 to 100 range is fitted to the rotated and reflected positions.
  if (g.AxisScaling == AxisScalingMode::MinToMax) MinToMaxRescale(g);
}

// Puts scores on the horizontal axis and ranks from 0 on the vertical one; rows and columns are
// ranked separately.
void AxisVsRankCoordinates(OrdinationGraph& g) {
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  g.Centroid[h] = g.RawCentroid[h];
  // The middle rank, 2 for five rows. It is its own mirror image, so vertical reflection needs no
  // change to it.
  g.Centroid[v] = static_cast<float>((double(g.RowPoints.size()) - 1) / 2);

  std::vector<std::size_t> order;
  forEachList(g, [&](int f, std::vector<GraphPoint>& list) {
    for (GraphPoint& p : list) p.Coord[h] = p.Score[h];
    // Ascending by value; among equal values the point later in the file ranks first.
    // A value that is not a number ranks after all others.
    order.resize(list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
      const float a = list[i].Coord[h], b = list[j].Coord[h];
      // Plain comparisons with NaN are all false, which would break the strict ordering std::sort
      // requires.
      const bool na = std::isnan(a), nb = std::isnan(b);
      if (na != nb) return nb;
      if (!na && a != b) return a < b;
      return i > j;
    });
    // order[r] is the index of the point with rank r. Values 3, 1, 3 give the order 1, 2, 0, and
    // so the ranks 2, 0, 1.
    for (std::size_t r = 0; r < order.size(); ++r) list[order[r]].Coord[v] = static_cast<float>(r);

    // Reflection follows the ranking, so mirroring the horizontal axis leaves the ranks alone.
    // With five points, vertical reflection turns rank 0 into 4.
    const float n = static_cast<float>(list.size());
    for (GraphPoint& p : list) {
      if (g.Reflect[1])
        p.Coord[h] =
            static_cast<float>(double(g.AxisMin[f][h]) + (double(g.AxisMax[f][h]) - p.Coord[h]));
      if (g.Reflect[2]) p.Coord[v] = n - p.Coord[v] - 1;
    }
  });
  if (g.Reflect[1])
    g.Centroid[h] =
        static_cast<float>(double(g.AxisMax[0][h]) - g.RawCentroid[h] + g.AxisMin[0][h]);

  if (g.AxisScaling == AxisScalingMode::MinToMax) MinToMaxRescale(g);
}

// In rank mode only the horizontal axis is rescaled and ranks stay as they are; otherwise every
// axis is, shown or not.
void MinToMaxRescale(OrdinationGraph& g) {
  const int first = g.RankMode ? g.ShownAxes[0] : 1;
  const int last = g.RankMode ? g.ShownAxes[0] : g.AxisCount;
  for (int a = first; a <= last; ++a) {
    // One range spans rows and columns together, which keeps their relative positions.
    double lo = kLargestSingle, hi = -kLargestSingle;
    forEachList(g, [&](int, std::vector<GraphPoint>& list) {
      for (const GraphPoint& p : list) {
        // With the running value as first argument, a NaN coordinate leaves it unchanged.
        lo = std::min(lo, double(p.Coord[a]));
        hi = std::max(hi, double(p.Coord[a]));
      }
    });
    if (lo > hi) continue;  // no points: nothing to rescale
    const double range = hi - lo;
    // For a range of 2 to 6, a value of 3 becomes 25; a zero range sends everything to 0. Centroid
    // and tips don't count toward the range, so they can land outside 0 to 100.
    auto scale = [&](float c) {
      return range == 0 ? 0.0f : static_cast<float>((c - lo) * 100 / range);
    };
    forEachList(g, [&](int, std::vector<GraphPoint>& list) {
      for (GraphPoint& p : list) p.Coord[a] = scale(p.Coord[a]);
    });
    g.Centroid[a] = scale(g.Centroid[a]);
    if (hasTips(g))
      for (JointPlotItem& t : *g.JointPlotList) t.Coord[a] = scale(t.Coord[a]);
  }
}

// Replaces each row's coordinates by its step from the unit's previous observation. Expects Coord
// to hold untranslated values.
void TranslateVectors(OrdinationGraph& g) {
  std::vector<GraphPoint>& rows = g.RowPoints;
  const bool allAxes = g.AxisCount > 2 && g.TranslateAllAxes;
  std::vector<int> axes =
      allAxes ? std::vector<int>{1, 2, 3} : std::vector<int>{g.ShownAxes[0], g.ShownAxes[1]};
  const std::size_t n = rows.size();
  const std::size_t k =
      g.ObservationsPerUnit > 0 ? static_cast<std::size_t>(g.ObservationsPerUnit) : 0;

  // previous[i]: the row of the previous observation of row i's unit, or i for a first observation.
  std::vector<std::size_t> previous(n);
  std::iota(previous.begin(), previous.end(), std::size_t{0});
  // Grouped by sample unit, a unit's k observations are adjacent: with k = 3, row 3 starts a new
  // unit. Grouped by time, they lie k rows apart, so row 4 follows row 1. The sample-unit flag
  // wins if both are set.
  if (k > 0 && (g.GroupedBy & GroupedBySampleUnit)) {
    for (std::size_t i = 0; i < n; ++i)
      if (i % k != 0) previous[i] = i - 1;
  } else if (k > 0 && (g.GroupedBy & GroupedByTime)) {
    for (std::size_t i = k; i < n; ++i) previous[i] = i - k;
  }

  // Differences need the untouched values: 1, 4, 9 becomes 0, 3, 5, but overwriting in place would
  // make the last one 6.
  std::vector<AxisValues> raw(n);
  for (std::size_t i = 0; i < n; ++i) raw[i] = rows[i].Coord;
  for (std::size_t i = 0; i < n; ++i) {
    // Without a grouping or a group size the coordinates stay as they are, though the steps below
    // still apply.
    if (!(g.GroupedBy & (GroupedBySampleUnit | GroupedByTime)) || k == 0) break;
    for (int a : axes) rows[i].Coord[a] = previous[i] == i ? 0.0f : raw[i][a] - raw[previous[i]][a];
  }

  if (g.Translation == VectorTranslation::ToOriginUnitLength) UnitVectors(g);
  for (int s = 1; s <= 2; ++s) {
    if (!g.Reflect[s]) continue;
    const int a = g.ShownAxes[s - 1];
    for (GraphPoint& p : rows) p.Coord[a] = -p.Coord[a];
  }
  g.Centroid[g.ShownAxes[0]] = 0;
  g.Centroid[g.ShownAxes[1]] = 0;
}

// Scales each vector to length 1: (3, 4) becomes (0.6, 0.8). Zero vectors, such as first
// observations, are skipped to avoid dividing by zero. With all axes the length is taken over
// three, so the shown part can be shorter than 1.
void UnitVectors(OrdinationGraph& g) {
  const bool allAxes = g.AxisCount > 2 && g.TranslateAllAxes;
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  for (GraphPoint& p : g.RowPoints) {
    AxisValues& c = p.Coord;
    if (allAxes) {
      if (c[1] == 0 && c[2] == 0 && c[3] == 0) continue;
      const float len = static_cast<float>(
          std::sqrt(double(c[1]) * c[1] + double(c[2]) * c[2] + double(c[3]) * c[3]));
      for (int a = 1; a <= 3; ++a) c[a] = c[a] / len;
    } else {
      if (c[h] == 0 && c[v] == 0) continue;
      const float len = static_cast<float>(std::sqrt(double(c[h]) * c[h] + double(c[v]) * c[v]));
      c[h] = c[h] / len;
      c[v] = c[v] / len;
    }
  }
}

}  // namespace fw::graph
