// The species-area curves file: the writer's lines, and the reader on the file of
// a five-unit run and on damaged files.
#include "fenwix/results/spafile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw_test.h"

namespace fw::spa {
namespace {

// A single unit has no curve lines, so spaHead and spaLastLine alone make the whole file. The
// 8-character title is padded with 72 blanks to 80 columns, the count stands right-aligned in 12,
// and each number in 16. The 16 blanks inside the last line hold the place of the species
// deviation, so the distance still stands in the third field.
TEST(SpaWriter, OneSampleUnit) {
  const std::string text = spaHead("One plot", 1) + spaLastLine(3.0f, 0.0f);
  EXPECT_EQ(text, "Spparea\r\nOne plot" + std::string(72, ' ') +
                      "\r\n           1\r\n      3.00000000" + std::string(16, ' ') +
                      "      0.00000000\r\n");
}

TEST(SpaWriter, CurveLineFieldsAndOverflow) {
  // 2.2 has no exact single-precision form, and eight decimals show it: the nearest float prints
  // as 2.20000005.
  EXPECT_EQ(spaCurveLine(2.2f, 0.5f, 0.25f, 0.125f),
            "      2.20000005      0.50000000      0.25000000      0.12500000\r\n");
  // Eight decimals leave room for 6 digits before the point and its blank: 1e8 and a
  // distance that the decimals would cut to one digit take the exponent form, with the
  // nine digits that carry a single-precision value.
  EXPECT_EQ(spaCurveLine(1e8f, 0, 1.5e-8f, 0),
            "  1.00000000E+08      0.00000000  1.50000000E-08      0.00000000\r\n");
}

TEST(SpaReader, FileOfAFiveUnitRun) {
  SpeciesCurves c;
  const auto file = fwtest::sourceDir() / "engines/structure/tests/reference/accum_five_units.spa";
  ASSERT_EQ(readSpaFile(file, c).status, SpaReadStatus::Ok);
  EXPECT_EQ(c.title, "Five plots");
  EXPECT_EQ(c.count, 5);
  ASSERT_EQ(c.points.size(), 5u);
  const SpeciesCurvePoint& third = c.points[2];  // "3.79999995 0.42163703 0.19751869 0.07350150"
  EXPECT_FLOAT_EQ(third.AvgSpecies, 3.8f);
  // The file holds deviations, the reader stores bands two deviations either side of the mean: 2 *
  // 0.42163703 = 0.84327406, so 3.8 gives 4.64327406 above and 2.95672594 below.
  EXPECT_FLOAT_EQ(third.UpperSpecies, 3.8f + 2 * 0.42163703f);
  EXPECT_FLOAT_EQ(third.LowerSpecies, 3.8f - 2 * 0.42163703f);
  EXPECT_FLOAT_EQ(third.AvgDistance, 0.19751869f);
  EXPECT_FLOAT_EQ(third.UpperDistance, 0.19751869f + 2 * 0.07350150f);
  EXPECT_FLOAT_EQ(third.LowerDistance, 0.19751869f - 2 * 0.07350150f);
  const SpeciesCurvePoint& last = c.points[4];  // no standard deviations: no bands
  EXPECT_FLOAT_EQ(last.AvgSpecies, 4.0f);
  // Without a deviation the band fields stay zero; they do not collapse onto the mean of 4.0.
  EXPECT_EQ(last.UpperSpecies, 0.0f);
  EXPECT_EQ(last.AvgDistance, 0.0f);
  EXPECT_FLOAT_EQ(c.MaxAvgSpecies, 4.0f);
  EXPECT_FLOAT_EQ(c.MaxAvgDistance, 0.46347892f);
  // The band limits need not come from the line with the highest mean: the third line's band
  // reaches 4.64327406, above the highest mean of 4.0.
  EXPECT_FLOAT_EQ(c.MaxSpeciesBand, 3.8f + 2 * 0.42163703f);
  // 2.2 - 0.89442718 = 1.30557282. The zero band fields of the last point must stay out of this
  // minimum, or it would be 0; the same holds for the distance minimum below.
  EXPECT_FLOAT_EQ(c.MinSpeciesBand, 2.2f - 2 * 0.44721359f);
  EXPECT_FLOAT_EQ(c.MaxDistanceBand, 0.46347892f + 2 * 0.07084057f);
  EXPECT_FLOAT_EQ(c.MinDistanceBand, 0.19751869f - 2 * 0.07350150f);
}

// Takes text instead of numbers so that a case can put damaged values such as "***" in a field. A
// value may have at most 16 characters: with more, the unsigned 16 - size wraps round and the
// string constructor throws.
std::string curve(const std::string& a, const std::string& b, const std::string& c,
                  const std::string& d) {
  auto field = [](const std::string& v) { return std::string(16 - v.size(), ' ') + v; };
  return field(a) + field(b) + field(c) + field(d) + "\r\n";
}
// The closing line of a file: the second field is blank and the fourth is absent, as a last line
// carries no deviations.
std::string lastCurve(const std::string& a, const std::string& c) {
  return std::string(16 - a.size(), ' ') + a + std::string(16, ' ') +
         std::string(16 - c.size(), ' ') + c + "\r\n";
}
// The count comes with its own padding, so a case decides both its text and its columns.
std::string head(const std::string& count) { return "Spparea\r\nTitle\r\n" + count + "\r\n"; }

TEST(SpaReader, DamagedAndShortFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    SpaReadStatus status;
    int line;  // of the message
    std::size_t points;
  };
  const std::string good = curve("1.5", "0.5", "0.4", "0.1");
  // The count is an upper limit on lines, not a promise of points: 3 counted with two present is
  // Ok with 2 points, and an empty line uses up one of the count but stores nothing. A count far
  // beyond the file's size, or below 1, is refused.
  const std::vector<Case> cases = {
      {"other first line", "SPPAREA\r\nTitle\r\n1\r\n" + lastCurve("2", "0"),
       SpaReadStatus::Invalid, 0, 0},
      {"no count line", "Spparea\r\nTitle\r\n", SpaReadStatus::Invalid, 0, 0},
      {"count not a number", head("         two") + good, SpaReadStatus::Invalid, 0, 0},
      {"count of zero", head("           0"), SpaReadStatus::Invalid, 0, 0},
      {"negative count", head("          -3") + good, SpaReadStatus::Invalid, 0, 0},
      {"count beyond the file", head("   100000000") + good + lastCurve("2", "0"),
       SpaReadStatus::Invalid, 0, 0},
      {"bad first curve line",
       head("           2") + curve("1.5x", "0", "0", "0") + lastCurve("2", "0"),
       SpaReadStatus::Invalid, 0, 0},
      {"bad second line",
       head("           3") + good + curve("2", "0.5", "***", "0") + lastCurve("2", "0"),
       SpaReadStatus::Invalid, 5, 1},
      {"last line without its distance", head("           2") + good + "               2\r\n",
       SpaReadStatus::Invalid, 5, 1},
      {"fewer lines than counted", head("           3") + good + good, SpaReadStatus::Ok, 0, 2},
      {"empty line counted", head("           3") + good + "\r\n" + lastCurve("2", "0"),
       SpaReadStatus::Ok, 0, 2},
      {"LF line ends",
       "Spparea\nTitle\n           1\n" + std::string(15, ' ') + "2" + std::string(16, ' ') +
           std::string(15, ' ') + "0\n",
       SpaReadStatus::Ok, 0, 1},
  };
  fwtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::writeFile(dir / "x.spa", c.bytes);
    // A fresh object for each case, so that no points of the case before can satisfy the count
    // below.
    SpeciesCurves curves;
    const SpaReadResult r = readSpaFile(dir / "x.spa", curves);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(curves.points.size(), c.points);
  }
}

