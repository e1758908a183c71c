// Input checks of dialog fields: the key filters, the real and whole-number checks
// under a point and a comma locale with the words of their message, the name check
// and the padding helpers.
#include "fenwix/model/inputchecks.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

using fw::model::CheckIntegerEdit;
using fw::model::CheckRealEdit;
using fw::model::NumberLocale;

// The decimal mark comes first and the thousands mark second. The comma locale swaps the two.
constexpr NumberLocale kPoint{'.', ','};
constexpr NumberLocale kComma{',', '.'};

TEST(InputChecks, KeyFilters) {
  // Backspace has to pass, or the user could not correct an entry. The filter sees one character
  // at a time, so a text such as 1.2.3 gets through it and is left to CheckRealEdit.
  for (char k : std::string("0123456789+-Ee.\b")) EXPECT_TRUE(fw::model::IsRealKey(k, '.')) << k;
  EXPECT_TRUE(fw::model::IsRealKey(',', ','));
  // The filter takes just the locale's own decimal mark, although CheckRealEdit also reads 1.5
  // under the comma locale.
  EXPECT_FALSE(fw::model::IsRealKey('.', ','));
  EXPECT_FALSE(fw::model::IsRealKey(',', '.'));
  EXPECT_FALSE(fw::model::IsRealKey('x', '.'));
  EXPECT_FALSE(fw::model::IsRealKey(' ', '.'));
  for (char k : std::string("0123456789\b")) EXPECT_TRUE(fw::model::IsIntegerKey(k)) << k;
  // Minus and dollar keys are refused here, yet CheckIntegerEdit reads -5 and $10 when it is given
  // such a text.
  for (char k : std::string("-+$.eE ")) EXPECT_FALSE(fw::model::IsIntegerKey(k)) << k;
}

TEST(InputChecks, CheckRealEditCases) {
  struct Case {
    const char* text;
    NumberLocale loc;
    bool blank;
    // The bounds are floats, and the entry is compared at that precision. Floats near 3 lie about
    // 0.00000024 apart, so 3.0000001 becomes 3 and passes a limit of 3, while 3.001 stays above
    // it.
    float lo, hi;
    bool ok;
  };
  // A leading space is accepted and a trailing one is not. An exponent may stand without digits
  // before it, as in e5, but E alone fails. 1e39 is beyond FLT_MAX, while 1e-50 shrinks to zero
  // and passes. An allowed blank passes even where the bounds 1 to 2 leave out zero, so it is not
  // checked as a 0.
  const Case cases[] = {
      {"5.", kPoint, false, 0, 10, true},
      {".5", kPoint, false, 0, 10, true},
      {".", kPoint, false, -1, 1, false},
      {"1,5", kPoint, false, 0, 10, false},
      {"1,5", kComma, false, 0, 10, true},
      {"1.5", kComma, false, 0, 10, true},
      {",", kComma, false, -1, 1, false},
      {"5,", kComma, false, 0, 10, true},
      {"3", kPoint, false, 0, 3, true},
      {"3.0000001", kPoint, false, 0, 3, true},
      {"3.001", kPoint, false, 0, 3, false},
      {"-0.5", kPoint, false, -1, 0, true},
      {"1e39", kPoint, false, -FLT_MAX, FLT_MAX, false},
      {"1e-50", kPoint, false, 0, 1, true},
      {"2.5E2", kPoint, false, 0, 300, true},
      {"e5", kPoint, false, 0, 1, true},
      {"E", kPoint, false, 0, 1, false},
      {"", kPoint, true, 1, 2, true},
      {"", kPoint, false, 0, 10, false},
      {" 5", kPoint, false, 0, 10, true},
      {"5 ", kPoint, false, 0, 10, false},
      {"-", kPoint, false, -1, 1, false},
      {"+", kPoint, false, -1, 1, false},
      {"1.2.3", kPoint, false, 0, 10, false},
      {"abc", kPoint, false, 0, 10, false},
  };
  for (const Case& c : cases) {
    const auto r = CheckRealEdit(c.text, c.blank, c.lo, c.hi, c.loc);
    EXPECT_EQ(r.ok, c.ok) << '"' << c.text << "\" with " << c.loc.decimal;
    // A message is present exactly when the check fails, so callers can rely on either field.
    EXPECT_EQ(r.message.empty(), c.ok) << c.text;
  }
}

