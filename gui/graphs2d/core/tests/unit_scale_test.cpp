// The 2-D ordination graph with scores whose unit is far from 1: score files written
// by the shared writer at x 1e-30 .. 3e37 read back to their values, every point lands
// on the pixel of the unscaled graph under every axis scaling, the tick and hint texts
// show the values, and the exported scores read back.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/overlay.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/graph/scatter_layout.h"
#include "fenwix/graph/score_export.h"
#include "fenwix/results/gphfile.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

struct Unit {
  float scale;
  const char* name;
};
const Unit kUnits[] = {{1.0f, "1"},   {1e-30f, "1e-30"}, {1e-6f, "1e-6"},
                       {1e6f, "1e6"}, {1e30f, "1e30"},   {3e37f, "3e37"}};

// Rows and columns on three axes, as the engines would write them at unit 1.
const float kRows[5][3] = {{1.0f, 2.0f, -1.0f},
                           {-1.25f, 0.5f, 0.0f},
                           {0.5f, -1.5f, 2.0f},
                           {-0.5f, -1.0f, 3.0f},
                           {0.75f, 0.25f, -0.5f}};
const float kCols[2][3] = {{0.25f, 0.0f, 1.0f}, {-0.75f, 1.0f, -1.0f}};

template <std::size_t N>
void writeScores(const std::filesystem::path& file, const float (&s)[N][3], float scale,
                 const char* prefix) {
  std::vector<float> scores(N * 3);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < N; ++i) {
    names.push_back(prefix + std::to_string(i + 1));
    for (std::size_t a = 0; a < 3; ++a) scores[a * N + i] = s[i][a] * scale;
  }
  std::ofstream(file, std::ios::binary) << gph::graphFileText(
      "Scores", 3, static_cast<int>(N), scores, names, gph::GraphKind::Points);
}

bool nearRelative(double got, double want, double rel) {
  return std::fabs(got - want) <= rel * std::max(std::fabs(want), 1e-300);
}

// A text shows a value: not empty, no NaN, infinity or asterisks.
void expectShowsValue(const std::string& text) {
  EXPECT_FALSE(text.empty());
  for (const char* bad : {"nan", "NaN", "NAN", "inf", "INF", "Inf", "*"})
    EXPECT_EQ(text.find(bad), std::string::npos) << text;
}

// A tick label of a raw axis reads back to the value it stands for, to its digits.
void expectLabelReads(const std::string& text, float value) {
  expectShowsValue(text);
  if (value == 0) return;
  EXPECT_NE(text, "0") << "for " << value;
  double got = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), got);
  ASSERT_EQ(ec, std::errc()) << text;
  EXPECT_TRUE(nearRelative(got, value, 0.05) || std::fabs(got - value) < 1e-6 * std::fabs(value))
      << text << " for " << value;
}

// The points' places as fractions of the plot's width and height from its lower left
// corner: the tick labels' widths change with the unit, the places must not.
struct Place {
  double x, y;
};
struct Drawn {
  std::vector<Place> rows, cols;
  ScatterLayout layout;
};

Place placeOf(const ScatterLayout& L, float x, float y) {
  const Point p = PlotPixel(L, x, y);
  return {(p.x - L.XMinPixel) / (double(L.RX) * L.ScaleX),
          (L.YMinPixel - p.y) / (double(L.RY) * L.ScaleY)};
}

// The graph laid out in an 800 x 600 window with tick marks and labels.
ScatterLayout layoutOf(OrdinationGraph& g, const GraphFilesState& s) {
  model::TGraphOptions options;
  options.TickMarks = options.TickLabels = true;
  GraphFonts fonts = model::DefaultGraphFonts;
  FixedPitchMeasurer measurer;
  ScatterInputs in;
  in.Options = &options;
  in.Fonts = &fonts;
  in.Measurer = &measurer;
  in.ClientWidth = 800;
  in.ClientHeight = 600;
  return LayoutScatterPlot(g, s, in);
}

