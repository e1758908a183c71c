// Allocation of items to groups by the integer part of their grouping value; a
// linear search over the groups found so far, as groups are few.
#include "fenwix/engine/groups.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/group_codes.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"

namespace fw::eng {

namespace {
// Names are compared on this many characters only, so two names that differ from the ninth
// character on count as the same name.
constexpr int kGroupNameWidth = 8;
constexpr const char* kCaption = "Allocating data to groups...";

// Writes the error file at once and marks the error as reported, the mark by which the run frame
// knows not to write it again. Callers can return the result as it is.
EngineError reported(int code, int context = 0, int number = 0, std::string name = {}) {
  EngineError e;
  e.set(code, context, number, std::move(name));
  ERRMSG(e);
  e.reported = true;
  return e;
}

// A line of the exclusion file that cannot be read, or a file that ends before its
// two header lines: the message names the file and the line.
EngineError unreadableLine(int which, int lineNumber) {
  // Any value other than 1 selects the second file here; readExcludedGroups has refused values
  // besides 1 and 2 before it comes to this. Line numbers count from 1.
  return reported(which == 1 ? kErrGroupsLine : kErrGroups2Line, 0, lineNumber);
}

// Strips blanks only, so tabs stay. The result is a view into the caller's text and must not
// outlive it.
std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  // Text of blanks alone has to leave here: substr would throw for a start of npos.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Cuts or pads to the fixed width: "Plot" gets four blanks, while "Treatment1" and "Treatment2"
// both become "Treatmen" and compare equal.
std::string asName(std::string_view s) {
  std::string out(s.substr(0, std::min<std::size_t>(s.size(), kGroupNameWidth)));
  out.resize(kGroupNameWidth, ' ');
  return out;
}
// The largest float below 2^31 and the smallest at or above -2^31: truncation of
// anything beyond them has no integer value.
constexpr float kIdentifierLimit = 2147483648.0f;
// "Row 5 (name)", or "Row 5" for an item without a name.
std::string rowOf(const GroupSource& source, std::size_t item) {
  // Items count from 0 inside and from 1 in messages. The list of names may be shorter than the
  // data, hence the bound check before it is read.
  std::string row = "Row " + std::to_string(item + 1);
  if (item < source.itemNames.size()) {
    const std::string_view name = trimmed(source.itemNames[item]);
    if (!name.empty()) row += " (" + std::string(name) + ")";
  }
  return row;
}

// The groups that the values define, as many as the variable holds whole numbers that can
// be identifiers: what the refusal of too many names beside the limit.
std::int64_t groupCount(std::span<const float> values) {
  // Sorting serves here instead of the linear search, as this runs just when the groups are too
  // many. Values without an identifier are skipped, because assignGroups stopped before it had
  // looked at the rest. The values 1.2, 1.9 and 3 count as 2 groups.
  std::vector<int> ids;
  ids.reserve(values.size());
  for (float v : values) {
    int id = 0;
    if (groupIdentifier(v, id)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return std::unique(ids.begin(), ids.end()) - ids.begin();
}

std::string tooManyGroups(const GroupSource& source, std::int64_t groups, int capacity) {
  const std::string_view name = trimmed(source.variable);
  return "The " + std::string(source.role) +
         (name.empty() ? std::string() : " \"" + fw::text::quotedExcerpt(name) + "\"") +
         " defines " + countText(groups) + " groups; this analysis takes at most " +
         countText(capacity) + ".";
}

}  // namespace

// Truncation goes toward zero, so 2.9 gives group 2, and -0.5 and 0.7 share group 0. When the
// answer is false, id keeps its old value.
bool groupIdentifier(float value, int& id) {
  if (!std::isfinite(value)) return false;
  const float t = std::trunc(value);
  // Tested before the cast, since converting a float outside the range of int is undefined. The
  // bounds differ because -2^31 is itself an int and 2^31 is not.
  if (t >= kIdentifierLimit || t < -kIdentifierLimit) return false;
  id = static_cast<int>(t);
  return true;
}

std::string unusableGroupValue(const GroupSource& source, std::size_t item, float value) {
  std::string shown;
  if (std::isnan(value)) {
    shown = "no number";
  } else {
    char buf[64];
    // A whole number as it stands (2147483648), anything else by its shortest form.
    const bool whole =
        std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15f;
    // The shortest form need only read back as the same float, so it may round the digits or use
    // an exponent; fixed notation shows each digit of the whole number. Infinities take the other
    // branch.
    const auto r = whole ? std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                         std::chars_format::fixed, 0)
                         : std::to_chars(buf, buf + sizeof buf, value);
    shown = "the value " + std::string(buf, r.ptr);
  }
  return rowOf(source, item) + " holds " + shown + " in the " + std::string(source.role) + " \"" +
         std::string(trimmed(source.variable)) +
         "\": a group code is a whole number from -2147483648 to 2147483647.";
}

// Numbers the groups in the order they first appear: 7, 3, 7.5 give the identifiers 7 and 3, sizes
// 2 and 1, and groupOf 1, 2, 1. It writes no error file but leaves that to the caller, which
// checkExclusionsFirst relies on. After a failure, out is only partly filled.
EngineError assignGroups(std::span<const float> values, int capacity, GroupAllocation& out,
                         const GroupSource& source) {
  EngineError err;
  out = GroupAllocation{};
  out.groupOf.assign(values.size(), 0);
  // Has to come before the loop: a whole number that a single cannot hold is already rounded in
  // values and could fall into a neighbour's group unseen. A negative row means there is none.
  if (const Matrix::WholeBeyondSingle& b = source.beyondSingle; b.row >= 0) {
    err.set(kErrGroupDefinition, 0, b.row + 1);
    err.detail = wholeBeyondSingleMessage(rowOf(source, static_cast<std::size_t>(b.row)), b.value,
                                          source.role, trimmed(source.variable));
    return err;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    int ident = 0;
    if (!groupIdentifier(values[i], ident)) {
      err.set(kErrGroupDefinition, 0, static_cast<int>(i) + 1);
      err.detail = unusableGroupValue(source, i, values[i]);
      return err;
    }
    int k = 0;
    while (k < out.count() && out.id[k] != ident) ++k;
    if (k == out.count()) {
      // Checked only when a new group is needed, so exactly capacity groups pass, however many
      // items follow.
      if (out.count() >= capacity) {
        err.set(kErrTooManyGroups);
        err.detail = tooManyGroups(source, groupCount(values), capacity);
        return err;
      }
      out.id.push_back(ident);
      out.size.push_back(0);
    }
    ++out.size[k];
    // groupOf counts from 1, with 0 for an item not yet allocated, while id and size are indexed
    // from 0.
    out.groupOf[i] = k + 1;
  }
  return err;
}

// Writes the two positions, counted from 1, to the result file and returns the error unreported;
// findName then writes the error file.
EngineError nameTwice(std::string_view name, int first, int second, bool rowName, TextOut& result) {
  const std::string wanted = asName(name);
  result.list(
      {rowName ? "Row name used more than once: " : "Variable name used more than once: ", wanted});
  result.list({"at positions", first, second});
  EngineError e;
  e.set(kErrNameTwice, 0, 0, wanted);
  // For a name of blanks alone, npos + 1 wraps to 0 and leaves an empty name.
  std::string trimmed = wanted.substr(0, wanted.find_last_not_of(' ') + 1);
  e.detail = std::string(rowName ? "Rows " : "Columns ") + std::to_string(first) + " and " +
             std::to_string(second) + " are both named \"" + trimmed + "\".";
  return e;
}

// Sets index, counted from 0, only on success. The search goes on after a match, because a second
// entry with the same eight characters is an error and not a choice.
EngineError findName(std::string_view name, std::span<const std::string> names, bool rowName,
                     int notFoundCode, TextOut& result, int& index) {
  if (names.empty()) return reported(kErrUnexpected);
  const std::string wanted = asName(name);
  std::size_t found = names.size();
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (asName(names[k]) != wanted) continue;
    if (found == names.size()) {
      found = k;
      continue;
    }
    // Two entries carry the name: taking the first would choose for the user.
    EngineError e =
        nameTwice(wanted, static_cast<int>(found) + 1, static_cast<int>(k) + 1, rowName, result);
    ERRMSG(e);
    e.reported = true;
    return e;
  }
  if (found < names.size()) {
    index = static_cast<int>(found);
    return {};
  }
  if (rowName) {
    result.list({"Row not found: ", wanted});
  } else {
    // Lists the names as they were compared, cut or padded, so that the user can see why none
    // matched.
    std::vector<std::string> padded;
    padded.reserve(names.size());
    for (const std::string& n : names) padded.push_back(asName(n));
    result.list({"Variable not found: ", wanted});
    result.list({"from array of variable names of length", static_cast<int>(names.size())});
    result.list({"Names:", std::span<const std::string>(padded)});
  }
  return reported(notFoundCode);
}

// Expects two header lines, then one code per line. After a failure, codes may still hold those
// read before the bad line.
EngineError readExcludedGroups(int which, int capacity, std::vector<int>& codes) {
  codes.clear();
  if (which != 1 && which != 2) return reported(kErrUnknownOption);
  LineReader in;
  if (!in.open(which == 1 ? files::kGroups : files::kGroups2, /*stopAtCtrlZ=*/true))
    return reported(which == 1 ? kErrGroupsOpen : kErrGroups2Open);
  std::string line;
  int lineNumber = 0;
  for (; lineNumber < 2; ++lineNumber)
    if (!in.next(line)) return unreadableLine(which, lineNumber + 1);
  // The capacity is tested first, so a full list ends the reading and later lines are neither read
  // nor checked.
  while (static_cast<int>(codes.size()) < capacity && in.next(line)) {
    ++lineNumber;
    int code = 0;
    // The whole line is the code: a code of more than ten characters (-1000000000) read
    // from a fixed field would name another group.
    if (!parseIntField(line, code)) return unreadableLine(which, lineNumber);
    codes.push_back(code);
  }
  // The loop also ends when a read fails, which must not pass for the end of the file and a
  // shorter list.
  if (in.failed()) return unreadableLine(which, lineNumber + 1);
  return {};
}

// Gathers the unknown codes before failing, so one message names them together: with groups 1 and
// 4, excluding 4, 8 and 9 reports 8 and 9.
EngineError checkExcludedGroups(int which, std::span<const int> excluded,
                                const GroupAllocation& groups) {
  std::string unknown;
  for (int code : excluded)
    if (std::find(groups.id.begin(), groups.id.end(), code) == groups.id.end()) {
      unknown += unknown.empty() ? "Group code:" : "";
      putCode(unknown, code, 12);
    }
  if (unknown.empty()) return {};
  EngineError e;
  e.set(which == 1 ? kErrGroupsUnknownCode : kErrGroups2UnknownCode);
  e.detail = unknown;
  ERRMSG(e);
  e.reported = true;
  return e;
}

// Counts over the groups and not the exclusions, so a code listed twice takes away one group: 1,
// 2, 3 without 2 and 2 leaves 2.
int groupsLeft(const GroupAllocation& groups, std::span<const int> excluded) {
  return static_cast<int>(std::count_if(groups.id.begin(), groups.id.end(), [&](int id) {
    return std::find(excluded.begin(), excluded.end(), id) == excluded.end();
  }));
}

EngineError checkExclusionsFirst(std::span<const float> values, const GroupSource& source,
                                 int capacity, int which) {
  GroupAllocation groups;
  // A refusal here is passed over in silence; allocateGroups meets the same one for the same
  // values and capacity, and reports it.
  if (assignGroups(values, capacity, groups, source)) return {};
  std::vector<int> excluded;
  if (EngineError e = readExcludedGroups(which, capacity, excluded)) return e;
  if (EngineError e = checkExcludedGroups(which, excluded, groups)) return e;
  const int remaining = groupsLeft(groups, excluded);
  if (remaining == 1) return reported(kErrOneGroup);
  if (remaining <= 0) return reported(kErrNoGroups);
  return {};
}

// Errors come back already written to the error file. Excluded groups stay in out with their sizes
// and numbers, so the caller must apply excluded itself.
EngineError allocateGroups(std::span<const float> values, const GroupSource& source,
                           const GroupRequest& request, ProgressSink* progress, TextOut& result,
                           GroupAllocation& out, std::vector<int>& excluded) {
  excluded.clear();
  if (progress && progress->update(kCaption)) return reported(kErrCancelled);
  EngineError err = assignGroups(values, request.capacity, out, source);
  if (err) {
    ERRMSG(err);
    err.reported = true;
    return err;
  }
  if (request.exclusionOption > 1) {
    err = readExcludedGroups(request.which, request.capacity, excluded);
    if (err) return err;
    err = checkExcludedGroups(request.which, excluded, out);
    if (err) return err;
  }
  // An analysis needs two groups or more. None remain when each group is excluded or when there
  // are no values.
  const int remaining = groupsLeft(out, excluded);
  if (remaining == 1) return reported(kErrOneGroup);
  if (remaining <= 0) return reported(kErrNoGroups);
  if (!request.oneItemCheck) return {};

  bool any = false;
  for (int k = 0; k < out.count(); ++k) {
    if (out.size[k] != 1) continue;
    // An excluded group takes no part in the analysis, so its single item is no fault.
    if (std::find(excluded.begin(), excluded.end(), out.id[k]) != excluded.end()) continue;
    result.line(codeLine("Group with identifier =", out.id[k], 10, "  contains only one item."));
    any = true;
  }
  if (any) {
    result.line("Suggestions: You can redefine your groups or choose to exclude this group.");
    ERRMSG(kErrSingleItemGroup, 0, 0, "");
    // The failure is this one: a report that ends with what went wrong names it.
    err.set(kErrSingleItemGroup);
    err.reported = true;
    return err;
  }
  if (!excluded.empty()) {
    // Codes appear in the order of the exclusion file, repeats included.
    std::string open = "\r\n        Code numbers for excluded groups:";
    for (int code : excluded) putCode(open, code, 8);
    result.raw(open);
  }
  return {};
}

}  // namespace fw::eng
