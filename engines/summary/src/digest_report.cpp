// DIGEST's summaries in the result file: row and column statistics, stand tables,
// lists for verification and the data in list form (see digest.h). A value that has
// no number (a division by zero) fills its field with asterisks.
#include <cmath>
#include <limits>

#include "digest.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/moments.h"

namespace fw::digest {

// Turns the compact data into the result file's printed summaries. The two table reports take a
// matrix of sample units by species columns, either ready-made in Built or rebuilt block by block
// through blockSizes and readBlock, and hand it to sumStats or standTab for printing. The two list
// reports stream the records and print each entry as it is read. Reports that go back to the data
// open their own RecordReader, so reading starts at the top of the file and faults are counted in
// the caller's error count. A false return means that a progress call asked to stop; too little
// data is reported in the text and still returns true.
int Built::column(long long species) const {
  // A linear search in which the first column with the number wins; readBlock runs it once for
  // each entry and drops an entry whose answer is -1.
  for (std::size_t k = 0; k < colSpecies.size(); ++k)
    if (colSpecies[k] == species) return static_cast<int>(k);
  return -1;
}

namespace {

using fw::eng::RunContext;

// Serves to turn a basal area in dm2 back into a diameter in cm. The reader makes a 20 cm tree pi
// * 10 * 10 / 100 = 3.1416 dm2, and 20 * sqrt(3.1416 / pi) is 20 again.
constexpr float kPi = 3.14159265358979f;
// The start of a search for the smallest value (and, negated, the largest): above every
// value, of whatever unit.
constexpr double kNoMinimum = std::numeric_limits<double>::infinity();

bool finite(double v) { return std::isfinite(v); }

std::string I(long long v, int w) {
  std::string s;
  fw::eng::putI(s, v, w);
  return s;
}
std::string F(double v, int w, int d) {
  if (!finite(v)) return std::string(static_cast<std::size_t>(w), '*');
  std::string s;
  fw::eng::putF(s, v, w, d);
  return s;
}
// A listed value: the fixed form while it fits and its decimals hold it, else the
// exponent form of the same width with a blank before it, so that it never runs into
// the field before (1e8 in F11.2, or 0.004 that two decimals would show as 0.00). A value
// of the user's own unit (`anyUnit`, an abundance) keeps the fixed form only where its
// decimals show four of its digits or show it exactly (12.00), so that 0.12 never stands
// for 0.1234; a tree's size, measured in the units the list names, keeps its decimals.
std::string FE(double v, int w, int d, bool anyUnit = false) {
  if (!finite(v)) return std::string(static_cast<std::size_t>(w), '*');
  std::string s;
  fw::eng::putF(s, v, w, d);
  const bool held = anyUnit ? fw::eng::fixedShowsDigits(v, d) : fw::eng::fixedHolds(v, d);
  // A fixed form whose first column is not blank fills its field and would touch the field before
  // it, so it is refused even when its decimals hold the value.
  if (s[0] == ' ' && held) return s;
  s.clear();
  // Seven columns are kept for sign, leading zero, point and exponent, which leaves 4 decimals in
  // the 11-wide fields of the lists and 5 in the 12-wide ones.
  fw::eng::putE(s, v, w, w - 7);
  return s;
}
std::string E(double v, int w, int d, int scale = 0) {
  if (!finite(v)) return std::string(static_cast<std::size_t>(w), '*');
  std::string s;
  fw::eng::putE(s, v, w, d, scale);
  return s;
}
std::string G(double v, int w, int d) {
  if (!finite(v)) return std::string(static_cast<std::size_t>(w), '*');
  std::string s;
  fw::eng::putG(s, v, w, d);
  return s;
}
// A basal area, whose size is the data's: the report rule (Fw.d where it shows four
// significant digits, else more or fewer decimals or the exponent form, with a blank
// before it).
std::string R(double v, int w, int d) {
  if (!finite(v)) return std::string(static_cast<std::size_t>(w), '*');
  std::string s = "x";  // taken as text before the field, so that a blank parts them
  fw::eng::putReportValue(s, v, w, d);
  return s.substr(1);
}
// A summary statistic to four significant digits (Gw.4, Ew.4), with a blank before it: a
// negative value that would fill the field gives up the optional zero of its exponent form.
std::string G4(double v, int w) {
  std::string s = G(v, w, 4);
  // Asterisks are let through as they are, because they already stand for a value with no number.
  // In the other case the narrower field and the added blank together still make w columns, so the
  // table stays aligned.
  return s[0] == ' ' || s[0] == '*' ? s : " " + E(v, w - 1, 4);
}
std::string E4(double v, int w) {
  std::string s = E(v, w, 4);
  return s[0] == ' ' || s[0] == '*' ? s : " " + E(v, w - 1, 4);
}
std::string A(const std::string& text, int w) {
  std::string s;
  fw::eng::putA(s, text, w);
  return s;
}
std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The records of each block: all records in one block, or one block a break group
// (a group without records gives an empty block).
std::vector<long> blockSizes(const Settings& s, const Built& b) {
  if (!s.split) return {b.records};
  // The group's block runs from its first record to the first record of the next group that has
  // records, or to the end of the data. With 10 records and first records 1, 0 and 6 for groups 1
  // to 3, the sizes are 5, 0 and 5. The zero keeps one size for each group, in file order.
  std::vector<long> sizes;
  for (int g = 1; g <= b.groups; ++g) {
    const int first = b.firstRecord[static_cast<std::size_t>(g)];
    if (first <= 0) {
      sizes.push_back(0);
      continue;
    }
    // One past the last record, so that end - first is a count.
    long end = b.records + 1;
    for (int h = g + 1; h <= b.groups; ++h)
      if (b.firstRecord[static_cast<std::size_t>(h)] > 0) {
        end = b.firstRecord[static_cast<std::size_t>(h)];
        break;
      }
    sizes.push_back(end - first);
  }
  return sizes;
}

// Reads the next `count` records into a fresh block, one row a record: values (basal
// areas) and tree counts by column. False on a cancel.
struct Block {
  // Rows filled so far; names holds one entry for each of them.
  int rows = 0;
  // Both are stored row after row with b.cols cells a row, so cell (i, j) is at i * cols + j in
  // either.
  std::vector<double> x, t;
  std::vector<std::string> names;
};
// Reading goes on from where the reader stands, so the blocks have to be taken in file order with
// the same reader. `read` runs on across blocks to drive the progress gauge. Data that ends before
// `count` records gives a block with fewer rows and still returns true.
bool readBlock(RunContext& ctx, RecordReader& rec, const Built& b, long count, long& read,
               int& lastPos, Block& out) {
  out = Block{};
  out.x.reserve(static_cast<std::size_t>(count) * b.cols);
  // The count is tested before next() is called. In the other order the last pass would consume
  // the first record of the following block and move the reader's group name on to that group.
  for (long n = 0; n < count && rec.next(); ++n) {
    ++read;
    // The total is held at 1 or more, so the gauge is never given a total of zero.
    if (!ctx.gauge(1, std::max<long>(b.records, 1), read, lastPos)) return false;
    // The new row starts as zeros, so a species that the record does not name counts as absent.
    out.x.resize(out.x.size() + static_cast<std::size_t>(b.cols), 0.0);
    out.t.resize(out.x.size(), 0.0);
    out.names.push_back(rec.sample());
    const std::size_t row = static_cast<std::size_t>(out.rows) * b.cols;
    for (int k = 0; k < std::min(rec.count(), kReadEntries); ++k) {
      const int col = b.column(rec.species(k));
      if (col < 0) continue;
      // Entries add up, because one record may name a species more than once: two trees of 3 and 4
      // dm2 give 7 in x and 2 in t. Plain assignment would keep the last tree alone.
      out.x[row + static_cast<std::size_t>(col)] += rec.given(k);
      out.t[row + static_cast<std::size_t>(col)] += 1.0;
    }
    ++out.rows;
  }
  return true;
}

}  // namespace

// Prints the row table with its averages, then the column table. y holds rows * cols cells, row
// after row; the order and names of the columns come from b. Progress runs over rows + cols steps,
// rows first.
bool sumStats(RunContext& ctx, const Settings& s, const std::vector<double>& y, int rows, int cols,
              const std::vector<std::string>& rowNames, const Built& b, int& lastPos) {
  auto& out = ctx.result;
  // The row index is widened before it is multiplied, so a large matrix does not overflow int.
  const auto at = [&](int i, int j) { return y[static_cast<std::size_t>(i) * cols + j]; };
  // C': the columns with a value above 0, in a block of one break group.
  int cp = cols;
  // Aggregated data covers the whole file even when a split was asked for, so it keeps all
  // columns. In a true split, a group that holds 12 of 50 species gets N = 12, and its means are
  // not diluted by species found only in other groups.
  if (s.split && !s.aggregate) {
    cp = 0;
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i)
        if (at(i, j) > 0) {
          ++cp;
          break;
        }
  }
  out.line();
  out.line();
  out.line(rep(' ', 20) + "Summary of" + I(rows, 5) +
           (s.aggregate ? " groups of " + s.rowLabel : " " + s.rowLabel) + rep(' ', 5) +
           "N=" + I(cp, 5) + " " + s.colLabel);
  out.line(rep('-', 92));
  out.line(
      " No.   Name     Mean    Stand.Dev.      Sum       Minimum    Maximum         S     E     "
      "H`");
  out.line(rep('-', 92));
  // The standard deviations below divide by cols - 1 and rows - 1, so both must be at least 2.
  // Returning true lets the caller go on to the next block.
  if (rows < 2 || cols < 2) {
    out.line("  Too few rows or columns to do summary statistics.");
    return true;
  }

