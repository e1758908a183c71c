// The blocked MRPP statistic (MRBP) of a randomized complete block design: g
// groups, each with exactly one item in each of b blocks. delta is the mean
// distance between the items of one group in different blocks; its exact mean,
// variance and skewness over all (g!)^b relabellings of the groups within the
// blocks come from the double-centred g x g distance tables of the block pairs.
// Also the median alignment within blocks and the commensuration of variables.
#pragma once

#include <span>
#include <vector>

namespace fw::grouptests {

// Responses X(i, s, k) of group i in block s, variable k at
// ((i * b) + s) * r + k (0-based), that is item i * b + s with its r values.
struct BlockTable {
  int g = 0, b = 0, r = 0;
  std::vector<double> x;
  double& at(int i, int s, int k) { return x[(static_cast<std::size_t>(i) * b + s) * r + k]; }
  double at(int i, int s, int k) const { return x[(static_cast<std::size_t>(i) * b + s) * r + k]; }
};

struct MrbpResult {
  double delta = 0, mean = 0, variance = 0, skewness = 0, t = 0, a = 0, p = 0;
  bool hasSkewness = false;  // the variance is above zero
  bool hasP = false;
};

// Subtracts from every response the median of its variable within its block.
// The median is found as the value with the least sum of absolute deviations
// (the mean of the two such values for an even count, within a relative
// tolerance of 1e-10 on the sums).
void alignOnMedians(BlockTable& x);

// Divides each variable by (sum over all ordered pairs of items, an item with
// itself included, of |difference|^v)^(1/v). Only with more than one variable; a
// variable constant over all items (its divisor 0) is left as it is.
// Returns whether the variables were rescaled (r > 1).
bool commensurate(BlockTable& x, int v);

// The statistic with distance (sum of squares)^(v/2): v = 1 Euclidean, 2 squared.
MrbpResult mrbpStatistic(const BlockTable& x, int v);

}  // namespace fw::grouptests
