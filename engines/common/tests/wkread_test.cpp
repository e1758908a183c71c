// The engines' worksheet reader: write-then-read round trips, the transposed
// read, the table of damaged inputs with their codes and rows, and the trace log.
#include "fenwix/engine/wkread.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "fenwix/engine/importable.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using namespace fw::eng;
namespace wk1 = fw::wk1;
namespace fs = std::filesystem;

// A sheet built record by record; the definition lines first unless told otherwise.
struct Sheet {
  std::string b;
  Sheet& bof() { return wk1::appendBof(b, wk1::kVersionWk1), *this; }
  Sheet& num(int c, int r, double v) { return wk1::appendNumber(b, c, r, v), *this; }
  Sheet& integer(int c, int r, int v) {
    return wk1::appendInteger(b, c, r, static_cast<std::int16_t>(v)), *this;
  }
  Sheet& label(int c, int r, std::string_view t) { return wk1::appendLabel(b, c, r, t), *this; }
  Sheet& raw(std::string_view bytes) { return b.append(bytes), *this; }
  Sheet& eof() { return wk1::appendEof(b), *this; }
  // Labels past the point where a read stops: a damaged sheet still holds as many
  // bytes as its counts announce, so that the second pass reaches the damage.
  Sheet& spare(int records) {
    for (int k = 0; k < records; ++k) label(0, 32000, "spare");
    return *this;
  }
  // A1 n, B1 "Stands", A2 p, B2 "Species".
  Sheet& head(int n, int p) {
    return bof().integer(0, 0, n).label(1, 0, "Stands").integer(0, 1, p).label(1, 1, "Species");
  }
  // Types and names for p quantitative columns v1..vp.
  Sheet& typesNames(int p) {
    for (int j = 1; j <= p; ++j) label(j, 2, "Q");
    for (int j = 1; j <= p; ++j) label(j, 3, "v" + std::to_string(j));
    return *this;
  }
  Sheet& row(int r, std::string_view name, std::vector<double> values) {
    label(0, r, name);
    for (std::size_t j = 0; j < values.size(); ++j) num(static_cast<int>(j) + 1, r, values[j]);
    return *this;
  }
};

struct ReadResult {
  int pass = 0;  // 1 or 2: the pass that failed, 0 when both succeeded
  EngineError err;
  Matrix m;
  bool logKept = false;
};

class CancelAt : public ProgressSink {
 public:
  explicit CancelAt(int n) : n_(n) {}
  bool update(std::string_view) override { return false; }
  bool gauge(int p) override {
    calls.push_back(p);
    return static_cast<int>(calls.size()) >= n_;
  }
  std::vector<int> calls;

 private:
  int n_;
};

// Opens the file, runs both passes as an engine does and reports what happened.
ReadResult readSheet(const fs::path& file, Orientation o = Orientation::Straight,
                     ProgressSink* progress = nullptr, bool keepValues = false) {
  ReadResult res;
  res.m.keepValues = keepValues;
  WkInput in;
  EXPECT_TRUE(in.open(file));
  if (READ1(in, res.m, res.err) != 0) {
    res.pass = 1;
  } else {
    const int n = res.m.nrows, p = res.m.ncols;
    EXPECT_TRUE(o == Orientation::Straight ? res.m.allocate(n, p) : res.m.allocate(p, n));
    if (READ24(in, res.m, o, progress, res.err) != 0) res.pass = 2;
  }
  EXPECT_TRUE(in.close());
  res.logKept = fs::exists(fw::files::kReadLog);
  fs::remove(fw::files::kReadLog);
  return res;
}

class WkRead : public ::testing::Test {
 protected:
  fwtest::TempDir dir;
  fwtest::ChangeDir cd{dir.path()};
  ReadResult read(const Sheet& s, Orientation o = Orientation::Straight,
                  ProgressSink* progress = nullptr, bool keepValues = false) {
    fwtest::writeFile(dir / "WORK.WK1", s.b);
    return readSheet(dir / "WORK.WK1", o, progress, keepValues);
  }
};

TEST_F(WkRead, RandomSinglesSurviveWriteAndRead) {
  const int n = 1000, p = 50;
  const unsigned seed = 20261212;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> uni(-1e6f, 1e6f);
  Matrix m;
  ASSERT_TRUE(m.allocate(n, p));
  m.arows = "Stands  ";
  m.acols = "Species ";
  for (int i = 0; i < n; ++i) m.rowname[i] = wk1::padName("r" + std::to_string(i + 1));
  for (int j = 0; j < p; ++j) m.colname[j] = wk1::padName("sp" + std::to_string(j + 1));
  for (int j = 0; j < p; ++j) m.vartype[j] = "QCM"[j % 3];
  for (float& v : m.xmat) v = uni(gen) / 7.0f;
  m.x(0, 0) = 1e-30f;  // subnormal-ish magnitudes and extremes too
  m.x(0, 1) = -3.4e38f;

  WkOutput out;
  ASSERT_TRUE(out.open(dir / "WORK.WK1"));
  NullProgress progress;
  int lastPos = 0;
  EngineError werr;
  ASSERT_EQ(WRITEWK1(out, m, Orientation::Straight, true, progress, lastPos, werr), 0);

  ReadResult r = readSheet(dir / "WORK.WK1");
  ASSERT_EQ(r.pass, 0) << "seed " << seed << " code " << r.err.code;
  EXPECT_FALSE(r.logKept);
  EXPECT_EQ(r.m.nrows, n);
  EXPECT_EQ(r.m.ncols, p);
  EXPECT_EQ(r.m.arows, "Stands  ");
  EXPECT_EQ(r.m.acols, "Species ");
  EXPECT_EQ(r.m.rowname, m.rowname);
  EXPECT_EQ(r.m.colname, m.colname);
  EXPECT_EQ(r.m.vartype.substr(0, p), m.vartype.substr(0, p));
  EXPECT_TRUE(r.m.xmat == m.xmat) << "seed " << seed;  // bit-exact
}

