// PRODUCT run the way the program runs it: the options file from the settings
// writer, both matrices as worksheets, the engine loaded from the program folder,
// and the worksheets and graph score files it wrote read back. Products are
// compared with R (reference/product_reference.R): A'E, AE, their divided forms,
// the correlation matrix for normalized columns and vegan::wascores.
#include "product.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/product_reference.inc"

using fwtest::lines;
using Settings = std::vector<std::string>;

// Sums of a few single-precision products of small numbers.
constexpr double kSumRel = 2e-6;

fw::eng::Matrix matrixOf(int rows, int cols, const double* v, const char* rowPrefix,
                         const char* colPrefix, const char* rowLabel, const char* colLabel) {
  std::vector<std::string> rn, cn;
  for (int i = 0; i < rows; ++i) rn.push_back(rowPrefix + std::to_string(i + 1));
  for (int j = 0; j < cols; ++j) cn.push_back(colPrefix + std::to_string(j + 1));
  auto m = fwtest::matrixByRows(rows, cols, std::vector<double>(v, v + rows * cols), rn, cn);
  m.arows = rowLabel;
  m.acols = colLabel;
  return m;
}

// A: 5 plots by 4 species; E: the same plots by 3 variables; W: the 4 species by 3 axes.
fw::eng::Matrix mainA() { return matrixOf(5, 4, kA, "P", "Sp", "Plots", "Species"); }
fw::eng::Matrix secondE() { return matrixOf(5, 3, kE, "P", "V", "Plots", "Vars"); }
fw::eng::Matrix secondW() { return matrixOf(4, 3, kW, "Sp", "Ax", "Species", "Axes"); }

using fwtest::readMatrix;

struct ProductRun : fwtest::EngineRun {
  bool ok = false;
  ProductRun(const fw::eng::Matrix& a, const fw::eng::Matrix& e, const Settings& settings)
      : EngineRun("PRODUCT") {
    main(a);
    second(e);
    set("Description=Product fixture");
    set(settings);
    ok = run();
  }
};

void expectValues(const fw::eng::Matrix& m, int rows, int cols, const double* want,
                  const char* what) {
  ASSERT_EQ(m.nrows, rows) << what;
  ASSERT_EQ(m.ncols, cols) << what;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const double w = want[i * cols + j];
      EXPECT_NEAR(m.x(i, j), w, kSumRel * std::max(1.0, std::fabs(w)))
          << what << " " << i << "," << j;
    }
}

std::vector<double> transposeOf(const double* v, int rows, int cols) {
  std::vector<double> t(static_cast<std::size_t>(rows) * cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) t[j * rows + i] = v[i * cols + j];
  return t;
}

std::string name8(std::string s) {
  s.resize(8, ' ');
  return s;
}

TEST(ProductMatrices, EveryTypeAndDivisorAgreesWithR) {
  struct Case {
    const char* name;
    Settings settings;  // settings record values: MultiplyType, Normalize, Divide zero-based
    bool rows;          // AE with W as the second matrix
    const double* want;
  };
  const Case cases[] = {
      {"A'E", {"MultiplyType=0", "Normalize=0", "Divide=0"}, false, kAtE},
      {"A'E / N", {"MultiplyType=0", "Normalize=0", "Divide=1"}, false, kAtEbyN},
      {"A'E / totals", {"MultiplyType=0", "Normalize=0", "Divide=2"}, false, kAtEbyTotals},
      {"correlations", {"MultiplyType=0", "Normalize=1", "Divide=0"}, false, kCorAE},
      {"AE", {"MultiplyType=3", "Normalize=0", "Divide=0"}, true, kAW},
      {"AE / N", {"MultiplyType=3", "Normalize=0", "Divide=1"}, true, kAWbyN},
      {"AE / totals", {"MultiplyType=3", "Normalize=0", "Divide=2"}, true, kAWbyTotals},
  };
  for (const Case& c : cases) {
    ProductRun r(mainA(), c.rows ? secondW() : secondE(), c.settings);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error();
    EXPECT_FALSE(r.has(fw::files::kTemp)) << c.name;
    const auto p = readMatrix(r / fw::files::kTemp2);
    expectValues(p, c.rows ? 5 : 4, 3, c.want, c.name);
    // A'E: A's species by E's variables; AE: A's plots by W's axes.
    EXPECT_EQ(p.arows, name8(c.rows ? "Plots" : "Species")) << c.name;
    EXPECT_EQ(p.acols, name8(c.rows ? "Axes" : "Vars")) << c.name;
    EXPECT_EQ(p.rowname[1], name8(c.rows ? "P2" : "Sp2")) << c.name;
    EXPECT_EQ(p.colname[2], name8(c.rows ? "Ax3" : "V3")) << c.name;
  }
}

