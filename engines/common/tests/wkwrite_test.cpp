// The engines' worksheet writer: exact bytes of the documented 2 x 2 example,
// the transposed and header-less layouts, an import's typed values, cancel, refusal and write
// failures.
#include "fenwix/engine/wkwrite.h"

#include <string>
#include <vector>

#include "fenwix/engine/importable.h"
#include "fw_test.h"

namespace {

using namespace fw::eng;

std::string hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// The 2 x 2 example: rows plot1, plot2; columns sp1 (Q) and ht (C).
Matrix example() {
  Matrix m;
  m.allocate(2, 2);
  m.arows = "Stands  ";
  m.acols = "Species ";
  m.rowname = {"plot1   ", "plot2   "};
  m.colname = {"sp1     ", "ht      "};
  m.vartype = "QC";
  m.x(0, 0) = 1.5f;
  m.x(0, 1) = 2.0f;
  m.x(1, 0) = 0.25f;
  m.x(1, 1) = 3.0f;
  return m;
}

class CountingProgress : public ProgressSink {
 public:
  bool update(std::string_view c) override {
    captions.emplace_back(c);
    return cancelAtUpdate;
  }
  bool gauge(int p) override {
    positions.push_back(p);
    return false;
  }
  bool cancelAtUpdate = false;
  std::vector<std::string> captions;
  std::vector<int> positions;
};

std::string writeToString(Matrix& m, Orientation o, bool headers, int* code = nullptr) {
  fwtest::TempDir dir;
  WkOutput out;
  EXPECT_TRUE(out.open(dir / "OUT.WK1"));
  NullProgress progress;
  int lastPos = 0;
  EngineError err;
  const int c = WRITEWK1(out, m, o, headers, progress, lastPos, err);
  if (code)
    *code = c;
  else
    EXPECT_EQ(c, 0);
  return fwtest::readFile(dir / "OUT.WK1");
}

TEST(WkWrite, TwoByTwoExampleGivesItsBytesExactly) {
  Matrix m = example();
  const std::string expected =
      "00 00 02 00 06 04 "                                         // BOF 0x0406
      "06 00 08 00 00 00 00 00 02 00 05 00 "                       // RANGE 0,0,2,5
      "0D 00 07 00 71 00 00 00 00 02 00 "                          // A1 = 2
      "0F 00 0F 00 71 01 00 00 00 27 53 74 61 6E 64 73 20 20 00 "  // B1 'Stands
      "0D 00 07 00 71 00 00 01 00 02 00 "                          // A2 = 2
      "0F 00 0F 00 71 01 00 01 00 27 53 70 65 63 69 65 73 20 00 "  // B2 'Species
      "0F 00 08 00 71 01 00 02 00 27 51 00 "                       // B3 'Q
      "0F 00 08 00 71 02 00 02 00 27 43 00 "                       // C3 'C
      "0F 00 0F 00 71 01 00 03 00 27 73 70 31 20 20 20 20 20 00 "  // B4 'sp1
      "0F 00 0F 00 71 02 00 03 00 27 68 74 20 20 20 20 20 20 00 "  // C4 'ht
      "0F 00 0F 00 71 00 00 04 00 27 70 6C 6F 74 31 20 20 20 00 "  // A5 'plot1
      "0E 00 0D 00 71 01 00 04 00 00 00 00 00 00 00 F8 3F "        // B5 1.5
      "0E 00 0D 00 71 02 00 04 00 00 00 00 00 00 00 00 40 "        // C5 2.0
      "0F 00 0F 00 71 00 00 05 00 27 70 6C 6F 74 32 20 20 20 00 "  // A6 'plot2
      "0E 00 0D 00 71 01 00 05 00 00 00 00 00 00 00 D0 3F "        // B6 0.25
      "0E 00 0D 00 71 02 00 05 00 00 00 00 00 00 00 08 40 "        // C6 3.0
      "01 00 00 00";                                               // EOF
  EXPECT_EQ(hex(writeToString(m, Orientation::Straight, true)), expected);
}

TEST(WkWrite, SingleValueIsWidenedNotRounded) {
  Matrix m = example();
  m.x(0, 0) = 0.1f;  // the double nearest the single 0.1 is 0x3FB99999A0000000
  const std::string bytes = writeToString(m, Orientation::Straight, true);
  const std::string b5 = hex(bytes.substr(bytes.find(std::string("\x0E\x00\x0D\x00", 4)), 17));
  EXPECT_EQ(b5, "0E 00 0D 00 71 01 00 04 00 00 00 00 A0 99 99 B9 3F");
}

// The eight value bytes of the NUMBER record at column `col`, row `row` of the sheet; "" when
// there is none.
std::string numberAt(const std::string& bytes, int col, int row) {
  const char head[] = {
      0x0E, 0x00, 0x0D, 0x00, 0x71, static_cast<char>(col), 0x00, static_cast<char>(row), 0x00};
  const auto at = bytes.find(std::string(head, sizeof head));
  return at == std::string::npos ? "" : hex(bytes.substr(at + sizeof head, 8));
}

// A value an import kept as its file gives it (20240115, a single's 20240116) is what the
// worksheet gets, the later of two for one cell (a list's correction), in either orientation;
// once the cell holds another value (an engine changed it since), the single is written.
// The bytes are the IEEE doubles of 20240115, 20240116, 20240117 and 5.
TEST(WkWrite, AnImportedWholeNumberBeyondSingleIsWrittenAsTheFileGivesIt) {
  const std::string k20240115 = "00 00 00 30 6F 4D 73 41", k20240116 = "00 00 00 40 6F 4D 73 41",
                    k20240117 = "00 00 00 50 6F 4D 73 41", k5 = "00 00 00 00 00 00 14 40";
  const struct {
    const char* name;
    std::vector<double> put;  // imported into cell (1, 0) in turn
    bool changed;             // the cell set to 5 afterwards
    Orientation o;
    std::string want;
  } cases[] = {
      {"one value", {20240115}, false, Orientation::Straight, k20240115},
      {"transposed", {20240115}, false, Orientation::Transposed, k20240115},
      {"a correction", {20240115, 20240117}, false, Orientation::Straight, k20240117},
      {"changed since", {20240115}, true, Orientation::Straight, k5},
      {"a single's own", {20240116}, false, Orientation::Straight, k20240116},
  };
  for (const auto& c : cases) {
    Matrix m = example();
    for (double v : c.put) putImported(m, 1, 0, v);
    if (c.changed) m.x(1, 0) = 5.0f;
    const bool straight = c.o == Orientation::Straight;
    // Straight, (1, 0) is column B of the second data row; transposed, column C of the first.
    EXPECT_EQ(numberAt(writeToString(m, c.o, true), straight ? 1 : 2, straight ? 5 : 4), c.want)
        << c.name;
  }
}

TEST(WkWrite, TransposedSwapsCountsLabelsAndNames) {
  Matrix m;
  m.allocate(2, 3);
  m.arows = "Stands  ";
  m.acols = "Species ";
  m.rowname = {"r1      ", "r2      "};
  m.colname = {"c1      ", "c2      ", "c3      "};
  m.vartype = "QQC";
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) m.x(i, j) = static_cast<float>(10 * i + j);
  const std::string h = hex(writeToString(m, Orientation::Transposed, true));
  // RANGE (0, 0, NROWS, NCOLS + 3); A1 = 3 sheet rows, B1 the column label, A2 = 2.
  EXPECT_EQ(h.substr(18, 35), "06 00 08 00 00 00 00 00 02 00 06 00");
  EXPECT_NE(h.find("0D 00 07 00 71 00 00 00 00 03 00 0F 00 0F 00 71 01 00 00 00 27 53 70 65"),
            std::string::npos);
  EXPECT_NE(h.find("0D 00 07 00 71 00 00 01 00 02 00 0F 00 0F 00 71 01 00 01 00 27 53 74 61"),
            std::string::npos);
  // Row 4 holds the row names; the data row of c3 (sheet row 7) holds 2 and 12.
  EXPECT_NE(h.find("71 01 00 03 00 27 72 31"), std::string::npos);
  EXPECT_NE(h.find("71 00 00 06 00 27 63 33 20 20 20 20 20 20 00 "
                   "0E 00 0D 00 71 01 00 06 00 00 00 00 00 00 00 00 40 "
                   "0E 00 0D 00 71 02 00 06 00 00 00 00 00 00 00 28 40"),
            std::string::npos);
}

