// The fixed-column formatter against an independent reference: the expected texts
// of the table were printed by gfortran from reference/format_reference.f90 (its
// output is reference/format_reference.out); three marked cases differ on purpose.
// A second reference, reference/format_sweep.f90, printed 1600 values of many
// kinds through eight edit descriptors into reference/format_sweep.out; there, a
// three-digit exponent printed without its letter is met by the same value with it.
// The remaining tests are worked out by hand.
#include "fenwix/formats/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fenwix/formats/fixedheld.h"
#include "fw_test.h"

using fw::eng::FmtArg;
using fw::eng::Format;
using fw::eng::formatted;
using fw::eng::listLine;

namespace {

struct FormatCase {
  const char* format;
  std::vector<FmtArg> args;
  const char* want;
};

// clang-format off
const FormatCase kReference[] = {
    {R"(("F1 |",F8.3,"|"))", {1.2345}, "F1 |   1.234|\r\n"},
    {R"(("F2 |",F6.2,"|"))", {0.125}, "F2 |  0.12|\r\n"},
    {R"(("F3 |",F6.2,"|"))", {0.375}, "F3 |  0.38|\r\n"},
    {R"(("F4 |",F4.0,"|"))", {2.5}, "F4 |  2.|\r\n"},
    {R"(("F5 |",F4.0,"|"))", {3.5}, "F5 |  4.|\r\n"},
    {R"(("F6 |",F6.2,"|"))", {-0.125}, "F6 | -0.12|\r\n"},
    {R"(("F7 |",F5.3,"|"))", {0.5}, "F7 |0.500|\r\n"},
    {R"(("F8 |",F4.3,"|"))", {0.5}, "F8 |.500|\r\n"},
    {R"(("F9 |",F5.3,"|"))", {-0.5}, "F9 |-.500|\r\n"},
    {R"(("F10 |",F4.3,"|"))", {-0.5}, "F10 |****|\r\n"},
    {R"(("F11 |",F6.3,"|"))", {-0.0001}, "F11 |-0.000|\r\n"},
    // Deliberately unlike the reference: negative zero prints as zero (see format.h).
    {R"(("F12 |",F6.3,"|"))", {-0.0}, "F12 | 0.000|\r\n"},
    {R"(("F13 |",F12.5,"|"))", {1234567.0}, "F13 |************|\r\n"},
    {R"(("F14 |",F12.5,"|"))", {-1234.5}, "F14 | -1234.50000|\r\n"},
    {R"(("F15 |",F9.4,"|"))", {-1234.5}, "F15 |*********|\r\n"},
    {R"(("F16 |",F12.5,"|"))", {0.25}, "F16 |     0.25000|\r\n"},
    {R"(("F17 |",F14.0,"|"))", {123456.0}, "F17 |       123456.|\r\n"},
    {R"(("F18 |",F10.3,"|"))", {1.0e10}, "F18 |**********|\r\n"},
    {R"(("F19 |",F5.0,"|"))", {0.4}, "F19 |   0.|\r\n"},
    {R"(("F20 |",F2.0,"|"))", {0.0}, "F20 |0.|\r\n"},
    {R"(("F21 |",F10.3,"|"))", {0.0}, "F21 |     0.000|\r\n"},
    {R"(("F22 |",F12.5,"|"))", {999999.99999}, "F22 |999999.99999|\r\n"},
    {R"(("F23 |",F8.3,"|"))", {0.1}, "F23 |   0.100|\r\n"},
    {R"(("F24 |",F10.4,"|"))", {0.1f}, "F24 |    0.1000|\r\n"},
    {R"(("F25 |",F4.1,"|"))", {0.05}, "F25 | 0.1|\r\n"},
    {R"(("F26 |",F4.1,"|"))", {0.25}, "F26 | 0.2|\r\n"},
    {R"(("E1 |",E12.4,"|"))", {123.456}, "E1 |  0.1235E+03|\r\n"},
    {R"(("E2 |",E11.6,"|"))", {0.1234567}, "E2 |.123457E+00|\r\n"},
    {R"(("E3 |",E12.6,"|"))", {0.1234567}, "E3 |0.123457E+00|\r\n"},
    {R"(("E4 |",E11.6,"|"))", {-0.1234567}, "E4 |***********|\r\n"},
    // Deliberately unlike the reference: a three-digit exponent keeps its letter,
    // at the cost of the optional zero and then of one mantissa digit (see format.h).
    {R"(("E5 |",E12.4,"|"))", {1.0e100}, "E5 | 0.1000E+101|\r\n"},
    {R"(("E5a |",E12.6,"|"))", {2.81371e124}, "E5a |.281371E+125|\r\n"},
    {R"(("E5b |",E12.6,"|"))", {-2.81371e124}, "E5b |-.28137E+125|\r\n"},
    {R"(("E5c |",E12.6,"|"))", {-2.813715e-150}, "E5c |-.28137E-149|\r\n"},
    {R"(("E5d |",E13.6,"|"))", {9.9999995e199}, "E5d |0.100000E+201|\r\n"},
    {R"(("E5e |",E6.1,"|"))", {1.0e100}, "E5e |.1+101|\r\n"},
    {R"(("E5f |",1PE11.4,"|"))", {-2.5e300}, "E5f |-2.500E+300|\r\n"},
    {R"(("E5g |",D12.4,"|"))", {1.0e-101}, "E5g | 0.1000D-100|\r\n"},
    {R"(("E5h |",E10.4E3,"|"))", {1.0e100}, "E5h |.1000E+101|\r\n"},
    {R"(("E6 |",E12.4,"|"))", {0.0}, "E6 |  0.0000E+00|\r\n"},
    {R"(("E7 |",E9.2,"|"))", {0.125}, "E7 | 0.12E+00|\r\n"},
    {R"(("E8 |",E9.2,"|"))", {0.375}, "E8 | 0.38E+00|\r\n"},
    {R"(("E9 |",1PE12.4,"|"))", {123.456}, "E9 |  1.2346E+02|\r\n"},
    {R"(("E10 |",1PE10.3,"|"))", {-0.000123456}, "E10 |-1.235E-04|\r\n"},
    {R"(("E11 |",1PE9.3,"|"))", {-0.000123456}, "E11 |*********|\r\n"},
    {R"(("E12 |",E12.4,"|"))", {9.99996}, "E12 |  0.1000E+02|\r\n"},
    {R"(("E13 |",D12.4,"|"))", {123.456}, "E13 |  0.1235D+03|\r\n"},
    {R"(("E14 |",E12.4E3,"|"))", {123.456}, "E14 | 0.1235E+003|\r\n"},
    {R"(("E15 |",E12.4,"|"))", {1.0e-100}, "E15 |  0.1000E-99|\r\n"},
    {R"(("E16 |",1PE12.4,"|"))", {0.0}, "E16 |  0.0000E+00|\r\n"},
    {R"(("E17 |",E10.4,"|"))", {-1.5}, "E17 |-.1500E+01|\r\n"},
    {R"(("E18 |",E12.4,"|"))", {-1.5e-5}, "E18 | -0.1500E-04|\r\n"},
    {R"(("E19 |",1PE12.5,"|"))", {2.5}, "E19 | 2.50000E+00|\r\n"},
    {R"(("G1 |",G12.5,"|"))", {0.1}, "G1 | 0.10000    |\r\n"},
    {R"(("G2 |",G12.5,"|"))", {0.099999}, "G2 | 0.99999E-01|\r\n"},
    {R"(("G3 |",G12.5,"|"))", {0.0999999}, "G3 | 0.10000    |\r\n"},
    {R"(("G4 |",G12.5,"|"))", {12345.4}, "G4 |  12345.    |\r\n"},
    {R"(("G5 |",G12.5,"|"))", {99999.5}, "G5 | 0.10000E+06|\r\n"},
    {R"(("G6 |",G12.5,"|"))", {123456.0}, "G6 | 0.12346E+06|\r\n"},
    {R"(("G7 |",G12.5,"|"))", {0.0}, "G7 |  0.0000    |\r\n"},
    {R"(("G8 |",G11.4,"|"))", {3.14159}, "G8 |  3.142    |\r\n"},
    {R"(("G9 |",G10.3,"|"))", {-0.05}, "G9 |-0.500E-01|\r\n"},
    {R"(("G10 |",1PG12.4,"|"))", {123456.0}, "G10 |  1.2346E+05|\r\n"},
    {R"(("G11 |",G11.4,"|"))", {9999.4}, "G11 |  9999.    |\r\n"},
    {R"(("G12 |",G11.4,"|"))", {-9999.6}, "G12 |-0.1000E+05|\r\n"},
    {R"(("G13 |",G10.3,"|"))", {1.0}, "G13 |  1.00    |\r\n"},
    {R"(("I1 |",I5,"|"))", {42}, "I1 |   42|\r\n"},
    {R"(("I2 |",I5.3,"|"))", {7}, "I2 |  007|\r\n"},
    {R"(("I3 |",I3,"|"))", {1234}, "I3 |***|\r\n"},
    {R"(("I4 |",I5,"|"))", {-42}, "I4 |  -42|\r\n"},
    {R"(("I5 |",I2.2,"|"))", {5}, "I5 |05|\r\n"},
    {R"(("I6 |",I4.0,"|"))", {0}, "I6 |    |\r\n"},
    {R"(("I7 |",I6,"|"))", {-12345}, "I7 |-12345|\r\n"},
    {R"(("I8 |",I5,"|"))", {-12345}, "I8 |*****|\r\n"},
    {R"(("I9 |",I6.4,"|"))", {-7}, "I9 | -0007|\r\n"},
    {R"(("R1 |",2(I3,1X),"|"))", {1, 2}, "R1 |  1   2 |\r\n"},
    {R"((I4,2F6.1))", {1, 2.0, 3.0, 4, 5.0, 6.0}, "   1   2.0   3.0\r\n   4   5.0   6.0\r\n"},
    {R"(("R3 ",3(F6.2)))", {1.0,2.0,3.0,4.0,5.0,6.0,7.0}, "R3   1.00  2.00  3.00\r\n  4.00  5.00  6.00\r\n  7.00\r\n"},
    {R"((/,"R4",I3))", {5}, "\r\nR4  5\r\n"},
    {R"(("R5",I3," a ",I3," b"))", {1}, "R5  1 a \r\n"},
    {R"(("R6",I3/))", {1}, "R6  1\r\n\r\n"},
    {R"(("R7",5("-"),I2))", {3}, "R7----- 3\r\n"},
    {R"(("R8",2X,I2,:," tail",I2))", {3}, "R8   3\r\n"},
    // Deliberately unlike the reference: the scale factor never applies to F fields.
    {R"(("R9",1PE10.3,E10.3,F6.1))", {1.5, 1.5, 1.5}, "R9 1.500E+00 1.500E+00   1.5\r\n"},
    {R"(("R10",2(1X,I2),2X,"|",3(1X,F4.1)))", {1,2,1.0,2.0,3.0,4.0,5.0,6.0}, "R10  1  2  |  1.0  2.0  3.0\r\n  4.0  5.0  6.0\r\n"},
};
// clang-format on

// The value of a reference field whose three-digit exponent has no letter
// ("-0.28094-277"), or NaN for any other field.
double letterlessValue(std::string_view f) {
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  const std::size_t sign = f.find_last_of("+-");
  if (sign == std::string_view::npos || sign == 0 || f.size() - sign != 4 ||
      f.find_first_of("EDed") != std::string_view::npos)
    return std::nan("");
  const std::string withLetter = std::string(f.substr(0, sign)) + "e" + std::string(f.substr(sign));
  double v = 0;
  std::from_chars(withLetter.data(), withLetter.data() + withLetter.size(), v);
  return v;
}

// Whether `got` writes the value of the letterless reference field `want` with its
// letter kept, off by at most half a unit of its own last mantissa digit.
bool sameValueWithLetter(std::string_view want, std::string_view got) {
  const double w = letterlessValue(want);
  const std::size_t e = got.find('E');
  if (std::isnan(w) || e == std::string_view::npos || got.size() - e != 5) return false;
  const std::string_view mantissa = got.substr(0, e);
  const std::size_t point = mantissa.find('.');
  int exponent = 0;
  std::from_chars(got.data() + e + 1 + (got[e + 1] == '+'), got.data() + got.size(), exponent);
  const int decimals = static_cast<int>(mantissa.size() - point - 1);
  double g = 0;
  const std::string text(got.substr(got.find_first_not_of(' ')));
  std::from_chars(text.data(), text.data() + text.size(), g);
  return std::fabs(g - w) <= 0.5 * std::pow(10.0, exponent - decimals) * (1 + 1e-9);
}

// The fields of a record between its bars.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t pos = line.find('|');
  while (pos != std::string_view::npos) {
    const std::size_t next = line.find('|', pos + 1);
    if (next == std::string_view::npos) break;
    out.push_back(line.substr(pos + 1, next - pos - 1));
    pos = next;
  }
  return out;
}

