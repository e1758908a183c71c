// The scaling engine end to end: the files of a run with real and randomized
// runs and step-down, their repetition with the same seed, the reported stress
// against an independent recomputation, the Monte Carlo p values against the
// run log, autopilot on structured and on shuffled data, and error files.
#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <regex>

#include "fenwix/engine/parallel.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/nms/dimensionality.h"
#include "fenwix/results/strfile.h"
#include "nms_reference.h"
#include "scaler_fixture.h"

using namespace scalertest;
using fw::nms::kPerfectFitStress;

namespace {

// A number of a fixed field, read with "." whatever the locale.
double num(std::string_view field) {
  double v = 0;
  const auto items = fw::eng::listItems(field);
  EXPECT_TRUE(!items.empty() && fw::eng::parseListReal(items[0], v)) << field;
  return v;
}

// Result text without the lines that change from run to run (elapsed time).
std::string masked(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([ 0-9.]{12} minutes elapsed time\.)"), "<elapsed>");
}

// The Sorensen dissimilarities of the matrix in pair order, in double precision.
std::vector<double> sorensen(const fw::eng::Matrix& m) {
  std::vector<double> d;
  for (int i = 1; i < m.nrows; ++i)
    for (int j = 0; j < i; ++j) {
      double num = 0, den = 0;
      for (int c = 0; c < m.ncols; ++c) {
        num += std::fabs(double(m.x(i, c)) - m.x(j, c));
        den += double(m.x(i, c)) + m.x(j, c);
      }
      d.push_back(num / den);
    }
  return d;
}

struct Gph {
  std::vector<std::string> names;
  std::vector<std::vector<double>> scores;
};
Gph readGph(const std::string& text) {
  Gph g;
  const auto ls = lines(text);
  for (std::size_t i = 2; i < ls.size(); ++i) {
    g.names.push_back(ls[i].substr(0, 8));
    std::vector<double> s;
    for (std::size_t c = 8; c + 12 <= ls[i].size(); c += 12) s.push_back(num(ls[i].substr(c, 12)));
    g.scores.push_back(s);
  }
  return g;
}

}  // namespace

TEST_F(ScalerRun, RealAndRandomizedRunsWithStepDownWriteEveryFileAndRepeat) {
  const fw::eng::Matrix m = twoGradients();
  writeInputs(nmsOptions(), m);
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  for (const char* f :
       {fw::files::kResult, fw::files::kTempStress, fw::files::kNmsLog, fw::files::kStartConfig,
        fw::files::kGraphRow, fw::files::kGraphCol, "CONFIG1.GPH", "CONFIG2.GPH", "CONFIG3.GPH"})
    EXPECT_TRUE(exists(f)) << f;
  // The saved data and the ranked distances the real runs shared go with the run.
  EXPECT_FALSE(exists(fw::files::kMonteNms));
  EXPECT_FALSE(exists(fw::files::kDissim));
  EXPECT_FALSE(exists(fw::files::kMigrate));  // nothing is ever migrated: no empty file

  // Layouts field by field.
  const auto str = lines(file(fw::files::kTempStress));
  ASSERT_EQ(str.size(), 7u);
  EXPECT_EQ(str[0], "Stress");
  EXPECT_EQ(str[1], "Both");
  EXPECT_EQ(str[2], "NMS test run" + std::string(68, ' '));
  EXPECT_EQ(str[3], "   3");
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(std::regex_match(str[3 + k], std::regex(R"(( {1,4}\d{1,4}\.\d{3}){6})")))
        << str[3 + k];
  // The scree plot reads the same file back.
  fw::stress::StressCurves scree;
  ASSERT_EQ(fw::stress::readStressFile(work_ / fw::files::kTempStress, scree).status,
            fw::stress::ReadStatus::Ok);
  EXPECT_TRUE(scree.HasRandomizedData);
  EXPECT_EQ(scree.DimensionCount, 3);
  EXPECT_EQ(scree.points.size(), 3u);
  EXPECT_EQ(scree.title, "NMS test run");
  const auto log = lines(file(fw::files::kNmsLog));
  ASSERT_EQ(log.size(), 60u);
  for (std::size_t q = 0; q < log.size(); ++q) {
    const int run = static_cast<int>(q / 3) + 1, dims = 3 - static_cast<int>(q % 3);
    EXPECT_EQ(log[q].substr(0, 13) + "\r\n",
              fw::eng::formatted("(I7,2I2,I2)", {run, run > 10 ? 1 : 0, 0, dims}));
    EXPECT_TRUE(std::regex_match(log[q].substr(13),
                                 std::regex(R"( {1,2}0\.\d{8}E[+-]\d\d[ \d]{7}\d +\d\.\d{8})")))
        << log[q];
  }
  for (int k = 1; k <= 3; ++k) {
    const auto cfg = lines(file(("CONFIG" + std::to_string(k) + ".GPH").c_str()));
    ASSERT_EQ(cfg.size(), 2u + 36u);
    EXPECT_EQ(cfg[1], "    36 points");
    EXPECT_EQ(cfg[2].size(), 8u + 12u * k);
  }
  EXPECT_EQ(lines(file(fw::files::kStartConfig))[2].size(), 8u + 36u);
  const auto col = lines(file(fw::files::kGraphCol));
  ASSERT_EQ(col.size(), 2u + 16u);
  EXPECT_EQ(col[1], "    16 points");
  EXPECT_EQ(col[2].size(), 8u + 24u);

  std::map<std::string, std::string> first;
  for (const auto& e : fs::directory_iterator(work_))
    first[e.path().filename()] = fwtest::readFile(e.path());
  run();
  for (const auto& [name, bytes] : first) {
    if (name == fw::files::kResult)
      EXPECT_EQ(masked(file(fw::files::kResult)), masked(bytes));
    else
      EXPECT_EQ(file(name.c_str()), bytes) << name;
  }
}

