// The distributions plot's "save data as": the rewrite changes the display mode and
// the curve shown and no other byte, and leaves a file it cannot handle as it was.
#include "fenwix/graph/distrib_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/results/grfile.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

// A file of 2 points of x and two curves, the second named "MISSING ".
std::string smallFile() {
  const std::vector<std::string> names = {"Width", "Observed", "MISSING "};
  const std::vector<float> p1 = {0.5f, 3.0f, gr::kMissing};
  const std::vector<float> p2 = {1.5f, 4.25f, gr::kMissing};
  return gr::headStart() + gr::headRest("Two points", 2, 3, gr::kMissing, "Freq.   ") +
         gr::nameBlock(names) + gr::record(1, p1) + gr::record(2, p2);
}

TEST(DistribSave, SetsTheModeAndTheCurveShownAndNothingElse) {
  fwtest::TempDir dir;
  const std::string before = smallFile();
  fwtest::writeFile(dir / "copy.gr", before);
  ASSERT_TRUE(SetDistribDisplay(dir / "copy.gr", 1));
  const std::string after = fwtest::readFile(dir / "copy.gr");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i == 140)
      EXPECT_EQ(after[i], 1);
    else if (i == 169)
      EXPECT_EQ(after[i], 1);
    else if (i == 170)
      EXPECT_EQ(after[i], 0);
    else
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }
  gr::Content c;
  ASSERT_EQ(gr::readFile(dir / "copy.gr", c), gr::ReadStatus::Ok);
  EXPECT_EQ(c.displayMode, 1);
  EXPECT_EQ(c.startIndex, 1);

  fwtest::writeFile(dir / "short.gr", before.substr(0, 100));
  EXPECT_FALSE(SetDistribDisplay(dir / "short.gr", 1));
  EXPECT_EQ(fwtest::readFile(dir / "short.gr"), before.substr(0, 100));
  EXPECT_FALSE(SetDistribDisplay(dir / "absent.gr", 1));
}

}  // namespace
}  // namespace fw::graph