TEST(SpaReader, MissingFileAndAbort) {
  fwtest::TempDir dir;
  SpeciesCurves c;
  EXPECT_EQ(readSpaFile(dir / "none.spa", c).status, SpaReadStatus::CannotOpen);

  std::string text = head("          60");
  // 59 full lines here and the closing one make the 60 that the head counts, enough to pass the
  // second poll at 50.
  for (int m = 1; m < 60; ++m) text += curve("1", "0", "0.5", "0");
  text += lastCurve("1", "0");
  fwtest::writeFile(dir / "x.spa", text);
  std::vector<std::size_t> polledAt;
  SpeciesCurves curves;
  ASSERT_EQ(readSpaFile(dir / "x.spa", curves,
                        [&] {
                          // Recording the size shows when the poll happens, because the reader
                          // adds points to `curves` while it runs.
                          polledAt.push_back(curves.points.size());
                          return false;
                        })
                .status,
            SpaReadStatus::Ok);
  EXPECT_EQ(polledAt, (std::vector<std::size_t>{0, 50}));  // before the 1st and the 51st line
  EXPECT_EQ(readSpaFile(dir / "x.spa", curves, [] { return true; }).status, SpaReadStatus::Aborted);
  // `curves` still held the points of the read before, so being empty here shows that the reader
  // clears its output even when it is stopped at the first poll.
  EXPECT_TRUE(curves.points.empty());
}

TEST(SpaReader, Message) {
  EXPECT_EQ(invalidSpaMessage("a.spa", {SpaReadStatus::Invalid, 0}),
            "a.spa invalid species-area curves file.");
  EXPECT_EQ(invalidSpaMessage("a.spa", {SpaReadStatus::Invalid, 7}),
            "a.spa invalid species-area curves file. Error in line 7");
}

}  // namespace
}  // namespace fw::spa
