// Pieces shared by the two MRPP engines (GRPDIFF and BLOCKED): the grouping
// variable's lookup, the scratch group file TEMP.FIL that holds the items of the
// groups kept for one test (group after group), the group checks' lines, the
// listing of excluded codes, the pairwise header and rule, and the fields that
// print a value or "undefined".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/format.h"

namespace fw::grouptests {

inline constexpr int kMaxGroups = 100;  // groups and excluded codes

// The column whose name equals `name` (all 8 characters); kNoColumn when none has it,
// kColumnTwice when two have it (taking either would choose for the user).
inline constexpr int kNoColumn = -1;
inline constexpr int kColumnTwice = -2;
int findColumn(std::string_view name, std::span<const std::string> names);
// findColumn with its failure: `notFound` when no column has the name, 110 ("Variable
// name used more than once") when two have it, whose two positions go to `result` and
// into the failure's detail line (fw::eng::nameTwice). -1 with `failure` set, or the column.
int columnOrFailure(std::string_view name, std::span<const std::string> names, int notFound,
                    fw::eng::TextOut& result, fw::eng::EngineError& failure);

// Column `col` of `m`, and `m` without it (later columns move left).
std::vector<float> columnOf(const fw::eng::Matrix& m, int col);
// Takes column `col` out of `m`, each other cell keeping its value as typed.
void removeColumn(fw::eng::Matrix& m, int col);

// True when `code` is among `excluded`.
bool isExcluded(int code, std::span<const int> excluded);

// Blocks of the blocked form: count and each row's 1-based block number.
struct BlockSpec {
  int count = 0;
  std::span<const int> blockOf;
};

// The items of one test, as the group file held them: record r's group ordinal
// (0-based), its values widened to double (`ncols` per record), and its name.
struct GroupItems {
  int n = 0;
  int ncols = 0;
  std::vector<int> ordinal;
  std::vector<int> rows;  // each item's row of the matrix (0-based)
  std::vector<double> values;
  std::vector<std::string> names;
};

// The distances `d` among the items (n by n, by rows) taken again from the values as typed in
// double (computeWideDistances), each pair of the two items alone with `pairwise` (the
// chi-squared distance, which uses the variable totals), where the singles of `m` are not its
// values as typed; a matrix of counts keeps the singles' distances. `m` is the matrix the
// items came from, its distances' checks already passed. Code 0, or 9 out of memory.
fw::eng::EngineError retypeItemDistances(fw::eng::DistanceMeasure measure, const fw::eng::Matrix& m,
                                         const GroupItems& items, bool pairwise,
                                         std::vector<double>& d);

// Writes TEMP.FIL for the groups of `groups` whose codes are not in `excluded`
// (records of 4(ncols+1) bytes: ordinal and single values; with `blocks`,
// 8(ncols+1) bytes: ordinal and the values as typed, the items of a group block by
// block) and compacts `groups` (id, size) to the kept groups. The blocked form
// also refuses a design other than one item of every kept group in every block:
// 163 for two items of a group in one block, 168 for a group absent from a block.
// Free-format diagnostic lines go to `result` as the checks fail. On success the
// file is read back into `items`, closed and deleted.
fw::eng::EngineError groupFile(const fw::eng::Matrix& m, fw::eng::GroupAllocation& groups,
                               std::span<const int> excluded, const BlockSpec* blocks,
                               fw::eng::TextOut& result, GroupItems& items);

// "Group with identifier =" lines of the non-excluded groups of one item, the
// suggestion line after them; true when there was one (error 67 to follow).
bool listSingleItemGroups(const fw::eng::GroupAllocation& groups, std::span<const int> excluded,
                          fw::eng::TextOut& result);

// A blank line, "        Code numbers for excluded groups:" and each code (10X,I8).
void listExcludedCodes(std::span<const int> excluded, fw::eng::TextOut& result);

// The columns of the two codes of the pairwise table: I8 and I6 where every code the
// table names fits, else widened once for the widest, so that T, A and p stand in the
// same columns on every line.
struct PairwiseColumns {
  int first = 8;
  int second = 6;
};
PairwiseColumns pairwiseColumns(const fw::eng::GroupAllocation& groups,
                                std::span<const int> userExcluded);

void writePairwiseHeader(fw::eng::TextOut& result, const PairwiseColumns& columns);
void writePairwiseRule(fw::eng::TextOut& result);

// The pairwise tests after the overall one: the header, then for each pair of groups
// the user did not exclude, in order, `test` with every other group excluded as
// well, then the rule. False as soon as a test ends the run.
bool pairwiseTests(const fw::eng::GroupAllocation& groups, std::span<const int> userExcluded,
                   const PairwiseColumns& columns, fw::eng::TextOut& result,
                   const std::function<bool(std::vector<int> excluded)>& test);

// The overall test of a run, then (when asked for and there are more than two
// groups) the pairwise tests, each with `r.groups` restored and `r.excluded` set to
// the pair's exclusions, then the closing rule naming the procedure. `test(pairwise)`
// returns false when the run has ended.
template <class Run, class Test>
void overallAndPairwise(Run& r, const Test& test, fw::eng::TextOut& result,
                        const std::string& name) {
  const fw::eng::GroupAllocation saved = r.groups;
  const std::vector<int> userExcluded = r.excluded;
  if (!test(false)) return;
  r.pairColumns = pairwiseColumns(saved, userExcluded);
  if (r.s.pairwise && r.groups.count() > 2 &&
      !pairwiseTests(saved, userExcluded, r.pairColumns, result, [&](std::vector<int> excluded) {
        r.groups = saved;
        r.excluded = std::move(excluded);
        return test(true);
      }))
    return;
  result.line();
  result.line(std::string(30, '*') + " " + name + " finished " + std::string(30, '*'));
}

// Gw.d / Fw.d of a value, or "undefined" right-aligned in the field's width.
void putGOrUndefined(std::string& out, bool defined, double v, int w, int d);
void putFOrUndefined(std::string& out, bool defined, double v, int w, int d);
// Fw.d, or the exponent form of the same width where Fw.d cannot hold the value.
void putValueOrUndefined(std::string& out, bool defined, double v, int w, int d);
// A probability: Fw.d, or the exponent form of the same width when Fw.d would show a p
// above 0 as 0 (3.0E-9 in F14.8), so that no p that is not zero reads as zero.
void putPOrUndefined(std::string& out, bool defined, double p, int w, int d);

// The pairwise line: I8,"  vs. ",I6,2X,3F14.8, the codes in the table's columns; a value
// that F14.8 cannot hold takes the exponent form of the same width.
std::string pairwiseLine(const PairwiseColumns& columns, int code1, int code2, double t, double a,
                         double p, bool hasT, bool hasP);

// The four explanation lines of A.
void writeAgreementNotes(fw::eng::TextOut& result);

}  // namespace fw::grouptests
