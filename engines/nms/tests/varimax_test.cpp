// Varimax rotation against R's stats::varimax (normalize = FALSE; the script and
// its output are in tests/data), the edge cases of the rotation, the eigenanalysis
// on matrices with known eigenvalues, and the report lines.
#include "fenwix/nms/varimax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/formats/fields.h"
#include "fw_test.h"

namespace {

using fw::nms::varimax;

constexpr double kAgreement = 1e-4;  // the tolerance the rotation must meet against R

// Both matrices are n points by k axes stored by columns, so point i on axis a sits at a * n + i.
struct Reference {
  std::string name;
  int n = 0, k = 0;
  std::vector<float> x;         // column by column
  std::vector<double> rotated;  // column by column
};

// A bad token is recorded as a non-fatal failure, so reading goes on and later bad tokens are
// listed in the same run.
double parse(const std::string& s) {
  double v = 0;
  EXPECT_TRUE(fw::eng::parseListReal(s, v)) << s;
  return v;
}

// Each block holds the word config, a name, n and k, then n * k coordinates, the word rotated and
// n * k more. A file that cannot be opened gives an empty result, which the caller's count check
// catches.
std::vector<Reference> readReferences() {
  std::ifstream in(fwtest::sourceDir() / "engines/nms/tests/data/varimax_reference.txt");
  std::vector<Reference> out;
  std::string word;
  while (in >> word) {
    if (word != "config") break;
    Reference r;
    in >> r.name >> r.n >> r.k;
    r.x.resize(static_cast<std::size_t>(r.n) * r.k);
    r.rotated.resize(r.x.size());
    for (int i = 0; i < r.n; ++i)
      for (int a = 0; a < r.k; ++a) {
        in >> word;
        // The file lists values point by point while the storage runs by columns. With n = 6 and k
        // = 2 the second value read (i = 0, a = 1) goes to index 6.
        r.x[static_cast<std::size_t>(a) * r.n + i] = static_cast<float>(parse(word));
      }
    in >> word;
    EXPECT_EQ(word, "rotated");
    for (int i = 0; i < r.n; ++i)
      for (int a = 0; a < r.k; ++a) {
        in >> word;
        r.rotated[static_cast<std::size_t>(a) * r.n + i] = parse(word);
      }
    out.push_back(std::move(r));
  }
  return out;
}

// Largest difference between axis a of ours and axis b of R's, with the sign that fits best.
double axisDifference(const std::vector<float>& ours, const std::vector<double>& ref, int n, int a,
                      int b) {
  // The sign is chosen once for the whole axis, not per point. Ours (1, -2) against (-1, 2) gives
  // plus = 4 and minus = 0, so the difference is 0.
  double plus = 0, minus = 0;
  for (int i = 0; i < n; ++i) {
    const double u = ours[static_cast<std::size_t>(a) * n + i],
                 v = ref[static_cast<std::size_t>(b) * n + i];
    plus = std::max(plus, std::fabs(u - v));
    minus = std::max(minus, std::fabs(u + v));
  }
  return std::min(plus, minus);
}

TEST(Varimax, AgreesWithRUpToSignAndOrderOfAxes) {
  const auto refs = readReferences();
  // Without this check an unreadable file would leave the loop with nothing to compare and the
  // test would pass.
  ASSERT_EQ(refs.size(), 3u);
  for (const Reference& r : refs) {
    SCOPED_TRACE(r.name);
    std::vector<float> a = r.x, b(a.size());
    const auto res = varimax(a, b, r.n, r.k, false);
    ASSERT_EQ(res.code, 0);
    // A run that exhausts its limit returns the limit plus one (see
    // CountStaysWithinTheLimitPlusOne), so this bound also demands that the rotation settled in
    // time.
    EXPECT_LE(res.iterations, fw::nms::kVarimaxIterations);
    // next_permutation visits every order only when it starts from the sorted one, hence the iota.
    // Three axes give 6 pairings.
    std::vector<int> perm(r.k);
    std::iota(perm.begin(), perm.end(), 0);
    double best = 1e30;
    do {
      double worst = 0;
      for (int a2 = 0; a2 < r.k; ++a2)
        worst = std::max(worst, axisDifference(b, r.rotated, r.n, a2, perm[a2]));
      // Each pairing is judged by its worst axis and the best pairing counts, so two of our axes
      // can't both match the same reference axis.
      best = std::min(best, worst);
    } while (std::next_permutation(perm.begin(), perm.end()));
    EXPECT_LE(best, kAgreement);
  }
}

TEST(Varimax, SimpleStructureComesBackUnchangedAfterFiveIterations) {
  // Each point on one axis.
  const int n = 6, k = 2;
  std::vector<float> a = {1.0f, -2.0f, 0.5f, 0.0f, 0.0f,  0.0f,  //
                          0.0f, 0.0f,  0.0f, 1.5f, -1.0f, 0.7f};
  // Copied before the call, so the comparison holds whatever varimax does to its input.
  const std::vector<float> orig = a;
  std::vector<float> b(a.size());
  const auto res = varimax(a, b, n, k, false);
  EXPECT_EQ(res.code, 0);
  // The count is exact: a changed stopping rule fails here even if the coordinates stay right.
  EXPECT_EQ(res.iterations, 5);
  for (std::size_t q = 0; q < b.size(); ++q) EXPECT_NEAR(b[q], orig[q], 1e-6) << q;
}

// A single axis has no plane to turn in; the signed comparison also rules out a reflection.
TEST(Varimax, OneAxisIsLeftAsItIs) {
  std::vector<float> a = {0.3f, -1.2f, 2.0f, 0.1f}, b(4);
  const auto res = varimax(a, b, 4, 1, false);
  EXPECT_EQ(res.code, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], a[i], 1e-6);
}

