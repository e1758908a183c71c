// MODIFY run the way the program runs it, through the test driver: the options
// file from the settings writer, the selection list from the runner, the matrices
// written by the worksheet writer and the new matrices read back. The values of
// the operations are checked in modify_kernels_test.cpp; here the layouts, the
// selection lists, the reports, the passes over both matrices and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::eng::Matrix;
using fwtest::lines;
using fwtest::matrixByRows;

// The fixture of the reference script (tests/reference/modify_vegan.R).
Matrix fixture() {
  // Without names of their own the rows are R1, R2 and so on and the columns Sp1, Sp2 and so on;
  // the expected messages below rely on these. Sp4 is the one column without a zero.
  return matrixByRows(5, 4, {1, 0, 3, 5, 2, 2, 0, 3, 0, 4, 1, 5, 5, 1, 0, 1, 3, 0, 2, 0.5});
}

// Names in a matrix are held at 8 characters, filled up with blanks, so an expected name has to be
// brought to that width before it is compared. A longer one is cut by the same call.
std::string pad(std::string s) {
  s.resize(8, ' ');
  return s;
}

std::vector<std::string> padded(std::vector<std::string> names) {
  for (auto& n : names) n = pad(n);
  return names;
}

using fwtest::readMatrix;

std::vector<float> col(const Matrix& m, int j) {
  std::vector<float> v;
  for (int i = 0; i < m.nrows; ++i) v.push_back(m.x(i, j));
  return v;
}

// A setting as the engine reads it from the options file: the choices that the
// program stores from 0 and writes plus one are given here as written.
std::string asStored(const std::string& keyValue) {
  // The settings writer adds one to these four keys, so the value is lowered here first:
  // "RowCol=2" is handed over as "RowCol=1" and reaches the engine as 2. Other keys pass through
  // unchanged.
  for (const char* key : {"RowCol=", "Operator=", "ModifyOption=", "SimpleOrStratified="})
    if (keyValue.rfind(key, 0) == 0) {
      const std::size_t eq = keyValue.find('=');
      return keyValue.substr(0, eq + 1) + std::to_string(std::stoi(keyValue.substr(eq + 1)) - 1);
    }
  return keyValue;
}

// One object stands for one run directory. Matrices set with main and second stay in place over
// several calls of go, and so does the report of an earlier run, which changes the error text that
// a later failing run leaves.
struct Modify : fwtest::EngineRun {
  Modify() : EngineRun("MODIFY") {}
  // Runs with the settings (ModifyOption 1 unless given) and the selection list.
  bool go(const std::vector<std::string>& settings,
          std::optional<std::vector<std::string>> selection = std::nullopt, int cancel = -1) {
    // Settings of an earlier go would otherwise still apply, for instance a RowCol that the next
    // call does not name.
    clearSettings();
    set(asStored("ModifyOption=1"));
    // The given settings follow the default, so a ModifyOption among them takes its place.
    for (const std::string& kv : settings) set(asStored(kv));
    // No list and an empty list are different cases: nullopt leaves the run without CHOICES.TMP,
    // which an operation that needs it refuses, while an empty vector is a list that chooses
    // nothing.
    request.selection = std::move(selection);
    // With -1 the run is never cancelled; from 0 upwards the number picks the gauge call at which
    // the cancel is given.
    cancelAfter = cancel;
    return run();
  }
  Matrix temp() const { return readMatrix(*this / fw::files::kTemp); }
  Matrix temp2() const { return readMatrix(*this / fw::files::kTemp2); }
  // The report between the header and the closing banner.
  std::vector<std::string> report() const {
    // The first five lines are the header, so index 0 is the first line after it. The result must
    // hold at least those five lines, which is why tests that expect no report look at result()
    // instead.
    const auto r = lines(result());
    return std::vector<std::string>(r.begin() + 5, r.end());
  }
};

const std::string kStars30(30, '*'), kStars29(29, '*');

// ---- the frame ----------------------------------------------------------------

// A failed run with nothing of its own to report leaves the report of the run before.
constexpr const char* kKept =
    "The report of this run was not kept: RESULT.TXT still holds the report of the run before.\r\n";

TEST(ModifyFrame, ResultFileHasTheBannersAroundTheReport) {
  Modify r;
  r.main(fixture());
  // Log of a matrix with zeros is refused before anything is reported beyond the banner and
  // the header: no report is put in place.
  EXPECT_FALSE(r.go({"TransOption=2"}, std::vector<std::string>{"Sp1", "Sp2", "Sp3", "Sp4"}));
  // The message names R3 in Sp1 although R1 already holds a zero in Sp2: the values are searched
  // column by column. No earlier run left a report here, so the sentence in kKept is absent.
  EXPECT_EQ(r.error(),
            "Cannot log-transform zeros or negative numbers.\r\nRow 3 (R3), column 1 (Sp1) of "
            "the main matrix holds 0: the logarithm takes values above 0 only.\r\n");
  EXPECT_EQ(r.result(), "");

  ASSERT_TRUE(r.go({"TransOption=1", "PowerPValue=2"},
                   std::vector<std::string>{"Sp1", "Sp2", "Sp3", "Sp4"}))
      << r.told();
  EXPECT_EQ(r.report(), (std::vector<std::string>{"", "Columns transformed by power of    2.00:",
                                                  "     Transformation applied to all columns.", "",
                                                  kStars29 + " Operation completed " + kStars29}));
  // Column Sp4 holds 5, 3, 5, 1 and 0.5. Their squares are exact in single precision, so the
  // comparison needs no tolerance.
  EXPECT_EQ(col(r.temp(), 3), (std::vector<float>{25, 9, 25, 1, 0.25f}));
}

