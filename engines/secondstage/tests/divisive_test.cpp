// DIVISIVE against R's twinspan package (Hill's own program), on vegan's dune and
// varespec data at the package's defaults: every division, the final classes of sample
// units and species and both orders of the two-way table, and dune's first division
// step by step (reference/twinspan, see its README.txt); then the engine run as the
// program runs it: PORTER writes DECO.FIL, the runner then calls DIVISIVE.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/text.h"
#include "fenwix/options/cut_levels.h"
#include "fenwix/secondstage/community.h"
#include "fenwix/secondstage/twinspan.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "twinspan_division.h"

namespace {

namespace fs = std::filesystem;
using fw::sst::Category;
using fw::sst::Division;
using fw::sst::TwinResult;
using fw::sst::TwinSettings;

const fs::path kReference = FW_SECONDSTAGE_REFERENCE;
const fs::path kTwinspan = kReference / "twinspan";

std::string trimmed(const std::string& s) { return std::string(fw::text::trimRight(s)); }

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

// A reference CSV file: rows of named fields (quotes removed, "NA" kept as text).
struct Csv {
  std::vector<std::map<std::string, std::string>> rows;
  explicit Csv(const fs::path& file) {
    const auto split = [](const std::string& line) {
      std::vector<std::string> f(1);
      bool quoted = false;
      for (char c : line) {
        if (c == '"')
          quoted = !quoted;
        else if (c == ',' && !quoted)
          f.emplace_back();
        else if (c != '\r')
          f.back() += c;
      }
      return f;
    };
    const auto ls = fwtest::lines(fwtest::readFile(file));
    const auto head = split(ls.at(0));
    for (std::size_t k = 1; k < ls.size(); ++k) {
      if (ls[k].empty()) continue;
      const auto f = split(ls[k]);
      std::map<std::string, std::string> row;
      for (std::size_t c = 0; c < head.size() && c < f.size(); ++c) row[head[c]] = f[c];
      rows.push_back(std::move(row));
    }
  }
};

// Reference numbers are written with a point whatever the test's locale.
double num(const std::string& s) {
  double v = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// One reference data set: its matrix as the engine reads it and its quadrat labels.
struct DataSet {
  std::string name;
  fw::eng::Matrix m;
  std::vector<std::string> label;  // the reference's quadrat labels in input order

  std::string file(const std::string& what) const {
    return (kTwinspan / (name + "-" + what)).string();
  }
  std::string quadrats(const std::vector<int>& items) const {
    std::vector<std::string> v;
    for (int i : items) v.push_back(label[static_cast<std::size_t>(i)]);
    return joined(v);
  }
  std::string species(const std::vector<int>& items) const {
    std::vector<std::string> v;
    for (int j : items) v.push_back(trimmed(m.colname[static_cast<std::size_t>(j)]));
    return joined(v);
  }
  std::string pseudo(const TwinResult& r, int g) const {
    const auto& p = r.pseudo[static_cast<std::size_t>(g)];
    return trimmed(m.colname[static_cast<std::size_t>(p.species)]) + std::to_string(p.level);
  }
  fw::sst::Community table() const {
    fw::sst::Community t;
    EXPECT_EQ(fw::sst::buildCommunity(m, t).fault, fw::sst::TableFault::None);
    return t;
  }
  TwinResult run(const TwinSettings& s) const {
    TwinResult r;
    EXPECT_TRUE(fw::sst::twinspan(table(), s, r, {}).ok());
    return r;
  }
};

// The package's defaults: seven indicators (the setup dialog's default is five).
TwinSettings classicDefaults() {
  TwinSettings s;
  s.indicators = 7;
  return s;
}

DataSet dune() {
  DataSet d{"dune", fwtest::readMatrix(kReference / "dune.wk1"), {}};
  for (int i = 1; i <= d.m.nrows; ++i) d.label.push_back(std::to_string(i));
  return d;
}

// varespec rebuilt from the package's two-way table: at the default cut levels only
// each cell's level (1..5) enters the analysis, and each level gets a value within it.
DataSet varespec() {
  const Csv quadrats(kTwinspan / "varespec-quadrats.csv"),
      species(kTwinspan / "varespec-species.csv");
  const Csv order(kTwinspan / "varespec-quadrat-order.csv");
  const int n = static_cast<int>(quadrats.rows.size()), p = static_cast<int>(species.rows.size());
  std::vector<std::string> rowNames, colNames;
  for (const auto& q : quadrats.rows) rowNames.push_back("Q" + q.at("quadrat"));
  std::map<std::string, int> speciesIndex;
  for (const auto& s : species.rows) {
    colNames.push_back(s.at("species"));
    speciesIndex[s.at("species")] = std::stoi(s.at("species_index")) - 1;
  }
  std::vector<double> values(static_cast<std::size_t>(n * p), 0.0);
  const double levelValue[] = {0, 1, 2, 5, 10, 20};
  for (const std::string& line :
       fwtest::lines(fwtest::readFile(kTwinspan / "varespec-table.txt"))) {
    const auto w = words(line);
    if (w.size() < 2 || w.back().size() != static_cast<std::size_t>(n) ||
        !speciesIndex.count(w[w.size() - 2]))
      continue;
    const int j = speciesIndex[w[w.size() - 2]];
    for (int pos = 0; pos < n; ++pos) {
      const char c = w.back()[static_cast<std::size_t>(pos)];
      if (c == '-') continue;
      const int i = std::stoi(order.rows[static_cast<std::size_t>(pos)].at("quadrat_index")) - 1;
      values[static_cast<std::size_t>(i * p + j)] = levelValue[c - '0'];
    }
  }
  DataSet d{"varespec", fwtest::matrixByRows(n, p, values, rowNames, colNames), {}};
  for (const auto& q : quadrats.rows) d.label.push_back(q.at("quadrat"));
  return d;
}

// vegan's varespec (cover in per cent) as fractions, x 0.01, in single precision: site 19
// (row 6) holds Cladrang (column 23) at 4.95 per cent, 0.0495.
constexpr int kSite19 = 5, kCladrang = 22;
DataSet varespecAsFractions() {
  std::vector<double> values;
  int rows = 0;
  std::ifstream in(kReference / "varespec.csv");
  for (std::string line; std::getline(in, line); ++rows)
    for (const char* p = line.data(); p < line.data() + line.size();) {
      double v = 0.0;
      p = std::from_chars(p, line.data() + line.size(), v).ptr + 1;
      values.push_back(v * 0.01);
    }
  const int cols = static_cast<int>(values.size()) / rows;
  return {"varespec x 0.01", fwtest::matrixByRows(rows, cols, values), {}};
}

const Division* findDivision(const std::vector<Division>& v, int group) {
  for (const auto& d : v)
    if (d.group == group) return &d;
  return nullptr;
}

// The eigenvalue as the package prints it (three decimals, trailing zeros dropped)
// and to 1e-6 of its full value.
void expectEigenvalue(double value, const std::map<std::string, std::string>& ref) {
  EXPECT_NEAR(std::round(value * 1000.0) / 1000.0, num(ref.at("eigenvalue_3dp")), 1e-12);
  EXPECT_NEAR(value, num(ref.at("eigenvalue")), 1e-6);
}

std::string signedLabels(const DataSet& d, const TwinResult& r, const Division& div) {
  std::vector<std::string> v;
  for (const auto& ind : div.indicators)
    v.push_back((ind.sign > 0 ? "+" : "-") + d.pseudo(r, ind.pseudo));
  return joined(v);
}

class DivisiveReference : public ::testing::TestWithParam<DataSet (*)()> {};

TEST_P(DivisiveReference, PseudospeciesAreNumberedLevelByLevel) {
  const DataSet d = GetParam()();
  const TwinResult r = d.run(classicDefaults());
  const Csv ref(d.file("pseudospecies.csv"));
  ASSERT_EQ(r.pseudo.size(), ref.rows.size());
  for (std::size_t g = 0; g < r.pseudo.size(); ++g) {
    const auto& row = ref.rows[g];
    EXPECT_EQ(std::to_string(g + 1), row.at("index"));
    EXPECT_EQ(d.pseudo(r, static_cast<int>(g)), row.at("label"));
    int held = 0;
    for (int v : r.cell[static_cast<std::size_t>(r.pseudo[g].species)])
      held += v >= r.pseudo[g].level;
    EXPECT_EQ(std::to_string(held), row.at("n_quadrats")) << row.at("label");
  }
}

TEST_P(DivisiveReference, SampleDivisionsAgreeDivisionByDivision) {
  const DataSet d = GetParam()();
  const TwinResult r = d.run(classicDefaults());
  const Csv divisions(d.file("divisions.csv")), zones(d.file("division-zones.csv"));
  const Csv scores(d.file("division-scores.csv"));
  ASSERT_EQ(r.samples.divisions.size(), divisions.rows.size());
  EXPECT_TRUE(r.samples.flat.empty());
  for (const auto& ref : divisions.rows) {
    SCOPED_TRACE(d.name + " division " + ref.at("division"));
    const Division* div = findDivision(r.samples.divisions, std::stoi(ref.at("division")));
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(std::to_string(div->level), ref.at("level"));
    EXPECT_EQ(std::to_string(div->members.size()), ref.at("size"));
    expectEigenvalue(div->eigenvalue, ref);
    EXPECT_EQ(std::to_string(div->steps), ref.at("extension_steps"));
    if (div->group > 1) {
      EXPECT_EQ(div->flipped ? "TRUE" : "FALSE", ref.at("orientation_flipped"));
      EXPECT_NEAR(div->orientation, num(ref.at("orientation_score")),
                  1e-9 * std::fabs(num(ref.at("orientation_score"))));
    }
    EXPECT_EQ(signedLabels(d, r, *div), ref.at("indicators"));
    ASSERT_TRUE(div->hasThreshold);
    EXPECT_EQ(std::to_string(div->threshold), ref.at("positivelimit"));
    EXPECT_EQ(std::to_string(div->windowZone), ref.at("window_upper_zone"));
    EXPECT_EQ(d.quadrats(div->negative), ref.at("negative_members"));
    EXPECT_EQ(d.quadrats(div->positive), ref.at("positive_members"));
    EXPECT_EQ(d.quadrats(div->itemsOf(Category::BorderlineNegative)),
              ref.at("borderline_negatives"));
    EXPECT_EQ(d.quadrats(div->itemsOf(Category::MisclassifiedNegative)),
              ref.at("misclassified_negatives"));
    EXPECT_EQ(d.quadrats(div->itemsOf(Category::BorderlinePositive)),
              ref.at("borderline_positives"));
    EXPECT_EQ(d.quadrats(div->itemsOf(Category::MisclassifiedPositive)),
              ref.at("misclassified_positives"));
    for (const auto& z : zones.rows) {
      if (z.at("division") != ref.at("division")) continue;
      EXPECT_NEAR(div->lo, num(z.at("x_lo")), 1e-9);
      EXPECT_NEAR(div->cz1, num(z.at("cz_lo")), 1e-9);
      EXPECT_NEAR(div->mid, num(z.at("x_mid")), 1e-9);
      EXPECT_NEAR(div->cz2, num(z.at("cz_hi")), 1e-9);
      EXPECT_NEAR(div->hi, num(z.at("x_hi")), 1e-9);
    }
    int seen = 0;
    for (const auto& s : scores.rows) {
      if (s.at("division") != ref.at("division")) continue;
      const int i = std::stoi(s.at("quadrat_index")) - 1;
      const auto at = std::find(div->members.begin(), div->members.end(), i);
      ASSERT_NE(at, div->members.end()) << s.at("quadrat");
      const auto k = static_cast<std::size_t>(at - div->members.begin());
      SCOPED_TRACE("quadrat " + s.at("quadrat"));
      EXPECT_NEAR(div->primary[k], num(s.at("primary_score")), 1e-9);
      EXPECT_NEAR(div->refined[k], num(s.at("refined_score_final")), 1e-9);
      EXPECT_EQ(std::to_string(div->zone[k]), s.at("zone"));
      EXPECT_EQ(std::to_string(div->score[k]), s.at("indicator_score"));
      EXPECT_EQ(std::to_string(static_cast<int>(div->category[k])), s.at("category"));
      ++seen;
    }
    EXPECT_EQ(static_cast<std::size_t>(seen), div->members.size());
  }
}

TEST_P(DivisiveReference, FinalClassesSpeciesStageAndTableOrdersAgree) {
  const DataSet d = GetParam()();
  const TwinResult r = d.run(classicDefaults());
  for (const auto& q : Csv(d.file("quadrats.csv")).rows) {
    const auto i = static_cast<std::size_t>(std::stoi(q.at("quadrat_index")) - 1);
    EXPECT_EQ(std::to_string(r.samples.group[i]), q.at("iclass")) << q.at("quadrat");
    EXPECT_EQ(r.sampleCode[i], q.at("code")) << q.at("quadrat");
  }
  for (const auto& s : Csv(d.file("species.csv")).rows) {
    const auto j = static_cast<std::size_t>(std::stoi(s.at("species_index")) - 1);
    EXPECT_EQ(std::to_string(r.species.group[j]), s.at("iclass")) << s.at("species");
    EXPECT_EQ(r.speciesCode[j], s.at("code")) << s.at("species");
  }
  std::vector<std::string> order;
  for (const auto& q : Csv(d.file("quadrat-order.csv")).rows) order.push_back(q.at("quadrat"));
  EXPECT_EQ(d.quadrats(r.samples.order), joined(order));
  order.clear();
  for (const auto& s : Csv(d.file("species-order.csv")).rows) order.push_back(s.at("species"));
  EXPECT_EQ(d.species(r.species.order), joined(order));
  EXPECT_FALSE(r.speciesReversed);

  // The species' data: group totals, column weights and fidelity ratios.
  const Csv classes(d.file("species-stage-classes.csv"));
  ASSERT_EQ(r.classes.size(), classes.rows.size());
  for (std::size_t k = 0; k < r.classes.size(); ++k) {
    EXPECT_EQ(std::to_string(r.classes[k]), classes.rows[k].at("class"));
    EXPECT_EQ(r.classTotal[k], num(classes.rows[k].at("total_pseudospecies_occurrences")));
  }
  for (const auto& row : Csv(d.file("species-stage-ratios.csv")).rows) {
    std::size_t j = 0;
    while (j < d.m.colname.size() && trimmed(d.m.colname[j]) != row.at("species")) ++j;
    ASSERT_LT(j, d.m.colname.size()) << row.at("species");
    for (std::size_t k = 0; k < r.classes.size(); ++k) {
      const double want = num(row.at("ratio_class_" + std::to_string(r.classes[k])));
      EXPECT_NEAR(r.fidelity[j][k], want, 1e-9 * std::max(1.0, std::fabs(want)))
          << row.at("species") << " class " << r.classes[k];
    }
  }

  const Csv divisions(d.file("species-divisions.csv"));
  ASSERT_EQ(r.species.divisions.size(), divisions.rows.size());
  for (const auto& ref : divisions.rows) {
    SCOPED_TRACE(d.name + " species division " + ref.at("division"));
    const Division* div = findDivision(r.species.divisions, std::stoi(ref.at("division")));
    ASSERT_NE(div, nullptr);
    expectEigenvalue(div->eigenvalue, ref);
    EXPECT_EQ(std::to_string(div->steps), ref.at("extension_steps"));
    EXPECT_TRUE(div->indicators.empty());
    if (div->group > 1) {
      EXPECT_EQ(div->flipped ? "TRUE" : "FALSE", ref.at("orientation_flipped"));
    }
    EXPECT_EQ(d.species(div->negative), ref.at("negative_members"));
    EXPECT_EQ(d.species(div->positive), ref.at("positive_members"));
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, DivisiveReference, ::testing::Values(&dune, &varespec),
                         [](const auto& param) { return param.index == 0 ? "dune" : "varespec"; });

// Dune's first division step by step: the downweighted weights, both refinements, the
// indicator values and the choice of the number of indicators.
TEST(DivisiveKernel, DuneFirstDivisionStepByStep) {
  const DataSet d = dune();
  const fw::sst::Community table = d.table();
  TwinResult r;
  fw::sst::twin::ItemTable t;
  ASSERT_TRUE(fw::sst::twin::samplesTable(table, classicDefaults(), r, t).ok());
  std::vector<int> all(20), current(20, 1);
  for (int i = 0; i < 20; ++i) all[static_cast<std::size_t>(i)] = i;
  Division div;
  fw::sst::twin::Trace trace;
  ASSERT_TRUE(fw::sst::twin::divide(t, 1, all, current, div, &trace));

  const Csv pseudo(kTwinspan / "dune-div1-pseudospecies.csv");
  ASSERT_EQ(trace.columns.size(), pseudo.rows.size());
  for (std::size_t g = 0; g < pseudo.rows.size(); ++g) {
    const auto& row = pseudo.rows[g];
    SCOPED_TRACE(row.at("label"));
    EXPECT_EQ(std::to_string(trace.columns[g] + 1), row.at("index"));
    EXPECT_NEAR(trace.downweighted[g], num(row.at("downweighted_weight")), 1e-15);
    for (int pass = 0; pass < 2; ++pass) {
      const std::string p = "refine" + std::to_string(pass + 1) + "_";
      EXPECT_NEAR(trace.negShare[pass][g], num(row.at(p + "neg_freq")), 1e-12);
      EXPECT_NEAR(trace.posShare[pass][g], num(row.at(p + "pos_freq")), 1e-12);
      EXPECT_NEAR(trace.preference[pass][g], num(row.at(p + "y")), 1e-12);
      EXPECT_NEAR(trace.weight[pass][g], num(row.at(p + "weight")), 1e-12);
    }
    EXPECT_NEAR(trace.indicatorValue[g], num(row.at("indicator_value")), 1e-12);
  }
  for (const auto& row : Csv(kTwinspan / "dune-div1-quadrats.csv").rows) {
    const auto i = static_cast<std::size_t>(std::stoi(row.at("quadrat_index")) - 1);
    SCOPED_TRACE("quadrat " + row.at("quadrat"));
    EXPECT_NEAR(div.primary[i], num(row.at("primary_score")), 1e-12);
    EXPECT_NEAR(trace.pass[0][i], num(row.at("refined_pass1")), 1e-12);
    EXPECT_NEAR(trace.pass[1][i], num(row.at("refined_pass2")), 1e-12);
    EXPECT_EQ(std::to_string(div.zone[i]), row.at("zone"));
    EXPECT_EQ(std::to_string(div.score[i]), row.at("indicator_score"));
    EXPECT_EQ(std::to_string(static_cast<int>(div.category[i])), row.at("category"));
  }

  // The scalars of the steps file.
  const std::string steps = fwtest::readFile(kTwinspan / "dune-div1-steps.txt");
  const auto after = [&](const std::string& key, int skip = 0) {
    const auto at = steps.find(key);
    EXPECT_NE(at, std::string::npos) << key;
    return num(words(steps.substr(at + key.size()))[static_cast<std::size_t>(skip)]);
  };
  EXPECT_EQ(div.eigenvalue, after("eigenvalue ="));
  EXPECT_EQ(div.steps, after("extension steps ="));
  for (int pass = 0; pass < 2; ++pass) {
    const std::string key = "refinement pass " + std::to_string(pass + 1) + " window:";
    EXPECT_NEAR(trace.windowLow[pass], after(key, 0), 1e-15);
    EXPECT_NEAR(trace.windowHigh[pass], after(key, 1), 1e-15);
  }
  EXPECT_NEAR(trace.indicatorLow, after("indicator-value window:", 0), 1e-15);
  EXPECT_NEAR(trace.indicatorHigh, after("indicator-value window:", 1), 1e-15);
  std::vector<std::string> candidates;
  for (const auto& ind : trace.candidates)
    candidates.push_back((ind.sign > 0 ? "+" : "-") + d.pseudo(r, ind.pseudo));
  EXPECT_EQ(joined(candidates),
            "+Ranuflam1 +Agrostol1 +Eleopalu1 -Lolipere1 -Poaprat1 -Achimill1 -Planlanc1");
  ASSERT_EQ(trace.bestMiss.size(), 7u);
  for (std::size_t k = 0; k < 7; ++k) {
    const std::string key = "using " + std::to_string(k + 1) + " indicator(s): min misclassified =";
    EXPECT_EQ(trace.bestMiss[k], after(key, 0)) << k + 1;
    EXPECT_EQ(trace.bestZone[k], after(key, 5)) << k + 1;
    EXPECT_EQ(trace.bestCut[k], after(key, 10)) << k + 1;
  }
  EXPECT_EQ(div.indicators.size(), 4u);
  EXPECT_EQ(div.threshold, 1);
}

// Two blocks of five identical quadrats on disjoint species: the first axis separates
// them with eigenvalue 1, and neither block has an axis left (eigenvalue 0), so both
// stay whole. The species follow their block, the table along its diagonal.
fw::eng::Matrix twoBlocks() {
  std::vector<double> v;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 6; ++j) v.push_back((i < 5) == (j < 3) ? 1.0 + 3.0 * j : 0.0);
  return fwtest::matrixByRows(10, 6, v);
}

TEST(DivisiveKernel, GroupsWithoutSpreadStayWhole) {
  const DataSet d{"blocks", twoBlocks(), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
  const TwinResult r = d.run(classicDefaults());
  ASSERT_EQ(r.samples.divisions.size(), 1u);
  const Division& div = r.samples.divisions[0];
  EXPECT_NEAR(div.eigenvalue, 1.0, 1e-9);
  const std::string sides = d.quadrats(div.negative) + " | " + d.quadrats(div.positive);
  EXPECT_TRUE(sides == "1 2 3 4 5 | 6 7 8 9 10" || sides == "6 7 8 9 10 | 1 2 3 4 5") << sides;
  ASSERT_EQ(div.indicators.size(), 1u);
  EXPECT_EQ(std::fabs(div.indicators[0].value), 1.0);
  EXPECT_EQ(r.samples.flat, (std::vector<int>{2, 3}));
  // Species: one division, three species on each side, with their quadrats' block.
  ASSERT_EQ(r.species.divisions.size(), 1u);
  const auto place = [](const std::vector<int>& order, int item) {
    return std::find(order.begin(), order.end(), item) - order.begin();
  };
  EXPECT_EQ(r.species.group[0], r.species.group[2]);
  EXPECT_NE(r.species.group[0], r.species.group[3]);
  EXPECT_EQ(place(r.species.order, 0) < place(r.species.order, 3),
            place(r.samples.order, 0) < place(r.samples.order, 5));
}

TEST(DivisiveKernel, LimitsStopTheDivisions) {
  const DataSet d = dune();
  TwinSettings one = classicDefaults();
  one.maxLevel = 1;
  const TwinResult r1 = d.run(one);
  ASSERT_EQ(r1.samples.divisions.size(), 1u);
  EXPECT_EQ(d.quadrats(r1.samples.divisions[0].positive), "8 12 13 14 15 16 20");
  for (int g : r1.species.group) EXPECT_LE(g, 3);

  TwinSettings big = classicDefaults();
  big.minGroup = 21;  // larger than the whole set: no division, no species groups
  const TwinResult none = d.run(big);
  EXPECT_TRUE(none.samples.divisions.empty());
  EXPECT_TRUE(none.species.divisions.empty());
  EXPECT_EQ(d.quadrats(none.samples.order), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
  for (const auto& c : none.speciesCode) EXPECT_EQ(c, "");

  TwinSettings few = classicDefaults();
  few.indicators = 2;
  few.maxSpecies = 7;
  few.minGroup = 2;
  const TwinResult r = d.run(few);
  for (const auto& div : r.samples.divisions) {
    EXPECT_LE(div.indicators.size(), 2u);
    EXPECT_GE(div.members.size(), 2u);
  }
  EXPECT_EQ(r.shownSpecies.size(), 7u);
  // Groups of two divide too: every end group then holds one quadrat or could not be
  // divided further than the sixth level.
  for (int g : r.samples.group) EXPECT_LT(g, 128);
}

TEST(DivisiveKernel, PseudospeciesLevelsCompareInThousandths) {
  const std::vector<double> cuts{0, 2, 5, 10, 20};
  struct Case {
    double value;
    int level;
  };
  for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{0.0001, 1}, Case{1.99, 1}, Case{1.9996, 2},
                        Case{2, 2}, Case{4.9, 2}, Case{5, 3}, Case{19.9, 4}, Case{20, 5},
                        Case{1000, 5}, Case{1e19, 5}, Case{3e38, 5}})
    EXPECT_EQ(fw::sst::pseudoLevel(c.value, cuts), c.level) << c.value;
  EXPECT_EQ(fw::sst::pseudoLevel(0.02f, {0, 0.02, 0.05}), 2);  // single precision still reaches it
  EXPECT_EQ(fw::sst::pseudoLevel(0.5, {1, 3}), 0);  // a first level above 0 must be reached
  EXPECT_EQ(fw::sst::pseudoLevel(3, {1, 3}), 2);
}

// A value half a thousandth below a level counts at the level by the decimal its single
// stands for, whichever side of that decimal the single lies: worked by hand, 1000 v + 0.5
// rounded down of 0.0195 is 20 (level 0.02), of 0.0495 50, of 0.0995 100, of 0.1995 200, and
// of 0.0045 5 (level 0.005), while 0.0194, 0.0494 and 0.00449 stay below. The singles of
// 0.0495, 0.1995 and 0.0045 lie a hair below their decimals, those of 0.0195 and 0.0995 a
// hair above. Each value that counts at a level it lies below is listed (exactLevel less).
TEST(DivisiveKernel, TiesHalfAThousandthBelowALevelCountAtItOnEitherSideOfTheirDecimal) {
  const std::vector<double> preset{0, 0.02, 0.05, 0.10, 0.20};
  const std::vector<double> fine{0, 0.005};
  struct Case {
    float value;
    const std::vector<double>& cuts;
    int level;
    bool raised;  // below the level as the single compares
  };
  for (const Case& c : {Case{0.0195f, preset, 2, true}, Case{0.0495f, preset, 3, true},
                        Case{0.0995f, preset, 4, true}, Case{0.1995f, preset, 5, true},
                        Case{0.0045f, fine, 2, true}, Case{0.0194f, preset, 1, false},
                        Case{0.0494f, preset, 2, false}, Case{0.04951f, preset, 3, true},
                        Case{0.00449f, fine, 1, false}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fw::sst::pseudoLevel(c.value, c.cuts), c.level);
    EXPECT_EQ(fw::sst::exactLevel(c.value, c.cuts), c.raised ? c.level - 1 : c.level);
  }
  // The sides of the decimals the cases claim.
  EXPECT_LT(static_cast<double>(0.0495f), 0.0495);
  EXPECT_LT(static_cast<double>(0.1995f), 0.1995);
  EXPECT_LT(static_cast<double>(0.0045f), 0.0045);
  EXPECT_GT(static_cast<double>(0.0195f), 0.0195);
  EXPECT_GT(static_cast<double>(0.0995f), 0.0995);
  EXPECT_EQ(fw::sst::thousandths(0.0495f), 50.0);
  EXPECT_EQ(fw::sst::thousandths(0.0045f), 5.0);
  EXPECT_EQ(fw::sst::thousandths(1e19f), 1e22);

  // varespec as fractions (x 0.01): Cladrang in site 19 is 0.0495, at level 0.05 as
  // 0.04951 is, so the two classify alike.
  const DataSet d = varespecAsFractions();
  TwinSettings s;
  s.cutLevels = preset;
  fw::eng::Matrix raised = d.m;
  raised.x(kSite19, kCladrang) = 0.04951f;
  fw::sst::Community a, b;
  ASSERT_EQ(fw::sst::buildCommunity(d.m, a).fault, fw::sst::TableFault::None);
  ASSERT_EQ(fw::sst::buildCommunity(raised, b).fault, fw::sst::TableFault::None);
  TwinResult ra, rb;
  ASSERT_TRUE(fw::sst::twinspan(a, s, ra, {}).ok());
  ASSERT_TRUE(fw::sst::twinspan(b, s, rb, {}).ok());
  EXPECT_EQ(ra.samples.group, rb.samples.group);
  EXPECT_EQ(ra.samples.order, rb.samples.order);
  EXPECT_EQ(ra.species.group, rb.species.group);
  EXPECT_EQ(ra.species.order, rb.species.order);
  ASSERT_EQ(ra.samples.divisions.size(), rb.samples.divisions.size());
  for (std::size_t k = 0; k < ra.samples.divisions.size(); ++k)
    EXPECT_EQ(ra.samples.divisions[k].eigenvalue, rb.samples.divisions[k].eigenvalue) << k;
  // Cladrang in site 19 is listed among the values that count at a level they lie below.
  const auto cladrang = std::find_if(ra.raised.begin(), ra.raised.end(), [](const auto& v) {
    return v.species == kCladrang && v.sample == kSite19;
  });
  ASSERT_NE(cladrang, ra.raised.end());
  EXPECT_EQ(cladrang->level, 3);
}

// A level typed in whole thousandths passes as the single-precision real it arrives in
// and as the double it was, at every magnitude; a level between two thousandths, or a
// mere fraction of one, does not.
TEST(DivisiveKernel, CutLevelsAreWholeThousandthsOrRefused) {
  for (double whole :
       {0.0, 0.001, 0.02, 0.1, 0.3, 2.5, 999.999, 9999.999, 1e6 + 0.001, 9999999.999, 2e7, 1e30}) {
    EXPECT_TRUE(fw::opt::wholeThousandths(whole)) << whole;
    EXPECT_TRUE(fw::opt::wholeThousandths(static_cast<float>(whole))) << whole;
  }
  for (double between : {0.0025, 0.0005, 0.00095, 2e-6, 1e-30, 1.0004, 999.9995, 8000.0005}) {
    EXPECT_FALSE(fw::opt::wholeThousandths(between)) << between;
    EXPECT_FALSE(fw::opt::wholeThousandths(static_cast<float>(between))) << between;
  }
}

// Under the levels 0 and 0.001, worked by hand: 1000 v + 0.5 rounded down gives a value's
// thousandths, so 0.0005 to 0.001 count at 0.001 (level 2) while 0.00049 does not; the
// values as they are reach 0.001 from 0.001 up. Half a thousandth below counts.
TEST(DivisiveKernel, ValuesBelowALevelByHalfAThousandthOrLessAreListed) {
  const std::vector<double> cuts{0, 0.001};
  struct Case {
    float value;
    int counted, reached;
  };
  for (const Case& c : {Case{0.00049f, 1, 1}, Case{0.0005f, 2, 1}, Case{0.0009f, 2, 1},
                        Case{0.00095f, 2, 1}, Case{0.001f, 2, 2}, Case{0.0015f, 2, 2}}) {
    EXPECT_EQ(fw::sst::pseudoLevel(c.value, cuts), c.counted) << c.value;
    EXPECT_EQ(fw::sst::exactLevel(c.value, cuts), c.reached) << c.value;
  }
  // The preset levels are doubles; the data's 0.02 in single precision is no value below.
  EXPECT_EQ(fw::sst::exactLevel(0.02f, {0, 0.02, 0.05}), 2);

  fw::sst::Community table;
  ASSERT_EQ(
      fw::sst::buildCommunity(fwtest::matrixByRows(2, 2, {0.00095, 0.3, 0.00049, 0.001}), table)
          .fault,
      fw::sst::TableFault::None);
  TwinSettings s;
  s.cutLevels = cuts;
  TwinResult r;
  ASSERT_TRUE(fw::sst::twinspan(table, s, r, {}).ok());
  ASSERT_EQ(r.raised.size(), 1u);
  EXPECT_EQ(r.raised[0].species, 0);
  EXPECT_EQ(r.raised[0].sample, 0);
  EXPECT_EQ(r.raised[0].level, 2);
}

// ---- the engine run as the program runs it -----------------------------------------

struct TwinspanRun : fwtest::EngineRun {
  explicit TwinspanRun(const fw::eng::Matrix& m, std::initializer_list<std::string> settings = {})
      : EngineRun("PORTER") {
    main(m, "data.wk1");
    options.Description = "reference data";
    set({"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=3", "Indicators=7"});
    set(settings);
  }
  explicit TwinspanRun(std::initializer_list<std::string> settings = {})
      : TwinspanRun(fwtest::readMatrix(kReference / "dune.wk1"), settings) {}
  bool go() {
    request.runDivisive = true;
    return run();
  }
};

// The two-way table of RESULT.TXT against the package's: species rows (name, cells,
// code) in the same order, and the quadrats' codes written downwards.
// The species rows of RESULT.TXT's two-way table, each split into its number, name,
// cells and code, and the lines of the quadrats' codes below them.
struct TwoWayRows {
  std::vector<std::vector<std::string>> species;
  std::vector<std::string> codes;
};
TwoWayRows twoWayRows(const std::string& result) {
  TwoWayRows t;
  const auto ls = fwtest::lines(result);
  std::size_t at = 0;
  while (at < ls.size() && ls[at] != "TWO-WAY TABLE") ++at;
  std::size_t k = at + 2;
  while (k < ls.size() && !ls[k].empty()) ++k;  // the quadrat names
  for (++k; k < ls.size() && !ls[k].empty(); ++k) t.species.push_back(words(ls[k]));
  for (++k; k < ls.size() && !ls[k].empty() && ls[k][0] != '-'; ++k)
    t.codes.push_back(trimmed(ls[k].substr(std::min<std::size_t>(15, ls[k].size()))));
  return t;
}

void expectReferenceTable(const DataSet& d, const std::string& result) {
  const TwoWayRows rows = twoWayRows(result);
  ASSERT_FALSE(rows.species.empty());
  std::vector<std::string> ours, theirs, ourCodes = rows.codes, theirCodes;
  for (const auto& w : rows.species)  // number, name, cells, code
    ours.push_back(w.at(1) + " " + w.at(2) + " " + (w.size() > 3 ? w[3] : ""));
  const auto table = fwtest::lines(fwtest::readFile(d.file("table.txt")));
  const auto n = static_cast<std::size_t>(d.m.nrows);
  std::size_t cells = 0;  // where the cells start
  for (const std::string& line : table) {
    const auto w = words(line);
    if (w.size() != 3 || w[2].size() != n) continue;
    if (theirs.empty()) cells = line.rfind(w[2]);
    theirs.push_back(w[1] + " " + w[2] + " " + w[0]);
  }
  for (const std::string& line : table) {  // the codes above the first species row
    if (line.size() <= cells) continue;
    const std::string top = line.substr(cells, n);
    if (top.find_first_not_of("01 ") != std::string::npos) break;
    if (top.find_first_of("01") != std::string::npos) theirCodes.push_back(trimmed(top));
  }
  ASSERT_EQ(theirs.size(), static_cast<std::size_t>(d.m.ncols));
  ASSERT_FALSE(theirCodes.empty());
  EXPECT_EQ(joined(ours), joined(theirs));
  EXPECT_EQ(joined(ourCodes), joined(theirCodes));
}

// Values far beyond the top cut level (1e19 and more, too large for an integer count of
// thousandths) all reach it: the classification is that of the same presences at 1000.
TEST(Divisive, HugeValuesReachTheTopLevel) {
  const fw::eng::Matrix base = fwtest::readMatrix(kReference / "dune.wk1");
  fw::eng::Matrix huge = base, top = base;
  for (int i = 0; i < base.nrows; ++i)
    for (int j = 0; j < base.ncols; ++j) {
      if (base.x(i, j) == 0.0f) continue;
      huge.x(i, j) = base.x(i, j) * 1e19f;
      top.x(i, j) = 1000.0f;
    }
  const auto classification = [](const fw::eng::Matrix& m) {
    TwinspanRun run(m);
    EXPECT_TRUE(run.go()) << run.error();
    const std::string result = run.result();
    return result.substr(std::min(result.find("CLASSIFICATION OF SAMPLE UNITS"), result.size()));
  };
  const std::string expected = classification(top);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(classification(huge), expected);
}

TEST(Divisive, DuneRunWritesTheReferenceDivisionsAndTwoWayTable) {
  TwinspanRun run;
  ASSERT_TRUE(run.go()) << run.error();
  const std::string result = run.result();
  EXPECT_NE(result.find("TWO-WAY INDICATOR SPECIES ANALYSIS"), std::string::npos);
  EXPECT_NE(result.find("Pseudospecies cut levels:     0.000     2.000     5.000    10.000    "
                        "20.000"),
            std::string::npos);
  EXPECT_NE(result.find("DIVISION   1  (N=   20)  i.e. group *\r\n"
                        "  Eigenvalue   0.5106  at iteration     3\r\n"
                        "  Indicators, together with their sign:\r\n"
                        "   Ranuflam1(+) Agrostol1(+) Eleopalu1(+) Lolipere1(-)\r\n"
                        "  Maximum indicator score for negative group   0   Minimum indicator "
                        "score for positive group   1\r\n"),
            std::string::npos);
  EXPECT_NE(result.find("  Borderline (in the middle zones, placed by the indicator score):\r\n"
                        " S9      \r\n"),
            std::string::npos);
  EXPECT_NE(result.find("  Group *0110  (N=    4)\r\n S1       S2       S3       S4      \r\n"),
            std::string::npos);
  expectReferenceTable(dune(), result);
  EXPECT_FALSE(run.has(fw::files::kGraphRow));
  EXPECT_FALSE(run.has(fw::files::kGraphCol));
  ASSERT_TRUE(run.go());
  EXPECT_EQ(run.result(), result);
}

TEST(Divisive, VarespecRunWritesTheReferenceTwoWayTable) {
  const DataSet d = varespec();
  TwinspanRun run(d.m);
  ASSERT_TRUE(run.go()) << run.error();
  EXPECT_NE(run.result().find("   Cladrang5(-) Pleuschr4(+)\r\n"), std::string::npos);
  expectReferenceTable(d, run.result());
}

TEST(Divisive, GroupsWithoutSpreadAreReportedWhole) {
  TwinspanRun run(twoBlocks());
  ASSERT_TRUE(run.go()) << run.error();
  EXPECT_NE(run.result().find("GROUP *0  (N=    5)  not divided: its ordination has no spread "
                              "(eigenvalue 0)"),
            std::string::npos);
  EXPECT_NE(run.result().find("CLASSIFICATION OF SPECIES"), std::string::npos);
}

TEST(Divisive, UserCutLevelsAndPresenceOnly) {
  TwinspanRun user({"TwinSpanCutLevel=3"});
  user.options.TwinSpanOptions.CutLevels[0] = "1";
  user.options.TwinSpanOptions.CutLevels[1] = "4";
  ASSERT_TRUE(user.go()) << user.error();
  EXPECT_NE(user.result().find("Pseudospecies cut levels:     1.000     4.000\r\n"),
            std::string::npos);
  TwinspanRun presence({"TwinSpanCutLevel=2"});
  ASSERT_TRUE(presence.go()) << presence.error();
  EXPECT_NE(presence.result().find("Pseudospecies cut levels:     0.000\r\n"), std::string::npos);
  EXPECT_EQ(presence.result().find("2(+)"), std::string::npos);  // one level: names end in 1
  // Dune's first quadrat reaches no level of 8 or more: it has no pseudospecies.
  TwinspanRun high({"TwinSpanCutLevel=3"});
  high.options.TwinSpanOptions.CutLevels[0] = "8";
  EXPECT_FALSE(high.go());
  EXPECT_NE(high.error().find("Delete empty rows from matrix, then rerun"), std::string::npos)
      << high.error();
  EXPECT_EQ(high.result().find("TWO-WAY TABLE"), std::string::npos);
}

// The levels are decided on the worksheet's value, not on the text the exchange file
// carries it in. Dune's 30 species are each present (level 1 under the levels 0 and L);
// a species reaches level 2 only where a value counts at L. Worked by hand in
// thousandths (1000 v + 0.5 rounded down, of the decimal the single stands for):
// 19999.996 is 19999996 below 20000000, and 12345.679 is 12345679 below 12345680, so
// neither reaches its level and 30 pseudospecies are present, though seven digits would
// write them as 20000 and 12345.68; 2345.6785 is 2345679, level 2345.679 itself, so its
// species has a second pseudospecies (31), beside a value of 0.000001 in the same file
// (which puts the file in exponent form) as alone, though seven digits would write it
// 2345.678, below the level.
TEST(Divisive, LevelsAreDecidedOnTheWorksheetsValueThroughTheExchangeFile) {
  struct Cell {
    int col;  // the first quadrat where the species is present
    float value;
  };
  struct Case {
    const char* name;
    const char* level;
    std::vector<Cell> cells;
    int pseudospecies;
  };
  const float v = 12345.679f;
  const std::vector<Case> cases = {
      {"19999.996, level 20000", "20000", {{0, 19999.996f}}, 30},
      {"12345.679 in eight species, level 12345.68",
       "12345.68",
       {{0, v}, {1, v}, {2, v}, {3, v}, {4, v}, {5, v}, {6, v}, {7, v}},
       30},
      {"2345.6785 alone, level 2345.679", "2345.679", {{0, 2345.6785f}}, 31},
      {"2345.6785 beside 0.000001, level 2345.679",
       "2345.679",
       {{0, 2345.6785f}, {1, 0.000001f}},
       31},
  };
  const fw::eng::Matrix dune = fwtest::readMatrix(kReference / "dune.wk1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::eng::Matrix m = dune;
    for (const Cell& cell : c.cells) {  // presences stay as they are
      int row = 0;
      while (m.x(row, cell.col) == 0.0f) ++row;
      m.x(row, cell.col) = cell.value;
    }
    TwinspanRun run(m, {"TwinSpanCutLevel=3"});
    run.options.TwinSpanOptions.CutLevels[0] = "0";
    run.options.TwinSpanOptions.CutLevels[1] = c.level;
    ASSERT_TRUE(run.go()) << run.error();
    EXPECT_NE(run.result().find("\r\n" + std::string(6, ' ') + std::to_string(c.pseudospecies) +
                                " pseudospecies present\r\n"),
              std::string::npos)
        << run.result();
  }
}

// The two-way table's orders under user cut levels, worked out from the method
// (shared twinspan-method.md, sections 1, 3-5, 9 and 10) rather than taken from a run.
//
// 1. Dune's values are whole numbers 1..9. The cut levels 0 1.5 4.5 give each value the
//    same level count as the classic 0 2 5 10 20 (1 -> 1, 2..4 -> 2, 5..9 -> 3; dune
//    reaches no 10), so the pseudospecies, their numbers and weights (three levels in
//    use) and with them every division and both orders are those of the package's
//    default run: the reference table.
// 2. Two blocks with no species in common, cut levels 0 3, one division level, groups
//    of 2 divided. Quadrats 1-6 hold Big1 and Big2 at 5 (levels 1 and 2), quadrats 7-9
//    hold Wide1..Wide7 at 1 (level 1). Every pseudospecies is in at least a fifth of the
//    quadrats, so none is downweighted (3); the first axis separates the blocks, centred
//    (4.2) so that the heavier block lies nearer 0, and the longer tail is made positive
//    (5): the quadrat block weighs 6 x 4 = 24 (1-6) against 3 x 7 = 21 (7-9), so 1-6 go
//    to group 2, 7-9 to group 3, and the table's columns read 1..9.
//    Species (9): group 2 holds 24 pseudospecies occurrences, group 3 21; Big1 and Big2
//    are faithful to group 2 alone, the Wide species to group 3 alone (ratio 1e9 > 6), so
//    each is present in the three columns of its group, weighing (24, 48, 48) and
//    (21, 42, 42); rows weigh their quadrat counts. The Big block weighs 2 x 6 x 120 =
//    1440, the Wide block 7 x 3 x 105 = 2205: the Wide species lie nearer 0, the Big
//    ones form the longer tail and go positive. Ordered by group: Wide1..Wide7, Big1,
//    Big2 - against the diagonal, since the Wide species stand in the last columns.
//    Section 10's test with k = levels, p = 1-based places: sum k = 24 + 21 = 45,
//    sum k p(i) = 2 x 2 x 21 + 7 x 24 = 252, sum k p(s) = 2 x 6 x 17 + 3 x 28 = 288,
//    sum k p(i) p(s) = 2 x 21 x 17 + 24 x 28 = 1386; 1386 - 252 x 288 / 45 = -226.8 <= 0,
//    so the species order is turned round: Big2 Big1 Wide7 .. Wide1.
TEST(Divisive, UserCutLevelsOrderTheTableAsTheMethodDoes) {
  TwinspanRun dune({"TwinSpanCutLevel=3"});
  const char* const cuts[] = {"0", "1.5", "4.5"};
  for (std::size_t k = 0; k < 3; ++k) dune.options.TwinSpanOptions.CutLevels[k] = cuts[k];
  ASSERT_TRUE(dune.go()) << dune.error();
  EXPECT_NE(dune.result().find("Pseudospecies cut levels:     0.000     1.500     4.500\r\n"),
            std::string::npos);
  expectReferenceTable(::dune(), dune.result());

  std::vector<double> v;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) v.push_back(i < 6 ? (j < 2 ? 5.0 : 0.0) : (j < 2 ? 0.0 : 1.0));
  std::vector<std::string> species{"Big1", "Big2"};
  for (int j = 1; j <= 7; ++j) species.push_back("Wide" + std::to_string(j));
  const fw::eng::Matrix blocks = fwtest::matrixByRows(9, 9, v, {}, species);
  const char* const expected = "Big2 Big1 Wide7 Wide6 Wide5 Wide4 Wide3 Wide2 Wide1";

  TwinSettings s;
  s.cutLevels = {0, 3};
  s.maxLevel = 1;
  s.minGroup = 2;
  const DataSet d{"blocks", blocks, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}};
  const TwinResult r = d.run(s);
  EXPECT_EQ(d.quadrats(r.samples.order), "1 2 3 4 5 6 7 8 9");
  EXPECT_EQ(d.species(r.species.order), expected);
  EXPECT_TRUE(r.speciesReversed);

