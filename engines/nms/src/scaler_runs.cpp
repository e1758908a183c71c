// SCALER's scheduler of the runs.
// Each run's random numbers (the shuffle of a randomized run, the starting
// configuration) are drawn here on this thread, run after run in the order of a
// one-thread run; the solutions of the runs of a batch are then found on all
// threads, and everything a run writes is written afterwards in run order. A
// dimensionality below the highest starts from the run's own solution above it
// when that was a new best and from the starting configuration otherwise, so the
// runs of a batch are solved one dimensionality at a time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fenwix/engine/parallel.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/nms/run_budget.h"
#include "fenwix/nms/varimax.h"
#include "fenwix/workfiles.h"
#include "rank_bar.h"
#include "scaler.h"
#include "scaler_report.h"

namespace fw::nms {

namespace {

constexpr float kStartScale = 100.0f;  // random starts are 100 * URAND()
// How often the calling thread, its own share done, calls the gauge while other threads
// finish theirs.
constexpr std::chrono::milliseconds kWaitPoll{100};

}  // namespace

// Remembers what a solution told, for the report written in run order.
class Scaler::Recorder final : public SolveObserver {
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
struct Scaler::BatchProgress {
  std::thread::id caller;
  std::atomic<bool> stop{false};
  std::atomic<int> solved{0};
  int shown = 0;                              // the count the caption shows (caller only)
  int bar = 0;                                // where the bar stands (caller only)
  std::function<std::string(int)> captionOf;  // the caption with that many runs solved
};

// The gauge of a solution found on a worker thread: only the calling thread moves
// the bar and the caption; a cancel seen there stops every solution at its next
// iteration.
class Scaler::JobProgress final : public eng::ProgressSink {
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
    b_.bar = permille;
    if (sink_.gauge(permille)) b_.stop.store(true);
    return b_.stop.load();
  }
  // While the calling thread waits for the other threads' solutions: the caption as
  // they go, and the bar where it stands, so that a cancel is seen.
  void waiting() { gauge(b_.bar); }

