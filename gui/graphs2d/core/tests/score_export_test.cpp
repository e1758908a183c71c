// The graph's exports: score files read back by the graph's own reader, score
// worksheets read back by the matrix windows' reader, and envelope curves against
// values computed independently with R (reference/envelope_reference.R and .out).
#include "fenwix/graph/score_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fenwix/graph/graph_files.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/wk1/codec.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

namespace fs = std::filesystem;

std::vector<GraphPoint> ScorePoints(int axes) {
  const float v[4][3] = {{0.5f, -1.25f, 2.0f},
                         {-0.123456f, 0.0f, 10.5f},
                         {123.456789f, -0.00001f, 0.75f},
                         {1.0f, 2.0f, -3.0f}};
  std::vector<GraphPoint> pts(4);
  const char* names[] = {"plot1", "a long n", "p3", "x"};
  for (int i = 0; i < 4; ++i) {
    pts[static_cast<std::size_t>(i)].Name = text::SheetText::fromBytes(names[i]);
    for (int a = 1; a <= axes; ++a) pts[static_cast<std::size_t>(i)].Coord[a] = v[i][a - 1];
  }
  return pts;
}

// The lines written as a graph score file and read by the graph window's reader.
void ReadBack(const std::vector<std::string>& lines, OrdinationGraph& g) {
  fwtest::TempDir dir;
  const fs::path file = dir.path() / "scores.gph";
  {
    std::ofstream out(file);
    for (const auto& l : lines) out << l << "\r\n";
  }
  GraphFilesState s;
  std::string error;
  ASSERT_TRUE(ReadGraphFiles(g, s, file.string(), std::nullopt, [&](const std::string& m) {
    error = m;
  })) << error;
}

TEST(ScoresText, LayoutAndReadBack) {
  const auto pts = ScorePoints(2);
  const auto lines = ScoresTextLines("My scores", pts, 2);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "My scores");
  EXPECT_EQ(lines[1], "     4");  // the count alone, right-aligned in 6
  EXPECT_EQ(lines[2],
            "plot1   "
            "      .50000"
            "    -1.25000");
  EXPECT_EQ(lines[3],
            "a long n"
            "     -.12346"
            "      .00000");
  EXPECT_EQ(lines[4],
            "p3      "
            "   123.45679"
            "     -.00001");

  OrdinationGraph g;
  ASSERT_NO_FATAL_FAILURE(ReadBack(lines, g));
  ASSERT_EQ(g.RowPoints.size(), 4u);
  EXPECT_EQ(g.AxisCount, 2);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g.RowPoints[i].Name, pts[i].Name);
    for (int a = 1; a <= 2; ++a)
      EXPECT_NEAR(g.RowPoints[i].Score[a], pts[i].Coord[a],
                  5e-6 * std::max(1.0f, std::fabs(pts[i].Coord[a])));
  }

  // One axis: one coordinate per line. Columns with a joint plot: each item's r follows.
  const auto one = ScoresTextLines("t", pts, 1);
  EXPECT_EQ(one[2],
            "plot1   "
            "      .50000");
  std::vector<JointPlotItem> joint(1);
  joint[0].Name = "pH";
  joint[0].R[1] = 0.5f;
  joint[0].R[2] = -0.25f;
  const auto withJoint = ScoresTextLines("t", pts, 2, &joint);
  EXPECT_EQ(withJoint.back(),
            "pH      "
            "      .50000"
            "     -.25000");
}

TEST(ScoresText, ScoresOfAnySizeReadBackToFiveDigits) {
  // "#.00000" in 12 columns holds neither 1e6 (thirteen characters) nor -1e5 (no blank
  // before it) nor 5e-6 (".00001", one digit): those take the graph files' exponent form.
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {{1e6f, " 1.00000E+06"},   {-1e5f, " -1.0000E+05"}, {5e-6f, " 5.00000E-06"},
                        {1e-30f, " 1.00000E-30"}, {1e30f, " 1.00000E+30"}, {0.0f, "      .00000"},
                        {-2.5f, "    -2.50000"}};
  std::vector<GraphPoint> pts;
  for (const Case& c : cases) {
    GraphPoint p;
    p.Name = text::SheetText::fromBytes("P" + std::to_string(pts.size() + 1));
    p.Coord[1] = c.v;
    p.Coord[2] = -c.v;
    pts.push_back(p);
  }
  const auto lines = ScoresTextLines("scales", pts, 2);
  OrdinationGraph g;
  ASSERT_NO_FATAL_FAILURE(ReadBack(lines, g));
  ASSERT_EQ(g.RowPoints.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    SCOPED_TRACE(cases[i].v);
    EXPECT_EQ(lines[i + 2].substr(8, 12), cases[i].text);
    EXPECT_EQ(lines[i + 2][20], ' ') << lines[i + 2];
    for (int a = 1; a <= 2; ++a)
      EXPECT_NEAR(g.RowPoints[i].Score[a], pts[i].Coord[a], 5e-5 * std::fabs(pts[i].Coord[a]));
  }
}

