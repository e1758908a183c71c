// The agglomeration kernel against a naive re-implementation that scans the whole
// upper triangle every cycle (the first strict minimum in row order) and applies
// the combinatorial formula from its published coefficient table; on data full of
// ties the neighbour-list search must pick the very same pairs. Small cases are
// checked against hand calculations.
#include "fenwix/linkage/agglomerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using fw::linkage::Agglomeration;
using fw::linkage::Fusion;
using fw::linkage::Method;
using fw::linkage::UpperTriangle;

// The full-scan algorithm on a square matrix, with the coefficients written out
// from the table (ap, aq, b, g).
std::vector<Fusion> naive(std::vector<float> d, int n, Method m, float beta) {
  std::vector<int> size(static_cast<std::size_t>(n), 1);
  const auto at = [&](int i, int j) -> float& { return d[static_cast<std::size_t>(i) * n + j]; };
  std::vector<Fusion> out;
  float objective = 0.0f;
  for (int cycle = 1; cycle < n; ++cycle) {
    int j0 = 1;
    while (size[j0] == 0) ++j0;
    float best = at(0, j0);
    int p = 0, q = j0;
    for (int i = 0; i < n - 1; ++i) {
      if (size[i] == 0) continue;
      for (int j = i + 1; j < n; ++j)
        if (size[j] > 0 && at(i, j) < best) {
          best = at(i, j);
          p = i;
          q = j;
        }
    }
    objective = objective + 0.5f * best;
    const float np = static_cast<float>(size[p]), nq = static_cast<float>(size[q]);
    for (int k = 0; k < n; ++k) {
      if (k == p || k == q || size[k] == 0) continue;
      const float nk = static_cast<float>(size[k]);
      float ap = 0.5f, aq = 0.5f, b = 0.0f, g = 0.0f;
      switch (m) {
        case Method::NearestNeighbor:
          g = -0.5f;
          break;
        case Method::FarthestNeighbor:
          g = 0.5f;
          break;
        case Method::Median:
          b = -0.25f;
          break;
        case Method::GroupAverage:
          ap = np / (np + nq);
          aq = nq / (np + nq);
          break;
        case Method::Centroid:
          ap = np / (np + nq);
          aq = nq / (np + nq);
          b = -(ap * aq);
          break;
        case Method::Ward:
          ap = (nk + np) / (nk + np + nq);
          aq = (nk + nq) / (nk + np + nq);
          b = -nk / (nk + np + nq);
          break;
        case Method::FlexibleBeta:
          ap = aq = (1.0f - beta) / 2.0f;
          b = beta;
          break;
        case Method::McQuitty:
          break;
      }
      const long double kp = at(k, p), kq = at(k, q);
      const long double v = static_cast<long double>(ap) * kp + static_cast<long double>(aq) * kq +
                            static_cast<long double>(b) * at(p, q) +
                            static_cast<long double>(g) * std::fabs(kp - kq);
      at(k, p) = at(p, k) = static_cast<float>(v);
    }
    out.push_back({p, q, static_cast<int>(np), static_cast<int>(nq), best, objective});
    size[p] += size[q];
    size[q] = 0;
  }
  return out;
}

// The kernel run to the end on the upper triangle of `d`; `keep` receives it.
std::vector<Fusion> fast(const std::vector<float>& d, int n, Method m, float beta,
                         std::unique_ptr<Agglomeration>* keep = nullptr) {
  UpperTriangle t(n);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) t.at(i, j) = d[static_cast<std::size_t>(i) * n + j];
  auto a = std::make_unique<Agglomeration>(std::move(t), m, beta);
  std::vector<Fusion> out;
  Fusion f;
  while (a->step(f)) out.push_back(f);
  if (keep) *keep = std::move(a);
  return out;
}

// Squared distances of points with a few integer coordinates: many equal distances.
std::vector<float> tiedDistances(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> coord(0, 3);
  std::vector<int> x(static_cast<std::size_t>(n) * 2);
  for (int& v : x) v = coord(gen);
  std::vector<float> d(static_cast<std::size_t>(n) * n, 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = x[2 * i] - x[2 * j], b = x[2 * i + 1] - x[2 * j + 1];
      d[static_cast<std::size_t>(i) * n + j] = static_cast<float>(a * a + b * b);
    }
  return d;
}

// Uniform random distances, almost free of ties.
std::vector<float> randomDistances(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(0.1f, 50.0f);
  std::vector<float> d(static_cast<std::size_t>(n) * n, 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      d[static_cast<std::size_t>(i) * n + j] = d[static_cast<std::size_t>(j) * n + i] = u(gen);
  return d;
}

constexpr Method kMethods[] = {Method::NearestNeighbor, Method::FarthestNeighbor, Method::Median,
                               Method::GroupAverage,    Method::Centroid,         Method::Ward,
                               Method::FlexibleBeta,    Method::McQuitty};

TEST(Agglomeration, PicksTheSamePairsAsTheFullScanForEveryMethod) {
  for (Method m : kMethods) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      const int n = 24 + static_cast<int>(seed) * 7;
      for (int kind = 0; kind < 2; ++kind) {
        const auto d = kind == 0 ? tiedDistances(n, seed) : randomDistances(n, seed);
        const auto want = naive(d, n, m, -0.25f);
        const auto got = fast(d, n, m, -0.25f);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t c = 0; c < want.size(); ++c) {
          SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(m) << " seed " << seed
                                          << " kind " << kind << " cycle " << c + 1);
          ASSERT_EQ(got[c].p, want[c].p);
          ASSERT_EQ(got[c].q, want[c].q);
          ASSERT_EQ(got[c].np, want[c].np);
          ASSERT_EQ(got[c].nq, want[c].nq);
          ASSERT_EQ(got[c].level, want[c].level);  // the same operations, bit for bit
        }
      }
    }
  }
}