Drawn drawGraph(const fwtest::TempDir& dir, AxisScalingMode mode, std::array<int, 2> axes,
                bool reflect, int degrees) {
  OrdinationGraph g;
  GraphFilesState s;
  std::vector<std::string> errors;
  EXPECT_TRUE(ReadGraphFiles(g, s, (dir / "GRAPHROW.GPH").string(), (dir / "GRAPHCOL.GPH").string(),
                             [&](const std::string& m) { errors.push_back(m); }));
  EXPECT_TRUE(errors.empty()) << errors.front();
  g.AxisScaling = mode;
  g.ShownAxes = axes;
  g.Reflect[1] = reflect;
  g.TotalRotation[g.AxisPair] = degrees;
  RecalcCoordinates(g);

  Drawn d;
  d.layout = layoutOf(g, s);
  const ScatterLayout& L = d.layout;
  const int h = axes[0], v = axes[1];
  const auto add = [&](std::vector<Place>& places, const GraphPoint& p) {
    places.push_back(placeOf(L, p.Coord[h], p.Coord[v]));
    // Where the axes' end values put it: the pixels agree with the tick labels.
    EXPECT_NEAR(places.back().x, (double(p.Coord[h]) - L.MinX) / L.RX, 0.01) << p.Name.bytes();
    EXPECT_NEAR(places.back().y, (double(p.Coord[v]) - L.MinY) / L.RY, 0.01) << p.Name.bytes();
  };
  for (const GraphPoint& p : g.RowPoints) add(d.rows, p);
  for (const GraphPoint& p : *g.ColPoints) add(d.cols, p);
  return d;
}

TEST(GraphAtAnyUnit, ScoresReadBackAndPointsLandWhereTheUnscaledGraphPutsThem) {
  struct Case {
    AxisScalingMode mode;
    std::array<int, 2> axes;
    bool reflect;
    int degrees;  // rotation of axes 1 and 2
  };
  const Case cases[] = {{AxisScalingMode::ProportionOfMax, {1, 2}, false, 0},
                        {AxisScalingMode::Raw, {1, 2}, false, 0},
                        {AxisScalingMode::MinToMax, {1, 3}, false, 0},
                        {AxisScalingMode::ProportionOfMax, {2, 3}, true, 0},
                        {AxisScalingMode::ProportionOfMax, {1, 2}, true, 35}};
  fwtest::TempDir base;
  writeScores(base / "GRAPHROW.GPH", kRows, 1.0f, "su");
  writeScores(base / "GRAPHCOL.GPH", kCols, 1.0f, "sp");
  for (const Unit& u : kUnits) {
    SCOPED_TRACE(std::string("scores x ") + u.name);
    fwtest::TempDir dir;
    writeScores(dir / "GRAPHROW.GPH", kRows, u.scale, "su");
    writeScores(dir / "GRAPHCOL.GPH", kCols, u.scale, "sp");

    OrdinationGraph g;
    GraphFilesState s;
    ASSERT_TRUE(
        ReadGraphFiles(g, s, (dir / "GRAPHROW.GPH").string(), (dir / "GRAPHCOL.GPH").string(), {}));
    ASSERT_EQ(g.AxisCount, 3);
    for (std::size_t i = 0; i < 5; ++i)
      for (int a = 1; a <= 3; ++a)
        EXPECT_TRUE(nearRelative(g.RowPoints[i].Score[a], double(kRows[i][a - 1]) * u.scale, 1e-5))
            << "row " << i << " axis " << a << ": " << g.RowPoints[i].Score[a];
    EXPECT_TRUE(nearRelative(g.RawCentroid[3], 0.7 * u.scale, 1e-5)) << g.RawCentroid[3];

    for (const Case& c : cases) {
      SCOPED_TRACE("scaling " + std::to_string(static_cast<int>(c.mode)) + " axes " +
                   std::to_string(c.axes[0]) + std::to_string(c.axes[1]) + " rotated " +
                   std::to_string(c.degrees));
      const Drawn want = drawGraph(base, c.mode, c.axes, c.reflect, c.degrees);
      const Drawn got = drawGraph(dir, c.mode, c.axes, c.reflect, c.degrees);
      ASSERT_FALSE(got.layout.NothingToPlot);
      ASSERT_EQ(got.rows.size(), want.rows.size());
      // Raw scores far from 1 have no tick step of the table, so the plot's range is
      // the data's and not the unscaled graph's rounded one: compare the places only
      // where the graph scales the range itself.
      const double same = c.mode == AxisScalingMode::Raw ? 1.0 : 0.01;
      for (std::size_t i = 0; i < got.rows.size(); ++i) {
        EXPECT_NEAR(got.rows[i].x, want.rows[i].x, same) << "row " << i;
        EXPECT_NEAR(got.rows[i].y, want.rows[i].y, same) << "row " << i;
        EXPECT_GT(got.rows[i].x, -0.01);  // on the page, inside the plot
        EXPECT_LT(got.rows[i].x, 1.01);
      }
      for (std::size_t i = 0; i < got.cols.size(); ++i) {
        EXPECT_NEAR(got.cols[i].x, want.cols[i].x, same) << "column " << i;
        EXPECT_NEAR(got.cols[i].y, want.cols[i].y, same) << "column " << i;
      }
      const ScatterLayout& L = got.layout;
      if (c.mode == AxisScalingMode::Raw) {
        expectLabelReads(L.XMinText, L.MinX);
        expectLabelReads(L.XMaxText, L.MaxX);
        expectLabelReads(L.YMinText, L.MinY);
        expectLabelReads(L.YMaxText, L.MaxY);
      } else {
        // Percentages of the range: the same texts as unit 1.
        EXPECT_EQ(L.XMaxText, want.layout.XMaxText);
        EXPECT_EQ(L.YMaxText, want.layout.YMaxText);
        EXPECT_EQ(L.XTickTexts, want.layout.XTickTexts);
      }
      for (const std::string& t : L.XTickTexts) expectShowsValue(t);
      for (const std::string& t : L.YTickTexts) expectShowsValue(t);
    }
  }
}