  TwinspanRun run(blocks, {"TwinSpanCutLevel=3", "Divisions=1", "GroupSize=2"});
  run.options.TwinSpanOptions.CutLevels[0] = "0";
  run.options.TwinSpanOptions.CutLevels[1] = "3";
  ASSERT_TRUE(run.go()) << run.error();
  std::vector<std::string> rows;
  for (const auto& w : twoWayRows(run.result()).species) rows.push_back(w.at(1));
  EXPECT_EQ(joined(rows), expected);
}

TEST(Divisive, OptionsOutOfBoundsAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::vector<std::string> cuts;
    const char* message;
  };
  const Case cases[] = {
      {"descending", {"TwinSpanCutLevel=3"}, {"5", "3"}, "Cut levels out of order"},
      {"gap", {"TwinSpanCutLevel=3"}, {"1", "", "3"}, "Cut levels out of order"},
      {"group size", {"GroupSize=1"}, {}, "Minimum group size for division out of bounds"},
      {"indicators", {"Indicators=16"}, {}, "Maximum number of indicators out of bounds"},
      {"species", {"Species=0"}, {}, "Maximum number of species in table out of bounds"},
      {"divisions", {"Divisions=15"}, {}, "Maximum level of divisions out of bounds"},
      // Levels and values are compared in whole thousandths: levels between two of them are
      // refused by name, with what they would be taken as (0.0025 half up to 0.003, though
      // single precision holds it a hair below), under a heading of their own: they ascend.
      {"levels below a thousandth",
       {"TwinSpanCutLevel=3"},
       {"0", "0.000002", "0.000005", "0.00001", "0.00002"},
       "Cut levels must be whole numbers of thousandths, please try again.\r\nCut levels 2e-06, "
       "5e-06, 1e-05 and 2e-05 "
       "are not whole numbers of thousandths, the step in which levels and values are compared "
       "(taken as 0, 0, 0 and 0).\r\nChoose levels in whole thousandths (such as 0.001, "
       "0.025, 2.5), or multiply the data by a constant first (by 1000, with Modify, Multiply Or "
       "Add A "
       "Constant) and the levels with it.\r\n"},
      {"a level between two thousandths",
       {"TwinSpanCutLevel=3"},
       {"0", "0.001", "0.0025", "0.005"},
       "Cut levels must be whole numbers of thousandths, please try again.\r\nCut level 0.0025 "
       "is not a whole number of thousandths, the step in which levels and "
       "values are compared (taken as 0.003)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwinspanRun run;
    run.set(c.settings);
    for (std::size_t k = 0; k < c.cuts.size(); ++k)
      run.options.TwinSpanOptions.CutLevels[k] = c.cuts[k];
    EXPECT_FALSE(run.go());
    EXPECT_NE(run.error().find(c.message), std::string::npos) << run.error();
    EXPECT_EQ(run.result().find("TWO-WAY TABLE"), std::string::npos);
  }
}

