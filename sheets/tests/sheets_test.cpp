// The spreadsheet readers and writer: workbooks written by other programs, the export
// read back cell for cell, the typing of imported cells, and damaged or hostile workbooks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

#include "engine_run.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/model/wkwriter.h"
#include "fenwix/sheets/matrix_sheet.h"
#include "fenwix/sheets/workbook.h"
#include "fenwix/wk1/codec.h"
#include "fw_test.h"
#include "xls_read.h"

namespace fs = std::filesystem;
using namespace fw::sheets;

namespace {

fs::path Data(const char* name) { return fwtest::sourceDir() / "sheets/tests/data" / name; }

// One worksheet cell as read back: kind, value or text.
struct WkCell {
  char kind;  // 'I', 'N', 'L'
  double value;
  std::string text;
  bool operator==(const WkCell&) const = default;
};
using WkCells = std::map<std::pair<int, int>, WkCell>;  // (row, col)

WkCells ReadWk(const fs::path& file) {
  const std::string bytes = fwtest::readFile(file);
  WkCells out;
  std::size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    fw::wk1::Record rec;
    rec.bytes = reinterpret_cast<const std::uint8_t*>(bytes.data()) + pos;
    rec.opcode = fw::wk1::getU16(rec.bytes);
    rec.length = fw::wk1::getU16(rec.bytes + 2);
    pos += rec.size();
    fw::wk1::Cell c;
    if (!rec.isCell() || !fw::wk1::decodeCell(rec, c)) continue;
    WkCell w{'I', c.value, {}};
    if (c.kind == fw::wk1::CellKind::Number) w.kind = 'N';
    if (c.kind == fw::wk1::CellKind::Label) {
      w = {'L', 0.0, std::string(c.text.substr(0, c.text.find('\0')))};
    }
    out[{c.row, c.col}] = w;
  }
  return out;
}

// A zip archive of the given parts, as bytes.
std::string Zip(const std::map<std::string, std::string>& parts) {
  fwtest::TempDir dir;
  const fs::path file = dir / "book.zip";
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto& [name, content] : parts) {
    zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
    zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  zip_close(z);
  return fwtest::readFile(file);
}

const char* const kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Chart" sheetId="2" r:id="rId9"/><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kBookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/../worksheets/data.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/></Relationships>)";
const char* const kStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>plain</t></si>)"
    R"(<si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>PHONETIC</t></rPh></si></sst>)";

std::string Book(const std::string& sheetData, const std::string& strings = kStrings) {
  return Zip(
      {{"_rels/.rels", kRootRels},
       {"xl/workbook.xml", kWorkbook},
       {"xl/_rels/workbook.xml.rels", kBookRels},
       {"xl/strings.xml", strings},
       {"xl/worksheets/data.xml",
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
            sheetData + "</sheetData></worksheet>"}});
}

// A worksheet written by the program's own writer: BOF, the cells `write` gives, EOF.
void WriteWk(const fs::path& file, const std::function<void(fw::model::WkOut&)>& write) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  fw::model::WkOut out(f);
  out.WriteWkBof();
  write(out);
  out.WriteWkEof();
  out.FlushAll();
  std::fclose(f);
}

std::map<std::string, std::string> Texts(const Sheet& s) {
  std::map<std::string, std::string> out;
  for (const auto& c : s.cells) out[CellName(c.row, c.col)] = c.text;
  return out;
}

}  // namespace

TEST(CellNames, ToAndFromLetters) {
  const struct {
    int row, col;
    const char* name;
  } cases[] = {{0, 0, "A1"},    {2, 25, "Z3"},    {0, 26, "AA1"},
               {0, 51, "AZ1"},  {0, 52, "BA1"},   {9, 230, "HW10"},
               {0, 701, "ZZ1"}, {0, 702, "AAA1"}, {1048575, 16383, "XFD1048576"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CellName(c.row, c.col), c.name);
    int r = -1, col = -1;
    ASSERT_TRUE(ParseCellName(c.name, r, col)) << c.name;
    EXPECT_EQ(std::make_pair(r, col), std::make_pair(c.row, c.col)) << c.name;
  }
  int r = 0, c = 0;
  EXPECT_TRUE(ParseCellName("$B$3", r, c));
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(2, 1));
  for (const char* bad : {"", "A", "1", "A0", "a1", "A1B", "A-1", "AAAAAAAAAA1"})
    EXPECT_FALSE(ParseCellName(bad, r, c)) << bad;
}

