// The advisor's question file: node blocks with their question, help and page lines,
// answers and actions, the more-information text, and the line numbers of damaged numbers.
#include "fenwix/model/advisor_queries.h"

#include <gtest/gtest.h>

namespace fw::model {
namespace {

// Node 1 asks, node 7 concludes; node 3 has a page line and no help line.
const char* const kFile =
    "#1\r\n"
    "What is your goal?\r\n"
    "Second line of the question\r\n"
    "?2001\r\n"
    "3\r\n"
    "3,Describe groups\r\n"
    "a line that is neither\r\n"
    "12,Gradients, or both, of the data\r\n"
    "Groups are sample units that belong together.\r\n"
    "  More on the goal.\r\n"
    "## 7\r\n"
    "Run these steps.\r\n"
    "?2007\r\n"
    "~ 213 \r\n"
    "3\r\n"
    "@63 NMS ordination\r\n"
    "@70\r\n"
    "@ \r\n"
    "#3\r\n"
    "Only question\r\n"
    "~88\r\n"
    "0\n";

// FindQueryNode works on the split lines, so one split serves several lookups. An errorLine of 0
// means no damaged number was met on the way to node 1 or inside its block.
TEST(AdvisorQueries, ReadsQuestionAnswersHelpAndMoreInfo) {
  const auto lines = SplitQueryLines(kFile);
  const QueryLookup q = FindQueryNode(lines, 1);
  ASSERT_TRUE(q.found);
  EXPECT_EQ(q.errorLine, 0);
  const QueryNode& n = q.node;
  EXPECT_FALSE(n.conclusion);
  EXPECT_EQ(n.question,
            (std::vector<std::string>{"What is your goal?", "Second line of the question"}));
  // The line starting with a question mark ends the question and supplies this number. With no
  // tilde line in the block, page stays unset.
  EXPECT_EQ(n.helpContext, 2001);
  EXPECT_FALSE(n.page);
  // The skipped line counts among the three; the text after the first comma stays whole.
  ASSERT_EQ(n.answers.size(), 2u);
  EXPECT_EQ(n.answers[0].next, 3);
  EXPECT_EQ(n.answers[0].text, "Describe groups");
  EXPECT_EQ(n.answers[1].next, 12);
  EXPECT_EQ(n.answers[1].text, "Gradients, or both, of the data");
  // Collection starts after the three counted lines and stops at the next header; leading blanks
  // survive, as the second line shows.
  EXPECT_EQ(n.moreInfo, (std::vector<std::string>{"Groups are sample units that belong together.",
                                                  "  More on the goal."}));
}

// Node 7's header is "## 7": the doubled mark makes it a conclusion, and the blank before the
// number is accepted.
TEST(AdvisorQueries, ConclusionCollectsStepCodesAndPage) {
  const auto lines = SplitQueryLines(kFile);
  const QueryNode n = FindQueryNode(lines, 7).node;
  EXPECT_TRUE(n.conclusion);
  // The file has "~ 213 " with blanks on both sides; they are dropped, and the page stays text.
  EXPECT_EQ(n.page, "213");
  ASSERT_EQ(n.actions.size(), 2u);  // an at sign without a code adds nothing
  EXPECT_EQ(n.actions[0].code, "63");
  EXPECT_EQ(n.actions[0].description, "NMS ordination");
  EXPECT_EQ(n.actions[1].code, "70");
  EXPECT_TRUE(n.answers.empty());

  const QueryNode last = FindQueryNode(lines, 3).node;  // last line without CR LF
  EXPECT_EQ(last.question, std::vector<std::string>{"Only question"});
  EXPECT_FALSE(last.helpContext);
  EXPECT_EQ(last.page, "88");
  EXPECT_FALSE(FindQueryNode(lines, 999).found);
}

// Lines count from 1, and found is independent of errorLine: a node can be found and still hold a
// damaged number.
TEST(AdvisorQueries, DamagedNumbersGiveTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    int node;
    bool found;
    int line;
    std::size_t answersRead;
  };
  const Case cases[] = {
      {"header before the node", "#1\nq\n?1\n0\n#x2\nq\n?1\n0\n#3\n", 3, false, 5, 0},
      {"help context", "#4\nq\n?12a\n1\n5,a\n", 4, true, 3, 0},
      {"count", "#4\nq\n?12\none\n5,a\n", 4, true, 4, 0},
      {"next node", "#4\nq\n?12\n2\n5,a\nfive,b\n", 4, true, 6, 1},
      {"next node beyond 32 bits", "#4\nq\n?12\n1\n3000000000,a\n", 4, true, 5, 0},
      {"bad header after the node is not reached", "#4\nq\n?12\n1\n5,a\n#??\n", 4, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QueryLookup q = FindQueryNode(SplitQueryLines(c.text), c.node);
    EXPECT_EQ(q.found, c.found);
    EXPECT_EQ(q.errorLine, c.line);
    EXPECT_EQ(q.node.answers.size(), c.answersRead);
  }
  EXPECT_EQ(QueryErrorMessage(6, 4, "/opt/fw/QUERIES.TXT"),
            "Error in line 6, node 4\n of /opt/fw/QUERIES.TXT");
}

TEST(AdvisorQueries, TruncatedBlocksAndHugeCountsStopAtTheEnd) {
  // A block cut off at any of these points counts as found and undamaged. The last text announces
  // 2147483647 answers but holds one, so reading has to end with the lines and not with the count.
  for (const char* text : {"#2", "#2\nq", "#2\nq\n?5", "#2\nq\n?5\n2147483647\n1,a"}) {
    const QueryLookup q = FindQueryNode(SplitQueryLines(text), 2);
    EXPECT_TRUE(q.found) << text;
    EXPECT_EQ(q.errorLine, 0) << text;
  }
  EXPECT_TRUE(SplitQueryLines("").empty());
}

}  // namespace
}  // namespace fw::model
