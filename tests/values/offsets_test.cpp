// Every variance, standard deviation and higher moment the program computes, and what it
// builds on them, at offsets of 0, 1,000,000 and 16,000,000 added to the data (or to every
// distance) where the statistic does not depend on the offset: the engines run the way the
// program runs them, the graphs' statistics and the kernels without a run are called as their
// windows and engines call them. Each gives R's value (offsets_reference.R, from the data
// without the offset) within the digits it is printed or kept with, and at every offset the
// value it gives without one. A sum of squares less a squared sum over n loses the spread once
// the values share such a part: distances in metres with 4,000,000 added gave the Mantel
// test a negative variance. The dune data (whole numbers) and the environmental variables in
// whole numbers stay exact in single precision at every offset here; varechem's variables (one
// or two decimals) do not at 2,000,000, where CCA's axes and its test take them as typed.
//
// The statistics of the kind that no offset can reach are computed the same way and held by
// their own tests: the spreads of the randomized statistics of indicator values (maxima of at
// most 100) and of the species-area curves (species counts, distances from 0 to 1), NMS's
// instability and the spread of PLACER's fit stresses (stresses of 0 to 1), the spread of
// PERMANOVA's randomized F, TWINSPAN's turn of the species (whole numbers, exact), and the
// variances of the numbers of trees in the quadrats of a tree summary (counts of trees).
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/text.h"
#include "fenwix/graph/graph_reports.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/graph/worksheet_source.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/ordination/polar.h"
#include "fenwix/results/dendfile.h"
#include "fenwix/results/grfile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "margins_outliers.h"
#include "mrpp_stat.h"

namespace {

#include "offsets_reference.inc"

using fw::eng::Matrix;
using Values = std::vector<double>;

constexpr double kOffsets[] = {0.0, 1e6, 1.6e7};
constexpr int kUnits = 20, kSpecies = 30, kVariables = 3;

// A number as the reports and the data files write it (see below).
double number(std::string_view s);

// `v` as typed with `decimals` decimals, whatever the locale ("60.0027", never "60,0027").
std::string typedText(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// ---- the data at an offset -----------------------------------------------------------------

Matrix dune(double offset) {
  Matrix m = fwtest::duneMatrix();
  for (float& v : m.xmat) v = static_cast<float>(v + offset);
  return m;
}

// A1 (times 10), Moisture and Manure of the dune units (tests/data/field/dune_env.csv, as R's
// script reads them), by units.
std::vector<double> environmentValues() {
  std::vector<double> v;
  for (const std::vector<double>& row :
       fwtest::fieldTable("dune_env", {"A1", "Moisture", "Manure"}))
    for (std::size_t j = 0; j < row.size(); ++j)
      v.push_back(j == 0 ? std::round(10 * row[j]) : row[j]);
  EXPECT_EQ(v.size(), static_cast<std::size_t>(kUnits * kVariables));
  return v;
}

// The three variables, each plus `offset`.
Matrix environment(double offset) {
  std::vector<double> v = environmentValues();
  for (double& x : v) x += offset;
  Matrix m = fwtest::matrixByRows(kUnits, kVariables, v, fwtest::duneMatrix().rowname,
                                  {"A1", "Moisture", "Manure"});
  m.acols = "Env     ";
  return m;
}

// An n x n distance matrix with `offset` added off the diagonal.
Matrix distances(std::span<const double> d, int n, double offset) {
  std::vector<double> v(d.begin(), d.end());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) v[static_cast<std::size_t>(i) * n + j] += offset;
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back("U" + std::to_string(i));
  return fwtest::matrixByRows(n, n, v, names, names);
}

// ---- reading the reports -----------------------------------------------------------------------

double number(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  double v = std::nan("");
  if (first == std::string_view::npos) return v;
  std::string t(s.substr(first));
  // The reports' exponent forms drop the leading zero (".574210E+04").
  if (t[0] == '.' || (t[0] == '-' && t.size() > 1 && t[1] == '.'))
    t.insert(t[0] == '-' ? 1 : 0, "0");
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The line of `text` that holds `label` (from line `from` on); fails the test when none does.
std::size_t lineWith(const std::vector<std::string>& lines, const std::string& label,
                     std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(label) != std::string::npos) return i;
  ADD_FAILURE() << "no line with \"" << label << "\"";
  return lines.size();
}

// The number printed before `label` on its line (or after it, `after`).
double valueBy(const std::vector<std::string>& lines, const std::string& label,
               bool after = false) {
  const std::size_t i = lineWith(lines, label);
  if (i == lines.size()) return std::nan("");
  const std::size_t at = lines[i].find(label);
  return after ? number(std::string_view(lines[i]).substr(at + label.size()))
               : number(std::string_view(lines[i]).substr(0, at));
}

// The `count` numbers that follow `label` on its line.
Values numbersAfter(const std::vector<std::string>& lines, const std::string& label, int count) {
  Values v;
  const std::size_t i = lineWith(lines, label);
  if (i == lines.size()) return v;
  for (const std::string& w : words(lines[i].substr(lines[i].find(label) + label.size())))
    if (static_cast<int>(v.size()) < count) v.push_back(number(w));
  return v;
}

// Runs `run` and gives its report, line by line; fails the test when the run fails.
std::vector<std::string> report(fwtest::EngineRun& run) {
  if (!run.run()) {
    ADD_FAILURE() << run.told();
    return {};
  }
  return fwtest::lines(run.result());
}

// Runs `run` and gives the matrix it writes to `file`; fails the test (and gives an empty
// matrix) when the run fails.
Matrix written(fwtest::EngineRun& run, const std::string& file) {
  if (!run.run()) {
    ADD_FAILURE() << run.told();
    return {};
  }
  return fwtest::readMatrix(run / file);
}

// ---- the statistics --------------------------------------------------------------------------

// The Mantel test of two 6 x 6 distance matrices, the second with the offset: r and the
// variance of Z over 9,999 randomized runs (seed 9), or r, Var(Z) and t of the asymptotic test.
std::vector<std::string> mantel(double offset, bool randomization) {
  fwtest::EngineRun run("MATCORR");
  run.set({"MantelMainMatrix=1", "MantelSecondMatrix=1", "MantelListFirst=0", "MantelListSecond=0",
           "WriteMantelList=0",
           randomization ? "MantelRandomizationTest=1" : "MantelRandomizationTest=0",
           "MantelRandomizationRuns=9999", "MantelRandomOption=1", "MantelRandomSeeds=9"});
  run.main(distances(kMantelFirst, 6, 0));
  run.second(distances(kMantelSecond, 6, offset));
  return report(run);
}
Values mantelRandomized(double offset) {
  const auto lines = mantel(offset, true);
  return {valueBy(lines, " = r = Standardized Mantel statistic"),
          valueBy(lines, " = Variance of Z from randomized runs")};
}
Values mantelAsymptotic(double offset) {
  const auto lines = mantel(offset, false);
  return {valueBy(lines, "STANDARDIZED MANTEL STATISTIC:", true),
          valueBy(lines, "VARIANCE OF Z =", true), valueBy(lines, " t =", true)};
}

// MARGINS' standard deviation, skewness and kurtosis of every row or every column of `m`, as
// printed.
std::vector<std::string> summariesOf(const Matrix& m, bool rows) {
  fwtest::EngineRun run("MARGINS");
  run.set({"RowColOutliersOption=1", "RowColOption=2"});
  run.main(m);
  const auto lines = report(run);
  const int n = rows ? m.nrows : m.ncols;
  // The rows' block first, then the columns'.
  std::size_t block = lineWith(lines, "Summary of:");
  if (!rows && block < lines.size()) block = lineWith(lines, "Summary of:", block + 1);
  const std::size_t items = lineWith(lines, " Num.  Name", block) + 2;
  const std::size_t shape = lineWith(lines, "Skewness  Kurtosis", block) + 2;
  std::vector<std::string> printed;
  for (int i = 0; i < n && shape + i < lines.size(); ++i) {
    const auto item = words(lines[items + i]), tail = words(lines[shape + i]);
    if (item.size() < 4 || tail.size() < 4) return {};
    printed.insert(printed.end(), {item[3], tail[2], tail[3]});
  }
  return printed;
}
// The standard deviation, skewness and kurtosis of every row or every column of dune.
Values summaries(double offset, bool rows) {
  Values v;
  for (const std::string& w : summariesOf(dune(offset), rows)) v.push_back(number(w));
  return v;
}
Values rowSummaries(double offset) { return summaries(offset, true); }
Values columnSummaries(double offset) { return summaries(offset, false); }

// The distribution of A1: its variance, standard deviation and skewness.
Values distribution(double offset) {
  fwtest::EngineRun run("DENSITY");
  run.set({"DistributionVariable=A1", "DistributionType=0"});
  run.main(environment(offset));
  const auto lines = report(run);
  return {valueBy(lines, " = variance"), valueBy(lines, " = standard deviation"),
          valueBy(lines, " = skewness")};
}

// The dominance curves' standard deviation of every column of `m`.
Values dominanceOf(const Matrix& m) {
  fwtest::EngineRun run("RANKABUN");
  run.main(m);
  const auto lines = report(run);
  const std::size_t head = lineWith(lines, "RankAbun   Log(SumAbund)");
  Values v;
  for (int j = 0; j < m.ncols && head + 1 + j < lines.size(); ++j) {
    const auto w = words(lines[head + 1 + j]);
    if (w.size() < 8) return {};
    v.push_back(number(w[7]));
  }
  return v;
}
// The dominance curves' standard deviation of every species.
Values dominance(double offset) { return dominanceOf(dune(offset)); }

// PCA's first ten eigenvalues, of the correlation matrix or the centred cross products.
Values components(double offset, int option) {
  fwtest::EngineRun run("PRINAX");
  run.set("PCAOption=" + std::to_string(option));
  run.main(dune(offset));
  const auto lines = report(run);
  const std::size_t head = lineWith(lines, "AXIS    Eigenvalue");
  Values v;
  for (std::size_t i = head + 1; i < lines.size() && v.size() < 10; ++i) {
    const auto w = words(lines[i]);
    if (w.size() >= 2 && w[0] == std::to_string(v.size() + 1)) v.push_back(number(w[1]));
  }
  return v;
}
Values correlationComponents(double offset) { return components(offset, 0); }
Values covarianceComponents(double offset) { return components(offset, 1); }

// Every column of `m` as standard deviates (MODIFY), unit by unit.
Values deviatesOf(const Matrix& m) {
  fwtest::EngineRun run("MODIFY");
  run.set({"ModifyOption=0", "TransOption=11", "RowCol=1"});
  run.main(m);
  const Matrix d = written(run, fw::files::kTemp);
  return Values(d.xmat.begin(), d.xmat.end());
}
Values deviates(double offset) { return deviatesOf(dune(offset)); }

// LINKAGE's two-way run of `m` with the columns relativized to standard deviates, Euclidean
// distances and group average: the fusion levels in the order of fusion, from the two-way
// file, of the columns, or of the rows and then the columns (`rows`).
Values levelsOf(const Matrix& m, bool rows) {
  fwtest::EngineRun run("LINKAGE");
  run.set({"ClustrDistance=3", "ClustrMethod=3", "ClusterTwoWay=1", "ColumnRel=3", "CrudeDen=0",
           "TwoWayMainFileAge=133849152000000000"});
  run.main(m);
  if (!run.run()) {
    ADD_FAILURE() << run.told();
    return {};
  }
  fw::dendro::TwoWayDendrogram t;
  if (!fw::dendro::readTwoWay(run / fw::files::kTwoWay, t)) return {};
  Values v;
  if (rows)
    for (const auto& f : t.rows.fusions) v.push_back(f.level);
  for (const auto& f : t.columns.fusions) v.push_back(f.level);
  return v;
}
Values columnLevelsOf(const Matrix& m) { return levelsOf(m, false); }
// The species' fusion levels of dune.
Values speciesLevels(double offset) { return columnLevelsOf(dune(offset)); }

// CCA of `species` on the variables of `env`: the eigenvalues and the species-environment
// correlations of the three axes.
Values canonicalOf(const Matrix& species, const Matrix& env) {
  fwtest::EngineRun run("DIRGRAD");
  run.request.expectGraphFiles = true;
  run.main(species);
  run.second(env);
  const auto lines = report(run);
  Values v = numbersAfter(lines, "Eigenvalue                      ", 3);
  const Values r = numbersAfter(lines, "Pearson Correlation, Spp-Envt*  ", 3);
  v.insert(v.end(), r.begin(), r.end());
  return v;
}
// CCA of dune on the environmental variables with the offset.
Values canonical(double offset) { return canonicalOf(dune(0), environment(offset)); }

// The distances among the rows of `m` in the measure of setup code `measure` (5: correlation,
// (1 - r) / 2), written by PAIRWISE, pair by pair.
Values distancesOf(const Matrix& m, int measure) {
  fwtest::EngineRun run("PAIRWISE");
  run.set({"Distance=" + std::to_string(measure), "WriteTo=2", "SpreadsheetFileType=0",
           "WriteSpreadsheetFile=@dist.wk1"});
  run.main(m);
  const Matrix d = written(run, "dist.wk1");
  Values v;
  for (int i = 0; i < d.nrows; ++i)
    for (int j = i + 1; j < d.ncols; ++j) v.push_back(d.x(i, j));
  return v;
}
Values correlationDistancesOf(const Matrix& m) { return distancesOf(m, 5); }
// The correlation distances among dune's units.
Values correlationDistances(double offset) { return correlationDistancesOf(dune(offset)); }

// The 2-D graph's points at A1 and Manure, and dune with the offset as the main matrix.
std::vector<fw::graph::GraphPoint> graphPoints() {
  const std::vector<double> env = environmentValues();
  std::vector<fw::graph::GraphPoint> points(kUnits);
  for (int i = 0; i < kUnits; ++i) {
    points[i].Coord[1] = static_cast<float>(env[i * kVariables]);
    points[i].Coord[2] = static_cast<float>(env[i * kVariables + 2]);
  }
  return points;
}
std::vector<fw::graph::MatrixRow> graphMatrix(double offset) {
  const Matrix m = dune(offset);
  std::vector<fw::graph::MatrixRow> rows(kUnits);
  for (int i = 0; i < kUnits; ++i)
    rows[i].assign(m.xmat.begin() + i * kSpecies, m.xmat.begin() + (i + 1) * kSpecies);
  return rows;
}

// The percent of variance under the correlation measure, over one axis and over two.
Values varianceShares(double offset) {
  const fw::graph::VarianceResult r =
      fw::graph::PercentOfVariance(graphPoints(), graphMatrix(offset), 5, 2, {});
  if (r.error != 0 || r.empty) return {};
  return {r.r2[0], r.r2[1]};
}

// Pearson r of Achimill with axis 1 and the slope of its regression line.
Values axisCorrelation(double offset) {
  const fw::graph::CorrelationResult r =
      fw::graph::PearsonWithColumn(graphPoints(), graphMatrix(offset), 0, 1);
  if (!r.ok) return {};
  return {r.R, r.Slope};
}

// MRPP's variance and skewness of delta and T, on distances with the offset (units 1-5 and
// 6-10 in two groups).
Values mrppMoments(double offset) {
  const Matrix d = distances(kMrppDistances, 10, offset);
  const std::vector<double> wide(d.xmat.begin(), d.xmat.end());
  const std::vector<int> groupOf = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, sizes = {5, 5};
  fw::grouptests::MrppResult r;
  if (fw::grouptests::mrppStatistic({10, wide, groupOf, sizes, fw::grouptests::Weighting::Size}, r))
    return {};
  return {r.mean - offset, r.variance, r.skewness, r.t};
}

// The Bray-Curtis variance-regression's first endpoint and its spread, on distances with the
// offset.
Values polarSpread(double offset) {
  const Matrix d = distances(kMrppDistances, 10, offset);
  fw::ord::polar::SquareDistances square(10);
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) square.set(i, j, d.x(i, j));
  fw::ord::polar::Endpoints e;
  fw::ord::polar::varianceRegressionEndpoints(square, e, {}, 0.5f);
  return {static_cast<double>(e.a), e.varianceA};
}

