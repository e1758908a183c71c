// DIGEST run the way the program runs it: compact files imported into worksheets
// and summarized. Expected worksheets and report lines are worked out by hand from
// the data (and, for the round trip, the matrix PORTER exported).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::eng::Matrix;

const std::string kSpecies =
    "   1 Acer     Acer saccharum\r\n"
    "   3 Betula   Betula papyrifera\r\n"
    "  12 Carex    Carex species\r\n";

std::string pad(std::string s, std::size_t w) {
  s.resize(std::max(s.size(), w), ' ');
  return s;
}

using fwtest::readMatrix;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs of DIGEST in one working folder holding "data.txt" and "species.txt".
struct Digest : fwtest::EngineRun {
  Digest(const std::string& data, const std::string& species = kSpecies) : EngineRun("DIGEST") {
    fwtest::writeFile(*this / "data.txt", data);
    fwtest::writeFile(*this / "species.txt", species);
  }
  bool go(const std::vector<std::string>& settings) {
    clearSettings();
    set({"ImportName=@data.txt", "SpeciesFile=@species.txt"});
    set(settings);
    return run();
  }
};

// Import settings (data types: 0 trees, 1 quantitative, 2 presence).
const std::vector<std::string> kImport = {"SummaryType=1",         "ImportDataType=1",
                                          "ImportAggregate=0",     "ImportRowName=Plots",
                                          "ImportColName=Species", "ModifyOption=0"};
const std::vector<std::string> kSummary = {
    "SummaryType=2",          "CompactDataType=1", "CompactAggregate=0", "CompactRowName=Plots",
    "CompactColName=Species", "Statistical=0",     "Verification=0",     "TreeList=0",
    "Breakpoints=0"};

std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST(DigestImport, TwoLineAndOneLineFilesGiveTheSameWorksheet) {
  const std::string twoLine = "P1\r\n3 2.5 1 1.0/\r\n\r\nP2\r\n12 4/\r\n";
  const std::string oneLine = "P1,3,2.5,1,1.0/\r\nP2,12,4/\r\n";
  for (const bool one : {false, true}) {
    Digest d(one ? oneLine : twoLine);
    ASSERT_TRUE(d.go(kImport)) << d.error();
    const Matrix m = readMatrix(d / fw::files::kTemp);
    // Columns in species-file order, whatever order the data use.
    EXPECT_EQ(m.colname, (std::vector<std::string>{"Acer    ", "Betula  ", "Carex   "}));
    EXPECT_EQ(m.rowname, (std::vector<std::string>{"P1      ", "P2      "}));
    EXPECT_EQ(m.xmat, (std::vector<float>{1, 2.5f, 0, 0, 0, 4}));
    EXPECT_EQ(m.arows, "Plots   ");
    EXPECT_EQ(m.acols, "Species ");
    EXPECT_EQ(m.vartype.substr(0, 3), "QQQ");
    const std::string r = d.result();
    EXPECT_EQ(has(r, "Detected one-line compact format."), one);
    EXPECT_TRUE(has(r, "Matrix size:     2 Plots    (rows)\r\n" + std::string(12, ' ') +
                           "     3 Species  (columns)"))
        << r;
    EXPECT_TRUE(has(r, "Importing to spreadsheet...  Done."));
    EXPECT_TRUE(
        has(r, std::string(25, '*') + " End of Data Summarization " + std::string(25, '*')));
  }
}