// A power that single precision cannot hold is refused, naming the column, rather than
// written as 0 (4e-38 is a normal single-precision number; 1e-38 is not; 4e38 overflows,
// which the worksheet writer refuses).
TEST(ModifyPower, SquaresBeyondSinglePrecisionAreRefusedByColumn) {
  // The smallest normal single-precision number is about 1.18e-38 and the largest about 3.4e38.
  // The square of -1e-25 is 1e-50, which would turn into a plain 0, and the sign of the value does
  // not help it past the check.
  const struct {
    float value;
    const char* error;  // a part of the error, "" when the square is kept
  } cases[] = {{2e-19f, ""},
               {1e-19f, "below single precision"},
               {-1e-25f, "below single precision"},
               {2e19f, "not a finite single-precision number"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Modify r;
    r.main(matrixByRows(2, 2, {1, 0, 3, c.value}));
    const bool ok =
        r.go({"TransOption=1", "PowerPValue=2"}, std::vector<std::string>{"Sp1", "Sp2"});
    // An empty expected text marks the case that must succeed. The other cases have to name Sp2,
    // the column that holds the tested value, and leave no new matrix behind.
    if (*c.error == 0) {
      ASSERT_TRUE(ok) << r.told();
      EXPECT_FLOAT_EQ(r.temp().x(1, 1), c.value * c.value);
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("Sp2"), std::string::npos) << r.error();
    EXPECT_FALSE(r.has(fw::files::kTemp));
  }
}

struct Refusal {
  const char* name;
  std::vector<std::string> settings;
  // An absent list (nullopt) means that no CHOICES.TMP is written for the run.
  std::optional<std::vector<std::string>> selection;
  // The whole error text, compared exactly. An empty string means that the run fails without
  // leaving any text.
  std::string error;
};

class ModifyRefusals : public ::testing::TestWithParam<Refusal> {};

// Each refusal leaves the error file and no new matrix.
TEST_P(ModifyRefusals, EndWithTheErrorAndNoMatrix) {
  const Refusal& c = GetParam();
  Modify r;
  Matrix m = fixture();
  // The cases build on this one value: Sp1 holds the negative number, while Sp2, Sp3 and Sp4 keep
  // the values of the fixture.
  m.x(0, 0) = -3;  // a negative value, first in column Sp1
  r.main(m);
  // Four rows against the five of the main matrix. Only the case with ModifyOption 3 uses both
  // matrices and meets the difference.
  r.second(matrixByRows(4, 1, {1, 2, 3, 4}, {}, {"Env"}));
  EXPECT_FALSE(r.go(c.settings, c.selection));
  EXPECT_EQ(r.error(), c.error);
  EXPECT_FALSE(r.has(fw::files::kTemp));
  EXPECT_FALSE(r.has(fw::files::kTemp2));
}

// Leaves out Sp1, so a refusal over the -3 shows that the check reached a column that was not
// chosen.
const std::vector<std::string> kSome = {"Sp2", "Sp3"};

// The checks differ in reach. A power below 1, and 0 counts as one, looks at the whole matrix and
// stops at the -3 in Sp1. The logarithm and arcsine cases look at the chosen columns: with Sp4
// chosen the 5 in row 1 is reported, not the -3. NValue=5 deletes every row because a row of four
// columns holds at most four nonzero values.
INSTANTIATE_TEST_SUITE_P(
    Modify, ModifyRefusals,
    ::testing::Values(Refusal{"ModifyOptionOutOfRange",
                              {"TransOption=1", "ModifyOption=4"},
                              {},
                              "Error reading Fenwix options file\r\n"},
                      Refusal{"PresenceAbsenceCodeFive",
                              {"TransOption=5"},
                              {},
                              "Options from Fenwix options file not recognized\r\n"},
                      Refusal{"CodeSeventeen",
                              {"TransOption=17"},
                              {},
                              "Options from Fenwix options file not recognized\r\n"},
                      Refusal{"ReservedCode", {"TransOption=23"}, kSome, ""},
                      Refusal{"NoSelectionList",
                              {"TransOption=1", "PowerPValue=2"},
                              {},
                              "Cannot find or open file CHOICES.TMP\r\n"},
                      Refusal{"NegativePower",
                              {"TransOption=1", "PowerPValue=-1"},
                              kSome,
                              "Parameter cannot be negative.\r\n"},
                      // The check for negatives covers the columns that are not chosen.
                      Refusal{"RootOfNegativeAnywhere",
                              {"TransOption=1", "PowerPValue=0"},
                              kSome,
                              "Cannot take root of a negative number.\r\n"
                              "Row 1 (R1), column 1 (Sp1) of the main matrix holds -3: a power "
                              "below 1 is a root, which takes no negative value.\r\n"},
                      Refusal{"LogOfZeroInChosenColumn",
                              {"TransOption=2"},
                              std::vector<std::string>{"Sp3"},
                              "Cannot log-transform zeros or negative numbers.\r\n"
                              "Row 2 (R2), column 3 (Sp3) of the main matrix holds 0: the "
                              "logarithm takes values above 0 only.\r\n"},
                      Refusal{"ArcsineAboveOne",
                              {"TransOption=3"},
                              std::vector<std::string>{"Sp4"},
                              "Values too large for arcsine transform.\r\n"
                              "Row 1 (R1), column 4 (Sp4) of the main matrix holds 5: the "
                              "arcsine transformations take values from 0 to 1 (proportions) "
                              "only.\r\n"},
                      Refusal{"ArcsineNegative",
                              {"TransOption=4"},
                              std::vector<std::string>{"Sp1"},
                              "Cannot take root of a negative number.\r\n"
                              "Row 1 (R1), column 1 (Sp1) of the main matrix holds -3: the "
                              "arcsine transformations take values from 0 to 1 (proportions) "
                              "only.\r\n"},
                      Refusal{"MisspeltName",
                              {"TransOption=1", "PowerPValue=2"},
                              std::vector<std::string>{"Sp2", "sp3"},
                              " Variable name in CHOICES.TMP doesn`t match data.\r\n"
                              "The list of chosen names (CHOICES.TMP) holds \"sp3\", which is "
                              "not the name of a column of the main matrix (names are compared "
                              "letter for letter, capitals and blanks included).\r\n"},
                      Refusal{"TwoNamesNotInTheMatrix",
                              {"TransOption=22", "RowCol=2", "Operator=1", "Constant=2"},
                              std::vector<std::string>{"Sp1", "Sp 2", "Sp9"},
                              " Variable name in CHOICES.TMP doesn`t match data.\r\n"
                              "The list of chosen names (CHOICES.TMP) holds \"Sp 2\", \"Sp9\", "
                              "which are not names of any columns of the main matrix (names are "
                              "compared letter for letter, capitals and blanks included).\r\n"},
                      Refusal{"GeneralParameterNegative",
                              {"TransOption=7", "RelPValue=-1"},
                              {},
                              "Parameter must be positive.\r\n"},
                      Refusal{"GeneralParameterZero",
                              {"TransOption=7", "RelPValue=0"},
                              {},
                              "Parameter must be positive.\r\n"},
                      Refusal{"NegativesInGeneralNotTwo",
                              {"TransOption=7", "RelPValue=1"},
                              {},
                              "Negative numbers not allowed for this transform\r\n"},
                      Refusal{"NegativesInUbiquity",
                              {"TransOption=15"},
                              {},
                              "Negative numbers not allowed for this transform\r\n"},
                      // No deletion leaves a matrix without rows or columns.
                      Refusal{"DeleteEveryColumnByName",
                              {"TransOption=21", "RowCol=2"},
                              std::vector<std::string>{"Sp1", "Sp2", "Sp3", "Sp4"},
                              "Matrix too small.\r\n"},
                      Refusal{"DeleteEveryRowAsTooSparse",
                              {"TransOption=20", "RowCol=1", "NValue=5"},
                              {},
                              "Matrix too small.\r\n"},
                      Refusal{"BothMatricesRowsDiffer",
                              {"TransOption=20", "RowCol=1", "NValue=1", "ModifyOption=3"},
                              {},
                              "Second matrix is not compatible with main matrix\r\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ModifyFrame, LineRefusalsNameTheLine) {
  Modify r;
  // Sample units numbered by name: the line says it is a row, and what is wrong with it.
  r.main(matrixByRows(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, {"1", "2", "3", "4", "5"}));
  EXPECT_FALSE(r.go({"TransOption=7", "RelPValue=1", "RowCol=1"}));
  EXPECT_EQ(r.error(),
            "Sum for relativizing is zero; cannot divide by zero\r\n"
            "Variable number     5       Name: 5       \r\n"
            "Row 5 (5) of the main matrix holds only zeros: the total it is divided by is 0.\r\n");
  // The maximum needs a value above 0, so the middle row is refused. The constant row "Flat" does
  // not matter here: 4 divided by 4 is a usable result.
  r.main(matrixByRows(3, 3, {1, 2, 3, 0, 0, 0, 4, 4, 4}, {"North", "Empty", "Flat"}));
  EXPECT_FALSE(r.go({"TransOption=8", "RowCol=1"}));
  EXPECT_EQ(
      r.error(),
      "Empty variables; attempt to divide by zero.\r\nVariable number     2   Name: Empty   \r\n"
      "Row 2 (Empty) of the main matrix holds no value above 0: its maximum, which it is "
      "divided by, is 0.\r\n");
  EXPECT_TRUE(r.go({"TransOption=11", "RowCol=2"})) << r.told();  // every column has a spread
  // The successful run just before left a report. From here on a run refused without a report of
  // its own adds the sentence in kKept to its error.
  r.main(matrixByRows(3, 2, {1, 5, 2, 5, 3, 5}));
  EXPECT_FALSE(r.go({"TransOption=11", "RowCol=2"}));
  EXPECT_EQ(r.error(),
            "Zero variance in one or more variables;\r\nattempt to divide by zero.\r\n"
            "Variable number     2       Name: Sp2     \r\n"
            "Column 2 (Sp2) of the main matrix holds the same value throughout: its standard "
            "deviation, which it is divided by, is 0.\r\n" +
                std::string(kKept));
  // Beals: an empty sample unit is named.
  r.main(matrixByRows(3, 2, {1, 0, 0, 0, 2, 1}, {"A", "Bare", "C"}));
  // RowCol=2 takes the rows as sample units, so the row "Bare" has no species to divide by. With
  // RowCol=1 the two columns are the units, (1, 0, 2) and (0, 0, 1), and neither is empty, so the
  // same matrix is accepted.
  EXPECT_FALSE(r.go({"TransOption=6", "RowCol=2"}));
  EXPECT_EQ(r.error(),
            "Empty variables; attempt to divide by zero.\r\nVariable number     2   Name: Bare    "
            "\r\nRow 2 (Bare) of the main matrix, a sample unit, holds no species (no value "
            "above 0): its smoothed values are divided by its number of species.\r\n" +
                std::string(kKept));
  // With species as rows the empty row is a species nobody holds.
  ASSERT_TRUE(r.go({"TransOption=6", "RowCol=1"})) << r.told();
}

// ---- selection lists --------------------------------------------------------------

TEST(ModifySelection, NamesChooseTheColumns) {
  // The list is given as Sp4, Sp2 on purpose: the report repeats the order of the list, while the
  // columns of the new matrix stay in the order of the input.
  Modify r;
  r.main(fixture());
  ASSERT_TRUE(r.go({"TransOption=1", "PowerPValue=0"}, std::vector<std::string>{"Sp4", "Sp2"}))
      << r.told();
  const Matrix t = r.temp();
  EXPECT_EQ(col(t, 0), col(fixture(), 0));
  // Power 0 turns Sp2 from 0, 2, 4, 1, 0 into presence and absence. Sp1 was not chosen and must
  // come back untouched.
  EXPECT_EQ(col(t, 1), (std::vector<float>{0, 1, 1, 1, 0}));
  EXPECT_EQ(col(t, 3), (std::vector<float>{1, 1, 1, 1, 1}));
  const auto rep = r.report();
  EXPECT_EQ(rep[1], "Columns transformed by power of    0.00:");
  EXPECT_EQ(rep[2], "Sp4      Sp2      ");

  // An empty list changes nothing and succeeds.
  ASSERT_TRUE(r.go({"TransOption=3"}, std::vector<std::string>{})) << r.told();
  // The fixture has values up to 5, which the arcsine refuses in a chosen column. With nothing
  // chosen there is nothing to check, so the run succeeds and writes the matrix as it was.
  EXPECT_EQ(r.temp().xmat, fixture().xmat);
}

// Columns 1 and 3 are both named A, so the chosen name does not say which one is meant. The run
// stops instead of taking the first.
TEST(ModifySelection, NameUsedTwiceIsRefused) {
  Modify r;
  r.main(matrixByRows(2, 3, {1, 2, 3, 4, 5, 6}, {}, {"A", "B", "A"}));
  EXPECT_FALSE(r.go({"TransOption=1", "PowerPValue=2"}, std::vector<std::string>{"A"}));
  EXPECT_EQ(r.error(),
            "Variable name used more than once.\r\nEdit spreadsheet to make names unique then "
            "rerun.\r\n");
}

// ---- layouts of the relativizations and Beals smoothing ---------------------------

TEST(ModifyLayout, ColumnsAreRelativizedInTheirOwnLayout) {
  Modify r;
  r.main(fixture());
  ASSERT_TRUE(r.go({"TransOption=7", "RelPValue=1", "RowCol=2"})) << r.told();
  const Matrix t = r.temp();
  // Relativizing by column must not leave the matrix turned: size, row names and column names are
  // checked as well as the values.
  EXPECT_EQ(t.nrows, 5);
  EXPECT_EQ(t.ncols, 4);
  EXPECT_EQ(t.rowname[0], pad("R1"));
  EXPECT_EQ(t.colname[3], pad("Sp4"));
  // decostand(x, "total", MARGIN = 2), column Sp4: 5, 3, 5, 1, 0.5 over 14.5.
  const std::vector<float> want = {5 / 14.5f, 3 / 14.5f, 5 / 14.5f, 1 / 14.5f, 0.5f / 14.5f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(t.x(i, 3), want[static_cast<std::size_t>(i)]);
  EXPECT_EQ(r.report()[1], " General relativization by COLUMN: Parameter=    1.00");

  ASSERT_TRUE(r.go({"TransOption=13", "RowCol=1"})) << r.told();
  EXPECT_EQ(r.temp().xmat[0], 2.0f);  // row R1: 1, 0, 3, 5 ranks 2, 1, 3, 4
  EXPECT_EQ(r.report()[1], "     Variates ranked by     ROW ");
}

// An empty row is no reason to stop here, unlike for the total or the maximum. The run sets its
// values to 0, writes the warning above the title of the operation and finishes.
TEST(ModifyLayout, InformationOfAnEmptyRowWarnsAndGoesOn) {
  Modify r;
  r.main(matrixByRows(3, 2, {1, 0, 0, 0, 2, 3}));
  ASSERT_TRUE(r.go({"TransOption=16", "RowCol=1"})) << r.told();
  EXPECT_EQ(r.report(), (std::vector<std::string>{
                            "", "     WARNING. Attempt to take log of neg.no.",
                            "    (At least one row or column is empty)", "    Values set to zero.",
                            "", "     Information function of ubiquity per     ROW ", "",
                            kStars29 + " Operation completed " + kStars29}));
  // Row 3 holds two of the three positive values: U = 2/3.
  const float u = 2.0f / 3.0f, info = -u * std::log(u) - (1 - u) * std::log(1 - u);
  const Matrix t = r.temp();
  EXPECT_EQ(t.x(1, 0), 0.0f);
  // With U = 2/3 the information is 0.2703 + 0.3662 = 0.6365, so the 3 in row 3 becomes about
  // 1.9095.
  EXPECT_NEAR(t.x(2, 1), 3 * info, 1e-6);
}

// The fixture is smoothed once as it stands with RowCol=2 and once transposed with RowCol=1. Both
// runs describe the same units and species, so the results must agree exactly, cell (i, j) of one
// with cell (j, i) of the other.
TEST(ModifyLayout, BealsWithSpeciesAsRowsIsTheTransposedResult) {
  Modify r;
  const Matrix x = fixture();
  r.main(x);
  ASSERT_TRUE(r.go({"TransOption=6", "RowCol=2"})) << r.told();
  const Matrix byRows = r.temp();
  Matrix tx = matrixByRows(4, 5, std::vector<double>(20, 0.0));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) tx.x(j, i) = x.x(i, j);
  r.main(tx);
  ASSERT_TRUE(r.go({"TransOption=6", "RowCol=1"})) << r.told();
  const Matrix byCols = r.temp();
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(byCols.x(j, i), byRows.x(i, j));
  EXPECT_EQ(r.report()[1], "     Beals smoothing");
  EXPECT_FALSE(r.has("SFI.TMP"));
}

// A change of values concerns the main matrix alone, so choosing both matrices still writes only
// the first output. Deleting or sampling rows with the same option writes both, as later tests
// show.
TEST(ModifyFrame, BothMatricesTransformsTheMainOnly) {
  Modify r;
  r.main(fixture());
  r.second(matrixByRows(5, 1, {1, 2, 3, 4, 5}));
  ASSERT_TRUE(r.go({"TransOption=10", "RowCol=2", "ModifyOption=3"})) << r.told();
  EXPECT_TRUE(r.has(fw::files::kTemp));
  EXPECT_FALSE(r.has(fw::files::kTemp2));
}

// A cancel at any gauge call ends the run with error 50, no new matrix, and the
// input matrices as they were.
TEST(ModifyFrame, CancelAtEveryGaugeCallLeavesTheInputs) {
  struct Case {
    std::vector<std::string> settings;
    std::optional<std::vector<std::string>> selection;
  };
  const std::vector<Case> cases = {
      {{"TransOption=6", "RowCol=2"}, {}},
      {{"TransOption=11", "RowCol=2"}, {}},
      {{"TransOption=1", "PowerPValue=2"}, kSome},
      {{"TransOption=20", "RowCol=1", "NValue=3", "ModifyOption=3"}, {}},
  };
  for (const Case& c : cases) {
    Modify r;
    r.main(fixture());
    r.second(matrixByRows(5, 1, {1, 2, 3, 4, 5}));
    // The bytes of both inputs are read before the first run, so every cancelled run is compared
    // with the true originals and not with what the run before it left.
    const std::string mainBefore = r.read("main.wk1"), secondBefore = r.read("second.wk1");
    int calls = 0;
    // Each round cancels one gauge call later than the last. Once the number passes the last call
    // of the run, go succeeds and ends the loop, so calls is then the number of cancelled runs.
    // The limit of 500 keeps a run that never succeeds from looping for ever.
    for (; calls < 500; ++calls) {
      if (r.go(c.settings, c.selection, calls)) break;
      // A run that failed for another reason would look like a cancelled one and the loop would go
      // on, so the error text is checked first and stops the test.
      ASSERT_EQ(r.error(), "Program interrupted by user.\r\n")
          << c.settings[0] << " cancel at " << calls;
      EXPECT_FALSE(r.has(fw::files::kTemp));
      EXPECT_FALSE(r.has(fw::files::kTemp2));
      EXPECT_EQ(r.read("main.wk1"), mainBefore);
      EXPECT_EQ(r.read(fw::files::kWork), mainBefore);
      EXPECT_EQ(r.read("second.wk1"), secondBefore);
    }
    // At least three runs must have been cancelled. An operation that hardly calls the gauge would
    // otherwise pass without testing anything.
    EXPECT_GT(calls, 2) << c.settings[0];
    EXPECT_LT(calls, 500) << c.settings[0];
  }
}

// ---- transposition, deletion, constants ----------------------------------------

TEST(ModifyRestructure, TransposeExchangesEverythingAndUnifiesTheTypes) {
  Modify r;
  // Rows {1, 2, 3} and {4, 5, 6} become the columns of a 3 x 2 matrix, read row by row as 1, 4, 2,
  // 5, 3, 6. The names change sides with the values, and so do the labels Stands and Species.
  Matrix m = matrixByRows(2, 3, {1, 2, 3, 4, 5, 6}, {"North", "South"}, {"A", "B", "C"});
  m.vartype = "QQQ";
  r.main(m);
  ASSERT_TRUE(r.go({"TransOption=18"})) << r.told();
  const Matrix t = r.temp();
  EXPECT_EQ(t.nrows, 3);
  EXPECT_EQ(t.ncols, 2);
  EXPECT_EQ(t.xmat, (std::vector<float>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(t.rowname, padded({"A", "B", "C"}));
  EXPECT_EQ(t.colname, padded({"North", "South"}));
  EXPECT_EQ(t.arows, pad("Species"));
  EXPECT_EQ(t.acols, pad("Stands"));
  EXPECT_EQ(t.vartype.substr(0, 2), "QQ");
  EXPECT_EQ(r.report()[1], "     Matrix transposed.");

  // After the exchange each new column holds values from columns of types Q and C, so no single
  // old type fits it and every column gets M.
  m.vartype = "QCQ";
  r.main(m);
  ASSERT_TRUE(r.go({"TransOption=18"})) << r.told();
  EXPECT_EQ(r.temp().vartype.substr(0, 2), "MM");

  // Twice gives the matrix back.
  r.main(r.temp());
  // The second pass starts from the transposed output. Values, row names and the row label must
  // return; the types are not compared, since the first pass already merged them into M.
  ASSERT_TRUE(r.go({"TransOption=18"})) << r.told();
  const Matrix back = r.temp();
  EXPECT_EQ(back.xmat, m.xmat);
  EXPECT_EQ(back.rowname, padded({"North", "South"}));
  EXPECT_EQ(back.arows, pad("Stands"));
}

TEST(ModifyRestructure, DeletesColumnsWithFewNonZeroValuesAndTheirTypes) {
  Modify r;
  // The columns hold 0, 2, 1 and 3 nonzero values in turn. A column goes when it has fewer than N
  // of them: N = 1 removes Sp1, N = 3 leaves only Sp4. The four different type letters show that
  // each type goes or stays with its column.
  Matrix m = matrixByRows(3, 4, {0, 1, 0, 2, 0, 0, -1, 3, 0, 1, 0, 4});
  m.vartype = "QCMQ";
  r.main(m);
  ASSERT_TRUE(r.go({"TransOption=20", "RowCol=2", "NValue=1"})) << r.told();
  Matrix t = r.temp();
  EXPECT_EQ(t.colname, padded({"Sp2", "Sp3", "Sp4"}));  // one negative value keeps Sp3
  EXPECT_EQ(t.vartype.substr(0, 3), "CMQ");
  EXPECT_EQ(t.xmat, (std::vector<float>{1, 0, 2, 0, -1, 3, 1, 0, 4}));
  EXPECT_EQ(r.report()[1], "Deletion of     1 columns:");
  EXPECT_EQ(r.report()[2], "Sp1      ");

  ASSERT_TRUE(r.go({"TransOption=20", "RowCol=2", "NValue=3"})) << r.told();
  EXPECT_EQ(r.temp().colname, padded({"Sp4"}));

  // Nothing below N: the matrix comes back unchanged.
  ASSERT_TRUE(r.go({"TransOption=20", "RowCol=1", "NValue=1"})) << r.told();
  // Each of the three rows holds two nonzero values, so N = 1 removes none. The run still
  // succeeds, writes the full matrix and reports a deletion of 0 rows.
  EXPECT_EQ(r.temp().xmat, m.xmat);
  EXPECT_EQ(r.report()[1], "Deletion of     0 rows:");
}

// Rows B and D of the main matrix hold only zeros. In the second matrix the rows at the same
// places, X and Z, go with them although their names differ and their values are not 0; otherwise
// the rows of the two matrices would no longer belong together.
TEST(ModifyRestructure, RowsOfBothMatricesGoByPosition) {
  Modify r;
  r.main(matrixByRows(4, 2, {1, 1, 0, 0, 2, 0, 0, 0}, {"A", "B", "C", "D"}));
  r.second(matrixByRows(4, 1, {10, 20, 30, 40}, {"W", "X", "Y", "Z"}, {"Env"}));
  ASSERT_TRUE(r.go({"TransOption=20", "RowCol=1", "NValue=1", "ModifyOption=3"})) << r.told();
  EXPECT_EQ(r.temp().rowname, padded({"A", "C"}));
  const Matrix t2 = r.temp2();
  EXPECT_EQ(t2.rowname, padded({"W", "Y"}));
  EXPECT_EQ(t2.xmat, (std::vector<float>{10, 30}));
  const auto res = lines(r.result());
  // The operation passes over two matrices but is one run, so the opening banner and the closing
  // banner must each stand in the report once.
  EXPECT_EQ(std::count(res.begin(), res.end(),
                       std::string(30, '*') + " Data Modification " + std::string(30, '*')),
            1);
  EXPECT_EQ(std::count(res.begin(), res.end(), kStars29 + " Operation completed " + kStars29), 1);

  // By name: the second pass reads the list again and matches the second matrix's names.
  r.second(matrixByRows(4, 1, {10, 20, 30, 40}, {"A", "B", "C", "D"}, {"Env"}));
  // With ModifyOption 3 a deletion by name does not carry over positions: the list is matched
  // against the names of the second matrix too. D and A go, which leaves the values 20 and 30 of B
  // and C.
  ASSERT_TRUE(
      r.go({"TransOption=21", "RowCol=1", "ModifyOption=3"}, std::vector<std::string>{"D", "A"}))
      << r.told();
  EXPECT_EQ(r.temp().rowname, padded({"B", "C"}));
  EXPECT_EQ(r.temp2().xmat, (std::vector<float>{20, 30}));
  // A name missing from the second matrix leaves neither matrix written.
  r.second(matrixByRows(4, 1, {10, 20, 30, 40}, {"A", "B", "C", "E"}, {"Env"}));
  // The main matrix has both names, so its pass alone would succeed. The missing D shows up only
  // in the second pass, and by then no output of the first may remain.
  EXPECT_FALSE(
      r.go({"TransOption=21", "RowCol=1", "ModifyOption=3"}, std::vector<std::string>{"D", "A"}));
  EXPECT_EQ(r.error(),
            " Variable name in CHOICES.TMP doesn`t match data.\r\n"
            "The list of chosen names (CHOICES.TMP) holds \"D\", which is not the name of a row "
            "of the second matrix (names are compared letter for letter, capitals and blanks "
            "included).\r\n");
  EXPECT_FALSE(r.has(fw::files::kTemp));
  EXPECT_FALSE(r.has(fw::files::kTemp2));
}

// Repeated names are refused at two points: when a listed name fits two rows, and when the rows
// that remain would share a name.
TEST(ModifyRestructure, DeletionByListRefusesRepeatedNamesAndAnEmptyList) {
  Modify r;
  r.main(matrixByRows(3, 2, {1, 2, 3, 4, 5, 6}, {"A", "B", "A"}));
  EXPECT_FALSE(r.go({"TransOption=21", "RowCol=1"}, std::vector<std::string>{"A"}));
  EXPECT_EQ(r.error(),
            "Variable name used more than once.\r\nEdit spreadsheet to make names unique then "
            "rerun.\r\n");
  EXPECT_FALSE(r.go({"TransOption=21", "RowCol=1"}, std::vector<std::string>{}));
  // An empty list is an error for a deletion, while for a transformation it changes nothing and
  // succeeds. The sentence at the end refers to the report that the refusal over the repeated name
  // left just before.
  EXPECT_EQ(r.error(), "Options from Fenwix options file not recognized\r\n" + std::string(kKept));
  // Deleting B would leave two rows A: no matrix of two rows of one name is written.
  EXPECT_FALSE(r.go({"TransOption=21", "RowCol=1"}, std::vector<std::string>{"B"}));
  // The row numbers are those of the matrix that would be written: without B the old row 3 moves
  // up to row 2.
  EXPECT_NE(r.error().find("Rows 1 and 2 are both named \"A\"."), std::string::npos) << r.error();
  EXPECT_FALSE(r.has(fw::files::kTemp));
  r.main(matrixByRows(3, 2, {1, 2, 3, 4, 5, 6}, {"A", "B", "C"}));
  ASSERT_TRUE(r.go({"TransOption=21", "RowCol=1"}, std::vector<std::string>{"B"})) << r.told();
  EXPECT_EQ(r.temp().xmat, (std::vector<float>{1, 2, 5, 6}));
}

// Operator 1 multiplies and operator 2 adds. Adding -1 to the zeros and ones gives -1 and 0, so a
// negative constant and negative results are both accepted.
TEST(ModifyRestructure, ConstantsOnChosenOrAllItems) {
  Modify r;
  r.main(matrixByRows(2, 3, {1, 0, 1, 0, 1, 1}));
  ASSERT_TRUE(r.go({"TransOption=22", "RowCol=2", "Operator=2", "Constant=-1"},
                   std::vector<std::string>{"Sp1", "Sp2", "Sp3"}))
      << r.told();
  EXPECT_EQ(r.temp().xmat, (std::vector<float>{0, -1, 0, -1, 0, 0}));
  EXPECT_EQ(r.report()[1], "Adding a constant.    Constant =      -1.0000");
  EXPECT_EQ(r.report()[2], "Applied to all Stands  ");

  ASSERT_TRUE(r.go({"TransOption=22", "RowCol=1", "Operator=1", "Constant=2.5"},
                   std::vector<std::string>{"R2"}))
      << r.told();
  // Only the second row is chosen: 0, 1, 1 times 2.5 gives 0, 2.5, 2.5, and the first row stays as
  // it was.
  EXPECT_EQ(r.temp().xmat, (std::vector<float>{1, 0, 1, 0, 2.5f, 2.5f}));
  EXPECT_EQ(r.report()[1], "Multiplying by a constant.    Constant =       2.5000");
  EXPECT_EQ(r.report()[2], "Applied to: ");
  EXPECT_EQ(r.report()[3], "R2       ");

  // Naming A twice does not settle which of the two columns is meant, so the list is refused
  // although it has as many entries as there are columns.
  r.main(matrixByRows(2, 2, {1, 2, 3, 4}, {}, {"A", "A"}));
  EXPECT_FALSE(r.go({"TransOption=22", "RowCol=2", "Operator=1", "Constant=2"},
                    std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(lines(r.error())[0], "Variable name used more than once.");
  EXPECT_FALSE(r.has(fw::files::kTemp));
}

// ---- appending ------------------------------------------------------------------

TEST(ModifyAppend, ColumnsMatchByNameAndNewOnesGoRight) {
  // The appended columns are given in another order than in the main matrix, and "acer" differs
  // from "Acer" only in its capital. Carex must find its place by name, and "acer" must become a
  // column of its own.
  Modify r;
  r.main(matrixByRows(2, 3, {1, 2, 3, 4, 5, 6}, {"P1", "P2"}, {"Acer", "Betula", "Carex"}));
  Matrix add =
      matrixByRows(2, 3, {10, 20, 30, 40, 50, 60}, {"P3", "P1"}, {"Carex", "Dryas", "acer"});
  add.vartype = "QCQ";
  add.arows = "Plots";
  add.acols = "Taxa";
  fwtest::writeMatrix(r / "more.wk1", add);
  ASSERT_TRUE(r.go({"TransOption=24", "AppendMatrixFile=@more.wk1"})) << r.told();
  const Matrix t = r.temp();
  EXPECT_EQ(t.nrows, 4);
  EXPECT_EQ(t.ncols, 5);
  // The appended P1 is another plot: it gets a name of its own, listed.
  EXPECT_EQ(t.rowname, padded({"P1", "P2", "P3", "P1~1"}));
  // Main columns keep their places. New ones follow on the right in the order of the appended
  // matrix, and each brings its type along, so the C of Dryas comes fourth in QQQCQ.
  EXPECT_EQ(t.colname, padded({"Acer", "Betula", "Carex", "Dryas", "acer"}));
  EXPECT_EQ(t.vartype.substr(0, 5), "QQQCQ");
  // The labels of the new matrix come from the main matrix. Plots and Taxa of the appended one
  // appear only in the report, where its own size is given.
  EXPECT_EQ(t.arows, pad("Stands"));
  EXPECT_EQ(t.acols, pad("Species"));
  // Cells that neither matrix supplies are 0.
  EXPECT_EQ(t.xmat, (std::vector<float>{1, 2, 3,  0,  0,   //
                                        4, 5, 6,  0,  0,   //
                                        0, 0, 10, 20, 30,  //
                                        0, 0, 40, 50, 60}));
  const auto rep = r.report();
  EXPECT_EQ(rep[1], "Appending matrix with     2 Plots    and     3 Taxa    ");
  EXPECT_EQ(rep[2], "  to main matrix with     2 Stands   and     3 Species ");
  EXPECT_EQ(rep[3], "  forming matrix with     4 Stands   and     5 Species ");
  EXPECT_EQ(rep[4], "");
  // Dryas and acer are the two counted here; Carex was matched and is left out.
  EXPECT_EQ(rep[5], "Appended matrix had       2 Taxa     that were not in the main matrix.");

  EXPECT_EQ(rep[6], "");
  EXPECT_EQ(rep[7], "Row names given more than once, and the names they get:");
  EXPECT_EQ(rep[8], "     P1~1      P1  (row 4, the name of row 1)");

  // The matrix appended to itself: twice the rows, each with a name of its own, the same
  // columns.
  fwtest::writeMatrix(r / "self.wk1", fixture());
  // Every appended row repeats a name of the main matrix and every column is matched, so the
  // result has 10 rows and still 4 columns.
  r.main(fixture());
  ASSERT_TRUE(r.go({"TransOption=24", "AppendMatrixFile=@self.wk1"})) << r.told();
  EXPECT_EQ(r.temp().nrows, 10);
  EXPECT_EQ(r.temp().ncols, 4);
  const std::vector<std::string> names = r.temp().rowname;
  // All 45 pairs are compared by the short-name rule and not by plain equality, since two names
  // can differ as strings and still count as one.
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(fw::text::sameShortName(names[i], names[j])) << names[j] << " " << names[i];

  EXPECT_FALSE(r.go({"TransOption=24", "AppendMatrixFile=@missing.wk1"}));
  EXPECT_EQ(r.error(), "Error reading matrix to append.\r\nCould not find or open input file.\r\n");
  // The run fails but has a line of its own to report, so the report holds that line and the error
  // does not end with the sentence in kKept.
  EXPECT_EQ(r.report()[1].substr(0, 41), "Could not find or open matrix to append: ");
  EXPECT_FALSE(r.has(fw::files::kTemp));
}

// A column matched by a name that two columns carry would take either place, or put one
// value where another stood: refused, naming both columns, and nothing written.
TEST(ModifyAppend, ANameTwoColumnsCarryIsRefused) {
  // In the first case the appended Acer would fit column 1 as well as column 3. In the second,
  // both appended columns would go to the one Carex, so that in the first appended row 20 would
  // replace 10.
  const struct {
    const char* name;
    std::vector<std::string> mainCols, addCols;
    const char* where;
  } cases[] = {
      {"two main columns of the name",
       {"Acer", "Carex", "Acer"},
       {"Carex", "Acer"},
       " at positions 1 3 of the main matrix"},
      {"two appended columns of one main column",
       {"Acer", "Betula", "Carex"},
       {"Carex", "Carex"},
       " at positions 1 2 of the matrix to append"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Modify r;
    r.main(matrixByRows(2, 3, {1, 2, 3, 4, 5, 6}, {"P1", "P2"}, c.mainCols));
    fwtest::writeMatrix(r / "more.wk1",
                        matrixByRows(2, 2, {10, 20, 30, 40}, {"P3", "P4"}, c.addCols));
    EXPECT_FALSE(r.go({"TransOption=24", "AppendMatrixFile=@more.wk1"}));
    EXPECT_EQ(r.error(),
              "Variable name used more than once.\r\nEdit spreadsheet to make names unique then "
              "rerun.\r\n");
    const auto rep = r.report();
    // The positions count from 1 and stand on a line of their own in the report, so the whole line
    // is searched for; the error text gives only the general message.
    EXPECT_NE(std::find(rep.begin(), rep.end(), c.where), rep.end());
    EXPECT_FALSE(r.has(fw::files::kTemp));
  }
}

// Names that are one name to the analyses (equal once the blanks and control characters
// around them are set aside, or in their first 8 characters) are matched as one column, and
// an appended row of such a name gets a name of its own: never two rows of one name.
TEST(ModifyAppend, NamesEqualByTheShortNameRuleNeverBecomeTwo) {
  // The first case appends the columns in reverse order, so the row 10, 20 arrives as 20, 10. In
  // the second, P1~1 is taken already, and the two appended rows P1 become P1~2 and P1~3. In the
  // third, the 9 characters of "Stand   A" are cut to 8, which leaves "Stand" and blanks, so the
  // appended Stand becomes Stand~1.
  const struct {
    const char* name;
    std::vector<std::string> mainRows, addRows, addCols;
    std::vector<std::string> rows, cols;
    std::vector<float> values;
  } cases[] = {
      {"a row name given before, and a column name with a tab after it",
       {"P1", "P2"},
       {"P2\t", "P3"},
       {"Carex", "Acer\t"},
       {"P1", "P2", "P2~1", "P3"},
       {"Acer", "Carex"},
       {1, 2, 3, 4, 20, 10, 40, 30}},
      {"two appended rows of one name, and a name the main matrix numbered already",
       {"P1", "P1~1"},
       {"P1", "P1"},
       {"Acer", "Betula"},
       {"P1", "P1~1", "P1~2", "P1~3"},
       {"Acer", "Carex", "Betula"},
       {1, 2, 0, 3, 4, 0, 10, 0, 20, 30, 0, 40}},
      {"8 characters ending in a blank, then more",
       {"Plot 1", "Stand   A"},
       {"Stand", "Plot 2"},
       {"Acer", "Carex"},
       {"Plot 1", "Stand   ", "Stand~1", "Plot 2"},
       {"Acer", "Carex"},
       {1, 2, 3, 4, 10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Modify r;
    r.main(matrixByRows(2, 2, {1, 2, 3, 4}, c.mainRows, {"Acer", "Carex"}));
    fwtest::writeMatrix(r / "more.wk1", matrixByRows(2, 2, {10, 20, 30, 40}, c.addRows, c.addCols));
    ASSERT_TRUE(r.go({"TransOption=24", "AppendMatrixFile=@more.wk1"})) << r.told();
    const Matrix t = r.temp();
    EXPECT_EQ(t.rowname, padded(c.rows));
    EXPECT_EQ(t.colname, padded(c.cols));
    EXPECT_EQ(t.xmat, c.values);
  }
}

// ---- random sampling ----------------------------------------------------------------

Matrix tenRows() {
  // Row k, counted from 0, holds 2k and 2k + 1. A value in a sample therefore tells which row it
  // came from, whatever was drawn.
  std::vector<double> v;
  for (int k = 0; k < 20; ++k) v.push_back(k);
  return matrixByRows(10, 2, v);
}

// Which rows are drawn is random, so only their number, order and values are checked. To keep 8 of
// 10 the shorter way is to draw 2 for deletion; 0 asks for the default share, int(0.25 * 10) = 2
// rows.
TEST(ModifySample, SimpleSampleKeepsOrDeletesTheDrawnRows) {
  struct Case {
    int keep;
    int drawn;
    const char* chosen;
    int saved;
  };
  for (const Case& c : {Case{3, 3, "         3 rows chosen for retention.", 3},
                        Case{8, 2, "         2 rows chosen for deletion", 8},
                        Case{0, 2, "         2 rows chosen for retention.", 2}}) {
    Modify r;
    r.main(tenRows());
    ASSERT_TRUE(
        r.go({"TransOption=19", "SimpleOrStratified=1", "RowsSimple=" + std::to_string(c.keep)}))
        << r.told();
    const Matrix t = r.temp();
    EXPECT_EQ(t.nrows, c.saved) << c.keep;
    EXPECT_EQ(t.ncols, 2);
    // The kept rows keep their order and their values.
    for (int i = 0; i < t.nrows; ++i) {
      // The number after the R in the row name, less one, is the row's place in the input. The
      // blanks after the number do not disturb std::stoi.
      const int from = std::stoi(t.rowname[static_cast<std::size_t>(i)].substr(1)) - 1;
      EXPECT_EQ(t.x(i, 0), 2.0f * from);
      if (i > 0) {
        // The places must rise strictly from row to row, which shows both that the order is kept
        // and that no row was drawn twice.
        EXPECT_LT(std::stoi(t.rowname[static_cast<std::size_t>(i - 1)].substr(1)) - 1, from);
      }
    }
    const auto rep = r.report();
    EXPECT_EQ(rep[2], "Sampling rows.");
    EXPECT_EQ(rep[4], "        10 rows of Stands  ");  // the row entity
    EXPECT_EQ(rep[6], c.chosen);
    EXPECT_EQ(rep[rep.size() - 3],
              "Saving:" + std::string(5, ' ') + std::to_string(c.saved) + " items in main matrix.");
  }
}

TEST(ModifySample, SimpleSampleBoundsAndTheWholeMatrix) {
  Modify r;
  r.main(tenRows());
  // Not sampled, and no error report.
  ASSERT_TRUE(r.go({"TransOption=19", "SimpleOrStratified=1", "RowsSimple=10"})) << r.told();
  // Asking for all 10 rows is not an error: the run succeeds, says in its report that nothing was
  // sampled and writes no matrix. A caller therefore cannot take success to mean that there is a
  // new one.
  EXPECT_FALSE(r.has(fw::files::kTemp));
  const auto rep = r.report();
  EXPECT_EQ(rep[2], "The number of rows requested to keep        10");
  EXPECT_EQ(rep[3], "is greater than or equal to the total number of rows:        10");
  EXPECT_EQ(rep[4], "so matrix NOT sampled.");

  // One row more than the matrix holds is refused, in contrast to exactly as many.
  EXPECT_FALSE(r.go({"TransOption=19", "SimpleOrStratified=1", "RowsSimple=11"}));
  EXPECT_EQ(lines(r.error())[0], "Error reading Fenwix options file.");
  EXPECT_EQ(r.report()[0], " Error: Number to keep is out of bounds: 11");
  // A quarter of three rows is 0.75, which is cut to 0. The default would keep nothing, so the run
  // is refused.
  r.main(matrixByRows(3, 1, {1, 2, 3}));
  EXPECT_FALSE(r.go({"TransOption=19", "SimpleOrStratified=1", "RowsSimple=0"}));  // int(0.75) = 0
  EXPECT_FALSE(r.has(fw::files::kTemp));
}

// The second matrix has other row names, and its values 100 to 109 give the place of each row. A
// kept row R5 must thus stand beside the value 104: one draw serves both matrices, by position.
TEST(ModifySample, BothMatricesKeepTheSamePositions) {
  Modify r;
  r.main(tenRows());
  std::vector<double> env;
  for (int k = 0; k < 10; ++k) env.push_back(100 + k);
  r.second(matrixByRows(10, 1, env, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, {"Env"}));
  ASSERT_TRUE(r.go({"TransOption=19", "SimpleOrStratified=1", "RowsSimple=4", "ModifyOption=3"}))
      << r.told();
  const Matrix t = r.temp(), t2 = r.temp2();
  ASSERT_EQ(t.nrows, 4);
  ASSERT_EQ(t2.nrows, 4);
  for (int i = 0; i < 4; ++i) {
    const int from = std::stoi(t.rowname[static_cast<std::size_t>(i)].substr(1)) - 1;
    EXPECT_EQ(t2.x(i, 0), 100.0f + from);
  }
  // The main matrix is saved first, so its line stands earlier in the report and the third line
  // from the end belongs to the second matrix.
  EXPECT_EQ(lines(r.result())[lines(r.result()).size() - 3],
            "Saving:     4 items in second matrix.");
}

TEST(ModifySample, StratifiedSampleTakesTheTargetFromEachGroup) {
  Modify r;
  std::vector<double> x, groups;
  for (int k = 0; k < 40; ++k) {
    x.push_back(k);
    // Of the 34 remaining rows group 1 gets 12 and groups 2 and 3 get 11 each. All three exceed
    // the target of 8, and only group 7 with its 6 rows falls short of it.
    groups.push_back(k < 6 ? 7 : 1 + k % 3);  // group 7 has 6 rows; groups 1-3 hold 34 rows
  }
  r.main(matrixByRows(40, 1, x));
  r.second(matrixByRows(40, 1, groups, {}, {"Zone"}));
  ASSERT_TRUE(r.go(
      {"TransOption=19", "SimpleOrStratified=2", "RowsStatified=8", "StratificationVariable=Zone"}))
      << r.told();
  const Matrix t = r.temp();
  // The single column holds the row's own number, so t.x(i, 0) leads back to its entry in groups,
  // and the kept rows can be counted by group without using their names.
  std::map<int, int> kept;
  for (int i = 0; i < t.nrows; ++i)
    ++kept[static_cast<int>(groups[static_cast<std::size_t>(t.x(i, 0))])];
  // Six rows of group 7 and three times 8 make the 30 rows checked next. A group smaller than the
  // target is taken whole and the missing rows are not made up from the others.
  EXPECT_EQ(kept, (std::map<int, int>{{7, 6}, {1, 8}, {2, 8}, {3, 8}}));
  EXPECT_EQ(t.nrows, 30);
  const std::string res = r.result();
  EXPECT_NE(res.find("Final Group Sizes"), std::string::npos);
  EXPECT_NE(res.find("Group   Identifier    N of items  Sampling p"), std::string::npos);
  // The small group is kept whole with p = 1.
  EXPECT_NE(res.find("    1         7             6       1.00000    \r\n"), std::string::npos)
      << res;
  EXPECT_NE(res.find("Total" + std::string(10, ' ') + "            30\r\n"), std::string::npos)
      << res;

  // The default target: int(0.25 * 40 / 4) = 2 from each of four groups.
  ASSERT_TRUE(r.go(
      {"TransOption=19", "SimpleOrStratified=2", "RowsStatified=0", "StratificationVariable=Zone"}))
      << r.told();
  // Two rows from each of the four groups, and the six-row group is now sampled like the others
  // because it exceeds the target.
  EXPECT_EQ(r.temp().nrows, 8);
  // The stratification variable must be the name of a column of the second matrix, whose only
  // column here is Zone. An unknown name stops the run with an error of its own.
  EXPECT_FALSE(r.go({"TransOption=19", "SimpleOrStratified=2", "StratificationVariable=Nothing"}));
  EXPECT_EQ(r.error(), "Grouping variable does not match names\r\n");
}

}  // namespace
