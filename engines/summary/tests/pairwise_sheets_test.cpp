// The texts of the comma-delimited distance file: numbers in fixed form 16.8 with
// the zeros after the point stripped, integers and names without padding.
#include "pairwise_sheets.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace fw::summary::pairwise;

TEST(PairwiseTexts, NumberTextStripsTrailingZerosAndKeepsThePoint) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.5f, "0.5"},
      {1.0f, "1."},
      {0.0f, "0."},
      {-0.25f, "-0.25"},
      {0.123456789f, "0.12345679"},  // the single value 0.123456791...
      {0.1f, "0.1"},                 // 0.100000001490116 rounds to 8 decimals first
      {10.0f, "10."},
      {100.5f, "100.5"},
      {9999999.0f, "9999999."},     // the widest whole value that fits
      {-999999.0f, "-999999."},     // the widest negative one
      {0.00390625f, "0.00390625"},  // 2^-8: its 8 decimals are the value itself
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(numberText(c.value, text)) << c.text;
    EXPECT_EQ(text, c.text);
  }
}

// Values the fixed form cannot hold, or cannot give back as the same single-precision
// value, go in the exponent form of the same width;
// only a value that is no number is refused.
TEST(PairwiseTexts, NumberTextWritesTheExponentFormWhereTheFixedOneFails) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {12345678.0f, "1.23456780E+07"},
      {10000000.0f, "1.00000000E+07"},
      {-1000000.0f, "-1.00000000E+06"},
      {3.0e38f, "3.00000001E+38"},  // the single value nearest 3e38
      {1.0e-9f, "9.99999972E-10"},  // would be 0. in the fixed form
      {-4.0e-9f, "-3.99999989E-09"},
      {1.45e-8f, "1.45000003E-08"},       // 0.00000001 would be 31 % off
      {0.0123456789f, "1.23456791E-02"},  // 0.01234568 reads back as another value
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(numberText(c.value, text)) << c.text;
    EXPECT_EQ(text, c.text);
  }
  std::string text;
  EXPECT_FALSE(numberText(std::numeric_limits<float>::infinity(), text));
}

TEST(PairwiseTexts, IntegersAndNamesLoseTheirPadding) {
  EXPECT_EQ(integerText(3), "3");
  EXPECT_EQ(integerText(23170), "23170");
  EXPECT_EQ(integerText(-12), "-12");
  EXPECT_EQ(nameText("Stands  "), "Stands");
  EXPECT_EQ(nameText("A B     "), "A B");
  EXPECT_EQ(nameText("        "), "");
}

}  // namespace
