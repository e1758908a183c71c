// Outlier analysis by average distance: each item's average distance to all other
// items, the items ranked by it, and the reports that flag the items lying more
// than a cutoff number of standard deviations from the grand mean of the averages
// (a text histogram, the list of outliers, the ranked list, the statistics).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/formats/format.h"

namespace fw::summary::margins {

struct Ranking {
  std::vector<double> average;  // A(r): average distances in descending order
  std::vector<double> bound;    // the bound of the rounding of each A(r) (may be empty: none)
  std::vector<int> item;        // R(r): the 0-based item shown at rank r
  double grand = 0.0;           // G: mean of the averages
  double sd = 0.0;              // S: their standard deviation (divisor n - 1)
  // z(r) = (A(r) - G) / S; 0 when S is 0 (all averages equal: no outliers).
  double z(int r) const;
};

// Sums each item's distances to the others (in double precision, from the distances in
// double of the values as typed) and sets the averages A with the bound of their rounding,
// the item order R = 1..n, G and S; S is 0 where every average ties with G within the
// rounding the averages carry, as in exact arithmetic. `tick` moves the gauge per item of
// the sums (1, n - 1, i); true back stops with false (the run is cancelled).
// Precondition: at least 2 items.
bool averageDistances(const eng::WideDistances& d, const eng::StepTick& tick, Ranking& out);

// Ranks the averages in descending order by n - 1 passes of neighbour exchanges,
// made whenever A(w) <= A(w + 1), so that equal averages change places in each
// pass; two averages that agree within the bounds of their rounding are equal. `tick` moves the
// gauge per pass (1, n - 1, pass); true back stops with false.
bool rankAverages(const eng::StepTick& tick, Ranking& rk);

// What the reports print beside the numbers.
struct OutlierText {
  std::string description;  // 80 characters
  std::string itemLabel;    // 8 characters
  std::string measureName;  // 30 characters
};

// The number of bins of the frequency graph: 15, or n / 20 from 300 items on.
int binCount(int n);

// Output choice 1 or 4: the frequency graph of the average distances, names of
// the outliers beside the marks of their bin.
void writeFrequencyGraph(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names,
                         float cutoff, const OutlierText& text);
// Output choice 2 or 4: the outliers, or the two lines saying there are none.
void writeOutlierList(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names,
                      float cutoff, const OutlierText& text);
// Output choice 3 or 4: every rank.
void writeRankedList(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names,
                     const OutlierText& text);
// Every output choice: grand mean, standard deviation and cutoff.
void writeOutlierStatistics(eng::TextOut& out, const Ranking& rk, float cutoff,
                            const OutlierText& text);

}  // namespace fw::summary::margins