// DIGEST's summary of `m` read as compact data (the columns numbered 1 to p in their order,
// each value as typed with `decimals` decimals, the zeros left out as the format leaves them):
// the standard deviation of every unit, the variance of the units' totals, and the standard
// deviation of every column, as printed.
// DIGEST's report of `m` read as compact data (as digestOf reads it) with `settings`.
std::vector<std::string> compactReport(const Matrix& m, int decimals,
                                       const std::vector<std::string>& settings) {
  std::string species, data;
  for (int j = 0; j < m.ncols; ++j) {
    std::string number = std::to_string(j + 1);
    species += std::string(4 - number.size(), ' ') + number + " " + m.colname[j] + " " +
               std::string(fw::text::trimRight(m.colname[j])) + "\r\n";
  }
  for (int i = 0; i < m.nrows; ++i) {
    data += std::string(fw::text::trimRight(m.rowname[i])) + "\r\n";
    for (int j = 0, pairs = 0; j < m.ncols; ++j) {
      if (m.x(i, j) == 0) continue;
      data += std::to_string(j + 1) + " " + typedText(m.held(i, j), decimals) +
              (++pairs % 6 == 0 ? "\r\n" : " ");
    }
    data += "/\r\n";
  }
  fwtest::EngineRun run("DIGEST");
  fwtest::writeFile(run / "data.txt", data);
  fwtest::writeFile(run / "species.txt", species);
  run.set({"ImportName=@data.txt", "SpeciesFile=@species.txt", "SummaryType=2", "CompactDataType=1",
           "CompactAggregate=0", "CompactRowName=Plots", "CompactColName=Species",
           "Breakpoints=0"});
  run.set(settings);
  return report(run);
}
std::vector<std::string> digestOf(const Matrix& m, int decimals, Values& v) {
  const auto lines = compactReport(m, decimals, {"Statistical=1", "Verification=0", "TreeList=0"});
  std::vector<std::string> printed;
  // The units' block first, then the species'; the standard deviation is each line's fourth
  // word, after the number, the name and the mean.
  const auto block = [&](std::size_t from, int n) {
    const std::size_t head = lineWith(lines, "Stand.Dev.", from);
    for (int k = 0; k < n && head + 2 + k < lines.size(); ++k) {
      const auto w = words(lines[head + 2 + k]);
      printed.push_back(w.size() > 3 ? w[3] : std::string());
    }
    return head + 2;
  };
  const std::size_t units = block(0, m.nrows);
  const std::size_t totals = lineWith(lines, "Variance of totals of", units);
  printed.push_back(totals < lines.size() ? words(lines[totals]).back() : std::string());
  block(totals, m.ncols);
  v.clear();
  for (const std::string& w : printed) v.push_back(w.empty() ? std::nan("") : number(w));
  return printed;
}
Values digestSpreads(double offset) {
  Values v;
  digestOf(dune(offset), 0, v);
  return v;
}

// The outlier ranking's standard deviation of the average distances, on distances with the
// offset: MRPP's, times 9, so that every average is a whole number.
Values outlierSpread(double offset) {
  fw::eng::WideDistances d;
  d.items = 10;
  d.values.assign(45, 0.0);
  d.bounds.assign(45, 0.0);
  for (int i = 1; i < 10; ++i)
    for (int j = 0; j < i; ++j)
      d.values[fw::eng::PackedDistances::index(i, j)] = 9 * kMrppDistances[i * 10 + j] + offset;
  fw::summary::margins::Ranking r;
  if (!fw::summary::margins::averageDistances(d, {}, r)) return {};
  return {r.sd};
}

// PRODUCT's A'E of `a` and `e`, their columns normalized first: the correlations of a's
// columns with e's, from the new second matrix.
Values productOf(const Matrix& a, const Matrix& e) {
  fwtest::EngineRun run("PRODUCT");
  run.set({"MultiplyType=0", "Normalize=1", "Divide=0"});
  run.main(a);
  run.second(e);
  const Matrix m = written(run, fw::files::kTemp2);
  return Values(m.xmat.begin(), m.xmat.end());
}
// PRODUCT's A'E of dune and the three variables, both with the offset: the species'
// correlations with the variables.
Values productCorrelations(double offset) { return productOf(dune(offset), environment(offset)); }

// ---- the list ------------------------------------------------------------------------------

// The tolerance of one value: `absolute` plus `relative` of the reference (the digits it is
// printed or kept with).
struct Tolerance {
  double absolute = 0, relative = 0;
};

struct OffsetCase {
  const char* statistic;
  Values (*at)(double offset);
  Values reference;
  // Repeated over the values in turn (one for all, or one for each value of a group).
  std::vector<Tolerance> tolerance;
  // The same against the run without the offset, where it is narrower (a value estimated
  // from random runs, which the offset does not change); empty: `tolerance`.
  std::vector<Tolerance> same = {};
};

// Four standard errors of a variance estimated from 9,999 randomized runs, from the exact
// fourth central moment of Z over all relabellings.
double randomizedVarianceError() {
  const double runs = 9999, v = kMantelVariance[0];
  return 4 * std::sqrt((kMantelFourthMoment[0] - v * v * (runs - 3) / (runs - 1)) / runs);
}

// E12.4 and G12.4 keep 4 digits, G15.6 six; F12.6 six decimals; F10.3, F9.3 three; values
// kept in single precision about 1e-6 of themselves.
const Tolerance kFourDigits{0, 5e-4 + 1e-6}, kSixDigits{0, 5e-6 + 1e-7},
    kThreeDecimals{5e-4 + 1e-6, 0}, kSixDecimals{5e-6, 0}, kSingle{1e-6, 2e-6};

template <std::size_t N>
Values all(const double (&v)[N]) {
  return Values(v, v + N);
}

std::vector<OffsetCase> offsetCases() {
  return {
      {"Mantel test, randomized: r and the variance of Z",
       mantelRandomized,
       {kMantelR[0], kMantelVariance[0]},
       {{kSixDecimals}, {randomizedVarianceError(), 0}},
       {kSixDecimals, {0, 5e-6}}},
      {"Mantel test, asymptotic: r, Var(Z) and t",
       mantelAsymptotic,
       {kMantelR[0], kMantelVariance[0], kMantelT[0]},
       {kSixDecimals, kFourDigits, {5e-5 + 1e-7, 0}}},
      {"Row summary: standard deviation, skewness, kurtosis",
       rowSummaries,
       all(kRowMoments),
       {kFourDigits, kThreeDecimals, kThreeDecimals}},
      {"Column summary: standard deviation, skewness, kurtosis",
       columnSummaries,
       all(kColumnMoments),
       {kFourDigits, kThreeDecimals, kThreeDecimals}},
      {"Distributions: variance, standard deviation, skewness",
       distribution,
       all(kDensityMoments),
       {kFourDigits}},
      {"Dominance curves: standard deviations", dominance, all(kSpeciesDeviations), {kSixDigits}},
      {"PCA of correlations: eigenvalues",
       correlationComponents,
       all(kPcaCorrelation),
       {kThreeDecimals}},
      {"PCA of variances and covariances: eigenvalues",
       covarianceComponents,
       all(kPcaCovariance),
       {{5e-4, 2e-6}}},
      {"Standard deviates by columns", deviates, all(kColumnDeviates), {kSingle}},
      {"LINKAGE, species as standard deviates: fusion levels",
       speciesLevels,
       all(kLinkageSpeciesLevels),
       {{0, 5e-5 + 2e-6}}},
      {"CCA on variables with the offset: eigenvalues, species-environment r",
       canonical,
       {kCcaEigenvalues[0], kCcaEigenvalues[1], kCcaEigenvalues[2], kCcaSpeciesEnvironment[0],
        kCcaSpeciesEnvironment[1], kCcaSpeciesEnvironment[2]},
       {kThreeDecimals}},
      {"Correlation distances", correlationDistances, all(kCorrelationDistances), {kSingle}},
      {"2-D graph: percent of variance under correlation",
       varianceShares,
       all(kVarianceShares),
       {kSingle}},
      {"2-D graph: Pearson r and slope with an axis",
       axisCorrelation,
       all(kPearsonAxis),
       {kSingle}},
      {"MRPP: mean less the offset, variance and skewness of delta, T",
       mrppMoments,
       all(kMrppMoments),
       {{1e-9, 1e-9}}},
      {"Bray-Curtis variance-regression: endpoint and spread",
       polarSpread,
       all(kPolarSpread),
       {kSingle}},
      {"Quadrat summary: standard deviations of units and species, variance of totals",
       digestSpreads,
       all(kDigestSpreads),
       {kFourDigits}},
      {"Outliers: spread of the average distances", outlierSpread, all(kOutlierSpread), {kSingle}},
      {"Matrix product of normalized columns: correlations",
       productCorrelations,
       all(kProductCorrelations),
       {kSingle}},
  };
}

}  // namespace

