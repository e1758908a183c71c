// The layout of the options file FENWIX5.TMP: one row per record in file order, the
// one description of the file, made from the list in records.def. The program's writer
// and reader and the engines' reader all work from it, and the two records that hold the
// values (the program's settings record and the engines' options record) bind their
// variables from the same list. A row gives the record number, the key line, how the
// program writes the value, the settings variable it holds, the engine's item number
// (which skips 135), how engines read it and into which member, and where a file may
// end early.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace fw::opt {

inline constexpr std::string_view kVersionText = "5.0";  // line 1; engines keep it as the run title
inline constexpr char kEndOfFileMark = '\x1A';
inline constexpr int kSeedCapacity = 4;
inline constexpr int kCutLevelCount = 9;
inline constexpr int kCutLevelCapacity = 8;

// How the program writes a record's value line(s) from the settings variable.
enum class Form : std::uint8_t {
  Value = 1,       // 16-bit choice as it is
  ValuePlus1 = 2,  // 16-bit choice plus one (what the engines receive)
  ValuePlus4 = 3,  // "OutliersOption" only: plus four
  Text = 4,        // short text of `capacity` characters, as held
  Real = 5,        // short text holding a typed real: "." and always a point
  LongText = 6,    // path, variable name or date stamp, written whole
  SeedPair = 7,    // two lines of text[4]: Seed, then SeedTwo
  CutLevels = 8,   // nine lines of real[8]
};

// How the engines read the value line(s).
enum class Read : std::uint8_t {
  I10 = 1,        // whole number in columns 1-10
  F12_3 = 2,      // real in columns 1-12, three implied decimals without a point
  A8 = 3,         // first 8 characters, padded with blanks
  A80 = 4,        // first 80 characters, padded with blanks
  Path = 5,       // the whole line (a path must never be cut)
  I10Pair = 6,    // I10, then I10 on the next line
  CutLevels = 7,  // nine lines of F10.3
};

struct Record {
  int record;            // options-file record number, 1..kRecordCount
  std::string_view key;  // the key line
  Form form;
  int capacity;            // characters of a short text or real; 0 where none applies
  std::string_view field;  // the settings variable it holds, as its path in the settings record
  int item;                // the engine reader's item number (reported on a read failure)
  Read read;
  bool engineMayEndBefore;  // an engine stops quietly when the file ends before this item
  bool guiReadsBack;        // false: the program's reader passes the value over
  bool guiMayEndAfter;      // the program's reader stops quietly at an end right after it
  std::string_view member;  // the engines' options member that receives it
};

// The engine member of a line of records.def: its optional last argument, else the key.
#define FW_OPTION_MEMBER(key, ...) FW_OPTION_FIRST(__VA_ARGS__ __VA_OPT__(, ) key)
#define FW_OPTION_FIRST(first, ...) first
#define FW_OPTION_STRING(...) FW_OPTION_STRING_(__VA_ARGS__)
#define FW_OPTION_STRING_(...) #__VA_ARGS__

constexpr int itemOfRecord(int record) { return record < 135 ? record : record + 1; }

constexpr bool hasLetter(std::string_view ends, char letter) {
  return ends.find(letter) != std::string_view::npos;
}

inline constexpr Record kLayoutRows[] = {
#define FW_OPTION_RECORD(record, key, form, capacity, read, ends, variable, ...) \
  Record{record,                                                                 \
         #key,                                                                   \
         Form::form,                                                             \
         capacity,                                                               \
         #variable,                                                              \
         itemOfRecord(record),                                                   \
         Read::read,                                                             \
         hasLetter(ends, 'E'),                                                   \
         !hasLetter(ends, 'S'),                                                  \
         hasLetter(ends, 'G'),                                                   \
         FW_OPTION_STRING(FW_OPTION_MEMBER(key, __VA_ARGS__))},
#include "fenwix/options/records.def"
#undef FW_OPTION_RECORD
};

inline constexpr int kRecordCount = static_cast<int>(std::size(kLayoutRows));
inline constexpr int kLastItem = itemOfRecord(kRecordCount);  // items skip 135
inline constexpr std::array<Record, kRecordCount> kLayout = std::to_array(kLayoutRows);

// The record and the engine item number of a key that occurs once, for code that names
// a record in a constant expression; any other key does not compile.
consteval const Record& recordOfKey(std::string_view key) {
  std::size_t found = kLayout.size();
  for (std::size_t i = 0; i < kLayout.size(); ++i)
    if (kLayout[i].key == key) {
      if (found != kLayout.size()) throw "a key that occurs twice names no record";
      found = i;
    }
  if (found == kLayout.size()) throw "no record has this key";
  return kLayout[found];
}
consteval int itemOfKey(std::string_view key) { return recordOfKey(key).item; }

// For the compile-time checks of the records bound to the layout: instantiated with the
// first record that disagrees (0 for none), so the compiler's message names the record.
template <int FirstRecordOff>
constexpr bool agreesWithLayout() {
  static_assert(FirstRecordOff == 0,
                "a bound record disagrees with the options-file layout (its number stands in "
                "the comparison below)");
  return true;
}

// The row of a record number (1..kRecordCount); nullptr outside.
const Record* recordByNumber(int record);
// The row of a key; nullptr for an unknown key and for the two keys that occur twice
// ("SpeciesList", "Axes"), which must be addressed by record number.
const Record* recordByKey(std::string_view key);
// The row of an engine item number; nullptr for 135 and outside 1..kLastItem.
const Record* recordByItem(int item);
// True for the keys that occur twice.
bool isDuplicateKey(std::string_view key);

}  // namespace fw::opt
