// SCALER's one analysis as a class: the analysis flow (options and matrix in, each
// analysis pass, the stress table and the choice of dimensionality, the final run,
// the column scores) in scaler.cpp, the scheduler of the runs (random starts, the
// solutions of a batch on all threads, seeding) in scaler_runs.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/nms/dimensionality.h"
#include "fenwix/nms/rank.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/tie_groups.h"
#include "scaler_settings.h"

namespace fw::nms {

class Scaler {
 public:
  explicit Scaler(eng::RunContext& ctx) : ctx_(ctx), out_(ctx.result) {}

  void run();

 private:
  // Ends the run; the frame reports what ctx.err holds (unless already reported).
  struct Stop {};

  static constexpr float kNoStress = 999.0f;  // best stress before any run

  // What a solution told, kept for the report written in run order.
  struct Event {
    enum Kind : std::uint8_t { Iteration, StableStop, Cutoff, ZeroGradient } kind;
    int t;
    float stress100, instability, step, q;
  };

  struct Level {
    int k = 0;
    bool solved = false;
    bool newBest = false;
    SolveResult res;
    std::vector<float> y;        // the solution, n by k
    std::vector<float> next;     // the start of the next dimensionality when this was a new best
    std::vector<float> dist;     // the last distances (first run, for the Shepard plot)
    std::vector<float> history;  // the stress of every iteration (first run)
    std::vector<Event> events;
  };

  struct Slot {
    int r = 0;
    bool randomized = false;
    std::vector<float> start;    // as drawn (or read), n by kmax
    std::vector<float> rounded;  // as read back from the starting-configuration file
    eng::PackedDistances dist;   // a randomized run's own distances, until ranked
    std::vector<float> data;     // and its shuffled data, whose decimals decide their ties
    std::vector<double> typed;   // those data as typed, where the singles do not hold them
    RankedPairs own;             // a randomized run's own ranking
    const RankedPairs* ranked = nullptr;
    std::vector<Level> levels;
  };

  // The final run solves the chosen run's starting configuration again, as read back
  // from its file, on one thread. With more than one thread, the threads that find no
  // run left to solve in the batch solve ahead from the starting configuration of each
  // run that may still be the best; the final run takes such a solution when its start
  // is the same to the bit, and solves otherwise.
  struct Ahead {
    int run = 0;  // the place in its batch
    int k = 0;
    SolveSettings settings;
    std::vector<float> start;
    Level level;
  };

  struct BatchProgress;
  class Recorder;
  class JobProgress;
  class AheadPicker;
  class AheadProgress;

  // ---- failures (scaler.cpp) -------------------------------------------------------------
  [[noreturn]] void fail(int code, int context = 0, int row = 0, std::string name = {});
  [[noreturn]] void failWrite(const eng::TextOut& file);
  [[noreturn]] void failWrite(const platform::WriteFailure& why);
  [[noreturn]] void failWith(const eng::EngineError& e);
  void caption(std::string_view text);

  // ---- the analysis flow (scaler.cpp) ----------------------------------------------------
  void start();
  void saveData();
  void savedData();
  // The distances of x_ from the values as typed (distances()).
  eng::EngineError typedDistances(const eng::DistanceOptions& o, std::string& name);
  // The start of the column of x_ that place k lies in.
  std::size_t columnStart(std::size_t k) const { return k - k % static_cast<std::size_t>(n_); }
  // RELOADX: the data back into x (column by column), from the copy kept in memory.
  void reloadData() {
    x_ = data_;
    if (!typed_.empty()) rowOf_ = rows_;
  }
  int analysisPass(bool finalRun);
  void setupFinalRun(int k);
  void finish();
  std::size_t pairCount() const { return static_cast<std::size_t>(n_) * (n_ - 1) / 2; }
  void writeRun(Slot& slot, int kmax);
  void solutionOutputs(int r, int k, int kmax, bool randomized, const SolveResult& res,
                       const RankedPairs& ranked, Level& lv);
  void rotate(int k);
  void distances(bool randomized);
  void refuseEqualDistances();
  void realDistances();
  // `threads`: the threads the ranking spreads its pieces over (0: the workerCount()).
  // `typed`: the values as typed of x (typedData()), or empty where the singles are they.
  void rankByTies(std::span<const float> x, std::span<const double> typed,
                  std::span<const float> dist, RankedPairs& out, const RankPoll& poll = {},
                  int threads = 0) const;
  // The values as typed of x_ as a run uses them, column by column; empty for counts.
  std::vector<double> typedData() const;
  // The pieces of work rankByTies polls between, about, for n points ranked on `threads`
  // threads (0: the workerCount()).
  std::int64_t rankingUnits(int threads = 0) const;
  void writeDissim();
  void writtenDissim();
  void readGraph(std::string file, int k, eng::GraphFileContent& g);
  void readConfig(const std::string& file, int k, float* y);
  void writeConfig(const std::string& file, int k, const float* y);
  void writeGraphRow(int k, const float* y);
  void writeShepard(std::span<const float> diss, std::span<const float> dist);
  void printRunLog();
  void columnScores();

  // ---- the scheduler of the runs (scaler_runs.cpp) ----------------------------------------
  void allRuns(int kmax, int runs);
  void prepare(Slot& slot, int r, int kmax);
  static bool throughGraphField(float& v);
  Workspace& acquireWorkspace();
  void releaseWorkspace(Workspace& ws);
  // `rankings`: the randomized runs ranked at once.
  void solveBatch(std::vector<Slot>& batch, int kmax, int threads, int rankings);
  void solveAhead(const Slot& slot, int c, int k, int kmax, BatchProgress& progress,
                  const AheadPicker& picker);
  bool takeAhead(const Slot& slot, Level& lv);
  std::string findingCaption(int r, int k) const;
  void startingConfiguration(int r, int kmax);
  float draw();

  eng::RunContext& ctx_;
  eng::TextOut& out_;
  eng::TextOut stress_, log_;
  std::string title_;
  ScalerSettings s_;
  eng::Matrix m_;
  int n_ = 0, p_ = 0;
  std::future<platform::WriteFailure> saving_;  // MONTENMS.TMP being written: why it failed
  std::future<platform::WriteFailure> dissim_;  // DISSIM.TMP being written: why it failed
  std::vector<float> data_;                     // the data, column by column
  std::vector<float> x_;  // the data as a run uses them (shuffled in a randomized run)
  // Where the singles are not the values as typed (10000002.7, held as 10000003; 60.0027):
  // the values as typed column by column, and the row of data_ each place of x_ holds
  // (column by column, as floats, shuffled as x_ is), from which the distances are taken
  // in double. Empty for a matrix of counts.
  std::vector<double> typed_;
  std::vector<float> rows_, rowOf_;
  eng::PackedDistances dist_;
  eng::PackedDistances realDist_;  // the real data's distances and their ranking
  RankedPairs realRank_;
  bool realRanked_ = false;
  std::vector<float> y_;
  struct PooledWorkspace {
    Workspace ws;
    bool busy = false;
  };
  std::deque<PooledWorkspace> pool_;  // one per concurrent solution, kept between batches
  std::mutex poolLock_;
  std::vector<Ahead> ahead_;  // final-run solutions found ahead
  StressTable table_;
  std::vector<float> best_, pval_;
  std::vector<int> bestRun_;
  eng::RandomState rng_;
  std::int32_t iseed_ = 0;
  bool rngStarted_ = false;
  bool final_ = false;
  bool rotated_ = false;
  int reshuffleCount_ = 0;
  int graphRowAxes_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace fw::nms
