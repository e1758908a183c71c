// The compact data record reader on small files: free-form lists (repeats, null
// items, slashes, line ends), break groups, the one-line form and its detection,
// the checks of each record and the tree-size conversion, each checked against the
// values worked out from the file by hand.
#include "digest_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fw_test.h"

namespace {

using fw::digest::DataType;
using fw::digest::RecordReader;
using fw::digest::TreeUnits;

// One record as the reader hands it over: the names padded with blanks to eight characters, the
// entries as (species, value) pairs in the order of the file.
struct Rec {
  std::string sample, group;
  std::vector<std::pair<long long, float>> entries;
};

// What a whole file gives. The count in errors includes warnings as well as errors, so a test that
// expects 0 also rules out warnings.
struct Read {
  std::vector<Rec> records;
  int errors = 0;
  std::string report;
};

// Writes the text to a file in a fresh folder, calls next() until it returns false, and copies
// each record before the following call replaces it.
Read readAll(const std::string& text, DataType type, bool oneLine = false, TreeUnits trees = {}) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "data.txt", text);
  Read out;
  {
    // The reader writes its messages to this output and counts them in out.errors, so both are
    // declared before it and outlive it.
    fw::eng::TextOut result(dir / "result.txt");
    RecordReader rec(type, trees, oneLine, result, out.errors);
    EXPECT_TRUE(rec.open(dir / "data.txt"));
    while (rec.next()) {
      Rec r{rec.sample(), rec.group(), {}};
      // The copy stops at 1001 entries, one more than the maximum of 1000 named in the report, so
      // a list that runs over still shows as 1001.
      for (int k = 0; k < std::min(rec.count(), 1001); ++k)
        r.entries.emplace_back(rec.species(k), rec.value(k));
      out.records.push_back(r);
    }
    // Closed before the report is read back from the same path below.
    result.close();
  }
  out.report = fwtest::readFile(dir / "result.txt");
  return out;
}

using Entries = std::vector<std::pair<long long, float>>;

TEST(CompactReader, TwoLineRecordsWithRepeatsNullsAndBreaks) {
  // A list runs on over line ends until its slash, and a comma with blanks around it is one
  // separator. The blank line before the break record is skipped, and only the first 8 columns of
  // a name line make the name.
  const Read r = readAll(
      "PLOT1\r\n"
      "1 2.5, 3,4\r\n"
      "  7 1.0 /\r\n"
      "\r\n"
      "bReAk\r\n"
      "GROUPA\r\n"
      "PLOT2   extra text\r\n"
      "2*5 , 12 3*\r\n"
      "/\r\n"
      "PLOT3\r\n"
      "/\r\n",
      DataType::Quantitative);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].sample, "PLOT1   ");
  // Before the first break record the group name is eight blanks, not an empty string.
  EXPECT_EQ(r.records[0].group, "        ");
  EXPECT_EQ(r.records[0].entries, (Entries{{1, 2.5f}, {3, 4}, {7, 1}}));
  EXPECT_EQ(r.records[1].sample, "PLOT2   ");
  EXPECT_EQ(r.records[1].group, "GROUPA  ");
  // 5 5 12 and three null items: species 5 with value 5, species 12 with value 0 (a warning).
  EXPECT_EQ(r.records[1].entries, (Entries{{5, 5}, {12, 0}}));
  // A list that is only a slash still makes a record, with no entries and no message.
  EXPECT_TRUE(r.records[2].entries.empty());
  EXPECT_EQ(r.errors, 1);
  EXPECT_NE(r.report.find(" Warning: zero value used for species       12.\r\n"
                          "    Group name: GROUPA      Sample unit: PLOT2   \r\n"),
            std::string::npos)
      << r.report;
}

TEST(CompactReader, AValueLeftOutShiftsThePairsAndIsReported) {
  const Read r = readAll("P\r\n12 3.5 7.5 2/\r\n", DataType::Quantitative);
  ASSERT_EQ(r.records.size(), 1u);
  // The items pair up as (12, 3.5) and (7.5, 2). The value 7.5 lands in a species place and is cut
  // to 7; its fraction is the sign that the pairs have shifted.
  EXPECT_EQ(r.records[0].entries, (Entries{{12, 3.5f}, {7, 2}}));
  EXPECT_EQ(r.errors, 1);
  EXPECT_NE(r.report.find(" Possible extra or skipped value    Sample unit: P       "),
            std::string::npos);
}

