// Every randomization test of the engines (the list fw::eng::kRandomizationTests) run
// the way the program runs it on small integer data whose arrangements tie the observed
// statistic in exact arithmetic, at the data's own unit, times 0.0005 (where the data's
// decimals no longer hold exactly in single precision) and at 1e-30 and 1e30. Each p
// must have the expectation that an enumeration of every arrangement in integers and
// fractions gives (randomization/ties_enumeration.py): (1 + R q) / (1 + R) for R
// randomized runs, q the share of the arrangements as extreme as the observed one or
// more, ties counted. A test that counts tied arrangements as misses falls far below.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/randomization_tests.h"
#include "fw_test.h"

namespace {

#include "randomization/ties_enumeration.inc"

// A number at the start of `field` (blanks before it skipped), "." whatever the locale;
// NaN when there is none.
double numberIn(std::string_view field) {
  const auto first = field.find_first_not_of(' ');
  double v = std::nan("");
  if (first != std::string_view::npos)
    std::from_chars(field.data() + first, field.data() + field.size(), v);
  return v;
}

// The line that holds `label`, "" when none does.
std::string lineWith(const std::string& text, std::string_view label) {
  for (const std::string& l : fwtest::lines(text))
    if (l.find(label) != std::string::npos) return l;
  return {};
}

// The last number of the line `below` lines under the first line that starts with
// `head`; NaN when there is none.
double lastNumberUnder(const std::string& text, std::string_view head, std::size_t below) {
  const auto ls = fwtest::lines(text);
  for (std::size_t i = 0; i + below < ls.size(); ++i) {
    if (ls[i].rfind(head, 0) != 0) continue;
    const std::string& l = ls[i + below];
    const auto end = l.find_last_not_of(' ');
    if (end == std::string::npos) break;
    const auto start = l.find_last_of(' ', end);
    return numberIn(std::string_view(l).substr(start == std::string::npos ? 0 : start + 1));
  }
  return std::nan("");
}

// One column of values, times `scale`, as an n by 1 matrix (or n by 2 with the first
// column given).
fw::eng::Matrix column(std::span<const double> v, double scale, std::vector<double> first = {},
                       const std::vector<std::string>& names = {}) {
  std::vector<double> cells;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!first.empty()) cells.push_back(first[i]);
    cells.push_back(v[i] * scale);
  }
  return fwtest::matrixByRows(static_cast<int>(v.size()), first.empty() ? 1 : 2, cells, {}, names);
}

// The share q of the arrangements as extreme as the observed one or more.
struct Share {
  std::string what;
  double q;
};
double share(int reached, int arrangements) { return static_cast<double>(reached) / arrangements; }

struct Fixture {
  int randomized;  // randomized runs
  std::vector<Share> shares;
  std::function<void(fwtest::EngineRun&, double scale)> prepare;
  // The p-values of the result, one per share.
  std::function<std::vector<double>(const std::string& result)> pValues;
};

Fixture fixtureOf(std::string_view engine) {
  if (engine == "MATCORR") {
    // Points on a line, their distances computed from the data (Euclidean).
    const int runs = 20000;
    return {runs,
            {{"Z", share(kMantelReached, kMantelArrangements)}},
            [runs](fwtest::EngineRun& run, double scale) {
              run.set({"MantelMainMatrix=0", "MantelSecondMatrix=0", "MainMantelDistance=3",
                       "SecondMantelDistance=3", "MantelListFirst=0", "MantelListSecond=0",
                       "WriteMantelList=0", "MantelRandomizationTest=1",
                       "MantelRandomizationRuns=" + std::to_string(runs), "MantelRandomOption=1",
                       "MantelRandomSeeds=2718"});
              run.main(column(kMantelX, scale));
              run.second(column(kMantelY, scale));
            },
            [](const std::string& result) {
              const std::string line = lineWith(result, " = p (type I error)");
              return std::vector<double>{numberIn(line)};
            }};
  }
  return {};
}

TEST(RandomizationTies, EveryTestCountsTheArrangementsThatTieTheObservedOne) {
  // Seeds from the clock repeat.
  setenv("FW_TEST_CLOCK", "2026-03-09 09:05:12", 1);
  for (const fw::eng::RandomizationTest& test : fw::eng::kRandomizationTests) {
    SCOPED_TRACE(std::string(test.engine));
    const Fixture f = fixtureOf(test.engine);
    if (f.shares.empty()) {
      ADD_FAILURE() << "no data with tied arrangements for this test";
      continue;
    }
    for (const double scale : {1.0, 0.0005, 1e-30, 1e30}) {
      SCOPED_TRACE(scale);
      fwtest::EngineRun run{std::string(test.engine)};
      run.set("Description=Tied arrangements");
      f.prepare(run, scale);
      if (!run.run()) {
        ADD_FAILURE() << run.error();
        continue;
      }
      const std::vector<double> p = f.pValues(run.result());
      if (p.size() != f.shares.size()) {
        ADD_FAILURE() << run.result();
        continue;
      }
      for (std::size_t k = 0; k < p.size(); ++k) {
        const Share& s = f.shares[k];
        SCOPED_TRACE(s.what);
        const double q = s.q, r = f.randomized;
        const double expected = (1 + r * q) / (1 + r);
        const double sd = std::sqrt(r * q * (1 - q)) / (1 + r);
        EXPECT_NEAR(p[k], expected, 4.5 * sd);
      }
    }
  }
  unsetenv("FW_TEST_CLOCK");
}

}  // namespace
