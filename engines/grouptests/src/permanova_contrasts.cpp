// PERMANOVA's pairwise contrasts (see permanova_contrasts.h).
#include "permanova_contrasts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/sorting.h"
#include "permanova_report.h"

namespace fw::grp::permanova {

namespace {

using fw::eng::EngineError;
using fw::eng::TextOut;

constexpr int kLineWidth = 58;

enum class Factor { A, B };

// One block of contrasts: the factor contrasted, the analysis of each pair, the term
// of that analysis that is printed, the rows each pair must have, and the METHOD
// number of the factorial design (0: none printed).
struct Block {
  Factor factor = Factor::A;
  Design sub = Design::OneWay;
  // Indexes the F and p values of the pair's own analysis, so it follows the term order of sub,
  // not that of the main design.
  int term = 0;
  int rowsPerPair = 0;
  int method = 0;
};

// Writes the factor's level count; true when it has more than two levels.
bool levelCount(TextOut& out, std::string_view name, int groups) {
  out.line();
  // With two levels the only pair would take in all the rows and repeat the main analysis.
  if (groups <= 2) {
    out.line(padded(name, 8) +
             " has only two levels, so pairwise comparisons are not needed for this factor.");
    return false;
  }
  std::string line = padded(name, 8) + " has";
  fw::eng::putI(line, groups, 4);
  out.line(line + " levels.");
  return true;
}

// Renumbers labels 1..k in ascending order of their values; returns k.
int renumber(std::span<std::int32_t> labels, std::span<std::int32_t> sorted) {
  // The labels stay in row order; only the scratch copy is sorted and stripped of duplicates. It
  // must be at least as long as the labels. Labels 5, 2, 5 leave 2, 5 in the scratch, become 2, 1,
  // 2, and the result is 2.
  std::copy(labels.begin(), labels.end(), sorted.begin());
  const std::span<std::int32_t> s = sorted.first(labels.size());
  fw::eng::heapSort(s);
  const auto end = std::unique(s.begin(), s.end());
  for (std::int32_t& l : labels)
    l = static_cast<std::int32_t>(std::lower_bound(s.begin(), end, l) - s.begin()) + 1;
  return static_cast<int>(end - s.begin());
}

// Holds references only, so the input, the services and the output must outlive the object.
class Contrasts {
 public:
  Contrasts(const ContrastInput& in, const PermServices& s, TextOut& out)
      : in_(in), s_(s), out_(out) {}
  EngineError run();

 private:
  EngineError block(const Block& b);

