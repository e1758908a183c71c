// Graph score files: golden lines worked out by hand from the file layout (title
// A80; I6, 1X, A6; A8 and F12.5 fields or their exponent form), and the one reader under the
// engines' and the windows' field rules on sound, short and damaged files.
#include "fenwix/results/gphfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "fw_test.h"

namespace fw::gph {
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
  // item 2 = -0.000004 (F12.5 would show -0.00000), 10, 100, 1000, 10000, and
  // 99999.99999, whose nearest float is 100000 (twelve characters in F12.5, touching
  // the field before), (9): both take the exponent form, a negative one with a digit
  // less so that the field still begins with a blank.
  const std::vector<float> s = {0.25f,   -0.000004f, -1.5f,    10.0f, 0.0f,         100.0f, 1.0f,
                                1000.0f, 2.0f,       10000.0f, 3.0f,  99999.99999f, 9.0f,   9.0f};
  const std::vector<std::string> names = {"QUERCUS", "ACERRUBRUM"};
  const std::string text = graphFileText("PCA", 7, 2, s, names, GraphKind::Lines);
  const std::string expected = title("PCA") + "\r\n" + "     2 lines \r\n" +
                               "QUERCUS      0.25000    -1.50000     0.00000     1.00000"
                               "     2.00000     3.00000\r\n"
                               "ACERRUBR -4.0000E-06    10.00000   100.00000  1000.00000"
                               " 10000.00000 1.00000E+05\r\n";
  EXPECT_EQ(text, expected);
}

TEST(GraphFileText, ValuesBeyondTheFixedFieldTakeTheExponentForm) {
  // 1234567 needs 13 characters in F12.5, -99999.5 and -100000 twelve (no blank before
  // them), 999999 twelve: each in 12 columns beginning with a blank, six digits for a
  // positive value and five for a negative one (-99999.5 rounds to -1.0000E+05, the
  // tie going to the even digit).
  const std::vector<float> s = {1234567.0f, -99999.5f, -100000.0f, 999999.0f};
  const std::vector<std::string> names = {"A", "B"};
  const std::string text = graphFileText("T", 2, 2, s, names, GraphKind::Points);
  const std::string expected = title("T") + "\r\n" + "     2 points\r\n" +
                               "A        1.23457E+06 -1.0000E+05\r\n"
                               "B        -1.0000E+05 9.99999E+05\r\n";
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

struct Files {
  fwtest::TempDir dir;
  std::filesystem::path write(const std::string& name, const std::string& text) {
    fwtest::writeFile(dir / name, text);
    return dir / name;
  }
};

GraphReadResult read(const std::filesystem::path& file, FieldRule rule, int axes,
                     GraphFileContent& g, int capacity = INT_MAX) {
  return readGraphFile(file, {rule, axes, capacity, {}}, g);
}

TEST(GraphFileReader, WrittenFileReadsBackUnderBothRules) {
  Files f;
  const std::vector<std::string> names = {"S1", "S2"};
  const std::vector<float> s = {0.123456f, -2.0f, 3.5f, 0.000004f};
  const auto file = f.write("G.GPH", graphFileText("new", 2, 2, s, names, GraphKind::Lines) +
                                         "pH           0.50000     0.25000\r\n");
  for (FieldRule rule : {FieldRule::Fixed, FieldRule::Number}) {
    GraphFileContent g;
    ASSERT_TRUE(read(file, rule, 3, g));
    EXPECT_EQ(g.title, title("new"));
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.kind, GraphKind::Lines);
    EXPECT_EQ(g.axesPresent, 2);
    EXPECT_EQ(g.names, (std::vector<std::string>{"S1      ", "S2      "}));
    EXPECT_EQ(g.score(0, 0), 0.12346f);
    EXPECT_EQ(g.score(1, 0), -2.0f);
    EXPECT_EQ(g.score(0, 1), 3.5f);
    EXPECT_EQ(g.score(1, 1), 4e-6f) << "a score below the fifth decimal keeps its digits";
    EXPECT_EQ(g.score(0, 2), 0.0f) << "an axis the file does not have reads as 0";
    EXPECT_TRUE(g.linesFollow) << "the biplot line after the items";
  }
}