// The xlsx written by another program: the first sheet only, inline strings, booleans,
// errors; the matrix layout becomes a worksheet with the cells typed by their text.
TEST(ImportWorkbook, XlsxFromAnotherProgram) {
  for (const char* name : {"made_elsewhere.xlsx", "made_elsewhere.xls"}) {
    SCOPED_TRACE(name);
    fwtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(ImportWorkbook(Data(name), dir / "TEMP.WK1", error)) << error;
    const WkCells cells = ReadWk(dir / "TEMP.WK1");
    const std::string bytes = fwtest::readFile(dir / "TEMP.WK1");
    EXPECT_EQ(bytes.substr(0, 6), std::string("\0\0\2\0\4\4", 6));  // BOF 0x0404
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\1\0\0\0", 4));
    const WkCells expected = {
        {{0, 0}, {'I', 3, {}}},        {{0, 1}, {'L', 0, "plots"}},
        {{0, 4}, {'L', 0, "1,5"}},     {{1, 0}, {'I', 2, {}}},
        {{1, 1}, {'L', 0, "species"}}, {{1, 4}, {'L', 0, std::string(255, 'x')}},
        {{2, 1}, {'L', 0, "Q"}},       {{2, 2}, {'L', 0, "Q"}},
        {{2, 4}, {'L', 0, "padded"}},  {{3, 1}, {'L', 0, "ACRU"}},
        {{3, 2}, {'L', 0, "PIST"}},    {{3, 4}, {'N', 2.5, {}}},
        {{4, 0}, {'L', 0, "plot1"}},   {{4, 1}, {'I', 1, {}}},
        {{4, 2}, {'N', 0.5, {}}},      {{5, 0}, {'L', 0, "plot2"}},
        {{5, 1}, {'I', 32767, {}}},    {{5, 2}, {'N', 32768, {}}},
        {{6, 0}, {'L', 0, "plot3"}},   {{6, 1}, {'I', -32768, {}}},
        {{6, 2}, {'N', 1.25e-7, {}}},
    };
    WkCells got = cells;
    if (std::string(name).ends_with(".xlsx")) {
      EXPECT_EQ(got[std::make_pair(4, 4)], (WkCell{'L', 0, "TRUE"}));
      EXPECT_EQ(got[std::make_pair(5, 4)], (WkCell{'L', 0, "#DIV/0!"}));
      got.erase({4, 4});
      got.erase({5, 4});
    }
    EXPECT_EQ(got, expected);
  }
}

// The export of a worksheet reads back cell for cell: integers, reals at full precision,
// labels longer than the window shows, a label that reads as a number only as a label
// would, and an empty cell left out. The test runs under a comma-decimal locale too.
TEST(ExportWorkbook, ReadsBackCellForCell) {
  fwtest::TempDir dir;
  WriteWk(dir / "m.wk1", [](fw::model::WkOut& out) {
    out.WriteWkInteger(0, 0, 2);
    out.WriteWkLabel(0, 1, "plots with a rather long row label");
    out.WriteWkInteger(1, 0, 1);
    out.WriteWkLabel(1, 1, "species");
    out.WriteWkLabel(2, 1, "Q");
    out.WriteWkLabel(3, 1, "Acer rubrum var. trilobum");
    out.WriteWkLabel(4, 0, "stand 1");
    out.WriteWkNumber(4, 1, 0.1);
    out.WriteWkLabel(5, 0, "stand 2");
    out.WriteWkNumber(5, 1, -1234567.891011);
    out.WriteWkInteger(6, 300, -7);
  });
  std::string error;
  ASSERT_TRUE(ExportWorkbook(dir / "m.wk1", dir / "out.xlsx", error)) << error;
  EXPECT_EQ(SniffWorkbook(dir / "out.xlsx"), WorkbookKind::Xlsx);
  Sheet sheet;
  ASSERT_TRUE(ReadFirstSheet(dir / "out.xlsx", sheet, error)) << error;
  EXPECT_EQ(sheet.name, "out.xlsx");
  ASSERT_TRUE(ImportWorkbook(dir / "out.xlsx", dir / "back.wk1", error)) << error;
  // Every cell comes back but the column name longer than 8 characters, which gets its
  // short name (the entity label B1 is no name and stays whole).
  WkCells expected = ReadWk(dir / "m.wk1");
  expected[{3, 1}] = {'L', 0.0, "Acer rub"};
  EXPECT_EQ(ReadWk(dir / "back.wk1"), expected);
}

namespace {

// A worksheet of one quantitative column "Poa", a row P1, P2, ... for each value.
void writeOneColumn(const fs::path& file, const std::vector<double>& values) {
  const int n = static_cast<int>(values.size());
  WriteWk(file, [&](fw::model::WkOut& out) {
    out.WriteWkInteger(0, 0, static_cast<std::int16_t>(n));
    out.WriteWkLabel(0, 1, "Plots");
    out.WriteWkInteger(1, 0, 1);
    out.WriteWkLabel(1, 1, "Species");
    out.WriteWkLabel(2, 1, "Q");
    out.WriteWkLabel(3, 1, "Poa");
    for (int i = 0; i < n; ++i) {
      out.WriteWkLabel(4 + i, 0, "P" + std::to_string(i + 1));
      out.WriteWkNumber(4 + i, 1, values[static_cast<std::size_t>(i)]);
    }
  });
}

}  // namespace

