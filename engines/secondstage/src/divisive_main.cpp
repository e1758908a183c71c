// DIVISIVE: the second stage of the TWINSPAN command. Reads the options (cut levels,
// the limits of the divisions) and DECO.FIL, classifies the sample units and the
// species, and writes RESULT.TXT: banner, header, the options, each division of the
// sample units with its indicators, borderline and misclassified units, the end groups,
// the species' divisions, and the two-way table. Everything is computed before
// anything but the header is written, so a cancel leaves no half-written result.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "deco_input.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/formats/text.h"
#include "fenwix/options/cut_levels.h"
#include "fenwix/options/ranges.h"
#include "fenwix/secondstage/twinspan.h"

namespace {

using namespace fw::eng;
using fw::sst::Category;
using fw::sst::Division;
using fw::sst::TwinResult;
using fw::sst::TwinSettings;

constexpr const char* kCaptionClassifying = "Classifying samples and species...";
constexpr const char* kCaptionWriting = "Writing results...";
constexpr std::size_t kRule = 72;
constexpr int kNamesPerLine = 8;
constexpr int kTableLead = 15;            // "  12 Achimill  " before the cells of a species row
constexpr std::size_t kRaisedShown = 10;  // values counted at a level above them, listed

// The cut-level choices of the setup dialog (TwinSpanCutLevel less one).
const std::vector<double> kPresetLevels[] = {{0, 2, 5, 10, 20}, {0, 0.02, 0.05, 0.10, 0.20}, {0}};
constexpr int kUserLevels = 3;

struct Settings {
  TwinSettings twin;
  std::string description;
};

// The user's levels: ascending from the first slot; an empty slot (read as 0) after
// the first ends them, and nothing but empty slots may follow.
bool userLevels(const decltype(Options::NineUserCutLevels)& slots, std::vector<double>& out) {
  out.assign(1, slots[0]);
  if (!(slots[0] >= 0.0f)) return false;
  bool ended = false;
  for (std::size_t k = 1; k < slots.size(); ++k) {
    if (slots[k] == 0.0f) {
      ended = true;
      continue;
    }
    if (ended || !(slots[k] > out.back())) return false;
    out.push_back(slots[k]);
  }
  return true;
}

// A level as the user wrote it: the shortest digits that give it back.
std::string levelText(double level) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(level));
  return {buf, r.ptr};
}

// A list of texts joined as a sentence names them: "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t k = 0; k < items.size(); ++k)
    out += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
  return out;
}

// Values and levels are compared in whole thousandths, where a level between two of them
// would be taken as the nearer one and the values between with it. The levels that are
// no whole number of thousandths, named with what they would be taken as, or an empty text.
std::string levelsBetweenThousandths(const std::vector<double>& levels) {
  std::vector<std::string> named, taken;
  for (double c : levels) {
    if (fw::opt::wholeThousandths(c)) continue;
    named.push_back(levelText(c));
    taken.push_back(levelText(fw::sst::thousandths(c) / 1000.0));
  }
  if (named.empty()) return {};
  const bool one = named.size() == 1;
  return std::string(one ? "Cut level " : "Cut levels ") + listed(named) +
         (one ? " is not a whole number" : " are not whole numbers") +
         " of thousandths, the step in which levels and values are compared (taken as " +
         listed(taken) + ").\nChoose levels in whole thousandths (such as 0.001, 0.025, 2.5), or " +
         "multiply the data by a constant first (by 1000, with Modify, Multiply Or Add A Constant) "
         "and " +
         "the levels with it.";
}

// Values and levels are compared in thousandths: levels that fall on the same
// thousandth are one level to the method, and their pseudospecies would be the same
// species counted again. The first such run of levels, or an empty text.
std::string levelsFallingTogether(const std::vector<double>& levels) {
  for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
    std::size_t end = k + 1;
    while (end < levels.size() &&
           fw::sst::thousandths(levels[end]) == fw::sst::thousandths(levels[k]))
      ++end;
    if (end == k + 1) continue;
    std::string names;
    for (std::size_t j = k; j < end; ++j)
      names += (j == k ? "" : j + 1 == end ? " and " : ", ") + levelText(levels[j]);
    return "Cut levels " + names + " are the same to the thousandth, the step in which " +
           "levels and values are compared; choose levels at least 0.001 apart, or multiply " +
           "the data by a constant first.";
  }
  return {};
}

