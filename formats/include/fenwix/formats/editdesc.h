// The parsed form of a format text in edit-descriptor notation, such as
// "(1X,A8,3(F10.3,2X),/,'Total',I6)": one parser shared by the fixed-column
// writer (format.h) and reader (fmtread.h). Outer parentheses are optional,
// letters may be in either case, blanks outside quotes are ignored, a quote
// inside a quoted text is doubled; counts and widths stop at 100000.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fw::eng {

struct EditItem {
  enum class Kind { Group, I, F, E, D, G, A, X, Slash, Colon, Text, Scale } kind = Kind::Group;
  int repeat = 1;
  int w = -1, d = -1, e = 0;       // I: d is the minimum digits m; X: w is the count; Scale: w is k
  std::string text;                // Text
  std::vector<EditItem> children;  // Group
};

struct EditFormat {
  std::vector<EditItem> items;
  std::size_t reversion = 0;  // top-level item where the format resumes (its last group)
};

// Throws std::invalid_argument when the text is malformed.
EditFormat parseEditFormat(std::string_view spec);

// True when items[from..] hold a data field (I, F, E, D, G or A), groups included.
bool hasDataField(const std::vector<EditItem>& items, std::size_t from = 0);

}  // namespace fw::eng