TEST_F(WkRead, TransposedReadExchangesRowsAndColumns) {
  Sheet s;
  s.head(3, 5);
  for (int j = 1; j <= 5; ++j) s.label(j, 2, "q");
  for (int j = 1; j <= 5; ++j) s.label(j, 3, "c" + std::to_string(j));
  for (int i = 1; i <= 3; ++i) {
    std::vector<double> v;
    for (int j = 1; j <= 5; ++j) v.push_back(10 * i + j);
    s.row(3 + i, "r" + std::to_string(i), v);
  }
  s.eof();
  ReadResult r = read(s, Orientation::Transposed);
  ASSERT_EQ(r.pass, 0) << r.err.code;
  ASSERT_EQ(r.m.nrows, 5);
  ASSERT_EQ(r.m.ncols, 3);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r.m.x(i - 1, j - 1), 10 * j + i) << i << "," << j;
  EXPECT_EQ(r.m.rowname[4], "c5      ");
  EXPECT_EQ(r.m.colname[2], "r3      ");
  EXPECT_EQ(r.m.vartype.substr(0, 5), "qqqqq");
}

TEST_F(WkRead, TransposedWriteReadsBackTransposed) {
  Matrix m;
  m.allocate(2, 3);
  m.arows = "Stands  ";
  m.acols = "Species ";
  m.rowname = {"r1      ", "r2      "};
  m.colname = {"c1      ", "c2      ", "c3      "};
  m.vartype = "QCQ";
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) m.x(i, j) = 0.5f + static_cast<float>(i * 3 + j);
  WkOutput out;
  ASSERT_TRUE(out.open(dir / "T.WK1"));
  NullProgress progress;
  int lastPos = 0;
  EngineError werr;
  ASSERT_EQ(WRITEWK1(out, m, Orientation::Transposed, true, progress, lastPos, werr), 0);
  // Reading the transposed sheet transposed gives the matrix back as it was.
  ReadResult r = readSheet(dir / "T.WK1", Orientation::Transposed);
  ASSERT_EQ(r.pass, 0) << r.err.code;
  EXPECT_EQ(r.m.xmat, m.xmat);
  EXPECT_EQ(r.m.rowname, m.rowname);
  EXPECT_EQ(r.m.colname, m.colname);
}

// One damaged input, the pass that refuses it, its code and row.
struct Damage {
  const char* name;
  Sheet sheet;
  int pass, code, row;
  const char* detail = "";  // the lines the message adds
};

Sheet good2x2() { return Sheet().head(2, 2).typesNames(2).row(4, "a", {1, 2}).row(5, "b", {3, 4}); }