void readSettings(RunContext& ctx) {
  Options o;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  Settings s;
  s.description = o.Description;
  const int choice = o.TwinSpanCutLevel - 1;
  if (choice == kUserLevels) {
    if (!userLevels(o.NineUserCutLevels, s.twin.cutLevels)) return ctx.fail(kErrCutLevels);
  } else if (choice >= 0 && choice < kUserLevels) {
    s.twin.cutLevels = kPresetLevels[choice];
  } else {
    return ctx.fail(kErrCutLevels);
  }
  for (const std::string& why :
       {levelsBetweenThousandths(s.twin.cutLevels), levelsFallingTogether(s.twin.cutLevels)}) {
    if (why.empty()) continue;
    ctx.fail(kErrCutLevelsThousandths);
    ctx.err.detail = why;
    return;
  }
  // Each limit in the range its dialog allows; one outside it fails with its own message and a
  // line naming the option, the value and the range.
  struct Limit {
    std::string_view key;
    std::int32_t value;
    int code;
    int* into;
  };
  const Limit limits[] = {
      {"GroupSize", o.GroupSize, kErrGroupSize, &s.twin.minGroup},
      {"Indicators", o.Indicators, kErrIndicators, &s.twin.indicators},
      {"Species", o.Species, kErrSpeciesInTable, &s.twin.maxSpecies},
      {"Divisions", o.Divisions, kErrDivisions, &s.twin.maxLevel},
  };
  for (const Limit& l : limits) {
    const fw::opt::Range& range = fw::opt::rangeOf(l.key);
    if (l.value < range.lo || l.value > range.hi) {
      ctx.fail(l.code);
      ctx.err.detail =
          "The option " + fw::opt::outOfRange(l.key, std::to_string(l.value), range) + ".";
      return;
    }
    *l.into = l.value;
  }
  ctx.options = s;
}

std::string pseudoName(const Matrix& m, const TwinResult& r, int pseudo) {
  const fw::sst::Pseudospecies& p = r.pseudo[static_cast<std::size_t>(pseudo)];
  return std::string(fw::text::trimRight(m.colname[static_cast<std::size_t>(p.species)])) +
         std::to_string(p.level);
}

void writeNames(TextOut& out, const std::vector<std::string>& names,
                const std::vector<int>& items) {
  std::string line;
  for (std::size_t k = 0; k < items.size(); ++k) {
    putX(line, 1);
    putA(line, names[static_cast<std::size_t>(items[k])], 8);
    if ((k + 1) % kNamesPerLine == 0 || k + 1 == items.size()) {
      out.line(line);
      line.clear();
    }
  }
}

// Values that the comparison in thousandths counts at a level they lie below (by half a
// thousandth or less), said once before the classification: how many, and the first.
void writeRaised(TextOut& out, const TwinResult& r, const Matrix& m,
                 const std::vector<double>& levels) {
  if (r.raised.empty()) return;
  const std::size_t n = r.raised.size();
  out.line();
  out.line("  Values and cut levels are compared in whole thousandths: " + std::to_string(n) +
           (n == 1 ? " value lies" : " values lie") + " below a cut");
  out.line(std::string("  level by half a thousandth or less and ") +
           (n == 1 ? "counts" : "count") + " at that level" +
           (n > kRaisedShown ? " (the first " + std::to_string(kRaisedShown) + " shown):" : ":"));
  for (std::size_t k = 0; k < n && k < kRaisedShown; ++k) {
    const fw::sst::RaisedValue& v = r.raised[k];
    std::string line = "    ";
    putA(line, m.colname[static_cast<std::size_t>(v.species)], 8);
    line += " in ";
    putA(line, m.rowname[static_cast<std::size_t>(v.sample)], 8);
    line += "  " + levelText(v.value) + " counted at " +
            levelText(levels[static_cast<std::size_t>(v.level - 1)]);
    out.line(line);
  }
  out.line("  To keep them below, multiply the data by 1000 first and choose levels 1000 times");
  out.line("  larger.");
}

void writeOptions(TextOut& out, const Settings& s, const Matrix& m, int pseudospecies) {
  out.line();
  out.write("(A80)", {s.description});
  out.line();
  std::string cuts = "Pseudospecies cut levels:";
  // Three decimals where they show the level; a level they would show as 0.000, or
  // one too wide for the field, keeps its digits in another form.
  for (double c : s.twin.cutLevels) {
    std::string field;
    putF(field, c, 10, 3);
    const std::size_t first = field.find_first_not_of(' ');
    double shown = -1.0;
    if (first != 0 && first != std::string::npos)
      std::from_chars(field.data() + first, field.data() + field.size(), shown);
    if (static_cast<float>(shown) == static_cast<float>(c))
      cuts += field;
    else
      putReportValue(cuts, c, 10, 3);
  }
  out.line(cuts);
  out.write("(A,I6)", {"Maximum number of indicators per division:  ", s.twin.indicators});
  out.write("(A,I6)", {"Maximum level of divisions:                 ", s.twin.maxLevel});
  out.write("(A,I6)", {"Minimum group size for division:            ", s.twin.minGroup});
  out.write("(A,I6)", {"Maximum number of species in final table:   ", s.twin.maxSpecies});
  out.line();
  out.write("(I8,1X,A)", {m.nrows, "sample units"});
  out.write("(I8,1X,A)", {m.ncols, "species"});
  out.write("(I8,1X,A)", {pseudospecies, "pseudospecies present"});
}

