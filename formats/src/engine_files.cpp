// The table of each engine's files (see engine_files.h).
#include "fenwix/formats/engine_files.h"

#include <algorithm>

#include "fenwix/workfiles.h"

namespace fw {

namespace {

using namespace files;
using Names = std::vector<std::string>;

constexpr unsigned kBoth = kReadsMain | kReadsSecond;

Names configFiles() {
  Names n;
  for (int k = 1; k <= kMaxConfigAxes; ++k) n.push_back(configFileName(k));
  return n;
}

Names joined(Names a, const Names& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void addOnce(Names& to, const Names& more) {
  for (const std::string& n : more)
    if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
}

std::vector<EngineFiles> makeTable() {
  const Names graphs = {kGraphRow, kGraphCol};
  const Names matrices = {kTemp, kTemp2};
  // NMS's report with its files: the starting configuration of its last run among them, which
  // the next run may start from (the setup names it as the file of starting coordinates).
  const Names nmsReport =
      joined({kGraphRow, kGraphCol, kTempStress, kNmsLog, kShepard, kStartConfig}, configFiles());
  const Names nestReport = {kSortedMatrix, kNestRows, kNestCols, kDiscrepancies};
  // The data saved for the randomized runs and the ranked distances the real runs share:
  // NMS removes both when it ends.
  const Names nmsScratch = {kMonteNms, kDissim};
  std::vector<EngineFiles> t = {
      {"SCALER",
       kReadsMain,
       {},
       joined(nmsReport, joined({kStress}, nmsScratch)),
       joined(nmsReport, {kStress}),
       nmsScratch},
      {"PLACER", kReadsMain, {kCalibWk1, kCalibGph}, {kScoreTemp}, {}, {kScoreTemp}},
      {"PRINAX", kReadsMain, {}, joined(graphs, {kRandEigs}), joined(graphs, {kRandEigs}), {}},
      {"DIRGRAD", kBoth, {}, joined(graphs, {kCcaLog}), graphs, {kCcaLog}},
      {"POLAR", kReadsMain, {kChoices}, graphs, graphs, {}},
      // The values a list import accepted stay beside the matrix it made (a failed import
      // removes them), and the export for a second stage stays for it: results, no scratch.
      {"PORTER", kBoth, {}, {kTemp, kTemp2, kTempDat, kDecoFil}, {}, {}},
      {"MODIFY", kBoth, {kChoices}, matrices, {}, {}},
      {"DETREND", kReadsNoMatrix, {kDecoFil}, graphs, graphs, {}},
      {"DIVISIVE", kReadsNoMatrix, {kDecoFil}, {}, {}, {}},
      {"LINKAGE",
       kBoth,
       {},
       {kDendrogram, kTwoWay, kPictTmp, kTemp2},
       {kDendrogram, kTwoWay},
       {kPictTmp}},
      {"ACCUM", kReadsMain, {}, {kSpeciesArea}, {kSpeciesArea}, {}},
      {"DENSITY", kBoth, {}, {kDistrib}, {kDistrib}, {}},
      {"NESTEDNESS", kReadsMain, {}, nestReport, nestReport, {}},
      {"RANKABUN", kReadsMain, {}, {kDominance}, {kDominance}, {}},
      {"GRPDIFF", kBoth, {}, {kTempFil}, {}, {kTempFil}},
      {"BLOCKED", kBoth, {}, {kTempFil}, {}, {kTempFil}},
      {"PERMANOVA", kBoth, {}, {}, {}, {}},
      {"MATCORR", kBoth, {}, {}, {}, {}},
      {"FIDELITY", kBoth, {}, {}, {}, {}},
      {"MARGINS", kReadsMain, {}, {}, {}, {}},
      {"DIGEST", kReadsMain, {}, matrices, {}, {}},
      {"JUMBLE", kBoth, {}, matrices, {}, {}},
      {"PAIRWISE", kReadsMain, {}, {}, {}, {}},
      {"PRODUCT", kBoth, {}, joined(matrices, graphs), graphs, {}},
      {"ROSTER", kReadsMain, {}, {}, {}, {}},
      // An add-in module: its matrices go out and come back as comma-delimited files; it may
      // write graph score files, which the program shows as after an ordination.
      {"",
       kBoth,
       {kWorkCsv, kWork2Csv},
       joined({kTemp, kTemp2, kTempCsv, kTemp2Csv, kWorkCsv, kWork2Csv}, graphs),
       graphs,
       {}},
  };
  return t;
}

}  // namespace

std::string configFileName(int axes) {
  std::string name = kConfigTemplate;
  name[name.find('X')] = static_cast<char>('0' + axes);
  return name;
}

const std::vector<EngineFiles>& allEngineFiles() {
  static const std::vector<EngineFiles> table = makeTable();
  return table;
}

const EngineFiles* engineFiles(std::string_view name) {
  for (const EngineFiles& e : allEngineFiles())
    if (e.name == name) return &e;
  return nullptr;
}

const std::vector<std::string>& runFiles() {
  static const Names names = {kResult, kError, kOptions, kOptionsError, kChoices, kReadLog};
  return names;
}

namespace {

// The names of one list of every engine's line, in the table's order, each once, after
// `first`.
Names everyEngines(Names EngineFiles::*list, Names first = {}) {
  for (const EngineFiles& e : allEngineFiles()) addOnce(first, e.*list);
  return first;
}

}  // namespace

const std::vector<std::string>& allReportCompanions() {
  static const Names names = everyEngines(&EngineFiles::companions);
  return names;
}

const std::vector<std::string>& allScratchFiles() {
  static const Names names = everyEngines(&EngineFiles::scratch);
  return names;
}

const std::vector<std::string>& allRunWrites() {
  static const Names names = everyEngines(&EngineFiles::writes, runFiles());
  return names;
}

}  // namespace fw
