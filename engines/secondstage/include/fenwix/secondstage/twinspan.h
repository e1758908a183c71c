// Two-way indicator species analysis after Hill (1979): a divisive classification of
// the sample units by refined ordinations of pseudospecies, a classification of the
// species that follows it, and the two-way table ordered by both.
//
//   Pseudospecies: species j at level l is present in a sample whose value is above 0
//   and at least cut level l (levels ascending; a first level of 0 means presence).
//   A division of a group of samples:
//   1. Primary ordination: the first correspondence-analysis axis of the samples by
//      the pseudospecies present in the group (0/1), scores centred on their weighted
//      mean and divided by the largest absolute score. The axis is turned so that the
//      group's first sample is not on the positive side.
//   2. Crude dichotomy at 0. A pseudospecies is preferential to a side when its
//      frequency there (occurrences over the side's size) is more than twice that on
//      the other side.
//   3. Refined ordination: the primary score plus (p - n) / (p + n), p and n the
//      positive and negative preferentials present in the sample (0 with none);
//      the refined dichotomy splits it at 0 (the negative side scores below 0).
//   4. Indicators: the pseudospecies with the largest |f+ - f-| (frequencies on the
//      two refined sides; ties to the earlier pseudospecies), at most `indicators` and
//      none whose value is 0, signed by their side. A sample's indicator score is the
//      number of positive indicators present less the negative ones; the threshold is
//      the lowest that misclassifies fewest samples against the refined dichotomy; the
//      samples it misclassifies are listed, the refined dichotomy stands.
//   Groups are divided level by level; a group is not divided below `minGroup`
//   samples, at `maxLevel`, or when its axis has no spread (eigenvalue 0).
//   Species: divided the same way as the transposed table (species by samples, the
//   pseudospecies being a sample at a level), each species division turned so that its
//   negative side holds the species of the lower mean place in the sample order.
//   Order: negative before positive; within an end group by the refined score of the
//   division that made it (samples) or by the mean place in the sample order (species).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fenwix/secondstage/community.h"

namespace fw::sst {

inline constexpr int kMaxCutLevels = 9;

struct TwinSettings {
  std::vector<double> cutLevels{0, 2, 5, 10, 20};
  int indicators = 5;    // at most per division
  int maxLevel = 6;      // groups at this level are not divided
  int minGroup = 5;      // groups smaller than this are not divided
  int maxSpecies = 200;  // species shown in the table (the most frequent)
};

struct Indicator {
  int pseudo = 0;    // pseudospecies number: species * levels + level (0-based)
  int sign = 0;      // -1 negative, +1 positive
  double value = 0;  // f+ - f-
};

struct Division {
  int group = 1;  // 1 the whole set; the children of g are 2g (negative) and 2g+1
  int level = 0;  // of the group divided (the whole set 0)
  double eigenvalue = 0.0;
  int iterations = 0;
  std::vector<Indicator> indicators;
  int threshold = 0;                    // indicator score from which a sample goes positive
  std::vector<int> negative, positive;  // the refined sides, sample numbers (0-based)
  std::vector<int> misclassified;       // against the indicator score
};

struct TwinResult {
  int levels = 0;                                    // cut levels used
  std::vector<Division> divisions;                   // in order of group number
  std::vector<int> sampleOrder, speciesOrder;        // the table's rows and columns
  std::vector<std::string> sampleCode, speciesCode;  // 0/1 path of each end group
  std::vector<std::vector<int>> cell;                // species x samples: level 0..levels
  std::vector<int> shownSpecies;                     // speciesOrder limited to maxSpecies
};

using TwinTick = std::function<bool(long done, long total)>;

// False when the tick asked to stop.
bool twinspan(const Community& table, const TwinSettings& settings, TwinResult& out,
              const TwinTick& tick);

// The pseudospecies level (0 absent .. levels) of a value under ascending cut levels.
int pseudoLevel(double value, const std::vector<double>& cutLevels);

}  // namespace fw::sst
