// Reading graph score files into the 2-D graph: sound files with their ranges,
// centroid and kind word, and damaged files with their exact messages.
#include "fenwix/graph/graph_files.h"

#include <gtest/gtest.h>

#include <charconv>

#include "fw_sheets.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

using fwtest::pointLine;

std::string header(const std::string& title, const std::string& count) {
  std::string t = title;
  t.resize(80, ' ');
  return t + "\r\n" + count + "\r\n";
}

// Four points on three axes, with scores chosen so that the means of axes 1 and 2 are 0 and that
// of axis 3 is 1. Tests below rely on those means, so a changed score changes their expected
// centroid.
const std::string kRows3 = header("NMS of gradients", "     4 points") +
                           pointLine("S1", {1.0, 2.0, -1.0}) + pointLine("S2", {-1.0, 0.5, 0.0}) +
                           pointLine("S3", {0.5, -1.5, 2.0}) + pointLine("S4", {-0.5, -1.0, 3.0});
const std::string kCols3 = header("species", "     2 points") + pointLine("sp1", {0.25, 0.0, 1.0}) +
                           pointLine("sp2", {-0.75, 1.0, -1.0});

// One reading with its own folder, graph, state and message list. Messages add up over calls to
// read, so tests that compare the whole list take a new Reader for each case.
struct Reader {
  fwtest::TempDir dir;
  OrdinationGraph g;
  GraphFilesState s;
  std::vector<std::string> messages;
  std::string file(const std::string& name, const std::string& text) {
    fwtest::writeFile(dir / name, text);
    return (dir / name).string();
  }
  // Without cols no column path is passed at all, which is how a graph of rows alone is read. The
  // returned paths are the ones that the messages quote.
  bool read(const std::string& rows, const std::optional<std::string>& cols) {
    const std::string r = file("GRAPHROW.GPH", rows);
    std::optional<std::string> c;
    if (cols) c = file("GRAPHCOL.GPH", *cols);
    return ReadGraphFiles(g, s, r, c, [&](const std::string& m) { messages.push_back(m); });
  }
};

TEST(GraphFiles, ReadsRowsAndColumnsWithRangesAndCentroid) {
  Reader r;
  ASSERT_TRUE(r.read(kRows3, kCols3));
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.s.GraphTitle, "NMS of gradients");
  // Index 0 stands for the rows and index 1 for the columns, here and as the first index of
  // AxisMax and AxisMin.
  EXPECT_EQ(r.s.PointCount, (std::array<int, 2>{4, 2}));
  EXPECT_TRUE(r.s.HasAxis2);
  EXPECT_TRUE(r.s.HasAxis3);
  EXPECT_EQ(r.g.AxisCount, 3);
  EXPECT_FALSE(r.g.RankMode);
  ASSERT_EQ(r.g.RowPoints.size(), 4u);
  EXPECT_EQ(r.g.RowPoints[2].Name, "S3");
  // Scores are indexed by axis number starting at 1, so Score[3] is the third value of "S3", 2.0.
  // The centroid and the second index of the ranges count the same way.
  EXPECT_FLOAT_EQ(r.g.RowPoints[2].Score[3], 2.0f);
  ASSERT_TRUE(r.g.ColPoints);
  EXPECT_EQ((*r.g.ColPoints)[1].Name, "sp2");
  // Means of the row scores: (1 - 1 + 0.5 - 0.5) / 4, (2 + 0.5 - 1.5 - 1) / 4, (-1 + 0 + 2 + 3)
  // / 4.
  EXPECT_FLOAT_EQ(r.g.RawCentroid[1], 0.0f);
  EXPECT_FLOAT_EQ(r.g.RawCentroid[2], 0.0f);
  EXPECT_FLOAT_EQ(r.g.RawCentroid[3], 1.0f);
  // Rows and columns keep separate ranges. Row scores on axis 2 are 2, 0.5, -1.5 and -1, giving 2
  // and -1.5; column scores on axis 1 are 0.25 and -0.75, giving a maximum of 0.25.
  EXPECT_FLOAT_EQ(r.g.AxisMax[0][2], 2.0f);
  EXPECT_FLOAT_EQ(r.g.AxisMin[0][2], -1.5f);
  EXPECT_FLOAT_EQ(r.g.AxisMax[1][1], 0.25f);
  EXPECT_FLOAT_EQ(r.g.AxisMin[1][3], -1.0f);
  EXPECT_FALSE(r.g.BiplotLines);
  EXPECT_EQ(r.s.SpeciesDisplay, SpeciesAs::Points);
}

