// The Mantel kernels: the exact mean and variance of Z against all 720
// relabellings of a symmetric and an asymmetric 6 x 6 pair
// (reference/mantel_enumeration.py), r against vegan::mantel, and the
// cross-product under a relabelling.
#include "mantel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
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

// Two n x n matrices whose cells differ in size by many orders (a common part of 4e6 and
// spreads from 1e-3 to 1e3), so that any other order of the sums changes the last bits of Z;
// the second is asymmetric with a diagonal of its own where `asymmetric` is set.
struct SquarePair {
  int n;
  std::vector<double> a, b;
};
SquarePair squarePair(int n, bool asymmetric, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto draw = [&] { return 4e6 * u(g) + std::pow(10.0, 6.0 * u(g) - 3.0); };
  SquarePair p{n, std::vector<double>(static_cast<std::size_t>(n) * n, 0.0),
               std::vector<double>(static_cast<std::size_t>(n) * n, 0.0)};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      p.a[static_cast<std::size_t>(i) * n + j] = p.a[static_cast<std::size_t>(j) * n + i] = draw();
      p.b[static_cast<std::size_t>(i) * n + j] = draw();
      p.b[static_cast<std::size_t>(j) * n + i] =
          asymmetric ? draw() : p.b[static_cast<std::size_t>(i) * n + j];
    }
  if (asymmetric)
    for (int i = 0; i < n; ++i) p.b[static_cast<std::size_t>(i) * n + i] = draw();
  return p;
}

// A relabelling drawn by Fisher-Yates from the generator's own numbers.
std::vector<std::int32_t> relabelling(int n, std::mt19937_64& g) {
  std::vector<std::int32_t> p(n);
  for (int i = 0; i < n; ++i) p[i] = i;
  for (int i = n - 1; i > 0; --i) std::swap(p[i], p[g() % static_cast<std::uint64_t>(i + 1)]);
  return p;
}

// Z as the test has always summed it: each row's products in the order of their columns, then
// the rows' sums in the order of the rows.
double rowOrderedZ(const SquarePair& m, const std::vector<std::int32_t>& p) {
  const std::size_t n = static_cast<std::size_t>(m.n);
  double z = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double row = 0;
    for (std::size_t j = 0; j < n; ++j) row += m.a[i * n + j] * m.b[p[i] * n + p[j]];
    z += row;
  }
  return z;
}

// Held as triangles, the matrices give the values their squares gave, to the last bit: Z under
// relabellings (one at a time and in a batch), r, the moments, and the centred Z of the
// randomization test; the asymmetric matrix keeps both its triangles and its diagonal.
TEST(MantelTables, GiveTheSquaresValuesToTheLastBit) {
  for (const bool asymmetric : {false, true}) {
    SCOPED_TRACE(asymmetric ? "asymmetric" : "symmetric");
    const int n = 37;
    const SquarePair m = squarePair(n, asymmetric, asymmetric ? 17 : 5);
    const DistanceTable ta = DistanceTable::fromSquare(m.a, n);
    const DistanceTable tb = DistanceTable::fromSquare(m.b, n);
    EXPECT_TRUE(ta.symmetric());
    EXPECT_EQ(tb.symmetric(), !asymmetric);
    std::mt19937_64 g(99);
    std::vector<std::int32_t> identity(n), batch;
    for (int i = 0; i < n; ++i) identity[i] = i;
    std::vector<std::vector<std::int32_t>> perms = {identity};
    for (int k = 0; k < 5; ++k) perms.push_back(relabelling(n, g));
    for (const auto& p : perms) batch.insert(batch.end(), p.begin(), p.end());
    std::vector<double> z(perms.size());
    crossProducts(ta, tb, batch, static_cast<int>(perms.size()), z);
    EXPECT_EQ(crossProduct(ta, tb), rowOrderedZ(m, identity));
    for (std::size_t k = 0; k < perms.size(); ++k) {
      SCOPED_TRACE(k);
      const double expected = rowOrderedZ(m, perms[k]);
      EXPECT_EQ(crossProduct(ta, tb, perms[k]), expected);
      EXPECT_EQ(z[k], expected);
    }
    const std::span<const double> sa(m.a), sb(m.b);
    float rTable = 0, rSquare = 0;
    ASSERT_FALSE(mantelR(ta, tb, rTable));
    ASSERT_FALSE(mantelR(sa, sb, n, rSquare));
    EXPECT_EQ(rTable, rSquare);
    const double z0 = rowOrderedZ(m, identity);
    const MantelMoments fromTables = mantelMoments(ta, tb, z0),
                        fromSquares = mantelMoments(sa, sb, z0, n);
    EXPECT_EQ(fromTables.mean, fromSquares.mean);
    EXPECT_EQ(fromTables.variance, fromSquares.variance);
    EXPECT_EQ(fromTables.p, fromSquares.p);
    // The randomization test's centred Z, one relabelling at a time and in a batch: each
    // matrix less the mean of its off-diagonal cells (each row's summed, then the rows) off
    // the diagonal, and less the mean of its diagonal on it.
    SquarePair centred = m;
    for (std::vector<double>* c : {&centred.a, &centred.b}) {
      double off = 0, diagonal = 0;
      for (int i = 0; i < n; ++i) {
        double row = 0;
        for (int j = 0; j < n; ++j)
          if (i != j) row += (*c)[static_cast<std::size_t>(i) * n + j];
        off += row;
        diagonal += (*c)[static_cast<std::size_t>(i) * n + i];
      }
      off /= static_cast<double>(n) * (n - 1);
      diagonal /= n;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          (*c)[static_cast<std::size_t>(i) * n + j] -= i == j ? diagonal : off;
    }
    const CentredCross cross(ta, tb, 0.0, 0.0);
    std::vector<double> zc(perms.size());
    cross.z(batch, static_cast<int>(perms.size()), zc);
    for (std::size_t k = 0; k < perms.size(); ++k) {
      SCOPED_TRACE(k);
      const double expected = rowOrderedZ(centred, perms[k]);
      EXPECT_EQ(cross.z(perms[k]), expected);
      EXPECT_EQ(zc[k], expected);
    }
  }
}