std::string groupLabel(int group) {
  std::string c = "*";
  std::string bits;
  for (; group > 1; group /= 2) bits.insert(bits.begin(), static_cast<char>('0' + group % 2));
  return c + bits;
}

// The items of `d` in either of two categories, in item order.
std::vector<int> itemsIn(const Division& d, Category a, Category b) {
  std::vector<int> items = d.itemsOf(a);
  const std::vector<int> more = d.itemsOf(b);
  items.insert(items.end(), more.begin(), more.end());
  std::sort(items.begin(), items.end());
  return items;
}

// A division of the sample units (`names` the row names) or of the species (the column
// names, divided without indicators).
void writeDivision(TextOut& out, const Division& d, const Matrix& m, const TwinResult& r,
                   const std::vector<std::string>& names) {
  const bool species = &names == &m.colname;
  const int n = static_cast<int>(d.negative.size() + d.positive.size());
  out.line();
  out.write("(A,I4,A,I5,A,A)",
            {"DIVISION", d.group, "  (N=", n, ")  i.e. group ", groupLabel(d.group)});
  out.write("(A,F9.4,A,I6)", {"  Eigenvalue", d.eigenvalue, "  at iteration", d.steps});
  if (d.indicators.empty()) {
    if (!species) out.line("  No indicators: the sides follow the refined ordination");
  } else {
    out.line("  Indicators, together with their sign:");
    std::string line = "  ";
    for (const auto& ind : d.indicators)
      line += " " + pseudoName(m, r, ind.pseudo) + (ind.sign < 0 ? "(-)" : "(+)");
    out.line(line);
    out.write("(A,I4,A,I4)", {"  Maximum indicator score for negative group", d.threshold - 1,
                              "   Minimum indicator score for positive group", d.threshold});
  }
  out.line();
  out.write("(A,I5,A,I5,A,A)", {"  Items in negative group", 2 * d.group, "  (N=",
                                d.negative.size(), ")  i.e. group ", groupLabel(2 * d.group)});
  writeNames(out, names, d.negative);
  out.write("(A,I5,A,I5,A,A)", {"  Items in positive group", 2 * d.group + 1, "  (N=",
                                d.positive.size(), ")  i.e. group ", groupLabel(2 * d.group + 1)});
  writeNames(out, names, d.positive);
  if (!d.hasThreshold) return;
  const std::vector<int> borderline =
      itemsIn(d, Category::BorderlineNegative, Category::BorderlinePositive);
  if (!borderline.empty()) {
    out.line("  Borderline (in the middle zones, placed by the indicator score):");
    writeNames(out, names, borderline);
  }
  const std::vector<int> misclassified =
      itemsIn(d, Category::MisclassifiedNegative, Category::MisclassifiedPositive);
  if (misclassified.empty()) {
    out.line("  No misclassified items (the indicator score agrees with the division)");
  } else {
    out.line("  Misclassified by the indicator score (kept in the group of the division):");
    writeNames(out, names, misclassified);
  }
}

// A group whose first axis had no spread stays whole.
void writeFlatGroup(TextOut& out, const fw::sst::Classification& c, int group) {
  const auto n = std::count(c.group.begin(), c.group.end(), group);
  out.line();
  out.write("(A,A,A,I5,A)", {"GROUP ", groupLabel(group), "  (N=", n,
                             ")  not divided: its ordination has no spread (eigenvalue 0)"});
}

void writeEndGroups(TextOut& out, const TwinResult& r, const Matrix& m) {
  out.line();
  out.line();
  out.line("END GROUPS OF SAMPLE UNITS");
  out.line(std::string(kRule, '-'));
  std::size_t k = 0;
  while (k < r.samples.order.size()) {
    const std::string& code = r.sampleCode[static_cast<std::size_t>(r.samples.order[k])];
    std::vector<int> members;
    for (; k < r.samples.order.size() &&
           r.sampleCode[static_cast<std::size_t>(r.samples.order[k])] == code;
         ++k)
      members.push_back(r.samples.order[k]);
    out.write("(A,A,A,I5,A)", {"  Group *", code, "  (N=", members.size(), ")"});
    writeNames(out, m.rowname, members);
  }
  out.line(std::string(kRule, '-'));
}