// Values single precision cannot hold (below its normal range, above its largest, and a
// double's smallest) go out to a workbook and come back into the worksheet as the doubles
// they are, for the analyses to refuse by column: none becomes 0 or infinite on the way.
TEST(ImportWorkbook, ValuesBeyondSinglePrecisionComeBackExactly) {
  fwtest::TempDir dir;
  const std::vector<double> values = {1e-40, -1e-50, 1e39, -3.5e38, 4.9e-324, 0.0005};
  const int n = static_cast<int>(values.size());
  writeOneColumn(dir / "m.wk1", std::vector<double>(values.begin(), values.end()));
  std::string error;
  ASSERT_TRUE(ExportWorkbook(dir / "m.wk1", dir / "out.xlsx", error)) << error;
  ASSERT_TRUE(ImportWorkbook(dir / "out.xlsx", dir / "back.wk1", error)) << error;
  const WkCells back = ReadWk(dir / "back.wk1");
  for (int i = 0; i < n; ++i) {
    const auto cell = back.find({4 + i, 1});
    ASSERT_NE(cell, back.end()) << i;
    EXPECT_EQ(cell->second, (WkCell{'N', values[static_cast<std::size_t>(i)], {}}));
  }
}

// The edges of single precision that the engines accept (the largest single and the
// smallest normal one, of either sign, and the next single inside each) go out to a
// workbook and come back as values that the engines' worksheet reader takes, as the same
// singles: the workbook's 16 digits of the largest single lie a hair above it as a double.
TEST(ImportWorkbook, TheEdgesOfSinglePrecisionComeBackAsTheSameSingles) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());  // the engines' reader keeps its trace log here
  constexpr float kMax = std::numeric_limits<float>::max(),
                  kMin = std::numeric_limits<float>::min();
  const std::vector<float> values = {kMax,
                                     std::nextafter(kMax, 0.0f),
                                     -kMax,
                                     kMin,
                                     std::nextafter(kMin, 1.0f),
                                     -kMin,
                                     -std::nextafter(kMin, 1.0f),
                                     -std::nextafter(kMax, 0.0f)};
  const int n = static_cast<int>(values.size());
  writeOneColumn(dir / "m.wk1", std::vector<double>(values.begin(), values.end()));
  std::string error;
  ASSERT_TRUE(ExportWorkbook(dir / "m.wk1", dir / "out.xlsx", error)) << error;
  ASSERT_TRUE(ImportWorkbook(dir / "out.xlsx", dir / "back.wk1", error)) << error;
  const fw::eng::Matrix m = fwtest::readMatrix(dir / "back.wk1");
  ASSERT_EQ(m.nrows, n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(m.x(i, 0), values[static_cast<std::size_t>(i)]) << i;
}

