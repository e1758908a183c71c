// Dendrogram and two-way dendrogram files: files as the engine writes them read to
// the expected trees and leaf orders, the two-way window's writer round-trips, and
// damaged files (counts beyond the file, broken chains, impossible fusions) are
// refused with the window's message.
#include "fenwix/results/dendfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw_test.h"

namespace {

using fwtest::lines;

using namespace fw::dendro;

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Five items A..E: (2,5) at 1, (1,3) at 2, (1,2) at 3.5, (1,4) at 6; the chain lists
// 1, 3, 2, 5, 4 (each absorbed cluster after its survivor).
std::vector<std::string> engineTree() {
  std::vector<std::string> l = {countRecord(5)};
  for (const char* n : {"A", "B", "C", "D", "Eee"}) l.push_back(nameRecord(n));
  l.push_back(fusionRecord(2, 5, 1.0f));
  l.push_back(fusionRecord(1, 3, 2.0f));
  l.push_back(fusionRecord(1, 2, 3.5f));
  l.push_back(fusionRecord(1, 4, 6.0f));
  for (int e : {3, 5, 2, -4, 4}) l.push_back(chainRecord(e));
  return l;
}

std::string engineDen() {
  std::vector<std::string> l = {"Dendprep", textRecord("Five items", 80)};
  for (const auto& r : engineTree()) l.push_back(r);
  return crlf(l);
}

std::string engineTwd() {
  std::vector<std::string> l = {"Dendtwowayprep", textRecord("133849152000000000", 80),
                                textRecord("Two ways", 80)};
  for (const auto& r : engineTree()) l.push_back(r);
  l.push_back("Columns");
  l.push_back(countRecord(2));
  l.push_back(nameRecord("Sp1"));
  l.push_back(nameRecord("Sp2"));
  l.push_back(fusionRecord(1, 2, 0.0f));
  l.push_back(chainRecord(2));
  l.push_back(chainRecord(-2));
  return crlf(l);
}

TEST(DendrogramFile, EngineRecordsHaveTheirFixedColumns) {
  EXPECT_EQ(fusionRecord(2, 5, 12.345f), "           2           5 0.12345E+02");
  EXPECT_EQ(fusionRecord(1, 2, 0.0f), "           1           2 0.00000E+00");
  EXPECT_EQ(chainRecord(-4), "          -4");
  EXPECT_EQ(nameRecord("Eee"), "Eee     ");
}

TEST(DendrogramFile, ReadsTheEngineFile) {
  Dendrogram d;
  ASSERT_TRUE(parseDendrogram(engineDen(), d));
  EXPECT_EQ(d.title, "Five items");
  EXPECT_EQ(d.tree.names, (fw::text::SheetTexts{"A", "B", "C", "D", "Eee"}));
  ASSERT_EQ(d.tree.fusions.size(), 4u);
  EXPECT_EQ(d.tree.fusions[0].first, 1);
  EXPECT_EQ(d.tree.fusions[0].second, 4);
  EXPECT_FLOAT_EQ(d.tree.fusions[2].level, 3.5f);
  EXPECT_EQ(d.tree.order, (std::vector<int>{0, 2, 1, 4, 3}));
  EXPECT_FLOAT_EQ(d.tree.minLevel, 1.0f);
  EXPECT_FLOAT_EQ(d.tree.maxLevel, 6.0f);
}

TEST(DendrogramFile, TwoWayWindowWriterRoundTrips) {
  TwoWayDendrogram d;
  ASSERT_TRUE(parseTwoWay(engineTwd(), d));
  EXPECT_EQ(d.dateStamp, "133849152000000000");
  EXPECT_EQ(d.rows.order, (std::vector<int>{0, 2, 1, 4, 3}));
  EXPECT_EQ(d.columns.order, (std::vector<int>{0, 1}));
  // The window swapped a subtree and drew two boxes.
  d.rows.order = {4, 3, 0, 2, 1};
  d.columns.order = {1, 0};
  d.boxes = {{1, 2, 3, 4, 5, 6}, {0, 0, 1, 1, 12, 3}};
  fwtest::TempDir dir;
  ASSERT_TRUE(writeTwoWay(dir / "saved.twd", d));
  const std::string text = fwtest::readFile(dir / "saved.twd");
  const auto ls = lines(text);
  EXPECT_EQ(ls[4], "A");
  EXPECT_EQ(ls[9], "           2           5  1.0000E+00");
  EXPECT_EQ(ls[13], "           3");  // item 3 follows item 1
  EXPECT_EQ(ls[14], "          -1");  // item 2 is the last leaf
  TwoWayDendrogram back;
  ASSERT_TRUE(readTwoWay(dir / "saved.twd", back));
  EXPECT_EQ(back.rows.order, d.rows.order);
  EXPECT_EQ(back.columns.order, d.columns.order);
  EXPECT_EQ(back.rows.names, d.rows.names);
  ASSERT_EQ(back.rows.fusions.size(), d.rows.fusions.size());
  for (std::size_t k = 0; k < d.rows.fusions.size(); ++k) {
    EXPECT_EQ(back.rows.fusions[k].first, d.rows.fusions[k].first);
    EXPECT_EQ(back.rows.fusions[k].second, d.rows.fusions[k].second);
    EXPECT_EQ(back.rows.fusions[k].level, d.rows.fusions[k].level);
  }
  EXPECT_EQ(back.columns.fusions[0].level, 0.0f);  // 0 reads as 0 in both forms
  ASSERT_EQ(back.boxes.size(), 2u);
  EXPECT_EQ(back.boxes[1].colour, 12);
  EXPECT_EQ(back.dateStamp, d.dateStamp);
  EXPECT_EQ(back.title, "Two ways");
}

TEST(DendrogramFile, LastLeafMarkedByMinusOneOrByItsNumber) {
  std::string minusOne = engineTwd();
  const std::string byNumber = "          -4\r\n";
  minusOne.replace(minusOne.find(byNumber), byNumber.size(), "          -1\r\n");
  TwoWayDendrogram a, b;
  ASSERT_TRUE(parseTwoWay(engineTwd(), a));
  ASSERT_TRUE(parseTwoWay(minusOne, b));
  EXPECT_EQ(a.rows.order, b.rows.order);
}

TEST(DendrogramFile, AcceptsLfEndsAndEmptyFusionLines) {
  std::string den = engineDen();
  for (std::size_t at; (at = den.find('\r')) != std::string::npos;) den.erase(at, 1);
  const std::string fusion = fusionRecord(1, 3, 2.0f) + "\n";
  den.replace(den.find(fusion), fusion.size(), "\n");
  Dendrogram d;
  ASSERT_TRUE(parseDendrogram(den, d));
  EXPECT_EQ(d.tree.fusions.size(), 3u);
}

// One line of the engine's one-way file replaced (line numbers from 1).
std::string denWith(std::size_t line, const std::string& text) {
  auto ls = lines(engineDen());
  ls[line - 1] = text;
  return crlf(ls);
}

// The message names the line that is wrong where one line can be blamed (`line`; 0 where
// the damage is not one line's).
TEST(DendrogramFile, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    std::string text;
    long line = 0;
  } cases[] = {
      {"empty", ""},
      {"magic in other case", denWith(1, "DENDPREP")},
      {"count beyond the file", denWith(3, countRecord(2000000000))},
      {"count of zero", denWith(3, countRecord(0))},
      {"count not a number", denWith(3, "five")},
      {"one line short", engineDen().substr(0, engineDen().size() - 14)},
      {"one line more", engineDen() + chainRecord(1) + "\r\n"},
      {"level not a number", denWith(10, "           1           3 abc"), 10},
      {"fusion item beyond the count", denWith(10, fusionRecord(1, 6, 2.0f)), 10},
      {"fusion of an absorbed cluster", denWith(10, fusionRecord(1, 5, 2.0f))},
      {"fusion of an item with itself", denWith(10, fusionRecord(3, 3, 2.0f))},
      {"chain entry beyond the count", denWith(13, chainRecord(9)), 13},
      {"last chain entry beyond the count", denWith(17, chainRecord(999)), 17},
      {"chain entry repeated", denWith(15, chainRecord(5)), 15},
      // Line 13 damaged into a copy of line 14: line 13 is the one blamed, as only
      // its repair (item 3, which nothing else names) makes the chain whole again.
      {"chain entry repeating the next line's", denWith(13, chainRecord(5)), 13},
      {"chain entry repeating a later line's", denWith(13, chainRecord(4)), 13},
      {"chain naming its own item", denWith(15, chainRecord(3)), 15},
      {"two last leaves", denWith(17, chainRecord(-5)), 17},
      // A line before the last leaf damaged into a last leaf: that line, not the true
      // last leaf's below it, is the one whose repair makes the chain whole.
      {"last leaf marked early", denWith(13, chainRecord(-3)), 13},
      {"last leaf marked early, next line", denWith(14, chainRecord(-5)), 14},
      {"no last leaf", denWith(16, chainRecord(1)), 16},
      {"chain of two loops",
       crlf({"Dendprep", "", countRecord(4), "a", "b", "c", "d", fusionRecord(1, 2, 1),
             fusionRecord(3, 4, 2), fusionRecord(1, 3, 3), chainRecord(2), chainRecord(1),
             chainRecord(4), chainRecord(-4)}),
       12},
      {"order not starting at item 1",
       crlf({"Dendprep", "", countRecord(2), "a", "b", fusionRecord(1, 2, 1), chainRecord(-1),
             chainRecord(1)}),
       8},
  };
  for (const Case& c : cases) {
    Dendrogram d;
    const ReadOutcome r = parseDendrogram(c.text, d);
    EXPECT_EQ(r.status, ReadStatus::Invalid) << c.what;
    if (c.line > 0) {
      EXPECT_EQ(r.line, c.line) << c.what;
    }
    EXPECT_TRUE(d.tree.names.empty()) << c.what;
  }
}

