// The character plots: positions on the Shepard grid, the panels of the stress
// plot and their border, rows and axis numbers.
#include "fenwix/nms/plots.h"

#include <sstream>
#include <string>
#include <vector>

#include "fw_test.h"

using namespace fw::nms;

namespace {

using fwtest::lines;

std::string render(const std::function<void(fw::eng::TextOut&)>& f) {
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "R.TXT");
  f(out);
  out.close();
  return fwtest::readFile(dir / "R.TXT");
}

}  // namespace

TEST(ShepardPlot, PlacesPairNumbersByDistanceAcrossAndDissimilarityUp) {
  // 57 pairs: pair 1 at the smallest of both, pair 57 at the largest dissimilarity
  // and a distance that maps to column 40; the rest in between.
  std::vector<float> diss(57), dist(57);
  for (int q = 0; q < 57; ++q) {
    diss[q] = static_cast<float>(q);
    dist[q] = 50.0f;
  }
  dist[0] = 0.0f;
  dist[1] = 100.0f;
  dist[56] = 52.8571f;  // v = 52.8571: 0.7 v = 37.0, column 40
  const auto g = lines(render(
      [&](fw::eng::TextOut& out) { ASSERT_EQ(shepardPlot(out, "Run title", diss, dist), 0); }));
  ASSERT_EQ(g.size(), 4u + 2u + 41u + 1u);
  EXPECT_EQ(g[0], "");
  EXPECT_EQ(g[2], "Run title" + std::string(71, ' '));
  EXPECT_EQ(g[4], "Plot of distance in ordination space (horizontal axis) vs.");
  const auto row = [&](int r) { return g[5 + r]; };  // rows 1..41
  EXPECT_EQ(row(41)[2], '1');                        // pair 1: row 41, column 3, over the corner
  EXPECT_EQ(row(1).substr(38, 2), "57");             // pair 57: '5' at column 39, '7' at column 40
  EXPECT_EQ(row(1)[72], '+');
  EXPECT_EQ(row(2)[2], '!');
  EXPECT_EQ(row(5)[2], '+');
  EXPECT_EQ(row(1).substr(3, 6), "------");
  EXPECT_EQ(g.back(), std::string(20, ' ') + "Distance in ordination space");
}

TEST(ShepardPlot, NoRangeIsError63AndWritesNothing) {
  const std::vector<float> diss{1, 2, 3}, dist{2, 2, 2};
  const std::string text = render([&](fw::eng::TextOut& out) {
    EXPECT_EQ(shepardPlot(out, "t", diss, dist), kEmptyVariables);
  });
  EXPECT_EQ(text, "");
}

TEST(StressPlot, OnePanelOf37Iterations) {
  std::vector<float> s(37);
  for (int t = 0; t < 37; ++t) s[t] = 0.30f - 0.005f * static_cast<float>(t);
  const auto g = lines(render([&](fw::eng::TextOut& out) { stressPlot(out, s); }));
  // 4 blank lines and the title, no font note, then the panel.
  EXPECT_EQ(g[4], "      PLOT OF STRESS V. ITERATION NUMBER");
  const std::string dots(39, '.');
  EXPECT_EQ(g[5].substr(0, 15), "       33.00000");  // 100 * 1.1 * the largest stress
  EXPECT_EQ(g[5].size(), 1u + 16u + 39u);
  EXPECT_EQ(g[5].substr(17), dots);
  EXPECT_EQ(g[5 + 31], " " + std::string(7, ' ') + "0.0000000" + dots);
  EXPECT_EQ(g[5 + 15].substr(0, 17), "      STRESS     ");
  EXPECT_EQ(g[5 + 32], " " + std::string(18, ' ') + "        10        20        30");
  EXPECT_EQ(g[5 + 33], " " + std::string(20, ' ') + " ITERATION NUMBER");
  // Iteration 1 (the largest stress, 1/1.1 of the top) lies in row 3.
  EXPECT_EQ(g[5 + 3][18], '*');
  // Every iteration appears exactly once.
  int stars = 0;
  for (int r = 1; r <= 30; ++r)
    for (char c : g[5 + r]) stars += c == '*';
  EXPECT_EQ(stars, 37);
  EXPECT_EQ(s[0], 0.30f);  // the history is left sorted descending
}

TEST(StressPlot, PanelsOfAHundred) {
  for (int t : {150, 200}) {
    SCOPED_TRACE(t);
    std::vector<float> s(t, 0.2f);  // all equal: every point in row 3
    const auto g = lines(render([&](fw::eng::TextOut& out) { stressPlot(out, s); }));
    EXPECT_EQ(g[5], "      (to prevent wrapping of wide plots when printing, use small font)");
    const std::size_t first = 7;  // the font note and its blank line
    EXPECT_EQ(g[first].size(), 17u + 102u);
    EXPECT_EQ(g[first + 3], std::string(17, ' ') + "." + std::string(100, '*') + ".");
    EXPECT_EQ(g[first + 32],
              " " + std::string(18, ' ') +
                  "        10        20        30        40        50        60        70"
                  "        80        90       100");
    const std::size_t second = first + 36;  // 34 panel lines and two blank ones
    const int w = t == 150 ? 50 : 100;
    EXPECT_EQ(g[second].size(), 17u + w + 2u);
    EXPECT_EQ(g[second + 3], std::string(17, ' ') + "." + std::string(w, '*') + ".");
    EXPECT_EQ(g[second + 32].substr(0, 29), " " + std::string(18, ' ') + "       110");
    EXPECT_EQ(g.size(), second + 36u);
  }
}
