// The formatted reader: each edit descriptor on input, groups and reversion, and
// the bounds that keep a damaged format from turning forever.
#include "fenwix/formats/fmtread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using fw::eng::FormatReader;
using fw::eng::ReadStatus;

struct Lines {
  std::vector<std::string> lines;
  std::size_t at = 0;
  FormatReader::NextLine source() {
    return [this](std::string& l) {
      if (at >= lines.size()) return false;
      l = lines[at++];
      return true;
    };
  }
};

struct ReadCase {
  const char* format;
  std::vector<std::string> lines;
  std::size_t values;
  ReadStatus status;
  std::string name;         // 8 characters, when the read takes a name first
  std::vector<float> want;  // the values, when the read succeeds
  std::size_t linesTaken;
};

TEST(FormatReader, DescriptorsGroupsAndReversion) {
  const ReadCase cases[] = {
      {"(A8,3F6.2)",
       {"Plot one   1.5   250-0.125"},
       3,
       ReadStatus::Ok,
       "Plot one",
       {1.5f, 2.5f, -0.125f},
       1},
      // A4 into 8 characters pads; A10 keeps the last 8 of its field.
      {"(A4,F4.0)", {"Abcd  12"}, 1, ReadStatus::Ok, "Abcd    ", {12.0f}, 1},
      {"(A10,F2.0)", {"0123456789 7"}, 1, ReadStatus::Ok, "23456789", {7.0f}, 1},
      {"(A,I4,E10.3,D8.1,G6.1)",
       {"Name8chr  -3 1.234E+02  25D-1   1.5"},
       4,
       ReadStatus::Ok,
       "Name8chr",
       {-3.0f, 123.4f, 0.25f, 1.5f},
       1},  // "25D-1" with one implied decimal: 2.5E-1
      // Short lines read as blanks; X skips; "/" goes on to the next line.
      {"(A8,2X,F3.0/F3.0)", {"Short", "  4"}, 2, ReadStatus::Ok, "Short   ", {0.0f, 4.0f}, 2},
      // Reversion to the last group with its repeat count, each time on a new line.
      {"(A8,2(F2.0))",
       {"r       1 2", "3 4", "5"},
       5,
       ReadStatus::Ok,
       "r       ",
       {1, 2, 3, 4, 5},
       3},
      // Without a group the whole format repeats.
      {"(F2.0,F2.0)", {"1 2", "3 4"}, 3, ReadStatus::Ok, "", {1, 2, 3}, 2},
      // After the last value a trailing "/" is still carried out; ":" stops first.
      {"(F2.0,/)", {"1", "skipped"}, 1, ReadStatus::Ok, "", {1}, 2},
      {"(F2.0,:,/)", {"1", "kept"}, 1, ReadStatus::Ok, "", {1}, 1},
      {"(A8,F8.3)", {}, 1, ReadStatus::EndOfFile, "", {}, 0},
      {"(A8,/,F8.3)", {"name"}, 1, ReadStatus::EndOfFile, "", {}, 1},
      {"(A8,F8.3)", {"name    abc"}, 1, ReadStatus::BadField, "", {}, 1},
      {"(F8.3)", {"name"}, 1, ReadStatus::BadField, "", {}, 1},  // a name in a number field
      {"(A8,A8)", {"name    value"}, 1, ReadStatus::BadField, "", {}, 1},  // a number in a text
                                                                           // field
      // Reversion to a text field for a value; a format with no data field at all.
      {"(A8,5X)", {"name", "more"}, 1, ReadStatus::BadField, "", {}, 2},
      {"(5X)", {"1", "2"}, 1, ReadStatus::Runaway, "", {}, 1},
      {"(A8,99999(99999X),F2.0)", {"name"}, 1, ReadStatus::Runaway, "", {}, 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.format);
    FormatReader reader(c.format);
    Lines in{c.lines};
    std::string name;
    std::vector<float> values(c.values, -99.0f);
    FormatReader::Items items;
    const bool withName = std::string(c.format).find('A') != std::string::npos;
    if (withName) items.text(name, 8);
    items.reals(values);
    EXPECT_EQ(reader.read(in.source(), items), c.status);
    EXPECT_EQ(in.at, c.linesTaken);
    if (c.status != ReadStatus::Ok) continue;
    if (withName) {
      EXPECT_EQ(name, c.name);
    }
    EXPECT_EQ(values, c.want);
  }
}

TEST(FormatReader, RefusesWhatHasNoMeaningOnInput) {
  for (const char* f :
       {"(A8,'text',F8.3)", "(1PE12.4)", "(A8,3Q8.3)", "(A8,3(F8.3)", "(F8)",
        "((((((((((((((((((((((((((((((((((F8.3))))))))))))))))))))))))))))))))))"}) {
    EXPECT_THROW(FormatReader{f}, std::invalid_argument) << f;
  }
  EXPECT_NO_THROW(FormatReader("(A8, 3(/10F8.3))"));
}

}  // namespace