std::vector<Damage> damages() {
  std::vector<Damage> d;
  d.push_back({"EmptyFile", Sheet(), 1, 2, 1});
  d.push_back({"EofInDefinitions", Sheet().bof().integer(0, 0, 3).label(1, 0, "S").eof(), 1, 2, 1});
  d.push_back({"OneRow", Sheet().head(1, 2).eof(), 1, 5, 1});
  d.push_back({"NoColumns", Sheet().head(2, 0).eof(), 1, 5, 2});
  d.push_back({"EntityLabelMissing",
               Sheet().bof().integer(0, 0, 2).label(1, 0, "S").integer(0, 1, 2).label(1, 3, "P"), 1,
               6, 0});
  d.push_back({"CountIsALabel",
               Sheet().bof().label(0, 0, "2").label(1, 0, "S").integer(0, 1, 2).label(1, 1, "P"), 1,
               6, 0});
  d.push_back({"BlankEntityLabel",
               Sheet().bof().integer(0, 0, 2).label(1, 0, "  ").integer(0, 1, 2).label(1, 1, "P"),
               1, 6, 0});
  d.push_back({"DefinitionCutShort",
               Sheet().bof().integer(0, 0, 2).raw(std::string("\x0F\x00\x0F\x00\x71", 5)), 1, 2,
               1});
  d.push_back(
      {"TypeX", Sheet().head(2, 2).label(1, 2, "Q").label(2, 2, "x").eof().spare(6), 2, 8, 3});
  d.push_back(
      {"TypeMissing",
       Sheet().head(2, 2).label(1, 2, "Q").label(1, 3, "a").label(2, 3, "b").row(4, "r", {1}).eof(),
       2, 8, 0});
  d.push_back({"NumberInNamesRow",
               Sheet()
                   .head(2, 2)
                   .label(1, 2, "Q")
                   .label(2, 2, "C")
                   .label(1, 3, "a")
                   .num(2, 3, 1)
                   .eof()
                   .spare(3),
               2, 7, 4});
  d.push_back({"ColumnNameMissing",
               Sheet()
                   .head(2, 2)
                   .label(1, 2, "Q")
                   .label(2, 2, "C")
                   .label(1, 3, "a")
                   .row(4, "r", {1, 2})
                   .eof(),
               2, 7, 5});
  d.push_back({"LabelAmongValues",
               Sheet().head(2, 2).typesNames(2).row(4, "a", {1}).label(2, 4, "x").eof(), 2, -1, 5});
  d.push_back({"NumberForRowName", Sheet().head(2, 2).typesNames(2).num(0, 4, 7).eof(), 2, -2, 5});
  d.push_back(
      {"FormulaAfterB2",
       Sheet(good2x2()).raw(std::string("\x10\x00\x07\x00\x71\x01\x00\x05\x00\x00\x00", 11)).eof(),
       2, 19, 6});
  // The file ends before the count in A1: the message says both numbers.
  d.push_back({"RowsMissing",
               Sheet().head(3, 2).typesNames(2).row(4, "a", {1, 2}).row(5, "b", {3, 4}).eof(), 2,
               -3, 3, "3 rows announced in cell A1, the file holds 2."});
  // Counts that the file is too short to hold fail the first pass, before anything
  // is sized by them: the first row that is not there, or the column names.
  d.push_back({"NoDataRowsAtAll", Sheet().head(2, 1).typesNames(1).eof(), 1, -3, 1,
               "2 rows announced in cell A1, the file holds 0."});
  d.push_back({"RowCountBeyondFile",
               Sheet().head(20000, 2).typesNames(2).row(4, "a", {1, 2}).row(5, "b", {3, 4}).eof(),
               1, -3, 3, "20000 rows announced in cell A1, the file holds 2."});
  // A count is quoted as its cell holds it, not as the largest count it could give.
  d.push_back({"RowCountQuotedAsTyped",
               Sheet()
                   .bof()
                   .num(0, 0, 1e12)
                   .label(1, 0, "Stands")
                   .integer(0, 1, 2)
                   .label(1, 1, "Species")
                   .typesNames(2)
                   .row(4, "a", {1, 2})
                   .row(5, "b", {3, 4})
                   .eof(),
               1, -3, 3, "1000000000000 rows announced in cell A1, the file holds 2."});
  d.push_back({"ColumnCountQuotedAsTyped",
               Sheet()
                   .bof()
                   .integer(0, 0, 2)
                   .label(1, 0, "Stands")
                   .num(0, 1, 2.5e9)
                   .label(1, 1, "Species")
                   .typesNames(2)
                   .row(4, "a", {1, 2})
                   .eof(),
               1, 7, 0, "2500000000 columns announced in cell A2, the file holds 2."});
  d.push_back({"ColumnCountBeyondFile",
               Sheet().head(2, 20000).typesNames(2).row(4, "a", {1, 2}).eof(), 1, 7, 0,
               "20000 columns announced in cell A2, the file holds 2."});
  d.push_back(
      {"BlankNameBeforeExtraRow",
       Sheet().head(2, 1).typesNames(1).row(4, "a", {1}).num(1, 5, 2).row(6, "extra", {3}).eof(), 2,
       -3, 2});
  d.push_back({"LabelShorterThanFixedPart",
               Sheet()
                   .head(2, 1)
                   .typesNames(1)
                   .raw(std::string("\x0F\x00\x06\x00\x71\x00\x00\x04\x00\x27", 10))
                   .eof()
                   .spare(1),
               2, 3, 0});
  d.push_back({"LengthPastEndOfFile",
               Sheet()
                   .head(2, 1)
                   .label(1, 2, "Quantitative")
                   .label(1, 3, "v1")
                   .raw(std::string("\x0F\x00\x40\x00\x71\x00\x00\x04\x00\x27xy", 12)),
               2, 3, 0});
  d.push_back({"NumberShorterThanValue",
               Sheet()
                   .head(2, 1)
                   .typesNames(1)
                   .raw(std::string("\x0E\x00\x05\x00\x71\x00\x00\x04\x00", 9))
                   .eof()
                   .spare(1),
               2, 3, 0});
  // Values nothing can be computed from: not a number (263) or beyond single precision
  // (262), with the data row of the cell (the sheet row less the four header rows).
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  d.push_back({"NotANumber",
               Sheet().head(2, 2).typesNames(2).row(4, "a", {1, 2}).row(5, "b", {3, kNaN}).eof(), 2,
               263, 2});
  d.push_back({"Infinity",
               Sheet().head(2, 2).typesNames(2).row(4, "a", {kInf, 2}).row(5, "b", {3, 4}).eof(), 2,
               263, 1});
  d.push_back({"MinusInfinity",
               Sheet().head(2, 2).typesNames(2).row(4, "a", {1, -kInf}).row(5, "b", {3, 4}).eof(),
               2, 263, 1});
  d.push_back({"BeyondSingle",
               Sheet().head(2, 2).typesNames(2).row(4, "a", {1, 2}).row(5, "b", {1e39, 4}).eof(), 2,
               262, 2});
  d.push_back({"BelowSingle",
               Sheet().head(2, 2).typesNames(2).row(4, "a", {1, -1e39}).row(5, "b", {3, 4}).eof(),
               2, 262, 1});
  d.push_back(
      {"RowOutOfOrder",
       Sheet().head(2, 1).typesNames(1).row(4, "a", {1}).row(5, "b", {2}).num(1, 3, 9).eof(), 2, 3,
       4, "Cell B4 is given twice."});
  return d;
}

