// BLOCKED run the way the program runs it: delta against vegan::mrpp with
// blocks, the moments against the enumeration of all 216 relabellings, the
// pairwise order, and the refused designs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "mrpp_result.h"

namespace {

#include "reference/mrpp_enumeration.inc"
#include "reference/mrpp_reference.inc"

using fwtest::nearRel;
using mrpptest::pairwiseLines;
using mrpptest::valueAfter;

constexpr double kBlockedPrinted = 3e-7;  // single-precision data, 8 printed digits

// Gives the settings the tests share. The variable names here must match the column names "Group"
// and "Block" that design() gives the second matrix. Pairwise tests, exclusions, median alignment
// and average commensuration start switched off, so a test that needs one sets its key again after
// this call.
void setBlocked(fwtest::EngineRun& run, int distanceGui) {
  run.set({"Description=MRBP test", "MRPPGroupingMatrix=1", "MRPPVarName=Group",
           "BMRPPVarName=Block", "BMRPPDistance=" + std::to_string(distanceGui), "BMRPPAverage=0",
           "BMRPPMedian=0", "MRPPExclude=0", "MRPPPairwise=0"});
}

// Responses and the second matrix of groups and blocks, row by row.
void design(fwtest::EngineRun& run, int p, const std::vector<double>& responses,
            const std::vector<double>& groups, const std::vector<double>& blocks) {
  // The row count comes from the groups alone. The blocks are indexed by the same i without a
  // check, so they need at least n values, and the responses need n * p.
  const int n = static_cast<int>(groups.size());
  std::vector<double> second;
  for (int i = 0; i < n; ++i) {
    second.push_back(groups[i]);
    second.push_back(blocks[i]);
  }
  run.main(fwtest::matrixByRows(n, p, responses));
  run.second(fwtest::matrixByRows(n, 2, second, {}, {"Group", "Block"}));
}

TEST(Blocked, DeltaEqualsVeganWithBlocks) {
  fwtest::EngineRun run("BLOCKED");
  setBlocked(run, 3);
  std::vector<double> y, g, b;
  // Twelve rows, one for each of 3 groups in each of 4 blocks, which are the counts the report
  // must state below. The two responses of a row go in side by side because design() reads them by
  // rows.
  for (int i = 0; i < 12; ++i) {
    y.push_back(kBlockData[i][0]);
    y.push_back(kBlockData[i][1]);
    g.push_back(kBlockGroups[i]);
    b.push_back(kBlockBlocks[i]);
  }
  design(run, 2, y, g, b);
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_TRUE(nearRel(valueAfter(text, "Observed delta ="), kBlockVeganDelta, kBlockedPrinted))
      << text;
  EXPECT_NE(text.find("     2 variables \r\n     4 blocks\r\n     3 groups"), std::string::npos);
  EXPECT_NE(text.find("MRBP finished"), std::string::npos);
}

TEST(Blocked, MomentsEqualEnumerationOfAllRelabellings) {
  // Rows block by block with the groups in a different order in each block.
  std::vector<double> y, g, b;
  // Row k of block s holds group order[s][k] + 1, so the blocks list their groups as 1 2 3, then 3
  // 1 2, then 2 3 1. An engine that matched rows across blocks by position instead of by group
  // code would get another delta. Three groups permuted within each of three blocks give 6 * 6 * 6
  // = 216 relabellings.
  const int order[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  for (int s = 0; s < 3; ++s)
    for (int k = 0; k < 3; ++k) {
      const int i = order[s][k];
      y.push_back(kEnumBlocks[i][s]);
      g.push_back(i + 1);
      b.push_back(s + 1);
    }
  for (int v = 1; v <= 2; ++v) {
    SCOPED_TRACE(v);
    fwtest::EngineRun run("BLOCKED");
    // The two passes differ only in the distance code, 3 and then 7; row v - 1 of the reference
    // belongs to the same pass.
    setBlocked(run, v == 1 ? 3 : 7);
    design(run, 1, y, g, b);
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    // The reference row holds, in this order, the observed delta and the mean, variance and
    // skewness over the relabellings.
    const double* ref = kEnumMrbp[v - 1];
    EXPECT_TRUE(nearRel(valueAfter(text, "Observed delta ="), ref[0], kBlockedPrinted));
    EXPECT_TRUE(nearRel(valueAfter(text, "Expected delta ="), ref[1], kBlockedPrinted));
    EXPECT_TRUE(nearRel(valueAfter(text, "Variance of delta ="), ref[2], kBlockedPrinted));
    EXPECT_TRUE(nearRel(valueAfter(text, "Skewness of delta ="), ref[3], kBlockedPrinted));
    // T has no reference value of its own. It is derived from the others as observed minus
    // expected delta over the standard deviation, so it is negative when the observed delta lies
    // below the expected one.
    EXPECT_TRUE(
        nearRel(valueAfter(text, "T ="), (ref[0] - ref[1]) / std::sqrt(ref[2]), kBlockedPrinted));
  }
}

TEST(Blocked, MedianAlignmentByHandAndNoCommensurationOfOneVariable) {
  // Block medians 3, 5 and 2.5 of the enumeration fixture; aligned, the groups read
  // (-2, -1, 0), (0, 2, -0.5), (5, 0, 3.5), whose distances across blocks sum to
  // 4 + 5 + 10 over K = 9 pairs.
  std::vector<double> y, g, b;
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 3; ++i) {
      y.push_back(kEnumBlocks[i][s]);
      g.push_back(i + 1);
      b.push_back(s + 1);
    }
  fwtest::EngineRun run("BLOCKED");
  setBlocked(run, 3);
  // This must follow setBlocked(), which sets both keys to 0. Commensuration is requested on
  // purpose: with a single response variable the report must still say that none was performed.
  run.set({"BMRPPMedian=1", "BMRPPAverage=1"});
  design(run, 1, y, g, b);
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  // Three groups with three pairs of blocks each give the 9 pairs, so delta is (4 + 5 + 10) / 9 =
  // 2.11.
  EXPECT_TRUE(nearRel(valueAfter(text, "Observed delta ="), 19.0 / 9, kBlockedPrinted)) << text;
  EXPECT_NE(text.find("       Median alignment performed.\r\n"
                      "       No average distance function commensuration.\r\n"),
            std::string::npos);
}

TEST(Blocked, PairwiseInFirstAppearanceOrderAndBlockCodesTruncated) {
  fwtest::EngineRun run("BLOCKED");
  setBlocked(run, 3);
  run.set("MRPPPairwise=1");
  // Block values 2.7, 2.1 are block 2; -2.9 is block -2; groups appear as 3, 1, 2.
  const std::vector<double> b{2.7, 2.1, 2.7, -2.9, -2.9, -2.9, 5, 5, 5};
  const std::vector<double> g{3, 1, 2, 1, 3, 2, 2, 3, 1};
  const std::vector<double> y{1, 5, 9, 4, 2, 8, 7, 3, 6};
  design(run, 1, y, g, b);
  // That the run succeeds is itself the check on truncation. Rounding would turn 2.7 into 3 and
  // 2.1 into 2, splitting the first block into two rows and one, and such a design is refused.
  ASSERT_TRUE(run.run()) << run.error();
  const auto pairs = pairwiseLines(run.result());
  ASSERT_EQ(pairs.size(), 3u);
  // Pairs follow the order of appearance 3, 1, 2: first with second, first with third, second with
  // third. The first 20 characters hold just the two codes, so the statistics after them are not
  // compared.
  EXPECT_EQ(pairs[0].substr(0, 20), "       3  vs.      1");
  EXPECT_EQ(pairs[1].substr(0, 20), "       3  vs.      2");
  EXPECT_EQ(pairs[2].substr(0, 20), "       1  vs.      2");
  EXPECT_NE(run.result().find("GROUP:    1  Code:     3  Size:     3"), std::string::npos);
}

TEST(Blocked, ALinkAtTheScratchFileIsNeverFollowed) {
  fwtest::TempDir elsewhere;
  const std::string kept = "group data that must stay as it is";
  fwtest::writeFile(elsewhere / "groups.dat", kept);
  fwtest::EngineRun run("BLOCKED");
  setBlocked(run, 3);
  const std::vector<double> b{1, 1, 1, 2, 2, 2, 3, 3, 3};
  const std::vector<double> g{1, 2, 3, 1, 2, 3, 1, 2, 3};
  const std::vector<double> y{1, 5, 9, 4, 2, 8, 7, 3, 6};
  design(run, 1, y, g, b);
  // The link takes the scratch file's name before the engine starts, and its target lies in
  // another directory. Anything written through the link would change the text compared below.
  std::filesystem::create_symlink(elsewhere / "groups.dat", run / fw::files::kTempFil);
  ASSERT_TRUE(run.run()) << run.error();
  EXPECT_EQ(fwtest::readFile(elsewhere / "groups.dat"), kept);
  // symlink_status looks at the name itself. A plain exists() would follow a link and so would
  // miss one whose target is gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(run / fw::files::kTempFil)));
  EXPECT_NE(run.result().find("MRBP finished"), std::string::npos);
}

TEST(Blocked, RefusedDesigns) {
  struct Case {
    const char* name;
    // Parallel lists: the same index is the same row.
    std::vector<double> groups, blocks;
    const char* error;
    // Text the report must contain despite the refusal; nullptr leaves the report unchecked.
    const char* resultText;
  };
  // Most designs break one rule alone. In "two in a block" both groups have three rows and the
  // blocks two each, so only the repeated group is wrong. "group sizes" has five rows against
  // three and also repeats a group within a block, yet the size error is the one expected. The
  // value 2147483648 is one above the largest 32-bit integer, while -2147483648 is the smallest
  // and is accepted as a code.
  const Case cases[] = {
      {"one block",
       {1, 2, 3},
       {1, 1, 1},
       "Only one block resulted from the given definition",
       nullptr},
      {"unequal blocks",
       {1, 2, 3, 1, 2, 3, 1, 2},
       {1, 1, 1, 2, 2, 2, 3, 3},
       "Blocks must be equal sized to run blocked MRPP",
       "Block with identifier =    3  has    2 items; the first block has    3.\r\n"
       "   Block  Identifier  Items\r\n"
       "       1           1      3\r\n"
       "       2           2      3\r\n"
       "       3           3      2\r\n"},
      {"unequal blocks with codes longer than their fields",
       {1, 2, 3, 1, 2, 3, 1, 2},
       {1, 1, 1, 202401, 202401, 202401, 1073741824, 1073741824},
       "Blocks must be equal sized to run blocked MRPP",
       "Block with identifier = 1073741824  has    2 items; the first block has    3.\r\n"
       "   Block  Identifier  Items\r\n"
       "       1           1      3\r\n"
       "       2      202401      3\r\n"
       "       3  1073741824      2\r\n"},
      {"one-row block with a code longer than its field",
       {1, 2},
       {-1, -2147483648.0},
       "One or more blocks contains only one item.",
       "Block with identifier =   -1  contains only one item.\r\n"
       "Block with identifier = -2147483648  contains only one item."},
      {"one-row blocks",
       {1, 2},
       {1, 2},
       "One or more blocks contains only one item.",
       "Block with identifier =    1  contains only one item."},
      {"group sizes",
       {1, 2, 1, 1, 2, 2, 1, 1},
       {1, 1, 2, 2, 3, 3, 4, 4},
       "Groups must be equal sized to run blocked MRPP",
       nullptr},
      {"two in a block",
       {1, 1, 2, 2, 1, 2},
       {1, 1, 2, 2, 3, 3},
       "More than one instance of each group occurs",
       nullptr},
      {"group code beyond the integer range",
       {1, 2, 1e10, 2},
       {1, 1, 2, 2},
       "Error in group definitions or exclusions\r\nRow 3 (R3) holds the value 10000000000 in the "
       "grouping variable \"Group\"",
       nullptr},
      {"block code beyond the integer range",
       {1, 2, 1, 2},
       {1, 1, 2147483648.0, 2},
       "Error in group definitions or exclusions\r\nRow 3 (R3) holds the value 2147483648 in the "
       "blocking variable \"Block\"",
       nullptr},
      {"group absent from a block",
       {1, 2, 1, 3, 2, 3},
       {1, 1, 2, 2, 3, 3},
       "Error in block definitions or exclusions",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::EngineRun run("BLOCKED");
    setBlocked(run, 3);
    std::vector<double> y;
    // The responses are arbitrary small numbers (0, 1, 4, 2, 2, ...), since each refusal depends
    // on the group and block codes alone.
    for (std::size_t i = 0; i < c.groups.size(); ++i) y.push_back(static_cast<double>(i * i % 7));
    design(run, 1, y, c.groups, c.blocks);
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find(c.error), std::string::npos) << run.error();
    if (c.resultText) {
      EXPECT_NE(run.result().find(c.resultText), std::string::npos) << run.result();
    }
    // A refused run must leave no scratch file behind either.
    EXPECT_FALSE(run.has(fw::files::kTempFil));
  }
  // Groups left out that the variable lacks, or that leave fewer than two, are known before the
  // report is begun.
  const std::pair<const char*, const char*> left[] = {
      {"9", "is no group of the grouping variable.\r\nGroup code:           9"},
      {"1\r\n2", "Only one group resulted"}};
  for (const auto& [codes, error] : left) {
    SCOPED_TRACE(codes);
    fwtest::EngineRun run("BLOCKED");
    setBlocked(run, 3);
    run.set("MRPPExclude=1");
    design(run, 1, {0, 1, 4, 2, 2, 1}, {1, 2, 3, 1, 2, 3}, {1, 1, 1, 2, 2, 2});
    // The codes start on the third line, one to a line, so "1\r\n2" excludes two groups and leaves
    // only group 3.
    fwtest::writeFile(run / fw::files::kGroups2, std::string("Excluded\r\n\r\n") + codes + "\r\n");
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find(error), std::string::npos) << run.error();
    // The report's title must be absent, which shows that the refusal came before the heading was
    // written.
    EXPECT_EQ(run.result().find("Blocked Multi-Response"), std::string::npos) << run.result();
  }
}

// Found before the report has its header: the error file names the variable, and the
// report of the run before stays.
TEST(Blocked, MissingBlockingVariableIsNamedInTheErrorFile) {
  fwtest::EngineRun run("BLOCKED");
  setBlocked(run, 3);
  // The second matrix has only the columns Group and Block, so this name finds no match. The error
  // text shows it padded to eight characters.
  run.set("BMRPPVarName=Plot");
  design(run, 1, {1, 2, 3, 4}, {1, 2, 1, 2}, {1, 1, 2, 2});
  fwtest::writeFile(run / fw::files::kResult, "the report before");
  EXPECT_FALSE(run.run());
  EXPECT_NE(run.error().find("Blocking variable does not match names\r\n"
                             "Match not found for blocking variable: Plot    \r\n"),
            std::string::npos)
      << run.error();
  // Comparing the whole text also catches a report that was appended to, not just one that was
  // replaced.
  EXPECT_EQ(run.result(), "the report before");
}

}  // namespace
