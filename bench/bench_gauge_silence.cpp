// The longest silence of the gauge in a run of each engine with a randomization test (the
// list fw::eng::kRandomizationTests): the longest time between two gauge calls of the run, or
// from its start to the first call, or from the last call to its end. A Cancel in the progress
// window, and fenwix-run's end on a signal, are answered at the next call: the longest silence
// is how long a user waits at most. Each engine runs through fenwix-run at 500 and at 3,000
// synthetic units (FW_BENCH_UNITS: others, comma-separated), on one thread and on all cores
// (FW_BENCH_THREADS=1 or =all: that side only), its calls read with their times from the
// gauge's log made a pipe. A second run of
// the same job is sent SIGTERM half way through: the time it takes to end is printed beside.
// FW_BENCH_DRIVER=<another build's fenwix-run> measures that build instead;
// FW_BENCH_PAIRED=<another build's fenwix-run> times each job with this build and that one in
// turn instead, on one thread and on all (FW_BENCH_ROUNDS rounds, 5; FW_BENCH_PAIRED_THREADS=1
// or =all: on that side only). FW_BENCH_KEEP=1 keeps
// the folder with the last inputs (main.wk1, second.wk1; its path is printed).
//   build/bench/bench_gauge_silence                 (FW_BENCH_ENGINES=SCALER,PRINAX: those)
//
// Figures: shared 8-core virtual machine with other builds running (load average 9 to 25),
// all cores, 17 December; the longest silence, the stage it fell in, and the time from
// SIGTERM half way through to the end. "Before" is the build whose NMS ranked a batch of
// randomized runs without a gauge call, and whose Mantel test computed the distances of the
// data's decimals without one; "after" this one:
//                 500 units: before  after  (SIGTERM after) | 3,000 units: before  after  (SIGTERM)
//   MATCORR                  0.04 s  0.05 s (0.01 s)        |  0.98 s  0.64 s (0.53 s) *
//   FIDELITY                 0.03 s  0.06 s                 |  0.04 s  0.26 s (start of the run)
//   PERMANOVA                0.03 s  0.03 s                 |  0.06 s  0.12 s (0.11 s)
//   PRINAX                   0.03 s  0.05 s (0.01 s)        |  0.09 s  0.10 s (0.03 s)
//   DIRGRAD                  0.05 s  0.04 s (0.01 s)        |  0.04 s  0.09 s (0.02 s)
//   SCALER                   3.48 s  0.19 s (0.27 s)        | 12.97 s  1.62 s (1.04 s) **
//   NESTEDNESS               0.03 s  0.12 s (0.07 s)        |  0.17 s  0.31 s (0.20 s)
// SCALER before: "Ranking distances..." to the first "Finding ... randomized" caption, the
// batch's rankings (7.8 s and 93 s runs); after, at 500 units the end of a solution, at 3,000 a
// piece of the ranking of one run while nine others rank beside it (the run took 137 s against
// 93 s before: the load was higher; the rankings' own threads share the cores eight times over);
// a second run at load 20 (127 s): 2.29 s, near the end of the last batch's rankings. At 3,000
// units NMS is not yet within a second under such load.
// * MATCORR at 3,000 before: after the second distance matrix and before the first randomized
// run (the square tables, the observed Z and r, the centred cross products); after, the last
// batch of runs and the report; at 2.05 s before the stage's caption was shown again after
// each pass over those tables, the distances of the decimals already answering (1.26 s of
// silence of their own before).
// Paired times (FW_BENCH_PAIRED, 3 rounds, medians, the median of the ratios after over
// before; load 14 to 21, where rounds differ by 10 % and more):
//   SCALER, 500 units:    1 thread 29.57 s / 21.74 s, 0.89; all cores 15.23 s / 15.89 s, 1.04
//                         (an earlier build of the same change: 1 thread 1.09 and 0.94 in two
//                         sets of 5 rounds, all cores 0.97)
//   MATCORR, 3,000 units: 1 thread 8.21 s / 8.13 s, 0.94; all cores 5.41 s / 5.62 s, 1.01
//
// Later on 17 December (load 9 to 12), after NMS ranked each randomized run of a batch on one
// thread (a last round of fewer runs than threads sharing them), its ranking polled after so
// much work, the moves of its insertion steps counted, and PERMANOVA's bar no longer stood at
// -10 for the observed grouping; the gauge library read the environment at each caption only.
// All cores, longest silence (SIGTERM half way: time to the end):
//                 500 units                 | 3,000 units
//   MATCORR       0.04 s                    | 0.38 s (0.28 s), "Reading second matrix..."
//   FIDELITY      0.01 s                    | 0.04 s (start of the run)
//   PERMANOVA     0.02 s                    | 0.05 s (0.02 s)
//   PRINAX        0.02 s (0.01 s)           | 0.06 s (0.01 s)
//   DIRGRAD       0.02 s (0.02 s)           | 0.04 s (0.04 s)
//   SCALER        0.10 s (0.14 s)           | 0.54 s (0.52 s), 71 s run
//   NESTEDNESS    0.05 s (0.05 s)           | 0.12 s (0.04 s)
// SCALER at 3,000 units: two other runs gave 1.76 s (the rankings on one thread each, still
// polled every 65,536 insertion steps whatever their moves: a piece of the run's own ranking)
// and, with the polls by work, 0.87 s; both that and the 0.54 s above fall in the first
// iteration of the first real-data solution (from its caption to its first gauge call), no
// longer in the rankings.
// Paired times against the build before these changes (FW_BENCH_PAIRED, medians, ratio after
// over before):
//   SCALER, 500 units, 3 rounds:     1 thread 16.90 s / 17.45 s, 1.03; all cores 4.16 s / 3.03 s,
//                                    0.74 (load 10 to 11)
//   SCALER, 3,000 units, all cores:  3 rounds 66.40 s / 63.92 s, median ratio 1.08 (load 13, the
//                                    rounds differing by more than that); 3 more rounds
//                                    67.78 s / 65.80 s, 0.97 (load 22, builds beside)
//   DIRGRAD, 1 thread, 21 rounds:    3,000 units 0.26 s / 0.25 s, 0.97; 500 units 0.05 s /
//                                    0.04 s, 0.90 (and 0.94 in 5 rounds at 3,000; load 7 to 10):
//                                    the gauge's two getenv calls a position, 100,575 of them at
//                                    3,000 units, are gone
// Seeded SCALER outputs (every file of the folder but the run's date and elapsed time in
// RESULT.TXT) are byte-equal between this build and the one before, on all cores and on one
// thread (FW_THREADS=1), at 500 units (99 randomized runs) and 3,000 (19; before on one thread
// not run).
//
// Quiet machine, 18 December (load 1.7 to 3.6, nothing else running), 3,000 units, the longest
// silence on one thread and on all cores (SIGTERM half way: time to the end), after MATCORR
// held each matrix once and NMS ranked by the values as typed:
//                 1 thread                        | all cores
//   MATCORR       0.45 s (0.03 s), 4.3 s run      | 0.46 s (0.02 s), 2.4 s run
//   FIDELITY      0.07 s (start of the run)       | 0.06 s
//   PERMANOVA     0.32 s (0.28 s)                 | 0.30 s (0.22 s)
//   PRINAX        0.05 s (0.01 s)                 | 0.07 s (0.01 s)
//   DIRGRAD       0.06 s (0.01 s)                 | 0.07 s (0.01 s)
//   SCALER        0.73 s (0.11 s), 148 s run      | 0.40 s (0.21 s), 43 s run
//   NESTEDNESS    0.04 s (0.04 s), 14 s run       | 0.05 s (0.04 s)
// Every engine answers within a second on both. MATCORR's longest is one step of its second
// distance matrix; PERMANOVA's a step of its distances; SCALER's on one thread a piece of the
// real data's ranking, on all cores the first iteration of the first solution.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fenwix/engine/parallel.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/meter.h"
#include "support/driver_run.h"
#include "support/side_by_side.h"