TEST(ProductMatrices, TransposesAsNewMainAndSecondMatrix) {
  ProductRun two(mainA(), secondE(), {"MultiplyType=1", "Normalize=0", "Divide=0"});
  ASSERT_TRUE(two.ok) << two.error();
  expectValues(readMatrix(two / fw::files::kTemp), 4, 3, kAtE, "A'E");
  const auto at = readMatrix(two / fw::files::kTemp2);
  expectValues(at, 4, 5, transposeOf(kA, 5, 4).data(), "A'");
  EXPECT_EQ(at.arows, name8("Species"));
  EXPECT_EQ(at.acols, name8("Plots"));
  EXPECT_EQ(at.colname[4], name8("P5"));
  EXPECT_EQ(at.vartype.substr(0, 5), "QQQQQ");

  ProductRun three(mainA(), secondE(), {"MultiplyType=2", "Normalize=0", "Divide=0"});
  ASSERT_TRUE(three.ok) << three.error();
  const auto pt = readMatrix(three / fw::files::kTemp);
  expectValues(pt, 3, 4, transposeOf(kAtE, 4, 3).data(), "(A'E)'");
  EXPECT_EQ(pt.arows, name8("Vars"));
  EXPECT_EQ(pt.acols, name8("Species"));
  EXPECT_EQ(pt.rowname[0], name8("V1"));
  expectValues(readMatrix(three / fw::files::kTemp2), 3, 5, transposeOf(kE, 5, 3).data(), "E'");
}

TEST(ProductWeightedAveraging, GraphFilesAgreeWithVeganWascores) {
  ProductRun r(mainA(), secondW(), {"MultiplyType=4", "Normalize=0", "Divide=2"});
  ASSERT_TRUE(r.ok) << r.error();
  fw::eng::GraphFileContent row, col;
  ASSERT_EQ(fw::eng::readGraphFile(r / fw::files::kGraphRow, 3, 100, row).status,
            fw::eng::GraphReadStatus::Ok);
  ASSERT_EQ(fw::eng::readGraphFile(r / fw::files::kGraphCol, 3, 100, col).status,
            fw::eng::GraphReadStatus::Ok);
  ASSERT_EQ(row.names.size(), 5u);
  ASSERT_EQ(col.names.size(), 4u);
  EXPECT_EQ(row.title.substr(0, 16), "Product fixture ");
  EXPECT_EQ(row.names[4], name8("P5"));
  EXPECT_EQ(col.names[3], name8("Sp4"));
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(row.score(i, k), kWascores[i * 3 + k], 5.1e-6) << i << "," << k;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(col.score(i, k), kW[i * 3 + k], 5.1e-6) << i << "," << k;
  EXPECT_FALSE(r.has(fw::files::kTemp2));

  const auto ls = lines(r.result());
  const std::vector<std::string> expect = {
      "",
      "",
      std::string(27, '*') + " Weighted Averaging " + std::string(27, '*'),
      "Fenwix, 5.0                 ",
      " 9 Mar 2026, 14:05",
      "",
      "",
      "Product fixture" + std::string(65, ' '),
      "",
      "     Main matrix: ",
      "              5 Plots    (rows)",
      "              4 Species  (columns)",
      "",
      "     Second matrix: ",
      "              4 Species  (rows)",
      "              3 Axes     (columns)",
      "",
      "Matrix will be divided by totals of Plots    after multiplication.",
      "",
      "     Resulting scores: ",
      "              5 Plots    (rows)",
      "              3 Axes     (columns)",
      "     written into graph file.",
      "     Weights for Species  written into graphcol.gph",
      "     Select Graph | Ordination to view.",
      "",
      std::string(29, '*') + " Operation completed " + std::string(29, '*'),
  };
  EXPECT_EQ(ls, expect);
}

