// Every engine that reads a grouping variable, run the way the program runs it on groups
// whose codes do not fit the reports' fields (202401, 1000001, -999999 and the smallest
// identifier, -2147483648): each code is printed whole wherever a report names a group,
// a table keeps its columns from line to line, and a group left out by its code is that
// group and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fw_test.h"

namespace {

constexpr int kCodes[] = {202401, 1000001, -999999, INT_MIN};
constexpr int kPerGroup = 3;
constexpr int kUnits = 4 * kPerGroup;

// Three species on the 12 units, unlike enough between groups to give every test a value.
fw::eng::Matrix species() {
  std::vector<double> v;
  for (int i = 0; i < kUnits; ++i) {
    const int g = i / kPerGroup;
    v.push_back(g == 0 ? 5 + i : i % 2);
    v.push_back(g == 1 || g == 2 ? 4 + i % 3 : 1);
    v.push_back(1 + (i * 7) % 5);
  }
  return fwtest::matrixByRows(kUnits, 3, v, {}, {"SpA", "SpB", "SpC"});
}

// The grouping variable "Group" and, for the blocked test, "Block" (one unit of every
// group in each of three blocks).
fw::eng::Matrix grouping() {
  std::vector<double> v;
  for (int i = 0; i < kUnits; ++i) {
    v.push_back(kCodes[i / kPerGroup]);
    v.push_back(1 + i % kPerGroup);
  }
  return fwtest::matrixByRows(kUnits, 2, v, {}, {"Group", "Block"});
}

struct GroupingEngine {
  const char* engine;
  std::vector<std::string> settings;
  bool excludes;  // leaves out groups of the exclusion file
};

// The engines that read group codes from a grouping variable, each with the options that
// make it name its groups in every table it has.
const std::vector<GroupingEngine>& groupingEngines() {
  static const std::vector<GroupingEngine> engines = {
      {"GRPDIFF",
       {"MRPPGroupingMatrix=1", "MRPPVarName=Group", "MRPPExclude=0", "MRPPPairwise=1"},
       true},
      {"BLOCKED",
       {"MRPPGroupingMatrix=1", "MRPPVarName=Group", "BMRPPVarName=Block", "MRPPExclude=0",
        "MRPPPairwise=1"},
       true},
      {"FIDELITY",
       {"MRPPGroupingMatrix=1", "MRPPVarName=Group", "MRPPExclude=0",
        "IndicatorRandomizationTest=1", "IndicatorRandomizationRuns=19", "IndicatorRandomOption=1",
        "IndicatorRandomSeeds=4321"},
       true},
      {"PERMANOVA",
       {"PerMANOVADesign=0", "PerMANOVAFactor1=Group",
        "PerMANOVAFactor2=", "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=19",
        "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=1234", "PerMANOVAPairwise=1"},
       false},
      {"MARGINS",
       {"RowColOutliersOption=1", "RowColOption=0", "SummaryBreakDown=1", "MRPPVarName=Group"},
       false},
      {"ROSTER",
       {"SpeciesFile=@species.txt", "SpeciesListsAggregate=1", "SpeciesNames=1",
        "SpeciesAggregateAverages=1", "SpeciesAggregateCounts=1", "SpeciesAggregatePercentages=1",
        "SpeciesBreakDown=1", "MRPPVarName=Group"},
       false},
      {"MODIFY",
       {"TransOption=19", "SimpleOrStratified=1", "RowsStatified=2",
        "StratificationVariable=Group"},
       false},
  };
  return engines;
}

struct Ran {
  bool ok = false;
  std::string text, error;
};

Ran run(const GroupingEngine& e, const std::vector<int>& excluded = {},
        const std::function<void(const std::filesystem::path& second)>& edit = {}) {
  fwtest::EngineRun r(e.engine);
  r.main(species());
  r.second(grouping());
  if (edit) edit(r / "second.wk1");
  fwtest::writeFile(r.path() / "species.txt",
                    "1 SpA    Species A\r\n2 SpB    Species B\r\n3 SpC    Species C\r\n");
  r.set("Description=Group codes of every length");
  r.set(e.settings);
  if (!excluded.empty()) {
    std::string text = (r.path() / "second.wk1").string() + "\r\nGroup\r\n";
    for (int c : excluded) text += std::to_string(c) + "\r\n";
    fwtest::writeFile(r.path() / "GROUPS2.TMP", text + "\x1a");
    r.set("MRPPExclude=1");
  }
  Ran out;
  out.ok = r.run();
  out.text = r.result();
  out.error = r.error();
  return out;
}

// The numbers of `line` that stand as whole words (signed integers between blanks or the
// line's ends).
std::set<long long> wholeIntegers(const std::string& line) {
  static const std::regex number(R"((^|[ :=])(-?\d+)(?= |$))");
  std::set<long long> found;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
       it != std::sregex_iterator(); ++it)
    found.insert(std::stoll((*it)[2].str()));
  return found;
}