// One-line records whose names agree in their first 8 characters stay apart (a short name
// of their own each, listed beside the full name); a two-line record's name is its
// columns 1 to 8 and nothing more.
TEST(DigestImport, SampleUnitNamesThatAgreeInEightCharactersStayApart) {
  Digest d("T1_Plot01,3,2.5,1,1.0/\r\nT1_Plot02,12,4/\r\nT2_Plot01,1,7/\r\n");
  ASSERT_TRUE(d.go(kImport)) << d.error();
  const Matrix m = readMatrix(d / fw::files::kTemp);
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"T1_Plo~1", "T1_Plo~2", "T2_Plot0"}));
  EXPECT_EQ(m.xmat, (std::vector<float>{1, 2.5f, 0, 0, 0, 4, 7, 0, 0}));
  const std::string r = d.result();
  EXPECT_TRUE(has(r,
                  "Sample unit names longer than 8 characters, and the short names they get:\r\n"
                  "     T1_Plo~1  T1_Plot01\r\n"
                  "     T1_Plo~2  T1_Plot02\r\n"
                  "     T2_Plot0  T2_Plot01\r\n"))
      << r;

  // Two units of one name (here their columns 1 to 8) are two rows: the second gets a name of
  // its own, listed with its place.
  Digest two("T1_Plot01 north\r\n3 2.5/\r\nT1_Plot01 south\r\n12 4/\r\n");
  ASSERT_TRUE(two.go(kImport)) << two.error();
  EXPECT_EQ(readMatrix(two / fw::files::kTemp).rowname,
            (std::vector<std::string>{"T1_Plot0", "T1_Plo~1"}));
  EXPECT_FALSE(has(two.result(), "short names they get"));
  EXPECT_TRUE(has(two.result(),
                  "Sample unit names given more than once, and the names they get:\r\n"
                  "     T1_Plo~1  T1_Plot0  (sample unit 2, the name of sample unit 1)\r\n"))
      << two.result();
}

