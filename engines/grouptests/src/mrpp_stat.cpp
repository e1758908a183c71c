// MRPP moments from the sums of the distance matrix (Mielke and Berry's
// permutation moments, written as averages of distance products over distinct
// items). All sums are O(n^2) except the triangle sum S8, an O(n^3) sweep of row
// dot products spread over the cores.
#include "mrpp_stat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#include "fenwix/engine/parallel.h"
#include "pearson3.h"

namespace fw::grouptests {

namespace {
constexpr int kTriangleChunk = 256;  // rows of the triangle sum between two gauge moves
static_assert(kTriangleChunk % kTriangleBlock == 0, "chunks hold whole blocks");

// Two partial sums side by side, added lane by lane: each lane keeps its own pair's
// terms in order, so the vector form rounds as the scalar one does.
using Lanes = double __attribute__((vector_size(16)));
constexpr int kTileRows = 8;               // rows i of one register tile
constexpr int kTileLanes = kTileRows / 2;  // their Lanes
constexpr int kTileCols = 3;               // rows j of one register tile
static_assert(kTriangleBlock % kTileRows == 0, "blocks hold whole tiles");
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(Lanes), "new aligns the packed block");

Lanes lanesAt(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The dot products of the tile's rows i (columns a.. of the packed block, row k of
// the block at packed + k * kTriangleBlock) with rows j + r (r < R) over k > j + r,
// each in k order: first the corner k < j + R that only the lower rows j + r take,
// then the k that all take, in one pass.
template <int R>
void tileDots(const double* packedBlock, int a, const double* d, int n, int j, double shift,
              Lanes (&dot)[kTileCols][kTileLanes]) {
  // The block comes from new, aligned to 16 bytes, and every tile starts at an even column.
  const auto* packed = static_cast<const double*>(__builtin_assume_aligned(packedBlock, 16));
  Lanes acc[R][kTileLanes] = {};
  const double* rj[R];
  for (int r = 0; r < R; ++r) rj[r] = d + static_cast<std::size_t>(j + r) * n;
  for (int r = 0; r < R; ++r)
    for (int k = j + r + 1; k < j + R; ++k) {
      const double* col = packed + static_cast<std::size_t>(k) * kTriangleBlock + a;
      const double x = rj[r][k] - shift;
      const Lanes b = {x, x};
      for (int l = 0; l < kTileLanes; ++l) acc[r][l] += lanesAt(col + 2 * l) * b;
    }
  for (int k = j + R; k < n; ++k) {
    const double* col = packed + static_cast<std::size_t>(k) * kTriangleBlock + a;
    Lanes c[kTileLanes];
#pragma GCC unroll 8
    for (int l = 0; l < kTileLanes; ++l) c[l] = lanesAt(col + 2 * l);
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      const double x = rj[r][k] - shift;
      const Lanes b = {x, x};
#pragma GCC unroll 8
      for (int l = 0; l < kTileLanes; ++l) acc[r][l] += c[l] * b;
    }
  }
  for (int r = 0; r < R; ++r)
    for (int l = 0; l < kTileLanes; ++l) dot[r][l] = acc[r][l];
}
// The tile's kernel for `cols` rows j (the last tile of a block may hold fewer).
using TileDots = void (*)(const double*, int, const double*, int, int, double,
                          Lanes (&)[kTileCols][kTileLanes]);
template <std::size_t... C>
TileDots tileDotsFor(int cols, std::index_sequence<C...>) {
  constexpr TileDots kernels[] = {tileDots<static_cast<int>(C) + 1>...};
  return kernels[cols - 1];
}
TileDots tileDotsOf(int cols) { return tileDotsFor(cols, std::make_index_sequence<kTileCols>{}); }
}  // namespace

