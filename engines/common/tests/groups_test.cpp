// Allocation of items to groups by the integer part of the grouping value, the
// exclusion file, the name search and their result and error file lines.
#include "fenwix/engine/groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fenwix/formats/format.h"
#include "fw_test.h"

namespace fw::eng {
namespace {

// A group's number is its one-based position in id, so the identifier of item i is id[groupOf[i] -
// 1]. The third value, 1, finds group 1 again and raises its size to 2 instead of opening a fourth
// group.
TEST(AssignGroups, GroupsInOrderOfFirstAppearance) {
  GroupAllocation g;
  const std::vector<float> values = {1, 2, 1, 3};
  ASSERT_EQ(assignGroups(values, 500, g, {}).code, 0);
  EXPECT_EQ(g.count(), 3);
  EXPECT_EQ(g.id, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.size, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(g.groupOf, (std::vector<int>{1, 2, 1, 3}));
}

// 2.7 joins 2.0 under 2, and -0.5 and 0.5 both become 0 and share a group. Rounding down would
// part those two and turn -1.5 into -2 instead of -1.
TEST(AssignGroups, IdentifiersTruncateTowardZero) {
  GroupAllocation g;
  const std::vector<float> values = {2.0f, 2.7f, -0.5f, 0.5f, -1.5f, 7.0f};
  ASSERT_EQ(assignGroups(values, 500, g, {}).code, 0);
  EXPECT_EQ(g.id, (std::vector<int>{2, 0, -1, 7}));
  EXPECT_EQ(g.groupOf, (std::vector<int>{1, 1, 2, 2, 3, 4}));
}

// The capacity is inclusive: three groups fit a limit of 3 and fail with 65 at 2. A value whose
// integer part no int can hold fails with 68.
TEST(AssignGroups, CapacityAndValuesWithoutAnIdentifier) {
  GroupAllocation g;
  const std::vector<float> three = {1, 2, 3};
  EXPECT_EQ(assignGroups(three, 3, g, {}).code, 0);
  EXPECT_EQ(assignGroups(three, 2, g, {}).code, 65);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    3.0e9f, -3.0e9f}) {
    const std::vector<float> values = {1, bad};
    EXPECT_EQ(assignGroups(values, 500, g, {}).code, 68) << bad;
  }
  // The refusal names the row, its value and the variable.
  const std::vector<std::string> names = {"Plot1   ", "Plot 2  ", "Plot3   "};
  // detail holds only the start of the expected message; the range that ends it is checked
  // separately.
  struct Named {
    float value;
    std::string detail;
  };
  // 2147483648 is 2 to the 31st, one past the largest int. Values are written out in digits at
  // 1e10 but with an exponent at -3.5e+20, and a NaN is described in words since it has no value
  // to show.
  for (const Named& c : std::vector<Named>{
           {1e10f, "Row 2 (Plot 2) holds the value 10000000000 in the grouping variable \"Zone\""},
           {2147483648.0f, "Row 2 (Plot 2) holds the value 2147483648 in the grouping"},
           {-3.5e20f, "Row 2 (Plot 2) holds the value -3.5e+20 in the grouping variable"},
           {std::numeric_limits<float>::quiet_NaN(), "Row 2 (Plot 2) holds no number in the"}}) {
    // The bad value stands at index 1, which the message counts as row 2. The row's name loses its
    // padding but keeps its inner blank: "Plot 2  " becomes "Plot 2".
    const std::vector<float> values = {1, c.value, 2};
    const EngineError e = assignGroups(values, 500, g, {"Zone    ", names});
    EXPECT_EQ(e.code, 68);
    EXPECT_EQ(e.row, 2);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(e.detail.rfind(c.detail, 0), 0u) << e.detail;
    EXPECT_NE(e.detail.find("from -2147483648 to 2147483647"), std::string::npos) << e.detail;
  }
  // Without row names the message gives the row number alone, and the third member replaces the
  // words "grouping variable".
  const std::vector<float> blockValues = {4e9f};
  EXPECT_EQ(assignGroups(blockValues, 500, g, {"Blk", {}, "blocking variable"}).detail,
            "Row 1 holds the value 4000000000 in the blocking variable \"Blk\": a group code is a "
            "whole number from -2147483648 to 2147483647.");
  // The range is not symmetric: -2147483648 is a valid identifier, while the same magnitude with a
  // plus sign is refused above.
  int id = 0;
  EXPECT_TRUE(groupIdentifier(-2147483648.0f, id));
  EXPECT_EQ(id, std::numeric_limits<int>::min());
  // No items is a success with no groups, even though g has been through earlier calls.
  const std::vector<float> none;
  EXPECT_EQ(assignGroups(none, 500, g, {}).code, 0);
  EXPECT_EQ(g.count(), 0);
}

// ---- the routines with files: exclusion file, result lines, error file ----------

class GroupFiles : public ::testing::Test {
 protected:
  // The order of these members matters: the folder must exist before it becomes the working folder
  // and before the result file is opened in it. Destruction runs in reverse, so the folder goes
  // last.
  fwtest::TempDir dir;
  fwtest::ChangeDir cd{dir.path()};
  TextOut result{dir / "RESULT.TXT"};

