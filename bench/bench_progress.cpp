// A randomization test as the program runs it, with its progress window, against the same
// run through fenwix-run (headless gauge): CCA of varespec on varechem with 99 and with 999
// randomized runs, the Mantel test of varespec (Sorensen) against varechem (Euclidean) with
// 999, and NMS of 200 synthetic units in two dimensions with its Monte Carlo test. The window
// side is the program's runner in this process, its gauge library bound to the program's own
// progress window (shown, as while the program is the active application); the tool side is
// fenwix-run as a process. The two sides run in turn, the order alternating round by round, so
// that a change of load falls on both sides of a pair. Per job: the medians of both sides, the
// median of the rounds' ratios (window over tool) and the passes of the event loop the window
// made in its last round. Run it under a real window system, where a repaint costs what it
// costs on the user's screen:
//   xvfb-run -a taskset -c 5 build/bench/bench_progress
// (on Qt's offscreen platform a repaint is cheap and the window's share small). FW_BENCH_ROUNDS
// sets the rounds (5); FW_THREADS is passed on to both sides as it stands; FW_BENCH_KEEP=1
// keeps the folder with the inputs (main.wk1, second.wk1; its path is printed), to run the
// same jobs from the program's menus.
//
// Figures: xvfb-run, taskset -c 5 on a shared 8-core virtual machine with other builds
// running (load average 12 to 19), 5 rounds, medians of window and tool, the median of the
// paired ratios and the passes of the event loop; "before" is the window that processed the
// window system's events for every caption (a repaint each), "after" the one that shows the
// newest caption once every 40 ms and the last one before a message and at the end:
//   CCA, 99 runs:    before 1.17 s / 0.13 s, ratio 10.2, 404 passes;
//                    after  0.11 s / 0.11 s, ratio 0.97, 3 passes
//   CCA, 999 runs:   before 9.79 s / 0.31 s, ratio 29.0, 4,004 passes;
//                    after  0.24 s / 0.21 s, ratio 1.11, 6 passes
//   Mantel, 999:     before 0.34 s / 0.10 s, ratio 3.5, 1,005 passes;
//                    after  0.07 s / 0.07 s, ratio 1.06, 3 passes
//   NMS, 200 units:  before 5.10 s / 5.13 s, ratio 1.00, 206 passes;
//                    after  3.20 s / 3.42 s, ratio 1.00, 63 passes
// The same CCA from the program's menus (varespec main, varechem second, Ordination > CCA with
// its randomization test, seed 5), Xvfb with a window manager, the program on one pinned core,
// from the description's Enter to the graph question, the medians of three runs in turn:
// before 1.20 s with 99 runs and 11.05 s with 999; after 0.28 s and 0.33 s.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/model/optionsfile.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/shell/progress_form.h"
#include "runtool.h"
#include "support/side_by_side.h"

namespace {

using namespace fw::bench;

// Counts the passes of the event loop while a run goes on: the event dispatcher wakes once a
// pass.
class PassCounter {
 public:
  int passes = 0;
  void begin() {
    passes = 0;
    connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                   &QAbstractEventDispatcher::awake, [this] { ++passes; });
  }
  void end() { QObject::disconnect(connection_); }

 private:
  QMetaObject::Connection connection_;
};