// The runs of a job are solved on several threads: every file is the same, byte
// for byte, as with one thread (the result file apart from its elapsed time), for
// runs that draw their starts and shuffles, start a lower dimensionality from a
// new best, rotate, list the iterations and plot, and rerun the best start (which
// threads left without a run solve ahead).
TEST_F(ScalerRun, OneThreadEightThreadsAndRefusedThreadsWriteTheSameFiles) {
  struct Case {
    const char* name;
    std::function<void(fw::model::AnalysisOptions&)> set;
  };
  const Case cases[] = {
      {"real and randomized runs, step-down", [](auto&) {}},
      {"autopilot with its final run",
       [](auto& o) {
         o.NmsOptions.NMSAutopilot = 1;
         o.NmsOptions.NMSSpeed = 0;
       }},
      {"one real run rotated, listed and plotted",
       [](auto& o) {
         o.NmsOptions.NMSRealRuns = "1";
         o.NmsOptions.NmsRandomizationRuns = "6";
         o.NmsOptions.VarimaxRotation = 1;
         o.NmsOptions.ListStress = 1;
         o.NmsOptions.PlotDistance = 1;
         o.NmsOptions.NMSStress = 1;
         o.NmsOptions.WriteDistance = 1;
         o.NmsOptions.WriteCoordinates = 1;
       }},
      {"four axes, no step-down, more runs than threads",
       [](auto& o) {
         o.NmsOptions.Axes = "4";
         o.NmsOptions.NMSStepDown = 0;
         o.NmsOptions.NMSRealRuns = "11";
         o.NmsOptions.NmsRandomizationRuns = "13";
       }},
      {"no step-down, the rerun of the best start listed and plotted",
       [](auto& o) {
         o.NmsOptions.Axes = "2";
         o.NmsOptions.NMSStepDown = 0;
         o.NmsOptions.NMSRealRuns = "12";
         o.NmsOptions.ListStress = 1;
         o.NmsOptions.PlotDistance = 1;
         o.NmsOptions.NMSStress = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = nmsOptions();
    c.set(o);
    // One thread; eight; eight asked for where the system refuses every thread beyond
    // none or one (the run goes on with the threads it has).
    const std::pair<const char*, const char*> setups[] = {
        {"1", nullptr}, {"8", nullptr}, {"8", "0"}, {"8", "1"}};
    std::map<std::string, std::string> files[std::size(setups)];
    for (std::size_t k = 0; k < std::size(setups); ++k) {
      const auto& [threads, limit] = setups[k];
      SCOPED_TRACE(std::string(threads) + " threads, limit " + (limit ? limit : "none"));
      for (const auto& e : fs::directory_iterator(work_)) fs::remove_all(e.path());
      writeInputs(o, twoGradients());
      setenv("FW_THREADS", threads, 1);
      if (limit) setenv(fw::eng::kThreadLimitVariable, limit, 1);
      run();
      unsetenv("FW_THREADS");
      unsetenv(fw::eng::kThreadLimitVariable);
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      for (const auto& e : fs::directory_iterator(work_)) {
        const std::string name = e.path().filename();
        files[k][name] =
            name == fw::files::kResult ? masked(file(name.c_str())) : file(name.c_str());
      }
      ASSERT_GE(files[k].size(), 9u);  // the ranked distances go with the run
      ASSERT_EQ(files[0].size(), files[k].size());
      for (const auto& [name, bytes] : files[0]) EXPECT_TRUE(files[k][name] == bytes) << name;
    }
  }
}

namespace {

// The numbers that follow `marker` on its last line in `text`.
float lastValueBefore(const std::string& text, const std::string& marker) {
  const std::size_t at = text.rfind(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  const std::size_t bol = text.rfind('\n', at) + 1;
  return static_cast<float>(num(text.substr(bol, at - bol)));
}

}  // namespace

TEST_F(ScalerRun, ReportedFinalStressMatchesKruskalStressOfTheGraphFile) {
  const fw::eng::Matrix m = twoGradients();
  writeInputs(nmsOptions(), m);
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string result = file(fw::files::kResult);
  const float reported = lastValueBefore(result, " = final stress for 2-dimensional solution");
  const int iterations = static_cast<int>(lastValueBefore(result, " = number of iterations"));
  ASSERT_LT(iterations, 200) << "the final run should stop on the stability rule";

  // Independent recomputation: Sorensen distances in double, ranked with ties
  // kept together, Kruskal's stress formula 1 after pooling.
  const std::vector<double> d = sorensen(m);
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i < m.nrows; ++i)
    for (int j = 0; j < i; ++j) pairs.emplace_back(i, j);
  std::vector<std::size_t> order(d.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  std::vector<std::pair<int, int>> ranked;
  std::vector<double> diss;
  for (std::size_t q : order) ranked.push_back(pairs[q]), diss.push_back(d[q]);
  const Gph g = readGph(file(fw::files::kGraphRow));
  ASSERT_EQ(g.scores.size(), 36u);
  ASSERT_EQ(g.scores[0].size(), 2u);
  const double ref = 100.0 * nmsref::stress(g.scores, ranked, diss);
  EXPECT_NEAR(reported, ref, 0.0005);
}

TEST_F(ScalerRun, MonteCarloPEqualsCountFromTheRunLog) {
  writeInputs(nmsOptions(), twoGradients());
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  std::map<int, float> best;
  std::map<int, std::vector<float>> randomized;
  for (const std::string& line : lines(file(fw::files::kNmsLog))) {
    const int run = static_cast<int>(num(line.substr(0, 7))),
              dims = static_cast<int>(num(line.substr(11, 2)));
    const float stress = static_cast<float>(num(line.substr(13, 15)));
    if (run <= 10)
      best[dims] = best.count(dims) ? std::min(best[dims], stress) : stress;
    else
      randomized[dims].push_back(stress);
  }
  const auto table = lines(file(fw::files::kResult));
  int rows = 0;
  for (const std::string& line : table) {
    if (line.size() != 68 || line.substr(0, 4).find_first_not_of(' ') == std::string::npos)
      continue;
    int k = 0;
    if (!fw::eng::parseIntField(line.substr(0, 4), k) || k < 1 || k > 3) continue;
    int c = 0;
    for (float v : randomized[k]) c += v <= best[k];
    const double p = (c + 1.0) / (10 + 1.0);
    EXPECT_NEAR(num(line.substr(58, 10)), p, 0.00005) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(lines(file(fw::files::kNmsLog)).size(), 60u);  // 20 runs of 3 solutions
}

// NMS reads only the order of the dissimilarities and their ties, which the data's
// decimals decide: dune in any unit gives, with the same seed, every run's stress and
// iterations, the stress table and the final configuration to the last digit.
TEST_F(ScalerRun, TheDataUnitChangesNoRunAndNoResult) {
  auto o = nmsOptions();
  o.NmsOptions.NmsDistance = 3;  // Euclidean
  o.NmsOptions.Axes = "2";
  o.NmsOptions.NMSRealRuns = "5";
  o.NmsOptions.NmsRandomizationRuns = "10";
  std::map<std::string, std::string> first;
  for (const double scale : {1.0, 0.01, 0.0005, 1e-30, 1e30}) {
    SCOPED_TRACE(scale);
    writeInputs(o, fwtest::duneMatrix(scale));
    run();
    ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
    expectSameRunFiles(first);
  }
}

namespace {

// dune with 4,000,000 added to every cover class, typed at 10^exponent.
fw::eng::Matrix duneOffset(int exponent) {
  fw::eng::Matrix m = fwtest::duneMatrix();
  for (float& x : m.xmat) {
    const std::string text =
        std::to_string(static_cast<long>(x) + 4000000) + "e" + std::to_string(exponent);
    std::from_chars(text.data(), text.data() + text.size(), x);
  }
  return m;
}

}  // namespace

// The field's data at their real size, typed in units from 1e-30 to 1e30: varespec's cover
// percentages with two decimals, mite's counts and dune with 4,000,000 added give, with the
// same seed, every run's stress and iterations, the stress table and the final
// configuration to the last digit, for the community measures and the Euclidean distance.
TEST_F(ScalerRun, TheFieldsDataInAnyUnitGiveTheSameRunsAndResult) {
  for (const char* data : {"varespec", "mite", "dune + 4e6"}) {
    for (const int gui : {0, 1, 3}) {  // Sorensen, Relative Sorensen, Euclidean
      auto o = nmsOptions();
      o.NmsOptions.NmsDistance = static_cast<std::uint16_t>(gui);
      o.NmsOptions.Axes = "2";
      o.NmsOptions.NMSRealRuns = "2";
      o.NmsOptions.NmsRandomizationRuns = "2";
      std::map<std::string, std::string> first;
      for (const int exponent : {0, -30, -6, 6, 30}) {
        SCOPED_TRACE(testing::Message() << data << ", measure " << gui << ", x 1e" << exponent);
        writeInputs(o, data[0] == 'd' ? duneOffset(exponent) : fwtest::fieldMatrix(data, exponent));
        run();
        ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
        expectSameRunFiles(first);
      }
    }
  }
}

// A perfect fit is a stress that is zero within the run's own rounding, judged the same at
// every stability criterion the dialog allows: a randomized run that reaches one ties with
// a perfect real fit, and a run stopped short of 0 by its criterion, or any other stress,
// counts with the stress it has. Each p of the stress table is the count the run log's own
// stresses give by that rule, at criteria 0, 1e-5 (the default), 0.02 and 99, where every
// fit can be perfect (three and four units) and on an 8-unit gradient in 3-D whose
// randomized minima lie far above its real stress; both sides of the rule occur.
TEST_F(ScalerRun, PerfectFitsTieAtEveryStabilityCriterionAndOtherStressesCountAsTheyAre) {
  struct Case {
    const char* what;
    int n, p, axes;
    std::vector<double> rows;
  };
  std::vector<double> gradient;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 6; ++j)
      gradient.push_back(std::round(10.0 * std::exp(-std::pow(i / 7.0 - j / 5.0, 2) / 0.08)));
  const Case cases[] = {
      {"3 units x 3 species in 2-D", 3, 3, 2, {1, 0, 2, 0, 3, 1, 2, 2, 0}},
      {"4 units x 4 species in 3-D", 4, 4, 3, {1, 0, 2, 5, 0, 3, 1, 1, 2, 2, 0, 4, 3, 1, 1, 0}},
      {"8 units on a gradient in 3-D", 8, 6, 3, gradient},
  };
  const int realRuns = 5, randRuns = 30;
  // A stress of the log as the tie rule reads it.
  const auto asJudged = [](double v) { return v <= kPerfectFitStress ? 0.0 : v; };
  int perfectTies = 0, countedAsTheyAre = 0;
  for (const Case& c : cases) {
    for (const char* stable : {"0", "0.00001", "0.02", "99"}) {
      SCOPED_TRACE(testing::Message() << c.what << ", criterion " << stable);
      auto o = nmsOptions();
      o.NmsOptions.NmsDistance = 3;  // Euclidean
      o.NmsOptions.Axes = std::to_string(c.axes);
      o.NmsOptions.NMSStepDown = 0;
      o.NmsOptions.NMSStable = stable;
      o.NmsOptions.NMSRealRuns = std::to_string(realRuns);
      o.NmsOptions.NmsRandomizationRuns = std::to_string(randRuns);
      writeInputs(o, fwtest::matrixByRows(c.n, c.p, c.rows));
      run();
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      double best = 1e30;
      std::vector<double> randomized;
      for (const std::string& line : lines(file(fw::files::kNmsLog))) {
        const double stress = num(line.substr(13, 15));
        if (num(line.substr(0, 7)) <= realRuns)
          best = std::min(best, stress);
        else
          randomized.push_back(stress);
      }
      ASSERT_EQ(randomized.size(), static_cast<std::size_t>(randRuns));
      int below = 0;
      for (const double v : randomized) {
        const bool counted = asJudged(v) <= asJudged(best);
        below += counted;
        perfectTies += counted && v > best && v <= kPerfectFitStress;
        countedAsTheyAre += !counted && v <= 4.0;
      }
      int rows = 0;
      for (const std::string& line : lines(file(fw::files::kResult))) {
        int k = 0;
        if (line.size() != 68 || !fw::eng::parseIntField(line.substr(0, 4), k) || k != c.axes)
          continue;
        EXPECT_NEAR(num(line.substr(58, 10)), (below + 1.0) / (randRuns + 1.0), 0.00005) << line;
        ++rows;
      }
      EXPECT_EQ(rows, 1);
    }
  }
  // Perfect fits above the best real one that tie with it, and stresses a criterion's
  // window of 200 times itself would have tied that count as they are.
  EXPECT_GT(perfectTies, 0);
  EXPECT_GT(countedAsTheyAre, 0);
}

// Real runs alone write a "Real" stress file whose lines the scree plot reads as the
// result's table gives them; a single run from a file writes the head alone, which the
// scree plot refuses as a file without data.
TEST_F(ScalerRun, StressFileOfRealRunsReadsAsTheResultTable) {
  auto o = nmsOptions();
  o.NmsOptions.NmsRandomizationTest = 0;
  writeInputs(o, twoGradients());
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  fw::stress::StressCurves scree;
  ASSERT_EQ(fw::stress::readStressFile(work_ / fw::files::kTempStress, scree).status,
            fw::stress::ReadStatus::Ok);
  EXPECT_FALSE(scree.HasRandomizedData);
  ASSERT_EQ(scree.points.size(), 3u);
  int rows = 0;
  for (const std::string& line : lines(file(fw::files::kResult))) {
    int k = 0;
    if (line.size() != 31 || !fw::eng::parseIntField(line.substr(0, 4), k) || k < 1 || k > 3)
      continue;
    EXPECT_FLOAT_EQ(scree.points[std::size_t(k - 1)].RealStress, float(num(line.substr(4, 9))));
    ++rows;
  }
  EXPECT_EQ(rows, 3);

  fwtest::writeFile(work_ / "HEAD.STR", fw::stress::head(false, "one run", 3));
  EXPECT_EQ(fw::stress::readStressFile(work_ / "HEAD.STR", scree).status,
            fw::stress::ReadStatus::Invalid);
}

TEST_F(ScalerRun, AutopilotRecommendsTwoAxesAndRerunsTheBestTwoAxisStart) {
  auto o = nmsOptions();
  o.NmsOptions.NMSAutopilot = 1;
  o.NmsOptions.NMSSpeed = 0;  // quick: 10 real, 20 randomized runs, 3 axes
  writeInputs(o, twoGradients());
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string result = file(fw::files::kResult);
  EXPECT_NE(result.find("Conclusion:  a 2-dimensional solution is recommended."),
            std::string::npos);
  EXPECT_NE(result.find(
                "Now rerunning the best ordination with that dimensionality.\r\n\r\nSelected file "
                "CONFIG2.GPH  for the starting configuration for"),
            std::string::npos);
  EXPECT_NE(result.find("        12.      QUICK = Speed vs. thoroughness"), std::string::npos);
  // The final run starts from the saved two-axis start: its start file names it.
  EXPECT_NE(result.find("File containing starting coordinates:\r\nCONFIG2.GPH"), std::string::npos);
  EXPECT_EQ(lines(file(fw::files::kGraphRow))[1], "    36 points");
  EXPECT_EQ(lines(file(fw::files::kGraphRow))[2].size(), 8u + 24u);
  EXPECT_TRUE(exists(fw::files::kGraphCol));
}

// The test alone, at the highest dimensionality: 10 real runs against 19 randomized
// ones without step-down, so that real and randomized solutions start alike (with
// step-down a real run's lower dimensionality may start from its best solution).
TEST_F(ScalerRun, MonteCarloTestFindsTwoAxesInStructuredAndNoneInShuffledData) {
  auto o = nmsOptions();
  o.NmsOptions.Axes = "2";
  o.NmsOptions.NMSStepDown = 0;
  o.NmsOptions.NmsRandomizationRuns = "19";
  for (const bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "shuffled" : "structured");
    writeInputs(o, shuffled ? shuffledColumns(twoGradients(), 1) : twoGradients());
    run();
    ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
    const std::string result = file(fw::files::kResult);
    const std::size_t table = result.find("STRESS IN RELATION");
    ASSERT_NE(table, std::string::npos);
    if (shuffled) {
      EXPECT_NE(result.find("Conclusion:  a useful NMS ordination was not found."),
                std::string::npos)
          << result.substr(table, 1000);
      EXPECT_EQ(result.find("Selected file"), std::string::npos);
    } else {
      EXPECT_NE(result.find("Conclusion:  a 2-dimensional solution is recommended."),
                std::string::npos)
          << result.substr(table, 1000);
      EXPECT_NE(result.find("Selected file CONFIG2.GPH"), std::string::npos);
    }
  }
}

TEST_F(ScalerRun, SingleRunWithStepDownFromAFileWithFewerAxes) {
  // A start file with two axes for a three-axis run: the third axis is filled at random.
  const fw::eng::Matrix m = twoGradients();
  std::string gph = "start" + std::string(75, ' ') + "\r\n    36 points\r\n";
  for (int i = 0; i < 36; ++i) {
    std::string name = m.rowname[i];
    name.resize(8, ' ');
    gph += name + fw::eng::formatted("(2F12.5)", {float(i % 6), float(i / 6)});
  }
  fwtest::writeFile(work_ / "START.GPH", gph);
  auto o = nmsOptions();
  o.NmsOptions.Coordinates = 1;
  o.NMSRandomFile = "START.GPH";
  o.NmsOptions.NMSRealRuns = "1";
  o.NmsOptions.NmsRandomizationTest = 0;
  o.NmsOptions.NMSStress = 1;
  o.NmsOptions.ListStress = 1;
  writeInputs(o, m);
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string result = file(fw::files::kResult);
  std::size_t warnings = 0;
  for (std::size_t at = 0;
       (at = result.find("Warning: more dimensions requested", at)) != std::string::npos; ++at)
    ++warnings;
  EXPECT_EQ(warnings, 1u);
  EXPECT_NE(result.find("      STRESS IN RELATION TO DIMENSIONALITY\r\n"), std::string::npos);
  EXPECT_NE(result.find("      PLOT OF STRESS V. ITERATION NUMBER"), std::string::npos);
  EXPECT_NE(result.find("  Step    Stress Instability  StepLength    Mag(G)"), std::string::npos);
  EXPECT_EQ(result.find("RUN LOG"), std::string::npos);
  // The stress file: the four header lines only, which the scree plot refuses.
  EXPECT_EQ(lines(file(fw::files::kTempStress)).size(), 4u);
  fw::stress::StressCurves scree;
  EXPECT_EQ(fw::stress::readStressFile(work_ / fw::files::kTempStress, scree).status,
            fw::stress::ReadStatus::Invalid);
  EXPECT_FALSE(exists(fw::files::kDissim));
}

TEST_F(ScalerRun, ErrorFiles) {
  struct Case {
    const char* name;
    std::function<void(fw::model::AnalysisOptions&)> edit;
    bool removeWork;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"missing worksheet", [](auto&) {}, true,
       "Error reading main matrix.\r\nCould not find or open input file.\r\n"},
      // A value outside its range names the option, the value and the range.
      {"seven axes", [](auto& o) { o.NmsOptions.Axes = "7"; }, false,
       "Error reading Fenwix options file.\r\nItem:    60\r\nThe option \"Axes\" is 7, outside "
       "its range: a whole number from 1 to 6.\r\n"},
      {"no iterations", [](auto& o) { o.NmsOptions.MaxIterations = "0"; }, false,
       "Error reading Fenwix options file.\r\nItem:    61\r\nThe option \"MaxIterations\" is 0, "
       "outside its range: a whole number from 1 to 500.\r\n"},
      {"step length 0", [](auto& o) { o.NmsOptions.StepLength = "0"; }, false,
       "Error reading Fenwix options file.\r\nItem:    63\r\nThe option \"StepLength\" is 0, "
       "outside its range: a number above 0 up to 5.\r\n"},
      {"negative step length", [](auto& o) { o.NmsOptions.StepLength = "-.2"; }, false,
       "Error reading Fenwix options file.\r\nItem:    63\r\nThe option \"StepLength\" is -0.2, "
       "outside its range: a number above 0 up to 5.\r\n"},
      // A value that does not read as a single fails in the options reader, which adds its context.
      {"step length beyond single precision", [](auto& o) { o.NmsOptions.StepLength = "1e39"; },
       false,
       "Check for possible\r\n mixed or multiple version numbers of Fenwix.\r\n"
       "Error reading Fenwix options file.\r\nItem:    63\r\n"},
      {"start file of other size",
       [](auto& o) {
         o.NmsOptions.Coordinates = 1;
         o.NMSRandomFile = "SMALL.GPH";
       },
       false, "File with start configuration does not match data\r\n"},
      {"autopilot speed 4",
       [](auto& o) {
         o.NmsOptions.NMSAutopilot = 1;
         o.NmsOptions.NMSSpeed = 3;
       },
       // Found by the options reader, named with its choices: the report of the case before
       // stays.
       false,
       "Error reading Fenwix options file.\r\nItem:   157\r\nThe option \"NMSSpeed\" is 3, outside "
       "its range: a whole number from 0 to 2.\r\nThe report of this run was not kept: "
       "RESULT.TXT still holds the report of the run before.\r\n"},
      {"16000 randomized runs", [](auto& o) { o.NmsOptions.NmsRandomizationRuns = "16000"; }, false,
       "Error reading Fenwix options file.\r\nItem:    74\r\nThe option "
       "\"NmsRandomizationRuns\" is 16000, outside its range: a whole number from 1 to 15999.\r\n"
       "The report of this run was not kept: RESULT.TXT still holds the report of the run "
       "before.\r\n"},
      {"missing start file",
       [](auto& o) {
         o.NmsOptions.Coordinates = 1;
         o.NMSRandomFile = "NONE.GPH";
       },
       false, "Error reading graph file.\r\nGraph file not found.\r\n"},
  };
  fwtest::writeFile(
      work_ / "SMALL.GPH",
      std::string(80, ' ') + "\r\n     2 points\r\nA          1.00000\r\nB          2.00000\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = nmsOptions();
    c.edit(o);
    writeInputs(o, twoGradients());
    if (c.removeWork) fs::remove(work_ / fw::files::kWork);
    fs::remove(work_ / fw::files::kError);
    run();
    EXPECT_EQ(file(fw::files::kError), c.expected);
  }
}

namespace {

fw::eng::Matrix firstRows(const fw::eng::Matrix& all, int n) {
  fw::eng::Matrix m;
  m.arows = all.arows;
  m.acols = all.acols;
  m.allocate(n, all.ncols);
  for (int i = 0; i < n; ++i) {
    m.rowname[i] = all.rowname[i];
    for (int j = 0; j < all.ncols; ++j) m.x(i, j) = all.x(i, j);
  }
  m.colname = all.colname;
  m.vartype.assign(std::max(n, all.ncols), 'Q');
  return m;
}

fw::model::AnalysisOptions singleRun() {
  auto o = nmsOptions();
  o.NmsOptions.NMSRealRuns = "1";
  o.NmsOptions.NmsRandomizationTest = 0;
  o.NmsOptions.Axes = "2";
  return o;
}

}  // namespace

TEST_F(ScalerRun, DistanceMatrixAsTriangleUpTo30UnitsThenNameAndRows) {
  auto o = singleRun();
  o.NmsOptions.WriteDistance = 1;
  const fw::eng::Matrix all = twoGradients(7);
  for (const int n : {30, 31}) {
    SCOPED_TRACE(n);
    writeInputs(o, firstRows(all, n));
    run();
    ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
    const auto ls = lines(file(fw::files::kResult));
    const auto at = std::find(ls.begin(), ls.end(), std::string(20, ' ') + "DISTANCE MATRIX");
    ASSERT_NE(at, ls.end());
    EXPECT_EQ(*(at - 1), "NMS test run" + std::string(68, ' '));
    EXPECT_EQ(*(at + 1), "         Not including diagonal and redundant elements.");
    if (n == 30) {
      EXPECT_EQ(at[2].size(), 9u + 29u * 12u);
      EXPECT_EQ(at[2].substr(0, 25), "           S1          S2");  // 9X, then 2X,A8,2X per name
      EXPECT_EQ(at[3].substr(0, 9), "S2       ");
      EXPECT_EQ(at[3].size(), 9u + 12u);  // the name and one value
      EXPECT_EQ(at[31].substr(0, 9), "S30      ");
      EXPECT_EQ(at[31].size(), 9u + 29u * 12u);
    } else {
      EXPECT_EQ(at[2], "S2      ");
      EXPECT_EQ(at[3].size(), 12u);
      // Point 12 has 11 values: ten on a line, one on the next.
      const auto p12 = std::find(at, ls.end(), "S12     ");
      ASSERT_NE(p12, ls.end());
      EXPECT_EQ(p12[1].size(), 120u);
      EXPECT_EQ(p12[2].size(), 12u);
    }
  }
}

TEST_F(ScalerRun, ShepardPlotSkippedFrom1000PairsButTheDataFileWritten) {
  auto o = singleRun();
  o.NmsOptions.PlotDistance = 1;
  writeInputs(o, firstRows(twoGradients(7), 46));
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  EXPECT_NE(file(fw::files::kResult).find("Plot of distance vs. dissimilarity was skipped."),
            std::string::npos);
  const auto shepard = lines(file(fw::files::kShepard));
  ASSERT_EQ(shepard.size(), 1u + 1035u);
  EXPECT_EQ(shepard[0], "            Pair        Original      Ordination");
  EXPECT_EQ(shepard[1].substr(0, 16), "               1");
  EXPECT_EQ(shepard[1035].substr(0, 16), "            1035");
  // The dissimilarities ascend.
  EXPECT_LE(num(shepard[1].substr(16, 16)), num(shepard[1035].substr(16, 16)));

  writeInputs(o, firstRows(twoGradients(7), 45));  // 990 pairs: the plot is drawn
  run();
  EXPECT_NE(
      file(fw::files::kResult).find("Plot of distance in ordination space (horizontal axis) vs."),
      std::string::npos);
  EXPECT_EQ(lines(file(fw::files::kShepard)).size(), 1u + 990u);
}

TEST_F(ScalerRun, AutopilotOptionsListAndTheFinalRunsOwnList) {
  auto o = nmsOptions();
  o.NmsOptions.NMSAutopilot = 1;
  o.NmsOptions.NMSSpeed = 0;
  o.NmsOptions.WriteDistance = 1;  // overridden by the autopilot
  writeInputs(o, twoGradients());
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string r = file(fw::files::kResult);
  const std::string first =
      "ANALYSIS OPTIONS\r\n"
      "         1.   SORENSEN = Distance measure\r\n"
      "         2.          3 = Number of axes (max. = 6)\r\n"
      "         3.        100 = Maximum number of iterations\r\n"
      "         4.     RANDOM = Starting coordinates (random or from file)\r\n"
      "         5.          1 = Reduction in dimensionality at each cycle\r\n"
      "         6.       0.20 = Step length (rate of movement toward minimum stress)\r\n"
      "         7.   USE TIME = Random number seeds (use time vs. user-supplied)\r\n"
      "         8.         10 = Number of runs with real data\r\n"
      "         9.         20 = Number of runs with randomized data\r\n"
      "        10.        YES = Autopilot\r\n"
      "        11.   0.000500 = Stability criterion, standard deviations in stress\r\n"
      "                         over last  10 iterations.\r\n"
      "        12.      QUICK = Speed vs. thoroughness\r\n"
      "OUTPUT OPTIONS\r\n"
      "        13.         NO = Write distance matrix?\r\n"
      "        14.         NO = Write starting coordinates?\r\n"
      "        15.         NO = List stress, etc. for each iteration?\r\n"
      "        18.         NO = Plot stress vs. iteration?\r\n"
      "        17.         NO = Plot distance vs. dissimilarity?\r\n"
      "        16.         NO = Write final configuration?\r\n"
      "        19.  UNROTATED = Write varimax-rotated or unrotated scores for graph?\r\n"
      "        20.        YES = Write run log?\r\n"
      "        21.         NO = Write weighted-average scores for Species ?\r\n" +
      std::string(78, '-') + "\r\n\r\n      1200 = Seed for random number generator.\r\n";
  EXPECT_NE(r.find(first), std::string::npos) << r.substr(r.find("ANALYSIS OPTIONS"), 1800);
  const std::size_t final = r.find("ANALYSIS OPTIONS", r.find("Selected file"));
  ASSERT_NE(final, std::string::npos);
  const std::string tail = r.substr(final, 2000);
  for (const char* line : {"        15.        YES = List stress, etc. for each iteration?",
                           "        18.        YES = Plot stress vs. iteration?",
                           "        16.        YES = Write final configuration?",
                           "        20.         NO = Write run log?",
                           "        21.        YES = Write weighted-average scores for Species ?",
                           "         4.  FROM FILE = Starting coordinates (random or from file)",
                           "         2.          2 = Number of axes (max. = 6)"})
    EXPECT_NE(tail.find(line), std::string::npos) << line;
}

TEST_F(ScalerRun, ShuffledDataWithAnEmptyUnitAreShuffledAgainAndCounted) {
  // One species per unit (and a second for U1): a shuffle of the columns leaves a
  // unit without species in most runs, and its Sorensen distances are undefined.
  fw::eng::Matrix m;
  m.arows = "Stands  ";
  m.acols = "Species ";
  m.allocate(5, 5);
  for (int i = 0; i < 5; ++i) {
    m.rowname[i] = "U" + std::to_string(i + 1);
    m.colname[i] = "C" + std::to_string(i + 1);
    m.x(i, i) = 1.0f;
  }
  m.x(0, 1) = 1.0f;  // U1 shares C2 with U2: the real distances are not all equal
  m.vartype.assign(5, 'Q');
  auto o = nmsOptions();
  o.NmsOptions.Axes = "2";
  o.NmsOptions.NMSRealRuns = "2";
  o.NmsOptions.NmsRandomizationRuns = "5";
  writeInputs(o, m);
  run();
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string r = file(fw::files::kResult);
  const std::size_t note = r.find(
      "Randomizing data resulted in undefined distances.\r\n"
      "Data were reshuffled for this reason a total of");
  ASSERT_NE(note, std::string::npos);
  EXPECT_GE(num(r.substr(note + 99, 6)), 1.0);
  EXPECT_EQ(lines(file(fw::files::kNmsLog)).size(), 14u);  // 7 runs of 2 solutions
}

// The most randomized runs the dialog takes, 15999, on a tiny matrix with few iterations:
// the run numbers pass 9999 (up to 16001 here), and the run log's run column, its heads
// and rules widen to five places; the captions count of 15999, and so does the stress
// table's head, apart from its comma; p counts the
// randomized runs of the log against the best real stress.
TEST_F(ScalerRun, RandomizedRunsUpTo15999WidenTheRunLogAndCountInTheCaption) {
  auto o = nmsOptions();
  o.NmsOptions.Axes = "1";
  o.NmsOptions.MaxIterations = "3";
  o.NmsOptions.NMSLastN = "2";
  o.NmsOptions.NMSRealRuns = "2";
  o.NmsOptions.NmsRandomizationRuns = "15999";
  o.NmsOptions.WriteConfiguration = 0;
  o.NmsOptions.NMSGraphCol = 0;
  writeInputs(o, twoGradients(3, 4));
  fwtest::TempDir logDir;
  const fs::path log = logDir / "meter.log";
  setenv("FW_METER_LOG", log.c_str(), 1);
  run();
  unsetenv("FW_METER_LOG");
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string meter = fwtest::readFile(log);
  EXPECT_TRUE(std::regex_search(
      meter, std::regex("\r\nUPDATE Finding 1-d configuration\\. Run [1-9][0-9]* of 15999, "
                        "randomized\r\n")));

  const std::string r = file(fw::files::kResult);
  EXPECT_NE(r.find("         9.      15999 = Number of runs with randomized data\r\n"),
            std::string::npos);
  // The count that fills its five columns keeps a blank after the comma.
  EXPECT_NE(r.find("                2 run(s)               Monte Carlo test, 15999 runs\r\n"),
            std::string::npos);
  const std::string dashes(71, '-');
  const std::string head =
      "RUN LOG\r\n" + dashes +
      "\r\n     Random Start Dimen-    Final  Iter-              Best for   File"
      "\r\n Run  data? file?  sions   stress ations Instability*  x axes   "
      "saved**\r\n" +
      dashes + "\r\n";
  const std::size_t at = r.find(head);
  ASSERT_NE(at, std::string::npos);
  // Every run's row: the run number in five places, then the randomized flag, the
  // start-file flag and the dimensionality in the columns the heads stand over.
  std::vector<std::string> rows;
  for (const std::string& line : lines(r.substr(at + head.size()))) {
    if (line == dashes) {
      if (rows.size() == 2) continue;  // the rule before the first randomized run
      break;
    }
    rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 16001u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string want = std::to_string(i + 1);
    ASSERT_EQ(rows[i].substr(0, 5), std::string(5 - want.size(), ' ') + want) << rows[i];
    ASSERT_EQ(rows[i].substr(5, 19), i < 2 ? "     0     0      1" : "     1     0      1")
        << rows[i];
  }

  // p = (1 + randomized runs with a stress at most the best real one) / (1 + 15999).
  float best = std::numeric_limits<float>::max();
  std::vector<float> randomized;
  for (const std::string& line : lines(file(fw::files::kNmsLog))) {
    const int runNo = static_cast<int>(num(line.substr(0, 7)));
    const float stress = static_cast<float>(num(line.substr(13, 15)));
    if (runNo <= 2)
      best = std::min(best, stress);
    else
      randomized.push_back(stress);
  }
  ASSERT_EQ(randomized.size(), 15999u);
  int c = 0;
  for (float v : randomized) c += v <= best;
  const std::size_t row = r.find("\r\n   1", r.find("Axes  Minimum"));
  ASSERT_NE(row, std::string::npos);
  EXPECT_NEAR(num(r.substr(row + 2 + 58, 10)), (c + 1.0) / 16000.0, 0.00005);
}

// A stability window longer than the run (the dialog takes up to 999 iterations, a solution
// stops at 500) looks back over the whole run: from iteration 10 on, each listed instability
// is the standard deviation of every stress listed up to it. A window that dropped the first
// stress would miss it.
TEST_F(ScalerRun, StabilityWindowLongerThanTheRunLooksBackOverTheWholeRun) {
  for (const char* lastN : {"999", "501"}) {
    SCOPED_TRACE(lastN);
    auto o = singleRun();
    o.NmsOptions.Axes = "1";
    o.NmsOptions.NMSStepDown = 0;
    o.NmsOptions.MaxIterations = "40";
    o.NmsOptions.NMSStable = "0";
    o.NmsOptions.NMSLastN = lastN;
    o.NmsOptions.ListStress = 1;
    writeInputs(o, twoGradients(4));
    run();
    ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
    const auto ls = lines(file(fw::files::kResult));
    const auto head =
        std::find(ls.begin(), ls.end(), "  Step    Stress Instability  StepLength    Mag(G)");
    ASSERT_NE(head, ls.end());
    std::vector<double> stress;
    int checked = 0;
    for (auto it = head + 1; it != ls.end() && it->size() >= 28; ++it) {
      ASSERT_EQ(num(it->substr(0, 6)), static_cast<double>(stress.size() + 1)) << *it;
      stress.push_back(num(it->substr(6, 10)) / 100.0);
      if (stress.size() < 10) continue;
      const auto sd = [](std::span<const double> s) {
        double mean = 0, var = 0;
        for (double v : s) mean += v / static_cast<double>(s.size());
        for (double v : s) var += (v - mean) * (v - mean) / static_cast<double>(s.size());
        return std::sqrt(var);
      };
      const double listed = num(it->substr(16, 12));
      const double whole = sd(stress);
      const double lastButFirst = sd(std::span(stress).subspan(1));
      EXPECT_NEAR(listed, whole, 2e-7) << *it;
      EXPECT_GT(std::fabs(lastButFirst - whole), 1e-6) << "the near miss must count";
      ++checked;
    }
    EXPECT_EQ(checked, 31);  // iterations 10 to 40
  }
}

// With the runs solved side by side, the caption follows the runs solved so far: it counts
// up through the 50 runs of the first dimensionality instead of staying at run 1.
TEST_F(ScalerRun, CaptionCountsTheRunsSolvedSideBySide) {
  auto o = nmsOptions();
  o.NmsOptions.NMSRealRuns = "50";
  o.NmsOptions.NMSStepDown = 0;
  o.NmsOptions.NmsRandomizationTest = 0;
  writeInputs(o, twoGradients(4, 9));
  fwtest::TempDir logDir;
  const fs::path log = logDir / "meter.log";
  setenv("FW_METER_LOG", log.c_str(), 1);
  setenv("FW_THREADS", "4", 1);
  run();
  unsetenv("FW_THREADS");
  unsetenv("FW_METER_LOG");
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::regex caption("UPDATE Finding 3-d configuration\\. Run ([0-9]+) of 50, real data");
  std::vector<int> shown;
  for (const std::string& line : lines(fwtest::readFile(log))) {
    std::smatch m;
    if (std::regex_match(line, m, caption)) shown.push_back(std::stoi(m[1]));
  }
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), 1);
  EXPECT_GT(shown.back(), 1);
  EXPECT_LE(shown.back(), 50);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

