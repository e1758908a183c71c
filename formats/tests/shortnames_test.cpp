// Short names: never two different names as one, the same names from the same list, and
// the cluster levels' column names.
#include "fenwix/formats/shortnames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace fw::text;

TEST(ShortNames, NeverMakeTwoNamesOne) {
  struct Case {
    const char* what;
    std::vector<std::string> in, want;
  };
  const Case cases[] = {
      {"names that fit stay", {"Poa", "Carex", "Agrostis"}, {"Poa", "Carex", "Agrostis"}},
      {"a long name alone is cut", {"Agrostis_capillaris", "Poa"}, {"Agrostis", "Poa"}},
      {"two that agree in 8 are numbered",
       {"Agrostis_capillaris", "Agrostis_stolonifera", "Poa_annua"},
       {"Agrost~1", "Agrost~2", "Poa_annu"}},
      {"a cut equal to a short name of the file",
       {"Agrostis", "Agrostis_capillaris"},
       {"Agrostis", "Agrost~1"}},
      {"a number taken by a name of the file is passed over",
       {"Agrost~1", "Agrostis_capillaris", "Agrostis_stolonifera"},
       {"Agrost~1", "Agrost~2", "Agrost~3"}},
      {"equal names are one name",
       {"T1_Plot01", "T1_Plot02", "T1_Plot01"},
       {"T1_Plo~1", "T1_Plo~2", "T1_Plo~1"}},
      {"trailing blanks are no part of a name", {"Poa     ", "Poa"}, {"Poa", "Poa"}},
      {"a cut ending in a blank", {"Poa  ann x", "Poa  ann y"}, {"Poa  a~1", "Poa  a~2"}},
      {"letter case counts", {"agrostis_x", "Agrostis_x"}, {"agrostis", "Agrostis"}},
  };
  for (const Case& c : cases) EXPECT_EQ(uniqueShortNames(c.in), c.want) << c.what;
}

TEST(ShortNames, ManyAgreeingNamesGetTwoDigitNumbersWithinEight) {
  std::vector<std::string> in;
  for (int k = 1; k <= 120; ++k) in.push_back("Piper_species_" + std::to_string(k));
  const std::vector<std::string> got = uniqueShortNames(in);
  std::set<std::string> seen;
  for (const std::string& s : got) {
    EXPECT_LE(s.size(), 8u) << s;
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
  EXPECT_EQ(got[0], "Piper_~1");
  EXPECT_EQ(got[9], "Piper~10");
  EXPECT_EQ(got[119], "Pipe~120");
}

TEST(ShortNames, ReportListsEveryChangedNameOnce) {
  std::vector<ShortenedName> changed;
  uniqueShortNames({"Agrostis_capillaris", "Poa", "Agrostis_stolonifera", "Agrostis_capillaris",
                    "Festuca_rubra"},
                   &changed);
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0].full, "Agrostis_capillaris");
  EXPECT_EQ(changed[0].shortName, "Agrost~1");
  EXPECT_EQ(changed[2].shortName, "Festuca_");
  const std::vector<std::string> lines = shortenedReport("Column names", changed);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Column names longer than 8 characters, and the short names they get:");
  EXPECT_EQ(lines[1], "     Agrost~1  Agrostis_capillaris");
  EXPECT_TRUE(shortenedReport("Row names", {}).empty());
}

TEST(ShortNames, LevelColumnNames) {
  EXPECT_EQ(levelColumnName("Clust", 4), "Clust4  ");
  EXPECT_EQ(levelColumnName("Clusters", 12), "Cluste12");
  EXPECT_EQ(levelColumnName("Grp", 3), "Grp3    ");
  EXPECT_EQ(levelColumnName("Grp     ", 10), "Grp10   ");
  EXPECT_TRUE(sameShortName("Grp3    ", "Grp3"));
  EXPECT_TRUE(sameShortName("Agrostis_capillaris", "Agrostis"));
  EXPECT_FALSE(sameShortName("grp3", "Grp3"));
}

}  // namespace
