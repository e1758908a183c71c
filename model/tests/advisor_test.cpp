// The advisor state file: the default file line by line, the data-type flags, the
// matrix names that are written but never read back, and a round trip of the goals.
#include "fenwix/model/advisor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fw::model::AdvisorState;

// The 51 keys in file order.
const std::vector<std::string> kKeys = {"MainAbundancePresenceData",
                                        "MainCountData",
                                        "SecondAbundancePresenceData",
                                        "SecondCountData",
                                        "MainRootName",
                                        "SecondRootName",
                                        "MainMatrix",
                                        "SecondMatrix",
                                        "Goal",
                                        "Groups",
                                        "GroupingVariable",
                                        "Gradients",
                                        "Relationships",
                                        "MainDeleteColumns",
                                        "MainLog",
                                        "MainSquareRoot",
                                        "MainPresenceAbsence",
                                        "MainArcsine",
                                        "MainBealsSmoothing",
                                        "MainRemoveOutliers",
                                        "MainRelColumnTotals",
                                        "MainRelColumnSum",
                                        "MainRelColumnMax",
                                        "MainRelRowTotals",
                                        "MainRelRowSum",
                                        "MainRelRowMax",
                                        "SecondDeleteColumns",
                                        "SecondLog",
                                        "SecondSquareRoot",
                                        "SecondPresenceAbsence",
                                        "SecondArcsine",
                                        "SecondBealsSmoothing",
                                        "SecondRemoveOutliers",
                                        "SecondRelColumnTotals",
                                        "SecondRelColumnSum",
                                        "SecondRelColumnMax",
                                        "SecondRelRowTotals",
                                        "SecondRelRowSum",
                                        "SecondRelRowMax",
                                        "BrayCurtis",
                                        "CCA",
                                        "DCA",
                                        "NMS",
                                        "PCA",
                                        "RA",
                                        "Cluster",
                                        "Indicator",
                                        "Mantel",
                                        "MRPP",
                                        "TWINSPAN",
                                        "UnderlyingModels"};

// Pins the whole layout byte for byte: a version line, then a key line and a value line per
// record, then an end mark. Both matrix names are passed empty, which leaves records 7 and 8
// blank.
TEST(AdvisorFile, DefaultFileWithNoMatrixOpen) {
  // Values: flags 0 -> "1"; empty lines for 2, 4-8 and 11; Goal "1", Groups "2",
  // Gradients and Relationships "1"; every other goal "3".
  std::string expected = "5.0\r\n";
  // n is the record number counted from 1, hence kKeys[n - 1]. A record matched by no branch keeps
  // an empty value but still gets its line, so the records after it do not shift.
  for (std::size_t n = 1; n <= kKeys.size(); ++n) {
    std::string value;
    if (n == 1 || n == 3 || n == 9 || n == 12 || n == 13)
      value = "1";
    else if (n == 10)
      value = "2";
    else if (n >= 14)
      value = "3";
    expected += kKeys[n - 1] + "\r\n" + value + "\r\n";
  }
  // The 0x1A byte has a line of its own after the last record, with CR LF behind it.
  expected += "\x1A\r\n";

  fwtest::TempDir dir;
  // The result is true on failure, so ASSERT_FALSE means the file was written.
  ASSERT_FALSE(fw::model::WriteAdvisorFile(dir / fw::files::kAdvisor, AdvisorState{}, "", ""));
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kAdvisor), expected);
}

// Numbers are stored one higher than in memory: flag 1 becomes "2" here, and the untouched second
// flag, 0, becomes "1". Reading must subtract the one again.
TEST(AdvisorFile, FlagsAndNames) {
  AdvisorState s;
  s.DataTypes.MainAbundancePresenceData = 1;
  const std::string text = fw::model::FormatAdvisorFile(s, "dune.wk1", "env.wk1");
  // The 37 characters are 5 for the version line, 27 for the key line, 3 for the value line and
  // the first 2 of the next key.
  EXPECT_EQ(text.substr(0, 37), "5.0\r\nMainAbundancePresenceData\r\n2\r\nMa");
  EXPECT_NE(text.find("\r\nMainMatrix\r\ndune.wk1\r\nSecondMatrix\r\nenv.wk1\r\n"),
            std::string::npos);

  // Starts from a fresh state, so the 1 found in it afterwards must come from the text.
  AdvisorState back;
  fw::model::ReadAdvisorText(back, text);
  EXPECT_EQ(back.DataTypes.MainAbundancePresenceData, 1);
  EXPECT_EQ(back.DataTypes.SecondAbundancePresenceData, 0);
}

// The goals set here differ from their defaults, so a record that was skipped on reading would
// show up as a wrong value in the fresh state.
TEST(AdvisorFile, GoalsAndGroupingVariableRoundTrip) {
  AdvisorState s;
  s.DataTypes.SecondAbundancePresenceData = 1;
  s.Goals.Goal = 3;
  s.Goals.Groups = 0;
  s.Goals.MainLog = 1;
  s.Goals.UnderlyingModels = 0;
  s.GroupingVariable = "Habitat type of the plot";
  fwtest::TempDir dir;
  ASSERT_FALSE(fw::model::WriteAdvisorFile(dir / fw::files::kAdvisor, s, "m", "s"));
  AdvisorState back;
  ASSERT_TRUE(fw::model::ReadAdvisorFile(back, dir / fw::files::kAdvisor));
  EXPECT_EQ(back.DataTypes.SecondAbundancePresenceData, 1);
  EXPECT_EQ(back.Goals.Goal, 3);
  EXPECT_EQ(back.Goals.Groups, 0);
  EXPECT_EQ(back.Goals.MainLog, 1);
  // SecondLog was not set: its default 2 is written as "3" and comes back as 2.
  EXPECT_EQ(back.Goals.SecondLog, 2);
  EXPECT_EQ(back.Goals.UnderlyingModels, 0);
  // The name has 24 characters and comes back with the first 20; the blank at the end of the cut
  // is kept, not trimmed.
  EXPECT_EQ(back.GroupingVariable, "Habitat type of the ");
}

// Reading overwrites a state in place, so whatever the file does not supply must keep the value
// the caller had.
TEST(AdvisorFile, MissingOrShortFilesKeepTheRest) {
  fwtest::TempDir dir;
  AdvisorState s;
  // 0 differs from the default 2, so the check below would also notice a reader that reset the
  // state before failing to open the file.
  s.Goals.NMS = 0;
  EXPECT_FALSE(fw::model::ReadAdvisorFile(s, dir / fw::files::kAdvisor));
  EXPECT_EQ(s.Goals.NMS, 0);

  AdvisorState src;
  src.Goals.Goal = 2;
  src.Goals.NMS = 1;
  std::string text = fw::model::FormatAdvisorFile(src, "", "");
  // The cut falls just before the key of record 10, so Goal is the last complete record and the
  // end mark is gone too.
  text.resize(text.find("Groups\r\n"));  // ends after record 9
  AdvisorState back;
  // Three values tell the outcomes apart: 1 would mean NMS was read from the source, 2 that it was
  // reset to its default, and 0 that it was left alone.
  back.Goals.NMS = 0;
  fw::model::ReadAdvisorText(back, text);
  EXPECT_EQ(back.Goals.Goal, 2);
  EXPECT_EQ(back.Goals.NMS, 0);
}

}  // namespace
