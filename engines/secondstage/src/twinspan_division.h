// The divisive classification shared by both stages of TWINSPAN: items (sample units,
// or species) described by the attributes they hold (pseudospecies, or the sample
// groups a species is faithful to), divided group by group.
#pragma once

#include <array>
#include <vector>

#include "fenwix/secondstage/twinspan.h"

namespace fw::sst::twin {

struct ItemTable {
  int items = 0;
  std::vector<int> start;      // items + 1 offsets into `attr`
  std::vector<int> attr;       // each item's attributes (0-based numbers), in stored order
  std::vector<double> weight;  // of each item
  std::vector<bool> active;    // items that take part (others stay in group 0)
  int attributes = 0;
  std::vector<double> basic;  // the basic weight of each attribute
  std::vector<int> family;    // the species an attribute belongs to
  int families = 0;
  int maxIndicators = 0;  // 0: no indicators, the zones alone divide
};

// The intermediate values of one division, for checking it step by step. Per-attribute
// values are for the group's attributes (`columns`, ascending).
struct Trace {
  std::vector<int> columns;
  std::vector<double> downweighted;
  std::array<std::vector<double>, 2> pass;  // members' scores after each refinement
  std::array<std::vector<double>, 2> negShare, posShare, preference, weight;
  std::array<double, 2> windowLow{}, windowHigh{};
  std::vector<double> indicatorValue;
  double indicatorLow = 0.0, indicatorHigh = 0.0;
  std::vector<Indicator> candidates;  // every indicator accepted, before the count is chosen
  std::vector<int> bestMiss, bestZone, bestCut;  // for 1.. of the candidates
};

// Divides the `members` (ascending) of `group`; `current` holds every item's present
// group, for the orientation against the neighbouring groups. False when the first
// axis has no spread (the group stays whole).
bool divide(const ItemTable& t, int group, const std::vector<int>& members,
            const std::vector<int>& current, Division& out, Trace* trace = nullptr);

// The sample units' table of `table`: each unit's pseudospecies species by species,
// levels ascending; fills the levels, cells and pseudospecies of `out`. Fails when a
// unit holds no pseudospecies.
TwinStatus samplesTable(const Community& table, const TwinSettings& settings, TwinResult& out,
                        ItemTable& t);

// Divides level by level from group 1; false when the tick asked to stop. The tick is
// given the item-levels done (see classify), which rise by t.items x maxLevel from
// `done` on entry to the return.
bool classify(const ItemTable& t, int minGroup, int maxLevel, Classification& out,
              const TwinTick& tick, long& done, long total);

// Items by their final group, 2g before 2g+1 at every level; ties in item order.
std::vector<int> tableOrder(const std::vector<int>& group, int maxLevel);

}  // namespace fw::sst::twin
