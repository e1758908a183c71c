// Species file lines taken apart: number, code and name by position.
#include "fenwix/engine/species.h"

#include <string>

#include <gtest/gtest.h>

namespace fw::eng {
namespace {

std::string pad(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

struct LineCase {
  const char* label;
  std::string line;
  SpeciesLine::Kind kind;
  int number;
  std::string code;
  std::string name;
};

class SpeciesLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SpeciesLines, NumberCodeAndName) {
  const LineCase& c = GetParam();
  const SpeciesLine s = parseSpeciesLine(c.line);
  EXPECT_EQ(s.kind, c.kind);
  if (c.kind != SpeciesLine::Kind::Entry) return;
  EXPECT_EQ(s.number, c.number);
  EXPECT_EQ(s.code, pad(c.code, 8));
  EXPECT_EQ(s.name, pad(c.name, 30));
}

using K = SpeciesLine::Kind;
INSTANTIATE_TEST_SUITE_P(
    Lines, SpeciesLines,
    ::testing::Values(
        LineCase{"plain", "12 ABIEGRA Abies grandis", K::Entry, 12, "ABIEGRA", "Abies grandis"},
        LineCase{"commaSeparator", "12,ABIEGRA Abies grandis", K::Entry, 12, "ABIEGRA",
                 "Abies grandis"},
        LineCase{"tabsAndCommas", " \t7\t, ,PSEUMEN\t Pseudotsuga, menziesii", K::Entry, 7,
                 "PSEUMEN", "Pseudotsuga, menziesii"},
        LineCase{"codeTooLong", "12 ABIEGRAND Abies grandis", K::Entry, 12, "",
                 "ABIEGRAND Abies grandis"},
        LineCase{"leadingZeros", "0012 X y", K::Entry, 12, "X", "y"},
        LineCase{"fiveDigits", "12345 X y", K::NumberTooLarge, 0, "", ""},
        LineCase{"letterFirst", "A12 X y", K::NumberNotFirst, 0, "", ""},
        LineCase{"blank", " \t  ", K::Blank, 0, "", ""},
        LineCase{"empty", "", K::Blank, 0, "", ""},
        LineCase{"numberOnly", "44", K::Entry, 44, "", ""},
        LineCase{"nameCutAt30", "3 C " + std::string(35, 'n'), K::Entry, 3, "C",
                 std::string(30, 'n')},
        LineCase{"nameCutAtColumn80", "3 C " + std::string(72, ' ') + "abcdefgh", K::Entry, 3,
                 "C", "abcd"},
        LineCase{"ctrlZEndsTheName", "3 C Carex\x1a rest", K::Entry, 3, "C", "Carex"},
        LineCase{"eightCharacterCode", "9 ABCDEFGH name", K::Entry, 9, "ABCDEFGH", "name"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace fw::eng