void triangleSums(std::span<const double> d, int n, int first, int last, std::span<double> tri,
                  double shift) {
  constexpr int B = kTriangleBlock;
  const int rows = last - first;
  // The block's rows interleaved by column (d(first + b, k) at k * B + b, which is row
  // k's own run of columns first.. as the matrix is symmetric), so that one pass over
  // rows j serves all of them; rows past `last` stay 0.
  std::vector<double> block(static_cast<std::size_t>(n) * B, 0.0);
  for (int k = first + 1; k < n; ++k) {
    const double* from = d.data() + static_cast<std::size_t>(k) * n + first;
    double* to = block.data() + static_cast<std::size_t>(k) * B;
    for (int b = 0; b < rows; ++b) to[b] = from[b] - shift;
  }
  double sum[B] = {};
  Lanes dot[kTileCols][kTileLanes];
  for (int j = first + 1; j < n; j += kTileCols) {
    const int cols = std::min(kTileCols, n - j);
    // Tiles of rows i with a pair i < j + cols - 1 left; each row's sum takes its
    // terms d(i,j) dot(i,j) in j order.
    for (int a = 0; a < rows && first + a < j + cols - 1; a += kTileRows) {
      tileDotsOf(cols)(block.data(), a, d.data(), n, j, shift, dot);
      const int upto = std::min(rows - a, kTileRows);
      for (int b = 0; b < upto; ++b)
        for (int r = 0; r < cols; ++r)
          if (first + a + b < j + r)
            sum[a + b] += block[static_cast<std::size_t>(j + r) * B + a + b] * dot[r][b / 2][b % 2];
    }
  }
  for (int b = 0; b < rows; ++b) tri[static_cast<std::size_t>(first + b)] = sum[b];
}

fw::eng::EngineError triangleSum(std::span<const double> d, int n, const fw::eng::StepTick& tick,
                                 double& s8, double shift) {
  fw::eng::EngineError err;
  // One slot per first item, gathered in item order; the rows go out in chunks so
  // that the gauge moves and a cancel is seen between them, each chunk in blocks.
  std::vector<double> tri(std::max(n, 0), 0.0);
  const int rows = std::max(n - 2, 0);
  for (int first = 0; first < rows; first += kTriangleChunk) {
    if (tick && tick(1, n - 2, first + 1)) return err.set(kErrCancelled), err;
    const int last = std::min(first + kTriangleChunk, rows);
    const int blocks = (last - first + kTriangleBlock - 1) / kTriangleBlock;
    fw::eng::parallelFor(0, blocks, [&](int b) {
      const int i0 = first + b * kTriangleBlock;
      triangleSums(d, n, i0, std::min(i0 + kTriangleBlock, last), tri, shift);
    });
  }
  s8 = std::accumulate(tri.begin(), tri.end(), 0.0);
  return err;
}

namespace {

// The mean of the off-diagonal distances (n > 1): their sum over the pairs, corrected by the
// mean of the deviations from it.
double centredMean(std::span<const double> d, int n) {
  const double pairs = static_cast<double>(n) * (n - 1) / 2;
  double sum = 0, residual = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) sum += d[static_cast<std::size_t>(i) * n + j];
  const double mean = sum / pairs;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) residual += d[static_cast<std::size_t>(i) * n + j] - mean;
  return mean + residual / pairs;
}

}  // namespace

Weighting weightingOf(int option) {
  switch (option) {
    case 2:
      return Weighting::SizeLessOne;
    case 3:
      return Weighting::Equal;
    case 4:
      return Weighting::Pairs;
    default:
      return Weighting::Size;
  }
}

