// ROSTER run the way the program runs it: the options file from the settings
// writer, the matrices as worksheets and a species file in the working folder, the
// engine loaded from the program folder. The lists are compared line for line,
// with every column position written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fwtest::lines;
using Settings = std::vector<std::string>;

// Species-file order ABIE, ACRU, BETU, PINU; the matrix holds ACRU, BETU, ABIE.
const char* kSpeciesFile =
    "1 ABIE   Abies balsamea\r\n"
    "2 acru   Acer rubrum\r\n"
    "3 BETU   Betula papyrifera\r\n"
    "4 PINU   Pinus strobus\r\n";

//        ACRU BETU ABIE
//   S1    2.5    0    1
//   S2      0    4    0
//   S3    0.5    0    3
//   S4      0    2    2
fw::eng::Matrix stands() {
  // The values are listed row by row. ABIE is the last column here but the first entry of the
  // species file, so a list in matrix order and a list in species-file order cannot be confused.
  return fwtest::matrixByRows(4, 3, {2.5, 0, 1, 0, 4, 0, 0.5, 0, 3, 0, 2, 2},
                              {"S1", "S2", "S3", "S4"}, {"ACRU", "BETU", "ABIE"});
}

// The same with the species as rows.
fw::eng::Matrix speciesRows(const std::string& label = "Species") {
  // These are the columns of stands() written as rows: 2.5, 0, 0.5, 0 is ACRU over S1 to S4. Both
  // matrices must therefore give the same averages, counts and percentages; a value changed in one
  // has to be changed in the other.
  auto m = fwtest::matrixByRows(3, 4, {2.5, 0, 0.5, 0, 0, 4, 0, 2, 1, 0, 3, 2},
                                {"ACRU", "BETU", "ABIE"}, {"S1", "S2", "S3", "S4"});
  m.arows = label;
  m.acols = "Stands";
  return m;
}

// Grouping codes 1, 2, 1, -1 (1.0, 2.7, 1.2 and -1.5 truncated).
fw::eng::Matrix groups() { return fwtest::matrixByRows(4, 1, {1.0, 2.7, 1.2, -1.5}, {}, {"Grp"}); }