TEST(ProductNotes, DivisorNotesNameTheCountOrTotalsUsed) {
  struct Case {
    const char* name;
    Settings settings;
    bool rows;
    const char* note;
  };
  const Case cases[] = {
      {"A'E by N",
       {"MultiplyType=0", "Divide=1"},
       false,
       "Matrix will be divided by N =    5 Plots    after multiplication."},
      {"AE by N",
       {"MultiplyType=3", "Divide=1"},
       true,
       "Matrix will be divided by N =    4 Species  after multiplication."},
      {"A'E by totals",
       {"MultiplyType=0", "Normalize=0", "Divide=2"},
       false,
       "Matrix will be divided by totals of Species  after multiplication."},
  };
  for (const Case& c : cases) {
    ProductRun r(mainA(), c.rows ? secondW() : secondE(), c.settings);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error();
    const auto ls = lines(r.result());
    EXPECT_NE(std::find(ls.begin(), ls.end(), c.note), ls.end()) << c.name;
    EXPECT_NE(std::find(ls.begin(), ls.end(),
                        std::string(28, '*') + " Matrix Multiplication " + std::string(28, '*')),
              ls.end())
        << c.name;
  }
}

TEST(ProductTypes, MixedTypesWarnAndMakeEveryColumnM) {
  auto a = mainA();
  a.vartype = "qQCQQ";  // one categorical column
  ProductRun mixed(a, secondE(), {"MultiplyType=1"});
  ASSERT_TRUE(mixed.ok) << mixed.error();
  const auto ls = lines(mixed.result());
  EXPECT_NE(
      std::find(ls.begin(), ls.end(), "WARNING: categorical or mixed variable types may render"),
      ls.end());
  EXPECT_EQ(readMatrix(mixed / fw::files::kTemp).vartype.substr(0, 3), "MMM");
  EXPECT_EQ(readMatrix(mixed / fw::files::kTemp2).vartype.substr(0, 5), "MMMMM");

  a.vartype = "qQqQQ";  // letters compare upper-cased
  ProductRun same(a, secondE(), {"MultiplyType=1"});
  ASSERT_TRUE(same.ok) << same.error();
  EXPECT_EQ(same.result().find("WARNING"), std::string::npos);
  EXPECT_EQ(readMatrix(same / fw::files::kTemp).vartype.substr(0, 3), "QQQ");
  EXPECT_EQ(readMatrix(same / fw::files::kTemp2).vartype.substr(0, 5), "QQQQQ");
}

TEST(ProductErrors, EachEndsTheRunWithoutACompletionLine) {
  auto constant = secondE();
  for (int i = 0; i < 5; ++i) constant.x(i, 1) = 2.5f;
  struct Case {
    const char* name;
    fw::eng::Matrix second;
    Settings settings;
    const char* told;
    bool resultFile;
  };
  const Case cases[] = {
      {"A'E with other rows", secondW(), {"MultiplyType=0"}, "Matrices are incompatible.", false},
      {"AE with other rows", secondE(), {"MultiplyType=4"}, "Matrices are incompatible.", false},
      {"a constant column",
       constant,
       {"MultiplyType=0", "Normalize=1"},
       "Cannot normalize empty variables.\r\nColumn 2 (V2) of the second matrix has the same value "
       "in every row: it has no spread to divide by.",
       true},
      {"no such type",
       secondE(),
       {"MultiplyType=5"},
       "Error reading Fenwix options file.\r\nItem:   102\r\nThe option \"MultiplyType\" is 5, "
       "outside its range: a whole number from 0 to 4.",
       false},
  };
  for (const Case& c : cases) {
    ProductRun r(mainA(), c.second, c.settings);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error(), std::string(c.told) + "\r\n") << c.name;
    EXPECT_EQ(r.has(fw::files::kResult), c.resultFile) << c.name;
    if (c.resultFile) {
      EXPECT_EQ(r.result().find("Operation completed"), std::string::npos) << c.name;
    }
    EXPECT_FALSE(r.has(fw::files::kTemp) || r.has(fw::files::kTemp2)) << c.name;
  }
}