// A run stopped before its first solution has nothing to log: it leaves no run log, and
// none of an earlier run that would read as its own.
TEST_F(ScalerRun, RunThatLogsNothingLeavesNoRunLog) {
  writeInputs(nmsOptions(), twoGradients());
  fwtest::writeFile(work_ / fw::files::kNmsLog,
                    "      1 0 0 2 0.12345678E+02      50  0.00000100\r\n");
  cancelAfter(0);
  run();
  EXPECT_EQ(file(fw::files::kError), "Program interrupted by user.\r\n");
  EXPECT_FALSE(exists(fw::files::kNmsLog));
  EXPECT_FALSE(exists(fw::files::kMigrate));
}

TEST_F(ScalerRun, CancelAndMissingOptionsFile) {
  writeInputs(nmsOptions(), twoGradients());
  for (const int calls : {0, 200}) {  // at the first caption; in the iterations
    SCOPED_TRACE(calls);
    cancelAfter(calls);
    fs::remove(work_ / fw::files::kError);
    run();
    EXPECT_EQ(file(fw::files::kError), "Program interrupted by user.\r\n");
  }
  cancelAfter(-1);
  fs::remove(work_ / fw::files::kOptions);
  fs::remove(work_ / fw::files::kError);
  run();
  EXPECT_EQ(file(fw::files::kError), "Cannot find Fenwix options file\r\n");
}

