// PAIRWISE run the way the program runs it, through the test driver: the options
// file from the settings writer, the main matrix as a worksheet, the engine loaded
// from the program folder with the headless gauge. Distances of all eight measures
// are checked against SciPy (reference/distance_reference.py) in the result file,
// the comma-delimited file and the worksheet, which is read back through the
// worksheet record codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/formats/fields.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/distance_reference.inc"

namespace fs = std::filesystem;
using fwtest::lines;

// Stored distances are the double sums rounded once to single precision; the
// reference is exact to double. Two single ulps cover that rounding and, for the
// correlation distance, r's own rounding to single before (1 - r) / 2.
constexpr double kSingleRel = 2.5e-7;
// Below this magnitude the single tolerance is taken absolute: (1 - r) / 2 of an r
// near 1 carries r's absolute rounding error, not one relative to the small result.
constexpr double kSingleFloor = 0.5;

double singleTolerance(double ref) { return kSingleRel * std::max(std::fabs(ref), kSingleFloor); }

// Half a unit in the last of `digits` significant digits of the general form Gw.d.
double printedTolerance(double ref, int digits) {
  if (ref == 0.0) return 0.5 * std::pow(10.0, 1 - digits);
  const double e = std::floor(std::log10(std::fabs(ref))) + 1;
  return 0.5 * std::pow(10.0, e - digits) + singleTolerance(ref);
}

struct Data {
  int n = 0, p = 0;
  std::vector<float> rows;  // row by row
  std::vector<std::string> names;
};

Data fromRows(int n, int p, const std::vector<double>& values,
              std::vector<std::string> names = {}) {
  Data d;
  d.n = n;
  d.p = p;
  d.rows.assign(values.begin(), values.end());
  d.names = std::move(names);
  for (int i = static_cast<int>(d.names.size()); i < n; ++i)
    d.names.push_back("R" + std::to_string(i + 1));
  return d;
}

Data reference() {
  return fromRows(kRefItems, kRefVariables,
                  std::vector<double>(std::begin(kRefData), std::end(kRefData)));
}

// Sorensen distances of exactly 0.5 (A, B), 1 (A, C) and 0.25 (B, C).
Data threeItems() { return fromRows(3, 2, {6, 0, 5, 9, 0, 10}, {"A", "B", "C"}); }

// One variable x_i = i: every Euclidean distance is |i - j|.
Data line(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return fromRows(n, 1, v);
}

// Settings as the settings record holds them (choices zero-based).
using Settings = std::vector<std::string>;

// One run of PAIRWISE in a fresh working folder: `code` 0 for success, 1 for a
// failure, `err` what the user was told.
struct PairwiseRun : fwtest::EngineRun {
  int code = -1;
  std::string err;

  PairwiseRun(const Data& data, const Settings& settings, int cancel = -1) : EngineRun("PAIRWISE") {
    main(fwtest::matrixByRows(data.n, data.p,
                              std::vector<double>(data.rows.begin(), data.rows.end()), data.names));
    set("Description=Distance test fixture");
    set(settings);
    cancelAfter = cancel;
    code = run() ? 0 : 1;
    err = told();
  }
};

std::size_t indexOf(const std::vector<std::string>& ls, const std::string& what) {
  const auto it = std::find(ls.begin(), ls.end(), what);
  return it == ls.end() ? ls.size() : static_cast<std::size_t>(it - ls.begin());
}

double number(std::string_view text) {
  double v = 0;
  const auto items = fw::eng::listItems(text);
  EXPECT_EQ(items.size(), 1u) << text;
  EXPECT_TRUE(!items.empty() && fw::eng::parseListReal(items[0], v)) << text;
  return v;
}

// The values of the square matrix as PRINTDIST printed them, row by row.
std::vector<double> printedSquare(const std::string& result, int n) {
  const auto ls = lines(result);
  std::size_t at = ls.size();
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].find("M A T R I X") != std::string::npos) at = i;
  std::vector<double> v;
  EXPECT_LT(at, ls.size());
  const std::size_t headingLines = n < 30 ? 1 : static_cast<std::size_t>((n + 9) / 10);
  std::size_t k = at + 1 + headingLines;
  for (int i = 0; i < n && k < ls.size(); ++i) {
    int col = 0;
    while (col < n && k < ls.size()) {
      const std::string& l = ls[k++];
      for (std::size_t pos = 8; pos + 12 <= l.size() && col < n; pos += 12, ++col)
        v.push_back(number(std::string_view(l).substr(pos + 1, 11)));
    }
  }
  EXPECT_EQ(v.size(), static_cast<std::size_t>(n) * n);
  return v;
}