TEST_F(WkRead, DamagedInputsGiveTheirCodesAndRows) {
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.name);
    ReadResult r = read(d.sheet);
    EXPECT_EQ(r.pass, d.pass);
    EXPECT_EQ(r.err.code, d.code);
    EXPECT_EQ(r.err.row, d.row);
    EXPECT_EQ(r.err.detail, d.detail);
    EXPECT_TRUE(r.logKept);  // the trace log survives a failed read
  }
}

// The cells of a small sheet below its definition lines (A1, B1, A2, B2 join them), each
// placed by its own row and column: a sheet reads the same whatever the order of its records
// (row by row, column by column, or none).
struct Placed {
  int col, row;
  std::string text;  // a label when not empty
  double value = 0;
};

std::vector<Placed> smallSheetCells() {
  std::vector<Placed> cells = {{1, 2, "Q"},    {2, 2, "C"},       {3, 2, "M"},  {1, 3, "Abgr"},
                               {2, 3, "Soil"}, {3, 3, "Ht"},      {0, 4, "p1"}, {1, 4, "", 1.5},
                               {2, 4, "", 2},  {3, 4, "", -3},    {0, 5, "p2"}, {1, 5, "", 0},
                               {2, 5, "", 1},  {3, 5, "", 12.25}, {0, 6, "p3"}, {1, 6, "", 7},
                               {2, 6, "", 2},  {3, 6, "", 0.5}};
  return cells;
}

Placed& cellAt(std::vector<Placed>& cells, int col, int row) {
  return *std::find_if(cells.begin(), cells.end(),
                       [&](const Placed& c) { return c.col == col && c.row == row; });
}

enum class CellOrder { Rows, Columns, Shuffled };

Sheet inOrder(int n, int p, std::vector<Placed> cells, CellOrder order) {
  cells.push_back({0, 0, "", static_cast<double>(n)});
  cells.push_back({1, 0, "Stands"});
  cells.push_back({0, 1, "", static_cast<double>(p)});
  cells.push_back({1, 1, "Species"});
  if (order == CellOrder::Rows)
    std::stable_sort(cells.begin(), cells.end(), [](const Placed& a, const Placed& b) {
      return std::tie(a.row, a.col) < std::tie(b.row, b.col);
    });
  if (order == CellOrder::Columns)
    std::stable_sort(cells.begin(), cells.end(), [](const Placed& a, const Placed& b) {
      return std::tie(a.col, a.row) < std::tie(b.col, b.row);
    });
  if (order == CellOrder::Shuffled) std::shuffle(cells.begin(), cells.end(), std::mt19937(7));
  Sheet s;
  s.bof();
  for (const Placed& c : cells)
    c.text.empty() ? s.num(c.col, c.row, c.value) : s.label(c.col, c.row, c.text);
  return s.eof();
}

// A sheet of n rows and p columns with eight-character names that holds no values but
// those given: every other cell is left out, as a sheet of mostly zeros may be. A type,
// name or row name can be left out too (its number, 1-based; 0 leaves none out).
struct LeftOut {
  int type = 0, name = 0, rowName = 0;
};
std::string name(char c, int k) {
  std::string s = std::to_string(k);
  return c + std::string(7 - s.size(), '0') + s;
}
Sheet namesOnly(int n, int p, LeftOut out = {}, std::vector<Placed> values = {}) {
  Sheet s;
  s.head(n, p);
  for (int j = 1; j <= p; ++j)
    if (j != out.type) s.label(j, 2, "Q");
  for (int j = 1; j <= p; ++j)
    if (j != out.name) s.label(j, 3, name('c', j));
  for (int i = 1; i <= n; ++i)
    if (i != out.rowName) s.label(0, 3 + i, name('r', i));
  for (const Placed& v : values) s.num(v.col, v.row, v.value);
  return s.eof();
}

// A sheet too short to hold a value in every cell it announces must show its types and names
// before anything is sized by its counts: refused by the first pass as the second would
// refuse it, read whole (absent cells 0) when it holds them all.
TEST_F(WkRead, ASheetThatLeavesCellsOutShowsItsNamesBeforeItsSizeIsTaken) {
  struct Case {
    const char* name;
    LeftOut out;
    bool twice;  // the value at C5 given twice
    int pass, code, row;
  };
  // The places met are a bit each on the smaller sheet, kept by place on the larger one,
  // whose bits would take more than its bytes.
  for (const auto& [n, p] : {std::pair{300, 400}, std::pair{2000, 2000}}) {
    const Case cases[] = {
        {"every name there", {}, false, 0, 0, 0},
        {"a type left out", {.type = 250}, false, 1, kWkVariableTypes, 0},
        {"a column name left out", {.name = 7}, false, 1, kWkColumnNames, 5},
        {"the last row name left out", {.rowName = n}, false, 1, kWkBlankRowName, n},
        {"a value given twice", {}, true, 1, kWkDataReadError, 5},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(p) + ", " + c.name);
      std::vector<Placed> values = {{3, 4, "", 2.5}, {p, 3 + n, "", -7}};
      if (c.twice) values.push_back({3, 4, "", 1});
      const Sheet s = namesOnly(n, p, c.out, values);
      ASSERT_LT(s.b.size() / 11, static_cast<std::size_t>(n) * p);  // not room for every value
      ReadResult r = read(s);
      EXPECT_EQ(r.pass, c.pass);
      EXPECT_EQ(r.err.code, c.code);
      EXPECT_EQ(r.err.row, c.row);
      EXPECT_EQ(r.logKept, c.code != 0);
      if (c.code != 0) continue;
      EXPECT_EQ(r.m.x(0, 2), 2.5f);
      EXPECT_EQ(r.m.x(n - 1, p - 1), -7.0f);
      EXPECT_EQ(std::count(r.m.xmat.begin(), r.m.xmat.end(), 0.0f),
                static_cast<std::ptrdiff_t>(n) * p - 2);
      EXPECT_EQ(r.m.colname[p - 1], name('c', p));
      EXPECT_EQ(r.m.rowname[n - 1], name('r', n));
    }
  }
}

