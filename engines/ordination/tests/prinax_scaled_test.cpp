// PCA on covariances of data in any unit writes graph score files whose every score,
// read back by the graph windows' reader and by the engines' own, is the unscaled run's
// score times the factor of the data: no field of asterisks, none that touches its
// neighbour, no score cut to zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/results/gphfile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

std::unique_ptr<fwtest::EngineRun> prinaxOn(const std::vector<std::string>& set, double scale) {
  auto run = std::make_unique<fwtest::EngineRun>("PRINAX");
  run->main(fwtest::duneMatrix(scale));
  run->set(set);
  EXPECT_TRUE(run->run()) << run->told();
  return run;
}

// Every score of the scaled run's graph file equals the unscaled run's times `factor`,
// up to the sign of an axis (an eigenvector's sign is arbitrary): within 1e-4 of the
// largest score, and a score that is not negligible keeps its sign and is no zero.
void expectProportional(const fwtest::EngineRun& one, const fwtest::EngineRun& scaled,
                        const char* file, double factor) {
  SCOPED_TRACE(file);
  EXPECT_TRUE(fwtest::fieldsApart(scaled.read(file), 2, 8, 12));
  for (fw::gph::FieldRule rule : {fw::gph::FieldRule::Number, fw::gph::FieldRule::Fixed}) {
    fw::gph::GraphFileContent a, b;
    ASSERT_TRUE(fw::gph::readGraphFile(one / file, {rule, 6, 1000, {}}, a));
    ASSERT_TRUE(fw::gph::readGraphFile(scaled / file, {rule, 6, 1000, {}}, b));
    ASSERT_EQ(a.names, b.names);
    ASSERT_EQ(a.axesPresent, b.axesPresent);
    const int n = static_cast<int>(a.names.size());
    for (int axis = 0; axis < a.axesPresent; ++axis) {
      double largest = 0, dot = 0;
      for (int i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(double(a.score(i, axis))));
        dot += double(a.score(i, axis)) * b.score(i, axis);
      }
      ASSERT_GT(largest, 0);
      const double sign = dot < 0 ? -1 : 1;
      for (int i = 0; i < n; ++i) {
        const double expected = sign * a.score(i, axis);
        const double got = b.score(i, axis) / factor;
        EXPECT_NEAR(got, expected, 1e-4 * largest) << "axis " << axis + 1 << ", " << a.names[i];
        if (std::fabs(expected) > 1e-3 * largest) {
          EXPECT_GT(got * expected, 0) << "axis " << axis + 1 << ", " << a.names[i];
        }
      }
    }
  }
}

TEST(PrinaxScaledData, GraphFilesOfCovariancesHoldTheScoresInProportion) {
  // Covariances scale with the square of the data, scores with the data: the row
  // scores, the biplot's inflated eigenvectors and the weighted averages all scale by
  // the factor.
  for (const char* columns : {"PCAGraphCol=1", "PCAGraphCol=2"}) {
    SCOPED_TRACE(columns);
    const std::vector<std::string> set = {"PCAOption=1", columns};
    const auto one = prinaxOn(set, 1);
    EXPECT_NE(one->result().find("VARIANCE-COVARIANCE"), std::string::npos);
    for (double factor : {1e5, 1e-6}) {
      SCOPED_TRACE(factor);
      const auto scaled = prinaxOn(set, factor);
      expectProportional(*one, *scaled, fw::files::kGraphRow, factor);
      expectProportional(*one, *scaled, fw::files::kGraphCol, factor);
    }
  }
}

}  // namespace
