// Species-area curve kernels (see accum.h).
#include "fenwix/structure/accum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fw::structure::accum {

namespace {

// v' = (a v + b) mod m, and the same map applied `steps` times.
struct Affine {
  std::uint32_t m, a, b;
  constexpr Affine times(int steps) const {
    std::uint64_t a2 = 1, b2 = 0;
    for (int i = 0; i < steps; ++i) {
      a2 = a2 * a % m;
      b2 = (b2 * a + b) % m;
    }
    return {m, static_cast<std::uint32_t>(a2), static_cast<std::uint32_t>(b2)};
  }
  constexpr std::uint32_t operator()(std::uint32_t v) const { return (a * v + b) % m; }
};

// a (v + c) = a v + a c: the three generators with the constants added before.
constexpr Affine kX{30269, 171, 171 * 1}, kY{30307, 172, 172 * 3}, kZ{30323, 170, 170 * 7};

}  // namespace

WhRand::WhRand() {
  vx_[kBlock - 1] = 1 - 1;
  vy_[kBlock - 1] = 10000 - 3;
  vz_[kBlock - 1] = 3000 - 7;
}

void WhRand::refill() {
  static constexpr Affine jx = kX.times(kLanes), jy = kY.times(kLanes), jz = kZ.times(kLanes);
  std::uint32_t x = vx_[kBlock - 1], y = vy_[kBlock - 1], z = vz_[kBlock - 1];
  for (int i = 0; i < kLanes; ++i) {
    vx_[i] = x = kX(x);
    vy_[i] = y = kY(y);
    vz_[i] = z = kZ(z);
  }
  for (int i = kLanes; i < kBlock; ++i) {
    vx_[i] = jx(vx_[i - kLanes]);
    vy_[i] = jy(vy_[i - kLanes]);
    vz_[i] = jz(vz_[i - kLanes]);
  }
  for (int i = 0; i < kBlock; ++i) {
    const float s = static_cast<float>(static_cast<double>(vx_[i]) / 30269.0 +
                                       static_cast<double>(vy_[i]) / 30307.0 +
                                       static_cast<double>(vz_[i]) / 30323.0);
    // s lies in [0, 3): truncating through int is std::trunc, without a call.
    u_[i] = s - static_cast<float>(static_cast<int>(s));
  }
  pos_ = 0;
}

bool SubsetCount::enumerate(int m, int n) {
  if (k_ < kEnumerationLimit) k_ = (k_ / m) * (n - m + 1);
  return k_ < kEnumerationLimit;
}

void firstSubset(std::span<int> rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<int>(k);
}

bool nextSubset(std::span<int> rows, int n) {
  const int m = static_cast<int>(rows.size());
  // The limit of position k (0-based) is k + n - m.
  int k = m - 1;
  while (k >= 0 && rows[k] >= k + n - m) --k;
  if (k < 0) return false;
  ++rows[k];
  for (int q = k + 1; q < m; ++q) rows[q] = rows[q - 1] + 1;
  return true;
}

void drawSubset(WhRand& g, int n, int m, std::vector<char>& marks, std::vector<int>& rows) {
  const bool complement = 2 * m > n;
  const int t = complement ? n - m : m;
  // floor(n u) is n when n u rounds up to n: that row is beyond n, so it stays
  // marked and is drawn again like a taken row. Every draw is stored and counted
  // only when its row was free, with no branch on the outcome (which is close to a
  // coin toss once half the rows are taken): the same numbers are drawn in the same
  // order and the same rows kept as when each draw is tested in turn.
  marks.assign(static_cast<std::size_t>(n) + 1, 0);
  marks[static_cast<std::size_t>(n)] = 1;
  rows.resize(static_cast<std::size_t>(t) + 1);
  int* const picked = rows.data();
  char* const taken = marks.data();
  const auto scale = static_cast<float>(n);
  for (int drawn = 0; drawn < t;) {
    const int r = static_cast<int>(scale * g.next());
    const int fresh = taken[r] ^ 1;
    taken[r] = 1;
    picked[drawn] = r;
    drawn += fresh;
  }
  if (complement) {
    // The rows not drawn, ascending, again without a branch on each row.
    rows.resize(static_cast<std::size_t>(n) + 1);
    int* const rest = rows.data();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      rest[kept] = i;
      kept += taken[i] ^ 1;
    }
    rows.resize(static_cast<std::size_t>(kept));
  } else {
    rows.resize(static_cast<std::size_t>(t));
  }
}