// Each statistic at each offset: R's value within its tolerance, and the value it gives
// without the offset within the same.
TEST(Offsets, EveryMomentIsTheSameAtEveryOffsetAndRs) {
  for (const OffsetCase& c : offsetCases()) {
    SCOPED_TRACE(c.statistic);
    Values without;
    for (double offset : kOffsets) {
      SCOPED_TRACE(offset);
      const Values got = c.at(offset);
      ASSERT_EQ(got.size(), c.reference.size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        const Tolerance& t = c.tolerance[k % c.tolerance.size()];
        const double ref = c.reference[k];
        EXPECT_NEAR(got[k], ref, t.absolute + t.relative * std::fabs(ref)) << "value " << k;
        const Tolerance& s = c.same.empty() ? t : c.same[k % c.same.size()];
        if (offset != 0.0) {
          EXPECT_NEAR(got[k], without[k], s.absolute + s.relative * std::fabs(ref))
              << "value " << k << " against the run without the offset";
        }
      }
      if (offset == 0.0) without = got;
    }
  }
}

namespace {

// ---- CCA where single precision loses the variables' digits --------------------------------

// How varechem's variables are typed: as measured, or with pH as 60 + pH / 1000 (60.0027 to
// 60.0036, as the latitudes of one study area are) and Humdepth as 1 + Humdepth / 100000
// (1.000010 to 1.000038), whose singles keep a thousandth of their spreads.
enum class Spreads : std::uint8_t { AsMeasured, Small };

// varechem's 14 variables plus `offset`, as the worksheet holds them: each value as typed with
// the decimals it has, and its single beside it.
Matrix varechem(Spreads spreads, double offset) {
  std::vector<std::string> names = fwtest::fieldNames("varechem");
  std::vector<double> v;
  for (const std::vector<double>& row : fwtest::fieldTable("varechem"))
    for (std::size_t j = 0; j < row.size(); ++j) {
      double x = row[j];
      int decimals = 2;
      if (spreads == Spreads::Small && names[j] == "pH") x = 60 + x / 1000, decimals = 4;
      if (spreads == Spreads::Small && names[j] == "Humdepth") x = 1 + x / 1e5, decimals = 6;
      v.push_back(number(typedText(x + offset, decimals)));
    }
  for (std::string& name : names) name = name.substr(0, 8);
  Matrix m = fwtest::matrixByRows(24, 14, v, {}, names);
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  return m;
}

// The real data's value of each axis in a Monte Carlo table (headed by `head`).
Values realColumn(const std::vector<std::string>& lines, const std::string& head) {
  Values v;
  const std::size_t at = lineWith(lines, head);
  for (std::size_t i = at + 2; i < lines.size() && v.size() < 3; ++i) {
    const auto w = words(lines[i]);
    if (w.size() >= 2 && w[0] == std::to_string(v.size() + 1)) v.push_back(number(w[1]));
  }
  return v;
}

// Half a unit in the last digit a number is printed with ("-520.123", "-.5204E+03").
double halfUnit(const std::string& printed) {
  const std::size_t point = printed.find('.'), e = printed.find_first_of("Ee");
  const std::size_t digitsEnd = e == std::string::npos ? printed.size() : e;
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(digitsEnd - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(printed.c_str() + e + 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// The `count` rows of numbers after the line `from` + `skip`, each the last `columns` words of
// its line, with half a unit of each number's last printed digit.
struct Printed {
  Values values, halfUnits;
};
// Singles as Printed, each to `unit` (the single precision it is kept in).
Printed singles(const Values& v, double unit) {
  Printed p;
  p.values = v;
  p.halfUnits.assign(v.size(), unit);
  return p;
}
// Numbers as printed, each with half a unit of its last printed digit.
Printed printedAs(const std::vector<std::string>& printed) {
  Printed p;
  for (const std::string& w : printed) {
    p.values.push_back(number(w));
    p.halfUnits.push_back(halfUnit(w));
  }
  return p;
}
Printed table(const std::vector<std::string>& lines, std::size_t from, int count, int columns) {
  Printed p;
  for (int i = 0; i < count && from + i < lines.size(); ++i) {
    const auto w = words(lines[from + i]);
    if (w.size() < static_cast<std::size_t>(columns)) return {};
    for (std::size_t k = w.size() - columns; k < w.size(); ++k) {
      p.values.push_back(number(w[k]));
      p.halfUnits.push_back(halfUnit(w[k]));
    }
  }
  return p;
}

// R's coefficients and scores (offsets_reference.R) of one way of typing the variables.
struct CanonicalReference {
  Values eigenvalues, correlations, standardized, original, wa;
};

}  // namespace

// The axes' summary, the coefficients and the scores, and the Monte Carlo tables' real data are
// one computation's values on the variables as typed, and R's: where single precision keeps a
// few of the variables' digits because of their size (2.7 + 2,000,000 is held as 2000002.75) or
// because their spread is small beside it (60.0027 is held to some 2e-6, a 470th of the spread
// of 60 + pH / 1000). The axes once took those singles (0.432, 0.278, 0.161 at 2,000,000) while
// the test took the typed values; at small spreads they standardized the singles, which gave
// the first WA score 0.118118 for R's 0.118234 and Humdepth's coefficient in its units -15179.09
// for R's -15175.31.
TEST(Offsets, CcaReportAndItsTestsRealDataAreRsWhereSinglesLoseTheVariablesDigits) {
  std::vector<double> species;
  for (const std::vector<double>& row : fwtest::fieldTable("varespec"))
    species.insert(species.end(), row.begin(), row.end());
  const Matrix main = fwtest::matrixByRows(24, 44, species);
  constexpr int kVarechem = 14, kSites = 24;
  const struct {
    const char* what;
    Spreads spreads;
    std::vector<double> offsets;
    CanonicalReference r;
  } cases[] = {
      {"as measured",
       Spreads::AsMeasured,
       {0.0, 2e6, 1.6e7},
       {all(kVareEigenvalues), all(kVareSpeciesEnvironment), all(kVareStandardized),
        all(kVareOriginal), all(kVareWaScores)}},
      {"pH and Humdepth of small spread beside their size",
       Spreads::Small,
       {0.0, 1e6},
       {all(kSmallEigenvalues), all(kSmallSpeciesEnvironment), all(kSmallStandardized),
        all(kSmallOriginal), all(kSmallWaScores)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (double offset : c.offsets) {
      SCOPED_TRACE(offset);
      fwtest::EngineRun run("DIRGRAD");
      run.request.expectGraphFiles = true;
      run.set({"CcaScaledBy=0", "CcaScalingScores=1", "CcaRandomizationTest=1",
               "CcaRandomizationRuns=2", "CcaRandomOption=1", "CcaRandomSeeds=5"});
      run.main(main);
      run.second(varechem(c.spreads, offset));
      const auto lines = report(run);
      const struct {
        const char* what;
        Values axes, test, reference;
      } quantities[] = {
          {"eigenvalues", numbersAfter(lines, "Eigenvalue                      ", 3),
           realColumn(lines, "  Axis     Eigenvalue    Mean"), c.r.eigenvalues},
          {"species-environment correlations",
           numbersAfter(lines, "Pearson Correlation, Spp-Envt*  ", 3),
           realColumn(lines, "  Axis   Spp-Envt Corr.  Mean"), c.r.correlations},
      };
      for (const auto& q : quantities) {
        SCOPED_TRACE(q.what);
        ASSERT_EQ(q.axes.size(), 3u);
        ASSERT_EQ(q.test.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_EQ(q.axes[k], q.test[k]) << "axis " << k + 1 << ": the summary and the test";
          EXPECT_NEAR(q.axes[k], q.reference[k], kThreeDecimals.absolute) << "axis " << k + 1;
        }
      }
      // Each variable's standardized coefficients, those in its own units and its standard
      // deviation; each unit's WA scores and its total.
      const Printed coefficients =
          table(lines, lineWith(lines, "    Variable    Axis 1  Axis 2  Axis 3") + 2, kVarechem, 7);
      const Printed wa = table(
          lines, lineWith(lines, "FINAL SCORES", lineWith(lines, "Scores that are derived")) + 5,
          kSites, 4);
      ASSERT_EQ(coefficients.values.size(), static_cast<std::size_t>(kVarechem * 7));
      ASSERT_EQ(wa.values.size(), static_cast<std::size_t>(kSites * 4));
      for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("axis " + std::to_string(k + 1));
        // The axis's sign, by the unit R places farthest from the centre.
        std::size_t far = 0;
        for (std::size_t i = 0; i < kSites; ++i)
          if (std::fabs(c.r.wa[i * 3 + k]) > std::fabs(c.r.wa[far * 3 + k])) far = i;
        const double sign = (wa.values[far * 4 + k] < 0) == (c.r.wa[far * 3 + k] < 0) ? 1 : -1;
        // Within the printed digits and the single precision of the axes' computation.
        const auto expectPrinted = [&](const Printed& p, std::size_t at, double reference,
                                       const std::string& what) {
          EXPECT_NEAR(sign * p.values[at], reference,
                      p.halfUnits[at] + 1e-5 * std::max(1.0, std::fabs(reference)))
              << what;
        };
        for (std::size_t i = 0; i < kSites; ++i)
          expectPrinted(wa, i * 4 + k, c.r.wa[i * 3 + k],
                        "WA score of unit " + std::to_string(i + 1));
        for (std::size_t j = 0; j < kVarechem; ++j) {
          const std::string variable = fwtest::fieldNames("varechem")[j];
          expectPrinted(coefficients, j * 7 + k, c.r.standardized[j * 3 + k],
                        "standardized coefficient of " + variable);
          expectPrinted(coefficients, j * 7 + 3 + k, c.r.original[j * 3 + k],
                        "coefficient of " + variable + " in its units");
        }
      }
    }
  }
}

namespace {

// ---- variables of small spread beside their size -------------------------------------------

// varespec's 44 species in its 24 units.
Matrix varespec() {
  std::vector<double> species;
  for (const std::vector<double>& row : fwtest::fieldTable("varespec"))
    species.insert(species.end(), row.begin(), row.end());
  return fwtest::matrixByRows(24, 44, species);
}

// Places whose coordinates have a small spread beside their size: 60 + pH / 1000 and
// 20 + Humdepth / 1000 of varechem's units, as typed with four decimals (the latitudes and
// longitudes of one study area), plus `offset` (1000060.0027, typed beyond the seven digits a
// single holds); the worksheet's values beside their singles, the units R1 to R24.
Matrix places(double offset) {
  const std::vector<std::string> names = fwtest::fieldNames("varechem");
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  std::vector<double> v;
  for (const std::vector<double>& row : fwtest::fieldTable("varechem"))
    for (const double coordinate :
         {60 + row[column("pH")] / 1000, 20 + row[column("Humdepth")] / 1000}) {
      v.push_back(number(typedText(std::round(coordinate * 1e4) / 1e4 + offset, 4)));
    }
  Matrix m = fwtest::matrixByRows(24, 2, v, {}, {"Lat", "Long"});
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  return m;
}

// The Mantel test of varespec's Sorensen distances against the Euclidean distances of the
// places, randomized or asymptotic: r and Z.
Printed mantelOfPlaces(bool randomized, double offset) {
  fwtest::EngineRun run("MATCORR");
  run.set({"MantelMainMatrix=0", "MantelSecondMatrix=0", "MainMantelDistance=0",
           "SecondMantelDistance=3", "MantelListFirst=0", "MantelListSecond=0", "WriteMantelList=0",
           randomized ? "MantelRandomizationTest=1" : "MantelRandomizationTest=0",
           "MantelRandomizationRuns=99", "MantelRandomOption=1", "MantelRandomSeeds=9"});
  run.main(varespec());
  run.second(places(offset));
  const auto lines = report(run);
  const auto after = [&](const std::string& label) {
    const std::size_t i = lineWith(lines, label);
    return i == lines.size() ? std::string()
                             : words(lines[i].substr(lines[i].find(label) + label.size())).at(0);
  };
  const auto before = [&](const std::string& label) {
    const std::size_t i = lineWith(lines, label);
    return i == lines.size() ? std::string() : words(lines[i]).at(0);
  };
  return printedAs(randomized
                       ? std::vector<std::string>{before(" = r = Standardized Mantel statistic"),
                                                  before(" = Observed Z (sum of cross products)")}
                       : std::vector<std::string>{after("STANDARDIZED MANTEL STATISTIC:"),
                                                  after("OBSERVED Z =")});
}
Printed mantelRandomizedOfPlaces() { return mantelOfPlaces(true, 0); }
Printed mantelAsymptoticOfPlaces() { return mantelOfPlaces(false, 0); }
Printed mantelOfPlacesBeyondSevenDigits() { return mantelOfPlaces(false, 1e6); }

// A printed number and half a unit of its last digit, added to `p`.
void addPrinted(Printed& p, const std::string& printed) {
  p.values.push_back(printed.empty() ? std::nan("") : number(printed));
  p.halfUnits.push_back(halfUnit(printed));
}

// The 0-based unit of a name R1 to R24; -1 for any other.
int unitOf(const std::string& name) {
  if (name.size() < 2 || name[0] != 'R') return -1;
  const int i = std::atoi(name.c_str() + 1) - 1;
  return i >= 0 && i < 24 ? i : -1;
}

// The first word printed after `label` on its line (empty when there is none).
std::string wordAfter(const std::vector<std::string>& lines, const std::string& label) {
  const std::size_t i = lineWith(lines, label);
  if (i == lines.size()) return {};
  const auto w = words(lines[i].substr(lines[i].find(label) + label.size()));
  return w.empty() ? std::string() : w[0];
}

// The Bray-Curtis ordination of the places (each a sample unit, plus `offset`) in Euclidean
// distances, with variance-regression endpoints and Euclidean projection: the distance matrix
// as listed (each unit's distances to the units before it and to itself), the first axis's
// endpoints (0-based), the regression coefficient and the spread of the distances from the
// first endpoint, the sum of squares of the distances, and every unit's score on the axis.
Printed polarOfPlaces(double offset) {
  fwtest::EngineRun run("POLAR");
  run.request.expectGraphFiles = true;
  run.set({"BcordDistance=3", "BcordEndPoint=1", "AxisProjection=0", "ResidualDistances=0",
           "ListDistance=1"});
  run.main(places(offset));
  const auto lines = report(run);
  Printed p;
  // After the heading and a blank line, each unit's name on a line of its own, then its
  // distances, six to a line.
  std::size_t at = lineWith(lines, "DISTANCE MATRIX") + 2;
  for (int i = 0; i < 24 && at < lines.size(); ++i) {
    ++at;
    for (int k = 0; k <= i && at < lines.size(); ++at)
      for (const std::string& w : words(lines[at])) {
        addPrinted(p, w);
        ++k;
      }
  }
  const std::size_t ends = lineWith(lines, "Endpoints for axis 1:");
  const auto w = ends < lines.size() ? words(lines[ends]) : std::vector<std::string>{};
  for (std::size_t k : {4u, 5u}) {
    p.values.push_back(k < w.size() ? unitOf(w[k]) : std::nan(""));
    p.halfUnits.push_back(0);
  }
  addPrinted(p, wordAfter(lines, "Regression coefficient for this axis  = "));
  addPrinted(p, wordAfter(lines, "Variance in distances from the first endpoint = "));
  addPrinted(p, wordAfter(lines, "in original matrix = "));
  // Below the heading and its rule: number, name and score of four units a line.
  std::vector<std::string> scores;
  for (std::size_t i = lineWith(lines, "Ordination scores on axis 1") + 3;
       i < lines.size() && scores.size() < 24 * 3; ++i) {
    const auto entries = words(lines[i]);
    scores.insert(scores.end(), entries.begin(), entries.end());
  }
  for (std::size_t k = 2; k < scores.size() && k < 24 * 3; k += 3) addPrinted(p, scores[k]);
  return p;
}
Printed polarOfPlacesAsTyped() { return polarOfPlaces(0); }
Printed polarOfPlacesBeyondSevenDigits() { return polarOfPlaces(1e6); }

// MARGINS' outlier analysis of the places (each a sample unit, plus `offset`) in Euclidean
// distances: every unit's average distance to the others, unit by unit, then every unit's
// standard deviate, from the ranked list; the grand mean of the averages and their standard
// deviation.
Printed outliersOfPlaces(double offset) {
  fwtest::EngineRun run("MARGINS");
  run.set({"RowColOutliersOption=2", "OutliersOption=0", "Outlier=2", "OutlierDistance=3",
           "Cutoff=1.5"});
  run.main(places(offset));
  const auto lines = report(run);
  std::vector<std::string> averages(24), deviates(24);
  // Below the head and its rule: rank, name, average distance and standard deviate.
  const std::size_t head = lineWith(lines, " RANK");
  for (std::size_t i = head + 2; i < lines.size() && i < head + 2 + 24; ++i) {
    const auto w = words(lines[i]);
    const int unit = w.size() == 4 ? unitOf(w[1]) : -1;
    if (unit < 0) continue;
    averages[unit] = w[2];
    deviates[unit] = w[3];
  }
  Printed p;
  for (const std::string& v : averages) addPrinted(p, v);
  for (const std::string& v : deviates) addPrinted(p, v);
  for (const char* label : {" = Grand mean", " = Standard deviation"}) {
    const std::size_t i = lineWith(lines, label);
    addPrinted(p, i < lines.size() ? words(lines[i]).at(0) : std::string());
  }
  return p;
}
Printed outliersOfPlacesAsTyped() { return outliersOfPlaces(0); }
Printed outliersOfPlacesBeyondSevenDigits() { return outliersOfPlaces(1e6); }

// PCA of the correlations of `m`'s variables and its randomization test: the report's first
// ten eigenvalues, then the test's real data.
Printed componentsWithTest(const Matrix& m) {
  fwtest::EngineRun run("PRINAX");
  run.set({"PCAOption=0", "PCARandomizationTest=1", "PcaRandomOption=1", "PcaRandomSeeds=7",
           "PcaRandomizationRuns=9"});
  run.main(m);
  const auto lines = report(run);
  Printed p = table(lines, lineWith(lines, "AXIS    Eigenvalue") + 2, 10, 4);
  Printed eigenvalues, real = table(lines, lineWith(lines, "Axis  real data") + 1, 10, 5);
  for (std::size_t k = 0; k < 10 && 4 * k < p.values.size() && 5 * k < real.values.size(); ++k) {
    eigenvalues.values.push_back(p.values[4 * k]);
    eigenvalues.halfUnits.push_back(p.halfUnits[4 * k]);
  }
  for (std::size_t k = 0; k < 10 && 5 * k < real.values.size(); ++k) {
    eigenvalues.values.push_back(real.values[5 * k]);
    eigenvalues.halfUnits.push_back(real.halfUnits[5 * k]);
  }
  return eigenvalues;
}
// The same of varechem with pH and Humdepth of small spread (varechem(Spreads::Small, 0)).
Printed componentsOfSmallSpreads() { return componentsWithTest(varechem(Spreads::Small, 0)); }

// PRODUCT's A'E of varespec and varechem with pH and Humdepth of small spread, their columns
// normalized first: the species' correlations with the variables, species by species, from
// the new second matrix (singles).
Printed productOfSmallSpreads() {
  return singles(productOf(varespec(), varechem(Spreads::Small, 0)), kSingle.absolute);
}

// The distribution of pH as 60 + pH / 1000 (varechem(Spreads::Small, 0)): its variance,
// standard deviation and skewness.
Printed distributionOfSmallSpread() {
  fwtest::EngineRun run("DENSITY");
  run.set({"DistributionVariable=pH", "DistributionType=0"});
  run.main(varechem(Spreads::Small, 0));
  const auto lines = report(run);
  std::vector<std::string> printed;
  for (const char* label : {" = variance", " = standard deviation", " = skewness"}) {
    const std::size_t i = lineWith(lines, label);
    printed.push_back(i == lines.size() ? std::string() : words(lines[i]).at(0));
  }
  return printedAs(printed);
}

// MARGINS' summary of the columns of varechem with pH and Humdepth of small spread: the
// standard deviation, skewness and kurtosis of every variable.
Printed columnSummariesOfSmallSpreads() {
  return printedAs(summariesOf(varechem(Spreads::Small, 0), false));
}

// Every column of varechem with pH and Humdepth of small spread as standard deviates
// (MODIFY), unit by unit (singles).
Printed deviatesOfSmallSpreads() {
  return singles(deviatesOf(varechem(Spreads::Small, 0)), kSingle.absolute);
}

// LINKAGE's two-way run of varechem with pH and Humdepth of small spread, the variables
// relativized to standard deviates, Euclidean distances and group average: the variables'
// fusion levels in the order of fusion, from the two-way file.
Printed linkageOfSmallSpreads() {
  Printed p;
  p.values = columnLevelsOf(varechem(Spreads::Small, 0));
  for (const double level : p.values)
    p.halfUnits.push_back((5e-5 + 2e-6) * std::fabs(level));  // five digits, as kept
  return p;
}

// varechem with pH and Humdepth of small spread, transposed: each variable a row of its 24
// values as typed.
Matrix variablesAsRows() {
  const Matrix m = varechem(Spreads::Small, 0);
  Matrix t = fwtest::matrixByRows(m.ncols, m.nrows, std::vector<double>(m.xmat.size(), 0.0));
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      t.put(static_cast<std::size_t>(j) * m.nrows + i, m.held(i, j));
  t.rowname = m.colname;
  return t;
}

// PAIRWISE's correlation distances (1 - r) / 2 among varechem's variables with pH and Humdepth
// of small spread, pair by pair.
Printed correlationDistancesOfSmallSpreads() {
  return singles(correlationDistancesOf(variablesAsRows()), kSingle.absolute);
}

// PAIRWISE's Euclidean distances among the places of small spread, pair by pair, as it keeps
// them (singles, to their last bit: a distance of 1E-4 is 1E-4).
Printed euclideanDistancesOfPlaces() { return singles(distancesOf(places(0), 3), 0); }

// The dominance curves' standard deviation of every variable of varechem with pH and Humdepth
// of small spread.
Printed dominanceOfSmallSpreads() {
  Printed p;
  p.values = dominanceOf(varechem(Spreads::Small, 0));
  for (const double sd : p.values)
    p.halfUnits.push_back((5e-6 + 1e-7) * std::fabs(sd));  // six digits
  return p;
}

// The 2-D graph's Pearson r of pH as 60 + pH / 1000 (a column of the matrix, as the sheet
// gives it) with an axis on which the units lie at N.
Printed axisCorrelationOfSmallSpread() {
  const Matrix m = varechem(Spreads::Small, 0);
  const std::vector<std::string> names = fwtest::fieldNames("varechem");
  const int ph = static_cast<int>(std::find(names.begin(), names.end(), "pH") - names.begin());
  const int n = static_cast<int>(std::find(names.begin(), names.end(), "N") - names.begin());
  std::vector<fw::graph::GraphPoint> points(static_cast<std::size_t>(m.nrows));
  std::vector<fw::graph::MatrixRow> rows(static_cast<std::size_t>(m.nrows));
  for (int i = 0; i < m.nrows; ++i) {
    points[i].Coord[1] = m.x(i, n);
    rows[i].assign(m.xmat.begin() + i * m.ncols, m.xmat.begin() + (i + 1) * m.ncols);
  }
  const fw::graph::CorrelationResult r = fw::graph::PearsonWithColumn(points, rows, ph, 1);
  if (!r.ok) return {};
  return singles({r.R}, kSingle.absolute);
}

// The 2-D graph's percent of variance under the correlation measure among varechem's
// variables with pH and Humdepth of small spread (each a row), the variables placed at
// (j, j^2 mod 7), over one axis and over two.
Printed varianceSharesOfSmallSpreads() {
  const Matrix m = variablesAsRows();
  std::vector<fw::graph::GraphPoint> points(static_cast<std::size_t>(m.nrows));
  std::vector<fw::graph::MatrixRow> rows(static_cast<std::size_t>(m.nrows));
  for (int i = 0; i < m.nrows; ++i) {
    points[i].Coord[1] = static_cast<float>(i + 1);
    points[i].Coord[2] = static_cast<float>((i + 1) * (i + 1) % 7);
    rows[i].assign(m.xmat.begin() + i * m.ncols, m.xmat.begin() + (i + 1) * m.ncols);
  }
  const fw::graph::VarianceResult r = fw::graph::PercentOfVariance(points, rows, 5, 2, {});
  if (r.error != 0 || r.empty) return {};
  return singles({r.r2[0], r.r2[1]}, kSingle.absolute);
}

// DIGEST's summary of varechem with pH and Humdepth of small spread read as compact data.
Printed digestOfSmallSpreads() {
  Printed p;
  for (const std::string& w : digestOf(varechem(Spreads::Small, 0), 6, p.values))
    p.halfUnits.push_back(halfUnit(w));
  return p;
}

// CCA of varespec on varechem with pH and Humdepth of small spread: the eigenvalues and the
// species-environment correlations of the three axes.
Printed canonicalOfSmallSpreads() {
  return singles(canonicalOf(varespec(), varechem(Spreads::Small, 0)), kThreeDecimals.absolute);
}

// ---- values typed beyond the seven digits a single holds -----------------------------------

constexpr int kBeyondUnits = 24, kBeyondColumns = 15, kBeyondVariables = 14;

// varechem's 14 variables as 10000000 + x / 10 and a fifteenth of dates as yyyymmdd
// (offsets_reference.R), as the worksheet holds them: each value as typed beside its single,
// which keeps none of the decimals (10000001.98 is held as 10000002) and every other date.
// The first `columns` of them, of the first `units` units.
Matrix beyond(int columns = kBeyondColumns, int units = kBeyondUnits) {
  std::vector<std::string> names = fwtest::fieldNames("varechem");
  for (std::string& name : names) name = name.substr(0, 8);
  names.push_back("Date");
  names.resize(static_cast<std::size_t>(columns));
  std::vector<double> v;
  for (int i = 0; i < units; ++i)
    for (int j = 0; j < columns; ++j) v.push_back(kBeyondValues[i * kBeyondColumns + j]);
  Matrix m = fwtest::matrixByRows(units, columns, v, {}, names);
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  return m;
}

// The eigenvalues of PCA's table (PCAOption: 0 correlations, 1 variances and covariances).
Printed pcaEigenvalues(const Matrix& m, int option) {
  fwtest::EngineRun run("PRINAX");
  run.set("PCAOption=" + std::to_string(option));
  run.main(m);
  const auto lines = report(run);
  const int axes = std::min(m.ncols, 10);
  const Printed p = table(lines, lineWith(lines, "AXIS    Eigenvalue") + 2, axes, 4);
  Printed eigenvalues;
  for (std::size_t k = 0; 4 * k < p.values.size(); ++k) {
    eigenvalues.values.push_back(p.values[4 * k]);
    eigenvalues.halfUnits.push_back(p.halfUnits[4 * k]);
  }
  return eigenvalues;
}
Printed componentsBeyondSevenDigits() { return componentsWithTest(beyond()); }
Printed covarianceComponentsBeyondSevenDigits() { return pcaEigenvalues(beyond(), 1); }
// x = 2000000.1 to 2000000.6 and y = 1 to 6, x - 2000000 = y / 10: correlated exactly.
Printed componentsOfAPair() {
  Matrix m = fwtest::matrixByRows(6, 2, std::vector<double>(12, 0.0), {}, {"x", "y"});
  for (int i = 0; i < 6; ++i) {
    m.put(static_cast<std::size_t>(2 * i), number(typedText(2000000 + (i + 1) / 10.0, 1)));
    m.put(static_cast<std::size_t>(2 * i + 1), i + 1);
  }
  return pcaEigenvalues(m, 0);
}

// PAIRWISE's Euclidean, correlation and squared Euclidean distances among the units of the
// first five variables, pair by pair, one measure after another (singles, to their last bit).
Printed unitDistancesBeyondSevenDigits() {
  Values v;
  for (const int measure : {3, 5, 7}) {
    const Values d = distancesOf(beyond(5), measure);
    v.insert(v.end(), d.begin(), d.end());
  }
  return singles(v, 0);
}

// MRPP (GRPDIFF), or MRBP (BLOCKED), of the units of `m` in Euclidean distances, in three
// groups (1, 2, 3, 1, 2, 3, ...) and for MRBP in blocks of three units, one of each group:
// delta, its expectation and A, as printed.
Printed groupTestOf(const Matrix& m, bool blocked) {
  std::vector<double> design;
  for (int i = 0; i < m.nrows; ++i) design.insert(design.end(), {i % 3 + 1.0, i / 3 + 1.0});
  fwtest::EngineRun run(blocked ? "BLOCKED" : "GRPDIFF");
  if (blocked)
    run.set({"MRPPGroupingMatrix=1", "MRPPVarName=Group", "BMRPPVarName=Block", "BMRPPDistance=3",
             "BMRPPAverage=0", "BMRPPMedian=0", "MRPPExclude=0", "MRPPPairwise=0"});
  else
    run.set({"MRPPGroupingMatrix=1", "MRPPVarName=Group", "MRPPDistance=3", "MRPPWeight=0",
             "MRPPExclude=0", "MRPPTransform=0", "MRPPPairwise=0"});
  run.main(m);
  run.second(fwtest::matrixByRows(m.nrows, 2, design, {}, {"Group", "Block"}));
  const auto lines = report(run);
  Printed p;
  for (const char* label : {"Observed delta =", "Expected delta =", "agreement, A ="})
    addPrinted(p, wordAfter(lines, label));
  return p;
}
Printed mrppBeyondSevenDigits() { return groupTestOf(beyond(kBeyondVariables), false); }
// The same with the groups a first column of the data, which the test leaves out.
Printed mrppOfGroupsInTheData() {
  const Matrix b = beyond(kBeyondVariables);
  std::vector<std::string> names = {"Group"};
  names.insert(names.end(), b.colname.begin(), b.colname.end());
  Matrix m = fwtest::matrixByRows(b.nrows, b.ncols + 1,
                                  std::vector<double>(b.xmat.size() + b.nrows, 0.0), {}, names);
  for (int i = 0; i < b.nrows; ++i) {
    m.put(static_cast<std::size_t>(i) * m.ncols, i % 3 + 1);
    for (int j = 0; j < b.ncols; ++j)
      m.put(static_cast<std::size_t>(i) * m.ncols + j + 1, b.held(i, j));
  }
  fwtest::EngineRun run("GRPDIFF");
  run.set({"MRPPGroupingMatrix=0", "MRPPVarName=Group", "MRPPDistance=3", "MRPPWeight=0",
           "MRPPExclude=0", "MRPPTransform=0", "MRPPPairwise=0"});
  run.main(m);
  const auto lines = report(run);
  Printed p;
  for (const char* label : {"Observed delta =", "Expected delta =", "agreement, A ="})
    addPrinted(p, wordAfter(lines, label));
  return p;
}
Printed mrppOfPlaces() { return groupTestOf(places(0), false); }
Printed mrbpBeyondSevenDigits() { return groupTestOf(beyond(kBeyondVariables), true); }
Printed mrbpOfPlaces() { return groupTestOf(places(0), true); }

// LINKAGE's two-way run of the 14 variables: the units' fusion levels, then the variables'.
Printed linkageBeyondSevenDigits() {
  Printed p;
  p.values = levelsOf(beyond(kBeyondVariables), true);
  for (const double level : p.values)
    p.halfUnits.push_back((5e-5 + 2e-6) * std::fabs(level));  // five digits, as kept
  return p;
}

// NMS (SCALER) of the units of `m` in Euclidean distances, two axes, two real runs and two
// randomized: the distance matrix it lists, pair by pair in the order of dist() ((2,1), (3,1),
// ... (3,2), ...), as printed.
Printed nmsDistancesOf(const Matrix& m) {
  fwtest::EngineRun run("SCALER");
  run.options = fwtest::nmsOptions();
  auto& o = run.options.NmsOptions;
  o.NmsDistance = 3;
  o.Axes = "2";
  o.MaxIterations = "20";
  o.NMSRealRuns = "2";
  o.NmsRandomizationRuns = "2";
  o.WriteDistance = 1;
  run.main(m);
  const auto lines = report(run);
  const int n = m.nrows;
  std::vector<std::string> byPair(static_cast<std::size_t>(n) * (n - 1) / 2);
  // Below the note and the names' line, unit i's distances to the units before it.
  const std::size_t head = lineWith(lines, "Not including diagonal") + 2;
  for (int i = 1; i < n && head + i - 1 < lines.size(); ++i) {
    const auto w = words(lines[head + i - 1]);
    for (int j = 0; j < i && j + 1 < static_cast<int>(w.size()); ++j)
      byPair[static_cast<std::size_t>(j) * n - static_cast<std::size_t>(j) * (j + 1) / 2 + i - j -
             1] = w[static_cast<std::size_t>(j) + 1];
  }
  Printed p;
  for (const std::string& d : byPair) addPrinted(p, d);
  return p;
}
Printed nmsDistancesOfPlaces() { return nmsDistancesOf(places(0)); }
// Of the first five variables (their Euclidean distances: kBeyondUnitDistances' first third).
Printed nmsDistancesBeyondSevenDigits() { return nmsDistancesOf(beyond(5)); }

// PLACER of units 4, 10, 15 and 21 of column `column` of beyond() into the one-axis
// ordination of the other 20 (in their order) that R's classical scaling gives
// (offsets_reference.R: `reference`, their 20 scores, then R's four placements), Euclidean
// distances, one axis at a time: the score each is placed at, from the table of best-fit
// scores. Those scores' distances are the calibration units' own, so a new unit fits with
// stress 0 where its distances to them are its own to the units: its value less their mean.
// The search's last level steps by 1.4 / 700 of the axis's range and any point that keeps
// the distances' ranks fits as well: each placement is held to two of those steps.
Printed placedBeyondSevenDigits(int column, const double* reference) {
  constexpr int kPlaced[] = {3, 9, 14, 20};
  constexpr int kCalibration = kBeyondUnits - 4;
  const std::string name = beyond().colname[static_cast<std::size_t>(column)];
  std::vector<double> calib, placed;
  std::vector<std::string> calibNames, placedNames;
  for (int i = 0; i < kBeyondUnits; ++i) {
    const double v = kBeyondValues[i * kBeyondColumns + column];
    const bool isPlaced = std::find(std::begin(kPlaced), std::end(kPlaced), i) != std::end(kPlaced);
    (isPlaced ? placed : calib).push_back(v);
    (isPlaced ? placedNames : calibNames).push_back("R" + std::to_string(i + 1));
  }
  const auto typed = [&](const std::vector<double>& v, const std::vector<std::string>& names) {
    Matrix m = fwtest::matrixByRows(static_cast<int>(v.size()), 1, v, names, {name});
    for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
    return m;
  };
  fwtest::EngineRun run("PLACER");
  fwtest::writeMatrix(run / fw::files::kCalibWk1, typed(calib, calibNames));
  std::string g = "Calibration scores" + std::string(62, ' ') + "\r\n" + "    20 points\r\n";
  double low = reference[0], high = reference[0];
  for (int i = 0; i < kCalibration; ++i) {
    // In the file's own decimal point, whatever the test's locale.
    const auto field = [](double v) {
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 4);
      const std::string t(text, end.ptr);
      return std::string(t.size() < 12 ? 12 - t.size() : 0, ' ') + t;
    };
    std::string item = calibNames[i];
    item.resize(std::max<std::size_t>(item.size(), 8), ' ');
    g += item + field(reference[i]) + field(0.0) + field(0.0) + "\r\n";
    low = std::min(low, reference[i]);
    high = std::max(high, reference[i]);
  }
  fwtest::writeFile(run / fw::files::kCalibGph, g);
  run.options.Description = "Placed beyond seven digits";
  run.options.NmsOptions.NmsDistance = 3;  // Euclidean
  run.options.CalibrationDataFile = fw::files::kCalibWk1;
  run.options.CalibrationScoresFile = fw::files::kCalibGph;
  run.options.NmsScoresOptions.Method = 1;  // one axis at a time
  run.options.NmsScoresOptions.Limit = "5";
  run.main(typed(placed, placedNames));
  const auto lines = report(run);
  const std::size_t from = lineWith(lines, "BEST-FIT SCORES ON EACH AXIS");
  const std::size_t first = lineWith(lines, "Item    ", from) + 2;
  const double step = 1.4 * (high - low) / 700.0;
  Printed p;
  for (std::size_t u = 0; u < std::size(kPlaced) && first + u < lines.size(); ++u) {
    const auto w = words(lines[first + u]);
    if (w.size() < 2) break;
    p.values.push_back(number(w[1]));
    p.halfUnits.push_back(halfUnit(w[1]) + 2.0 * step);
  }
  return p;
}
Printed placedNBeyondSevenDigits() { return placedBeyondSevenDigits(0, kPlacerN); }
Printed placedDatesBeyondSevenDigits() {
  return placedBeyondSevenDigits(kBeyondColumns - 1, kPlacerDates);
}

// PERMANOVA of the units of `m` in Euclidean distances, two crossed factors (three groups 1, 2,
// 3, 1, 2, 3, ..., and the first half of the units against the second): the sum of squares
// and F of each factor and of their interaction, then the residual sum of squares, as printed.
Printed permanovaOf(const Matrix& m) {
  std::vector<double> design;
  for (int i = 0; i < m.nrows; ++i)
    design.insert(design.end(), {i % 3 + 1.0, i < m.nrows / 2 ? 1.0 : 2.0});
  fwtest::EngineRun run("PERMANOVA");
  run.set({"PerMANOVADesign=1", "PerMANOVAFactor1=F3", "PerMANOVAFactor2=F2",
           "PerMANOVARandomizationTest=0", "PerMANOVADistance=3"});
  run.main(m);
  run.second(fwtest::matrixByRows(m.nrows, 2, design, {}, {"F3", "F2"}));
  const auto lines = report(run);
  Printed p;
  // Below the head and its rule, each source's name and d.f., then SS, MS and F in fields of
  // 13 from column 16.
  for (std::size_t i = lineWith(lines, "Source     d.f.") + 2, k = 0; i < lines.size() && k < 4;
       ++i, ++k) {
    const std::string& l = lines[i];
    const auto field = [&](std::size_t f) {
      return l.size() > 16 + 13 * f ? words(l.substr(16 + 13 * f, 13)).at(0) : std::string();
    };
    addPrinted(p, field(0));
    if (k < 3) addPrinted(p, field(2));
  }
  return p;
}
Printed permanovaBeyondSevenDigits() { return permanovaOf(beyond(kBeyondVariables)); }
Printed permanovaOfPlaces() { return permanovaOf(places(0)); }

// MARGINS' summaries of the columns (standard deviation, skewness, kurtosis); of the rows over
// the 14 variables, with the variance of their totals.
Printed columnSummariesBeyondSevenDigits() { return printedAs(summariesOf(beyond(), false)); }
// The same of mite's substrate density and water content as 10000000 + x / 100, typed with
// four decimals (10000003.5015), its 70 units.
Printed miteColumnSummariesBeyondSevenDigits() {
  std::vector<double> v;
  for (const std::vector<double>& row : fwtest::fieldTable("mite_env", {"SubsDens", "WatrCont"}))
    for (const double x : row) v.push_back(number(typedText(1e7 + x / 100, 4)));
  Matrix m =
      fwtest::matrixByRows(static_cast<int>(v.size() / 2), 2, v, {}, {"SubsDens", "WatrCont"});
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  return printedAs(summariesOf(m, false));
}
Printed rowSummariesBeyondSevenDigits() {
  const Matrix m = beyond(kBeyondVariables);
  std::vector<std::string> printed = summariesOf(m, true);
  fwtest::EngineRun run("MARGINS");
  run.set({"RowColOutliersOption=1", "RowColOption=0"});
  run.main(m);
  const auto lines = report(run);
  const std::size_t i = lineWith(lines, "Variance of totals of");
  printed.push_back(i < lines.size() ? words(lines[i]).back() : std::string());
  return printedAs(printed);
}

Printed dominanceBeyondSevenDigits() {
  Printed p;
  p.values = dominanceOf(beyond());
  for (const double sd : p.values) p.halfUnits.push_back((5e-6 + 1e-7) * std::fabs(sd));
  return p;
}

Printed productBeyondSevenDigits() {
  return singles(productOf(varespec(), beyond()), kSingle.absolute);
}

Printed deviatesBeyondSevenDigits() { return singles(deviatesOf(beyond()), kSingle.absolute); }

// MODIFY's ranks of every column (ties averaged), unit by unit.
Printed ranksBeyondSevenDigits() {
  fwtest::EngineRun run("MODIFY");
  run.set({"ModifyOption=0", "TransOption=13", "RowCol=1"});
  run.main(beyond());
  const Matrix d = written(run, fw::files::kTemp);
  return singles(Values(d.xmat.begin(), d.xmat.end()), 0);
}

// MODIFY's 10000000 taken off every variable (Operator 1 adds the constant): the new
// worksheet's values, unit by unit, as it holds them.
Printed constantBeyondSevenDigits() {
  const Matrix m = beyond(kBeyondVariables);
  fwtest::EngineRun run("MODIFY");
  run.set({"ModifyOption=0", "TransOption=22", "RowCol=1", "Operator=1", "Constant=-1E7"});
  run.main(m);
  run.request.selection = m.colname;
  if (!run.run()) {
    ADD_FAILURE() << run.told();
    return {};
  }
  Values v;
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      v.push_back(fwtest::sheetCell(run / fw::files::kTemp, j + 1, i + 4));
  return singles(v, 1e-9);
}

Printed digestBeyondSevenDigits() {
  Printed p;
  for (const std::string& w : digestOf(beyond(kBeyondVariables), 3, p.values))
    p.halfUnits.push_back(halfUnit(w));
  return p;
}

// DENSITY's distribution of `variable` of `m` at eleven points, the lognormal of the values
// themselves and a fixed bandwidth of 15 %: the statistics, the logarithms' mean, standard
// deviation and skewness and the three bandwidths as printed, then point by point the kernel
// estimates 2 to 4, the normal and the lognormal densities of Distrib.gr (singles).
Printed distributionOf(const Matrix& m, const std::string& variable) {
  fwtest::EngineRun run("DENSITY");
  run.set({"DistributionVariable=" + variable, "DistributionType=0", "CurveSteps=10",
           "LognormalMethod=0", "FixedPercent=15"});
  run.main(m);
  const auto lines = report(run);
  Printed p;
  const auto before = [&](const std::string& label, std::size_t from) {
    const std::size_t i = lineWith(lines, label, from);
    addPrinted(p, i < lines.size() ? words(lines[i]).at(0) : std::string());
    return i;
  };
  const std::size_t stats = lineWith(lines, "Basic descriptive statistics");
  for (const char* label :
       {" = variance", " = standard deviation", " = skewness", " = median", " = range"})
    before(label, stats);
  const std::size_t logs = lineWith(lines, "Parameters for lognormal distribution");
  for (const char* label : {" = mean", " = standard deviation", " = skewness"}) before(label, logs);
  for (const char* label : {" = H, normal optimal", " = H, median absolute", " = H, fixed width"})
    before(label, logs);
  fw::gr::Content c;
  if (fw::gr::readFile(run / fw::files::kDistrib, c) != fw::gr::ReadStatus::Ok) return {};
  for (int r = 0; r < c.records; ++r)
    for (int k = 2; k <= 6; ++k) {
      // Sums of eleven to 24 weights kept in single precision, each good to some 1e-6.
      p.values.push_back(c.value(r, k));
      p.halfUnits.push_back(2e-5 * std::fabs(c.value(r, k)));
    }
  return p;
}
Printed distributionBeyondSevenDigits() { return distributionOf(beyond(), "pH"); }
Printed distributionOfSmallSpreadCurves() {
  return distributionOf(varechem(Spreads::Small, 0), "pH");
}

// ACCUM's species-area curves of `m` (every subset enumerated), `measure` one-based: by subset
// size, the mean and the standard deviation of the distances of the subsets' composites from
// the whole's, as the table prints them (the last size has one subset, and no deviation).
Printed speciesAreaOf(const Matrix& m, int measure) {
  fwtest::EngineRun run("ACCUM");
  run.set("SpeciesAreaDistance=" + std::to_string(measure - 1));
  run.main(m);
  const auto lines = report(run);
  Printed p;
  std::size_t i = lineWith(lines, "--------- -------- -------- -------- --------") + 1;
  for (int size = 1; size <= m.nrows && i < lines.size(); ++size, ++i) {
    const auto w = words(lines[i]);
    if (w.size() < 3) return {};
    addPrinted(p, size < m.nrows ? w.at(3) : w.at(2));
    if (size < m.nrows)
      addPrinted(p, w.size() > 4 ? w[4] : std::string());
    else
      p.values.push_back(0), p.halfUnits.push_back(0);
  }
  return p;
}
Printed euclideanCurveBeyondSevenDigits() { return speciesAreaOf(beyond(kBeyondColumns, 10), 4); }
Printed sorensenCurveBeyondSevenDigits() { return speciesAreaOf(beyond(kBeyondColumns, 10), 1); }
Printed euclideanCurveOfPlaces() {
  Matrix m = places(0),
         ten = fwtest::matrixByRows(10, 2, std::vector<double>(20, 0.0), {}, {"Lat", "Long"});
  for (std::size_t k = 0; k < 20; ++k) ten.put(k, m.held(k));
  return speciesAreaOf(ten, 4);
}

// DIGEST's lists for verification and in list form of two units of three species, each typed
// 1.0025, 1.0035 and 1.0045 in both: every value as they print it.
Printed compactListsAcrossHalves() {
  const std::vector<double> v = {1.0025, 1.0035, 1.0045, 1.0025, 1.0035, 1.0045};
  Matrix m = fwtest::matrixByRows(2, 3, v, {"S1", "S2"}, {"ACRU", "BETU", "ABIE"});
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  const auto lines = compactReport(m, 4, {"Statistical=0", "Verification=1", "TreeList=1"});
  Printed p;
  // The verification lines: the value, the species' number and its name (the code twice).
  for (const std::string& line : lines) {
    const auto w = words(line);
    if (w.size() == 4 && w[2] == w[3] && (w[2] == "ACRU" || w[2] == "BETU" || w[2] == "ABIE"))
      addPrinted(p, w[0]);
  }
  // The list's lines: unit, entry, species and value.
  for (std::size_t i = lineWith(lines, "--------- Data in list format ---------") + 3;
       i < lines.size() && lines[i].find("End of Data") == std::string::npos; ++i)
    addPrinted(p, words(lines[i]).back());
  std::fill(p.halfUnits.begin(), p.halfUnits.end(), 0.0);
  return p;
}

// ROSTER's lists of two units of three species, each typed 1.0025, 1.0035 and 1.0045 in both
// (offsets_reference.R): the values of each unit, then their averages over the two, as the
// lists print them.
Printed speciesListsAcrossHalves() {
  const std::vector<double> v = {1.0025, 1.0035, 1.0045, 1.0025, 1.0035, 1.0045};
  Matrix m = fwtest::matrixByRows(2, 3, v, {"S1", "S2"}, {"ACRU", "BETU", "ABIE"});
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  Printed p;
  for (const bool combined : {false, true}) {
    fwtest::EngineRun run("ROSTER");
    run.main(m);
    fwtest::writeFile(run.path() / "species.txt",
                      "1 ACRU   Acer rubrum\r\n2 BETU   Betula papyrifera\r\n3 ABIE   Abies\r\n");
    run.set({"Description=Lists", "SpeciesFile=@species.txt", "SpeciesNumbers=0", "SpeciesNames=1",
             "SpeciesFullNames=0", "SpeciesAggregateCounts=0", "SpeciesAggregatePercentages=0",
             "SpeciesBreakDown=0", combined ? "SpeciesListsAggregate=1" : "SpeciesListsAggregate=0",
             combined ? "SpeciesAbundanceValues=0" : "SpeciesAbundanceValues=1",
             combined ? "SpeciesAggregateAverages=1" : "SpeciesAggregateAverages=0"});
    const auto lines = report(run);
    for (const std::string& line : lines) {
      const auto w = words(line);
      if (w.size() == 2 && (w[0] == "ACRU" || w[0] == "BETU" || w[0] == "ABIE"))
        addPrinted(p, w[1]);
    }
  }
  // Exact: a single across the half (1.0025 is held as 1.00250005) prints another digit.
  std::fill(p.halfUnits.begin(), p.halfUnits.end(), 0.0);
  return p;
}

// A matrix as the 2-D graph's kit loads it from the second matrix's worksheet, through the
// matrix window's scanned sheet: its singles, and beside them its values as typed.
struct KitRows {
  std::vector<fw::graph::MatrixRow> rows;
  std::vector<fw::graph::TypedRow> typed;
};
KitRows kitRowsOf(const Matrix& m) {
  fwtest::TempDir dir;
  fwtest::writeMatrix(dir / "SECOND.WK1", m);
  fw::model::WkSheet sheet(dir / "SECOND.WK1");
  sheet.SetupIndex(true);
  fw::graph::WorksheetMatrixSource source([&](fw::graph::MatrixWhich w) {
    return w == fw::graph::MatrixWhich::Second ? &sheet : nullptr;
  });
  fw::graph::GraphKit kit;
  kit.SetMatrixSource(&source);
  if (!kit.LoadMatrixData(fw::graph::MatrixWhich::Second)) {
    ADD_FAILURE() << kit.MatrixDataMessage;
    return {};
  }
  return {kit.MatrixData, kit.MatrixTyped};
}

// The units at N on axis 1 (varechem as measured).
std::vector<fw::graph::GraphPoint> unitsAtN() {
  const std::vector<std::string> names = fwtest::fieldNames("varechem");
  const auto n =
      static_cast<std::size_t>(std::find(names.begin(), names.end(), "N") - names.begin());
  std::vector<fw::graph::GraphPoint> points;
  for (const std::vector<double>& row : fwtest::fieldTable("varechem")) {
    points.emplace_back();
    points.back().Coord[1] = static_cast<float>(row[n]);
  }
  return points;
}

// The 2-D graph's Pearson r of pH typed beyond seven digits (a column of the second matrix) with
// an axis on which the units lie at N.
Printed axisCorrelationBeyondSevenDigits() {
  const KitRows k = kitRowsOf(beyond());
  const fw::graph::CorrelationResult r =
      fw::graph::PearsonWithColumn(unitsAtN(), k.rows, 13, 1, k.typed);
  if (!r.ok) return {};
  return singles({r.R}, kSingle.absolute);
}

// The 2-D graph's report of the correlations of pH and the dates typed beyond seven digits
// with that axis: r, r squared and Kendall's tau of each, as printed.
Printed axisReportBeyondSevenDigits() {
  const Matrix all = beyond();
  Matrix m = fwtest::matrixByRows(kBeyondUnits, 2, std::vector<double>(2 * kBeyondUnits, 0.0), {},
                                  {"pH", "Date"});
  for (int i = 0; i < kBeyondUnits; ++i)
    for (int j = 0; j < 2; ++j) m.put(static_cast<std::size_t>(2 * i + j), all.held(i, 13 + j));
  const KitRows k = kitRowsOf(m);
  fw::graph::MatrixHeader header;
  header.NumRows = kBeyondUnits;
  header.NumCols = 2;
  header.ColNames = fw::text::sheetTexts(m.colname);
  header.ColTypes = "QQ";
  const fw::graph::CorrelationReport report = fw::graph::CorrelationLines(
      unitsAtN(), header, k.rows, 1, fw::text::SheetText::fromBytes("Beyond seven digits"),
      "Second", {}, k.typed);
  Printed p;
  for (const fw::graph::ReportLine& line : report.lines) {
    const auto w = words(fw::graph::FileBytes(line));
    if (w.size() == 4 && (w[0] == "pH" || w[0] == "Date"))
      for (std::size_t i = 1; i < 4; ++i) addPrinted(p, w[i]);
  }
  return p;
}

// The 2-D graph's percent of variance under the correlation measure among the 14 variables
// typed beyond seven digits (each a row of the second matrix), placed at (j, j^2 mod 7).
Printed varianceSharesBeyondSevenDigits() {
  const Matrix m = beyond(kBeyondVariables);
  Matrix t = fwtest::matrixByRows(m.ncols, m.nrows, std::vector<double>(m.xmat.size(), 0.0));
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      t.put(static_cast<std::size_t>(j) * m.nrows + i, m.held(i, j));
  const KitRows k = kitRowsOf(t);
  std::vector<fw::graph::GraphPoint> points(static_cast<std::size_t>(t.nrows));
  for (int i = 0; i < t.nrows; ++i) {
    points[i].Coord[1] = static_cast<float>(i + 1);
    points[i].Coord[2] = static_cast<float>((i + 1) * (i + 1) % 7);
  }
  const fw::graph::VarianceResult r =
      fw::graph::PercentOfVariance(points, k.rows, 5, 2, {}, k.typed);
  if (r.error != 0 || r.empty) return {};
  return singles({r.r2[0], r.r2[1]}, kSingle.absolute);
}

// The values of several reference arrays in turn.
template <std::size_t... N>
Values joined(const double (&... v)[N]) {
  Values r;
  (r.insert(r.end(), v, v + N), ...);
  return r;
}

Values twice(const double (&v)[10]) {
  Values r(v, v + 10);
  r.insert(r.end(), v, v + 10);
  return r;
}

// A case of the walks of values typed with more digits than a single keeps: the engine it
// runs (empty for the program's own windows), what it checks, the run and R's values.
struct TypedCase {
  const char* engine;
  const char* statistic;
  Printed (*run)();
  Values reference;
};

// The small-spread column of the walk: every user of the moments in moments_users.list names
// one of these cases, or why none can reach its moments.
std::vector<TypedCase> smallSpreadCases() {
  return {
      {"MATCORR", "Mantel test of places, randomized: r and Z", mantelRandomizedOfPlaces,
       all(kSmallMantel)},
      {"MATCORR", "Mantel test of places, asymptotic: r and Z", mantelAsymptoticOfPlaces,
       all(kSmallMantel)},
      {"MATCORR", "Mantel test of places typed beyond seven digits: r and Z",
       mantelOfPlacesBeyondSevenDigits, all(kSmallMantel)},
      {"POLAR",
       "Bray-Curtis ordination of places: distances, endpoints, their statistics and scores",
       polarOfPlacesAsTyped, joined(kSmallPolarDistances, kSmallPolar, kSmallPolarScores)},
      {"POLAR",
       "Bray-Curtis ordination of places typed beyond seven digits: distances, endpoints, their "
       "statistics and scores",
       polarOfPlacesBeyondSevenDigits,
       joined(kSmallPolarDistances, kSmallPolar, kSmallPolarScores)},
      {"MARGINS", "Outliers of places: average distances, standard deviates, grand mean and spread",
       outliersOfPlacesAsTyped, joined(kSmallOutliers, kSmallOutlierStatistics)},
      {"MARGINS",
       "Outliers of places typed beyond seven digits: average distances, standard deviates, "
       "grand mean and spread",
       outliersOfPlacesBeyondSevenDigits, joined(kSmallOutliers, kSmallOutlierStatistics)},
      {"PRINAX", "PCA of correlations: eigenvalues, and those of the test's real data",
       componentsOfSmallSpreads, twice(kSmallPcaCorrelation)},
      {"PRODUCT", "Matrix product of normalized columns: correlations", productOfSmallSpreads,
       all(kSmallProductCorrelations)},
      {"DENSITY", "Distributions: variance, standard deviation, skewness",
       distributionOfSmallSpread, all(kSmallDensityMoments)},
      {"DENSITY", "Distributions of small spread: statistics, logarithms, bandwidths and curves",
       distributionOfSmallSpreadCurves, all(kSmallDistribution)},
      {"MARGINS", "Column summary: standard deviation, skewness, kurtosis",
       columnSummariesOfSmallSpreads, all(kSmallColumnMoments)},
      {"MODIFY", "Standard deviates by columns", deviatesOfSmallSpreads, all(kSmallColumnDeviates)},
      {"LINKAGE", "LINKAGE, variables as standard deviates: fusion levels", linkageOfSmallSpreads,
       all(kSmallLinkageLevels)},
      {"PAIRWISE", "Correlation distances among variables", correlationDistancesOfSmallSpreads,
       all(kSmallCorrelationDistances)},
      {"PAIRWISE", "Euclidean distances among places", euclideanDistancesOfPlaces,
       all(kSmallPlaceDistances)},
      {"GRPDIFF", "MRPP of places: delta, its expectation, A", mrppOfPlaces, all(kSmallMrpp)},
      {"BLOCKED", "MRBP of places: delta, its expectation, A", mrbpOfPlaces, all(kSmallMrbp)},
      {"PERMANOVA", "PERMANOVA of places: sums of squares and F", permanovaOfPlaces,
       all(kSmallPermanova)},
      {"SCALER", "NMS of places: the distances listed", nmsDistancesOfPlaces,
       all(kSmallPlaceDistances)},
      {"RANKABUN", "Dominance curves: standard deviations", dominanceOfSmallSpreads,
       all(kSmallDominanceDeviations)},
      {"", "2-D graph: Pearson r with an axis", axisCorrelationOfSmallSpread,
       all(kSmallPearsonAxis)},
      {"", "2-D graph: percent of variance under correlation", varianceSharesOfSmallSpreads,
       all(kSmallVarianceShares)},
      {"DIGEST", "Quadrat summary: standard deviations of units and variables, variance of totals",
       digestOfSmallSpreads, all(kSmallDigestSpreads)},
      {"DIRGRAD",
       "CCA: eigenvalues, species-environment r",
       canonicalOfSmallSpreads,
       {kSmallEigenvalues[0], kSmallEigenvalues[1], kSmallEigenvalues[2],
        kSmallSpeciesEnvironment[0], kSmallSpeciesEnvironment[1], kSmallSpeciesEnvironment[2]}},
      {"ACCUM", "Species-area curves of places: distances", euclideanCurveOfPlaces,
       all(kSmallEuclideanCurve)},
  };
}

// The walk of values typed beyond the seven digits a single keeps (beyond(): 10000001.98,
// dates as 20240104), and of values whose singles lie across the half of the last digit shown.
std::vector<TypedCase> beyondSevenDigitsCases() {
  return {
      {"PRINAX",
       "PCA of correlations typed beyond seven digits: eigenvalues, and those of the test's real "
       "data",
       componentsBeyondSevenDigits, twice(kBeyondPcaCorrelation)},
      {"PRINAX", "PCA of variances and covariances typed beyond seven digits: eigenvalues",
       covarianceComponentsBeyondSevenDigits, all(kBeyondPcaCovariance)},
      {"PRINAX", "PCA of 2000000.1 to 2000000.6 against 1 to 6: eigenvalues", componentsOfAPair,
       all(kPairPcaCorrelation)},
      {"MARGINS",
       "Column summary typed beyond seven digits: standard deviation, skewness, kurtosis",
       columnSummariesBeyondSevenDigits, all(kBeyondColumnMoments)},
      {"MARGINS",
       "Column summary of mite's environment typed beyond seven digits: standard deviation, "
       "skewness, kurtosis",
       miteColumnSummariesBeyondSevenDigits, all(kMiteBeyondColumnMoments)},
      {"MARGINS",
       "Row summary typed beyond seven digits: standard deviation, skewness, kurtosis, variance "
       "of totals",
       rowSummariesBeyondSevenDigits, joined(kBeyondRowMoments, kBeyondTotalsVariance)},
      {"RANKABUN", "Dominance curves typed beyond seven digits: standard deviations",
       dominanceBeyondSevenDigits, all(kBeyondDominanceDeviations)},
      {"PRODUCT", "Matrix product of normalized columns typed beyond seven digits: correlations",
       productBeyondSevenDigits, all(kBeyondProductCorrelations)},
      {"MODIFY", "Standard deviates by columns typed beyond seven digits",
       deviatesBeyondSevenDigits, all(kBeyondColumnDeviates)},
      {"MODIFY", "Ranks by columns typed beyond seven digits", ranksBeyondSevenDigits,
       all(kBeyondColumnRanks)},
      {"MODIFY", "A constant added to values typed beyond seven digits: the values",
       constantBeyondSevenDigits, all(kBeyondLessConstant)},
      {"DIGEST",
       "Quadrat summary typed beyond seven digits: standard deviations of units and variables, "
       "variance of totals",
       digestBeyondSevenDigits, all(kBeyondDigestSpreads)},
      {"DENSITY",
       "Distributions typed beyond seven digits: statistics, logarithms, bandwidths and curves",
       distributionBeyondSevenDigits, all(kBeyondDistribution)},
      {"ACCUM", "Species-area curves typed beyond seven digits: Euclidean distances",
       euclideanCurveBeyondSevenDigits, all(kBeyondEuclideanCurve)},
      {"ACCUM", "Species-area curves typed beyond seven digits: Sorensen distances",
       sorensenCurveBeyondSevenDigits, all(kBeyondSorensenCurve)},
      {"DIGEST", "Compact data listed, values across the half of their last decimal",
       compactListsAcrossHalves,
       joined(kListedValues, kListedValues, kListedValues, kListedValues)},
      {"", "2-D graph: Pearson r with an axis, typed beyond seven digits",
       axisCorrelationBeyondSevenDigits, all(kBeyondPearsonAxis)},
      {"", "2-D graph: correlations with an axis typed beyond seven digits: r, r squared, tau",
       axisReportBeyondSevenDigits, all(kBeyondAxisReport)},
      {"", "2-D graph: percent of variance under correlation, typed beyond seven digits",
       varianceSharesBeyondSevenDigits, all(kBeyondVarianceShares)},
      {"PAIRWISE",
       "Distances among units typed beyond seven digits: Euclidean, correlation, squared "
       "Euclidean",
       unitDistancesBeyondSevenDigits, all(kBeyondUnitDistances)},
      {"GRPDIFF", "MRPP typed beyond seven digits: delta, its expectation, A",
       mrppBeyondSevenDigits, all(kBeyondMrpp)},
      {"GRPDIFF",
       "MRPP typed beyond seven digits, the groups a column of the data: delta, its expectation, "
       "A",
       mrppOfGroupsInTheData, all(kBeyondMrpp)},
      {"BLOCKED", "MRBP typed beyond seven digits: delta, its expectation, A",
       mrbpBeyondSevenDigits, all(kBeyondMrbp)},
      {"PERMANOVA", "PERMANOVA typed beyond seven digits: sums of squares and F",
       permanovaBeyondSevenDigits, all(kBeyondPermanova)},
      {"LINKAGE",
       "LINKAGE typed beyond seven digits, the variables as standard deviates: fusion levels of "
       "units and variables",
       linkageBeyondSevenDigits, all(kBeyondLinkageLevels)},
      {"PLACER",
       "New units placed into an ordination of one variable typed beyond seven digits, "
       "10000000 + N / 10: their scores",
       placedNBeyondSevenDigits, Values(kPlacerN + 20, kPlacerN + 24)},
      {"PLACER", "New units placed into an ordination of dates typed as yyyymmdd: their scores",
       placedDatesBeyondSevenDigits, Values(kPlacerDates + 20, kPlacerDates + 24)},
      {"SCALER", "NMS typed beyond seven digits: the Euclidean distances listed",
       nmsDistancesBeyondSevenDigits,
       Values(kBeyondUnitDistances, kBeyondUnitDistances + std::size(kBeyondUnitDistances) / 3)},
      {"ROSTER", "Species lists of values across the half of their last decimal: values, averages",
       speciesListsAcrossHalves, joined(kListedValues, kListedValues, kListedValues)},
  };
}

// Each case's values against R's within the digits printed or kept.
void expectRs(const std::vector<TypedCase>& cases) {
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.statistic);
    const Printed got = c.run();
    // A case that printed less fails alone: the cases after it still run.
    EXPECT_EQ(got.values.size(), c.reference.size());
    if (got.values.size() != c.reference.size()) continue;
    for (std::size_t k = 0; k < got.values.size(); ++k)
      EXPECT_NEAR(got.values[k], c.reference[k],
                  got.halfUnits[k] + 1e-6 * std::fabs(c.reference[k]))
          << "value " << k;
  }
}

}  // namespace

// Engines that read variables measured on a scale whose spread is small beside their size
// report on them as typed, as their tests take them, and give R's values within the digits
// printed: single precision holds 60.0027 to some 2e-6, a 470th of the spread of latitudes
// of 60.0027 to 60.0036, and centring or differencing the singles magnifies that by the
// values' size over their spread. The Mantel test's r once came from the singles' distances
// (0.167463 against R's 0.167264) while Z and the test took the decimals; PCA's eigenvalues
// from the singles' correlations (3.192 and 1.687 against 3.193 and 1.686) while its test took
// the decimals; PRODUCT's correlations of the species with the variables from the singles'
// normalized columns, the distribution's and the column summary's moments (skewness 1.511 for
// R's 1.499) and the standard deviates of MODIFY and of LINKAGE's relativization from the
// singles; the correlation distances among such variables, the dominance curves' standard
// deviations, DIGEST's spreads of the units split into blocks and the 2-D graph's correlations
// with such a column from the singles; and MATCORR's distances of places typed beyond seven
// digits (1000060.0027, held as 1000060) from the singles, all of them 0. The Bray-Curtis
// ordination and the outlier ranking took the distances among such places from the singles:
// 0.0000992 for R's 0.0001000 between the first two places, the sum of their squares 2.69131E-4
// for 2.69120E-4 and the spread of the average distances 2.8988E-4 for 2.8978E-4; typed beyond
// seven digits every distance was 0 and the ordination found no axis. (CCA's case, with the
// offsets, is the test above.)
TEST(Offsets, VariablesOfSmallSpreadBesideTheirSizeAreReportedAsTyped) {
  expectRs(smallSpreadCases());
}

// The users of the moments (tests/values/moments_users.list, which tests/moments.sh holds
// against the sources that include the home) name cases of the walk: the offsets' cases and
// the small-spread cases that run them, or why no offset, or no value of small spread beside
// its size, can reach their moments. A user listed with a case the walk does not run, or
// without its small-spread column, fails here.
TEST(Offsets, EveryUserOfTheMomentsIsWalked) {
  std::set<std::string> walked, small;
  for (const OffsetCase& c : offsetCases()) walked.insert(c.statistic);
  for (const TypedCase& c : smallSpreadCases()) small.insert(c.statistic);
  std::ifstream list(fwtest::sourceDir() / "tests" / "values" / "moments_users.list");
  ASSERT_TRUE(list) << "moments_users.list";
  int users = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++users;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
    ASSERT_GE(fields.size(), 2u) << line;
    // A column's cases, or '-' with the reason in the field after it.
    const auto column = [&](std::size_t at, const std::set<std::string>& cases) {
      if (at >= fields.size()) {
        ADD_FAILURE() << "no cases in column " << at << ": " << line;
        return false;
      }
      if (fields[at] == "-") {
        EXPECT_TRUE(at + 1 < fields.size() && !fields[at + 1].empty())
            << "no reason given: " << line;
        return false;
      }
      std::istringstream names(fields[at]);
      for (std::string c; std::getline(names, c, ';');)
        EXPECT_TRUE(cases.count(c)) << "not a case of the walk: " << c << " (" << line << ")";
      return true;
    };
    if (column(1, walked)) column(2, small);
  }
  EXPECT_GT(users, 0);
}