// The values of a list in the result file, in pair order.
std::vector<double> printedList(const std::string& result) {
  const auto ls = lines(result);
  std::vector<double> v;
  for (std::size_t i = indexOf(ls, "DISTANCE MATRIX IN LIST FORMAT") + 2;
       i < ls.size() && !ls[i].empty(); ++i)
    v.push_back(number(std::string_view(ls[i]).substr(18, 15)));
  return v;
}

// The fields of a comma-delimited line (the empty field after a final comma dropped).
std::vector<std::string> fields(const std::string& l) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (;;) {
    const std::size_t c = l.find(',', start);
    f.push_back(l.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  if (!f.empty() && f.back().empty()) f.pop_back();
  return f;
}

// The cells of a worksheet, read back through the record codec.
struct Sheet {
  std::vector<std::uint16_t> opcodes;
  int rangeCols = -1, rangeRows = -1;
  std::map<std::pair<int, int>, fw::wk1::Cell> cells;  // (row, col)
  std::vector<std::string> texts;                      // kept alive for the cells' views
  std::string label(int row, int col) const {
    const auto& c = cells.at({row, col});
    EXPECT_EQ(c.kind, fw::wk1::CellKind::Label);
    const std::string_view t = c.text;
    return std::string(t.substr(0, t.find('\0')));
  }
  double value(int row, int col) const { return cells.at({row, col}).value; }
  fw::wk1::CellKind kind(int row, int col) const { return cells.at({row, col}).kind; }
};

Sheet readSheet(const fs::path& file) {
  Sheet s;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  EXPECT_NE(f, nullptr) << file;
  if (!f) return s;
  fw::wk1::RecordStream in(f, 0);
  fw::wk1::Record rec;
  s.texts.reserve(1u << 20);
  while (in.next(rec) == fw::wk1::RecordStream::Status::Ok) {
    s.opcodes.push_back(rec.opcode);
    if (rec.opcode == static_cast<std::uint16_t>(fw::wk1::Opcode::Range)) {
      s.rangeCols = fw::wk1::getU16(rec.body() + 4);
      s.rangeRows = fw::wk1::getU16(rec.body() + 6);
    }
    fw::wk1::Cell c;
    if (!fw::wk1::decodeCell(rec, c)) continue;
    if (c.kind == fw::wk1::CellKind::Label) {
      s.texts.emplace_back(c.text);
      c.text = s.texts.back();
    }
    s.cells[{c.row, c.col}] = c;
  }
  std::fclose(f);
  return s;
}

// The reference value of the pair of 0-based items i and j (any order).
double refPair(const double* values, int i, int j) {
  if (i > j) std::swap(i, j);
  int k = 0;
  for (int a = 0; a < i; ++a) k += kRefItems - 1 - a;
  return values[k + (j - i - 1)];
}

// Expected fields written out by hand: a name padded to 8; a blank and a value of
// general form 11.4 (fixed part in 7 columns, then 4 blanks); a blank and a value of
// general form 15.6 (fixed part in 11 columns, then 4 blanks).
std::string name8(std::string s) {
  s.resize(8, ' ');
  return s;
}
std::string rjust(const std::string& s, std::size_t w) {
  return std::string(w - s.size(), ' ') + s;
}
std::string g11(const std::string& fixed) { return " " + rjust(fixed, 7) + "    "; }
std::string g15(const std::string& fixed) { return " " + rjust(fixed, 11) + "    "; }

const char* kSheet = "dist.out";
const std::string kPath = std::string("WriteSpreadsheetFile=") + kSheet;

// ---- the comma-delimited file ------------------------------------------------------

TEST(PairwiseCsv, ThreeItemsInEveryFormByteForByte) {
  struct Case {
    const char* name;
    Settings settings;
    const char* bytes;
  };
  const Case cases[] = {
      {"full with header rows",
       {"DistanceMatrixFormat=0", "IncludeFENWIXHeader=1"},
       "3,Stands,,\r\n3,Stands,,\r\n,Q,Q,Q\r\n,A,B,C\r\n"
       "A,0.,0.5,1.,\r\nB,0.5,0.,0.25,\r\nC,1.,0.25,0.,\r\n"},
      {"full without header rows",
       {"DistanceMatrixFormat=0", "IncludeFENWIXHeader=0"},
       "Stands,A,B,C\r\nA,0.,0.5,1.,\r\nB,0.5,0.,0.25,\r\nC,1.,0.25,0.,\r\n"},
      {"list by names",
       {"DistanceMatrixFormat=2"},
       "Stands,Stands,VALUE\r\nA,B,0.5,\r\nA,C,1.,\r\nB,C,0.25,\r\n"},
      {"list by numbers",
       {"DistanceMatrixFormat=1"},
       "Stands,Stands,VALUE\r\n1,2,0.5,\r\n1,3,1.,\r\n2,3,0.25,\r\n"},
  };
  for (const Case& c : cases) {
    Settings s = c.settings;
    s.insert(s.end(), {"WriteTo=1", "SpreadsheetFileType=1", kPath});
    PairwiseRun r(threeItems(), s);
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.read(kSheet), c.bytes) << c.name;
    EXPECT_NE(r.result().find("\r\n\r\nWriting distance matrix to dist.out\r\n\r\n"),
              std::string::npos);
  }
}