TEST(CompactReader, EntryLimits) {
  std::string thousand = "P\r\n", overflow = "P\r\n", presence = "P\r\n";
  for (int k = 1; k <= 1000; ++k) thousand += std::to_string(k) + " 1\r\n";
  thousand += "/\r\n";
  for (int k = 1; k <= 1001; ++k) overflow += std::to_string(k) + " 1\r\n";
  // A presence list holds species numbers alone, so 1001 items are 1001 entries here, where the
  // quantitative lists need two items for each.
  for (int k = 1; k <= 1001; ++k) presence += std::to_string(k) + (k == 1001 ? "/\r\n" : "\r\n");
  const Read a = readAll(thousand, DataType::Quantitative);
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0].entries.size(), 1000u);
  EXPECT_EQ(a.errors, 0);
  const Read b = readAll(overflow, DataType::Quantitative);
  ASSERT_EQ(b.records.size(), 1u);
  EXPECT_EQ(b.records[0].entries.size(), 1001u);
  EXPECT_EQ(b.errors, 1);
  EXPECT_NE(b.report.find(" Error: Too many values for one entity. Maximum is1000\r\n"),
            std::string::npos);
  // The same number of entries that is an error in the quantitative list passes without a message
  // in a presence list.
  const Read c = readAll(presence, DataType::Presence);
  ASSERT_EQ(c.records.size(), 1u);
  EXPECT_EQ(c.records[0].entries.size(), 1001u);
  EXPECT_EQ(c.errors, 0);
}

TEST(CompactReader, TheEndOfTheFileWithinAList) {
  // Types 1 and 2: the entries read so far count; a presence list is an error.
  const Read q = readAll("P1\r\n3 1.5/\r\nP2\r\n", DataType::Quantitative);
  ASSERT_EQ(q.records.size(), 2u);
  // P2 has a name line and no list at all, yet it counts as a record without entries.
  EXPECT_TRUE(q.records[1].entries.empty());
  EXPECT_EQ(q.errors, 0);
  const Read p = readAll("P1\r\n3 4/\r\nP2\r\n5\r\n", DataType::Presence);
  // P2 is dropped along with the species 5 already read, because the file ends before a slash
  // closes its list.
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_EQ(p.errors, 1);
  EXPECT_NE(p.report.find("\r\n End of file encountered where species data expected\r\n"),
            std::string::npos);
}

TEST(CompactReader, AnItemThatIsNoNumberEndsTheListWithItsPlace) {
  const Read r =
      readAll("BREAK\r\nG1\r\nP1\r\n3 1.5 4 x2 9 9/\r\nP2\r\n2 1/\r\n", DataType::Quantitative);
  ASSERT_EQ(r.records.size(), 2u);
  // Species 4 was read before the faulty item: it stays, with a value of 0 (a warning).
  EXPECT_EQ(r.records[0].entries, (Entries{{3, 1.5f}, {4, 0}}));
  // The rest of the faulty line (9 9/) is passed over: it becomes neither entries of P1 nor the
  // name of the next unit.
  EXPECT_EQ(r.records[1].entries, (Entries{{2, 1}}));
  // One for the item x2 and one for the zero value of species 4.
  EXPECT_EQ(r.errors, 2);
  EXPECT_NE(
      r.report.find(" Error reading data.    Group name: G1          Sample unit: P1      \r\n"),
      std::string::npos)
      << r.report;
}

TEST(CompactReader, OneLineRecords) {
  // A comma, a blank or a slash ends an unquoted name; quotes let a name keep its blank.
  const Read r = readAll("North1,1,2.75,12,0.6/\r\nTwoword/\r\n'Name two' 3 1 /\r\n",
                         DataType::Quantitative, true);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].sample, "North1  ");
  EXPECT_EQ(r.records[0].entries, (Entries{{1, 2.75f}, {12, 0.6f}}));
  EXPECT_EQ(r.records[1].sample, "Twoword ");
  EXPECT_TRUE(r.records[1].entries.empty());
  EXPECT_EQ(r.records[2].sample, "Name two");
  EXPECT_EQ(r.records[2].entries, (Entries{{3, 1}}));
  // A quote doubled inside a quoted name is one quote of the name.
  const Read q =
      readAll("'O''Hara' 3 1 /\r\n\"A \"\"b\"\"\",4,2/\r\n", DataType::Quantitative, true);
  ASSERT_EQ(q.records.size(), 2u);
  EXPECT_EQ(q.records[0].sample, "O'Hara  ");
  EXPECT_EQ(q.records[0].entries, (Entries{{3, 1}}));
  EXPECT_EQ(q.records[1].sample, "A \"b\"   ");
  EXPECT_EQ(q.records[1].entries, (Entries{{4, 2}}));
  EXPECT_EQ(q.errors, 0) << q.report;
}

