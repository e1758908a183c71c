#include "fenwix/view3d/scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fenwix/graph/ticks.h"
#include "fenwix/view3d/joint.h"

namespace fw::view3d {
namespace {

constexpr float kBig = 3.4e38f;

float Coord(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// Frame units (0..1000 per axis, axis 2 reversed) and the scene position of a frame
// point given as (axis 1, axis 2, axis 3).
struct FrameMap {
  std::array<float, 3> scale{};
  std::array<float, 3> offset{};

  // An axis of zero range maps every value to the middle of the axis.
  FrameMap(const std::array<float, 3>& min, const std::array<float, 3>& range) {
    for (int k = 0; k < 3; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (range[i] == 0 || !std::isfinite(1000 / range[i])) {
        scale[i] = 0;
        offset[i] = -500;
        continue;
      }
      scale[i] = k == 1 ? -(1000 / range[i]) : 1000 / range[i];
      offset[i] = min[i] * scale[i] - (k == 1 ? 1000.0f : 0.0f);
    }
  }
  float frame(int k, float v) const {
    const auto i = static_cast<std::size_t>(k);
    return v * scale[i] - offset[i];
  }
  static Vec3 scene(float f1, float f2, float f3) {
    return {(f1 - 500) / 500, (f3 - 500) / 500, (f2 - 500) / 500};
  }
  Vec3 place(const Vec3& axes) const {
    return scene(frame(0, axes.x), frame(1, axes.y), frame(2, axes.z));
  }
};

class Builder {
 public:
  explicit Builder(Scene& s) : scene_(s) {}

  void begin(PrimitiveKind kind, Color colour, int width, Owner owner, int item) {
    scene_.primitives.push_back({kind, colour, width, owner, item, {}});
  }
  void v(const Vec3& p) { scene_.primitives.back().vertices.push_back(p); }
  void line(const Vec3& a, const Vec3& b) {
    v(a);
    v(b);
  }

  void symbol(int shape, const Vec3& p, float h, Color c, int width, Owner owner, int item) {
    const float x = p.x, y = p.y, z = p.z;
    switch (shape) {
      case 0: {  // wire cube
        begin(PrimitiveKind::Lines, c, width, owner, item);
        const float x0 = x - h, x1 = x + h, y0 = y - h, y1 = y + h, z0 = z - h, z1 = z + h;
        for (float yy : {y0, y1}) {
          line({x0, yy, z0}, {x1, yy, z0});
          line({x1, yy, z0}, {x1, yy, z1});
          line({x1, yy, z1}, {x0, yy, z1});
          line({x0, yy, z1}, {x0, yy, z0});
        }
        for (float xx : {x0, x1})
          for (float zz : {z0, z1}) line({xx, y0, zz}, {xx, y1, zz});
        break;
      }
      case 1: {  // solid cube
        begin(PrimitiveKind::Quads, c, width, owner, item);
        const float x0 = x - h, x1 = x + h, y0 = y - h, y1 = y + h, z0 = z - h, z1 = z + h;
        const Vec3 q[6][4] = {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
                              {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
                              {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},
                              {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
                              {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
                              {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}};
        for (const auto& face : q)
          for (const auto& corner : face) v(corner);
        break;
      }
      case 2: {  // wire pyramid
        begin(PrimitiveKind::Lines, c, width, owner, item);
        const Vec3 apex{x - h, y, z - h};
        const Vec3 base[4] = {{x - 2 * h, y - 2 * h, z - 2 * h},
                              {x, y - 2 * h, z - 2 * h},
                              {x, y - 2 * h, z},
                              {x - 2 * h, y - 2 * h, z}};
        for (int i = 0; i < 4; ++i) {
          line(apex, base[i]);
          line(base[i], base[(i + 1) % 4]);
        }
        break;
      }
      case 3: {  // solid wedge
        const Vec3 apex{x - h, y, z - h};
        const Vec3 base[4] = {{x - h, y - 2 * h, z - h},
                              {x, y - 2 * h, z - h},
                              {x, y - 2 * h, z},
                              {x - h, y - 2 * h, z}};
        begin(PrimitiveKind::Triangles, c, width, owner, item);
        for (int i = 0; i < 4; ++i) {
          v(apex);
          v(base[i]);
          v(base[(i + 1) % 4]);
        }
        begin(PrimitiveKind::Quads, c, width, owner, item);
        for (const auto& b : base) v(b);
        break;
      }
      default:  // cross
        begin(PrimitiveKind::Lines, c, width, owner, item);
        line({x - h, y, z}, {x + h, y, z});
        line({x, y - h, z}, {x, y + h, z});
        line({x, y, z - h}, {x, y, z + h});
        break;
    }
  }

  // Three triangles from the tip to wings around a base behind it.
  void arrowhead(const Vec3& from, const Vec3& tip, int size, bool closed, Color c, int width,
                 Owner owner, int item) {
    const Vec3 d{tip.x - from.x, tip.y - from.y, tip.z - from.z};
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len == 0) len = 1;
    const float back = static_cast<float>(size) * 0.013f / len;
    const float half = static_cast<float>(size) * 0.005f;
    const Vec3 b{tip.x - d.x * back, tip.y - d.y * back, tip.z - d.z * back};
    const Vec3 wings[3][2] = {{{b.x - half, b.y, b.z}, {b.x + half, b.y, b.z}},
                              {{b.x, b.y - half, b.z}, {b.x, b.y + half, b.z}},
                              {{b.x, b.y, b.z - half}, {b.x, b.y, b.z + half}}};
    for (const auto& w : wings) {
      begin(closed ? PrimitiveKind::Triangles : PrimitiveKind::LineStrip, c, width, owner, item);
      v(tip);
      v(w[0]);
      v(w[1]);
      if (!closed) v(tip);
    }
  }

 private:
  Scene& scene_;
};

}  // namespace

Scene BuildScene(const SceneInput& in, const View3DOptions& opt) {
  const View3DOptions o = Clamped(opt);
  Scene s;
  s.clearColour = BackgroundColour(o.background);

  std::array<float, 3> mn{kBig, kBig, kBig}, mx{-kBig, -kBig, -kBig};
  auto take = [&](const std::vector<ScenePoint>& list) {
    for (const auto& p : list)
      for (int k = 0; k < 3; ++k) {
        const float c = Coord(p.axes, k);
        if (!std::isfinite(c)) continue;
        mn[k] = std::min(mn[k], c);
        mx[k] = std::max(mx[k], c);
      }
  };
  if (o.plotRows) take(in.rows);
  if (o.plotCols && in.hasCols) take(in.cols);
  if ((!o.plotRows && !o.plotCols) || mn[0] > 3.3e38f) {
    s.message = "Nothing to plot. Check Graph Options Label Points and/or Plot Points.";
    return s;
  }
  s.empty = false;

  std::array<float, 3> range{};
  for (int k = 0; k < 3; ++k) range[k] = mx[k] - mn[k];
  for (int k = 0; k < 3; ++k) s.ticks[k].count = std::max(1, in.previousTickCounts[k]);

  if ((o.tickMarks && o.tickLabels) || o.backdrop) {
    const float largest = std::max({range[0], range[1], range[2]});
    for (int k = 0; k < 3; ++k) {
      AxisTicks& t = s.ticks[k];
      int decimals = 0, count = t.count;
      float step = 0, percentTop = 0;
      if (in.proportionOfMax) {
        const float p = largest > 0 ? (range[k] == largest ? 100.0f : range[k] * 100 / largest) : 0;
        float lo = 0, hi = p, r = p;
        t.ok = graph::CalcAxisTicks(lo, hi, r, decimals, count, step);
        percentTop = t.ok ? hi : p;
        if (t.ok && p != 0) {
          mx[k] = mx[k] * hi / p;
          range[k] = mx[k] - mn[k];
        }
      } else {
        float lo = mn[k], hi = mx[k], r = range[k];
        t.ok = graph::CalcAxisTicks(lo, hi, r, decimals, count, step);
        if (t.ok) {
          mn[k] = lo;
          mx[k] = hi;
          range[k] = r;
        }
      }
      if (t.ok) {
        t.step = step;
        t.decimals = decimals;
        t.count = std::clamp(count, 1, 10);
      }
      if (o.tickLabels) {
        // Proportion of max reads its percentage scale from 0, as the 2-D graph does;
        // the other scalings read the axis's own values.
        const float low = in.proportionOfMax ? 0.0f : mn[k];
        const float high = in.proportionOfMax ? percentTop : mx[k];
        t.minText = graph::FormatTickLabel(t.ok, t.decimals, low);
        t.maxText = graph::FormatTickLabel(t.ok, t.decimals, high);
        if (t.ok) {
          float value = ParseNumber(t.minText).value_or(low);
          for (int i = 0; i <= t.count; ++i) {
            t.texts.push_back(graph::FormatTickLabel(true, t.decimals, value));
            value += t.step;
          }
        }
      }
    }
  }
  s.scoreMin = mn;
  s.scoreMax = mx;

  const FrameMap map(mn, range);
  const Vec3 centroid = map.place(in.centroid);
  Builder b(s);

  if (o.plotRows) {
    const float h = static_cast<float>(o.symbolRowSize) * 0.01f / 2;
    const Color fallback = CodeColour(o.colorSymbolsRow, o.background);
    for (std::size_t i = 0; i < in.rows.size(); ++i) {
      const Vec3 p = map.place(in.rows[i].axes);
      s.itemPositions[0].push_back(p);
      const Color c = i < in.rowColours.size() ? in.rowColours[i] : fallback;
      b.symbol(o.symbolRow, p, h, c, o.weightSymbols, Owner::Row, static_cast<int>(i));
    }
  }
  if (o.plotCols && in.hasCols) {
    for (const auto& p : in.cols) s.itemPositions[1].push_back(map.place(p.axes));
    const auto& pos = s.itemPositions[1];
    if (in.speciesAs != SpeciesAs::Lines) {
      const float h = static_cast<float>(o.symbolColSize) * 0.01f / 2;
      const Color c = CodeColour(o.colorSymbolsCol, o.background);
      for (std::size_t i = 0; i < pos.size(); ++i)
        b.symbol(o.symbolCol, pos[i], h, c, o.weightSymbols, Owner::Column, static_cast<int>(i));
    }
    if (in.speciesAs != SpeciesAs::Points) {
      const Color c = CodeColour(o.colorColumnLines, o.background);
      for (std::size_t i = 0; i < pos.size(); ++i) {
        b.begin(PrimitiveKind::Lines, c, o.weightColumnLines, Owner::ColumnLine,
                static_cast<int>(i));
        b.line(centroid, pos[i]);
        if (o.columnArrowheads)
          b.arrowhead(centroid, pos[i], o.columnArrowSize, o.columnArrowSymbol == 1, c,
                      o.weightColumnLines, Owner::ColumnLine, static_cast<int>(i));
      }
    }
  }

  // Joint-plot vectors: from the centroid along the signed r-squared values, or after a
  // constrained ordination from the origin to the biplot scores.
  s.origin = in.biplotTail ? map.place(Vec3{}) : centroid;
  const Color jointColour = CodeColour(o.colorJointPlots, o.background);
  const float vs = in.vectorScale / 100;
  for (std::size_t i = 0; i < in.vectors.size(); ++i) {
    const SceneVector& sv = in.vectors[i];
    if (!sv.shown) continue;
    const Vec3 tip = in.biplotTail
                         ? map.place(sv.biplotScore)
                         : Vec3{centroid.x + vs * sv.signedR2.x, centroid.y + vs * sv.signedR2.z,
                                centroid.z - vs * sv.signedR2.y};
    s.vectorOrder.push_back(static_cast<int>(i));
    s.tipPositions.push_back(tip);
    b.begin(PrimitiveKind::Lines, jointColour, o.weightJointPlots, Owner::Vector,
            static_cast<int>(i));
    b.line(s.origin, tip);
    if (o.jointArrowheads)
      b.arrowhead(s.origin, tip, o.jointArrowSize, o.jointArrowSymbol == 1, jointColour,
                  o.weightJointPlots, Owner::Vector, static_cast<int>(i));
  }

  // The frame, in frame units. An axis of zero range spans the whole cube.
  auto corner = [&](int k, float v, float whenFlat) {
    return map.scale[static_cast<std::size_t>(k)] == 0 ? whenFlat : std::round(map.frame(k, v));
  };
  const float X0 = corner(0, mn[0], 0), X1 = corner(0, mx[0], 1000);
  const float Y0 = corner(1, mn[1], 1000), Y1 = corner(1, mx[1], 0);
  const float Z0 = corner(2, mn[2], 0), Z1 = corner(2, mx[2], 1000);
  const float E1 = X1 - X0, E2 = Y0 - Y1, E3 = Z1 - Z0;
  const float T1 = E1 / 50, T2 = E2 / 50;
  const int turn = std::clamp(in.quadrants.turn, 0, 3);
  const int view = std::clamp(in.quadrants.view, 0, 3);
  const float edgeX[4] = {X0, X1, X1, X0};
  const float edgeY[4] = {Y0, Y0, Y1, Y1};
  auto F = FrameMap::scene;

  if (o.axisTitles) {
    s.titlesReady = true;
    s.titleAnchors = {F(X0 + E1 / 2, Y0, Z0), F(X0 + E1 / 2, Y1, Z0), F(X0, Y1 + E2 / 2, Z0),
                      F(X1, Y1 + E2 / 2, Z0), F(edgeX[turn], edgeY[turn], Z0 + E3 / 2)};
  }

  if (o.baseLine || o.zAxis || o.cubeFrame || o.backdrop) {
    const Color fc = CodeColour(o.colorFrame, o.background);
    b.begin(PrimitiveKind::Lines, fc, o.weightFrame, Owner::Frame, -1);
    auto L = [&](float a1, float a2, float a3, float b1, float b2, float b3) {
      b.line(F(a1, a2, a3), F(b1, b2, b3));
    };
    const int n1 = s.ticks[0].count, n2 = s.ticks[1].count, n3 = s.ticks[2].count;
    if (o.baseLine || o.cubeFrame || o.backdrop) {
      L(X0, Y0, Z0, X0, Y1, Z0);
      L(X0, Y0, Z0, X1, Y0, Z0);
      L(X1, Y0, Z0, X1, Y1, Z0);
      L(X0, Y1, Z0, X1, Y1, Z0);
      if (o.tickMarks) {
        const float I1 = o.tickType != 1 ? T1 : 0, O1 = o.tickType != 0 ? T1 : 0;
        const float I2 = o.tickType != 1 ? T2 : 0, O2 = o.tickType != 0 ? T2 : 0;
        for (int k = 0; k <= n1; ++k) {
          const float p = X0 + static_cast<float>(k) * E1 / static_cast<float>(n1);
          L(p, Y0 - I2, Z0, p, Y0 + O2, Z0);
          L(p, Y1 + I2, Z0, p, Y1 - O2, Z0);
          s.tickAnchors[0].push_back(F(p, Y0 + T2, Z0));
          s.tickAnchors[1].push_back(F(p, Y1 - T2, Z0));
        }
        for (int k = 0; k <= n2; ++k) {
          const float q = Y0 - static_cast<float>(k) * E2 / static_cast<float>(n2);
          L(X0 + I1, q, Z0, X0 - O1, q, Z0);
          L(X1 - I1, q, Z0, X1 + O1, q, Z0);
          s.tickAnchors[2].push_back(F(X0 - T1, q, Z0));
          s.tickAnchors[3].push_back(F(X1 + T1, q, Z0));
        }
        if (o.zAxis || o.cubeFrame || o.backdrop)
          for (int k = 0; k <= n3; ++k) {
            const float r = Z0 + static_cast<float>(k) * E3 / static_cast<float>(n3);
            switch (turn) {
              case 0:
                L(X0, Y0 - I2, r, X0, Y0 + O2, r);
                s.tickAnchors[4].push_back(F(X0, Y0 + T2, r));
                break;
              case 1:
                L(X1 - I1, Y0, r, X1 + O1, Y0, r);
                s.tickAnchors[4].push_back(F(X1 + T1, Y0, r));
                break;
              case 2:
                L(X1, Y1 + I2, r, X1, Y1 - O2, r);
                s.tickAnchors[4].push_back(F(X1, Y1 - T2, r));
                break;
              default:
                L(X0 + I1, Y1, r, X0 - O1, Y1, r);
                s.tickAnchors[4].push_back(F(X0 - T1, Y1, r));
                break;
            }
          }
        s.ticksReady = true;
      }
    }
    if (o.cubeFrame) {
      L(X0, Y0, Z1, X0, Y1, Z1);
      L(X0, Y0, Z1, X1, Y0, Z1);
      L(X1, Y0, Z1, X1, Y1, Z1);
      L(X0, Y1, Z1, X1, Y1, Z1);
      L(X0, Y1, Z0, X0, Y1, Z1);
      L(X1, Y0, Z0, X1, Y0, Z1);
      L(X1, Y1, Z0, X1, Y1, Z1);
      L(X0, Y0, Z0, X0, Y0, Z1);
    }
    if (o.zAxis) L(edgeX[turn], edgeY[turn], Z0, edgeX[turn], edgeY[turn], Z1);
    if (o.backdrop) {
      const float wallY = (view == 1 || view == 2) ? Y0 : Y1;
      const float wallX = (view == 0 || view == 1) ? X0 : X1;
      for (int k = 0; k <= n1; ++k) {
        const float p = X0 + static_cast<float>(k) * E1 / static_cast<float>(n1);
        L(p, Y0, Z0, p, Y1, Z0);
        L(p, wallY, Z0, p, wallY, Z1);
      }
      for (int k = 0; k <= n2; ++k) {
        const float q = Y0 - static_cast<float>(k) * E2 / static_cast<float>(n2);
        L(X0, q, Z0, X1, q, Z0);
        L(wallX, q, Z0, wallX, q, Z1);
      }
      for (int k = 0; k <= n3; ++k) {
        const float r = Z0 + static_cast<float>(k) * E3 / static_cast<float>(n3);
        L(X0, wallY, r, X1, wallY, r);
        L(wallX, Y0, r, wallX, Y1, r);
      }
    }
  }
  return s;
}

}  // namespace fw::view3d
