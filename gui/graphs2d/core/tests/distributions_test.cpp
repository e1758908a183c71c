// The distributions plot's data: the offered distributions, the points of one or of a
// set, the display mode and start index of a saved file, separators, a file cut short,
// and the selection dialog's checks.
#include "fenwix/graph/distributions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fenwix/graph/distrib_save.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

// Three records of x and three curves, the second named "MISSING"; record 2's x is missing.
std::string GrFile(std::vector<std::string> names = {"Width", "Observed", "MISSING ", "Normal"},
                   std::uint8_t mode = 0, std::int16_t start = 0) {
  // The count takes in the x column as well as the curves, and it sets both the header's column
  // count and the width of each record. The table below has four columns, so names may hold at
  // most four; with three, the last column is left out.
  const std::int32_t v = static_cast<std::int32_t>(names.size());
  std::string s = gr::headStart() + gr::headRest("Widths", 3, v, gr::kMissing, "Freq.   ") +
                  gr::nameBlock(names);
  // Columns are x, then the curves in the order of names. By default the zeros belong to "MISSING
  // ", so a zero turning up in the points would mean the wrong column was read.
  const float rows[3][4] = {{1, 4, 0, 3.5f}, {gr::kMissing, 6, 0, 5}, {3, 2, 0, 2.5f}};
  for (int r = 0; r < 3; ++r)
    s += gr::record(r + 1, std::span<const float>(rows[r], std::size_t(v)));
  // Mode and start index overwrite bytes of the finished text, so its length and the places of the
  // records stay the same.
  s[gr::kOffMode] = static_cast<char>(mode);
  std::memcpy(s.data() + gr::kOffStartIndex, &start, 2);
  return s;
}

TEST(DistributionsData, ModeZeroPlotsEveryOfferedDistributionInSeriesOrder) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "d.gr", GrFile());
  DistributionsData d;
  ASSERT_EQ(d.Load(dir / "d.gr"), DistributionsLoad::Ok);
  ASSERT_EQ(d.Items().size(), 2u);  // "MISSING" is not offered
  EXPECT_EQ(d.Items()[1].Name, "Normal");
  // Column counts the file's columns, with x at 0, while the item index counts offered
  // distributions: leaving out column 2 makes "Normal" item 1 but column 3.
  EXPECT_EQ(d.Items()[1].Column, 3);
  EXPECT_TRUE(d.PlotAll());
  EXPECT_EQ(d.Selected(), (std::vector<int>{0, 1}));
  EXPECT_EQ(d.VerticalTitle(), "Frequency");
  EXPECT_EQ(d.AxisTitles[0], "Width");
  // Two distributions of three records, laid out one distribution after the other: index 3 is
  // record 1 of "Normal", and indices 1 and 4 are both record 2.
  ASSERT_EQ(d.Points().size(), 6u);
  EXPECT_EQ(d.Points()[3].Series, 1);
  EXPECT_EQ(d.Points()[3].Y, 3.5f);
  EXPECT_TRUE(d.Points()[1].Missing);  // x missing: missing in every distribution
  EXPECT_TRUE(d.Points()[4].Missing);
  EXPECT_EQ(d.NonMissing(), 4);
  // The means pass over the two missing points. x is counted once per distribution: (1 + 3 + 1 +
  // 3) / 4 = 2.
  EXPECT_FLOAT_EQ(d.MeanX(), 2.0f);
  EXPECT_FLOAT_EQ(d.MeanY(), (4 + 2 + 3.5f + 2.5f) / 4);
  EXPECT_EQ(d.SeriesNames(), (std::vector<std::string>{"Observed", "Normal"}));
}

TEST(DistributionsData, ASavedFileReopensOnTheDistributionCurrentWhenSaved) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "d.gr", GrFile());
  ASSERT_TRUE(SetDistribDisplay(dir / "d.gr", 1));
  DistributionsData d;
  ASSERT_EQ(d.Load(dir / "d.gr"), DistributionsLoad::Ok);
  EXPECT_FALSE(d.PlotAll());
  // The saved index is a place among the offered items, not a file column: 1 is "Normal", whose
  // third value is 2.5.
  EXPECT_EQ(d.Current(), 1);
  ASSERT_EQ(d.Points().size(), 3u);
  EXPECT_EQ(d.Points()[2].Y, 2.5f);
  // Start indices of 0, below 0 or beyond the box keep the first distribution.
  for (std::int16_t start : {0, -1, 2, 300}) {
    // With two items, 2 is the first index out of range. The same object is loaded again each
    // time, so the first pass also shows that Load drops the earlier current item, 1.
    fwtest::writeFile(dir / "s.gr", GrFile({"Width", "Observed", "MISSING ", "Normal"}, 1, start));
    ASSERT_EQ(d.Load(dir / "s.gr"), DistributionsLoad::Ok);
    EXPECT_EQ(d.Current(), 0) << start;
    EXPECT_EQ(d.Points()[0].Y, 4.0f) << start;
  }
}