TEST(GraphFileReader, CountLineKindWordAndCapacity) {
  Files f;
  const std::string item = "A        1.00000\r\n";
  for (const auto& [line, kind] :
       std::vector<std::pair<std::string, GraphKind>>{{"     1 lines ", GraphKind::Lines},
                                                      {"     1 lines", GraphKind::Lines},
                                                      {"     1 points", GraphKind::Points},
                                                      {"     1", GraphKind::Points},
                                                      {"1 points", GraphKind::Points}}) {
    GraphFileContent g;
    ASSERT_TRUE(read(f.write("k.gph", "t\n" + line + "\n" + item), FieldRule::Fixed, 1, g)) << line;
    EXPECT_EQ(g.kind, kind) << line;
    EXPECT_EQ(g.count, 1) << line;
  }
  // More items than the caller holds: two stored, the count says 3.
  GraphFileContent g;
  ASSERT_TRUE(read(f.write("big.gph", "t\r\n     3 points\r\n" + item + item + item),
                   FieldRule::Fixed, 1, g, 2));
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.names.size(), 2u);
  EXPECT_EQ(g.scores.size(), 2u);
  EXPECT_FALSE(g.linesFollow);
}

// Where the two rules part: fields that are no complete number, and lines that
// do not hold every field the first item line has.
TEST(GraphFileReader, TheFieldRules) {
  Files f;
  const std::string head = "t\r\n     2 points\r\n";
  const struct {
    const char* name;
    std::string items;
    float fixed;        // score of the second item on axis 2 under the engines' rule
    int numberBadLine;  // the line the windows' rule rejects, 0 for none
  } cases[] = {
      {"implied decimals", "A        1.00000     1.00000\r\nB        1.00000      150000\r\n", 1.5f,
       0},
      {"short second line", "A        1.00000     1.00000\r\nB        1.00000\r\n", 0.0f, 4},
      {"blank field", "A        1.00000     1.00000\r\nB        1.00000            \r\n", 0.0f, 4},
      {"blank line", "A        1.00000     1.00000\r\n\r\n", 0.0f, 4},
  };
  for (const auto& c : cases) {
    const auto file = f.write("r.gph", head + c.items);
    GraphFileContent g;
    ASSERT_TRUE(read(file, FieldRule::Fixed, 2, g)) << c.name;
    EXPECT_EQ(g.score(1, 1), c.fixed) << c.name;
    const GraphReadResult r = read(file, FieldRule::Number, 3, g);
    if (c.numberBadLine == 0) {
      EXPECT_TRUE(r) << c.name;
      EXPECT_EQ(g.score(1, 1), 150000.0f) << c.name;
    } else {
      EXPECT_EQ(r.status, GraphReadStatus::BadLine) << c.name;
      EXPECT_EQ(r.line, c.numberBadLine) << c.name;
      EXPECT_TRUE(g.names.empty()) << c.name;
    }
  }
}

TEST(GraphFileReader, DamagedFilesUnderBothRules) {
  Files f;
  const struct {
    const char* name;
    std::string text;
    GraphReadStatus status;
    int line;
  } cases[] = {
      {"empty", "", GraphReadStatus::NoCount, 1},
      {"title alone", "t\r\n", GraphReadStatus::NoCount, 2},
      {"count not a number", "t\r\n  three points\r\n", GraphReadStatus::BadCount, 2},
      {"negative count", "t\r\n    -1 points\r\n", GraphReadStatus::BadCount, 2},
      {"ends before the count", "t\n     3\nA        1.00000\nB        2.00000\n",
       GraphReadStatus::Ended, 5},
      {"asterisks", "t\r\n     1 points\r\nA       ************\r\n", GraphReadStatus::BadLine, 3},
      {"letter in a score", "t\r\n     2 points\r\nA        1.00000\r\nB       1.0000x\r\n",
       GraphReadStatus::BadLine, 4},
  };
  for (const auto& c : cases)
    for (FieldRule rule : {FieldRule::Fixed, FieldRule::Number}) {
      GraphFileContent g;
      const GraphReadResult r = read(f.write("d.gph", c.text), rule, 1, g);
      EXPECT_EQ(r.status, c.status) << c.name;
      EXPECT_EQ(r.line, c.line) << c.name;
    }
  GraphFileContent g;
  EXPECT_EQ(read(f.dir / "NONE.GPH", FieldRule::Fixed, 1, g).status, GraphReadStatus::Missing);
}

TEST(GraphFileReader, AbortStopsBeforeTheFirstItem) {
  Files f;
  GraphFileContent g;
  const auto file = f.write("a.gph", "t\r\n     1 points\r\nA        1.00000\r\n");
  EXPECT_EQ(readGraphFile(file, {FieldRule::Number, 1, INT_MAX, [] { return true; }}, g).status,
            GraphReadStatus::Aborted);
  EXPECT_TRUE(g.names.empty());
}

}  // namespace
}  // namespace fw::gph