TEST(GraphAtAnyUnit, HintsAndExportedScoresKeepTheValues) {
  for (const Unit& u : kUnits) {
    SCOPED_TRACE(std::string("scores x ") + u.name);
    fwtest::TempDir dir;
    writeScores(dir / "GRAPHROW.GPH", kRows, u.scale, "su");
    OrdinationGraph g;
    GraphFilesState s;
    ASSERT_TRUE(ReadGraphFiles(g, s, (dir / "GRAPHROW.GPH").string(), std::nullopt, {}));
    g.AxisScaling = AxisScalingMode::Raw;
    RecalcCoordinates(g);

    const std::string hint =
        PointHintText("su2", g.RowPoints[1].Coord[1], g.RowPoints[1].Coord[2]).bytes();
    expectShowsValue(hint);
    const std::string numbers = hint.substr(hint.find('\r') + 1);
    double x = 0;
    std::from_chars(numbers.data(), numbers.data() + numbers.size(), x);
    EXPECT_TRUE(nearRelative(x, -1.25 * u.scale, 1e-5)) << hint;

    // The exported score file reads back through the graph's reader.
    std::string text;
    for (const std::string& line : ScoresTextLines("Exported", g.RowPoints, 3, nullptr))
      text += line + "\r\n";
    std::ofstream(dir / "EXPORT.GPH", std::ios::binary) << text;
    OrdinationGraph back;
    GraphFilesState bs;
    ASSERT_TRUE(ReadGraphFiles(back, bs, (dir / "EXPORT.GPH").string(), std::nullopt, {}));
    for (std::size_t i = 0; i < 5; ++i)
      for (int a = 1; a <= 3; ++a)
        EXPECT_TRUE(
            nearRelative(back.RowPoints[i].Score[a], double(kRows[i][a - 1]) * u.scale, 1e-5))
            << text;
  }
}

// Scores that are valid floats but lie further apart than single precision reaches
// (-3e38 .. 3e38, a spread of 6e38): the graph draws every point where its share of
// the spread puts it, and the envelope curves along that axis are numbers.
const float kWide[5][3] = {{-3e38f, -3e38f, 1.0f},
                           {-1.5e38f, 3e38f, 2.0f},
                           {0.0f, 0.0f, 3.0f},
                           {1.5e38f, 1.5e38f, 4.0f},
                           {3e38f, -1.5e38f, 5.0f}};