// What the test holds of a matrix: one triangle of doubles with its diagonal, 36 MB at 3,000
// units (where it held a square of doubles, another of their bounds and a third of singles,
// 180 MB), both triangles only for a square typed asymmetric; and the randomization test
// holds each matrix once, the relabelled one as a square.
TEST(MantelTables, HoldEachMatrixOnce) {
  const int n = 3000;
  const std::size_t below = 3000ull * 2999 / 2;
  EXPECT_EQ(DistanceTable::bytesFor(n, true), 36'012'000u);
  EXPECT_EQ(DistanceTable::bytesFor(n, false), 72'000'000u);
  const DistanceTable a = DistanceTable::fromLower(n, std::vector<double>(below, 1.0), 0.0);
  EXPECT_EQ(a.bytes(), 36'012'000u);
  EXPECT_EQ(a(1, 2), 1.0);
  DistanceTable c = DistanceTable::fromLower(300, std::vector<double>(300 * 299 / 2, 1.0), 0.0);
  DistanceTable d = DistanceTable::fromLower(300, std::vector<double>(300 * 299 / 2, 2.0), 0.0);
  d.cell(2, 1) = 3.0;
  EXPECT_EQ(d(1, 2), 3.0);
  const CentredCross centred(std::move(c), std::move(d), 0.0, 0.0);
  // Centred: the relabelled matrix as one square of doubles, the other as its triangle.
  EXPECT_EQ(centred.bytes(), DistanceTable::bytesFor(300, true) + 300u * 300 * sizeof(double));
  // A square is held as a triangle where every cell is its mirror, bit for bit.
  const SquarePair m = squarePair(40, true, 3);
  EXPECT_EQ(DistanceTable::fromSquare(m.a, 40).bytes(), DistanceTable::bytesFor(40, true));
  EXPECT_EQ(DistanceTable::fromSquare(m.b, 40).bytes(), DistanceTable::bytesFor(40, false));
  std::vector<double> nearly = m.a;
  nearly[5 * 40 + 31] = std::nextafter(nearly[5 * 40 + 31], 0.0);
  const DistanceTable t = DistanceTable::fromSquare(nearly, 40);
  EXPECT_FALSE(t.symmetric());
  EXPECT_EQ(t(5, 31), nearly[5 * 40 + 31]);
  EXPECT_EQ(t(31, 5), m.a[31 * 40 + 5]);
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