TEST(ScoresWorksheet, ReadsBackAsADataMatrix) {
  const auto pts = ScorePoints(3);
  const auto bytes = ScoresWorksheet(pts, 3, "plots", "Axes", {"Axis 1", "Axis 2", "Axis 3"});
  ASSERT_TRUE(bytes);
  fwtest::TempDir dir;
  const fs::path file = dir.path() / "scores.wk1";
  std::ofstream(file, std::ios::binary) << *bytes;
  model::WkSheet sheet(file);
  sheet.SetupIndex(true);
  ASSERT_FALSE(sheet.Unreadable);
  EXPECT_EQ(sheet.GridRows, 8);
  EXPECT_EQ(sheet.GridCols, 4);
  std::string text;
  const auto cell = [&](int col, int row) {
    EXPECT_TRUE(sheet.GetCell(col, row, text, true));
    return text;
  };
  EXPECT_EQ(cell(0, 0), "4");
  EXPECT_EQ(cell(1, 0), "plots");
  EXPECT_EQ(cell(0, 1), "3");
  EXPECT_EQ(cell(1, 1), "Axes");
  EXPECT_EQ(cell(2, 2), "Q");
  EXPECT_EQ(cell(3, 3), "Axis 3");
  EXPECT_EQ(cell(0, 5), "a long n");
  EXPECT_EQ(cell(1, 6), "123.456787109375");  // the single widened to double, 15 digits
  EXPECT_EQ(cell(3, 7), "-3");

  // More points than a sheet's rows hold: refused.
  std::vector<GraphPoint> many(static_cast<std::size_t>(kMaxWorksheetPoints) + 1);
  EXPECT_FALSE(ScoresWorksheet(many, 1, "r", "c", {"a", "b", "c"}));
  EXPECT_TRUE(
      ScoresWorksheet(std::span(many).first(kMaxWorksheetPoints), 1, "r", "c", {"a", "b", "c"}));
}

TEST(AppendScores, RefusesASheetWhoseRowsAreNotThePoints) {
  fwtest::TempDir dir;
  std::string sheet;
  wk1::appendBof(sheet, wk1::kVersionWks);
  wk1::appendInteger(sheet, 0, 0, 3);
  wk1::appendInteger(sheet, 0, 1, 1);
  wk1::appendEof(sheet);
  const fs::path file = dir.path() / "env.wk1";
  std::ofstream(file, std::ios::binary) << sheet;
  std::string bytes, error;
  EXPECT_FALSE(
      AppendScoresToSheet(file.string(), ScorePoints(2), 2, {"a", "b", "c"}, bytes, error));
  EXPECT_EQ(error, file.string() + " does not have a row for each point of the graph.");
  EXPECT_FALSE(AppendScoresToSheet((dir.path() / "none.wk1").string(), ScorePoints(2), 2,
                                   {"a", "b", "c"}, bytes, error));
  EXPECT_EQ(error, "Could not open " + (dir.path() / "none.wk1").string());
  EXPECT_TRUE(bytes.empty());
}

// The added scores go to the second matrix's file and to TEMP2.WK1 of the working folder,
// unless the main matrix's window shows TEMP2.WK1 (opened from there): that file stays.
TEST(AppendScores, TheWorkingCopyIsNotWrittenOverTheFileTheMainWindowShows) {
  fwtest::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  const std::string second = (dir / "env.wk1").string();
  const std::string scratch = folder + "TEMP2.WK1";
  fwtest::writeFile(second, "second before");
  fwtest::writeFile(scratch, "the main matrix");
  EXPECT_FALSE(WriteAddedToSecond(folder, second, "with scores", scratch));
  EXPECT_EQ(fwtest::readFile(second), "with scores");
  EXPECT_EQ(fwtest::readFile(scratch), "the main matrix");
  // Shown by no window (or the second matrix's own file): written as before.
  EXPECT_FALSE(WriteAddedToSecond(folder, second, "again", (dir / "other.wk1").string()));
  EXPECT_EQ(fwtest::readFile(scratch), "again");
  EXPECT_FALSE(WriteAddedToSecond(folder, scratch, "own", scratch));
  EXPECT_EQ(fwtest::readFile(scratch), "own");
}

