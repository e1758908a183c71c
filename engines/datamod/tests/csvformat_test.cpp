// The comma-delimited reader and writer on hand-written files: the layout the
// writer must give byte for byte, a file read back to its names, types and
// values, and the errors of damaged files (each with its code, context and row).
#include "fenwix/datamod/csvformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fw_test.h"

namespace {

using fw::eng::Matrix;

struct Read {
  int code;
  fw::eng::EngineError err;
  Matrix m;
};

Read readText(const std::string& text, bool withFileSize = false) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "in.csv", text);
  fw::eng::LineReader in(dir / "in.csv");
  in.endLinesAtLoneCr(true);
  Read r;
  fw::eng::NullProgress quiet;
  int last = 0;
  r.code = withFileSize ? fw::datamod::readCsv(in, r.m, quiet, last, r.err, text.size())
                        : fw::datamod::readCsv(in, r.m, quiet, last, r.err);
  return r;
}

TEST(CsvValue, FixedFormWithoutTrailingZerosElseExponentForm) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {
      {1.0f, "1."},
      {0.25f, "0.25"},
      {100.0f, "100."},
      {-3.125f, "-3.125"},
      {0.0f, "0."},
      {-0.0f, "0."},
      {9999999.0f, "9999999."},
      {-999999.0f, "-999999."},
      {0.00390625f, "0.00390625"},  // 2**-8: its 8 decimals hold it exactly
      {-0.001f, "-0.001"},
      // 8 decimals would show these as 0. or with a few digits: exponent form, 9 digits.
      {1e-9f, "9.99999972E-10"},
      {9.5367431640625e-7f, "9.53674316E-07"},  // 2**-20
      // 16 columns with 8 decimals hold neither of these: exponent form, 9 digits.
      {12345678.5f, "1.23456780E+07"},  // the float nearest 12345678.5 is 12345678
      {-1000000.0f, "-1.00000000E+06"},
      {1180591620717411303424.0f, "1.18059162E+21"},  // 2**70, exact in single precision
  };
  for (const Case& c : cases) EXPECT_EQ(fw::datamod::csvValue(c.v), c.text) << c.v;
}

TEST(CsvValue, ExponentFormReadsBackToTheSameValue) {
  for (float v : {12345678.0f, 16777216.0f, -2.5e7f, 3.4e38f, 1.0e10f, -123456792.0f, 1e-10f,
                  -0.00123456789f, 1.17549435e-38f}) {
    float back = 0;
    ASSERT_TRUE(fw::eng::parseListReal(fw::datamod::csvValue(v), back)) << v;
    EXPECT_EQ(back, v);
  }
}

TEST(CsvWriter, WritesTheLayoutByteForByte) {
  Matrix m;
  m.arows = "Plots   ";
  m.acols = "Species ";
  ASSERT_TRUE(m.allocate(2, 3));
  m.rowname = {"P1      ", "Plot two"};
  m.colname = {"Acer    ", "Betula  ", "Carex   "};
  m.vartype = "QCQ";
  const float v[] = {1.0f, 0.25f, 100.0f, -2.5f, 12345678.0f, 0.0f};
  m.xmat.assign(std::begin(v), std::end(v));
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "out.csv");
  fw::eng::NullProgress quiet;
  int last = 0;
  fw::csv::Out csv(fw::csv::File::MatrixExport, out);
  ASSERT_TRUE(fw::datamod::writeCsv(m, csv, quiet, last));
  ASSERT_TRUE(out.close());
  EXPECT_EQ(fwtest::readFile(dir / "out.csv"),
            "2,Plots,,\r\n"
            "3,Species,,\r\n"
            ",Q,C,Q\r\n"
            ",Acer,Betula,Carex\r\n"
            "P1,1.,0.25,100.,\r\n"
            "Plot two,-2.5,1.23456780E+07,0.,\r\n");
}