TEST(DistributionsData, SeparatorsAreNeverCurrentAndStepsPassOverThem) {
  fwtest::TempDir dir;
  const std::string sep(8, '\x97');
  fwtest::writeFile(dir / "d.gr", GrFile({"Width", "Observed", sep, "Normal"}, 1));
  DistributionsData d;
  ASSERT_EQ(d.Load(dir / "d.gr"), DistributionsLoad::Ok);
  // Unlike a curve named "MISSING", a separator keeps its place in the items, so "Normal" is item
  // 2 here.
  ASSERT_EQ(d.Items().size(), 3u);
  EXPECT_FALSE(d.Choose(1));
  EXPECT_EQ(d.Current(), 0);
  EXPECT_EQ(d.Next(), 2);
  ASSERT_TRUE(d.Choose(2));
  EXPECT_EQ(d.Previous(), 0);
  // Previous returned 0, yet the points are still those of "Normal": stepping reports an index,
  // and Choose makes it current.
  EXPECT_EQ(d.Points()[0].Y, 3.5f);
}

TEST(DistributionsData, FilesThatCannotBeShownAndAFileCutShort) {
  fwtest::TempDir dir;
  DistributionsData d;
  EXPECT_EQ(d.Load(dir / "none.gr"), DistributionsLoad::NoFile);
  std::string foreign = GrFile();
  foreign[gr::kOffKind] = 3;
  fwtest::writeFile(dir / "f.gr", foreign);
  EXPECT_EQ(d.Load(dir / "f.gr"), DistributionsLoad::NotSupported);
  EXPECT_FALSE(d.Loaded());
  const std::string whole = GrFile();
  // Five bytes less spoils the last record alone; the two whole records before it are still
  // loaded.
  fwtest::writeFile(dir / "c.gr", whole.substr(0, whole.size() - 5));
  ASSERT_EQ(d.Load(dir / "c.gr"), DistributionsLoad::Ok);
  EXPECT_EQ(d.Points().size(), 4u);  // two records of each distribution
  // All distributions named "MISSING": an empty box and nothing to plot.
  fwtest::writeFile(dir / "m.gr", GrFile({"Width", "MISSING ", "MISSING "}));
  ASSERT_EQ(d.Load(dir / "m.gr"), DistributionsLoad::Ok);
  EXPECT_TRUE(d.Items().empty());
  EXPECT_TRUE(d.Points().empty());
}

TEST(DistributionsData, TheSelectionTakesUpToThirtyTwoWithATitle) {
  struct Case {
    const char* name;
    int count;
    std::string title;
    SelectionFault fault;
  };
  // The limit of 32 is itself allowed, and a title of blanks counts as no title even when the
  // number selected is fine.
  const Case cases[] = {
      {"thirty-two", 32, "Density", SelectionFault::None},
      {"thirty-three", 33, "Density", SelectionFault::TooMany},
      {"none", 0, "Density", SelectionFault::NoneSelected},
      {"blank title", 2, "   ", SelectionFault::NoTitle},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckDistributionSelection(c.count, c.title).Fault, c.fault) << c.name;
  EXPECT_EQ(CheckDistributionSelection(33, "x").Message,
            "Maximum number of species you can plot is 32");
  fwtest::TempDir dir;
  // Mode 1 opens on a single distribution, so PlotAll being true below comes from SetSelection.
  fwtest::writeFile(dir / "d.gr", GrFile({"Width", "Observed", "MISSING ", "Normal"}, 1));
  DistributionsData d;
  ASSERT_EQ(d.Load(dir / "d.gr"), DistributionsLoad::Ok);
  // The selection holds item indices, so 1 is "Normal". The title given replaces the vertical axis
  // title, and a set of one still counts as plotting a set.
  d.SetSelection({1}, "Density");
  EXPECT_TRUE(d.PlotAll());
  EXPECT_EQ(d.AxisTitles[1], "Density");
  EXPECT_EQ(d.SeriesNames(), (std::vector<std::string>{"Normal"}));
  EXPECT_EQ(d.Points().size(), 3u);
}

}  // namespace
}  // namespace fw::graph
