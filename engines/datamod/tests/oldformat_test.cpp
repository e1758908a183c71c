// The old matrix format: its row format text, a hand-written file of 25 columns
// read through "(A8, 3(/10F8.3))", other row layouts read through their own
// format text, the writer's layout and the field it chooses so that every value
// reads back, the optional second block and the errors of damaged files.
#include "fenwix/datamod/oldformat.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fw_test.h"

namespace {

using fw::datamod::SecondBlock;
using fw::eng::Matrix;

std::string pad68(std::string s) {
  s.resize(68, ' ');
  return s;
}

// Two rows of 25 columns as the writer lays them out, written by hand.
const std::string kTwoBy25 =
    "  2Plots   \r\n"
    " 25Species \r\n" +
    pad68("(A8, 3(/10F8.3))") + "\r\n" + pad68("(A8, 1(/10F8.3))") +
    "\r\n"
    "North   \r\n"
    "   1.000   2.000   3.000   4.000   5.000   6.000   7.000   8.000   9.000  10.000\r\n"
    "  11.000  12.000  13.000  14.000  15.000  16.000  17.000  18.000  19.000  20.000\r\n"
    "  21.000  22.000  23.000  24.000  25.000\r\n"
    "South   \r\n"
    "  -0.500   0.000   0.125 100.250-999.999    1.50       0   8.000   9.000  10.000\r\n"
    "  11.000  12.000  13.000  14.000  15.000  16.000  17.000  18.000  19.000  20.000\r\n"
    "  21.000  22.000  23.000  24.000    2500\r\n";

std::string names25() {
  std::string s;
  for (int j = 1; j <= 25; ++j) {
    std::string n = "Sp" + std::to_string(j);
    n.resize(8, ' ');
    s += n + "\r\n";
  }
  return s;
}

struct Reading {
  fwtest::TempDir dir;
  fw::eng::LineReader in;
  fw::eng::NullProgress quiet;
  int last = 0;
  fw::eng::EngineError err;
  explicit Reading(const std::string& text) {
    fwtest::writeFile(dir / "old.txt", text);
    in.open(dir / "old.txt");
  }
  int first(Matrix& m) { return fw::datamod::readOldFirst(in, m, quiet, last, err); }
  SecondBlock second(const Matrix& first, Matrix& m, std::string& why) {
    return fw::datamod::readOldSecond(in, first, m, quiet, last, why, err);
  }
};

TEST(OldRowFormat, CountOfValueLinesInColumnsFiveAndSix) {
  EXPECT_EQ(fw::datamod::oldRowFormat(3), pad68("(A8, 3(/10F8.3))"));
  EXPECT_EQ(fw::datamod::oldRowFormat(1), pad68("(A8, 1(/10F8.3))"));
  EXPECT_EQ(fw::datamod::oldRowFormat(42), pad68("(A8,42(/10F8.3))"));
  // 991 to 999 columns need 100 lines: the count takes three columns rather
  // than turning into asterisks that no reader could use.
  EXPECT_EQ(fw::datamod::oldRowFormat(100), pad68("(A8,100(/10F8.3))"));
}

TEST(OldReader, ReadsTwentyFiveColumnsThroughTheFilesOwnRowFormat) {
  Reading r(kTwoBy25 + names25());
  Matrix m;
  ASSERT_EQ(r.first(m), 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(m.nrows, 2);
  EXPECT_EQ(m.ncols, 25);
  EXPECT_EQ(m.arows, "Plots   ");
  EXPECT_EQ(m.acols, "Species ");
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"North   ", "South   "}));
  EXPECT_EQ(m.colname[24], "Sp25    ");
  EXPECT_EQ(m.vartype.substr(0, 25), std::string(25, 'Q'));
  for (int j = 0; j < 25; ++j) EXPECT_EQ(m.x(0, j), j + 1.0f);
  // Implied decimals apply only where a field has no point of its own:
  // "    1.50" is 1.5, "       0" is 0, "    2500" is 2.5 with F8.3.
  const float south[] = {-0.5f, 0.0f, 0.125f, 100.25f, -999.999f, 1.5f, 0.0f, 8, 9, 10};
  for (int j = 0; j < 10; ++j) EXPECT_EQ(m.x(1, j), south[j]) << j;
  EXPECT_EQ(m.x(1, 24), 2.5f);
}

