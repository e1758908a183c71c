#include <gtest/gtest.h>

#include <cmath>

#include "fenwix/view3d/joint.h"
#include "fenwix/view3d/labels.h"
#include "fenwix/view3d/scene.h"
#include "fenwix/view3d/settings.h"

namespace fw::view3d {
namespace {

SceneInput ThreeAxes() {
  SceneInput in;
  in.rows = {{"a", {0, 0, 0}}, {"b", {10, 5, 2}}, {"c", {4, 1, 1}}};
  return in;
}

TEST(View3DProjection, MatchesTheHandWorkedPerspective) {
  // No rotation, camera 3 units back: x/3 after the perspective divide.
  Camera c{360, 360, 0, -3, 0};
  const Viewport vp{0, 0, 300, 300};
  auto o = Project({0, 0, 0}, ModelView(c), Perspective(), vp);
  ASSERT_TRUE(o);
  EXPECT_NEAR(o->x, 150, 1e-3);
  EXPECT_NEAR(o->y, 150, 1e-3);
  auto p = Project({1, 0.5f, 0}, ModelView(c), Perspective(), vp);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 150 + 150.0 / 3, 1e-3);
  EXPECT_NEAR(p->y, 150 + 75.0 / 3, 1e-3);
  // Depth: eye z = -3 between near 1 and far 5 gives clip z = 1.5 * 3 - 2.5 = 2 of w = 3.
  EXPECT_NEAR(p->depth, (2.0 / 3 + 1) / 2, 1e-5);
  // Behind the far plane: clipped.
  EXPECT_FALSE(Project({0, 0, -2.5f}, ModelView(c), Perspective(), vp));
  const Viewport v2 = ViewportFor(700, 560, 40, 3);
  EXPECT_EQ(v2.y, 83);
  EXPECT_EQ(v2.height, 520);
}

TEST(View3DProjection, ClippedItemsKeepTheirIdentity) {
  Camera c;
  c.distance = -0.5f;  // inside the cube: the near plane cuts items away
  const std::vector<Vec3> pos{{0, 0, 1}, {0, 0, -1}, {0.2f, 0, -0.9f}};
  const auto items = ProjectItems(pos, ModelView(c), Perspective(), {0, 0, 100, 100});
  ASSERT_FALSE(items.empty());
  for (const auto& it : items) {
    auto direct = Project(pos[static_cast<std::size_t>(it.item)], ModelView(c), Perspective(),
                          {0, 0, 100, 100});
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->x, it.at.x);
  }
  EXPECT_LT(items.size(), pos.size());
}

TEST(View3DProjection, QuadrantsFactorsAndSides) {
  Camera c;  // tilt 340, turn 45
  const Quadrants q = GetQuadrants(c, {});
  EXPECT_EQ(q.turn, 0);
  EXPECT_EQ(q.view, 0);
  EXPECT_EQ(SidesLabelled(true, q.view), (std::array<bool, 4>{true, false, false, true}));
  c.xAngle = 100;  // tilted over: the view quadrant turns by 180
  c.yAngle = 45;
  EXPECT_EQ(GetQuadrants(c, {}).view, 2);
  c.yAngle = 0;
  EXPECT_EQ(GetQuadrants(c, {1, 3}).turn, 1);
  struct Case {
    int a;
    float f1, f2;
  } cases[] = {{0, 0, 0},    {45, -0.25f, -0.25f}, {90, -0.5f, -0.5f},
               {180, 0, -1}, {-90, 0.5f, -0.5f},   {360, 0, 0}};
  for (const auto& k : cases) {
    EXPECT_NEAR(FactorsOf(k.a).f1, k.f1, 1e-6) << k.a;
    EXPECT_NEAR(FactorsOf(k.a).f2, k.f2, 1e-6) << k.a;
  }
}

TEST(View3DColours, CodesThirtyAndThirtyOneFollowTheBackground) {
  EXPECT_EQ(CodeColour(31, 2), Color::rgb(0xFFFFFF));
  EXPECT_EQ(CodeColour(30, 2), Color::rgb(0x000080));
  EXPECT_EQ(CodeColour(31, 3), Color::rgb(0xEFEFEF));
  EXPECT_EQ(CodeColour(30, 3), Color::rgb(0x111111));
  EXPECT_EQ(CodeColour(0, 0), Color::rgb(0xFF0000));
  EXPECT_EQ(CodeColour(4, 0), Color::rgb(0x0000FF));
  EXPECT_EQ(BackgroundColour(3), Color::rgb(0x000080));
  EXPECT_EQ(BackgroundColour(99), Color::rgb(0x000080));  // clamped
  View3DOptions wild;
  wild.background = -4;
  wild.tickType = 9;
  wild.symbolRow = 77;
  wild.rotationDelay = 0;
  wild.colorFrame = 1000;
  const View3DOptions c = Clamped(wild);
  EXPECT_EQ(c.background, 0);
  EXPECT_EQ(c.tickType, 2);
  EXPECT_EQ(c.symbolRow, 4);
  EXPECT_EQ(c.rotationDelay, 1);
  EXPECT_EQ(c.colorFrame, 31);
}

