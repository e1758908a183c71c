// Small two-way dendrograms for the tests of the two-way picture and window.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "fenwix/results/dendfile.h"

namespace fw::resultcore::fixtures {

// A tree of the named items with its fusions, leaf order and level range.
inline dendro::Tree MakeTree(std::vector<std::string> names, std::vector<dendro::Fusion> fusions,
                             std::vector<int> order) {
  dendro::Tree t;
  t.names = text::sheetTexts(names);
  t.fusions = std::move(fusions);
  t.order = std::move(order);
  for (const auto& f : t.fusions) {
    t.minLevel = std::min(t.minLevel, f.level);
    t.maxLevel = std::max(t.maxLevel, f.level);
  }
  return t;
}

// Rows A B | C D (A and B fused first, then C and D, then both); columns ((x y) z).
inline dendro::TwoWayDendrogram FourRows(const std::string& dateStamp, float abLevel = 1,
                                         float cdLevel = 2, float rootLevel = 5) {
  dendro::TwoWayDendrogram d;
  d.dateStamp = dateStamp;
  d.title = "Two-way of gradients";
  d.rows = MakeTree({"A", "B", "C", "D"}, {{0, 1, abLevel}, {2, 3, cdLevel}, {0, 2, rootLevel}},
                    {0, 1, 2, 3});
  d.columns = MakeTree({"x", "y", "z"}, {{0, 1, 0.5f}, {0, 2, 1.5f}}, {0, 1, 2});
  return d;
}

}  // namespace fw::resultcore::fixtures