// Engines that read values typed with more digits than a single keeps report on them as
// typed, and give R's values within the digits printed: 10000001.98 is held as 10000002, the
// pH of varechem as 10000000.27 to 10000000.45 is held as 10000000 throughout, and the dates
// 20240104 and 20240105 as one number. PCA once gave the correlations' eigenvalues 5.154,
// 3.168 for R's 5.192, 3.193 at 2,000,000 and 1.979 and 0.0214 for 2 and 0 of 2000000.1 to
// 2000000.6 against 1 to 6; the distributions a variance of 0.0365 for 0.0458; the column
// summary's SD of dates 21.21 for 21.18; the standard deviates of MODIFY were off by up to 0.98;
// the species-area curves measured composites that single precision held as one.
TEST(Offsets, VariablesTypedBeyondSevenDigitsAreReportedAsTyped) {
  expectRs(beyondSevenDigitsCases());
}

// NMS (SCALER) ranks the distances of the real data, and of each randomized run's shuffle of
// the values as typed, by the ties of those values: in Euclidean distances an offset the values
// share changes neither a distance nor its rank, so the units of the first five variables typed
// beyond seven digits (10000000 + x / 10) and the same values less 10000000 (x / 10, which a
// single holds as typed) give, with the same seed, the same shuffles and every run, real and
// randomized, the same final stress in the same iterations, as the run log lists them. From
// the singles (10000001.98 held as 10000002) the distances and ranks were those of values a
// tenth of a unit apart rounded to whole units.
TEST(Offsets, NmsRandomizedRunsTakeTheValuesAsTyped) {
  const auto randomizedRuns = [](const Matrix& m) {
    fwtest::EngineRun run("SCALER");
    run.options = fwtest::nmsOptions();
    auto& o = run.options.NmsOptions;
    o.NmsDistance = 3;  // Euclidean
    o.Axes = "2";
    o.MaxIterations = "40";
    o.NMSRealRuns = "2";
    o.NmsRandomizationRuns = "4";
    run.main(m);
    EXPECT_TRUE(run.run()) << run.told();
    // The log's lines: run, randomized, start file, axes, final stress (E15.8), iterations,
    // instability.
    return fwtest::lines(run.read(fw::files::kNmsLog));
  };
  const Matrix typed = beyond(5);
  std::vector<double> less;
  for (int i = 0; i < kBeyondUnits; ++i)
    for (int j = 0; j < 5; ++j)
      less.push_back(std::round((kBeyondValues[i * kBeyondColumns + j] - 1e7) * 1000.0) / 1000.0);
  const Matrix shifted = fwtest::matrixByRows(kBeyondUnits, 5, less, {}, typed.colname);
  const std::vector<std::string> atOffset = randomizedRuns(typed),
                                 without = randomizedRuns(shifted);
  // Two real runs and four randomized, each of two axes and one.
  ASSERT_EQ(atOffset.size(), 12u);
  EXPECT_EQ(std::count_if(atOffset.begin(), atOffset.end(),
                          [](const std::string& line) { return line.substr(7, 2) == " 1"; }),
            8);
  EXPECT_EQ(atOffset, without);
}

