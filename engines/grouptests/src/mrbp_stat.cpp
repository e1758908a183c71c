// MRBP moments (Mielke and Iyer's randomized block permutation moments): the
// variance from the squared double-centred tables of the block pairs, the third
// central moment from their cubes and from the block triangles s < t < u.
#include "mrbp_stat.h"

#include <cmath>
#include <numeric>

#include "fenwix/engine/parallel.h"
#include "pearson3.h"

namespace fw::grouptests {

namespace {
constexpr double kMedianTolerance = 1.0000000001;  // sums differing by rounding only are equal
constexpr double kUnset = 1e200;
}  // namespace

// Finds each median without sorting, in O(g^2) steps per column: it is the value whose absolute
// deviations from the others sum to least. For 1, 2, 4, 9 the sums are 12, 10, 10, 20, so m1 = 2,
// m2 = 4 and the median is 3.
void alignOnMedians(BlockTable& x) {
  const int g = x.g, b = x.b, r = x.r;
  std::vector<double> median(static_cast<std::size_t>(b) * r);
  std::vector<double> y(g);
  for (int s = 0; s < b; ++s) {
    for (int k = 0; k < r; ++k) {
      for (int i = 0; i < g; ++i) y[i] = x.at(i, s, k);
      double m1 = 0, m2 = 0, best = kUnset, second = kUnset, tol = kUnset;
      bool m2Set = false;
      for (int j = 0; j < g; ++j) {
        double sum = 0;
        for (int i = 0; i < g; ++i) sum += std::fabs(y[i] - y[j]);
        if (sum < best) {
          m1 = y[j];
          best = sum;
          tol = sum * kMedianTolerance;
        }
        // The value just taken as m1 and its duplicates are kept out by y[j] != m1. When all
        // values are equal, tol is 0 and no second value is set.
        if (sum < tol && y[j] != m1) {
          m2 = y[j];
          m2Set = true;
          second = sum;
        }
      }
      // A second value found under an earlier, larger minimum is dropped: for 0, 10, 5 the sums
      // are 15, 15, 10, so m2 = 10 is left with second = 15 above tol, and the median is 5.
      if (!m2Set || second > tol) m2 = m1;
      median[static_cast<std::size_t>(s) * r + k] = (m1 + m2) * 0.5;
    }
  }
  for (int i = 0; i < g; ++i)
    for (int s = 0; s < b; ++s)
      for (int k = 0; k < r; ++k) x.at(i, s, k) -= median[static_cast<std::size_t>(s) * r + k];
}

bool commensurate(BlockTable& x, int v) {
  if (x.r <= 1) return false;
  const int items = x.g * x.b;
  for (int k = 0; k < x.r; ++k) {
    double sum = 0;
    for (int p = 0; p < items; ++p) {
      const double xp = x.x[static_cast<std::size_t>(p) * x.r + k];
      for (int q = 0; q < items; ++q) {
        const double diff = std::fabs(xp - x.x[static_cast<std::size_t>(q) * x.r + k]);
        sum += v == 2 ? diff * diff : diff;
      }
    }
    // Two items with values 0 and 3 give 6 for v = 1 and sqrt(18) for v = 2, as the pair counts in
    // both orders.
    const double c = v == 2 ? std::sqrt(sum) : sum;
    if (c == 0.0) continue;  // a constant variable: nothing to scale
    for (int p = 0; p < items; ++p) x.x[static_cast<std::size_t>(p) * x.r + k] /= c;
  }
  return true;
}

MrbpResult mrbpStatistic(const BlockTable& x, int v) {
  MrbpResult out;
  const int g = x.g, b = x.b, r = x.r;
  const auto dist = [&](int i, int s, int k, int t) {
    double sum = 0;
    for (int c = 0; c < r; ++c) {
      const double d = x.at(i, s, c) - x.at(k, t, c);
      sum += d * d;
    }
    return v == 2 ? sum : std::sqrt(sum);
  };
  const std::size_t gg = static_cast<std::size_t>(g) * g;
  // The double-centred table of each block pair s < t, at pairIndex(s, t).
  const auto pairIndex = [b](int s, int t) {
    // For b = 4, (0,1) to (0,3) get 0 to 2, (1,2) gets 3 and (2,3) gets 5. Needs s < t; the
    // product is even before the halving, so the division is exact.
    return static_cast<std::size_t>(s) * (2 * b - s - 1) / 2 + (t - s - 1);
  };
  const std::size_t pairs = static_cast<std::size_t>(b) * (b - 1) / 2;
  std::vector<double> centred(pairs * gg);
  double within = 0, total = 0, squares = 0, cubes = 0;
  std::vector<double> a(gg), rowMean(g), colMean(g);
  for (int s = 0; s < b; ++s) {
    for (int t = s + 1; t < b; ++t) {
      double sum = 0;
      for (int i = 0; i < g; ++i)
        for (int k = 0; k < g; ++k) {
          const double d = dist(i, s, k, t);
          a[static_cast<std::size_t>(i) * g + k] = d;
          sum += d;
        }
      // The diagonal holds the distances of a group to itself in the other block, which is this
      // block pair's share of delta.
      for (int i = 0; i < g; ++i) within += a[static_cast<std::size_t>(i) * g + i];
      // Under a random relabelling each of the g diagonal cells has mean sum / g^2, so together
      // they expect sum / g.
      total += sum / g;
      for (int i = 0; i < g; ++i) {
        double rs = 0, cs = 0;
        for (int k = 0; k < g; ++k) {
          rs += a[static_cast<std::size_t>(i) * g + k];
          cs += a[static_cast<std::size_t>(k) * g + i];
        }
        rowMean[i] = rs / g;
        colMean[i] = cs / g;
      }
      const double grand = sum / static_cast<double>(gg);
      double* bst = centred.data() + pairIndex(s, t) * gg;
      for (int i = 0; i < g; ++i)
        for (int k = 0; k < g; ++k) {
          // Rows and columns of the centred table sum to 0, so its diagonal sum has mean 0 under
          // relabelling and the squares and cubes lead straight to central moments.
          const double c = a[static_cast<std::size_t>(i) * g + k] - rowMean[i] - colMean[k] + grand;
          bst[static_cast<std::size_t>(i) * g + k] = c;
          squares += c * c;
          cubes += c * c * c;
        }
    }
  }

  // Block triangles s < t < u: one slot per s, gathered in block order.
  std::vector<double> tri(b, 0.0);
  // Each s writes only its own slot, so no lock is needed, and adding the slots in order keeps the
  // rounding independent of scheduling.
  fw::eng::parallelFor(0, b, [&](int s) {
    std::vector<double> prod(gg);
    double sum = 0;
    for (int t = s + 1; t < b; ++t) {
      const double* bst = centred.data() + pairIndex(s, t) * gg;
      for (int u = t + 1; u < b; ++u) {
        const double* bsu = centred.data() + pairIndex(s, u) * gg;
        const double* btu = centred.data() + pairIndex(t, u) * gg;
        // H = sum over i, k, n of B_st(i,k) B_su(i,n) B_tu(k,n).
        for (int i = 0; i < g; ++i)
          for (int k = 0; k < g; ++k) {
            double dot = 0;
            for (int m = 0; m < g; ++m)
              dot += bsu[static_cast<std::size_t>(i) * g + m] *
                     btu[static_cast<std::size_t>(k) * g + m];
            sum += bst[static_cast<std::size_t>(i) * g + k] * dot;
          }
      }
    }
    tri[s] = sum;
  });
  const double triangles = std::accumulate(tri.begin(), tri.end(), 0.0);

  // K counts the within-group distances, 18 for g = 3 and b = 4.
  const double K = static_cast<double>(g) * b * (b - 1) / 2.0;
  const double gm1 = g - 1.0;
  out.delta = within / K;
  out.mean = total / K;
  out.variance = squares / gm1 / (K * K);
  // For g = 2 the centred table holds c and -c twice each, so the cubes cancel and the term is 0
  // without dividing by g - 2.
  const double cubeTerm = g > 2 ? g / (gm1 * (g - 2.0)) * cubes : 0.0;
  // The 6 counts the orders in which three different block pairs meet in the cube of the sum.
  const double m3 = (cubeTerm + 6.0 * triangles / (gm1 * gm1)) / (K * K * K);
  out.a = out.mean == 0.0 ? 0.0 : 1.0 - out.delta / out.mean;
  // Without a positive variance t, skewness and p stay 0 and the flags false; the NaN that g = 1
  // gives fails this test too.
  if (out.variance > 0.0 && std::isfinite(out.variance)) {
    const double sigma = std::sqrt(out.variance);
    out.t = (out.delta - out.mean) / sigma;
    out.skewness = m3 / (sigma * out.variance);
    out.hasSkewness = std::isfinite(out.skewness);
    if (out.hasSkewness) {
      out.p = pearson3Lower(out.t, out.skewness);
      out.hasP = true;
    }
  }
  return out;
}

}  // namespace fw::grouptests