// A name given again, with blanks around it or without, in one-line and two-line records
// and in the groups of an aggregated import, is another row with a name of its own; every
// value stays in its row.
TEST(DigestImport, ANameGivenAgainIsAnotherRow) {
  Digest one("P1,3,2.5/\r\n P1 ,12,4/\r\nP2,1,7/\r\nP1,1,1/\r\n");
  ASSERT_TRUE(one.go(kImport)) << one.error();
  const Matrix m = readMatrix(one / fw::files::kTemp);
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"P1      ", "P1~1    ", "P2      ", "P1~2    "}));
  EXPECT_EQ(m.xmat, (std::vector<float>{0, 2.5f, 0, 0, 0, 4, 7, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(has(one.result(), "     P1~2      P1  (sample unit 4, the name of sample unit 1)"))
      << one.result();

  Digest groups("BREAK\r\nA\r\nP1\r\n1 1/\r\nBREAK\r\nA\r\nP2\r\n12 5/\r\n");
  ASSERT_TRUE(groups.go(with(kImport, {"ImportAggregate=1"}))) << groups.error();
  const Matrix g = readMatrix(groups / fw::files::kTemp);
  EXPECT_EQ(g.rowname, (std::vector<std::string>{"A       ", "A~1     "}));
  EXPECT_EQ(g.xmat, (std::vector<float>{1, 0, 0, 5}));  // species 1 and 12 alone
  EXPECT_TRUE(has(groups.result(), "     A~1       A  (group 2, the name of group 1)"))
      << groups.result();
}

// Files made elsewhere are UTF-8, often with a byte-order mark: their names come into the
// worksheet in its own set (Windows-1252), 8 characters counted as characters, not bytes.
TEST(DigestImport, Utf8NamesComeInTheWorksheetSet) {
  const std::string bom = "\xEF\xBB\xBF";
  // Böhmia, Zürichia (8 characters in 9 bytes of UTF-8) and Œnanthe.
  const std::string species = bom +
                              "   1 B\xC3\xB6hmia   B\xC3\xB6hmia alba\r\n"
                              "   3 Z\xC3\xBCrichia Z\xC3\xBCrichia species\r\n"
                              "  12 \xC5\x92nanthe  \xC5\x92nanthe crocata\r\n";
  const struct {
    const char* name;
    std::string data;
    std::vector<std::string> rows;
  } cases[] = {
      {"two-line records",
       bom + "B\xC3\xB6hm S\xC3\xBC"
             "d\r\n1 2.5 3 1/\r\nZ\xC3\xBCrich\r\n12 4/\r\n",
       {"B\xF6hm S\xFC"
        "d",
        "Z\xFCrich  "}},
      {"one-line records",
       bom + "B\xC3\xB6hm,1,2.5,3,1/\r\nGen\xC3\xA8ve,12,4/\r\n",
       {"B\xF6hm    ", "Gen\xE8ve  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Digest d(c.data, species);
    ASSERT_TRUE(d.go(kImport)) << d.error() << d.result();
    const Matrix m = readMatrix(d / fw::files::kTemp);
    ASSERT_EQ(m.colname.size(), 3u);
    EXPECT_EQ(m.colname[0], "B\xF6hmia  ");
    EXPECT_EQ(m.colname[1], "Z\xFCrichia");
    EXPECT_EQ(m.colname[2], "\x8Cnanthe ");
    ASSERT_EQ(m.rowname.size(), 2u);
    EXPECT_EQ(m.rowname[0], c.rows[0]);
    EXPECT_EQ(m.rowname[1], c.rows[1]);
    EXPECT_EQ(m.xmat, (std::vector<float>{2.5f, 1, 0, 0, 0, 4}));
  }
  // A name with a character the worksheet cannot hold (Łódź) is refused, naming the file,
  // the line and the name, and nothing is imported.
  const std::string lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  const std::string refusal =
      "the name \"" + lodz + "\" holds \"\xC5\x81\", which a worksheet cannot hold";
  {
    Digest d(bom + "P1\r\n1 2/\r\n" + lodz + "\r\n3 1/\r\n", species);
    EXPECT_FALSE(d.go(kImport));
    EXPECT_EQ(d.error(), "Error reading compact format data file.\r\nData read error.\r\n" +
                             (d / "data.txt").string() + "\r\nline 3: " + refusal + "\r\n");
    EXPECT_FALSE(d.has(fw::files::kTemp));
  }
  {
    Digest d("P1\r\n1 2/\r\n", species + "  14 " + lodz + "     a town\r\n");
    EXPECT_FALSE(d.go(kImport));
    EXPECT_EQ(d.error(),
              "Error reading species file for compact format.\r\nSpecies coding errors.  See "
              "result file.\r\n" +
                  (d / "species.txt").string() + "\r\nline 4: " + refusal + "\r\n");
    EXPECT_FALSE(d.has(fw::files::kTemp));
  }
}

// The data file and the species file are each read in one character set. Both are UTF-8
// files in which another program left one byte of Windows-1252 (a no-break space) on one
// line: each is read as Windows-1252 on every line, so the names of the sample units and
// the species codes are all the same UTF-8 bytes read one a character, and the report says
// so for each file.
TEST(DigestImport, EachFileIsReadInOneCharacterSet) {
  const fs::path data = fwtest::sourceDir() / "engines/summary/tests/data";
  Digest d(fwtest::readFile(data / "stray_byte_compact.txt"),
           fwtest::readFile(data / "stray_byte_species.txt"));
  ASSERT_TRUE(d.go(kImport)) << d.error() << d.result();
  const Matrix m = readMatrix(d / fw::files::kTemp);
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"Pl\xC3\xB6t1  ", "Pl\xC3\xB6t2  "}));
  EXPECT_EQ(m.colname, (std::vector<std::string>{"B\xC3\xB6hm   ", "Z\xC3\xBCrich ", "Carex   "}));
  EXPECT_EQ(m.xmat, (std::vector<float>{2.5f, 0, 1, 0, 4, 0}));
  const std::string r = d.result();
  EXPECT_TRUE(has(r, "\r\n Species file read as Windows-1252, as line 2 is not UTF-8.\r\n")) << r;
  EXPECT_TRUE(has(r, "\r\nCompact data file read as Windows-1252, as line 3 is not UTF-8.\r\n"))
      << r;
}

// `m` exported by PORTER as compact data in both layouts (one line a unit or not) and read
// back by the compact import: the matrix the import gives.
std::vector<Matrix> throughCompactExport(const Matrix& m) {
  std::vector<Matrix> out;
  for (const char* single : {"ExpSingleLine=0", "ExpSingleLine=1"}) {
    SCOPED_TRACE(single);
    fwtest::EngineRun porter("PORTER");
    fwtest::writeMatrix(porter / "m.wk1", m);
    fwtest::writeFile(porter / "species.txt", kSpecies);
    porter.set({"ImportExportOption=2", "FileType=1", "ExportName=@out.txt",
                "ImportExportWorkFile=@m.wk1", "SpeciesFile=@species.txt", "ExpDbsNumbers=1",
                single});
    if (!porter.run()) {
      ADD_FAILURE() << porter.error();
      continue;
    }
    Digest d(porter.read("out.txt"));
    if (!d.go(kImport)) {
      ADD_FAILURE() << d.error() << d.result();
      continue;
    }
    out.push_back(readMatrix(d / fw::files::kTemp));
  }
  return out;
}

TEST(DigestImport, WhatPortersCompactExportWroteComesBack) {
  Matrix m = fwtest::matrixByRows(3, 3, {2.75, 0, 0.625, 0, 1, 0, 1, 2, 3},
                                  {"North1  ", "North2  ", "S       "},
                                  {"Acer    ", "Betula  ", "Carex   "});
  for (const Matrix& back : throughCompactExport(m)) {
    EXPECT_EQ(back.rowname, m.rowname);
    EXPECT_EQ(back.colname, m.colname);
    EXPECT_EQ(back.xmat, m.xmat);
  }
}

// Units named with what the compact reader takes for the end of a name (a comma, a slash) or
// for a quoted name (a quote, an apostrophe): the one-line layout quotes such a name, and it
// comes back whole in both layouts.
TEST(DigestImport, NamesHoldingTheReadersSeparatorsComeBackFromPortersCompactExport) {
  const Matrix m = fwtest::matrixByRows(4, 2, {1, 0, 0, 2, 3, 0, 1, 1},
                                        {"North,1 ", "N/2     ", "O'Hara  ", "x\"y     "},
                                        {"Acer    ", "Betula  "});
  for (const Matrix& back : throughCompactExport(m)) {
    EXPECT_EQ(back.rowname, m.rowname);
    EXPECT_EQ(back.xmat, m.xmat);
  }
}

TEST(DigestImport, AggregatingAveragesEachBreakGroup) {
  // Group A: three records, species 3 at 2.0 and 4.0 and absent once: (2 + 4 + 0) / 3;
  // the group between two break records holds no unit and gets no row.
  const std::string data =
      "BREAK\r\nA\r\nP0\r\n1 1/\r\nP1\r\n3 2.0/\r\nP2\r\n3 4.0 1 3/\r\n"
      "BREAK\r\nEMPTY\r\nBREAK\r\nB\r\nP3\r\n12 5/\r\n";
  Digest d(data);
  ASSERT_TRUE(d.go(with(kImport, {"ImportAggregate=1"}))) << d.error();
  const Matrix m = readMatrix(d / fw::files::kTemp);
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"A       ", "B       "}));
  ASSERT_EQ(m.xmat.size(), 6u);
  EXPECT_FLOAT_EQ(m.x(0, 0), (1.0f + 0 + 3.0f) / 3.0f);
  EXPECT_FLOAT_EQ(m.x(0, 1), 2.0f);
  EXPECT_FLOAT_EQ(m.x(1, 2), 5.0f);
  // Units before the first break record join the first group.
  Digest before("P0\r\n1 3/\r\nBREAK\r\nA\r\nP1\r\n1 1/\r\nBREAK\r\nB\r\nP3\r\n12 5/\r\n");
  ASSERT_TRUE(before.go(with(kSummary, {"CompactAggregate=1", "Statistical=1"}))) << before.error();
  EXPECT_TRUE(has(before.result(), "Summary of    2 groups of Plots")) << before.result();
}