TEST(WkWrite, WithoutHeaderRowsStartsWithTheEntityLabel) {
  Matrix m = example();
  const std::string h = hex(writeToString(m, Orientation::Straight, false));
  const std::string afterRange =
      "06 00 08 00 00 00 00 00 02 00 02 00 "                       // RANGE ends at row r
      "0F 00 0F 00 71 00 00 00 00 27 53 74 61 6E 64 73 20 20 00 "  // A1 'Stands
      "0F 00 0F 00 71 01 00 00 00 27 73 70 31";                    // B1 'sp1
  EXPECT_EQ(h.substr(18, afterRange.size()), afterRange);
  EXPECT_NE(h.find("71 00 00 01 00 27 70 6C 6F 74 31"), std::string::npos);  // A2 'plot1
}

TEST(WkWrite, NamesAreWrittenAndStoredLeftAdjusted) {
  Matrix m = example();
  m.rowname[1] = "  abc";
  const std::string h = hex(writeToString(m, Orientation::Straight, true));
  EXPECT_NE(h.find("27 61 62 63 20 20 20 20 20 00"), std::string::npos);
  EXPECT_EQ(m.rowname[1], "abc     ");
}

TEST(WkWrite, CancelAtTheCaptionLeavesAnEmptyFileAndReportsIt) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  Matrix m = example();
  WkOutput out;
  ASSERT_TRUE(out.open(dir / "OUT.WK1"));
  CountingProgress progress;
  progress.cancelAtUpdate = true;
  int lastPos = 0;
  EngineError err;
  EXPECT_EQ(WRITEWK1(out, m, Orientation::Straight, true, progress, lastPos, err), 50);
  EXPECT_EQ(err.code, 50);
  EXPECT_EQ(err.context, 0);
  EXPECT_EQ(progress.captions, std::vector<std::string>{"Writing spreadsheet."});
  EXPECT_EQ(fwtest::readFile(dir / "OUT.WK1"), "");
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(fwtest::readFile(dir / "FENWIX.ERR"), "Program interrupted by user.\r\n");
}

