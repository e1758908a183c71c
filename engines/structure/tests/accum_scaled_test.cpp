// Species-area curves with Euclidean distances on data in any unit: the curves file
// holds the species counts of the unscaled run and its distances times the factor of
// the data, each field apart from its neighbours, and the species-area window's reader
// takes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/results/spafile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

std::unique_ptr<fwtest::EngineRun> accumOn(double scale) {
  auto run = std::make_unique<fwtest::EngineRun>("ACCUM");
  run->main(fwtest::duneMatrix(scale));
  run->set("SpeciesAreaDistance=3");  // Euclidean
  EXPECT_TRUE(run->run()) << run->told();
  return run;
}

TEST(AccumScaledData, EuclideanCurvesKeepTheCountsAndScaleTheDistances) {
  // Species counts do not depend on the unit, Euclidean distances scale with it.
  const auto one = accumOn(1);
  for (double factor : {3e6, 1e7}) {
    SCOPED_TRACE(factor);
    const auto scaled = accumOn(factor);
    EXPECT_TRUE(fwtest::fieldsApart(scaled->read(fw::files::kSpeciesArea), 3, 0, 16));
    fw::spa::SpeciesCurves a, b;
    ASSERT_EQ(fw::spa::readSpaFile(*one / fw::files::kSpeciesArea, a).status,
              fw::spa::SpaReadStatus::Ok);
    ASSERT_EQ(fw::spa::readSpaFile(*scaled / fw::files::kSpeciesArea, b).status,
              fw::spa::SpaReadStatus::Ok);
    ASSERT_EQ(a.points.size(), 20u);
    ASSERT_EQ(b.points.size(), a.points.size());
    const double largest = a.MaxDistanceBand;
    for (std::size_t m = 0; m < a.points.size(); ++m) {
      SCOPED_TRACE(m + 1);
      const auto& p = a.points[m];
      const auto& q = b.points[m];
      EXPECT_EQ(q.AvgSpecies, p.AvgSpecies);
      EXPECT_EQ(q.UpperSpecies, p.UpperSpecies);
      EXPECT_TRUE(fwtest::nearRel(q.AvgDistance / factor, p.AvgDistance, 1e-5, largest));
      EXPECT_TRUE(fwtest::nearRel(q.UpperDistance / factor, p.UpperDistance, 1e-5, largest));
      EXPECT_TRUE(fwtest::nearRel(q.LowerDistance / factor, p.LowerDistance, 1e-5, largest));
    }
  }
}

}  // namespace
