// Independent reference computations for the NMS kernel tests, in double
// precision and written the plain way: pool-adjacent-violators with tied
// dissimilarities pooled first, Euclidean distances and Kruskal's stress formula 1.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace nmsref {

// Isotonic fit of d on the order of diss (ascending), each run of equal diss
// forced to one value (the run's mean) before pooling.
inline std::vector<double> pava(const std::vector<double>& d, const std::vector<double>& diss) {
  struct Blk {
    double sum;
    std::size_t count;
    double mean() const { return sum / static_cast<double>(count); }
  };
  std::vector<Blk> stack;
  for (std::size_t p = 0; p < d.size();) {
    Blk b{0.0, 0};
    std::size_t q = p;
    while (q < d.size() && diss[q] == diss[p]) b.sum += d[q++], ++b.count;
    p = q;
    stack.push_back(b);
    while (stack.size() >= 2 && stack[stack.size() - 2].mean() >= stack.back().mean()) {
      const Blk top = stack.back();
      stack.pop_back();
      stack.back().sum += top.sum;
      stack.back().count += top.count;
    }
  }
  std::vector<double> out;
  for (const Blk& b : stack) out.insert(out.end(), b.count, b.mean());
  return out;
}

// Kruskal's stress formula 1 of a configuration (point-major rows of k values)
// over the ranked pairs (hi, lo).
inline double stress(const std::vector<std::vector<double>>& y,
                     const std::vector<std::pair<int, int>>& pairs,
                     const std::vector<double>& diss) {
  std::vector<double> d;
  for (const auto& [hi, lo] : pairs) {
    double s = 0.0;
    for (std::size_t a = 0; a < y[hi].size(); ++a)
      s += (y[hi][a] - y[lo][a]) * (y[hi][a] - y[lo][a]);
    d.push_back(std::sqrt(s));
  }
  const std::vector<double> dh = pava(d, diss);
  double raw = 0.0, tot = 0.0;
  for (std::size_t q = 0; q < d.size(); ++q) {
    raw += (d[q] - dh[q]) * (d[q] - dh[q]);
    tot += d[q] * d[q];
  }
  return std::sqrt(raw / tot);
}

}  // namespace nmsref