TEST(DigestImport, TreeDataAsBasalAreasOrCounts) {
  const std::string data = "Q1\r\n1 20 1 30 3 10/\r\nQ2\r\n3 20/\r\n";
  const float pi = std::acos(-1.0f);
  const std::vector<std::string> trees = {"ImportDataType=0", "TreeDataUnits=0", "ExcludeTrees=0"};
  Digest d(data);
  ASSERT_TRUE(d.go(with(kImport, with(trees, {"TreeDataMain=0"})))) << d.error();
  Matrix m = readMatrix(d / fw::files::kTemp);
  ASSERT_EQ(m.xmat.size(), 4u);
  EXPECT_FLOAT_EQ(m.x(0, 0), pi * 100 / 100 + pi * 225 / 100);
  EXPECT_FLOAT_EQ(m.x(1, 1), pi * 100 / 100);
  ASSERT_TRUE(d.go(with(kImport, with(trees, {"TreeDataMain=1"})))) << d.error();
  m = readMatrix(d / fw::files::kTemp);
  EXPECT_EQ(m.xmat, (std::vector<float>{2, 1, 0, 1}));
}

// A value single precision cannot hold (below its normal range it would keep a few digits or
// become 0; above its largest it would be infinite) refuses the data by sample unit, species
// and value, in an import as in a summary; nothing is written. An ordinary small value comes
// through, and a tree the cut-off leaves out is no fault.
TEST(DigestErrors, ValuesSinglePrecisionCannotHoldStopTheRun) {
  const std::string k303 =
      "A value of the data is below single precision (too small to hold).\r\nConsider "
      "multiplying the data by a constant.\r\nColumn number     3   Name: Betula  \r\n";
  const std::string k262 = "A value is too large for single precision.  Column: Betula  \r\n";
  const struct {
    const char* value;
    const std::string& error;
  } cases[] = {
      {"1e-40", k303}, {"-1e-50", k303}, {"1e-400", k303}, {"1e39", k262}, {"-3.5e38", k262}};
  for (const auto& c : cases) {
    for (const auto& settings : {kImport, kSummary}) {
      SCOPED_TRACE(std::string(c.value) + (settings == kImport ? ", import" : ", summary"));
      Digest d(std::string("P1\r\n1 1 3 2/\r\nP2\r\n1 3 3 ") + c.value + "/\r\n");
      EXPECT_FALSE(d.go(settings));
      const std::string head =
          "Error reading compact format data file.\r\n" + c.error + (d / "data.txt").string() +
          "\r\nSample unit P2, species 3 (Betula): the value " + c.value + "\r\n";
      EXPECT_EQ(d.error().substr(0, head.size()), head);
      EXPECT_TRUE(has(d.error(), "(rescale them) and import them again.")) << d.error();
      EXPECT_FALSE(d.has(fw::files::kTemp));
    }
  }
  Digest d("P1\r\n1 1 3 2/\r\nP2\r\n1 3 3 0.0005/\r\n");
  ASSERT_TRUE(d.go(kImport)) << d.error();
  EXPECT_EQ(readMatrix(d / fw::files::kTemp).x(1, 1), 0.0005f);
  // Trees below a cut-off of 1 cm are left out, whatever their size.
  Digest trees("Q1\r\n1 20 3 1e-40/\r\nQ2\r\n3 20/\r\n");
  ASSERT_TRUE(trees.go(with(kImport, {"ImportDataType=0", "TreeDataUnits=0", "ExcludeTrees=1",
                                      "TreeCutOff=1", "TreeDataMain=1"})))
      << trees.error();
  EXPECT_EQ(readMatrix(trees / fw::files::kTemp).xmat, (std::vector<float>{1, 0, 0, 1}));
}