TEST(Agglomeration, TwoItemsFuseOnceAtHalfTheirDistance) {
  const auto got = fast({0, 7, 7, 0}, 2, Method::GroupAverage, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].p, 0);
  EXPECT_EQ(got[0].q, 1);
  EXPECT_FLOAT_EQ(got[0].level, 3.5f);
}

TEST(Agglomeration, EqualDistancesGoToTheLowestFirstThenSecondItem) {
  // Items 2-3 and 1-4 (1-based) at distance 1, everything else at 2: the scan meets
  // (1, 4) before (2, 3).
  std::vector<float> d = {0, 2, 2, 1,  //
                          2, 0, 1, 2,  //
                          2, 1, 0, 2,  //
                          1, 2, 2, 0};
  const auto got = fast(d, 4, Method::FarthestNeighbor, 0);
  EXPECT_EQ(got[0].p, 0);
  EXPECT_EQ(got[0].q, 3);
  EXPECT_EQ(got[1].p, 1);
  EXPECT_EQ(got[1].q, 2);
  // Levels are the running total of half the fused distances: 0.5, 1, then the
  // farthest pair (2) gives 2.
  EXPECT_FLOAT_EQ(got[0].level, 0.5f);
  EXPECT_FLOAT_EQ(got[1].level, 1.0f);
  EXPECT_FLOAT_EQ(got[2].level, 2.0f);
}

TEST(Agglomeration, CentroidAndMedianLevelsNeverFallOnNonNegativeDistances) {
  const int n = 30;
  const auto d = randomDistances(n, 11);
  for (Method m : {Method::Centroid, Method::Median}) {
    const auto got = fast(d, n, m, 0);
    for (std::size_t c = 1; c < got.size(); ++c) EXPECT_GE(got[c].level, got[c - 1].level);
  }
}

TEST(Agglomeration, NearestNeighbourOrderIsTheSameOnSquaredAndPlainDistances) {
  const int n = 20;
  auto d = randomDistances(n, 5);
  const auto plain = fast(d, n, Method::NearestNeighbor, 0);
  for (float& v : d) v *= v;
  const auto squared = fast(d, n, Method::NearestNeighbor, 0);
  for (std::size_t c = 0; c < plain.size(); ++c) {
    EXPECT_EQ(plain[c].p, squared[c].p);
    EXPECT_EQ(plain[c].q, squared[c].q);
  }
}

TEST(Agglomeration, ChainListsTheAbsorbedClusterAfterTheSurvivorAndCountsDepths) {
  // Points 0, 1, 3, 7 on a line (squared distances): nearest neighbour joins
  // (1,2), then (1,3), then (1,4): one item at a time.
  const float x[] = {0, 1, 3, 7};
  std::vector<float> d(16);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) d[i * 4 + j] = (x[i] - x[j]) * (x[i] - x[j]);
  std::unique_ptr<Agglomeration> a;
  const auto got = fast(d, 4, Method::NearestNeighbor, 0, &a);
  std::vector<int> order;
  a->forEachMember(0, [&](int i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(a->depths(), (std::vector<int>{3, 3, 2, 1}));
  EXPECT_EQ(a->sizes(), (std::vector<int>{4, 0, 0, 0}));
  // Levels: 1/2, then + 4/2, then + 16/2.
  EXPECT_FLOAT_EQ(got[2].level, 10.5f);
}

TEST(Agglomeration, FlexibleBetaCoefficients) {
  const auto c = fw::linkage::coefficients(Method::FlexibleBeta, 0.25f, 3, 5, 2);
  EXPECT_FLOAT_EQ(c.ap, 0.375f);
  EXPECT_FLOAT_EQ(c.aq, 0.375f);
  EXPECT_FLOAT_EQ(c.b, 0.25f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  const auto w = fw::linkage::coefficients(Method::Ward, 0, 1, 2, 3);
  EXPECT_FLOAT_EQ(w.ap, 4.0f / 6.0f);
  EXPECT_FLOAT_EQ(w.aq, 5.0f / 6.0f);
  EXPECT_FLOAT_EQ(w.b, -0.5f);
}

TEST(Agglomeration, CentroidFromTheDataRecomputesTheFusedClustersDistances) {
  // Rows (1,0), (1,1), (0,4): after 1 and 2 fuse, the cluster's sum is (2,1) over
  // 2 members; to item 3: s = |0 - 1| + |4 - 0.5| = 4.5, r = 4.5 / (4 + 1.5) = 9/11.
  fw::linkage::CentroidData data;
  data.p = 2;
  data.x = {1, 0, 1, 1, 0, 4};
  data.totals = {1, 2, 4};
  UpperTriangle t(3);
  t.at(0, 1) = 0.1f;
  t.at(0, 2) = 0.9f;
  t.at(1, 2) = 0.8f;
  Agglomeration a(std::move(t), Method::Centroid, 0, &data);
  Fusion f;
  ASSERT_TRUE(a.step(f));
  EXPECT_EQ(f.p, 0);
  EXPECT_EQ(f.q, 1);
  EXPECT_FLOAT_EQ(a.distance(0, 2), (9.0f / 11.0f) * (9.0f / 11.0f));
}

TEST(Agglomeration, AnUpdateBeyondSinglePrecisionStopsTheRun) {
  // Flexible beta far beyond its useful range blows the distances up.
  UpperTriangle t(3);
  t.at(0, 1) = 1.0f;
  t.at(0, 2) = 3e38f;
  t.at(1, 2) = 2e38f;
  Agglomeration a(std::move(t), Method::FlexibleBeta, -3.0f);
  Fusion f;
  EXPECT_FALSE(a.step(f));
  EXPECT_TRUE(a.nonFinite());
}

}  // namespace
