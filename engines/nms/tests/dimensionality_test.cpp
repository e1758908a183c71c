// The choice of dimensionality (the cases worked out by hand) and the summary
// of the stress table with its Monte Carlo p = (c + 1) / (R + 1).
#include "fenwix/nms/dimensionality.h"

#include <cmath>
#include <string>
#include <vector>

#include "fw_test.h"
#include "scaler_report.h"

using namespace fw::nms;

namespace {

int pick(int kmax, bool test, bool stepDown, std::vector<float> best, std::vector<float> p,
         std::string* text = nullptr) {
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "R.TXT");
  const int k = pickDimensionality(out, kmax, test, stepDown, best, p);
  out.close();
  if (text) *text = fwtest::readFile(dir / "R.TXT");
  return k;
}

}  // namespace

TEST(PickDim, HandWorkedCases) {
  const std::vector<float> b{40.0f, 25.0f, 18.0f, 15.5f};
  EXPECT_EQ(pick(4, true, true, b, {0.02f, 0.02f, 0.02f, 0.02f}), 3);
  EXPECT_EQ(pick(4, true, true, b, {0.05f, 0.02f, 0.02f, 0.02f}),
            3);  // 1-D fails the strict test only
  EXPECT_EQ(pick(2, true, true, {40.0f, 38.0f}, {0.05f, 0.02f}), 0);
  EXPECT_EQ(pick(3, true, true, {40.0f, 25.0f, 19.0f}, {0.01f, 0.30f, 0.01f}), 3);  // 2 skipped
  EXPECT_EQ(pick(3, true, true, {40.0f, 25.0f, 21.0f}, {0.01f, 0.30f, 0.01f}), 1);  // 25 - 21 < 5
  EXPECT_EQ(pick(3, false, true, {40.0f, 38.0f, 20.0f}, {0.999f, 0.999f, 0.999f}),
            0);  // no test: never 1-D
  EXPECT_EQ(pick(3, false, true, {40.0f, 30.0f, 28.0f}, {0.999f, 0.999f, 0.999f}), 2);
  EXPECT_EQ(pick(3, true, false, {40.0f, 30.0f, 28.0f}, {0.5f, 0.5f, 0.05f}), 3);
  EXPECT_EQ(pick(3, true, false, {40.0f, 30.0f, 28.0f}, {0.01f, 0.01f, 0.06f}), 0);
  EXPECT_EQ(pick(3, false, false, {40.0f, 30.0f, 28.0f}, {0.9f, 0.9f, 0.9f}), 3);
  std::string text;
  EXPECT_EQ(pick(1, true, true, {40.0f}, {0.5f}, &text), 1);
  EXPECT_EQ(text, "");  // chosen silently
}