  double sumSd = 0, sumMin = 0, sumMax = 0, sumE = 0, sumH = 0, sumTotals = 0, sumS = 0;
  std::vector<double> totals(static_cast<std::size_t>(rows), 0.0);
  for (int i = 0; i < rows; ++i) {
    if (!ctx.gauge(1, rows + cols, i + 1, lastPos)) return false;
    double sum = 0, mn = kNoMinimum, mx = -kNoMinimum;
    int richness = 0;
    for (int j = 0; j < cols; ++j) {
      const double v = at(i, j);
      sum += v;
      mn = std::min(mn, v);
      mx = std::max(mx, v);
      if (v != 0) ++richness;
    }
    const std::string head = I(i + 1, 5) + " " + rowNames[static_cast<std::size_t>(i)];
    // Both tests are needed. A minimum of 0 rules out negative values, and then a sum of 0 rules
    // out positive ones; a row of -1 and 1 also sums to 0 but is not empty. An empty row adds
    // nothing to the sums yet still counts in the averages, which divide by rows.
    if (sum == 0 && mn == 0) {
      out.line(head + " is empty");
      continue;
    }
    // A row with a negative value is lifted until its smallest is 0, since the logarithm needs
    // proportions above 0. For -1, 0 and 3 in three counted columns, shift is 1, denom is 3 * 1 +
    // 2 = 5 and the proportions are 0, 0.2 and 0.8. Mean, sum and extremes are still reported
    // unshifted.
    const double shift = mn < 0 ? -mn : 0.0;
    const double mean = sum / cp;
    // The squared deviations of every column from the mean over C' columns: those from the
    // mean of all of them, and cols times the square of the difference of the two means.
    const fw::stats::Deviations all = fw::stats::deviationsOf(
        static_cast<std::size_t>(cols), [&](std::size_t j) { return at(i, static_cast<int>(j)); });
    // For 2, 4 and 0 with cp 2, the mean is 3 and the mean of all three cells is 2. The squares
    // about 2 come to 8, and 3 * (2 - 3)^2 adds 3, which gives 11, the same as 1 + 1 + 9 taken
    // about 3. When cp equals cols the second term vanishes.
    const double apart = all.mean - mean;
    const double sd = std::sqrt((all.m2 + cols * apart * apart) / (cols - 1));
    const double denom = cp * shift + sum;
    double h = 0;
    for (int j = 0; j < cols; ++j) {
      const double p = (shift + at(i, j)) / denom;
      // A zero proportion is passed over: its term tends to 0, but computing 0 * log(0) would give
      // NaN and spoil the whole sum.
      if (p > 0) h -= p * std::log(p);
    }
    // With one non-zero value ln(1) is 0, so evenness is set to 0 in place of a division by zero.
    const double e = richness > 1 ? h / std::log(static_cast<double>(richness)) : 0.0;
    out.line(head + G(mean, 11, 4) + G(sd, 11, 4) + G(sum, 14, 4) + G4(mn, 11) + G4(mx, 11) +
             I(richness, 6) + F(e, 7, 3) + F(h, 7, 3));
    totals[static_cast<std::size_t>(i)] = sum;
    sumSd += sd;
    sumMin += mn;
    sumMax += mx;
    sumE += e;
    sumH += h;
    sumTotals += sum;
    sumS += richness;
  }
  const double m = sumTotals / rows;
  // The mean of a single cell: the mean row total spread over the counted columns. In a block
  // without any value cp is 0, and 0 / 0 comes out as asterisks.
  const double grand = m / cp;
  // Divisor rows - 1 even for one row: the report shows what cannot be had as asterisks.
  const double varTotals = fw::stats::deviations(totals).m2 / (rows - 1);
  // sumS has counted the non-zero cells of all rows, so 15 of them in 4 rows by 5 columns give 25
  // percent empty.
  const double empty = (1.0 - sumS / (static_cast<double>(cp) * rows)) * 100.0;
  out.line(rep('-', 92));
  out.line("AVERAGES:     " + G4(grand, 11) + G4(sumSd / rows, 11) + G(m, 14, 4) +
           G4(sumMin / rows, 11) + G4(sumMax / rows, 11) + F(sumS / rows, 6, 1) +
           F(sumE / rows, 7, 3) + F(sumH / rows, 7, 3));
  out.line(rep('-', 92));
  out.line("Number of cells in main matrix =" + I(static_cast<long long>(cp) * rows, 10));
  out.line("Percent of cells empty = " + F(empty, 8, 3));
  out.line("Matrix total = " + E(sumTotals, 12, 4, 1));
  out.line("Matrix mean  = " + E(grand, 12, 4, 1));
  out.line("Variance of totals of " + s.rowLabel + " = " + E(varTotals, 12, 4, 1));
  out.line(rep('-', 45));
  out.line("S = Richness  = number of non-zero elements in row");
  out.line("E = Evenness  = H / ln (Richness)");
  out.line("H = Diversity = - sum (Pi*ln(Pi))");
  out.line(rep(' ', 8) + "where Pi = importance probability in element i (element i");
  out.line(rep(' ', 19) + "relativized by row total)");

