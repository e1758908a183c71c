// The Mantel kernels: the exact mean and variance of Z against all 720
// relabellings of a symmetric and an asymmetric 6 x 6 pair
// (reference/mantel_enumeration.py), r against vegan::mantel, and the
// cross-product under a relabelling.
#include "mantel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "batches.h"
#include "fw_test.h"

namespace {

#include "reference/mantel_enumeration.inc"
#include "reference/matcorr_fidelity_reference.inc"

using namespace fw::grouptests;

std::vector<float> flat(const float (&m)[6][6]) {
  std::vector<float> v;
  for (const auto& row : m)
    for (float x : row) v.push_back(x);
  return v;
}

TEST(Mantel, MomentsEqualFullEnumeration) {
  const std::vector<float> pairs[2][2] = {{flat(kSymA), flat(kSymB)}, {flat(kAsymA), flat(kAsymB)}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "symmetric" : "asymmetric");
    const auto& a = pairs[k][0];
    const auto& b = pairs[k][1];
    const double z = crossProduct(a, b, 6);
    EXPECT_EQ(z, kMantelEnum[k][0]);
    const MantelMoments m = mantelMoments(mantelSums(a, 6), mantelSums(b, 6), z, 6);
    ASSERT_TRUE(m.defined);
    EXPECT_TRUE(fwtest::nearRel(m.mean, kMantelEnum[k][1], 1e-13));
    EXPECT_TRUE(fwtest::nearRel(m.variance, kMantelEnum[k][2], 1e-12));
    // t and p in double precision, against R's pt.
    EXPECT_TRUE(fwtest::nearRel(m.p, kMantelAsymptoticP[k], 1e-12));
  }
}

TEST(Mantel, CorrelationAndRelabelledCrossProduct) {
  const std::vector<float> a = flat(kSymA), b = flat(kSymB);
  float r = 0;
  ASSERT_FALSE(mantelR(a, b, 6, r));
  EXPECT_NEAR(r, kMantelSymR, 1e-6);
  // Relabelling p: Z = sum A(i,j) B(p(i),p(j)).
  const std::vector<std::int32_t> p{3, 0, 5, 1, 4, 2};
  double z = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) z += a[i * 6 + j] * b[p[i] * 6 + p[j]];
  EXPECT_EQ(crossProduct(a, b, 6, p), z);
  // A matrix without variance among its off-diagonal cells has no correlation.
  const std::vector<float> flatOnes(36, 1.0f);
  EXPECT_EQ(mantelR(a, flatOnes, 6, r).code, 26);
  EXPECT_EQ(mantelR(a, b, 1, r).code, 63);
}

}  // namespace

// A batch of randomized runs is shared by the threads that evaluate it: on one thread as on
// eight, each thread's share stays within 5e7 operations (a fraction of a second between two
// gauge calls, so that a cancel is answered within one), and a batch gives every thread a run
// where the runs are light enough. The Mantel test at 3,000 units (9e6 operations a run) and
// a light indicator run.
TEST(Mantel, ABatchOfRunsIsSizedByTheThreadsThatShareIt) {
  struct Case {
    std::int64_t labels, work;
  };
  for (const Case c : {Case{3000, 3000LL * 3000}, Case{200, 200 * 45}}) {
    for (const int threads : {1, 2, 8}) {
      SCOPED_TRACE(std::to_string(c.work) + " a run, " + std::to_string(threads) + " threads");
      const std::int64_t runs = fw::grouptests::runsPerBatch(c.labels, c.work, threads);
      ASSERT_GE(runs, 1);
      const std::int64_t rounds = (runs + threads - 1) / threads;  // runs one thread evaluates
      EXPECT_LE(rounds * c.work, std::max<std::int64_t>(c.work, 50'000'000));
      if (c.work * threads < 50'000'000) {
        EXPECT_GE(runs, threads);
      }
    }
  }
}