fw::eng::Matrix scaled(fw::eng::Matrix m, double factor) {
  for (float& v : m.xmat) v = static_cast<float>(v * factor);
  return m;
}

// The products are summed in double precision: the unit of the matrices does not
// change them (R's products times the factors) as long as single precision holds the
// result, and a product below its range is refused by name as one above it is. The
// sums of weights of 1e20 pass beyond single precision on the way to an average
// that does not.
TEST(ProductScales, ProductsOfAnyUnitOrRefusedByName) {
  const struct {
    const char* name;
    double factorA, factorW;
    Settings settings;
    const double* want;
    double wantFactor;
    const char* told;  // "" for a run that succeeds
  } cases[] = {
      {"AE of 1e-17 by 1e-17",
       1e-17,
       1e-17,
       {"MultiplyType=3", "Normalize=0", "Divide=0"},
       kAW,
       1e-34,
       ""},
      {"weighted averages of weights of 1e20",
       1e20,
       1e20,
       {"MultiplyType=3", "Normalize=0", "Divide=2"},
       kAWbyTotals,
       1e20,
       ""},
      {"AE of 1e-20 by 1e-20",
       1e-20,
       1e-20,
       {"MultiplyType=3", "Normalize=0", "Divide=0"},
       nullptr,
       0,
       "A product is below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\nNumber     1   Name: P1      \r\n"},
      {"AE of 1e-30 by 1e-30",
       1e-30,
       1e-30,
       {"MultiplyType=3", "Normalize=0", "Divide=0"},
       nullptr,
       0,
       "A product is below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\nNumber     1   Name: P1      \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProductRun r(scaled(mainA(), c.factorA), scaled(secondW(), c.factorW), c.settings);
    if (*c.told != 0) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error(), c.told);
      EXPECT_FALSE(r.has(fw::files::kTemp2));
      continue;
    }
    ASSERT_TRUE(r.ok) << r.error();
    const auto p = readMatrix(r / fw::files::kTemp2);
    ASSERT_EQ(p.nrows, 5);
    ASSERT_EQ(p.ncols, 3);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(fwtest::nearRel(p.x(i, j), c.want[i * 3 + j] * c.wantFactor, 1e-5))
            << i << "," << j << ": " << p.x(i, j);
  }
}

// A row or column of A without any weight has nothing to divide its products by, and so
// no product: the run is refused naming the first (the result file lists them all), and
// no worksheet or graph file is written, where a made-up 0 would read as a value (in the
// 2-D window, a point at the origin among the real ones).
TEST(ProductWeightedAveraging, AUnitWithoutWeightIsRefusedByName) {
  auto emptyPlot = mainA();  // plot 3 and plot 5 without any species
  for (int j = 0; j < emptyPlot.ncols; ++j) emptyPlot.x(2, j) = emptyPlot.x(4, j) = 0.0f;
  auto emptySpecies = mainA();  // species 2 in no plot
  for (int i = 0; i < emptySpecies.nrows; ++i) emptySpecies.x(i, 1) = 0.0f;
  const struct {
    const char* name;
    fw::eng::Matrix a;
    bool rows;
    Settings settings;
    const char* listed;
    const char* told;
  } cases[] = {
      {"weighted averaging",
       emptyPlot,
       true,
       {"MultiplyType=4", "Normalize=0", "Divide=2"},
       "         3 P3      \r\n         5 P5      \r\n",
       "Number     3   Name: P3      "},
      {"AE into a worksheet",
       emptyPlot,
       true,
       {"MultiplyType=3", "Normalize=0", "Divide=2"},
       "         3 P3      \r\n         5 P5      \r\n",
       "Number     3   Name: P3      "},
      {"A'E into a worksheet",
       emptySpecies,
       false,
       {"MultiplyType=0", "Normalize=0", "Divide=2"},
       "         2 Sp2     \r\n",
       "Number     2   Name: Sp2     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProductRun r(c.a, c.rows ? secondW() : secondE(), c.settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), std::string("A total to divide by is zero, or zero within rounding;\r\n"
                                     "cannot divide by zero.\r\n") +
                             c.told + "\r\n");
    for (const char* f :
         {fw::files::kTemp, fw::files::kTemp2, fw::files::kGraphRow, fw::files::kGraphCol})
      EXPECT_FALSE(r.has(f)) << f;
    const std::string told = r.result();
    EXPECT_NE(
        told.find(std::string("Without weight (total zero), nothing to divide by:\r\n") + c.listed),
        std::string::npos)
        << told;
    EXPECT_EQ(told.find("Operation completed"), std::string::npos);
  }
}