  const ContrastInput& in_;
  const PermServices& s_;
  TextOut& out_;
};

// The level counts are written while the blocks are being collected, so they and any warning come
// before the first table. The blocks then run in list order, and the first error ends the run with
// the earlier tables already written.
EngineError Contrasts::run() {
  const Layout& l = in_.layout;
  std::vector<Block> blocks;
  switch (in_.design) {
    case Design::OneWay:
      if (levelCount(out_, in_.nameA, l.a))
        blocks.push_back({Factor::A, Design::OneWay, 0, 2 * l.n, 0});
      break;
    case Design::MixedNested:
      if (levelCount(out_, in_.nameA, l.a))
        blocks.push_back({Factor::A, Design::MixedNested, 0, 2 * l.nA, 0});
      break;
    case Design::RandomNested:
      out_.line();
      out_.line(
          "Pairwise contrasts not performed when all factors are random effects (Model II nested)");
      return {};
    case Design::Blocks:
      // Each level of B has nB = a rows here, one in each level of A, so with 6 levels of A a pair
      // must have 12 rows. Term 1 is B's place in this design.
      if (levelCount(out_, in_.nameB, l.b))
        blocks.push_back({Factor::B, Design::Blocks, 1, 2 * l.nB, 0});
      break;
    case Design::Factorial: {
      // Both counts are taken before either is tested, so that the line for B is written even when
      // A has only two levels.
      const bool manyA = levelCount(out_, in_.nameA, l.a);
      const bool manyB = levelCount(out_, in_.nameB, l.b);
      if (!manyA && !manyB) return {};
      if (in_.runs > 0 && in_.interactionP < 0.05)
        out_.list(
            {"Warning: interaction term is significant so METHOD 1 of pairwise contrasts is "
             "recommended."});
      if (manyA) blocks.push_back({Factor::A, Design::Factorial, 0, 2 * l.nA, 1});
      if (manyB) blocks.push_back({Factor::B, Design::Factorial, 1, 2 * l.nB, 1});
      // METHOD 2 runs a one-way analysis on the contrasted factor alone, so the term is 0 for B as
      // well.
      if (manyA) blocks.push_back({Factor::A, Design::OneWay, 0, 2 * (l.rows / l.a), 2});
      if (manyB) blocks.push_back({Factor::B, Design::OneWay, 0, 2 * (l.rows / l.b), 2});
      break;
    }
  }
  for (const Block& b : blocks)
    if (EngineError e = block(b)) return e;
  return {};
}

EngineError Contrasts::block(const Block& b) {
  const std::string& name = b.factor == Factor::A ? in_.nameA : in_.nameB;
  const std::span<const std::int32_t> contrasted =
      b.factor == Factor::A ? in_.groupsA : in_.groupsB;
  const std::span<const int> codes = b.factor == Factor::A ? in_.codesA : in_.codesB;
  const int levels = b.factor == Factor::A ? in_.layout.a : in_.layout.b;
  // Taken from the block's own design: METHOD 2 of a factorial analysis is one-way and needs no
  // second label.
  const bool twoFactors = hasSecondFactor(b.sub);

  out_.line();
  out_.line();
  out_.line("PAIRWISE COMPARISONS for factor " + padded(name, 8));
  if (b.method > 0) {
    std::string line = "METHOD";
    fw::eng::putI(line, b.method, 2);
    line += " -- ";
    fw::eng::putA(line,
                  b.method == 1 ? "Other factor and interaction partitioned out."
                                : "Other factor and interaction are ignored.",
                  45);
    out_.line(line);
  }
  out_.line("Note: p values are not corrected for multiple comparisons.");
  // One width for the codes of the whole table (I5 and I4 where every code fits), the
  // heading's t and p over their columns.
  const int firstColumns = fw::eng::codeColumns(codes, 5);
  const int secondColumns = fw::eng::codeColumns(codes, 4);
  // The heading grows by as many blanks as the two code columns do: widths 7 and 6 instead of 5
  // and 4 add 4.
  const std::size_t widened = static_cast<std::size_t>(firstColumns - 5 + secondColumns - 4);
  out_.line(std::string(kLineWidth, '-'));
  out_.line(padded("Level vs. Level" + std::string(widened, ' ') + "          t              p",
                   kLineWidth));
  out_.line(std::string(kLineWidth, '-'));

  const std::size_t m = static_cast<std::size_t>(std::max(b.rowsPerPair, 0));
  std::vector<int> selected(m);
  // These buffers and the distance matrix are sized once and reused. Each pair overwrites them
  // completely, because a pair whose row count differs from m returns before they are filled.
  std::vector<std::int32_t> subA(m), subB(twoFactors ? m : 0), sorted(m);
  fw::eng::PackedSquares sub(static_cast<int>(m));
  const std::size_t rows = in_.groupsA.size();
  // Unordered pairs with the lower level first: three levels give 1-2, 1-3 and 2-3.
  for (int i = 1; i <= levels; ++i) {
    for (int j = i + 1; j <= levels; ++j) {
      std::size_t count = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        if (contrasted[r] != i && contrasted[r] != j) continue;
        // Rows beyond m are counted but not stored, so a surplus is detected below without writing
        // past the buffer.
        if (count < m) selected[count] = static_cast<int>(r);
        ++count;
      }
      if (count != m) {
        EngineError e;
        e.set(kErrUnbalanced, 0, 0, name);
        return e;
      }
      // The pair's labels and distances, in row order.
      for (std::size_t k = 0; k < m; ++k) {
        const std::size_t r = static_cast<std::size_t>(selected[k]);
        // Both factors keep their places as A and B whichever one is contrasted, so that the
        // block's term still picks the right F.
        if (twoFactors) {
          subA[k] = in_.groupsA[r];
          subB[k] = in_.groupsB[r];
        } else {
          subA[k] = contrasted[r];
        }
        // Fills the lower triangle without the diagonal. The selected rows ascend, so r is always
        // greater than selected[q].
        for (std::size_t q = 0; q < k; ++q)
          sub.values()[fw::eng::PackedSquares::index(static_cast<int>(k), static_cast<int>(q))] =
              (*in_.d)(static_cast<int>(r), selected[q]);
      }
      PermInput pin;
      pin.design = b.sub;
      pin.d = &sub;
      pin.labelsA = subA;
      // The kernel uses labels as indexes from 1 up to the group count, so a pair of levels 2 and
      // 5 has to become 1 and 2.
      pin.a = renumber(subA, sorted);
      if (twoFactors) {
        pin.labelsB = subB;
        // Counts the levels of B found in these rows: 2 when B is contrasted, all of them when A
        // is contrasted in a factorial design.
        pin.b = renumber(subB, sorted);
      }
      pin.runs = in_.runs;
      PermOutcome o;
      // Each pair draws on from where the generator stands, so reordering pairs or blocks changes
      // the p values that follow.
      if (EngineError e = permtest(pin, s_, o)) return e;

      const double f = o.f(0, b.term);
      std::string line;
      // The pair by the codes the user gave its groups.
      fw::eng::putI(line, codes[static_cast<std::size_t>(i - 1)], firstColumns);
      line += " vs.";
      fw::eng::putI(line, codes[static_cast<std::size_t>(j - 1)], secondColumns);
      line += ' ';
      // Sums of squares formed by subtraction can come out negative, and so can F; such a value
      // prints as t = 0 rather than the root of a negative number. F = 6.25 prints t = 2.5.
      fw::eng::putG(line, f < 0 ? 0.0 : std::sqrt(f), 18, 5);
      // Without runs there is no permutation p, and the column stays blank under its heading.
      if (in_.runs > 0) fw::eng::putFOrE(line, o.p(b.term, in_.runs), 12, 6, true);
      out_.line(line);
    }
  }
  out_.line(std::string(kLineWidth, '-'));
  return {};
}

}  // namespace

EngineError writeContrasts(const ContrastInput& in, const PermServices& services, TextOut& out) {
  Contrasts c(in, services, out);
  return c.run();
}

}  // namespace fw::grp::permanova