TEST(OldReader, OtherRowLayoutsAreReadThroughTheirOwnFormat) {
  // A name and 7 values: "(A6,2X,I3,1X,E9.2/(3F5.1))" takes two values from the
  // name's line, then reverts to its group for 3 values a line. Each row starts
  // on a new line; what is left of a line when a row is complete is passed over.
  const std::string text =
      "  2Rows\r\n"
      "  7Cols\r\n"
      "(A6,2X,I3,1X,E9.2/(3F5.1))\r\n"
      "spare\r\n"
      "AlphaXzz 42  1.50E+02\r\n"
      "  1.0  2.0  3.0\r\n"
      "   40   50   60\r\n"
      "Beta    -1   -2.5E-1\r\n"
      "\r\n"
      "  9.9\r\n"
      "c1\r\nc2\r\nc3\r\nc4\r\nc5\r\nc6\r\nc7\r\n";
  Reading r(text);
  Matrix m;
  ASSERT_EQ(r.first(m), 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"AlphaX  ", "Beta    "}));
  EXPECT_EQ(m.xmat, (std::vector<float>{42, 150, 1, 2, 3, 4, 5, -1, -0.25f, 0, 0, 0, 9.9f, 0}));
  EXPECT_EQ(m.colname[6], "c7      ");
}

TEST(OldReader, DamagedFilesGiveTheirCodeAndRow) {
  const std::string names = names25();
  struct Case {
    const char* name;
    std::string text;
    int code, row;
    std::string detail;  // names the line of the file
  };
  const std::string fmt = pad68("(A8, 3(/10F8.3))") + "\r\nspare\r\n";
  const Case cases[] = {
      {"count not a number", "  xPlots\r\n 25Species\r\n" + fmt, 6, 0,
       "Line 1: no row count in columns 1-3."},
      {"head cut short", "  2Plots\r\n 25Species\r\n", 6, 0,
       "The file ends after line 2, in the four head lines."},
      {"one row", "  1Plots\r\n 25Species\r\n" + fmt, 5, 0, ""},
      {"no columns", "  2Plots\r\n  0Species\r\n" + fmt, 5, 0, ""},
      {"format not readable", "  2Plots\r\n 25Species\r\n(A8, 3(/10Q8.3))\r\nspare\r\n", 6, 0,
       "Line 3: the row format cannot be read."},
      {"quoted text in the format", "  2Plots\r\n 25Species\r\n(A8,'x',25F8.3)\r\nspare\r\n", 6, 0,
       "Line 3: the row format cannot be read."},
      {"second row missing", kTwoBy25.substr(0, kTwoBy25.find("South")), 3, 2,
       "The file ends after line 8, in row 2."},
      {"a value not a number",
       [] {
         std::string t = kTwoBy25 + names25();
         t.replace(t.find("  13.000"), 8, "  13,000");
         return t;
       }(),
       3, 1, "Line 7, in row 1: a field does not read by the row format."},
      {"a name on a value line",
       [] {
         std::string t = kTwoBy25 + names25();
         t.replace(t.find("  21.000"), 8, "Betula  ");
         return t;
       }(),
       3, 1, "Line 8, in row 1: a field does not read by the row format."},
      {"names missing", kTwoBy25 + names.substr(0, 10 * 10), 7, 0,
       "The file ends after line 22, in the column names."},
      // A format that turns without taking a value ends at once.
      {"runaway format", "  2Rows\r\n  1Cols\r\n(A8,99999(99999X),F8.3)\r\nspare\r\nr1\r\n", 3, 1,
       "Line 5, in row 1: a field does not read by the row format."},
      {"no field for the values", "  2Rows\r\n  1Cols\r\n(A8,99999(/))\r\nspare\r\nr1\r\n", 3, 1,
       "The file ends after line 5, in row 1."},
  };
  for (const Case& c : cases) {
    Reading r(c.text);
    Matrix m;
    EXPECT_EQ(r.first(m), c.code) << c.name;
    EXPECT_EQ(r.err.context, c.code == 50 ? 0 : 1) << c.name;
    EXPECT_EQ(r.err.row, c.row) << c.name;
    EXPECT_EQ(r.err.detail, c.detail) << c.name;
  }
}