// Normalized columns total 0, so that A'E divided by the column totals of A has nothing to
// divide by: refused for the three A'E products, no matrix written. AE divides by the row
// totals of A, which normalizing leaves defined: worked out by hand on a small pair.
//   A = [1 0; 2 0; 3 3] normalized: columns (-1, 0, 1)/sqrt2 and (-1, -1, 2)/sqrt6, so row
//   totals -1/sqrt2 - 1/sqrt6, -1/sqrt6, 1/sqrt2 + 2/sqrt6.
//   E = [1 4; 3 0] normalized: columns (-1, 1)/sqrt2 and (1, -1)/sqrt2.
//   Row i of AE: (A[i,2] - A[i,1])/sqrt2 times (1, -1), divided by its row total.
TEST(ProductMatrices, NormalizingWithDivisionByTotals) {
  for (const char* type : {"MultiplyType=0", "MultiplyType=1", "MultiplyType=2"}) {
    SCOPED_TRACE(type);
    ProductRun r(mainA(), secondE(), {type, "Normalize=1", "Divide=2"});
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error().find("Normalizing the matrices and dividing A'E by column totals cannot "
                             "be combined"),
              std::string::npos)
        << r.error();
    for (const char* f : {fw::files::kTemp, fw::files::kTemp2}) EXPECT_FALSE(r.has(f)) << f;
  }

  const double s2 = 1 / std::sqrt(2.0), s6 = 1 / std::sqrt(6.0);
  const double first[] = {s2 * (s2 - s6) / (-s2 - s6), s2 * -s6 / -s6,
                          s2 * (2 * s6 - s2) / (s2 + 2 * s6)};
  const double a[] = {1, 0, 2, 0, 3, 3};
  const double e[] = {1, 4, 3, 0};
  const auto am = matrixOf(3, 2, a, "U", "Sp", "Units", "Species");
  const auto em = matrixOf(2, 2, e, "Sp", "Ax", "Species", "Axes");
  for (const char* type : {"MultiplyType=3", "MultiplyType=4"}) {
    SCOPED_TRACE(type);
    ProductRun r(am, em, {type, "Normalize=1", "Divide=2"});
    ASSERT_TRUE(r.ok) << r.error();
    fw::eng::Matrix p;
    if (type[13] == '3') {
      p = readMatrix(r / fw::files::kTemp2);
    } else {
      fw::eng::GraphFileContent row, col;
      ASSERT_TRUE(fw::gph::readGraphFile(r / fw::files::kGraphRow,
                                         {fw::gph::FieldRule::Number, 2, 100, {}}, row));
      ASSERT_TRUE(fw::gph::readGraphFile(r / fw::files::kGraphCol,
                                         {fw::gph::FieldRule::Number, 2, 100, {}}, col));
      ASSERT_EQ(row.count, 3);
      ASSERT_EQ(col.count, 2);
      p.allocate(3, 2);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) p.x(i, k) = static_cast<float>(row.score(i, k));
      // The graph file's E is the normalized one.
      for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
          EXPECT_NEAR(col.score(i, k), (i == k ? -s2 : s2), 1e-5) << i << "," << k;
    }
    ASSERT_EQ(p.nrows, 3);
    ASSERT_EQ(p.ncols, 2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p.x(i, 0), first[i], 1e-5) << i;
      EXPECT_NEAR(p.x(i, 1), -first[i], 1e-5) << i;
    }
  }
}

