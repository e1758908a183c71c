// The worksheets' character set (Windows-1252) and UTF-8: every byte there and back, the
// characters refused, the lines of an import file, the byte-order mark. The expected
// characters are those of the Windows-1252 code chart.
#include "fenwix/formats/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/formats/fields.h"
#include "fenwix/formats/typed_text.h"
#include "fw_test.h"

using namespace fw::text;

TEST(Charset, EveryWorksheetByteGoesToUtf8AndBackUnchanged) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = toUtf8(all);
  EXPECT_TRUE(isUtf8(utf8));
  const Converted back = fromUtf8(utf8);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.text, all);

  const struct {
    const char* worksheet;
    const char* utf8;
  } chart[] = {
      {"B\xF6hm", "B\xC3\xB6hm"},      // ö
      {"Z\xFCrich", "Z\xC3\xBCrich"},  // ü
      {"\x80", "\xE2\x82\xAC"},        // euro sign
      {"\x8C"
       "nanthe",
       "\xC5\x92nanthe"},        // OE ligature
      {"\x92", "\xE2\x80\x99"},  // right single quotation mark
      {"\x9F", "\xC5\xB8"},      // Y with diaeresis
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined
      {"m\xB2", "m\xC2\xB2"},                                                // superscript two
  };
  for (const auto& c : chart) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(toUtf8(c.worksheet), c.utf8);
    EXPECT_EQ(fromUtf8(c.utf8).text, c.worksheet);
  }
}

TEST(Charset, ACharacterWithoutAByteIsRefusedAndNamed) {
  const struct {
    const char* text;
    std::size_t at;
    const char* bad;
  } cases[] = {
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       0, "\xC5\x81"},                               // Łódź: Ł first
      {"x\xF0\x9F\x8C\xB2", 1, "\xF0\x9F\x8C\xB2"},  // a tree: no byte
      {"ab\xFF", 2, "\xFF"},                         // no UTF-8
      {"\xC0\xAF", 0, "\xC0"},                       // an overlong form
  };
  // An em dash is in the set (0x97).
  const Converted dash = fromUtf8(
      "Ab\xE2\x80\x94"
      "c");
  EXPECT_TRUE(dash.ok);
  EXPECT_EQ(dash.text,
            "Ab\x97"
            "c");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Converted r = fromUtf8(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.badAt, c.at);
    EXPECT_EQ(r.badChar, c.bad);
  }
  EXPECT_EQ(unencodableName("\xC5\x81\xC3\xB3"
                            "d\xC5\xBA",
                            "\xC5\x81"),
            "the name \"\xC5\x81\xC3\xB3"
            "d\xC5\xBA\" holds \"\xC5\x81\", which a worksheet "
            "cannot hold");
  EXPECT_EQ(wordAt("A1,\"\xC5\x81\xC3\xB3"
                   "d\xC5\xBA\";3",
                   4),
            "\xC5\x81\xC3\xB3"
            "d\xC5\xBA");
}

// A line of a UTF-8 file is converted; one of a Windows-1252 file is in the worksheets'
// set already. The line reader passes over a byte-order mark before the first line of any
// file, and with the conversion on, a name it cannot hold ends the reading, named.
TEST(Charset, ImportLinesAndTheByteOrderMark) {
  EXPECT_EQ(importText("Z\xC3\xBCrich,1", FileSet::Utf8).text, "Z\xFCrich,1");
  EXPECT_EQ(importText("Z\xC3\xBCrich,1", FileSet::Windows1252).text, "Z\xC3\xBCrich,1");
  EXPECT_EQ(importText("Z\xFCrich,1", FileSet::Windows1252).text, "Z\xFCrich,1");
  EXPECT_FALSE(importText("Z\xFCrich,1", FileSet::Utf8).ok);
  EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBF"
                                 "A1"),
            "A1");

  fwtest::TempDir dir;
  fwtest::writeFile(dir / "a.txt",
                    "\xEF\xBB\xBF"
                    "A1,B\xC3\xB6hm\r\n\xEF\xBB\xBF"
                    "A2\r\n");
  for (const bool convert : {false, true}) {
    fw::eng::LineReader in(dir / "a.txt");
    in.convertToWorksheetText(convert);
    std::string a, b;
    ASSERT_TRUE(in.next(a));
    EXPECT_EQ(a, convert ? "A1,B\xF6hm" : "A1,B\xC3\xB6hm");
    // Only the file's first bytes are a mark; elsewhere it is a character (a zero-width
    // blank) that the worksheets cannot hold.
    EXPECT_EQ(in.next(b), !convert);
    if (!convert) {
      EXPECT_EQ(b, std::string("\xEF\xBB\xBF") + "A2");
    }
  }
  fwtest::writeFile(dir / "b.txt",
                    "A1,Acer,1\r\nA2,\xC5\x81\xC3\xB3"
                    "d\xC5\xBA,2\r\nA3,x,1\r\n");
  fw::eng::LineReader in(dir / "b.txt");
  in.convertToWorksheetText(true);
  std::string line;
  EXPECT_TRUE(in.next(line));
  EXPECT_FALSE(in.next(line));
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.refusal(),
            "line 2: the name \"\xC5\x81\xC3\xB3"
            "d\xC5\xBA\" holds \"\xC5\x81\", "
            "which a worksheet cannot hold");
  EXPECT_FALSE(in.next(line));
}

