// BLOCKED: the blocked multi-response permutation procedure (MRBP) for randomized
// complete block designs: every group has exactly one sample unit in every block,
// and the test asks whether the units of a group are more alike across the blocks
// than units matched at random within the blocks. Overall test and optional
// pairwise comparisons of the groups.
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "mrbp_stat.h"
#include "mrpp_common.h"

namespace {

using namespace fw::eng;
using namespace fw::grouptests;

// The most blocks a run accepts. formBlocks hands it to assignGroups as the limit, in the place
// where formGroups uses kMaxGroups.
constexpr int kMaxBlocks = 1000;

// The options in the form the rest of the run tests them. readSettings turns the numeric option
// codes into these flags, and if reading fails the defaults here stay as they are.
struct Settings {
  std::string description;
  int groupingMatrix = 1;
  std::string varName, blockName;
  int exponent = 1;  // 1 Euclidean, 2 squared Euclidean
  bool align = false;
  bool commensurate = false;
  int exclude = 1;
  bool pairwise = false;
};

// The state that the steps of one run share. blocked fills s and x, formBlocks fills blocks,
// formGroups fills groups and excluded, and test works from all of them. blocked initializes it by
// position, so a member added or moved here must be matched in that initializer list.
struct Run {
  RunContext& ctx;
  Settings s;
  Matrix x;
  GroupAllocation groups, blocks;
  std::vector<int> excluded;
  PairwiseColumns pairColumns;
};

// The values set on o before READOPT are presets. When READOPT returns nonzero the function leaves
// before s is touched; the error travels in ctx.err.
void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.MRPPGroupingMatrix = 1;
  o.BMRPPDistance = 4;
  o.BMRPPMedian = 1;
  o.BMRPPAverage = 1;
  o.MRPPExclude = 1;
  o.MRPPPairwise = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  // Anything but 2 counts as 1, so blocked has just two cases: the grouping variable is in the
  // second matrix (2) or in the main one (1).
  s.groupingMatrix = o.MRPPGroupingMatrix == 2 ? 2 : 1;
  s.varName = o.MRPPVarName;
  s.blockName = o.BMRPPVarName;
  // Only code 8 selects the squared distance; the preset 4 and other codes give exponent 1.
  s.exponent = o.BMRPPDistance == 8 ? 2 : 1;
  // The two switches read their codes differently: any value but 1 turns alignment on, while
  // commensuration needs exactly 2. A code of 3 would therefore align but not commensurate.
  s.align = o.BMRPPMedian - 1 != 0;
  s.commensurate = o.BMRPPAverage == 2;
  s.exclude = o.MRPPExclude;
  s.pairwise = o.MRPPPairwise == 2;
}