TEST(OldReader, SecondBlockTakesRowNamesFromTheMatchingCount) {
  const std::string block2 =
      "  2Plots   \r\n"
      "  3Soils   \r\n"
      "(3F6.1)\r\n"
      "QCq\r\n"
      "   1.0   2.0   3.0\r\n"
      "   4.0   5.0   6.0\r\n"
      "pH\r\nGroup\r\nDepth\r\n";
  Reading r(kTwoBy25 + names25() + block2);
  Matrix first, second;
  ASSERT_EQ(r.first(first), 0);
  std::string why;
  ASSERT_EQ(r.second(first, second, why), SecondBlock::Read) << r.err.code;
  EXPECT_EQ(second.rowname, first.rowname);
  EXPECT_EQ(second.acols, "Soils   ");
  EXPECT_EQ(second.vartype.substr(0, 3), "QCq");
  EXPECT_EQ(second.colname[1], "Group   ");
  EXPECT_EQ(second.xmat, (std::vector<float>{1, 2, 3, 4, 5, 6}));

  // Rows as many as the first matrix's columns: its column names.
  std::string byCols = " 25Sp\r\n  1Traits\r\n(F5.0)\r\nQ\r\n";
  for (int i = 1; i <= 25; ++i) byCols += std::to_string(i) + "\r\n";
  byCols += "Height\r\n";
  Reading r2(kTwoBy25 + names25() + byCols);
  ASSERT_EQ(r2.first(first), 0);
  ASSERT_EQ(r2.second(first, second, why), SecondBlock::Read) << r2.err.code;
  EXPECT_EQ(second.rowname, first.colname);
  EXPECT_EQ(second.x(24, 0), 25.0f);
}