  out.line();
  out.line();
  out.line(rep(' ', 20) + "Summary of" + I(cp, 5) + " " + s.colLabel + rep(' ', 5) +
           "N=" + I(rows, 5) + " " + s.rowLabel);
  out.line(rep('-', 90));
  out.line(" No.   Name       Mean   Stand.Dev.      Sum        Minimum    Maximum       S");
  out.line(rep('-', 90));
  double cSd = 0, cMin = 0, cMax = 0, cSum = 0, cS = 0;
  // Columns are printed in the sequence of b.order, and the number shown is the place in that
  // sequence, not the column's index in the matrix.
  for (std::size_t a = 0; a < b.order.size(); ++a) {
    const int k = b.order[a];
    if (!ctx.gauge(1, rows + cols, rows + static_cast<long>(a) + 1, lastPos)) return false;
    double sum = 0, mn = kNoMinimum, mx = -kNoMinimum;
    int present = 0;
    for (int i = 0; i < rows; ++i) {
      const double v = at(i, k);
      sum += v;
      mn = std::min(mn, v);
      mx = std::max(mx, v);
      if (v != 0) ++present;
    }
    // A column of zeros is left out without a line, so the printed numbers can have gaps. In a
    // split block these are the species of other groups.
    if (sum == 0 && mn == 0) continue;
    const double mean = sum / rows;
    const double sd =
        std::sqrt(fw::stats::deviationsOf(static_cast<std::size_t>(rows),
                                          [&](std::size_t i) { return at(static_cast<int>(i), k); })
                      .m2 /
                  (rows - 1));
    out.line(I(static_cast<long long>(a) + 1, 5) + " " + b.colNames[static_cast<std::size_t>(k)] +
             E4(mean, 11) + E4(sd, 11) + E(sum, 14, 4) + E4(mn, 11) + E4(mx, 11) + I(present, 6));
    cSd += sd;
    cMin += mn;
    cMax += mx;
    cSum += sum;
    cS += present;
  }
  // The mean column total; divided by rows below, it gives the mean of a cell.
  const double mc = cSum / cp;
  out.line(rep('-', 90));
  out.line("AVERAGES:     " + E4(mc / rows, 11) + E4(cSd / cp, 11) + E(mc, 14, 4) +
           E4(cMin / cp, 11) + E4(cMax / cp, 11) + F(cS / cp, 6, 1));
  return true;
}