// The graph file has no mark for a value beyond single precision: an AE of 1e20 by 1e20
// is refused by name, as the worksheets refuse it, and no graph file is written.
TEST(ProductWeightedAveraging, AGraphValueBeyondSinglePrecisionIsRefusedByName) {
  ProductRun r(scaled(mainA(), 1e20), scaled(secondW(), 1e20),
               {"MultiplyType=4", "Normalize=0", "Divide=0"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(),
            "A value is not a finite single-precision number\r\n(too large, or undefined).  "
            "Column: Ax1     \r\n");
  EXPECT_FALSE(r.has(fw::files::kGraphRow));
  EXPECT_FALSE(r.has(fw::files::kGraphCol));
}

TEST(ProductKernel, TotalsThatAreZeroWithinRoundingAreFound) {
  using fw::summary::product::Product;
  using fw::summary::product::zeroTotals;
  const struct {
    const char* name;
    std::vector<double> row;  // the second row of A; the first is (1, 2, 3)
    std::vector<int> found;   // for AE
  } cases[] = {
      {"values that cancel exactly", {1, -1, 0}, {1}},
      {"a float residue: 0.3 + 0.6 - 0.9 = 6e-8", {0.3, 0.6, -0.9}, {1}},
      {"a small but real total", {1, -0.999, 0}, {}},
      {"a row of zeros has no weight to divide by", {0, 0, 0}, {1}},
  };
  for (const auto& c : cases) {
    std::vector<double> v = {1, 2, 3};
    v.insert(v.end(), c.row.begin(), c.row.end());
    const auto a = fwtest::matrixByRows(2, 3, v);
    EXPECT_EQ(zeroTotals(a, Product::RowsAsGraph), c.found) << c.name;
  }
  // A'E sums A's columns: (1, 1), (2, -2), (3, 0).
  const auto a = fwtest::matrixByRows(2, 3, {1, 2, 3, 1, -2, 0});
  EXPECT_EQ(zeroTotals(a, Product::ReplaceSecond), std::vector<int>{1});
}

// A column near the top of single precision: its total (30 x 3e37) is beyond it, its mean
// and length are not.
TEST(ProductKernel, NormalizesAColumnWhoseTotalLeavesSinglePrecision) {
  std::vector<float> x(30, 3e37f);
  x[0] = 1e37f;
  double mean = 0.0, sd = 0.0;
  ASSERT_TRUE(fw::summary::product::normalizeColumn(x, mean, sd));
  const double wantMean = (29 * 3e37 + 1e37) / 30;
  EXPECT_NEAR(mean, wantMean, wantMean * 1e-6);
  // Deviations: 1e37 - mean once, 3e37 - mean 29 times.
  const double d0 = 1e37 - wantMean, d1 = 3e37 - wantMean;
  const double wantSd = std::sqrt(d0 * d0 + 29 * d1 * d1);
  EXPECT_NEAR(sd, wantSd, wantSd * 1e-5);
}

// Columns of covers 0 and 9 at any unit from 1e-40 (refused as read: single precision
// holds 9e-40 without its digits) up to 3e37 (9 x 3e37 = 2.7e38, near the top of single
// precision): the length of a column, 3e37 sqrt(12 x 4.5^2) = 4.7e38, is beyond
// single precision, and the normalized columns are not. Normalized A'E is the matrix of
// Pearson correlations, the same at every unit (worked out here from the covers in
// double); A'E itself is the unscaled product times the factor, or is refused by name
// where single precision cannot hold it.
TEST(ProductScales, NormalizedColumnsAtTheTopOfSinglePrecision) {
  const int n = 12;
  const std::vector<double> a = {9, 0, 9, 9, 0, 9, 9, 0, 0, 0, 9, 9,
                                 0, 9, 9, 0, 0, 0, 9, 9, 0, 9, 0, 9};  // 2 columns of 12
  const std::vector<double> e = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                 2, 0, 1, 3, 0, 2, 1, 1, 4, 0,  2,  3};  // 2 columns of 12
  auto byRows = [&](const std::vector<double>& byColumns, double factor, const char* prefix) {
    std::vector<double> cells;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 2; ++j) cells.push_back(byColumns[j * n + i] * factor);
    std::vector<std::string> rows, cols = {std::string(prefix) + "1", std::string(prefix) + "2"};
    for (int i = 0; i < n; ++i) rows.push_back("U" + std::to_string(i + 1));
    return fwtest::matrixByRows(n, 2, cells, rows, cols);
  };
  auto column = [&](const std::vector<double>& v, int j) {
    return std::vector<double>(v.begin() + j * n, v.begin() + (j + 1) * n);
  };
  auto pearson = [&](const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) mx += x[i] / n, my += y[i] / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
      sxy += (x[i] - mx) * (y[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
  };
  for (const double factor : {1e-40, 1e-30, 1e-20, 1.0, 1e20, 1e37, 3e37}) {
    SCOPED_TRACE(factor);
    ProductRun normalized(byRows(a, factor, "Sp"), byRows(e, 1, "V"),
                          {"MultiplyType=0", "Normalize=1", "Divide=0"});
    if (9 * factor < std::numeric_limits<float>::min()) {
      // Covers single precision holds only without their digits are refused as read.
      EXPECT_FALSE(normalized.ok);
      EXPECT_NE(normalized.error().find("below single precision"), std::string::npos);
      EXPECT_NE(normalized.error().find("Name: Sp1"), std::string::npos) << normalized.error();
      continue;
    }
    ASSERT_TRUE(normalized.ok) << normalized.error();
    const auto r = readMatrix(normalized / fw::files::kTemp2);
    ASSERT_EQ(r.nrows, 2);
    ASSERT_EQ(r.ncols, 2);
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(r.x(j, k), pearson(column(a, j), column(e, k)), 1e-6) << j << "," << k;

    ProductRun plain(byRows(a, factor, "Sp"), byRows(e, 1, "V"),
                     {"MultiplyType=0", "Normalize=0", "Divide=0"});
    // A'E of column 1 and variable 1: 9 (1 + 3 + 4 + 6 + 7 + 11 + 12) = 396 times the factor.
    if (396 * factor > std::numeric_limits<float>::max()) {
      EXPECT_FALSE(plain.ok);
      EXPECT_NE(plain.error().find("not a finite single-precision number"), std::string::npos)
          << plain.error();
      EXPECT_NE(plain.error().find("Column: V1"), std::string::npos) << plain.error();
      EXPECT_FALSE(plain.has(fw::files::kTemp2));
      continue;
    }
    ASSERT_TRUE(plain.ok) << plain.error();
    const auto p = readMatrix(plain / fw::files::kTemp2);
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        double want = 0;
        for (int i = 0; i < n; ++i) want += a[j * n + i] * e[k * n + i];
        EXPECT_TRUE(fwtest::nearRel(p.x(j, k), want * factor, 1e-6)) << j << "," << k;
      }
  }
}

TEST(ProductKernel, ZeroTotalHasNoValueAndOneByOne) {
  // A row of A without weight has no weighted average; the others divide as usual.
  auto a = fwtest::matrixByRows(2, 2, {0, 0, 1, 3});
  auto e = fwtest::matrixByRows(2, 1, {4, 8});
  std::vector<float> p;
  using fw::summary::product::Divisor;
  using fw::summary::product::Product;
  ASSERT_TRUE(fw::summary::product::multiply(a, e, Product::RowsAsGraph, Divisor::Totals, {}, p));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(std::isnan(p[0])) << p[0];
  EXPECT_EQ(p[1], 7.0f);
  // A'E of one row and one column.
  auto one = fwtest::matrixByRows(1, 1, {3});
  auto two = fwtest::matrixByRows(1, 1, {5});
  int ticks = 0;
  ASSERT_TRUE(fw::summary::product::multiply(
      one, two, Product::ReplaceSecond, Divisor::Terms,
      [&](int, int, int) { return ++ticks, false; }, p));
  EXPECT_EQ(p, (std::vector<float>{15.0f}));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(fw::summary::product::combinedType("qQq"), 'Q');
  EXPECT_EQ(fw::summary::product::combinedType("QQC"), 'M');
}

}  // namespace
