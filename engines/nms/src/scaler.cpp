// SCALER: nonmetric multidimensional scaling of the rows of the main matrix.
// One analysis: options and matrix in, then runs with real and with randomized
// data, each solving every dimensionality from the highest down; the stress table,
// the Monte Carlo test and the choice of dimensionality; a final run from the best
// start of the chosen dimensionality; the weighted-average column scores.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/reshead.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wascores.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/nms/dimensionality.h"
#include "fenwix/nms/plots.h"
#include "fenwix/nms/rank.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/varimax.h"
#include "fenwix/workfiles.h"
#include "scaler_report.h"
#include "scaler_settings.h"

namespace fw::nms {

namespace {

namespace fs = std::filesystem;
using eng::RunContext;

constexpr int kErrTempWrite = -6;     // "Error writing temporary file."
constexpr int kErrStartCount = 49;    // the start file has another number of points
constexpr int kErrGraphMissing = 42;  // "Graph file not found."
constexpr int kErrReshuffles = 186;   // too many reshuffles
constexpr int kErrSolveNms = 174;     // "Error solving NMS.  See result file."
constexpr int kMaxReshuffles = 10000;
constexpr int kShepardPlotLimit = 1000;  // pairs from which the Shepard plot is skipped
constexpr float kNoStress = 999.0f;      // best stress before any run
constexpr float kNoP = 0.999f;           // p before any test
constexpr float kStartScale = 100.0f;    // random starts are 100 * URAND()
constexpr double kSecondsPerMinute = 60.0;

// Ends the run; the frame reports what ctx.err holds (unless already reported).
struct Stop {};

// Writes what one solution tells when the report asks for it.
class Listing final : public SolveObserver {
 public:
  Listing(eng::TextOut& out, bool firstRun, bool listStress)
      : out_(out), first_(firstRun), list_(listStress) {}
  void iteration(int t, float stress100, float instability, float step, float q) override {
    if (!first_ || !list_) return;
    constexpr int kInstabilityShown = 10;
    if (t < kInstabilityShown)
      out_.write(below_, {t, stress100, step, q});
    else
      out_.write(from_, {t, stress100, instability, step, q});
  }
  void stableStop(int t, float stress100, float instability) override {
    if (list_) out_.write("(I6,F10.5,F12.8)", {t, stress100, instability});
  }
  void cutoff() override {
    if (first_)
      out_.write("(/,/,' Iterations stopped, ','stress now less than cutoff = ',E17.11)", {0.0f});
  }
  void zeroGradient() override {
    if (first_) out_.write("(/,/,' Mag(g)= 0, therefore iterations stopped.')", {});
  }

 private:
  eng::TextOut& out_;
  bool first_, list_;
  eng::Format below_{"(I6,F10.5,12X,F12.5,F14.9)"};
  eng::Format from_{"(I6,F10.5,F12.8,F12.5,F14.9)"};
};

class Scaler {
 public:
  explicit Scaler(RunContext& ctx) : ctx_(ctx), out_(ctx.result) {}

  void run() {
    try {
      start();
      bool finalRun = false;
      for (;;) {
        const int chosen = analysisPass(finalRun);
        if (chosen < 1) break;
        setupFinalRun(chosen);
        finalRun = true;
      }
      finish();
    } catch (const Stop&) {
    }
    if (saving_.valid()) saving_.wait();
    if (dissim_.valid()) dissim_.wait();
    std::error_code ec;
    fs::remove(files::kMonteNms, ec);
  }

 private:
  // ---- failures ------------------------------------------------------------------
  [[noreturn]] void fail(int code, int context = 0, int row = 0, std::string name = {}) {
    ctx_.fail(code, context, row, std::move(name));
    throw Stop{};
  }
  [[noreturn]] void failWith(const eng::EngineError& e) {
    ctx_.err = e;
    if (!e.reported) ctx_.fail(e);
    throw Stop{};
  }
  void caption(std::string_view text) {
    if (!ctx_.update(text)) throw Stop{};
  }

  // ---- start of the run ------------------------------------------------------------
  void start() {
    if (!ctx_.openResult()) throw Stop{};
    if (!stress_.open(files::kTempStress)) fail(kErrTempWrite);
    eng::WkInput in;
    if (!in.open(files::kWork)) fail(eng::ERR_OPEN_INPUT, eng::CTX_RDMAIN);
    report::banner(out_);

    eng::Options opt;
    if (eng::readOptionsAndReport(opt, ctx_.err, eng::readerProfileFor(ctx_.engine()),
                                  ctx_.errorTable()) != 0)
      throw Stop{};
    title_ = opt.OPTTITLE;
    if (!decodeScalerOptions(opt, s_, ctx_.err)) failWith(ctx_.err);

    if (!log_.open(files::kNmsLog) || !migrate_.open(files::kMigrate)) fail(kErrTempWrite);

    caption("Reading main matrix...");
    eng::EngineError werr;
    if (eng::READ1(in, m_, werr) != 0) {
      werr.context = eng::CTX_RDMAIN;
      failWith(werr);
    }
    if (!ctx_.chksize(m_.nrows, m_.ncols, eng::SIZE_DATA) ||
        !ctx_.chksize(m_.nrows, m_.ncols, eng::SIZE_ROWHALF))
      throw Stop{};
    if (!m_.allocate(m_.nrows, m_.ncols)) fail(eng::ERR_MEMORY);
    if (eng::READ24(in, m_, eng::Orientation::Straight, &ctx_.progress(), werr) != 0) {
      werr.context = eng::CTX_RDMAIN;
      failWith(werr);
    }
    if (!in.close()) fail(eng::ERR_CLOSE, eng::CTX_RDMAIN);
    n_ = m_.nrows;
    p_ = m_.ncols;
    saveData();
    data_.resize(static_cast<std::size_t>(n_) * p_);
    for (int i = 0; i < n_; ++i)
      for (int j = 0; j < p_; ++j) data_[static_cast<std::size_t>(j) * n_ + i] = m_.x(i, j);
    x_ = data_;

    if (s_.randomOption == 1) {
      const eng::RunTime now = ctx_.clock();
      s_.seed = now.second * 100 + now.hundredths;
    }
    started_ = std::chrono::steady_clock::now();
    eng::RUNSTAMP(out_, 1, title_, ctx_.clock);
  }

