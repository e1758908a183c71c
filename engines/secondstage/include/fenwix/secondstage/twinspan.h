// Two-way indicator species analysis (Hill 1979, the classic TWINSPAN program): a
// divisive classification of the sample units by refined ordinations of
// pseudospecies, a classification of the species built on it, and the two-way table
// ordered by both.
//
//   Pseudospecies: values and cut levels compared in thousandths; species j is present
//   at level l in a sample whose value reaches cut level l (stacked: a level-3
//   occurrence counts at levels 1 to 3). Numbered level by level, species order within.
//   A value half a thousandth or less below a level counts at it: such values are
//   listed (TwinResult::raised) for the report to name.
//   A division of a group (twinspan_division.h has the steps):
//   1. the first correspondence-analysis axis of the group by its pseudospecies, rare
//      pseudospecies (in under a fifth of the group) downweighted, by restarted
//      four-step Lanczos iterations of reciprocal averaging;
//   2. two refinements of the axis by the pseudospecies' preference for its two ends;
//   3. below the first level, the axis turned so that the side facing the already
//      formed neighbouring groups resembles them;
//   4. the axis cut into 16 zones; indicators: the pseudospecies that tell the ends of
//      the axis apart best (one per species), as many as misclassify fewest units
//      against the zones; the units of the four middle zones go by their indicator
//      score, the others by their zone.
//   Groups are divided in order of their number (g gives 2g negative, 2g+1 positive),
//   down to `maxLevel` levels; a group smaller than `minGroup`, or whose axis has no
//   spread, stays whole.
//   Species: classified the same way (without indicators) by their fidelity to the
//   sample groups. Both are ordered by their groups, 2g before 2g+1 at every level, the
//   species turned so that the table runs along its diagonal.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fenwix/secondstage/community.h"

namespace fw::sst {

inline constexpr int kMaxCutLevels = 9;

struct TwinSettings {
  std::vector<double> cutLevels{0, 2, 5, 10, 20};
  int indicators = 7;    // at most per division
  int maxLevel = 6;      // groups below this level are not divided
  int minGroup = 5;      // groups smaller than this are not divided
  int maxSpecies = 200;  // species shown in the table (the most frequent)
};

// A value that the comparison in thousandths counts at a cut level it lies below.
struct RaisedValue {
  int species = 0;   // 0-based column
  int sample = 0;    // 0-based row
  double value = 0;  // as the table holds it
  int level = 1;     // 1-based cut level it counts at
};

struct Pseudospecies {
  int species = 0;  // 0-based column of the table
  int level = 1;    // 1-based cut level
};

struct Indicator {
  int pseudo = 0;    // 0-based pseudospecies number (TwinResult::pseudo)
  int sign = 0;      // -1 negative, +1 positive
  double value = 0;  // the indicator value, -1..1
};

// Where a unit went in a division: by its zone, or by its indicator score in the
// middle window (borderline), or by its zone against its indicator score (misclassified).
enum class Category : int {
  Negative = 1,
  BorderlineNegative = 2,
  MisclassifiedNegative = 3,
  Positive = 4,
  BorderlinePositive = 5,
  MisclassifiedPositive = 6,
};

struct Division {
  int group = 1;  // 1 the whole set; the children of g are 2g (negative) and 2g+1
  int level = 1;  // of the group divided: the whole set 1
  double eigenvalue = 0.0;
  int steps = 0;                                                  // Lanczos extension steps
  double orientation = std::numeric_limits<double>::quiet_NaN();  // group 1: none
  bool flipped = false;                                           // turned by the orientation
  std::vector<Indicator> indicators;                              // in the order they were chosen
  bool hasThreshold = false;            // false without indicators: the zones decide alone
  int threshold = 0;                    // indicator score from which a unit goes positive
  int windowZone = 0;                   // the upper zone of the window of the threshold
  std::vector<int> negative, positive;  // the sides, item numbers (0-based, ascending)
  // Per member, in ascending item order.
  std::vector<int> members;
  std::vector<double> primary;  // the first axis, centred and scaled (before any turn)
  std::vector<double> refined;  // the axis that is zoned
  std::vector<int> zone, score;
  std::vector<Category> category;
  double lo = 0, cz1 = 0, mid = 0, cz2 = 0, hi = 0;  // range, critical zone and middle

  std::vector<int> itemsOf(Category c) const;
};

// One classification (of the sample units or of the species).
struct Classification {
  std::vector<Division> divisions;  // in order of group number
  std::vector<int> flat;            // groups left whole because their axis had no spread
  std::vector<int> group;           // final group of each item (0: not classified)
  std::vector<int> order;           // items in table order
};

struct TwinResult {
  int levels = 0;                     // cut levels used
  std::vector<Pseudospecies> pseudo;  // those present, in number order
  Classification samples, species;
  std::vector<std::string> sampleCode, speciesCode;  // 0/1 path of each final group
  std::vector<std::vector<int>> cell;                // species x samples: level 0..levels
  std::vector<int> shownSpecies;                     // species.order limited to maxSpecies
  std::vector<RaisedValue> raised;                   // by sample unit, species order within
  bool speciesReversed = false;                      // the species order was turned round
  // The species' classification data: the sample groups (final and above) in ascending
  // number, their pseudospecies totals and the species' fidelity to each.
  std::vector<int> classes;
  std::vector<double> classTotal;
  std::vector<std::vector<double>> fidelity;  // species x classes
};

enum class TwinFault : int { None = 0, EmptySample = 1 };

struct TwinStatus {
  TwinFault fault = TwinFault::None;
  int sample = 0;  // 1-based, for EmptySample
  bool cancelled = false;
  bool ok() const { return fault == TwinFault::None && !cancelled; }
};

using TwinTick = std::function<bool(long done, long total)>;

// Classifies `table`; fails when a sample has no pseudospecies (values all below the
// first cut level) or when the tick asked to stop.
TwinStatus twinspan(const Community& table, const TwinSettings& settings, TwinResult& out,
                    const TwinTick& tick);

// A value or cut level in whole thousandths, the step in which the two are compared:
// 1000 v rounded half up, taken from the decimal its single stands for (the shortest
// digits that read back to it), so that 0.0495 counts at 0.05 though its single lies a
// hair below.
double thousandths(double v);

// The levels a value reaches when compared as it is (in single precision, the data's
// and the levels' own), against which pseudoLevel may count one level more.
int exactLevel(double value, const std::vector<double>& cutLevels);

// The pseudospecies level (0 absent .. levels) of a value under ascending cut levels,
// both taken in thousandths.
int pseudoLevel(double value, const std::vector<double>& cutLevels);

// The 0/1 code of a group: its number in binary without the leading 1.
std::string groupCode(int group);

}  // namespace fw::sst