TEST(CompactReader, TreeSizesBecomeBasalAreasAfterTheCutOff) {
  const float pi = std::acos(-1.0f);
  // The size is a diameter: 20.0 gives pi * 10 * 10 / 100 = pi, and 10.0 gives pi * 5 * 5 / 100 =
  // pi / 4. The tree of 9.99 falls below the cut-off of 10 and leaves no entry, while one of
  // exactly 10.0 stays.
  const Read r =
      readAll("Q1\r\n1 20.0 1 9.99 2 10.0/\r\n", DataType::Trees, false, TreeUnits{1, true, 10.0f});
  ASSERT_EQ(r.records.size(), 1u);
  ASSERT_EQ(r.records[0].entries.size(), 2u);
  EXPECT_EQ(r.records[0].entries[0].first, 1);
  EXPECT_FLOAT_EQ(r.records[0].entries[0].second, pi);
  EXPECT_EQ(r.records[0].entries[1].first, 2);
  EXPECT_FLOAT_EQ(r.records[0].entries[1].second, pi / 4.0f);
  struct Case {
    int units;
    const char* size;
    float basalArea;
  };
  // Unit 2 takes a diameter in inches: 10 * 2.54 = 25.4, so the radius is 12.7. The others take
  // areas: unit 3 divides by 100 (250 gives 2.5), unit 4 keeps the number, and unit 5 multiplies
  // by 0.064516 (100 gives 6.4516).
  for (const Case& c : {Case{2, "10", pi * 12.7f * 12.7f / 100.0f}, Case{3, "250", 2.5f},
                        Case{4, "2.5", 2.5f}, Case{5, "100", 6.4516f}}) {
    const Read t = readAll(std::string("Q\r\n4 ") + c.size + "/\r\n", DataType::Trees, false,
                           TreeUnits{c.units});
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_FLOAT_EQ(t.records[0].entries[0].second, c.basalArea) << c.units;
  }
}

TEST(CompactReader, BreakRecordsAndTheOneLineDetection) {
  EXPECT_TRUE(fw::digest::isBreak("BREAK   "));
  EXPECT_TRUE(fw::digest::isBreak("bReAk"));
  // Case and trailing blanks do not matter, but the word must start in the first column.
  EXPECT_FALSE(fw::digest::isBreak("  BREAK "));
  EXPECT_FALSE(fw::digest::isBreak("BRAKE"));
  // "  BREAK" is a sample unit.
  const Read r = readAll("  BREAK\r\n1 1/\r\n", DataType::Quantitative);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].sample, "  BREAK ");

  struct Case {
    const char* text;
    bool oneLine;
  };
  // Blank lines count towards the five lines looked at, so a one-line record in the sixth line is
  // not seen and the answer is false.
  const Case cases[] = {
      {"P1,1,2,3,4,5,6,7,8,9\r\n", true},                             // more than 8 commas
      {"P1 1 2 3 4/\r\n", false},                                     // no comma
      {"P1,1,2/\r\n", true},                                          // a few commas and a slash
      {"P1,1,2\r\n", false},                                          // a few commas, no slash
      {"\r\n\r\nBREAK\r\nA,B,C,D,E,F,G,H,I,J\r\nP1,1,2/\r\n", true},  // the group line is not read
      {"\r\n\r\n\r\n\r\n\r\nP1,1,2/\r\n", false},                     // five lines used up
      {"", false},
  };
  for (const Case& c : cases) {
    fwtest::TempDir dir;
    fwtest::writeFile(dir / "d.txt", c.text);
    EXPECT_EQ(fw::digest::detectOneLine(dir / "d.txt"), c.oneLine) << c.text;
  }
}

}  // namespace
