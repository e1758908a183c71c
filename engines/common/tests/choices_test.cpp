// The selection list as the program writes it (CR LF lines and the end byte) and
// as other writers may leave it (LF lines, no end byte, a last line unterminated).
#include "fenwix/engine/choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw_test.h"

namespace fw::eng {
namespace {

TEST(ReadChoices, ItemsEndAtTheEndByteOrTheEndOfTheFile) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"Plot1\r\nPlot 2\r\n\x1A", {"Plot1", "Plot 2"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"\x1A", {}},
      {"", {}},
      {"A\r\n\x1A"
       "B\r\n",
       {"A"}},                       // nothing after the end byte
      {"\r\nA\r\n\x1A", {"", "A"}},  // an empty item is an item
  };
  fwtest::TempDir dir;
  for (const Case& c : cases) {
    fwtest::writeFile(dir / "CHOICES.TMP", c.bytes);
    std::vector<std::string> items = {"stale"};
    ASSERT_TRUE(readChoices(dir / "CHOICES.TMP", items));
    EXPECT_EQ(items, c.items) << testing::PrintToString(c.bytes);
  }
  std::vector<std::string> items;
  EXPECT_FALSE(readChoices(dir / "MISSING.TMP", items));
}

TEST(ChoiceName, FirstEightCharactersPadded) {
  EXPECT_EQ(choiceName("Plot1"), "Plot1   ");
  EXPECT_EQ(choiceName("LongPlotName"), "LongPlot");
  EXPECT_EQ(choiceName(""), "        ");
}

}  // namespace
}  // namespace fw::eng