std::string run(const FormatCase& c) {
  std::string out;
  Format(c.format).write(out, c.args);
  return out;
}

}  // namespace

TEST(Format, MatchesIndependentReference) {
  for (const FormatCase& c : kReference) EXPECT_EQ(run(c), c.want) << "format " << c.format;
}

TEST(Format, MatchesTheReferenceSweep) {
  const std::string text =
      fwtest::readFile(fwtest::sourceDir() / "formats/tests/reference/format_sweep.out");
  const Format f(
      "(' |',F10.3,'|',F8.0,'|',F6.4,'|',E12.5,'|',E9.2,'|',1PE12.4,'|',0P,G12.5,'|',G10.3,'|')");
  int lines = 0, wrong = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (line.size() < 17) continue;
    std::uint64_t bits = 0;
    ASSERT_EQ(std::from_chars(line.data(), line.data() + 16, bits, 16).ec, std::errc{}) << line;
    const double x = std::bit_cast<double>(bits);
    const FmtArg args[] = {x, x, x, x, x, x, x, x};
    std::string got;
    f.write(got, args);
    ++lines;
    bool same = got == std::string(line.substr(16)) + "\r\n";
    if (!same) {
      const auto want = fieldsOf(line.substr(16)), have = fieldsOf(got);
      same = want.size() == have.size();
      for (std::size_t k = 0; same && k < want.size(); ++k)
        same = want[k] == have[k] ||
               (want[k].size() == have[k].size() && sameValueWithLetter(want[k], have[k]));
    }
    if (!same && ++wrong <= 10)
      ADD_FAILURE() << "value bits " << line.substr(0, 16) << "\n want" << line.substr(16)
                    << "\n got " << got;
  }
  EXPECT_EQ(lines, 1600);
  EXPECT_EQ(wrong, 0);
}