TEST(View3DScene, ProportionOfMaxTicksAndItemPositions) {
  const Scene s = BuildScene(ThreeAxes(), {});
  ASSERT_FALSE(s.empty);
  // Axis 1 has the largest range: 0..100 in steps of 20.
  EXPECT_TRUE(s.ticks[0].ok);
  EXPECT_FLOAT_EQ(s.ticks[0].step, 20);
  EXPECT_EQ(s.ticks[0].count, 5);
  ASSERT_EQ(s.ticks[0].texts.size(), 6u);
  EXPECT_EQ(s.ticks[0].texts[0], "0");
  EXPECT_EQ(s.ticks[0].texts[1], "20");
  // Row b is the maximum on every axis; row a the minimum.
  const auto& rows = s.itemPositions[0];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[0].x, -1, 1e-6);
  EXPECT_NEAR(rows[0].z, 1, 1e-6);  // axis 2 minimum nearest the viewer
  EXPECT_NEAR(rows[1].x, 1, 1e-6);
  EXPECT_EQ(s.tickAnchors[0].size(), 6u);
  EXPECT_EQ(s.tickAnchors[4].size(), static_cast<std::size_t>(s.ticks[2].count + 1));
  EXPECT_TRUE(s.ticksReady);
  // Every row's symbol carries its index.
  int rowPrims = 0;
  for (const auto& p : s.primitives)
    if (p.owner == Owner::Row) {
      EXPECT_GE(p.item, 0);
      ++rowPrims;
    }
  EXPECT_EQ(rowPrims, 3);
}

// Scores around 0, as an NMS gives them: axis 1 runs -1.13..0.99, axis 2 -0.8..0.6 and
// axis 3 -0.5..0.5. Under proportion of max the axes read percentages of the largest range
// from 0 (axis 2: 1.4 / 2.12 = 66 % rounded up to 70 in steps of 10; axis 3: 47 % to 50);
// raw scores read the data's own values rounded outward to the step (0.5 for axis 1).
TEST(View3DScene, TickLabelsReadPercentagesFromZeroOrTheRawValues) {
  SceneInput in;
  in.rows = {{"a", {-1.13f, -0.8f, -0.5f}}, {"b", {0.99f, 0.6f, 0.5f}}, {"c", {0, 0, 0}}};
  using Labels = std::vector<std::string>;
  const std::array<Labels, 3> percent{Labels{"0", "20", "40", "60", "80", "100"},
                                      Labels{"0", "10", "20", "30", "40", "50", "60", "70"},
                                      Labels{"0", "10", "20", "30", "40", "50"}};
  const Scene p = BuildScene(in, {});
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p.ticks[k].texts, percent[k]) << "axis " << k + 1;
    EXPECT_EQ(p.ticks[k].minText, "0");
    EXPECT_EQ(p.ticks[k].maxText, percent[k].back());
  }
  in.proportionOfMax = false;
  const Scene r = BuildScene(in, {});
  EXPECT_EQ(r.ticks[0].texts, (Labels{"-1.5", "-1.0", "-0.5", "0.0", "0.5", "1.0"}));
  EXPECT_EQ(r.ticks[0].minText, "-1.5");
}

TEST(View3DScene, ZeroRangeSitsInTheMiddleAndTickCountStaysPositive) {
  SceneInput in = ThreeAxes();
  for (auto& r : in.rows) r.axes.z = 7;  // axis 3 flat
  in.previousTickCounts = {0, -3, 0};
  View3DOptions o;
  o.tickLabels = false;
  o.backdrop = false;  // no nice ticks: previous counts are used
  const Scene s = BuildScene(in, o);
  for (const auto& p : s.itemPositions[0]) EXPECT_FLOAT_EQ(p.y, 0);
  for (const auto& t : s.ticks) EXPECT_GE(t.count, 1);
  for (const auto& p : s.primitives)
    for (const auto& v : p.vertices) EXPECT_TRUE(std::isfinite(v.x + v.y + v.z));
  // Fresh state starts at 8 intervals.
  const Scene fresh = BuildScene(ThreeAxes(), o);
  EXPECT_EQ(fresh.tickAnchors[0].size(), 9u);
}

