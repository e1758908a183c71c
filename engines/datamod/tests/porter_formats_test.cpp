// PORTER's condensed, list (database) and compact formats, run the way the program
// runs them. Exports are compared with files written by hand from the formats'
// layouts, imports with matrices worked out from the file by hand, and each format
// is exported and imported back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "engine_run.h"
#include "fenwix/datamod/listformat.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "porter_fixture.h"

namespace {

using namespace portertest;

// Settings of the runs (FileType is the program's zero-based index: 1 compact,
// 2 condensed, 3 list).
const std::vector<std::string> kExport = {"ImportExportOption=2", "ExportName=@out.txt",
                                          "ImportExportWorkFile=@m.wk1"};
const std::vector<std::string> kListExport = {"ImportExportOption=2",        "ExportName=@out.txt",
                                              "ImportExportWorkFile=@m.wk1", "FileType=3",
                                              "ExpDbsQuotedStrings=0",       "ExpDbsOmitZeros=0"};

// ---- condensed ---------------------------------------------------------------

// Plot1 holds nine species (three lines of pairs), Plot2 two of them.
Matrix nineSpecies() {
  return fwtest::matrixByRows(2, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5, 0, 0, 0, 0, 0, 0, 0, 2.25},
                              {"Plot1   ", "Plot2   "},
                              {"Sp1     ", "Sp2     ", "Sp3     ", "Sp4     ", "Sp5     ",
                               "Sp6     ", "Sp7     ", "Sp8     ", "Sp9     "});
}

TEST(PorterCondensed, ExportGivesTheHandWrittenFile) {
  Porter p;
  fwtest::writeMatrix(p / "m.wk1", nineSpecies());
  p.run(with(kExport, {"FileType=2", "Description=Beetles of the north"}));
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_EQ(p.read("out.txt"),
            crlf({"    9    2" + padded("Beetles of the north", 60) + "TC    ** S",
                  padded("(I5,4(I5,F11.5))", 69) + "4",
                  "    1    1    1.00000    2    2.00000    3    3.00000    4    4.00000",
                  "    1    5    5.00000    6    6.00000    7    7.00000    8    8.00000",
                  "    1    9    9.00000", "    2    1    0.50000    9    2.25000", "00000",
                  "Sp1     Sp2     Sp3     Sp4     Sp5     Sp6     Sp7     Sp8     Sp9     ",
                  "Plot1   Plot2   "}));
  EXPECT_NE(p.result().find("     Decorana/Twinspan Condensed format"), std::string::npos);
}

TEST(PorterCondensed, OneTinyOrLargeValueSwitchesTheFileToExponentForm) {
  struct Case {
    float value;
    bool exponent;
    const char* field;  // how the value is written
  };
  // Five decimals hold 0.00025 and every digit of 1234.5677 that single precision keeps,
  // but only three digits of 0.0123456 (a proportion, a small unit) and five of 0.123456.
  const Case cases[] = {{0.001f, false, "    0.00100"},      {500.0f, false, "  500.00000"},
                        {0.000005f, true, "0.5000000E-05"},  {20000.0f, true, "0.2000000E+05"},
                        {-20000.0f, true, "-.2000000E+05"},  {-0.000005f, true, "-.5000000E-05"},
                        {0.00025f, false, "    0.00025"},    {1234.5677f, false, " 1234.56775"},
                        {0.0123456f, true, "0.1234560E-01"}, {0.123456f, true, "0.1234560E+00"},
                        {-0.0123456f, true, "-.1234560E-01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", fwtest::matrixByRows(2, 2, {1, c.value, 2, 3}));
    p.run(with(kExport, {"FileType=2"}));
    ASSERT_EQ(p.code, 0) << p.err;
    const auto l = lines(p.read("out.txt"));
    EXPECT_EQ(l[1].substr(0, 16), c.exponent ? "(I5,4(I5,E13.7))" : "(I5,4(I5,F11.5))");
    EXPECT_NE(l[2].find(c.field), std::string::npos) << l[2];
    // Imported back, every value is the one exported.
    fs::copy_file(p / "out.txt", p / "in.txt");
    p.run(with(kImport, {"FileType=2"}));
    ASSERT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(readMatrix(p / fw::files::kTemp).xmat, (std::vector<float>{1, c.value, 2, 3}));
  }
}

