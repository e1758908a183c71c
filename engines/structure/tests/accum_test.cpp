// ACCUM run the way the program runs it. The curves of a ten-unit fixture (all
// subsets enumerated) and the jackknife estimates are checked against vegan
// (tests/reference/accum_reference.R); the curves file of a five-unit fixture
// byte for byte against an independent script (accum_spa_reference.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/formats/fields.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/results/spafile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/accum_reference.inc"

namespace fs = std::filesystem;
using fw::model::RunStage;
using fwtest::lines;

fw::eng::Matrix tenUnits() {
  return fwtest::matrixByRows(kAccumRows, kAccumCols,
                              std::vector<double>(std::begin(kAccumData), std::end(kAccumData)));
}

fw::eng::Matrix fiveUnits() {
  return fwtest::matrixByRows(5, 4, {3, 0, 1, 0, 0, 4, 0, 2, 1, 1, 0, 5, 0, 0, 2, 3, 6, 0, 0, 1});
}

// One ACCUM run in a fresh working folder; `measure` one-based.
struct AccumRun : fwtest::EngineRun {
  AccumRun(const fw::eng::Matrix& m, const std::string& description, int measure = 1)
      : EngineRun("ACCUM") {
    options.Description = description;
    options.SpeciesAreaDistance = static_cast<std::uint16_t>(measure - 1);
    main(m, "fixture.wk1");
    run();
  }
};

double field(const std::string& line, std::size_t col, std::size_t w, int d = 0) {
  double v = 0;
  EXPECT_TRUE(fw::eng::parseRealField(fw::eng::fieldAt(line, col, w), d, v)) << line;
  return v;
}

struct TableRow {
  int m = 0;
  double avgSpecies = 0, sdSpecies = 0, avgDistance = 0, sdDistance = 0;
};

std::vector<TableRow> table(const std::string& result) {
  const auto ls = lines(result);
  auto at = std::find(ls.begin(), ls.end(), "--------- -------- -------- -------- --------");
  std::vector<TableRow> rows;
  if (at == ls.end()) return rows;
  for (++at; at != ls.end() && *at != std::string(45, '-'); ++at) {
    TableRow r;
    r.m = static_cast<int>(field(*at, 0, 9));
    r.avgSpecies = field(*at, 9, 9);
    r.sdSpecies = field(*at, 18, 9);
    r.avgDistance = field(*at, 27, 9);
    r.sdDistance = field(*at, 36, 9);
    rows.push_back(r);
  }
  return rows;
}

std::vector<std::string>::const_iterator find(const std::vector<std::string>& ls,
                                              const std::string& line) {
  return std::find(ls.begin(), ls.end(), line);
}

