// The worksheets' character set (Windows-1252) and UTF-8: every byte there and back, the
// characters refused, the lines of an import file, the byte-order mark. The expected
// characters are those of the Windows-1252 code chart.
#include "fenwix/formats/charset.h"

#include <gtest/gtest.h>

#include "fenwix/formats/fields.h"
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

// A line that reads as UTF-8 is converted; one that does not is in the worksheets' set
// already. The line reader passes over a byte-order mark before the first line of any
// file, and with the conversion on, a name it cannot hold ends the reading, named.
TEST(Charset, ImportLinesAndTheByteOrderMark) {
  EXPECT_EQ(importText("Z\xC3\xBCrich,1").text, "Z\xFCrich,1");
  EXPECT_EQ(importText("Z\xFCrich,1").text, "Z\xFCrich,1");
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
