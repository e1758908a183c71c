// Values that the matrices' single precision cannot hold, at every text import of PORTER:
// a value below its normal range would keep a few digits or become 0, one above its largest
// would be infinite. Each refuses the file by row, column and value before any worksheet is
// written (a worksheet of the user's that it would replace stays as it was); an ordinary
// small value comes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "porter_fixture.h"

namespace {

using namespace portertest;

const std::vector<std::string> kCommaList = with(kListImport, {"ImpDbsComma=1"});

std::string right(const std::string& s, std::size_t w) {
  return std::string(w > s.size() ? w - s.size() : 0, ' ') + s;
}

// Each door's file holds the matrix Plot1..Plot3 by Acer, Poa with `v` as Poa of Plot2:
//   1  2
//   3  v
//   5  6
struct Door {
  const char* name;
  std::vector<std::string> settings;
  std::string (*file)(const std::string& v);
  const char* sheet;       // the worksheet the import writes
  const char* where;       // how the refusal places the value
  bool asWritten;          // the refusal shows the value as the file writes it
  const char* other = "";  // a worksheet a refusal must not write either
};

const Door kDoors[] = {
    {"comma-delimited", with(kImport, {"FileType=4"}),
     [](const std::string& v) {
       return crlf(
           {"3,Plots", "2,Species", ",Q,Q", ",Acer,Poa", "Plot1,1,2", "Plot2,3," + v, "Plot3,5,6"});
     },
     fw::files::kTemp, "Line 6, row 2 (Plot2), column 2 (Poa)", true},
    {"comma-delimited, for the add-in",
     with(kImport, {"FileType=5", "ImportExportWorkFile=@m.wk1"}),
     [](const std::string& v) {
       return crlf(
           {"3,Plots", "2,Species", ",Q,Q", ",Acer,Poa", "Plot1,1,2", "Plot2,3," + v, "Plot3,5,6"});
     },
     "m.wk1", "Line 6, row 2 (Plot2), column 2 (Poa)", true},
    {"list, a record a cell", with(kCommaList, {"ImpDbsMethod=0"}),
     [](const std::string& v) {
       return crlf({"Plot1,Acer,1", "Plot1,Poa,2", "Plot2,Acer,3", "Plot2,Poa," + v, "Plot3,Acer,5",
                    "Plot3,Poa,6"});
     },
     fw::files::kTemp, "Line 4, row 2 (Plot2), column 2 (Poa)", true},
    {"list, a line a row", with(kCommaList, {"ImpDbsMethod=1"}),
     [](const std::string& v) {
       return crlf({"Plot,Acer,Poa", "Plot1,1,2", "Plot2,3," + v, "Plot3,5,6"});
     },
     fw::files::kTemp, "Line 3, row 2 (Plot2), column 2 (Poa)", true},
    {"old format", with(kImport, {"FileType=0"}),
     [](const std::string& v) {
       return crlf({"  3Plots", "  2Species", padded("(A8,2F8.3)", 68), padded("(A8,2F8.3)", 68),
                    "Plot1      1.000   2.000", "Plot2      3.000" + right(v, 8),
                    "Plot3      5.000   6.000", "Acer", "Poa"});
     },
     fw::files::kTemp, "Line 6, row 2 (Plot2), column 2 (Poa)", false},
    // The second block is read before either worksheet is written.
    {"old format, its second matrix", with(kImport, {"FileType=0"}),
     [](const std::string& v) {
       return crlf({"  3Plots", "  1Species", padded("(A8,F8.3)", 68), padded("(A8,F8.3)", 68),
                    "Plot1      1.000", "Plot2      3.000", "Plot3      5.000", "Acer", "",
                    "  3Plots", "  2Soil", padded("(2F8.3)", 68), "QQ", "   1.000   2.000",
                    "   3.000" + right(v, 8), "   5.000   6.000", "Soil", "Poa"});
     },
     fw::files::kTemp, "Line 15, row 2 (Plot2) of the second matrix, column 2 (Poa)", false,
     fw::files::kTemp2},
    {"condensed", with(kImport, {"FileType=2"}),
     [](const std::string& v) {
       return crlf({"    3    2", padded("(I5,4(I5,F11.5))", 69) + "4",
                    "    1    1    1.00000    2    2.00000",
                    "    2    1    3.00000    2" + right(v, 11),
                    "    3    1    5.00000    2    6.00000", "00000", "Acer    Poa",
                    "Plot1   Plot2   Plot3"});
     },
     fw::files::kTemp, "Line 4, row 2 (Plot2), column 2 (Poa)", false},
};

const std::string k303 =
    "A value of the data is below single precision (too small to hold).\r\nConsider multiplying "
    "the data by a constant.\r\nColumn number     2   Name: Poa     \r\n";
const std::string k262 = "A value is too large for single precision.  Column: Poa     \r\n";

TEST(PorterImports, ValuesSinglePrecisionCannotHoldRefuseTheFile) {
  const struct {
    std::string text;
    const std::string& error;
    const char* readAs;  // the value as a reader without the text shows it
  } values[] = {
      // With a point: a fixed-column field reads a number without one with implied decimals.
      {"1.0e-40", k303, "1e-40"},
      {"-1.0e-50", k303, "-1e-50"},
      // Too small even for a double, yet not 0.
      {"1.0e-400", k303, "of a magnitude below 2.2e-308"},
      {"1.0e39", k262, "1e+39"},
      {"-3.5e38", k262, "-3.5e+38"},
  };
  for (const Door& door : kDoors) {
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(door.name) + ", " + v.text);
      Porter p;
      const std::string file = door.file(v.text);
      fwtest::writeFile(p / "in.txt", file);
      // The add-in's worksheet is the user's; the program's own new matrix is made afresh.
      const bool users = std::string(door.sheet) != fw::files::kTemp;
      if (users) fwtest::writeFile(p / door.sheet, "the matrix before");
      p.run(door.settings);
      EXPECT_EQ(p.code, 1);
      const std::string e = p.error();
      EXPECT_NE(e.find(v.error), std::string::npos) << e;
      const std::string place = std::string(door.where) + ": the value " +
                                (door.asWritten ? v.text : std::string(v.readAs)) + "\r\n";
      EXPECT_NE(e.find((p / "in.txt").string() + "\r\n" + place), std::string::npos) << e;
      EXPECT_NE(e.find("(rescale them) and import them again."), std::string::npos) << e;
      // Nothing of the user's is touched, and no part of a new matrix is left.
      if (users) {
        EXPECT_EQ(p.read(door.sheet), "the matrix before");
      } else {
        EXPECT_FALSE(p.has(door.sheet));
      }
      if (*door.other) {
        EXPECT_FALSE(p.has(door.other));
      }
      EXPECT_FALSE(p.has(fw::files::kTempDat));
      EXPECT_EQ(p.read("in.txt"), file);
    }
    // An ordinary small value, a proportion times 0.0005, comes through as before.
    SCOPED_TRACE(door.name);
    Porter p;
    fwtest::writeFile(p / "in.txt", door.file("0.0005"));
    p.run(door.settings);
    ASSERT_EQ(p.code, 0) << p.err;
    const Matrix m = readMatrix(p / (*door.other ? door.other : door.sheet));
    EXPECT_EQ(m.colname[1], "Poa     ");
    EXPECT_EQ(m.x(1, 1), 0.0005f);
    EXPECT_EQ(m.x(2, 1), 6.0f);
  }
}

}  // namespace