  // MONTENMS.TMP: the data, row by row, one value per line with every float kept exactly.
  // The file is opened here; with more than one thread it is written on another thread
  // while the distances are found, and a failed write is reported before the first
  // solutions (savedData).
  void saveData() {
    auto f = std::make_unique<eng::TextOut>(files::kMonteNms);
    if (!f->isOpen()) fail(kErrTempWrite);
    ctx_.scratch(files::kMonteNms);
    auto write = [f = std::move(f), data = m_.xmat] {
      for (float v : data) f->list({v});
      return f->close();
    };
    if (eng::workerCount() > 1)
      saving_ = eng::besideOrLater(std::move(write));
    else if (!write())
      fail(kErrTempWrite);
  }
  void savedData() {
    if (saving_.valid() && !saving_.get()) fail(kErrTempWrite);
  }

  // RELOADX: the data back into x (column by column), from the copy kept in memory.
  void reloadData() { x_ = data_; }

  // ---- one analysis pass ---------------------------------------------------------------
  int analysisPass(bool finalRun) {
    final_ = finalRun;
    const int kmax = s_.axes;
    const int runs = s_.runs();
    report::analysisHeader(out_, s_, m_.arows, m_.acols, n_, p_);
    if (!s_.fromFile || runs >= 2) {
      iseed_ = -s_.seed;
      rngStarted_ = true;
    }
    best_.assign(kmax, kNoStress);
    bestRun_.assign(kmax, 0);
    pval_.assign(kmax, kNoP);
    table_.reset(kmax, runs);
    y_.assign(static_cast<std::size_t>(n_) * kmax, 0.0f);

    allRuns(kmax, runs);

    if (runs >= 2 && s_.logList && !final_) printRunLog();
    if (s_.stepDown && !final_)
      report::stressFileHeader(stress_, s_.randRuns >= 1, s_.description, kmax);
    if (runs >= 2) {
      report::stressTableHeader(out_, s_.realRuns, s_.randRuns);
      for (int k = s_.stepDown ? 1 : kmax; k <= kmax; ++k) {
        const StressSummary sum = summarize(table_, k, s_.realRuns, s_.randRuns, best_[k - 1]);
        if (sum.randomized) pval_[k - 1] = sum.p;
        report::stressTableRow(out_, stress_, k, sum);
      }
      report::stressTableFooter(out_);
    } else if (s_.reduction == 1 && s_.stepDown && !final_) {
      std::vector<float> col(kmax);
      for (int k = 1; k <= kmax; ++k) col[k - 1] = table_.at(k, 1);
      report::singleRunTable(out_, col, kmax, s_.fromFile);
    }
    if (reshuffleCount_ >= 1 && !final_) report::reshuffleNote(out_, reshuffleCount_);

    int chosen = 0;
    if (!final_ && (s_.autopilot || s_.realRuns >= 2)) {
      const bool test = s_.autopilot || s_.randRuns >= kMinTestRuns;
      const bool stepDown = s_.autopilot || s_.stepDown;
      chosen = pickDimensionality(out_, kmax, test, stepDown, best_, pval_);
      return chosen;
    }
    if (s_.realRuns == 1 && s_.graphCol && graphRowAxes_ >= 1) columnScores();
    return 0;
  }

  void setupFinalRun(int k) {
    report::selectedFile(out_, report::configFileName(k), s_.autopilot);
    s_.realRuns = 1;
    s_.randRuns = 0;
    s_.startFile = report::configFileName(k);
    s_.writeConfiguration = true;
    s_.fromFile = true;
    s_.axes = k;
    s_.reduction = k;
    s_.stepDown = false;
    s_.logList = false;
    if (s_.autopilot) s_.nmsStress = s_.listStress = s_.graphCol = true;
  }

  void finish() {
    eng::RUNSTAMP(out_, 2, title_, ctx_.clock);
    const std::chrono::duration<double> secs = std::chrono::steady_clock::now() - started_;
    report::closing(out_, secs.count() / kSecondsPerMinute);
  }