// Writes the full report of the overall test. `scaled` is what commensurate returned, not the
// user's setting, so when scaling was asked for but commensurate returned false, the report says
// that none was performed.
void writeOverallBlock(Run& r, const GroupItems& items, const MrbpResult& res, bool scaled) {
  TextOut& out = r.ctx.result;
  const std::string pad(7, ' ');
  const int g = r.groups.count(), b = r.blocks.count();
  out.line("Analysis of randomized block data with MRBP: ");
  out.write("(I6,' variables ')", {items.ncols});
  out.write("(I6,' blocks')", {b});
  out.write("(I6,' groups')", {g});
  out.line();
  out.write("(6X,' Groups were defined by values of: ',A8)", {r.s.varName});
  out.write("(6X,' Blocks were defined by values of: ',A8)", {r.s.blockName});
  out.line();
  out.write("(7X,'Input data has:',I6,1X,A8,19X,'by',I7,1X,A8)",
            {items.n, r.x.arows, items.ncols, r.x.acols});
  out.line();
  out.line();
  out.line("OPTIONS");
  out.write("(7X,'Distance measure: ',A20)",
            {r.s.exponent == 2 ? "Squared Euclidean" : "Euclidean"});
  out.line(pad + (r.s.align ? "Median alignment performed." : "No median alignment."));
  out.line(pad + (scaled ? "Average distance function commensuration performed."
                         : "No average distance function commensuration."));
  // One width for the codes of every group's heading (I6, wider for the widest code and a
  // blank), so that Size and what follows stand in the same columns for every group.
  const int codeColumns = fw::eng::codeColumnsApart(r.groups.id, 6);
  for (int i = 0; i < g; ++i) {
    out.line();
    std::string line = "GROUP:";
    putI(line, i + 1, 5);
    line += "  Code:";
    putI(line, r.groups.id[i], codeColumns);
    line += "  Size:";
    putI(line, r.groups.size[i], 6);
    out.line(line);
    out.line("Members:");
    std::vector<std::string> members;
    // The ordinals count from 0 like i, while the heading prints i + 1. Each group scans all the
    // items, so names come out in item order.
    for (int k = 0; k < items.n; ++k)
      if (items.ordinal[k] == i) members.push_back(items.names[k]);
    if (!members.empty()) out.write("(8(1X,A8))", {members});
  }
  out.line(" ");
  // Gives the statistics one label margin and one number width so that they line up. Only the
  // skewness can be passed as undefined; the others are passed as defined.
  const auto value = [&](const char* label, bool defined, double v) {
    std::string line = pad + label;
    putGOrUndefined(line, defined, v, 20, 8);
    out.line(line);
  };
  value(" Test statistic: T =", true, res.t);
  value("    Observed delta =", true, res.delta);
  value("    Expected delta =", true, res.mean);
  value(" Variance of delta =", true, res.variance);
  value(" Skewness of delta =", res.hasSkewness, res.skewness);
  out.line();
  std::string a = pad + " Chance-corrected within-group agreement, A =";
  putF(a, res.a, 14, 8);
  out.line(a);
  writeAgreementNotes(out);
  out.line();
  std::string p = pad + " Probability of a smaller or equal delta, p =";
  putPOrUndefined(p, res.hasP, res.p, 14, 8);
  out.line(p);
}

// Runs one MRBP on the groups now in r: gather the items, optionally align and commensurate, then
// compute the statistic. `pairwise` changes only what is written, one line instead of the full
// report. False means that a step failed or that update asked to stop.
bool test(Run& r, bool pairwise) {
  GroupItems items;
  const BlockSpec spec{r.blocks.count(), r.blocks.groupOf};
  EngineError e = groupFile(r.x, r.groups, r.excluded, &spec, r.ctx.result, items);
  // The comma form records the error in the context and then yields false as the return value; the
  // same form is used throughout this program.
  if (e) return r.ctx.fail(e), false;
  if (!r.ctx.update("Calling MRBP...")) return false;
  BlockTable table;
  table.g = r.groups.count();
  table.b = r.blocks.count();
  table.r = items.ncols;
  // After the move items.values must not be read again. writeOverallBlock still gets items, but
  // uses only its counts, names and ordinals.
  table.x = std::move(items.values);  // records are group by group, block by block
  // Alignment comes before commensuration, so that the scaling is worked out from the aligned
  // values. In the other order it would rest on data that the statistic never sees.
  if (r.s.align) {
    if (!r.ctx.update("Aligning data within blocks...")) return false;
    alignOnMedians(table);
  }
  bool scaled = false;
  if (r.s.commensurate) {
    if (!r.ctx.update("Calculating distance function commensuration...")) return false;
    scaled = commensurate(table, r.s.exponent);
  }
  if (!r.ctx.update("Calculating distance matrix...")) return false;
  if (!r.ctx.update("Calculating MRPP statistic.")) return false;
  const MrbpResult res = mrbpStatistic(table, r.s.exponent);
  if (pairwise) {
    // In a pairwise pass the two groups compared are the first two in r.groups.
    r.ctx.result.line(pairwiseLine(r.pairColumns, r.groups.id[0], r.groups.id[1], res.t, res.a,
                                   res.p, true, res.hasP));
  } else {
    writeOverallBlock(r, items, res, scaled);
  }
  return true;
}

