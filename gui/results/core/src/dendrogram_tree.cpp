/*
 * Turns a tree's fusions into line strokes, draws them, and supplies the levels and texts for a
 * scale. LayOutTree works out the geometry of the whole picture, fusion by fusion; DrawTree then
 * puts the finished strokes on a canvas, whole or cut to one page. Strokes and scale both run from
 * minLevel to maxLevel, so they agree when given the same length.
 */
#include "fenwix/resultcore/dendrogram_tree.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/number_format.h"

namespace fw::resultcore {

std::string DendrogramLevelText(double level) {
  if (level == 0) return "0";
  return graph::FormatFloat("#.#E+00", level);
}

// LayOutTree divides by this, so a tree without fusions or with equal levels gives 1 instead of 0.
double TreeLevelRange(const dendro::Tree& tree) {
  if (tree.fusions.empty()) return 1.0;
  const double r = std::fabs(double(tree.maxLevel) - double(tree.minLevel));
  return r == 0 ? 1.0 : r;
}

double TreeScaleLevel(const dendro::Tree& tree, int i, int ticks) {
  if (i >= ticks) return tree.maxLevel;
  const double step = std::fabs(double(tree.maxLevel) - double(tree.minLevel)) / ticks;
  return tree.minLevel + i * step;
}

namespace {

int RoundLevel(double v, LevelRounding r) {
  return static_cast<int>(r == LevelRounding::HalfEven ? std::nearbyint(v) : std::lround(v));
}

}  // namespace

std::vector<FusionStrokes> LayOutTree(const dendro::Tree& tree, std::vector<graph::Point> leaves,
                                      const TreePlacement& p) {
  std::vector<FusionStrokes> out;
  out.reserve(tree.fusions.size());
  const double range = TreeLevelRange(tree);
  const int items = static_cast<int>(leaves.size());
  for (std::size_t f = 0; f < tree.fusions.size(); ++f) {
    const dendro::Fusion& fu = tree.fusions[f];
    // A fusion naming an item out of range is left out, so the result can be shorter than the
    // fusion list; the index kept in each entry still tells which fusion it is.
    if (fu.first < 0 || fu.first >= items || fu.second < 0 || fu.second >= items) continue;
    const int offset =
        RoundLevel((double(fu.level) - tree.minLevel) / range * p.length, p.rounding);
    const graph::Point a = leaves[std::size_t(fu.first)];
    const graph::Point b = leaves[std::size_t(fu.second)];
    FusionStrokes s;
    s.fusion = static_cast<int>(f);
    if (p.growth == TreeGrowth::Up) {
      const int y = p.leafEdge - offset;
      s.strokes = {{{a, {a.x, y}}, {{a.x, y}, {b.x, y}}, {b, {b.x, y}}}};
      s.node = {(a.x + b.x) / 2, y};
    } else {
      const int x = p.growth == TreeGrowth::Right ? p.leafEdge + offset : p.leafEdge - offset;
      s.strokes = {{{a, {x, a.y}}, {{x, a.y}, {x, b.y}}, {b, {x, b.y}}}};
      s.node = {x, (a.y + b.y) / 2};
    }
    // The first item's slot now holds the node, so a later fusion naming that item starts there:
    // after (0,1), fusion (0,2) joins the node to leaf 2. The fusions must therefore come in the
    // order of merging.
    leaves[std::size_t(fu.first)] = s.node;
    out.push_back(s);
  }
  return out;
}

void DrawTree(graph::Canvas& c, const std::vector<FusionStrokes>& strokes, const graph::Pen& pen,
              const std::optional<PageBand>& band) {
  c.setPen(pen);
  for (const FusionStrokes& f : strokes)
    for (const TreeStroke& s : f.strokes) {
      graph::Point from = s.from, to = s.to;
      if (band) {
        if (from.y == to.y) {
          if (from.y < band->top || from.y >= band->bottom) continue;
        } else {
          // An upright stroke is cut at the page edges and continues on the next page: with a band
          // from 100 to 200, one from 150 to 260 is drawn here from 50 to 100.
          const int lo = std::min(from.y, to.y), hi = std::max(from.y, to.y);
          if (hi < band->top || lo >= band->bottom) continue;
          from.y = std::clamp(from.y, band->top, band->bottom);
          to.y = std::clamp(to.y, band->top, band->bottom);
        }
        from.y -= band->top;
        to.y -= band->top;
      }
      c.moveTo(from);
      c.lineTo(to);
    }
}

}  // namespace fw::resultcore