  std::size_t pairCount() const { return static_cast<std::size_t>(n_) * (n_ - 1) / 2; }

  // ---- the runs ------------------------------------------------------------------------------
  // Each run's random numbers (the shuffle of a randomized run, the starting
  // configuration) are drawn here on this thread, run after run in the order of a
  // one-thread run; the solutions of the runs of a batch are then found on all
  // threads, and everything a run writes is written afterwards in run order. A
  // dimensionality below the highest starts from the run's own solution above it
  // when that was a new best and from the starting configuration otherwise, so the
  // runs of a batch are solved one dimensionality at a time.
  struct Event {
    enum Kind : std::uint8_t { Iteration, StableStop, Cutoff, ZeroGradient } kind;
    int t;
    float stress100, instability, step, q;
  };

  // Remembers what a solution told, for the report written in run order.
  class Recorder final : public SolveObserver {
   public:
    explicit Recorder(std::vector<Event>& events) : e_(events) {}
    void iteration(int t, float s, float in, float step, float q) override {
      e_.push_back({Event::Iteration, t, s, in, step, q});
    }
    void stableStop(int t, float s, float in) override {
      e_.push_back({Event::StableStop, t, s, in, 0, 0});
    }
    void cutoff() override { e_.push_back({Event::Cutoff, 0, 0, 0, 0, 0}); }
    void zeroGradient() override { e_.push_back({Event::ZeroGradient, 0, 0, 0, 0, 0}); }

   private:
    std::vector<Event>& e_;
  };

  // What the solutions of one dimensionality share: the cancel, and the count of runs
  // solved so far, which the caption follows ("Run 7 of 50") while they go side by side.
  struct BatchProgress {
    std::thread::id caller;
    std::atomic<bool> stop{false};
    std::atomic<int> solved{0};
    int shown = 0;                              // the count the caption shows (caller only)
    std::function<std::string(int)> captionOf;  // the caption with that many runs solved
  };

  // The gauge of a solution found on a worker thread: only the calling thread moves
  // the bar and the caption; a cancel seen there stops every solution at its next
  // iteration.
  class JobProgress final : public eng::ProgressSink {
   public:
    JobProgress(eng::ProgressSink& sink, BatchProgress& batch) : sink_(sink), b_(batch) {}
    bool update(std::string_view) override { return b_.stop.load(); }
    bool gauge(int permille) override {
      if (std::this_thread::get_id() != b_.caller) return b_.stop.load();
      const int solved = b_.solved.load();
      if (solved != b_.shown && b_.captionOf) {
        b_.shown = solved;
        if (sink_.update(b_.captionOf(solved))) b_.stop.store(true);
      }
      if (sink_.gauge(permille)) b_.stop.store(true);
      return b_.stop.load();
    }

   private:
    eng::ProgressSink& sink_;
    BatchProgress& b_;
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

  // Which runs of the batch may still be the best: a run solved is out once another
  // solved run has a lower stress, or the same stress and an earlier place.
  class AheadPicker {
   public:
    explicit AheadPicker(int count)
        : solved_(count, 0), taken_(count, 0), stress_(count, 0.0f), out_(count) {}
    void solved(int i, const SolveResult& res) {
      std::lock_guard<std::mutex> hold(lock_);
      solved_[i] = 1;
      stress_[i] = res.code == 0 ? res.stress100 : kNoStress;
      if (res.code != 0) out_[i].store(true);
      const int lead = leader();
      for (std::size_t j = 0; j < solved_.size(); ++j)
        if (solved_[j] && static_cast<int>(j) != lead) out_[j].store(true);
    }
    // The next run to solve ahead: the best run solved so far, then the runs still being
    // solved; -1 when none is left.
    int pick() {
      std::lock_guard<std::mutex> hold(lock_);
      const int lead = leader();
      if (lead >= 0 && !taken_[lead] && !out_[lead].load()) {
        taken_[lead] = 1;
        return lead;
      }
      for (std::size_t j = 0; j < solved_.size(); ++j)
        if (!solved_[j] && !taken_[j]) {
          taken_[j] = 1;
          return static_cast<int>(j);
        }
      return -1;
    }
    bool out(int i) const { return out_[i].load(); }

   private:
    int leader() const {
      int lead = -1;
      for (std::size_t j = 0; j < solved_.size(); ++j)
        if (solved_[j] && !out_[j].load() && (lead < 0 || stress_[j] < stress_[lead]))
          lead = static_cast<int>(j);
      return lead;
    }
    std::mutex lock_;
    std::vector<char> solved_, taken_;
    std::vector<float> stress_;
    std::vector<std::atomic<bool>> out_;
  };

  // The gauge of a solution found ahead: as a run's on the calling thread; it stops
  // once its run cannot be the best.
  class AheadProgress final : public eng::ProgressSink {
   public:
    AheadProgress(JobProgress& job, const AheadPicker& picker, int run)
        : job_(job), picker_(picker), run_(run) {}
    bool update(std::string_view text) override { return job_.update(text) || picker_.out(run_); }
    bool gauge(int permille) override { return job_.gauge(permille) || picker_.out(run_); }

   private:
    JobProgress& job_;
    const AheadPicker& picker_;
    int run_;
  };