// Names of a sheet that agree in their first 8 characters, in the rows and in the
// columns, stay apart: each gets a short name of its own, listed beside its full name;
// every value stays in its cell.
TEST(ImportWorkbook, NamesThatAgreeInEightCharactersStayApart) {
  fwtest::TempDir dir;
  Sheet sheet;
  const auto cell = [&](int row, int col, const std::string& text) {
    SheetCell c;
    c.row = row;
    c.col = col;
    c.text = text;
    sheet.cells.push_back(c);
  };
  cell(0, 0, "3");
  cell(0, 1, "Plots");
  cell(1, 0, "3");
  cell(1, 1, "Species");
  for (int j = 1; j <= 3; ++j) cell(2, j, "Q");
  cell(3, 1, "Agrostis_capillaris");
  cell(3, 2, "Agrostis_stolonifera");
  cell(3, 3, "Poa_annua");
  const char* rows[] = {"T1_Plot01", "T1_Plot02", "T2_Plot01"};
  for (int i = 0; i < 3; ++i) {
    cell(4 + i, 0, rows[i]);
    for (int j = 1; j <= 3; ++j) cell(4 + i, j, std::to_string(10 * (i + 1) + j));
  }
  std::string error;
  fw::text::ShortenedNames shortened;
  ASSERT_TRUE(SheetToWorksheet(sheet, dir / "TEMP.WK1", error, &shortened)) << error;
  const WkCells got = ReadWk(dir / "TEMP.WK1");
  const auto label = [&](int r, int c) { return got.at({r, c}).text; };
  EXPECT_EQ(label(3, 1), "Agrost~1");
  EXPECT_EQ(label(3, 2), "Agrost~2");
  EXPECT_EQ(label(3, 3), "Poa_annu");
  EXPECT_EQ(label(4, 0), "T1_Plo~1");
  EXPECT_EQ(label(5, 0), "T1_Plo~2");
  EXPECT_EQ(label(6, 0), "T2_Plot0");
  EXPECT_EQ(label(0, 1), "Plots");
  for (int i = 0; i < 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(got.at({4 + i, j}).value, 10 * (i + 1) + j) << i << "," << j;
  ASSERT_EQ(shortened.cols.size(), 3u);
  EXPECT_EQ(shortened.cols[1].full, "Agrostis_stolonifera");
  EXPECT_EQ(shortened.cols[1].shortName, "Agrost~2");
  ASSERT_EQ(shortened.rows.size(), 3u);
  EXPECT_EQ(shortened.rows[2].full, "T2_Plot01");
  EXPECT_EQ(shortened.rows[2].shortName, "T2_Plot0");
}

// Names that the worksheet pads to eight characters reach the workbook without the blanks.
TEST(ExportWorkbook, PaddedNamesLoseTheirBlanks) {
  fwtest::TempDir dir;
  WriteWk(dir / "m.wk1", [](fw::model::WkOut& out) {
    out.WriteWkInteger(0, 0, 1);
    out.WriteWkLabel(0, 1, "Stands  ");
    out.WriteWkInteger(1, 0, 1);
    out.WriteWkLabel(1, 1, "Species");
    out.WriteWkLabel(2, 1, "Q");
    out.WriteWkLabel(3, 1, "ACRU    ");
    out.WriteWkLabel(4, 0, "S1      ");
    out.WriteWkNumber(4, 1, 2.5);
  });
  std::string error;
  ASSERT_TRUE(ExportWorkbook(dir / "m.wk1", dir / "out.xlsx", error)) << error;
  Sheet sheet;
  ASSERT_TRUE(ReadFirstSheet(dir / "out.xlsx", sheet, error)) << error;
  std::map<std::pair<int, int>, std::string> text;
  for (const SheetCell& c : sheet.cells) text[{c.row, c.col}] = c.text;
  EXPECT_EQ(text[std::pair(0, 1)], "Stands");
  EXPECT_EQ(text[std::pair(3, 1)], "ACRU");
  EXPECT_EQ(text[std::pair(4, 0)], "S1");
}

// Every matrix the program exports imports back as the same matrix: the samples, and one
// whose row and column names are numbers (kept as labels, the layout's names).
TEST(ExportWorkbook, EveryMatrixImportsBackEqual) {
  fwtest::TempDir dir;
  WriteWk(dir / "numeric.wk1", [](fw::model::WkOut& out) {
    out.WriteWkInteger(0, 0, 3);
    out.WriteWkLabel(0, 1, "Plots");
    out.WriteWkInteger(1, 0, 2);
    out.WriteWkLabel(1, 1, "2001");
    for (int c = 1; c <= 2; ++c) {
      out.WriteWkLabel(2, c, "Q");
      out.WriteWkLabel(3, c, c == 1 ? "10" : "2.5");
    }
    for (int r = 0; r < 3; ++r) {
      out.WriteWkLabel(4 + r, 0, std::to_string(r + 1));
      out.WriteWkNumber(4 + r, 1, r * 0.5);
      out.WriteWkInteger(4 + r, 2, static_cast<std::int16_t>(r));
    }
  });
  const fs::path samples = fwtest::sourceDir() / "samples";
  for (const fs::path& source :
       {samples / "gradients.wk1", samples / "gradients_env.wk1", dir / "numeric.wk1"}) {
    SCOPED_TRACE(source.filename().string());
    std::string error;
    ASSERT_TRUE(ExportWorkbook(source, dir / "out.xlsx", error)) << error;
    ASSERT_TRUE(ImportWorkbook(dir / "out.xlsx", dir / "back.wk1", error)) << error;
    fw::model::WkSheet a(source), b(dir / "back.wk1");
    a.SetupIndex(true);
    b.SetupIndex(true);
    EXPECT_FALSE(b.Params.Bad.present()) << CellName(b.Params.Bad.row, b.Params.Bad.col);
    EXPECT_EQ(b.Params.NumRows, a.Params.NumRows);
    EXPECT_EQ(b.Params.NumCols, a.Params.NumCols);
    EXPECT_EQ(b.Params.RowEntity, a.Params.RowEntity);
    EXPECT_EQ(b.Params.ColEntity, a.Params.ColEntity);
    EXPECT_EQ(b.Params.ColTypes, a.Params.ColTypes);
    EXPECT_EQ(b.Params.ColNames, a.Params.ColNames);
    EXPECT_EQ(b.Params.RowNames, a.Params.RowNames);
    fw::model::MatrixData da, db;
    ASSERT_EQ(a.ReadMatrix(da), fw::model::ReadMatrixStatus::Ok);
    ASSERT_EQ(b.ReadMatrix(db), fw::model::ReadMatrixStatus::Ok);
    EXPECT_EQ(db.rows, da.rows);
  }
}

// A sheet without the layout's counts is refused at import, naming the file, the cell and
// what the layout expects there; nothing is written.
TEST(ImportWorkbook, RefusesASheetOutOfTheLayout) {
  const struct {
    const char* name;
    std::vector<SheetCell> cells;
    const char* error;
  } cases[] = {
      {"text",
       {{0, 0, "Plot", false, 0}, {0, 1, "1", true, 1}},
       "t.xlsx: cell A1: expected the number of rows, found \"Plot\""},
      {"empty",
       {{0, 1, "Plots", false, 0}, {1, 0, "3", true, 3}},
       "t.xlsx: cell A1 is empty: expected the number of rows"},
      {"one row",
       {{0, 0, "1", true, 1}, {1, 0, "3", true, 3}},
       "t.xlsx: cell A1: expected the number of rows (2 or more), found 1"},
      {"no columns",
       {{0, 0, "4", true, 4}, {1, 0, "x", false, 0}},
       "t.xlsx: cell A2: expected the number of columns, found \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    Sheet sheet;
    sheet.cells = c.cells;
    std::string error;
    ASSERT_TRUE(WriteXlsx(dir / "t.xlsx", "t", sheet, error)) << error;
    bool outOfLayout = false;
    EXPECT_FALSE(
        ImportWorkbook(dir / "t.xlsx", dir / "TEMP.WK1", error, {}, nullptr, &outOfLayout));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(outOfLayout);
    EXPECT_FALSE(fs::exists(dir / "TEMP.WK1"));
  }
  // A file that cannot be read is no sheet out of the layout: the message stays the access
  // error's. One that was read says what layout it needs and where a plain table goes in.
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "bad.xlsx", "not a workbook");
  std::string error;
  bool outOfLayout = false;
  EXPECT_FALSE(
      ImportWorkbook(dir / "bad.xlsx", dir / "TEMP.WK1", error, {}, nullptr, &outOfLayout));
  EXPECT_FALSE(outOfLayout) << error;
  const std::string said = OutOfLayoutMessage("t.xlsx: cell A1: expected the number of rows");
  EXPECT_EQ(said.rfind("t.xlsx: cell A1: expected the number of rows.\r", 0), 0u) << said;
  for (const char* part : {"A1", "row 4", "column A", "\"List (Database)\"",
                           "\"Create list format spreadsheet\"", "File > Import Matrix"})
    EXPECT_NE(said.find(part), std::string::npos) << part;
}

TEST(ExportWorkbook, FailureLeavesTheTargetAlone) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "old.xlsx", "previous");
  std::string error;
  EXPECT_FALSE(ExportWorkbook(dir / "missing.wk1", dir / "old.xlsx", error));
  EXPECT_FALSE(error.empty());
  // A cell beyond the last column of a workbook.
  Sheet wide;
  wide.cells.push_back({0, 20000, "x", false, 0.0});
  EXPECT_FALSE(WriteXlsx(dir / "old.xlsx", "s", wide, error));
  EXPECT_NE(error.find("cell " + CellName(0, 20000)), std::string::npos) << error;
  EXPECT_EQ(fwtest::readFile(dir / "old.xlsx"), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Shared strings with rich runs and phonetic runs, inline strings, booleans, errors,
// formula results, cells without references, a chart sheet before the first worksheet,
// and a target resolved through "..".
TEST(ReadXlsx, CellKinds) {
  const std::string book = Book(
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
      R"(<row r="2"><c t="b"><v>0</v></c><c t="e"><v>#N/A</v></c><c><f>1+1</f><v>2</v></c><c t="str"><f>A1</f><v>plain</v></c></row>)"
      R"(<row r="4"><c r="B4" t="inlineStr"><is><t>in</t><r><t>line</t></r></is></c><c r="C4"><v>1.50E+2</v></c><c r="D4"/></row>)");
  Sheet s;
  std::string error;
  ASSERT_TRUE(ReadXlsx(book.data(), book.size(), s, error)) << error;
  EXPECT_EQ(s.name, "Data");
  const std::map<std::string, std::string> expected = {
      {"A1", "plain"}, {"C1", "rich"},  {"A2", "FALSE"},  {"B2", "#N/A"},
      {"C2", "2"},     {"D2", "plain"}, {"B4", "inline"}, {"C4", "150"}};
  EXPECT_EQ(Texts(s), expected);
}

TEST(ReadXlsx, RefusesDamagedAndHostileWorkbooks) {
  const std::string entity =
      R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY e SYSTEM "file:///etc/passwd">]>)"
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&e;</t></si></sst>)";
  const std::string bomb =
      R"(<!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
      R"(<sst><si><t>&b;</t></si></sst>)";
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"no zip", "PK\3\4 not really a zip", "not a readable"},
      {"no workbook", Zip({{"a.txt", "x"}}), "has no part xl/workbook.xml"},
      {"no worksheet", Zip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}),
       "no worksheet"},
      {"external entity", Book(R"(<row><c t="s"><v>0</v></c></row>)", entity), "DTD"},
      {"entity expansion", Book("", bomb), "DTD"},
      {"bad xml", Book("<row><c><v>1</v></row>"), "well-formed"},
      {"string index", Book(R"(<row><c t="s"><v>7</v></c></row>)"), "shared string"},
      {"reference", Book(R"(<row><c r="1A"><v>1</v></c></row>)"), "\"1A\""},
      {"far row", Book(R"(<row><c r="A70000"><v>1</v></c></row>)"), "A70000"},
  };
  for (const auto& c : cases) {
    Sheet s;
    std::string error;
    EXPECT_FALSE(ReadXlsx(c.bytes.data(), c.bytes.size(), s, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(s.cells.empty()) << c.what;
  }
}

TEST(ReadXlsx, CapsUnpackedSizeAndCells) {
  std::string rows;
  for (int i = 0; i < 50; ++i) rows += "<row><c><v>1</v></c><c><v>2</v></c></row>";
  const std::string book = Book(rows);
  Sheet s;
  std::string error;
  Limits cells;
  cells.maxCells = 99;
  EXPECT_FALSE(ReadXlsx(book.data(), book.size(), s, error, cells));
  EXPECT_NE(error.find("more than 99 cells"), std::string::npos) << error;
  cells.maxCells = 100;
  EXPECT_TRUE(ReadXlsx(book.data(), book.size(), s, error, cells)) << error;
  EXPECT_EQ(s.cells.size(), 100u);

  // A part that unpacks far beyond what its archive holds.
  const std::string big = Book("<row>" + std::string(1 << 20, ' ') + "</row>");
  Limits bytes;
  bytes.maxUnpackedBytes = 64 << 10;
  EXPECT_FALSE(ReadXlsx(big.data(), big.size(), s, error, bytes));
  EXPECT_NE(error.find("unpacks to more"), std::string::npos) << error;
}

TEST(ReadFirstSheet, ChoosesTheReaderByTheFirstBytes) {
  fwtest::TempDir dir;
  // An .xls workbook under an .xlsx name and the other way round are both read.
  fs::copy_file(Data("made_elsewhere.xls"), dir / "really_xls.xlsx");
  fs::copy_file(Data("made_elsewhere.xlsx"), dir / "really_xlsx.xls");
  for (const char* name : {"really_xls.xlsx", "really_xlsx.xls"}) {
    Sheet s;
    std::string error;
    EXPECT_TRUE(ReadFirstSheet(dir / name, s, error)) << name << ": " << error;
    EXPECT_EQ(s.name, "matrix") << name;
  }
  fwtest::writeFile(dir / "text.xlsx", "1,2,3\n");
  Sheet s;
  std::string error;
  EXPECT_FALSE(ReadFirstSheet(dir / "text.xlsx", s, error));
  EXPECT_EQ(error, "The file is not an Excel workbook (.xlsx or .xls)");
  EXPECT_FALSE(ReadFirstSheet(dir / "none.xlsx", s, error));
  EXPECT_NE(error.find("Cannot open"), std::string::npos);
}

// An .xls file is read in a child process: damaged copies of a good workbook (cut short,
// bytes overwritten) come back as a message or as cells, never as a crash, and every read
// leaves no child process behind. Cell limits hold for the child's answer as well.
TEST(ReadXls, DamagedWorkbooksInAChildProcess) {
  fwtest::TempDir dir;
  const std::string good = fwtest::readFile(Data("made_elsewhere.xls"));
  ASSERT_GT(good.size(), 4096u);
  std::vector<std::string> damaged = {good.substr(0, 512), good.substr(0, good.size() / 2)};
  for (std::size_t at : {600u, 1100u, 2048u, 3000u}) {
    std::string d = good;
    for (std::size_t i = at; i < at + 64 && i < d.size(); ++i) d[i] = static_cast<char>(0xFF);
    damaged.push_back(std::move(d));
  }
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    fwtest::writeFile(dir / "damaged.xls", damaged[i]);
    Sheet s;
    std::string error;
    if (!ReadFirstSheet(dir / "damaged.xls", s, error)) {
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(s.cells.empty());
    }
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // no child left to reap
  }
  Limits few;
  few.maxCells = 5;
  Sheet s;
  std::string error;
  EXPECT_FALSE(ReadFirstSheet(Data("made_elsewhere.xls"), s, error, few));
  EXPECT_EQ(error, "The worksheet has more than 5 cells to import");
  EXPECT_TRUE(s.cells.empty());
}