TEST(Format, SinglePrecisionValuesPrintFromTheirExactBinaryValue) {
  // 0.1f is 0.100000001490116...; 2.675f is 2.67499995...: F5.2 gives 2.67, not 2.68.
  EXPECT_EQ(formatted("(F12.9)", {0.1f}), " 0.100000001\r\n");
  EXPECT_EQ(formatted("(F5.2)", {2.675f}), " 2.67\r\n");
  // An exact tie in single precision (0.375f) goes to the even digit.
  EXPECT_EQ(formatted("(F4.2)", {0.375f}), "0.38\r\n");
  EXPECT_EQ(formatted("(F4.2)", {0.625f}), "0.62\r\n");
}

TEST(Format, TextFieldsAreLeftJustifiedAndCut) {
  EXPECT_EQ(formatted("(A8,'|')", {"ALT"}), "ALT     |\r\n");
  EXPECT_EQ(formatted("(A3,'|')", {"ABCDEF"}), "ABC|\r\n");
  EXPECT_EQ(formatted("(A,'|',A)", {"as is  ", ""}), "as is  |\r\n");
  EXPECT_EQ(formatted("(1X,A8,2X,A8)", {"SITE1", "SITE2   "}), " SITE1     SITE2   \r\n");
}

TEST(Format, SpansExpandAndTheFormatRestartsAtItsLastGroup) {
  const std::vector<float> scores{0.25f, -1.5f, 1234567.0f, 0.0f};
  const std::vector<std::string> names{"AB", "CD"};
  EXPECT_EQ(formatted("(A8,2F12.5)", {names[0], std::span<const float>(scores.data(), 2)}),
            "AB           0.25000    -1.50000\r\n");
  EXPECT_EQ(formatted("('Scores',/,(1X,3F12.5))", {scores}),
            "Scores\r\n"
            "      0.25000    -1.50000************\r\n"
            "      0.00000\r\n");
  EXPECT_EQ(formatted("(2(1X,A2,I3))", {names[0], 1, names[1], 2}), " AB  1 CD  2\r\n");
  const std::vector<int> counts{1, 22, 333};
  EXPECT_EQ(formatted("(3I4)", {counts}), "   1  22 333\r\n");
}