  void allRuns(int kmax, int runs) {
    // Each concurrent solution holds a workspace (20 bytes a pair, and 20 more for the
    // split regression) and, in a randomized batch, a ranking being built (16 bytes a
    // pair): no more threads than 2 GiB of them holds, and at least one.
    constexpr double kThreadBytes = 2.0 * 1024 * 1024 * 1024;
    const double perThread = static_cast<double>(pairCount()) * 56.0 + 1.0;
    const int threads =
        std::max(1, std::min(eng::workerCount(), static_cast<int>(kThreadBytes / perThread)));
    // A randomized run holds its distances and its ranking until written: as many
    // runs in a batch as fit in the memory budget, and at least one per thread.
    constexpr double kBatchBytes = 768.0 * 1024 * 1024;
    const double perRun = static_cast<double>(pairCount()) * 16.0 + 1.0;
    const int randBatch =
        std::max(threads, static_cast<int>(std::min<double>(runs, kBatchBytes / perRun)));
    int r = 1;
    while (r <= runs) {
      const int last = r <= s_.realRuns ? s_.realRuns : std::min(runs, r + randBatch - 1);
      std::vector<Slot> batch;
      bool stopAfter = false;
      for (int q = r; q <= last; ++q) {
        batch.emplace_back();
        try {
          prepare(batch.back(), q, kmax);
        } catch (const Stop&) {
          // A later run failed before anything of it was written: the runs before it
          // are written first, as a one-thread run would have, then the run stops.
          if (q == r) throw;
          batch.pop_back();
          stopAfter = true;
          break;
        }
      }
      solveBatch(batch, kmax, threads);
      writtenDissim();
      for (Slot& slot : batch) writeRun(slot, kmax);
      if (stopAfter) throw Stop{};
      r += static_cast<int>(batch.size());
    }
  }

  // Everything of run r that comes before its solutions, in the one-thread order.
  void prepare(Slot& slot, int r, int kmax) {
    slot.r = r;
    slot.randomized = r > s_.realRuns;
    if (slot.randomized) {
      distances(true);
    } else if (r == 1) {
      realDistances();
    }
    if (s_.writeDistance && r == 1)
      report::distanceMatrix(out_, s_.description, m_.rowname,
                             slot.randomized ? dist_.values() : realDist_.values());
    startingConfiguration(r, kmax);
    slot.start.assign(y_.begin(), y_.begin() + static_cast<std::ptrdiff_t>(n_) * kmax);
    slot.rounded = slot.start;
    for (float& v : slot.rounded)
      if (!throughGraphField(v)) fail(0, eng::CTX_RDGRAPH);
    if (!final_) s_.startFile = files::kStartConfig;
    if (s_.writeCoordinates && r == 1)
      report::startingCoordinates(out_, m_.arows, m_.rowname, y_.data(), n_, kmax);
    if (slot.randomized) {
      caption("Ranking distances...");
      slot.dist = std::move(dist_);
      dist_ = eng::PackedDistances();
    } else {
      slot.ranked = &realRank_;
      if (s_.realRuns >= 2 && r == 1) writeDissim();
    }
    for (int k = kmax; k >= 1; k -= s_.reduction) {
      slot.levels.emplace_back();
      slot.levels.back().k = k;
    }
  }

  // A value as the graph file keeps it (F12.5) and reads it back.
  static bool throughGraphField(float& v) {
    std::string text = eng::formatted("(F12.5)", {v});
    eng::FieldCursor f(text);
    return f.real(12, 5, v);
  }

  Workspace& acquireWorkspace() {
    std::lock_guard<std::mutex> hold(poolLock_);
    for (auto& w : pool_)
      if (!w.busy) {
        w.busy = true;
        return w.ws;
      }
    pool_.emplace_back();
    pool_.back().busy = true;
    return pool_.back().ws;
  }
  void releaseWorkspace(Workspace& ws) {
    std::lock_guard<std::mutex> hold(poolLock_);
    for (auto& w : pool_)
      if (&w.ws == &ws) w.busy = false;
  }