// The program's runner host with its progress window, as the program has it.
class WindowHost final : public fw::model::RunnerHost {
 public:
  explicit WindowHost(fw::model::AnalysisOptions& options) : options_(options) {
    progress.ProgramActiveProbe = [] { return true; };
  }
  void showError(const std::string& text) override {
    progress.PutAway();
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  bool askYesNo(const std::string& text) override {
    showError(text);
    return false;
  }
  bool writeOptions(const fs::path& file, std::string& why) override {
    const std::error_code ec = fw::model::WriteOptionsFile(options_, file);
    if (ec) why = fw::model::OptionsFileError(options_, ec, file.parent_path());
    return !ec;
  }
  void setImportOptions(const std::string&, const std::string&) override {}
  void processEvents() override { QApplication::processEvents(); }
  void gaugeLoaded(const fw::meter::GaugeLibrary& gauge) override { progress.Bind(gauge); }

  fw::gui::TProgressForm progress;

 private:
  fw::model::AnalysisOptions& options_;
};

struct Job {
  std::string title, engine, settings;
  bool second = true;
};

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One run in the program's way, in a fresh folder; negative when it failed.
double windowRun(const fs::path& programDir, const fs::path& work, const fs::path& dir,
                 const Job& job, PassCounter& counter) {
  fs::remove_all(work);
  fs::create_directories(work);
  std::vector<std::string> args = {"--start-in", work.string(), "--main",
                                   (dir / "main.wk1").string()};
  if (job.second) {
    args.push_back("--second");
    args.push_back((dir / "second.wk1").string());
  }
  for (const std::string& w : words(job.settings)) args.push_back(w);
  args.push_back(job.engine);
  fw::model::AnalysisOptions options;
  std::ostringstream err;
  if (fw::tools::commandOptions(args, options, err) != 0) {
    std::fprintf(stderr, "%s", err.str().c_str());
    return -1;
  }
  options.ExecutablePath = programDir.string() + "/";
  const auto start = std::chrono::steady_clock::now();
  WindowHost host(options);
  fw::model::EngineRunner runner(programDir, work, host);
  fw::model::RunRequest req;
  req.name = job.engine;
  req.mainMatrix = dir / "main.wk1";
  if (job.second) req.secondMatrix = dir / "second.wk1";
  req.expectGraphFiles = fw::model::writesGraphFiles(req);
  counter.begin();
  host.progress.Start();
  const fw::model::RunOutcome out = runner.run(req);
  host.progress.Finish();
  counter.end();
  const double s = seconds(start);
  return out.engineRan && !fs::exists(work / "FENWIX.ERR") ? s : -1;
}

double toolRun(const fs::path& driver, const fs::path& work, const fs::path& dir, const Job& job) {
  fs::remove_all(work);
  fs::create_directories(work);
  std::string cmd =
      driver.string() + " --start-in " + work.string() + " --main " + (dir / "main.wk1").string();
  if (job.second) cmd += " --second " + (dir / "second.wk1").string();
  cmd += " " + job.settings + " " + job.engine + " >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  // With no display (`make bench` from a terminal without one) the window lives on Qt's
  // offscreen platform, where a repaint costs little: said so, and run on.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("No display: the progress window is drawn offscreen (run it under xvfb-run).\n");
  }
  QApplication app(argc, argv);
  const fs::path driver = engineDriver();
  if (driver.empty()) return 0;
  const fs::path programDir = driver.parent_path();
  const fs::path dir =
      fs::temp_directory_path() / ("fenwix_bench_progress_" + std::to_string(getpid()));
  const std::string cca =
      "--set CcaRandomizationTest=1 --set CcaRandomOption=1 --set CcaRandomSeeds=5 "
      "--set CcaRandomizationRuns=";
  const std::vector<Job> field = {
      {"CCA, varespec on varechem, 99 randomized runs", "DIRGRAD", cca + "100"},
      {"CCA, varespec on varechem, 999 randomized runs", "DIRGRAD", cca + "1000"},
      {"Mantel, varespec (Sorensen) against varechem (Euclidean), 999 runs", "MATCORR",
       "--set MainMantelDistance=0 --set SecondMantelDistance=3 --set MantelRandomizationTest=1 "
       "--set MantelRandomizationRuns=999 --set MantelRandomOption=1 --set MantelRandomSeeds=5"},
  };
  const Job nms = {"NMS, 200 x 100 synthetic, 2 axes, 20 real runs, test of 20 runs", "SCALER",
                   "--set 58=0 --set 60=2 --set 61=500 --set 150=20 --set 73=1 --set 74=20 "
                   "--set 153=0 --set NMSAutopilot=0 --set 70=1 --set 71=5",
                   false};
  PassCounter counter;
  const int rounds = roundsChosen();
  auto pair = [&](const Job& job) {
    std::vector<double> window, tool, ratio;
    for (int r = 0; r < rounds; ++r) {
      double w = 0, t = 0;
      if (r % 2 == 0) {
        w = windowRun(programDir, dir / "window", dir, job, counter);
        t = toolRun(driver, dir / "tool", dir, job);
      } else {
        t = toolRun(driver, dir / "tool", dir, job);
        w = windowRun(programDir, dir / "window", dir, job, counter);
      }
      window.push_back(w);
      tool.push_back(t);
      if (w >= 0 && t > 0) ratio.push_back(w / t);
    }
    std::printf(
        "%s\n  window %.2f s, tool %.2f s, paired ratio %.2f; %d passes of the event "
        "loop (load %.1f)\n",
        job.title.c_str(), median(window), median(tool), median(ratio), counter.passes,
        loadAverage());
    std::fflush(stdout);
  };

  fs::create_directories(dir);
  int n = 0, p = 0, q = 0;
  const std::vector<double> species = fw::bench::fieldTable("varespec", n, p);
  writeInputs(dir, "main", species, n, p);
  const std::vector<double> chemistry = fw::bench::fieldTable("varechem", n, q);
  writeInputs(dir, "second", chemistry, n, q);
  for (const Job& job : field) pair(job);
  writeInputs(dir, "main", makeMatrix(200, 100, 42), 200, 100);
  pair(nms);
  const char* keep = std::getenv("FW_BENCH_KEEP");
  if (keep && std::string(keep) == "1") {
    writeInputs(dir, "main", species, n, p);
    std::printf("inputs kept in %s\n", dir.c_str());
  } else {
    fs::remove_all(dir);
  }
  return 0;
}
