// PRINAX run the way the program runs it: the options file from the settings
// writer, the main matrix as a worksheet, the engine runner loading PRINAX.so
// with the gauge. Printed eigenvalues and graph-file scores are checked against
// NumPy (tests/reference/pca_reference.py); the randomization worksheet is read
// back through the record codec; the error cases check the error file.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/meter.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/pca_reference.inc"

namespace fs = std::filesystem;
using fw::model::AnalysisOptions;
using fwtest::lines;

// Values printed with 3 decimals, and scores written with 5.
constexpr double kPrinted3 = 0.0005 + 1e-6;
constexpr double kGraph5 = 0.00005 + 2e-5;  // plus single-precision scores

struct Data {
  int n = 0, p = 0;
  std::vector<double> byColumns;
  std::vector<std::string> rows, cols;
};

Data reference() {
  Data d;
  d.n = kRefRows;
  d.p = kRefCols;
  d.byColumns.assign(std::begin(kRefData), std::end(kRefData));
  for (int i = 1; i <= d.n; ++i) d.rows.push_back("Plot" + std::to_string(i));
  for (int j = 1; j <= d.p; ++j) d.cols.push_back("Sp" + std::to_string(j));
  return d;
}

Data scaledReference(double factor) {
  Data d = reference();
  for (double& v : d.byColumns) v *= factor;
  return d;
}

fw::eng::Matrix toMatrix(const Data& d) {
  std::vector<double> byRows;
  for (int i = 0; i < d.n; ++i)
    for (int j = 0; j < d.p; ++j) byRows.push_back(d.byColumns[j * d.n + i]);
  return fwtest::matrixByRows(d.n, d.p, byRows, d.rows, d.cols);
}

// One PRINAX run in a fresh working folder.
struct PrinaxRun : fwtest::EngineRun {
  explicit PrinaxRun(const Data& data, const std::function<void(AnalysisOptions&)>& setOptions = {},
                     int cancel = -1, bool withMatrix = true,
                     const std::function<void(const fs::path&)>& prepare = {},
                     const std::function<void(EngineRun&)>& afterMatrix = {})
      : EngineRun("PRINAX") {
    if (prepare) prepare(path());
    cancelAfter = cancel;
    options.Description = "PCA test fixture";
    if (setOptions) setOptions(options);
    if (withMatrix) main(toMatrix(data), "fixture.wk1");
    if (afterMatrix) afterMatrix(*this);
    run();
  }
};

void choose(AnalysisOptions& o, int option) {
  o.PcaOptions.PCAOption = static_cast<std::uint16_t>(option - 1);
}

// The rows of the variance table: axis, eigenvalue, %, cum.%, broken stick.
std::vector<std::vector<double>> varianceRows(const std::string& result) {
  const auto ls = lines(result);
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind("AXIS    Eigenvalue", 0) != 0) continue;
    for (std::size_t k = i + 2; k < ls.size() && ls[k][0] != '-'; ++k) {
      fw::eng::FieldCursor f(ls[k]);
      int axis = 0;
      std::vector<double> row(5);
      EXPECT_TRUE(f.integer(3, axis));
      row[0] = axis;
      for (int c = 1; c <= 4; ++c) EXPECT_TRUE(f.real(14, 3, row[c])) << ls[k];
      rows.push_back(row);
    }
  }
  return rows;
}

struct Graph {
  std::string title, countLine;
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;  // per item
};

Graph readGraph(const fs::path& file) {
  Graph g;
  const auto ls = lines(fwtest::readFile(file));
  EXPECT_GE(ls.size(), 2u);
  g.title = ls[0];
  g.countLine = ls[1];
  for (std::size_t i = 2; i < ls.size(); ++i) {
    fw::eng::FieldCursor f(ls[i]);
    std::string name;
    f.text(8, name);
    g.names.push_back(name);
    std::vector<double> v;
    for (std::size_t c = 8; c + 12 <= ls[i].size(); c += 12) {
      double x = 0;
      EXPECT_TRUE(f.real(12, 5, x));
      v.push_back(x);
    }
    g.values.push_back(v);
  }
  return g;
}

double signOf(double v) { return v < 0 ? -1.0 : 1.0; }

// Scores agree with the reference up to the sign of each axis.
void expectScores(const Graph& g, const double* ref, int n, int axes) {
  ASSERT_EQ(static_cast<int>(g.values.size()), n);
  for (int k = 0; k < axes; ++k) {
    int big = 0;
    for (int i = 1; i < n; ++i)
      if (std::fabs(ref[k * n + i]) > std::fabs(ref[k * n + big])) big = i;
    const double s = signOf(g.values[big][k]) * signOf(ref[k * n + big]);
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(s * g.values[i][k], ref[k * n + i], kGraph5 * (1 + std::fabs(ref[k * n + i])))
          << "axis " << k + 1 << " row " << i + 1;
  }
}

struct OptionCase {
  int option;
  const double* eigenvalues;
  const double* scores;
  const double* brokenStick;
};

class PrinaxAgainstNumpy : public ::testing::TestWithParam<OptionCase> {};

