// The scaling engine with varimax rotation: the rotated configuration is the final
// configuration turned by an orthogonal matrix, it maximises the varimax criterion
// (turning it a little either way lowers the criterion), it is what the graph file
// holds, and the column scores are still written from it.
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/formats/fields.h"
#include "scaler_fixture.h"

using namespace scalertest;

namespace {

// The n points of the first configuration listing (I6,1X,A8,6F11.4) from line `from` on.
std::vector<std::vector<double>> listing(const std::vector<std::string>& ls, std::size_t from,
                                         int n, int k) {
  std::vector<std::vector<double>> y;
  while (from < ls.size() && ls[from].rfind("Number Name", 0) != 0) ++from;
  for (std::size_t i = from + 1; i < ls.size() && static_cast<int>(y.size()) < n; ++i) {
    std::vector<double> p;
    for (int a = 0; a < k; ++a) {
      double v = 0;
      fw::eng::FieldCursor f(std::string_view(ls[i]).substr(15 + 11 * a, 11));
      EXPECT_TRUE(f.real(11, 0, v)) << ls[i];
      p.push_back(v);
    }
    y.push_back(p);
  }
  return y;
}

// Kaiser's raw varimax criterion of a two-axis configuration turned by angle t.
double criterion(const std::vector<std::vector<double>>& y, double t) {
  double v = 0;
  for (int a = 0; a < 2; ++a) {
    double s2 = 0, s4 = 0;
    for (const auto& p : y) {
      const double b = a == 0 ? std::cos(t) * p[0] - std::sin(t) * p[1]
                              : std::sin(t) * p[0] + std::cos(t) * p[1];
      s2 += b * b;
      s4 += b * b * b * b;
    }
    v += s4 - s2 * s2 / static_cast<double>(y.size());
  }
  return v;
}

TEST_F(ScalerRun, VarimaxRotationTurnsTheFinalConfigurationToMaximumSimplicity) {
  fw::model::AnalysisOptions o = nmsOptions();
  o.NmsOptions.Axes = "2";
  o.NmsOptions.NMSStepDown = 0;
  o.NmsOptions.NMSRealRuns = "1";
  o.NmsOptions.NmsRandomizationTest = 0;
  o.NmsOptions.VarimaxRotation = 1;
  const fw::eng::Matrix m = twoGradients();
  writeInputs(o, m);
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const auto ls = lines(file(fw::files::kResult));
  std::size_t finalAt = 0, rotatedAt = 0;
  bool heading = false, reached = false;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (ls[i] == "Final configuration (ordination scores) for this run" && finalAt == 0)
      finalAt = i;
    if (ls[i] == "Configuration after varimax rotation is listed below.") rotatedAt = i;
    heading = heading || ls[i] == "Simultaneous VARIMAX rotation of 2-dimensional solution.";
    reached = reached || ls[i] == "Eigenanalysis for varimax rotation reached";
  }
  EXPECT_TRUE(heading);
  EXPECT_TRUE(reached);
  ASSERT_GT(finalAt, 0u);
  ASSERT_GT(rotatedAt, finalAt);
  const int n = m.nrows;
  const auto u = listing(ls, finalAt + 1, n, 2);
  const auto r = listing(ls, rotatedAt + 1, n, 2);
  ASSERT_EQ(u.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(r.size(), static_cast<std::size_t>(n));

  // r = u T: T by least squares, then orthogonal and a close fit at print precision.
  double uu[2][2] = {}, ur[2][2] = {};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        uu[a][b] += u[i][a] * u[i][b];
        ur[a][b] += u[i][a] * r[i][b];
      }
  const double det = uu[0][0] * uu[1][1] - uu[0][1] * uu[1][0];
  double t[2][2];
  for (int b = 0; b < 2; ++b) {
    t[0][b] = (uu[1][1] * ur[0][b] - uu[0][1] * ur[1][b]) / det;
    t[1][b] = (uu[0][0] * ur[1][b] - uu[1][0] * ur[0][b]) / det;
  }
  EXPECT_NEAR(t[0][0] * t[0][0] + t[1][0] * t[1][0], 1.0, 1e-3);
  EXPECT_NEAR(t[0][1] * t[0][1] + t[1][1] * t[1][1], 1.0, 1e-3);
  EXPECT_NEAR(t[0][0] * t[0][1] + t[1][0] * t[1][1], 0.0, 1e-3);
  for (int i = 0; i < n; ++i)
    for (int b = 0; b < 2; ++b) EXPECT_NEAR(u[i][0] * t[0][b] + u[i][1] * t[1][b], r[i][b], 3e-4);

  // A maximum of the criterion: a small turn either way lowers it.
  const double v0 = criterion(r, 0.0);
  EXPECT_GE(v0, criterion(u, 0.0));
  EXPECT_GT(v0, criterion(r, 0.01));
  EXPECT_GT(v0, criterion(r, -0.01));

  // The graph file holds the rotated scores, and the column scores were written.
  const auto g = lines(file(fw::files::kGraphRow));
  ASSERT_EQ(g.size(), static_cast<std::size_t>(n) + 2);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 2; ++a) {
      double v = 0;
      fw::eng::FieldCursor f(std::string_view(g[i + 2]).substr(8 + 12 * a, 12));
      ASSERT_TRUE(f.real(12, 5, v));
      EXPECT_NEAR(v, r[i][a], 5.1e-5);
    }
  EXPECT_TRUE(exists(fw::files::kGraphCol));
}

}  // namespace