// The memory such a sheet takes before it is refused is that of its names, not of the matrix
// it announces (8000 x 8000 singles, 256 MB): read in a child as an engine reads it (first
// pass, room for the matrix, second pass), whose peak the parent takes from its end.
TEST_F(WkRead, ASheetThatOverstatesItsSizeTakesNoRoomForIt) {
  const int n = 8000, p = 8000;
  fwtest::writeFile(dir / "WORK.WK1", namesOnly(n, p, {.type = 5}).b);
  rusage self{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &self), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Matrix m;
    EngineError err;
    WkInput in;
    int code = in.open(dir / "WORK.WK1") ? READ1(in, m, err) : 1;
    if (code == 0) code = m.allocate(n, p) ? READ24(in, m, Orientation::Straight, nullptr, err) : 9;
    _exit(code == kWkVariableTypes ? 0 : 1);
  }
  int status = 0;
  rusage used{};
  ASSERT_EQ(wait4(child, &status, 0, &used), child);
  fs::remove(fw::files::kReadLog);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not refused for its missing type";
  constexpr long kRoomKb = 64 * 1024;  // the names and the file's cells: far below 256 MB
  EXPECT_LT(used.ru_maxrss, self.ru_maxrss + kRoomKb);
}

TEST_F(WkRead, CellsArePlacedByTheirRowAndColumnWhateverTheirOrder) {
  const std::vector<float> want = {1.5f, 2, -3, 0, 1, 12.25f, 7, 2, 0.5f};  // by hand
  for (CellOrder order : {CellOrder::Rows, CellOrder::Columns, CellOrder::Shuffled}) {
    SCOPED_TRACE(static_cast<int>(order));
    ReadResult r = read(inOrder(3, 3, smallSheetCells(), order));
    ASSERT_EQ(r.pass, 0) << r.err.code << " row " << r.err.row;
    EXPECT_EQ(r.m.xmat, want);
    EXPECT_EQ(r.m.vartype.substr(0, 3), "QCM");
    EXPECT_EQ(r.m.colname, (std::vector<std::string>{"Abgr    ", "Soil    ", "Ht      "}));
    EXPECT_EQ(r.m.rowname, (std::vector<std::string>{"p1      ", "p2      ", "p3      "}));
    ReadResult t = read(inOrder(3, 3, smallSheetCells(), order), Orientation::Transposed);
    ASSERT_EQ(t.pass, 0) << t.err.code;
    EXPECT_EQ(t.m.x(2, 1), 12.25f);  // sheet row p2, column Ht
    EXPECT_EQ(t.m.rowname[2], "Ht      ");
  }

  // A damaged sheet is refused alike in every order, with the code and row of its first
  // fault as a read row by row meets it.
  struct Case {
    const char* name;
    int n;
    void (*damage)(std::vector<Placed>&);
    int code, row;
    const char* detail = "";
  };
  const Case cases[] = {
      {"TypeMissing", 3, [](std::vector<Placed>& v) { v.erase(v.begin() + 1); }, 8, 0},
      {"TypeX", 3, [](std::vector<Placed>& v) { cellAt(v, 3, 2).text = "x"; }, 8, 3},
      {"TypeXBeforeBadValue", 3,
       [](std::vector<Placed>& v) {
         cellAt(v, 3, 2).text = "x";
         cellAt(v, 1, 4).text = "label";
       },
       8, 3},
      {"NumberInNamesRow", 3,
       [](std::vector<Placed>& v) {
         cellAt(v, 2, 3) = {2, 3, "", 4};
       },
       7, 4},
      {"ColumnNameMissing", 3, [](std::vector<Placed>& v) { v.erase(v.begin() + 4); }, 7, 5},
      {"DuplicateValue", 3,
       [](std::vector<Placed>& v) {
         v.push_back({2, 5, "", 9});
       },
       3, 6, "Cell C6 is given twice."},
      {"DuplicateType", 3,
       [](std::vector<Placed>& v) {
         v.push_back({1, 2, "Q"});
       },
       3, 3, "Cell B3 is given twice."},
      {"LabelAmongValues", 3, [](std::vector<Placed>& v) { cellAt(v, 3, 6).text = "x"; }, -1, 7},
      {"FirstOfTwoBadValuesByRow", 3,
       [](std::vector<Placed>& v) {
         cellAt(v, 3, 6).text = "x";
         cellAt(v, 0, 5) = {0, 5, "", 1};
       },
       -2, 6},
      {"BlankRowName", 3, [](std::vector<Placed>& v) { cellAt(v, 0, 5).text = " "; }, -3, 2},
      {"RowsMissing", 4, [](std::vector<Placed>&) {}, -3, 4,
       "4 rows announced in cell A1, the file holds 3."},
  };
  for (const Case& c : cases) {
    for (CellOrder order : {CellOrder::Rows, CellOrder::Columns, CellOrder::Shuffled}) {
      SCOPED_TRACE(std::string(c.name) + " order " + std::to_string(static_cast<int>(order)));
      std::vector<Placed> cells = smallSheetCells();
      c.damage(cells);
      ReadResult r = read(inOrder(c.n, 3, cells, order).spare(20));
      EXPECT_EQ(r.pass, 2);
      EXPECT_EQ(r.err.code, c.code);
      EXPECT_EQ(r.err.row, c.row);
      EXPECT_EQ(r.err.detail, c.detail);
    }
  }
}