TEST(DendrogramFile, MessagesNameTheFileAndTheLine) {
  Dendrogram d;
  const auto r = parseDendrogram(denWith(10, "           1           3 abc"), d);
  EXPECT_EQ(dendrogramMessage("/w/x.den", r), "/w/x.den invalid dendrogram file. Error in line 10");
  EXPECT_EQ(dendrogramMessage("/w/x.den", parseDendrogram("Dendrogram", d)),
            "/w/x.den invalid dendrogram file.");
  EXPECT_EQ(dendrogramMessage("/w/none.den", readDendrogram("/nonexistent/none.den", d)),
            "Could not access /w/none.den");
  TwoWayDendrogram t;
  EXPECT_EQ(twoWayMessage("/w/x.twd", parseTwoWay(engineDen(), t)),
            "/w/x.twd invalid two-way dendrogram file.");
}

TEST(DendrogramFile, TwoWayNeedsTheColumnsLineAndWholeBoxes) {
  std::string twd = engineTwd();
  TwoWayDendrogram t;
  std::string noColumns = twd;
  noColumns.replace(noColumns.find("Columns"), 7, "Cols");
  EXPECT_EQ(parseTwoWay(noColumns, t).status, ReadStatus::Invalid);
  const long last = static_cast<long>(fwtest::lines(twd).size());
  const auto r = parseTwoWay(twd + "1\r\n2\r\n3\r\n4\r\n5\r\n", t);
  EXPECT_EQ(r.status, ReadStatus::BadBox);
  EXPECT_EQ(twoWayMessage("/w/x.twd", r),
            "/w/x.twd invalid two-way dendrogram file. Error in line " + std::to_string(last + 6) +
                ": '' is not a valid integer value");
  const auto r2 = parseTwoWay(twd + "1\r\n2\r\nthree\r\n4\r\n5\r\n6\r\n", t);
  EXPECT_EQ(twoWayMessage("x.twd", r2), "x.twd invalid two-way dendrogram file. Error in line " +
                                            std::to_string(last + 3) +
                                            ": 'three' is not a valid integer value");
  // A junk line left after the last box names the file and the line.
  const auto junk = parseTwoWay(twd + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n(end)\r\n", t);
  EXPECT_EQ(twoWayMessage("/w/x.twd", junk),
            "/w/x.twd invalid two-way dendrogram file. Error in line " + std::to_string(last + 7) +
                ": '(end)' is not a valid integer value");
  ASSERT_TRUE(parseTwoWay(twd + " 1\r\n2\r\n3\r\n4\r\n5\r\n-6\r\n", t));
  EXPECT_EQ(t.boxes.at(0).weight, -6);
  // A blank line at the end, as an editor leaves it, holds no box.
  ASSERT_TRUE(parseTwoWay(twd + "\r\n", t));
  EXPECT_TRUE(t.boxes.empty());
  ASSERT_TRUE(parseTwoWay(twd + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n", t));
  EXPECT_EQ(t.boxes.size(), 1u);
}

TEST(DendrogramFile, AbortPollStopsTheRead) {
  Dendrogram d;
  int polls = 0;
  const auto r = parseDendrogram(engineDen(), d, [&] { return ++polls == 1; });
  EXPECT_EQ(r.status, ReadStatus::Aborted);
  EXPECT_EQ(dendrogramMessage("x", r), "");
}

}  // namespace