TEST(Format, LinesBreaksAndLiterals) {
  EXPECT_EQ(formatted("(//,10('*'),' Title ',10('*'))", {}),
            "\r\n\r\n********** Title **********\r\n");
  EXPECT_EQ(formatted("('It''s',3X,'|')", {}), "It's   |\r\n");
  EXPECT_EQ(formatted("('a',2/,'b')", {}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(formatted(" ( i3 , f6.2 ) ", {7, 1.5}), "  7  1.50\r\n");
  EXPECT_EQ(formatted("I3,' x'", {7}), "  7 x\r\n");
  EXPECT_EQ(formatted("(I3)", {}), "\r\n");
}

TEST(Format, SpecialValuesAndMinimalWidths) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatted("(F10.3,F4.1,F2.1)", {inf, -inf, std::nan("")}), "  Infinity-Inf**\r\n");
  EXPECT_EQ(formatted("(F5.1)", {std::nan("")}), "  NaN\r\n");
  EXPECT_EQ(formatted("(I0,'|',F0.2,'|')", {-42, 3.14159}), "-42|3.14|\r\n");
}

// Fw.d, or the exponent form when Fw.d would print asterisks or, on request, zeros for a
// value that is not zero: of the same width where a blank stands before the field (or
// nothing does), else a blank and the form one column narrower, so that the field never
// runs into the one before it; a fixed form that would fill such a field takes fewer
// decimals.
TEST(Format, FixedOrExponentFieldsKeepABlankBefore) {
  struct Case {
    const char* before;
    double v;
    int w, d;
    bool tinyInE;
    const char* want;  // the field
  } cases[] = {
      {"", 1234.5678, 11, 4, false, "  1234.5678"},
      {"", 1921052.625, 11, 4, false, "0.19211E+07"},
      {"", -1234.5, 9, 4, false, "-.123E+04"},
      {"", 0.00004, 11, 4, false, "     0.0000"},
      {"", 0.00004, 11, 4, true, "0.40000E-04"},
      {"", -1.25e-31, 11, 4, true, "-.12500E-30"},
      {"", 1.5e-200, 11, 4, true, ".15000E-199"},
      {"", -2.5e150, 11, 4, false, "-.2500E+151"},
      {"", 0.0, 11, 4, true, "     0.0000"},
      {"", 0.00005, 11, 4, true, "     0.0001"},
      {"", 1e6, 6, 1, false, "******"},
      {"x ", 0.00004, 11, 4, true, "0.40000E-04"},
      // After a digit: a blank, then E(w-1).(w-6) without its optional zero.
      {"7.24", 1.0 / 100001, 8, 4, true, " .10E-04"},
      {"0.357", 1.0 / 30000, 10, 4, true, " .3333E-04"},
      {"p =", 1.8286485e-10, 14, 8, true, " .18286485E-09"},
      {"p =", 6.2302e-76, 12, 8, true, " .623020E-75"},
      {"p =", 4.2e-123, 14, 8, true, " .4200000E-122"},
      {"1", -1.25e-31, 11, 4, true, " -.1250E-30"},
      {"1", 1921052.625, 11, 4, false, " .19211E+07"},
      // A fixed form that would fill the field gives up decimals for the blank.
      {"1", 12345.6789, 10, 4, false, " 12345.679"},
      {"1", -1234.5678, 10, 4, false, " -1234.568"},
      {"1", 0.5, 10, 4, true, "    0.5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.before << "\" " << c.v);
    std::string s = c.before;
    fw::eng::putFOrE(s, c.v, c.w, c.d, c.tinyInE);
    EXPECT_EQ(s, std::string(c.before) + c.want);
  }
}

