// The result-file sections of the species-area engine (see accum_report.h).
#include "fenwix/structure/accum_report.h"

#include <cmath>
#include <string>

namespace fw::structure::accum {

using fw::eng::putF;
using fw::eng::putI;
using fw::eng::putX;

// With the 11 characters in front of this area, a plot line is 79 characters long.
constexpr int kPlotWidth = 68;
// A table row is the 9-character number of plots plus four 9-character fields, 9 + 4 * 9 = 45.
constexpr std::size_t kRule = 45;

void writePlotHead(TextOut& out) {
  out.line();
  out.line(std::string(20, ' ') + "X = Average number of species");
  std::string scale = " Number of";
  // The 0 lands in column 12, the first plot column, and each further label ends 6 columns on: 10
  // species at the 0.6 columns per species of writePlotLine.
  putI(scale, 0, 2);
  for (int v = 10; v <= 110; v += 10) putI(scale, v, 6);
  out.line(scale);
  std::string axis = " Subplots  ";
  for (int k = 0; k < 23; ++k) axis += "+--";
  out.line(axis);
}

void writePlotFoot(TextOut& out) {
  // The 11 blanks match the margin of a plot line, and a mark every 6 columns is a distance step
  // of 0.1 at 60 columns per unit.
  std::string axis(11, ' ');
  for (int k = 0; k < 10; ++k) axis += "+-----";
  out.line(axis + "+");
  std::string ticks(10, ' ');
  float v = 0.0f;
  for (int k = 0; k <= 10; ++k) {
    // Three characters after 10 blanks put the decimal point, not the first digit, under its mark.
    putF(ticks, v, 3, 1);
    if (k < 10) putX(ticks, 3);
    v += 0.1f;
  }
  out.line(ticks);
  out.line(std::string(27, ' ') + "O = Average Distance");
}

namespace {

// Position (1-based) of a value on the plot line, 0 when off the line.
int plotPosition(float scaled) {
  const double r = std::round(static_cast<double>(scaled));  // halves away from zero
  // The last offset is 67, so an average of 120 species (offset 72) gives 0 and is not drawn. A
  // NaN fails both comparisons and gives 0 as well.
  return r >= 0.0 && r <= kPlotWidth - 1 ? static_cast<int>(r) + 1 : 0;
}

}  // namespace

void writePlotLine(TextOut& out, int m, float avgSpecies, float avgDistance) {
  std::string plot(kPlotWidth, ' ');
  if (const int x = plotPosition(0.6f * avgSpecies)) plot[x - 1] = 'X';
  // Written after the X, so the O replaces it where both fall in one column: 20 species and a
  // distance of 0.2 both have offset 12.
  if (const int o = plotPosition(60.0f * avgDistance)) plot[o - 1] = 'O';
  std::string line = " ";
  putI(line, m, 9);
  out.line(line + "|" + plot);
}

void writeTableHead(TextOut& out) {
  out.line();
  out.line();
  out.line(std::string(kRule, '-'));
  out.line(" Number   Number of Species     Distance");
  out.line("   of     ----------------- ----------------- ");
  out.line("  Plots    Average  St.Dev.  Average  St.Dev.");
  out.line("--------- -------- -------- -------- --------");
}

void writeTableFoot(TextOut& out) {
  out.line(std::string(kRule, '-'));
  out.line();
}

void writeEstimates(TextOut& out, const Jackknife& j, int p) {
  out.line();
  out.line();
  out.line(" Estimates of total number of species:");
  // The number ends in column 13, as does the word printed for an undefined estimate, which keeps
  // the equals signs aligned.
  out.write("(1X,F12.1,A)", {j.observed, " = Number of species observed"});
  out.write("(1X,F12.1,A)", {j.first, " = First-order jackknife estimate"});
  // With a single sample unit the second-order estimate divides by zero.
  if (j.second)
    out.write("(1X,F12.1,A)", {*j.second, " = Second-order jackknife estimate"});
  else
    out.line("    undefined = Second-order jackknife estimate");
  out.line();
  out.line(" Additional information used for jackknife estimates:");
  out.write("(1X,I12,A)", {p - static_cast<int>(j.observed),
                           " = Number of columns in matrix with no positive values"});
  out.write("(1X,I12,A)", {static_cast<int>(j.q1), " = Number of species with only 1 occurrence"});
  out.write("(1X,I12,A)", {static_cast<int>(j.q2), " = Number of species with only 2 occurrences"});
  // Only the single occurrences decide this; species with two occurrences do not suppress the
  // warning.
  if (j.q1 == 0.0f) {
    out.line(" Warning:  These jackknife estimators rely on the number of");
    out.line("    species occurring in only one or two sample units.  If you");
    out.line("    have purged rare species from your data set then these");
    out.line("    estimators should not be used.");
  }
}

}  // namespace fw::structure::accum