TEST(CsvReader, ReadsNamesTypesLabelsAndValues) {
  // Long labels and names are cut to 8; a long number field is read whole; lines
  // may end with CR LF, LF or CR alone; the trailing comma adds nothing.
  const Read r = readText(
      "3,Plots and more,,\r\n"
      "3,Species\n"
      ",Q,c, M \r"
      ",Acer rubrum,Betula,\r\n"
      "North1,1.5,0.000000000000000000000025E+23,-4,\r\n"
      "North2,  2 ,1.5E-3,7.,\r\n"
      "South,0,0,0\r\n");
  ASSERT_EQ(r.code, 0) << r.err.code << " row " << r.err.row;
  const Matrix& m = r.m;
  EXPECT_EQ(m.nrows, 3);
  EXPECT_EQ(m.ncols, 3);
  EXPECT_EQ(m.arows, "Plots an");
  EXPECT_EQ(m.acols, "Species ");
  EXPECT_EQ(m.vartype, "QcM");  // passed on as they stand
  EXPECT_EQ(m.colname, (std::vector<std::string>{"Acer rub", "Betula  ", "        "}));
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"North1  ", "North2  ", "South   "}));
  const std::vector<float> want = {1.5f, 2.5f, -4.0f, 2.0f, 0.0015f, 7.0f, 0, 0, 0};
  EXPECT_EQ(m.xmat, want);
}