TEST(OldReader, SecondBlockOutcomes) {
  struct Case {
    const char* name;
    std::string block;
    SecondBlock outcome;
    int code, context;
  };
  const Case cases[] = {
      {"end after the names", "", SecondBlock::None, 0, 0},
      {"blank lines only", "\r\n   \r\n\r\n", SecondBlock::None, 0, 0},
      {"counts match neither", "  7Plots\r\n  1Soils\r\n(F6.1)\r\nQ\r\n", SecondBlock::Unusable, 0,
       0},
      {"no columns", "  2Plots\r\n  0Soils\r\n(F6.1)\r\n", SecondBlock::Unusable, 0, 0},
      {"count not a number", "  ?Plots\r\n  1Soils\r\n(F6.1)\r\n", SecondBlock::None, 6, 2},
      {"types missing", "  2Plots\r\n  1Soils\r\n(F6.1)\r\n", SecondBlock::None, 6, 2},
      {"rows cut short", "  2Plots\r\n  1Soils\r\n(F6.1)\r\nQ\r\n   1.0\r\n", SecondBlock::None, 2,
       2},
      {"a row not readable", "  2Plots\r\n  1Soils\r\n(F6.1)\r\nQ\r\n   1.0\r\n  x\r\n",
       SecondBlock::None, 3, 2},
      {"names cut short", "  2Plots\r\n  1Soils\r\n(F6.1)\r\nQ\r\n1\r\n2\r\n", SecondBlock::None, 2,
       2},
  };
  for (const Case& c : cases) {
    Reading r(kTwoBy25 + names25() + c.block);
    Matrix first, second;
    ASSERT_EQ(r.first(first), 0) << c.name;
    std::string why;
    EXPECT_EQ(r.second(first, second, why), c.outcome) << c.name;
    EXPECT_EQ(r.err.code, c.code) << c.name;
    EXPECT_EQ(r.err.context, c.context) << c.name;
    if (c.outcome == SecondBlock::Unusable) {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
}

TEST(OldWriter, LayoutOfValuesThatEightColumnsHold) {
  Matrix m;
  m.arows = "Plots   ";
  m.acols = "Species ";
  ASSERT_TRUE(m.allocate(2, 25));
  m.rowname = {"North   ", "South   "};
  for (int j = 0; j < 25; ++j) {
    m.colname[j] = "Sp" + std::to_string(j + 1);
    m.x(0, j) = j + 1.0f;
    m.x(1, j) = j + 1.0f;
  }
  m.x(1, 0) = -0.5f;
  m.x(1, 2) = 0.125f;
  m.x(1, 3) = 100.25f;
  m.x(1, 4) = -99.999f;
  m.x(1, 1) = 0.0f;
  m.x(1, 5) = 1.5f;
  m.x(1, 6) = 0.0f;
  m.x(1, 24) = 2.5f;
  fwtest::TempDir dir;
  fw::eng::NullProgress quiet;
  int last = 0;
  fw::eng::TextOut out(dir / "old.txt");
  fw::datamod::Unwritable bad{9, 9, 0};
  ASSERT_TRUE(fw::datamod::writeOld(m, out, quiet, last, bad));
  ASSERT_TRUE(out.close());
  EXPECT_FALSE(bad);
  std::string want = kTwoBy25;
  want.replace(want.find("-999.999    1.50       0"), 24, " -99.999   1.500   0.000");
  want.replace(want.find("    2500"), 8, "   2.500");
  EXPECT_EQ(fwtest::readFile(dir / "old.txt"), want + names25());
}

// The field of every value: the narrowest of at least 8 columns with 3 decimals that
// leaves a blank before each value and gives back its single-precision value, else the
// exponent form with nine significant digits.
TEST(OldWriter, TheFieldWidensOrTakesTheExponentForm) {
  struct Case {
    std::vector<float> values;
    const char* field;
  };
  const Case cases[] = {
      {{0, 1, 60, 0.125f, -99.5f}, "F8.3"},
      {{999.999f, -0.001f}, "F8.3"},
      {{1023.256f, 2}, "F9.3"},  // "1023.256" would fill the field
      {{-125.5f}, "F9.3"},
      {{9999.9996f}, "F10.3"},  // the float nearest is 10000
      {{12345.6f}, "F10.3"},    // 12345.599609375: its float is the nearest to 12345.600
      {{1e12f}, "F17.3"},       // 999999995904.000
      {{1e13f}, "E17.9"},       // 9999999827968.000 needs 18 columns
      {{0.0004f}, "E17.9"},     // 0.000 would read back as an absence
      {{2, 1.2345f}, "E17.9"},  // 1.235 is another value
      {{1.0f / 3}, "E17.9"},
      {{1e-30f, 5}, "E17.9"},
      {{-3e38f}, "E17.9"},
  };
  for (const Case& c : cases) {
    Matrix m;
    ASSERT_TRUE(m.allocate(2, static_cast<int>(c.values.size())));
    for (std::size_t j = 0; j < c.values.size(); ++j) m.x(1, static_cast<int>(j)) = c.values[j];
    EXPECT_EQ(fw::datamod::oldValueField(m).text(), c.field) << c.values[0];
  }
  EXPECT_EQ(fw::datamod::oldRowFormat(3, {'E', 17, 9}), pad68("(A8, 3(/10E17.9))"));
}

// At every scale of the data and either sign, each value of the file stands apart from
// the one before it and reads back through the file's own row format as the value written.
TEST(OldWriter, EveryValueStandsApartAndReadsBackAtEveryScale) {
  // Counts, a cover class, a proportion, a third of one, and values just above a power of
  // ten, which take nine significant digits to read back; 12 columns: two lines a row.
  const float base[] = {0,          1,  2.5f,        60,          7, 0.0123456f,
                        0.3333333f, 12, 10.0090685f, 100.001595f, 0, 1000.03345f};
  constexpr int kCols = 12;
  fwtest::TempDir dir;
  fw::eng::NullProgress quiet;
  for (double scale : {1e-30, 1e-6, 0.0005, 0.01, 1.0, 1e4, 1e6, 1e30}) {
    for (double sign : {1.0, -1.0}) {
      SCOPED_TRACE(std::to_string(scale * sign));
      Matrix m;
      m.arows = "Plots   ";
      m.acols = "Species ";
      ASSERT_TRUE(m.allocate(3, kCols));
      m.rowname = {"North   ", "Middle  ", "South   "};
      for (int j = 0; j < kCols; ++j) {
        m.colname[j] = "Sp" + std::to_string(j + 1);
        m.colname[j].resize(8, ' ');
        for (int i = 0; i < 3; ++i)
          m.x(i, j) = static_cast<float>(base[j] * (i + 1) * scale * (j % 2 ? sign : 1.0));
      }
      m.vartype.assign(kCols, 'Q');
      {
        fw::eng::TextOut out(dir / "old.txt");
        int last = 0;
        fw::datamod::Unwritable bad;
        ASSERT_TRUE(fw::datamod::writeOld(m, out, quiet, last, bad));
        ASSERT_TRUE(out.close());
      }
      const std::string text = fwtest::readFile(dir / "old.txt");
      // Rows: a name line, then lines of 10 and 2 values, each value a word of its own.
      std::vector<std::string> lines;
      for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
           at = end + 2)
        lines.push_back(text.substr(at, end - at));
      ASSERT_EQ(lines.size(), 4u + 3 * 3 + kCols);
      for (int i = 0; i < 3; ++i)
        for (int k = 1; k <= 2; ++k) {
          const std::string& line = lines[4 + 3 * i + k];
          std::istringstream words(line);
          std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
          EXPECT_EQ(w.size(), k == 1 ? 10u : 2u) << line;
        }
      Reading r(text);
      Matrix back;
      ASSERT_EQ(r.first(back), 0) << r.err.code << " row " << r.err.row;
      EXPECT_EQ(back.xmat, m.xmat);
      EXPECT_EQ(back.rowname, m.rowname);
      EXPECT_EQ(back.colname, m.colname);
    }
  }
}

TEST(OldWriter, NineHundredNinetyFiveColumnsReadBackThroughTheWiderCount) {
  Matrix m;
  m.arows = "Plots   ";
  m.acols = "Species ";
  ASSERT_TRUE(m.allocate(2, 995));
  m.rowname = {"A       ", "B       "};
  for (int j = 0; j < 995; ++j) {
    m.colname[j] = "S" + std::to_string(j);
    m.colname[j].resize(8, ' ');
    m.x(0, j) = j * 0.5f;
    m.x(1, j) = -j * 0.25f;
  }
  m.vartype.assign(995, 'Q');
  fwtest::TempDir dir;
  {
    fw::eng::TextOut out(dir / "old.txt");
    fw::eng::NullProgress quiet;
    int last = 0;
    fw::datamod::Unwritable bad;
    ASSERT_TRUE(fw::datamod::writeOld(m, out, quiet, last, bad));
    ASSERT_TRUE(out.close());
  }
  Reading r(fwtest::readFile(dir / "old.txt"));
  Matrix back;
  ASSERT_EQ(r.first(back), 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(back.xmat, m.xmat);
  EXPECT_EQ(back.colname, m.colname);
}

}  // namespace