namespace {

using namespace fw::bench;
using Clock = std::chrono::steady_clock;

enum class Second { None, Groups, Environment };

struct Job {
  std::string engine;
  std::string what;
  std::vector<std::string> settings;  // "--set" values
  Second second = Second::None;
};

// The job of each engine of the list on n units: a randomization test of 99 runs (NMS: 4
// real runs and 99 randomized, 19 from 1,000 units on, where a batch holds no more than 10 of
// them, in 2 dimensions, at most 50 iterations; the nestedness test's null matrices as it
// draws them), seeded.
Job jobOf(std::string_view engine, int n) {
  if (engine == "SCALER") {
    const std::string runs = n < 1000 ? "99" : "19";
    return {"SCALER",
            "NMS, Sorensen, 2 axes, 4 real runs, Monte Carlo test of " + runs + ", 50 iterations",
            {"58=0", "60=2", "61=50", "150=4", "73=1", "74=" + runs, "153=0", "NMSAutopilot=0",
             "70=1", "71=5"}};
  }
  if (engine == "PRINAX")
    return {"PRINAX",
            "PCA, randomization test of 99 runs",
            {"PCARandomizationTest=1", "PcaRandomizationRuns=99", "PcaRandomOption=1",
             "PcaRandomSeeds=5"}};
  if (engine == "DIRGRAD")
    return {"DIRGRAD",
            "CCA on 3 variables, randomization test of 99 runs",
            {"CcaRandomizationTest=1", "CcaRandomizationRuns=99", "CcaRandomOption=1",
             "CcaRandomSeeds=5"},
            Second::Environment};
  if (engine == "MATCORR")
    return {"MATCORR",
            "Mantel, Sorensen against Euclidean, 99 runs",
            {"MainMantelDistance=0", "SecondMantelDistance=3", "MantelRandomizationTest=1",
             "MantelRandomizationRuns=99", "MantelRandomOption=1", "MantelRandomSeeds=5"},
            Second::Environment};
  if (engine == "PERMANOVA")
    return {"PERMANOVA",
            "PerMANOVA, one-way, Sorensen, 99 runs",
            {"PerMANOVADesign=0", "PerMANOVAFactor1=Sp1", "PerMANOVADistance=0",
             "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=99",
             "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=5"},
            Second::Groups};
  if (engine == "FIDELITY")
    return {"FIDELITY",
            "indicator values, 99 runs",
            {"MRPPGroupingMatrix=1", "MRPPVarName=Sp1", "IndicatorRandomizationTest=1",
             "IndicatorRandomizationRuns=99", "IndicatorRandomOption=1", "IndicatorRandomSeeds=5"},
            Second::Groups};
  if (engine == "NESTEDNESS") return {"NESTEDNESS", "nestedness, its null matrices", {}};
  return {std::string(engine), "(no job)", {}};
}

struct Silence {
  bool ran = false;
  double total = 0;    // seconds of the run
  double longest = 0;  // seconds
  std::string where;   // the caption in effect, or "start" / "end"
  long calls = 0;
  double endOnSignal = -1;  // seconds from SIGTERM to the end; negative when not measured
};

// Reads the gauge's log, made a pipe, line by line with the time each arrives.
class CallReader {
 public:
  explicit CallReader(const fs::path& fifo) {
    ::mkfifo(fifo.c_str(), 0600);
    fd_ = ::open(fifo.c_str(), O_RDWR);  // read-write: the writers' closes bring no end
    thread_ = std::thread([this] { read(); });
  }
  ~CallReader() {
    stop_.store(true);
    const char nl = '\n';
    if (::write(fd_, &nl, 1) < 0) {
    }
    thread_.join();
    ::close(fd_);
  }
  struct Call {
    Clock::time_point at;
    std::string text;
  };
  std::vector<Call> take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(calls_);
  }

