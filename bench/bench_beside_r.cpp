// Whole engine jobs side by side with their R counterparts, one line of the table
// below per engine: the same synthetic community matrix (and, where the job needs
// one, a second matrix of four groups or of three environmental variables) goes to
// the engine through fenwix-run, on one thread and on all, and to R, where the
// analysis alone is timed inside the script (reading the data excluded). Each side
// prints one number of its result, so a reader sees that both did the same job.
//
// Sizes 200 and 1,000 units by 100 species by default; FW_BENCH_SIZES chooses
// others, e.g. "200,1000,3000"; FW_BENCH_ENGINES limits the engines, e.g.
// "PRINAX,MATCORR"; FW_BENCH_ROUNDS the rounds (5). Each round times the engine on one
// thread, on all and R in turn; the medians are printed with their ranges, the ratio is
// the median of the rounds' ratios of the engine on all threads over R.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/engine/parallel.h"
#include "fenwix/results/dendfile.h"
#include "support/side_by_side.h"

namespace {

using namespace fw::bench;

enum class Second { None, Groups, Environment };

struct Job {
  const char* engine;
  const char* what;      // what is compared, as printed
  const char* settings;  // "--set" arguments
  Second second;
  const char* rPackage;
  const char* rJob;  // R lines that set `t` (system.time) and `key`
  const char* file;  // the engine's file that holds its key number, under the job's folder
  const char* key;   // a pattern whose first group is that number
  std::string (*read)(const fs::path& dir) = nullptr;  // or the function that finds it
};

// Units in the group of unit 1 when the tree is cut into two groups: every fusion
// of DENDPREP.DEN but the last, replayed.
std::string firstOfTwoGroups(const fs::path& dir) {
  fw::dendro::Dendrogram d;
  if (!fw::dendro::readDendrogram(dir / "one" / "DENDPREP.DEN", d)) return "?";
  const std::vector<fw::dendro::Fusion>& f = d.tree.fusions;
  std::vector<int> group(static_cast<std::size_t>(d.tree.items()));
  for (std::size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int>(i);
  for (std::size_t k = 0; k + 1 < f.size(); ++k) {
    const int from = group[static_cast<std::size_t>(f[k].second)];
    const int to = group[static_cast<std::size_t>(f[k].first)];
    std::replace(group.begin(), group.end(), from, to);
  }
  return std::to_string(std::count(group.begin(), group.end(), group[0]));
}

// The grouping variable is the second matrix's first column, "Sp1"; the
// environmental matrix has three columns. Sorensen is Bray-Curtis in R.
// The modified matrix's first value (MODIFY writes TEMP.WK1).
std::string firstValue(const fs::path& dir) {
  const double v = firstCell(dir / "one" / "TEMP.WK1");
  if (std::isnan(v)) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

const Job kJobs[] = {
    {"PRINAX", "PCA of the correlation matrix against prcomp(scale. = TRUE); first eigenvalue", "",
     Second::None, "stats", "t <- system.time(p <- prcomp(x, scale. = TRUE))\nkey <- p$sdev[1]^2\n",
     "one/RESULT.TXT", R"(Cum\.% of Var\.\s+Eigenvalue\s*\n-+\s*\n\s*1\s+(\S+))"},
    {"LINKAGE",
     "Sorensen, group average, against hclust(\"average\") of the squared vegdist(\"bray\") "
     "(the engine fuses on squared distances); units in unit 1's group of two",
     "--set ClustrDistance=0 --set ClustrMethod=3", Second::None, "vegan",
     "t <- system.time(h <- hclust(vegdist(x, 'bray')^2, 'average'))\n"
     "key <- sum(cutree(h, 2) == cutree(h, 2)[1])\n",
     "one/RESULT.TXT", "", firstOfTwoGroups},
    {"PAIRWISE",
     "Sorensen distance matrix written as CSV, against vegdist(\"bray\") + write.csv; "
     "distance of units 1 and 2",
     "--set Distance=0 --set WriteTo=1 --set SpreadsheetFileType=1 --set "
     "WriteSpreadsheetFile={dir}/DIST.CSV",
     Second::None, "vegan",
     "t <- system.time({d <- vegdist(x, 'bray')\n"
     "write.csv(as.matrix(d), 'r_dist.csv')})\nkey <- d[1]\n",
     "DIST.CSV", R"(\nU1,0\.?,([^,\s]+))"},
    {"PERMANOVA", "one-way, Sorensen, 999 permutations, against adonis2(by = \"terms\"); pseudo-F",
     "--set PerMANOVADesign=0 --set PerMANOVAFactor1=Sp1 --set PerMANOVADistance=0 --set "
     "PerMANOVARandomizationTest=1 --set PerMANOVARandomizationRuns=999 --set "
     "PerMANOVARandomOption=1 --set PerMANOVARandomSeeds=1234",
     Second::Groups, "vegan",
     "t <- system.time(a <- adonis2(x ~ g, permutations = 999, method = 'bray'))\n"
     "key <- a$F[1]\n",
     "one/RESULT.TXT", R"(\n\s*Sp1\s+\S+\s+\S+\s+\S+\s+(\S+))"},
    // GRPDIFF's p-value comes from the statistic's exact moments, with no permutations:
    // its counterpart draws none either. Without permutations mrpp leaves A undefined (its
    // expected delta is the permutations' mean), so A is taken against the exact expected
    // delta, the mean of all distances, inside the timing.
    {"GRPDIFF",
     "MRPP, Sorensen, p from exact moments, against mrpp(vegdist(\"bray\"), permutations = 0) "
     "with A against the mean distance; A",
     "--set MRPPGroupingMatrix=1 --set MRPPVarName=Sp1 --set MRPPDistance=0", Second::Groups,
     "vegan",
     "t <- system.time({d <- vegdist(x, 'bray')\n"
     "m <- mrpp(d, g, permutations = 0)\nA <- 1 - m$delta / mean(d)})\nkey <- A\n",
     "one/RESULT.TXT", R"(agreement, A =\s*(\S+))"},
    {"MATCORR", "Mantel, Sorensen against Euclidean, 999 randomizations, against mantel(); r",
     "--set MainMantelDistance=0 --set SecondMantelDistance=3 --set "
     "MantelRandomizationTest=1 --set MantelRandomizationRuns=999 --set MantelRandomOption=1 "
     "--set MantelRandomSeeds=1234",
     Second::Environment, "vegan",
     "t <- system.time(m <- mantel(vegdist(x, 'bray'), dist(e), permutations = 999))\n"
     "key <- m$statistic\n",
     "one/RESULT.TXT", R"((\S+) = r = Standardized)"},
    // The same test with a tenth of the randomizations, so that both sides show what their
    // randomizations cost beside the rest of the job.
    {"MATCORR", "Mantel, Sorensen against Euclidean, 99 randomizations, against mantel(); r",
     "--set MainMantelDistance=0 --set SecondMantelDistance=3 --set "
     "MantelRandomizationTest=1 --set MantelRandomizationRuns=99 --set MantelRandomOption=1 "
     "--set MantelRandomSeeds=1234",
     Second::Environment, "vegan",
     "t <- system.time(m <- mantel(vegdist(x, 'bray'), dist(e), permutations = 99))\n"
     "key <- m$statistic\n",
     "one/RESULT.TXT", R"((\S+) = r = Standardized)"},
    {"FIDELITY",
     "indicator values, 999 randomizations, against labdsv::indval; indicator value of species 1",
     "--set MRPPGroupingMatrix=1 --set MRPPVarName=Sp1 --set IndicatorRandomizationTest=1 --set "
     "IndicatorRandomizationRuns=999 --set IndicatorRandomOption=1 --set "
     "IndicatorRandomSeeds=1234",
     Second::Groups, "labdsv",
     "t <- system.time(v <- indval(as.data.frame(x), g, numitr = 1000))\n"
     "key <- 100 * max(v$indval[1, ])\n",
     "one/RESULT.TXT", R"(Value \(IV\)[^\n]*\n-[^\n]*\n\s*1 Sp1\s+\S+\s+(\S+))"},
    {"MODIFY",
     "general relativization by rows, p = 1, against decostand(\"total\") + write.csv; "
     "first value",
     "--set ModifyOption=0 --set TransOption=7 --set RelPValue=1 --set RowCol=0", Second::None,
     "vegan",
     "t <- system.time({y <- decostand(x, 'total')\n"
     "write.csv(y, 'r_modified.csv')})\nkey <- y[1, 1]\n",
     "", "", firstValue},
    {"MODIFY",
     "relativization by column maxima, against decostand(\"max\") + write.csv; first "
     "value",
     "--set ModifyOption=0 --set TransOption=8 --set RowCol=1", Second::None, "vegan",
     "t <- system.time({y <- decostand(x, 'max')\n"
     "write.csv(y, 'r_modified.csv')})\nkey <- y[1, 1]\n",
     "", "", firstValue},
};

std::vector<std::string> listFrom(const char* variable, std::vector<std::string> fallback) {
  const char* given = std::getenv(variable);
  if (!given) return fallback;
  std::vector<std::string> out;
  std::istringstream in(given);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

std::string keyOf(const fs::path& dir, const Job& job) {
  if (job.read) return job.read(dir);
  std::ifstream in(dir / job.file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::smatch m;
  return std::regex_search(all, m, std::regex(job.key)) ? m[1].str() : "?";
}

void runJob(const Job& job, const fs::path& driver, const fs::path& dir, int n, int threads) {
  std::string settings = job.settings;
  if (const auto at = settings.find("{dir}"); at != std::string::npos)
    settings.replace(at, 5, dir.string());
  std::string rRead = "x <- as.matrix(read.csv('main.csv', header = FALSE))\n";
  if (job.second == Second::Groups) {
    writeInputs(dir, "second", groups(n), n, 1);
    rRead += "g <- factor(read.csv('second.csv', header = FALSE)[, 1])\n";
  } else if (job.second == Second::Environment) {
    writeInputs(dir, "second", environment(n), n, 3);
    rRead += "e <- as.matrix(read.csv('second.csv', header = FALSE))\n";
  }
  if (job.second != Second::None) settings += " --second " + (dir / "second.wk1").string();
  const bool withR = haveR(job.rPackage);
  const std::string script =
      "suppressPackageStartupMessages({library(vegan)\n" +
      std::string(job.rPackage == std::string("labdsv") ? "library(labdsv)\n" : "") + "})\n" +
      rRead + "set.seed(1)\n" + job.rJob + "cat(sprintf('%.3f %.6g\\n', t[['elapsed']], key))\n";
  std::string ours = "?", theirs = "?";
  const Rounds t = runRounds(
      roundsChosen(),
      [&] {
        const double s = timeEngine(driver, dir / "one", dir / "main.wk1", settings, job.engine, 1);
        ours = keyOf(dir, job);
        return s;
      },
      [&] {
        return timeEngine(driver, dir / "all", dir / "main.wk1", settings, job.engine, threads);
      },
      rRound(withR, dir, script, theirs));
  std::printf("  %-9s n = %4d  key: ours %s, R %s\n", job.engine, n, ours.c_str(),
              withR ? theirs.c_str() : "(not installed)");
  printRounds(t, threads, "R");
}

}  // namespace

int main() {
  const fs::path driver = engineDriver();
  if (driver.empty()) return 0;
  if (!haveR("vegan")) std::printf("Rscript or vegan not installed: engine times only.\n");
  std::vector<std::string> names;
  for (const Job& job : kJobs) names.push_back(job.engine);
  names = listFrom("FW_BENCH_ENGINES", names);
  const std::vector<std::string> sizes = listFrom("FW_BENCH_SIZES", {"200", "1000"});
  constexpr int kSpecies = 100;
  const int threads = fw::eng::workerCount();
  const fs::path dir = fs::temp_directory_path() / ("fenwix_bench_r_" + std::to_string(getpid()));
  for (const Job& job : kJobs) {
    bool chosen = false;
    for (const std::string& name : names) chosen = chosen || name == job.engine;
    if (!chosen) continue;
    std::printf("%s: %s\n", job.engine, job.what);
    for (const std::string& size : sizes) {
      const int n = std::atoi(size.c_str());
      if (n < 8) continue;
      fs::create_directories(dir);
      writeInputs(dir, "main", makeMatrix(n, kSpecies, 42), n, kSpecies);
      runJob(job, driver, dir, n, threads);
      fs::remove_all(dir);
    }
  }
  return 0;
}