// The form is chosen on every value, however many distinct values come before the one
// that decides it: 3049 binary fractions that both forms give back, then one value that
// the fixed form, or both, cannot give back.
TEST(PorterCondensed, TheLastOfManyDistinctValuesStillDecidesTheForm) {
  struct Case {
    float last;
    const char* format;
  };
  const Case cases[] = {{3050.0f / 8, "(I5,4(I5,F11.5))"},
                        {0.0123456f, "(I5,4(I5,E13.7))"},
                        {19999.996f, "(I5,4(I5,E16.9))"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    std::vector<double> v;
    for (int k = 1; k < 50 * 61; ++k) v.push_back(k / 8.0);
    v.push_back(c.last);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", fwtest::matrixByRows(50, 61, v));
    p.run(with(kExport, {"FileType=2"}));
    ASSERT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(lines(p.read("out.txt"))[1].substr(0, 16), c.format);
  }
}

TEST(PorterCondensed, ExportAndImportGiveTheSameMatrix) {
  Porter p;
  Matrix m = nineSpecies();
  fwtest::writeMatrix(p / "m.wk1", m);
  p.run(with(kExport, {"FileType=2", "ExportName=@in.txt"}));
  ASSERT_EQ(p.code, 0) << p.err;
  p.run(with(kImport, {"FileType=2"}));
  ASSERT_EQ(p.code, 0) << p.err;
  m.arows = "Samples ";  // the format carries no labels
  m.acols = "Species ";
  expectSameMatrix(readMatrix(p / fw::files::kTemp), m);
}

TEST(PorterCondensed, SkippedUnitsAreEmptyRowsAndTheCountMayStandOnItsOwnLine) {
  Porter p;
  fwtest::writeFile(p / "in.txt",
                    crlf({"    3    5", "(I5,4(I5,F11.5))", " 4", "    1    1    1.00000",
                          "    2    2    2.00000", "    2    3    3.00000    1    0.50000",
                          "    5    1    4.00000", "00000", "Acer    Betula  Carex",
                          "S1      S2      S3      S4      S5"}));
  p.run(with(kImport, {"FileType=2"}));
  ASSERT_EQ(p.code, 0) << p.err;
  const Matrix got = readMatrix(p / fw::files::kTemp);
  EXPECT_EQ(got.nrows, 5);
  EXPECT_EQ(got.ncols, 3);
  EXPECT_EQ(got.xmat, (std::vector<float>{1, 0, 0, 0.5f, 2, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0}));
  EXPECT_EQ(got.colname, (std::vector<std::string>{"Acer    ", "Betula  ", "Carex   "}));
  EXPECT_EQ(got.rowname[3], "S4      ");
  EXPECT_EQ(got.vartype.substr(0, 3), "QQQ");
}

// Each error names the file ("@" stands for the working folder) and, where a line is
// at fault, the line and what is wrong with it.
TEST(PorterCondensed, DamagedFilesGiveTheirErrors) {
  const std::string read113 =
      "Error reading decorana condensed format.\r\nCheck contents of data file.\r\n@in.txt\r\n";
  const std::string names = "Sp1     Sp2\r\nS1      S2      S3\r\n";
  const std::string format = padded("(I5,4(I5,F11.5))", 69) + "4";
  struct Case {
    const char* name;
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {"units going back",
       crlf({"x", format, "    3    1    1.00000", "    2    1    1.00000", "00000"}) + names,
       "Non-sequential sample in DECO.FIL\r\n@in.txt\r\nLine 4: sample 2 after sample 3.\r\n"},
      {"250 pairs a line", crlf({"x", "(I5,4(I5,F11.5))", "250"}),
       "Too many items on one line.\r\n@in.txt\r\nLine 3: 250 pairs a line; at most 247 are "
       "read.\r\n"},
      {"no pairs a line", crlf({"x", "(I5,4(I5,F11.5))", "0"}),
       "Are data in decorana condensed format?\r\nNumber of items per data line is incorrect.\r\n"
       "         0 read as number of items/line.\r\n@in.txt\r\n"},
      // A format that runs out of pairs would read the next line's sample number as a
      // species number.
      {"fewer pairs in the format than stated",
       crlf({"x", padded("(I5,2(I5,F11.5))", 69) + "4", "    1    1    1.00000", "00000"}) + names,
       read113 + "Line 2: the data format holds 2 pairs a line, not the 4 the file states.\r\n"},
      {"a species number below 0", crlf({"x", format, "    1   -2    1.00000", "00000"}) + names,
       read113 + "Line 3: a species number is not a whole number from 0 up.\r\n"},
      {"a species number with a fraction",
       crlf({"x", padded("(I5,4(F5.1,F11.5))", 69) + "4", "    1  2.5    1.00000", "00000"}) +
           names,
       read113 + "Line 3: a species number is not a whole number from 0 up.\r\n"},
      // Species number 0 ends a line's pairs; what follows it would be lost.
      {"species 0 with a value",
       crlf({"x", format, "    1    1    1.00000    0    5.00000", "00000"}) + names,
       read113 + "Line 3: species number 0 in pair 2 ends the line's pairs, and a value "
                 "follows it.\r\n"},
      {"a pair after species 0",
       crlf({"x", format, "    1    0    0.00000    2    1.00000", "00000"}) + names,
       read113 + "Line 3: species number 0 in pair 1 ends the line's pairs, and a value "
                 "follows it.\r\n"},
      {"no unit before the end line", crlf({"x", format, "    0    2    0.50000"}),
       "Matrix too small.\r\n@in.txt\r\n"},
      {"no end line", crlf({"x", format, "    1    1    1.00000"}),
       read113 + "The file ends after line 3, in the data, before their end line (sample number "
                 "0).\r\n"},
      {"a value that is no number", crlf({"x", format, "    1    1    1.0x000", "00000"}) + names,
       read113 + "Line 3: it does not read by the file's data format.\r\n"},
      {"names missing", crlf({"x", format, "    1    1    1.00000", "00000"}),
       read113 + "The file ends after line 4, in the species and sample names.\r\n"},
      {"a format that is none",
       crlf({"x", padded("(I5,4(I5,F11.5)", 69) + "4", "    1    1    1.00000"}),
       read113 + "Line 2: its data format cannot be read.\r\n"},
      // The three-line head of the second stages' file takes the place of the format line.
      {"second-stage head", crlf({"    2", "    3", "Beetles", format}),
       read113 + "Line 2: its data format cannot be read.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(with(kImport, {"FileType=2"}));
    EXPECT_EQ(p.code, 1);
    std::string expected = c.error;
    if (const std::size_t at = expected.find('@'); at != std::string::npos)
      expected.replace(at, 1, (p / "").string());
    EXPECT_EQ(p.error(), expected);
    EXPECT_FALSE(p.has(fw::files::kTemp));  // not even an empty one
  }
}

TEST(PorterCondensed, EmptyColumnsAndRowsStopTheExportBeforeAnyLine) {
  const std::string previous = "previous\r\n";
  struct Case {
    std::vector<double> values;
    std::string error;
  };
  const Case cases[] = {
      {{1, 0, 2, 0},
       "Delete empty columns from matrix, then rerun\r\nColumn number     2\r\nName: Sp2\r\n"},
      {{1, 2, 0, 0},
       "Delete empty rows from matrix, then rerun\r\nRow number     2\r\nName: R2\r\n"}};
  for (const Case& c : cases) {
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", fwtest::matrixByRows(2, 2, c.values));
    fwtest::writeFile(p / "out.txt", previous);
    p.run(with(kExport, {"FileType=2"}));
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.error(), c.error);
    EXPECT_EQ(p.read("out.txt"), previous);
  }
}

TEST(PorterCondensed, TheSecondStagesFileHasTheThreeLineHead) {
  Porter p;
  fwtest::writeMatrix(p / fw::files::kWork, nineSpecies());
  // The second stage itself is another engine's; the export is PORTER's.
  p.run({"ImportExportOption=2", "FileType=2", "DCARA=1", "ExportName=@DECO.FIL",
         "Description=Beetles"});
  ASSERT_FALSE(p.has(fw::files::kError)) << p.error();
  const auto l = lines(p.read(fw::files::kDecoFil));
  EXPECT_EQ(l[0], "    2");
  EXPECT_EQ(l[1], "    9");
  EXPECT_EQ(l[2], padded("Beetles", 80));
  EXPECT_EQ(l[3], padded("(I5,4(I5,F11.5))", 69) + "4");
}

// ---- list (database) --------------------------------------------------------------

struct ListCase {
  const char* name;
  std::vector<std::string> settings;
  std::string file;
  int rows, cols;
  std::vector<float> values;
  std::vector<std::string> rowNames, colNames;
  std::string rowLabel = "Rows    ", colLabel = "Cols    ";
};

TEST(PorterList, ImportsOfBothMethods) {
  const std::vector<std::string> comma = {"ImpDbsComma=1", "ImpDbsRows=Rows", "ImpDbsCols=Cols"};
  const std::string longLine = [] {
    std::string s = "P1";
    for (int j = 0; j < 30; ++j) s += ",1.25";
    return s;
  }();
  const std::string longHead = [] {
    std::string s = "Plot";
    for (int j = 1; j <= 30; ++j) s += ",S" + std::to_string(j);
    return s;
  }();
  const ListCase cases[] = {
      {"method 1",
       with(comma, {"ImpDbsMethod=0"}),
       "plot1,sp1,3\r\nplot1,sp2,5\r\nplot2,sp1,1\r\n",
       2,
       2,
       {3, 5, 1, 0},
       {"plot1   ", "plot2   "},
       {"sp1     ", "sp2     "}},
      {"a record twice keeps the later value",
       with(comma, {"ImpDbsMethod=0"}),
       "plot1,sp1,3\r\nplot1,sp2,5\r\nplot1,sp1,7\r\nplot2,sp2,1\r\n",
       2,
       2,
       {7, 5, 0, 1},
       {"plot1   ", "plot2   "},
       {"sp1     ", "sp2     "}},
      {"field names on line 1",
       with(comma, {"ImpDbsMethod=0", "ImpDbsFirstLine=1"}),
       "Plot,Species,Cover\r\nA,x,1\r\nB,y,2\r\n",
       2,
       2,
       {1, 0, 0, 2},
       {"A       ", "B       "},
       {"x       ", "y       "},
       "Plot    ",
       "Species "},
      {"method 2",
       with(comma, {"ImpDbsMethod=1"}),
       "Plot,SpA,SpB\r\nP1,1,2\r\nP2,3\r\n",
       2,
       2,
       {1, 2, 3, 0},
       {"P1      ", "P2      "},
       {"SpA     ", "SpB     "}},
      {"numbers read whole",
       with(comma, {"ImpDbsMethod=1"}),
       "Plot,a,b,c,d\r\nP1,1.5E-3,0.123456E+01,-2,+4\r\nP2,1e2,.5,2.,-0.25\r\n",
       2,
       4,
       {0.0015f, 1.23456f, -2, 4, 100, 0.5f, 2, -0.25f},
       {"P1      ", "P2      "},
       {"a       ", "b       ", "c       ", "d       "}},
      {"names that agree in 8 characters stay two names",
       with(comma, {"ImpDbsMethod=0"}),
       "Quadrat001,Acer saccharum,1\r\nQuadrat002,Acer sacc,2\r\nPlot,Acer,3\r\n",
       3,
       3,
       {1, 0, 0, 0, 2, 0, 0, 0, 3},
       {"Quadra~1", "Quadra~2", "Plot    "},
       {"Acer s~1", "Acer s~2", "Acer    "}},
      {"quotes and semicolons",
       {"ImpDbsMethod=0", "ImpDbsSemicolon=1", "ImpDbsDoubleQuotes=1", "ImpDbsRows=Rows",
        "ImpDbsCols=Cols"},
       "\"N 1\";\"Acer\";2.5\r\n\"N 2\" ; \"Acer\";3\r\n",
       2,
       1,
       {2.5f, 3},
       {"N 1     ", "N 2     "},
       {"Acer    "}},
      {"blank labels get those of a new matrix",
       {"ImpDbsMethod=1", "ImpDbsComma=1"},
       "Plot,SpA,SpB\r\nP1,1,2\r\nP2,3,4\r\n",
       2,
       2,
       {1, 2, 3, 4},
       {"P1      ", "P2      "},
       {"SpA     ", "SpB     "},
       "Stands  ",
       "Species "},
      {"lines longer than 128 characters",
       with(comma, {"ImpDbsMethod=1"}),
       longHead + "\r\n" + longLine + "\r\n" + longLine + "\r\n",
       2,
       30,
       std::vector<float>(60, 1.25f),
       {"P1      ", "P1~1    "},  // a name given again is another row, with a name of its own
       {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(with(kListImport, c.settings));
    ASSERT_EQ(p.code, 0) << p.err;
    const Matrix got = readMatrix(p / fw::files::kTemp);
    EXPECT_EQ(got.nrows, c.rows);
    EXPECT_EQ(got.ncols, c.cols);
    EXPECT_EQ(got.xmat, c.values);
    EXPECT_EQ(got.rowname, c.rowNames);
    if (!c.colNames.empty()) {
      EXPECT_EQ(got.colname, c.colNames);
    }
    EXPECT_EQ(got.arows, c.rowLabel);
    EXPECT_EQ(got.acols, c.colLabel);
    EXPECT_TRUE(p.has(fw::files::kTempDat));
  }
}

// An empty field between two delimiters keeps its place: the value is 0 and the
// values after it stay in their columns; the report counts such fields and names the
// first. Blanks and quotes around a value only pad it.
TEST(PorterList, EmptyFieldsKeepTheirPlace) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
    std::vector<float> values;
    std::vector<std::string> inReport;
  };
  const std::string head = "Plot,A,B,C\r\nP1,1,2,3\r\n";
  const Case cases[] = {
      {"tabs",
       {"ImpDbsTab=1", "ImpDbsSpace=1"},
       "Plot\tA\tB\tC\r\nP1\t1\t2\t3\r\nP2\t\t3.5\t1\r\n",
       {1, 2, 3, 0, 3.5f, 1},
       {"              1 empty fields were read as 0; the first on line 3 (row P2, column A)."}},
      {"commas, blanks around them",
       {"ImpDbsComma=1", "ImpDbsSpace=1"},
       head + "P2 , , 3.5 , 1\r\nP3,4,,\r\n",
       {1, 2, 3, 0, 3.5f, 1, 4, 0, 0},
       {"              3 empty fields were read as 0; the first on line 3 (row P2, column A)."}},
      // A spreadsheet's corner cell is empty; a line may end with a delimiter.
      {"an empty corner and closing delimiters",
       {"ImpDbsComma=1"},
       ",A,B,C,\r\nP1,1,2,3,\r\nP2,4,5,6,\r\n",
       {1, 2, 3, 4, 5, 6},
       {"              6 data points inserted into main matrix."}},
      {"a record that ends early",
       {"ImpDbsComma=1"},
       head + "P2,4\r\n",
       {1, 2, 3, 4, 0, 0},
       {"              1 records end before the last column; their remaining\r\n"
        "                cells were set to 0 (the first on line 3)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(with(kListImport,
               with({"ImpDbsMethod=1", "ImpDbsRows=Plots", "ImpDbsCols=Species"}, c.settings)));
    ASSERT_EQ(p.code, 0) << p.err;
    const Matrix got = readMatrix(p / fw::files::kTemp);
    EXPECT_EQ(got.ncols, 3);
    EXPECT_EQ(got.colname, (std::vector<std::string>{"A       ", "B       ", "C       "}));
    EXPECT_EQ(got.xmat, c.values);
    const std::string r = p.result();
    for (const auto& text : c.inReport) EXPECT_NE(r.find(text), std::string::npos) << r;
  }
}

TEST(PorterList, TheReportOfAnImport) {
  Porter p;
  fwtest::writeFile(p / "in.txt", "Plot,SpA,SpB\r\nP1,1,2\r\nP2,3,4\r\n");
  p.run(with(kListImport, {"ImpDbsMethod=1", "ImpDbsComma=1", "ImpDbsTab=1"}));
  ASSERT_EQ(p.code, 0) << p.err;
  const auto r = lines(p.result());
  ASSERT_EQ(r.size(), 22u);
  EXPECT_EQ(r[2], std::string(23, '*') + " Importing Database Format File " + std::string(23, '*'));
  EXPECT_EQ(r[6], "     Import file: " + padded((p / "in.txt").string(), 240));
  EXPECT_EQ(r[9], "Delimiters: TAB COMMA");
  EXPECT_EQ(r[11], "              3 records found in input file.");
  EXPECT_EQ(r[13], "              3 labels were read from the first line.  This number of");
  EXPECT_EQ(r[14], "                fields will be read from each remaining record of the file");
  EXPECT_EQ(r[15], "                (one label field plus    2 variables).");
  // No labels were given: those of a new matrix, so that the worksheet can be used.
  EXPECT_EQ(r[17], "\"Rows are\" was left blank: labelled Stands.");
  EXPECT_EQ(r[19], "\"Columns are\" was left blank: labelled Species.");
  EXPECT_EQ(r[21], "              4 data points inserted into main matrix.");
}

// A spreadsheet row pasted into one list record: `numbers` numbers after the three fields, the
// comma and the blank chosen as delimiters, and a decimal comma at its end ("7,5").
std::string pastedRecord(int numbers) {
  std::string text = "P1 Acer 1\r\nP2 Betula 2";
  for (int k = 1; k <= numbers; ++k) text += " " + std::to_string(k % 97);
  return text + " 7,5\r\n";
}

// The refusal of a record of many fields looks for the decimal comma between each two numbers
// where they stand: the characters of the line its search looks at (counted by the reader)
// grow with the line, not with its square. A search through the whole line for each pair
// (a 40,005-field line then takes seconds) looks at tens of thousands of times as many.
TEST(PorterList, TheRefusalOfALongRecordLooksAtItsLineOnce) {
  // Each character is looked at no more than twice: a search more than doubling that is no
  // longer one pass.
  constexpr double kLookedPerCharacter = 2.0;
  struct Refused {
    std::size_t length = 0, looked = 0;
  };
  const auto refuse = [](int numbers) {
    fwtest::TempDir dir;
    const std::string text = pastedRecord(numbers);
    fwtest::writeFile(dir / "in.txt", text);
    Refused r;
    fw::datamod::ListImport opt;
    opt.delimiters = ", ";
    opt.lookedAt = &r.looked;
    fw::eng::LineReader in(dir / "in.txt");
    fw::eng::TextOut report(dir / "report.txt");
    fw::eng::Matrix m;
    fw::eng::NullProgress progress;
    fw::eng::EngineError err;
    int lastPos = 0;
    EXPECT_EQ(fw::datamod::readList(in, opt, report, nullptr, m, progress, lastPos, err), 184);
    EXPECT_TRUE(report.close());
    EXPECT_NE(fwtest::readFile(dir / "report.txt").find("look like one number"), std::string::npos);
    r.length = text.size() - text.find("\r\n") - 4;  // the refused line, without its end
    return r;
  };
  for (const int numbers : {10000, 40000}) {
    SCOPED_TRACE(numbers);
    const Refused r = refuse(numbers);
    // It looks at least at the place between each two numbers, and at no more than the line.
    EXPECT_GE(r.looked, static_cast<std::size_t>(numbers));
    EXPECT_LE(static_cast<double>(r.looked), kLookedPerCharacter * static_cast<double>(r.length));
  }
}

TEST(PorterList, FaultyRecordsLeaveNoMatrix) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
    std::string error;
    std::vector<std::string> inReport;
  };
  const std::string e184 = "Error reading database file; see result file\r\n";
  std::string fiftyFive = "Plot,a\r\n";
  for (int k = 0; k < 55; ++k) fiftyFive += "P,1.2.3\r\n";
  // A spreadsheet row pasted into one record: 40,000 numbers after the three fields, and a
  // decimal comma at its end. Read once, it is refused at once (the work of its search is held
  // below); the counts keep their blank.
  const std::string pasted = pastedRecord(40000);
  const Case cases[] = {
      {"a record of 40,005 fields",
       {"ImpDbsMethod=0", "ImpDbsComma=1", "ImpDbsSpace=1"},
       pasted,
       e184,
       {"          It holds 40005 fields; 3 are read (row name, column name, value).\r\n"
        "          Fields 40004 and 40005 (\"7,5\") look like one number:"}},
      {"no delimiter",
       {"ImpDbsMethod=0"},
       "a,b,1\r\n",
       "Database file must have delimiters\r\n",
       {}},
      {"a number with two points",
       {"ImpDbsMethod=0", "ImpDbsComma=1"},
       "a,b,1\r\na,c,1.2.3\r\n",
       e184,
       {"Error reading number, database format.", "         2=line: a,c,1.2.3",
        "          Number missing or not recognized."}},
      {"a number missing",
       {"ImpDbsMethod=0", "ImpDbsComma=1"},
       "a,b,1\r\na,c\r\n",
       e184,
       {"Error reading number, database format."}},
      {"a second name missing",
       {"ImpDbsMethod=0", "ImpDbsComma=1"},
       "a,b,1\r\nc\r\n",
       e184,
       {"Error reading second name, database format.         2=line:"}},
      {"line 1 without a name",
       {"ImpDbsMethod=0", "ImpDbsComma=1"},
       ",,,\r\na,b,1\r\n",
       e184,
       {"Error reading first name, database format.         1=line", "Your data: ,,,"}},
      {"no column labels",
       {"ImpDbsMethod=1", "ImpDbsComma=1"},
       "Plot\r\nP1,1\r\n",
       e184,
       {"Error reading labels in first line, database format:"}},
      {"fifty faults stop the reading",
       {"ImpDbsMethod=1", "ImpDbsComma=1"},
       fiftyFive,
       e184,
       {"  50 errors.  Processing stopped.", "        51=line: P,1.2.3"}},
      // A field that would be dropped refuses its record: a decimal comma parts "7,5".
      {"a decimal comma, method 2",
       {"ImpDbsMethod=1", "ImpDbsComma=1", "ImpDbsSemicolon=1"},
       "Plot;A;B\r\nP1;1;2\r\nP2;7,5;1\r\n",
       e184,
       {"Error reading record, database format.         3=line: P2;7,5;1",
        "          It holds    4 fields; 3 are read (the fields of the first line).",
        "          Fields   2 and   3 (\"7,5\") look like one number:\r\n"
        "          numbers are read with a decimal point; a decimal comma parts them."}},
      {"a decimal comma, method 1",
       {"ImpDbsMethod=0", "ImpDbsComma=1", "ImpDbsSemicolon=1"},
       "a;b;1\r\na;c;7,5\r\n",
       e184,
       {"Error reading record, database format.         2=line: a;c;7,5",
        "          It holds    4 fields; 3 are read (row name, column name, value)."}},
      {"an empty field in a record of method 1",
       {"ImpDbsMethod=0", "ImpDbsSemicolon=1", "ImpDbsDoubleQuotes=1"},
       "\"N 1\";\"Acer\";2.5\r\n\"N 2\";\"Acer\";;3\r\n",
       e184,
       {"Error reading record, database format.         2=line: \"N 2\";\"Acer\";;3"}},
      {"a column without a name",
       {"ImpDbsMethod=1", "ImpDbsComma=1"},
       "Plot,A,,B\r\nP1,1,2,3\r\n",
       e184,
       {"Error reading labels in first line, database format:",
        "          Field   3 is empty: every column needs a name."}},
      {"a quoted name holding a comma, quotes not chosen",
       {"ImpDbsMethod=0", "ImpDbsComma=1"},
       "\"Carex, sect. Ovales\",P1,2\r\n",
       e184,
       {"Error reading record, database format.         1=line: ",
        "          Field   4 (\"2\") is one too many; the line holds double quotes, which are "
        "no delimiter here:\r\n          choose them as delimiters to read a quoted name as one "
        "field."}},
      {"a name holding a blank, the blank chosen",
       {"ImpDbsMethod=0", "ImpDbsTab=1", "ImpDbsSpace=1"},
       "P1\tAcer rubrum\t2\r\n",
       e184,
       {"          Field   4 (\"2\") is one too many: a name that holds a delimiter (a blank, a "
        "comma, ...)\r\n          must be enclosed in quotes, and the quote chosen as a "
        "delimiter."}},
      {"a quote left open",
       {"ImpDbsMethod=0", "ImpDbsComma=1", "ImpDbsDoubleQuotes=1"},
       "P1,Acer,1\r\nP2,\"Acer rubrum,2\r\n",
       e184,
       {"Error reading record, database format.         2=line: P2,\"Acer rubrum,2\r\n"
        "          Field   2 opens a quote that the line does not close."}},
      {"a value that is no number names its field",
       {"ImpDbsMethod=1", "ImpDbsComma=1"},
       "Plot,A,B\r\nP1,1,x\r\n",
       e184,
       {"          Number missing or not recognized.\r\n          It is field 3 of the line."}},
      {"an unknown method",
       {"ImpDbsMethod=2", "ImpDbsComma=1"},
       "a,b,1\r\n",
       "Error reading Fenwix options file.\r\nItem:   161\r\nThe option \"ImpDbsMethod\" is 2, "
       "outside its range: a whole number from 0 to 1.\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(with(kListImport, c.settings));
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.error(), c.error);
    EXPECT_FALSE(p.has(fw::files::kTempDat));
    EXPECT_FALSE(p.has(fw::files::kTemp));  // not even an empty one
    const std::string report = p.result();
    for (const auto& text : c.inReport) EXPECT_NE(report.find(text), std::string::npos) << text;
  }
  // The fifty-first fault is never reached.
  Porter p;
  fwtest::writeFile(p / "in.txt", fiftyFive);
  p.run(with(kListImport, {"ImpDbsMethod=1", "ImpDbsComma=1"}));
  EXPECT_EQ(p.result().find("        52=line"), std::string::npos);
}