TEST_F(WkRead, ValueThatIsNotASingleNamesItsRowAndColumn) {
  // Read transposed, as the ordination reads, the sheet's own row and column count.
  fwtest::writeFile(
      dir / "WORK.WK1",
      Sheet().head(3, 3).typesNames(3).row(4, "a", {1, 2, 3}).row(5, "b", {4, 5, 1e39}).b);
  WkInput in;
  ASSERT_TRUE(in.open(dir / "WORK.WK1"));
  Matrix m;
  EngineError err;
  ASSERT_EQ(READ1(in, m, err), 0);
  ASSERT_TRUE(m.allocate(m.ncols, m.nrows));
  EXPECT_EQ(READ24(in, m, Orientation::Transposed, nullptr, err), 262);
  EXPECT_EQ(err.row, 2);  // the data row, not the sheet row
  EXPECT_EQ(err.name, "v3      ");
  in.close();
  const std::string log = fwtest::readFile(dir / fw::files::kReadLog);
  EXPECT_NE(log.find(" 6 =ROW 4 =COL"), std::string::npos) << log;
  EXPECT_EQ(m.x(2, 1), 0.0f) << "the value is not stored";
}

// The largest single-precision magnitudes are values like any other.
TEST_F(WkRead, LargestSinglesAreRead) {
  const double big = std::numeric_limits<float>::max();
  ReadResult r =
      read(Sheet().head(2, 1).typesNames(1).row(4, "a", {big}).row(5, "b", {-big}).eof());
  ASSERT_EQ(r.pass, 0) << r.err.code;
  EXPECT_EQ(r.m.x(0, 0), std::numeric_limits<float>::max());
  EXPECT_EQ(r.m.x(1, 0), -std::numeric_limits<float>::max());
}

// A cell is judged by the single it rounds to, as an import judges the text it reads
// (singleHold): a workbook's 3.402823466385289e38 or nine digits 3.40282347e38 above the
// largest single as doubles, and 1.1754943e-38 a hair below the smallest normal one, are
// those singles; 3.4028236e38 rounds to infinity and 1.1754942e-38 to a denormal.
TEST_F(WkRead, ValuesAreJudgedByTheSingleTheyRoundTo) {
  constexpr float kMax = std::numeric_limits<float>::max(),
                  kMin = std::numeric_limits<float>::min();
  ReadResult r = read(Sheet()
                          .head(4, 1)
                          .typesNames(1)
                          .row(4, "a", {3.402823466385289e38})
                          .row(5, "b", {-3.40282347e38})
                          .row(6, "c", {1.1754943e-38})
                          .row(7, "d", {-1.1754943e-38})
                          .eof());
  ASSERT_EQ(r.pass, 0) << r.err.code;
  EXPECT_EQ(r.m.x(0, 0), kMax);
  EXPECT_EQ(r.m.x(1, 0), -kMax);
  EXPECT_EQ(r.m.x(2, 0), kMin);
  EXPECT_EQ(r.m.x(3, 0), -kMin);
  EXPECT_TRUE(r.m.sheetBelowSingle.empty());  // no column holds a value below the range
  EXPECT_NE(
      read(Sheet().head(2, 1).typesNames(1).row(4, "a", {1}).row(5, "b", {3.4028236e38}).eof())
          .pass,
      0);

  using fw::eng::SingleHold;
  const struct {
    const char* text;
    SingleHold hold;
  } texts[] = {
      {"3.40282347e38", SingleHold::Whole},  {"-3.4028235e38", SingleHold::Whole},
      {"3.4028236e38", SingleHold::Above},   {"-3.4028236e38", SingleHold::Above},
      {"1.17549435e-38", SingleHold::Whole}, {"-1.1754943e-38", SingleHold::Whole},
      {"1.1754942e-38", SingleHold::Below},  {"1.175494e-38", SingleHold::Below},
      {"1.1754944e-38", SingleHold::Whole},  {"1e-400", SingleHold::Below},
  };
  for (const auto& t : texts) {
    double v = 0;
    std::from_chars(t.text, t.text + std::strlen(t.text), v);
    EXPECT_EQ(fw::eng::singleHold(v, t.text), t.hold) << t.text;
  }
}

