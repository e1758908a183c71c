#include "fenwix/view3d/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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

  // An axis of zero or no finite range maps every value to the middle of the axis. The
  // range comes in double: two valid scores can lie further apart than single precision
  // reaches, and 1000 over that range is still a single-precision scale.
  FrameMap(const std::array<double, 3>& min, const std::array<double, 3>& range) {
    for (int k = 0; k < 3; ++k) {
      const auto i = static_cast<std::size_t>(k);
      const double unit = 1000 / range[i];
      if (range[i] == 0 || !std::isfinite(range[i]) || !std::isfinite(unit) ||
          !(std::fabs(unit) <= std::numeric_limits<float>::max())) {
        scale[i] = 0;
        offset[i] = -500;
        continue;
      }
      scale[i] = static_cast<float>(k == 1 ? -unit : unit);
      offset[i] = static_cast<float>(min[i] * scale[i]) - (k == 1 ? 1000.0f : 0.0f);
    }
  }
  float frame(int k, double v) const {
    const auto i = static_cast<std::size_t>(k);
    return static_cast<float>(v * scale[i]) - offset[i];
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

// The least and greatest plotted score per axis, and the range between them.
struct ScoreExtent {
  // In double: the range of two valid scores, and a stretched top, can lie beyond
  // single precision.
  std::array<double, 3> min{kBig, kBig, kBig};
  std::array<double, 3> max{-kBig, -kBig, -kBig};
  std::array<double, 3> range{};

  void take(const std::vector<ScenePoint>& list) {
    for (const auto& p : list)
      for (int k = 0; k < 3; ++k) {
        const float c = Coord(p.axes, k);
        if (!std::isfinite(c)) continue;
        min[k] = std::min(min[k], double(c));
        max[k] = std::max(max[k], double(c));
      }
  }
};

// Step 1: the extent of the points plotted; none when nothing is plotted.
std::optional<ScoreExtent> PlottedExtent(const SceneInput& in, const View3DOptions& o) {
  ScoreExtent e;
  if (o.plotRows) e.take(in.rows);
  if (o.plotCols && in.hasCols) e.take(in.cols);
  if ((!o.plotRows && !o.plotCols) || e.min[0] > 3.3e38f) return std::nullopt;
  for (int k = 0; k < 3; ++k) e.range[k] = graph::KeepSingle(e.max[k] - e.min[k]);
  return e;
}

// The texts of the tick labels from `low` to `high`, and of every tick when nice ticks
// were made.
void TickTexts(AxisTicks& t, float low, float high) {
  t.minText = graph::FormatTickLabel(t.ok, t.decimals, low);
  t.maxText = graph::FormatTickLabel(t.ok, t.decimals, high);
  if (!t.ok) return;
  float value = ParseNumber(t.minText).value_or(low);
  for (int i = 0; i <= t.count; ++i) {
    t.texts.push_back(graph::FormatTickLabel(true, t.decimals, value));
    value += t.step;
  }
}

// Step 2, one axis: nice ticks. Proportion of max ticks a percentage of the largest range
// from 0 and stretches the axis's top to the last tick; the other scalings round the
// axis's own ends outward to the step.
void AxisTickMarks(const SceneInput& in, const View3DOptions& o, double largest, int k,
                   ScoreExtent& e, AxisTicks& t) {
  double& mn = e.min[k];
  double& mx = e.max[k];
  double& range = e.range[k];
  int decimals = 0, count = t.count;
  float step = 0, percentTop = 0;
  if (in.proportionOfMax) {
    // Percentages and the stretched top in double: a range or a top near the largest
    // single-precision value times 100 is beyond it.
    const float p =
        largest > 0 ? (range == largest ? 100.0f : static_cast<float>(range * 100 / largest)) : 0;
    float lo = 0, hi = p, r = p;
    t.ok = graph::CalcAxisTicks(lo, hi, r, decimals, count, step);
    percentTop = t.ok ? hi : p;
    if (t.ok && p != 0) {
      mx = graph::KeepSingle(mx * hi / p);
      range = graph::KeepSingle(mx - mn);
    }
  } else {
    double lo = mn, hi = mx, r = range;
    t.ok = graph::CalcAxisTicks(lo, hi, r, decimals, count, step);
    if (t.ok) {
      mn = lo;
      mx = hi;
      range = r;
    }
  }
  if (t.ok) {
    t.step = step;
    t.decimals = decimals;
    t.count = std::clamp(count, 1, 10);
  }
  // Proportion of max reads its percentage scale from 0, as the 2-D graph does; the
  // other scalings read the axis's own values.
  if (o.tickLabels)
    TickTexts(t, in.proportionOfMax ? 0.0f : static_cast<float>(mn),
              in.proportionOfMax ? percentTop : static_cast<float>(mx));
}

// Step 2: the ticks of the three axes, made when tick labels or the backdrop need them;
// else the previous build's counts.
void MakeTicks(const SceneInput& in, const View3DOptions& o, ScoreExtent& e, Scene& s) {
  for (int k = 0; k < 3; ++k) s.ticks[k].count = std::max(1, in.previousTickCounts[k]);
  if (!((o.tickMarks && o.tickLabels) || o.backdrop)) return;
  const double largest = std::max({e.range[0], e.range[1], e.range[2]});
  for (int k = 0; k < 3; ++k) AxisTickMarks(in, o, largest, k, e, s.ticks[k]);
}

// Step 3: the row symbols, in the row's own colour where it has one.
void AddRows(const SceneInput& in, const View3DOptions& o, const FrameMap& map, Builder& b,
             Scene& s) {
  const float h = static_cast<float>(o.symbolRowSize) * 0.01f / 2;
  const Color fallback = CodeColour(o.colorSymbolsRow, o.background);
  for (std::size_t i = 0; i < in.rows.size(); ++i) {
    const Vec3 p = map.place(in.rows[i].axes);
    s.itemPositions[0].push_back(p);
    const Color c = i < in.rowColours.size() ? in.rowColours[i] : fallback;
    b.symbol(o.symbolRow, p, h, c, o.weightSymbols, Owner::Row, static_cast<int>(i));
  }
}

// Step 4: the columns as symbols, as lines from the centroid, or both.
void AddColumns(const SceneInput& in, const View3DOptions& o, const FrameMap& map,
                const Vec3& centroid, Builder& b, Scene& s) {
  for (const auto& p : in.cols) s.itemPositions[1].push_back(map.place(p.axes));
  const auto& pos = s.itemPositions[1];
  if (in.speciesAs != SpeciesAs::Lines) {
    const float h = static_cast<float>(o.symbolColSize) * 0.01f / 2;
    const Color c = CodeColour(o.colorSymbolsCol, o.background);
    for (std::size_t i = 0; i < pos.size(); ++i)
      b.symbol(o.symbolCol, pos[i], h, c, o.weightSymbols, Owner::Column, static_cast<int>(i));
  }
  if (in.speciesAs == SpeciesAs::Points) return;
  const Color c = CodeColour(o.colorColumnLines, o.background);
  for (std::size_t i = 0; i < pos.size(); ++i) {
    b.begin(PrimitiveKind::Lines, c, o.weightColumnLines, Owner::ColumnLine, static_cast<int>(i));
    b.line(centroid, pos[i]);
    if (o.columnArrowheads)
      b.arrowhead(centroid, pos[i], o.columnArrowSize, o.columnArrowSymbol == 1, c,
                  o.weightColumnLines, Owner::ColumnLine, static_cast<int>(i));
  }
}

// Step 5: the joint-plot vectors, from the centroid along the signed r-squared values, or
// after a constrained ordination from the origin to the biplot scores.
void AddVectors(const SceneInput& in, const View3DOptions& o, const FrameMap& map,
                const Vec3& centroid, Builder& b, Scene& s) {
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
}

// The frame's box in frame units (an axis of zero range spans the whole cube), its edge
// lengths, the length of a tick on axes 1 and 2, and the quadrants of the vertical edge
// (turn) and of the walls (view).
struct FrameBox {
  float X0, X1, Y0, Y1, Z0, Z1;
  float E1, E2, E3;
  float T1, T2;
  int turn, view;
  int n1, n2, n3;  // tick intervals per axis

  FrameBox(const FrameMap& map, const ScoreExtent& e, Quadrants q, const Scene& s) {
    auto corner = [&](int k, double v, float whenFlat) {
      return map.scale[static_cast<std::size_t>(k)] == 0 ? whenFlat : std::round(map.frame(k, v));
    };
    X0 = corner(0, e.min[0], 0), X1 = corner(0, e.max[0], 1000);
    Y0 = corner(1, e.min[1], 1000), Y1 = corner(1, e.max[1], 0);
    Z0 = corner(2, e.min[2], 0), Z1 = corner(2, e.max[2], 1000);
    E1 = X1 - X0, E2 = Y0 - Y1, E3 = Z1 - Z0;
    T1 = E1 / 50, T2 = E2 / 50;
    turn = std::clamp(q.turn, 0, 3);
    view = std::clamp(q.view, 0, 3);
    n1 = s.ticks[0].count, n2 = s.ticks[1].count, n3 = s.ticks[2].count;
  }
  // The base's corner in quadrant `quadrant` (0..3), where the vertical edge of that turn stands.
  float edgeX(int quadrant) const { return quadrant == 0 || quadrant == 3 ? X0 : X1; }
  float edgeY(int quadrant) const { return quadrant < 2 ? Y0 : Y1; }
  // Tick k of axis 1, 2 or 3 in frame units.
  float tick1(int k) const { return X0 + static_cast<float>(k) * E1 / static_cast<float>(n1); }
  float tick2(int k) const { return Y0 - static_cast<float>(k) * E2 / static_cast<float>(n2); }
  float tick3(int k) const { return Z0 + static_cast<float>(k) * E3 / static_cast<float>(n3); }
};

// Step 6: where the axis titles stand: axis 1 front and back, axis 2 left and right, axis
// 3 halfway up the vertical edge.
void PlaceTitles(const FrameBox& f, Scene& s) {
  auto F = FrameMap::scene;
  s.titlesReady = true;
  s.titleAnchors = {F(f.X0 + f.E1 / 2, f.Y0, f.Z0), F(f.X0 + f.E1 / 2, f.Y1, f.Z0),
                    F(f.X0, f.Y1 + f.E2 / 2, f.Z0), F(f.X1, f.Y1 + f.E2 / 2, f.Z0),
                    F(f.edgeX(f.turn), f.edgeY(f.turn), f.Z0 + f.E3 / 2)};
}

// The lines of the frame's one primitive, given in frame units.
class FrameLines {
 public:
  explicit FrameLines(Builder& b) : b_(b) {}
  void operator()(float a1, float a2, float a3, float b1, float b2, float b3) {
    b_.line(FrameMap::scene(a1, a2, a3), FrameMap::scene(b1, b2, b3));
  }

 private:
  Builder& b_;
};

// The tick marks' length inside and outside the frame on axes 1 and 2 by the tick type
// (0 inward, 1 outward, 2 both).
struct TickReach {
  float in1, out1, in2, out2;
  TickReach(const FrameBox& f, int tickType)
      : in1(tickType != 1 ? f.T1 : 0),
        out1(tickType != 0 ? f.T1 : 0),
        in2(tickType != 1 ? f.T2 : 0),
        out2(tickType != 0 ? f.T2 : 0) {}
};

// The ticks of axis 3 on the vertical edge of the turn quadrant, each pointing away from
// the box along axis 2 (quadrants 0 and 2) or axis 1 (quadrants 1 and 3).
void AddVerticalTicks(const FrameBox& f, const TickReach& t, FrameLines& L, Scene& s) {
  auto F = FrameMap::scene;
  for (int k = 0; k <= f.n3; ++k) {
    const float r = f.tick3(k);
    switch (f.turn) {
      case 0:
        L(f.X0, f.Y0 - t.in2, r, f.X0, f.Y0 + t.out2, r);
        s.tickAnchors[4].push_back(F(f.X0, f.Y0 + f.T2, r));
        break;
      case 1:
        L(f.X1 - t.in1, f.Y0, r, f.X1 + t.out1, f.Y0, r);
        s.tickAnchors[4].push_back(F(f.X1 + f.T1, f.Y0, r));
        break;
      case 2:
        L(f.X1, f.Y1 + t.in2, r, f.X1, f.Y1 - t.out2, r);
        s.tickAnchors[4].push_back(F(f.X1, f.Y1 - f.T2, r));
        break;
      default:
        L(f.X0 + t.in1, f.Y1, r, f.X0 - t.out1, f.Y1, r);
        s.tickAnchors[4].push_back(F(f.X0 - f.T1, f.Y1, r));
        break;
    }
  }
}

// The tick marks on the base's four edges (and on the vertical edge when it is drawn),
// with the anchors of their labels one tick length outside.
void AddTickMarks(const View3DOptions& o, const FrameBox& f, FrameLines& L, Scene& s) {
  auto F = FrameMap::scene;
  const TickReach t(f, o.tickType);
  for (int k = 0; k <= f.n1; ++k) {
    const float p = f.tick1(k);
    L(p, f.Y0 - t.in2, f.Z0, p, f.Y0 + t.out2, f.Z0);
    L(p, f.Y1 + t.in2, f.Z0, p, f.Y1 - t.out2, f.Z0);
    s.tickAnchors[0].push_back(F(p, f.Y0 + f.T2, f.Z0));
    s.tickAnchors[1].push_back(F(p, f.Y1 - f.T2, f.Z0));
  }
  for (int k = 0; k <= f.n2; ++k) {
    const float q = f.tick2(k);
    L(f.X0 + t.in1, q, f.Z0, f.X0 - t.out1, q, f.Z0);
    L(f.X1 - t.in1, q, f.Z0, f.X1 + t.out1, q, f.Z0);
    s.tickAnchors[2].push_back(F(f.X0 - f.T1, q, f.Z0));
    s.tickAnchors[3].push_back(F(f.X1 + f.T1, q, f.Z0));
  }
  if (o.zAxis || o.cubeFrame || o.backdrop) AddVerticalTicks(f, t, L, s);
  s.ticksReady = true;
}

// The rectangle of the base at height z.
void AddLevel(const FrameBox& f, float z, FrameLines& L) {
  L(f.X0, f.Y0, z, f.X0, f.Y1, z);
  L(f.X0, f.Y0, z, f.X1, f.Y0, z);
  L(f.X1, f.Y0, z, f.X1, f.Y1, z);
  L(f.X0, f.Y1, z, f.X1, f.Y1, z);
}

// The cube's top and its four vertical edges.
void AddCubeTop(const FrameBox& f, FrameLines& L) {
  AddLevel(f, f.Z1, L);
  L(f.X0, f.Y1, f.Z0, f.X0, f.Y1, f.Z1);
  L(f.X1, f.Y0, f.Z0, f.X1, f.Y0, f.Z1);
  L(f.X1, f.Y1, f.Z0, f.X1, f.Y1, f.Z1);
  L(f.X0, f.Y0, f.Z0, f.X0, f.Y0, f.Z1);
}

// The backdrop: grid lines at every tick on the floor and on the two back walls of the
// view quadrant.
void AddBackdrop(const FrameBox& f, FrameLines& L) {
  const float wallY = (f.view == 1 || f.view == 2) ? f.Y0 : f.Y1;
  const float wallX = (f.view == 0 || f.view == 1) ? f.X0 : f.X1;
  for (int k = 0; k <= f.n1; ++k) {
    const float p = f.tick1(k);
    L(p, f.Y0, f.Z0, p, f.Y1, f.Z0);
    L(p, wallY, f.Z0, p, wallY, f.Z1);
  }
  for (int k = 0; k <= f.n2; ++k) {
    const float q = f.tick2(k);
    L(f.X0, q, f.Z0, f.X1, q, f.Z0);
    L(wallX, q, f.Z0, wallX, q, f.Z1);
  }
  for (int k = 0; k <= f.n3; ++k) {
    const float r = f.tick3(k);
    L(f.X0, wallY, r, f.X1, wallY, r);
    L(wallX, f.Y0, r, wallX, f.Y1, r);
  }
}

// Step 7: the frame as one primitive of lines: the base with its tick marks, the cube,
// the vertical axis and the backdrop, each as the options ask.
void AddFrame(const View3DOptions& o, const FrameBox& f, Builder& b, Scene& s) {
  if (!(o.baseLine || o.zAxis || o.cubeFrame || o.backdrop)) return;
  b.begin(PrimitiveKind::Lines, CodeColour(o.colorFrame, o.background), o.weightFrame, Owner::Frame,
          -1);
  FrameLines L(b);
  if (o.baseLine || o.cubeFrame || o.backdrop) {
    AddLevel(f, f.Z0, L);
    if (o.tickMarks) AddTickMarks(o, f, L, s);
  }
  if (o.cubeFrame) AddCubeTop(f, L);
  if (o.zAxis) L(f.edgeX(f.turn), f.edgeY(f.turn), f.Z0, f.edgeX(f.turn), f.edgeY(f.turn), f.Z1);
  if (o.backdrop) AddBackdrop(f, L);
}

}  // namespace

Scene BuildScene(const SceneInput& in, const View3DOptions& opt) {
  const View3DOptions o = Clamped(opt);
  Scene s;
  s.clearColour = BackgroundColour(o.background);
  std::optional<ScoreExtent> extent = PlottedExtent(in, o);
  if (!extent) {
    s.message = "Nothing to plot. Check Graph Options Label Points and/or Plot Points.";
    return s;
  }
  s.empty = false;
  MakeTicks(in, o, *extent, s);
  s.scoreMin = extent->min;
  s.scoreMax = extent->max;

  const FrameMap map(extent->min, extent->range);
  const Vec3 centroid = map.place(in.centroid);
  Builder b(s);
  if (o.plotRows) AddRows(in, o, map, b, s);
  if (o.plotCols && in.hasCols) AddColumns(in, o, map, centroid, b, s);
  AddVectors(in, o, map, centroid, b, s);
  const FrameBox frame(map, *extent, in.quadrants, s);
  if (o.axisTitles) PlaceTitles(frame, s);
  AddFrame(o, frame, b, s);
  return s;
}

}  // namespace fw::view3d