// An import refused after its values were read (the new matrix cannot be written, the disk
// full) leaves no scratch file of values, as one refused while reading does.
TEST(PorterList, AnImportRefusedAfterReadingLeavesNoScratchFile) {
  Porter p;
  fwtest::writeFile(p / "in.txt", "a,x,1\r\na,y,2\r\nb,x,3\r\nb,y,4\r\n");
  {
    fwtest::WriteLimit full(16, fw::files::kTemp);
    p.run(with(kListImport, {"ImpDbsMethod=0", "ImpDbsComma=1"}));
  }
  EXPECT_EQ(p.code, 1);
  EXPECT_FALSE(p.has(fw::files::kTempDat));
  EXPECT_FALSE(p.has(fw::files::kTemp));
  // The same import with room for it keeps the values beside the matrix.
  p.run(with(kListImport, {"ImpDbsMethod=0", "ImpDbsComma=1"}));
  EXPECT_EQ(p.code, 0) << p.error();
  EXPECT_TRUE(p.has(fw::files::kTempDat));
}

TEST(PorterList, ExportsWrittenByHand) {
  Matrix m = fwtest::matrixByRows(2, 2, {2.75, 0, -1.5, 1234.5}, {"North1  ", "South   "},
                                  {"Acer    ", "Betula  "});
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
  };
  const Case cases[] = {
      {"integers, tab",
       {"ExpDbsNumbers=0", "ExpDbsDelimiter=0"},
       crlf({" Stands   \t Species  \t Value    ", " North1   \t Acer     \t           2",
             " North1   \t Betula   \t           0", " South    \t Acer     \t          -1",
             " South    \t Betula   \t        1234"})},
      {"reals, quoted, comma, zeros left out",
       {"ExpDbsNumbers=1", "ExpDbsDelimiter=1", "ExpDbsQuotedStrings=1", "ExpDbsOmitZeros=1"},
       crlf({"\"Stands  \",\"Species \",\"Value   \"", "\"North1  \",\"Acer    \",      2.7500",
             "\"South   \",\"Acer    \",     -1.5000", "\"South   \",\"Betula  \",   1234.5000"})},
      {"exponent form, blank",
       {"ExpDbsNumbers=2", "ExpDbsDelimiter=2", "ExpDbsOmitZeros=1"},
       crlf({" Stands     Species    Value    ", " North1     Acer      0.275000E+01",
             " South      Acer      -.150000E+01", " South      Betula    0.123450E+04"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", m);
    p.run(with(kListExport, c.settings));
    ASSERT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(p.read("out.txt"), c.file);
  }
}

TEST(PorterList, ExportAndImportGiveTheSameMatrix) {
  Porter p;
  Matrix m = fwtest::matrixByRows(3, 2, {2.75, 0.015625, -1.5, 1234.5, 0, 7},
                                  {"North 1 ", "North2  ", "S       "}, {"Acer    ", "Betula  "});
  m.arows = "Stands  ";
  m.acols = "Species ";
  fwtest::writeMatrix(p / "m.wk1", m);
  p.run(with(kListExport, {"ExportName=@in.txt", "ExpDbsNumbers=2", "ExpDbsDelimiter=1",
                           "ExpDbsQuotedStrings=1"}));
  ASSERT_EQ(p.code, 0) << p.err;
  p.run(with(kListImport,
             {"ImpDbsMethod=0", "ImpDbsFirstLine=1", "ImpDbsComma=1", "ImpDbsDoubleQuotes=1"}));
  ASSERT_EQ(p.code, 0) << p.err;
  expectSameMatrix(readMatrix(p / fw::files::kTemp), m);
}

// A list import with the delimiters a new installation has (tab, comma, semicolon,
// blank and double quote); the cases add the method and the first line.
const std::vector<std::string> kListDefaults = {"ImportExportOption=1", "ImportName=@in.txt",
                                                "ModifyOption=0", "FileType=3"};

// Names that agree in their first 8 characters, in the rows and in the columns, in each
// text import that takes names longer than 8: never one name, every value in its own
// cell as the file gives it, the count of data points true, and every shortened name
// beside its full name in the report. The values are worked out from the files by hand.
TEST(PorterImports, NamesThatAgreeInEightCharactersStayApart) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
    int rows, cols;
    std::vector<float> values;  // by rows
    std::vector<std::string> rowNames, colNames;
    std::vector<std::string> inReport;
  };
  const std::string shortRows =
      "Row names longer than 8 characters, and the short names they get:\r\n"
      "     T1_Plo~1  T1_Plot01\r\n"
      "     T1_Plo~2  T1_Plot02\r\n"
      "     T2_Plot0  T2_Plot01\r\n";
  const std::string shortCols =
      "Column names longer than 8 characters, and the short names they get:\r\n"
      "     Agrost~1  Agrostis_capillaris\r\n"
      "     Agrost~2  Agrostis_stolonifera\r\n"
      "     Poa_annu  Poa_annua\r\n";
  const Case cases[] = {
      {"list, one record a cell (the five records of the report)",
       with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=1"}),
       crlf({"Plot,Species,Cover", "T1_Plot01,Agrostis_capillaris,5",
             "T1_Plot01,Agrostis_stolonifera,2", "T1_Plot02,Agrostis_stolonifera,3",
             "T1_Plot02,Poa_annua,1", "T2_Plot01,Poa_annua,4"}),
       3,
       3,
       {5, 2, 0, 0, 3, 1, 0, 0, 4},
       {"T1_Plo~1", "T1_Plo~2", "T2_Plot0"},
       {"Agrost~1", "Agrost~2", "Poa_annu"},
       {"              5 data points inserted into main matrix.\r\n", shortRows, shortCols}},
      {"wide list, a row a line",
       with(kListDefaults, {"ImpDbsMethod=1"}),
       crlf({"Plot;Agrostis_capillaris;Agrostis_stolonifera;Poa_annua", "T1_Plot01;5;2;0",
             "T1_Plot02;0;3;1", "T2_Plot01;0;0;4"}),
       3,
       3,
       {5, 2, 0, 0, 3, 1, 0, 0, 4},
       {"T1_Plo~1", "T1_Plo~2", "T2_Plot0"},
       {"Agrost~1", "Agrost~2", "Poa_annu"},
       {"              9 data points inserted into main matrix.\r\n", shortRows, shortCols}},
      {"comma-delimited matrix",
       {"ImportExportOption=1", "ImportName=@in.txt", "ModifyOption=0", "FileType=4"},
       crlf({"3,Plot", "3,Species", ",Q,Q,Q", ",Agrostis_capillaris,Agrostis_stolonifera,Poa_annua",
             "T1_Plot01,5,2,0", "T1_Plot02,0,3,1", "T2_Plot01,0,0,4"}),
       3,
       3,
       {5, 2, 0, 0, 3, 1, 0, 0, 4},
       {"T1_Plo~1", "T1_Plo~2", "T2_Plot0"},
       {"Agrost~1", "Agrost~2", "Poa_annu"},
       {"     Import file: ", shortRows, shortCols, " Import completed "}},
      {"a short name of the file is never given twice",
       with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       crlf({"Agrost~1,Agrostis_capillaris,1", "Agrost~1,Agrostis_stolonifera,2",
             "Agrost~1,Agrost~1,3", "P2,Poa,4"}),
       2,
       4,
       {1, 2, 3, 0, 0, 0, 0, 4},
       {"Agrost~1", "P2"},
       {"Agrost~2", "Agrost~3", "Agrost~1", "Poa"},
       {"     Agrost~2  Agrostis_capillaris\r\n     Agrost~3  Agrostis_stolonifera\r\n"}},
      {"a record repeating a cell keeps the later value and says so",
       with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       crlf({"P1,Agrostis_capillaris,5", "P1,Agrostis_capillaris,7", "P2,Poa,1"}),
       2,
       2,
       {7, 0, 0, 1},
       {"P1", "P2"},
       {"Agrostis", "Poa"},
       {"              2 data points inserted into main matrix.\r\n",
        "              1 records give a cell that an earlier record gave; the\r\n"
        "                later value is kept (the first on line 2: row P1, column "
        "Agrostis_capillaris,\r\n                5 replaced by 7).\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(c.settings);
    ASSERT_EQ(p.code, 0) << p.err << p.error();
    const Matrix got = readMatrix(p / fw::files::kTemp);
    ASSERT_EQ(got.nrows, c.rows);
    ASSERT_EQ(got.ncols, c.cols);
    for (int i = 0; i < c.rows; ++i)
      for (int j = 0; j < c.cols; ++j)
        EXPECT_EQ(got.x(i, j), c.values[static_cast<std::size_t>(i * c.cols + j)])
            << got.rowname[i] << " " << got.colname[j];
    std::vector<std::string> rowNames, colNames;
    for (const auto& n : c.rowNames) rowNames.push_back(padded(n, 8));
    for (const auto& n : c.colNames) colNames.push_back(padded(n, 8));
    EXPECT_EQ(got.rowname, rowNames);
    EXPECT_EQ(got.colname, colNames);
    const std::string report = p.result();
    for (const auto& text : c.inReport) EXPECT_NE(report.find(text), std::string::npos) << text;
  }
}

// Quoted names hold blanks, commas and semicolons with the delimiters a new installation
// has; the values stay in their columns.
TEST(PorterList, QuotedNamesHoldDelimiters) {
  Porter p;
  fwtest::writeFile(
      p / "in.txt",
      crlf({"\"Plot\",\"Species\",\"Cover\"", "\"Plot 1\",\"Carex, sect. Ovales\",2.5",
            "\"Plot 1\",\"Acer rubrum\",1", "\"Plot 2\" ; \"Carex; other\" ; 3"}));
  p.run(with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=1"}));
  ASSERT_EQ(p.code, 0) << p.error();
  const Matrix got = readMatrix(p / fw::files::kTemp);
  EXPECT_EQ(got.rowname, (std::vector<std::string>{"Plot 1  ", "Plot 2  "}));
  EXPECT_EQ(got.colname, (std::vector<std::string>{"Carex, s", "Acer rub", "Carex; o"}));
  EXPECT_EQ(got.xmat, (std::vector<float>{2.5f, 1, 0, 0, 0, 3}));
  EXPECT_EQ(got.arows, "Plot    ");
  EXPECT_EQ(got.acols, "Species ");
}

// A quote inside a quoted name, doubled as CSV writers and R's write.csv write it, is one
// quote of the name, in the last column and in one before it, in the list import (a line
// of labels, or one record a cell) and in the comma-delimited matrix; the name comes whole
// to the report of shortened names and every value stays in its cell. A list export quotes
// such a name with the quote doubled, and reads back the same.
TEST(PorterImports, ADoubledQuoteInAQuotedNameIsOneQuote) {
  const std::string bromus = "Bromus \"\"hordeaceus\"\"";  // as the file writes it, inside quotes
  const std::vector<std::string> csv = {"ImportExportOption=1", "ImportName=@in.txt",
                                        "ModifyOption=0", "FileType=4"};
  const struct {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
    std::vector<std::string> colNames;
  } cases[] = {
      {"write.csv, the last column",
       with(kListDefaults, {"ImpDbsMethod=1"}),
       crlf({"\"\",\"Poa\",\"" + bromus + "\"", "\"P1\",1,2", "\"P2\",3,4"}),
       {"Poa", "Bromus \""}},
      {"write.csv, a column before the last",
       with(kListDefaults, {"ImpDbsMethod=1"}),
       crlf({"\"\",\"" + bromus + "\",\"Poa\"", "\"P1\",1,2", "\"P2\",3,4"}),
       {"Bromus \"", "Poa"}},
      {"one record a cell",
       with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       crlf({"P1,Poa,1", "\"P1\",\"" + bromus + "\",2", "P2,Poa,3", "P2;\"" + bromus + "\";4"}),
       {"Poa", "Bromus \""}},
      {"comma-delimited matrix, the last column",
       csv,
       crlf({"2,Plots", "2,Species", ",Q,Q", ",Poa,\"" + bromus + "\"", "P1,1,2", "P2,3,4"}),
       {"Poa", "Bromus \""}},
      {"comma-delimited matrix, a column before the last",
       csv,
       crlf({"2,Plots", "2,Species", ",Q,Q", ",\"" + bromus + "\",Poa", "P1,1,2", "P2,3,4"}),
       {"Bromus \"", "Poa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(c.settings);
    ASSERT_EQ(p.code, 0) << p.err << p.result();
    const Matrix got = readMatrix(p / fw::files::kTemp);
    EXPECT_EQ(got.rowname, (std::vector<std::string>{"P1      ", "P2      "}));
    EXPECT_EQ(got.colname,
              (std::vector<std::string>{padded(c.colNames[0], 8), padded(c.colNames[1], 8)}));
    EXPECT_EQ(got.xmat, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_NE(p.result().find("     Bromus \"  Bromus \"hordeaceus\"\r\n"), std::string::npos)
        << p.result();
  }

  Matrix m = fwtest::matrixByRows(2, 2, {1, 2, 3, 4}, {"P \"1\"   ", "P2      "},
                                  {"Br\"x    ", "\"Poa\" a "});
  m.arows = "Stands  ";
  m.acols = "Species ";
  Porter p;
  fwtest::writeMatrix(p / "m.wk1", m);
  p.run(with(kListExport, {"ExpDbsQuotedStrings=1", "ExpDbsNumbers=1", "ExpDbsDelimiter=1"}));
  ASSERT_EQ(p.code, 0) << p.error();
  EXPECT_EQ(lines(p.read("out.txt"))[1], "\"P \"\"1\"\"   \",\"Br\"\"x    \",      1.0000");
  fs::rename(p / "out.txt", p / "in.txt");
  p.run(with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=1"}));
  ASSERT_EQ(p.code, 0) << p.error() << p.result();
  expectSameMatrix(readMatrix(p / fw::files::kTemp), m);
}

// A list export read back by the list import with the delimiters a new installation
// has: names with blanks inside come back whole, quoted or not on export, and so do names
// with a quote but no blank inside (a quote is one of those delimiters) and names with a
// comma, which the export quotes, its quotes doubled, as a comma-delimited reader takes them.
TEST(PorterList, ExportReadBackWithTheDefaultDelimiters) {
  const auto named = [](Matrix m) {
    m.arows = "Stands  ";
    m.acols = "Species ";
    return m;
  };
  const Matrix blanks = named(fwtest::matrixByRows(
      2, 3, {1, 0, 2.5, 0, 3, 4}, {"North 1 ", "S 2     "}, {"Acer rub", "Betula  ", "Poa ann "}));
  const Matrix quotes =
      named(fwtest::matrixByRows(2, 3, {1, 0, 2.5, 0, 3, 4}, {"Plot\"7  ", "S2      "},
                                 {"Acer    ", "5\"cm    ", "Poa\"x\"  "}));
  const Matrix commas =
      named(fwtest::matrixByRows(2, 3, {1, 0, 2.5, 0, 3, 4}, {"p,1     ", "S2      "},
                                 {"Acer    ", "a,\"b\"   ", "Poa,x   "}));
  for (const Matrix& m : {blanks, quotes, commas})
    for (const auto& settings : std::vector<std::vector<std::string>>{
             {"ExpDbsNumbers=1"},  // the export's own defaults: tab, quoted strings
             {"ExpDbsNumbers=1", "ExpDbsQuotedStrings=0", "ExpDbsDelimiter=0"},
             {"ExpDbsNumbers=1", "ExpDbsQuotedStrings=0", "ExpDbsDelimiter=2"},
             {"ExpDbsNumbers=1", "ExpDbsQuotedStrings=0", "ExpDbsDelimiter=1"}}) {
      SCOPED_TRACE((settings.size() > 2 ? settings[2] : "defaults") + " " + m.rowname[0]);
      Porter p;
      fwtest::writeMatrix(p / "m.wk1", m);
      p.run(with({"ImportExportOption=2", "ExportName=@in.txt", "ImportExportWorkFile=@m.wk1",
                  "FileType=3", "ExpDbsOmitZeros=0"},
                 settings));
      ASSERT_EQ(p.code, 0) << p.error();
      // Comma-delimited, every line is three fields by RFC 4180, each name whole in its place
      // (with the blanks that pad it to 8 columns).
      if (settings.back() == "ExpDbsDelimiter=1") {
        const auto l = lines(p.read("in.txt"));
        for (std::size_t k = 0; k < l.size(); ++k) {
          std::vector<std::string> fields;
          ASSERT_TRUE(fw::csv::split(l[k], fields)) << l[k];
          ASSERT_EQ(fields.size(), 3u) << l[k];
          if (k == 0) continue;
          EXPECT_EQ(fw::text::trim(fields[0]), fw::text::trim(m.rowname[(k - 1) / 3])) << l[k];
          EXPECT_EQ(fw::text::trim(fields[1]), fw::text::trim(m.colname[(k - 1) % 3])) << l[k];
        }
      }
      p.run(with(kListDefaults, {"ImpDbsMethod=0", "ImpDbsFirstLine=1"}));
      ASSERT_EQ(p.code, 0) << p.error() << p.read("in.txt") << p.result();
      expectSameMatrix(readMatrix(p / fw::files::kTemp), m);
    }
}

// ---- compact -------------------------------------------------------------------------

const std::string kSpecies =
    crlf({"   1 Acer     Acer saccharum", "   2 Betula   Betula papyrifera",
          "  12 Carex    Carex species"});

// The compact-data reader as the format defines it, for the test: a name (columns
// 1-8 of its own line, or the first item of a one-line record), then species
// numbers and values as free-form items up to a slash.
struct CompactRecord {
  std::string name;
  std::vector<std::pair<int, float>> pairs;
};
std::vector<CompactRecord> readCompact(const std::string& text, bool oneLine) {
  std::vector<CompactRecord> out;
  const auto ls = lines(text);
  std::size_t k = 0;
  while (k < ls.size()) {
    CompactRecord r;
    std::vector<std::string> items;
    bool first = true;
    bool ended = false;
    if (!oneLine) {
      r.name = padded(ls[k].substr(0, std::min<std::size_t>(8, ls[k].size())), 8);
      ++k;
      first = false;
    }
    while (!ended && k < ls.size()) {
      std::string_view line = ls[k++];
      const auto slash = line.find('/');
      if (slash != std::string_view::npos) {
        line = line.substr(0, slash);
        ended = true;
      }
      for (auto item : fw::eng::listItems(line)) {
        if (first) {
          r.name = padded(std::string(item.substr(0, 8)), 8);
          first = false;
        } else {
          items.emplace_back(item);
        }
      }
    }
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
      int sp = 0;
      float v = 0;
      EXPECT_TRUE(fw::eng::parseListInt(items[i], sp)) << items[i];
      EXPECT_TRUE(fw::eng::parseListReal(items[i + 1], v)) << items[i + 1];
      r.pairs.emplace_back(sp, v);
    }
    out.push_back(r);
  }
  return out;
}

Matrix compactMatrix() {
  return fwtest::matrixByRows(3, 3, {2.75, 0, 0.6, 0, 0, 0, 1, 2, 3},
                              {"North1  ", "Two word", "S       "},
                              {"Acer    ", "Betula  ", "Carex   "});
}

TEST(PorterCompact, BothLayoutsWrittenByHandAndReadBack) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
  };
  const Case cases[] = {
      {"real numbers",
       {"ExpDbsNumbers=1"},
       crlf({"North1  ", "   1       2.7500", "  12       0.6000", "/", "Two word", "/", "S       ",
             "   1       1.0000", "   2       2.0000", "  12       3.0000", "/"})},
      {"integers",
       {"ExpDbsNumbers=0"},
       crlf({"North1  ", "   1        2", "/", "Two word", "/", "S       ", "   1        1",
             "   2        2", "  12        3", "/"})},
      {"exponent form",
       {"ExpDbsNumbers=2"},
       crlf({"North1  ", "   1 0.275000E+01", "  12 0.600000E+00", "/", "Two word", "/", "S       ",
             "   1 0.100000E+01", "   2 0.200000E+01", "  12 0.300000E+01", "/"})},
      {"one line a unit",
       {"ExpSingleLine=1"},
       crlf({"North1,1,2.75,12,0.6/", "Twoword/", "S,1,1,2,2,12,3/"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", compactMatrix());
    fwtest::writeFile(p / "species.txt", kSpecies);
    p.run(with(kExport, with({"FileType=1", "SpeciesFile=@species.txt"}, c.settings)));
    ASSERT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(p.read("out.txt"), c.file);
    EXPECT_NE(p.result().find("     Compact format"), std::string::npos);
  }
  // Read back by the format's own rules: the same units, species and values.
  for (bool oneLine : {false, true}) {
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", compactMatrix());
    fwtest::writeFile(p / "species.txt", kSpecies);
    p.run(with(kExport, {"FileType=1", "SpeciesFile=@species.txt", "ExpDbsNumbers=1",
                         oneLine ? "ExpSingleLine=1" : "ExpSingleLine=0"}));
    ASSERT_EQ(p.code, 0) << p.err;
    const auto recs = readCompact(p.read("out.txt"), oneLine);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].name, "North1  ");
    EXPECT_EQ(recs[0].pairs, (std::vector<std::pair<int, float>>{{1, 2.75f}, {12, 0.6f}}));
    EXPECT_TRUE(recs[1].pairs.empty());
    EXPECT_EQ(recs[2].pairs, (std::vector<std::pair<int, float>>{{1, 1}, {2, 2}, {12, 3}}));
  }
}

// A code that two species carry, or two columns of one code, would choose a species number
// for the user or list one species twice in a sample unit: the export stops, saying which.
TEST(PorterCompact, EqualNamesStopTheExport) {
  const std::string previous = "previous\r\n";
  const struct {
    const char* name;
    std::string species;
    std::vector<std::string> cols;
    std::string error, line;
  } cases[] = {
      {"a code given to two species",
       kSpecies + crlf({"  13 Betula   Betula again"}),
       {"Acer    ", "Betula  ", "Carex   "},
       "Error with export file.\r\nSpecies coding errors.  See result file.\r\n",
       "Species code Betula   is given to species    2 and   13 in the species file.\r\n"},
      {"two columns of one code",
       kSpecies,
       {"Acer    ", "Carex   ", "Acer    "},
       "Error with export file.\r\nVariable name used more than once.\r\nEdit spreadsheet to "
       "make names unique then rerun.\r\n",
       " Variable name used more than once: Acer    \r\n at positions 1 3\r\n"},
      // A tab after a name is no part of it, as everywhere the program reads names.
      {"two columns of one code, a tab after one",
       kSpecies,
       {"Acer    ", "Carex   ", "Acer\t   "},
       "Error with export file.\r\nVariable name used more than once.\r\nEdit spreadsheet to "
       "make names unique then rerun.\r\n",
       " Variable name used more than once: Acer\t   \r\n at positions 1 3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", fwtest::matrixByRows(3, 3, {1, 0, 2, 0, 3, 0, 4, 5, 6},
                                                          {"A", "B", "C"}, c.cols));
    fwtest::writeFile(p / "species.txt", c.species);
    fwtest::writeFile(p / "out.txt", previous);
    p.run(with(kExport, {"FileType=1", "SpeciesFile=@species.txt"}));
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.error(), c.error);
    EXPECT_NE(p.result().find(c.line), std::string::npos) << p.result();
    EXPECT_EQ(p.read("out.txt"), previous);
  }
}

TEST(PorterCompact, NamesMissingFromTheSpeciesFileStopTheExport) {
  const std::string previous = "previous\r\n";
  for (int unmatched : {1, 100, 101}) {
    SCOPED_TRACE(unmatched);
    std::vector<double> values(static_cast<std::size_t>(unmatched + 1) * 2, 1.0);
    std::vector<std::string> cols = {"Acer    "};
    for (int j = 0; j < unmatched; ++j) cols.push_back(padded("X" + std::to_string(j), 8));
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", fwtest::matrixByRows(2, unmatched + 1, values, {}, cols));
    fwtest::writeFile(p / "species.txt", kSpecies);
    fwtest::writeFile(p / "out.txt", previous);
    p.run(with(kExport, {"FileType=1", "SpeciesFile=@species.txt"}));
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.error(), "Error with export file.\r\nSpecies coding errors.  See result file.\r\n");
    EXPECT_EQ(p.read("out.txt"), previous);
    const std::string r = p.result();
    EXPECT_NE(r.find("Match not found between species name in work file and species code names\r\n"
                     "    in species code file.   Species   2:  X0      \r\n"),
              std::string::npos);
    const bool over = unmatched > 100;
    EXPECT_EQ(r.find(" Over 100 matching errors with species file.  Procedure terminated.") !=
                  std::string::npos,
              over);
    EXPECT_EQ(r.find("Procedure terminated." + std::string(unmatched < 10 ? "    " : "  ") +
                     std::to_string(unmatched) + " species coding errors.") != std::string::npos,
              !over);
  }
}

}  // namespace

// ---- values a format cannot hold -------------------------------------------------------

// A value that a format's fields cannot hold is never written as asterisks, or as a zero,
// with a report of success. The integer fields refuse the export, naming the first such
// value and keeping the old file; a real too wide for 4 decimals, or too small for them, in
// the list and compact formats (both read free-form) is written in the exponent form of the
// same width; the old format widens its fixed field or takes the exponent form.
TEST(PorterExport, ValuesBeyondTheFieldAreRefusedOrWrittenInAWiderForm) {
  const std::string previous = "an older export\r\n";
  const std::string refused =
      "Error with export file.\r\nA value cannot be written in the export format;\r\n"
      "the export file was not written.\r\nRow number     2   Column: Betula  \r\n";
  struct Case {
    const char* name;
    float value;  // put in row 2, column Betula
    std::vector<std::string> settings;
    const char* line;         // the value's line in the export; empty: refused
    std::string detail = {};  // the refusal's last lines
  };
  const std::vector<std::string> compact = {"FileType=1", "SpeciesFile=@species.txt"};
  const std::vector<std::string> csv = {"FileType=4"};
  const Case cases[] = {
      // The old format's file carries the layout of its rows: a field wide enough for
      // every value, with a blank before each, or the exponent form with nine digits.
      {"old format, 10,000 and above", 12345.6f, {"FileType=0"}, "     3.000 12345.600"},
      {"old format, -1,000 and below", -1000.0f, {"FileType=0"}, "     3.000 -1000.000"},
      {"old format, rounding up to 10,000",
       9999.9996f,  // the float nearest is 10000
       {"FileType=0"},
       "     3.000 10000.000"},
      {"old format, 1e38", 1e38f, {"FileType=0"}, "  0.300000000E+01  0.999999968E+38"},
      // Three decimals would read back as an absence, or with a fraction of its digits.
      {"old format, 0.0004", 0.0004f, {"FileType=0"}, "  0.300000000E+01  0.399999990E-03"},
      {"old format, -0.00234", -0.00234f, {"FileType=0"}, "  0.300000000E+01 -0.233999989E-02"},
      {"old format, 0.125 is held", 0.125f, {"FileType=0"}, "   3.000   0.125", ""},
      {"list integers, 14 digits",
       1e13f,
       {"FileType=3", "ExpDbsNumbers=0"},
       "",
       "The value 1e+13 is too large for the list format's field of 12 columns.\r\n"},
      {"list reals, 1e7",
       1e7f,
       {"FileType=3", "ExpDbsNumbers=1"},
       " South      Betula    0.100000E+08",
       ""},
      {"list reals, -2.5e7",
       -2.5e7f,
       {"FileType=3", "ExpDbsNumbers=1"},
       " South      Betula    -.250000E+08"},
      {"list reals, 1e38",
       1e38f,
       {"FileType=3", "ExpDbsNumbers=1"},
       " South      Betula    0.100000E+39"},
      // 4 decimals would write 0.0000 and 0.0023 (1.7 % off); 0.0025 they hold.
      {"list reals, 1e-10",
       1e-10f,
       {"FileType=3", "ExpDbsNumbers=1"},
       " South      Betula    0.100000E-09"},
      {"list reals, 0.00234",
       0.00234f,
       {"FileType=3", "ExpDbsNumbers=1"},
       " South      Betula    0.234000E-02"},
      {"list reals, 0.0025",
       0.0025f,
       {"FileType=3", "ExpDbsNumbers=1"},
       " South      Betula          0.0025"},
      {"compact integers, 9 digits", 1e9f, with(compact, {"ExpDbsNumbers=0"}), ""},
      {"compact reals, 1.5e7", 1.5e7f, with(compact, {"ExpDbsNumbers=1"}), "   2 0.150000E+08"},
      {"compact reals, 0.00002", 0.00002f, with(compact, {"ExpDbsNumbers=1"}), "   2 0.200000E-04"},
      {"compact exponent, 1e-37", 1e-37f, with(compact, {"ExpDbsNumbers=2"}), "   2 0.100000E-36"},
      // Eight decimals would write 0.; 9 digits read back to the same value.
      {"comma-delimited, 1e-10", 1e-10f, csv, "South,3.,1.00000001E-10,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1",
                        fwtest::matrixByRows(2, 2, {1, 2, 3, c.value}, {"North1  ", "South   "},
                                             {"Acer    ", "Betula  "}));
    fwtest::writeFile(p / "species.txt", kSpecies);
    fwtest::writeFile(p / "out.txt", previous);
    p.run(with(with(kExport, {"ExpDbsQuotedStrings=0", "ExpDbsDelimiter=2"}), c.settings));
    if (*c.line == 0) {
      EXPECT_EQ(p.code, 1);
      EXPECT_EQ(p.error(), refused + c.detail);
      EXPECT_EQ(p.read("out.txt"), previous);
      EXPECT_EQ(p.result().find("Export completed"), std::string::npos);
      continue;
    }
    ASSERT_EQ(p.code, 0) << p.err;
    const auto l = lines(p.read("out.txt"));
    EXPECT_NE(std::find(l.begin(), l.end(), c.line), l.end()) << p.read("out.txt");
    EXPECT_EQ(p.read("out.txt").find('*'), std::string::npos);
  }
}

// The integer form truncates toward zero, as asked; a non-zero value that becomes 0
// (written as 0 in the list format, left out in the compact format) is counted in the
// report, with the first of them named.
TEST(PorterExport, TheIntegerFormNamesTheValuesItTruncatesToZero) {
  const std::vector<std::string> compact = {"FileType=1", "SpeciesFile=@species.txt"};
  for (const auto& settings : {std::vector<std::string>{"FileType=3"}, compact}) {
    Porter p;
    fwtest::writeMatrix(p / "m.wk1",
                        fwtest::matrixByRows(2, 2, {1, 0.5, 3, -0.25}, {"North1  ", "South   "},
                                             {"Acer    ", "Betula  "}));
    fwtest::writeFile(p / "species.txt", kSpecies);
    p.run(with(with(kExport, {"ExpDbsNumbers=0", "ExpDbsDelimiter=2"}), settings));
    ASSERT_EQ(p.code, 0) << p.err;
    const std::string r = p.result();
    const std::string how = settings == compact ? "left out" : "written";
    EXPECT_NE(r.find("     Note:       2 non-zero value(s) below 1 in magnitude were " + how +
                     " as 0 in the integer form;\r\n     the first is 0.5 in row     1 (North1), "
                     "column Betula.  Real numbers keep them.\r\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("Export completed"), std::string::npos);
  }
}

// The real form's 12 columns write 10000002.7 as 0.100000E+08: every value whose digits
// before the decimal point the field does not give back is counted, whole or not, and the
// first is quoted as the worksheet holds it, not as its single (10000003); a value whose
// decimals alone are shortened (1234.56789 as 1234.5679) is not counted.
TEST(PorterList, TheRealFormCountsEveryValueItShortensAndQuotesItAsTyped) {
  const int rows = 8, cols = 7;  // 48 values beyond the field, and one column of decimals
  std::vector<double> v;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      v.push_back(j == cols - 1 ? 1234.56789 : 10000002.7 + 100 * (i * cols + j));
  Matrix m = fwtest::matrixByRows(rows, cols, v);
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  Porter p;
  fwtest::writeMatrix(p / "m.wk1", m);
  p.run(with(kListExport, {"ExpDbsNumbers=1"}));
  ASSERT_EQ(p.code, 0) << p.err;
  const std::string r = p.result();
  EXPECT_NE(r.find("     Note:      48 value(s) have more digits before the decimal point than "
                   "the list format's field of 12 columns writes;\r\n     the first: Row 1 ("),
            std::string::npos)
      << r;
  EXPECT_NE(r.find(") holds 10000002.7 in the column \""), std::string::npos) << r;
  EXPECT_NE(r.find("\", written as 0.100000E+08.\r\n"), std::string::npos) << r;
  const std::string out = fwtest::readFile(p / "out.txt");
  EXPECT_NE(out.find("1234.5679"), std::string::npos);
  EXPECT_NE(out.find("0.100000E+08"), std::string::npos);
}

// ---- imports that would write a worksheet no engine reads ------------------------------

// Each import below used to report success and leave a TEMP.WK1 that the engines' reader
// refuses. Now the import is refused with a message naming the fault, and no worksheet is
// offered; every import that succeeds leaves one the engines' reader takes.
TEST(PorterImport, WorksheetsNoEngineReadsAreRefusedAtImport) {
  const std::string oldHead = "  2Plots   \r\n  2Species \r\n";
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> settings;
    std::string error;  // empty: the import succeeds
  };
  const Case cases[] = {
      {"comma-delimited, a type letter no reader takes",
       "3,Plots\r\n2,Species\r\n,Q,X\r\n,A,B\r\nr1,1,2\r\nr2,3,4\r\nr3,5,6\r\n",
       with(kImport, {"FileType=4"}),
       "Error reading CSV file.\r\nError reading variable types.\r\n@in.txt\r\nline 3: expected "
       "an empty field and a type (Q, C or M) for each of the 2 columns, found \"X\"\r\n"},
      {"comma-delimited, a plain table as R's write.csv saves it",
       "\"\",\"Acer\",\"Betula\"\n\"1\",1,2\n\"2\",3,4\n", with(kImport, {"FileType=4"}),
       "Error reading CSV file.\r\nError in matrix definition lines.\r\n@in.txt\r\nline 1: "
       "expected the number of rows and the rows' label, as in \"30,Plots\"\r\nA plain table "
       "(the column names in its first line, then one line per sample unit with its name first) "
       "goes in through File > Import Matrix with the format \"List (Database)\": choose the "
       "method \"Create list format spreadsheet\", type the labels of the rows and the columns in "
       "\"Rows are\" and \"Columns are\", and tick the delimiters \"Comma\" and \"Double "
       "quotes\".\r\n"},
      {"comma-delimited, counts larger than the file",
       "32767,Plots\r\n2,Species\r\n,Q,Q\r\n,A,B\r\nr1,1,2\r\n", with(kImport, {"FileType=4"}),
       "Error reading CSV file.\r\nThe counts of rows and columns are larger than the file "
       "holds.\r\n@in.txt\r\nline 2: expected counts of rows and columns that the file can "
       "hold\r\n"},
      {"old format, a row format giving blank row names",
       oldHead + padded("(A0,2F8.3)", 68) + "\r\n" + padded("(A8, 1(/10F8.3))", 68) +
           "\r\n   1.000   2.000\r\n   3.000   4.000\r\nSp1     \r\nSp2     \r\n",
       with(kImport, {"FileType=0"}),
       "Error writing new matrix.\r\n Row:     1\r\nA row name is blank; every row needs a "
       "name.\r\n"},
      {"list format, an empty file", "", with(kListImport, {"ImpDbsComma=1"}),
       "Error with import file.\r\nMatrix too small.\r\n"},
      {"list format, a line of field names only", "Plot,Species,Value\r\n",
       with(kListImport, {"ImpDbsComma=1", "ImpDbsFirstLine=1"}),
       "Error with import file.\r\nMatrix too small.\r\n"},
      {"comma-delimited, readable",
       "3,Plots\r\n2,Species\r\n,Q,C\r\n,A,B\r\nr1,1,2\r\nr2,3,4\r\nr3,5,6\r\n",
       with(kImport, {"FileType=4"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(c.settings);
    if (c.error.empty()) {
      ASSERT_EQ(p.code, 0) << p.err;
      EXPECT_NO_THROW(readMatrix(p / fw::files::kTemp));
      continue;
    }
    EXPECT_EQ(p.code, 1);
    // "@" stands for the working folder.
    std::string expected = c.error;
    if (const std::size_t at = expected.find('@'); at != std::string::npos)
      expected.replace(at, 1, (p / "").string());
    EXPECT_EQ(p.error(), expected);
    EXPECT_FALSE(p.has(fw::files::kTemp));  // not even an empty one
  }
}

namespace {

using namespace portertest;

// Every value of a file that a later step reads back (the condensed file of the second
// stages, the comma-delimited file and the add-ins' exchange) comes back as the very single
// it was, at every scale: proportions of a row (1/12 is 0.08333334 in 8 decimals, which
// reads back as the next single up; 0.0833333 in 7 digits, one below), integer counts
// times 0.0005, values near the levels a user sets (19999.996 is 20000 in 7 digits), and
// values from 1e-30 to 1e30 and the edges of single precision.
TEST(PorterExports, ExchangedFilesGiveBackEverySingle) {
  const std::vector<float> scales = {1e-30f,     3.3e-29f,   1e-20f,     7.7e-6f,     1e-5f,
                                     0.00025f,   0.0123457f, 1.0f / 7,   2.0f / 3,    1.0f / 12,
                                     12345.679f, 19999.996f, 2345.6785f, 123456.7f,   16777215.0f,
                                     1e20f,      1e30f,      3.4e38f,    1.1755e-38f, 5e-6f};
  std::vector<double> wide;
  for (float v : scales) wide.insert(wide.end(), {v, 1.0});
  // Counts 1..9 with some zeros in every row and column, as relativized by row totals,
  // and the same counts at a unit of 0.0005.
  const int rows = 12, cols = 15;
  std::vector<double> relative, unit;
  for (int i = 0; i < rows; ++i) {
    float total = 0;
    std::vector<float> counts;
    for (int j = 0; j < cols; ++j) {
      counts.push_back(static_cast<float>((i * 7 + j * 13 + 3) % 11 > 1 ? (i + 2 * j) % 9 + 1 : 0));
      total += counts.back();
    }
    for (float c : counts) {
      relative.push_back(c / total);
      unit.push_back(c * 0.0005f);
    }
  }
  const std::vector<Matrix> matrices = {
      fwtest::matrixByRows(static_cast<int>(scales.size()), 2, wide),
      fwtest::matrixByRows(rows, cols, relative), fwtest::matrixByRows(rows, cols, unit)};
  struct Form {
    const char* name;
    std::vector<std::string> out, in;
    std::string sheet = fw::files::kTemp;
  };
  const Form forms[] = {
      {"condensed", {"FileType=2"}, with(kImport, {"FileType=2"})},
      {"comma-delimited", {"FileType=4"}, with(kImport, {"FileType=4"})},
      {"the add-ins' exchange",
       {"FileType=5"},
       with(kImport, {"FileType=5", "ImportExportWorkFile=@back.wk1"}),
       "back.wk1"},
  };
  for (const Form& f : forms)
    for (const Matrix& m : matrices) {
      SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(m.nrows) + " rows");
      Porter p;
      fwtest::writeMatrix(p / "m.wk1", m);
      p.run(with(with(kExport, {"ExportName=@in.txt"}), f.out));
      ASSERT_EQ(p.code, 0) << p.err << p.error();
      p.run(f.in);
      ASSERT_EQ(p.code, 0) << p.err << p.error();
      const Matrix back = readMatrix(p / f.sheet);
      ASSERT_EQ(back.xmat.size(), m.xmat.size());
      int off = 0;
      for (std::size_t k = 0; k < m.xmat.size(); ++k)
        if (back.xmat[k] != m.xmat[k] && ++off <= 3)
          ADD_FAILURE() << "cell " << k << ": " << m.xmat[k] << " came back as " << back.xmat[k];
      EXPECT_EQ(off, 0) << "cells that came back as another single";
    }
}

// ---- the edges of single precision ---------------------------------------------------

// The largest single and the smallest normal one, with the next single inside each, of
// either sign, as the engines accept them, go out through every export and come back
// within single precision's range: from the old, condensed and comma-delimited forms (nine
// digits; the condensed file takes them where seven would not give the single back) as
// they are; from the forms of six digits (list, compact) rounded to them, where
// 1.17549435e-38, whose digits round below the range (1.17549e-38, which would read back
// as a denormal), is written one unit up in its last digit instead (1.17550e-38). The
// export's text of the largest and the smallest, put one unit beyond, is refused by the
// import (a single's 1.7e38 more is infinity).
TEST(PorterExports, TheEdgesOfSinglePrecisionComeBackFromEveryExport) {
  constexpr float kMax = std::numeric_limits<float>::max(),
                  kMin = std::numeric_limits<float>::min();
  const float maxIn = std::nextafter(kMax, 0.0f), minIn = std::nextafter(kMin, 1.0f);
  // Acer and Betula hold the edges, Carex keeps every row from summing to 0.
  const std::vector<float> acer = {kMax, kMin, -maxIn, -minIn};
  std::vector<double> values;
  for (float v : acer) values.insert(values.end(), {v, -v, 1.0});
  const Matrix m =
      fwtest::matrixByRows(4, 3, values, {"P1      ", "P2      ", "P3      ", "P4      "},
                           {"Acer    ", "Betula  ", "Carex   "});
  const std::vector<float> six = {3.40282e38f, 1.1755e-38f, -3.40282e38f, -1.1755e-38f};
  const std::vector<std::string> compact = {"FileType=1", "SpeciesFile=@species.txt"};
  const std::vector<std::string> listImport =
      with(kListImport,
           {"ImpDbsMethod=0", "ImpDbsFirstLine=1", "ImpDbsComma=1", "ImpDbsDoubleQuotes=1"});
  const std::vector<std::string> listExport = {"FileType=3", "ExpDbsDelimiter=1",
                                               "ExpDbsQuotedStrings=1", "ExpDbsOmitZeros=0"};
  struct Form {
    const char* name;
    std::vector<std::string> out, in;  // no import: read back by the format's own rules
    const std::vector<float>& back;    // Acer as it comes back
    const char *largest, *beyond, *smallest, *below;  // texts in the export, and put beyond
  };
  const Form forms[] = {
      {"old",
       {"FileType=0"},
       with(kImport, {"FileType=0"}),
       acer,
       " 0.340282347E+39",
       " 0.340282357E+39",
       " 0.117549435E-37",
       " 0.117549421E-37"},
      {"comma-delimited",
       {"FileType=4"},
       with(kImport, {"FileType=4"}),
       acer,
       ",3.40282347E+38,",
       ",3.40282357E+38,",
       ",1.17549435E-38,",
       ",1.17549421E-38,"},
      {"condensed",
       {"FileType=2"},
       with(kImport, {"FileType=2"}),
       acer,
       "0.340282347E+39",
       "0.340282357E+39",
       "0.117549435E-37",
       "0.117549421E-37"},
      {"list, reals", with(listExport, {"ExpDbsNumbers=1"}), listImport, six, "0.340282E+39",
       "0.340283E+39", "0.117550E-37", "0.117549E-37"},
      {"list, exponent form", with(listExport, {"ExpDbsNumbers=2"}), listImport, six,
       "0.340282E+39", "0.340283E+39", "0.117550E-37", "0.117549E-37"},
      {"compact, reals", with(compact, {"ExpDbsNumbers=1"}), {}, six, "0.340282E+39", "", "", ""},
      {"compact, exponent form",
       with(compact, {"ExpDbsNumbers=2"}),
       {},
       six,
       "0.340282E+39",
       "",
       "",
       ""},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", m);
    fwtest::writeFile(p / "species.txt", kSpecies);
    p.run(with(with(kExport, {"ExportName=@in.txt"}), f.out));
    ASSERT_EQ(p.code, 0) << p.err;
    const std::string file = p.read("in.txt");
    EXPECT_NE(file.find(f.largest), std::string::npos) << file;
    std::vector<float> got;
    if (f.in.empty()) {
      for (const CompactRecord& r : readCompact(file, false))
        for (const auto& [species, v] : r.pairs)
          if (species == 1) got.push_back(v);
    } else {
      EXPECT_NE(file.find(f.smallest), std::string::npos) << file;
      p.run(f.in);
      EXPECT_EQ(p.code, 0) << p.error() << file;
      if (p.code != 0) continue;
      const Matrix back = readMatrix(p / fw::files::kTemp);
      ASSERT_EQ(back.nrows, 4);
      ASSERT_EQ(back.ncols, 3);
      for (int i = 0; i < 4; ++i) {
        got.push_back(back.x(i, 0));
        EXPECT_EQ(back.x(i, 1), -f.back[static_cast<std::size_t>(i)]) << i;
      }
      // One unit beyond the range in the last digit: refused, by the value.
      for (const auto& [edge, beyond, message] :
           {std::tuple{f.largest, f.beyond, "too large for single precision"},
            std::tuple{f.smallest, f.below, "below single precision"}}) {
        std::string changed = file;
        changed.replace(changed.find(edge), std::string(edge).size(), beyond);
        fwtest::writeFile(p / "in.txt", changed);
        p.run(f.in);
        EXPECT_EQ(p.code, 1) << beyond;
        EXPECT_NE(p.error().find(message), std::string::npos) << p.error();
      }
    }
    EXPECT_EQ(got, f.back);
  }
}

// A field of 70,000 characters anywhere in an imported file (in place of each field in turn,
// or one field too many at the end of each line), in the comma-delimited and the list
// formats: what the run tells and reports quotes at most the first 60 characters of it,
// saying how long it is, and neither the error file nor the report grows with it.
TEST(PorterImports, AFieldOfSeventyThousandCharactersIsQuotedCut) {
  struct Format {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
  };
  const Format formats[] = {
      {"comma-delimited", with(kImport, {"FileType=4"}), kSmallCsv},
      {"list",
       with(kListImport, {"ImpDbsComma=1", "ImpDbsRows=Rows", "ImpDbsCols=Cols", "ImpDbsMethod=0"}),
       "plot1,sp1,3\r\nplot1,sp2,5\r\nplot2,sp1,1\r\n"},
  };
  const std::string huge(70000, 'Z');
  const std::string said = "... (70,000 characters)";
  for (const Format& f : formats) {
    const std::vector<std::string_view> lines = fw::text::splitLines(f.file);
    std::vector<std::string> variants;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      std::vector<std::string> fields;
      fw::csv::split(lines[l], fields);
      const auto file = [&](const std::string& line) {
        std::string out;
        for (std::size_t k = 0; k < lines.size(); ++k)
          out += (k == l ? line : std::string(lines[k])) + "\r\n";
        return out;
      };
      for (std::size_t k = 0; k < fields.size(); ++k) {
        std::string line;
        for (std::size_t j = 0; j < fields.size(); ++j)
          line += (j ? "," : "") + (j == k ? huge : fields[j]);
        variants.push_back(file(line));
      }
      variants.push_back(file(std::string(lines[l]) + "," + huge));
    }
    int quoted = 0;
    for (std::size_t v = 0; v < variants.size(); ++v) {
      SCOPED_TRACE(std::string(f.name) + ", variant " + std::to_string(v));
      Porter p;
      fwtest::writeFile(p / "in.txt", variants[v]);
      p.run(f.settings);
      for (const std::string& told : {p.error(), p.result(), p.told()}) {
        EXPECT_LT(told.size(), 4000u);
        const std::size_t at = told.find(std::string(61, 'Z'));
        EXPECT_EQ(at, std::string::npos) << told.substr(at < 200 ? 0 : at - 200, 260);
        if (told.find(std::string(60, 'Z') + said) != std::string::npos) ++quoted;
      }
    }
    EXPECT_GT(quoted, 0) << f.name << ": no message quoted the field";
  }
}

}  // namespace