  void solveBatch(std::vector<Slot>& batch, int kmax, int threads) {
    if (batch.empty()) return;
    savedData();
    const int count = static_cast<int>(batch.size());
    BatchProgress progress;
    progress.caller = std::this_thread::get_id();
    std::atomic<bool>& stop = progress.stop;
    // The randomized runs' rankings, each on its own distances.
    eng::parallelFor(
        0, count,
        [&](int i) {
          Slot& slot = batch[i];
          if (!slot.randomized) return;
          rankPairs(slot.dist.values(), n_, slot.own);
          slot.dist = eng::PackedDistances();
          slot.ranked = &slot.own;
        },
        threads);
    const bool rotation = s_.varimax && s_.realRuns == 1 && !rotated_;
    std::vector<float> best(best_.begin(), best_.end());
    const std::size_t levels = batch.front().levels.size();
    for (std::size_t l = 0; l < levels; ++l) {
      const int k = batch.front().levels[l].k;
      const int first = batch.front().r;
      caption(findingCaption(first, k));
      progress.solved.store(0);
      progress.shown = 0;
      progress.captionOf = [this, first, count, k](int solved) {
        return findingCaption(first + std::min(solved, count - 1), k);
      };
      // Beside the last runs of a batch of real runs, while a final run may follow.
      const bool ahead = threads > 1 && !final_ && levels == 1 && count >= 2 &&
                         !batch.front().randomized && (s_.autopilot || s_.realRuns >= 2);
      AheadPicker picker(count);
      eng::parallelFor(
          0, ahead ? count + threads : count,
          [&](int i) {
            if (i >= count) {
              for (int c = picker.pick(); c >= 0 && !stop.load(); c = picker.pick())
                solveAhead(batch[c], c, k, kmax, progress, picker);
              return;
            }
            Slot& slot = batch[i];
            Level& lv = slot.levels[l];
            if (l > 0 && !slot.levels[l - 1].solved) return;
            if (l > 0 && slot.levels[l - 1].res.code != 0) return;
            lv.y.resize(static_cast<std::size_t>(n_) * k);
            const std::vector<float>& from = l == 0                       ? slot.start
                                             : slot.levels[l - 1].newBest ? slot.levels[l - 1].next
                                                                          : slot.rounded;
            std::copy_n(from.begin(), lv.y.size(), lv.y.begin());
            lv.solved = true;
            if (stop.load()) {
              lv.res.code = kCancelled;
              return;
            }
            if (final_ && count == 1 && levels == 1 && takeAhead(slot, lv)) {
              progress.solved.fetch_add(1);
              return;
            }
            Workspace& ws = acquireWorkspace();
            if (ws.n != n_ || ws.dist.size() != pairCount() || ws.grad.size() < lv.y.size())
              ws.reset(n_, kmax, pairCount());
            JobProgress jobProgress(ctx_.progress(), progress);
            Recorder recorder(lv.events);
            int lastPos = 0;
            const SolveSettings st{s_.maxIterations, s_.stepLength, s_.stable, s_.lastN};
            lv.res = solve({lv.y.data(), n_, k, n_}, slot.ranked->pairs, slot.ranked->diss, st, ws,
                           jobProgress, lastPos, &recorder);
            progress.solved.fetch_add(1);
            if (ahead) picker.solved(i, lv.res);
            if (slot.r == 1 && s_.plotDistance)
              lv.dist.assign(ws.dist.begin(),
                             ws.dist.begin() + static_cast<std::ptrdiff_t>(pairCount()));
            if (slot.r == 1 && s_.nmsStress)
              lv.history.assign(ws.stressHistory.begin(),
                                ws.stressHistory.begin() + std::max(lv.res.iterations, 0));
            releaseWorkspace(ws);
          },
          threads);
      // Only the best run's solution found ahead can serve the final run.
      if (ahead) std::erase_if(ahead_, [&picker](const Ahead& a) { return picker.out(a.run); });
      // Which solutions are new bests, in run order as they will be written; the next
      // dimensionality of such a run starts from its solution (rotated when this is
      // the solution the rotation applies to).
      for (int i = 0; i < count; ++i) {
        Slot& slot = batch[i];
        Level& lv = slot.levels[l];
        if (!lv.solved || lv.res.code != 0) continue;
        if (!final_ && !slot.randomized && lv.res.stress100 < best[k - 1]) {
          best[k - 1] = lv.res.stress100;
          lv.newBest = true;
          lv.next = lv.y;
          if (rotation && i == 0 && l == 0 && k > 1) {
            std::vector<float> a = lv.y, b(lv.y.size());
            if (varimax(a, b, n_, k, false, kVarimaxIterations, kVarimaxTolerance).code == 0)
              lv.next = b;
          }
        }
      }
    }
  }

  // Solves run c's k-dimensional start as the final run would read it back; kept when
  // it ran to its end.
  void solveAhead(const Slot& slot, int c, int k, int kmax, BatchProgress& progress,
                  const AheadPicker& picker) {
    Ahead a;
    a.run = c;
    a.k = k;
    a.start.assign(slot.rounded.begin(),
                   slot.rounded.begin() + static_cast<std::ptrdiff_t>(n_) * k);
    a.level.k = k;
    a.level.y = a.start;
    Workspace& ws = acquireWorkspace();
    if (ws.n != n_ || ws.dist.size() != pairCount() || ws.grad.size() < a.level.y.size())
      ws.reset(n_, kmax, pairCount());
    JobProgress jobProgress(ctx_.progress(), progress);
    AheadProgress aheadProgress(jobProgress, picker, c);
    Recorder recorder(a.level.events);
    int lastPos = 0;
    const SolveSettings st{s_.maxIterations, s_.stepLength, s_.stable, s_.lastN};
    a.settings = st;
    a.level.res = solve({a.level.y.data(), n_, k, n_}, realRank_.pairs, realRank_.diss, st, ws,
                        aheadProgress, lastPos, &recorder);
    if (a.level.res.code != kCancelled) {
      if (s_.plotDistance)
        a.level.dist.assign(ws.dist.begin(),
                            ws.dist.begin() + static_cast<std::ptrdiff_t>(pairCount()));
      if (s_.nmsStress || s_.autopilot)
        a.level.history.assign(ws.stressHistory.begin(),
                               ws.stressHistory.begin() + std::max(a.level.res.iterations, 0));
    }
    releaseWorkspace(ws);
    if (a.level.res.code == kCancelled) return;
    std::lock_guard<std::mutex> hold(poolLock_);
    ahead_.push_back(std::move(a));
  }