// A matrix read for writing back keeps a double beside a cell's single only where the
// single is not the sheet's value: a matrix of counts and cover classes keeps none and has
// no room for any, one that mixes them with 20240115, 2147483647, 0.1 and 1e-30 keeps those
// four, and every cell leaves as the sheet held it, written and read again in either
// orientation. A value an engine wrote over a kept one leaves as written and is not carried
// when the cell is copied; a correction to a count forgets the kept value.
TEST_F(WkRead, ValuesAreKeptBesideOnlyTheSinglesThatAreNotThem) {
  constexpr int n = 40, p = 25;
  struct Odd {
    int i, j;
    double value;
  };
  const std::vector<Odd> odd = {
      {3, 4, 20240115}, {0, 0, 2147483647}, {10, 0, 0.1}, {39, 24, 1e-30}};
  const struct {
    const char* name;
    std::vector<Odd> odd;
    Orientation o;
  } cases[] = {
      {"counts", {}, Orientation::Straight},
      {"counts, transposed", {}, Orientation::Transposed},
      {"a mix", odd, Orientation::Straight},
      {"a mix, transposed", odd, Orientation::Transposed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts 0..30, every third column cover classes 0..9 with halves.
    std::vector<double> sheet(static_cast<std::size_t>(n) * p);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < p; ++j)
        sheet[static_cast<std::size_t>(i) * p + j] =
            j % 3 == 2 ? (i + j) % 19 / 2.0 : (7 * i + 3 * j) % 31;
    for (const Odd& v : c.odd) sheet[static_cast<std::size_t>(v.i) * p + v.j] = v.value;
    Sheet s;
    s.head(n, p).typesNames(p);
    for (int i = 0; i < n; ++i)
      s.row(4 + i, "r" + std::to_string(i + 1),
            {sheet.begin() + i * p, sheet.begin() + (i + 1) * p});
    s.eof();

    const bool straight = c.o == Orientation::Straight;
    // The value the sheet holds at (i, j) as the matrix is laid out.
    const auto atSheet = [&](int a, int b) {
      return straight ? sheet[static_cast<std::size_t>(a) * p + b]
                      : sheet[static_cast<std::size_t>(b) * p + a];
    };
    const auto holdsSheet = [&](const Matrix& m) {
      for (int a = 0; a < m.nrows; ++a)
        for (int b = 0; b < m.ncols; ++b)
          if (m.held(a, b) != atSheet(a, b)) return false;
      return true;
    };
    ReadResult r = read(s, c.o, nullptr, true);
    ASSERT_EQ(r.pass, 0) << r.err.code;
    EXPECT_EQ(r.m.values.size(), c.odd.size());
    if (c.odd.empty()) {
      EXPECT_EQ(r.m.values.bytes(), 0u);
    }
    EXPECT_TRUE(holdsSheet(r.m));

    WkOutput out;
    ASSERT_TRUE(out.open(dir / "BACK.WK1"));
    NullProgress quiet;
    int lastPos = 0;
    EngineError werr;
    ASSERT_EQ(WRITEWK1(out, r.m, c.o, true, quiet, lastPos, werr), 0);
    ReadResult back = readSheet(dir / "BACK.WK1", c.o, nullptr, true);
    ASSERT_EQ(back.pass, 0) << back.err.code;
    EXPECT_EQ(back.m.values.size(), c.odd.size());
    EXPECT_TRUE(holdsSheet(back.m));
    if (c.odd.empty()) continue;

    // 20240115 (a single's 20240116) overwritten by an engine, then the matrix copied cell by
    // cell into a fresh one as a shuffle copies it.
    Matrix& m = back.m;
    const std::size_t wide = straight ? 3u * p + 4 : 4u * n + 3;
    m.xmat[wide] = 7.0f;
    EXPECT_EQ(m.held(wide), 7.0);
    Matrix copy = m;
    ASSERT_TRUE(copy.allocate(m.nrows, m.ncols));
    for (std::size_t k = 0; k < m.xmat.size(); ++k) copyCell(copy, k, m, k);
    EXPECT_EQ(copy.values.size(), c.odd.size() - 1);
    for (std::size_t k = 0; k < m.xmat.size(); ++k)
      ASSERT_EQ(copy.held(k), k == wide ? 7.0 : m.held(k)) << k;
    // 0.1 corrected to a count, then to 0.1 again.
    const std::size_t tenth = straight ? 10u * p : 10u;
    copy.put(tenth, 3);
    EXPECT_EQ(copy.values.size(), c.odd.size() - 2);
    EXPECT_EQ(copy.held(tenth), 3.0);
    copy.put(tenth, 0.1);
    EXPECT_EQ(copy.values.size(), c.odd.size() - 1);
    EXPECT_EQ(copy.held(tenth), 0.1);
  }
}

// The kept values of a matrix that grows a cell at a time (an import that learns its size as
// it reads) survive each growth of their room, and a copy holds what the original holds.
TEST(CellValues, KeptValuesSurviveGrowthAndCopies) {
  CellValues v;
  std::vector<double> want;
  for (std::size_t k = 0; k < 1000; ++k) {
    const double value = static_cast<double>(k) + (k % 97 == 0 ? 0.1 : 0.0);
    want.push_back(value);
    v.keep(k, static_cast<float>(value), value, k + 1);
  }
  const CellValues copy = v;
  for (const CellValues* c : {static_cast<const CellValues*>(&v), &copy}) {
    EXPECT_EQ(c->size(), 11u);
    for (std::size_t k = 0; k < want.size(); ++k) {
      const double* kept = c->find(k);
      if (k % 97 == 0) {
        ASSERT_NE(kept, nullptr) << k;
        EXPECT_EQ(*kept, want[k]) << k;
      } else {
        EXPECT_EQ(kept, nullptr) << k;
      }
    }
  }
  v.clear();
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.bytes(), 0u);
  EXPECT_EQ(v.find(0), nullptr);
}