TEST(GraphFiles, OneAxisFileOpensInRankMode) {
  Reader r;
  ASSERT_TRUE(r.read(header("t", "     2 points") + pointLine("a", {1.0}) + pointLine("b", {3.0}),
                     std::nullopt));
  EXPECT_EQ(r.g.AxisCount, 1);
  EXPECT_TRUE(r.g.RankMode);
  EXPECT_FALSE(r.s.HasAxis2);
  // The centroid is still worked out for a single axis: (1 + 3) / 2 = 2.
  EXPECT_FLOAT_EQ(r.g.RawCentroid[1], 2.0f);
}

TEST(GraphFiles, KindWordLinesMarksSpeciesAsLines) {
  // The row file has two axes because the column file below has two, and files that differ in this
  // are refused.
  const std::string rows2 = header("t", "     1 points") + pointLine("a", {1.0, 2.0});
  for (const auto& [count, lines] :
       std::vector<std::pair<std::string, bool>>{{"     1 lines ", true},
                                                 {"     1 lines", true},
                                                 {"     1 points", false},
                                                 {"     1", false}}) {
    Reader r;
    ASSERT_TRUE(r.read(rows2, header("c", count) + pointLine("sp", {0.5, 0.5}))) << count;
    // The word after the count decides, with or without a trailing blank; a count with no word
    // gives points.
    EXPECT_EQ(r.s.SpeciesDisplay == SpeciesAs::Lines, lines) << count;
  }
}

TEST(GraphFiles, LinesAfterTheColumnPointsAreBiplotLinesAndMoveTheCentroidToTheOrigin) {
  Reader r;
  // The column file declares two points, so the third line falls beyond the count and is taken as
  // a biplot line; it does not join ColPoints.
  ASSERT_TRUE(r.read(kRows3, kCols3 + pointLine("pH", {0.9, -0.1, 0.2})));
  EXPECT_TRUE(r.g.BiplotLines);
  EXPECT_EQ(r.g.ColPoints->size(), 2u);
  // Axis 3 is the one that can show the move: its mean is 1 without biplot lines, while the means
  // of axes 1 and 2 are 0 in either case.
  EXPECT_FLOAT_EQ(r.g.RawCentroid[3], 0.0f);
}