fw::eng::EngineError mrppStatistic(const MrppInput& in, MrppResult& out,
                                   const fw::eng::StepTick& tick) {
  fw::eng::EngineError err;
  const int n = in.n;
  const int groups = static_cast<int>(in.sizes.size());
  const auto D = [&](int i, int j) { return in.d[static_cast<std::size_t>(i) * n + j]; };

  // Step 3: sums over pairs, within-group sums.
  double s1 = 0;
  std::vector<double> within(groups, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double x = D(i, j);
      s1 += x;
      if (in.groupOf[i] == in.groupOf[j]) within[in.groupOf[i]] += x;
    }
  }
  s1 *= 2;
  for (double& w : within) w *= 2;

  // The moments of delta about its mean are those of the distances less any one constant
  // (delta and its mean move by it alike, the weights summing to 1): they are taken from
  // the distances less their mean, whose products keep the digits that products of
  // distances sharing a large part (an offset, items far from all others) would cancel.
  // Off the diagonal (the sums below take no diagonal value but the rows' sums, which take
  // it as 0).
  const double offset = n > 1 ? centredMean(in.d, n) : 0.0;
  const auto C = [&](int i, int j) { return i == j ? 0.0 : D(i, j) - offset; };
  double c1 = 0, s2 = 0, s3 = 0, withinC = 0;
  std::vector<double> r1(n, 0.0), r2(n, 0.0), withinGroupC(groups, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double x = C(i, j);
      c1 += x;
      s2 += x * x;
      s3 += x * x * x;
      if (in.groupOf[i] == in.groupOf[j]) withinGroupC[in.groupOf[i]] += x;
    }
  }
  c1 *= 2;
  s2 *= 2;
  s3 *= 2;
  for (int i = 0; i < n; ++i) {
    double a = 0, b = 0;
    for (int j = 0; j < n; ++j) {
      const double x = C(i, j);
      a += x;
      b += x * x;
    }
    r1[i] = a;
    r2[i] = b;
  }

  // Step 8: weights; step 9: group means and delta.
  long long sumPairs = 0;
  for (int s : in.sizes) sumPairs += static_cast<long long>(s) * (s - 1);
  out.weight.assign(groups, 0.0);
  out.xi.assign(groups, 0.0);
  out.delta = 0;
  for (int g = 0; g < groups; ++g) {
    const double ng = in.sizes[g];
    double c = 0;
    switch (in.weighting) {
      case Weighting::Size:
        c = ng / n;
        break;
      case Weighting::SizeLessOne:
        c = (ng - 1) / (n - groups);
        break;
      case Weighting::Equal:
        c = 1.0 / groups;
        break;
      case Weighting::Pairs:
        c = static_cast<double>(static_cast<long long>(in.sizes[g]) * (in.sizes[g] - 1)) /
            static_cast<double>(sumPairs);
        break;
    }
    out.weight[g] = c;
    out.xi[g] = within[g] / (ng * (ng - 1));
    out.delta += c * out.xi[g];
    withinC += c * (2 * withinGroupC[g] / (ng * (ng - 1)));
  }

  // Step 10.
  double s8 = 0;
  if ((err = triangleSum(in.d, n, tick, s8, offset))) return err;

  // Step 11.
  double s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  for (int i = 0; i < n; ++i) {
    s4 += r1[i] * r1[i];
    s5 += r1[i] * r2[i];
    s6 += r1[i] * r1[i] * r1[i];
    double row = 0;
    for (int j = i + 1; j < n; ++j) row += r1[j] * C(i, j);
    s7 += r1[i] * row;
  }

  // Averages of distance products over distinct items.
  const double N = n;
  const double p2 = N * (N - 1), p3 = p2 * (N - 2), p4 = p3 * (N - 3), p5 = p4 * (N - 4),
               p6 = p5 * (N - 5);
  const double mu = s1 / p2;
  out.mean = mu;
  out.a = mu == 0.0 ? 0.0 : 1.0 - out.delta / mu;
  out.hasT = out.hasSkewness = out.hasP = false;
  out.variance = out.skewness = out.t = out.p = 0;
  if (n < kMinItemsVariance) return err;
  // From here on the sums are those of the centred distances, whose mean is c1 / p2 (0 but
  // for rounding) and the centred delta's withinC.
  const double s1c = c1, muC = c1 / p2;

  const double d2 = s2 / p2, d3 = s3 / p2;
  const double d2p = (s4 - s2) / p3, d3p = (s5 - s3) / p3;
  const double d2pp = (s1c * s1c - 4 * p3 * d2p - 2 * s2) / p4;
  const double d3pp = (s1c * s2 - 4 * p3 * d3p - 2 * s3) / p4;
  const double d3t = 6 * s8 / p3;
  const double d3path = (2 * s7 - 2 * p3 * d3p - p3 * d3t - s3) / p4;
  const double d3star = (s6 - 3 * p3 * d3p - s3) / p4;

  // Per-group sums of the weights.
  double u1 = 0, u2 = 0, u3 = 0, u4 = 0, u5 = 0, u6 = 0, u7 = 0, u8 = 0;
  for (int g = 0; g < groups; ++g) {
    const double m = in.sizes[g], c = out.weight[g], a = m * (m - 1);
    u1 += c * c / a;
    u2 += c * c / m;
    u3 += 4 * c * c * c / (a * a);
    u4 += 8 * c * c * c * (m - 2) / (a * a);
    u5 += 8 * c * c * c * (m - 2) * (m - 3) / (a * a);
    u6 += 6 * c * c * (c * (m - 2) * (m - 3) / a + 1 - c) / a;
    u7 += 12 * c * c * (c * (m - 2) * (m - 3) * (m - 4) + a * (1 - c) * (m - 2)) / (a * a);
    u8 += c * (c * c * (m - 2) * (m - 3) * (m - 4) * (m - 5) / (a * a) +
               3 * c * (1 - c) * (m - 2) * (m - 3) / a + (1 - c) * (1 - 2 * c));
  }

  const double var = 2 * (d2 - 2 * d2p + d2pp) * (u1 - 1 / p2) + 4 * (d2p - d2pp) * (u2 - 1 / N);
  out.variance = var;
  if (!(var > 0.0) || !std::isfinite(var)) return err;
  const double sigma = std::sqrt(var);
  out.t = (withinC - muC) / sigma;
  out.hasT = true;
  if (n < kMinItemsSkewness) return err;

  const double d3five =
      (d2p * s1c * p3 - 4 * p4 * d3path - 2 * p4 * d3star - 4 * p3 * d3p - 2 * p3 * d3t) / p5;
  const double d3six = (d2pp * s1c * p4 - 8 * p5 * d3five - 4 * p4 * d3pp - 8 * p4 * d3path) / p6;
  const double e3 = d3 * u3 + (3 * d3p + d3t) * u4 + (3 * d3path + d3star) * u5 + d3pp * u6 +
                    d3five * u7 + d3six * u8;
  out.skewness = (e3 - 3 * var * muC - muC * muC * muC) / (sigma * var);
  if (!std::isfinite(out.skewness)) return err;
  out.hasSkewness = true;
  out.p = pearson3Lower(out.t, out.skewness);
  out.hasP = true;
  return err;
}