TEST(DigestErrors, RunsThatStop) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> settings;
    std::string error;  // the error file; empty: none (the data errors are in the report)
    std::vector<std::string> inReport;
    bool report = true;
  };
  std::string overHundred;
  for (int k = 1; k <= 102; ++k) overHundred += "P" + std::to_string(k) + "\r\n99 1/\r\n";
  const std::string stopped =
      "Error reading compact format data file.\r\nData read error.\r\n@data.txt\r\n"
      "Over 100 errors were detected; data processing stopped.\r\n"
      "The result file lists the errors.\r\n";
  const std::vector<std::string> stoppedLines = {
      "Sample unit: P101",
      "Over 100 errors were detected while reading data.\r\n"
      "Data processing stopped.\r\n"};
  const Case cases[] = {
      {"summary type 3",
       "P\r\n1 1/\r\n",
       {"SummaryType=3"},
       "Options from Fenwix options file not recognized\r\n",
       {},
       false},
      // An import that brings no matrix fails, naming the file ("@" stands for the folder).
      {"species missing from the file",
       "P1\r\n1 1 99 2/\r\nP2\r\n99 1/\r\n",
       kImport,
       "Error reading compact format data file.\r\nData read error.\r\n@data.txt\r\n"
       "2 errors occurred while reading data; nothing was imported.\r\n"
       "The result file lists the errors.\r\n",
       {" Species code number not found:     99    Sample unit: P1      ",
        " Species code number not found:     99    Sample unit: P2      ",
        "      2 errors occurred while reading data."}},
      {"a species twice in a unit",
       "P1\r\n1 1 1 2/\r\nP2\r\n3 1/\r\n",
       kImport,
       "Error reading compact format data file.\r\nData read error.\r\n@data.txt\r\n"
       "1 errors occurred while reading data; nothing was imported.\r\n"
       "The result file lists the errors.\r\n",
       {" Error: more than one occurrence of a species in a sample unit not allowed\r\n"
        "   for this datatype.    Sample unit: P1      \r\n    Species code:    1"}},
      // A summary's list of data errors is its output: no error file.
      {"species missing from the file, summary",
       "P1\r\n1 1 99 2/\r\n",
       kSummary,
       "",
       {"      1 errors occurred while reading data."}},
      // Reading stops after 100 errors, in either mode with an error.
      {"over 100 errors, import", overHundred, kImport, stopped, stoppedLines},
      {"over 100 errors, summary", overHundred, kSummary, stopped, stoppedLines},
      {"aggregation without break records",
       "P1\r\n1 1/\r\n",
       with(kImport, {"ImportAggregate=1"}),
       "No break groups, so cannot aggregate samples\r\n",
       {}},
      {"no unit at all", "\r\n", kImport, "Matrix too small.\r\n", {"Matrix size:     0"}},
      {"a folder for the data file",
       "",
       {"SummaryType=1", "ImportName=@sub"},
       "Error reading compact format data file.\r\nCould not find or open input file.\r\n"
       "@sub is a folder, not a file.\r\n",
       {}},
      {"no data file",
       "",
       {"SummaryType=1", "ImportName=@none.txt"},
       "Error reading compact format data file.\r\nCould not find or open input file.\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Digest d(c.data);
    fs::create_directory(d / "sub");
    d.go(c.settings);
    std::string error = c.error;
    if (const std::size_t at = error.find('@'); at != std::string::npos)
      error.replace(at, 1, (d / "").string());
    EXPECT_EQ(d.error(), error);
    EXPECT_FALSE(d.has(fw::files::kTemp));
    EXPECT_EQ(d.has(fw::files::kResult), c.report);
    const std::string r = c.report ? d.result() : "";
    for (const auto& text : c.inReport) EXPECT_TRUE(has(r, text)) << text << "\n" << r;
  }
  // A missing species file is reported after the banner and the file names.
  Digest d("P\r\n1 1/\r\n");
  fs::remove(d / "species.txt");
  d.go(kImport);
  EXPECT_EQ(
      d.error(),
      "Error reading species file for compact format.\r\nCould not find or open input file.\r\n");
  EXPECT_TRUE(has(d.result(), "Species file:    \r\n" + pad((d / "species.txt").string(), 240)));
}