// Aggregated data is already in b.x and is printed as one matrix without opening the data file.
// Otherwise the records are read again and each block gets its own pair of tables.
bool summaryStatistics(RunContext& ctx, const Settings& s, const SpeciesTable& species,
                       const Built& b, int& errors, int& lastPos) {
  (void)species;
  if (!ctx.update("Summarizing rows and columns...")) return false;
  if (s.aggregate) {
    // The note does not stop the report: the aggregated summary follows it.
    if (s.split) {
      ctx.result.line();
      ctx.result.line();
      ctx.result.line("   Your request to split output by breakpoints contradicts");
      ctx.result.line("your request to aggregate data on entry.  Request to split");
      ctx.result.line("output is therefore ignored.  To obtain a separate summary");
      ctx.result.line("for each break group, turn off the aggregation option then");
      ctx.result.line("rerun SUMMARY.");
    }
    return sumStats(ctx, s, b.x, b.rows, b.cols, b.rowNames, b, lastPos);
  }
  RecordReader rec(s.type, s.trees, s.oneLine, ctx.result, errors);
  rec.open(s.data);
  long read = 0;
  for (long size : blockSizes(s, b)) {
    // No record belongs to such a block, so skipping it leaves the reader at the right place for
    // the next one.
    if (size == 0) continue;  // a break group without sample units
    Block block;
    if (!readBlock(ctx, rec, b, size, read, lastPos, block)) return false;
    if (s.split) {
      ctx.result.line();
      ctx.result.line();
      // The group name is right only after readBlock, because the reader changes it when it passes
      // the group's BREAK record.
      ctx.result.line("Subgroup: " + rec.group());
    }
    if (!sumStats(ctx, s, block.x, block.rows, b.cols, block.names, b, lastPos)) return false;
  }
  return true;
}

