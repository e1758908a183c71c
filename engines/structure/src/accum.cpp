// Species-area curve kernels (see accum.h).
#include "fenwix/structure/accum.h"

#include <algorithm>
#include <cmath>

namespace fw::structure::accum {

float WhRand::next() {
  x_ = 171 * (x_ % 177) - 2 * (x_ / 177);
  if (x_ < 0) x_ += 30269;
  y_ = 172 * (y_ % 176) - 35 * (y_ / 176);
  if (y_ < 0) y_ += 30307;
  z_ = 170 * (z_ % 178) - 63 * (z_ / 178);
  if (z_ < 0) z_ += 30323;
  const float s = static_cast<float>(x_ / 30269.0 + y_ / 30307.0 + z_ / 30323.0);
  // s lies in [0, 3): truncating through int is std::trunc, without a call.
  const float u = s - static_cast<float>(static_cast<int>(s));
  x_ += 1;
  y_ += 3;
  z_ += 7;
  return u;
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
    rows.clear();
    for (int i = 0; i < n; ++i)
      if (!taken[i]) rows.push_back(i);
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