 private:
  eng::ProgressSink& sink_;
  BatchProgress& b_;
};

// Which runs of the batch may still be the best: a run solved is out once another
// solved run has a lower stress, or the same stress and an earlier place.
class Scaler::AheadPicker {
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
class Scaler::AheadProgress final : public eng::ProgressSink {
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

void Scaler::allRuns(int kmax, int runs) {
  // As many solutions at once as 2 GiB of their workspaces hold, as many randomized runs
  // in a batch as 768 MiB holds and at least one per thread, and as many of them ranked at
  // once as 2 GiB of rankings in the making holds (run_budget.h).
  const RunBudget budget = runBudget(pairCount(), eng::workerCount(), runs);
  const int threads = budget.threads;
  const int randBatch = budget.batch;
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
    solveBatch(batch, kmax, threads, budget.rankings);
    writtenDissim();
    for (Slot& slot : batch) writeRun(slot, kmax);
    if (stopAfter) throw Stop{};
    r += static_cast<int>(batch.size());
  }
}

// Everything of run r that comes before its solutions, in the one-thread order.
void Scaler::prepare(Slot& slot, int r, int kmax) {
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
    slot.data = x_;
    slot.typed = typedData();
  } else {
    slot.ranked = &realRank_;
    if (s_.realRuns >= 2 && r == 1) writeDissim();
  }
  for (int k = kmax; k >= 1; k -= s_.reduction) {
    slot.levels.emplace_back();
    slot.levels.back().k = k;
  }
}

// A value as the graph file keeps it and reads it back.
bool Scaler::throughGraphField(float& v) {
  const std::string text = gph::scoreField(v);
  eng::FieldCursor f(text);
  return f.real(12, 5, v);
}

Workspace& Scaler::acquireWorkspace() {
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

void Scaler::releaseWorkspace(Workspace& ws) {
  std::lock_guard<std::mutex> hold(poolLock_);
  for (auto& w : pool_)
    if (&w.ws == &ws) w.busy = false;
}

void Scaler::solveBatch(std::vector<Slot>& batch, int kmax, int threads, int rankings) {
  if (batch.empty()) return;
  savedData();
  const int count = static_cast<int>(batch.size());
  BatchProgress progress;
  progress.caller = std::this_thread::get_id();
  std::atomic<bool>& stop = progress.stop;
  // The randomized runs' rankings, each on its own distances. The bar follows the pieces
  // of all of them, moved from this thread only; a cancel seen here stops every ranking
  // at its next piece. The rankings go side by side, each on one thread, as many at once as
  // the budget of the threads holds; those of a last round of fewer share the threads among
  // them, so that the cores are neither idle nor shared among more threads than they hold.
  // The solutions' workspaces are let go first: the rankings take their place.
  std::vector<int> rankThreads(static_cast<std::size_t>(count), 0);
  int toRank = 0;
  for (const Slot& slot : batch) toRank += slot.randomized ? 1 : 0;
  if (toRank > 0) {
    std::lock_guard<std::mutex> hold(poolLock_);
    pool_.clear();
  }
  const int fullRounds = toRank / rankings * rankings;
  std::int64_t rankUnits = 0;
  for (int i = 0, j = 0; i < count; ++i) {
    if (!batch[i].randomized) continue;
    rankThreads[i] = j < fullRounds ? 1 : std::max(1, threads / (toRank - fullRounds));
    rankUnits += rankingUnits(rankThreads[i]);
    ++j;
  }
  RankBar bar(ctx_.progress(), rankUnits);
  const RankPoll rankPoll = [&] {
    bar.counted();
    if (std::this_thread::get_id() == progress.caller && bar.answer()) stop.store(true);
    return stop.load();
  };
  try {
    eng::parallelForPolled(
        0, count,
        [&](int i) {
          Slot& slot = batch[i];
          if (!slot.randomized) return;
          rankByTies(slot.data, slot.typed, slot.dist.values(), slot.own, rankPoll, rankThreads[i]);
          slot.dist = eng::PackedDistances();
          slot.data = std::vector<float>();
          slot.typed = std::vector<double>();
          slot.ranked = &slot.own;
        },
        rankings,
        [&] {
          if (bar.answer(true)) stop.store(true);
        },
        kWaitPoll);
  } catch (const RankStopped&) {
    fail(eng::kErrCancelled);
  }
  if (stop.load()) fail(eng::kErrCancelled);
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
    JobProgress waitProgress(ctx_.progress(), progress);
    eng::parallelForPolled(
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
          lv.res = solve({lv.y.data(), n_, k, n_}, slot.ranked->pairs, slot.ranked->group, st, ws,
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
        threads, [&] { waitProgress.waiting(); }, kWaitPoll);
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
void Scaler::solveAhead(const Slot& slot, int c, int k, int kmax, BatchProgress& progress,
                        const AheadPicker& picker) {
  Ahead a;
  a.run = c;
  a.k = k;
  a.start.assign(slot.rounded.begin(), slot.rounded.begin() + static_cast<std::ptrdiff_t>(n_) * k);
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
  a.level.res = solve({a.level.y.data(), n_, k, n_}, realRank_.pairs, realRank_.group, st, ws,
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
bool Scaler::takeAhead(const Slot& slot, Level& lv) {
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

std::string Scaler::findingCaption(int r, int k) const {
  const bool randomized = r > s_.realRuns;
  if (s_.runs() < 2) return "Calculating " + std::to_string(k) + "-dimensional configuration...";
  // The numbers stand as they are: a caption is read, not lined up in columns.
  const int run = randomized ? r - s_.realRuns : r;
  const int of = randomized ? s_.randRuns : s_.realRuns;
  return "Finding " + std::to_string(k) + "-d configuration. Run " + std::to_string(run) + " of " +
         std::to_string(of) + (randomized ? ", randomized" : ", real data");
}

// ---- random starts ----------------------------------------------------------------------
void Scaler::startingConfiguration(int r, int kmax) {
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
    if (g.count != n_) fail(kErrStartMismatch);
    return;
  }
  for (int a = 0; a < kmax; ++a)
    for (int i = 0; i < n_; ++i) y_[static_cast<std::size_t>(a) * n_ + i] = kStartScale * draw();
}

float Scaler::draw() {
  if (!rngStarted_) {
    iseed_ = -s_.seed;
    rngStarted_ = true;
  }
  return eng::urand(iseed_, rng_);
}

}  // namespace fw::nms