TEST(Envelope, AgainstR) {
  const std::vector<float> z = {0.1f,  0.4f, 0.45f, 0.9f, 1.3f, 1.35f, 1.8f, 2.2f,
                                2.25f, 2.6f, 3.1f,  3.3f, 3.7f, 4.0f,  4.4f, 4.9f};
  const std::vector<float> v = {2, 0, 3, 5, 1, 4, 6, 2, 7, 3, 0, 1, 5, 2, 0, 1};
  const EnvelopeSeries c = ComputeEnvelope(z, v, 0.1f, 4.9f, 3, ParseEnvelopeMultiplier("1,5"));
  // envelope_reference.out: position, x, total weight, y (NA: missing).
  const struct {
    int i;
    double x, y;
  } ref[] = {{0, 0.1, 5.05399826},
             {1, 0.14848485, 5.11157387},
             {10, 0.58484848, 5.66541113},
             {49, 2.47575758, 6.81656888},
             {50, 2.52424242, 6.77277440},
             {98, 4.85151515, 3.65100021},
             {99, 4.9, NAN}};
  for (const auto& r : ref) {
    SCOPED_TRACE(r.i);
    const auto k = static_cast<std::size_t>(r.i);
    EXPECT_NEAR(c.x[k], r.x, 2e-6);
    if (std::isnan(r.y))
      EXPECT_EQ(c.y[k], kEnvelopeMissing);
    else
      EXPECT_NEAR(c.y[k], r.y, 2e-5);
  }
  // No range: every position missing.
  const EnvelopeSeries flat = ComputeEnvelope(std::vector<float>(16, 1.0f), v, 1.0f, 1.0f, 3, 1.5);
  for (float y : flat.y) EXPECT_EQ(y, kEnvelopeMissing);
  EXPECT_EQ(ParseEnvelopeMultiplier("x"), 0.0);
  EXPECT_EQ(ParseEnvelopeMultiplier("2.5"), 2.5);
}

// The comma-delimited lines of one axis, as the envelope curves' file holds them (each ended
// by CR LF, taken off here).
std::vector<std::string> EnvelopeCsv(int axis, const std::vector<std::string>& names,
                                     const std::vector<EnvelopeSeries>& curves) {
  fw::csv::Out out(fw::csv::File::EnvelopeCurves);
  EnvelopeRows(axis, names, curves, out);
  std::vector<std::string> lines;
  const std::string& bytes = out.bytes();
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  return lines;
}

TEST(Envelope, FileLines) {
  EnvelopeSeries a, b;
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    a.x[k] = b.x[k] = static_cast<float>(i) * 0.5f;
    a.y[k] = 2.0f;
    b.y[k] = i == 1 ? kEnvelopeMissing : 1500.0f;
  }
  b.y[0] = 0.25f;
  const auto fixed = EnvelopeLines(2, {"sp1", "sp2"}, {a, b});
  ASSERT_EQ(fixed.size(), 101u);
  EXPECT_EQ(fixed[0], "Axis 2      sp1         sp2         ");
  EXPECT_EQ(fixed[1], "0.0000      2.0000      0.2500      ");  // largest 2: "###0.0000"
  EXPECT_EQ(fixed[2], "0.5000      2.0000                  ");  // a missing value: blanks
  EXPECT_EQ(fixed[3], "1.0000E+00  2.0000E+00  1.5000E+03  ");  // largest above 1000
  // Values far from 1 beside ordinary ones: a line's fixed form would print them as
  // 0.0000 or run them into the next field, so the line takes the exponent form.
  EnvelopeSeries tiny = a, huge = a;
  tiny.y[0] = 3.25e-6f;
  huge.y[0] = -2.5e30f;
  EXPECT_EQ(EnvelopeLines(2, {"sp1", "sp2"}, {a, tiny})[1], "0.0000E+00  2.0000E+00  3.2500E-06  ");
  EXPECT_EQ(EnvelopeLines(2, {"sp1", "sp2"}, {a, huge})[1], "0.0000E+00  2.0000E+00  -2.5000E+30 ");
  EnvelopeSeries small = a;
  for (float& x : small.x) x *= 1e-30f;
  EXPECT_EQ(EnvelopeCsv(1, {"sp1"}, {small})[3], "1.0000E-30,2.0000E+00");
  const auto csv = EnvelopeCsv(1, {"sp1", "sp2"}, {a, b});
  ASSERT_EQ(csv.size(), 101u);
  EXPECT_EQ(csv[0], "Axis 1,sp1,sp2");
  EXPECT_EQ(csv[2], "0.5000,2.0000,");
}

}  // namespace
}  // namespace fw::graph