TEST(Accum, ExactCurvesAndJackknifeAgainstVegan) {
  AccumRun run(tenUnits(), "Ten plots");
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  ASSERT_TRUE(run.outcome().speciesAreaFile);

  const auto rows = table(run.result());
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kAccumRows));
  for (int m = 1; m <= kAccumRows; ++m) {
    SCOPED_TRACE("m = " + std::to_string(m));
    const TableRow& r = rows[m - 1];
    EXPECT_EQ(r.m, m);
    EXPECT_NEAR(r.avgSpecies, kAccumRichness[m - 1], 0.005 + 1e-6);
    EXPECT_NEAR(r.avgDistance, kAccumDistance[m - 1], 0.00005 + 1e-6);
    if (m < kAccumRows) {
      EXPECT_NEAR(r.sdSpecies, kAccumSdSpecies[m - 1], 0.00005 + 1e-6);
      EXPECT_NEAR(r.sdDistance, kAccumSdDistance[m - 1], 0.000005 + 1e-6);
    }
  }

  // The curves file carries the same values with 8 decimals.
  fw::spa::SpeciesCurves c;
  ASSERT_EQ(fw::spa::readSpaFile(run / fw::files::kSpeciesArea, c).status,
            fw::spa::SpaReadStatus::Ok);
  EXPECT_EQ(c.title, "Ten plots");
  ASSERT_EQ(c.points.size(), static_cast<std::size_t>(kAccumRows));
  for (int m = 1; m <= kAccumRows; ++m) {
    const auto& p = c.points[m - 1];
    EXPECT_TRUE(fwtest::nearRel(p.AvgSpecies, kAccumRichness[m - 1], 1e-6)) << m;
    EXPECT_TRUE(fwtest::nearRel(p.AvgDistance, kAccumDistance[m - 1], 1e-6, 1e-7)) << m;
    if (m < kAccumRows) {
      EXPECT_TRUE(fwtest::nearRel(p.UpperSpecies - p.AvgSpecies, 2 * kAccumSdSpecies[m - 1], 1e-5))
          << m;
    }
  }

  const auto ls = lines(run.result());
  const auto est = find(ls, " Estimates of total number of species:");
  ASSERT_NE(est, ls.end());
  EXPECT_EQ(field(est[1], 1, 12), kAccumObserved);
  EXPECT_EQ(est[1].substr(13), " = Number of species observed");
  EXPECT_NEAR(field(est[2], 1, 12), kAccumJack1, 0.05 + 1e-6);
  EXPECT_EQ(est[2].substr(13), " = First-order jackknife estimate");
  EXPECT_NEAR(field(est[3], 1, 12), kAccumJack2, 0.05 + 1e-6);
  EXPECT_EQ(est[3].substr(13), " = Second-order jackknife estimate");
  // One empty column; species in exactly one and two units counted from the data.
  int q1 = 0, q2 = 0;
  for (int k = 0; k < kAccumCols; ++k) {
    int q = 0;
    for (int i = 0; i < kAccumRows; ++i) q += kAccumData[i * kAccumCols + k] > 0;
    q1 += q == 1;
    q2 += q == 2;
  }
  EXPECT_EQ(est[6], "            1 = Number of columns in matrix with no positive values");
  EXPECT_EQ(static_cast<int>(field(est[7], 1, 12)), q1);
  EXPECT_EQ(static_cast<int>(field(est[8], 1, 12)), q2);
  EXPECT_EQ(find(ls, " Warning:  These jackknife estimators rely on the number of"), ls.end());
  EXPECT_EQ(ls.back(),
            std::string(23, '*') + " Completed species-area analysis " + std::string(23, '*'));
}

TEST(Accum, CurvesFileOfFiveUnitsByteForByte) {
  AccumRun run(fiveUnits(), "Five plots");
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  EXPECT_EQ(fwtest::readFile(run / fw::files::kSpeciesArea),
            fwtest::readFile(fwtest::sourceDir() /
                             "engines/structure/tests/reference/accum_five_units.spa"));
}

