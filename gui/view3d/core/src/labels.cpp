/*
 * Turns the anchors of a built scene into texts at window positions, with y counted from the top.
 * PlaceLabels projects each anchor with the camera's matrices, measures its text and shifts it by
 * factors of the viewing angle, so that labels stand clear of the cube as it turns. The order
 * matters: tick labels of the bottom sides come first and are pushed apart, then those of the
 * vertical axis, and the titles last, because they move outward by the offsets and widths of the
 * tick labels. Joint-plot labels follow independently.
 */
#include "fenwix/view3d/labels.h"

#include <algorithm>
#include <cmath>

namespace fw::view3d {
namespace {

int Round(float v) { return static_cast<int>(std::lround(v)); }

// In pixels, and applied sideways only; the vertical position of a label stays as placed.
constexpr int kLabelGap = 6;  // between end labels of two sides that would touch

// The tick labels of the four sides from `first` on: two sides meet at every corner of
// the base, and their end labels there (the least or greatest value of each axis, widest
// where the scores are far from 1) can cover each other. A label that covers one placed
// before it moves sideways away from it until the two stand apart.
void SeparateCornerLabels(std::vector<PlacedText>& out, std::size_t first,
                          const MeasureText& measure) {
  // Sizes are measured once, since moving a label changes only its left edge; sz maps an index in
  // out to this list, which starts at first.
  std::vector<TextSize> size;
  for (std::size_t i = first; i < out.size(); ++i)
    size.push_back(measure(TextRole::TickLabel, out[i].text));
  const auto sz = [&](std::size_t i) { return size[i - first]; };
  for (std::size_t j = first + 1; j < out.size(); ++j) {
    // Each move clears one label; a few rounds clear every one the move runs into.
    for (std::size_t round = 0; round <= out.size(); ++round) {
      bool moved = false;
      for (std::size_t i = first; i < j; ++i) {
        PlacedText& a = out[i];
        PlacedText& b = out[j];
        // Labels of one side share an anchor row and are left as they are; only labels of
        // different sides are separated.
        if (a.anchorRow == b.anchorRow) continue;
        const bool overlap = a.left < b.left + sz(j).width && b.left < a.left + sz(i).width &&
                             a.top < b.top + sz(j).height && b.top < a.top + sz(i).height;
        if (!overlap) continue;
        // Compares the centres, doubled to stay in whole numbers. With a at 100 and b at 110, both
        // 40 wide, 260 >= 240 sends b to the right, to 100 + 40 + 6 = 146.
        if (2 * b.left + sz(j).width >= 2 * a.left + sz(i).width)
          b.left = a.left + sz(i).width + kLabelGap;
        else
          b.left = a.left - sz(j).width - kLabelGap;
        moved = true;
      }
      if (!moved) break;
    }
  }
}

}  // namespace

// A point outside the view volume is left out, so the result can be shorter than the input; the
// stored index still names the original position.
std::vector<ScreenItem> ProjectItems(const std::vector<Vec3>& positions, const Mat4& modelView,
                                     const Mat4& projection, const Viewport& viewport) {
  std::vector<ScreenItem> out;
  out.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (auto at = Project(positions[i], modelView, projection, viewport))
      out.push_back({static_cast<int>(i), *at});
  return out;
}

std::vector<PlacedText> PlaceLabels(const LabelInput& in, const MeasureText& measure) {
  std::vector<PlacedText> out;
  if (!in.scene || !in.options || in.scene->empty) return out;
  const Scene& s = *in.scene;
  const View3DOptions o = Clamped(*in.options);
  const Mat4 mv = ModelView(in.camera), pr = Perspective();
  const int PH = in.surfaceHeight;
  const auto sides = SidesLabelled(o.labelOneAxisSide, in.quadrants.view);
  // Tick labels and titles appear only from this distance on: the default -2.95 shows them, and
  // one zoom step in, to about -2.85, hides them.
  const bool zoomedOut = in.camera.distance < -2.9f;
  // The turn as seen from each side, in the order front, back, left, right. The lowest value is
  // -270 for a turn of 0..360, which FactorsOf brings back into range by adding 360 once.
  const int sideAngle[4] = {in.camera.yAngle, in.camera.yAngle - 180, in.camera.yAngle - 270,
                            in.camera.yAngle - 90};
  const int sideAxis[4] = {0, 0, 1, 1};
  // The offsets of the last label placed on each side, kept for the axis titles; they stay zero
  // where no label was placed.
  std::array<int, 4> lastDx{}, lastDy{};

  auto at = [&](const Vec3& p) { return Project(p, mv, pr, in.viewport); };

  if (s.ticksReady && o.tickLabels && zoomedOut) {
    const std::size_t sidesFirst = out.size();
    for (int side = 0; side < 4; ++side) {
      const AxisTicks& t = s.ticks[static_cast<std::size_t>(sideAxis[side])];
      const auto& anchors = s.tickAnchors[static_cast<std::size_t>(side)];
      const AngleFactors f = FactorsOf(sideAngle[side]);
      auto place = [&](const std::string& text, const Vec3& anchor) {
        const auto w = at(anchor);
        if (!w) return;
        const TextSize ts = measure(TextRole::TickLabel, text);
        // At f1 = 0 the text is centred on the anchor; at -0.5 or 0.5 its centre lies 15 pixels to
        // the left or right.
        const int dx = Round(static_cast<float>(ts.width) / 2 - 30 * f.f1);
        // For a text 12 pixels high, f2 = 0 gives 6, so its top is 6 below the anchor; f2 = -1
        // gives -18, so its bottom is 6 above.
        const int dy = Round(static_cast<float>(ts.height + 12) * f.f2) + 6;
        out.push_back({TextRole::TickLabel, text, Round(w->x) - dx, PH - Round(w->y) + dy, side});
        lastDx[side] = dx;
        lastDy[side] = dy;
      };
      if (!sides[static_cast<std::size_t>(side)] || anchors.empty()) continue;
      if (t.ok) {
        const std::size_t n = std::min(anchors.size(), t.texts.size());
        for (std::size_t k = 0; k < n; ++k) {
          // With 8 intervals the ticks 0, 2, 4, 6 and 8 keep their labels; with 4 intervals every
          // tick does.
          if (t.count >= 5 && (k % 2) == 1 && o.labelEveryOther) continue;
          place(t.texts[k], anchors[k]);
        }
      } else {
        place(t.minText, anchors.front());
        place(t.maxText, anchors.back());
      }
    }
    // Must run before the vertical axis adds its labels, which would otherwise be moved as well.
    SeparateCornerLabels(out, sidesFirst, measure);
    if (o.zAxis || o.cubeFrame) {
      const AxisTicks& t = s.ticks[2];
      const auto& anchors = s.tickAnchors[4];
      // Starts at 1, so the lowest tick of the vertical axis gets no label.
      for (std::size_t k = 1; k < anchors.size(); ++k) {
        std::string text;
        if (t.ok) {
          if (t.count >= 5 && (k % 2) == 1 && o.labelEveryOther) continue;
          if (k >= t.texts.size()) break;
          text = t.texts[k];
        } else {
          // Without nice ticks only the topmost anchor is labelled, with the maximum.
          if (k + 1 != anchors.size()) continue;
          text = t.maxText;
        }
        const auto w = at(anchors[k]);
        if (!w) continue;
        const TextSize ts = measure(TextRole::TickLabel, text);
        out.push_back({TextRole::TickLabel, text, Round(w->x) - ts.width - 6,
                       PH - Round(w->y) - ts.height / 2, 4});
      }
    }
  }

  if (s.titlesReady && o.axisTitles && zoomedOut) {
    // Stays 0 when the vertical axis has no tick labels, and its title then moves closer.
    int widestZ = 0;
    for (const auto& p : out)
      if (p.anchorRow == 4) widestZ = std::max(widestZ, measure(TextRole::TickLabel, p.text).width);
    for (int side = 0; side < 4; ++side) {
      if (!sides[static_cast<std::size_t>(side)]) continue;
      const auto w = at(s.titleAnchors[static_cast<std::size_t>(side)]);
      if (!w) continue;
      const std::string& text = in.axisTitles[static_cast<std::size_t>(side)];
      const TextSize ts = measure(TextRole::AxisTitle, text);
      const AngleFactors f = FactorsOf(sideAngle[side]);
      // For a title 100 wide, f1 = -0.5 gives 50 + 50 + 72 = 172, which puts its right edge 72
      // pixels left of the anchor; f1 = 0.5 gives -72, its left edge 72 to the right.
      int dx = ts.width / 2 - Round(static_cast<float>(ts.width) * f.f1) - Round(144 * f.f1);
      int dy = Round(static_cast<float>(ts.height + 42) * f.f2) + 18;
      if (o.tickLabels) {
        // The tick label offset counts in full at f1 = -0.5 or 0.5 and not at all at f1 = 0, where
        // the title only moves down.
        dx += Round(std::fabs(f.f1) * 2 * static_cast<float>(lastDx[side]));
        dy += lastDy[side] + 12;
      }
      out.push_back({TextRole::AxisTitle, text, Round(w->x) - dx, PH - Round(w->y) + dy, -1});
    }
    if (o.zAxis || o.cubeFrame || o.backdrop) {
      if (const auto w = at(s.titleAnchors[4])) {
        const std::string& text = in.axisTitles[4];
        const TextSize ts = measure(TextRole::AxisTitle, text);
        out.push_back({TextRole::AxisTitle, text, Round(w->x) - (ts.width + widestZ + 18),
                       PH - Round(w->y) + ts.height / 2, -1});
      }
    }
  }

  if (o.jointLabels) {
    const auto tips = ProjectItems(s.tipPositions, mv, pr, in.viewport);
    for (const auto& tip : tips) {
      // The index counts in tipPositions, so vectorNames must be in that same order; a tip without
      // a name is skipped.
      const auto k = static_cast<std::size_t>(tip.item);
      if (k >= in.vectorNames.size()) continue;
      const std::string shown = text::toUtf8(in.vectorNames[k]);
      const TextSize ts = measure(TextRole::JointLabel, shown);
      out.push_back(
          {TextRole::JointLabel, shown, Round(tip.at.x), PH - Round(tip.at.y) - ts.height, -1});
    }
  }
  return out;
}

}  // namespace fw::view3d
