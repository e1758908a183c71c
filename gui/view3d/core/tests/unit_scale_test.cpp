// The 3-D scene with scores whose unit is far from 1 (x 1e-30 .. 3e37): every item sits
// where the unscaled scene puts it under proportion of max, where the axes' own ends put
// it under raw scores, every vertex is finite and every tick text shows a value.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "fenwix/view3d/rotation.h"
#include "fenwix/view3d/scene.h"

namespace fw::view3d {
namespace {

struct Unit {
  float scale;
  const char* name;
};
const Unit kUnits[] = {
    {1e-30f, "1e-30"}, {1e-6f, "1e-6"}, {1e6f, "1e6"}, {1e30f, "1e30"}, {3e37f, "3e37"}};

// Rows around 0 as an NMS or PCA gives them; axis 1 has the largest range.
SceneInput Rows(float scale, bool proportionOfMax) {
  SceneInput in;
  in.rows = {{"a", {-1.13f, -0.8f, -0.5f}},
             {"b", {0.99f, 0.6f, 0.5f}},
             {"c", {0.1f, 0.05f, 0.2f}},
             {"d", {-0.4f, 0.3f, -0.25f}}};
  in.cols = {{"sp1", {0.5f, -0.2f, 0.1f}}, {"sp2", {-0.7f, 0.4f, 0.3f}}};
  in.hasCols = true;
  in.speciesAs = SpeciesAs::Both;
  for (auto* list : {&in.rows, &in.cols})
    for (ScenePoint& p : *list) p.axes = {p.axes.x * scale, p.axes.y * scale, p.axes.z * scale};
  in.proportionOfMax = proportionOfMax;
  return in;
}

void expectShowsValue(const std::string& text) {
  EXPECT_FALSE(text.empty());
  for (const char* bad : {"nan", "NaN", "inf", "INF", "Inf", "*"})
    EXPECT_EQ(text.find(bad), std::string::npos) << text;
}

TEST(SceneAtAnyUnit, ItemsTicksAndFrameStayInPlace) {
  const Scene base = BuildScene(Rows(1, true), {});
  for (const Unit& u : kUnits) {
    for (const bool percent : {true, false}) {
      SCOPED_TRACE(std::string("scores x ") + u.name + (percent ? " proportion of max" : " raw"));
      const SceneInput in = Rows(u.scale, percent);
      const Scene s = BuildScene(in, {});
      ASSERT_FALSE(s.empty);
      for (int f = 0; f < 2; ++f) {
        const auto& got = s.itemPositions[static_cast<std::size_t>(f)];
        const auto& list = f == 0 ? in.rows : in.cols;
        ASSERT_EQ(got.size(), list.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
          SCOPED_TRACE(list[i].name.bytes());
          // The hint of a row reads its scores to five digits.
          const std::string hint =
              PointHint("b", in.rows[1].axes, {"Axis 1", "Axis 2", "Axis 3"}).bytes();
          const std::size_t at = hint.find("Axis 1: ") + 8;
          double x = 0;
          const auto [end, ec] = std::from_chars(hint.data() + at, hint.data() + hint.size(), x);
          ASSERT_EQ(ec, std::errc()) << hint;
          EXPECT_NEAR(x / u.scale, 0.99, 1e-4) << hint;
          expectShowsValue(hint);
          if (percent) {
            const Vec3& want = base.itemPositions[static_cast<std::size_t>(f)][i];
            EXPECT_NEAR(got[i].x, want.x, 1e-4);
            EXPECT_NEAR(got[i].y, want.y, 1e-4);
            EXPECT_NEAR(got[i].z, want.z, 1e-4);
          }
          // Scene x runs along axis 1 from its least to its greatest tick value.
          const double fx =
              (double(list[i].axes.x) - s.scoreMin[0]) / (double(s.scoreMax[0]) - s.scoreMin[0]);
          EXPECT_NEAR((got[i].x + 1) / 2, fx, 1e-4);
        }
      }
      for (const Primitive& p : s.primitives)
        for (const Vec3& v : p.vertices) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
      for (const AxisTicks& t : s.ticks) {
        expectShowsValue(t.minText);
        expectShowsValue(t.maxText);
        EXPECT_NE(t.maxText, "0");
        for (const std::string& text : t.texts) expectShowsValue(text);
      }
      if (percent) {
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(s.ticks[static_cast<std::size_t>(k)].texts,
                    base.ticks[static_cast<std::size_t>(k)].texts);
      }
    }
  }
}

// Scores that are valid floats but lie further apart than single precision reaches: a
// spread of 6e38 on axis 1 places every item on its share of the spread (by hand:
// scene x = 2 (score + 3e38) / 6e38 - 1), under both scalings.
TEST(SceneBeyondSinglePrecision, ItemsSitOnTheirShareOfASpreadOf6e38) {
  for (const bool percent : {true, false}) {
    SCOPED_TRACE(percent ? "proportion of max" : "raw");
    SceneInput in;
    in.rows = {{"a", {-3e38f, -0.5f, 0.25f}},
               {"b", {3e38f, 0.5f, -0.25f}},
               {"c", {0.0f, 0.0f, 0.0f}},
               {"d", {1.5e38f, 0.25f, 0.5f}}};
    in.proportionOfMax = percent;
    const Scene s = BuildScene(in, {});
    ASSERT_FALSE(s.empty);
    const double want[] = {-1, 1, 0, 0.5};
    ASSERT_EQ(s.itemPositions[0].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(s.itemPositions[0][i].x, want[i], 1e-3) << in.rows[i].name.bytes();
    for (const Primitive& p : s.primitives)
      for (const Vec3& v : p.vertices) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
    for (const AxisTicks& t : s.ticks) {
      expectShowsValue(t.minText);
      expectShowsValue(t.maxText);
    }
  }
}

}  // namespace
}  // namespace fw::view3d
