// The characters of the import and export files: every text import reads UTF-8 (with or
// without a byte-order mark before the first line) into the worksheets' character set,
// Windows-1252, and takes a file that is no UTF-8 as written in that set already (as the
// exports are); a name with a character the worksheet cannot hold is refused by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/formats/charset.h"
#include "porter_fixture.h"

namespace {

using namespace portertest;
using fw::text::toUtf8;

const std::string kBom = "\xEF\xBB\xBF";
// The names in the worksheets' set, and as a spreadsheet writes them in UTF-8.
const std::string kBoehm = "B\xF6hm", kZuerich = "Z\xFCrich", kOenanthe = "\x8Cnanthe",
                  kFlaeche =
                      "Fl\xE4"
                      "che",
                  kMueller = "M\xFCller\xF6s";

const std::vector<std::string> kList = {
    "ImportExportOption=1", "ImportName=@in.txt",   "ModifyOption=0",  "FileType=3",
    "ImpDbsTab=0",          "ImpDbsComma=1",        "ImpDbsSpace=0",   "ImpDbsSemicolon=0",
    "ImpDbsDoubleQuotes=0", "ImpDbsSingleQuotes=0", "ImpDbsRows=Rows", "ImpDbsCols=Cols"};
const std::vector<std::string> kCsv = {"ImportExportOption=1", "ImportName=@in.txt",
                                       "ModifyOption=0", "FileType=4"};

struct CharsetCase {
  const char* name;
  std::vector<std::string> settings;
  std::string file;
  std::vector<float> values;  // row by row
  std::vector<std::string> rowNames, colNames;
  std::string rowLabel = "Rows    ", colLabel = "Cols    ";
};

// Imports the case's file and checks the new matrix name by name and value by value.
void ExpectImported(Porter& p, const CharsetCase& c) {
  fwtest::writeFile(p / "in.txt", c.file);
  p.run(c.settings);
  ASSERT_EQ(p.code, 0) << p.err;
  const Matrix got = readMatrix(p / fw::files::kTemp);
  EXPECT_EQ(got.rowname, c.rowNames);
  EXPECT_EQ(got.colname, c.colNames);
  EXPECT_EQ(got.arows, c.rowLabel);
  EXPECT_EQ(got.acols, c.colLabel);
  EXPECT_EQ(got.xmat, c.values);  // row by row
}

}  // namespace