TEST(PairwiseCsv, AValueTooWideForSixteenColumnsTakesTheExponentForm) {
  // Euclidean distance 12 345 678 between the two items.
  const Data d = fromRows(2, 1, {0, 12345678});
  PairwiseRun csv(
      d, {"Distance=3", "WriteTo=2", "SpreadsheetFileType=1", "DistanceMatrixFormat=2", kPath});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.read(kSheet), "Stands,Stands,VALUE\r\nR1,R2,1.23456780E+07,\r\n");

  PairwiseRun sheet(d, {"Distance=3", "WriteTo=2", "SpreadsheetFileType=0", kPath});
  ASSERT_EQ(sheet.code, 0) << sheet.err;
  EXPECT_EQ(readSheet(sheet / kSheet).value(4, 2), 12345678.0);
  EXPECT_NE(sheet.result().find("0.1235E+08"), std::string::npos);
}

// An output file nobody may change (immutable, so that root is refused as well), in each
// form: the message names it and says it is read-only; it stays as it was.
TEST(PairwiseCsv, AReadOnlyOutputFileIsNamed) {
  fwtest::TempDir elsewhere;
  const std::filesystem::path out = elsewhere / "dist.out";
  fwtest::writeFile(out, "the user's old distances");
  fwtest::Immutable locked(out);
  if (!locked) GTEST_SKIP() << "the immutable attribute cannot be set here";
  const std::string eperm = std::make_error_code(std::errc::operation_not_permitted).message();
  for (const char* type : {"SpreadsheetFileType=1", "SpreadsheetFileType=0"}) {
    PairwiseRun r(threeItems(), {"WriteTo=1", type, "DistanceMatrixFormat=2",
                                 "WriteSpreadsheetFile=" + out.string()});
    EXPECT_EQ(r.code, 1) << type;
    EXPECT_NE(
        r.err.find("Could not write " + out.string() + ": the file is read-only (" + eperm + ")\n"),
        std::string::npos)
        << r.err;
  }
  EXPECT_EQ(fwtest::readFile(out), "the user's old distances");
}

// ---- the worksheet ---------------------------------------------------------------------

