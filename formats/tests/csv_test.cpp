// The one writer and splitter of comma-delimited fields: a field is quoted exactly where a
// reader keeping to RFC 4180 (or one that trims fields) would take it otherwise, and every
// field comes back from the splitter as it was given.
#include "fenwix/formats/csv.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fenwix/formats/format.h"
#include "fw_test.h"

namespace {

using fw::csv::field;

TEST(CsvFields, QuotedWhereAReaderWouldTakeThemOtherwise) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"Poa", "Poa"},
      {"", ""},
      {"Poa annua", "Poa annua"},  // a blank inside is part of the field
      {"p,1", "\"p,1\""},
      {"q\"2", "\"q\"\"2\""},
      {"\"", "\"\"\"\""},
      {"x,\"y\"", "\"x,\"\"y\"\"\""},
      {" lead", "\" lead\""},
      {"trail\t", "\"trail\t\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"O'Hara", "O'Hara"},
      {"Poa \xe9", "Poa \xe9"},  // Windows-1252 bytes as they stand
  };
  for (const auto& c : cases) EXPECT_EQ(field(c.text), c.written) << c.text;
}

TEST(CsvFields, TheSplitterGivesBackEveryFieldTheWriterWrote) {
  const std::vector<std::string> given = {"p,1",    "",     "q\"2", " lead",
                                          "trail ", "1.25", "\"",   "a,\"b\",c"};
  fw::csv::Line line(fw::csv::File::MatrixExport);
  for (const std::string& f : given) line.text(f);
  std::vector<std::string> fields;
  std::vector<bool> quoted;
  ASSERT_TRUE(fw::csv::split(line.str(), fields, &quoted));
  EXPECT_EQ(fields, given);
  EXPECT_EQ(quoted, (std::vector<bool>{true, false, true, true, true, false, true, true}));
  // Numbers and empty fields as they stand; a closing comma is one empty field more.
  line.clear();
  line.number("3").text("Plots").empty(2);
  EXPECT_EQ(line.str(), "3,Plots,,");
  line.clear();
  line.empty().text("Q").text("C");
  EXPECT_EQ(line.str(), ",Q,C");
}

TEST(CsvFields, BrokenQuotesAreRefused) {
  std::vector<std::string> fields;
  EXPECT_FALSE(fw::csv::split("\"open,1", fields));
  EXPECT_FALSE(fw::csv::split("\"closed\"then,1", fields));
  EXPECT_TRUE(fw::csv::split("  \"padded\"  ,1", fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"padded", "1"}));
}

// The head of a plain table is told from the head of the matrix layout by its first field.
TEST(CsvFields, APlainTableHeadHasNoCountFirst) {
  const std::pair<const char*, bool> cases[] = {
      {"\"\",\"Achillea\",\"Agrostis\"", true},  // R's write.csv: the corner cell empty
      {"Plot,Carex,Poa\r\n", true},
      {"\xEF\xBB\xBFPlot,Carex", true},  // a byte-order mark before it
      {"30,Plots", false},
      {" 30 , Plots,,", false},
      {"site1,Carex", false},   // a digit: left to the reader
      {"Plots", false},         // one field: left to the reader
      {"\"open,Plots", false},  // broken quotes: left to the reader
  };
  for (const auto& [line, plain] : cases) EXPECT_EQ(fw::csv::IsPlainTableHead(line), plain) << line;
}

// A comma-delimited file takes lines of fields and nothing else: no text of its own, and no
// line of another file; a "number" that is no number cannot put a comma of its own in a line.
template <class T>
concept Writable = requires(fw::csv::Out& out, T given) {
  out.row(given);
};
static_assert(Writable<fw::csv::Line>);
static_assert(!Writable<std::string> && !Writable<const char*> && !Writable<std::string_view>);
static_assert(!Writable<fw::csv::File>);

TEST(CsvFiles, AFileTakesOnlyLinesOfItsOwn) {
  fw::csv::Out kept(fw::csv::File::EnvelopeCurves);
  fw::csv::Line line = kept.line();
  line.text("Axis 1").text("a,b").number("1.5").empty();
  kept.row(line);
  line.clear();
  line.number("2,5").number("\"3\"");  // no number: quoted as a text would be
  kept.row(line);
  EXPECT_EQ(kept.bytes(), "Axis 1,\"a,b\",1.5,\r\n\"2,5\",\"\"\"3\"\"\"\r\n");
  EXPECT_TRUE(kept.ok());
  EXPECT_THROW(kept.row(fw::csv::Line(fw::csv::File::DistancePairs)), std::logic_error);

  fwtest::TempDir dir;
  fw::eng::TextOut file(dir / "pairs.csv");
  fw::csv::Out pairs(fw::csv::File::DistancePairs, file);
  pairs.row(pairs.line().text("p,1").text("q").number("0.25"));
  EXPECT_TRUE(pairs.bytes().empty());
  ASSERT_TRUE(file.close());
  EXPECT_EQ(fwtest::readFile(dir / "pairs.csv"), "\"p,1\",q,0.25\r\n");
}

}  // namespace
