// Short names: never two different names as one, the same names from the same list, and
// the cluster levels' column names.
#include "fenwix/formats/shortnames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace fw::text;

// Each case compares the whole result with a list worked out by hand, then compares the resulting
// names with one another, so that a mistake in a hand-made list cannot let two equal names
// through.
TEST(ShortNames, NeverMakeTwoNamesOne) {
  struct Case {
    const char* what;
    // `want` has one name for each name of `in`, in the same order.
    std::vector<std::string> in, want;
  };
  // A number takes its room from the stem: "~1" is 2 characters, so 6 of "Agrostis" stay and give
  // "Agrost~1". Numbers in use anywhere in the list are passed over, even further on: in "Poa",
  // "Poa", "Poa~1" the second name becomes "Poa~2", and the third keeps its own. The names with
  // control characters are built with an explicit length, since a plain literal would end at its
  // first NUL; cut to 8, the first is "B" and seven NULs, which drop off to leave "B".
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
      {"a long name given again is numbered after the others",
       {"T1_Plot01", "T1_Plot02", "T1_Plot01"},
       {"T1_Plo~1", "T1_Plo~2", "T1_Plo~3"}},
      {"a long name given again alone: the first is cut",
       {"Agrostis_capillaris", "Agrostis_capillaris"},
       {"Agrostis", "Agrost~1"}},
      {"equal once trailing blanks are set aside", {"Poa     ", "Poa"}, {"Poa", "Poa~1"}},
      {"a short name given three times",
       {"Poa", "Carex", "Poa", "Poa"},
       {"Poa", "Carex", "Poa~1", "Poa~2"}},
      {"a repeat passes over a name of the file",
       {"Poa", "Poa", "Poa~1"},
       {"Poa", "Poa~2", "Poa~1"}},
      {"a repeat of 8 characters", {"Carex_sp", "Carex_sp"}, {"Carex_sp", "Carex_~1"}},
      {"a cut ending in a blank", {"Poa  ann x", "Poa  ann y"}, {"Poa  a~1", "Poa  a~2"}},
      {"a cut ending in control characters",
       {std::string("B\0\0\0\0\0\0\0\0a", 10), std::string("r1\x0e\0\0\0\0\0\xff", 9), "b"},
       {"B", "r1", "b"}},
      {"letter case counts",
       {"agrostis_x", "Agrostis_x", "poa", "Poa"},
       {"agrostis", "Agrostis", "poa", "Poa"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> got = uniqueShortNames(c.in);
    EXPECT_EQ(got, c.want) << c.what;
    // Each pair is met once, with j below i. sameShortName sets trailing blanks aside, so this
    // asks for more than strings that differ.
    for (std::size_t i = 0; i < got.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_FALSE(sameShortName(got[i], got[j])) << c.what << ": " << got[i];
  }
}

// All 120 names share the first 8 characters "Piper_sp", so each one needs a number, and the stem
// has to shrink as the numbers grow.
TEST(ShortNames, ManyAgreeingNamesGetTwoDigitNumbersWithinEight) {
  std::vector<std::string> in;
  for (int k = 1; k <= 120; ++k) in.push_back("Piper_species_" + std::to_string(k));
  const std::vector<std::string> got = uniqueShortNames(in);
  std::set<std::string> seen;
  for (const std::string& s : got) {
    EXPECT_LE(s.size(), 8u) << s;
    // The insertion reports false for a name that is in the set already.
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
  // Number k stands at index k - 1. The stem gets 8 characters less the tilde and the digits: 6
  // for "~1", 5 for "~10", 4 for "~120".
  EXPECT_EQ(got[0], "Piper_~1");
  EXPECT_EQ(got[9], "Piper~10");
  EXPECT_EQ(got[119], "Pipe~120");
}

// "Poa" keeps its name and so has no entry, which puts "Festuca_" at index 2. The repeat comes
// last, although its column stands before that of Festuca_rubra.
TEST(ShortNames, ReportListsEveryChangedNameOnceAndEachRepeat) {
  std::vector<ShortenedName> changed;
  uniqueShortNames({"Agrostis_capillaris", "Poa", "Agrostis_stolonifera", "Agrostis_capillaris",
                    "Festuca_rubra"},
                   &changed);
  // A fatal check, since the lines below index up to changed[3].
  ASSERT_EQ(changed.size(), 4u);
  EXPECT_EQ(changed[0].full, "Agrostis_capillaris");
  EXPECT_EQ(changed[0].shortName, "Agrost~1");
  EXPECT_FALSE(changed[0].repeat());
  EXPECT_EQ(changed[2].shortName, "Festuca_");
  // The fourth column repeats the first: another column, numbered after the others.
  EXPECT_EQ(changed[3].shortName, "Agrost~3");
  // Places count from 1, over all the names given and not only the changed ones.
  EXPECT_EQ(changed[3].at, 4u);
  EXPECT_EQ(changed[3].firstAt, 1u);
  const std::vector<std::string> lines = shortenedReport("Column names", changed);
  // Seven lines: a heading and three shortened names, a blank line, then a heading and one repeat.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Column names longer than 8 characters, and the short names they get:");
  EXPECT_EQ(lines[1], "     Agrost~1  Agrostis_capillaris");
  EXPECT_EQ(lines[6], "     Agrost~3  Agrostis_capillaris  (column 4, the name of column 1)");
  // With nothing changed there is no heading either.
  EXPECT_TRUE(shortenedReport("Row names", {}).empty());
}

// A name given again is listed with its place and the place of the name it repeats, apart
// from the names shortened for their length.
TEST(ShortNames, ReportListsEachRepeatWithItsPlaces) {
  std::vector<ShortenedName> changed;
  // "Poa " differs from "Poa" only by its trailing blank and so counts as a repeat. Both repeats
  // refer to column 1, the first place of the name, and not to the repeat before them.
  const std::vector<std::string> got =
      uniqueShortNames({"Poa", "Agrostis_capillaris", "Poa ", "Carex", "Poa"}, &changed);
  EXPECT_EQ(got, (std::vector<std::string>{"Poa", "Agrostis", "Poa~1", "Carex", "Poa~2"}));
  const std::vector<std::string> lines = shortenedReport("Column names", changed);
  const std::vector<std::string> want{
      "Column names longer than 8 characters, and the short names they get:",
      "     Agrostis  Agrostis_capillaris",
      "",
      "Column names given more than once, and the names they get:",
      "     Poa~1     Poa  (column 3, the name of column 1)",
      "     Poa~2     Poa  (column 5, the name of column 1)"};
  EXPECT_EQ(lines, want);
  // Emptied so that the next report rests on the second list alone.
  changed.clear();
  uniqueShortNames({"Plot1", "Plot1"}, &changed);
  // Neither name is longer than 8, so the first section and the blank line after it are left out.
  // The word for a place follows the title: "Sample unit names" gives "sample unit 2".
  EXPECT_EQ(shortenedReport("Sample unit names", changed),
            (std::vector<std::string>{
                "Sample unit names given more than once, and the names they get:",
                "     Plot1~1   Plot1  (sample unit 2, the name of sample unit 1)"}));
}

// A level's name is filled with blanks to 8 characters, unlike the results of uniqueShortNames.
// Trailing blanks of the stem go before the number is added, and a long stem is cut to make room:
// "Clusters" with 12 keeps 6 characters and becomes "Cluste12".
TEST(ShortNames, LevelColumnNames) {
  EXPECT_EQ(levelColumnName("Clust", 4), "Clust4  ");
  EXPECT_EQ(levelColumnName("Clusters", 12), "Cluste12");
  EXPECT_EQ(levelColumnName("Grp", 3), "Grp3    ");
  EXPECT_EQ(levelColumnName("Grp     ", 10), "Grp10   ");
  EXPECT_TRUE(sameShortName("Grp3    ", "Grp3"));
  // Only the first 8 characters are compared, so a long name equals its own cut.
  EXPECT_TRUE(sameShortName("Agrostis_capillaris", "Agrostis"));
  EXPECT_FALSE(sameShortName("grp3", "Grp3"));
}

// A name typed for a worksheet: its bytes in the worksheets' set, or a refusal that names
// it (an accented name of 8 letters is 8 bytes there, where UTF-8 takes 9).
TEST(ShortNames, TypedNamesAreWorksheetBytesOfAtMostEight) {
  struct Case {
    const char* typed;
    const char* bytes;    // when accepted
    const char* refusal;  // when refused
  };
  // Each row sets either `bytes` or `refusal` and leaves the other null. The limit counts
  // characters, not the bytes typed: "B\xC3\xB6hmerwa" is 9 bytes of UTF-8 but 8 characters, and
  // is accepted. Some literals are split before a "d" because it is a hex digit, which the escape
  // before it would take in.
  const Case cases[] = {
      {"  Axis 1 ", "Axis 1", nullptr},
      {"B\xC3\xB6hm", "B\xF6hm", nullptr},
      {"B\xC3\xB6hmerwa", "B\xF6hmerwa", nullptr},
      {"Z\xC3\xBCrich", "Z\xFCrich", nullptr},
      {"VeryLongAxisName2", nullptr,
       "The name \"VeryLongAxisName2\" has 17 characters: a worksheet name has at most 8."},
      {"B\xC3\xB6hmerwald", nullptr,
       "The name \"B\xC3\xB6hmerwald\" has 10 characters: a worksheet name has at most 8."},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       nullptr,
       "The name cannot be used: the name \"\xC5\x81\xC3\xB3"
       "d\xC5\xBA\" holds \"\xC5\x81\", "
       "which a worksheet cannot hold."},
      {"   ", nullptr, "Entry is blank"},
  };
  for (const Case& c : cases) {
    const TypedName t = typedWorksheetName(c.typed);
    // The null pointer tells which outcome the row expects.
    if (c.bytes) {
      EXPECT_TRUE(t.ok()) << c.typed << ": " << t.refusal;
      EXPECT_EQ(t.bytes, c.bytes) << c.typed;
    } else {
      EXPECT_EQ(t.refusal, c.refusal) << c.typed;
    }
  }
}

TEST(ShortNames, AClashIsRefusedByName) {
  // Names as a worksheet holds them: one filled with blanks, which must still clash with "soil",
  // and one with an accented letter as a single byte, which the message gives back in UTF-8.
  const std::vector<std::string> taken{"soil    ", "B\xF6hm"};
  // An empty answer means that no name clashes.
  EXPECT_EQ(nameClash({"Axis 1", "Axis 2"}, taken, "env.wk1"), "");
  EXPECT_EQ(nameClash({"Axis 1", "B\xF6hm"}, taken, "env.wk1"),
            "The name \"B\xC3\xB6hm\" is a column of env.wk1 already.");
  EXPECT_EQ(nameClash({"soil", "Axis 2"}, taken, "env.wk1"),
            "The name \"soil\" is a column of env.wk1 already.");
  // The new names are also checked against one another, so a clash is found even with no column
  // taken, and the message then leaves out the file.
  EXPECT_EQ(nameClash({"Axis", "Axis"}, {}, "x.wk1"), "The name \"Axis\" is given twice.");
  EXPECT_EQ(nameClash({"axis", "Axis"}, {}, "x.wk1"), "");  // letter case counts
}

}  // namespace