TEST(DigestSummary, TheRowStatisticsOfAWorkedRow) {
  // Row P1: 2, 2 and zeros over C = 3 species... with four species in the file.
  const std::string species = kSpecies + "  20 Dryas    Dryas octopetala\r\n";
  Digest d("P1\r\n1 2 3 2/\r\nP2\r\n1 1 12 3 20 4/\r\n", species);
  ASSERT_TRUE(d.go(with(kSummary, {"Statistical=1"}))) << d.error();
  const std::string r = d.result();
  // sum 4, mean 1, SD sqrt(4/3) = 1.155, min 0, max 2 (four digits, as every statistic),
  // S 2, H = ln 2 = 0.693, E = 1.
  const std::string row1 = "    1 P1      " + std::string("  1.000    ") + "  1.155    " +
                           "     4.000    " + "  0.000    " + "  2.000    " + "     2" + "  1.000" +
                           "  0.693";
  EXPECT_TRUE(has(r, row1 + "\r\n")) << r;
  EXPECT_TRUE(has(r, std::string(20, ' ') + "Summary of    2 Plots        N=    4 Species "));
  EXPECT_TRUE(has(r, "Number of cells in main matrix =         8"));
  // 3 of 8 cells are empty.
  EXPECT_TRUE(has(r, "Percent of cells empty =   37.500"));
  // Matrix total 12, mean 1.5 (scaled exponent form).
  EXPECT_TRUE(has(r, "Matrix total =   1.2000E+01"));
  EXPECT_TRUE(has(r, "Matrix mean  =   1.5000E+00"));
}