namespace {

// Works in two passes over the species. The first sums each one, prints the absolute table and
// builds the totals; the second prints the relative table, which needs those totals. q.t holds
// trees and q.x basal area in dm2 for each quadrat and column.
bool standTab(RunContext& ctx, const Settings& s, const SpeciesTable& species, const Built& b,
              const Block& q, const std::string& group) {
  auto& out = ctx.result;
  const int nq = q.rows;
  const auto T = [&](int i, int k) { return q.t[static_cast<std::size_t>(i) * b.cols + k]; };
  const auto B = [&](int i, int k) { return q.x[static_cast<std::size_t>(i) * b.cols + k]; };
  int emptyQuadrats = 0;
  for (int i = 0; i < nq; ++i) {
    bool any = false;
    // Tree counts decide this, not basal areas, so a quadrat whose trees have size zero is not
    // taken as empty.
    for (int k = 0; k < b.cols && !any; ++k) any = T(i, k) != 0;
    if (!any) ++emptyQuadrats;
  }
  const double qs = s.quadratSize;
  // Hectares sampled, the divisor of every per-hectare figure below. Empty quadrats are part of nq
  // and so of the area.
  const double area = qs * nq;
  out.line();
  out.line();
  out.line();
  out.line(A(s.description, 80));
  out.line(rep(' ', 43) + "Quadrat Size =" + F(qs, 9, 4) + " hectares");
  if (s.trees.cutOff) out.line(" Applying size cutoff = " + F(s.trees.cutOffValue, 12, 3));
  if (s.split) {
    if (b.cols == 0 || nq == 0 || emptyQuadrats == nq) {
      out.line(" No data are present in subgroup: " + group);
      return true;
    }
    out.line(" Subgroup: " + group);
  }
  out.line(rep('_', 79));
  out.line();
  out.line(rep(' ', 37) + "No.     BA" + rep(' ', 6) + "%" + rep(' ', 6) + "Density   Basal Area");
  out.line(rep(' ', 6) + "Species" + rep(' ', 17) + "Freq. Trees   (dm2)" + rep(' ', 3) +
           "Freq.   Trees/ha" + rep(' ', 4) + "dm2/ha");
  out.line(rep('_', 79));
  out.line();
  // One species over the whole block: k is its matrix column, f the number of quadrats it occurs
  // in, n its trees and a its basal area.
  struct Sp {
    int k;
    long f;
    long long n;
    double a;
  };
  std::vector<Sp> rows;
  long fTotal = 0;
  long long nTotal = 0;
  double aTotal = 0;
  for (int k : b.order) {
    Sp sp{k, 0, 0, 0};
    double trees = 0;
    for (int i = 0; i < nq; ++i) {
      if (T(i, k) > 0) ++sp.f;
      trees += T(i, k);
      sp.a += B(i, k);
    }
    // The counts were summed as doubles; rounding gives the whole number that the integer fields
    // print.
    sp.n = std::llround(trees);
    fTotal += sp.f;
    nTotal += sp.n;
    aTotal += sp.a;
    rows.push_back(sp);
    // A species without trees in this block gets no line, but its entry stays in rows, and the
    // second pass leaves it out by the same test.
    if (sp.n > 0) {
      const std::string& name =
          species.names[static_cast<std::size_t>(b.colEntry[static_cast<std::size_t>(k)])];
      // With 20 quadrats of 0.05 ha the area is 1 ha, so a species with 30 trees in 8 quadrats
      // shows a frequency of 40.00 percent and a density of 30.00 trees/ha.
      out.line(" " + A(name, 30) + I(sp.f, 3) + I(sp.n, 6) + R(sp.a, 9, 2) +
               F(100.0 * sp.f / nq, 8, 2) + F(sp.n / area, 10, 2) + R(sp.a / area, 11, 2));
    }
  }
  out.line(rep('_', 79));
  out.line();
  out.line(" " + std::string("  Totals") + rep(' ', 14) + I(fTotal, 10) + I(nTotal, 7) +
           R(aTotal, 9, 2) + rep(' ', 6) + F(nTotal / area, 12, 2) + R(aTotal / area, 11, 2));
  out.line(rep('_', 79));

  for (int k = 0; k < 4; ++k) out.line();
  out.line(rep('_', 79));
  out.line(rep(' ', 31) + "|    Relative %   |" + rep(' ', 14) + "Variance");
  out.line(rep(' ', 10) + "Species" + rep(' ', 15) + "Freq.  Dens.  Dom.  I.V.(%)" + rep(' ', 5) +
           "no. trees" + rep(' ', 3) + "V/M");
  out.line(rep('_', 79));
  out.line();
  for (const Sp& sp : rows) {
    if (sp.n == 0) continue;
    const double rf = 100.0 * sp.f / fTotal, rd = 100.0 * sp.n / nTotal, ra = 100.0 * sp.a / aTotal;
    // The importance value is the plain mean of the three percentages: 20, 30 and 40 give 30. As
    // each percentage adds up to 100 over the species, so does this.
    const double iv = (rd + rf + ra) / 3.0;
    const double m = static_cast<double>(sp.n) / nq;
    // The sample variance of trees per quadrat, with the empty quadrats included. Counts of 0, 0
    // and 4 have mean 1.33 and variance 5.33, hence V/M 4.00; a random (Poisson) scatter would
    // give about 1, and clumping gives more. With a single quadrat the division is 0 / 0 and shows
    // as asterisks.
    const double v =
        fw::stats::deviationsOf(static_cast<std::size_t>(nq),
                                [&](std::size_t i) { return T(static_cast<int>(i), sp.k); })
            .m2 /
        (nq - 1);
    const std::string& name =
        species.names[static_cast<std::size_t>(b.colEntry[static_cast<std::size_t>(sp.k)])];
    out.line(" " + A(name, 30) + F(rf, 6, 2) + " " + F(rd, 6, 2) + " " + F(ra, 6, 2) + " " +
             F(iv, 6, 2) + " " + F(v, 14, 4) + F(v / m, 7, 2));
  }
  const double m = static_cast<double>(nTotal) / nq;
  // The variance of the quadrats' total tree counts, taken afresh. Adding up the species'
  // variances would not give it, because species that rise and fall together contribute
  // covariances too.
  const double v = fw::stats::deviationsOf(static_cast<std::size_t>(nq),
                                           [&](std::size_t i) {
                                             double t = 0;
                                             for (int k = 0; k < b.cols; ++k)
                                               t += T(static_cast<int>(i), k);
                                             return t;
                                           })
                       .m2 /
                   (nq - 1);
  out.line(" " + rep('_', 79));
  out.line(rep(' ', 46) + "All species" + F(v, 16, 4) + F(v / m, 7, 2));
  const std::string pad(10, ' ');
  out.line(pad + "Number of quadrats =" + I(nq, 7));
  out.line(pad + "Empty quadrats     =" + I(emptyQuadrats, 7));
  out.line(pad + "Quadrat size       =" + F(qs, 11, 3) + " hectares");
  out.line(pad + "Area sampled       =" + F(area, 11, 3) + " hectares");
  out.line(pad + "BA/tree            =" + R(aTotal / nTotal, 11, 3) + " sq. dm");
  // The further 100 turns dm2 into m2.
  out.line(pad + "BA/hectare         =" + R(aTotal / area / 100.0, 11, 3) + " sq. m/hectare");
  out.line(pad + "Trees/hectare      =" + F(nTotal / area, 11, 3));
  out.line(pad + "Trees/quadrat      =" + F(static_cast<double>(nTotal) / nq, 11, 3));
  return true;
}

}  // namespace