 private:
  void read() {
    std::string line;
    char buf[4096];
    while (!stop_.load()) {
      const ssize_t got = ::read(fd_, buf, sizeof buf);
      if (got <= 0) break;
      const Clock::time_point now = Clock::now();
      for (ssize_t i = 0; i < got; ++i) {
        if (buf[i] == '\n') {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (!line.empty()) {
            std::lock_guard<std::mutex> hold(lock_);
            calls_.push_back({now, line});
          }
          line.clear();
        } else {
          line += buf[i];
        }
      }
    }
  }
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<Call> calls_;
};

// Starts fenwix-run on the job in a fresh folder with the gauge's log at `log`.
pid_t start(const fs::path& driver, const fs::path& work, const fs::path& dir, const Job& job,
            const fs::path& log, int threads) {
  fs::remove_all(work);
  fs::create_directories(work);
  return startQuiet(jobArgs(driver, work, dir / "main.wk1",
                            job.second == Second::None ? fs::path() : dir / "second.wk1",
                            job.settings, job.engine),
                    {{FW_METER_LOG_ENV, log.string()},
                     {"FW_THREADS", std::to_string(threads)},
                     // the gauge's record is a test switch
                     {"LD_PRELOAD", FW_TEST_HARNESS_LIB}});
}

Silence measure(const fs::path& driver, const fs::path& dir, const Job& job, int threads) {
  Silence s;
  const fs::path fifo = dir / "meter.pipe";
  const fs::path work = dir / "work";
  {
    CallReader reader(fifo);
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start(driver, work, dir, job, fifo, threads);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const Clock::time_point t1 = Clock::now();
    // The pipe's last lines arrive before the reader stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<CallReader::Call> calls = reader.take();
    s.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    s.total = std::chrono::duration<double>(t1 - t0).count();
    s.calls = static_cast<long>(calls.size());
    Clock::time_point last = t0;
    std::string caption = "start", previous = "the start";
    for (std::size_t q = 0; q < calls.size(); ++q) {
      const CallReader::Call& c = calls[q];
      const double gap = std::chrono::duration<double>(c.at - last).count();
      if (gap > s.longest) {
        s.longest = gap;
        s.where = caption + ": call " + std::to_string(q) + ", from " + previous + " to " + c.text;
      }
      last = c.at;
      previous = c.text;
      if (c.text.rfind("UPDATE ", 0) == 0) caption = c.text.substr(7);
    }
    const double tail = std::chrono::duration<double>(t1 - last).count();
    if (tail > s.longest) {
      s.longest = tail;
      s.where = "end, after " + caption;
    }
  }
  fs::remove(fifo);
  // The same job again, sent SIGTERM half way through.
  if (s.ran && s.total > 0.2) {
    const pid_t pid = start(driver, work, dir, job, "/dev/null", threads);
    std::this_thread::sleep_for(std::chrono::duration<double>(s.total / 2));
    const Clock::time_point sent = Clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    s.endOnSignal = std::chrono::duration<double>(Clock::now() - sent).count();
  }
  fs::remove_all(work);
  return s;
}