// The result file of the five-unit fixture around its numbers, as the layout
// prescribes; the numbers are those of accum_five_units.spa.
TEST(Accum, ResultLayoutWithThePlot) {
  AccumRun run(fiveUnits(), "Five plots");
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  ASSERT_GT(ls.size(), 40u);
  const std::vector<std::string> top = {
      "", "", "", std::string(29, '*') + " Species-area Analysis " + std::string(29, '*')};
  EXPECT_EQ(std::vector<std::string>(ls.begin(), ls.begin() + 4), top);
  std::string plot(68, ' ');
  auto plotLine = [&](int m, int x, int o) {
    std::string p = plot;
    p[x - 1] = 'X';
    p[o - 1] = 'O';
    return "         " + std::to_string(m) + "|" + p;
  };
  std::string subplots = " Subplots  ";
  for (int k = 0; k < 23; ++k) subplots += "+--";
  std::string ticks = std::string(10, ' ');
  for (const char* t : {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"})
    ticks += std::string(t) + "   ";
  ticks += "1.0";
  const std::vector<std::string> expected = {
      "Five plots" + std::string(70, ' '),
      "",
      "             Species-area curve for    4 Species  in    5 Stands  ",
      "",
      "             Distance measure: Sorensen (Bray-Curtis)        ",
      "",
      "",
      "                    X = Average number of species",
      " Number of 0    10    20    30    40    50    60    70    80    90   100   110",
      subplots,
      // X at round(0.6 A) + 1, O at round(60 D) + 1.
      plotLine(1, 2, 29),  // 2.2, 0.4635
      plotLine(2, 3, 19),  // 3.3, 0.2945
      plotLine(3, 3, 13),  // 3.8, 0.1975
      plotLine(4, 3, 8),   // 4.0, 0.1158
      plotLine(5, 3, 1),   // 4.0, 0
      "           +-----+-----+-----+-----+-----+-----+-----+-----+-----+-----+",
      ticks,
      "                           O = Average Distance",
      "",
      "",
      std::string(45, '-'),
      " Number   Number of Species     Distance",
      "   of     ----------------- ----------------- ",
      "  Plots    Average  St.Dev.  Average  St.Dev.",
      "--------- -------- -------- -------- --------",
      "        1     2.20   0.4472   0.4635  0.07084",
      "        2     3.30   0.4830   0.2945  0.10571",
      "        3     3.80   0.4216   0.1975  0.07350",
      "        4     4.00   0.0000   0.1158  0.02281",
      "        5     4.00            0.0000",
      std::string(45, '-'),
      "",
      "",
      "",
      " Estimates of total number of species:",
      "          4.0 = Number of species observed",
      "          4.0 = First-order jackknife estimate",
      // Q2 = 2 (columns 2 and 3): 4 - 2 (3^2) / (5 x 4).
      "          3.1 = Second-order jackknife estimate",
      "",
      " Additional information used for jackknife estimates:",
      "            0 = Number of columns in matrix with no positive values",
      "            0 = Number of species with only 1 occurrence",
      "            2 = Number of species with only 2 occurrences",
      " Warning:  These jackknife estimators rely on the number of",
      "    species occurring in only one or two sample units.  If you",
      "    have purged rare species from your data set then these",
      "    estimators should not be used.",
      "",
      std::string(23, '*') + " Completed species-area analysis " + std::string(23, '*'),
  };
  ASSERT_EQ(ls.size(), 6 + expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(ls[6 + k], expected[k]) << "line " << 7 + k;
}

TEST(Accum, UnboundedMeasuresPointToTheGraphWindow) {
  AccumRun run(fiveUnits(), "Five plots", 4);  // Euclidean
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  EXPECT_NE(find(ls, "             Distance measure: Euclidean (Pythagorean)       "), ls.end());
  EXPECT_NE(find(ls, "Please use Graph | Species area to view curves."), ls.end());
  EXPECT_EQ(find(ls, "                    X = Average number of species"), ls.end());
  EXPECT_EQ(table(run.result()).size(), 5u);
}

// Fifteen units: from size 5 on (C(15, 5) = 3003) the subsets are drawn. The subsets
// are drawn on one thread and evaluated on several: the files are the same whatever
// the thread count.
TEST(Accum, SampledSizesRepeatAndTheWholeSetHasNoSpread) {
  std::vector<double> v;
  for (int i = 0; i < 15; ++i)
    for (int k = 0; k < 6; ++k) v.push_back((i * 7 + k * 3) % 5 == 0 ? 0 : (i + k) % 4 + 1);
  const auto m = fwtest::matrixByRows(15, 6, v);
  setenv("FW_THREADS", "1", 1);
  AccumRun run(m, "Fifteen plots");
  setenv("FW_THREADS", "4", 1);
  AccumRun again(m, "Fifteen plots");
  unsetenv("FW_THREADS");
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  EXPECT_EQ(fwtest::readFile(run / fw::files::kSpeciesArea),
            fwtest::readFile(again / fw::files::kSpeciesArea));
  EXPECT_EQ(run.result(), again.result());
  // Four threads asked for where the system gives none or one: the same files.
  for (const char* limit : {"0", "1"}) {
    setenv("FW_THREADS", "4", 1);
    setenv(fw::eng::kThreadLimitVariable, limit, 1);
    AccumRun refused(m, "Fifteen plots");
    unsetenv("FW_THREADS");
    unsetenv(fw::eng::kThreadLimitVariable);
    ASSERT_EQ(refused.outcome().stage, RunStage::Succeeded) << refused.error();
    EXPECT_EQ(fwtest::readFile(refused / fw::files::kSpeciesArea),
              fwtest::readFile(run / fw::files::kSpeciesArea))
        << limit;
    EXPECT_EQ(refused.result(), run.result()) << limit;
  }
  const auto rows = table(run.result());
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[14].avgDistance, 0.0);
  EXPECT_EQ(rows[13].sdSpecies, 0.0);  // 14 of 15 units hold every species here
}

// An empty sample unit with a relativized measure: the message names the user's
// row (4 here), not a row of the two-row comparison behind each distance.
TEST(Accum, AnEmptyRowIsNamedByItsOwnNumber) {
  const auto m =
      fwtest::matrixByRows(5, 4, {3, 0, 1, 0, 0, 4, 0, 2, 1, 1, 0, 5, 0, 0, 0, 0, 6, 0, 0, 1});
  for (const int measure : {2, 6}) {  // relative Sorensen; correlation (no variance)
    AccumRun run(m, "Five plots, one empty", measure);
    ASSERT_EQ(run.outcome().stage, RunStage::EngineFailed);
    const auto err = lines(run.error());
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], "Delete empty rows from matrix, then rerun") << run.error();
    EXPECT_EQ(err.at(1), "Row number     4") << run.error();
  }
}