TEST(PickDim, ConclusionTexts) {
  std::string text;
  ASSERT_EQ(pick(6, false, true, {60, 50, 40, 30, 20, 16}, {1, 1, 1, 1, 1, 1}, &text), 5);
  EXPECT_EQ(text,
            "\r\n\r\nConclusion:  a 5-dimensional solution is recommended.\r\n"
            "Note: Fenwix`s graph module uses only the first 3 axes.\r\n"
            "      Be aware that since you have more than 3 axes,\r\n"
            "      the graphed axes may not be the strongest of your axes.\r\n");
  ASSERT_EQ(pick(2, false, true, {40, 38}, {1, 1}, &text), 0);
  EXPECT_EQ(text.substr(0, 55), "\r\nConclusion:  a useful NMS ordination was not found.\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
}

TEST(StressSummary, MinMeanMaxAndMonteCarloP) {
  StressTable s;
  s.reset(2, 6);  // 3 real and 3 randomized runs
  const float k1[] = {30, 20, 25, 19, 40, 20};
  for (int r = 1; r <= 6; ++r) s.at(1, r) = k1[r - 1], s.at(2, r) = 10.0f * r;
  const StressSummary a = summarize(s, 1, 3, 3, 20.0f, 0.0f);
  EXPECT_EQ(a.realMin, 20.0f);
  EXPECT_EQ(a.realMax, 30.0f);
  EXPECT_FLOAT_EQ(a.realMean, 25.0f);
  EXPECT_EQ(a.randMin, 19.0f);
  EXPECT_EQ(a.randMax, 40.0f);
  EXPECT_FLOAT_EQ(a.randMean, 79.0f / 3.0f);
  EXPECT_EQ(a.below, 2);  // 19 and 20 are <= 20
  EXPECT_FLOAT_EQ(a.p, 3.0f / 4.0f);
  const StressSummary b = summarize(s, 2, 3, 0, 10.0f, 0.0f);
  EXPECT_FALSE(b.randomized);
  EXPECT_EQ(b.realMax, 30.0f);
}

// A stress that is zero within the run's own rounding is a perfect fit, and every perfect
// fit ties with every other, the best real one too, whatever the stability criterion; any
// other stress counts as it is, one stopped short of 0 by a criterion too, and one unit in
// the last place above the best is no longer "< or = observed". The window is the
// rounding of configuration distances of up to six axes held in single precision: some
// 1e-5 of a distance, times 100.
TEST(StressSummary, PerfectFitsTieAndOtherStressesCountAsTheyAre) {
  const float perfect = kPerfectFitStress;
  const float six = 0.6f, aboveSix = std::nextafter(six, 1.0f);
  struct Case {
    const char* what;
    float best, randomized;
    int below;
  };
  const Case cases[] = {
      {"real exactly 0, randomized 0 within rounding", 0.0f, 0.5f * perfect, 1},
      {"both 0 within rounding, the randomized one higher", 0.1f * perfect, 0.9f * perfect, 1},
      {"randomized on the window's edge", 0.0f, perfect, 1},
      {"randomized one unit in the last place past the edge", 0.0f, std::nextafter(perfect, 1.0f),
       0},
      {"real stopped short of 0 at 0.0003, randomized exactly 0", 0.0003f, 0.0f, 1},
      // A run stopped by the default criterion (1e-5) on its way to 0, within the old
      // window of 200 times the criterion.
      {"real exactly 0, randomized stopped short at 0.0007", 0.0f, 0.0007f, 0},
      // The 8-unit gradient in 3-D: at a criterion of 0.02 the old window took every
      // stress up to 4.
      {"real 0.002, randomized 0.613", 0.002f, 0.613f, 0},
      {"real 0.002, randomized 3.9", 0.002f, 3.9f, 0},
      {"equal stresses", six, six, 1},
      {"one unit in the last place above the best", six, aboveSix, 0},
      {"one unit in the last place below the best", aboveSix, six, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StressTable s;
    s.reset(1, 3);  // 1 real and 2 randomized runs, the second never below
    s.at(1, 1) = c.best;
    s.at(1, 2) = c.randomized;
    s.at(1, 3) = 20.0f;
    const StressSummary sum = summarize(s, 1, 1, 2, c.best, perfect);
    EXPECT_EQ(sum.below, c.below);
    EXPECT_FLOAT_EQ(sum.p, (c.below + 1.0f) / 3.0f);
  }
}

// The stress table's p = (c + 1)/(R + 1) in F10.4: from 20,000 randomized runs on, a p of
// 1/(R + 1) would read 0.0000; it takes the field's exponent form instead.
TEST(StressSummary, APBelowTheFieldsLastDecimalIsNotPrintedAsZero) {
  fwtest::TempDir dir;
  {
    fw::eng::TextOut out(dir / "R.TXT"), str(dir / "S.TXT");
    StressSummary s;
    s.randomized = true;
    s.p = 1.0f / 20001.0f;
    fw::nms::report::stressTableRow(out, str, 1, s);
    s.p = 0.0196f;
    fw::nms::report::stressTableRow(out, str, 2, s);
    out.close();
    str.close();
  }
  const std::string text = fwtest::readFile(dir / "R.TXT");
  const std::string zeros = "    0.000    0.000    0.000    0.000    0.000    0.000";
  // The exponent form keeps a blank after the maximum's last digit.
  EXPECT_EQ(text, "   1" + zeros + " .5000E-04\r\n   2" + zeros + "    0.0196\r\n");
}
