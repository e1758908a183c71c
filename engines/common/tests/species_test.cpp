// Species file lines taken apart (number, code and name by position) and whole
// files read with their fault messages, listing and capacity.
#include "fenwix/engine/species.h"

#include <gtest/gtest.h>

#include <string>

#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fw_test.h"

namespace fw::eng {
namespace {

// Also cuts a longer string, and counts bytes, not characters.
std::string pad(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

// For kinds other than Entry only the kind is compared; the number, code and name given there are
// fillers.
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
// A code has at most eight characters: the nine of ABIEGRAND make the code blank and the word
// becomes part of the name. Commas separate only up to the code; within the name they stay. In
// nameCutAtColumn80 the text before the name fills 4 + 72 = 76 columns, so only "abcd" fits into
// columns 77 to 80.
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
        LineCase{"blank", " \t  ", K::Blank, 0, "", ""}, LineCase{"empty", "", K::Blank, 0, "", ""},
        LineCase{"numberOnly", "44", K::Entry, 44, "", ""},
        LineCase{"nameCutAt30", "3 C " + std::string(35, 'n'), K::Entry, 3, "C",
                 std::string(30, 'n')},
        LineCase{"nameCutAtColumn80", "3 C " + std::string(72, ' ') + "abcdefgh", K::Entry, 3, "C",
                 "abcd"},
        LineCase{"ctrlZEndsTheName", "3 C Carex\x1a rest", K::Entry, 3, "C", "Carex"},
        LineCase{"eightCharacterCode", "9 ABCDEFGH name", K::Entry, 9, "ABCDEFGH", "name"}),
    [](const auto& param) { return std::string(param.param.label); });

class SpeciesFiles : public ::testing::Test {
 protected:
  // Declared before cd, which is built from its path; members are destroyed in reverse order, so
  // cd goes first.
  fwtest::TempDir dir;
  fwtest::ChangeDir cd{dir.path()};