// The job's time with this build's fenwix-run and with `before`'s, in turn (the order
// alternating round by round), on `threads` threads: the medians and the median of the
// rounds' ratios (after over before).
void paired(const fs::path& driver, const fs::path& before, const fs::path& dir, const Job& job,
            int threads) {
  std::string settings;
  if (job.second != Second::None) settings += "--second " + (dir / "second.wk1").string();
  for (const std::string& s : job.settings) settings += " --set " + s;
  std::vector<double> a, b, ratio;
  const int rounds = roundsChosen();
  for (int r = 0; r < rounds; ++r) {
    double ta = 0, tb = 0;
    for (int side = 0; side < 2; ++side) {
      const bool first = (side == 0) == (r % 2 == 0);
      const double t = timeEngine(first ? driver : before, dir / "work", dir / "main.wk1", settings,
                                  job.engine, threads);
      (first ? ta : tb) = t;
    }
    a.push_back(ta);
    b.push_back(tb);
    if (ta > 0 && tb > 0) ratio.push_back(ta / tb);
  }
  std::printf("  %d thread(s), %d rounds: before %.2f s, after %.2f s, ratio %.3f (load %.1f)\n",
              threads, rounds, median(b), median(a), median(ratio), loadAverage());
  std::fflush(stdout);
}

