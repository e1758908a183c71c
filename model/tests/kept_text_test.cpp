// A text window's file saved again keeps the bytes it was read with: every line still as it
// was read keeps its bytes and its end, only the lines typed are converted.
#include "fenwix/model/kept_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::model {
namespace {

// The lines of `bytes` as the window shows them.
std::vector<std::string> Shown(const std::string& bytes) {
  std::vector<std::string> shown;
  for (const FileLine& l : SplitFileLines(bytes)) shown.push_back(ShownLine(l.text));
  return shown;
}

// Windows-1252 names that also read as UTF-8: "Ã©paiss" (C3 A9) and "AÂ b" (41 C2 A0 62).
const std::string kEpaiss = "\xC3\xA9paiss";
const std::string kANbspB =
    "A\xC2\xA0"
    "b";

TEST(KeptText, LinesReadAsUtf8KeepTheirWorksheetBytes) {
  // As the window shows them, the names read as UTF-8 ("é", a no-break space) ...
  EXPECT_EQ(ShownLine(kEpaiss), "\xC3\xA9paiss");
  EXPECT_EQ(ShownLine("\xE9paiss"), "\xC3\xA9paiss");  // ... as the worksheet byte E9 does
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
  for (const Case& c : cases) EXPECT_EQ(KeptText(report, c.shown), c.saved) << c.what;
}

TEST(KeptText, EachLineKeepsItsOwnBytesAndEnd) {
  // Two lines shown alike from other bytes (UTF-8 C3 A9, the worksheet's E9): each keeps its own,
  // in order, as do the line ends of a file that mixes them and a last line without one.
  const std::string file = "\xC3\xA9\n\xE9\r\nx\r\n\xC3\xA9\n\xE9";
  std::vector<std::string> shown = Shown(file);
  EXPECT_EQ(KeptText(file, shown), file);
  shown.insert(shown.begin() + 2, "y");  // typed: ends as the file's first line does
  EXPECT_EQ(KeptText(file, shown), "\xC3\xA9\n\xE9\r\ny\nx\r\n\xC3\xA9\n\xE9");
  shown.push_back("z");  // after the last line, which gets an end; the file still ends without
  EXPECT_EQ(KeptText(file, shown), "\xC3\xA9\n\xE9\r\ny\nx\r\n\xC3\xA9\n\xE9\nz");
  // An empty file typed into: CR LF.
  EXPECT_EQ(KeptText("", {"a", "b"}), "a\r\nb\r\n");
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
      shown.push_back(ShownLine(line));
      expected += line + "\r\n";
    }
  }
  EXPECT_EQ(KeptText(file, shown), expected);
}

}  // namespace
}  // namespace fw::model
