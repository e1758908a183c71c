// The dendrogram file (.den) and the two-way dendrogram file (.twd): line records
// ended by CR LF that carry a cluster analysis from the cluster engine to the
// dendrogram windows. The engine writes its files a record at a time with the
// line builders below; the two-way window rewrites a .twd with writeTwoWay.
// Both readers take the fixed column ranges (item numbers in 1-12 and 13-24, the
// level in 25-36, counts and chain entries in 1-12) and check the whole file before
// they build anything: every count against the lines the file holds, every item
// number of a fusion, and the chain as one path through all items.
// Plain C++ without a display, shared by the engine, the program and its tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/sheet_text.h"

namespace fw::dendro {

inline constexpr std::string_view kDendrogramMagic = "Dendprep";
inline constexpr std::string_view kTwoWayMagic = "Dendtwowayprep";
inline constexpr std::string_view kColumnsLine = "Columns";

// One fusion, with 0-based item numbers: `first` survives, `second` is absorbed.
struct Fusion {
  int first = 0;
  int second = 0;
  float level = 0.0f;
};

// One tree: the items' names in item order, the fusions in file order and the
// leaves in display order (0-based item numbers).
struct Tree {
  fw::text::SheetTexts names;  // as the worksheet holds them
  std::vector<Fusion> fusions;
  std::vector<int> order;
  // Over the fusions' levels; 3.4e38 and -3.4e38 when there is no fusion.
  float minLevel = 3.4e38f;
  float maxLevel = -3.4e38f;
  int items() const { return static_cast<int>(names.size()); }
};

struct Dendrogram {
  std::string title;  // line 2, trimmed
  Tree tree;
};

// An outline box of the two-way window, in the order of its six lines.
struct Box {
  int startColumn = 0, startRow = 0, endColumn = 0, endRow = 0, colour = 0, weight = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

struct TwoWayDendrogram {
  std::string dateStamp;  // line 2, trimmed
  std::string title;      // line 3, trimmed
  Tree rows;
  Tree columns;
  std::vector<Box> boxes;
};

enum class ReadStatus {
  Ok,
  CannotOpen,  // the file cannot be opened
  Invalid,     // not a (two-way) dendrogram file, or damaged
  Aborted,     // the abort request was granted while fusions were read
  BadBox,      // a box line that is not a whole number (`text` holds it)
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::Ok;
  long line = 0;            // the file line (from 1) that could not be read; 0 when none
  bool fusionRead = false;  // a fusion line had been read when it failed
  std::string text;         // the offending text of a box line
  explicit operator bool() const { return status == ReadStatus::Ok; }
};

// Polled before the 1st, 51st, 101st ... fusion line of each tree; true stops the read.
using AbortPoll = std::function<bool()>;

// One-way: the leaf order starts at item 1 and follows the chain, which must visit
// every item once and end at the one negative entry.
ReadOutcome parseDendrogram(std::string_view text, Dendrogram& out, const AbortPoll& abort = {});
ReadOutcome readDendrogram(const std::filesystem::path& file, Dendrogram& out,
                           const AbortPoll& abort = {});

// Two-way: per tree the leaf order is built back from the negative entry; the chain
// must be one path through all items. Boxes follow the columns section in six-line
// groups until the end of the file.
ReadOutcome parseTwoWay(std::string_view text, TwoWayDendrogram& out, const AbortPoll& abort = {});
ReadOutcome readTwoWay(const std::filesystem::path& file, TwoWayDendrogram& out,
                       const AbortPoll& abort = {});

// What the windows tell the user about a file that failed: "Could not access <path>",
// "<path> invalid dendrogram file." (with " Error in line <n>" once a fusion line had
// been read), "<path> invalid two-way dendrogram file.", and for a box line (a line
// left over after the boxes included) the same with " Error in line <n>: '<text>' is
// not a valid integer value". Empty for Ok and Aborted.
std::string dendrogramMessage(const std::string& path, const ReadOutcome& r);
std::string twoWayMessage(const std::string& path, const ReadOutcome& r);

// ---- records of the engine's writer (each without its CR LF) ----
std::string textRecord(std::string_view text, int width);  // padded or cut to `width`
std::string countRecord(int n);                            // I12
std::string nameRecord(std::string_view name);             // A8
// p, q as I12 and the level as E12.5 (" 0.12345E+01", a negative one " -.12345E+01" so
// that a blank always separates it from q); 1-based item numbers.
std::string fusionRecord(int p, int q, float level);
std::string chainRecord(int entry);  // I12

// The two-way window's writer: rewrites `file` as a replacement (an existing file
// is kept when the write fails). Names unpadded in item order, counts, item numbers
// and levels right-aligned in 12 columns (the level as 1.2345E+00), for each item
// the number of the item that follows it in `order`, -1 for the last leaf, then the
// boxes as six plain integers each. False when the file cannot be written; the window
// then shows "File access error " and the file name.
bool writeTwoWay(const std::filesystem::path& file, const TwoWayDendrogram& d);

}  // namespace fw::dendro