// Every level is shown with its digits, a level of 0.001 apart from 0 is one of its own,
// and the species the table's limit leaves out are named (dune's three species found in
// one quadrat alone: Chenalbu, Cirsarve, Empenigr, against two or more for the others).
TEST(Divisive, TheReportShowsEveryLevelAndNamesTheSpeciesLeftOutOfTheTable) {
  const struct {
    std::vector<std::string> cuts;
    const char* shown;
  } cases[] = {
      {{"0", "0.001"}, "Pseudospecies cut levels:     0.000     0.001\r\n"},
      {{"0", "20000000"}, "Pseudospecies cut levels:     0.000 20000000.\r\n"},
      {{"1", "10000000"}, "Pseudospecies cut levels:     1.000 10000000.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TwinspanRun run({"TwinSpanCutLevel=3"});
    for (std::size_t k = 0; k < c.cuts.size(); ++k)
      run.options.TwinSpanOptions.CutLevels[k] = c.cuts[k];
    ASSERT_TRUE(run.go()) << run.error();
    EXPECT_NE(run.result().find(c.shown), std::string::npos) << run.result().substr(0, 1200);
  }

  TwinspanRun all;
  ASSERT_TRUE(all.go()) << all.error();
  EXPECT_EQ(all.result().find("left out of the table"), std::string::npos);
  TwinspanRun limited({"Species=27"});
  ASSERT_TRUE(limited.go()) << limited.error();
  EXPECT_NE(limited.result().find("  3 species left out of the table, which shows the 27 most "
                                  "frequent:\r\n Chenalbu Cirsarve Empenigr\r\n"),
            std::string::npos);
  EXPECT_EQ(twoWayRows(limited.result()).species.size(), 27u);
}

// Levels refused by name where they are no whole number of thousandths; those typed in
// thousandths run, whatever their digits or magnitude.
TEST(Divisive, CutLevelsBetweenThousandthsAreRefusedByName) {
  const struct {
    const char* level;
    bool runs;
  } cases[] = {{".02", true},      {"2.5", true},       {"0.1", true},     {"0.3", true},
               {"9999.999", true}, {"1E-3", true},      {"0.0025", false}, {"0.0005", false},
               {"1E-30", false},   {"999.9995", false}, {"2.0004", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    TwinspanRun run({"TwinSpanCutLevel=3"});
    run.options.TwinSpanOptions.CutLevels[0] = "0";
    run.options.TwinSpanOptions.CutLevels[1] = c.level;
    EXPECT_EQ(run.go(), c.runs) << run.error();
    if (c.runs) continue;
    EXPECT_NE(run.error().find("Cut level "), std::string::npos) << run.error();
    EXPECT_NE(run.error().find(" is not a whole number of thousandths"), std::string::npos)
        << run.error();
    EXPECT_EQ(run.result().find("TWO-WAY TABLE"), std::string::npos);
  }
}

// Proportions under the preset levels 0, 0.02, 0.05, 0.1 and 0.2, worked by hand: 0.0196,
// 0.0496, 0.0995 and 0.19996 lie below 0.02, 0.05, 0.1 and 0.2 by half a thousandth or
// less and count there (1000 v + 0.5 reaches the level's thousandths); 0.0194 (19.9) does
// not reach 0.02's 20, and 0.02, 0.05, 0.1 equal their levels. The report says so before
// the classification; dune's whole numbers say nothing.
TEST(Divisive, ValuesCountedAtALevelAboveThemAreNamedInTheReport) {
  const fw::eng::Matrix m = fwtest::matrixByRows(
      4, 3, {0.0196, 0.5, 0.0194, 0.02, 0.0496, 0, 0.1, 0.0995, 0.3, 0.19996, 0.0005, 0.05},
      {"Q1", "Q2", "Q3", "Q4"}, {"Aaa", "Bbb", "Ccc"});
  TwinspanRun run(m, {"TwinSpanCutLevel=1"});
  ASSERT_TRUE(run.go()) << run.error();
  const std::string note =
      "      15 pseudospecies present\r\n"
      "\r\n"
      "  Values and cut levels are compared in whole thousandths: 4 values lie below a cut\r\n"
      "  level by half a thousandth or less and count at that level:\r\n"
      "    Aaa      in Q1        0.0196 counted at 0.02\r\n"
      "    Bbb      in Q2        0.0496 counted at 0.05\r\n"
      "    Bbb      in Q3        0.0995 counted at 0.1\r\n"
      "    Aaa      in Q4        0.19996 counted at 0.2\r\n"
      "  To keep them below, multiply the data by 1000 first and choose levels 1000 times\r\n"
      "  larger.\r\n"
      "\r\n"
      "\r\n"
      "CLASSIFICATION OF SAMPLE UNITS\r\n";
  EXPECT_NE(run.result().find(note), std::string::npos) << run.result();

  TwinspanRun dune;
  ASSERT_TRUE(dune.go()) << dune.error();
  EXPECT_EQ(dune.result().find("compared in whole thousandths"), std::string::npos);
}

// The gauge advances through the classification of samples and species, in steps, to
// its end before the results are written; for dune (20 samples, 30 species) and for the
// deepest and the shallowest trees the options allow.
TEST(Divisive, GaugeAdvancesThroughTheClassification) {
  for (const char* divisions : {"Divisions=6", "Divisions=1", "Divisions=14"}) {
    SCOPED_TRACE(divisions);
    TwinspanRun run({divisions});
    ASSERT_TRUE(run.go()) << run.error();
    run.request.name = "DIVISIVE";
    const std::vector<std::string> calls = fwtest::gaugeCalls([&] { run.call(); });
    const auto classifying =
        std::find(calls.begin(), calls.end(), "UPDATE Classifying samples and species...");
    const auto writing = std::find(calls.begin(), calls.end(), "UPDATE Writing results...");
    ASSERT_NE(classifying, calls.end());
    ASSERT_NE(writing, calls.end());
    std::vector<int> positions;
    for (auto c = classifying + 1; c != writing; ++c) {
      ASSERT_EQ(c->rfind("GAUGE ", 0), 0u) << *c;
      positions.push_back(std::stoi(c->substr(6)));
    }
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 1000);
    // No jump over more than half the gauge; a tree of one level holds no more steps.
    if (std::string(divisions) != "Divisions=1") {
      EXPECT_GT(positions.size(), 4u);
      int before = 0;
      for (int p : positions) {
        EXPECT_LE(p - before, 500) << p;
        before = p;
      }
    }
  }
}

TEST(Divisive, CancelAtAnyGaugeCallLeavesNoTable) {
  TwinspanRun run;
  ASSERT_TRUE(run.go()) << run.error();
  run.request.name = "DIVISIVE";
  const int calls = static_cast<int>(fwtest::gaugeCalls([&] { run.call(); }).size());
  ASSERT_GT(calls, 3);
  const std::string before = run.result();
  for (int at = 0; at < calls; ++at) {
    SCOPED_TRACE(at);
    fs::remove(run / fw::files::kError);
    run.cancelAfter = at;
    run.call();
    EXPECT_EQ(run.error().rfind("Program interrupted by user.\r\n", 0), 0u) << run.error();
    EXPECT_EQ(run.result(), before);  // the report of the run before stays whole
  }
}

}  // namespace