// The set is the file's, not the line's: a UTF-8 file with one byte of Windows-1252 on one
// line (a no-break space another program left) reads as Windows-1252 on every line, so the
// same name is the same bytes on each; the note names the first line that is not UTF-8. A
// file that is UTF-8 throughout is converted on every line and needs no note. Lines read
// ahead to decide come back in order, with their numbers, and a Ctrl-Z line still ends the
// file of a reader that stops there.
TEST(Charset, TheFileIsReadInOneSet) {
  fwtest::TempDir dir;
  const std::string ploet = "Pl\xC3\xB6t1";  // Plöt1 in UTF-8
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    std::string note;
  } cases[] = {
      {"one stray byte on line 3",
       "\xEF\xBB\xBF" + ploet + ",Acer,1\n" + ploet + ",Poa,2\n" + ploet + ",Carex\xA0nigra,3\n" +
           ploet + ",Zea,4",
       {ploet + ",Acer,1", ploet + ",Poa,2", ploet + ",Carex\xA0nigra,3", ploet + ",Zea,4"},
       "Import file read as Windows-1252, as line 3 is not UTF-8."},
      {"UTF-8 throughout",
       ploet + ",Acer,1\r\n" + ploet + ",Carex\xC2\xA0nigra,3\r\n",
       {"Pl\xF6t1,Acer,1", "Pl\xF6t1,Carex\xA0nigra,3"},
       ""},
      {"the worksheets' set on line 1",
       "Pl\xF6t1,Acer,1\n" + ploet + ",Poa,2\n",
       {"Pl\xF6t1,Acer,1", ploet + ",Poa,2"},
       "Import file read as Windows-1252, as line 1 is not UTF-8."},
      {"an empty file", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::writeFile(dir / "a.txt", c.file);
    fw::eng::LineReader in(dir / "a.txt");
    in.convertToWorksheetText(true);
    std::vector<std::string> got;
    std::vector<long> numbers;
    for (std::string line; in.next(line);) {
      got.push_back(line);
      numbers.push_back(in.lineNumber());
    }
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(got, c.lines);
    for (std::size_t k = 0; k < numbers.size(); ++k)
      EXPECT_EQ(numbers[k], static_cast<long>(k) + 1);
    EXPECT_EQ(in.characterSetNote("Import file"), c.note);
    EXPECT_EQ(in.characterSet(), c.note.empty() ? FileSet::Utf8 : FileSet::Windows1252);
  }

  // Asked before the first line, the set is decided then, and the lines still come whole.
  fwtest::writeFile(dir / "b.txt", "5.0\r\nB\xF6hm\r\n\x1a\r\nZ\xC3\xBCrich\r\n");
  fw::eng::LineReader z(dir / "b.txt", /*stopAtCtrlZ=*/true);
  z.convertToWorksheetText(true);
  EXPECT_EQ(z.characterSet(), FileSet::Windows1252);
  std::vector<std::string> got;
  for (std::string line; z.next(line);) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"5.0", "B\xF6hm"}));
  // Beyond a Ctrl-Z nothing counts: the file before it is UTF-8.
  fwtest::writeFile(dir / "c.txt", "5.0\r\nZ\xC3\xBCrich\r\n\x1a\r\nB\xF6hm\r\n");
  fw::eng::LineReader c(dir / "c.txt", /*stopAtCtrlZ=*/true);
  c.convertToWorksheetText(true);
  got.clear();
  for (std::string line; c.next(line);) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"5.0", "Z\xFCrich"}));
  EXPECT_EQ(c.characterSet(), FileSet::Utf8);
}

// A result file's title is the run description in the worksheets' set, as the engines write
// every text; bytes that also read as UTF-8 are the set's letters all the same.
TEST(Charset, ATitleIsReadInTheWorksheetsSet) {
  EXPECT_EQ(titleToUtf8("Dune \xC3\xA9tude"), "Dune \xC3\x83\xC2\xA9tude");
  EXPECT_EQ(titleToUtf8("Dune \xE9tude \x80"), "Dune \xC3\xA9tude \xE2\x82\xAC");
  EXPECT_EQ(titleToUtf8(""), "");
}

// A path goes into a report in the worksheets' set where every character has a byte there, so
// that the report reads a byte a character; one the set cannot spell keeps its own bytes.
TEST(Charset, APathInAReportIsInTheWorksheetsSetWhereItCanBe) {
  struct Case {
    std::string path, report;
  };
  const Case cases[] = {
      {"/home/j\xC3\xBCrg/Fl\xC3\xA4"
       "chen.txt",
       "/home/j\xFCrg/Fl\xE4"
       "chen.txt"},                                                  // ü, ä
      {"/data/\xE2\x82\xAC/\xC5\xA0umava", "/data/\x80/\x8Aumava"},  // €, Š
      {"/plain/dune.wk1", "/plain/dune.wk1"},
      {"/home/\xC5\x81\xC3\xB3"
       "d\xC5\xBA/x.txt",
       "/home/\xC5\x81\xC3\xB3"
       "d\xC5\xBA/x.txt"},                           // Ł
      {"/odd/\xE9t\xE9.txt", "/odd/\xE9t\xE9.txt"},  // not UTF-8: the folder's own bytes
  };
  for (const Case& c : cases) EXPECT_EQ(pathInReport(c.path), c.report) << c.path;
}

// A typed text is held in the set, one byte a character, or refused naming the character.
TEST(Charset, ATypedTextIsHeldInTheSetOrRefusedByItsCharacter) {
  const TypedText held = typedText("\u00C9t\u00E9 \u0160umava");
  ASSERT_TRUE(held.ok()) << held.refusal;
  EXPECT_EQ(held.bytes, "\xC9t\xE9 \x8Aumava");
  const TypedText refused = typedText("\u0141\u00F3d\u017A");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.refusal,
            "\"\u0141\u00F3d\u017A\" holds \"\u0141\", which the worksheets' "
            "character set (Windows-1252) cannot hold");
}