std::vector<std::string> listed(const char* variable) {
  std::vector<std::string> out;
  const char* text = std::getenv(variable);
  if (!text || !*text) return out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

int main() {
  // FW_BENCH_DRIVER: another build's fenwix-run (with its program folder), to compare.
  const char* other = std::getenv("FW_BENCH_DRIVER");
  const fs::path driver = other && *other ? fs::path(other) : engineDriver();
  if (driver.empty()) return 0;
  std::vector<int> sizes = {500, 3000};
  if (const std::vector<std::string> given = listed("FW_BENCH_UNITS"); !given.empty()) {
    sizes.clear();
    for (const std::string& g : given) sizes.push_back(std::atoi(g.c_str()));
  }
  const std::vector<std::string> only = listed("FW_BENCH_ENGINES");
  const fs::path dir =
      fs::temp_directory_path() / ("fenwix_bench_gauge_silence_" + std::to_string(getpid()));
  fs::create_directories(dir);
  constexpr int kSpecies = 40;
  for (const int n : sizes) {
    writeInputs(dir, "main", makeMatrix(n, kSpecies, 11), n, kSpecies);
    for (const fw::eng::RandomizationTest& test : fw::eng::kRandomizationTests) {
      const Job job = jobOf(test.engine, n);
      if (!only.empty() && std::find(only.begin(), only.end(), job.engine) == only.end()) continue;
      if (job.second == Second::Groups) writeInputs(dir, "second", groups(n), n, 1);
      if (job.second == Second::Environment) writeInputs(dir, "second", environment(n), n, 3);
      if (const char* before = std::getenv("FW_BENCH_PAIRED"); before && *before) {
        std::printf("%-10s %5d units, %s\n", job.engine.c_str(), n, job.what.c_str());
        for (const int threads : {1, fw::eng::workerCount()}) {
          // FW_BENCH_PAIRED_THREADS=1 or =all: that side only.
          const char* side = std::getenv("FW_BENCH_PAIRED_THREADS");
          if (side && *side && std::string(side) != (threads == 1 ? "1" : "all")) continue;
          paired(driver, before, dir, job, threads);
        }
        continue;
      }
      // On one thread a batch of work has no other thread to share it: its silence is longest.
      for (const int threads : {1, fw::eng::workerCount()}) {
        const char* side = std::getenv("FW_BENCH_THREADS");
        if (side && *side && std::string(side) != (threads == 1 ? "1" : "all")) continue;
        const Silence s = measure(driver, dir, job, threads);
        std::printf(
            "%-10s %5d units, %2d thread(s), %s: %s, %.2f s, %ld calls, longest silence "
            "%.3f s (%s)",
            job.engine.c_str(), n, threads, job.what.c_str(), s.ran ? "ran" : "FAILED", s.total,
            s.calls, s.longest, s.where.c_str());
        if (s.endOnSignal >= 0) std::printf(", SIGTERM half way: ended in %.3f s", s.endOnSignal);
        std::printf("\n");
        std::fflush(stdout);
      }
    }
  }
  if (std::getenv("FW_BENCH_KEEP"))
    std::printf("inputs kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