  // The final run's solution found ahead, when one started from the same bits with the
  // same settings.
  bool takeAhead(const Slot& slot, Level& lv) {
    if (slot.ranked != &realRank_) return false;
    for (Ahead& a : ahead_) {
      const SolveSettings& st = a.settings;
      if (st.maxIterations != s_.maxIterations || st.stepLength != s_.stepLength ||
          st.stable != s_.stable || st.lastN != s_.lastN)
        continue;
      if (a.k != lv.k || a.start.size() != lv.y.size() ||
          std::memcmp(a.start.data(), lv.y.data(), lv.y.size() * sizeof(float)) != 0)
        continue;
      lv.res = a.level.res;
      lv.y = std::move(a.level.y);
      lv.events = std::move(a.level.events);
      if (slot.r == 1 && s_.plotDistance) lv.dist = std::move(a.level.dist);
      if (slot.r == 1 && s_.nmsStress) lv.history = std::move(a.level.history);
      ahead_.clear();
      return true;
    }
    return false;
  }

  std::string findingCaption(int r, int k) const {
    const bool randomized = r > s_.realRuns;
    if (s_.runs() < 2) return "Calculating " + std::to_string(k) + "-dimensional configuration...";
    std::string c = "Finding " + std::to_string(k) + "-d configuration.";
    c += eng::formatted("(' Run ',I4,' of ',I4,A)",
                        {randomized ? r - s_.realRuns : r, randomized ? s_.randRuns : s_.realRuns,
                         randomized ? ", randomized" : ", real data"});
    c.resize(c.size() - 2);  // the record end
    return c;
  }

  // Everything run r writes, from its solutions, in the one-thread order.
  void writeRun(Slot& slot, int kmax) {
    const int r = slot.r;
    const bool randomized = slot.randomized;
    if (!final_) writeConfig(files::kStartConfig, kmax, slot.start.data());
    for (Level& lv : slot.levels) {
      const int k = lv.k;
      if (!s_.autopilot && !randomized) report::solutionHeading(out_, k);
      if (r == 1 && s_.listStress) report::iterationListHeader(out_);
      Listing listing(out_, r == 1, s_.listStress);
      for (const Event& e : lv.events) {
        switch (e.kind) {
          case Event::Iteration:
            listing.iteration(e.t, e.stress100, e.instability, e.step, e.q);
            break;
          case Event::StableStop:
            listing.stableStop(e.t, e.stress100, e.instability);
            break;
          case Event::Cutoff:
            listing.cutoff();
            break;
          case Event::ZeroGradient:
            listing.zeroGradient();
            break;
        }
      }
      const SolveResult& res = lv.res;
      if (!lv.solved || res.code == kCancelled) fail(eng::ERR_CANCELLED);
      if (res.code != 0) fail(res.code);
      caption("Writing results.");
      table_.at(k, r) = res.stress100;
      std::copy(lv.y.begin(), lv.y.end(), y_.begin());
      solutionOutputs(r, k, kmax, randomized, res, *slot.ranked, lv);

      if (!final_ && !randomized && res.stress100 < best_[k - 1]) {
        caption("Saving configuration.");
        best_[k - 1] = res.stress100;
        bestRun_[k - 1] = r;
        writeConfig(report::configFileName(k), k, slot.rounded.data());
      }
    }
  }

  void solutionOutputs(int r, int k, int kmax, bool randomized, const SolveResult& res,
                       const RankedPairs& ranked, Level& lv) {
    if (final_ || (!s_.autopilot && !randomized)) {
      report::finalStress(out_, res, k);
      if (s_.writeConfiguration)
        report::configuration(out_, m_.arows, m_.rowname, y_.data(), n_, k);
    }
    if (!final_)
      report::logRecord(log_, {r, randomized ? 1 : 0, s_.fromFile ? 1 : 0, k, res.stress100,
                               res.iterations, res.instability});
    if (r == 1 && !s_.varimax && k == kmax) writeGraphRow(k, y_.data());
    if (r == 1 && s_.plotDistance) {
      const auto m = static_cast<std::size_t>(pairCount());
      if (m >= kShepardPlotLimit) {
        report::shepardSkipped(out_);
      } else if (const int code = shepardPlot(out_, s_.description, ranked.diss, lv.dist);
                 code != 0) {
        fail(code);
      }
      writeShepard(ranked.diss, lv.dist);
    }
    if (r == 1 && s_.nmsStress && res.iterations >= 2)
      stressPlot(out_,
                 std::span<float>(lv.history.data(), static_cast<std::size_t>(res.iterations)));
    if (s_.varimax && s_.realRuns == 1 && !rotated_) {
      rotated_ = true;
      if (k == 1) {
        out_.write(
            "(/,'Varimax rotation requested but cannot ','rotate a 1-D solution.' / 'Skipping "
            "varimax rotation.')",
            {});
        writeGraphRow(1, y_.data());
      } else {
        rotate(k);
      }
    }
  }

