// Graph score files (.gph): a title line of 80 columns, a count line (I6, a blank
// and "points" or "lines "), then one line per item with an 8-character name and
// up to six scores in F12.5 fields; lines end with CR LF. The writer is the one
// every engine uses; the reader applies the rules every reader of the format shares
// and never stores more items than its caller can hold.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/error.h"

namespace fw::eng {

enum class GraphKind : int { Points = 0, Lines = 1 };  // "lines ": vectors from the origin

inline constexpr int kGraphMaxAxes = 6;
inline constexpr int kGraphTitleWidth = 80;
inline constexpr int kGraphNameWidth = 8;
inline constexpr int kGraphFieldWidth = 12;
inline constexpr int kGraphDecimals = 5;

// The exact bytes of a graph score file. scores: `items` rows by at least `axes`
// columns, stored column by column with leading dimension `items`; `names` holds
// `items` names. Axes are limited to 0..6 (0 or less: names alone).
std::string graphFileText(std::string_view title, int axes, int items,
                          std::span<const float> scores, std::span<const std::string> names,
                          GraphKind kind);

// Writes (replaces) `file` with graphFileText. Reports its own failure to the error
// file and returns it marked reported: -6 with the graph-file context when the file
// cannot be opened ("Error writing graph file." / "Error writing temporary file."),
// 13 when it cannot be written (the context line alone); what was written stays.
EngineError writeGraphFile(const std::filesystem::path& file, std::string_view title, int axes,
                           int items, std::span<const float> scores,
                           std::span<const std::string> names, GraphKind kind);

// ---- reading ------------------------------------------------------------------------

struct GraphFileContent {
  std::string title;                   // columns 1-80 of line 1, padded with blanks to 80
  int count = 0;                       // N as line 2 states it
  GraphKind kind = GraphKind::Points;  // "lines" (trimmed) on line 2, else points
  int axesPresent = 0;                 // score fields on the first item line (0..6)
  std::vector<std::string> names;      // min(count, capacity) names, 8 characters each
  std::vector<float> scores;  // stored items by `axes`, column by column (ld = names.size())
  int axes = 0;               // axes read per item
  float score(int item, int axis) const {
    return scores[static_cast<std::size_t>(axis) * names.size() + item];
  }
};

enum class GraphReadStatus : int {
  Ok = 0,
  Missing = 1,     // the file does not exist
  CannotOpen = 2,  // it exists but cannot be opened
  BadLine = 3,     // a line is missing (end of file before the count) or holds no number
};

struct GraphReadResult {
  GraphReadStatus status = GraphReadStatus::Ok;
  int line = 0;  // 1-based line of a BadLine
};

// Reads the title, the count, and from each item line the name and the first `axes`
// scores (at most 6; a blank field or one beyond the end of a short line reads as 0,
// a field without a point has 5 implied decimals). At most `capacity` items are
// read and stored; `count` still says what the file states, so that the caller can
// report the mismatch. A count line without a kind word means points.
GraphReadResult readGraphFile(const std::filesystem::path& file, int axes, int capacity,
                              GraphFileContent& out);

}  // namespace fw::eng