TEST(View3DScene, NothingToPlot) {
  View3DOptions o;
  o.plotRows = false;
  o.plotCols = false;
  const Scene s = BuildScene(ThreeAxes(), o);
  EXPECT_TRUE(s.empty);
  EXPECT_EQ(s.message, "Nothing to plot. Check Graph Options Label Points and/or Plot Points.");
}

TEST(View3DScene, JointVectorsFromCentroidOrOrigin) {
  SceneInput in = ThreeAxes();
  in.centroid = {5, 2.5f, 1};
  in.vectors = {{"v", {0.36f, 0, 0}, {}, true}, {"h", {}, {}, false}};
  Scene s = BuildScene(in, {});
  ASSERT_EQ(s.vectorOrder, std::vector<int>{0});
  EXPECT_NEAR(s.tipPositions[0].x - s.origin.x, 0.36f, 1e-6);
  in.biplotTail = true;
  in.vectors[0].biplotScore = {10, 5, 2};
  s = BuildScene(in, {});
  EXPECT_NEAR(s.tipPositions[0].x, s.itemPositions[0][1].x, 1e-6);
  EXPECT_NEAR(s.origin.x, s.itemPositions[0][0].x, 1e-6);
}

TEST(View3DJoint, CutoffAndBiplotColumns) {
  std::vector<SceneVector> v(3);
  const std::vector<Vec3> r{{-0.6f, 0, 0}, {0.1f, 0.1f, 0.1f}, {}};
  ApplyCutoff(v, r, {true, true, false}, 0.2f);
  EXPECT_NEAR(v[0].signedR2.x, -0.36f, 1e-6);
  EXPECT_TRUE(v[0].shown);
  EXPECT_FALSE(v[1].shown);
  EXPECT_TRUE(v[2].shown);  // no column: drawn from its scores
  ApplyCutoff(v, r, {true, true, true}, 0);
  EXPECT_TRUE(v[1].shown);
  ApplyCutoff(v, r, {true, true, true}, 1.8f);
  EXPECT_FALSE(v[0].shown);
  EXPECT_EQ(BiplotColumns(4, {'C', 'Q', 'C', 'Q'}), (std::vector<int>{1, 3, -1, -1}));
}

