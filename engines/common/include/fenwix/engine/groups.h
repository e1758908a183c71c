// Groups of sample units from a grouping variable: each item's group identifier is
// its value truncated toward zero; groups are numbered in the order in which they
// first appear among the items. Exclusion of groups never changes the allocation:
// the caller leaves the excluded groups out of its statistics.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"

namespace fw::eng {

struct GroupAllocation {
  std::vector<int> id;       // IDGRP: identifier of group k (0-based k)
  std::vector<int> size;     // NINGRP: items in group k
  std::vector<int> groupOf;  // IGRP: group number (1-based) of item i
  int count() const { return static_cast<int>(id.size()); }  // NGRP
};

// The identifier of a grouping value (2.9 gives 2, -1.5 gives -1); false when the
// value is not a number or lies outside the integer range.
bool groupIdentifier(float value, int& id);

// Where the grouping values come from, for the message that refuses one: the
// variable's name, the items' names (may be empty) and what the variable is to the
// analysis.
struct GroupSource {
  std::string_view variable;
  std::span<const std::string> itemNames;
  std::string_view role = "grouping variable";
  // The variable's first whole number on the worksheet that single precision could not
  // hold (Matrix::wholeBeyondSingle of its column), refused by name: its code would be
  // another group's.
  Matrix::WholeBeyondSingle beyondSingle = {};
};

// Assigns every item to its group. Returns 65 when the groups would exceed
// `capacity`, with a detail line naming the variable, its count of groups and the limit; 68 for a
// value that cannot be an identifier (not a number, or beyond the integer range), with the item's
// number and, as its detail line, the item, the variable and the value; otherwise 0. Reports
// nothing itself.
EngineError assignGroups(std::span<const float> values, int capacity, GroupAllocation& out,
                         const GroupSource& source);

// The detail line of a value that cannot be a group identifier.
std::string unusableGroupValue(const GroupSource& source, std::size_t item, float value);

class TextOut;

// The routines below report their own failures to the error file and return them
// marked reported; the caller ends its run without a second report.

// Finds `name` among `names` (all 8 characters compared exactly: case and trailing
// blanks count) and sets the 0-based `index`. Not found: writes free-form lines to
// `result` ("Variable not found: " with the name, the length and all names; or, for
// a row name, "Row not found: ") and returns `notFoundCode`, reported with context
// 0. An empty list returns -10. A name that two entries carry is no choice to make:
// writes "Variable name used more than once: " (or "Row name ...") with the name and
// the two positions, and returns 110, reported.
EngineError findName(std::string_view name, std::span<const std::string> names, bool rowName,
                     int notFoundCode, TextOut& result, int& index);

// A name that two entries carry (1-based positions `first` < `second`): writes the two
// lines of findName to `result` and returns 110 with the name and, as its detail line,
// both positions ("Columns 3 and 5 are both named "Moisture"."), not yet reported.
EngineError nameTwice(std::string_view name, int first, int second, bool rowName, TextOut& result);

// Which group exclusion file: 1 "GROUPS.TMP" (main matrix), 2 "GROUPS2.TMP" (second).
// Reads the excluded group codes, one integer within columns 1-10 a line after two
// header lines (a blank line is the code 0), up to `capacity` codes or the end of
// the file (a line starting with Ctrl-Z ends it). Returns 60 for another `which`,
// 290 (GROUPS.TMP) or 291 (GROUPS2.TMP) when the file cannot be opened, and 258 or 259
// with the line's number for a line that is no group code or cannot be read, a missing
// header line included.
EngineError readExcludedGroups(int which, int capacity, std::vector<int>& codes);

// Every excluded code must be a group of the grouping variable: otherwise 294
// (GROUPS.TMP) or 295 (GROUPS2.TMP), reported with each unknown code listed.
EngineError checkExcludedGroups(int which, std::span<const int> excluded,
                                const GroupAllocation& groups);

// The groups whose code is not excluded (a code listed twice excludes its group once).
int groupsLeft(const GroupAllocation& groups, std::span<const int> excluded);

// The groups left out, checked before a report is begun (nothing is written to the result):
// the exclusion file `which` read as readExcludedGroups reads it, each of its codes one of the
// groups of `values`, and two groups or more left, failing as readExcludedGroups,
// checkExcludedGroups and the count of groups left (66 one, 69 none) fail, reported. Values
// that make no groups (more than `capacity`, one that is no code) pass: the allocation reports
// them in their place.
EngineError checkExclusionsFirst(std::span<const float> values, const GroupSource& source,
                                 int capacity, int which);

struct GroupRequest {
  int capacity = 500;         // the most groups (and excluded codes) the caller takes
  bool oneItemCheck = false;  // refuse a group of one item that is not excluded
  int which = 1;              // exclusion file, as for readExcludedGroups
  int exclusionOption = 1;    // above 1: groups are excluded through the file
};

// ALLOCGRP: shows "Allocating data to groups..." (cancel: 50), assigns the groups
// (65 too many, 68 a value without identifier, named by `source`), reads and checks the exclusions
// when asked, refuses fewer than two remaining groups (66 one, 69 none) and, with the one-item
// check, lists each non-excluded group of one item in `result` and returns 1 (error
// 67 reported). With the check passed and codes excluded, writes a blank line and
// "        Code numbers for excluded groups:" with each code in 8 columns, leaving
// that line open (no line end) for the caller's next output.
EngineError allocateGroups(std::span<const float> values, const GroupSource& source,
                           const GroupRequest& request, ProgressSink* progress, TextOut& result,
                           GroupAllocation& out, std::vector<int>& excluded);

}  // namespace fw::eng