// Inputs that leave nothing to scale stop the run with the error that says why,
// never with a normal-looking configuration.
TEST_F(ScalerRun, NothingToScaleStops) {
  struct Case {
    const char* name;
    fw::eng::Matrix data;
    int measure;  // 0-based, as the dialog keeps it
  };
  const Case cases[] = {
      {"identical rows, Sorensen", fwtest::matrixByRows(4, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}),
       0},
      {"rows all zero, Euclidean", fwtest::matrixByRows(3, 2, {0, 0, 0, 0, 0, 0}), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = nmsOptions();
    o.NmsOptions.NmsDistance = static_cast<std::uint16_t>(c.measure);
    writeInputs(o, c.data);
    fs::remove(work_ / fw::files::kError);
    run();
    EXPECT_EQ(file(fw::files::kError), "Error solving NMS.  See result file.\r\n");
    const std::string r = file(fw::files::kResult);
    EXPECT_NE(r.find("Every distance between two rows equals"), std::string::npos);
    EXPECT_EQ(r.find("Final stress"), std::string::npos);
  }
}

TEST_F(ScalerRun, DamagedInputNamesWhatFailed) {
  {
    SCOPED_TRACE("a value that is not a number; value (2, 5) is sheet row 7");
    writeInputs(nmsOptions(), twoGradients());
    fwtest::setSheetCell(work_ / fw::files::kWork, 5, 6, std::numeric_limits<double>::quiet_NaN());
    fs::remove(work_ / fw::files::kError);
    run();
    EXPECT_EQ(file(fw::files::kError),
              "Error reading main matrix.\r\n Row:     3\r\nA value is not a number (infinite or "
              "undefined).  Column: Sp5     \r\n");
  }
  {
    // Sorensen distances of such values are ratios that single precision holds, but
    // the values themselves keep a few bits: the solution would be another data set's.
    // dune x 1e-40; and a matrix whose column 1 holds only zeros and column 2 one such
    // value among ordinary ones.
    const std::pair<fw::eng::Matrix, std::string> cases[] = {
        {fwtest::duneMatrix(1e-40), "Column number     1   Name: Achimill\r\n"},
        {fwtest::matrixByRows(3, 3, {0, 2, 1, 0, 3e-40, 1, 0, 1, 4}),
         "Column number     2   Name: Sp2     \r\n"}};
    for (const auto& [data, column] : cases) {
      SCOPED_TRACE("values below single precision: " + column);
      writeInputs(nmsOptions(), data);
      fs::remove(work_ / fw::files::kError);
      run();
      ASSERT_TRUE(exists(fw::files::kError));
      EXPECT_EQ(file(fw::files::kError),
                "A value of the data is below single precision (too small to hold).\r\n"
                "Consider multiplying the data by a constant.\r\n" +
                    column);
      EXPECT_FALSE(exists(fw::files::kGraphRow));
    }
  }
  {
    SCOPED_TRACE("squared distances beyond single precision");
    auto o = nmsOptions();
    o.NmsOptions.NmsDistance = 7;  // squared Euclidean
    writeInputs(o, fwtest::matrixByRows(3, 2, {0, 0, 1e20, 0, 0, 3e20}));
    fs::remove(work_ / fw::files::kError);
    run();
    EXPECT_EQ(file(fw::files::kError),
              "Error calculating distance matrix.\r\nA distance is beyond single precision "
              "(infinite): the data hold values too large\r\nfor this distance measure. "
              "Consider dividing the data by a constant.\r\n");
  }
  {
    SCOPED_TRACE("a best configuration that cannot be written");
    writeInputs(nmsOptions(), twoGradients());
    fs::create_directories(work_ / "CONFIG1.GPH" / "keep");
    fs::remove(work_ / fw::files::kError);
    run();
    // The last line names the file and why.
    EXPECT_EQ(file(fw::files::kError),
              "Error writing graph file.\r\nCould not write " + (work_ / "CONFIG1.GPH").string() +
                  ": " + std::make_error_code(std::errc::is_a_directory).message() + "\r\n");
    fs::remove_all(work_ / "CONFIG1.GPH");
  }
}

// One real run without step-down leaves an empty stress file: the runner's copy of it to
// STRESS.STR (for the scree plot) succeeds and gives an empty file, and the run succeeds.
TEST(ScalerThroughTheRunner, OneRealRunWithoutStepDownCopiesTheEmptyStressFile) {
  fwtest::EngineRun run("SCALER");
  run.set({"NMSRealRuns=1", "NMSStepDown=0"});
  run.main(twoGradients(4, 9));
  ASSERT_TRUE(run.run()) << run.told();
  EXPECT_EQ(run.told(), "");
  EXPECT_EQ(run.read(fw::files::kTempStress), "");
  EXPECT_EQ(run.read(fw::files::kStress), "");
}