TEST(CsvReader, LinesLongerThanAnyBufferAreReadToTheirEnd) {
  const int p = 4000;  // about 72000 characters per data line
  std::string text = "2,Rows\r\n" + std::to_string(p) + ",Cols\r\n";
  std::string types, names, row1 = "A,", row2 = "B,";
  for (int j = 1; j <= p; ++j) {
    types += ",Q";
    names += ",S" + std::to_string(j);
    row1 += std::to_string(j) + ".000000000000,";
    row2 += "-" + std::to_string(j) + ".5000000000000,";
  }
  text += types + "\r\n" + names + "\r\n" + row1 + "\r\n" + row2 + "\r\n";
  const Read r = readText(text);
  ASSERT_EQ(r.code, 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(r.m.x(0, p - 1), static_cast<float>(p));
  EXPECT_EQ(r.m.x(1, p - 1), -(p + 0.5f));
  EXPECT_EQ(r.m.colname[p - 1], "S4000   ");
}

TEST(CsvReader, BlanksInsideFieldsNeverEndTheLine) {
  // Fields padded to a fixed width, as some programs write them.
  const Read r = readText(
      "2,Plots           ,\r\n"
      "2,Species\r\n"
      ",         Q,         Q\r\n"
      ",Acer,Betula\r\n"
      "r1,          1.5,          2.5\r\n"
      "r2,         -1.0,          0.0\r\n");
  ASSERT_EQ(r.code, 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(r.m.arows, "Plots   ");
  EXPECT_EQ(r.m.vartype, "QQ");
  EXPECT_EQ(r.m.xmat, (std::vector<float>{1.5f, 2.5f, -1.0f, 0.0f}));
}

// Counts in the definition lines that the file is far too short for are named as such
// (code 264 in the CSV context), not taken for a lack of memory.
TEST(CsvReader, CountsLargerThanTheFileAreNamed) {
  for (const char* head : {"32767,Plots\r\n2,S\r\n", "3,Plots\r\n99999999,S\r\n"}) {
    SCOPED_TRACE(head);
    const Read r = readText(std::string(head) + ",Q,Q\r\n,A,B\r\nr1,1,2\r\n", true);
    EXPECT_EQ(r.code, 264);
    EXPECT_EQ(r.err.context, 19);
  }
  const Read fits =
      readText("3,Plots\r\n2,S\r\n,Q,Q\r\n,A,B\r\nr1,1,2\r\nr2,3,4\r\nr3,5,6\r\n", true);
  EXPECT_EQ(fits.code, 0) << fits.err.code;
}

TEST(CsvReader, DamagedFilesGiveTheirCodeContextAndRow) {
  const std::string head = "3,Plots\r\n2,Species\r\n,Q,Q\r\n,A,B\r\n";
  struct Case {
    const char* name;
    std::string text;
    int code, context, row;
  };
  const Case cases[] = {
      {"empty file", "", 2, 0, 0},
      {"only three lines", "3,Plots\r\n2,Species\r\n,Q,Q\r\n", 2, 0, 0},
      {"rows missing", head + "r1,1,2\r\n", 2, 0, 0},
      {"count not a number", "x3,Plots\r\n2,S\r\n,Q,Q\r\n,A,B\r\n", 6, 1, 0},
      {"count without its label", "3\r\n2,S\r\n,Q,Q\r\n,A,B\r\n", 6, 1, 0},
      {"one row", "1,Plots\r\n2,S\r\n,Q,Q\r\n,A,B\r\nr1,1,2\r\n", 5, 1, 0},
      {"no columns", "3,Plots\r\n0,S\r\n,\r\n,\r\n", 5, 1, 0},
      {"too large", "100000,Plots\r\n100000,S\r\n", 9, 0, 0},
      {"a type missing", "3,Plots\r\n2,S\r\n,Q\r\n,A,B\r\n", 8, 1, 0},
      {"an empty type", "3,Plots\r\n2,S\r\n,,Q\r\n,A,B\r\n", 8, 1, 0},
      {"a type no reader takes", "3,Plots\r\n2,S\r\n,Q,X\r\n,A,B\r\n", 8, 1, 0},
      {"a name missing", "3,Plots\r\n2,S\r\n,Q,Q\r\n,A\r\n", 7, 1, 0},
      // An empty cell never lets the next value slide into its column.
      {"empty cell in the middle", head + "r1,1,2\r\nr2,,3,\r\nr3,5,6\r\n", 3, 1, 2},
      {"blank cell", head + "r1,1,2\r\nr2,4,6\r\nr3,  ,6\r\n", 3, 1, 3},
      {"short row", head + "r1,1\r\nr2,4,6\r\nr3,5,6\r\n", 3, 1, 1},
      {"two numbers in one cell", head + "r1,1 2,3\r\nr2,4,6\r\nr3,5,6\r\n", 3, 1, 1},
      {"not a number", head + "r1,1,2\r\nr2,4,six\r\nr3,5,6\r\n", 3, 1, 2},
      // A number single precision cannot hold: its own error, by its column (here B, 2).
      {"beyond single precision", head + "r1,1,2\r\nr2,4,1E39\r\nr3,5,6\r\n", 262, 22, 2},
      // A field beyond the columns is refused, never dropped: one empty field
      // more is the writer's trailing comma, anything else is an error.
      {"row one field too many", head + "r1,1,2,3\r\nr2,4,6\r\nr3,5,6\r\n", 3, 1, 1},
      {"row two empty fields more", head + "r1,1,2\r\nr2,4,6,,\r\nr3,5,6\r\n", 3, 1, 2},
      {"types one too many", "3,Plots\r\n2,S\r\n,Q,Q,Q\r\n,A,B\r\n", 8, 1, 0},
      {"names one too many", "3,Plots\r\n2,S\r\n,Q,Q\r\n,A,B,C\r\n", 7, 1, 0},
      // Numbers in plain form only.
      {"lone minus", head + "r1,-,2\r\nr2,4,6\r\nr3,5,6\r\n", 3, 1, 1},
      {"lone plus", head + "r1,1,2\r\nr2,4,+\r\nr3,5,6\r\n", 3, 1, 2},
      {"sign for exponent letter", head + "r1,1,2\r\nr2,4,6\r\nr3,1-5,6\r\n", 3, 1, 3},
      {"exponent without digits", head + "r1,1,2E\r\nr2,4,6\r\nr3,5,6\r\n", 3, 1, 1},
      {"count a lone sign", "-,Plots\r\n2,S\r\n,Q,Q\r\n,A,B\r\n", 6, 1, 0},
      {"count with exponent", "3,Plots\r\n2E0,S\r\n,Q,Q\r\n,A,B\r\n", 6, 1, 0},
      // Rows beyond the count name the row they would be.
      {"one row too many", head + "r1,1,2\r\nr2,4,6\r\nr3,5,6\r\nr4,7,8\r\n", 3, 1, 4},
      {"a row after an empty line", head + "r1,1,2\r\nr2,4,6\r\nr3,5,6\r\n\r\nr5,7,8\r\n", 3, 1, 5},
      // Broken quotes are an error of their line.
      {"label quote left open", "3,\"Plots\r\n2,S\r\n,Q,Q\r\n,A,B\r\n", 6, 1, 0},
      {"type quote left open", "3,Plots\r\n2,S\r\n,Q,\"Q\r\n,A,B\r\n", 8, 1, 0},
      {"text after a closing quote", "3,Plots\r\n2,S\r\n,Q,Q\r\n,\"A\"x,B\r\n", 7, 1, 0},
      {"row name quote left open", head + "r1,1,2\r\n\"r2,4,6\r\nr3,5,6\r\n", 3, 1, 2},
  };
  for (const Case& c : cases) {
    const Read r = readText(c.text);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.err.code, c.code) << c.name;
    EXPECT_EQ(r.err.context, c.context) << c.name;
    EXPECT_EQ(r.err.row, c.row) << c.name;
  }
}

// A file not in the layout: the message names the line and what the layout expects
// there, and the value found where a number belongs.
TEST(CsvReader, DamagedFilesSayTheLineAndWhatBelongsThere) {
  const std::string head = "3,Plots\r\n2,Species\r\n,Q,Q\r\n,A,B\r\n";
  const std::pair<std::string, std::string> cases[] = {
      {"Plots,3\r\n",
       "line 1: expected the number of rows and the rows' label, as in \"30,Plots\""},
      {"3,Plots\r\n",
       "line 2: the file ends; expected the number of columns and the columns' "
       "label, as in \"12,Species\""},
      {"1,Plots\r\n2,S\r\n", "line 2: expected at least 2 rows (line 1) and 1 column (line 2)"},
      {"3,Plots\r\n2,S\r\n,Q\r\n",
       "line 3: expected an empty field and a type (Q, C or M) for each of the 2 columns"},
      {"3,Plots\r\n2,S\r\n,Q,X\r\n",
       "line 3: expected an empty field and a type (Q, C or M) for each of the 2 columns, "
       "found \"X\""},
      {"3,Plots\r\n2,S\r\n,Q,Q\r\n,A\r\n",
       "line 4: expected an empty field and a name for each of the 2 columns"},
      {head + "r1,1\r\n", "line 5: expected the name of row 1 of 3 and 2 numbers"},
      {head + "r1,1,2\r\nr2,4,six\r\n",
       "line 6: expected a number in column 2 of row 2, found \"six\""},
      {head + "r1,1,2\r\n", "line 6: the file ends; expected the name of row 2 of 3 and 2 numbers"},
      {head + "r1,1,2\r\nr2,4,6\r\nr3,5,6\r\nr4,7,8\r\n",
       "line 8: expected no row after the 3 rows that line 1 counts"},
  };
  for (const auto& [text, detail] : cases) {
    const Read r = readText(text);
    EXPECT_NE(r.code, 0) << text;
    EXPECT_EQ(r.err.detail, detail) << text;
  }
  EXPECT_EQ(readText(head + "r1,1,2\r\nr2,4,6\r\nr3,5,6\r\n").err.detail, "");
}

TEST(CsvReader, QuotedFieldsAreTakenWhole) {
  // A quoted field keeps its commas and its doubled quotes as one quote; blanks
  // may stand around the quotes; a quote inside an unquoted field is a character.
  const Read r = readText(
      "\"2\",\"Plots, N\",,\r\n"
      "3,Species\r\n"
      ",Q,\"C, or M\",\"M\"\"\"\r\n"
      ",\"Acer, red\", \"say \"\"x\"\"\" ,5\" pot\r\n"
      "\"a,b\",\"1.5\",2,3,\r\n"
      "\"\"\"q\",4,5,6\r\n");
  ASSERT_EQ(r.code, 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(r.m.arows, "Plots, N");
  EXPECT_EQ(r.m.vartype, "QCM");
  EXPECT_EQ(r.m.colname, (std::vector<std::string>{"Acer, re", "say \"x\" ", "5\" pot  "}));
  EXPECT_EQ(r.m.rowname, (std::vector<std::string>{"a,b     ", "\"q      "}));
  EXPECT_EQ(r.m.xmat, (std::vector<float>{1.5f, 2, 3, 4, 5, 6}));
}

TEST(CsvReader, ByteOrderMarkAndEmptyLinesAfterTheRowsAreIgnored) {
  const std::string text =
      "2,Plots\r\n"
      "2,Species\r\n"
      ",Q,C\r\n"
      ",Acer,Betula\r\n"
      "r1,1.5,2,\r\n"
      "r2,-3,4E1,\r\n";
  const Read plain = readText(text);
  ASSERT_EQ(plain.code, 0);
  EXPECT_EQ(plain.m.xmat, (std::vector<float>{1.5f, 2, -3, 40}));
  // A spreadsheet's empty lines and an end-of-file character below the table.
  const std::string variants[] = {"\xEF\xBB\xBF" + text, text + "\r\n , ,,\r\n,,\r\n",
                                  text + "\x1a"};
  for (const std::string& variant : variants) {
    const Read r = readText(variant);
    ASSERT_EQ(r.code, 0) << variant << r.err.code << " row " << r.err.row;
    EXPECT_EQ(r.m.nrows, 2);
    EXPECT_EQ(r.m.arows, "Plots   ");
    EXPECT_EQ(r.m.vartype, "QC");
    EXPECT_EQ(r.m.colname, plain.m.colname);
    EXPECT_EQ(r.m.rowname, plain.m.rowname);
    EXPECT_EQ(r.m.xmat, plain.m.xmat);
  }
}

// A name or label holding a comma or a quote anywhere, or a blank at either end, is quoted with
// its quotes doubled, as RFC 4180 has it (O"Brien too: a reader that keeps to the grammar
// takes an unquoted quote for a fault), and the reader takes it back whole.
TEST(CsvWriter, QuotesNamesHoldingACommaOrAQuoteAndReadsThemBack) {
  Matrix m;
  m.arows = "Plots, N";
  m.acols = " \"Taxa\" ";
  ASSERT_TRUE(m.allocate(2, 2));
  m.rowname = {"a,b     ", "\"q\"     "};
  m.colname = {"say \"x\" ", "O\"Brien "};
  m.vartype = "QC";
  m.xmat = {1.0f, 2.0f, 3.0f, 4.0f};
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "out.csv");
  fw::eng::NullProgress quiet;
  int last = 0;
  fw::csv::Out csv(fw::csv::File::MatrixExport, out);
  ASSERT_TRUE(fw::datamod::writeCsv(m, csv, quiet, last));
  ASSERT_TRUE(out.close());
  const std::string text = fwtest::readFile(dir / "out.csv");
  EXPECT_EQ(text,
            "2,\"Plots, N\",\r\n"
            "2,\" \"\"Taxa\"\"\",\r\n"
            ",Q,C\r\n"
            ",\"say \"\"x\"\"\",\"O\"\"Brien\"\r\n"
            "\"a,b\",1.,2.,\r\n"
            "\"\"\"q\"\"\",3.,4.,\r\n");
  const Read r = readText(text);
  ASSERT_EQ(r.code, 0) << r.err.code << " row " << r.err.row;
  EXPECT_EQ(r.m.arows, m.arows);
  EXPECT_EQ(r.m.acols, m.acols);
  EXPECT_EQ(r.m.vartype.substr(0, 2), m.vartype);
  EXPECT_EQ(r.m.colname, m.colname);
  EXPECT_EQ(r.m.rowname, m.rowname);
  EXPECT_EQ(r.m.xmat, m.xmat);
}

TEST(CsvReader, LargeCountsAllocateNothingBeforeTheRowsAreThere) {
  // 20000 x 20000 passes the size check; the file holds no rows, so the reader
  // must stop at the end of the file instead of making 1.6 GB of cells first.
  const Read r = readText("20000,Plots\r\n20000,S\r\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.m.xmat.empty());
}

}  // namespace