// A row of negative values is not empty, but adds no species to a composite: it is
// named for what it lacks (by a measure that takes negative values).
TEST(Accum, ARowWithoutPositiveValuesIsNamedForThat) {
  const auto m =
      fwtest::matrixByRows(5, 4, {3, 0, 1, 0, 0, 4, 0, 2, -1, -2, 0, -3, 0, 0, 2, 3, 6, 0, 0, 1});
  for (const int measure : {6}) {  // correlation (no variance)
    AccumRun run(m, "Five plots, one negative", measure);
    ASSERT_EQ(run.outcome().stage, RunStage::EngineFailed);
    EXPECT_EQ(run.error(),
              "A row holds no value above zero: only values above zero count\r\n"
              "as species present (negative values count as absent).\r\n"
              "Row number     3\r\n");
  }
}

// One negative value: the measures that refuse negative data (as the distance routine
// refuses them for every other engine) refuse the run, though the composites the
// curve measures count positive values only; the others draw the curve.
TEST(Accum, NegativeDataAreRefusedByTheMeasuresThatRefuseThem) {
  const auto m =
      fwtest::matrixByRows(5, 4, {3, 0, 1, 0, 0, 4, 0, 2, 1, 1, -0.5, 5, 0, 2, 2, 0, 6, 0, 0, 1});
  struct Case {
    int measure;
    bool refused;
  };
  for (const Case c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{7, true}, Case{4, false},
                       Case{5, false}, Case{6, false}}) {
    SCOPED_TRACE(c.measure);
    AccumRun run(m, "Five plots, one negative value", c.measure);
    if (!c.refused) {
      EXPECT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
      continue;
    }
    ASSERT_EQ(run.outcome().stage, RunStage::EngineFailed);
    EXPECT_EQ(run.error(),
              "Negative number(s) in data not compatible with this distance measure\r\n");
    EXPECT_EQ(run.result().find("Species-area curve for"), std::string::npos);
  }
}

// Files that cannot be opened are reported by name and why.
TEST(Accum, UnopenableFilesAreReported) {
  for (const fwtest::Blocked how : fwtest::kBlockedWays)
    for (const char* blocked : {fw::files::kResult, fw::files::kSpeciesArea}) {
      SCOPED_TRACE(blocked);
      fwtest::EngineRun run("ACCUM");
      run.writeOptions();
      fwtest::writeMatrix(run / fw::files::kWork, fiveUnits());
      fwtest::BlockFile(run / blocked, how);
      run.call();
      EXPECT_EQ(lines(run.error()), fwtest::blockedOutputLines(run / blocked, how));
    }
}

}  // namespace