// resize() also cuts, so a string longer than w loses its end without any warning. Expected text
// has to fit its field.
std::string pad(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

// Fields as the list line writes them: I4 and a blank, A8 and a blank, A30 and a
// blank, F8.3 and a blank, I5 and a blank, F6.2 and a blank.
std::string num(const char* i4) { return std::string(i4) + " "; }
std::string code(const char* c) { return pad(c, 8) + " "; }
std::string full(const char* n) { return pad(n, 30) + " "; }
// The text must already be eight characters wide. Unlike code() and full(), this pads nothing, so
// a shorter literal would shift the columns after it.
std::string val(const char* f83) { return std::string(f83) + " "; }
std::string cnt(const char* i5) { return std::string(i5) + " "; }
std::string pct(const char* f62) { return std::string(f62) + " "; }

// The constructor writes the inputs, runs the engine and splits the result, so a test has only to
// look at the finished run. Each object is one run of its own.
struct RosterRun : fwtest::EngineRun {
  // This is what run() returned. True does not mean that a list was completed: the run with
  // duplicate column names returns true and ends on an error line in the result.
  bool ok = false;
  std::vector<std::string> out;
  RosterRun(const fw::eng::Matrix& m, const Settings& settings,
            const fw::eng::Matrix* second = nullptr, const std::string& speciesText = kSpeciesFile)
      : EngineRun("ROSTER") {
    main(m);
    // The parameter hides the base class function of the same name, hence this->. With a null
    // pointer the run gets no second matrix.
    if (second) this->second(*second);
    fwtest::writeFile(path() / "species.txt", speciesText);
    // Every list option off unless the test turns it on.
    set({"Description=Roster fixture", "SpeciesFile=@species.txt", "SpeciesListsAggregate=0",
         "SpeciesNumbers=0", "SpeciesNames=0", "SpeciesFullNames=0", "SpeciesAbundanceValues=0",
         "SpeciesAggregateAverages=0", "SpeciesAggregateCounts=0", "SpeciesAggregatePercentages=0",
         "SpeciesBreakDown=0"});
    set(settings);
    // The matrices, the species file and both sets of options have to be in place before this
    // call. The test's own options are set after the defaults so that they prevail.
    ok = run();
    // The lines are taken after a failed run too, because the error tests look for messages in
    // them.
    out = lines(result());
  }
  // The whole line must match, trailing blanks included. The index counts from the start of out
  // even when from is greater than 0, and a miss gives out.size(). A caller's check that at + 4 is
  // below out.size() thus catches both a missing line and a list that is too short. The min()
  // keeps a large from inside the vector.
  std::size_t find(const std::string& line, std::size_t from = 0) const {
    const auto it =
        std::find(out.begin() + static_cast<long>(std::min(from, out.size())), out.end(), line);
    return static_cast<std::size_t>(it - out.begin());
  }
  // The empty check comes first because back() needs at least one line. The closing line has to be
  // the very last one, so output after it counts as not completed.
  bool completed() const {
    return !out.empty() && out.back() == std::string(23, '*') + " Lists completed.  Normal exit. " +
                                             std::string(23, '*');
  }
};

// These three fields take 5 + 9 + 31 = 45 columns, so the first value field after them starts in
// column 46.
const Settings kAllFields = {"SpeciesNumbers=1", "SpeciesNames=1", "SpeciesFullNames=1"};

// The settings are taken by value, so kAllFields and other shared lists stay unchanged. The
// additions go at the end.
Settings with(Settings s, std::initializer_list<std::string> more) {
  s.insert(s.end(), more);
  return s;
}

TEST(RosterLists, EachSampleUnitInSpeciesFileOrder) {
  RosterRun r(stands(), with(kAllFields, {"SpeciesListsAggregate=0", "SpeciesAbundanceValues=1"}));
  ASSERT_TRUE(r.ok) << r.error();
  const std::vector<std::string> head = {
      "",
      "",
      std::string(32, '*') + " Species List " + std::string(32, '*'),
      "Fenwix, 5.0                 ",
      " 9 Mar 2026, 14:05",
      "",
      "Matrix contents:     4 Stands  ",
      "             by      3 Species ",
      "",
      pad("Roster fixture", 80),
      "",
      "",
  };
  // Strictly greater, because the line just after the twelve header lines is read as well.
  ASSERT_GT(r.out.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(r.out.begin(), r.out.begin() + head.size()), head);
  // rfind() with position 0 tests for a prefix. The rest of the line depends on the temporary
  // folder, so only its start and its length are compared.
  EXPECT_EQ(r.out[head.size()].rfind("Species file:    ", 0), 0u);
  // The caption takes 17 characters and the field after it 128, however long the path is.
  EXPECT_EQ(r.out[head.size()].size(), 17u + 128u);

  const std::size_t s1 = r.find("Sample unit: S1      ");
  ASSERT_LT(s1 + 3, r.out.size());
  EXPECT_EQ(r.out[s1 - 1], pad("Roster fixture", 80));
  EXPECT_EQ(r.out[s1 + 1], "");
  // Number 1-4, code 6-13, full name 15-44, value 46-53; ACRU as the matrix spells it.
  EXPECT_EQ(r.out[s1 + 2],
            pad(num("   1") + code("ABIE") + full("Abies balsamea") + val("   1.000"), 70));
  EXPECT_EQ(r.out[s1 + 3],
            pad(num("   2") + code("ACRU") + full("Acer rubrum") + val("   2.500"), 70));
  EXPECT_EQ(r.out[s1 + 4], "");  // BETU is 0 in S1
  const std::size_t s2 = r.find("Sample unit: S2      ");
  ASSERT_LT(s2 + 3, r.out.size());
  // S2 holds only BETU, yet its line carries number 3: the number is the one from the species
  // file, not a running count of the list.
  EXPECT_EQ(r.out[s2 + 2],
            pad(num("   3") + code("BETU") + full("Betula papyrifera") + val("   4.000"), 70));
  EXPECT_TRUE(r.completed());

  // Values alone sit in columns 1-8.
  RosterRun bare(stands(), {"SpeciesListsAggregate=0", "SpeciesAbundanceValues=1"});
  ASSERT_TRUE(bare.ok) << bare.error();
  const std::size_t b = bare.find("Sample unit: S4      ");
  ASSERT_LT(b + 3, bare.out.size());
  // S4 holds 2 of ABIE and 2 of BETU, so the two expected lines are the same.
  EXPECT_EQ(bare.out[b + 2], pad("   2.000", 70));
  EXPECT_EQ(bare.out[b + 3], pad("   2.000", 70));
}

TEST(RosterLists, CombinedSampleUnitsWithTheWidestLine) {
  RosterRun r(stands(),
              with(kAllFields, {"SpeciesListsAggregate=1", "SpeciesAggregateAverages=1",
                                "SpeciesAggregateCounts=1", "SpeciesAggregatePercentages=1"}));
  ASSERT_TRUE(r.ok) << r.error();
  const std::size_t at = r.find("SPECIES LIST FOR COMBINED SAMPLE UNITS");
  ASSERT_LT(at + 4, r.out.size());
  // Average 46-53 under its title in 46-54, count 55-59, percentage 61-66.
  EXPECT_EQ(r.out[at + 1], pad(std::string(45, ' ') + "  Average" + " Count" + "  %Freq", 70));
  // The average is taken over all four units, zeros included: (1 + 0 + 3 + 2) / 4 = 1.5. The count
  // takes only units where the species occurs, 3 of 4, which gives 75 percent.
  EXPECT_EQ(r.out[at + 2], pad(num("   1") + code("ABIE") + full("Abies balsamea") +
                                   val("   1.500") + cnt("    3") + pct(" 75.00"),
                               70));
  // ACRU is (2.5 + 0 + 0.5 + 0) / 4 = 0.75, found in 2 of 4 units.
  EXPECT_EQ(r.out[at + 3], pad(num("   2") + code("ACRU") + full("Acer rubrum") + val("   0.750") +
                                   cnt("    2") + pct(" 50.00"),
                               70));
  EXPECT_EQ(r.out[at + 4], pad(num("   3") + code("BETU") + full("Betula papyrifera") +
                                   val("   1.500") + cnt("    2") + pct(" 50.00"),
                               70));
  EXPECT_EQ(r.out[at + 2].find_last_not_of(' '), 65u);  // 67 columns with the final blank
  EXPECT_TRUE(r.completed());

  // Species as rows: the average title starts at column 5N + 7C + 31F + 3.
  RosterRun rows(speciesRows(), {"SpeciesListsAggregate=1", "SpeciesNames=1",
                                 "SpeciesAggregateAverages=1", "SpeciesAggregateCounts=1"});
  ASSERT_TRUE(rows.ok) << rows.error();
  EXPECT_LT(rows.find("Rows in matrix are assumed to be species."), rows.out.size());
  const std::size_t c = rows.find("SPECIES LIST FOR COMBINED SAMPLE UNITS");
  ASSERT_LT(c + 2, rows.out.size());
  // With only the code switched on, N and F are 0 and C is 1, so the title starts in column 7 + 3
  // = 10, after nine blanks.
  EXPECT_EQ(rows.out[c + 1], pad(std::string(9, ' ') + " Average" + " " + " Count", 70));
  EXPECT_EQ(rows.out[c + 2], pad(code("ABIE") + val("   1.500") + cnt("    3"), 70));
}

TEST(RosterLists, BrokenDownByGroupsSideBySide) {
  const auto second = groups();
  RosterRun r(stands(),
              {"SpeciesListsAggregate=1", "SpeciesNames=1", "SpeciesAggregateAverages=1",
               "SpeciesAggregateCounts=1", "SpeciesAggregatePercentages=1", "SpeciesBreakDown=1",
               "MRPPVarName=Grp"},
              &second);
  ASSERT_TRUE(r.ok) << r.error();
  const std::size_t at = r.find("Groups were defined by values of: Grp     ");
  ASSERT_LT(at + 17, r.out.size());
  const std::string rule = std::string(8, ' ') + std::string(23, '-');
  // Groups are numbered in the order their codes first occur, 1, 2, -1, not by ascending code.
  // Truncation goes towards zero, so -1.5 becomes -1 and 1.2 joins 1.0 in a group of two.
  const std::vector<std::string> table = {
      rule,
      "        GROUP     Code     Size",
      rule,
      "            1        1        2",
      "            2        2        1",
      "            3       -1        1",
      rule,
      "",
      "",
      "",
      std::string(76, '-'),
      // G = 22, D = 9: the name ends in column 9, the codes sit in 19-23, 41-45, 63-67.
      pad(" Grp     " + std::string(9, ' ') + "    1" + std::string(17, ' ') + "    2" +
              std::string(17, ' ') + "   -1",
          76),
      pad(std::string(9, ' ') + "  Average Count  %Freq" + "  Average Count  %Freq" +
              "  Average Count  %Freq",
          76),
      std::string(76, '-'),
      // Group 1 is S1 and S3, group 2 S2, group 3 S4; averages over the group's size.
      pad(code("ABIE") + val("   2.000") + cnt("    2") + pct("100.00") + val("   0.000") +
              cnt("    0") + pct("  0.00") + val("   2.000") + cnt("    1") + pct("100.00"),
          76),
      pad(code("ACRU") + val("   1.500") + cnt("    2") + pct("100.00") + val("   0.000") +
              cnt("    0") + pct("  0.00") + val("   0.000") + cnt("    0") + pct("  0.00"),
          76),
      pad(code("BETU") + val("   0.000") + cnt("    0") + pct("  0.00") + val("   4.000") +
              cnt("    1") + pct("100.00") + val("   2.000") + cnt("    1") + pct("100.00"),
          76),
      std::string(76, '-'),
  };
  // Averages divide by the group's own size: ACRU in group 1 is (2.5 + 0.5) / 2 = 1.5, and BETU in
  // group 2 is 4 / 1. Each group takes 9 + 6 + 7 = 22 columns, so three groups after the 9 for the
  // code make 75, padded to 76.
  EXPECT_EQ(std::vector<std::string>(r.out.begin() + at + 1, r.out.begin() + at + 1 + table.size()),
            table);
  EXPECT_TRUE(r.completed());
}

TEST(RosterOrientation, RowLabelDecidesWhichAreSpecies) {
  struct Case {
    const char* label;
    // This also picks the matrix whose layout fits the label, so that ABIE occurs in three units
    // in each case.
    bool rows;
    const char* note;  // "" for none
  };
  const Case cases[] = {
      {"Species", true, "Rows in matrix are assumed to be species."},
      {"Stands", false, ""},
      {"Plots", false, "Columns in matrix assumed to be species."},
  };
  for (const Case& c : cases) {
    auto m = c.rows ? speciesRows(c.label) : stands();
    // stands() takes no label, so it is set here for the cases with species as columns.
    m.arows = c.label;
    RosterRun r(m, {"SpeciesListsAggregate=1", "SpeciesNames=1", "SpeciesAggregateCounts=1"});
    ASSERT_TRUE(r.ok) << c.label << ": " << r.error();
    const std::size_t contents =
        r.find("             by      " + std::string(c.rows ? "4 Stands  " : "3 Species "));
    ASSERT_LT(contents + 1, r.out.size()) << c.label;
    // Without a note the line after the contents is blank, so the empty string serves as the
    // expected text.
    EXPECT_EQ(r.out[contents + 1], c.note) << c.label;
    EXPECT_LT(r.find(pad(code("ABIE") + cnt("    3"), 70)), r.out.size()) << c.label;
  }
}

TEST(RosterEnds, NotesInsteadOfABreakDownList) {
  // Three codes fit the three rows of speciesRows() but not the four of stands(). The case with
  // stands() is still expected to end with its note and not with an error about row counts.
  const auto rows3 = fwtest::matrixByRows(3, 1, {1, 2, 1}, {}, {"Grp"});
  struct Case {
    const char* name;
    fw::eng::Matrix m;
    Settings settings;
    std::vector<std::string> last;  // the final lines of the result file
  };
  const std::string quote = "\"";
  // Two conditions are told separately: lists for each unit ask for aggregation, species as rows
  // ask for a transposed matrix. The second case meets both and gets both notes, the aggregation
  // note first.
  const Case cases[] = {
      {"columns, each unit",
       stands(),
       {"SpeciesListsAggregate=0", "SpeciesBreakDown=1"},
       {"To break down species list by grouping variable requires",
        "   you to select " + quote + "aggregate sample units." + quote, ""}},
      {"rows, each unit",
       speciesRows(),
       {"SpeciesListsAggregate=0", "SpeciesBreakDown=1"},
       {"SPECIES LISTS FOR EACH SAMPLE UNIT",
        "To break down species list by grouping variable requires",
        "   you to select " + quote + "aggregate sample units." + quote, "",
        "Please transpose main matrix for to break down list by groups.", ""}},
      {"rows, combined",
       speciesRows(),
       {"SpeciesListsAggregate=1", "SpeciesBreakDown=1", "MRPPVarName=Grp"},
       {"SPECIES LIST FOR COMBINED SAMPLE UNITS", "", "",
        "Please transpose main matrix for to break down list by groups.", ""}},
  };
  for (const Case& c : cases) {
    RosterRun r(c.m, with(c.settings, {"SpeciesNames=1"}), &rows3);
    EXPECT_TRUE(r.ok) << c.name << ": " << r.error();
    // The tail is cut out by counting back from end(), which needs at least that many lines.
    ASSERT_GE(r.out.size(), c.last.size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(r.out.end() - static_cast<long>(c.last.size()), r.out.end()),
              c.last)
        << c.name;
  }
}

TEST(RosterErrors, EachEndsTheRunWithItsMessage) {
  std::vector<double> codes;
  // The codes 0 to 100 are 101 different groups, one more than the limit.
  for (int i = 0; i < 101; ++i) codes.push_back(i);
  std::vector<double> many(101 * 3, 1.0);
  // This has 101 rows to match the grouping matrix, so the number of groups is the only thing
  // wrong.
  const auto big = fwtest::matrixByRows(101, 3, many, {}, {"ACRU", "BETU", "ABIE"});
  const auto hundredAndOne = fwtest::matrixByRows(101, 1, codes, {}, {"Grp"});
  // The values 3, 3.5, 3.9 and 3 all truncate to 3, which leaves a single group.
  const auto one = fwtest::matrixByRows(4, 1, {3, 3.5, 3.9, 3}, {}, {"Grp"});
  const auto five = fwtest::matrixByRows(5, 1, {1, 2, 1, 2, 1}, {}, {"Grp"});
  const auto second = groups();
  // The variable name is left out here, since each case adds its own.
  const Settings grouped = {"SpeciesListsAggregate=1", "SpeciesNames=1", "SpeciesBreakDown=1"};
  struct Case {
    const char* name;
    fw::eng::Matrix m;
    Settings settings;
    // Points to a matrix declared above, which has to outlive the loop; null for a run without a
    // second matrix.
    const fw::eng::Matrix* second;
    const char* told;
  };
  const Case cases[] = {
      {"a species not in the file",
       fwtest::matrixByRows(2, 2, {1, 2, 3, 4}, {}, {"ABIE", "QUER"}),
       {"SpeciesNames=1"},
       nullptr,
       "Species coding errors.  See result file."},
      {"name differs in case", stands(), with(grouped, {"MRPPVarName=GRP"}), &second,
       "Grouping variable does not match names"},
      {"one group", stands(), with(grouped, {"MRPPVarName=Grp"}), &one,
       "Only one group resulted from the given definition"},
      {"101 groups", big, with(grouped, {"MRPPVarName=Grp"}), &hundredAndOne,
       "Grouping variable defines too many groups\r\nThe grouping variable \"Grp\" defines 101 "
       "groups; this analysis takes at most 100."},
      {"row counts differ", stands(), with(grouped, {"MRPPVarName=Grp"}), &five,
       "Second matrix is not compatible with main matrix"},
  };
  for (const Case& c : cases) {
    RosterRun r(c.m, c.settings, c.second);
    EXPECT_FALSE(r.ok) << c.name;
    // The whole error text is compared, so an extra line would fail too. The final line break is
    // added here and left out of the cases.
    EXPECT_EQ(r.error(), std::string(c.told) + "\r\n") << c.name;
    EXPECT_FALSE(r.completed()) << c.name;
  }
  // The runs of the loop are gone by now, so the first case is run again to look at the result
  // file, which names the species.
  RosterRun missing(fwtest::matrixByRows(2, 2, {1, 2, 3, 4}, {}, {"ABIE", "QUER"}),
                    {"SpeciesNames=1"});
  EXPECT_LT(missing.find(" Species code name not found: QUER    "), missing.out.size());

  // Two codes that differ in letter case alone: the column's species could be either.
  RosterRun twice(fwtest::matrixByRows(2, 2, {1, 2, 3, 4}, {}, {"ABIE", "ACRU"}),
                  {"SpeciesNames=1"}, nullptr, "1 ABIE Abies\r\n2 ACRU Acer\r\n3 Acru Acer\r\n");
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(twice.error(), "Species coding errors.  See result file.\r\n");
  const auto at = twice.find(" Species code name used more than once: ACRU    ");
  ASSERT_LT(at + 1, twice.out.size());
  // The two numbers are those of the species file, where ACRU is 2 and Acru is 3.
  EXPECT_EQ(twice.out[at + 1], "    by species    2 and    3 of the species file.");

  // Species-file faults are listed by the reader and reported in its context.
  RosterRun badFile(stands(), {"SpeciesNames=1"}, nullptr, "1 ABIE Abies\r\nx ACRU Acer\r\n");
  EXPECT_FALSE(badFile.ok);
  // The reader's context line comes first and the general coding message after it.
  EXPECT_EQ(badFile.error(),
            "Error reading species file for compact format.\r\nSpecies coding errors.  See result "
            "file.\r\n");
}

TEST(RosterErrors, DuplicateColumnNamesEndTheRunWithoutAnErrorFile) {
  RosterRun r(fwtest::matrixByRows(2, 3, {1, 2, 3, 4, 5, 6}, {}, {"ABIE", "acru", "ACRU"}),
              {"SpeciesNames=1"});
  // The run counts as successful here, and the fault shows only in the result file. Columns 2 and
  // 3, acru and ACRU, are duplicates because letter case is ignored.
  EXPECT_TRUE(r.ok) << r.error();
  const std::vector<std::string> last = {"", "", "Error: duplicate column name in spreadsheet.",
                                         "Columns     2 and     3   Name: ACRU    "};
  ASSERT_GE(r.out.size(), last.size());
  // The fault is the end of the report: no closing line follows it.
  EXPECT_EQ(std::vector<std::string>(r.out.end() - 4, r.out.end()), last);
}

}  // namespace