bool standTables(RunContext& ctx, const Settings& s, const SpeciesTable& species, const Built& b,
                 int& errors, int& lastPos) {
  if (!ctx.update("Summarizing individual-tree data...")) return false;
  // The request for aggregation is answered with a note alone; the stand tables that follow are
  // built from the separate records.
  if (s.aggregate && b.groups > 1) {
    ctx.result.line();
    ctx.result.line();
    ctx.result.line("Note: Request for aggregated summary tables cannot");
    ctx.result.line("be applied to stand summary tables for individual tree data.");
  }
  RecordReader rec(s.type, s.trees, s.oneLine, ctx.result, errors);
  rec.open(s.data);
  long read = 0;
  for (long size : blockSizes(s, b)) {
    Block block;
    if (!readBlock(ctx, rec, b, size, read, lastPos, block)) return false;
    if (!standTab(ctx, s, species, b, block, rec.group())) return false;
  }
  return true;
}

// Lists the entries under a heading for each sample unit, looking every number up in the species
// file. A number that is not found is reported in the list itself and counted in `errors`.
bool verificationLists(RunContext& ctx, const Settings& s, const SpeciesTable& species,
                       const Built& b, int& errors, int& lastPos) {
  if (!ctx.update("Writing list for office or field verification...")) return false;
  auto& out = ctx.result;
  RecordReader rec(s.type, s.trees, s.oneLine, out, errors);
  rec.open(s.data);
  out.line();
  out.line();
  out.line();
  out.line(A(s.description, 80));
  long read = 0;
  const char* header = s.type == DataType::Trees ? "      BA(sq.dm)   DBH(cm)   Code     Species"
                       : s.type == DataType::Quantitative ? "       Value     Code    Species"
                                                          : "                 Code    Species";
  while (rec.next()) {
    ++read;
    if (!ctx.gauge(1, std::max<long>(b.records, 1), read, lastPos)) return false;
    // Handled apart because the heading below is printed with the first entry, which such a record
    // does not have.
    if (rec.count() == 0) {
      out.line();
      out.line(rep('_', 76));
      out.line(rep(' ', 48) + " Sample unit: " + rec.sample());
      out.line();
      out.line();
      out.line(rep(' ', 20) + "No " + s.colLabel + " encountered in this sample unit.");
      continue;
    }
    for (int k = 0; k < std::min(rec.count(), kReadEntries); ++k) {
      // The lookup comes before the heading, so a message about the record's first entry stands
      // above the heading of its sample unit.
      const int e = rec.findSpecies(species, rec.species(k));
      if (k == 0) {
        out.line();
        out.line(rep('_', 76));
        if (rec.breaks() > 0) out.line(rep(' ', 48) + "Group: " + rec.group());
        out.line(rep(' ', 48) + "Sample unit: " + rec.sample());
        out.line();
        out.line(std::string(header) + rep(' ', 22) + "Code Name");
        out.line();
      }
      // Tested only after the heading is written; otherwise a record whose first number is unknown
      // would list its other species with no heading.
      if (e < 0) continue;
      const std::string name = A(species.names[static_cast<std::size_t>(e)], 30) + " " +
                               A(species.codes[static_cast<std::size_t>(e)], 8);
      const long long number = species.numbers[static_cast<std::size_t>(e)];
      const double v = rec.given(k);  // as the file gives it
      // For trees v is by now a basal area in dm2, whatever unit the file uses, so the diameter is
      // worked back from it: 3.1416 dm2 prints as 20.0 cm.
      if (s.type == DataType::Trees)
        out.line(" " + FE(v, 11, 1) + FE(20.0 * std::sqrt(v / kPi), 11, 1) + I(number, 8) +
                 rep(' ', 5) + name);
      else if (s.type == DataType::Quantitative)
        out.line(" " + FE(v, 11, 2, true) + I(number, 8) + rep(' ', 4) + name);
      else
        out.line(rep(' ', 12) + I(number, 8) + rep(' ', 4) + name);
    }
  }
  out.line();
  out.line(rep('_', 76));
  out.line();
  out.line();
  out.line(" Total number of species occurrences in data =" + I(b.entries, 8));
  return true;
}

