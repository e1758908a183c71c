// The trimming helper: each set of blanks, and the texts that trim to nothing; the split
// into lines.
#include "fenwix/formats/text.h"

#include <gtest/gtest.h>

namespace {

using namespace fw::text;

// Each case goes through all three functions, so one row shows which side each of them leaves
// alone.
TEST(Text, TrimTakesOnlyTheBlanksNamed) {
  struct Case {
    const char* name;
    std::string_view in, blanks, both, left, right;
  };
  const Case cases[] = {
      {"spaces", "  ab c  ", kSpace, "ab c", "ab c  ", "  ab c"},
      {"a tab is no space", "\t ab \t", kSpace, "\t ab \t", "\t ab \t", "\t ab \t"},
      {"spaces and tabs", "\t ab \t", kSpaceTab, "ab", "ab \t", "\t ab"},
      {"line breaks", "\r\n ab\r\n", kSpaceTabBreak, "ab", "ab\r\n", "\r\n ab"},
      {"all blank", "   ", kSpace, "", "", ""},
      {"empty", "", kSpace, "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.in, c.blanks), c.both) << c.name;
    EXPECT_EQ(trimLeft(c.in, c.blanks), c.left) << c.name;
    EXPECT_EQ(trimRight(c.in, c.blanks), c.right) << c.name;
  }
}

TEST(Text, TrimControlsTakesEveryByteUpToTheSpace) {
  constexpr char kPadded[] = "\x01\t\r\n ab\x1f c\x7f \x1A\0";  // ends in two NULs
  // The length is given because a view built from the bare pointer would stop at the first NUL.
  // Trimming from the right ends at 0x7f, which lies above the space, and the 0x1f inside stays.
  EXPECT_EQ(trimControls(std::string_view(kPadded, sizeof kPadded)), "ab\x1f c\x7f");
  EXPECT_EQ(trimControls("\x1A\x1A"), "");
  // Where char is signed these bytes are negative, so a plain comparison with the space would trim
  // them.
  EXPECT_EQ(trimControls("\xe9t\xe9"), "\xe9t\xe9");  // bytes above 0x7f are letters
}

// A line end closes its line and opens no further one, so "a\r\n\r\n" gives two lines, not three.
TEST(Text, SplitLinesDropsTheEndsOfLines) {
  struct Case {
    const char* name;
    std::string_view in;
    std::vector<std::string_view> want;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf and a last line without an end", "a\n\nb", {"a", "", "b"}},
      {"a lone CR stays inside", "a\rb\n", {"a\rb"}},
      {"a blank last line", "a\r\n\r\n", {"a", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.in), c.want) << c.name;
}

TEST(Text, AQuotedTextLongerThanSixtyCharactersIsCutAndItsLengthSaid) {
  EXPECT_EQ(fw::text::quotedExcerpt(std::string(60, 'a')), std::string(60, 'a'));
  EXPECT_EQ(fw::text::quotedExcerpt(std::string(70000, 'a')),
            std::string(60, 'a') + "... (70,000 characters)");
  EXPECT_EQ(fw::text::quotedExcerpt(std::string(61, 'a')),
            std::string(60, 'a') + "... (61 characters)");
  // A two-byte UTF-8 letter across the cut is left out whole.
  const std::string umlauts = std::string(59, 'a') + "\xC3\xA4" + std::string(10, 'b');
  // 59 + 2 + 10 bytes make the 71 said, so the length counts bytes. A cut at 60 would fall between
  // the two bytes of the letter, hence only 59 are kept.
  EXPECT_EQ(fw::text::quotedExcerpt(umlauts), std::string(59, 'a') + "... (71 characters)");
}

}  // namespace