// Blocks in order of first appearance; the checks of their number and sizes.
bool formBlocks(Run& r, const std::vector<float>& values, const Matrix::WholeBeyondSingle& beyond) {
  RunContext& ctx = r.ctx;
  if (!ctx.update("Allocating data to blocks...")) return false;
  EngineError e = assignGroups(values, kMaxBlocks, r.blocks,
                               {r.s.blockName, r.x.rowname, "blocking variable", beyond});
  // assignGroups serves groups and blocks alike and reports too many of either with the group
  // code, which is exchanged here for the block code. The detail is taken out before set and put
  // back after it, so it survives whatever set does to the error.
  if (e.code == kErrTooManyGroups) {
    std::string limit = std::move(e.detail);
    e.set(kErrTooManyBlocks);
    e.detail = std::move(limit);
  }
  if (e) return ctx.fail(e), false;
  const int nb = r.blocks.count();
  if (nb == 1) return ctx.fail(kErrOneBlock), false;
  bool single = false;
  // Every block is compared with the first. Sizes 4, 4, 3 stop at the third block with a table of
  // all blocks. Sizes 1, 4 report the single item and then stop as unequal. The check of `single`
  // after the loop is thus reached with it true only when every block has one item.
  for (int b = 0; b < nb; ++b) {
    if (r.blocks.size[b] == 1) {
      ctx.result.line(fw::eng::codeLine("Block with identifier =", r.blocks.id[b], 5,
                                        "  contains only one item."));
      single = true;
    }
    if (r.blocks.size[b] != r.blocks.size[0]) {
      std::string unequal =
          fw::eng::codeLine("Block with identifier =", r.blocks.id[b], 5, "  has");
      putI(unequal, r.blocks.size[b], 5);
      unequal += " items; the first block has";
      putI(unequal, r.blocks.size[0], 5);
      ctx.result.line(unequal + ".");
      // The heading's columns are 8, 12 and 7 characters wide, the widths given to putI and
      // putCode below; change them together.
      ctx.result.line("   Block  Identifier  Items");
      for (int j = 0; j < nb; ++j) {
        std::string size;
        putI(size, j + 1, 8);
        fw::eng::putCode(size, r.blocks.id[j], 12);
        putI(size, r.blocks.size[j], 7);
        ctx.result.line(size);
      }
      return ctx.fail(kErrBlockSizes), false;
    }
  }
  if (single) {
    ctx.result.line("You should redefine your blocks.");
    return ctx.fail(kErrSingleItemBlock), false;
  }
  return true;
}

bool formGroups(Run& r, const std::vector<float>& values, const Matrix::WholeBeyondSingle& beyond) {
  RunContext& ctx = r.ctx;
  if (!ctx.update("Allocating data to groups...")) return false;
  EngineError e = assignGroups(values, kMaxGroups, r.groups,
                               {r.s.varName, r.x.rowname, "grouping variable", beyond});
  if (e) return ctx.fail(e), false;
  if (r.s.exclude > 1) {
    e = readExcludedGroups(r.s.groupingMatrix, kMaxGroups, r.excluded);
    if (!e) e = checkExcludedGroups(r.s.groupingMatrix, r.excluded, r.groups);
    if (e) return ctx.err = e, false;
  }
  // Counts the groups that remain after the exclusions, since at least two are needed for a
  // comparison.
  const int remaining = groupsLeft(r.groups, r.excluded);
  if (remaining == 1) return ctx.fail(kErrOneGroup), false;
  if (remaining <= 0) return ctx.fail(kErrNoGroups), false;
  bool single = false;
  // Size of the first group that is not excluded, -1 until one is met. With sizes 9 (excluded), 5,
  // 5, 4 it becomes 5 and the last group fails; comparing with group 0 would wrongly involve an
  // excluded group.
  int reference = -1;
  for (int g = 0; g < r.groups.count(); ++g) {
    if (isExcluded(r.groups.id[g], r.excluded)) continue;
    if (r.groups.size[g] == 1) {
      ctx.result.line(fw::eng::codeLine("Group with identifier =", r.groups.id[g], 5,
                                        "  contains only one item."));
      single = true;
    }
    if (reference < 0) reference = r.groups.size[g];
    if (r.groups.size[g] != reference) return ctx.fail(kErrGroupSizes), false;
  }
  if (single) {
    ctx.result.line("Suggestions: You can redefine your groups or choose to exclude this group.");
    return ctx.fail(kErrSingleItemGroup), false;
  }
  return true;
}