// Writes one line for each entry whose species is known, with the sample unit's name repeated on
// each. A record without entries leaves no line.
bool listFormat(RunContext& ctx, const Settings& s, const SpeciesTable& species, const Built& b,
                int& errors, int& lastPos) {
  if (!ctx.update("Writing data in machine-readable list...")) return false;
  auto& out = ctx.result;
  RecordReader rec(s.type, s.trees, s.oneLine, out, errors);
  rec.open(s.data);
  out.line();
  out.line();
  out.line();
  out.line("--------- Data in list format ---------");
  out.line(A(s.description, 80));
  // The group column appears only with two or more groups; the title and each data line test the
  // same flag, so they stay in step.
  const bool groups = b.groups >= 2;
  const char* last = s.type == DataType::Trees          ? "     DBH"
                     : s.type == DataType::Quantitative ? "   Abundance"
                                                        : "";
  out.line(std::string(groups ? " Group  Sample     Seq    Sp" : " Sample   Seq    Sp") + last);
  long read = 0;
  while (rec.next()) {
    ++read;
    if (!ctx.gauge(1, std::max<long>(b.records, 1), read, lastPos)) return false;
    for (int k = 0; k < std::min(rec.count(), kReadEntries); ++k) {
      const int e = rec.findSpecies(species, rec.species(k));
      if (e < 0) continue;
      // The reader pads both names to 8 characters, which keeps the fields after them in fixed
      // columns.
      std::string line = groups ? rec.group() + " " + rec.sample() : rec.sample();
      // The sequence number is the entry's place in its record, so a species number that was not
      // found leaves a gap in it.
      line += I(k + 1, 6) + I(species.numbers[static_cast<std::size_t>(e)], 6);
      const double v = rec.given(k);  // as the file gives it
      if (s.type == DataType::Trees) line += FE(20.0 * std::sqrt(v / kPi), 12, 2);
      if (s.type == DataType::Quantitative) line += FE(v, 12, 3, true);
      out.line(line);
    }
  }
  out.line("----- End of Data in List Format -----");
  return true;
}

}  // namespace fw::digest
