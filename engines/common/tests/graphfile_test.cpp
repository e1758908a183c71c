// Graph score files: golden lines worked out by hand from the file layout (title
// A80; I6, 1X, A6; A8 and F12.5 fields), the writer's failures, and the reader.
#include "fenwix/engine/graphfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fw_test.h"

namespace fw::eng {
namespace {

std::string title(std::string t) {
  t.resize(80, ' ');
  return t;
}

TEST(GraphFileText, NoPointsIsTwoLines) {
  const std::string text = graphFileText("Empty run", 3, 0, {}, {}, GraphKind::Points);
  EXPECT_EQ(text, title("Empty run") + "\r\n" + "     0 points\r\n");
}

TEST(GraphFileText, SevenAxesWriteSixAndKindLines) {
  // Two items, scores stored by axis: item 1 = 0.25, -1.5, 0, 1, 2, 3, (9);
  // item 2 = -0.000004 (rounds to -0.00000), 10, 100, 1000, 10000, and 99999.99999,
  // whose nearest float is 100000 (twelve characters, filling the field), (9).
  const std::vector<float> s = {0.25f,   -0.000004f, -1.5f,    10.0f, 0.0f,         100.0f, 1.0f,
                                1000.0f, 2.0f,       10000.0f, 3.0f,  99999.99999f, 9.0f,   9.0f};
  const std::vector<std::string> names = {"QUERCUS", "ACERRUBRUM"};
  const std::string text = graphFileText("PCA", 7, 2, s, names, GraphKind::Lines);
  const std::string expected = title("PCA") + "\r\n" + "     2 lines \r\n" +
                               "QUERCUS      0.25000    -1.50000     0.00000     1.00000"
                               "     2.00000     3.00000\r\n"
                               "ACERRUBR    -0.00000    10.00000   100.00000  1000.00000"
                               " 10000.00000100000.00000\r\n";
  EXPECT_EQ(text, expected);
}

TEST(GraphFileText, OverflowingValuesPrintAsterisks) {
  // 1234567.0 needs 13 characters; -99999.99999 just fits; -100000.0 does not.
  const std::vector<float> s = {1234567.0f, -99999.5f, -100000.0f, 999999.0f};
  const std::vector<std::string> names = {"A", "B"};
  const std::string text = graphFileText("T", 2, 2, s, names, GraphKind::Points);
  const std::string expected = title("T") + "\r\n" + "     2 points\r\n" +
                               "A       ************************\r\n"
                               "B       -99999.50000999999.00000\r\n";
  EXPECT_EQ(text, expected);
}

TEST(GraphFileText, AxesZeroOrNegativeWriteNamesAloneAndTitleIsCut) {
  const std::vector<float> s = {1.0f};
  const std::vector<std::string> names = {"SITE1"};
  const std::string longTitle(95, 'x');
  EXPECT_EQ(graphFileText(longTitle, 0, 1, s, names, GraphKind::Points),
            std::string(80, 'x') + "\r\n     1 points\r\nSITE1   \r\n");
  EXPECT_EQ(graphFileText("", -2, 1, s, names, static_cast<GraphKind>(2)),
            title("") + "\r\n     1 points\r\nSITE1   \r\n");
}

TEST(GraphFile, WriteReplacesAndReadsBack) {
  fwtest::TempDir dir;
  const auto path = dir / "GRAPHROW.GPH";
  const std::vector<std::string> many = {"A", "B", "C", "D"};
  const std::vector<float> four(8, 1.0f);
  ASSERT_EQ(writeGraphFile(path, "old", 2, 4, four, many, GraphKind::Points).code, 0);
  const std::vector<std::string> names = {"S1", "S2"};
  const std::vector<float> s = {0.123456f, -2.0f, 3.5f, 0.000004f};
  ASSERT_EQ(writeGraphFile(path, "new", 2, 2, s, names, GraphKind::Lines).code, 0);
  EXPECT_EQ(fwtest::readFile(path), graphFileText("new", 2, 2, s, names, GraphKind::Lines));

  GraphFileContent g;
  ASSERT_EQ(readGraphFile(path, 3, 10, g).status, GraphReadStatus::Ok);
  EXPECT_EQ(g.title, title("new"));
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.kind, GraphKind::Lines);
  EXPECT_EQ(g.axesPresent, 2);
  EXPECT_EQ(g.names, (std::vector<std::string>{"S1      ", "S2      "}));
  EXPECT_EQ(g.score(0, 0), 0.12346f);
  EXPECT_EQ(g.score(1, 0), -2.0f);
  EXPECT_EQ(g.score(0, 1), 3.5f);
  EXPECT_EQ(g.score(1, 1), 0.0f);
  EXPECT_EQ(g.score(0, 2), 0.0f) << "a third axis beyond the line reads as 0";
}

TEST(GraphFile, ReaderEdgeCases) {
  fwtest::TempDir dir;
  GraphFileContent g;
  EXPECT_EQ(readGraphFile(dir / "NONE.GPH", 2, 10, g).status, GraphReadStatus::Missing);

  // Count 3 but two item lines; LF line ends and a count line without a kind word.
  fwtest::writeFile(dir / "short.gph", "t\n     3\nA        1.00000\nB        2.00000\n");
  GraphReadResult r = readGraphFile(dir / "short.gph", 1, 10, g);
  EXPECT_EQ(r.status, GraphReadStatus::BadLine);
  EXPECT_EQ(r.line, 5);
  EXPECT_EQ(g.kind, GraphKind::Points);

  // More items than the caller holds: two stored, the count says 3.
  fwtest::writeFile(dir / "big.gph",
                    "t\r\n     3 points\r\nA        1.00000\r\nB        2.00000\r\n"
                    "C        3.00000\r\n");
  ASSERT_EQ(readGraphFile(dir / "big.gph", 1, 2, g).status, GraphReadStatus::Ok);
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.names.size(), 2u);
  EXPECT_EQ(g.scores.size(), 2u);