// The list of how the engines read values (engines/typed_values.list) names each engine of the
// list of engines once, with a reading the list knows, and the cases of the walks that run
// it, each a case of that engine; every case of the walks is of an engine the list says reads
// the values as typed. An engine dropped from the list, a case dropped from the walk, or a case
// named for another engine fails here.
TEST(Offsets, TheListOfHowEnginesReadValuesIsTheWalks) {
  std::set<std::string> engines;
  {
    std::ifstream def(fwtest::sourceDir() / "formats/include/fenwix/formats/engines.def");
    ASSERT_TRUE(def) << "engines.def";
    for (std::string line; std::getline(def, line);)
      if (line.rfind("FW_ENGINE(", 0) == 0)
        engines.insert(std::string(fw::text::trim(line.substr(10, line.find(',') - 10))));
  }
  ASSERT_FALSE(engines.empty());
  std::map<std::string, std::string> caseEngine;
  for (const auto& table : {smallSpreadCases(), beyondSevenDigitsCases()})
    for (const TypedCase& c : table) caseEngine[c.statistic] = c.engine;
  std::ifstream list(fwtest::sourceDir() / "engines" / "typed_values.list");
  ASSERT_TRUE(list) << "typed_values.list";
  std::map<std::string, std::string> reading;
  std::set<std::string> named;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) f.push_back(field);
    ASSERT_EQ(f.size(), 4u) << line;
    EXPECT_TRUE(engines.count(f[0])) << "not an engine of the list of engines: " << f[0];
    EXPECT_TRUE(reading.emplace(f[0], f[1]).second) << "listed twice: " << f[0];
    EXPECT_TRUE(f[1] == "typed" || f[1] == "carried" || f[1] == "refused") << line;
    EXPECT_FALSE(f[3].empty()) << line;
    if (f[2] == "-") continue;
    EXPECT_EQ(f[1], "typed") << "cases of the walk for an engine that does not compute: " << line;
    std::istringstream cases(f[2]);
    for (std::string c; std::getline(cases, c, ';');) {
      const auto at = caseEngine.find(c);
      if (at == caseEngine.end()) {
        ADD_FAILURE() << "not a case of the walk: " << c << " (" << f[0] << ")";
        continue;
      }
      EXPECT_EQ(at->second, f[0]) << "a case of another engine: " << c;
      named.insert(c);
    }
  }
  for (const std::string& e : engines) EXPECT_TRUE(reading.count(e)) << "not in the list: " << e;
  for (const auto& [statistic, engine] : caseEngine) {
    if (engine.empty()) continue;
    EXPECT_EQ(reading[engine], "typed") << "the walk runs " << engine << ": " << statistic;
    EXPECT_TRUE(named.count(statistic)) << "a case the list does not name: " << statistic;
  }
}
