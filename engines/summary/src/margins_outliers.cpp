// Outlier analysis by average distance (see margins_outliers.h).
#include "margins_outliers.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

float Ranking::z(int r) const {
  if (sd == 0.0f) return 0.0f;
  return (average[static_cast<std::size_t>(r)] - grand) / sd;
}

bool averageDistances(const eng::PackedDistances& d, const eng::StepTick& tick, Ranking& out) {
  const int n = d.items();
  std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n - 1; ++i) {
    if (tick && tick(1, n - 1, i + 1)) return false;
    for (int j = i + 1; j < n; ++j) {
      const double v = d(i, j);
      sums[i] += v;
      sums[j] += v;
    }
  }
  out.average.resize(static_cast<std::size_t>(n));
  out.item.resize(static_cast<std::size_t>(n));
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    out.average[i] = static_cast<float>(sums[i] / (n - 1));
    out.item[i] = i;
    total += out.average[i];
  }
  out.grand = static_cast<float>(total / n);
  out.sd = static_cast<float>(std::sqrt(fw::stats::deviations(out.average).m2 / (n - 1)));
  return true;
}

bool rankAverages(const eng::StepTick& tick, Ranking& out) {
  const int n = static_cast<int>(out.average.size());
  // Neighbour exchanges, equal averages included, so that ties end in the order
  // this number of passes leaves them.
  for (int pass = 1; pass <= n - 1; ++pass) {
    if (tick && tick(1, n - 1, pass)) return false;
    for (int w = 0; w < n - 1; ++w) {
      if (out.average[w] <= out.average[w + 1]) {
        std::swap(out.average[w], out.average[w + 1]);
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
  const float top = rk.average.front();
  const float width = (top - rk.average.back()) / static_cast<float>(bins);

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
    const float lower = top - static_cast<float>(b) * width;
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