TEST(GraphBeyondSinglePrecision, PointsLandOnTheirShareOfASpreadOf6e38) {
  fwtest::TempDir dir;
  writeScores(dir / "GRAPHROW.GPH", kWide, 1.0f, "su");
  // By hand: (score + 3e38) / 6e38 along both axes.
  const Place want[5] = {{0, 0}, {0.25, 1}, {0.5, 0.5}, {0.75, 0.75}, {1, 0.25}};
  for (const AxisScalingMode mode :
       {AxisScalingMode::Raw, AxisScalingMode::ProportionOfMax, AxisScalingMode::MinToMax}) {
    SCOPED_TRACE("scaling " + std::to_string(static_cast<int>(mode)));
    OrdinationGraph g;
    GraphFilesState s;
    ASSERT_TRUE(ReadGraphFiles(g, s, (dir / "GRAPHROW.GPH").string(), std::nullopt, {}));
    g.AxisScaling = mode;
    RecalcCoordinates(g);
    const ScatterLayout L = layoutOf(g, s);
    ASSERT_FALSE(L.NothingToPlot);
    if (mode == AxisScalingMode::Raw) {  // the others plot percentages of the spread
      EXPECT_NEAR(L.RX, 6e38, 1e32);
      EXPECT_NEAR(L.RY, 6e38, 1e32);
    }
    ASSERT_GT(L.ScaleX, 0.0f);
    ASSERT_GT(L.ScaleY, 0.0f);
    const double width = L.RX * L.ScaleX, height = L.RY * L.ScaleY;
    EXPECT_GT(width, 300);  // the plot fills the window, not a point
    EXPECT_GT(height, 300);
    for (std::size_t i = 0; i < 5; ++i) {
      const Point p = PlotPixel(L, g.RowPoints[i].Coord[1], g.RowPoints[i].Coord[2]);
      EXPECT_NEAR(p.x - L.XMinPixel, want[i].x * width, 1.0) << "row " << i;
      EXPECT_NEAR(L.YMinPixel - p.y, want[i].y * height, 1.0) << "row " << i;
    }
    expectShowsValue(L.XMinText);
    expectShowsValue(L.XMaxText);
    expectShowsValue(L.YMaxText);
  }
}

TEST(GraphBeyondSinglePrecision, EnvelopeCurvesAlongASpreadOf6e38AreNumbers) {
  // 41 rows evenly from -3e38 to 3e38, every value 2: the weighted mean is 2 and the
  // deviation 0 at every centre, and the centres step by 6e38 / 99 from -3e38.
  std::vector<float> coords, values(41, 2.0f);
  for (int i = 0; i <= 40; ++i) coords.push_back(static_cast<float>(-3e38 + i * 1.5e37));
  const EnvelopeSeries c = ComputeEnvelope(coords, values, -3e38f, 3e38f, 3, 1.5);
  const Envelope side = EnvelopeCurve(coords, values, -3e38, 6e38, 3, 2.0f, 0.0f);
  for (int k = 0; k < kEnvelopePoints; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const double centre = -3e38 + k * (6e38 / 99);
    EXPECT_TRUE(nearRelative(c.x[i], centre, 1e-6) || std::fabs(c.x[i] - centre) < 1e32)
        << k << ": " << c.x[i];
    EXPECT_FLOAT_EQ(c.y[i], 2.0f) << k;
    EXPECT_TRUE(nearRelative(side[i].first, centre, 1e-6) ||
                std::fabs(side[i].first - centre) < 1e32)
        << k << ": " << side[i].first;
    EXPECT_FLOAT_EQ(side[i].second, 2.0f) << k;
  }
  for (const std::string& line : EnvelopeLines(1, {"sp1"}, {c})) expectShowsValue(line);
  fw::csv::Out csv(fw::csv::File::EnvelopeCurves);
  EnvelopeRows(1, {"sp1"}, {c}, csv);
  std::istringstream lines(csv.bytes());
  for (std::string line; std::getline(lines, line);) expectShowsValue(line);
}

}  // namespace
}  // namespace fw::graph