// Columns of values above 1e10: the smallest is the column's own (not a starting value of
// 1e10), and every statistic keeps four digits. Acer 3e10 and 4e10: mean 3.5e10, SD
// sqrt(0.5e20) = 7.071e9, sum 7e10.
TEST(DigestSummary, ColumnStatisticsOfLargeValues) {
  Digest d("P1\r\n1 3e10 3 1/\r\nP2\r\n1 4e10 3 2/\r\n");
  ASSERT_TRUE(d.go(with(kSummary, {"Statistical=1"}))) << d.error();
  EXPECT_TRUE(has(d.result(),
                  "    1 Acer     0.3500E+11 0.7071E+10    0.7000E+11 0.3000E+11 "
                  "0.4000E+11     2\r\n"))
      << d.result();
}

// Tree sizes whose basal areas single precision cannot hold are refused, naming the species;
// a size whose basal area it holds is reported to four digits: a DBH of 2e6 cm gives
// pi * (1e6)^2 / 100 = 3.1416e10 square decimetres, and with the tree of 2 cm (0.0314) the
// basal area per tree is 1.571e10.
TEST(DigestSummary, BasalAreasBeyondSinglePrecision) {
  const std::vector<std::string> trees = {"CompactDataType=0", "TreeDataUnits=0",
                                          "QuadratSize=0.04", "ExcludeTrees=0"};
  const struct {
    const char* dbh;
    const char* error;  // a part of the error, "" when the run succeeds
  } cases[] = {
      {"1e21", "too large for single precision"}, {"1e-20", "below single precision"}, {"2e6", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dbh);
    Digest d(std::string("Q1\r\n3 2 1 ") + c.dbh + "/\r\n");
    const bool ok = d.go(with(kSummary, trees));
    if (*c.error == 0) {
      ASSERT_TRUE(ok) << d.error();
      EXPECT_TRUE(has(d.result(), "          BA/tree            =  1.571E+10 sq. dm\r\n"))
          << d.result();
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(has(d.error(), c.error)) << d.error();
    EXPECT_TRUE(has(d.error(), "Acer")) << d.error();
  }
}

TEST(DigestSummary, StandTablesOfTheWorkedExample) {
  // Two quadrats of 0.04 ha; species 1 with trees of DBH 20 and 30 cm in the first.
  const std::vector<std::string> trees = {"CompactDataType=0", "TreeDataUnits=0",
                                          "QuadratSize=0.04", "ExcludeTrees=0",
                                          "Description=Stand"};
  Digest d("Q1\r\n1 20 1 30/\r\nQ2\r\n/\r\n");
  ASSERT_TRUE(d.go(with(kSummary, trees))) << d.error();
  const std::string r = d.result();
  const std::string name = pad("Acer saccharum", 30);
  EXPECT_TRUE(has(r, " " + name + "  1     2    10.21   50.00     25.00     127.63\r\n")) << r;
  EXPECT_TRUE(has(r, " " + name + "100.00 100.00 100.00 100.00         2.0000   2.00\r\n")) << r;
  EXPECT_TRUE(has(r, "          Empty quadrats     =      1\r\n"));
  EXPECT_TRUE(has(r, "          BA/hectare         =      1.276 sq. m/hectare\r\n"));
  EXPECT_TRUE(has(r, "          Trees/hectare      =     25.000\r\n"));
  // One quadrat: the variances divide by zero and print as asterisks, not as NaN.
  Digest one("Q1\r\n1 20 1 30/\r\n");
  ASSERT_TRUE(one.go(with(kSummary, trees))) << one.error();
  EXPECT_TRUE(has(one.result(), "100.00 100.00 100.00 100.00 **************")) << one.result();
  EXPECT_FALSE(has(one.result(), "nan"));
  EXPECT_FALSE(has(one.result(), "inf"));
}

TEST(DigestSummary, VerificationListAndListFormatOfATree) {
  // A tree of DBH 20 cm has a basal area of pi square decimetres.
  Digest d("BREAK\r\nG1\r\nQ1\r\n1 20/\r\nBREAK\r\nG2\r\nQ2\r\n/\r\n");
  ASSERT_TRUE(d.go(with(kSummary, {"CompactDataType=0", "TreeDataUnits=0", "QuadratSize=0.04",
                                   "Verification=1", "TreeList=1"})))
      << d.error();
  const std::string r = d.result();
  EXPECT_TRUE(
      has(r, "        3.1       20.0       1     " + pad("Acer saccharum", 30) + " Acer    \r\n"))
      << r;
  EXPECT_TRUE(has(r, std::string(48, ' ') + "Group: G1      \r\n"));
  EXPECT_TRUE(has(r, std::string(20, ' ') + "No Species  encountered in this sample unit."));
  EXPECT_TRUE(has(r, " Total number of species occurrences in data =       1"));
  EXPECT_TRUE(has(
      r, " Group  Sample     Seq    Sp     DBH\r\nG1       Q1           1     1       20.00\r\n"))
      << r;
  EXPECT_TRUE(has(r, "----- End of Data in List Format -----"));
}

// Values that the fixed fields cannot show (1e8 and more in F11.2 and F12.3, or a small
// value their decimals would show as 0) take the exponent form of the same width, with a
// blank before it.
TEST(DigestSummary, ListedValuesBeyondTheirDecimalsTakeTheExponentForm) {
  Digest d("Q1\r\n1 123456789 3 0.0004 12 2.5/\r\n");
  ASSERT_TRUE(d.go(with(kSummary, {"Verification=1", "TreeList=1"}))) << d.error();
  const std::string r = d.result();
  const std::string acer = pad("Acer saccharum", 30) + " Acer    \r\n";
  EXPECT_TRUE(has(r, "\r\n  0.1235E+09       1    " + acer)) << r;
  EXPECT_TRUE(has(r, "\r\n  0.4000E-03       3    ")) << r;
  EXPECT_TRUE(has(r, "\r\n        2.50      12    ")) << r;
  // The value is single precision: 123456789 is held as 123456792.
  EXPECT_TRUE(has(r, "Q1           1     1 0.12346E+09\r\n")) << r;
  EXPECT_TRUE(has(r, "Q1           2     3 0.40000E-03\r\n")) << r;
  EXPECT_TRUE(has(r, "Q1           3    12       2.500\r\n")) << r;
}

TEST(DigestSummary, ACancelAtAnyGaugeCallKeepsNoPartialReport) {
  for (int after = 0;; ++after) {
    SCOPED_TRACE(after);
    Digest d("Q1\r\n1 20 1 30/\r\nQ2\r\n3 10/\r\n");
    d.cancelAfter = after;
    const bool ok = d.go(with(kSummary, {"CompactDataType=0", "TreeDataUnits=0", "QuadratSize=0.04",
                                         "Statistical=1", "Verification=1", "TreeList=1"}));
    if (ok) break;
    EXPECT_EQ(d.error(), "Program interrupted by user.\r\n");
    EXPECT_FALSE(d.has(fw::files::kResult));  // a cancelled run's report is not kept
    ASSERT_LT(after, 200);
  }
}

}  // namespace