TEST(GraphFiles, DamagedFilesGiveTheirMessages) {
  struct Case {
    const char* name;
    std::string rows;
    std::optional<std::string> cols;
    std::vector<std::string> messages;  // "<row>" and "<col>" stand for the file paths
  };
  const std::string rows2 = header("t", "     3 points") + pointLine("a", {1.0, 2.0});
  const std::vector<Case> cases{
      {"count not a number",
       header("t", "  three points") + pointLine("a", {1.0, 2.0}),
       std::nullopt,
       {"<row> invalid graph file. \rError in line 3"}},
      {"score not a number on the second point",
       header("t", "     2 points") + pointLine("a", {1.0, 2.0}) +
           "b       1.0000x      2.00000\r\n",
       std::nullopt,
       {"<row> invalid graph file. \rError in line 4"}},
      {"score of asterisks",
       header("t", "     2 points") + pointLine("a", {1.0}) + "b       ************\r\n",
       std::nullopt,
       {"<row> invalid graph file. \rError in line 4"}},
      {"second point short of the first point's axes",
       header("t", "     2 points") + pointLine("a", {1.0, 2.0}) + pointLine("b", {1.0}),
       std::nullopt,
       {"<row> invalid graph file. \rError in line 4"}},
      {"file ends before its count",
       rows2 + pointLine("b", {0.0, 1.0}),
       std::nullopt,
       {"<row> invalid graph file. \rError in line 5"}},
      {"blank line among the points is the line named",
       header("t", "     3 points") + pointLine("a", {1.0, 2.0}) + "\r\n" +
           pointLine("b", {1.0, 2.0}) + pointLine("c", {1.0, 2.0}),
       std::nullopt,
       {"<row> invalid graph file. \rError in line 4"}},
      {"column file with fewer axes",
       kRows3,
       header("c", "     1 points") + pointLine("sp", {1.0, 2.0}),
       {"Graph files do not have same number of axes"}},
      {"bad column score",
       kRows3,
       header("c", "     1 points") + "sp         1.0    abc         1.0\r\n",
       {"<col> invalid graph file. \rError in line 3"}},
      {"no points declared", header("t", "     0 points"), std::nullopt, {}},
      {"empty file", "", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    Reader r;
    EXPECT_FALSE(r.read(c.rows, c.cols)) << c.name;
    std::vector<std::string> expected;
    for (std::string m : c.messages) {
      // The folder's path is known only at run time, so a leading tag is replaced by the full path
      // here. The message about the number of axes has no tag and stays as it is.
      for (const auto& [tag, file] : {std::pair<std::string, std::string>{"<row>", "GRAPHROW.GPH"},
                                      {"<col>", "GRAPHCOL.GPH"}})
        if (m.starts_with(tag)) m = (r.dir / file).string() + m.substr(tag.size());
      expected.push_back(m);
    }
    // Comparing the whole list also catches a message too many, and holds the cases with an empty
    // list to silence.
    EXPECT_EQ(r.messages, expected) << c.name;
    // A failed read leaves no points behind, even when the row file was sound and the column file
    // caused the failure, as in the two cases with kRows3.
    EXPECT_TRUE(r.g.RowPoints.empty()) << c.name;
    EXPECT_FALSE(r.g.ColPoints) << c.name;
  }
}

TEST(GraphFiles, MissingFileIsAFileAccessError) {
  OrdinationGraph g;
  GraphFilesState s;
  std::vector<std::string> messages;
  const auto sink = [&](const std::string& m) { messages.push_back(m); };
  EXPECT_FALSE(ReadGraphFiles(g, s, "/nonexistent/GRAPHROW.GPH", std::nullopt, sink));
  EXPECT_FALSE(ReadGraphFiles(g, s, "", std::nullopt, sink));
  // Both calls report to the same list, so this checks their order too. The path appears just as
  // it was passed.
  EXPECT_EQ(messages, (std::vector<std::string>{"File access error /nonexistent/GRAPHROW.GPH",
                                                "File access error "}));
}

TEST(GraphFiles, MatrixRowsThatAreNotThePointsNameTheMatrixAndBothCounts) {
  // The matrix name is put in lower case within the sentence, and a count of 1 takes the singular
  // noun.
  EXPECT_EQ(RowsAgainstPointsMsg("Second", 7, 4),
            "The second matrix has 7 rows; the graph has 4 points.");
  EXPECT_EQ(RowsAgainstPointsMsg("Main", 1, 1),
            "The main matrix has 1 row; the graph has 1 point.");
  EXPECT_EQ(RowsAgainstPointsMsg("", 5, 4), "The matrix has 5 rows; the graph has 4 points.");
}

TEST(GraphFiles, AbortStopsReadingWithoutAMessage) {
  Reader r;
  const std::string rows = r.file("GRAPHROW.GPH", kRows3);
  std::vector<std::string> messages;
  // The last argument is asked whether to stop. The file is sound, so the false result comes from
  // the abort alone; the call is made directly because Reader::read passes no such function.
  EXPECT_FALSE(ReadGraphFiles(
      r.g, r.s, rows, std::nullopt, [&](const std::string& m) { messages.push_back(m); },
      [] { return true; }));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(r.g.RowPoints.empty());
}

}  // namespace
}  // namespace fw::graph
