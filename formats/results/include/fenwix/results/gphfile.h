// Graph score files (.gph): a title line of 80 columns, a count line (I6, a blank
// and "points" or "lines "), then one line per item with an 8-character name and
// up to six scores in fields of 12 columns: F12.5 where that keeps the score, else
// the exponent form of the same width (numfield.h), so that a score of any size
// reads back to its significant digits and no field touches its neighbour; lines
// end with CR LF. A column file may carry
// further lines after its items (biplot scores), which the count does not include.
// The one writer and the one reader of the format, for the engines (which write
// every such file and read starting configurations back) and the graph windows.
// Plain C++ without a display.
#pragma once

#include <climits>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw::gph {

enum class GraphKind : int { Points = 0, Lines = 1 };  // "lines ": vectors from the origin

inline constexpr int kGraphMaxAxes = 6;
inline constexpr int kGraphTitleWidth = 80;
inline constexpr int kGraphNameWidth = 8;
inline constexpr int kGraphFieldWidth = 12;
inline constexpr int kGraphDecimals = 5;

// ---- writing ------------------------------------------------------------------------
// One score field: 12 columns, F12.5 where that keeps the score (results::fixedKeeps),
// else " d.ddddE+dd" of the same width.
std::string scoreField(float v);

// One item line with its CR LF: the name in 8 columns, then a score field per score.
std::string itemLine(std::string_view name, std::span<const float> scores);

// The exact bytes of a graph score file. scores: `items` rows by at least `axes`
// columns, stored column by column with leading dimension `items`; `names` holds
// `items` names. Axes are limited to 0..6 (0 or less: names alone). Throws
// std::invalid_argument when there are fewer names or scores than items.
std::string graphFileText(std::string_view title, int axes, int items,
                          std::span<const float> scores, std::span<const std::string> names,
                          GraphKind kind);

// ---- reading ------------------------------------------------------------------------
// How the text of a score field becomes a number: the one point on which the engines
// and the graph windows read the format differently.
enum class FieldRule : int {
  // The engines read each field as the fixed-point field it is: blanks are ignored,
  // so a blank field, a blank line or a field past the end of a short line reads as
  // 0, and a field without a point has 5 implied decimals. Every asked axis is read
  // from every line. (A starting configuration of fewer axes than a run asks for
  // reads the missing axes as 0, which the scaling engine fills at random.)
  Fixed,
  // The graph windows want one number in each field that the file has: the first
  // axis, and the further axes that the first item line reaches; anything else in
  // such a field, or nothing at all (a short or blank line), makes the line bad.
  // Axes the file does not have read as 0.
  Number,
};

struct ReadRules {
  FieldRule fields = FieldRule::Fixed;
  int axes = 1;                 // axes to read per item, at most 6
  int capacity = INT_MAX;       // items to read and store at most
  std::function<bool()> abort;  // polled before the 1st, 51st, 101st ... item line
};

struct GraphFileContent {
  std::string title;                   // columns 1-80 of line 1, padded with blanks to 80
  int count = 0;                       // N as line 2 states it
  GraphKind kind = GraphKind::Points;  // "lines" after the count, else points
  int axesPresent = 0;                 // score fields the first item line reaches (0..6)
  std::vector<std::string> names;      // columns 1-8 of the items read, padded to 8
  std::vector<float> scores;  // stored items by `axes`, column by column (ld = names.size())
  int axes = 0;               // axes read per item
  bool linesFollow = false;   // a line that is not blank follows the N item lines
  float score(int item, int axis) const {
    return scores[static_cast<std::size_t>(axis) * names.size() + item];
  }
};

enum class GraphReadStatus : int {
  Ok = 0,
  Missing = 1,     // the file does not exist
  CannotOpen = 2,  // it exists but cannot be opened
  NoCount = 3,     // the file ends before its count line
  BadCount = 4,    // the count line holds no whole number from 0 up
  Ended = 5,       // the file ends before the item line `line`
  BadLine = 6,     // item line `line` holds a field that is no number under the rule
  Aborted = 7,     // the abort poll asked to stop
};

struct GraphReadResult {
  GraphReadStatus status = GraphReadStatus::Ok;
  int line = 0;  // 1-based line of NoCount, BadCount, Ended and BadLine
  explicit operator bool() const { return status == GraphReadStatus::Ok; }
};

// Reads the title and the count line: the count is the text before the first blank
// (blanks around the line aside), the kind word the rest ("lines" with or without
// its blank marks lines; no word means points). Then min(count, capacity) item
// lines, each with its name from columns 1-8 and `axes` scores from the fields at
// columns 9-20, 21-32, ... under `rules.fields`; the first item line fixes
// axesPresent. With every item of the count read, `linesFollow` tells whether
// lines that are not blank come after them. `count` keeps what the file states, so
// that a caller holding fewer items can report the mismatch.
GraphReadResult readGraphFile(const std::filesystem::path& file, const ReadRules& rules,
                              GraphFileContent& out);

}  // namespace fw::gph
