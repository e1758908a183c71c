// Bray-Curtis (polar) ordination kernels: the choice of the two endpoints of an
// axis, the projection of every item onto the line between them, and the residual
// distances left after the axis. They work on the full n-by-n distance matrix in
// single precision (symmetric, zero diagonal); sums are accumulated in double and
// each stored value is rounded to single. Items are 0-based here.
//
// Endpoint methods:
//   Original            A has the largest sum of distances, B is farthest from A
//                       (Bray & Curtis 1957, Ecol. Monogr. 27: 325-349).
//   VarianceRegression  A has the largest spread of its distances, B the most
//                       negative regression of its distances on those from A
//                       (Beals 1984, Adv. Ecol. Res. 14: 1-55).
//   MinimumDeviation    the pair whose line leaves the smallest sum of distances
//                       of the items from it.
// Tie rules follow the scans: see each function.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "fenwix/engine/steptick.h"

namespace fw::ord::polar {

// Endpoint method codes as the options file holds them (BcordEndPoint).
enum class EndpointMethod : int {
  None = 0,
  Original = 1,
  VarianceRegression = 2,
  MinimumDeviation = 3,
  Subjective = 4,
};

// A geometry: projection, residuals and the minimum-deviation search.
enum class Geometry : int { Euclidean = 1, CityBlock = 2 };

// The working distance matrix: n by n, symmetric, zero diagonal.
class SquareDistances {
 public:
  SquareDistances() = default;
  explicit SquareDistances(int n) : n_(n), d_(static_cast<std::size_t>(n) * n, 0.0f) {}
  int items() const { return n_; }
  float operator()(int i, int j) const { return d_[at(i, j)]; }
  // Sets both (i, j) and (j, i).
  void set(int i, int j, float v) { d_[at(i, j)] = d_[at(j, i)] = v; }
  // Row i: the distances of item i to items 0..n-1.
  std::span<const float> row(int i) const {
    return {d_.data() + at(i, 0), static_cast<std::size_t>(n_)};
  }

 private:
  std::size_t at(int i, int j) const { return static_cast<std::size_t>(i) * n_ + j; }
  int n_ = 0;
  std::vector<float> d_;
};

// Endpoints of an axis and the statistics of the method that chose them. The
// engine keeps one of these for the whole run: a method only overwrites what it
// computes.
struct Endpoints {
  int a = 0;                  // first endpoint (scores are distances from it)
  int b = 0;                  // second endpoint
  float varianceA = 0.0f;     // VarianceRegression: spread of the distances from A
  float coefficientB = 0.0f;  // VarianceRegression: n times the slope of B's distances on A's
  float minDeviation = 0.0f;  // MinimumDeviation: the smallest sum of deviations
};

enum class EndpointStatus : int { Found = 0, NoEndpoints = 1, Cancelled = 50 };

// Distances at or below this share of the largest distance are left out of the
// spread of an item's distances: near-duplicates of the item would otherwise count as
// real spread. A share, so that the choice does not depend on the data's unit.
inline constexpr float kSpreadThreshold = 0.001f;
// Squared residuals and residuals below this are taken as exactly 0 where no
// relative zero is given (see residualize).
inline constexpr float kResidualFloor = 1e-30f;
// A residual at or below this share of the largest original distance is 0: it is
// a few units in the last place of the distances it came from, and taken as a
// distance it would make two items that coincide the endpoints of an empty axis.
inline constexpr float kResidualRounding = 1e-6f;

// Every choice below takes two statistics that agree within single precision's rounding
// (2e-6 of the larger) as equal: which of them rounds lower depends on the data's unit.
// Original: A is the first item with the strictly largest sum of distances (the
// running maximum starts at 0); B the last item whose distance from A equals the
// largest. NoEndpoints when no item has a positive sum.
EndpointStatus originalEndpoints(const SquareDistances& d, Endpoints& e);

// Variance-regression: for each item the distances above `nearZero` (the engine
// passes kSpreadThreshold times the largest distance) give V = Q - S^2/m (items without any are
// skipped); A is the last item with the largest V (running maximum from 0; NoEndpoints when it
// stays 0). For every other item b the regression of its distances on A's over all items gives C =
// (Sxy - Sx Sy / n) / VARX with VARX = (Sxx - Sx^2/n) / n (NoEndpoints when VARX is 0); B is the
// last item with the smallest C. `tick` is called as (1, n, b + 1) for each candidate b; true ends
// the search as Cancelled.
EndpointStatus varianceRegressionEndpoints(const SquareDistances& d, Endpoints& e,
                                           const fw::eng::StepTick& tick = {},
                                           float nearZero = kSpreadThreshold);

// Minimum deviation: every pair a < b at a non-zero distance; each item's position
// on the line a-b and its deviation from the line (Euclidean: sqrt|d_ai^2 - x_i^2|;
// city-block: |d_ai - x_i|); the last pair with the smallest sum of deviations.
// NoEndpoints when no pair has a non-zero distance.
EndpointStatus minimumDeviationEndpoints(const SquareDistances& d, Geometry minimizing,
                                         Endpoints& e);

// Positions of every item on the axis from a to b, L = d(a, b) > 0: Euclidean
// x_i = (L^2 + d_ai^2 - d_bi^2) / 2L, city-block x_i = (L + d_ai - d_bi) / 2; a gets
// 0 and, in Euclidean geometry, b gets L.
void project(const SquareDistances& d, int a, int b, Geometry projection, std::span<float> x);

// Replaces every distance by its residual after the axis x: Euclidean
// sqrt(d^2 - (x_i - x_j)^2), city-block |d - |x_i - x_j||, both 0 below
// kResidualFloor (the Euclidean square too) and at or below `zero`. Returns the
// sum of the squared residuals over the pairs i < j.
float residualize(SquareDistances& d, std::span<const float> x, Geometry residuals,
                  float zero = 0.0f);

// The largest distance of the matrix.
float largestDistance(const SquareDistances& d);

// Sum over the pairs i < j of the squared distances.
float sumOfSquares(const SquareDistances& d);

}  // namespace fw::ord::polar