  // The rotated configuration replaces the configuration; when the rotation fails the
  // unrotated one still goes to the graph file, for the graph and the column scores.
  void rotate(int k) {
    caption("Calculating varimax rotation.");
    const std::size_t size = static_cast<std::size_t>(n_) * k;
    std::vector<float> a(y_.begin(), y_.begin() + static_cast<std::ptrdiff_t>(size)), b(size);
    const VarimaxResult vr = varimax(a, b, n_, k, false, kVarimaxIterations, kVarimaxTolerance);
    varimaxReport(out_, k, vr);
    if (vr.code != 0) {
      out_.write("(/,/,'Varimax rotation not applied.' /)", {});
      writeGraphRow(k, y_.data());
      return;
    }
    if (vr.iterations >= kVarimaxIterations)
      out_.write(
          "('WARNING: Eigenanalysis for varimax rotation failed to reach' / '         tolerance "
          "after',I5,"
          "' iterations.')",
          {vr.iterations});
    else
      out_.write(
          "(/,'Eigenanalysis for varimax rotation reached' / 'tolerance after',I5,' iterations.')",
          {vr.iterations});
    out_.write("(/,'Configuration after varimax rotation is listed below.')", {});
    std::copy(b.begin(), b.end(), y_.begin());
    report::configuration(out_, m_.arows, m_.rowname, y_.data(), n_, k);
    writeGraphRow(k, y_.data());
  }

  // ---- distances and ranking ------------------------------------------------------------------
  void distances(bool randomized) {
    bool reshuffling = false;
    for (;;) {
      if (randomized) {
        if (!reshuffling) {
          caption("Preparing data...");
          reloadData();
        }
        const eng::EngineError se = eng::shuffleColumns(x_, n_, p_, rng_, &ctx_.progress());
        if (se) failWith(se);
      }
      caption("Calculating distance matrix...");
      std::string name;
      eng::DistanceOptions o;
      o.form = eng::DistanceForm::Pairs;
      const eng::EngineError de = eng::computeDistances(
          static_cast<eng::DistanceMeasure>(s_.measure), eng::DataView::columnMajor(x_, n_, p_), o,
          dist_, name, m_.colname, eng::gaugeTick(ctx_.progress()));
      if (!de) {
        if (!randomized) refuseEqualDistances();
        break;
      }
      if (!randomized || de.code == eng::ERR_CANCELLED) failWith(de);
      std::error_code ec;
      fs::remove(files::kError, ec);
      if (reshuffleCount_ >= kMaxReshuffles) fail(kErrReshuffles);
      ++reshuffleCount_;
      reshuffling = true;
    }
  }

  // Distances that are all the same (rows all zero or all identical) rank in no
  // order, and any configuration would fit them: no solution is reported.
  void refuseEqualDistances() {
    const std::span<const float> d = dist_.values();
    if (d.size() < 2 || std::adjacent_find(d.begin(), d.end(), std::not_equal_to<>()) != d.end())
      return;
    report::equalDistances(out_, d.front());
    fail(kErrSolveNms);
  }

  // The real data's distances and their ranking, found once per job: the final run
  // reuses them.
  void realDistances() {
    if (realRanked_) return;
    distances(false);
    caption("Ranking distances...");
    realDist_ = std::move(dist_);
    dist_ = eng::PackedDistances();
    rankPairs(realDist_.values(), n_, realRank_);
    realRanked_ = true;
  }

  // One list-directed line per ranked distance. The lines of a round of distances are
  // formatted in blocks on all cores and written in order.
  // The file is opened here; with more than one thread its lines are made and written on
  // another thread while the runs are solved, and a failed write is reported before the
  // runs' results are written (writtenDissim).
  void writeDissim() {
    auto f = std::make_unique<eng::TextOut>(files::kDissim);
    if (!f->isOpen()) fail(kErrTempWrite);
    const std::span<const float> d = realRank_.diss;
    const int threads = eng::workerCount();
    auto write = [f = std::move(f), d, threads] {
      constexpr std::size_t kBlock = 16384, kBlocksPerRound = 64;
      std::vector<std::string> text(kBlocksPerRound);
      for (std::size_t round = 0; round < d.size(); round += kBlock * kBlocksPerRound) {
        const std::size_t end = std::min(d.size(), round + kBlock * kBlocksPerRound);
        const int blocks = static_cast<int>((end - round + kBlock - 1) / kBlock);
        // On one thread beside the runs; on all of them when nothing else runs.
        eng::parallelFor(
            0, blocks,
            [&](int b) {
              std::string& t = text[static_cast<std::size_t>(b)];
              t.clear();
              const std::size_t from = round + static_cast<std::size_t>(b) * kBlock;
              for (std::size_t q = from; q < std::min(end, from + kBlock); ++q)
                t += eng::listLine({d[q]});
            },
            threads > 1 ? 1 : threads);
        for (int b = 0; b < blocks; ++b) f->raw(text[static_cast<std::size_t>(b)]);
      }
      return f->close();
    };
    if (threads > 1) {
      dissim_ = eng::besideOrLater(std::move(write));
    } else if (!write()) {
      fail(kErrTempWrite);
    }
  }
  void writtenDissim() {
    if (dissim_.valid() && !dissim_.get()) fail(kErrTempWrite);
  }