TEST(WkWrite, GaugeMovesOncePerChangedPosition) {
  fwtest::TempDir dir;
  Matrix m;
  m.allocate(3, 1);
  m.arows = m.acols = "x       ";
  m.rowname = {"a       ", "b       ", "c       "};
  m.colname = {"v       "};
  m.vartype = "QQQ";
  WkOutput out;
  ASSERT_TRUE(out.open(dir / "OUT.WK1"));
  CountingProgress progress;
  int lastPos = 0;
  EngineError err;
  EXPECT_EQ(WRITEWK1(out, m, Orientation::Straight, true, progress, lastPos, err), 0);
  EXPECT_EQ(progress.positions, (std::vector<int>{500, 1000}));  // position 0 equals LASTPOS
  EXPECT_EQ(lastPos, 1000);
}

TEST(WkWrite, SheetBeyondCoordinatesIsRefusedBeforeAnyByte) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  Matrix m;
  ASSERT_TRUE(m.allocate(32765, 1));  // 32765 data rows + 4 header rows > 32767
  WkOutput out;
  ASSERT_TRUE(out.open(dir / "OUT.WK1"));
  NullProgress progress;
  int lastPos = 0;
  EngineError err;
  EXPECT_EQ(WRITEWK1(out, m, Orientation::Straight, true, progress, lastPos, err), -9);
  EXPECT_EQ(fwtest::readFile(dir / "OUT.WK1"), "");
  EXPECT_EQ(fwtest::readFile(dir / "FENWIX.ERR"),
            "Error writing spreadsheet file.\r\nThe worksheet would have 32,765 rows; a worksheet "
            "holds at most 32,764.\r\n");
}

// Two rows or columns that are one name to the analyses (the same once the blanks and control
// characters around them are set aside, or in their first 8 characters) are never written,
// whichever engine made them: the run stops before any byte, naming both places.
TEST(WkWrite, NamesEqualByTheShortNameRuleAreRefusedBeforeAnyByte) {
  const struct {
    const char* name;
    std::vector<std::string> rows, cols;
    Orientation orientation;
    const char* detail;
  } cases[] = {
      {"one row name twice",
       {"Poa     ", "Carex   ", "Poa     "},
       {"a", "b"},
       Orientation::Straight,
       "Rows 1 and 3 are both named \"Poa\"."},
      {"a tab after a column's name",
       {"P1", "P2", "P3"},
       {"Acer    ", "Acer\t   "},
       Orientation::Straight,
       "Columns 1 and 2 are both named \"Acer\"."},
      {"a control character before a row's name, written as a column",
       {"Poa", "\x01Poa", "P3"},
       {"a", "b"},
       Orientation::Transposed,
       "Columns 1 and 2 are both named \"Poa\"."},
      {"accented names of 8 letters and a blank",
       {"\xC4pfel-01", "\xC4pfel-01 ", "P3"},
       {"a", "b"},
       Orientation::Straight,
       "Rows 1 and 2 are both named \"\xC4pfel-01\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    fwtest::ChangeDir cd(dir.path());
    Matrix m;
    ASSERT_TRUE(m.allocate(3, 2));
    m.arows = "Stands  ";
    m.acols = "Species ";
    m.rowname = c.rows;
    m.colname = c.cols;
    m.vartype = "QQ";
    WkOutput out;
    ASSERT_TRUE(out.open(dir / "OUT.WK1"));
    NullProgress progress;
    int lastPos = 0;
    EngineError err;
    EXPECT_EQ(WRITEWK1(out, m, c.orientation, true, progress, lastPos, err), kErrNameTwice);
    EXPECT_EQ(fwtest::readFile(dir / "OUT.WK1"), "");
    EXPECT_EQ(err.detail, c.detail);
    EXPECT_NE(fwtest::readFile(dir / "FENWIX.ERR").find(c.detail), std::string::npos);
  }
  // Names that differ, in letter case alone or by a character inside, are written.
  Matrix m = example();
  m.rowname = {"Poa     ", "poa     "};
  m.colname = {
      "Po\x01"
      "a    ",
      "Poa     "};
  writeToString(m, Orientation::Straight, true);
}

TEST(WkWrite, FullDiskIsAWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  Matrix m;
  m.allocate(2000, 20);
  m.vartype.assign(2000, 'Q');
  WkOutput out;
  ASSERT_TRUE(out.open("/dev/full"));
  NullProgress progress;
  int lastPos = 0;
  EngineError err;
  EXPECT_EQ(WRITEWK1(out, m, Orientation::Straight, true, progress, lastPos, err), -9);
  EXPECT_EQ(err.code, -9);
}

}  // namespace
