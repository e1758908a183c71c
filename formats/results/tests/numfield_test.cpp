// Number fields of the result files: the texts of fixed and exponent forms worked out
// by hand, and every result file written and read back at magnitudes from the smallest
// to the largest single-precision values, each field beginning with a blank and every
// value read back to the significant digits its width holds.
#include "fenwix/results/numfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fenwix/results/dendfile.h"
#include "fenwix/results/gphfile.h"
#include "fenwix/results/spafile.h"
#include "fenwix/results/strfile.h"
#include "fw_test.h"

namespace fw::results {
namespace {

std::string field(float v, int w, int d) {
  std::string s;
  putNumberField(s, v, w, d);
  return s;
}

TEST(NumberField, FixedWhereItKeepsTheValueExponentWhereNot) {
  struct Case {
    float v;
    int w, d;
    const char* text;
  };
  const Case cases[] = {
      // F12.5 keeps five significant digits from 0.1 to 99999.99999 (and a value its
      // decimals hold exactly); zero stays zero.
      {0.25f, 12, 5, "     0.25000"},
      {0.0f, 12, 5, "     0.00000"},
      {-0.0f, 12, 5, "     0.00000"},
      {0.05f, 12, 5, "     0.05000"},
      {99999.0f, 12, 5, " 99999.00000"},
      {-9999.5f, 12, 5, " -9999.50000"},
      // Too small for the decimals: 0.01235 keeps four digits, 0.00000 none.
      {0.0123456f, 12, 5, " 1.23456E-02"},
      {5e-6f, 12, 5, " 5.00000E-06"},
      {-5e-6f, 12, 5, " -5.0000E-06"},
      {1e-30f, 12, 5, " 1.00000E-30"},
      // Too large: twelve characters leave no blank, thirteen do not fit.
      {-10000.0f, 12, 5, " -1.0000E+04"},
      {1e5f, 12, 5, " 1.00000E+05"},
      {123456.789f, 12, 5, " 1.23457E+05"},
      {1e6f, 12, 5, " 1.00000E+06"},
      {-1e5f, 12, 5, " -1.0000E+05"},
      {1e30f, 12, 5, " 1.00000E+30"},
      {3e37f, 12, 5, " 3.00000E+37"},
      {-3.4e38f, 12, 5, " -3.4000E+38"},
      // Sixteen columns carry the nine digits of a single-precision value; the shortest
      // digits that read back to it are padded, not filled with the binary's tail.
      {12345678.0f, 16, 8, "  1.23456780E+07"},
      {1.2345678e-5f, 16, 8, "  1.23456780E-05"},
      {1.5e-5f, 16, 8, "      0.00001500"},
      {-3e37f, 16, 8, " -3.00000000E+37"},
      // Nine columns hold three digits in exponent form: the fixed form stays while it
      // keeps as many (3.457 keeps four), and gives way below that.
      {3.4567f, 9, 3, "    3.457"},
      {0.0123f, 9, 3, " 1.23E-02"},
      {123456.0f, 9, 3, " 1.23E+05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(field(c.v, c.w, c.d), c.text);
  }
}

TEST(NumberField, ExponentDigitsByWidthAndSign) {
  // w - blank - sign - "E+dd", less the point: 12 columns give 6 or 5 digits, 9 give 3
  // or 2, a field of 6 one digit without a point, 5 none; never more than 9.
  EXPECT_EQ(exponentDigits(1.0f, 12), 6);
  EXPECT_EQ(exponentDigits(-1.0f, 12), 5);
  EXPECT_EQ(exponentDigits(1.0f, 9), 3);
  EXPECT_EQ(exponentDigits(-1.0f, 9), 2);
  EXPECT_EQ(exponentDigits(1.0f, 6), 1);
  EXPECT_EQ(exponentDigits(1.0f, 5), 0);
  EXPECT_EQ(exponentDigits(1.0f, 40), 9);
  std::string s;
  putExponentField(s, 7.0f, 6);
  EXPECT_EQ(s, " 7E+00");
  s.clear();
  putExponentField(s, 7.0f, 5);
  EXPECT_EQ(s, "*****");
}

// The magnitudes every result file must carry, and values between them that the
// fixed forms keep or lose.
const std::vector<float> kValues = {1e-30f, 5e-6f,      1e5f,        1e6f,   -1e5f, 1e30f,
                                    3e37f,  0.0123456f, -12345.678f, 0.625f, 42.0f, 9.87654e-12f};

// `back` reads `v` to `digits` significant digits: within half a unit of the last.
bool keeps(double back, double v, int digits) {
  return std::fabs(back - v) <=
         0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - digits + 1) * (1 + 1e-9);
}

// Each field of `line` (of `width` columns from column `first`) begins with a blank.
void expectSeparated(const std::string& line, std::size_t first, std::size_t width, int fields) {
  for (int k = 0; k < fields; ++k) {
    const std::size_t at = first + width * static_cast<std::size_t>(k);
    ASSERT_LT(at, line.size()) << line;
    EXPECT_EQ(line[at], ' ') << "field " << k + 1 << " of \"" << line << "\"";
  }
}

TEST(ResultFilesAtEveryMagnitude, GraphScoresReadBackUnderBothRules) {
  // Six axes a line, each value beside other magnitudes.
  const int n = static_cast<int>(kValues.size());
  std::vector<float> scores(static_cast<std::size_t>(n) * 6);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    names.push_back("P" + std::to_string(i + 1));
    for (int a = 0; a < 6; ++a)
      scores[static_cast<std::size_t>(a * n + i)] = kValues[static_cast<std::size_t>((i + a) % n)];
  }
  fwtest::TempDir dir;
  const std::string text =
      gph::graphFileText("scales", 6, n, scores, names, gph::GraphKind::Points);
  fwtest::writeFile(dir / "S.GPH", text);
  const std::vector<std::string> lines = fwtest::lines(text);
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i + 2)];
    EXPECT_EQ(line.size(), 80u) << line;
    expectSeparated(line, 8, 12, 6);
  }
  for (gph::FieldRule rule : {gph::FieldRule::Fixed, gph::FieldRule::Number}) {
    gph::GraphFileContent g;
    ASSERT_TRUE(gph::readGraphFile(dir / "S.GPH", {rule, 6, n, {}}, g));
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < 6; ++a) {
        const float v = scores[static_cast<std::size_t>(a * n + i)];
        EXPECT_TRUE(keeps(g.score(i, a), v, kKeptDigits)) << v << " read as " << g.score(i, a);
      }
  }
}