TEST(InputChecks, RangeMessages) {
  EXPECT_EQ(CheckRealEdit("9", false, 0, 3, kPoint).message, "Value not in the range\n\n0 to 3");
  // A blank that is not allowed gets the range message, which makes an empty text a simple way to
  // see how bounds are written.
  EXPECT_EQ(CheckRealEdit("", false, 1.5f, 1000000, kPoint).message,
            "Value not in the range\n\n1.5 to 1,000,000");
  EXPECT_EQ(CheckRealEdit("", false, 1.5f, 1000000, kComma).message,
            "Value not in the range\n\n1,5 to 1.000.000");
  // This locale has no thousands mark, and these bounds are too short to need one.
  EXPECT_EQ(CheckRealEdit("", false, -0.25f, 0.1f, NumberLocale{'.', 0}).message,
            "Value not in the range\n\n-0.25 to 0.1");
  // A fraction reads as written, not as its binary value widened (54.773998).
  EXPECT_EQ(CheckRealEdit("1", false, 54.774f, 100, kPoint).message,
            "Value not in the range\n\n54.774 to 100");
  // Both bounds are powers of two that a float holds exactly, so they are written out to the last
  // digit.
  EXPECT_EQ(CheckRealEdit("", false, -2147483648.0f, 2147483648.0f, kPoint).message,
            "Value not in the range\n\n-2,147,483,648 to 2,147,483,648");
  // Bounds of the integer check carry no thousands marks: 1000000 here, against 1,000,000 from the
  // real check.
  EXPECT_EQ(CheckIntegerEdit("0", 1, 1000000, false, kPoint).message,
            "Value not in the range\n\n1 to 1000000");
}

// A text that is no number is named as such; a number outside the bounds, or a blank where
// a number must stand, gets the range, and bounds too long or too fine for "#,##0.######"
// are written in scientific notation by the digits they were given with.
TEST(InputChecks, NotANumberAndReadableBounds) {
  // Blank is allowed in these calls, to show that the permission covers an empty text and not one
  // that fails to parse. The message quotes the text as typed, trailing space included.
  for (const char* text : {"3.57.7", "12a", ".", "1,5", "5 ", "-", "e"})
    EXPECT_EQ(CheckRealEdit(text, true, 0, 10, kPoint).message,
              "'" + std::string(text) + "' is not a valid floating point value");
  EXPECT_EQ(CheckRealEdit(",", false, 0, 10, kComma).message,
            "',' is not a valid floating point value");
  for (const char* text : {"2.0", "1e2", "7 ", "$", "x"})
    EXPECT_EQ(CheckIntegerEdit(text, 0, 10, true, kPoint).message,
              "'" + std::string(text) + "' is not a valid integer value");
  // This is one more than a 32-bit integer can hold. It cannot be read at all, so it is reported
  // as no integer instead of as out of range.
  EXPECT_EQ(CheckIntegerEdit("2147483648", 0, 2147483647, false, kPoint).message,
            "'2147483648' is not a valid integer value");
  EXPECT_EQ(CheckRealEdit("", false, 0, 10, kPoint).message, "Value not in the range\n\n0 to 10");
  EXPECT_EQ(CheckIntegerEdit("", 0, 10, false, kPoint).message,
            "Value not in the range\n\n0 to 10");
  struct Bound {
    float lo, hi;
    NumberLocale locale;
    const char* shown;
  };
  // The entry 1e39 is too large for a float but still a number, so each pair of bounds shows up in
  // a range message. The float 1e15f is really 999999986991104, just under 1e15, yet it is written
  // as 1E+15. At the small end, 0.000001 fits the six decimal places and 1.5E-07 does not.
  for (const Bound& b : {
           Bound{-3.34e38f, 3.4e38f, kPoint, "-3.34E+38 to 3.4E+38"},
           Bound{-3.34e38f, 3.4e38f, kComma, "-3,34E+38 to 3,4E+38"},
           Bound{-FLT_MAX, FLT_MAX, kPoint, "-3.4028235E+38 to 3.4028235E+38"},
           Bound{1e15f, 1e20f, kPoint, "1E+15 to 1E+20"},
           Bound{0, 999999995904.0f, kPoint, "0 to 999,999,995,904"},  // whole, below 1e15
           Bound{1.5e-7f, 0.000001f, kPoint, "1.5E-07 to 0.000001"},
           Bound{1e-30f, 0.5f, kPoint, "1E-30 to 0.5"},
       })
    EXPECT_EQ(CheckRealEdit("1e39", false, b.lo, b.hi, b.locale).message,
              "Value not in the range\n\n" + std::string(b.shown))
        << b.shown;
}