fw::eng::EngineError rankDistances(std::span<double> d, int n, const RankProgress& progress) {
  fw::eng::EngineError err;
  const std::size_t m = static_cast<std::size_t>(n) * (n + 1) / 2;
  std::vector<float> values;
  values.reserve(m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j)
      values.push_back(static_cast<float>(d[static_cast<std::size_t>(i) * n + j]));
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  if (progress.caption && progress.caption(kAdjustingTiesCaption))
    return err.set(kErrCancelled), err;
  const float count = static_cast<float>(m);
  const auto total = static_cast<int>(m);
  std::size_t p = 0;
  while (p < m) {
    if (progress.tick && progress.tick(1, total, static_cast<int>(p + 1)))
      return err.set(kErrCancelled), err;
    std::size_t q = p + 1;
    while (q < m && values[order[q]] == values[order[p]]) ++q;
    const float ties = static_cast<float>(q - p - 1);
    const float rank = (static_cast<float>(p + 1) + ties / 2.0f) / count;
    for (std::size_t k = p; k < q; ++k) values[order[k]] = rank;
    p = q;
  }
  std::size_t k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j, ++k) {
      d[static_cast<std::size_t>(i) * n + j] = values[k];
      d[static_cast<std::size_t>(j) * n + i] = values[k];
    }
  const double r0 = d[0];
  for (double& x : d) x = std::max(0.0, x - r0);
  return err;
}

}  // namespace fw::grouptests
