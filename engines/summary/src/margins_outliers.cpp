// Outlier analysis by average distance (see margins_outliers.h).
#include "margins_outliers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/ties.h"
#include "fenwix/formats/moments.h"

namespace fw::summary::margins {

namespace {

using eng::putA;
using eng::putE;
using eng::putF;
using eng::putI;
using eng::putX;

constexpr int kOutlierNameWidth = 8;
// The frequency graph: bins, and the row of marks and names beside each bin.
constexpr int kBins = 15;
constexpr int kManyItems = 300;  // from here on, one bin per kItemsPerBin items
constexpr int kItemsPerBin = 20;
constexpr int kRowWidth = 75;
constexpr int kMarks = 69;       // the 70th item of a bin writes "More" instead
constexpr int kMoreColumn = 71;  // "More" in columns 71-74
constexpr int kNameStep = kOutlierNameWidth + 1;

bool isOutlier(const Ranking& rk, int r, float cutoff) { return std::fabs(rk.z(r)) > cutoff; }

void writeListHead(eng::TextOut& out, const OutlierText& text) {
  out.line();
  out.line();
  out.line();
  out.line(text.description);
  const std::string rule(42, '-');
  out.line(rule);
  out.line(std::string(8, ' ') + "ENTITY" + std::string(7, ' ') + "AVERAGE" + std::string(5, ' ') +
           "STANDARD");
  out.line(std::string(" RANK") + std::string(4, ' ') + "NAME" + std::string(8, ' ') + "DISTANCE" +
           std::string(3, ' ') + "DEVIATIONS");
  out.line(rule);
}

void writeRank(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names, int r) {
  std::string l;
  putI(l, r + 1, 5);
  putX(l, 2);
  putA(l, names[rk.item[r]], kOutlierNameWidth);
  putX(l, 2);
  eng::putReportValue(l, rk.average[r], 12, 5);
  eng::putFOrE(l, rk.z(r), 12, 5);
  out.line(l);
}

}  // namespace

double Ranking::z(int r) const {
  if (sd == 0.0) return 0.0;
  return (average[static_cast<std::size_t>(r)] - grand) / sd;
}

bool averageDistances(const eng::WideDistances& d, const eng::StepTick& tick, Ranking& out) {
  const int n = d.items;
  const std::size_t items = static_cast<std::size_t>(n);
  // Each item's sum of its distances, of their magnitudes (the rounding of the sum) and of
  // the bounds of their own rounding.
  std::vector<double> sums(items, 0.0), magnitudes(items, 0.0), bounds(items, 0.0);
  for (int i = 0; i < n - 1; ++i) {
    if (tick && tick(1, n - 1, i + 1)) return false;
    for (int j = i + 1; j < n; ++j) {
      const double v = d.value(i, j), b = d.bound(i, j);
      sums[i] += v;
      sums[j] += v;
      magnitudes[i] += std::fabs(v);
      magnitudes[j] += std::fabs(v);
      bounds[i] += b;
      bounds[j] += b;
    }
  }
  out.average.resize(items);
  out.bound.resize(items);
  out.item.resize(items);
  const double others = n - 1;
  double widest = 0.0;
  for (int i = 0; i < n; ++i) {
    out.average[i] = sums[i] / others;
    out.bound[i] = (bounds[i] + eng::roundingBound(n) * magnitudes[i]) / others;
    out.item[i] = i;
    widest = std::max(widest, out.bound[i]);
  }
  const fw::stats::Deviations spread = fw::stats::deviations(out.average);
  out.grand = spread.mean;
  out.sd = std::sqrt(spread.variance());
  // Items placed alike (at the corners of a regular figure) have averages equal in exact
  // arithmetic that differ in double by their rounding: a spread within it is none, and no
  // item stands out.
  const double meanBound = widest + eng::roundingBound(n + 2) * std::fabs(out.grand);
  bool flat = true;
  for (int i = 0; i < n && flat; ++i)
    flat =
        eng::versusWithin(out.average[i], out.grand, out.bound[i] + meanBound) == eng::Versus::Tie;
  if (flat) out.sd = 0.0;
  return true;
}

bool rankAverages(const eng::StepTick& tick, Ranking& out) {
  const int n = static_cast<int>(out.average.size());
  const bool bounded = out.bound.size() == out.average.size();
  // Neighbour exchanges, equal averages included (within the bounds of their rounding), so
  // that ties end in the order this number of passes leaves them.
  for (int pass = 1; pass <= n - 1; ++pass) {
    if (tick && tick(1, n - 1, pass)) return false;
    for (int w = 0; w < n - 1; ++w) {
      const double within = bounded ? out.bound[w] + out.bound[w + 1] : 0.0;
      if (eng::versusWithin(out.average[w], out.average[w + 1], within) != eng::Versus::Above) {
        std::swap(out.average[w], out.average[w + 1]);
        if (bounded) std::swap(out.bound[w], out.bound[w + 1]);
        std::swap(out.item[w], out.item[w + 1]);
      }
    }
  }
  return true;
}

int binCount(int n) { return n >= kManyItems ? n / kItemsPerBin : kBins; }

void writeFrequencyGraph(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names,
                         float cutoff, const OutlierText& text) {
  const int n = static_cast<int>(rk.average.size());
  const int bins = binCount(n);
  const double top = rk.average.front();
  const double width = (top - rk.average.back()) / bins;

  out.line();
  out.line(text.description);
  out.line();
  out.line();
  std::string l = "    Frequency distribution of average distances   ";
  l += " N =";
  putI(l, n, 6);
  putX(l, 1);
  putA(l, text.itemLabel, kOutlierNameWidth);
  out.line(l);
  out.line();
  out.line(" Distance*   |  Frequency   (each \"X\" represents one entity)");
  out.line(std::string(13, '-') + "|" + std::string(76, '-'));

  bool moreNote = false;
  int next = 0;  // the first rank not yet taken
  for (int b = 1; b <= bins; ++b) {
    std::string row(kRowWidth, ' ');
    const double lower = top - b * width;
    const int first = next;
    bool more = false;
    // The last bin takes every rank left, so that rounding of its lower bound
    // never drops the lowest averages from the graph.
    while (next < n && (rk.average[next] >= lower || b == bins)) {
      const int k = next - first + 1;
      if (k <= kMarks) {
        row[k - 1] = 'X';
      } else if (k == kMarks + 1) {
        row.replace(kMoreColumn - 1, 4, "More");
        more = true;
        moreNote = true;
      }
      ++next;
    }
    if (next > first && !more) {
      int q = next - first + 1;  // the column after the marks, left blank
      for (int r = first; r < next && q < kRowWidth; ++r) {
        if (!isOutlier(rk, r, cutoff)) continue;
        std::string name = names[rk.item[r]];
        name.resize(kOutlierNameWidth, ' ');
        for (int c = 0; c < kOutlierNameWidth && q + c < kRowWidth; ++c) row[q + c] = name[c];
        q += kNameStep;
      }
    }
    l.clear();
    eng::putReportValue(l, lower, 12, 5);
    l += " |";
    l += row;
    out.line(l);
  }
  out.line(std::string(90, '-'));
  out.line("* Distances at left are lower end of that bin`s range.");
  if (moreNote) out.line("`More` at end of row indicates more X`s than fit.");
}

void writeOutlierList(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names,
                      float cutoff, const OutlierText& text) {
  const int n = static_cast<int>(rk.average.size());
  bool any = false;
  for (int r = 0; r < n && !any; ++r) any = isOutlier(rk, r, cutoff);
  if (!any) {
    out.line();
    out.line();
    std::string l = "No ";
    putA(l, text.itemLabel, kOutlierNameWidth);
    out.line(l + " were recognized as outliers given" + " cutoff of ");
    l.clear();
    putF(l, cutoff, 5, 1);
    out.line(l + " standard deviations from the " + "grand mean.");
    return;
  }
  writeListHead(out, text);
  for (int r = 0; r < n; ++r)
    if (isOutlier(rk, r, cutoff)) writeRank(out, rk, names, r);
  out.line(std::string(42, '-'));
}

void writeRankedList(eng::TextOut& out, const Ranking& rk, std::span<const std::string> names,
                     const OutlierText& text) {
  writeListHead(out, text);
  for (int r = 0; r < static_cast<int>(rk.average.size()); ++r) writeRank(out, rk, names, r);
  out.line(std::string(42, '-'));
}

void writeOutlierStatistics(eng::TextOut& out, const Ranking& rk, float cutoff,
                            const OutlierText& text) {
  out.line();
  out.line();
  std::string l = "Statistics for average distances for each of";
  l += " N =";
  putI(l, static_cast<long long>(rk.average.size()), 5);
  putX(l, 1);
  putA(l, text.itemLabel, kOutlierNameWidth);
  out.line(l);
  l = "Distance measure: ";
  putA(l, text.measureName, eng::kMeasureNameWidth);
  out.line(l);
  l.clear();
  putE(l, rk.grand, 12, 5);
  out.line(l + " = Grand mean");
  l.clear();
  putE(l, rk.sd, 12, 5);
  out.line(l + " = Standard deviation");
  l.clear();
  putF(l, cutoff, 12, 5);
  out.line(l + " = Cutoff number of standard deviations used to flag" + " outliers");
  out.line();
  out.line();
}

}  // namespace fw::summary::margins