namespace {

int NeverOpens(const char*, int) {
  for (;;) ::pause();  // as an open on a hung network mount: only a kill ends it
}

}  // namespace

// Only a regular file is read: a pipe nobody writes to, a folder or a device is refused at
// once with a message that says what it is, instead of being waited on or read for ever.
// An open that never returns is given up on when the time limit passes, or when the user
// cancels; no child process is left behind either way.
TEST(ReadFirstSheet, NothingButAFileIsReadAndAStuckOpenIsGivenUp) {
  fwtest::TempDir dir;
  const fs::path pipe = dir / "f.xls";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(dir / "folder.xlsx");
  const struct {
    fs::path file;
    const char* what;
  } refused[] = {{pipe, "a pipe"}, {dir / "folder.xlsx", "a folder"}, {"/dev/zero", "a device"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.file.string());
    Limits patient;
    patient.xlsSilenceMs = 60'000;
    Sheet s;
    std::string error;
    EXPECT_FALSE(ReadFirstSheet(r.file, s, error, patient));
    EXPECT_EQ(error, r.file.string() + " is " + r.what +
                         ", not a file: only a workbook file can be imported");
    EXPECT_EQ(SniffWorkbook(r.file), WorkbookKind::Unknown);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  }

  const fs::path book = dir / "book.xls";
  fs::copy_file(Data("made_elsewhere.xls"), book);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    Limits patient;
    patient.xlsSilenceMs = cancel ? 60'000 : 300;
    if (cancel) patient.cancelled = [] { return true; };
    Sheet s;
    std::string error;
    EXPECT_FALSE(ReadInChild(book, s, error, patient, NeverOpens));
    EXPECT_EQ(error, "Reading " + book.string() +
                         (cancel ? " was cancelled"
                                 : " took too long (more than 1 second) and was given up"));
    EXPECT_TRUE(s.cells.empty());
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  }
  // A cancel question that throws leaves no child behind either.
  Limits throwing;
  throwing.cancelled = []() -> bool { throw std::runtime_error("no answer"); };
  Sheet s;
  std::string error;
  EXPECT_THROW(ReadInChild(book, s, error, throwing, NeverOpens), std::runtime_error);
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