TEST(ResultFilesAtEveryMagnitude, SpeciesAreaCurvesReadBack) {
  // Every field of a curve line holds the value; the bands are then 3v and -v.
  fwtest::TempDir dir;
  std::string text = spa::spaHead("scales", static_cast<int>(kValues.size()) + 1);
  for (float v : kValues) text += spa::spaCurveLine(v, v, v, v);
  text += spa::spaLastLine(1e7f, 2.5e-7f);
  fwtest::writeFile(dir / "S.SPA", text);
  const std::vector<std::string> lines = fwtest::lines(text);
  for (std::size_t i = 3; i < lines.size(); ++i)
    expectSeparated(lines[i], 0, 16, i + 1 < lines.size() ? 4 : 3);
  spa::SpeciesCurves c;
  ASSERT_EQ(spa::readSpaFile(dir / "S.SPA", c).status, spa::SpaReadStatus::Ok);
  ASSERT_EQ(c.points.size(), kValues.size() + 1);
  for (std::size_t i = 0; i < kValues.size(); ++i) {
    const double v = kValues[i];
    SCOPED_TRACE(v);
    EXPECT_TRUE(keeps(c.points[i].AvgSpecies, v, kKeptDigits)) << c.points[i].AvgSpecies;
    EXPECT_TRUE(keeps(c.points[i].AvgDistance, v, kKeptDigits)) << c.points[i].AvgDistance;
    EXPECT_TRUE(keeps(c.points[i].UpperSpecies, 3 * v, kKeptDigits)) << c.points[i].UpperSpecies;
    EXPECT_TRUE(keeps(c.points[i].LowerDistance, -v, kKeptDigits)) << c.points[i].LowerDistance;
  }
  EXPECT_TRUE(keeps(c.points.back().AvgSpecies, 1e7, kKeptDigits));
  EXPECT_TRUE(keeps(c.points.back().AvgDistance, 2.5e-7, kKeptDigits));
}

TEST(ResultFilesAtEveryMagnitude, StressLinesReadBackToTheDigitsOfNineColumns) {
  // Stresses are not negative; nine columns hold three digits in exponent form.
  fwtest::TempDir dir;
  std::vector<float> values;
  for (float v : kValues)
    if (v > 0) values.push_back(v);
  std::string text = stress::head(true, "scales", static_cast<int>(values.size()));
  for (float v : values) text += stress::bothLine(v, v, v, v, v, v);
  fwtest::writeFile(dir / "S.STR", text);
  const std::vector<std::string> lines = fwtest::lines(text);
  for (std::size_t i = 4; i < lines.size(); ++i) expectSeparated(lines[i], 0, 9, 6);
  stress::StressCurves c;
  ASSERT_EQ(stress::readStressFile(dir / "S.STR", c).status, stress::ReadStatus::Ok);
  ASSERT_EQ(c.points.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_TRUE(keeps(c.points[i].RealStress, values[i], 3)) << c.points[i].RealStress;
    EXPECT_TRUE(keeps(c.points[i].RandomizedMax, values[i], 3)) << c.points[i].RandomizedMax;
  }
}

TEST(ResultFilesAtEveryMagnitude, DendrogramLevelsReadBackApartFromTheItemNumbers) {
  for (float v : kValues) {
    SCOPED_TRACE(v);
    const std::string fusion = dendro::fusionRecord(1, 2, v);
    ASSERT_EQ(fusion.size(), 36u);
    expectSeparated(fusion, 0, 12, 3);
    const std::string text = "Dendprep\r\nscales\r\n" + dendro::countRecord(2) + "\r\n" +
                             dendro::nameRecord("A") + "\r\n" + dendro::nameRecord("B") + "\r\n" +
                             fusion + "\r\n" + dendro::chainRecord(2) + "\r\n" +
                             dendro::chainRecord(-2) + "\r\n";
    dendro::Dendrogram d;
    ASSERT_TRUE(dendro::parseDendrogram(text, d));
    ASSERT_EQ(d.tree.fusions.size(), 1u);
    EXPECT_TRUE(keeps(d.tree.fusions[0].level, v, kKeptDigits)) << d.tree.fusions[0].level;
  }
}

}  // namespace
}  // namespace fw::results