TEST(Varimax, CountStaysWithinTheLimitPlusOne) {
  // A tolerance below zero never lets the criterion stall: the limit is reached.
  std::vector<float> a = {1, 2, 3, 4, 5, 2, 1, 0, 1, 3}, b(10);
  // With a limit of 7 the count comes back as 8 and the code stays 0, so running out of iterations
  // is not reported as an error.
  const auto res = varimax(a, b, 5, 2, false, 7, -1.0f);
  EXPECT_EQ(res.code, 0);
  EXPECT_EQ(res.iterations, 8);
}

TEST(Varimax, EmptyAxisIsRefusedNotRotated) {
  std::vector<float> a = {1, 2, 3, 0, 0, 0}, b(6);
  EXPECT_EQ(varimax(a, b, 3, 2, false).code, fw::nms::kVarimaxSingular);
}

TEST(Varimax, KaiserNormalizationScalesRowsBack) {
  // Rows normalised, rotated and scaled back keep their lengths.
  std::vector<float> a = {1.0f, 0.2f, 2.0f, 0.1f, 3.0f, 1.5f}, b(6);
  const std::vector<float> orig = a;
  ASSERT_EQ(varimax(a, b, 3, 2, true).code, 0);
  // Point i has its coordinates at i and 3 + i. The third point, (2, 1.5), has length 2.5; left
  // normalized it would come back with length 1.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(std::hypot(b[i], b[3 + i]), std::hypot(orig[i], orig[3 + i]), 1e-5);
}

TEST(Htdql, EigenpairsOfKnownMatricesInDescendingOrder) {
  const float eps = static_cast<float>(fw::nms::varimaxEps());
  // Exact equality is sound here and below because powers of two are represented without rounding.
  EXPECT_EQ(fw::nms::varimaxEps(), std::ldexp(1.0, -52));
  EXPECT_EQ(fw::nms::varimaxTol2(), std::ldexp(1.0f, -97));
  // [[2,1],[1,2]]: 3 and 1.
  {
    const std::vector<float> s = {2, 1, 1, 2};
    std::vector<float> l(2), v(4);
    ASSERT_EQ(fw::nms::htdql(2, s, l, v, eps, fw::nms::varimaxTol2()), 0);
    EXPECT_NEAR(l[0], 3.0f, 1e-6);
    EXPECT_NEAR(l[1], 1.0f, 1e-6);
    // An eigenvector's sign is arbitrary, so only the magnitude is checked; the next line then
    // requires both entries to share a sign.
    EXPECT_NEAR(std::fabs(v[0]), std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(v[0], v[1], 1e-6);
  }
  // A 4x4 matrix: S v = lambda v for each pair, values descending.
  {
    const int n = 4;
    // The matrix is symmetric, so reading it by rows or by columns is the same. Its trace, 4 + 2 +
    // 3 - 1 = 8, matches the sum of the expected eigenvalues.
    const std::vector<float> s = {4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1};
    std::vector<float> l(n), v(n * n);
    ASSERT_EQ(fw::nms::htdql(n, s, l, v, eps, fw::nms::varimaxTol2()), 0);
    // Eigenvalues of this matrix from R's eigen(): 6.844621107 2.268531406 1.084364464
    // -2.197516977.
    const double expect[] = {6.844621, 2.268531, 1.084364, -2.197517};
    for (int c = 0; c < n; ++c) {
      EXPECT_NEAR(l[c], expect[c], 1e-4) << c;
      for (int i = 0; i < n; ++i) {
        double sv = 0;
        // Eigenvector c occupies column c, from c * n on; this product check holds for either sign
        // of it.
        for (int j = 0; j < n; ++j) sv += s[j * n + i] * v[c * n + j];
        EXPECT_NEAR(sv, l[c] * v[c * n + i], 1e-4);
      }
    }
  }
}

TEST(Varimax, ReportHeadingAndFailureWarning) {
  fwtest::TempDir dir;
  {
    // The inner scope destroys the writer before the file is read back, so buffered text has been
    // written out.
    fw::eng::TextOut out(dir / "r.txt");
    fw::nms::varimaxReport(out, 3, {0, 6});
    // The count passed is 0, yet the warning expected below says 30 iterations: that number
    // doesn't come from the result.
    fw::nms::varimaxReport(out, 2, {fw::nms::kEigenFailed, 0});
  }
  EXPECT_EQ(fwtest::readFile(dir / "r.txt"),
            "\r\n\r\n\r\nSimultaneous VARIMAX rotation of 3-dimensional solution.\r\n"
            "\r\n\r\n\r\nSimultaneous VARIMAX rotation of 2-dimensional solution.\r\n"
            "\r\n\r\n *** WARNING: Varimax rotation failed to stabilize\r\n"
            " after 30 iterations; subroutine HTDQL terminated.\r\n\r\n");
}

}  // namespace
