// The tree of a dendrogram without a window: where each fusion's three strokes lie
// for leaves at given places, the tree grown to the right (one-way dendrogram), to
// the left (rows of the two-way dendrogram) or upwards (its columns), and the strokes
// drawn on a canvas, whole or cut to one printed page band. Also the text of a fusion
// level on the scales. Every dendrogram window draws its trees through these.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/results/dendfile.h"

namespace fw::resultcore {

// A level as the scales and hints write it: "0" for 0, else "#.#E+00" (one digit, a
// point and one more digit when that digit is not 0, the exponent with its sign and
// two digits): 12 reads "1.2E+01", 10 reads "1E+01".
std::string DendrogramLevelText(double level);

// |maxLevel - minLevel| of the tree, 1 when it is 0 or the tree has no fusion. In double:
// two levels of opposite signs near the top of single precision lie further apart than
// single precision reaches.
double TreeLevelRange(const dendro::Tree& tree);

// The distance scale's value at tick `i` of `ticks` (from minLevel at 0 to exactly
// maxLevel at `ticks`), in double for the same reason.
double TreeScaleLevel(const dendro::Tree& tree, int i, int ticks);

// Where the root lies from the leaves.
enum class TreeGrowth { Right, Left, Up };

// How a level becomes pixels: halves to even (both dendrogram windows), or away from zero.
enum class LevelRounding { HalfAway, HalfEven };

struct TreeStroke {
  graph::Point from, to;
};

// One fusion: the arm of its first cluster, the bar joining the two, the arm of its
// second cluster, and its node (the place of the merged cluster for later fusions).
struct FusionStrokes {
  int fusion = 0;  // index in the tree's fusions
  std::array<TreeStroke, 3> strokes{};
  graph::Point node{};
};

struct TreePlacement {
  TreeGrowth growth = TreeGrowth::Right;
  int leafEdge = 0;  // the leaves' x (Right, Left) or y (Up)
  int length = 0;    // pixels from the lowest to the highest level
  LevelRounding rounding = LevelRounding::HalfEven;
};

// The strokes of every fusion in file order. `leaves[item]` is the leaf node of item
// (a 0-based item number); a fusion's node replaces its first item's node for the
// fusions after it. A fusion that names an item outside the leaves is left out.
std::vector<FusionStrokes> LayOutTree(const dendro::Tree& tree, std::vector<graph::Point> leaves,
                                      const TreePlacement& placement);

// The band of the picture that one printed page shows: [top, bottom) in picture pixels.
struct PageBand {
  int top = 0;
  int bottom = 0;
};

// Draws the strokes with `pen`. With a band, a stroke along the band is drawn when its
// y lies in the band, a stroke across it when it reaches into the band, cut to it; every
// y is drawn less the band's top.
void DrawTree(graph::Canvas& canvas, const std::vector<FusionStrokes>& strokes,
              const graph::Pen& pen, const std::optional<PageBand>& band = std::nullopt);

}  // namespace fw::resultcore