TEST(GroupCodes, EveryGroupingEngineNamesEveryCodeWhole) {
  for (const GroupingEngine& e : groupingEngines()) {
    SCOPED_TRACE(e.engine);
    const Ran r = run(e);
    ASSERT_TRUE(r.ok) << r.error << r.text;
    const std::regex asterisks(R"((^|[ \d:=])\*{3,}([ \d]|$))");
    std::set<long long> named;
    for (const std::string& line : fwtest::lines(r.text)) {
      // A field of asterisks is a number its field could not hold (a banner of asterisks
      // opens a line, and names no group).
      const bool banner = line.find_first_not_of(' ') != std::string::npos &&
                          line[line.find_first_not_of(' ')] == '*';
      EXPECT_FALSE(!banner && std::regex_search(line, asterisks)) << line;
      for (long long v : wholeIntegers(line)) named.insert(v);
    }
    for (int code : kCodes) EXPECT_TRUE(named.count(code)) << code << "\n" << r.text;
    // The groups' heading lines (MRPP, MRBP) put their sizes in one column.
    std::set<std::size_t> sizeColumns;
    for (const std::string& line : fwtest::lines(r.text))
      if (line.rfind("GROUP:", 0) == 0) sizeColumns.insert(line.find("Size:"));
    EXPECT_LE(sizeColumns.size(), 1u) << r.text;
  }
}

// The lines of one table stay in their columns: every line that names two groups in the
// pairwise tables has the length of the others.
TEST(GroupCodes, PairwiseTablesKeepTheirColumns) {
  for (const GroupingEngine& e : groupingEngines()) {
    if (std::string(e.engine) != "GRPDIFF" && std::string(e.engine) != "BLOCKED" &&
        std::string(e.engine) != "PERMANOVA")
      continue;
    SCOPED_TRACE(e.engine);
    const Ran r = run(e);
    ASSERT_TRUE(r.ok) << r.error << r.text;
    std::vector<std::string> pairs;
    for (const std::string& line : fwtest::lines(r.text))
      if (line.find(" vs.") != std::string::npos && line.find("Level") == std::string::npos &&
          line.find("Compared") == std::string::npos)
        pairs.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    ASSERT_EQ(pairs.size(), 6u) << r.text;
    for (const std::string& p : pairs) {
      EXPECT_EQ(p.size(), pairs.front().size()) << p << "\n" << r.text;
      EXPECT_EQ(p.find(" vs."), pairs.front().find(" vs.")) << p;
    }
  }
}

// A group left out by a code longer than ten characters is that group: the report lists
// it whole among the excluded codes and names the other three, and no other group is left
// out.
TEST(GroupCodes, AGroupLeftOutByItsCodeIsThatGroup) {
  for (const GroupingEngine& e : groupingEngines()) {
    if (!e.excludes) continue;
    for (int out : {INT_MIN, -999999}) {
      SCOPED_TRACE(std::string(e.engine) + " without " + std::to_string(out));
      const Ran r = run(e, {out});
      ASSERT_TRUE(r.ok) << r.error << r.text;
      const auto ls = fwtest::lines(r.text);
      const auto listed = std::find_if(ls.begin(), ls.end(), [](const std::string& l) {
        return l.find("Code numbers for excluded groups:") != std::string::npos;
      });
      ASSERT_NE(listed, ls.end()) << r.text;
      std::set<long long> excludedNamed = wholeIntegers(*listed);
      if (listed + 1 != ls.end())
        for (long long v : wholeIntegers(*(listed + 1))) excludedNamed.insert(v);
      EXPECT_EQ(excludedNamed, std::set<long long>{out}) << *listed;
      // The pairwise lines, where there are some, pair only the three groups kept.
      for (const std::string& l : ls)
        if (l.find("  vs. ") != std::string::npos) {
          const std::set<long long> pair = wholeIntegers(l);
          EXPECT_FALSE(pair.count(out)) << l;
        }
    }
  }
}

// A code that single precision cannot hold (20240115 is held as 20240116, a code of
// another group) is refused by name, with its row and its value as the worksheet holds
// it, by every engine: none merges two groups or names a code that does not exist.
TEST(GroupCodes, ACodeASingleCannotHoldIsRefusedByName) {
  for (const GroupingEngine& e : groupingEngines()) {
    SCOPED_TRACE(e.engine);
    const Ran r = run(e, {}, [](const std::filesystem::path& second) {
      for (int i = 0; i < kUnits; ++i) {
        const int g = i / kPerGroup;
        if (g == 1 || g == 2) fwtest::setSheetCell(second, 1, i + 4, g == 1 ? 20240115 : 20240116);
      }
    });
    EXPECT_FALSE(r.ok) << r.text;
    EXPECT_NE(r.error.find("Row 4"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("holds 20240115"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("\"Group\""), std::string::npos) << r.error;
  }
}

}  // namespace
