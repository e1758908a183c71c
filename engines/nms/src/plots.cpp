// Character plots of the scaling engine: the Shepard plot and the plot of stress
// against iteration, in the result file's fixed layouts.
#include "fenwix/nms/plots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/engine/sorting.h"

namespace fw::nms {

namespace {

constexpr int kRows = 41;
constexpr int kCols = 73;
constexpr int kPanelWidth = 100;  // iterations per panel of the stress plot
constexpr int kStressRows = 30;
constexpr int kStressLabelRow = 15;
constexpr int kWideNote = 61;      // from this many iterations the plot is wider than a page
constexpr float kHeadroom = 1.1f;  // the top of the stress plot, relative to the largest stress

using Grid = std::array<std::array<char, kCols>, kRows>;

// PLOTINIT: blanks, the frame and its ticks (rows and columns one-based).
void plotInit(Grid& g) {
  for (auto& row : g) row.fill(' ');
  auto at = [&](int r, int c) -> char& { return g[r - 1][c - 1]; };
  for (int c = 4; c <= 72; ++c) at(1, c) = at(kRows, c) = '-';
  for (int r = 2; r <= 40; ++r) at(r, 3) = at(r, kCols) = '!';
  for (int c = 3; c <= kCols; c += 7) at(1, c) = at(kRows, c) = '+';
  for (int r = 1; r <= kRows; r += 4) at(r, 3) = at(r, kCols) = '+';
}

// Rounds half away from zero, as the plot positions are rounded.
int nearest(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

int shepardPlot(eng::TextOut& out, std::string_view title, std::span<const float> diss,
                std::span<const float> dist) {
  Grid g;
  plotInit(g);
  if (diss.empty()) return kEmptyVariables;
  const auto [xmin, xmax] = std::minmax_element(diss.begin(), diss.end());
  const auto [ymin, ymax] = std::minmax_element(dist.begin(), dist.end());
  const float xr = *xmax - *xmin;
  const float yr = *ymax - *ymin;
  if (xr == 0.0f || yr == 0.0f) return kEmptyVariables;
  // Per cent of the range, the product taken in double: dissimilarities near the top of
  // single precision would overflow times 100, and a product of two tiny ranges underflow.
  const auto percent = [](float a, float range) {
    return static_cast<float>(static_cast<double>(a) * 100.0 / range);
  };
  for (std::size_t q = 0; q < diss.size(); ++q) {
    const float u = percent(diss[q] - *xmin, xr);
    const float v = percent(dist[q] - *ymin, yr);
    const int c = nearest(0.7f * v) + 3;
    const int r = kRows - nearest(0.4f * u);
    const std::string digits = std::to_string(q + 1);  // right-aligned on (r, c)
    for (std::size_t k = 0; k < digits.size(); ++k) {
      const int col = c - static_cast<int>(digits.size() - 1 - k);
      if (col >= 1 && col <= kCols && r >= 1 && r <= kRows) g[r - 1][col - 1] = digits[k];
    }
  }
  out.write("(/,/,A80,/)", {title});
  out.line("Plot of distance in ordination space (horizontal axis) vs.");
  out.line("    distance in original data space (vertical axis)");
  for (const auto& row : g) out.line(std::string_view(row.data(), row.size()));
  out.write("(20X,'Distance in ordination space')", {});
  return 0;
}

void stressPlot(eng::TextOut& out, std::span<float> history) {
  const int t = static_cast<int>(history.size());
  out.write("(/,/,/,/,'      PLOT OF STRESS V. ITERATION NUMBER')", {});
  if (t >= kWideNote)
    out.write("('      (to prevent wrapping of wide plots when',' printing, use small font)',/)",
              {});

  std::vector<std::int32_t> idx(history.size());
  std::vector<float> negated(history.size());
  eng::rankIndex(history, idx, negated, eng::RankOrder::Descending);
  const float top = kHeadroom * history[0];
  const float bottom = 0.0f;
  const float h = (top - bottom) / 29.0f;

  const int full = t <= kPanelWidth ? 0 : t / kPanelWidth;
  const int partial = t <= kPanelWidth ? t : t % kPanelWidth;
  const int panels = full + (partial != 0 ? 1 : 0);
  std::string line;
  for (int p = 1; p <= panels; ++p) {
    const int f = kPanelWidth * (p - 1) + 1;
    const int w = p <= full ? kPanelWidth : partial;
    const std::string dots(static_cast<std::size_t>(w) + 2, '.');
    line.assign(" ");
    eng::putF(line, 100.0f * top, 16, 7);
    out.line(line + dots);
    std::string buf;
    for (int r = 1; r <= kStressRows; ++r) {
      buf.assign(static_cast<std::size_t>(w), ' ');
      const float lo = top - static_cast<float>(r) * h;
      const float hi = top - static_cast<float>(r - 1) * h;
      for (int v = 0; v < t; ++v) {
        const int iter = idx[v] + 1;
        if (history[v] > lo && history[v] <= hi && iter >= f && iter < f + w) buf[iter - f] = '*';
      }
      line.assign(r == kStressLabelRow ? "      STRESS     " : "                 ");
      out.line(line + '.' + buf + '.');
    }
    line.assign(" ");
    eng::putF(line, 100.0f * bottom, 16, 7);
    out.line(line + dots);
    const int numbers = w == kPanelWidth ? 10 : (w + 2) / 10;
    std::vector<int> ticks;
    for (int k = 1; k <= numbers; ++k) ticks.push_back(f - 1 + 10 * k);
    out.write("(' ',18X,10I10)", {std::span<const int>(ticks)});
    out.write("(' ',20X,' ITERATION NUMBER',/,/)", {});
  }
}

}  // namespace fw::nms