// Names beyond ASCII cross the workbook boundary whole. The worksheet holds them in its own
// character set (Windows-1252); the workbook's XML holds them as UTF-8, and they come back
// as the same bytes. A workbook written by a spreadsheet program reads with its names, and
// a name the worksheet cannot hold is refused, naming its cell, with nothing written.
TEST(Workbooks, NamesBeyondAsciiKeepTheirLetters) {
  fwtest::TempDir dir;
  WriteWk(dir / "m.wk1", [](fw::model::WkOut& out) {
    out.WriteWkInteger(0, 0, 2);
    out.WriteWkLabel(0, 1,
                     "Fl\xE4"
                     "che");
    out.WriteWkInteger(1, 0, 3);
    out.WriteWkLabel(1, 1, "Arten");
    for (int c = 1; c <= 3; ++c) out.WriteWkLabel(2, c, "Q");
    out.WriteWkLabel(3, 1, "B\xF6hm");
    out.WriteWkLabel(3, 2, "\x8Cnanthe");
    out.WriteWkLabel(3, 3, "\x80/m\xB2");
    out.WriteWkLabel(4, 0, "Z\xFCrich");
    out.WriteWkInteger(4, 1, 1);
    out.WriteWkInteger(4, 2, 0);
    out.WriteWkNumber(4, 3, 2.5);
    out.WriteWkLabel(5, 0, "Gen\xE8ve");
    out.WriteWkInteger(5, 1, 0);
    out.WriteWkInteger(5, 2, 3);
    out.WriteWkInteger(5, 3, 0);
  });
  std::string error;
  ASSERT_TRUE(ExportWorkbook(dir / "m.wk1", dir / "out.xlsx", error)) << error;
  // The shared strings part is UTF-8, as its XML declares.
  int zerr = 0;
  zip_t* z = zip_open((dir / "out.xlsx").c_str(), ZIP_RDONLY, &zerr);
  ASSERT_NE(z, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(z, "xl/sharedStrings.xml", 0, &st), 0);
  std::string xml(st.size, '\0');
  zip_file_t* part = zip_fopen(z, "xl/sharedStrings.xml", 0);
  zip_fread(part, xml.data(), st.size);
  zip_fclose(part);
  zip_close(z);
  EXPECT_NE(xml.find("B\xC3\xB6hm"), std::string::npos);
  EXPECT_NE(xml.find("\xE2\x82\xAC/m\xC2\xB2"), std::string::npos);
  EXPECT_EQ(xml.find("B\xF6hm"), std::string::npos);

  Sheet sheet;
  ASSERT_TRUE(ReadFirstSheet(dir / "out.xlsx", sheet, error)) << error;
  EXPECT_EQ(Texts(sheet)["B4"], "B\xC3\xB6hm");
  EXPECT_EQ(Texts(sheet)["C4"], "\xC5\x92nanthe");
  EXPECT_EQ(Texts(sheet)["A5"], "Z\xC3\xBCrich");
  ASSERT_TRUE(ImportWorkbook(dir / "out.xlsx", dir / "back.wk1", error)) << error;
  EXPECT_EQ(ReadWk(dir / "back.wk1"), ReadWk(dir / "m.wk1"));

  // The same matrix written by openpyxl (its names as inline strings) and by xlwt (its
  // names in the shared strings of an .xls workbook), both by make_fixtures.py.
  for (const char* name : {"names_elsewhere.xlsx", "names_elsewhere.xls"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ImportWorkbook(Data(name), dir / "elsewhere.wk1", error)) << error;
    EXPECT_EQ(ReadWk(dir / "elsewhere.wk1"), ReadWk(dir / "m.wk1"));
  }

  fwtest::writeFile(
      dir / "polish.xlsx",
      Book(R"(<row r="1"><c r="A1"><v>2</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)"
           R"(<row r="4"><c r="B4" t="inlineStr"><is><t>)"
           "\xC5\x81\xC3\xB3"
           "d\xC5\xBA"
           R"(</t></is></c></row>)"));
  EXPECT_FALSE(ImportWorkbook(dir / "polish.xlsx", dir / "polish.wk1", error));
  EXPECT_EQ(error,
            "The workbook's cell B4: the name \"\xC5\x81\xC3\xB3"
            "d\xC5\xBA\" holds \"\xC5\x81\", "
            "which a worksheet cannot hold");
  EXPECT_FALSE(fs::exists(dir / "polish.wk1"));
}