TEST(View3DJoint, GroupsSortAndRefuseThirtyThree) {
  const Groups g = MakeGroups({2, -1.5, 2, 0.25});
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.values, (std::vector<double>{-1.5, 0.25, 2}));
  EXPECT_EQ(g.rowGroup, (std::vector<int>{2, 0, 2, 1}));
  EXPECT_EQ(g.firstRow, (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(GroupText(-1.5), "-1.5");
  EXPECT_EQ(GroupText(2), "2");
  EXPECT_EQ(ParseNumber("  -0.25E+01"), -2.5f);
  EXPECT_EQ(ParseNumber("1,5"), 1.0f);  // the comma ends the number
  EXPECT_FALSE(ParseNumber("  abc"));
  std::vector<double> many;
  for (int i = 0; i < 32; ++i) many.push_back(i);
  EXPECT_TRUE(MakeGroups(many).ok);
  many.push_back(99);
  EXPECT_FALSE(MakeGroups(many).ok);
  View3DOptions o;
  const auto colours = RowColours(g, {5, 6, 7}, 4, o);
  EXPECT_EQ(colours[1], CodeColour(5, 0));
  EXPECT_EQ(colours[0], CodeColour(7, 0));
  o.colorCode = false;
  EXPECT_EQ(RowColours(g, {5, 6, 7}, 4, o)[0], CodeColour(4, 0));
}

TEST(View3DLabels, TickLabelsSitAtTheProjectedAnchors) {
  const Scene s = BuildScene(ThreeAxes(), {});
  LabelInput in;
  in.scene = &s;
  View3DOptions o;
  in.options = &o;
  in.quadrants = GetQuadrants(in.camera, {});
  in.viewport = ViewportFor(600, 500, 0, 0);
  in.surfaceHeight = 500;
  auto measure = [](TextRole, const std::string& t) {
    return TextSize{static_cast<int>(t.size()) * 7, 12};
  };
  const auto placed = PlaceLabels(in, measure);
  const Mat4 mv = ModelView(in.camera), pr = Perspective();
  const AngleFactors f = FactorsOf(in.camera.yAngle);
  int front = 0, back = 0, titles = 0;
  for (const auto& p : placed) {
    if (p.anchorRow == 1 || p.anchorRow == 2) ++back;
    if (p.role == TextRole::AxisTitle) ++titles;
    if (p.anchorRow != 0) continue;
    ++front;
    // Find its anchor among the front row and check the offset rule.
    bool matched = false;
    for (const auto& a : s.tickAnchors[0]) {
      const auto w = Project(a, mv, pr, in.viewport);
      const int w7 = static_cast<int>(p.text.size()) * 7;
      const int dx = static_cast<int>(std::lround(w7 / 2.0 - 30 * f.f1));
      const int dy = static_cast<int>(std::lround(24 * f.f2)) + 6;
      if (w && p.left == std::lround(w->x) - dx && p.top == 500 - std::lround(w->y) + dy)
        matched = true;
    }
    EXPECT_TRUE(matched) << p.text;
  }
  EXPECT_EQ(front, 3);  // 0, 40, 80 of 0..100 with every other tick
  EXPECT_EQ(back, 0);   // only the sides facing the viewer
  EXPECT_EQ(titles, 3);
  // Zoomed in: no tick labels, no titles.
  in.camera.distance = -2.85f;
  EXPECT_TRUE(PlaceLabels(in, measure).empty());
}

// Raw scores far from 1 have no tick step: each side shows its axis's two end values, and
// those of axes 1 and 2 meet at the front corner. There they stand apart, at every turn
// of the graph: no two tick labels share a pixel.
TEST(View3DLabels, EndLabelsAtTheFrontCornerStandApart) {
  for (const float unit : {1e-30f, 3e37f}) {
    SceneInput rows;
    rows.rows = {{"a", {9.8f * unit, -6.4f * unit, 1.5f * unit}},
                 {"b", {-9.8f * unit, 6.4f * unit, -1.5f * unit}},
                 {"c", {1.2f * unit, 2.5f * unit, 0.5f * unit}}};
    rows.proportionOfMax = false;
    const Scene s = BuildScene(rows, {});
    ASSERT_FALSE(s.ticks[0].ok);
    View3DOptions o;
    o.labelOneAxisSide = false;  // all four sides: the most labels
    auto measure = [](TextRole, const std::string& t) {
      return TextSize{static_cast<int>(t.size()) * 7, 12};
    };
    for (const int yAngle : {0, 30, 45, 90, 135, 200, 225, 315}) {
      SCOPED_TRACE("unit " + std::to_string(unit) + " turned " + std::to_string(yAngle));
      LabelInput in;
      in.scene = &s;
      in.options = &o;
      in.camera.yAngle = yAngle;
      in.quadrants = GetQuadrants(in.camera, {});
      in.viewport = ViewportFor(600, 500, 0, 0);
      in.surfaceHeight = 500;
      std::vector<PlacedText> ticks;
      for (const PlacedText& p : PlaceLabels(in, measure))
        if (p.role == TextRole::TickLabel && p.anchorRow >= 0 && p.anchorRow < 4)
          ticks.push_back(p);
      EXPECT_GE(ticks.size(), 4u);
      for (std::size_t i = 0; i < ticks.size(); ++i)
        for (std::size_t j = i + 1; j < ticks.size(); ++j) {
          const PlacedText &a = ticks[i], &b = ticks[j];
          const int aw = static_cast<int>(a.text.size()) * 7,
                    bw = static_cast<int>(b.text.size()) * 7;
          const bool apart = a.left + aw <= b.left || b.left + bw <= a.left ||
                             a.top + 12 <= b.top || b.top + 12 <= a.top;
          EXPECT_TRUE(apart) << a.text << " at " << a.left << "," << a.top << " and " << b.text
                             << " at " << b.left << "," << b.top;
        }
    }
  }
}

}  // namespace
}  // namespace fw::view3d

namespace fw::view3d {
namespace {

TEST(View3DSettings, StoredValuesAreClamped) {
  model::TGraph3DOptions s;
  s.ThreeDColor = 40000;
  s.SymbolRow = 9;
  s.RotationDelay = -5;
  s.SymbolRowSize = 1000000;
  const View3DOptions o = FromSettings(s);
  EXPECT_EQ(o.background, 3);
  EXPECT_EQ(o.symbolRow, 4);
  EXPECT_EQ(o.rotationDelay, 1);
  EXPECT_EQ(o.symbolRowSize, 20);
  EXPECT_TRUE(o.plotRows);
}

}  // namespace
}  // namespace fw::view3d