// The species' divisions, by their fidelity to the groups of sample units.
void writeSpecies(TextOut& out, const TwinResult& r, const Matrix& m) {
  out.line();
  out.line();
  out.line("CLASSIFICATION OF SPECIES");
  out.line(std::string(kRule, '-'));
  if (r.species.divisions.empty()) out.line("  No group could be divided.");
  for (const Division& d : r.species.divisions) writeDivision(out, d, m, r, m.colname);
  for (int g : r.species.flat) writeFlatGroup(out, r.species, g);
  out.line(std::string(kRule, '-'));
}

// The two-way table: sample names written downwards over their columns, one row per
// species with its highest pseudospecies level ("-" absent) and its group code, and the
// sample groups' codes downwards below.
void writeTable(TextOut& out, const TwinResult& r, const Matrix& m) {
  out.line();
  out.line();
  out.line("TWO-WAY TABLE");
  out.line(std::string(kRule, '-'));
  for (int c = 0; c < 8; ++c) {
    std::string line(kTableLead, ' ');
    for (int i : r.samples.order)
      line += m.rowname[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
    const auto end = line.find_last_not_of(' ');
    if (end != std::string::npos && end >= static_cast<std::size_t>(kTableLead))
      out.line(line.substr(0, end + 1));
  }
  out.line();
  for (int j : r.shownSpecies) {
    std::string line;
    putI(line, j + 1, 4);
    putX(line, 1);
    putA(line, m.colname[static_cast<std::size_t>(j)], 8);
    putX(line, 2);
    for (int i : r.samples.order) {
      const int l = r.cell[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      line += l > 0 ? static_cast<char>('0' + std::min(l, 9)) : '-';
    }
    line += "  " + r.speciesCode[static_cast<std::size_t>(j)];
    out.line(line);
  }
  out.line();
  std::size_t depth = 0;
  for (const auto& c : r.sampleCode) depth = std::max(depth, c.size());
  for (std::size_t d = 0; d < depth; ++d) {
    std::string line(kTableLead, ' ');
    for (int i : r.samples.order) {
      const std::string& c = r.sampleCode[static_cast<std::size_t>(i)];
      line += d < c.size() ? c[d] : ' ';
    }
    out.line(line);
  }
  out.line(std::string(kRule, '-'));
  // The table holds the most frequent species up to its limit; the others are named.
  std::vector<bool> shown(static_cast<std::size_t>(m.ncols), false);
  for (int j : r.shownSpecies) shown[static_cast<std::size_t>(j)] = true;
  std::vector<int> left;
  for (int j = 0; j < m.ncols; ++j)
    if (!shown[static_cast<std::size_t>(j)]) left.push_back(j);
  if (left.empty()) return;
  out.line("  " + std::to_string(left.size()) + " species left out of the table, which shows the " +
           std::to_string(r.shownSpecies.size()) + " most frequent:");
  writeNames(out, m.colname, left);
}

void divisive(RunContext& ctx) {
  if (!ctx.openResult()) return;
  if (!ctx.readOptions(readSettings)) return;
  const auto& s = std::any_cast<const Settings&>(ctx.options);
  ctx.banner(2, 10, " TWO-WAY INDICATOR SPECIES ANALYSIS (TWINSPAN) ");
  ctx.header();

  Matrix m;
  fw::sst::Community table;
  if (!fw::sst::readDecoFile(ctx, m, table)) return;
  if (m.nrows < 2 || m.ncols < 2) return ctx.fail(kErrTooSmall);

  if (!ctx.update(kCaptionClassifying)) return;
  TwinResult r;
  int lastPos = 0;
  const fw::sst::TwinStatus status = fw::sst::twinspan(
      table, s.twin, r, [&](long done, long total) { return !ctx.gauge(0, total, done, lastPos); });
  if (status.fault == fw::sst::TwinFault::EmptySample)
    return ctx.fail(kErrEmptyRow, CTX_NONE, status.sample);
  if (!status.ok()) return;
  if (!ctx.update(kCaptionWriting)) return;

  writeOptions(ctx.result, s, m, static_cast<int>(r.pseudo.size()));
  writeRaised(ctx.result, r, m, s.twin.cutLevels);
  ctx.result.line();
  ctx.result.line();
  ctx.result.line("CLASSIFICATION OF SAMPLE UNITS");
  ctx.result.line(std::string(kRule, '-'));
  if (r.samples.divisions.empty()) ctx.result.line("  No group could be divided.");
  for (const Division& d : r.samples.divisions) writeDivision(ctx.result, d, m, r, m.rowname);
  for (int g : r.samples.flat) writeFlatGroup(ctx.result, r.samples, g);
  writeEndGroups(ctx.result, r, m);
  writeSpecies(ctx.result, r, m);
  writeTable(ctx.result, r, m);
  ctx.banner(1, 10, " TWINSPAN completed ");
}

}  // namespace

FW_ENGINE_ENTRY(DIVISIVE, divisive)
