// ACCUM's whole job side by side with vegan's specaccum: species-area curves of
// synthetic community matrices of 200 and 1,000 units by 100 species and 3,000
// units by 300 species, on one thread and on all, through fenwix-run, against
// specaccum(x, method = "random", permutations = 500) timed inside R where
// /usr/bin/Rscript and vegan are installed. Both report the mean species count of
// half the units, printed beside the times. ACCUM does more than specaccum: for
// every size it also measures each subset's distance from the whole data set. R's
// exact curve (method = "exact", Kindt's formula) is timed beside it: it needs no
// random subsets and is much quicker, but it gives the expected count only, not the
// subsets' distances that ACCUM's random subsets are drawn for.
// The communities are those of seed 42, or of each seed FW_BENCH_SEEDS names
// (FW_BENCH_SEEDS=42,1,2,3,4 build/bench/bench_accum): a ratio holds on its community, and
// several give its range over communities.
//
// Measured on the shared 8-core build machine while seven other builds ran (load
// average about 24), so the figures are upper bounds; FW_BENCH_ACCUM_SIZES limits
// the sizes, e.g. "200,1000":
//   before the composite loop was turned (species outside, rows inside):
//     n = 200: 4.7 s on one thread
//   rows outside, species inside, vectorised (same bits):
//     n = 200: 0.48-0.59 s on one thread
// The subsets drawn without a branch on each draw's outcome, the random numbers made
// a block at a time (eight sequences side by side), the rows not drawn kept without a
// branch: the same numbers, rows and files. CPU time of one-thread runs (/usr/bin/time
// %U, 1,000 x 100, three runs each, before and after alternately) on the same machine
// at load average 23-25: before 7.54, 7.97, 7.68 s; after 6.10, 5.71, 6.73 s. The
// drawing alone (sizes 1 to 3,000 by 3, 50 subsets each, twice): 1.58 s -> 0.67 s;
// the drawing was 29 % of a one-thread run (perf) and is now 21 %, the rest of the
// serial part; the composites, on all cores, are 68 %.
//
// Then the drawing thread keeps only what fixes the random stream: it reads the numbers,
// made ahead a chunk at a time on helper threads (each chunk from its place in the stream,
// the three generators jumping there; the quotients of the generators' values looked up,
// not divided), stamps the rows a subset takes rather than clearing marks, and keeps the
// rows each subset draws; the cores that evaluate the subsets list the rows not drawn
// where a subset is those, and add up the composites sixteen subsets a group of columns
// at a time from a padded copy of the positive values; every file the same on one thread
// and on eight. Not niced, same machine, against the lead's quiet-machine figures at the
// start (1,000 x 100: 1 thread 5.77 s, 8 threads 1.75 s, specaccum 1.69 s, ratio 1.04;
// 3,000 x 300: 27.2 s on 8 threads):
//   load 4.3-5.3:  200 x 100: 1 thread 0.21 s, 8 threads 0.13 s, specaccum 0.35 s
//                  1,000 x 100: 1 thread 2.98 s, 8 threads 1.13 s, specaccum 1.49 s, ratio 0.76
//   load 1.7-2.6, fenwix-run alone on a matrix of the same kind: 1,000 x 100 on 8 threads
//                  0.70-0.75 s (3.3-3.5 s of CPU), on 1 thread 3.0 s
//   load 5-8:      3,000 x 300 (a matrix of the same kind), 8 threads 18.7 s (71.5 s of CPU)
// The run on all cores is bound by its CPU time and by the drawing thread (about 0.5 s of
// the 1,000-unit job): on a loaded machine the eight threads wait for cores while
// specaccum, on one core, keeps its time.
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
};

// The mean species count at m = n / 2 from SPPAREA.SPA's curve lines (the line of
// size m is line m + 1 after the head; its first field is the mean).
std::string halfwayMean(const fs::path& work, int n) {
  std::ifstream spa(work / "SPPAREA.SPA");
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(spa, line)) lines.push_back(line);
  const std::size_t at =
      lines.size() - static_cast<std::size_t>(n) + static_cast<std::size_t>(n / 2) - 1;
  if (at >= lines.size()) return "?";
  std::istringstream in(lines[at]);
  std::string first;
  in >> first;
  return first;
}

}  // namespace

int main() {
  const fs::path driver = engineDriver();
  if (driver.empty()) return 0;
  const std::vector<Size> sizes =
      sizesChosen<Size>({{200, 100}, {1000, 100}, {3000, 300}}, "FW_BENCH_ACCUM_SIZES");
  const bool withR = haveR("vegan");
  const int threads = fw::eng::workerCount();
  const fs::path dir =
      fs::temp_directory_path() / ("fenwix_bench_accum_" + std::to_string(getpid()));
  std::printf(
      "ACCUM (Sorensen) against vegan::specaccum(method = \"random\", permutations = 500)\n");
  const std::string script =
      "suppressPackageStartupMessages(library(vegan))\n"
      "x <- as.matrix(read.csv('main.csv', header = FALSE))\n"
      "set.seed(1)\n"
      "t <- system.time(a <- specaccum(x, method = 'random', permutations = 500))\n"
      "u <- system.time(b <- specaccum(x, method = 'exact'))\n"
      "cat(sprintf('%.3f %.3f %.2f %.2f\\n', t[['elapsed']], u[['elapsed']],\n"
      "            a$richness[nrow(x) %/% 2], b$richness[nrow(x) %/% 2]))\n";
  for (const unsigned seed : seedsChosen())
    for (const Size& s : sizes) {
      fs::create_directories(dir);
      std::printf("  community of seed %u\n", seed);
      writeInputs(dir, "main", makeMatrix(s.n, s.p, seed), s.n, s.p);
      std::string mean = "?", random = "?", exact = "?";
      std::vector<double> exactTimes;
      const Rounds t = runRounds(
          roundsChosen(),
          [&] {
            const double seconds =
                timeEngine(driver, dir / "one", dir / "main.wk1", "", "ACCUM", 1);
            mean = halfwayMean(dir / "one", s.n);
            return seconds;
          },
          [&] { return timeEngine(driver, dir / "all", dir / "main.wk1", "", "ACCUM", threads); },
          withR ? std::function<double()>([&] {
            const std::string reply = runR(dir, script);
            std::istringstream in(reply);
            double seconds = -1, exactSeconds = -1;
            if (!(in >> seconds >> exactSeconds >> random >> exact))
              std::printf("      R did not run: %s\n", reply.c_str());
            exactTimes.push_back(exactSeconds);
            return seconds;
          })
                : std::function<double()>());
      std::printf("  %4d x %3d  mean species at n/2: ours %s, specaccum random %s, exact %s\n", s.n,
                  s.p, mean.c_str(), random.c_str(), exact.c_str());
      printRounds(t, threads, "specaccum random");
      if (withR)
        std::printf("      specaccum exact %.3f s (median); ours on %d threads / exact %.2f\n",
                    median(exactTimes), threads, median(t.all) / median(exactTimes));
      fs::remove_all(dir);
    }
  if (!withR) std::printf("  Rscript or vegan not installed: no side-by-side run.\n");
  return 0;
}
