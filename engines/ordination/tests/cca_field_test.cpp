// The Monte Carlo test's comparison on the field's data at their real size: varespec
// with varechem's 14 variables (reference/near_misses.py). Arrangements that give the
// same data in another row order tie the observed statistic; arrangements that miss it
// by a few times the bound the kernel computes, or by about 1e-9 of it, never do. The
// bound of each statistic decides its ties in double on the data as they are, at other
// units and with large offsets of the variables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "fenwix/engine/ties.h"
#include "fenwix/ordination/cca.h"
#include "field_references.h"
#include "fw_test.h"

namespace {

using namespace fieldref;

#include "reference/cca_residual.inc"
#include "reference/near_misses.inc"

using namespace fw::ord::cca;
using Table = std::vector<std::vector<double>>;

std::vector<float> byRows(const Table& t, double scale = 1) {
  std::vector<float> x;
  for (const auto& row : t)
    for (double v : row) x.push_back(static_cast<float>(v * scale));
  return x;
}
std::vector<float> byColumns(const Table& t, std::size_t q, double offset = 0) {
  std::vector<float> z;
  for (std::size_t l = 0; l < q; ++l)
    for (const auto& row : t) z.push_back(static_cast<float>(row[l] + offset));
  return z;
}

// varespec with the twins of near_misses.py.
Table twins() {
  Table y = fwtest::fieldTable("varespec");
  y[1] = y[0];
  for (const NearCell& c : kCcaCells) {
    y[static_cast<std::size_t>(c.row)] = y[static_cast<std::size_t>(c.row) - 1];
    y[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = c.t;
  }
  return y;
}

struct Statistics {
  std::array<double, kAxes> eigen{}, pearson{};
  DirectAxes::Bounds bounds;
};

Statistics solved(const DirectAxes& d, const Variables& z, std::span<const std::uint32_t> rows,
                  const Statistics* observed = nullptr) {
  Statistics s;
  if (observed) {
    // A randomized run, placed against the observed statistics of axis 1.
    const DirectAxes::Reference against{observed->eigen[0], observed->bounds.eigen[0],
                                        observed->pearson[0], observed->bounds.pearson[0]};
    EXPECT_EQ(d.solve(z, rows, s.eigen, s.pearson, &s.bounds, &against), 0);
  } else {
    EXPECT_EQ(d.solve(z, rows, s.eigen, s.pearson, &s.bounds), 0);
  }
  return s;
}

// The statistics of the observed data agree with exact arithmetic within their bounds,
// and every arrangement compares as exact arithmetic compares it: the twins tie, each
// near miss falls short (compared the way round in which it is the smaller), and the near
// misses made for a statistic lie between two and ten times the two bounds together, so
// that a bound ten times wider would tie them; the same for the arrangements solved as
// randomized runs, against the observed statistics (a basis in double first).
TEST(CcaNearMisses, ExactTiesTieAndNearMissesAFewTimesTheBoundApartDoNot) {
  const Table y = twins(), e = fwtest::fieldTable("varechem");
  const std::size_t n = y.size(), p = y[0].size(), q = e[0].size();
  DirectAxes d;
  d.prepare(byRows(y), n, p);
  const Variables z(byColumns(e, q), n, q);
  const Statistics observed = solved(d, z, {});
  EXPECT_LE(std::fabs(observed.eigen[0] - kCcaObserved[0]), observed.bounds.eigen[0]);
  EXPECT_LE(std::fabs(observed.pearson[0] - kCcaObserved[1]), observed.bounds.pearson[0]);
  for (const bool randomized : {false, true})
    for (const NearArrangement& a : kCcaNear) {
      SCOPED_TRACE(std::string(a.what) + (randomized ? ", as a randomized run" : ""));
      const std::string what = a.what;
      std::vector<std::uint32_t> rows(n);
      std::iota(rows.begin(), rows.end(), 0u);
      std::swap(rows[static_cast<std::size_t>(a.a)], rows[static_cast<std::size_t>(a.b)]);
      const Statistics s = solved(d, z, rows, randomized ? &observed : nullptr);
      for (const bool correlation : {false, true}) {
        SCOPED_TRACE(correlation ? "correlation" : "eigenvalue");
        const double change = correlation ? a.second : a.eigenvalue;
        const double value = correlation ? s.pearson[0] : s.eigen[0];
        const double bound = correlation ? s.bounds.pearson[0] : s.bounds.eigen[0];
        const double real = correlation ? observed.pearson[0] : observed.eigen[0];
        const double realBound =
            correlation ? observed.bounds.pearson[0] : observed.bounds.eigen[0];
        if (change == 0.0) {
          EXPECT_TRUE(reachesObserved(value, bound, real, realBound));
          EXPECT_TRUE(reachesObserved(real, realBound, value, bound));
          continue;
        }
        // The smaller of the two never reaches the larger.
        if (change < 0)
          EXPECT_FALSE(reachesObserved(value, bound, real, realBound));
        else
          EXPECT_FALSE(reachesObserved(real, realBound, value, bound));
        const double bounds = bound + realBound;
        if (what == (correlation ? "correlation" : "eigenvalue")) {
          EXPECT_GT(std::fabs(change), 2.0 * bounds);
          EXPECT_LT(std::fabs(change), 10.0 * bounds);
        }
        if (what == "1e-9") {
          EXPECT_GT(std::fabs(change), 3e-10 * real);
          EXPECT_LT(std::fabs(change), 3e-9 * real);
        }
      }
    }
}

// At their real size, with 1 to 14 variables, the bounds decide the ties of the field's
// statistics (ties.h), and at 1e-30 and 1e30 of the main matrix's unit and with the
// variables offset by 1e4 the statistics are the same within them.
TEST(CcaNearMisses, TheBoundsDecideTheTiesOfTheFieldsDataAtEveryUnitAndOffset) {
  const struct {
    const char *species, *environment;
    std::vector<std::string> variables;
  } sets[] = {{"varespec", "varechem", {}},
              {"dune_values", "dune_env", {"A1", "Moisture", "Manure"}},
              {"mite", "mite_env", {"SubsDens", "WatrCont"}}};
  for (const auto& set : sets) {
    const Table y = fwtest::fieldTable(set.species),
                e = fwtest::fieldTable(set.environment, set.variables);
    const std::size_t n = y.size(), p = y[0].size();
    DirectAxes given;
    given.prepare(byRows(y), n, p);
    for (std::size_t q = 1; q <= e[0].size(); ++q) {
      SCOPED_TRACE(std::string(set.species) + ", " + std::to_string(q) + " variables");
      const Variables z(byColumns(e, q), n, q);
      const Statistics s = solved(given, z, {});
      EXPECT_TRUE(fw::eng::decisive(s.eigen[0], s.bounds.eigen[0]));
      EXPECT_TRUE(fw::eng::decisive(s.pearson[0], s.bounds.pearson[0]));
      if (q != e[0].size()) continue;
      for (const double scale : {1e-30, 1e30}) {
        DirectAxes scaled;
        scaled.prepare(byRows(y, scale), n, p);
        const Statistics t = solved(scaled, z, {});
        EXPECT_LE(std::fabs(t.eigen[0] - s.eigen[0]), t.bounds.eigen[0] + s.bounds.eigen[0]);
        EXPECT_LE(std::fabs(t.pearson[0] - s.pearson[0]),
                  t.bounds.pearson[0] + s.bounds.pearson[0]);
        EXPECT_TRUE(fw::eng::decisive(t.eigen[0], t.bounds.eigen[0]));
        EXPECT_TRUE(fw::eng::decisive(t.pearson[0], t.bounds.pearson[0]));
      }
      const Statistics t = solved(given, Variables(byColumns(e, q, 1e4), n, q), {});
      EXPECT_LE(std::fabs(t.eigen[0] - s.eigen[0]), t.bounds.eigen[0] + s.bounds.eigen[0]);
      EXPECT_LE(std::fabs(t.pearson[0] - s.pearson[0]), t.bounds.pearson[0] + s.bounds.pearson[0]);
      EXPECT_TRUE(fw::eng::decisive(t.eigen[0], t.bounds.eigen[0]));
      EXPECT_TRUE(fw::eng::decisive(t.pearson[0], t.bounds.pearson[0]));
    }
  }
}

// With one or two variables the axes beyond them are the largest eigenvalues of what the
// variables leave of F, R's unconstrained eigenvalues (reference/cca_residual.R): by
// Lanczos steps over F, and from the spectrum of F'F or FF' that the runs of shuffled
// variables share (varespec has fewer units than species, mite fewer species than
// units), for the data as read and for the rows in another order, where the two ways
// agree within the Lanczos steps' tolerance.
TEST(CcaResidualAxes, AreRsUnconstrainedEigenvaluesFromLanczosStepsAndFromTheSharedSpectrum) {
  for (const CcaResidual& r : kCcaResidual) {
    std::vector<std::string> names;
    for (std::string v = r.variables; !v.empty();) {
      const std::size_t comma = v.find(',');
      names.push_back(v.substr(0, comma));
      v = comma == std::string::npos ? "" : v.substr(comma + 1);
    }
    SCOPED_TRACE(std::string(r.species) + " on " + r.variables);
    const Table y = fwtest::fieldTable(r.species), e = fwtest::fieldTable(r.environment, names);
    const std::size_t n = y.size(), p = y[0].size(), q = names.size();
    DirectAxes lanczos, shared;
    lanczos.prepare(byRows(y), n, p);
    shared.prepare(byRows(y), n, p);
    shared.shareSpectrum();
    const Variables z(byColumns(e, q), n, q);
    std::vector<std::uint32_t> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i] = static_cast<std::uint32_t>((i * 7 + 3) % n);
    const Statistics a = solved(lanczos, z, {}), b = solved(shared, z, {});
    const Statistics c = solved(lanczos, z, rows), d = solved(shared, z, rows);
    EXPECT_NEAR(b.eigen[0], r.constrained, 1e-12 * r.constrained);
    for (std::size_t k = q; k < kAxes; ++k) {
      SCOPED_TRACE("axis " + std::to_string(k + 1));
      const double expected = r.residual[k - q];
      EXPECT_NEAR(a.eigen[k], expected, 1e-9 * expected);
      EXPECT_NEAR(b.eigen[k], expected, 1e-12 * expected);
      EXPECT_LE(std::fabs(b.eigen[k] - expected), b.bounds.eigen[k]);
      EXPECT_NEAR(c.eigen[k], d.eigen[k], 1e-9 * c.eigen[k]);
      EXPECT_GT(std::fabs(c.eigen[k] - b.eigen[k]), 1e-3 * b.eigen[k]);  // another order
    }
  }
}

// Units in pairs of equal rows, and a variable that contrasts the two units of each pair,
// 1 and -1, with a share of some 1e-7 of another variable beside: the contrast is blind to
// the species, so that the first eigenvalue is far below 1e-10 of the total inertia and
// double's rounding of it and of the correlation reaches past the widest tie. Every run takes the
// observed data, both matrices, in a row order of its own: each ties the observed statistics
// exactly, and the p of both is 1, which only the long double recompute of runs that double cannot
// place gives.
TEST(CcaNearMisses, RunsThatDoubleCannotPlaceAreCountedFromLongDouble) {
  constexpr std::size_t kPairs = 10, n = 2 * kPairs, p = 5, kRuns = 40;
  std::vector<float> x(n * p), z(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = i / 2;
    for (std::size_t j = 0; j < p; ++j) x[i * p + j] = static_cast<float>(1 + (k * 7 + j * 3) % 5);
    z[i] = static_cast<float>((i % 2 == 0 ? 1.0 : -1.0) + 1e-7 * static_cast<double>(k % 4));
  }
  DirectAxes given;
  given.prepare(x, n, p);
  const Variables variables(z, n, 1);
  const Statistics observed = solved(given, variables, {});
  ASSERT_GT(observed.eigen[0], 0.0);
  ASSERT_LT(observed.eigen[0], 1e-10);
  std::size_t eigenTies = 0, correlationTies = 0;
  for (std::size_t r = 1; r <= kRuns; ++r) {
    // Unit i of the run is unit (i + r) k mod n of the data, k prime to n.
    constexpr std::size_t kPrime[] = {1, 3, 7, 9, 11, 13, 17, 19};
    const std::size_t k = kPrime[r % 8];
    std::vector<std::uint32_t> rows(n);
    std::vector<float> y(n * p);
    for (std::size_t i = 0; i < n; ++i) {
      rows[i] = static_cast<std::uint32_t>(((i + r) * k) % n);
      for (std::size_t j = 0; j < p; ++j) y[i * p + j] = x[rows[i] * p + j];
    }
    DirectAxes run;
    run.prepare(y, n, p);
    const Statistics s = solved(run, variables, rows, &observed);
    eigenTies +=
        reachesObserved(s.eigen[0], s.bounds.eigen[0], observed.eigen[0],
                        observed.bounds.eigen[0]) &&
        reachesObserved(observed.eigen[0], observed.bounds.eigen[0], s.eigen[0], s.bounds.eigen[0]);
    correlationTies += reachesObserved(s.pearson[0], s.bounds.pearson[0], observed.pearson[0],
                                       observed.bounds.pearson[0]) &&
                       reachesObserved(observed.pearson[0], observed.bounds.pearson[0],
                                       s.pearson[0], s.bounds.pearson[0]);
  }
  // p = (1 + runs at least the observed) / (1 + runs), from each side.
  EXPECT_EQ((1.0 + static_cast<double>(eigenTies)) / (1 + kRuns), 1.0);
  EXPECT_EQ((1.0 + static_cast<double>(correlationTies)) / (1 + kRuns), 1.0);
}

}  // namespace