  // The file is closed before it is read, so that buffered text and a last line left open are in
  // the bytes compared. Calls whose lines should count must come before this one.
  std::string resultText() {
    result.close();
    return fwtest::readFile(dir / "RESULT.TXT");
  }
  // Each report replaces the one before, so this returns the latest failure alone; check it before
  // provoking the next.
  std::string errorFile() { return fwtest::readFile(dir / "FENWIX.ERR"); }
  void exclusions(const std::string& codeLines, const char* file = "GROUPS.TMP") {
    fwtest::writeFile(dir / file, "/data/site.wk1\r\nHABITAT\r\n" + codeLines + "\x1a\r\n");
  }
};

// A shorter name is compared as if padded with blanks to eight characters, so "Habitat" finds
// "Habitat ", but "HABITAT " differs in case. The code passed in, 64 here, is the one returned
// when nothing matches.
TEST_F(GroupFiles, FindNameComparesAllEightCharactersWithCase) {
  const std::vector<std::string> names = {"ELEV    ", "Habitat ", "SLOPE   "};
  int index = -1;
  EXPECT_EQ(findName("Habitat", names, false, 64, result, index).code, 0);
  EXPECT_EQ(index, 1);
  const EngineError err = findName("HABITAT ", names, false, 64, result, index);
  EXPECT_EQ(err.code, 64);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(errorFile(), "Grouping variable does not match names\r\n");
  // With the flag true the result line speaks of a row instead of a variable, and the list of
  // names is left out.
  EXPECT_EQ(findName("PLOT9", names, true, 64, result, index).code, 64);
  EXPECT_EQ(resultText(),
            " Variable not found: HABITAT \r\n"
            " from array of variable names of length 3\r\n"
            " Names: ELEV    Habitat SLOPE   \r\n"
            " Row not found: PLOT9   \r\n");
  // An empty list of names gives -10, not the caller's 64. The result file is already closed here,
  // so this call has no part in the text compared above.
  EXPECT_EQ(findName("X", {}, false, 64, result, index).code, -10);
}

// A second run of a cluster analysis used to leave two columns Grp3: the name picks
// neither, and the result file says where both are.
TEST_F(GroupFiles, FindNameRefusesANameTwoEntriesCarry) {
  // The fourth entry lacks its padding and still counts as equal to the first, which is why Grp4
  // is reported at positions 1 and 4.
  const std::vector<std::string> names = {"Grp4    ", "Grp3    ", "Grp2    ", "Grp4", "Grp3    "};
  int index = -1;
  const EngineError err = findName("Grp3", names, false, 64, result, index);
  EXPECT_EQ(err.code, 110);
  EXPECT_TRUE(err.reported);
  // No position is handed out for an ambiguous name. Positions in the messages count from 1, while
  // index counts from 0.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(errorFile(),
            "Variable name used more than once.\r\nEdit spreadsheet to make names unique then "
            "rerun.\r\nColumns 2 and 5 are both named \"Grp3\".\r\n");
  // Duplicates among other names do no harm: Grp2 occurs once and is found.
  EXPECT_EQ(findName("Grp2", names, false, 64, result, index).code, 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(findName("Grp4    ", names, true, 64, result, index).code, 110);
  EXPECT_EQ(resultText(),
            " Variable name used more than once: Grp3    \r\n"
            " at positions 2 5\r\n"
            " Row name used more than once: Grp4    \r\n"
            " at positions 1 4\r\n");
}

TEST_F(GroupFiles, ReadExcludedGroupsLinesAndFailures) {
  std::vector<int> codes;
  // The first argument selects the list, 1 for GROUPS.TMP and 2 for GROUPS2.TMP; 3 is refused with
  // 60.
  EXPECT_EQ(readExcludedGroups(3, 500, codes).code, 60);
  // A missing file is named as what it is.
  EXPECT_EQ(readExcludedGroups(1, 500, codes).code, 290);
  EXPECT_EQ(errorFile(), "Cannot find or open GROUPS.TMP, the list of excluded groups.\r\n");
  EXPECT_EQ(readExcludedGroups(2, 500, codes).code, 291);
  EXPECT_EQ(errorFile(), "Cannot find or open GROUPS2.TMP, the list of excluded groups.\r\n");

  exclusions("");
  ASSERT_EQ(readExcludedGroups(1, 500, codes).code, 0);
  EXPECT_TRUE(codes.empty());

  // A blank line is read as code 0, not skipped, and blanks on either side of a number are
  // ignored.
  exclusions("3\r\n\r\n       -12\r\n  7       \r\n", "GROUPS2.TMP");
  ASSERT_EQ(readExcludedGroups(2, 500, codes).code, 0);
  EXPECT_EQ(codes, (std::vector<int>{3, 0, -12, 7}));
  // Reading stops at the capacity without an error, and the codes replace those of the previous
  // call instead of being added to them.
  ASSERT_EQ(readExcludedGroups(2, 2, codes).code, 0);
  EXPECT_EQ(codes, (std::vector<int>{3, 0})) << "the capacity bounds the codes read";

  // Codes of every length are read whole, to the ends of the identifiers' range; one
  // beyond it is no group code, and the line is named.
  exclusions("-1000000000\r\n-2147483648\r\n   2147483647\r\n202401\r\n");
  ASSERT_EQ(readExcludedGroups(1, 500, codes).code, 0);
  EXPECT_EQ(codes, (std::vector<int>{-1000000000, INT32_MIN, INT32_MAX, 202401}));
  exclusions("5\r\n-2147483649\r\n");
  EXPECT_EQ(readExcludedGroups(1, 500, codes).code, 258);
  EXPECT_EQ(errorFile(),
            "Error reading GROUPS.TMP, the list of excluded groups.\r\nLine number     4\r\n");

  // A line that is no group code names the file and the line.
  exclusions("4\r\nfour\r\n");
  const EngineError err = readExcludedGroups(1, 500, codes);
  EXPECT_EQ(err.code, 258);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(errorFile(),
            "Error reading GROUPS.TMP, the list of excluded groups.\r\nLine number     4\r\n");
  // The line must be one number as a whole: "4,5" is refused, not read as 4. The second list has
  // its own code, 259.
  exclusions("3\r\n4,5\r\n", "GROUPS2.TMP");
  EXPECT_EQ(readExcludedGroups(2, 500, codes).code, 259);
  EXPECT_EQ(errorFile(),
            "Error reading GROUPS2.TMP, the list of excluded groups.\r\nLine number     4\r\n");
}

// A file that ends before its two header lines names itself and the missing line.
TEST_F(GroupFiles, ExclusionFileShorterThanItsHeader) {
  struct Case {
    const char* file;
    const char* content;
    int code;
    const char* error;
  } cases[] = {
      {"GROUPS.TMP", "", 258,
       "Error reading GROUPS.TMP, the list of excluded groups.\r\nLine number     1\r\n"},
      {"GROUPS.TMP", "/data/site.wk1\r\n", 258,
       "Error reading GROUPS.TMP, the list of excluded groups.\r\nLine number     2\r\n"},
      {"GROUPS2.TMP", "\x1a", 259,
       "Error reading GROUPS2.TMP, the list of excluded groups.\r\nLine number     1\r\n"},
      {"GROUPS2.TMP", "/data/site.wk1\r\n\x1a", 259,
       "Error reading GROUPS2.TMP, the list of excluded groups.\r\nLine number     2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.content));
    fwtest::writeFile(dir / c.file, c.content);
    std::vector<int> codes;
    // The character at index 6 is '2' in GROUPS2.TMP and '.' in GROUPS.TMP, so the file's name
    // selects the list.
    const EngineError err = readExcludedGroups(c.file[6] == '2' ? 2 : 1, 500, codes);
    EXPECT_EQ(err.code, c.code);
    EXPECT_TRUE(err.reported);
    EXPECT_EQ(errorFile(), c.error);
  }
}

// An excluded code that is no group of the variable is an error naming the file and
// the codes; a code listed twice excludes its one group once.
TEST_F(GroupFiles, ExcludedCodesMustBeGroups) {
  const std::vector<float> values = {1, 1, 2, 2, 3, 3};
  GroupAllocation g;
  std::vector<int> excluded;
  GroupRequest request;
  // Option 2 makes allocateGroups read the list of excluded groups; with the default option the
  // file is not needed.
  request.exclusionOption = 2;
  // Code 3 is a group, so the error names only -7 and 40, each in a field of twelve characters.
  exclusions("3\r\n-7\r\n40\r\n");
  EngineError err = allocateGroups(values, {}, request, nullptr, result, g, excluded);
  EXPECT_EQ(err.code, 294);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(errorFile(),
            "A group code in GROUPS.TMP, the list of excluded groups,\r\n"
            "is no group of the grouping variable.\r\n"
            "Group code:          -7          40\r\n");
  request.which = 2;
  exclusions("9\r\n", "GROUPS2.TMP");
  EXPECT_EQ(allocateGroups(values, {}, request, nullptr, result, g, excluded).code, 295);
  EXPECT_EQ(errorFile(),
            "A group code in GROUPS2.TMP, the list of excluded groups,\r\n"
            "is no group of the grouping variable.\r\n"
            "Group code:           9\r\n");

  // Groups 1, 2, 3 with 3 listed twice: two groups are left, not one.
  exclusions("3\r\n3\r\n", "GROUPS2.TMP");
  ASSERT_EQ(allocateGroups(values, {}, request, nullptr, result, g, excluded).code, 0);
  EXPECT_EQ(groupsLeft(g, excluded), 2);
  // Two different groups of three are excluded, which leaves one and gives 66. Counting the three
  // lines instead would leave none and give 69.
  exclusions("2\r\n3\r\n2\r\n", "GROUPS2.TMP");
  EXPECT_EQ(allocateGroups(values, {}, request, nullptr, result, g, excluded).code, 66);
}

TEST_F(GroupFiles, ExclusionLeavesTheAllocationAndCountsAgainstTheGroups) {
  const std::vector<float> values = {1, 1, 2, 2, 3, 3};
  GroupAllocation g;
  std::vector<int> excluded;
  GroupRequest request;
  request.exclusionOption = 2;
  exclusions("3\r\n");
  // Exclusion does not renumber or shrink the allocation: group 3 keeps its items in g and is only
  // listed in excluded. Code that works with the groups has to consult both.
  ASSERT_EQ(allocateGroups(values, {}, request, nullptr, result, g, excluded).code, 0);
  EXPECT_EQ(g.count(), 3);
  EXPECT_EQ(g.groupOf, (std::vector<int>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(excluded, (std::vector<int>{3}));

  // With two groups, excluding one leaves a single group (66) and excluding both leaves none (69).
  const std::vector<float> two = {1, 1, 2, 2};
  exclusions("2\r\n");
  EngineError err = allocateGroups(two, {}, request, nullptr, result, g, excluded);
  EXPECT_EQ(err.code, 66);
  EXPECT_EQ(errorFile(), "Only one group resulted from the given definition\r\n");
  exclusions("1\r\n2\r\n");
  EXPECT_EQ(allocateGroups(two, {}, request, nullptr, result, g, excluded).code, 69);

  // Header lines only, with the option set: no exclusion.
  exclusions("");
  EXPECT_EQ(allocateGroups(two, {}, request, nullptr, result, g, excluded).code, 0);
  EXPECT_TRUE(excluded.empty());
  // A missing file is an error once the option is set, unlike a file that lists no codes.
  std::filesystem::remove(dir / "GROUPS.TMP");
  EXPECT_EQ(allocateGroups(two, {}, request, nullptr, result, g, excluded).code, 290);
  // Without the one-item check, the excluded codes are not written to the result file, even when
  // allocation succeeds.
  EXPECT_EQ(resultText(), "");
}

TEST_F(GroupFiles, OneItemCheck) {
  GroupAllocation g;
  std::vector<int> excluded;
  GroupRequest request;
  request.oneItemCheck = true;
  // Groups 2 and 30 have one item each. Both are named in the result file before the call fails,
  // not just the first.
  const std::vector<float> values = {1, 1, 2, 7, 7, 30};
  const EngineError err = allocateGroups(values, {}, request, nullptr, result, g, excluded);
  EXPECT_EQ(err.code, 67);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(
      errorFile(),
      "One or more groups contains only one item.\r\nSee result file for more information.\r\n");

  // The single-item groups excluded: the check passes and the codes are listed on a
  // line left open for the caller.
  request.exclusionOption = 2;
  exclusions("2\r\n30\r\n");
  // This call adds to the same result file, so the text compared below begins with the lines of
  // the failed call.
  ASSERT_EQ(allocateGroups(values, {}, request, nullptr, result, g, excluded).code, 0);
  result.raw(" (caller)\r\n");
  EXPECT_EQ(resultText(),
            "Group with identifier =         2  contains only one item.\r\n"
            "Group with identifier =        30  contains only one item.\r\n"
            "Suggestions: You can redefine your groups or choose to exclude this group.\r\n"
            "\r\n        Code numbers for excluded groups:       2      30 (caller)\r\n");
}

// Codes too long for their fields are named whole, in a field widened by a blank before
// them: the single-item groups (I10) and the excluded codes (I8).
TEST_F(GroupFiles, CodesOfAnyLengthAreNamedWhole) {
  GroupAllocation g;
  std::vector<int> excluded;
  GroupRequest request;
  request.oneItemCheck = true;
  // The identifier has eleven characters with its sign, one more than its field of ten.
  const std::vector<float> single = {1, 1, -2147483648.0f, 7, 7};
  EXPECT_EQ(allocateGroups(single, {}, request, nullptr, result, g, excluded).code, 67);
  request.exclusionOption = 2;
  exclusions("1073741824\r\n202401\r\n");
  // Grouping values are floats, so the long code must be one a float holds exactly: 1073741824 is
  // a power of two. Most codes of that length would be rounded and no longer equal the code in the
  // file.
  const std::vector<float> values = {1, 1, 1073741824.0f, 1073741824.0f, 202401, 202401, 7, 7};
  ASSERT_EQ(allocateGroups(values, {}, request, nullptr, result, g, excluded).code, 0);
  EXPECT_EQ(resultText(),
            "Group with identifier = -2147483648  contains only one item.\r\n"
            "Suggestions: You can redefine your groups or choose to exclude this group.\r\n"
            "\r\n        Code numbers for excluded groups: 1073741824  202401");
}

// Returning true from update asks for a cancel. The gauge returns false, so the cancel can come
// only from the caption.
class CancelAtCaption : public ProgressSink {
 public:
  std::string caption;
  bool update(std::string_view c) override {
    // The text is copied because the view may not outlive the call, and the test reads it
    // afterwards.
    caption = std::string(c);
    return true;
  }
  bool gauge(int) override { return false; }
};

TEST_F(GroupFiles, CancelAtTheCaptionAndTooManyGroups) {
  GroupAllocation g;
  std::vector<int> excluded;
  CancelAtCaption cancel;
  const std::vector<float> values = {1, 2, 3};
  EXPECT_EQ(allocateGroups(values, {}, {}, &cancel, result, g, excluded).code, 50);
  EXPECT_EQ(cancel.caption, "Allocating data to groups...");
  EXPECT_EQ(errorFile(), "Program interrupted by user.\r\n");
  // The limit in the request reaches the allocation, and the error file gives both the number of
  // groups and the limit.
  GroupRequest small;
  small.capacity = 2;
  EXPECT_EQ(allocateGroups(values, {}, small, nullptr, result, g, excluded).code, 65);
  EXPECT_EQ(errorFile(),
            "Grouping variable defines too many groups\r\nThe grouping variable defines 3 groups; "
            "this analysis takes at most 2.\r\n");
}

}  // namespace
}  // namespace fw::eng
