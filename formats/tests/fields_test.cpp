// Field readers: implied decimals, blanks, short lines, line ends, free form.
// Expected values are worked out by hand from the field texts.
#include "fenwix/formats/fields.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fw_test.h"

using namespace fw::eng;

// Blanks are dropped wherever they stand in the field, so "  4 2 " reads as 42, and a field with
// no digits at all, even a lone "-", reads as zero instead of being refused.
TEST(Fields, IntegerFields) {
  struct {
    const char* text;
    bool ok;
    long long want;
  } cases[] = {
      {"    42", true, 42},
      {"   -42", true, -42},
      {"  4 2 ", true, 42},
      {"      ", true, 0},
      {"", true, 0},
      {"  +7", true, 7},
      {"-", true, 0},
      {"  4.2", false, 0},
      {"12a", false, 0},
      {"--1", false, 0},
      {"-9223372036854775808", true, INT64_MIN},
  };
  for (const auto& c : cases) {
    // No case expects -1, so a read that reports success without storing a value fails the
    // comparison below.
    long long v = -1;
    EXPECT_EQ(parseIntField(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.want) << c.text;
    }
  }
  // The range follows the type of the target: 2147483648 is one above what an int holds and is
  // refused, though a long long would take it.
  int small = 0;
  EXPECT_FALSE(parseIntField("2147483648", small));
  EXPECT_TRUE(parseIntField("-2147483648", small));
  EXPECT_EQ(small, INT32_MIN);
}

// The decimals d count only where the text has no point: "-15" with d = 1 gives -1.5, and with an
// exponent "15E2" is scaled first to 1.5, then to 150.
TEST(Fields, RealFieldsWithImpliedDecimals) {
  struct {
    const char* text;
    int d;
    bool ok;
    double want;
  } cases[] = {
      {"     12345", 3, true, 12.345},  // no point: three implied decimals
      {"    12.345", 3, true, 12.345},  // the point overrides d
      {"       12.", 3, true, 12.0},
      {"    -0.500", 3, true, -0.5},
      {"       -15", 1, true, -1.5},
      {"  1 2 3 4 ", 2, true, 12.34},  // blanks ignored
      {"          ", 3, true, 0.0},
      {"", 3, true, 0.0},  // short line: blank field
      {"    1.5E03", 3, true, 1500.0},
      {"    1.5d-2", 3, true, 0.015},
      {"     1.5+3", 3, true, 1500.0},
      {"       15E2", 1, true, 150.0},  // 1.5 then E2
      {"        .5", 3, true, 0.5},
      {"  +.25", 0, true, 0.25},
      {"  1.2.3", 3, false, 0},
      {"  12x", 3, false, 0},
      {"  .", 3, false, 0},
      {"  1E", 3, false, 0},
      {"  E5", 3, false, 0},
      {"1E999999999", 0, false, 0},
      {"  ****", 3, false, 0},  // a score written as asterisks is refused
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(parseRealField(c.text, c.d, v), c.ok) << c.text;
    if (c.ok) {
      // The comparison has no tolerance, so the reader must yield the very double that the
      // compiler makes of the literal.
      EXPECT_EQ(v, c.want) << c.text;
    }
  }
}

TEST(Fields, RealFieldsRoundOnceToTheAskedType) {
  // 0.1 read straight into single precision is the float nearest 0.1.
  float f = 0;
  ASSERT_TRUE(parseRealField("    0.1000", 4, f));
  EXPECT_EQ(f, 0.1f);
  ASSERT_TRUE(parseRealField("     16777217", 0, f));  // 2^24 + 1: a tie, to even
  EXPECT_EQ(f, 16777216.0f);
  ASSERT_TRUE(parseRealField("1E-60", 0, f));  // below single precision: zero
  EXPECT_EQ(f, 0.0f);
  EXPECT_FALSE(parseRealField("1E60", 0, f));  // above it: refused
  // The same text is accepted here because 1E60 fits a double; the refusal above comes from the
  // target type.
  double d = 0;
  ASSERT_TRUE(parseRealField("1E60", 0, d));
  EXPECT_EQ(d, 1e60);
}

// The line is 24 columns long: 8 of text, 4 for "   3" and 12 for the first real. The second real
// starts past the end and reads as blank, so y must change from -1 to 0.
TEST(Fields, CursorReadsConsecutiveFieldsOfAShortLine) {
  // A line written as (A8,I4,F12.5,F12.5) but cut after the first real.
  FieldCursor f("SITE 1     3     0.25000");
  std::string name;
  int n = 0;
  double x = -1, y = -1;
  f.text(8, name);
  EXPECT_TRUE(f.integer(4, n));
  EXPECT_TRUE(f.real(12, 5, x));
  EXPECT_TRUE(f.real(12, 5, y));
  EXPECT_EQ(name, "SITE 1  ");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 0.25);
  EXPECT_EQ(y, 0.0);
  EXPECT_TRUE(f.ok());
  std::string rest;
  f.text(4, rest);
  EXPECT_EQ(rest, "    ");

  // A refused field still moves the cursor by its width, so the next one reads "   2" correctly,
  // while ok() stays false after that later success.
  FieldCursor bad("  x   2");
  int a = 0, b = 0;
  EXPECT_FALSE(bad.integer(3, a));
  EXPECT_TRUE(bad.integer(4, b));
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(bad.ok());
}

TEST(Fields, FreeFormItems) {
  // Blanks and commas both separate items, quotes keep "a b" together and are removed, and the
  // slash ends the list.
  auto items = listItems(" 12  points, -3.5e2 'a b' / ignored");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], "12");
  EXPECT_EQ(items[1], "points");
  EXPECT_EQ(items[3], "a b");
  int n = 0;
  double x = 0;
  EXPECT_TRUE(parseListInt(items[0], n));
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(parseListInt(items[1], n));
  EXPECT_TRUE(parseListReal(items[2], x));
  EXPECT_EQ(x, -350.0);
  // An empty list item is refused, unlike an empty fixed field, which reads as zero.
  EXPECT_FALSE(parseListReal("", x));
  EXPECT_TRUE(listItems("   ").empty());
}

TEST(Fields, LineReaderAcceptsCrLfAndLfAndStopsAtCtrlZ) {
  fwtest::TempDir dir;
  // The last line has no line end and must still be returned; the empty third line counts too,
  // which makes four.
  fwtest::writeFile(dir / "a.txt", "one\r\ntwo\n\r\nthree");
  LineReader in(dir / "a.txt");
  std::string line;
  std::vector<std::string> got;
  while (in.next(line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "", "three"}));
  EXPECT_EQ(in.lineNumber(), 4);
  EXPECT_FALSE(in.failed());

  // The line holding Ctrl-Z ends the reading and is not itself returned.
  fwtest::writeFile(dir / "b.txt", "5.0\r\nkey\r\n\x1a\r\n");
  LineReader z(dir / "b.txt", true);
  got.clear();
  while (z.next(line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"5.0", "key"}));

  LineReader none(dir / "missing.txt");
  EXPECT_FALSE(none.isOpen());
  EXPECT_FALSE(none.next(line));
}
