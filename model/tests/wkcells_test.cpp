// Cell references, cell typing for saving, the general number format and the
// program's buffered writer.
#include <cstdio>

#include "fenwix/model/cellref.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/wkwriter.h"
#include "fw_test.h"

namespace {

using namespace fw::model;

TEST(CellRef, LettersAndRows) {
  const struct {
    int col, row;
    const char* ref;
  } cases[] = {{0, 0, "A1"},   {1, 2, "B3"},   {25, 9, "Z10"},  {26, 0, "AA1"},  {27, 4, "AB5"},
               {51, 0, "AZ1"}, {52, 0, "BA1"}, {701, 0, "ZZ1"}, {702, 0, "AAA1"}};
  for (const auto& c : cases) EXPECT_EQ(CellRef(c.col, c.row), c.ref) << c.col;
}

TEST(CellText, TypingOfNumberTexts) {
  const struct {
    const char* text;
    CellType type;
    double value;
  } cases[] = {
      {"32767", CellType::Integer, 32767},
      {"32768", CellType::Number, 32768},
      {"-32768", CellType::Integer, -32768},
      {"-32769", CellType::Number, -32769},
      {"1.5", CellType::Number, 1.5},
      {"+7", CellType::Integer, 7},
      {"1e3", CellType::Number, 1000},
      {"-.25", CellType::Number, -0.25},
      {"99999999999999999999", CellType::Number, 1e20},
      {"", CellType::Invalid, 0},
      {"abc", CellType::Invalid, 0},
      {"1,5", CellType::Invalid, 0},
      {"1.5x", CellType::Invalid, 0},
      {"+-1", CellType::Invalid, 0},
      {"inf", CellType::Invalid, 0},
      {"nan", CellType::Invalid, 0},
  };
  for (const auto& c : cases) {
    const TypedCell t = TypeNumberText(c.text);
    EXPECT_EQ(t.type, c.type) << c.text;
    if (c.type != CellType::Invalid) {
      EXPECT_EQ(t.number, c.value) << c.text;
    }
  }
}

TEST(CellText, LabelCellsByPosition) {
  EXPECT_FALSE(IsLabelCell(0, 0));  // A1, A2: counts
  EXPECT_FALSE(IsLabelCell(0, 1));
  EXPECT_TRUE(IsLabelCell(1, 0));   // B1, B2: entity labels
  EXPECT_TRUE(IsLabelCell(5, 2));   // types
  EXPECT_TRUE(IsLabelCell(5, 3));   // names
  EXPECT_TRUE(IsLabelCell(0, 9));   // row names
  EXPECT_FALSE(IsLabelCell(1, 4));  // data
}

TEST(CellText, CheckOfACellLeftInEditMode) {
  const NumberLocale point{'.', ','};
  // The bounds as they are written, not in 39 digits.
  const std::string range = "Value not in the range\n\n-3.34E+38 to 3.4E+38";
  const std::string type = "Must be either a 'Q, C, or M' variable type";
  const std::string name = "Maximum variable length is 8 characters";
  const struct {
    int col, row;
    const char* text;
    std::string message;  // empty: accepted
  } cases[] = {
      // Data cells: a real from -3.34e38 to 3.4e38, or nothing.
      {1, 4, "", ""},
      {3, 9, "-12.5e3", ""},
      {1, 4, "3.4e38", ""},
      {1, 4, "-3.34e38", ""},
      {1, 4, "3.5e38", range},
      {1, 4, "-3.4e38", range},  // within single precision, but below the matrix's floor
      {1, 4, "1e39", range},
      // A text that is no number says so.
      {2, 5, "12a", "'12a' is not a valid floating point value"},
      {2, 5, ".", "'.' is not a valid floating point value"},
      {2, 5, "3.57.7", "'3.57.7' is not a valid floating point value"},
      // The type row: Q, C or M in either case, or nothing.
      {1, 2, "Q", ""},
      {2, 2, "c", ""},
      {3, 2, "m", ""},
      {1, 2, "", ""},
      {1, 2, "quant", type},
      {1, 2, "X", type},
      {1, 2, "MM", type},
      // Names: the name row and column A hold at most 8 characters.
      {1, 3, "Agrostis", ""},
      {1, 3, "Agrostis1", name},
      {0, 4, "Plot0001", ""},
      {0, 4, "Plot00012", name},
      {0, 2, "TypesRow1", name},
      // The definition cells and the labels beside them are not checked here.
      {1, 0, "Sample units", ""},
      {1, 1, "Species of the plots", ""},
      {0, 0, "12", ""},
  };
  for (const auto& c : cases) {
    const CheckResult r = CheckMatrixCell(c.col, c.row, c.text, point);
    EXPECT_EQ(r.ok, c.message.empty()) << c.col << "," << c.row << " " << c.text;
    EXPECT_EQ(r.message, c.message) << c.col << "," << c.row << " " << c.text;
  }
  // A comma locale reads its own separator and "." alike.
  EXPECT_TRUE(CheckMatrixCell(1, 4, "1,5", NumberLocale{',', '.'}).ok);
  EXPECT_TRUE(CheckMatrixCell(1, 4, "1.5", NumberLocale{',', '.'}).ok);
}

TEST(CellText, GeneralFormat) {
  const struct {
    double v;
    int precision;
    const char* text;
  } cases[] = {
      {0.0, 7, "0"},
      {1.5, 7, "1.5"},
      {-2.5, 7, "-2.5"},
      {100.0, 7, "100"},
      {1234567.0, 7, "1234567"},
      {12345678.0, 7, "1.234568E7"},
      {0.00001, 7, "0.00001"},
      {0.000001, 7, "1E-6"},
      {1.5e-7, 7, "1.5E-7"},
      {static_cast<double>(0.1f), 7, "0.1"},
      {static_cast<double>(0.1f), 15, "0.100000001490116"},
      {3.4e38, 7, "3.4E38"},
      {0.125, 7, "0.125"},
      {9999999.6, 7, "1E7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.v, c.precision), c.text) << c.v;
}

// The matrix window shows a whole number in all its digits, so that a group code reads as
// the sheet holds it (20240115 in 7 digits would be 2.024012E7, and in 6 the code 20240100);
// a fractional value as before, in 7 significant digits.
TEST(CellText, WholeNumbersAreShownInAllTheirDigits) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {20240115.0, "20240115"},
      {-16777217.0, "-16777217"},
      {2147483647.0, "2147483647"},
      {12345678.0, "12345678"},
      {999999999999999.0, "999999999999999"},  // the largest shown whole
      {1e15, "1E15"},
      {-0.0, "0"},
      {0.0, "0"},
      {20240115.5, "2.024012E7"},
      {1234567.25, "1234567"},
      {0.1, "0.1"},
      {static_cast<double>(0.1f), "0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownNumber(c.v), c.text) << c.v;
}

// A number in a narrow cell loses mantissa digits, never its exponent; where not even one
// digit and the exponent fit, the cell shows its fill mark. A whole number keeps all its
// digits or shows the fill mark: rounded, a code would read as another.
TEST(WkCells, NarrowCellsDropDigitsNotTheExponent) {
  const struct {
    double v;
    std::size_t room;  // characters the cell holds
    const char* text;
  } cases[] = {{-2.483527e-10, 13, "-2.483527E-10"},
               {-2.483527e-10, 12, "-2.48353E-10"},
               {-2.483527e-10, 7, "-2E-10"},
               {-2.483527e-10, 5, "#####"},
               {1234567.0, 7, "1234567"},
               {1234567.0, 6, "######"},
               {20240115.0, 8, "20240115"},
               {20240115.0, 7, "#######"},
               {1234567.5, 6, "1.23E6"},
               {0.1234567, 5, "0.123"},
               {98765.43, 4, "1E5"},
               {5.0, 1, "5"},
               {-5.0, 1, "#"}};
  for (const auto& c : cases)
    EXPECT_EQ(FitNumberText(c.v, 7, [&](std::string_view t) { return t.size() <= c.room; }), c.text)
        << c.v << " in " << c.room;
}

TEST(WkWriter, BufferIsWrittenWhenFewerThan270BytesStayFree) {
  fwtest::TempDir dir;
  std::FILE* f = std::fopen((dir / "x.wk1").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  WkOut out(f, 300);  // writes once the fill reaches 300 - 269 = 31
  ASSERT_TRUE(out.WriteWkNumber(4, 1, 1.0));
  EXPECT_EQ(out.WkOutFill(), 17);
  ASSERT_TRUE(out.WriteWkInteger(4, 2, 5));
  EXPECT_EQ(out.WkOutFill(), 28);
  ASSERT_TRUE(out.WriteWkNumber(4, 3, 2.0));
  EXPECT_EQ(out.WkOutFill(), 0);  // 45 bytes reached the mark: written out
  std::fclose(f);
  EXPECT_EQ(std::filesystem::file_size(dir / "x.wk1"), 45u);
}

}  // namespace
