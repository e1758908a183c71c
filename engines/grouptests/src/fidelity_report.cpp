// FIDELITY's result file: the citation, the groups excluded, the empty columns, the
// three tables of relative abundance, relative frequency and indicator values, and
// the Monte Carlo test of each column's largest indicator value.
#include "fidelity_report.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fenwix/engine/group_codes.h"

namespace fw::grouptests::fidelity_report {

using namespace fw::eng;

namespace {

// Cuts or pads to exactly eight characters, so "plots" becomes "plots" and three blanks. The
// padding stays when a label lands in the middle of a sentence, which keeps the text after it at a
// fixed position.
std::string label(const std::string& s) {
  std::string out = s.substr(0, std::min<std::size_t>(s.size(), 8));
  out.resize(8, ' ');
  return out;
}

// Halves go away from zero: 12.5 prints as 13, where a round-to-even rule would give 12.
int rounded(float v) { return static_cast<int>(std::lround(v)); }

// IVTABLE: one table of G values per non-empty column, with each column's mean
// and maximum and the group averages (empty columns count as zeros in them). A group's
// column is five wide, wider where its code needs more, and keeps a blank before the
// code; MaxGrp is seven wide, wider where a code needs more, and the group columns of the
// heading move right with it.
void ivTable(TextOut& out, const std::vector<int>& ids, const std::vector<int>& sizes,
             const Matrix& x, const std::vector<bool>& empty, const std::vector<float>& table) {
  const int groups = static_cast<int>(ids.size());
  std::vector<int> width(static_cast<std::size_t>(groups));
  int maxGrpWidth = 7;
  for (int g = 0; g < groups; ++g) {
    width[g] = std::max(5, codeWidth(ids[g], 0));
    maxGrpWidth = std::max(maxGrpWidth, codeWidth(ids[g], 0));
  }
  // The blanks needed beyond the normal seven: a nine-wide field gives two, and seven gives an
  // empty string. Since maxGrpWidth starts at 7 the count cannot go negative, which as a size_t
  // would be a huge length.
  const std::string widened(static_cast<std::size_t>(maxGrpWidth - 7), ' ');
  out.line(std::string(32, ' ') + widened + "Group");
  std::string seq = "                    Sequence:" + widened,
              id = "                  Identifier:" + widened,
              count = "             Number of items:" + widened;
  for (int g = 0; g < groups; ++g) {
    putI(seq, g + 1, width[g]);
    putI(id, ids[g], width[g]);
    putI(count, sizes[g], width[g]);
  }
  out.line(seq);
  out.line(id);
  out.line(count);
  out.line("    Column     Avg Max" + widened + " MaxGrp");
  std::vector<float> work(groups, 0.0f);
  float maxSum = 0.0f;
  for (int j = 0; j < x.ncols; ++j) {
    // Skipped columns keep their place in the numbering, so the printed numbers (j + 1) may have
    // gaps but still match the matrix.
    if (empty[j]) continue;
    // The table holds one run of `groups` values per matrix column, empty ones included. With 3
    // groups, column 2 starts at element 6; a table packed without the empty columns would be read
    // out of step.
    const float* v = table.data() + static_cast<std::size_t>(j) * groups;
    // The strict comparison below gives a tie to the earlier group: values 40, 40 name the first.
    // If nothing exceeds zero, the maximum is 0 and the first group's code is printed.
    float sum = 0.0f, best = 0.0f;
    int bestGroup = 0;
    for (int g = 0; g < groups; ++g) {
      sum += v[g];
      if (v[g] > best) {
        best = v[g];
        bestGroup = g;
      }
      work[g] += v[g];
    }
    maxSum += best;
    std::string line;
    putI(line, j + 1, 4);
    line += ' ';
    putA(line, x.colname[j], 8);
    // Each group weighs the same here whatever its number of items. Rounding happens only on
    // printing; the running sums keep the full values, so the Averages line can differ from a mean
    // of the printed figures.
    putI(line, rounded(sum / static_cast<float>(groups)), 5);
    putI(line, rounded(best), 4);
    putI(line, ids[bestGroup], maxGrpWidth);
    for (int g = 0; g < groups; ++g) putI(line, rounded(v[g]), width[g]);
    out.line(line);
  }
  float mean = 0.0f;
  for (float& w : work) {
    // Dividing by ncols is what makes empty columns count as zeros: a group with 60 in one column
    // and a second column empty averages 30.
    w /= static_cast<float>(x.ncols);
    mean += w;
  }
  // These 14 characters and the four-wide number after them end at position 18, where the Avg
  // field of the column lines ends (4 + 1 + 8 + 5).
  std::string line = "      Averages";
  putI(line, rounded(mean / static_cast<float>(groups)), 4);
  putI(line, rounded(maxSum / static_cast<float>(x.ncols)), 4);
  // An average of maxima belongs to no single group, so the MaxGrp field is left blank but must
  // keep its width for the group averages to line up.
  line += std::string(static_cast<std::size_t>(maxGrpWidth), ' ');
  for (int g = 0; g < groups; ++g) putI(line, rounded(work[g]), width[g]);
  out.line(line);
}

}  // namespace

void writeHead(RunContext& ctx, const std::string& description) {
  TextOut& out = ctx.result;
  ctx.banner(1, 30, " Indicator Values ");
  ctx.header();
  out.line();
  out.line("Indicator values calculated with method of Dufrene, M. and");
  out.line("P. Legendre.  1997.  Species assemblages and indicator");
  out.line("species: the need for a flexible asymmetrical approach.");
  out.line("Ecological Monographs 67:345-366.");
  out.line();
  out.line();
  out.write("(A80)", {description});
}

void writeExclusions(TextOut& out, const std::vector<int>& excluded) {
  if (!excluded.empty()) {
    // The line break inside the string supplies the blank line that the other branch writes by
    // itself.
    std::string line = "\r\n        Code numbers for excluded groups:";
    for (int c : excluded) putCode(line, c, 8);
    out.line(line);
  } else {
    out.line();
  }
}

void writeEmptyColumns(TextOut& out, const Matrix& x, const std::vector<int>& emptyCols) {
  if (emptyCols.empty()) return;
  out.line();
  out.line("Empty " + label(x.acols));
  // The entries are zero-based indexes into x.colname, not the one-based numbers the tables print.
  for (int j : emptyCols) out.line("   " + label(x.colname[j]));
}

void writeTables(TextOut& out, const Matrix& x, const Groups& g, const std::vector<bool>& empty,
                 const IndicatorTables& t) {
  const std::string rows = label(x.arows), colsLabel = label(x.acols);
  out.line();
  out.line();
  out.line("RELATIVE ABUNDANCE in group, % of perfect indication");
  out.line("(average abundance of a given " + colsLabel + " in a given group of " + rows);
  out.line("over the average abundance of that " + colsLabel + " in all " + rows);
  out.line("expressed as a %)");
  ivTable(out, g.ids, g.sizes, x, empty, t.abundance);
  out.line();
  out.line();
  out.line("RELATIVE FREQUENCY in group, % of perfect indication");
  out.line("(% of " + rows + " in given group where given " + colsLabel + " is present)");
  ivTable(out, g.ids, g.sizes, x, empty, t.frequency);
  out.line();
  out.line();
  out.line("INDICATOR VALUES (% of perfect indication,");
  out.line("based on combining the above values for relative abundance");
  out.line("and relative frequency)");
  ivTable(out, g.ids, g.sizes, x, empty, t.indicator);
}

// Only prints: the maxima, means, deviations and p arrive computed. Their vectors are indexed by
// matrix column, so they need an entry at the position of every non-empty column, not a packed
// list.
void writeMonteCarlo(TextOut& out, int runs, std::int32_t seed, const Matrix& x, const Groups& g,
                     const std::vector<bool>& empty, const Observed& o,
                     const MonteCarloSummary& mc) {
  const int R = runs;
  out.line();
  out.line();
  out.line("MONTE CARLO test of significance of observed maximum");
  out.line("indicator value for " + label(x.acols));
  out.write("(I6,' permutations.')", {R});
  out.write("('Random number seed:',I12)", {seed});
  out.line();
  // Maxgrp is eight wide, wider where a group's code needs more; the heading's columns
  // after it move right with it.
  int maxGrpWidth = 8;
  for (int id : g.ids) maxGrpWidth = std::max(maxGrpWidth, codeWidth(id, 8));
  const std::string widened(static_cast<std::size_t>(maxGrpWidth - 8), ' ');
  // 52 is the width of a result line at the normal field sizes: 4 + 1 + 8 + 1 + 8 + 1 + 7 + 7 + 7
  // + 8. A change to any field below has to be carried over here and to the headings.
  const std::string rule(52 + widened.size(), '-');
  out.line(rule);
  out.line(widened + "                                  IV from");
  out.line(widened + "                       Observed  randomized");
  out.line(widened + "                      Indicator    groups  ");
  out.line("   Column     " + widened + " Maxgrp Value (IV) Mean  S.Dev    p *   ");
  out.line("------------- --------" + std::string(widened.size(), '-') +
           " -------- ----- ------ -------");
  for (int j = 0; j < x.ncols; ++j) {
    if (empty[j]) continue;
    std::string line;
    putI(line, j + 1, 4);
    line += ' ';
    putA(line, x.colname[j], 8);
    line += ' ';
    // maxGroup holds a position in g.ids, so both must come from the same grouping in the same
    // order; the code is what gets printed.
    putI(line, g.ids[o.maxGroup[j]], maxGrpWidth);
    line += ' ';
    putF(line, o.maximum[j], 7, 1);
    putF(line, mc.mean[j], 7, 1);
    putF(line, mc.sd[j], 7, 2);
    putFOrE(line, mc.p[j], 8, 4, true);  // 1/(R + 1) = 1E-5 is not 0.0000
    out.line(line);
  }
  out.line(rule);
  out.line("* proportion of randomized trials with indicator value ");
  out.line("  equal to or exceeding the observed indicator value.");
  // The added 1 on both sides keeps p above zero: with 999 runs of which 49 reach the observed
  // value, p = 50/1000 = 0.05, and with none it is 0.001.
  out.line("  p = (1 + number of runs >= observed)/(1 + number of randomized runs)");
  out.line("Maxgrp = Group identifier for group with maximum observed IV");
  out.line();
}

}  // namespace fw::grouptests::fidelity_report