TEST(PairwiseWorksheet, ListFormReadsBackWithoutHeaderRows) {
  using fw::wk1::CellKind;
  using fw::wk1::Opcode;
  for (const bool byNumbers : {true, false}) {
    PairwiseRun r(threeItems(), {"WriteTo=1", "SpreadsheetFileType=0", kPath,
                                 byNumbers ? "DistanceMatrixFormat=1" : "DistanceMatrixFormat=2"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Sheet s = readSheet(r / kSheet);
    ASSERT_EQ(s.opcodes.size(), 15u);  // BOF, RANGE, 12 cells, EOF
    EXPECT_EQ(s.opcodes.front(), static_cast<std::uint16_t>(Opcode::Bof));
    EXPECT_EQ(s.opcodes[1], static_cast<std::uint16_t>(Opcode::Range));
    EXPECT_EQ(s.opcodes.back(), static_cast<std::uint16_t>(Opcode::Eof));
    EXPECT_EQ(s.rangeCols, 2);
    EXPECT_EQ(s.rangeRows, 3);
    EXPECT_EQ(s.label(0, 0), "Stands  ");
    EXPECT_EQ(s.label(0, 1), "Stands  ");
    EXPECT_EQ(s.label(0, 2), "VALUE   ");
    const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    const double values[3] = {0.5, 1.0, 0.25};
    const char* names[] = {"", "A       ", "B       ", "C       "};
    for (int k = 1; k <= 3; ++k) {
      for (int c = 0; c < 2; ++c) {
        if (byNumbers) {
          EXPECT_EQ(s.kind(k, c), CellKind::Integer);
          EXPECT_EQ(s.value(k, c), pairs[k - 1][c]);
        } else {
          EXPECT_EQ(s.label(k, c), names[pairs[k - 1][c]]);
        }
      }
      EXPECT_EQ(s.kind(k, 2), CellKind::Number);
      EXPECT_EQ(s.value(k, 2), values[k - 1]);
    }
  }
}

TEST(PairwiseWorksheet, FullFormIsAMatrixWorksheetWithOrWithoutHeaderRows) {
  PairwiseRun with(threeItems(), {"WriteTo=1", "SpreadsheetFileType=0", kPath,
                                  "DistanceMatrixFormat=0", "IncludeFENWIXHeader=1"});
  ASSERT_EQ(with.code, 0) << with.err;
  const Sheet s = readSheet(with / kSheet);
  EXPECT_EQ(s.value(0, 0), 3);
  EXPECT_EQ(s.label(0, 1), "Stands  ");
  EXPECT_EQ(s.value(1, 0), 3);
  EXPECT_EQ(s.label(2, 3), "Q");
  EXPECT_EQ(s.label(3, 2), "B       ");
  EXPECT_EQ(s.label(5, 0), "B       ");
  EXPECT_EQ(s.value(4, 3), 1.0);
  EXPECT_EQ(s.value(6, 2), 0.25);

  PairwiseRun without(threeItems(), {"WriteTo=1", "SpreadsheetFileType=0", kPath,
                                     "DistanceMatrixFormat=0", "IncludeFENWIXHeader=0"});
  ASSERT_EQ(without.code, 0) << without.err;
  const Sheet t = readSheet(without / kSheet);
  EXPECT_EQ(t.rangeRows, 3);
  EXPECT_EQ(t.label(0, 0), "Stands  ");
  EXPECT_EQ(t.label(0, 3), "C       ");
  EXPECT_EQ(t.value(1, 2), 0.5);
  EXPECT_EQ(t.value(3, 3), 0.0);
}

TEST(PairwiseWorksheet, ListBeyondTheSixteenBitRowsIsRefusedAndLeavesTheFile) {
  // 256 items give 32 640 pairs, the most below 32 767; 257 give 32 896.
  PairwiseRun fits(line(256), {"Distance=3", "WriteTo=1", "SpreadsheetFileType=0", kPath,
                               "DistanceMatrixFormat=1"});
  ASSERT_EQ(fits.code, 0) << fits.err;
  const Sheet s = readSheet(fits / kSheet);
  EXPECT_EQ(s.rangeRows, 32640);
  EXPECT_EQ(s.value(32640, 0), 255);
  EXPECT_EQ(s.value(32640, 1), 256);
  EXPECT_EQ(s.value(32640, 2), 1.0);

  fwtest::TempDir keep;
  const fs::path existing = keep / "kept.wk1";
  fwtest::writeFile(existing, "the user's file");
  PairwiseRun refused(line(257),
                      {"Distance=3", "WriteTo=1", "SpreadsheetFileType=0",
                       "WriteSpreadsheetFile=" + existing.string(), "DistanceMatrixFormat=1"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err,
            "Error writing distance matrix spreadsheet.\nError writing spreadsheet file.\nThe list "
            "of pairs would have 32,896 rows; a worksheet holds at most 32,767.\n");
  EXPECT_EQ(fwtest::readFile(existing), "the user's file");
}

// ---- the eight measures against SciPy ---------------------------------------------------

TEST(PairwiseMeasures, AllEightAgreeWithTheReferenceInEveryOutput) {
  const char* names[] = {
      "Sorensen (Bray-Curtis)", "Relative Sorensen", "Jaccard",     "Euclidean (Pythagorean)",
      "Relative Euclidean",     "Correlation",       "Chi-squared", "Squared Euclidean"};
  const int n = kRefItems;
  for (int code = 1; code <= 8; ++code) {
    SCOPED_TRACE(names[code - 1]);
    const double* ref = kRefDistances[code - 1];
    const std::string measure = "Distance=" + std::to_string(code - 1);

    // Square matrix in the result file and in the comma-delimited file.
    PairwiseRun square(reference(), {measure, "WriteTo=2", "SpreadsheetFileType=1", kPath,
                                     "DistanceMatrixFormat=0", "IncludeFENWIXHeader=0"});
    ASSERT_EQ(square.code, 0) << square.err;
    std::string expectName(names[code - 1]);
    expectName.resize(30, ' ');
    EXPECT_NE(square.result().find("\r\n     Distance measure = " + expectName + "\r\n"),
              std::string::npos);
    const auto printed = printedSquare(square.result(), n);
    const auto csv = lines(square.read(kSheet));
    ASSERT_EQ(csv.size(), static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
      const auto f = fields(csv[i + 1]);
      ASSERT_EQ(f.size(), static_cast<std::size_t>(n) + 1);
      for (int j = 0; j < n; ++j) {
        const double want = i == j ? 0.0 : refPair(ref, i, j);
        EXPECT_NEAR(printed[i * n + j], want, printedTolerance(want, 4)) << i << "," << j;
        EXPECT_NEAR(number(f[j + 1]), want, 5e-9 + singleTolerance(want)) << i << "," << j;
      }
    }

    // Pairs in the result file and in the worksheet.
    PairwiseRun list(reference(), {measure, "WriteTo=2", "SpreadsheetFileType=0", kPath,
                                   "DistanceMatrixFormat=2"});
    ASSERT_EQ(list.code, 0) << list.err;
    const auto values = printedList(list.result());
    ASSERT_EQ(values.size(), 15u);
    const Sheet s = readSheet(list / kSheet);
    for (int k = 0; k < 15; ++k) {
      EXPECT_NEAR(values[k], ref[k], printedTolerance(ref[k], 6)) << k;
      EXPECT_NEAR(s.value(k + 1, 2), ref[k], singleTolerance(ref[k])) << k;
    }
  }
}

TEST(PairwiseMeasures, CorrelationCoefficientsWhateverTheMeasure) {
  PairwiseRun r(reference(),
                {"Distance=0", "DistanceCorrelation=1", "WriteTo=2", "SpreadsheetFileType=0", kPath,
                 "DistanceMatrixFormat=0", "IncludeFENWIXHeader=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string result = r.result();
  EXPECT_NE(result.find("     Distance measure = Correlation"), std::string::npos);
  EXPECT_NE(result.find("     Matrix contains correlation coefficients\r\n"), std::string::npos);
  EXPECT_NE(result.find(std::string(23, ' ') + " C O R R E L A T I O N   M A T R I X\r\n"),
            std::string::npos);
  // The first row: its name, then the diagonal 1.000 in general form 11.4.
  EXPECT_NE(result.find("\r\n" + name8("R1") + g11("1.000")), std::string::npos);
  const int n = kRefItems;
  const auto printed = printedSquare(result, n);
  const Sheet s = readSheet(r / kSheet);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double want = i == j ? 1.0 : refPair(kRefCorrelation, i, j);
      EXPECT_NEAR(printed[i * n + j], want, printedTolerance(want, 4)) << i << "," << j;
      EXPECT_NEAR(s.value(i + 1, j + 1), want, singleTolerance(want)) << i << "," << j;
    }
}

// ---- the result file ------------------------------------------------------------------------

TEST(PairwiseResult, TwentyNineItemsOnOneLineEachThirtyInLinesOfTen) {
  {
    PairwiseRun r(line(29), {"Distance=3", "WriteTo=0", "DistanceMatrixFormat=0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto ls = lines(r.result());
    const std::size_t at = indexOf(ls, std::string(23, ' ') + " D I S T A N C E    M A T R I X");
    ASSERT_LT(at + 31, ls.size());
    EXPECT_EQ(ls[at + 1].size(), 8u + 29 * 12);
    EXPECT_EQ(ls[at + 1].substr(0, 20), std::string(8, ' ') + "    R1      ");
    for (int i = 0; i < 29; ++i) EXPECT_EQ(ls[at + 2 + i].size(), 8u + 29 * 12) << i;
    EXPECT_EQ(ls[at + 2].substr(0, 8 + 24), name8("R1") + g11("0.000") + g11("1.000"));
    EXPECT_EQ(ls[at + 2].substr(8 + 28 * 12), g11("28.00"));
    EXPECT_EQ(ls[at + 31], "");
  }
  {
    PairwiseRun r(line(30), {"Distance=3", "WriteTo=0", "DistanceMatrixFormat=0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto ls = lines(r.result());
    const std::size_t at = indexOf(ls, std::string(23, ' ') + " D I S T A N C E    M A T R I X");
    ASSERT_LT(at + 3 + 90, ls.size());
    for (int h = 1; h <= 3; ++h) {
      EXPECT_EQ(ls[at + h].size(), 8u + 10 * 12);
      EXPECT_EQ(ls[at + h].substr(8, 12), "    " + name8("R" + std::to_string(10 * (h - 1) + 1)));
    }
    // Row 1: D(1,1..10) after the name, D(1,11..20) and D(1,21..30) on continuations.
    const std::size_t row1 = at + 4;
    EXPECT_EQ(ls[row1].substr(0, 20), name8("R1") + g11("0.000"));
    EXPECT_EQ(ls[row1 + 1].substr(0, 20), std::string(8, ' ') + g11("10.00"));
    EXPECT_EQ(ls[row1 + 2].substr(0, 20), std::string(8, ' ') + g11("20.00"));
    EXPECT_EQ(ls[row1 + 2].size(), 8u + 10 * 12);
    EXPECT_EQ(ls[row1 + 3].substr(0, 8), name8("R2"));
    EXPECT_EQ(ls[at + 4 + 90], "");
  }
}

TEST(PairwiseResult, HeadingDataBlockAndOptionsSummary) {
  PairwiseRun r(threeItems(), {"WriteTo=2", "SpreadsheetFileType=0", kPath,
                               "DistanceMatrixFormat=0", "IncludeFENWIXHeader=1"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string stars19(19, '*'), stars29(29, '*');
  const std::string expectStart =
      "\r\n\r\n" + stars19 + " Writing distance matrix " + stars19 + "\r\n" +
      "Fenwix, 5.0                 \r\n 9 Mar 2026, 14:05\r\n" + "Distance test fixture" +
      std::string(80 - 21, ' ') + "\r\n" + "\r\n\r\nDATA MATRIX\r\n" + std::string(59, '-') +
      "\r\n" + "     Main matrix: \r\n" + "              3 Stands   (rows)\r\n" +
      "              2 Species  (columns)\r\n" +
      "     Distance matrix calculated from main matrix.\r\n" + std::string(59, '-') + "\r\n" +
      "\r\nOPTIONS SELECTED:\r\n" + "     Write matrix to result file.\r\n" +
      "     Write matrix to spreadsheet.\r\n" + "     Header rows for Fenwix matrix included.\r\n" +
      "     File type = *.wk1\r\n" + "     Write full matrix (square, symmetrical)\r\n" +
      "\r\n     Distance measure = Sorensen (Bray-Curtis)        \r\n" + "\r\n" +
      std::string(23, ' ') + " D I S T A N C E    M A T R I X\r\n" + std::string(8, ' ') + "    " +
      name8("A") + "    " + name8("B") + "    " + name8("C") + "\r\n" + name8("A") + g11("0.000") +
      g11("0.5000") + g11("1.000") + "\r\n";
  const std::string result = r.result();
  EXPECT_EQ(result.substr(0, expectStart.size()), expectStart);
  EXPECT_EQ(result.substr(result.size() - 89),
            "\r\n\r\n" + stars29 + " Distance matrix written " + stars29 + "\r\n");
}

TEST(PairwiseResult, WhatEachWriteToChoiceLeaves) {
  // Spreadsheet only: the result file holds no matrix, but the closing banner.
  PairwiseRun sheetOnly(threeItems(),
                        {"WriteTo=1", "SpreadsheetFileType=1", kPath, "DistanceMatrixFormat=1"});
  ASSERT_EQ(sheetOnly.code, 0) << sheetOnly.err;
  EXPECT_EQ(sheetOnly.result().find("Write matrix to result file."), std::string::npos);
  EXPECT_EQ(sheetOnly.result().find("LIST FORMAT"), std::string::npos);
  EXPECT_NE(sheetOnly.result().find(" Distance matrix written "), std::string::npos);

  // Result file only: no spreadsheet, a list by numbers in pair order.
  PairwiseRun resultOnly(threeItems(),
                         {"WriteTo=0", "SpreadsheetFileType=1", kPath, "DistanceMatrixFormat=1"});
  ASSERT_EQ(resultOnly.code, 0) << resultOnly.err;
  EXPECT_FALSE(resultOnly.has(kSheet));
  EXPECT_EQ(resultOnly.result().find("Write matrix to spreadsheet."), std::string::npos);
  const auto ls = lines(resultOnly.result());
  const std::size_t at = indexOf(ls, "DISTANCE MATRIX IN LIST FORMAT");
  ASSERT_LT(at + 4, ls.size());
  EXPECT_EQ(ls[at + 1], "Stands   Stands   DISTANCE");
  EXPECT_EQ(ls[at + 2], "       1        2" + g15("0.500000"));
  EXPECT_EQ(ls[at + 3], "       1        3" + g15("1.00000"));
  EXPECT_EQ(ls[at + 4], "       2        3" + g15("0.250000"));

  // A file type the dialog does not offer is refused by name, and no file is written.
  PairwiseRun noType(threeItems(), {"WriteTo=2", "SpreadsheetFileType=65535", kPath});
  EXPECT_EQ(noType.code, 1);
  EXPECT_NE(noType.err.find("The option \"SpreadsheetFileType\" is 65535, outside its range: "
                            "a whole number from 0 to 1."),
            std::string::npos)
      << noType.err;
  EXPECT_FALSE(noType.has(kSheet));
}

TEST(PairwiseResult, FailuresReportOnce) {
  struct Case {
    const char* name;
    Data data;
    Settings settings;
    std::string err;
    bool resultWritten;
  };
  const Case cases[] = {
      {"correlation switch out of range",
       threeItems(),
       {"DistanceCorrelation=5"},
       "Error reading Fenwix options file.\nItem:   185\nThe option \"DistanceCorrelation\" is 5, "
       "outside its range: a whole number from 0 to 1.\n",
       false},
      // 1e20 squared is beyond single precision; the Euclidean distance itself is not.
      {"squared Euclidean beyond single precision",
       fromRows(3, 1, {0, 1e20, 3e20}),
       {"Distance=7"},
       "Error calculating distance matrix.\nA distance is beyond single precision (infinite): "
       "the data hold values too large\nfor this distance measure. Consider dividing the data "
       "by a constant.\n",
       true},
      {"unknown measure",
       threeItems(),
       {"Distance=8"},
       "Error reading Fenwix options file.\nItem:   186\nThe option \"Distance\" is 8, outside "
       "its range: a whole number from 0 to 7.\n",
       false},
      {"zero variance with correlation",
       fromRows(3, 2, {1, 1, 2, 5, 3, 1}),
       {"DistanceCorrelation=1"},
       "Zero variance in one or more variables;\nattempt to divide by zero.\n",
       true},
      {"spreadsheet path that cannot be opened",
       threeItems(),
       {"WriteTo=1", "SpreadsheetFileType=1", "WriteSpreadsheetFile=no/such/folder/d.csv"},
       "Error opening output file.\nCould not create a new file beside no/such/folder/d.csv: " +
           std::make_error_code(std::errc::no_such_file_or_directory).message() + "\n",
       true},
      {"worksheet path that cannot be opened",
       threeItems(),
       {"WriteTo=1", "SpreadsheetFileType=0", "WriteSpreadsheetFile=no/such/folder/d.wk1"},
       "Error writing distance matrix spreadsheet.\nError opening output file.\nCould not "
       "create a new file beside no/such/folder/d.wk1: " +
           std::make_error_code(std::errc::no_such_file_or_directory).message() + "\n",
       true},
      {"no spreadsheet file name",
       threeItems(),
       {"WriteTo=1", "SpreadsheetFileType=0", "WriteSpreadsheetFile="},
       "Error writing distance matrix spreadsheet.\nNo file name was given for the spreadsheet "
       "to write.\n",
       true},
  };
  for (const Case& c : cases) {
    PairwiseRun r(c.data, c.settings);
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.has(fw::files::kResult), c.resultWritten) << c.name;
    if (c.resultWritten) {
      EXPECT_EQ(r.result().find(" Distance matrix written "), std::string::npos) << c.name;
    }
  }
}

TEST(PairwiseResult, LargeValuesWithinSinglePrecisionGiveTheirDistances) {
  // Euclidean distances of 0, 1e20 and 3e20 on one axis: 1e20, 3e20 and 2e20.
  PairwiseRun r(fromRows(3, 1, {0, 1e20, 3e20}),
                {"Distance=3", "WriteTo=0", "DistanceMatrixFormat=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<double> d = printedSquare(r.result(), 3);
  const double expected[] = {0, 1e20, 3e20, 1e20, 0, 2e20, 3e20, 2e20, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(d[k], expected[k], printedTolerance(expected[k], 4)) << k;
}

// Cells nothing can be computed from stop the read, naming their data row and column.
TEST(PairwiseResult, ValuesThatAreNotSinglesStopTheRead) {
  struct Case {
    const char* name;
    int col, row;  // in the sheet: value (i, j) is at j + 1, i + 4
    double value;
    const char* err;
  };
  const Case cases[] = {
      {"not a number", 2, 5, std::numeric_limits<double>::quiet_NaN(),
       "Error reading main matrix.\n Row:     2\nA value is not a number (infinite or "
       "undefined).  Column: Sp2     \n"},
      {"infinity", 1, 4, std::numeric_limits<double>::infinity(),
       "Error reading main matrix.\n Row:     1\nA value is not a number (infinite or "
       "undefined).  Column: Sp1     \n"},
      {"beyond single precision", 1, 6, -1e39,
       "Error reading main matrix.\n Row:     3\nA value is too large for single precision.  "
       "Column: Sp1     \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::EngineRun r("PAIRWISE");
    const Data d = threeItems();
    r.main(
        fwtest::matrixByRows(d.n, d.p, std::vector<double>(d.rows.begin(), d.rows.end()), d.names));
    fwtest::setSheetCell(r / "main.wk1", c.col, c.row, c.value);
    r.set("Description=Distance test fixture");
    EXPECT_FALSE(r.run());
    EXPECT_EQ(r.told(), c.err);
    EXPECT_FALSE(r.has(fw::files::kResult)) << "the result file is opened after the matrix is read";
  }
}

// The four spreadsheet forms: comma-delimited and worksheet, full matrix and list.
const Settings kSheetForms[] = {
    {"SpreadsheetFileType=1", "DistanceMatrixFormat=0"},
    {"SpreadsheetFileType=1", "DistanceMatrixFormat=1"},
    {"SpreadsheetFileType=0", "DistanceMatrixFormat=0"},
    {"SpreadsheetFileType=0", "DistanceMatrixFormat=2"},
};
const std::string kPrevious = "the user's previous spreadsheet\r\n";

// A spreadsheet form written to `file`; writeTo 1: the spreadsheet only, 2: with the result.
Settings sheetTo(const Settings& form, const char* writeTo, const fs::path& file) {
  Settings s = form;
  s.insert(s.end(), {std::string("WriteTo=") + writeTo, "WriteSpreadsheetFile=" + file.string()});
  return s;
}

TEST(PairwiseResult, ACancelAtAnyGaugeCallEndsTheRunWithoutTheClosingBanner) {
  // An existing spreadsheet file stays as it was whenever the run is cancelled.
  fwtest::TempDir keep;
  const fs::path existing = keep / "kept.out";
  for (const Settings& form : kSheetForms) {
    SCOPED_TRACE(form[0] + " " + form[1]);
    const Settings both = sheetTo(form, "2", existing);
    int cancelPoints = 0;
    for (int after = 0; after < 200; ++after) {
      fwtest::writeFile(existing, kPrevious);
      PairwiseRun r(threeItems(), both, after);
      if (r.code == 0) {
        EXPECT_NE(fwtest::readFile(existing), kPrevious);
        break;
      }
      ++cancelPoints;
      // A cancel inside the worksheet reader is a failure of reading the main matrix.
      EXPECT_TRUE(r.err == "Program interrupted by user.\n" ||
                  r.err == "Error reading main matrix.\nProgram interrupted by user.\n")
          << after << ": " << r.err;
      EXPECT_EQ(fwtest::readFile(existing), kPrevious) << after;
      // The result file is opened only after the matrix has been read.
      if (after == 0) {
        EXPECT_FALSE(r.has(fw::files::kResult));
      }
      if (r.has(fw::files::kResult)) {
        EXPECT_EQ(r.result().find(" Distance matrix written "), std::string::npos) << after;
      }
    }
    // Reading, the distances and the file each give the user a chance to stop.
    EXPECT_GE(cancelPoints, 3);
    EXPECT_LT(cancelPoints, 200);
  }
}

TEST(PairwiseResult, AFullDiskFailsTheSpreadsheetAndLeavesThePreviousFile) {
  fwtest::TempDir keep;
  const fs::path existing = keep / "kept.out";
  for (const Settings& form : kSheetForms) {
    SCOPED_TRACE(form[0] + " " + form[1]);
    fwtest::writeFile(existing, kPrevious);
    fwtest::WriteLimit full(20, "kept.out");
    PairwiseRun r(threeItems(), sheetTo(form, "1", existing));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Error writing"), std::string::npos) << r.err;
    EXPECT_EQ(r.result().find(" Distance matrix written "), std::string::npos);
    EXPECT_EQ(fwtest::readFile(existing), kPrevious);
    EXPECT_EQ(std::distance(fs::directory_iterator(keep.path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