int composite(const fw::eng::DataView& x, std::span<const int> rows, std::span<float> out) {
  // Row by row, so that a row-major matrix is read along its rows; each column
  // still adds its values in the order of the list. A value that is not positive
  // adds +0, which leaves a sum of positive values (never -0) unchanged, and a
  // column holds a positive value exactly when its sum is positive.
  const int p = x.variables;
  float* sum = out.data();
  std::fill(sum, sum + p, 0.0f);
  const float* data = x.data.data();
  const std::size_t vs = x.variableStride;
  for (int i : rows) {
    const float* row = data + static_cast<std::size_t>(i) * x.itemStride;
    if (vs == 1) {
      for (int k = 0; k < p; ++k) sum[k] += row[k] > 0.0f ? row[k] : 0.0f;
    } else {
      for (int k = 0; k < p; ++k) {
        const float v = row[static_cast<std::size_t>(k) * vs];
        sum[k] += v > 0.0f ? v : 0.0f;
      }
    }
  }
  int species = 0;
  const float m = static_cast<float>(rows.size());
  for (int k = 0; k < p; ++k) {
    if (sum[k] > 0.0f) ++species;
    sum[k] /= m;
  }
  return species;
}

void SizeSums::add(int species, float distance) {
  speciesSum_ += static_cast<float>(species);
  ++count_;
  speciesSquares_ += static_cast<double>(species) * species;
  distanceSum_ += distance;
  distanceSquares_ += static_cast<double>(distance) * distance;
}

namespace {

// The sample standard deviation from the sums, or none when the variance is
// negative beyond rounding.
std::optional<float> deviation(double sum, double squares, int n) {
  if (n <= 1) return 0.0f;
  double var = (squares - sum * sum / n) / (n - 1);
  if (var < 0.0) {
    if (var > -kVarianceTolerance)
      var = 0.0;
    else
      return std::nullopt;
  }
  return static_cast<float>(std::sqrt(var));
}

}  // namespace

std::optional<SizeSums::Stats> SizeSums::stats() const {
  Stats s;
  if (count_ == 0) return s;
  s.avgSpecies = speciesSum_ / static_cast<float>(count_);
  s.avgDistance = static_cast<float>(distanceSum_ / count_);
  const auto sdS = deviation(speciesSum_, speciesSquares_, count_);
  const auto sdD = deviation(distanceSum_, distanceSquares_, count_);
  if (!sdS || !sdD) return std::nullopt;
  s.sdSpecies = *sdS;
  s.sdDistance = *sdD;
  return s;
}

Jackknife jackknife(const fw::eng::DataView& x) {
  Jackknife j;
  j.observed = static_cast<float>(x.variables);
  for (int k = 0; k < x.variables; ++k) {
    int q = 0;
    for (int i = 0; i < x.items; ++i)
      if (x.at(i, k) > 0.0f) ++q;
    if (q == 0) {
      j.observed -= 1.0f;
      ++j.emptyColumns;
    } else if (q == 1) {
      j.q1 += 1.0f;
    } else if (q == 2) {
      j.q2 += 1.0f;
    }
  }
  const float n = static_cast<float>(x.items);
  j.first = j.observed + j.q1 * (n - 1.0f) / n;
  if (x.items > 1)
    j.second = j.observed + j.q1 * (2.0f * n - 3.0f) / n -
               j.q2 * (n - 2.0f) * (n - 2.0f) / (n * (n - 1.0f));
  return j;
}

}  // namespace fw::structure::accum
