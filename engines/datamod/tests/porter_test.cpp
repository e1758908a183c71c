// PORTER run the way the program runs it, through the test driver: the options
// file from the settings writer, the engine loaded with the gauge. Exports are
// compared with files written by hand, imports are read back through the
// worksheet reader, and the option and error matrix of the engine is a table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "porter_fixture.h"

namespace {

using namespace portertest;

TEST(PorterCsv, ExportGivesTheHandWrittenFileAndTheReport) {
  Porter p;
  fwtest::writeMatrix(p / "beetles.wk1", smallMatrix());
  p.run({"ImportExportOption=2", "FileType=4", "ExportName=@beetles.csv",
         "ImportExportWorkFile=@beetles.wk1"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_EQ(p.read("beetles.csv"), kSmallCsv);
  const auto r = lines(p.read(fw::files::kResult));
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[0], "");
  EXPECT_EQ(r[1], "");
  EXPECT_EQ(r[2], kStars31 + " Exporting Data " + kStars31);
  EXPECT_EQ(r[3].substr(0, 11), "Fenwix, 5.0");
  EXPECT_EQ(r[4], " 9 Mar 2026, 14:05");
  EXPECT_EQ(r[5], "");
  EXPECT_EQ(r[6], "     Exporting from main matrix.");
  EXPECT_EQ(r[7], "");
  EXPECT_EQ(r[8], "     Output file: " + padded((p / "beetles.csv").string(), 240));
  EXPECT_EQ(r[9], "     Comma-separated values format");
  EXPECT_EQ(r[10], "");
  EXPECT_EQ(r[11], kStars30 + " Export completed " + kStars30);
}

TEST(PorterCsv, ImportReadsBackToTheSameNamesTypesAndValues) {
  Porter p;
  fwtest::writeFile(p / "beetles.csv", kSmallCsv);
  p.run({"ImportExportOption=1", "FileType=4", "ImportName=@beetles.csv", "ModifyOption=0"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_FALSE(p.has(fw::files::kResult));  // the comma-delimited import writes no report
  EXPECT_FALSE(p.has(fw::files::kTemp2));
  expectSameMatrix(readMatrix(p / fw::files::kTemp), smallMatrix());
}

TEST(PorterCsv, AddInExchangeBothWaysWithoutReport) {
  Porter p;
  fwtest::writeMatrix(p / "m.wk1", smallMatrix());
  p.run({"ImportExportOption=2", "FileType=5", "ExportName=@WORK.CSV",
         "ImportExportWorkFile=@m.wk1"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_EQ(p.read(fw::files::kWorkCsv), kSmallCsv);
  EXPECT_FALSE(p.has(fw::files::kResult));
  // Values beyond the fixed field come back whole from their exponent form.
  Matrix big = smallMatrix();
  big.x(0, 0) = 123456792.0f;
  big.x(2, 1) = -98765432.0f;
  fwtest::writeMatrix(p / "big.wk1", big);
  p.run({"ImportExportOption=2", "FileType=5", "ExportName=@TEMP.CSV",
         "ImportExportWorkFile=@big.wk1"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_EQ(p.read(fw::files::kTempCsv).find('*'), std::string::npos);
  p.run({"ImportExportOption=1", "FileType=5", "ImportName=@TEMP.CSV",
         "ImportExportWorkFile=@back.wk1", "ModifyOption=2"});
  ASSERT_EQ(p.code, 0) << p.err;
  expectSameMatrix(readMatrix(p / "back.wk1"), big);
}

TEST(PorterCsv, NamesHoldingACommaOrAQuoteComeBackInTheirColumns) {
  // Unquoted, "Acer, re" would split into two names and every name after it
  // would stand over the wrong column.
  Porter p;
  Matrix m = smallMatrix();
  m.arows = "Stands,N";
  m.rowname[1] = "N2 \"wet\"";
  m.colname[0] = "Acer, re";
  m.colname[1] = "B\"ula,  ";
  fwtest::writeMatrix(p / "m.wk1", m);
  p.run(
      {"ImportExportOption=2", "FileType=4", "ExportName=@out.csv", "ImportExportWorkFile=@m.wk1"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_EQ(lines(p.read("out.csv"))[3], ",\"Acer, re\",\"B\"\"ula,\",Habitat");
  p.run({"ImportExportOption=1", "FileType=4", "ImportName=@out.csv", "ModifyOption=0"});
  ASSERT_EQ(p.code, 0) << p.err;
  expectSameMatrix(readMatrix(p / fw::files::kTemp), m);
}

TEST(PorterCsv, ARowBeyondTheCountIsReportedWithItsRow) {
  Porter p;
  fwtest::writeFile(p / "in.csv", "\xEF\xBB\xBF" + kSmallCsv + "East,1,2,3,\r\n");
  p.run({"ImportExportOption=1", "FileType=4", "ImportName=@in.csv", "ModifyOption=0"});
  // The file, the line and what the layout expects there.
  EXPECT_EQ(p.error(), "Error reading CSV file.\r\nData read error.\r\n" + (p / "in.csv").string() +
                           "\r\nline 8: expected no row after the 3 rows that line 1 counts\r\n");
  EXPECT_EQ(p.code, 1);
}

TEST(PorterCsv, ThirtyByFortyFileComesBackByteForByte) {
  // The program's import then export of a 30 x 40 file in the writer's own layout.
  std::string csv =
      "30,Quadrats" + std::string(39, ',') + "\r\n40,Taxa" + std::string(39, ',') + "\r\n";
  std::string types, names;
  for (int j = 1; j <= 40; ++j) {
    types += j % 7 == 0 ? ",C" : ",Q";
    names += ",T" + std::to_string(j);
  }
  csv += types + "\r\n" + names + "\r\n";
  for (int i = 1; i <= 30; ++i) {
    csv += "Q" + std::to_string(i) + ",";
    for (int j = 1; j <= 40; ++j) {
      // k eighths, exact in binary and in 8 decimals, written as the writer writes them.
      const int k = (i * 37 + j * 11) % 97 - 20;
      const int a = k < 0 ? -k : k;
      const char* frac[] = {"", "125", "25", "375", "5", "625", "75", "875"};
      csv += (k < 0 ? "-" : "") + std::to_string(a / 8) + "." + frac[a % 8] + ",";
    }
    csv += "\r\n";
  }
  Porter p;
  fwtest::writeFile(p / "field.csv", csv);
  p.run({"ImportExportOption=1", "FileType=4", "ImportName=@field.csv", "ModifyOption=0"});
  ASSERT_EQ(p.code, 0) << p.err;
  fs::copy_file(p / fw::files::kTemp, p / "field.wk1");
  p.run({"ImportExportOption=2", "FileType=4", "ExportName=@again.csv",
         "ImportExportWorkFile=@field.wk1"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_EQ(p.read("again.csv"), csv);
}

// A 3 x 25 matrix whose values three decimals hold exactly.
Matrix wideMatrix() {
  Matrix m;
  m.arows = "Plots   ";
  m.acols = "Species ";
  m.allocate(3, 25);
  m.rowname = {"A1      ", "B2      ", "C3      "};
  for (int j = 0; j < 25; ++j) {
    m.colname[j] = padded("Sp" + std::to_string(j + 1), 8);
    for (int i = 0; i < 3; ++i) m.x(i, j) = (i - 1) * 125.5f + j * 0.125f;
  }
  m.vartype = std::string(25, 'Q');
  return m;
}

TEST(PorterOld, ExportAndImportOfTwentyFiveColumns) {
  Porter p;
  Matrix m = wideMatrix();
  m.vartype[3] = 'C';  // the format carries no types: it comes back as Q
  fwtest::writeMatrix(p / "wide.wk1", m);
  p.run({"ImportExportOption=2", "FileType=0", "ExportName=@wide.txt",
         "ImportExportWorkFile=@wide.wk1"});
  ASSERT_EQ(p.code, 0) << p.err;
  const auto f = lines(p.read("wide.txt"));
  ASSERT_EQ(f.size(), 4u + 3 * 4 + 25);
  EXPECT_EQ(f[0], "  3Plots   ");
  EXPECT_EQ(f[1], " 25Species ");
  // -125.500 fills eight columns: the field widens by one so that each keeps a blank.
  EXPECT_EQ(f[2], padded("(A8, 3(/10F9.3))", 68));
  EXPECT_EQ(f[3], padded("(A8, 1(/10F9.3))", 68));
  EXPECT_EQ(f[4], "A1      ");
  EXPECT_EQ(f[5],
            " -125.500 -125.375 -125.250 -125.125 -125.000 -124.875 -124.750 -124.625 -124.500 "
            "-124.375");
  EXPECT_EQ(f[7], " -123.000 -122.875 -122.750 -122.625 -122.500");
  EXPECT_EQ(f[12], "C3      ");
  EXPECT_EQ(f[16], "Sp1     ");
  EXPECT_NE(p.read(fw::files::kResult).find("     Old Fenwix format\r\n"), std::string::npos);

  p.run({"ImportExportOption=1", "FileType=0", "ImportName=@wide.txt", "ModifyOption=0"});
  ASSERT_EQ(p.code, 0) << p.err;
  expectSameMatrix(readMatrix(p / fw::files::kTemp), wideMatrix());
  EXPECT_FALSE(p.has(fw::files::kTemp2));
  const std::string r = p.read(fw::files::kResult);
  EXPECT_NE(r.find(kStars31 + " Importing Data " + kStars31), std::string::npos);
  EXPECT_NE(r.find("     Importing into main matrix.\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\n" + kStars30 + " Import completed " + kStars30 + "\r\n"),
            std::string::npos);
}

TEST(PorterOld, MoreThan999ColumnsAreRefusedBeforeAnythingIsWritten) {
  Porter p;
  Matrix m;
  m.arows = "Rows";
  m.acols = "Columns";
  m.allocate(2, 1000);
  for (int j = 0; j < 1000; ++j) m.colname[j] = "c" + std::to_string(j);
  m.rowname = {"r1", "r2"};
  m.vartype.assign(1000, 'Q');
  fwtest::writeMatrix(p / "huge.wk1", m);
  fwtest::writeFile(p / "keep.txt", "an older export\r\n");
  p.run({"ImportExportOption=2", "FileType=0", "ExportName=@keep.txt",
         "ImportExportWorkFile=@huge.wk1"});
  EXPECT_EQ(p.code, 1);
  EXPECT_EQ(p.error(),
            "Error with export file.\r\nMatrix too large.\r\nThe matrix has 2 rows and 1,000 "
            "columns; the old format holds at most 999 of each.\r\n");
  EXPECT_EQ(p.read("keep.txt"), "an older export\r\n");
}

const std::string kTwoBlocks =
    "  2Plots   \r\n"
    "  3Species \r\n"
    "(A8,3F6.1)\r\n"
    "(A8,3F6.1)\r\n"
    "North    1.0   2.0   3.0\r\n"
    "South    4.0   5.0   6.0\r\n"
    "Acer\r\nBetula\r\nCarex\r\n"
    "  2Plots   \r\n"
    "  1Soil    \r\n"
    "(F6.2)\r\n"
    "C\r\n"
    "  1.00\r\n"
    "  2.00\r\n"
    "pH\r\n";

TEST(PorterOld, SecondBlockBecomesTheSecondMatrixOnlyFromAMainImport) {
  Porter p;
  fwtest::writeFile(p / "two.txt", kTwoBlocks);
  p.run({"ImportExportOption=1", "FileType=0", "ImportName=@two.txt", "ModifyOption=0"});
  ASSERT_EQ(p.code, 0) << p.err;
  const Matrix second = readMatrix(p / fw::files::kTemp2);
  EXPECT_EQ(second.rowname, (std::vector<std::string>{"North   ", "South   "}));
  EXPECT_EQ(second.colname, (std::vector<std::string>{"pH      "}));
  EXPECT_EQ(second.vartype.substr(0, 1), "C");
  EXPECT_EQ(second.xmat, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(readMatrix(p / fw::files::kTemp).xmat, (std::vector<float>{1, 2, 3, 4, 5, 6}));

  // Into the second matrix: the first block is TEMP2.WK1 and stays so.
  p.run({"ImportExportOption=1", "FileType=0", "ImportName=@two.txt", "ModifyOption=1"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_FALSE(p.has(fw::files::kTemp));
  EXPECT_EQ(readMatrix(p / fw::files::kTemp2).xmat, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_NE(p.read(fw::files::kResult)
                .find("     Warning: the second matrix in the file was not imported:"),
            std::string::npos);

  // A block that fits neither count of the first is skipped with the warning.
  std::string odd = kTwoBlocks;
  odd.replace(odd.find("  2Plots   \r\n  1Soil"), 3, "  7");
  fwtest::writeFile(p / "odd.txt", odd);
  p.run({"ImportExportOption=1", "FileType=0", "ImportName=@odd.txt", "ModifyOption=0"});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_TRUE(p.has(fw::files::kTemp));
  EXPECT_FALSE(p.has(fw::files::kTemp2));
  EXPECT_NE(p.read(fw::files::kResult).find("its 7 rows match neither the rows nor the columns"),
            std::string::npos);
}

// A damaged file is named with the line at fault, in either block.
TEST(PorterOld, ErrorsNameTheFileAndTheLine) {
  struct Case {
    const char* name;
    std::string from, to;  // kTwoBlocks with this text replaced
    std::string error;
  };
  const Case cases[] = {
      {"a value of the first block", "   5.0", "   5,0",
       "Error reading main matrix.\r\n Row:     2\r\nData read error.\r\n@two.txt\r\n"
       "Line 6, in row 2: a field does not read by the row format.\r\n"},
      {"a value of the second block", "  2.00", "  2,00",
       "Error reading second matrix.\r\n Row:     2\r\nData read error.\r\n@two.txt\r\n"
       "Line 15, in row 2 of the second matrix: a field does not read by its row format.\r\n"},
      {"the second block's names missing", "pH\r\n", "",
       "Error reading second matrix.\r\nOut of data, unexpected end of file.\r\n@two.txt\r\n"
       "The file ends after line 15, in the column names.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    std::string text = kTwoBlocks;
    text.replace(text.find(c.from), c.from.size(), c.to);
    fwtest::writeFile(p / "two.txt", text);
    p.run({"ImportExportOption=1", "FileType=0", "ImportName=@two.txt", "ModifyOption=0"});
    std::string expected = c.error;
    expected.replace(expected.find('@'), 1, (p / "").string());
    EXPECT_EQ(p.error(), expected);
  }
}

// Which files each combination of direction, format and matrix writes, or which
// error it reports. FileType and ModifyOption are the settings' zero-based values.
TEST(PorterOptions, DirectionFormatAndMatrixMatrix) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string error;                 // the error file, empty on success
    std::vector<const char*> present;  // files written
    std::vector<const char*> absent;
  };
  const std::string notRecognized = "Options from Fenwix options file not recognized\r\n";
  // A format the dialog does not offer is named by the options reader.
  const std::string kFormat7 =
      "Error reading Fenwix options file.\r\nItem:    35\r\nThe option \"FileType\" is 6, outside "
      "its range: a whole number from 0 to 5.\r\n";
  const std::vector<std::string> imp = {"ImportExportOption=1", "ImportName=@in.csv"};
  const std::vector<std::string> exp = {"ImportExportOption=2", "ExportName=@out.txt",
                                        "ImportExportWorkFile=@m.wk1"};
  auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
  };
  const Case cases[] = {
      {"direction 0",
       {"ImportExportOption=0", "FileType=4"},
       notRecognized,
       {},
       {fw::files::kTemp, fw::files::kResult}},
      {"direction 3",
       {"ImportExportOption=3", "FileType=4"},
       notRecognized,
       {},
       {fw::files::kTemp}},
      {"import csv, main",
       with(imp, {"FileType=4", "ModifyOption=0", "ImportExportWorkFile=@x.wk1"}),
       "",
       {fw::files::kTemp},
       {fw::files::kTemp2, "x.wk1", fw::files::kResult}},
      {"import csv, second",
       with(imp, {"FileType=4", "ModifyOption=1"}),
       "",
       {fw::files::kTemp2},
       {fw::files::kTemp}},
      {"import csv, matrix 3",
       with(imp, {"FileType=4", "ModifyOption=2"}),
       "Error reading Fenwix options file\r\n",
       {},
       {fw::files::kTemp, fw::files::kTemp2}},
      {"import exchange, matrix 3",
       with(imp, {"FileType=5", "ModifyOption=2", "ImportExportWorkFile=@x.wk1"}),
       "",
       {"x.wk1"},
       {fw::files::kTemp, fw::files::kTemp2, fw::files::kResult}},
      // The message names the file and why it cannot be read.
      {"import missing file",
       {"ImportExportOption=1", "FileType=4", "ImportName=@none.csv"},
       "Error with import file.\r\nCould not find or open input file.\r\n@none.csv: " +
           std::make_error_code(std::errc::no_such_file_or_directory).message() + "\r\n",
       {},
       {fw::files::kTemp}},
      {"import a folder",
       {"ImportExportOption=1", "FileType=0", "ImportName=@sub"},
       "Error with import file.\r\nCould not find or open input file.\r\n@sub is a folder, "
       "not a file.\r\n",
       {},
       {fw::files::kTemp}},
      {"import without a name",
       {"ImportExportOption=1", "FileType=2", "ImportName= "},
       "Error with import file.\r\nCould not find or open input file.\r\n"
       "No file was named for the import.\r\n",
       {},
       {fw::files::kTemp}},
      {"import compact",
       with(imp, {"FileType=1"}),
       "Program flow should never come here.\r\n",
       {},
       {}},
      {"import condensed",
       with(imp, {"FileType=2"}),
       "Error reading decorana condensed format.\r\nCheck contents of data file.\r\n@in.csv\r\n"
       "Line 2: its data format cannot be read.\r\n",
       {},
       {}},
      {"import list, no delimiter",
       with(imp, {"FileType=3", "ImpDbsTab=0", "ImpDbsComma=0", "ImpDbsSpace=0",
                  "ImpDbsSemicolon=0", "ImpDbsDoubleQuotes=0"}),
       "Database file must have delimiters\r\n",
       {fw::files::kResult},
       {fw::files::kTempDat}},
      {"import format 7", with(imp, {"FileType=6"}), kFormat7, {}, {}},
      {"import damaged",
       {"ImportExportOption=1", "FileType=4", "ImportName=@bad.csv"},
       "Error reading CSV file.\r\nData read error.\r\n@bad.csv\r\n"
       "line 6: expected a number in column 1 of row 2\r\n",
       {},
       {}},
      {"export csv",
       with(exp, {"FileType=4"}),
       "",
       {"out.txt", fw::files::kResult},
       {fw::files::kTemp}},
      {"export exchange", with(exp, {"FileType=5"}), "", {"out.txt"}, {fw::files::kResult}},
      {"export old", with(exp, {"FileType=0"}), "", {"out.txt", fw::files::kResult}, {}},
      {"export compact, no species file",
       with(exp, {"FileType=1"}),
       "Error reading species file for compact format.\r\nCould not find or open input file.\r\n",
       {fw::files::kResult},
       {"out.txt"}},
      {"export condensed", with(exp, {"FileType=2"}), "", {"out.txt", fw::files::kResult}, {}},
      {"export list", with(exp, {"FileType=3"}), "", {"out.txt", fw::files::kResult}, {}},
      {"export format 7", with(exp, {"FileType=6"}), kFormat7, {}, {}},
      {"export missing worksheet",
       {"ImportExportOption=2", "FileType=4", "ExportName=@out.txt",
        "ImportExportWorkFile=@none.wk1"},
       "Error reading main matrix.\r\nCould not find or open input file.\r\n",
       {},
       {fw::files::kResult}},
      {"export second, missing",
       {"ImportExportOption=2", "FileType=4", "ExportName=@out.txt", "ModifyOption=1"},
       "Error reading second matrix.\r\nCould not find or open input file.\r\n",
       {},
       {}},
      {"export default, matrix 3",
       {"ImportExportOption=2", "FileType=4", "ExportName=@out.txt", "ModifyOption=2"},
       "Error reading Fenwix options file\r\n",
       {},
       {}},
      {"export without a name",
       {"ImportExportOption=2", "FileType=4", "ExportName=", "ImportExportWorkFile=@m.wk1"},
       "Error with export file.\r\nError opening output file.\r\nNo file was named for the "
       "export.\r\n",
       {},
       {fw::files::kResult}},
      {"export into no folder",
       {"ImportExportOption=2", "FileType=4", "ExportName=@no/out.txt",
        "ImportExportWorkFile=@m.wk1"},
       "Error with export file.\r\nError opening output file.\r\n",
       {},
       {fw::files::kResult}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.csv", kSmallCsv);
    fwtest::writeFile(p / "bad.csv", "3,S\r\n2,T\r\n,Q,Q\r\n,a,b\r\nr1,1,2\r\nr2,,2\r\nr3,1,2\r\n");
    fwtest::writeMatrix(p / "m.wk1", smallMatrix());
    fs::create_directory(p / "sub");
    p.run(c.settings);
    // An output file that cannot be made is named on a last line, with the system's reason.
    const std::string named =
        "Could not create a new file beside " + (p / "no/out.txt").string() + ": " +
        std::make_error_code(std::errc::no_such_file_or_directory).message() + "\r\n";
    // "@" stands for the working folder, where the files named by a message are.
    std::string expected = c.error;
    if (const std::size_t at = expected.find('@'); at != std::string::npos)
      expected.replace(at, 1, (p / "").string());
    EXPECT_EQ(p.error(), expected == "Error with export file.\r\nError opening output file.\r\n"
                             ? expected + named
                             : expected);
    EXPECT_EQ(p.code, c.error.empty() ? 0 : 1) << p.err;
    for (const char* f : c.present) EXPECT_TRUE(p.has(f)) << f;
    for (const char* f : c.absent) EXPECT_FALSE(p.has(f)) << f;
  }
}

TEST(PorterOptions, ACancelAtAnyGaugeCallEndsTheRun) {
  // Every gauge call of an import and of an export in turn answers with a cancel.
  const std::vector<std::vector<std::string>> runs = {
      {"ImportExportOption=1", "FileType=4", "ImportName=@in.csv"},
      {"ImportExportOption=1", "FileType=0", "ImportName=@in.txt"},
      {"ImportExportOption=1", "FileType=2", "ImportName=@in.con"},
      {"ImportExportOption=1", "FileType=3", "ImportName=@in.lst", "ImpDbsMethod=1"},
      {"ImportExportOption=2", "FileType=2", "ExportName=@out.txt", "ImportExportWorkFile=@m.wk1"},
      {"ImportExportOption=2", "FileType=3", "ExportName=@out.txt", "ImportExportWorkFile=@m.wk1"},
      {"ImportExportOption=2", "FileType=4", "ExportName=@out.csv", "ImportExportWorkFile=@m.wk1"},
      {"ImportExportOption=2", "FileType=0", "ExportName=@out.txt", "ImportExportWorkFile=@m.wk1"},
  };
  // An existing export file stays as it was whenever the export is cancelled.
  const std::string previous = "the user's previous export\r\n";
  for (const auto& settings : runs) {
    for (int after = 0;; ++after) {
      SCOPED_TRACE(settings[1] + settings[0] + " cancel after " + std::to_string(after));
      Porter p;
      fwtest::writeFile(p / "in.csv", kSmallCsv);
      fwtest::writeFile(p / "in.txt", kTwoBlocks);
      fwtest::writeFile(p / "in.lst", "Plot,a,b\r\nP1,1,2\r\nP2,3,4\r\n");
      fwtest::writeFile(p / "in.con",
                        "x\r\n(I5,4(I5,F11.5))" + std::string(53, ' ') +
                            "4\r\n"
                            "    1    1    1.00000\r\n    2    2    2.00000\r\n00000\r\n"
                            "a       b\r\nr1      r2\r\n");
      fwtest::writeFile(p / "out.csv", previous);
      fwtest::writeFile(p / "out.txt", previous);
      fwtest::writeMatrix(p / "m.wk1", smallMatrix());
      p.run(settings, {}, after);
      if (p.code == 0) {  // more calls than the run makes: it completes
        if (settings[0] == "ImportExportOption=2") {
          EXPECT_NE(p.read("out.csv") + p.read("out.txt"), previous + previous);
        }
        break;
      }
      // A cancel says no more, not even inside the worksheet reader: nothing failed to read.
      const std::string e = p.error();
      ASSERT_EQ(e, "Program interrupted by user.\r\n");
      EXPECT_EQ(p.read("out.csv"), previous);
      EXPECT_EQ(p.read("out.txt"), previous);
      // A cancelled import leaves no part of a matrix: none, or the first of two whole.
      if (p.has(fw::files::kTemp)) {
        EXPECT_NO_THROW(readMatrix(p / fw::files::kTemp));
      }
      ASSERT_LT(after, 100);
    }
  }
}

TEST(PorterOptions, AFullDiskFailsTheExportAndLeavesThePreviousFile) {
  const std::string previous = "the user's previous export\r\n";
  for (const char* type : {"FileType=4", "FileType=0", "FileType=5"}) {
    SCOPED_TRACE(type);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", smallMatrix());
    fwtest::writeFile(p / "out.txt", previous);
    {
      fwtest::WriteLimit full(40, "out.txt");
      p.run({"ImportExportOption=2", type, "ExportName=@out.txt", "ImportExportWorkFile=@m.wk1"});
    }
    EXPECT_EQ(p.code, 1);
    // The last line says the disk is full and names the file.
    EXPECT_EQ(p.error(),
              "Error with export file.\r\nError writing temporary file.\r\nCould not "
              "write " +
                  (p / "out.txt").string() + ": not enough space on the disk\r\n");
    EXPECT_EQ(p.read("out.txt"), previous);
    for (const auto& e : fs::directory_iterator(p.path()))
      EXPECT_EQ(e.path().filename().string().find("out.txt."), std::string::npos) << e.path();
  }
}

// An export into a folder that takes no new file (immutable, so that root is refused
// too): the report's last line names the file and says its folder must be writable.
TEST(PorterOptions, AnExportIntoAReadOnlyFolderNamesTheFolder) {
  Porter p;
  fwtest::writeMatrix(p / "m.wk1", smallMatrix());
  fs::create_directory(p / "locked");
  fwtest::Immutable locked(p / "locked");
  if (!locked) GTEST_SKIP() << "the immutable attribute cannot be set here";
  p.run({"ImportExportOption=2", "FileType=4", "ExportName=@locked/out.txt",
         "ImportExportWorkFile=@m.wk1"});
  EXPECT_EQ(p.code, 1);
  const std::string e = p.error();
  const std::string last = "Could not write " + (p / "locked" / "out.txt").string() +
                           ": its folder " + (p / "locked").string() + " must be writable (" +
                           std::make_error_code(std::errc::operation_not_permitted).message() +
                           ")\r\n";
  ASSERT_GE(e.size(), last.size()) << e;
  EXPECT_EQ(e.substr(e.size() - last.size()), last) << e;
}

TEST(PorterOptions, SecondStageExportsReadTheWorkMatrix) {
  // With DCARA set the export reads WORK.WK1 whatever the matrix and the named
  // worksheet say. The runner then starts the second stage, which finds no DECO.FIL
  // in this folder and says so; the export stands.
  Porter p;
  fwtest::writeMatrix(p / "main.wk1", smallMatrix());
  fwtest::writeMatrix(p / "other.wk1", wideMatrix());
  p.run({"ImportExportOption=2", "FileType=4", "DCARA=2", "ModifyOption=1", "ExportName=@out.csv",
         "ImportExportWorkFile=@other.wk1"},
        p / "main.wk1");
  EXPECT_EQ(p.error(), "Error opening DECO.FIL or file not found\r\n");
  EXPECT_EQ(p.read("out.csv"), kSmallCsv);
}

}  // namespace