  // Asterisks are no number; a field without a point has 5 implied decimals.
  fwtest::writeFile(dir / "stars.gph", "t\r\n     1 points\r\nA       ************\r\n");
  r = readGraphFile(dir / "stars.gph", 1, 10, g);
  EXPECT_EQ(r.status, GraphReadStatus::BadLine);
  EXPECT_EQ(r.line, 3);
  fwtest::writeFile(dir / "implied.gph", "t\r\n     1 lines\r\nA             150000\r\n");
  ASSERT_EQ(readGraphFile(dir / "implied.gph", 1, 10, g).status, GraphReadStatus::Ok);
  EXPECT_EQ(g.score(0, 0), 1.5f);
  EXPECT_EQ(g.kind, GraphKind::Lines) << "the kind word is compared trimmed";
}

TEST(GraphFile, OpenFailureIsReportedAsMinusSixInTheGraphContext) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  const std::vector<std::string> names = {"A"};
  const std::vector<float> s = {1.0f};
  const EngineError err =
      writeGraphFile(dir / "no-such-folder" / "X.GPH", "t", 1, 1, s, names, GraphKind::Points);
  EXPECT_EQ(err.code, -6);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(fwtest::readFile(dir / "FENWIX.ERR"),
            "Error writing graph file.\r\nError writing temporary file.\r\n");
}

TEST(GraphFile, WriteFailureIsReportedAsTheGraphContextAlone) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  const std::vector<std::string> names = {"A"};
  const std::vector<float> s = {1.0f};
  const EngineError err = writeGraphFile("/dev/full", "t", 1, 1, s, names, GraphKind::Points);
  EXPECT_EQ(err.code, 13);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(fwtest::readFile(dir / "FENWIX.ERR"), "Error writing graph file.\r\n");
}

}  // namespace
}  // namespace fw::eng