// Tree summaries divide by the quadrat area: a size outside what the dialog accepts
// (0.000001 to 10,000,000 hectares) is refused however the options file was written,
// instead of printing infinite densities.
TEST(DigestSummary, QuadratSizeOutsideTheDialogRangeIsRefused) {
  for (const char* size : {"0", "0.0", "-0.04", "1.0E-7", "20000000"}) {
    SCOPED_TRACE(size);
    Digest d("Q1\r\n1 20 1 30/\r\nQ2\r\n/\r\n");
    EXPECT_FALSE(d.go(with(kSummary, {"CompactDataType=0", "TreeDataUnits=0",
                                      std::string("QuadratSize=") + size, "ExcludeTrees=0"})));
    EXPECT_NE(d.error().find("Item:    54"), std::string::npos) << d.error();
    if (d.has(fw::files::kResult)) {
      EXPECT_FALSE(has(d.result(), "Infinity"));
    }
  }
}

// An import whose row or column label is blank used to write a worksheet no engine reads:
// the blank label now takes a new matrix's label, and every engine reads the worksheet.
TEST(DigestImport, BlankLabelsTakeTheLabelsOfANewMatrix) {
  for (const char* blank : {"ImportRowName=", "ImportColName="}) {
    SCOPED_TRACE(blank);
    Digest d("P1\r\n3 2.5/\r\nP2\r\n12 4/\r\n");
    ASSERT_TRUE(d.go(with(kImport, {blank}))) << d.error();
    const Matrix m = readMatrix(d / fw::files::kTemp);
    EXPECT_EQ(m.arows, blank[6] == 'R' ? "Stands  " : "Plots   ");
    EXPECT_EQ(m.acols, "Species ");
  }
}
