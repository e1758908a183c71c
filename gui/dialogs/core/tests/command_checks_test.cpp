// Row correspondence of the two matrices and the three-axes check of graph score files.
#include "fenwix/dialogs/command_checks.h"

#include <gtest/gtest.h>

#include "fw_test.h"

namespace fw::dialogs {
namespace {

using text::SheetText;

text::SheetTexts Names(int n) {
  text::SheetTexts out;
  for (int i = 1; i <= n; ++i) out.push_back(SheetText::fromBytes("S" + std::to_string(i)));
  return out;
}

TEST(StandsMatch, DifferingNamesWarnPerRowWithTheWorksheetRowNumber) {
  text::SheetTexts second = Names(10);
  second[2] = SheetText("X3");
  second[6] = SheetText("X7");
  const StandsMatchResult r = CompareRowNames(Names(10), second, SheetText("Stands"), false);
  EXPECT_TRUE(r.match);
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0],
            "Stands row 7 name S3 of main matrix doesn't match X3 of second matrix.\n\n"
            "Row names need to match in same order, unless labeling from second matrix.");
  EXPECT_NE(r.warnings[1].find("row 11 name S7"), std::string::npos);
  // Labels from the second matrix: no comparison.
  EXPECT_TRUE(CompareRowNames(Names(10), second, SheetText("Stands"), true).warnings.empty());
}

TEST(StandsMatch, DifferentLengthsOrNoListEndTheCommand) {
  for (const auto& [main, second] :
       {std::pair{Names(10), Names(9)}, std::pair{Names(0), Names(0)}}) {
    const StandsMatchResult r = CompareRowNames(main, second, SheetText("Plots"), true);
    EXPECT_FALSE(r.match);
    EXPECT_EQ(r.error, "Main and second matrix Plots do not match.");
  }
}

// The worksheets' names are Windows-1252 bytes (0xE4 is "\xC3\xA4" in UTF-8); the messages
// the command shows are UTF-8 and show them as the grid does.
TEST(StandsMatch, AccentedNamesReachTheMessagesAsTheScreenShowsThem) {
  const SheetText entity(
      "Fl\xE4"
      "chen");
  text::SheetTexts main{SheetText("Pl\xF6t1"), SheetText("P2")};
  text::SheetTexts second{SheetText("1"), SheetText("P2")};
  const StandsMatchResult r = CompareRowNames(main, second, entity, false);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(
      r.warnings[0],
      "Fl\xC3\xA4"
      "chen row 5 name Pl\xC3\xB6t1 of main matrix doesn't match 1 of second "
      "matrix.\n\nRow names need to match in same order, unless labeling from second matrix.");
  main.pop_back();
  EXPECT_EQ(CompareRowNames(main, second, entity, false).error,
            "Main and second matrix Fl\xC3\xA4"
            "chen do not match.");
}

TEST(ThreeAxes, TheFirstPointLineNeedsAThirdScore) {
  fwtest::TempDir dir;
  const std::string head = "Title\r\n     2 points\r\n";
  fwtest::writeFile(dir / "three.gph", head + "P1        0.100000    0.200000    0.300000\r\n");
  fwtest::writeFile(dir / "two.gph", head + "P1        0.100000    0.200000\r\n");
  fwtest::writeFile(dir / "blank.gph", head + "P1        0.100000    0.200000                \r\n");
  fwtest::writeFile(dir / "short.gph", "Title\r\n");
  EXPECT_EQ(HasThreeAxes(dir / "three.gph"), AxesCheck::Three);
  EXPECT_EQ(HasThreeAxes(dir / "two.gph"), AxesCheck::Fewer);
  EXPECT_EQ(HasThreeAxes(dir / "blank.gph"), AxesCheck::Fewer);
  EXPECT_EQ(HasThreeAxes(dir / "short.gph"), AxesCheck::Fewer);
  EXPECT_EQ(HasThreeAxes(dir / "missing.gph"), AxesCheck::Unreadable);
  // A record that names only its folder (its file unnamed) is no file to read.
  EXPECT_EQ(HasThreeAxes(dir.path() / ""), AxesCheck::Unreadable);
  EXPECT_EQ(
      ThreeAxesMessage(dir / "two.gph"),
      "two.gph does not have at least 3 axes.\n3 axes are required for 3D ordination graphing.");
}

}  // namespace
}  // namespace fw::dialogs