// A name given more than once (equal once trimmed, as the program reads names) is another
// row or column: each one after the first gets a name of its own, listed with its place in
// the matrix; names that differ in letter case are two names already. So in a workbook
// written by openpyxl and by xlwt, and in one the program exported from a worksheet that
// holds such names: every value stays in its cell.
TEST(ImportWorkbook, ANameGivenAgainGetsANameOfItsOwn) {
  fwtest::TempDir dir;
  const auto check = [&](const fs::path& workbook, const std::vector<std::string>& rows,
                         const std::vector<std::string>& cols,
                         fw::text::ShortenedNames& shortened) {
    std::string error;
    ASSERT_TRUE(ImportWorkbook(workbook, dir / "TEMP.WK1", error, {}, &shortened)) << error;
    const WkCells got = ReadWk(dir / "TEMP.WK1");
    for (std::size_t j = 0; j < cols.size(); ++j)
      EXPECT_EQ(got.at({3, static_cast<int>(j) + 1}).text, cols[j]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(got.at({4 + static_cast<int>(i), 0}).text, rows[i]);
      for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(got.at({4 + static_cast<int>(i), j}).value, 3 * static_cast<int>(i) + j);
    }
  };
  for (const char* name : {"equal_names.xlsx", "equal_names.xls"}) {
    SCOPED_TRACE(name);
    fw::text::ShortenedNames shortened;
    check(Data(name), {"P1", "P1~1", "P1~2"}, {"Poa", "Poa~1", "poa"}, shortened);
    ASSERT_EQ(shortened.cols.size(), 1u);
    EXPECT_EQ(shortened.cols[0].shortName, "Poa~1");
    EXPECT_EQ(shortened.cols[0].at, 2u);
    EXPECT_EQ(shortened.cols[0].firstAt, 1u);
    ASSERT_EQ(shortened.rows.size(), 2u);
    EXPECT_EQ(shortened.rows[1].full, "P1");
    EXPECT_EQ(shortened.rows[1].shortName, "P1~2");
    EXPECT_EQ(shortened.rows[1].at, 3u);
    EXPECT_EQ(shortened.rows[1].firstAt, 1u);
  }
  // A worksheet holding one name twice in its rows and in its columns, out and back.
  WriteWk(dir / "m.wk1", [](fw::model::WkOut& out) {
    out.WriteWkInteger(0, 0, 2);
    out.WriteWkLabel(0, 1, "Plots");
    out.WriteWkInteger(1, 0, 3);
    out.WriteWkLabel(1, 1, "Species");
    const char* cols[] = {"Acer    ", "Betula  ", "Acer    "};
    for (int c = 1; c <= 3; ++c) {
      out.WriteWkLabel(2, c, "Q");
      out.WriteWkLabel(3, c, cols[c - 1]);
    }
    for (int r = 0; r < 2; ++r) {
      out.WriteWkLabel(4 + r, 0, "S1");
      for (int c = 1; c <= 3; ++c) out.WriteWkNumber(4 + r, c, 3 * r + c);
    }
  });
  std::string error;
  ASSERT_TRUE(ExportWorkbook(dir / "m.wk1", dir / "out.xlsx", error)) << error;
  fw::text::ShortenedNames shortened;
  check(dir / "out.xlsx", {"S1", "S1~1"}, {"Acer", "Betula", "Acer~1"}, shortened);
  EXPECT_EQ(shortened.cols.size(), 1u);
  EXPECT_EQ(shortened.rows.size(), 1u);
}

