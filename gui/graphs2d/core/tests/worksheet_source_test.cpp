// The graph kit's matrix data loaded from real worksheets through the matrix
// windows' scanned sheets.
#include "fenwix/graph/worksheet_source.h"

#include <gtest/gtest.h>

#include <array>

#include "fenwix/wk1/codec.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

namespace wk1 = fw::wk1;

// Stands x Species: 3 units, 2 species; unit b holds no number at all.
std::string smallSheet() {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, 3);
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, 2);
  wk1::appendLabel(b, 1, 1, "Species");
  wk1::appendLabel(b, 1, 2, "Q");
  wk1::appendLabel(b, 2, 2, "C");
  wk1::appendLabel(b, 1, 3, "sp1");
  wk1::appendLabel(b, 2, 3, "group");
  wk1::appendLabel(b, 0, 4, "a");
  wk1::appendNumber(b, 1, 4, 2.5);
  wk1::appendInteger(b, 2, 4, 1);
  wk1::appendLabel(b, 0, 5, "b");
  wk1::appendLabel(b, 0, 6, "c");
  wk1::appendInteger(b, 2, 6, 2);  // sp1 of unit c is blank: 0
  wk1::appendEof(b);
  return b;
}

struct WorksheetSourceTest : ::testing::Test {
  fwtest::TempDir dir;
  model::WkSheet sheet;
  bool open = true;
  WorksheetMatrixSource source{
      [this](MatrixWhich w) { return (open && w == MatrixWhich::Second) ? &sheet : nullptr; }};
  GraphKit kit;
  void SetUp() override {
    fwtest::writeFile(dir / "ENV.WK1", smallSheet());
    sheet.WkFileName = dir / "ENV.WK1";
    sheet.SetupIndex(true);
    kit.SetMatrixSource(&source);
  }
};

TEST_F(WorksheetSourceTest, LoadsDataColumnsAndKeepsNumberlessRowsMissing) {
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second)) << kit.MatrixDataMessage;
  ASSERT_EQ(kit.MatrixDataRows, 3);
  EXPECT_EQ(kit.MatrixData[0], (MatrixRow{2.5f, 1.0f}));
  EXPECT_TRUE(kit.MatrixData[1].empty());
  EXPECT_EQ(kit.MatrixData[2], (MatrixRow{0.0f, 2.0f}));
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Main));  // no main matrix window

  kit.PointCount[0] = 3;
  kit.MakeGroupingVariableList();
  ASSERT_TRUE(kit.GroupingVariables.has_value());
  ASSERT_EQ(kit.GroupingVariables->size(), 1u);
  EXPECT_EQ((*kit.GroupingVariables)[0].Name, "group");
  EXPECT_EQ((*kit.GroupingVariables)[0].Column, 1);
}

TEST_F(WorksheetSourceTest, UnreadableWorksheetFailsWithItsMessage) {
  std::filesystem::remove(dir / "ENV.WK1");
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(kit.MatrixDataMessage, "Could not access " + (dir / "ENV.WK1").string());
  EXPECT_TRUE(kit.MatrixData.empty());

  // A cell beyond the table the window scanned: nothing of the file is taken.
  std::string grown = smallSheet();
  grown.resize(grown.size() - 4);  // drop the end record
  wk1::appendNumber(grown, 5, 6, 9);
  wk1::appendEof(grown);
  fwtest::writeFile(dir / "ENV.WK1", grown);
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(kit.MatrixDataMessage, "Missing value.");
  EXPECT_TRUE(kit.MatrixData.empty());
}

// One variable of three units, each unit's value given.
std::string oneVariable(const char* type, const char* name, const std::array<double, 3>& values) {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, 3);
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, 1);
  wk1::appendLabel(b, 1, 1, "Vars");
  wk1::appendLabel(b, 1, 2, type);
  wk1::appendLabel(b, 1, 3, name);
  for (int r = 0; r < 3; ++r) {
    wk1::appendLabel(b, 0, 4 + r, "Plot " + std::to_string(r + 1));
    wk1::appendNumber(b, 1, 4 + r, values[std::size_t(r)]);
  }
  wk1::appendEof(b);
  return b;
}

// The sheet's own scan stamps what the kit loads: the file rewritten and scanned again
// (as a save does) is read again; until the window scans it, the kit keeps what it read.
TEST_F(WorksheetSourceTest, ASheetScannedAgainIsReadAgain) {
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(kit.MatrixData[0][0], 2.5f);
  fwtest::writeFile(dir / "ENV.WK1", oneVariable("Q", "sp1", {9, 10, 11}));
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(kit.MatrixData[0][0], 2.5f);
  sheet.SetupIndex(true);
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(kit.MatrixData[1], (MatrixRow{10.0f}));
}

// Whole numbers up to 2^24 are codes single precision holds; one beyond that it cannot hold
// (20240115 becomes 20240116, 16777217 becomes 16777216) is noted with its first row and
// refused as a grouping variable by name, while a column of codes it holds is not.
TEST_F(WorksheetSourceTest, ACodeSinglePrecisionCannotHoldIsNamed) {
  const GroupingVariable date{text::SheetText::fromBytes("Date"), 0};
  struct Case {
    double code;
    bool refused;
  };
  for (const Case c :
       {Case{16777216, false}, Case{16777217, true}, Case{-16777217, true}, Case{16777218, false},
        Case{20240116, false}, Case{20240115.5, true}, Case{202401, false}, Case{-0.5, false},
        Case{1e30, true}, Case{20240115, true}}) {
    fwtest::writeFile(dir / "ENV.WK1", oneVariable("C", "Date", {202401, c.code, c.code}));
    sheet.SetupIndex(true);
    ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second)) << kit.MatrixDataMessage;
    const std::optional<std::string> refusal = kit.GroupCodeRefusal(date);
    EXPECT_EQ(refusal.has_value(), c.refused) << c.code;
    if (refusal) {
      EXPECT_EQ(refusal->rfind("Row 2 (Plot 2) holds ", 0), 0u) << *refusal;
    }
  }
  EXPECT_EQ(kit.GroupCodeRefusal(date).value_or(""),
            "Row 2 (Plot 2) holds 20240115 in the grouping variable \"Date\": the data are "
            "held in single precision, which keeps whole numbers exactly only up to 16777216, "
            "so this code would be read as another; give the groups shorter codes.");
}

}  // namespace
}  // namespace fw::graph
