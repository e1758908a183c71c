// NESTEDNESS's whole job side by side with vegan: the discrepancy of synthetic
// community matrices read as presences (200 and 1,000 units by 100 species, and
// 3,000 units by 300 species) with its 9,999 null matrices of the observed species
// frequencies, on one thread and on all, through fenwix-run, against
// oecosimu(x > 0, nesteddisc, method = "c0") timed inside R where /usr/bin/Rscript and
// vegan are installed. 9,999 null matrices would keep R busy for many minutes a round, so
// R's time for 9,999 is estimated from two runs of oecosimu in one script, with few and
// with many null matrices (9 and 249 at 200 units, 9 and 499 at 1,000). The slope of
// time over count is the time of one null matrix, but it is never taken above the larger
// run's time over its count (noise in the small run could make it so), and the fixed
// cost (the observed statistic, the set-up) is what the larger run took beyond its null
// matrices. So fixed + 9,999 x per matrix (printed with both parts) gives the larger
// run's own time at its count, never more. There is no R run at 3,000 units. Both print
// the observed discrepancy (nesteddisc orders tied columns its own way, so the two may
// differ a little). FW_BENCH_NESTED_SIZES limits the sizes, e.g. "200,1000".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/engine/parallel.h"
#include "support/side_by_side.h"

namespace {

using namespace fw::bench;

struct Size {
  int n, p;
  int rFew, rMore;  // null matrices of R's two runs; 0: no R run
};

// The observed discrepancy from the result file's line "... = Discrepancy observed = d(A)".
std::string observed(const fs::path& work) {
  std::ifstream result(work / "RESULT.TXT");
  for (std::string line; std::getline(result, line);)
    if (line.find("Discrepancy observed") != std::string::npos) {
      std::istringstream in(line);
      std::string value;
      in >> value;
      return value;
    }
  return "?";
}

}  // namespace

int main() {
  const fs::path driver = engineDriver();
  if (driver.empty()) return 0;
  const std::vector<Size> sizes = sizesChosen<Size>(
      {{200, 100, 9, 249}, {1000, 100, 9, 499}, {3000, 300, 0, 0}}, "FW_BENCH_NESTED_SIZES");
  const bool withR = haveR("vegan");
  const int threads = fw::eng::workerCount();
  const fs::path dir =
      fs::temp_directory_path() / ("fenwix_bench_nested_" + std::to_string(getpid()));
  std::printf(
      "NESTEDNESS (9,999 null matrices) against vegan::oecosimu(nesteddisc, \"c0\"), R's time "
      "for 9,999 null matrices estimated as its fixed cost + 9,999 x the time of one\n");
  for (const Size& s : sizes) {
    fs::create_directories(dir);
    writeInputs(dir, "main", makeMatrix(s.n, s.p, 42), s.n, s.p);
    const std::string script =
        "suppressPackageStartupMessages(library(vegan))\n"
        "x <- as.matrix(read.csv('main.csv', header = FALSE)) > 0\n"
        "set.seed(1)\n"
        "few <- system.time(o <- oecosimu(x, nesteddisc, method = 'c0', nsimul = " +
        std::to_string(s.rFew) +
        "))[['elapsed']]\n"
        "set.seed(1)\n"
        "more <- system.time(oecosimu(x, nesteddisc, method = 'c0', nsimul = " +
        std::to_string(s.rMore) +
        "))[['elapsed']]\n"
        "per <- min((more - few) / " +
        std::to_string(s.rMore - s.rFew) + ", more / " + std::to_string(s.rMore) +
        ")\n"
        "fixed <- more - " +
        std::to_string(s.rMore) +
        " * per\n"
        "cat(sprintf('%.3f %g %.5f %.3f\\n', fixed + 9999 * per, o$statistic$statistic, per, "
        "fixed))\n";
    std::string d = "?", rd = "?";
    std::vector<std::string> rParts;  // each round's "per matrix, fixed"
    const Rounds t = runRounds(
        roundsChosen(),
        [&] {
          const double seconds =
              timeEngine(driver, dir / "one", dir / "main.wk1", "", "NESTEDNESS", 1);
          d = observed(dir / "one");
          return seconds;
        },
        [&] {
          return timeEngine(driver, dir / "all", dir / "main.wk1", "", "NESTEDNESS", threads);
        },
        withR && s.rFew > 0 ? std::function<double()>([&] {
          const std::string reply = runR(dir, script);
          std::istringstream in(reply);
          double seconds = -1;
          std::string per, fixed;
          if (!(in >> seconds >> rd >> per >> fixed)) {
            std::printf("      R did not run: %s\n", reply.c_str());
            return -1.0;
          }
          rParts.push_back(per + " s a matrix, fixed " + fixed + " s");
          return seconds;
        })
                            : std::function<double()>());
    std::printf("  %4d x %3d  discrepancy: ours %s, R %s\n", s.n, s.p, d.c_str(), rd.c_str());
    for (const std::string& part : rParts) std::printf("      R: %s\n", part.c_str());
    printRounds(t, threads, "oecosimu, fixed + 9,999 x one");
    fs::remove_all(dir);
  }
  if (!withR) std::printf("  Rscript or vegan not installed: no side-by-side run.\n");
  return 0;
}