  // Reads `content` as the species file; returns the result file's text.
  std::string read(const std::string& content, int capacity, bool listing, SpeciesReaderForm form,
                   SpeciesList& list, EngineError& err) {
    fwtest::writeFile(dir / "species.txt", content);
    LineReader in(dir / "species.txt");
    TextOut result(dir / "RESULT.TXT");
    err =
        readSpeciesFile(in, capacity, listing, form, result, list, (dir / "species.txt").string());
    // Closed before the text is read back, so that buffered lines are not missed.
    result.close();
    return fwtest::readFile(dir / "RESULT.TXT");
  }
};

// The blank line is skipped without being counted, and CR LF and bare LF endings may be mixed.
// Entries keep the order of the file, 12 before 3, and are not sorted by number.
TEST_F(SpeciesFiles, ListingOfAGoodFile) {
  SpeciesList list;
  EngineError err;
  const std::string text = read("12 ABIEGRA Abies grandis\r\n\r\n  3,PSEUMEN Pseudotsuga\n", 100,
                                true, SpeciesReaderForm::Summary, list, err);
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.numbers, (std::vector<int>{12, 3}));
  EXPECT_EQ(text,
            "\r\n\r\n------ Listing of species file ------\r\n"
            "    2 species read from species file:\r\n"
            "  12 ABIEGRA  Abies grandis                 \r\n"
            "   3 PSEUMEN  Pseudotsuga                   \r\n"
            "----------- End of listing -----------\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "FENWIX.ERR"));
}

TEST_F(SpeciesFiles, FaultsAreWrittenCountedAndReported) {
  SpeciesList list;
  EngineError err;
  const std::string text = read(
      "5 CAREX Carex rossii\r\nA12 X y\r\n\r\n12345 TOOBIG z\r\n5 CARGEY Carex geyeri\r\n"
      "7 CAREX Carex again\r\n",
      100, true, SpeciesReaderForm::Summary, list, err);
  EXPECT_EQ(err.code, 25);
  EXPECT_EQ(err.context, 4);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(list.faults, 4);
  EXPECT_EQ(list.count, 3) << "the duplicate number still stays in the list";
  EXPECT_EQ(list.numbers, (std::vector<int>{5, 5, 7}));
  // A rejected line is echoed after one blank and padded to 80 columns.
  const std::string echoedLetter = " " + pad("A12 X y", 80);
  const std::string echoedLarge = " " + pad("12345 TOOBIG z", 80);
  EXPECT_EQ(
      text,
      " Error in species file, line   2   Species number not first in line\r\n" + echoedLetter +
          "\r\n" + " Error in species file, line   4   Species number too large\r\n" + echoedLarge +
          "\r\n"
          "\r\nError: found duplicate species code number    5\r\n"
          "Error: found duplicate species code name CAREX    Code Num:     7 Seq.Num:     3\r\n"
          "\r\n   4 ERRORS DETECTED IN SPECIES FILE.\r\n");
  // The error file holds only the general message; the single faults are in the result file.
  EXPECT_EQ(fwtest::readFile(dir / "FENWIX.ERR"),
            "Error reading species file for compact format.\r\n"
            "Species coding errors.  See result file.\r\n");
}

// A species file without a species (empty, or blank lines only) says so, in both forms,
// instead of letting every column go unmatched.
TEST_F(SpeciesFiles, AnEmptyFileSaysSo) {
  // Both contents give no entry, one without any line and one with only blank lines. The list and
  // the error are made anew in each round, so nothing from the round before can satisfy the
  // checks.
  for (const char* content : {"", "\r\n  \r\n"}) {
    for (SpeciesReaderForm form : {SpeciesReaderForm::Summary, SpeciesReaderForm::Porter}) {
      SpeciesList list;
      EngineError err;
      read(content, 100, true, form, list, err);
      EXPECT_EQ(err.code, 268);
      EXPECT_TRUE(err.reported);
      EXPECT_EQ(fwtest::readFile(dir / "FENWIX.ERR"),
                "Error reading species file for compact format.\r\n"
                "The species file is empty: it lists no species.\r\n");
    }
  }
}

// The first file repeats both number and code and asks for a listing, yet the result stays empty.
// Faults within a line are still reported in this form, with a closing line worded differently
// from the one in the Summary form.
TEST_F(SpeciesFiles, ConversionFormMakesNoDuplicateCheckAndNoListing) {
  SpeciesList list;
  EngineError err;
  std::string text =
      read("5 CAREX a\r\n5 CAREX b\r\n", 100, true, SpeciesReaderForm::Porter, list, err);
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(text, "");
  text = read("x\r\n", 100, false, SpeciesReaderForm::Porter, list, err);
  EXPECT_EQ(err.code, 25);
  EXPECT_EQ(text, " Error in species file, line   1   Species number not first in line\r\n " +
                      pad("x", 80) + "\r\n\r\n   1 Errors detected in species file.\r\n");
}

// With room for two, count still reaches 4, so a caller can tell from count against the size of
// the vectors that entries were left out. The fourth line repeats code A but is not stored, so it
// raises no duplicate fault.
TEST_F(SpeciesFiles, StoresNoMoreThanTheCapacityButCountsOn) {
  SpeciesList list;
  EngineError err;
  read("1 A a\r\n2 B b\r\n3 C c\r\n4 A d\r\n", 2, false, SpeciesReaderForm::Summary, list, err);
  EXPECT_EQ(err.code, 0) << "duplicates beyond the capacity are not compared";
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(list.numbers.size(), 2u);
  EXPECT_EQ(list.codes.size(), 2u);
  EXPECT_EQ(list.names.size(), 2u);
}

// A species file is read in one character set: the code Böhm on a UTF-8 line and on a line
// where another program left a byte of Windows-1252 (a no-break space in the name) is one
// code, found twice, and the result file says which set the file was read in.
TEST_F(SpeciesFiles, AFileIsReadInOneCharacterSet) {
  SpeciesList list;
  EngineError err;
  const std::string text = read(
      "   1 B\xC3\xB6hm     B\xC3\xB6hmisches Kraut\r\n"
      "  12 B\xC3\xB6hm     Carex\xA0species\r\n",
      100, false, SpeciesReaderForm::Summary, list, err);
  EXPECT_EQ(err.code, 25);
  // Both codes are the same eight bytes, five for the name, as its second letter takes two, and
  // three blanks. The numbers 1 and 12 differ, so the repeated code is the only fault.
  EXPECT_EQ(list.codes, (std::vector<std::string>{"B\xC3\xB6hm   ", "B\xC3\xB6hm   "}));
  EXPECT_EQ(
      text,
      "\r\n Species file read as Windows-1252, as line 2 is not UTF-8.\r\n"
      "Error: found duplicate species code name B\xC3\xB6hm    Code Num:    12 Seq.Num:     2\r\n"
      "\r\n   1 ERRORS DETECTED IN SPECIES FILE.\r\n");
}

}  // namespace
}  // namespace fw::eng
