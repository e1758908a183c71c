// MARGINS run the way the program runs it: the options file from the settings
// writer, the matrices as worksheets, the engine loaded from the program folder.
// Printed statistics and average distances are compared with R and vegan
// (reference/margins_reference.R); the outlier example is worked out by hand.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/fields.h"
#include "fenwix/wk1/codec.h"
#include "fw_test.h"

namespace {

#include "reference/margins_reference.inc"

using fwtest::lines;
using Settings = std::vector<std::string>;

// The values go in row by row, five rows of six. The expected headings rest on the labels and
// names the helper gives by default: Stands and Species, R1 onward for rows and Sp1 onward for
// columns.
fw::eng::Matrix reference() {
  return fwtest::matrixByRows(5, 6, std::vector<double>(std::begin(kData), std::end(kData)));
}

// Construction does the whole run, so a test builds one of these and then reads its results. Check
// `ok` before the report lines, because a refused run still fills `out` with whatever report is in
// the folder.
struct MarginsRun : fwtest::EngineRun {
  bool ok = false;
  std::vector<std::string> out;

  MarginsRun(const fw::eng::Matrix& m, const Settings& settings,
             const fw::eng::Matrix* second = nullptr)
      : EngineRun("MARGINS") {
    main(m);
    // The parameter `second` hides the base class member of the same name, hence `this->`. A null
    // pointer means the run gets no second matrix.
    if (second) this->second(*second);
    set("Description=Margins fixture");
    set(settings);
    // The outcome is stored instead of asserted: a gtest ASSERT cannot return from a constructor,
    // and the error tests expect a failed run.
    ok = run();
    out = lines(result());
  }
  // Matches at the start of a line only. When nothing matches it returns `out.size()`, so one
  // `ASSERT_LT(index + k, out.size())` covers both a line not found and a report that ends too
  // early.
  std::size_t find(const std::string& prefix, std::size_t from = 0) const {
    for (std::size_t i = from; i < out.size(); ++i)
      if (out[i].rfind(prefix, 0) == 0) return i;
    return out.size();
  }
  std::size_t count(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(
        out.begin(), out.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

// Reads one fixed-width field, which must hold exactly one number. A field that does not parse
// fails the test but still returns, because ASSERT cannot be used in a function with a return
// value. A `pos` beyond the end of the line makes `substr` throw.
double number(const std::string& line, std::size_t pos, std::size_t width) {
  double v = 0;
  const auto items = fw::eng::listItems(std::string_view(line).substr(pos, width));
  EXPECT_TRUE(items.size() == 1 && fw::eng::parseListReal(items[0], v)) << line;
  return v;
}

// Half a unit of the last printed digit: `decimals` for fixed fields, 4 significant
// digits for the general form (at most 5E-4 of the value).
double fixedTol(int decimals) { return 0.5 * std::pow(10.0, -decimals) + 1e-6; }
// For 0.1234E+02 the last digit is worth 0.01 and half of it is 0.005, within 5e-4 * 12.34 =
// 0.0062. The added 1e-6 keeps the tolerance above zero when the value is 0.
double generalTol(double v) { return 5e-4 * std::fabs(v) + 1e-6; }

// The item lines, averages and skewness table of one block against the reference.
void checkBlock(const MarginsRun& r, std::size_t from, int n, const double* const* ref,
                const double* averages, const double* whole, const std::string& label) {
  // Searching from `from` picks this block's table when the report holds two. Items start two
  // lines below the heading; after the n items one line is skipped, which puts the averages at
  // head + 3 + n, the last line this bound covers.
  const std::size_t head = r.find(" Num.  Name", from);
  ASSERT_LT(head + n + 3, r.out.size());
  for (int i = 0; i < n; ++i) {
    const std::string& l = r.out[head + 2 + i];
    SCOPED_TRACE(l);
    EXPECT_EQ(number(l, 0, 5), i + 1);
    // Means of 0.01 to 9999 print in the fixed layout.
    const int widths[] = {11, 11, 14, 11, 11, 6, 7, 7, 7};
    // One entry per field, in the order of `ref`: mean, SD, sum, minimum, maximum, S, E, H, D. The
    // number and name take the first 14 characters, so the fields start at 14 and end at 99.
    const int decimals[] = {3, 3, 4, 3, 3, 0, 3, 3, 4};
    std::size_t pos = 14;
    for (int k = 0; k < 9; ++k) {
      EXPECT_NEAR(number(l, pos, widths[k]), ref[k][i], fixedTol(decimals[k])) << "field " << k;
      pos += widths[k];
    }
  }
  const std::string& avg = r.out[head + 3 + n];
  // The label is 14 characters long, so the averages start in the same column as the item fields.
  ASSERT_EQ(avg.rfind("   AVERAGES:  ", 0), 0u) << avg;
  // S is one character wider and E one narrower than in the item lines, since the average of S
  // prints with a decimal. Their sum stays 13, so H and D line up again.
  const int widths[] = {11, 11, 14, 11, 11, 7, 6, 7, 7};
  std::size_t pos = 14;
  for (int k = 0; k < 9; ++k) {
    const double want = averages[k];
    // The first five averages print in the general form with four significant digits. The rest are
    // fixed: one decimal for S, four for D, three for E and H.
    const double tol = k < 5 ? generalTol(want) : fixedTol(k == 5 ? 1 : k == 8 ? 4 : 3);
    EXPECT_NEAR(number(avg, pos, widths[k]), want, tol) << "average " << k;
    pos += widths[k];
  }
  const std::size_t skew = r.find("                Skewness  Kurtosis", head);
  // The skewness table has the same shape as the item table: items from the second line on, one
  // line skipped, then the averages.
  ASSERT_LT(skew + n + 3, r.out.size());
  for (int i = 0; i < n; ++i) {
    const std::string& l = r.out[skew + 2 + i];
    EXPECT_NEAR(number(l, 14, 10), ref[9][i], fixedTol(3)) << l;
    EXPECT_NEAR(number(l, 24, 10), ref[10][i], fixedTol(3)) << l;
  }
  const std::string& skewAvg = r.out[skew + 3 + n];
  EXPECT_NEAR(number(skewAvg, 14, 10), averages[9], fixedTol(3)) << skewAvg;
  EXPECT_NEAR(number(skewAvg, 24, 10), averages[10], fixedTol(3)) << skewAvg;

  // The lines around the total are reached by offset from it. In `whole`, 0 is the variance of
  // totals, 1 their CV, 2 the matrix total and 3 the percentage of empty cells.
  const std::size_t total = r.find("Matrix total = ", skew);
  ASSERT_LT(total + 3, r.out.size());
  // With five significant digits, half a unit of the last one is at most 5e-5 of the value.
  EXPECT_NEAR(number(r.out[total], 15, 12), whole[2], 5e-5 * whole[2]);
  EXPECT_NEAR(number(r.out[total - 1], 25, 8), whole[3], fixedTol(3));
  // Items of a block have equally many values, so the mean of their means is also the mean of the
  // whole matrix, and `averages[0]` serves for both.
  EXPECT_NEAR(number(r.out[total + 1], 15, 12), averages[0], 5e-5 * averages[0]);
  // The label must come padded to 8 characters: 22 + 8 + 3 gives the 33 compared here and the
  // start of the number. The CV line works the same way with 16 + 8 + 3 = 27.
  EXPECT_EQ(r.out[total + 2].substr(0, 33), "Variance of totals of " + label + " = ");
  EXPECT_NEAR(number(r.out[total + 2], 33, 12), whole[0], 5e-5 * whole[0]);
  EXPECT_EQ(r.out[total + 3].substr(0, 27), "CV of totals of " + label + " = ");
  EXPECT_NEAR(number(r.out[total + 3], 27, 10), whole[1], fixedTol(2));
}

TEST(MarginsSummary, RowsThenColumnsAgreeWithVeganUnderOneHeader) {
  MarginsRun r(reference(), {"RowColOutliersOption=1", "RowColOption=2"});
  ASSERT_TRUE(r.ok) << r.error();
  // Rows and columns are two blocks of one report, so the program's header must not be repeated
  // before the second.
  EXPECT_EQ(r.count("Fenwix, "), 1u);
  EXPECT_EQ(r.out[2], std::string(30, '*') + " Data Summarization " + std::string(30, '*'));
  const std::size_t rows = r.find("             Summary of:     5 Stands       N =     6 Species");
  const std::size_t cols = r.find("             Summary of:     6 Species      N =     5 Stands");
  // These two checks together prove that both headings exist and that rows come first: a heading
  // not found has the index `out.size()`.
  ASSERT_LT(rows, cols);
  ASSERT_LT(cols, r.out.size());
  // `checkBlock` goes by position: entries 0 to 8 follow the item line from left to right, 9 and
  // 10 are the columns of the skewness table.
  const double* rowRef[] = {kRow_mean, kRow_sd, kRow_sum, kRow_min, kRow_max, kRow_S,
                            kRow_E,    kRow_H,  kRow_D,   kRow_g1,  kRow_g2};
  const double* colRef[] = {kCol_mean, kCol_sd, kCol_sum, kCol_min, kCol_max, kCol_S,
                            kCol_E,    kCol_H,  kCol_D,   kCol_g1,  kCol_g2};
  {
    SCOPED_TRACE("rows");
    checkBlock(r, rows, 5, rowRef, kRow_averages, kRow_whole, "Stands  ");
  }
  {
    SCOPED_TRACE("columns");
    checkBlock(r, cols, 6, colRef, kCol_averages, kCol_whole, "Species ");
    // `checkBlock` compares numbers only, so the name field is checked here, on the first item
    // line of the column block.
    EXPECT_EQ(r.out[cols + 4].substr(0, 14), "    1 Sp1     ");
  }
  EXPECT_EQ(r.out.back(), std::string(30, '*') + " Analysis completed " + std::string(30, '*'));
}

// Four items whose squared Euclidean distances are 6 from the first to each other
// and 2 among the others: averages 6, 10/3, 10/3, 10/3 (the averages 0.9, 0.5, 0.5,
// 0.5 scaled by 20/3), G = 4, S = 4/3, z = 1.5, -0.5, -0.5, -0.5. The three equal
// averages end in their first order after three passes of exchanges.
fw::eng::Matrix fourItems() {
  // From A to B the squared distance is 4 + 1 + 1 = 6, and from B to C it is 1 + 1 = 2. B
  // therefore averages (6 + 2 + 2) / 3 = 10/3.
  return fwtest::matrixByRows(4, 3, {-1, -1, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {"A", "B", "C", "D"});
}

TEST(MarginsOutliers, WorkedExampleInEveryOutput) {
  // `Outlier=3` brings the graph, the outlier list and the ranked list in one report, and
  // `OutlierDistance=7` is reported as squared Euclidean. The cutoff of 1 lies between A's z of
  // 1.5 and the -0.5 of the others.
  MarginsRun r(fourItems(), {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=3",
                             "OutlierDistance=7", "Cutoff=1.0"});
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.out[2], std::string(30, '*') + " Outlier Analysis " + std::string(30, '*'));
  const std::size_t graph = r.find(" Distance*   |");
  ASSERT_LT(graph + 16, r.out.size());
  // Bin width (6 - 10/3) / 15: A in the top bin, named as the outlier; B, C, D in the last.
  EXPECT_EQ(r.out[graph + 2], "     5.82222 |X A       " + std::string(65, ' '));
  // Fifteen bins run downward from graph + 2, so the last is graph + 16 and its lower end is the
  // smallest average, 10/3. Marks and names are padded to 75 characters after the bar.
  EXPECT_EQ(r.out[graph + 16], "     3.33333 |XXX" + std::string(72, ' '));

  const std::string rank1 = "    1  A              6.00000     1.50000";
  const std::size_t list = r.find(rank1);
  ASSERT_LT(list + 1, r.out.size());
  EXPECT_EQ(r.out[list + 1], std::string(42, '-'));  // the outlier list holds rank 1 only
  // The line for rank 1 is the same in both lists, so the second search must start after the first
  // hit.
  const std::size_t ranked = r.find(rank1, list + 1);
  ASSERT_LT(ranked + 4, r.out.size());
  EXPECT_EQ(r.out[ranked + 1], "    2  B              3.33333    -0.50000");
  EXPECT_EQ(r.out[ranked + 2], "    3  C              3.33333    -0.50000");
  EXPECT_EQ(r.out[ranked + 3], "    4  D              3.33333    -0.50000");

  const std::size_t stats = r.find("Statistics for average distances for each of N =    4 Stands");
  ASSERT_LT(stats + 4, r.out.size());
  EXPECT_EQ(r.out[stats + 1], "Distance measure: Squared Euclidean             ");
  EXPECT_EQ(r.out[stats + 2], " 0.40000E+01 = Grand mean");
  // The averages deviate from 4 by 2 and three times by -2/3. The squares sum to 16/3, and divided
  // by N - 1 = 3 the root is 4/3.
  EXPECT_EQ(r.out[stats + 3], " 0.13333E+01 = Standard deviation");
  EXPECT_EQ(r.out[stats + 4],
            "     1.00000 = Cutoff number of standard deviations used to flag outliers");
  EXPECT_EQ(r.out.back(), std::string(30, '*') + " Analysis completed " + std::string(30, '*'));
}

TEST(MarginsOutliers, NoneBeyondTheCutoffOrNoSpreadAtAll) {
  // A cutoff of 2: the two lines instead of the list; the ranked list still follows.
  MarginsRun wide(fourItems(), {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=3",
                                "OutlierDistance=7", "Cutoff=2"});
  // The largest z is 1.5, so a cutoff of 2 flags no item.
  ASSERT_TRUE(wide.ok) << wide.error();
  const std::size_t none = wide.find("No Stands   were recognized as outliers given cutoff of ");
  ASSERT_LT(none + 1, wide.out.size());
  EXPECT_EQ(wide.out[none + 1], "  2.0 standard deviations from the grand mean.");
  EXPECT_LT(wide.find("    4  D              3.33333    -0.50000"), wide.out.size());

  // Three items at equal distances: S = 0, every z 0, no outliers.
  MarginsRun flat(
      fwtest::matrixByRows(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
      {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=3", "OutlierDistance=7", "Cutoff=0"});
  // With a cutoff of 0 every z equals the cutoff exactly, and that must not count as beyond it.
  ASSERT_TRUE(flat.ok) << flat.error();
  EXPECT_LT(flat.find("No Stands   were recognized"), flat.out.size());
  EXPECT_LT(flat.find("    3  R", 0), flat.out.size());
  // The averages are tied, so the test does not fix which item ranks third. From character 29 on
  // the line holds just the z value.
  EXPECT_EQ(flat.out[flat.find("    3  R")].substr(29), "     0.00000");
  EXPECT_LT(flat.find(" 0.00000E+00 = Standard deviation"), flat.out.size());
}

// The ranked list's averages and z values by item name, against vegan::vegdist.
void checkRanked(const MarginsRun& r, int n, const std::string& prefix, const double* avg,
                 const double* z, const double* stats) {
  const std::size_t head = r.find(" RANK");
  ASSERT_LT(head + 1 + n, r.out.size());
  double last = INFINITY;
  for (int k = 0; k < n; ++k) {
    const std::string& l = r.out[head + 2 + k];
    // The reference arrays are in item order but the list is in rank order, so the name leads back
    // to the item. With the prefix "Sp", the field "Sp3" padded to 8 characters gives 3, hence
    // index 2.
    const int item = std::stoi(l.substr(7 + prefix.size(), 8 - prefix.size())) - 1;
    ASSERT_EQ(l.substr(7, prefix.size()), prefix) << l;
    const double a = number(l, 17, 12);
    EXPECT_NEAR(a, avg[item], fixedTol(5) + 1e-6 * avg[item]) << l;
    EXPECT_NEAR(number(l, 29, 12), z[item], fixedTol(5) + 1e-5) << l;
    // Averages must not rise down the list; ties are allowed. Starting from infinity lets the
    // first line pass.
    EXPECT_LE(a, last) << l;
    last = a;
  }
  // The title and the distance measure come first, then the grand mean and, below it, the standard
  // deviation.
  const std::size_t grand = r.find("Statistics for average distances") + 2;
  ASSERT_LT(grand + 1, r.out.size());
  EXPECT_NEAR(number(r.out[grand], 0, 12), stats[0], 5e-5 * stats[0]);
  EXPECT_NEAR(number(r.out[grand + 1], 0, 12), stats[1], 5e-5 * stats[1]);
}

TEST(MarginsOutliers, AverageDistancesAgreeWithVegan) {
  struct Case {
    const char* name;
    Settings settings;
    int n;
    const char* prefix;
    const double *avg, *z, *stats;
  };
  const Case cases[] = {
      {"rows, Sorensen",
       {"OutliersOption=0", "OutlierDistance=0"},
       5,
       "R",
       kRowSorensen_avg,
       kRowSorensen_z,
       kRowSorensen_stats},
      {"rows, Euclidean",
       {"OutliersOption=0", "OutlierDistance=3"},
       5,
       "R",
       kRowEuclid_avg,
       kRowEuclid_z,
       kRowEuclid_stats},
      {"columns, Euclidean",
       {"OutliersOption=1", "OutlierDistance=3"},
       6,
       "Sp",
       kColEuclid_avg,
       kColEuclid_z,
       kColEuclid_stats},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so the settings they share are added to a copy. `checkRanked` reads
    // nothing that depends on the cutoff, so its value does not matter here.
    Settings s = c.settings;
    s.insert(s.end(), {"RowColOutliersOption=2", "Outlier=2", "Cutoff=1.5"});
    MarginsRun r(reference(), s);
    ASSERT_TRUE(r.ok) << r.error();
    checkRanked(r, c.n, c.prefix, c.avg, c.z, c.stats);
  }
}

// ---- grouping ------------------------------------------------------------------------

fw::eng::Matrix grouping(const std::vector<double>& values) {
  // One value for each row of the main matrix. The column name "Grp" is what `MRPPVarName` has to
  // match.
  const int n = static_cast<int>(values.size());
  auto m = fwtest::matrixByRows(n, 1, values, {}, {"Grp"});
  return m;
}

fw::eng::Matrix rowsOf(int n) {
  std::vector<double> v;
  // The first value differs from row to row and no row is empty. The third column is zero
  // throughout.
  for (int i = 0; i < n; ++i) v.insert(v.end(), {double(i + 1), 2, 0});
  return fwtest::matrixByRows(n, 3, v);
}

TEST(MarginsBreakDown, GroupsByTruncatedValueInOrderOfAppearance) {
  // 1.9, 1.2 and -0.7 give the identifiers 1, 1 and 0.
  const auto second = grouping({1.9, 1.2, -0.7});
  // The values tell truncation from its neighbours: rounding 1.9 would give 2, and rounding down
  // -0.7 would give -1.
  MarginsRun r(
      rowsOf(3),
      {"RowColOutliersOption=1", "RowColOption=2", "SummaryBreakDown=1", "MRPPVarName=Grp"},
      &second);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_LT(r.find("You requested summaries broken down by Grp     "), r.out.size());
  EXPECT_LT(r.find("The output below is divided into   2 sections."), r.out.size());
  // Sections are numbered by first appearance, not by identifier: sorted, the group of 0 would
  // come before the group of 1.
  const std::size_t g1 = r.find("SUMMARY FOR GROUP   1   defined by:         1 = Grp     ");
  const std::size_t g2 = r.find("SUMMARY FOR GROUP   2   defined by:         0 = Grp     ");
  ASSERT_LT(g1, g2);
  ASSERT_LT(g2, r.out.size());
  EXPECT_EQ(r.out[g1 - 1], std::string(99, '+'));
  // Group 1: rows R1 and R2 summarized, then the three columns over those rows.
  EXPECT_LT(r.find("             Summary of:     2 Stands       N =     3 Species", g1), g2);
  // Searching from g1 and requiring a hit before g2 proves that the line belongs to the first
  // section.
  EXPECT_LT(r.find("             Summary of:     3 Species      N =     2 Stands", g1), g2);
  EXPECT_LT(r.find("    2 R2      ", g1), g2);
  EXPECT_LT(r.find("             Summary of:     1 Stands       N =     3 Species", g2),
            r.out.size());
  // Items are numbered afresh within a section but keep their names, so the third row of the
  // matrix is item 1 here.
  EXPECT_LT(r.find("    1 R3      ", g2), r.out.size());
  EXPECT_EQ(r.out.back(), std::string(30, '*') + " Analysis completed " + std::string(30, '*'));

  // An outlier analysis ignores the break-down switch.
  MarginsRun o(fourItems(),
               {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=0", "OutlierDistance=7",
                "Cutoff=1", "SummaryBreakDown=1", "MRPPVarName=Grp"});
  // This run has no second matrix although the settings name a grouping variable, so its success
  // shows that no grouping was looked for.
  ASSERT_TRUE(o.ok) << o.error();
  EXPECT_EQ(o.find("You requested"), o.out.size());
}

TEST(MarginsErrors, EachEndsTheRunWithItsMessage) {
  std::vector<double> many;
  // The values 0 to 100 make 101 identifiers, one above the limit of 100.
  for (int i = 0; i < 101; ++i) many.push_back(i);
  const auto groups3 = grouping({1, 2, 1});
  const auto groups4 = grouping({1, 2, 1, 2});
  // All three values truncate to 5, which leaves a single group.
  const auto single = grouping({5, 5.5, 5.9});
  const auto hundredAndOne = grouping(many);
  const Settings breakDown = {"RowColOutliersOption=1", "RowColOption=0", "SummaryBreakDown=1"};
  // Takes the settings by value, so `breakDown` stays as it is for the next case.
  auto with = [&](Settings s, const std::string& extra) {
    s.push_back(extra);
    return s;
  };
  struct Case {
    const char* name;
    fw::eng::Matrix mainMatrix;
    Settings settings;
    // Points at the grouping matrices declared above, which outlive the table; null for a run
    // without a second matrix.
    const fw::eng::Matrix* second;
    const char* told;
  };
  const Case cases[] = {
      {"no analysis chosen",
       rowsOf(3),
       {"RowColOutliersOption=0"},
       nullptr,
       "Options from Fenwix options file not recognized"},
      {"name differs in case", rowsOf(3), with(breakDown, "MRPPVarName=GRP"), &groups3,
       "Grouping variable does not match names"},
      {"one group", rowsOf(3), with(breakDown, "MRPPVarName=Grp"), &single,
       "Only one group resulted from the given definition"},
      {"101 groups", rowsOf(101), with(breakDown, "MRPPVarName=Grp"), &hundredAndOne,
       "Grouping variable defines too many groups\r\nThe grouping variable \"Grp\" defines 101 "
       "groups; this analysis takes at most 100."},
      {"row counts differ", rowsOf(3), with(breakDown, "MRPPVarName=Grp"), &groups4,
       "Second matrix is not compatible with main matrix"},
      {"outliers of one column",
       fwtest::matrixByRows(3, 1, {1, 2, 3}),
       {"RowColOutliersOption=2", "OutliersOption=1", "Outlier=3", "OutlierDistance=3"},
       nullptr,
       "Matrix too small."},
  };
  for (const Case& c : cases) {
    MarginsRun r(c.mainMatrix, c.settings, c.second);
    EXPECT_FALSE(r.ok) << c.name;
    // The whole error text is compared, so a further message would fail the case too.
    EXPECT_EQ(r.error(), std::string(c.told) + "\r\n") << c.name;
    EXPECT_EQ(r.find(std::string(30, '*') + " Analysis completed "), r.out.size()) << c.name;
  }
}

// An options file that MARGINS cannot read, after a good run of another analysis in the
// folder: the run has nothing of its own to report, and the report before stays.
TEST(MarginsErrors, AnUnreadableOptionsFileKeepsThePreviousReport) {
  fwtest::EngineRun run("RANKABUN");
  run.main(fwtest::matrixByRows(3, 4, {5, 3, 1, 0, 4, 4, 2, 1, 9, 0, 3, 3}));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string before = run.result();
  // An empty report here would let the later comparison pass without proving anything.
  ASSERT_FALSE(before.empty());

  // The same object keeps its folder, so MARGINS starts where the report of the first analysis
  // lies. The text "abc" is no number, which makes the options unreadable.
  run.request.name = "MARGINS";
  run.set({"RowColOutliersOption=2", "Cutoff=abc"});
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.result(), before);
  const std::string e = run.error();
  EXPECT_NE(e.find("Error reading Fenwix options file."), std::string::npos) << e;
  EXPECT_NE(e.find("The report of this run was not kept: RESULT.TXT still holds the report of "
                   "the run before.\r\n"),
            std::string::npos)
      << e;
}

// A worksheet of some 870 KB whose head announces 26,000 units by 20,000 species and which
// types only ten of them is refused for its types, as it always was, without the run taking
// room for the 520 million values it announces (2 GB): run in a child, whose peak the parent
// takes from its end.
TEST(MarginsErrors, ASheetThatOverstatesItsSizeIsRefusedBeforeTakingItsRoom) {
  // Both counts must stay within 32767 to fit the 16-bit integer cells that announce them.
  const int n = 26000, p = 20000;
  const auto name = [](char c, int k) {
    std::string t = std::to_string(k);
    // Pads to one letter and seven digits, so 12 with 's' gives "s0000012". The names are 8
    // characters long and distinct.
    return c + std::string(7 - t.size(), '0') + t;
  };
  std::string b;
  namespace wk1 = fw::wk1;
  // Cells are given as column, then row. Rows 0 and 1 hold the sizes and labels, row 2 the types,
  // row 3 the column names, and the unit names follow from row 4 in column 0. No values are
  // written.
  wk1::appendBof(b, wk1::kVersionWk1);
  wk1::appendInteger(b, 0, 0, static_cast<std::int16_t>(n));
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, static_cast<std::int16_t>(p));
  wk1::appendLabel(b, 1, 1, "Species");
  for (int j = 1; j <= 10; ++j) wk1::appendLabel(b, j, 2, "Q");
  for (int j = 1; j <= p; ++j) wk1::appendLabel(b, j, 3, name('s', j));
  for (int i = 1; i <= n; ++i) wk1::appendLabel(b, 0, 3 + i, name('u', i));
  wk1::appendEof(b);
  ASSERT_LT(b.size(), 900u * 1024);

  fwtest::EngineRun r("MARGINS");
  r.main(reference());
  r.set({"Description=Margins fixture", "RowColOutliersOption=1", "RowColOption=2"});
  // Must come after `r.main`, since it replaces the readable matrix that the run was set up with.
  fwtest::writeFile(r / "main.wk1", b);
  // The child starts with the memory the parent already holds, so the parent's peak is the base
  // for the comparison below.
  rusage self{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &self), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // `_exit` skips destructors and exit handlers, so the child neither cleans up the shared folder
  // nor ends the test program a second time. Code 0 means that the run was refused, as wanted.
  if (child == 0) _exit(r.run() ? 1 : 0);
  int status = 0;
  rusage used{};
  // `wait4` gives the usage of this one child; `RUSAGE_CHILDREN` would mix in earlier ones.
  ASSERT_EQ(wait4(child, &status, 0, &used), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run did not fail";
  // The child's memory is gone by now, so this text comes from what its run left in the folder.
  EXPECT_EQ(r.error().rfind("Error reading main matrix.\r\nError reading variable types.\r\n", 0),
            0u)
      << r.error();
  constexpr long kRoomKb = 64 * 1024;  // the names and the file's cells: far below 2 GB
  // Linux reports `ru_maxrss` in kilobytes, so the allowance is 64 MB, while 520 million four-byte
  // values would need about 2 GB.
  EXPECT_LT(used.ru_maxrss, self.ru_maxrss + kRoomKb);
}

}  // namespace