TEST(InputChecks, CheckIntegerEditCases) {
  struct Case {
    const char* text;
    std::int32_t lo, hi;
    bool blank;
    bool ok;
  };
  // A dollar sign, 0x or x starts a hex number: $10 is 16, inside 0 to 20 but over 15, and 0x1F is
  // 31. The minus goes before the prefix, so -$A is -10, a form parseIniInteger refuses with 0x.
  // 2.0 and 1e2 fail although their values are whole.
  const Case cases[] = {
      {"7", 1, 10, false, true},
      {" 7", 1, 10, false, true},
      {"2.0", 0, 10, false, false},
      {"1e2", 0, 1000, false, false},
      {"-1", 0, 10, false, false},
      {"-5", -10, 10, false, true},
      {"$10", 0, 20, false, true},
      {"$10", 0, 15, false, false},
      {"0x1F", 0, 31, false, true},
      {"x10", 16, 16, false, true},
      {"", 0, 10, true, true},
      {"", 0, 10, false, false},
      {"2147483647", 0, 2147483647, false, true},
      {"2147483648", 0, 2147483647, false, false},
      {"7 ", 0, 10, false, false},
      {"$", 0, 10, false, false},
      {"-$A", -10, 0, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckIntegerEdit(c.text, c.lo, c.hi, c.blank, kPoint).ok, c.ok) << c.text;
}

TEST(InputChecks, NameAndPadding) {
  // CheckNameEdit trims the caller's string in place, line breaks and tabs as well as spaces, so
  // the variable holds the cleaned name afterwards.
  std::string name = "  ALT  ";
  EXPECT_TRUE(fw::model::CheckNameEdit(name).ok);
  EXPECT_EQ(name, "ALT");
  name = "\tX\r\n";
  EXPECT_TRUE(fw::model::CheckNameEdit(name).ok);
  EXPECT_EQ(name, "X");
  // The blank test applies to what is left after trimming, so a name made of spaces fails.
  name = "    ";
  const auto r = fw::model::CheckNameEdit(name);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Entry is blank");

  EXPECT_EQ(fw::model::PadLeft("12", 5), "   12");
  // The width is a minimum: a longer text comes back whole, not cut to fit.
  EXPECT_EQ(fw::model::PadLeft("123456", 5), "123456");
  EXPECT_EQ(fw::model::PadRight("ab", 4), "ab  ");
  EXPECT_EQ(fw::model::PadRight("abcde", 4), "abcde");
}

TEST(InputChecks, RealOfEditAndMemory) {
  EXPECT_FLOAT_EQ(fw::model::RealOfEdit("2,5", ','), 2.5f);
  EXPECT_FLOAT_EQ(fw::model::RealOfEdit("5.", '.'), 5.0f);
  // The amount depends on the machine, so the test asks just for more than zero.
  EXPECT_GT(fw::model::AvailableMemory(), 0u);
}

}  // namespace
