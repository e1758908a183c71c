// Names given more than once (exactly, or equal once the blanks around them are set aside)
// through every text export and import of PORTER: no two rows or columns ever come back as
// one name, no value is lost or moved, and every name given again is listed beside the name
// it got. The names and values wanted are worked out from the fixture by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "porter_fixture.h"

namespace {

using namespace portertest;

std::vector<std::string> padded8(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(padded(n, 8));
  return out;
}

// The matrix a program may hold after an earlier import: two rows whose names are equal once
// the blanks around them are set aside (as the program and the engines read them) and two
// columns of one name. Every value differs and none is 0, so that a value lost, merged or
// moved shows.
Matrix namesGivenTwice() {
  Matrix m = fwtest::matrixByRows(3, 3, {1.5, 2, 3, 4, 5.25, 6, 7, 8, 9},
                                  {"Poa     ", " Poa    ", "Carex   "},
                                  {"Acer    ", "Acer    ", "Betula  "});
  m.arows = "Stands  ";
  m.acols = "Species ";
  return m;
}

void expectNoTwoAsOne(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(fw::text::sameShortName(names[i], names[j]))
          << "\"" << names[j] << "\" and \"" << names[i] << "\"";
}

const std::string kRowAgain =
    "Row names given more than once, and the names they get:\r\n"
    "     Poa~1     Poa  (row 2, the name of row 1)\r\n";
const std::string kColAgain =
    "Column names given more than once, and the names they get:\r\n"
    "     Acer~1    Acer  (column 2, the name of column 1)\r\n";

// Each export, then the import of its file: FileType is the program's zero-based index
// (0 old, 2 condensed, 3 list, 4 comma-delimited, 5 the add-ins' comma-delimited).
TEST(PorterNames, EveryRoundTripKeepsEveryRowColumnAndValue) {
  struct Case {
    const char* name;
    std::vector<std::string> exportSettings, importSettings;
    std::vector<std::string> rows, cols;
    std::vector<std::string> inExportReport, inImportReport;
    std::string sheet = fw::files::kTemp;
  };
  const std::vector<std::string> exportTo = {"ImportExportOption=2", "ExportName=@file.txt",
                                             "ImportExportWorkFile=@m.wk1"};
  const std::vector<std::string> importFrom = {"ImportExportOption=1", "ImportName=@file.txt",
                                               "ModifyOption=0"};
  const Case cases[] = {
      {"comma-delimited",
       with(exportTo, {"FileType=4"}),
       with(importFrom, {"FileType=4"}),
       {"Poa", "Poa~1", "Carex"},
       {"Acer", "Acer~1", "Betula"},
       {},
       {kRowAgain, kColAgain}},
      {"the add-ins' comma-delimited exchange (no report)",
       with(exportTo, {"FileType=5"}),
       with(importFrom, {"FileType=5", "ImportExportWorkFile=@back.wk1"}),
       {"Poa", "Poa~1", "Carex"},
       {"Acer", "Acer~1", "Betula"},
       {},
       {},
       "back.wk1"},
      {"list: the export writes the names it would read as one apart",
       with(exportTo, {"FileType=3", "ExpDbsNumbers=2", "ExpDbsDelimiter=1",
                       "ExpDbsQuotedStrings=1", "ExpDbsOmitZeros=0"}),
       with(importFrom, {"FileType=3", "ImpDbsMethod=0", "ImpDbsFirstLine=1", "ImpDbsComma=1",
                         "ImpDbsDoubleQuotes=1", "ImpDbsTab=0", "ImpDbsSpace=0",
                         "ImpDbsSemicolon=0", "ImpDbsSingleQuotes=0"}),
       {"Poa", "Poa~1", "Carex"},
       {"Acer", "Acer~1", "Betula"},
       {"     as one are written under names of their own.\r\n", kRowAgain, kColAgain},
       {"              9 data points inserted into main matrix.\r\n"}},
      {"old format",
       with(exportTo, {"FileType=0"}),
       with(importFrom, {"FileType=0"}),
       {"Poa", "Poa~1", "Carex"},
       {"Acer", "Acer~1", "Betula"},
       {},
       {kRowAgain, kColAgain}},
      {"condensed format",
       with(exportTo, {"FileType=2", "Description=Names"}),
       with(importFrom, {"FileType=2"}),
       {"Poa", "Poa~1", "Carex"},
       {"Acer", "Acer~1", "Betula"},
       {},
       {kRowAgain, kColAgain}},
  };
  const Matrix m = namesGivenTwice();
  // One case a call, so that a case that stops leaves the others to run.
  const auto roundTrip = [&](const Case& c) {
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", m);
    p.run(c.exportSettings);
    ASSERT_EQ(p.code, 0) << p.err << p.error();
    const std::string exportReport = p.has(fw::files::kResult) ? p.result() : "";
    for (const auto& text : c.inExportReport)
      EXPECT_NE(exportReport.find(text), std::string::npos) << text << "\n" << exportReport;
    fs::remove(p / fw::files::kResult);
    p.run(c.importSettings);
    ASSERT_EQ(p.code, 0) << p.err << p.error();
    const Matrix got = readMatrix(p / c.sheet);
    ASSERT_EQ(got.nrows, 3);
    ASSERT_EQ(got.ncols, 3);
    EXPECT_EQ(got.rowname, padded8(c.rows));
    EXPECT_EQ(got.colname, padded8(c.cols));
    expectNoTwoAsOne(got.rowname);
    expectNoTwoAsOne(got.colname);
    EXPECT_EQ(got.xmat, m.xmat);
    const std::string importReport = p.has(fw::files::kResult) ? p.result() : "";
    EXPECT_EQ(importReport.find("records give a cell"), std::string::npos) << importReport;
    for (const auto& text : c.inImportReport)
      EXPECT_NE(importReport.find(text), std::string::npos) << text << "\n" << importReport;
    if (c.inImportReport.empty()) {
      EXPECT_FALSE(p.has(fw::files::kResult));
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roundTrip(c);
  }
}

// Files made elsewhere: a name given twice, with blanks around it or without, in the rows and
// in the columns of every text import that reads names by their place, gets a name of its
// own; names that differ in letter case are two names already and stay as they are.
TEST(PorterNames, ImportsGiveANameGivenAgainANameOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
    std::vector<std::string> rows, cols;
    std::vector<float> values;
    std::vector<std::string> inReport;
  };
  const std::vector<std::string> listWide = {"ImportExportOption=1", "ImportName=@in.txt",
                                             "ModifyOption=0", "FileType=3", "ImpDbsMethod=1"};
  const Case cases[] = {
      {"comma-delimited",
       {"ImportExportOption=1", "ImportName=@in.txt", "ModifyOption=0", "FileType=4"},
       crlf(
           {"3,Plot", "3,Species", ",Q,Q,Q", ",Poa,poa,Poa ", "P1,1,2,3", "P1 ,4,5,6", "p1,7,8,9"}),
       {"P1", "P1~1", "p1"},
       {"Poa", "poa", "Poa~1"},
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {"     P1~1      P1  (row 2, the name of row 1)\r\n",
        "     Poa~1     Poa  (column 3, the name of column 1)\r\n"}},
      {"wide list, a row a line",
       listWide,
       crlf({"Plot,Poa,poa,Poa ", "P1,1,2,3", "P1 ,4,5,6", "p1,7,8,9"}),
       {"P1", "P1~1", "p1"},
       {"Poa", "poa", "Poa~1"},
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {"     P1~1      P1  (row 2, the name of row 1)\r\n",
        "     Poa~1     Poa  (column 3, the name of column 1)\r\n",
        "              9 data points inserted into main matrix.\r\n"}},
      {"old format",
       {"ImportExportOption=1", "ImportName=@in.txt", "ModifyOption=0", "FileType=0"},
       crlf({"  2Plots   ", "  2Species ", "(A8, 1(/2F8.3))", "(A8, 1(/2F8.3))", "P1      ",
             "   1.000   2.000", "P1      ", "   3.000   4.000", "Poa     ", " Poa    "}),
       {"P1", "P1~1"},
       {"Poa", "Poa~1"},
       {1, 2, 3, 4},
       {"     P1~1      P1  (row 2, the name of row 1)\r\n",
        "     Poa~1     Poa  (column 2, the name of column 1)\r\n"}},
  };
  const auto import = [](const Case& c) {
    Porter p;
    fwtest::writeFile(p / "in.txt", c.file);
    p.run(c.settings);
    ASSERT_EQ(p.code, 0) << p.err << p.error();
    const Matrix got = readMatrix(p / fw::files::kTemp);
    EXPECT_EQ(got.rowname, padded8(c.rows));
    EXPECT_EQ(got.colname, padded8(c.cols));
    EXPECT_EQ(got.xmat, c.values);
    const std::string report = p.result();
    for (const auto& text : c.inReport)
      EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    import(c);
  }
}

}  // namespace