// Each file is checked name by name and value by value against what it holds.
TEST(PorterCharset, ImportsReadUtf8AndByteOrderMarksIntoTheWorksheetSet) {
  const CharsetCase cases[] = {
      {"list, a mark, no line of field names",
       with(kList, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       kBom + "A1," + toUtf8(kBoehm) + ",1\r\nA1," + toUtf8(kZuerich) + ",2\r\nA2," +
           toUtf8(kBoehm) + ",3\r\n",
       {1, 2, 3, 0},
       {"A1      ", "A2      "},
       {padded(kBoehm, 8), padded(kZuerich, 8)}},
      {"list, a mark and a line of field names",
       with(kList, {"ImpDbsMethod=0", "ImpDbsFirstLine=1"}),
       kBom + toUtf8(kFlaeche) + ",Art,Deckung\r\nA1," + toUtf8(kMueller) + ",1\r\nA2," +
           toUtf8(kMueller) + ",2\r\n",
       {1, 2},
       {"A1      ", "A2      "},
       {kMueller},  // eight characters in ten bytes of UTF-8
       padded(kFlaeche, 8),
       "Art     "},
      {"list by rows, a mark",
       with(kList, {"ImpDbsMethod=1"}),
       kBom + "Plot," + toUtf8(kBoehm) + "," + toUtf8(kOenanthe) + "\r\n" + toUtf8(kZuerich) +
           ",1,2\r\nGen\xC3\xA8ve,3,4\r\n",
       {1, 2, 3, 4},
       {padded(kZuerich, 8), "Gen\xE8ve  "},
       {padded(kBoehm, 8), padded(kOenanthe, 8)}},
      {"list in the worksheets' set (an export of the program)",
       with(kList, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       kZuerich + "," + kBoehm + ",4\r\nGen\xE8ve," + kBoehm + ",5\r\n",
       {4, 5},
       {padded(kZuerich, 8), "Gen\xE8ve  "},
       {padded(kBoehm, 8)}},
      {"comma-delimited, a mark",
       kCsv,
       kBom + "2," + toUtf8(kFlaeche) + "\r\n1,Arten\r\n,Q\r\n," + toUtf8(kBoehm) + "\r\n" +
           toUtf8(kZuerich) + ",1\r\nA2,2\r\n",
       {1, 2},
       {padded(kZuerich, 8), "A2      "},
       {padded(kBoehm, 8)},
       padded(kFlaeche, 8),
       "Arten   "},
  };
  for (const CharsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    ExpectImported(p, c);
    if (HasFatalFailure()) return;
  }
}

// Every export writes the worksheets' set, and reads back as the same matrix; the same file
// turned into UTF-8 with a mark before it (as a spreadsheet saves it) does too, in the
// fixed-column formats as well.
TEST(PorterCharset, ExportsInTheWorksheetSetAndTheirUtf8FormsReadBackEqual) {
  Matrix m = fwtest::matrixByRows(2, 2, {1, 0.5f, 0, 2}, {padded(kZuerich, 8), "Gen\xE8ve  "},
                                  {padded(kBoehm, 8), padded(kOenanthe, 8)});
  m.arows = padded(kFlaeche, 8);
  m.acols = "Arten   ";
  const struct {
    const char* name;
    std::vector<std::string> settings;  // the file type and its options
    bool labels;                        // the format carries the entity labels
  } formats[] = {
      {"old", {"FileType=0"}, true},
      {"condensed", {"FileType=2"}, false},
      {"list",
       {"FileType=3", "ExpDbsDelimiter=1", "ImpDbsMethod=0", "ImpDbsFirstLine=1", "ImpDbsComma=1",
        "ImpDbsTab=0", "ImpDbsSpace=0", "ImpDbsSemicolon=0", "ImpDbsDoubleQuotes=0",
        "ImpDbsSingleQuotes=0", "ExpDbsNumbers=2", "ExpDbsOmitZeros=0", "ExpDbsQuotedStrings=0"},
       true},
      {"comma-delimited", {"FileType=4"}, true},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    Porter p;
    fwtest::writeMatrix(p / "m.wk1", m);
    p.run(with({"ImportExportOption=2", "ExportName=@out.txt", "ImportExportWorkFile=@m.wk1"},
               f.settings));
    ASSERT_EQ(p.code, 0) << p.err;
    const std::string written = p.read("out.txt");
    EXPECT_NE(written.find(kBoehm), std::string::npos);  // the worksheet's bytes
    EXPECT_FALSE(fw::text::isUtf8(written));
    for (const std::string& file : {written, kBom + toUtf8(written)}) {
      fwtest::writeFile(p / "in.txt", file);
      fs::remove(p / fw::files::kResult);
      p.run(with({"ImportExportOption=1", "ImportName=@in.txt", "ModifyOption=0"}, f.settings));
      ASSERT_EQ(p.code, 0) << p.err;
      // The export's own set is named in the report; the UTF-8 form needs no word (and the
      // comma-delimited import then writes no report).
      EXPECT_EQ(
          p.result().find("     Import file read as Windows-1252, as line ") == std::string::npos,
          file != written)
          << p.result();
      const Matrix got = readMatrix(p / fw::files::kTemp);
      EXPECT_EQ(got.rowname, m.rowname);
      EXPECT_EQ(got.colname, m.colname);
      if (f.labels) {
        EXPECT_EQ(got.arows, m.arows);
      }
      EXPECT_EQ(got.xmat, m.xmat);
    }
  }
}

// A name with a character the worksheets cannot hold is refused, naming the file, the line
// and the name; no matrix is written.
TEST(PorterCharset, ANameTheWorksheetCannotHoldIsRefusedByName) {
  const std::string lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";  // Łódź
  const struct {
    const char* name;
    std::vector<std::string> settings;
    std::string file;
    const char* line;
  } cases[] = {
      {"list", with(kList, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       "A1,Acer,1\r\n" + lodz + ",Acer,2\r\n", "line 2"},
      {"comma-delimited", kCsv, "2,Plots\r\n1,Species\r\n,Q\r\n,Acer\r\nA1,1\r\n" + lodz + ",2\r\n",
       "line 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", kBom + c.file);
    p.run(c.settings);
    EXPECT_EQ(p.code, 1);
    EXPECT_NE(p.err.find((p / "in.txt").string() + "\n" + c.line + ": the name \"" + lodz +
                         "\" holds \"\xC5\x81\", which a worksheet cannot hold"),
              std::string::npos)
        << p.err;
    EXPECT_FALSE(p.has(fw::files::kTemp));
  }
}

// A file is read in one character set. A UTF-8 file in which another program left one byte
// of Windows-1252 (a no-break space, line 3 of the list file) is read as Windows-1252 on
// every line: a name is the same bytes on each line that carries it, so one sample unit
// stays one row and every value stays in its cell, and the report says which set was taken
// and why. The names below are the UTF-8 bytes read one a character.
TEST(PorterCharset, AFileIsReadInOneCharacterSet) {
  const std::string ploet1 = "Pl\xC3\xB6t1", ploet2 = "Pl\xC3\xB6t2";
  const CharsetCase cases[] = {
      {"list, one record a cell",
       with(kList, {"ImpDbsMethod=0", "ImpDbsFirstLine=0"}),
       fwtest::readFile(fwtest::sourceDir() / "engines/datamod/tests/data/stray_byte_list.txt"),
       {1, 2, 3, 0, 4, 0, 0, 5},
       {padded(ploet1, 8), padded(ploet2, 8)},
       {"Acer    ", "Betula  ", "Carex\xA0ni", "Z\xC3\xBCrichi"}},
      {"comma-delimited",
       kCsv,
       "2,Fl\xC3\xA4"
       "che\r\n2,Arten\r\n,Q,Q\r\n,B\xC3\xB6hm,Carex\xA0nigra\r\n" +
           ploet1 + ",1,2\r\n" + ploet2 + ",3,4\r\n",
       {1, 2, 3, 4},
       {padded(ploet1, 8), padded(ploet2, 8)},
       {"B\xC3\xB6hm   ", "Carex\xA0ni"},
       "Fl\xC3\xA4"
       "che ",
       "Arten   "},
  };
  const char* lines[] = {"line 3", "line 4"};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const CharsetCase& c = cases[k];
    SCOPED_TRACE(c.name);
    Porter p;
    ExpectImported(p, c);
    if (HasFatalFailure()) return;
    EXPECT_NE(p.result().find("     Import file read as Windows-1252, as " + std::string(lines[k]) +
                              " is not UTF-8.\r\n"),
              std::string::npos)
        << p.result();
    if (k == 0) {
      EXPECT_NE(p.result().find("              5 data points inserted into main matrix."),
                std::string::npos);
    }
  }
}
