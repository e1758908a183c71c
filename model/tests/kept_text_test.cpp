// A text window's file saved again keeps the bytes it was read with: every line still as it
// was read keeps its bytes and its end, only the lines typed are converted.
#include "fenwix/model/kept_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::model {
namespace {

constexpr TextOrigin kProgram = TextOrigin::Program;
constexpr TextOrigin kElsewhere = TextOrigin::Elsewhere;

// The characters of a UTF-8 text (its bytes less the continuation bytes).
std::size_t CharacterCount(const std::string& utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The lines of `bytes` as the window shows them.
std::vector<std::string> Shown(const std::string& bytes, TextOrigin origin = kElsewhere) {
  std::vector<std::string> shown;
  for (const FileLine& l : SplitFileLines(bytes)) shown.push_back(ShownLine(l.text, origin));
  return shown;
}

// Windows-1252 names that also read as UTF-8: "Ã©paiss" (C3 A9) and "AÂ b" (41 C2 A0 62).
const std::string kEpaiss = "\xC3\xA9paiss";
const std::string kANbspB =
    "A\xC2\xA0"
    "b";

TEST(KeptText, LinesOfAFileFromElsewhereReadAsUtf8KeepTheirWorksheetBytes) {
  // As the window shows them, the names read as UTF-8 ("é", a no-break space) ...
  EXPECT_EQ(ShownLine(kEpaiss, kElsewhere), "\xC3\xA9paiss");
  EXPECT_EQ(ShownLine("\xE9paiss", kElsewhere),
            "\xC3\xA9paiss");  // ... as the worksheet byte E9 does
  // ... and a typed "é" is written in the worksheets' set, a character it lacks in UTF-8.
  EXPECT_EQ(TypedLine("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9");
  EXPECT_EQ(TypedLine("\xC5\x81\xC3\xB3"
                      "d\xC5\xBA"),
            "\xC5\x81\xC3\xB3"
            "d\xC5\xBA");

  const std::string report = "Title\r\n" + kEpaiss + "   0.5\r\n" + kANbspB +
                             "      0.25\r\n"
                             "\xE9t\xE9    1\r\n";
  const std::vector<std::string> shown = Shown(report);
  const std::string typed = "Note \xC3\xA9t\xC3\xA9";  // "Note été" as typed

  struct Case {
    const char* what;
    std::vector<std::string> shown;
    std::string saved;
  };
  std::vector<std::string> inserted = shown, removed = shown, changed = shown, appended = shown;
  inserted.insert(inserted.begin() + 2, typed);
  removed.erase(removed.begin());
  changed[3] = typed;
  appended.push_back(typed);
  const Case cases[] = {
      {"unedited", shown, report},
      {"a line typed between", inserted,
       "Title\r\n" + kEpaiss + "   0.5\r\nNote \xE9t\xE9\r\n" + kANbspB +
           "      0.25\r\n\xE9t\xE9    1\r\n"},
      {"a line removed", removed,
       kEpaiss + "   0.5\r\n" + kANbspB + "      0.25\r\n\xE9t\xE9    1\r\n"},
      {"a line typed over", changed,
       "Title\r\n" + kEpaiss + "   0.5\r\n" + kANbspB + "      0.25\r\nNote \xE9t\xE9\r\n"},
      {"a line typed at the end", appended, report + "Note \xE9t\xE9\r\n"},
      {"everything removed", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptText(report, c.shown, kElsewhere), c.saved) << c.what;
}

// A file of the program is shown in the worksheets' set throughout, a byte a character: the
// names that also read as UTF-8 show as the worksheet holds them, so that a fixed column
// after them stays where the engine put it; saved again, every line keeps its bytes.
TEST(KeptText, AFileOfTheProgramIsShownInTheWorksheetsSet) {
  struct Case {
    std::string bytes, shown;  // shown in UTF-8, worked out from the Windows-1252 table
  };
  const Case cases[] = {
      {kEpaiss, "\xC3\x83\xC2\xA9paiss"},  // Ã (C3) © (A9)
      {kANbspB,
       "A\xC3\x82\xC2\xA0"
       "b"},                                                 // Â (C2), no-break space (A0)
      {"\xE9t\xE9 \x80", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},  // é, €
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},                      // bytes the table leaves undefined
  };
  for (const Case& c : cases) EXPECT_EQ(ShownLine(c.bytes, kProgram), c.shown) << c.shown;

  // PCA's eigenvector rows: the value's column is the same on every row, as shown.
  // Names in 8 columns (7, 4 and 5 bytes, padded), then the value in 10: 18 bytes a row.
  const std::string report = "Title\r\n" + kEpaiss + "     0.5000\r\n" + kANbspB +
                             "        0.2500\r\nplain       0.1250\r\n";
  const std::vector<std::string> shown = Shown(report, kProgram);
  for (const std::string& line : shown) {
    if (line == "Title") continue;
    EXPECT_EQ(CharacterCount(line), 18u) << line;
  }
  EXPECT_EQ(KeptText(report, shown, kProgram), report);
  std::vector<std::string> typed = shown;
  typed.insert(typed.begin() + 1, "Note \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(KeptText(report, typed, kProgram), "Title\r\nNote \xE9t\xE9\r\n" + report.substr(7));
  // Read as a file from elsewhere the same lines are other letters, and the columns move.
  EXPECT_NE(Shown(report, kElsewhere), shown);
}

TEST(KeptText, EachLineKeepsItsOwnBytesAndEnd) {
  // Two lines shown alike from other bytes (UTF-8 C3 A9, the worksheet's E9): each keeps its own,
  // in order, as do the line ends of a file that mixes them and a last line without one.
  const std::string file = "\xC3\xA9\n\xE9\r\nx\r\n\xC3\xA9\n\xE9";
  std::vector<std::string> shown = Shown(file);
  EXPECT_EQ(KeptText(file, shown, kElsewhere), file);
  shown.insert(shown.begin() + 2, "y");  // typed: ends as the file's first line does
  EXPECT_EQ(KeptText(file, shown, kElsewhere), "\xC3\xA9\n\xE9\r\ny\nx\r\n\xC3\xA9\n\xE9");
  shown.push_back("z");  // after the last line, which gets an end; the file still ends without
  EXPECT_EQ(KeptText(file, shown, kElsewhere), "\xC3\xA9\n\xE9\r\ny\nx\r\n\xC3\xA9\n\xE9\nz");
  // An empty file typed into: CR LF.
  EXPECT_EQ(KeptText("", {"a", "b"}, kElsewhere), "a\r\nb\r\n");
}

TEST(KeptText, ALongReportWithManyEditsKeepsEveryUntouchedLine) {
  // Every tenth of 20,000 lines typed over: the rest keep their bytes.
  std::string file, expected;
  std::vector<std::string> shown;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = kEpaiss + " " + std::to_string(i);
    file += line + "\r\n";
    if (i % 10 == 3) {
      shown.push_back("typed \xC3\xA9 " + std::to_string(i));
      expected += "typed \xE9 " + std::to_string(i) + "\r\n";
    } else {
      shown.push_back(ShownLine(line, kElsewhere));
      expected += line + "\r\n";
    }
  }
  EXPECT_EQ(KeptText(file, shown, kElsewhere), expected);
}

}  // namespace
}  // namespace fw::model