TEST_P(PrinaxAgainstNumpy, VarianceTableAndRowScores) {
  const OptionCase& c = GetParam();
  PrinaxRun run(reference(), [&](AnalysisOptions& o) {
    choose(o, c.option);
    o.PcaOptions.PCAGraphCol = 0;  // no column scores
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto rows = varianceRows(run.result());
  ASSERT_EQ(rows.size(), 5u);
  double total = 0;
  for (int k = 0; k < 5; ++k) total += c.eigenvalues[k];
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(rows[k][0], k + 1);
    EXPECT_NEAR(rows[k][1], c.eigenvalues[k], kPrinted3 * (1 + std::fabs(c.eigenvalues[k]) * 1e-3));
    EXPECT_NEAR(rows[k][2], 100 * c.eigenvalues[k] / total, kPrinted3 * 2);
    EXPECT_NEAR(rows[k][4], c.brokenStick[k], kPrinted3 * (1 + std::fabs(c.brokenStick[k]) * 1e-3));
  }
  EXPECT_NEAR(rows[4][3], 100.0, 0.0015);
  const Graph g = readGraph(run / fw::files::kGraphRow);
  EXPECT_EQ(g.title.substr(0, 16), "PCA test fixture");
  EXPECT_EQ(g.countLine.substr(0, 13), "     8 points");
  expectScores(g, c.scores, kRefRows, 5);
  EXPECT_NE(run.result().find(std::string(34, '*') + " End of PCA "), std::string::npos);
  EXPECT_FALSE(run.has(fw::files::kGraphCol));
}

INSTANTIATE_TEST_SUITE_P(
    Options, PrinaxAgainstNumpy,
    ::testing::Values(OptionCase{1, kRefEigenvalues1, kRefScores1, kRefBrokenStick1},
                      OptionCase{2, kRefEigenvalues2, kRefScores2, kRefBrokenStick2},
                      OptionCase{3, kRefEigenvalues3, kRefScores3, kRefBrokenStick3},
                      OptionCase{4, kRefEigenvalues4, kRefScores4, kRefBrokenStick4}),
    [](const auto& param) { return "Option" + std::to_string(param.param.option); });

// ---------------------------------------------------------------------------
struct Sheet {
  std::uint16_t version = 0;
  int lastCol = -1, lastRow = -1;
  std::map<std::pair<int, int>, std::string> labels;  // (col, row)
  std::map<std::pair<int, int>, double> numbers;
  int integers = 0;
};

Sheet readSheet(const fs::path& file) {
  Sheet s;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return s;
  fw::wk1::RecordStream in(f, 0);
  fw::wk1::Record rec;
  while (in.next(rec) == fw::wk1::RecordStream::Status::Ok) {
    const auto op = static_cast<fw::wk1::Opcode>(rec.opcode);
    if (op == fw::wk1::Opcode::Bof) s.version = fw::wk1::getU16(rec.body());
    if (op == fw::wk1::Opcode::Range) {
      s.lastCol = fw::wk1::getU16(rec.body() + 4);
      s.lastRow = fw::wk1::getU16(rec.body() + 6);
    }
    fw::wk1::Cell cell;
    if (!fw::wk1::decodeCell(rec, cell)) continue;
    if (cell.kind == fw::wk1::CellKind::Label) {
      const std::string_view text(cell.text);
      s.labels[{cell.col, cell.row}] =
          std::string(fw::text::trimRight(text.substr(0, text.find('\0'))));
    } else if (cell.kind == fw::wk1::CellKind::Number)
      s.numbers[{cell.col, cell.row}] = cell.value;
    else
      ++s.integers;
  }
  std::fclose(f);
  return s;
}

void randomTest(AnalysisOptions& o, int runs, int seed) {
  o.PcaOptions.PCARandomizationTest = 1;  // checked: written as 2
  o.PcaOptions.PcaRandomizationRuns = std::to_string(runs);
  o.PcaRandomOptions.RandomOption = 1;  // the user's seed
  o.PcaRandomOptions.Seed = std::to_string(seed);
}

TEST(Prinax, RandomizationWorksheetReadsBackWithEveryRun) {
  const int runs = 19;
  PrinaxRun run(reference(), [&](AnalysisOptions& o) {
    choose(o, 1);
    randomTest(o, runs, 1234);
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string text = run.result();
  EXPECT_NE(text.find("Randomization test requested.          19 runs."), std::string::npos);
  EXPECT_NE(text.find("      1234 = Seed for random number generator."), std::string::npos);
  EXPECT_NE(text.find("BEGINNING RANDOMIZATIONS"), std::string::npos);
  EXPECT_NE(text.find("             19 = number of randomizations"), std::string::npos);
  EXPECT_NE(text.find("APPLICATION OF STOPPING RULES"), std::string::npos);

  const Sheet s = readSheet(run / fw::files::kRandEigs);
  EXPECT_EQ(s.version, 0x0406);
  EXPECT_EQ(s.lastCol, 5);
  EXPECT_EQ(s.lastRow, runs + 1);
  EXPECT_EQ(s.integers, 0);  // no header rows
  EXPECT_EQ((s.labels.at({0, 0})), "Run");
  EXPECT_EQ((s.labels.at({1, 0})), "Eigval 1");
  EXPECT_EQ((s.labels.at({5, 0})), "Eigval 5");
  EXPECT_EQ((s.labels.at({0, 1})), "Observed");
  EXPECT_EQ((s.labels.at({0, 2})), "Run    1");
  EXPECT_EQ((s.labels.at({0, runs + 1})), "Run   19");
  EXPECT_EQ(s.numbers.size(), static_cast<std::size_t>((runs + 1) * 5));
  for (int k = 0; k < 5; ++k)
    EXPECT_TRUE(fwtest::nearRel(s.numbers.at({k + 1, 1}), kRefEigenvalues1[k], 2e-6, 1e-6));
  // Every randomized run of a correlation matrix keeps the trace p.
  for (int r = 2; r <= runs + 1; ++r) {
    double trace = 0;
    for (int k = 1; k <= 5; ++k) trace += s.numbers.at({k, r});
    EXPECT_NEAR(trace, 5.0, 1e-5);
  }

  // The same seed gives the same file.
  PrinaxRun again(reference(), [&](AnalysisOptions& o) {
    choose(o, 1);
    randomTest(o, runs, 1234);
  });
  EXPECT_EQ(fwtest::readFile(again / fw::files::kRandEigs),
            fwtest::readFile(run / fw::files::kRandEigs));
}

TEST(Prinax, OneRandomizationGivesPValuesOfAHalfOrOne) {
  PrinaxRun run(reference(), [&](AnalysisOptions& o) {
    choose(o, 2);
    randomTest(o, 1, 7);
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  int axes = 0;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind("Axis  real data", 0) != 0) continue;
    for (std::size_t k = i + 1; k < ls.size() && ls[k][0] != '-'; ++k, ++axes) {
      const std::string p = ls[k].substr(60, 10);
      EXPECT_TRUE(p == "  0.500000" || p == "  1.000000") << ls[k];
    }
  }
  EXPECT_EQ(axes, 5);
}

// A number in a fixed field, read with "." whatever the locale.
double fieldValue(const std::string& field) {
  const auto first = field.find_first_not_of(' ');
  double v = std::numeric_limits<double>::quiet_NaN();
  if (first != std::string::npos)
    std::from_chars(field.data() + first, field.data() + field.size(), v);
  return v;
}

// The table rows of the randomization results: axis number and the 10-column p field.
std::vector<std::pair<int, std::string>> randomizationRows(const std::string& result) {
  const auto ls = lines(result);
  std::vector<std::pair<int, std::string>> rows;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind("Axis  real data", 0) != 0) continue;
    for (std::size_t k = i + 1; k < ls.size() && ls[k][0] != '-'; ++k)
      rows.emplace_back(std::atoi(ls[k].substr(0, 4).c_str()), ls[k].substr(60, 10));
  }
  return rows;
}

// Three rows, two variables (vegan's varechem, sites 18, 15 and 24, N and P): every
// arrangement of the shuffled columns is equally likely, so over R runs the p of an
// axis has the expectation (1 + R q) / (1 + R), q the share of the 36 arrangements
// whose eigenvalue is at least the observed one: 18 of 36 for axis 1, 24 of 36 for
// axis 2 (reference/randomization_enumeration.py). Allowed: 4 standard deviations
// of the count's binomial share. A shuffle that reaches half of the orders only gives
// 0.668 on axis 1.
TEST(Prinax, RandomizationPOfThreeRowsAsEveryArrangementEquallyLikely) {
  Data d;
  d.n = 3;
  d.p = 2;
  d.byColumns = {19.8, 13.4, 20.2, 42.1, 39.1, 67.7};
  d.rows = {"Site18", "Site15", "Site24"};
  d.cols = {"N", "P"};
  const int runs = 9999;
  PrinaxRun run(d, [&](AnalysisOptions& o) {
    choose(o, 1);
    randomTest(o, runs, 90);
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto rows = randomizationRows(run.result());
  ASSERT_EQ(rows.size(), 2u);
  const double share[] = {18.0 / 36.0, 24.0 / 36.0};
  for (std::size_t k = 0; k < 2; ++k) {
    const double q = share[k], r = runs;
    const double expected = (1 + r * q) / (1 + r);
    const double sd = std::sqrt(r * q * (1 - q)) / (1 + r);
    EXPECT_NEAR(fieldValue(rows[k].second), expected, 4 * sd) << "axis " << k + 1;
  }
}

// 4 rows by 6 columns of thirds: centred, the rows span at most 3 axes.
Data FourRowsInThirds() {
  Data d;
  d.n = 4;
  d.p = 6;
  const double byColumns[] = {5, 19, 4,  0, 7,  18, 8,  5, 4,  9, 3, 16,
                              8, 15, 17, 3, 16, 13, 13, 1, 10, 7, 9, 17};
  for (double v : byColumns) d.byColumns.push_back(v / 3.0);
  for (int i = 1; i <= 4; ++i) d.rows.push_back("Plot" + std::to_string(i));
  for (int j = 1; j <= 6; ++j) d.cols.push_back("Sp" + std::to_string(j));
  return d;
}

// Axes whose eigenvalue is zero within rounding (4 rows centred span 3 axes) get no
// p: the table says "untested" there with a note, and every stopping rule stops by
// axis 3.
TEST(Prinax, AxesWithAZeroEigenvalueAreNotTested) {
  const Data d = FourRowsInThirds();
  for (int option : {1, 2}) {
    SCOPED_TRACE(option);
    PrinaxRun run(d, [&](AnalysisOptions& o) {
      choose(o, option);
      randomTest(o, 19, 31);
    });
    ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
    const std::string text = run.result();
    const auto rows = randomizationRows(text);
    ASSERT_EQ(rows.size(), 6u);
    for (const auto& [axis, p] : rows) {
      if (axis <= 3)
        EXPECT_GT(fieldValue(p), 0.0) << axis << ": " << p;
      else
        EXPECT_EQ(p, "  untested") << axis;
    }
    EXPECT_NE(text.find("Untested axes have an eigenvalue of zero within rounding error: no "
                        "p-value.\r\n"),
              std::string::npos);
    const auto ls = lines(text);
    std::size_t rules = 0;
    for (std::size_t i = 0; i < ls.size(); ++i) {
      if (ls[i].rfind("Last useful", 0) != 0) continue;
      for (std::size_t k = i + 3; k < i + 7 && k < ls.size(); ++k, ++rules)
        EXPECT_LE(std::atoi(ls[k].substr(0, 7).c_str()), 3) << ls[k];
    }
    EXPECT_EQ(rules, 4u);
  }
}

TEST(Prinax, TooManyRunsForTheWorksheet) {
  PrinaxRun run(reference(), [&](AnalysisOptions& o) {
    choose(o, 3);
    randomTest(o, 16001, 5);
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  EXPECT_NE(run.result().find("Spreadsheet of randomization results not written -- too large."),
            std::string::npos);
  EXPECT_FALSE(run.has(fw::files::kRandEigs));
}

// ---------------------------------------------------------------------------
TEST(Prinax, BiplotScoresAreEigenvectorsTimesTheInflationFactor) {
  PrinaxRun run(reference(), [&](AnalysisOptions& o) {
    choose(o, 1);
    o.PcaOptions.PCAGraphCol = 1;  // biplot
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const Graph cols = readGraph(run / fw::files::kGraphCol);
  EXPECT_EQ(cols.countLine, "     5 lines ");
  const Graph rows = readGraph(run / fw::files::kGraphRow);
  // The factor: the smallest ratio of score range to eigenvector range, axes 1-3.
  double factor = 1e30;
  for (int k = 0; k < 3; ++k) {
    double slo = 1e30, shi = -1e30, vlo = 1e30, vhi = -1e30;
    for (const auto& r : rows.values) slo = std::min(slo, r[k]), shi = std::max(shi, r[k]);
    for (int j = 0; j < 5; ++j) {
      const double v = kRefEigenvectors1[k * 5 + j];
      vlo = std::min(vlo, v), vhi = std::max(vhi, v);
    }
    factor = std::min(factor, (shi - slo) / (vhi - vlo));
  }
  const std::string line = " = inflation factor for biplot scores";
  const std::string text = run.result();
  const auto at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  double printed = 0;
  ASSERT_TRUE(fw::eng::parseRealField(text.substr(at - 10, 10), 2, printed));
  EXPECT_NEAR(printed, factor, 0.006);
  for (int k = 0; k < 5; ++k) {
    const double s = signOf(cols.values[0][k]) * signOf(kRefEigenvectors1[k * 5]);
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(s * cols.values[j][k], factor * kRefEigenvectors1[k * 5 + j], 2e-4)
          << k << "," << j;
  }
}

TEST(Prinax, WeightedAverageColumnScoresUseTheRawData) {
  PrinaxRun run(reference(), [&](AnalysisOptions& o) {
    choose(o, 2);
    o.PcaOptions.PCAGraphCol = 2;  // weighted averages
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const Graph rows = readGraph(run / fw::files::kGraphRow);
  const Graph cols = readGraph(run / fw::files::kGraphCol);
  EXPECT_EQ(cols.countLine, "     5 points");
  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 5; ++k) {
      double num = 0, den = 0;
      for (int i = 0; i < 8; ++i) {
        num += kRefData[j * 8 + i] * rows.values[i][k];
        den += kRefData[j * 8 + i];
      }
      EXPECT_NEAR(cols.values[j][k], num / den, 1e-4) << j << "," << k;
    }
  EXPECT_NE(run.result().find("Writing weighted average scores on 5 axes for     5 Species"),
            std::string::npos);
}

TEST(Prinax, NegativeDataGiveAWarningAndNoColumnScores) {
  Data d = reference();
  d.byColumns[3] = -1.0;
  PrinaxRun run(d, [&](AnalysisOptions& o) {
    choose(o, 1);
    o.PcaOptions.PCAGraphCol = 2;
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string text = run.result();
  EXPECT_NE(text.find("Warning: cannot calculated column scores by weighted averaging\r\n"
                      "         because main matrix contains negative numbers."),
            std::string::npos);
  EXPECT_FALSE(run.has(fw::files::kGraphCol));
  EXPECT_NE(text.find(" End of PCA "), std::string::npos);
}

// Eight variables: every table shows eight axes, eigenvectors, scores, graph
// files and the worksheet six.
TEST(Prinax, MoreThanSixVariables) {
  Data d;
  d.n = 12;
  d.p = 8;
  for (int j = 0; j < d.p; ++j)
    for (int i = 0; i < d.n; ++i) d.byColumns.push_back(((i * 7 + j * 13 + i * j) % 11) + j);
  for (int i = 1; i <= d.n; ++i) d.rows.push_back("R" + std::to_string(i));
  for (int j = 1; j <= d.p; ++j) d.cols.push_back("V" + std::to_string(j));
  PrinaxRun run(d, [&](AnalysisOptions& o) {
    choose(o, 2);
    o.PcaOptions.PCAGraphCol = 1;
    o.PcaOptions.PCAPrint = 1;
    randomTest(o, 9, 11);
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string text = run.result();
  EXPECT_EQ(varianceRows(text).size(), 8u);
  // Column 7 of the cross-products matrix: six values, then one on a line of its own.
  auto sp = [&](int j, int k) {
    double mj = 0, mk = 0, s = 0;
    for (int i = 0; i < d.n; ++i) mj += d.byColumns[j * d.n + i], mk += d.byColumns[k * d.n + i];
    mj /= d.n, mk /= d.n;
    for (int i = 0; i < d.n; ++i)
      s += (d.byColumns[j * d.n + i] - mj) * (d.byColumns[k * d.n + i] - mk);
    return s;
  };
  std::vector<double> row7;
  for (int k = 0; k < 7; ++k) row7.push_back(sp(6, k));
  const std::string want = fw::eng::formatted("(A8,6D12.4/8X,D12.4)", {"V7", row7});
  EXPECT_NE(text.find("\r\n" + want), std::string::npos) << want;
  EXPECT_NE(text.find("FIRST 6 EIGENVECTORS, scaled to unit length."), std::string::npos);
  EXPECT_NE(
      text.find(
          "Species            1           2           3           4           5           6  \r\n"),
      std::string::npos);
  const Graph rows = readGraph(run / fw::files::kGraphRow);
  EXPECT_EQ(rows.values.size(), 12u);
  EXPECT_EQ(rows.values[0].size(), 6u);
  EXPECT_EQ(readGraph(run / fw::files::kGraphCol).values.size(), 8u);
  EXPECT_NE(text.find("   8 "), std::string::npos);  // axis 8 of the randomization table
  const Sheet s = readSheet(run / fw::files::kRandEigs);
  EXPECT_EQ(s.lastCol, 6);
  EXPECT_EQ(s.numbers.size(), 10u * 6u);
}

TEST(Prinax, HugeEigenvaluesSwitchTheirTableLineToGeneralFormat) {
  Data d = reference();
  for (double& v : d.byColumns) v *= 1e5;
  PrinaxRun run(d, [&](AnalysisOptions& o) { choose(o, 3); });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  const auto head = std::find_if(ls.begin(), ls.end(),
                                 [](const std::string& l) { return l.rfind("AXIS", 0) == 0; });
  ASSERT_NE(head, ls.end());
  const std::string& first = *(head + 2);  // axis 1
  EXPECT_EQ(first.size(), 3u + 4 * 14);
  EXPECT_EQ(first.find('*'), std::string::npos) << first;
  EXPECT_EQ(first.substr(3, 14).substr(10, 2), "E+") << first;
  double lambda = 0;
  ASSERT_TRUE(fw::eng::parseRealField(first.substr(3, 14), 4, lambda));
  EXPECT_TRUE(fwtest::nearRel(lambda, kRefEigenvalues3[0] * 1e10, 5e-4));
  // The percent column of that line is in general format too: four digits, four blanks.
  EXPECT_EQ(first.substr(17 + 10, 4), "    ") << first;
}

// The scores section of the result file, per row (axes 1..5).
std::vector<std::vector<double>> reportScores(const std::string& result) {
  const auto ls = lines(result);
  const auto head = std::find_if(ls.begin(), ls.end(), [](const std::string& l) {
    return l.rfind("COORDINATES (SCORES) OF", 0) == 0;
  });
  std::vector<std::vector<double>> rows;
  if (head == ls.end()) return rows;
  for (auto it = head + 5; it != ls.end() && (*it)[0] != '-'; ++it) {
    std::vector<double> v;
    for (std::size_t c = 15; c + 13 <= it->size(); c += 13) {
      double x = 0;
      EXPECT_TRUE(fw::eng::parseRealField(it->substr(c, 13), 4, x)) << *it;
      v.push_back(x);
    }
    rows.push_back(v);
  }
  return rows;
}

// Variances and cross-products of data in a small unit (proportions, or dune x 1e-6):
// the eigenvalues are those of the reference times the square of the factor, the
// shares of variance those of the reference, the scores the reference's times the
// factor; no value of the table or of the scores reads 0, none is undefined.
TEST(Prinax, SmallUnitsScaleTheEigenvaluesAndScores) {
  const struct {
    int option;
    const double* eigenvalues;
    const double* brokenStick;
    const double* scores;
  } options[] = {{2, kRefEigenvalues2, kRefBrokenStick2, kRefScores2},
                 {3, kRefEigenvalues3, kRefBrokenStick3, kRefScores3}};
  for (const auto& o : options)
    for (double f : {1e-3, 1e-6, 1e-15}) {
      SCOPED_TRACE(std::to_string(o.option) + " x " + std::to_string(f));
      PrinaxRun run(scaledReference(f), [&](AnalysisOptions& a) {
        choose(a, o.option);
        a.PcaOptions.PCAGraphCol = 0;
      });
      ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
      const std::string r = run.result();
      EXPECT_EQ(r.find("NaN"), std::string::npos);
      const auto table = varianceRows(r);
      ASSERT_EQ(table.size(), 5u);
      double total = 0;
      for (int k = 0; k < 5; ++k) total += o.eigenvalues[k];
      // 4 digits in general format, or 3 decimals where a value is that large.
      auto near = [](double got, double want) {
        return std::fabs(got - want) <= std::max(5e-4 * std::fabs(want), kPrinted3) &&
               (want == 0 || got != 0);
      };
      for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(near(table[k][1], o.eigenvalues[k] * f * f)) << table[k][1];
        EXPECT_TRUE(near(table[k][2], 100 * o.eigenvalues[k] / total)) << table[k][2];
        EXPECT_TRUE(near(table[k][4], o.brokenStick[k] * f * f)) << table[k][4];
      }
      const auto scores = reportScores(r);
      ASSERT_EQ(scores.size(), static_cast<std::size_t>(kRefRows));
      for (int k = 0; k < 5; ++k) {
        int big = 0;
        for (int i = 1; i < kRefRows; ++i)
          if (std::fabs(o.scores[k * kRefRows + i]) > std::fabs(o.scores[k * kRefRows + big]))
            big = i;
        const double sign = signOf(scores[big][k]) * signOf(o.scores[k * kRefRows + big]);
        for (int i = 0; i < kRefRows; ++i) {
          const double want = o.scores[k * kRefRows + i] * f;
          // F13.4 within 0.00005; below it the exponent form's seven digits, of a
          // single-precision score (a millionth of the axis's largest).
          const double largest = std::fabs(o.scores[k * kRefRows + big] * f);
          // Fixed decimals where they show four digits, else an exponent form of five.
          const double tol = std::fabs(want) >= 5e-5 ? 5e-5 + 1e-6 * largest
                                                     : 5e-5 * std::fabs(want) + 1e-6 * largest;
          EXPECT_NEAR(sign * scores[i][k], want, tol) << "axis " << k + 1 << " row " << i + 1;
        }
      }
    }
}

TEST(Prinax, OutputFilesThatCannotBeWritten) {
  // A folder in the way of a file: the graph score file and the eigenvalue worksheet.
  auto block = [](const char* name) {
    return [name](const fs::path& dir) { fs::create_directories(dir / name / "keep"); };
  };
  PrinaxRun graph(
      reference(), [](AnalysisOptions& o) { choose(o, 1); }, -1, true, block(fw::files::kGraphRow));
  EXPECT_EQ(graph.outcome().stage, fw::model::RunStage::EngineFailed);
  EXPECT_NE(graph.result().find("\r\nError writing graph file.  \r\n"
                                "Possibly numbers are too large.  Consider dividing matrix by\r\n"),
            std::string::npos);
  EXPECT_EQ(graph.result().find(" End of PCA "), std::string::npos);

  PrinaxRun sheet(
      reference(),
      [](AnalysisOptions& o) {
        choose(o, 1);
        randomTest(o, 3, 1);
      },
      -1, true, block(fw::files::kRandEigs));
  EXPECT_EQ(sheet.outcome().stage, fw::model::RunStage::EngineFailed);
  EXPECT_NE(sheet.error().find("Error writing eigenvalue spreadsheet."), std::string::npos)
      << sheet.error();
  EXPECT_NE(sheet.error().find("Error opening output file."), std::string::npos);
  EXPECT_EQ(sheet.result().find(" End of PCA "), std::string::npos);
}

TEST(Prinax, OneVariableAndASeedFromTheClock) {
  Data d = reference();
  d.p = 1;
  d.byColumns.resize(8);
  d.cols.resize(1);
  PrinaxRun run(d, [](AnalysisOptions& o) {
    choose(o, 2);
    o.PcaOptions.PCAGraphCol = 0;
    randomTest(o, 4, 0);
    o.PcaRandomOptions.RandomOption = 0;  // seed from the clock: 100 x seconds + hundredths
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string text = run.result();
  EXPECT_NE(text.find("       700 = Seed for random number generator."), std::string::npos);
  const auto rows = varianceRows(text);
  ASSERT_EQ(rows.size(), 1u);
  double ss = 0, mean = 0;
  for (int i = 0; i < 8; ++i) mean += kRefData[i] / 8;
  for (int i = 0; i < 8; ++i) ss += (kRefData[i] - mean) * (kRefData[i] - mean);
  EXPECT_NEAR(rows[0][1], ss, kPrinted3);
  EXPECT_EQ(rows[0][2], 100.0);
  EXPECT_EQ(rows[0][4], rows[0][1]);  // broken stick of one axis is the total
}

// One variable under the default options (correlation, biplot): the scores are the
// standardized values (x - mean) / sqrt(SS / n), here (1, 2, 4): mean 7/3, SS 14/3,
// range 3 / sqrt(14/9) = 2.405351; the one eigenvector is +-1, an arrow from the
// origin, so the factor is that range and the column point sits at +-2.405351.
TEST(Prinax, OneVariableRunsWithTheDefaultBiplot) {
  Data one;
  one.n = 3;
  one.p = 1;
  one.byColumns = {1, 2, 4};
  one.rows = {"A", "B", "C"};
  one.cols = {"Sp1"};
  PrinaxRun run(one);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const double range = 3.0 / std::sqrt(14.0 / 9.0);
  EXPECT_NE(run.result().find("      2.41 = inflation factor for biplot scores"), std::string::npos)
      << run.result();
  const Graph cols = readGraph(run / fw::files::kGraphCol);
  ASSERT_EQ(cols.values.size(), 1u);
  EXPECT_NEAR(std::fabs(cols.values[0][0]), range, 2e-5);
  const Graph rows = readGraph(run / fw::files::kGraphRow);
  ASSERT_EQ(rows.values.size(), 3u);
  EXPECT_NEAR(std::fabs(rows.values[2][0] - rows.values[0][0]), range, 2e-5);
}

TEST(Prinax, TwoVariableCorrelationBiplot) {
  // Both eigenvectors of a 2 x 2 correlation matrix have equal loadings up to
  // sign; the one with a range sets the inflation factor.
  Data two = reference();
  two.p = 2;
  two.byColumns.resize(16);
  two.cols.resize(2);
  PrinaxRun run(two, [](AnalysisOptions& o) {
    choose(o, 1);
    o.PcaOptions.PCAGraphCol = 1;
  });
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  EXPECT_NE(run.result().find(" = inflation factor for biplot scores"), std::string::npos);
}

// ---------------------------------------------------------------------------
TEST(Prinax, ErrorFiles) {
  Data constant = reference();
  for (int i = 0; i < 8; ++i) constant.byColumns[2 * 8 + i] = 4.0;
  Data empty = reference();
  for (int i = 0; i < 8; ++i) empty.byColumns[4 * 8 + i] = 0.0;
  struct Case {
    const char* name;
    Data data;
    std::function<void(AnalysisOptions&)> set;
    bool withMatrix;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"unknown option",
       reference(),
       [](AnalysisOptions& o) { o.PcaOptions.PCAOption = 4; },
       true,
       {"The option \"PCAOption\" is 4, outside its range: a whole number from 0 to 3."}},
      {"constant column, correlation",
       constant,
       [](AnalysisOptions& o) { choose(o, 1); },
       true,
       {"Zero variance in one or more variables;", "Sp3"}},
      {"empty column, weighted averages",
       empty,
       [](AnalysisOptions& o) {
         choose(o, 2);
         o.PcaOptions.PCAGraphCol = 2;
       },
       true,
       {"Empty variables; attempt to divide by zero."}},
      {"no main matrix",
       reference(),
       {},
       false,
       {"Error reading main matrix.", "Could not find or open input file."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrinaxRun run(c.data, c.set, -1, c.withMatrix);
    EXPECT_EQ(run.outcome().stage, fw::model::RunStage::EngineFailed);
    const std::string err = run.error();
    for (const auto& want : c.expected) EXPECT_NE(err.find(want), std::string::npos) << err;
    if (run.has(fw::files::kResult)) {
      EXPECT_EQ(run.result().find(" End of PCA "), std::string::npos);
    }
  }
  // The constant column is no error under the variance-covariance option.
  PrinaxRun cov(constant, [](AnalysisOptions& o) { choose(o, 2); });
  EXPECT_EQ(cov.outcome().stage, fw::model::RunStage::Succeeded) << cov.error();
}

// Inputs whose results would be undefined: each stops with the error that says why,
// naming the row where there is one, and never prints Inf or NaN.
TEST(Prinax, UndefinedResultsStopWithTheirError) {
  Data allConstant = reference();
  for (int j = 0; j < allConstant.p; ++j)
    for (int i = 0; i < 8; ++i) allConstant.byColumns[j * 8 + i] = 3.0 + j;
  Data huge = reference();  // squares from 1e40 up: beyond single precision
  for (double& v : huge.byColumns) v *= 1e20;
  // The worksheet as written, then one cell as another program might have left it.
  auto cell = [](int col, int row, double value) {
    return [=](fwtest::EngineRun& r) { fwtest::setSheetCell(r / "fixture.wk1", col, row, value); };
  };
  struct Case {
    const char* name;
    Data data;
    int option;
    std::function<void(fwtest::EngineRun&)> damage;
    std::string expected;
  };
  const Case cases[] = {
      {"no variance at all",
       allConstant,
       2,
       {},
       "Zero variance in one or more variables;\r\nattempt to divide by zero.\r\n"},
      {"no values at all, noncentered",
       [] {
         Data z = reference();
         std::fill(z.byColumns.begin(), z.byColumns.end(), 0.0);
         return z;
       }(),
       3,
       {},
       "Zero variance in one or more variables;\r\nattempt to divide by zero.\r\n"},
      {"variance beyond single precision",
       huge,
       2,
       {},
       "Eigenvalues are beyond single precision (too large to hold).\r\n"
       "Consider dividing the data by a constant.\r\n"},
      {"cross-products beyond single precision",
       huge,
       3,
       {},
       "Eigenvalues are beyond single precision (too large to hold).\r\n"
       "Consider dividing the data by a constant.\r\n"},
      {"variance below single precision",
       scaledReference(1e-25),
       2,
       {},
       "Eigenvalues are below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\n"},
      {"cross-products below single precision",
       scaledReference(1e-25),
       3,
       {},
       "Eigenvalues are below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\n"},
      // 12e-45 and the other values of Sp1 keep one or two bits.
      {"data below single precision",
       scaledReference(1e-45),
       1,
       {},
       "A value of the data is below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\n"
       "Column number     1   Name: Sp1     \r\n"},
      // Row 3, column 2 of the data is sheet row 7 (1-based): the message names the data
      // row and the column, although the worksheet is read by columns.
      {"not a number", reference(), 1, cell(2, 6, std::numeric_limits<double>::quiet_NaN()),
       "Error reading main matrix.\r\n Row:     3\r\nA value is not a number (infinite or "
       "undefined).  Column: Sp2     \r\n"},
      {"infinity", reference(), 2, cell(5, 4, -std::numeric_limits<double>::infinity()),
       "Error reading main matrix.\r\n Row:     1\r\nA value is not a number (infinite or "
       "undefined).  Column: Sp5     \r\n"},
      {"beyond single precision", reference(), 2, cell(1, 11, 1e39),
       "Error reading main matrix.\r\n Row:     8\r\nA value is too large for single "
       "precision.  Column: Sp1     \r\n"},
      // 8 rows written, 10 announced: row 9 is missing.
      {"row missing", reference(), 1, cell(0, 0, 10),
       "Error reading main matrix.\r\n Row:     9\r\nError reading row names.\r\n"
       "10 rows announced in cell A1, the file holds 8.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrinaxRun run(
        c.data, [&](AnalysisOptions& o) { choose(o, c.option); }, -1, true, {}, c.damage);
    EXPECT_EQ(run.outcome().stage, fw::model::RunStage::EngineFailed);
    EXPECT_EQ(run.error(), c.expected);
    if (run.has(fw::files::kResult)) {
      const std::string r = run.result();
      EXPECT_EQ(r.find("NaN"), std::string::npos);
      EXPECT_EQ(r.find("Inf"), std::string::npos);
    }
  }
  // A row count far beyond what the file holds names a missing row, not the memory.
  PrinaxRun beyond(
      reference(), [](AnalysisOptions& o) { choose(o, 1); }, -1, true, {}, cell(0, 0, 20000));
  EXPECT_EQ(beyond.outcome().stage, fw::model::RunStage::EngineFailed);
  EXPECT_NE(beyond.error().find("Error reading row names."), std::string::npos) << beyond.error();
  // The correlation matrix does not depend on the scale: the huge data give the
  // eigenvalues of the reference.
  PrinaxRun scaled(huge, [](AnalysisOptions& o) { choose(o, 1); });
  ASSERT_EQ(scaled.outcome().stage, fw::model::RunStage::Succeeded) << scaled.error();
  const auto rows = varianceRows(scaled.result());
  ASSERT_EQ(rows.size(), 5u);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(rows[k][1], kRefEigenvalues1[k], kPrinted3) << "axis " << k + 1;
}

// The scaled eigenvectors (FIRST q EIGENVECTORS, each scaled ...) row by row.
std::vector<std::vector<double>> scaledVectors(const std::string& result, int p) {
  const auto ls = lines(result);
  const auto head = std::find_if(ls.begin(), ls.end(), [](const std::string& l) {
    return l.find("EIGENVECTORS, each scaled to its standard deviation") != std::string::npos;
  });
  std::vector<std::vector<double>> rows;
  if (head == ls.end()) return rows;
  for (auto it = head + 9; it != ls.end() && static_cast<int>(rows.size()) < p; ++it) {
    fw::eng::FieldCursor f(*it);
    std::string name;
    f.text(8, name);
    std::vector<double> v(6);
    for (double& x : v) EXPECT_TRUE(f.real(12, 4, x)) << *it;
    rows.push_back(v);
  }
  return rows;
}

TEST(Prinax, ZeroEigenvaluesOfFewRowsScaleToZero) {
  // 4 rows by 6 columns (thirds): centred, the rows span at most 3 axes, so axes 4
  // to 6 have eigenvalue 0, which rounding leaves a hair below it with these values.
  const Data d = FourRowsInThirds();
  for (int option : {1, 2, 3}) {
    SCOPED_TRACE(option);
    PrinaxRun run(d, [&](AnalysisOptions& o) { choose(o, option); });
    ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
    const std::string r = run.result();
    EXPECT_EQ(r.find("NaN"), std::string::npos);
    const auto rows = scaledVectors(r, 6);
    ASSERT_EQ(rows.size(), 6u);
    // Noncentered data span 4 axes; centred data 3.
    const std::size_t zeroFrom = option == 3 ? 4 : 3;
    for (const auto& row : rows)
      for (std::size_t k = zeroFrom; k < 6; ++k)
        EXPECT_EQ(std::fabs(row[k]), 0.0) << "axis " << k + 1;
  }
}

TEST(Prinax, CancelDuringTheEigenanalysis) {
  // Count the gauge calls up to the eigenanalysis caption in a run that is not
  // cancelled, then cancel the call after it.
  fwtest::TempDir logDir;
  const fs::path log = logDir / "meter.log";
  ::setenv(FW_METER_LOG_ENV, log.c_str(), 1);
  {
    PrinaxRun counted(reference(), [](AnalysisOptions& o) { choose(o, 1); });
  }
  ::unsetenv(FW_METER_LOG_ENV);
  const auto calls = lines(fwtest::readFile(log));
  int at = -1;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == "UPDATE Performing eigenanalysis...") at = static_cast<int>(i);
  ASSERT_GE(at, 0);
  ASSERT_TRUE(calls[at + 1].rfind("GAUGE", 0) == 0);
  PrinaxRun run(
      reference(), [](AnalysisOptions& o) { choose(o, 1); }, at + 1);
  EXPECT_EQ(run.outcome().stage, fw::model::RunStage::EngineFailed);
  EXPECT_EQ(run.error(), "Program interrupted by user.\r\n");
  EXPECT_FALSE(run.has(fw::files::kResult));  // a cancelled run's report is dropped
}

TEST(Prinax, CrossProductsMatrixOnRequestAndASecondRunGivesTheSameResult) {
  auto set = [](AnalysisOptions& o) {
    choose(o, 4);
    o.PcaOptions.PCAPrint = 1;
  };
  PrinaxRun first(reference(), set);
  ASSERT_EQ(first.outcome().stage, fw::model::RunStage::Succeeded) << first.error();
  const std::string text = first.result();
  // Sorensen: the diagonal prints as 0.1000D+01.
  EXPECT_NE(text.find("CROSS-PRODUCTS MATRIX\r\n---------------------\r\nSp1       0.1000D+01\r\n"),
            std::string::npos);
  PrinaxRun second(reference(), set);
  EXPECT_EQ(second.result(), text);
}

}  // namespace