// Inputs that read without error, with what they must give.
TEST_F(WkRead, TolerantInputs) {
  {
    SCOPED_TRACE("formula and range before B2 are skipped; counts as NUMBER are truncated");
    Sheet s;
    s.bof().raw(std::string("\x06\x00\x08\x00\x00\x00\x00\x00\x02\x00\x05\x00", 12));
    s.num(0, 0, 2.6).raw(std::string("\x10\x00\x07\x00\x71\x03\x00\x00\x00\x00\x00", 11));
    s.label(1, 0, "  Abies grandis").num(0, 1, 1.0).label(1, 1, "Abies grandis");
    s.label(2, 1, "ignored").typesNames(1).row(4, "a", {5}).row(5, "b", {6}).eof();
    ReadResult r = read(s);
    ASSERT_EQ(r.pass, 0) << r.err.code;
    EXPECT_EQ(r.m.nrows, 2);
    EXPECT_EQ(r.m.arows, "Abies   ");
    EXPECT_EQ(r.m.acols, "Abies gr");
    EXPECT_FALSE(r.logKept);
  }
  {
    SCOPED_TRACE("a whole word as type; long labels read whole; no EOF record");
    Sheet s;
    s.head(2, 2).label(1, 2, "quant").label(2, 2, "Categorical");
    s.label(1, 3, std::string(300, 'n')).label(2, 3, "b");
    s.row(4, "a row name from another program, much longer than eight", {1, 2});
    s.row(5, "b", {3, 4});
    ReadResult r = read(s);
    ASSERT_EQ(r.pass, 0) << r.err.code;
    EXPECT_EQ(r.m.vartype.substr(0, 2), "qC");
    EXPECT_EQ(r.m.colname[0], "nnnnnnnn");
    EXPECT_EQ(r.m.rowname[0], "a row na");
    EXPECT_EQ(r.m.x(1, 1), 4.0f);
  }
  {
    SCOPED_TRACE("rows past the count in A1 and what follows EOF are not read; absent cells are 0");
    Sheet s;
    s.head(2, 2).typesNames(2).row(4, "a", {1}).row(5, "b", {3, 4}).row(6, "extra", {9, 9});
    s.label(1, 7, "x").eof().raw("garbage that is never read");
    ReadResult r = read(s);
    ASSERT_EQ(r.pass, 0) << r.err.code;
    EXPECT_EQ(r.m.x(0, 1), 0.0f);
    EXPECT_FALSE(r.logKept);
  }
}

TEST_F(WkRead, GaugeAndCancel) {
  {
    CancelAt never(1000);
    ReadResult r = read(Sheet().head(2, 1).typesNames(1).row(4, "a", {1}).row(5, "b", {2}).eof(),
                        Orientation::Straight, &never);
    ASSERT_EQ(r.pass, 0);
    EXPECT_EQ(never.calls, std::vector<int>{1000});  // row 1 is position 0, the start
  }
  {
    CancelAt first(1);
    Sheet s;
    s.head(3, 1).typesNames(1).row(4, "a", {1}).row(5, "b", {2}).row(6, "c", {3}).eof();
    ReadResult r = read(s, Orientation::Straight, &first);
    EXPECT_EQ(r.pass, 2);
    EXPECT_EQ(r.err.code, 50);
    EXPECT_FALSE(r.logKept);  // a cancel is no fault of the data: no log of it stays
  }
}

// A disk that has no room for the log (here: no file can be made on it any more) is named as
// a full disk, with the log's path.
TEST(WkReadDisk, AFullDiskForTheLogIsNamed) {
  fwtest::TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  // Room for the folder and one file: the worksheet.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,nr_inodes=2") != 0)
    GTEST_SKIP() << "cannot mount here";
  {
    fwtest::ChangeDir cd(disk);
    fwtest::writeFile(disk / "WORK.WK1", good2x2().eof().b);
    WkInput in;
    ASSERT_TRUE(in.open(disk / "WORK.WK1"));
    Matrix m;
    EngineError err;
    EXPECT_EQ(READ1(in, m, err), -6);
    EXPECT_EQ(err.detail, "Could not write " + (disk / fw::files::kReadLog).string() +
                              ": not enough space on the disk");
    EXPECT_TRUE(in.close());
  }
  ::umount2(disk.c_str(), MNT_DETACH);
}

TEST_F(WkRead, UnwritableFolderGivesLogError) {
  fwtest::writeFile(dir / "WORK.WK1", good2x2().eof().b);
  WkInput in;
  ASSERT_TRUE(in.open(dir / "WORK.WK1"));
  fs::create_directory(fw::files::kReadLog);  // the log's name is taken by a folder
  Matrix m;
  EngineError err;
  EXPECT_EQ(READ1(in, m, err), -6);
  fs::remove(fw::files::kReadLog);
}

}  // namespace