// Names are converted into the worksheet's set before they are shortened, so that the rule
// counts letters: an accented name longer than 8 letters is cut after its 8th letter, never
// inside a letter's bytes; one of 8 letters keeps itself, and a longer name that shares
// those 8 letters takes a number. So in a workbook written by openpyxl and by xlwt.
TEST(ImportWorkbook, NamesAreShortenedByTheirLetters) {
  fwtest::TempDir dir;
  for (const char* name : {"long_names.xlsx", "long_names.xls"}) {
    SCOPED_TRACE(name);
    std::string error;
    fw::text::ShortenedNames shortened;
    ASSERT_TRUE(ImportWorkbook(Data(name), dir / "TEMP.WK1", error, {}, &shortened)) << error;
    const WkCells got = ReadWk(dir / "TEMP.WK1");
    const auto label = [&](int r, int c) { return got.at({r, c}).text; };
    EXPECT_EQ(label(0, 1),
              "Fl\xE4"
              "chen");
    EXPECT_EQ(label(3, 1), "Buchenm\xE4");
    EXPECT_EQ(label(3, 2), "B\xF6hmerwa");
    EXPECT_EQ(label(3, 3), "B\xF6hmer~1");
    EXPECT_EQ(label(4, 0), "Pl\xF6t1");
    EXPECT_EQ(label(5, 0),
              "S\xFC"
              "dhang-");
    for (int i = 0; i < 2; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(got.at({4 + i, j}).value, 3 * i + j);
    // The list the program shows is in UTF-8, as the workbook holds the names.
    ASSERT_EQ(shortened.cols.size(), 2u);
    EXPECT_EQ(shortened.cols[0].full, "Buchenm\xC3\xA4hder");
    EXPECT_EQ(shortened.cols[0].shortName, "Buchenm\xC3\xA4");
    EXPECT_EQ(shortened.cols[1].full, "B\xC3\xB6hmerwald");
    EXPECT_EQ(shortened.cols[1].shortName, "B\xC3\xB6hmer~1");
    ASSERT_EQ(shortened.rows.size(), 1u);
    EXPECT_EQ(shortened.rows[0].full,
              "S\xC3\xBC"
              "dhang-Ost");
    EXPECT_EQ(shortened.rows[0].shortName,
              "S\xC3\xBC"
              "dhang-");
  }
}