// A count after a text is kept apart from it: Iw while the number leaves a blank in the
// field or the text ends with one; else a blank and the number in the columns it takes.
TEST(Format, ACountNeverRunsIntoTheTextBeforeIt) {
  struct Case {
    const char* before;
    long long v;
    const char* want;
  } cases[] = {
      {"test,", 999, "  999"},      {"test,", 9999, " 9999"},   {"test,", 15999, " 15999"},
      {"test,", 123456, " 123456"}, {"test,", -9999, " -9999"}, {"test, ", 15999, "15999"},
      {"", 15999, "15999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.before << "\" " << c.v);
    std::string s = c.before;
    fw::eng::putApartI(s, c.v, 5);
    EXPECT_EQ(s, std::string(c.before) + c.want);
  }
}

// A small value keeps the fixed form only when its decimals show it as closely as
// that many significant digits would; otherwise it takes the exponent form of the
// same width rather than reading as zero or losing most of its digits.
TEST(Format, SmallValuesTheDecimalsCannotHoldTakeTheExponentForm) {
  struct Held {
    double v;
    int d;
    const char* want;  // putFHeldOrE in 12 columns
  };
  const Held cases[] = {
      {0.0, 4, "      0.0000"},
      {2.75, 4, "      2.7500"},
      {0.1, 3, "       0.100"},     // 0.1 and up: d decimals are d digits
      {0.0025, 4, "      0.0025"},  // exact in 4 decimals
      {0.0004, 3, "0.400000E-03"},  // would read back as 0
      {-0.0004, 3, "-.400000E-03"},
      {0.00234, 4, "0.234000E-02"},  // 0.0023 is 1.7 % off
      {1e-10, 8, "0.100000E-09"},
      {0.0123456, 8, "  0.01234560"},   // 8 decimals keep its 6 digits
      {12345678.9, 4, "0.123457E+08"},  // too wide, as putFOrE
  };
  for (const Held& c : cases) {
    SCOPED_TRACE(c.v);
    std::string s;
    fw::eng::putFHeldOrE(s, c.v, 12, c.d);
    EXPECT_EQ(s, c.want);
  }
  EXPECT_FALSE(fw::eng::fixedHolds(std::numeric_limits<double>::infinity(), 4));
  EXPECT_TRUE(fw::eng::fixedHolds(-0.5, 1));
  // The bound: 0.0995 in 3 decimals shows as 0.100, 0.5 % off, more than 3 digits allow.
  EXPECT_FALSE(fw::eng::fixedHolds(0.0995, 3));
  EXPECT_TRUE(fw::eng::fixedHolds(0.0999, 2));  // 0.10 is 0.1 % off, within 2 digits' 5 %
}
// A report field of a value that scales with the data shows at least four significant
// digits with a blank before it: the layout's fixed form where that holds them, more
// decimals where the width allows, else the exponent form.
TEST(Format, ReportValuesKeepFourDigitsAndABlankAtAnyScale) {
  struct Case {
    double v;
    int w, d;
    const char* want;  // after a text that ends in a digit
  } cases[] = {
      {0.0, 8, 3, "   0.000"},               // the layout's zero
      {12.5, 8, 3, "  12.500"},              // the layout where it holds
      {0.5, 9, 3, "    0.500"},              // shown exactly by its 3 decimals
      {0.12345, 9, 3, "   0.1235"},          // 0.123 would be 0.4 % off: one more decimal
      {-0.00123456, 12, 5, "   -0.001235"},  // -0.00123 would keep three digits
      {1.5e-6, 10, 3, " 1.500E-06"},         // would be 0.000: the exponent form
      {6.45e-5, 16, 4, "      0.00006450"},  // decimals added show four digits
      {1.45e-8, 12, 5, "  1.4500E-08"},      // 12 columns hold five digits
      {293.5634, 8, 3, " 293.563"},
      {-293.5634, 8, 3, " -293.56"},         // fewer decimals keep it apart
      {-2.823e9, 11, 3, " -2.823E+09"},      // would run into the text before it
      {123456789.0, 12, 5, " 123456789.0"},  // one decimal is all the width holds
      {1234567890123.0, 12, 5, "  1.2346E+12"},
      {-3.25e37, 12, 5, " -3.2500E+37"},
      {2.5e-120, 12, 5, "  2.500E-120"},  // three-digit exponent: one digit fewer
      {std::numeric_limits<double>::infinity(), 8, 3, "Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    std::string s = "7";
    fw::eng::putReportValue(s, c.v, c.w, c.d);
    EXPECT_EQ(s.substr(1), c.want);
  }
  // After a blank (or at the start of a line) the value may fill its field.
  for (const char* before : {"", "7 "}) {
    std::string s = before;
    fw::eng::putReportValue(s, -293.5634, 8, 3);
    EXPECT_EQ(s.substr(std::string(before).size()), "-293.563");
  }
}

// A field too narrow for four digits in the exponent form keeps its width: fewer digits,
// in 1PE or in the fixed form without its optional zero, whichever shows more (1PE on a
// tie), after a blank where the text before it ends in a digit; asterisks only where
// neither shows one digit.
TEST(Format, ReportValuesTooNarrowForFourDigitsKeepTheFieldsWidth) {
  struct Case {
    const char* before;
    double v;
    int w, d;
    const char* want;
  } cases[] = {
      // 7 columns after the blank: "-5.387E-02" needs 10, "-.05387" shows all four.
      {"7", -0.05387, 8, 3, " -.05387"},
      {"7", 0.008049, 8, 3, " .008049"},
      {"7", -0.008049, 8, 3, " -.00805"},  // "-.008049" is 8, "-8.E-03" one digit
      {"7", -7.684e-4, 8, 3, " -.00077"},  // two digits against "-8.E-04"'s one
      {"7", 7.684e-4, 8, 3, " .000768"},
      {"7", 7.684e-5, 8, 3, " 7.7E-05"},  // two digits either way (".000077"): 1PE
      {"7", -7.684e-10, 8, 3, " -8.E-10"},
      {"7", -282277.3, 8, 3, " -3.E+05"},  // "-282277." is 8 characters
      {"7", 1.5e-6, 9, 3, " 1.50E-06"},
      {"7", -1.2345e-7, 9, 4, " -1.2E-07"},
      {"7", 1.2345e-7, 9, 4, " 1.23E-07"},
      {"7", -2.6e-120, 9, 3, " -3.E-120"},
      {"7", -2.6e-120, 8, 3, "********"},  // "-3.E-120" and a blank are 9
      {"7", 2.6e-120, 8, 3, " 3.E-120"},
      // After a blank the text may fill the field.
      {"7 ", -7.684e-10, 8, 3, "-7.7E-10"},
      {"", -2.823e7, 8, 3, "-2.8E+07"},
      {"", -2.6e-120, 8, 3, "-3.E-120"},
      {"x", 0.05, 2, 3, "**"},  // one column after the blank: no digit fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.before << "\" " << c.v << " in " << c.w);
    std::string s = c.before;
    fw::eng::putReportValue(s, c.v, c.w, c.d);
    EXPECT_EQ(s.substr(std::string(c.before).size()), c.want);
  }
}

// Whether a table's fixed decimals keep four digits of a value, the test behind its
// choice of the exponent form: 0.123 keeps three digits of 0.1234, 12.00 shows 12 exactly.
TEST(Format, FixedDecimalsShowFourDigitsOrTheValueExactly) {
  struct Case {
    double v;
    int d;
    bool shows;
  } cases[] = {
      {0.0, 3, true},       {312.456, 3, true},
      {1.234, 3, true},     {-1.234, 3, true},
      {0.1234, 3, false},  // 0.123: three digits
      {0.5, 3, true},      // 0.500 is 0.5
      {0.12, 2, true},      {0.1234, 4, true},
      {0.031245, 3, false}, {0.031245, 5, true},
      {12.0, 2, true},      {0.99996, 3, true},  // 1.000 is 0.99996 to four digits
      {0.0005, 3, false},   {12345678.0, 0, true},
      {9.5e-6, 8, false},   {std::numeric_limits<double>::infinity(), 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fw::eng::fixedShowsDigits(c.v, c.d), c.shows) << c.v << " in " << c.d << " decimals";
  EXPECT_TRUE(fw::eng::fixedShowsDigits(0.123, 3, 3));  // three digits asked
}

TEST(Format, MalformedFormatsAndMismatchedValuesThrow) {
  for (const char* bad : {"(F8)", "(I)", "(Q5)", "((I3)", "(I3))", "('open)", "(0I3)", "(E12.4E0)"})
    EXPECT_THROW(Format{bad}, std::invalid_argument) << bad;
  EXPECT_THROW(formatted("(I5)", {1.5}), std::invalid_argument);
  EXPECT_THROW(formatted("(A5)", {1}), std::invalid_argument);
  EXPECT_THROW(formatted("(F5.1)", {"x"}), std::invalid_argument);
  EXPECT_THROW(formatted("('no fields')", {1}), std::invalid_argument);
}

TEST(ListDirected, BeginsWithABlankAndSeparatesNumbers) {
  EXPECT_EQ(listLine({5, " = number of exclusions"}), " 5 = number of exclusions\r\n");
  EXPECT_EQ(listLine({"Variable not found: ", "ALT     "}), " Variable not found: ALT     \r\n");
  EXPECT_EQ(listLine({3, "=i", 4, "=ksam(i)"}), " 3 =i 4 =ksam(i)\r\n");
  EXPECT_EQ(listLine({0.1f, 2.5, 3.0f, -0.0, 1e20f, -7}), " 0.1 2.5 3.0 0.0 1E+20 -7\r\n");
  EXPECT_EQ(listLine({}), "\r\n");
}

TEST(ListDirected, LongLinesContinueOnANewLine) {
  std::vector<std::string> names(12, "SPECIES1");
  const std::string s = listLine({"Names:", names});
  // " Names:" + 8 names of " SPECIES1" = 79 columns; the rest continue.
  EXPECT_EQ(s,
            " Names: SPECIES1 SPECIES1 SPECIES1 SPECIES1 SPECIES1 SPECIES1 SPECIES1 SPECIES1\r\n"
            " SPECIES1 SPECIES1 SPECIES1 SPECIES1\r\n");
}

TEST(ListDirected, RealsReadBackToTheSameValue) {
  for (float v : {0.1f, 1.0f / 3.0f, 123456.79f, 1e-30f, -2.5e-7f}) {
    std::string s = listLine({v});
    float back = 0;
    const std::size_t end = s.find('\r');
    ASSERT_EQ(std::from_chars(s.data() + 1, s.data() + end, back).ec, std::errc{}) << s;
    EXPECT_EQ(back, v) << s;
  }
}

TEST(TextOut, WritesCrLfRecordsAndReportsFailure) {
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "R.TXT");
  ASSERT_TRUE(out.isOpen());
  out.line("head");
  out.write("(I3,F6.2)", {1, 2.5});
  out.list({"x", 1});
  EXPECT_TRUE(out.close());
  EXPECT_EQ(fwtest::readFile(dir / "R.TXT"), "head\r\n  1  2.50\r\n x 1\r\n");

  fw::eng::TextOut bad(dir / "missing" / "R.TXT");
  EXPECT_FALSE(bad.isOpen());
  bad.line("lost");
  EXPECT_FALSE(bad.ok());
}