void blocked(RunContext& ctx) {
  // One initializer for each member of Run, in the order of declaration.
  Run r{ctx, {}, {}, {}, {}, {}, {}};
  if (!ctx.readOptions([&r](RunContext& c) { readSettings(c, r.s); })) return;
  if (!ctx.openResult()) return;
  ctx.scratch(fw::files::kTempFil);

  std::vector<float> grouping, blocking;
  Matrix::WholeBeyondSingle groupingBeyond, blockingBeyond;
  Matrix second;
  // The second matrix is read whatever groupingMatrix says, because the blocking variable is
  // always looked up there.
  if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "Reading second matrix...",
                  Orientation::Straight, {SIZE_DATA}, second))
    return;
  if (r.s.groupingMatrix == 2) {
    EngineError e;
    const int col = columnOrFailure(r.s.varName, second.colname, kErrGroupNotFound, ctx.result, e);
    if (col < 0) return ctx.fail(e);
    if (!refuseColumnBelowSingle(ctx, second, col, WhichMatrix::Second)) return;
    grouping = columnOf(second, col);
    groupingBeyond = second.wholeBeyondSingle(col);
  }
  const int blockCol = findColumn(r.s.blockName, second.colname);
  // A name that matches twice is handled apart from one that is not found. columnOrFailure is
  // called only for the error it puts in e; its returned column is not used.
  if (blockCol == kColumnTwice) {
    EngineError e;
    columnOrFailure(r.s.blockName, second.colname, kErrBlockNotFound, ctx.result, e);
    return ctx.fail(e);
  }
  if (blockCol < 0) {
    // Before the report's header: the error file says it, naming the variable.
    ctx.fail(kErrBlockNotFound);
    // The formatted text ends its line, so the line end is stripped before the text becomes the
    // detail. The detail is set after fail, on the error already recorded.
    std::string line = formatted("('Match not found for blocking variable: ',A8)", {r.s.blockName});
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    ctx.err.detail = line;
    return;
  }
  if (!refuseColumnBelowSingle(ctx, second, blockCol, WhichMatrix::Second)) return;
  blocking = columnOf(second, blockCol);
  blockingBeyond = second.wholeBeyondSingle(blockCol);
  const int secondRows = second.nrows;
  // Empties the second matrix before the main one is read, so that both are not held at once. The
  // columns and the row count needed later have been taken out above.
  second = Matrix{};

  r.x.keepValues = true;  // the statistic takes the values as typed
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading main matrix...",
                  Orientation::Straight, {SIZE_DATA}, r.x))
    return;
  if (!refuseBelowSingle(ctx, r.x, Orientation::Straight)) return;
  // Rows of the two matrices are paired by position, so their counts must agree; row names are not
  // compared here.
  if (r.x.nrows != secondRows) return ctx.fail(kErrNotCompatible);
  int groupCol = -1;
  if (r.s.groupingMatrix == 1) {
    EngineError e;
    groupCol = columnOrFailure(r.s.varName, r.x.colname, kErrGroupNotFound, ctx.result, e);
    if (groupCol < 0) return ctx.fail(e);
    grouping = columnOf(r.x, groupCol);
    groupingBeyond = r.x.wholeBeyondSingle(groupCol);
  }

  // Groups left out that the variable lacks, or that leave fewer than two, end the run before
  // its report is begun.
  if (r.s.exclude > 1)
    if (const EngineError e = checkExclusionsFirst(
            grouping, {r.s.varName, r.x.rowname, "grouping variable", groupingBeyond}, kMaxGroups,
            r.s.groupingMatrix)) {
      ctx.err = e;
      return;
    }
  ctx.banner(1, 13, " Blocked Multi-Response Permutation Procedures (MRBP) ");
  ctx.header();
  ctx.result.line();
  ctx.result.line();
  ctx.result.write("(A80)", {r.s.description});

  if (!formBlocks(r, blocking, blockingBeyond) || !formGroups(r, grouping, groupingBeyond)) return;
  if (!r.excluded.empty()) listExcludedCodes(r.excluded, ctx.result);
  // The grouping column must leave the main matrix before any test, or the group codes would enter
  // the distances as a variable. Its values were already copied to `grouping`.
  if (groupCol >= 0) removeColumn(r.x, groupCol);

  overallAndPairwise(
      r, [&](bool pairwise) { return test(r, pairwise); }, ctx.result, "MRBP");
}

}  // namespace

FW_ENGINE_ENTRY(BLOCKED, blocked)