  // ---- configurations
  // -----------------------------------------------------------------------------
  void startingConfiguration(int r, int kmax) {
    if (r == 1 && s_.fromFile) {
      eng::GraphFileContent g;
      readGraph(s_.startFile, kmax, g);
      for (int a = 0; a < kmax; ++a) {
        bool zero = true;
        for (int i = 0; i < n_; ++i) {
          const float v = i < static_cast<int>(g.names.size()) && a < g.axes ? g.score(i, a) : 0.0f;
          y_[static_cast<std::size_t>(a) * n_ + i] = v;
          zero = zero && v == 0.0f;
        }
        if (zero) {
          report::zeroAxisWarning(out_);
          for (int i = 0; i < n_; ++i)
            y_[static_cast<std::size_t>(a) * n_ + i] = kStartScale * draw();
        }
      }
      if (g.count != n_) fail(kErrStartCount);
      return;
    }
    for (int a = 0; a < kmax; ++a)
      for (int i = 0; i < n_; ++i) y_[static_cast<std::size_t>(a) * n_ + i] = kStartScale * draw();
  }

  float draw() {
    if (!rngStarted_) {
      iseed_ = -s_.seed;
      rngStarted_ = true;
    }
    return eng::urand(iseed_, rng_);
  }

  // READGPH: the names and the first k axes of a graph score file, at most n points.
  void readGraph(std::string file, int k, eng::GraphFileContent& g) {
    file.resize(fw::text::trimRight(file).size());  // the option's field is padded with blanks
    const eng::GraphReadResult rr = eng::readGraphFile(file, std::min(k, kMaxAxes), n_, g);
    switch (rr.status) {
      case eng::GraphReadStatus::Ok:
        return;
      case eng::GraphReadStatus::Missing:
        fail(kErrGraphMissing, eng::CTX_RDGRAPH);
      case eng::GraphReadStatus::CannotOpen:
        fail(eng::ERR_OPEN_INPUT, eng::CTX_RDGRAPH);
      default:  // a line that cannot be read
        fail(0, eng::CTX_RDGRAPH);
    }
  }

  void readConfig(const std::string& file, int k, float* y) {
    eng::GraphFileContent g;
    readGraph(file, k, g);
    for (int a = 0; a < k; ++a)
      for (int i = 0; i < n_; ++i)
        y[static_cast<std::size_t>(a) * n_ + i] =
            i < static_cast<int>(g.names.size()) && a < g.axes ? g.score(i, a) : 0.0f;
  }

  void writeConfig(const std::string& file, int k, const float* y) {
    const eng::EngineError e =
        eng::writeGraphFile(file, s_.description, k, n_, {y, static_cast<std::size_t>(n_) * k},
                            m_.rowname, eng::GraphKind::Points);
    if (e) failWith(e);
  }

  void writeGraphRow(int k, const float* y) {
    const int axes = std::min(k, kMaxAxes);
    writeConfig(files::kGraphRow, axes, y);
    graphRowAxes_ = axes;
  }

  void writeShepard(std::span<const float> diss, std::span<const float> dist) {
    eng::TextOut f(files::kShepard);
    f.write("(12X,'Pair',8X,'Original',6X,'Ordination')", {});
    const eng::Format line("(I16,2F16.8)");
    for (std::size_t q = 0; q < diss.size(); ++q)
      f.write(line, {static_cast<long long>(q + 1), diss[q], dist[q]});
    f.close();
  }

  // ---- after the runs
  // ---------------------------------------------------------------------------------
  void printRunLog() {
    log_.close();
    std::vector<report::LogRecord> records;
    eng::LineReader in(files::kNmsLog);
    std::string line;
    while (in.next(line)) {
      report::LogRecord rec;
      if (!report::parseLogRecord(line, rec)) break;
      records.push_back(rec);
    }
    report::runLog(out_, records, s_.realRuns, s_.stable, bestRun_);
  }

  void columnScores() {
    const int axes = graphRowAxes_;
    std::vector<float> rows(static_cast<std::size_t>(n_) * axes);
    readConfig(files::kGraphRow, axes, rows.data());
    reloadData();
    report::weightedAverageLine(out_, axes, p_, m_.acols);
    const eng::EngineError e = eng::writeColumnScores(eng::DataView::columnMajor(x_, n_, p_), rows,
                                                      axes, m_.colname, s_.description, out_);
    if (e) failWith(e);
  }

  RunContext& ctx_;
  eng::TextOut& out_;
  eng::TextOut stress_, log_, migrate_;
  std::string title_;
  ScalerSettings s_;
  eng::Matrix m_;
  int n_ = 0, p_ = 0;
  std::future<bool> saving_;  // MONTENMS.TMP being written
  std::future<bool> dissim_;  // DISSIM.TMP being written
  std::vector<float> data_;   // the data, column by column
  std::vector<float> x_;      // the data as a run uses them (shuffled in a randomized run)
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

void scalerMain(RunContext& ctx) { Scaler(ctx).run(); }

}  // namespace

}  // namespace fw::nms

FW_ENGINE_ENTRY(SCALER, fw::nms::scalerMain)
