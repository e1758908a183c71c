// DIRGRAD: canonical correspondence analysis of the main matrix (WORK.WK1)
// constrained by the quantitative variables of the second matrix (WORK2.WK1).
// Writes RESULT.TXT, GRAPHROW.GPH and GRAPHCOL.GPH (with the biplot lines after
// the species), and runs the optional Monte Carlo test: every shuffle is drawn on
// one thread in run order, the randomized runs are solved on all cores (beside the
// real data's run) and gathered in run order, so a seeded run gives the same files
// on any number of threads. CCA.LOG lives only while the engine runs.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "dirgrad_report.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/ordination/cca.h"
#include "fenwix/workfiles.h"

namespace fw::ord::dirgrad {

namespace {

using fw::eng::RunContext;
using fw::eng::TextOut;

// Axes that explain more than the total inertia by more than single-precision
// rounding of their sum are no solution.
constexpr double kInertiaTolerance = 1.0e-4;
// A failed solution names an environmental variable that the others explain this well:
// its variance inflation is then 100 or more.
constexpr double kCollinearRSquared = 0.99;
// Hill's scaling divides by sqrt(1 - eigenvalue). A single-precision eigenvalue
// carries a few units of rounding in its seventh digit, so one within this of 1 is
// 1 (an eigenvalue of exactly 1 once came out as 0.99999994 and gave scores of
// several thousand).
constexpr float kHillMargin = 1.0e-5f;
bool hillIncompatible(float eigen) { return eigen >= 1.0f - kHillMargin; }
constexpr int kCtxMain = fw::eng::CTX_RDMAIN;
constexpr int kCtxSecond = fw::eng::CTX_RDSECOND;

constexpr int kNoTest = 1;
constexpr int kTest = 2;
constexpr int kClockSeed = 1;
constexpr int kListCorrelations = 2;
constexpr int kHill = 2;
constexpr int kGraphLc = 1;
constexpr int kNoRelationship = 1;  // shuffle the rows of the second matrix
constexpr int kNoStructure = 2;     // shuffle within the columns of the main matrix
constexpr std::size_t kAxes = cca::kAxes;

struct Settings {
  std::string description;
  int scaledBy = 0, scalingScores = 0, scoreGraph = 0, corr = 0;
  int hypothesis = 0, randomOption = 0, randomTest = 0, runs = 0;
  std::int32_t seed = 0;
};

// One randomized run solved away from the calling thread.
struct RunResult {
  cca::Solution solution;
  MonteCarloStatistics compared;  // the statistics in double with their bounds
  std::string text;               // lines of the data checks for the result file
  cca::Notes notes;               // then the statistics' notes
  int code = 0, context = 0, row = 0;
  std::exception_ptr failure;  // what the drawing or the solution threw
};

std::vector<float> columnOf(std::span<const float> byAxes, std::size_t items, std::size_t k) {
  return {byAxes.begin() + static_cast<std::ptrdiff_t>(k * items),
          byAxes.begin() + static_cast<std::ptrdiff_t>((k + 1) * items)};
}

void scaleAxis(std::vector<float>& byAxes, std::size_t items, std::size_t k, double factor) {
  for (std::size_t i = 0; i < items; ++i) {
    float& v = byAxes[k * items + i];
    v = static_cast<float>(v * factor);
  }
}

// Column j of the second matrix as typed, which the axes, the coefficients, the scores, the
// correlations and the Monte Carlo test all take: the worksheet's value where it holds one
// beside the single it rounds to (60.0027, 2000002.7), else the shortest decimal that reads
// back as the single. A single holds a value to half a unit in its 24th bit, and standardizing
// magnifies that by the variable's size over its spread: the singles of 60 + pH / 1000 (60.0027
// to 60.0036) are off by up to a 470th of its spread, those of 2000002.7 by up to 0.0625, and
// axes found from them are neither the data's nor the test's. False, with the singles as they
// are, where a value is beyond single precision: the run is then refused as before.
bool typedVariable(const fw::eng::Matrix& m, int j, std::span<long double> out) {
  const int n = m.nrows;
  bool finite = true;
  for (int i = 0; i < n; ++i) finite = finite && std::isfinite(m.x(i, j));
  for (int i = 0; i < n; ++i) {
    const float single = m.x(i, j);
    const double held = m.held(i, j);
    out[static_cast<std::size_t>(i)] = finite && held != static_cast<double>(single)
                                           ? fw::eng::wideDecimalValue(held)
                                           : fw::eng::wideDecimalValue(single);
  }
  return finite;
}

// Row and column totals of a main matrix: 74 (with the row) at the first negative
// value, 257 when the totals leave single precision; otherwise the empty rows and
// columns are listed in `notes`, then 77 or 76; 0 with the total inertia when there
// are none.
int checkTotals(std::span<const float> x, const fw::eng::Matrix& names, cca::Totals& t,
                float& inertia, std::string& notes, int& row) {
  const std::size_t n = static_cast<std::size_t>(names.nrows),
                    p = static_cast<std::size_t>(names.ncols);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j)
      if (x[i * p + j] < 0.0f) {
        row = static_cast<int>(i + 1);
        return kErrNegativeInFile;
      }
  t = cca::totals(x, n, p);
  // Abundances from about 1e37 up have totals beyond single precision; the weights
  // taken from them would be undefined and every variable would seem to have no variance.
  if (!std::isfinite(t.grand)) {
    notes += fw::eng::formatted("(/,'Totals of the main matrix are beyond single precision.')", {});
    return fw::eng::kErrStatisticRange;
  }
  int firstRow = 0, firstCol = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (t.row[i] == 0.0f) {
      notes +=
          fw::eng::formatted("(/,'Empty row not allowed in main matrix: ',A8)", {names.rowname[i]});
      if (firstRow == 0) firstRow = static_cast<int>(i + 1);
    }
  for (std::size_t j = 0; j < p; ++j)
    if (t.col[j] == 0.0f) {
      notes += fw::eng::formatted("(/,'Empty column not allowed in main matrix: ',A8)",
                                  {names.colname[j]});
      if (firstCol == 0) firstCol = static_cast<int>(j + 1);
    }
  if (firstRow != 0) {
    notes += fw::eng::formatted("(/,'Suggestion: select Modify | Delete Rows, then rerun.')", {});
    row = firstRow;
    return kErrEmptyRow;
  }
  if (firstCol != 0) {
    notes +=
        fw::eng::formatted("(/,'Suggestion: select Modify | Delete Columns, then rerun.')", {});
    row = firstCol;
    return kErrEmptyColumn;
  }
  inertia = cca::totalInertia(x, n, p, t);
  return 0;
}

// The eigenvalues and species-environment correlations of one run of the Monte Carlo
// test, found directly (the real data's too, so that every run is compared on the
// same footing): in single precision for the tables, in double with their bounds for
// the comparison.
int statistics(const cca::DirectAxes& direct, const cca::Variables& z,
               std::span<const std::uint32_t> rows, cca::Solution& s,
               MonteCarloStatistics& compared,
               const cca::DirectAxes::Reference* against = nullptr) {
  std::array<double, kAxes> eigen{}, pearson{};
  cca::DirectAxes::Bounds bounds;
  const int code = direct.solve(z, rows, eigen, pearson, &bounds, against);
  for (std::size_t k = 0; k < kAxes; ++k) {
    s.eigen[k] = static_cast<float>(eigen[k]);
    s.pearson[k] = static_cast<float>(pearson[k]);
    compared.value[k] = eigen[k];
    compared.value[kAxes + k] = pearson[k];
    compared.bound[k] = bounds.eigen[k];
    compared.bound[kAxes + k] = bounds.pearson[k];
  }
  return code;
}

// The randomized runs of the Monte Carlo test. With more than one worker they are
// found while the calling thread solves the real data and writes its report: each
// solving thread claims the next run and draws its shuffle from the one before, the
// claims and draws in run order under a lock of their own (so that every random number
// comes in the order of a one-thread run, and a thread that has solved its run need not
// wait for a long draw to say so), and solves it into the run's own slot. The calling thread takes
// the runs in run order, and solves the one it waits for itself when no thread has claimed it; with
// one worker a run is drawn and solved when it is taken. Runs are claimed at most a window of runs
// ahead of the run taken, so that the results waiting stay few. A thread is woken only for what it
// waits for: a solving thread when the window moves on, the calling thread when the run it waits
// for is done.
class RandomizedRuns {
 public:
  struct Inputs {
    bool rowsOfSecond = false;
    std::size_t n = 0, p = 0, q = 0;
    const cca::Variables* variables{};      // the environmental variables as read
    const fw::eng::Matrix* main{};          // the main matrix, with its names
    std::span<const long double> decimals;  // its values' decimals (shuffled within columns)
    const cca::Totals* totals{};
    const cca::DirectAxes* direct{};              // over the main matrix
    const cca::DirectAxes::Reference* against{};  // the real data's axis 1, when found
  };

  RandomizedRuns(const Inputs& in, fw::eng::RandomState& random, int runs)
      : in_(in),
        random_(random),
        count_(static_cast<std::size_t>(std::max(runs - 1, 0))),
        results_(count_),
        done_(count_, 0) {
    // The rows of the second matrix, or its values shuffled within the main matrix's
    // columns, are drawn as the row number each comes from (whole in single precision up
    // to 2^24 rows, and drawn with the same random numbers as the values would be), so
    // that each run gathers its values and their decimals without taking the decimals
    // again.
    if (in_.rowsOfSecond) {
      current_.resize(in_.n);
      for (std::size_t i = 0; i < in_.n; ++i) current_[i] = static_cast<float>(i);
    } else {
      current_.resize(in_.n * in_.p);
      for (std::size_t i = 0; i < in_.n; ++i)
        for (std::size_t j = 0; j < in_.p; ++j) current_[i * in_.p + j] = static_cast<float>(i);
    }
    // The calling thread is one of the workers: it solves the real data, then takes the
    // runs and solves those no other thread has claimed.
    const int workers = fw::eng::workerCount();
    if (workers < 2 || count_ < 2) return;
    const auto threads = static_cast<std::size_t>(workers);
    window_ = 4 * threads;
    // Without a thread the runs are drawn and solved in turn on the calling thread;
    // nothing has been drawn yet, so the files are those of a one-thread run.
    for (int t = 1; t < workers; ++t)
      if (!fw::eng::startThread(threads_, [this] { working(); })) break;
  }
  RandomizedRuns(const RandomizedRuns&) = delete;
  RandomizedRuns& operator=(const RandomizedRuns&) = delete;

  ~RandomizedRuns() { stopThreads(); }

  // Run `run` (2 .. runs), taken in turn.
  RunResult& take(int run) {
    const auto b = static_cast<std::size_t>(run - 2);
    RunResult& r = results_[b];
    if (threads_.empty()) {
      draw(b, current_);
      if (!r.failure) solve(b, current_);
    } else {
      // While run b is not done, the calling thread solves the next run no thread has
      // claimed, b itself first, as a solving thread would.
      std::unique_lock<std::mutex> hold(lock_);
      while (done_[b] == 0) {
        if (!claimable()) {
          done_.wait(hold, b);
          break;
        }
        hold.unlock();
        const std::optional<Claim> c = claimAndDraw(mine_);
        if (c && !c->drawFailed) {
          windowMoved_.notify_one();
          solve(c->run, mine_);
        }
        hold.lock();
        if (c) finished(*c);
      }
      taken_ = b + 1;
      hold.unlock();
      windowMoved_.notify_one();
    }
    if (r.failure) std::rethrow_exception(r.failure);
    return r;
  }

 private:
  // Whether a run b has been solved, and the calling thread's wait for it.
  class Done {
   public:
    Done(std::size_t count, char value) : done_(count, value) {}
    char& operator[](std::size_t b) { return done_[b]; }
    void wait(std::unique_lock<std::mutex>& hold, std::size_t b) {
      waited_.wait(hold, [&] { return done_[b] != 0; });
    }
    void notify() { waited_.notify_one(); }

   private:
    std::vector<char> done_;
    std::condition_variable waited_;
  };

  // Whether the next run may be claimed: drawn with nothing failed before it, within the
  // window. Under the lock.
  bool claimable() const {
    return !drawFailed_ && claimed_ < count_ && claimed_ < taken_ + window_;
  }

  // Stops and joins every thread; the runs left are then taken on the calling thread.
  void stopThreads() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    cancel_.store(true);
    windowMoved_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_ = false;
    cancel_.store(false);
  }

  // The next shuffle of the chain, run b's, from the one before, copied to `into` (the
  // chain itself when it is `current_`). Called in run order, under the lock with threads.
  void draw(std::size_t b, std::vector<float>& into) {
    try {
      if (in_.rowsOfSecond)
        cca::rowShuffle(current_, in_.n, 1, random_, {});
      else
        cca::columnShuffle(current_, in_.n, in_.p, random_, {});
      if (&into != &current_) into.assign(current_.begin(), current_.end());
    } catch (...) {
      results_[b].failure = std::current_exception();
    }
  }

  struct Claim {
    std::size_t run = 0;
    bool drawFailed = false;
  };

  // Claims the next run, when one may be claimed, and draws its shuffle into `into`, in
  // run order. Called without the lock.
  std::optional<Claim> claimAndDraw(std::vector<float>& into) {
    const std::lock_guard<std::mutex> drawing(drawLock_);
    Claim c;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (stop_ || !claimable()) return std::nullopt;
      c.run = claimed_++;
    }
    draw(c.run, into);
    c.drawFailed = results_[c.run].failure != nullptr;
    return c;
  }

  // A claimed run done (solved, or its drawing failed: nothing after it is drawn or
  // solved). Under the lock.
  void finished(const Claim& c) {
    done_[c.run] = 1;
    if (c.drawFailed) drawFailed_ = true;
  }

  void solve(std::size_t b, std::span<const float> shuffled) {
    RunResult& r = results_[b];
    try {
      solveShuffle(shuffled, r);
    } catch (...) {
      r.failure = std::current_exception();
    }
  }

  // The run's axes as the data it stands for have them: the shuffled environmental
  // variables, or the real ones under the shuffled matrix's weights, are centred and
  // scaled with the weights of the run before the regression.
  void solveShuffle(std::span<const float> shuffled, RunResult& r) const {
    if (cancel_.load(std::memory_order_relaxed)) {
      r.code = kErrCancelled;
      return;
    }
    const std::size_t n = in_.n, p = in_.p;
    if (in_.rowsOfSecond) {
      std::vector<std::uint32_t> rows(n);
      for (std::size_t i = 0; i < n; ++i) rows[i] = static_cast<std::uint32_t>(shuffled[i]);
      r.code = statistics(*in_.direct, *in_.variables, rows, r.solution, r.compared, in_.against);
      return;
    }
    std::vector<float> values(n * p);
    std::vector<long double> decimals(n * p);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < p; ++j) {
        const std::size_t from = static_cast<std::size_t>(shuffled[i * p + j]) * p + j;
        values[i * p + j] = in_.main->xmat[from];
        decimals[i * p + j] = in_.decimals[from];
      }
    cca::Totals totals;
    float inertia = 0;
    r.code = checkTotals(values, *in_.main, totals, inertia, r.text, r.row);
    if (r.code != 0) return;
    cca::DirectAxes local;
    local.prepare(std::move(decimals), n, p);
    r.code = statistics(local, *in_.variables, {}, r.solution, r.compared, in_.against);
  }

  // A solving thread: claims the next run within the window, draws it, solves it.
  void working() {
    std::vector<float> shuffled;  // this thread's own, drawn into run after run
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        windowMoved_.wait(
            hold, [&] { return stop_ || drawFailed_ || claimed_ == count_ || claimable(); });
        if (stop_ || !claimable()) return;
      }
      const std::optional<Claim> c = claimAndDraw(shuffled);
      if (!c) continue;
      if (!c->drawFailed) {
        // Another thread may claim the next run while this one solves.
        windowMoved_.notify_one();
        solve(c->run, shuffled);
      }
      {
        const std::lock_guard<std::mutex> hold(lock_);
        finished(*c);
        if (c->run != taken_) continue;
      }
      done_.notify();
    }
  }

  Inputs in_;
  fw::eng::RandomState& random_;
  std::size_t count_;
  std::vector<float> current_;  // the last shuffle drawn
  std::vector<float> mine_;     // a run the calling thread solves, drawn
  std::vector<RunResult> results_;
  std::size_t window_ = 0;

  std::mutex drawLock_;  // the claims and draws, in run order; taken before lock_
  std::mutex lock_;
  std::condition_variable windowMoved_;  // a solving thread's wait for a run to claim
  Done done_;
  std::size_t claimed_ = 0, taken_ = 0;
  bool stop_ = false, drawFailed_ = false;
  std::atomic<bool> cancel_{false};
  std::vector<std::thread> threads_;  // the solving threads
};

class Analysis {
 public:
  explicit Analysis(RunContext& ctx) : ctx_(ctx), out_(ctx.result) {}
  void run();

 private:
  bool fail(int code, int context = 0, int row = 0, std::string name = {}) {
    ctx_.fail(code, context, row, std::move(name));
    return false;
  }
  bool readOptions();
  bool setUpTest();
  bool readSheet(const char* file, int context, int missingCode, fw::eng::Matrix& m, bool values);
  bool readData();
  bool prepareEnvironment();
  bool realRun();
  // Fails with 116, naming the variable the others nearly determine when there is one.
  bool failNoConvergence();
  bool report(const cca::Solution& s);
  bool monteCarlo();
  void flushNotes(std::string& text) {
    out_.raw(text);
    text.clear();
  }
  void flushNotes(cca::Notes& notes) {
    writeNotes(out_, notes);
    notes.clear();
  }

  RunContext& ctx_;
  TextOut& out_;
  TextOut log_;
  Settings s_;
  Labels labels_;
  fw::eng::Matrix main_, second_;
  std::size_t n_ = 0, p_ = 0, q_ = 0, m_ = 0;
  std::vector<float> z_;            // the standardized environmental variables, column after column
  std::vector<long double> typed_;  // the same as typed (typedVariable), for the Monte Carlo test
  std::vector<std::string> env_;
  std::vector<float> sd_;
  cca::Totals totals_;
  float inertia_ = 0;
  int runs_ = 1;
  int lastPos_ = 0;
  fw::eng::RandomState random_;
  std::vector<std::array<float, 6>> table_;
  std::vector<MonteCarloStatistics> compared_;
  std::vector<long double> decimals_;  // the main matrix's decimals, where its columns are shuffled
  cca::Variables variables_;           // the environmental variables as read, for the test
  cca::Solution observed_;             // the real data's statistics found directly
  int observedCode_ = 0;
  cca::DirectAxes::Reference reference_;
  std::optional<cca::Averages> averages_;  // over the main matrix, for the real data's run
  cca::DirectAxes direct_;                 // over the main matrix, for the Monte Carlo test
  std::unique_ptr<RandomizedRuns> randomized_;
};

bool Analysis::setUpTest() {
  if (s_.randomTest == kNoTest) return true;
  if (s_.randomTest != kTest) return fail(kErrUnknownOption);
  runs_ = std::max(s_.runs, 1);
  if (s_.randomOption == kClockSeed) {
    const fw::eng::RunTime t = ctx_.clock();
    s_.seed = 100 * t.second + t.hundredths;
  }
  std::int32_t restart = -s_.seed;
  fw::eng::urand(restart, random_);
  return true;
}

// Opens `file`, reads its definition lines (and with `values` its data), closes it.
bool Analysis::readSheet(const char* file, int context, int missingCode, fw::eng::Matrix& m,
                         bool values) {
  fw::eng::WkInput in;
  if (!in.open(file)) return fail(missingCode, context);
  fw::eng::EngineError e;
  if (fw::eng::READ1(in, m, e) != 0) return ctx_.fail(e, context), false;
  if (values) {
    if (!m.allocate(m.nrows, m.ncols)) return fail(fw::eng::kErrMemory, kCtxMain);
    if (fw::eng::READ24(in, m, fw::eng::Orientation::Straight, &ctx_.progress(), e) != 0)
      return ctx_.fail(e, context), false;
  }
  if (!in.close()) return fail(fw::eng::kErrClose, context);
  return true;
}

bool Analysis::readData() {
  // Sizes first, so that nothing is written for matrices that cannot be analysed.
  if (!readSheet(fw::files::kWork, kCtxMain, fw::eng::kErrOpenInput, main_, false)) return false;
  if (!ctx_.chksize(main_.nrows, main_.ncols, fw::eng::SIZE_DATA)) return false;
  fw::eng::Matrix probe;
  if (!readSheet(fw::files::kWork2, kCtxSecond, kErrSecondMissing, probe, false)) return false;
  if (probe.nrows != main_.nrows) return fail(kErrCcaRows);
  if (!ctx_.chksize(probe.nrows, probe.ncols, fw::eng::SIZE_DATA)) return false;

  ctx_.banner(2, 22, " Canonical Correspondence Analysis ");
  ctx_.header();
  out_.write("(A80)", {s_.description});

  if (!ctx_.update("Reading main matrix...")) return false;
  if (!readSheet(fw::files::kWork, kCtxMain, fw::eng::kErrOpenInput, main_, true)) return false;
  if (!fw::eng::refuseBelowSingle(ctx_, main_, fw::eng::Orientation::Straight)) return false;
  n_ = static_cast<std::size_t>(main_.nrows);
  p_ = static_cast<std::size_t>(main_.ncols);
  labels_.arows = main_.arows;
  labels_.acols = main_.acols;
  writeMainBlock(out_, main_.nrows, main_.ncols, labels_);

  if (!ctx_.update("Reading second matrix...")) return false;
  fw::eng::WkInput in;
  if (!in.open(fw::files::kWork2)) return fail(kErrSecondMissing, kCtxSecond);
  fw::eng::EngineError e;
  if (fw::eng::READ1(in, second_, e) != 0) return ctx_.fail(e, kCtxSecond), false;
  labels_.arows2 = second_.arows;
  labels_.acols2 = second_.acols;
  writeSecondBlock(out_, second_.nrows, second_.ncols, labels_);
  // Fewer variables than sample units, counted before any exclusion.
  if (second_.ncols >= second_.nrows) {
    fail(kErrTooManyVariables);
    ctx_.err.detail = "The second matrix has " + fw::eng::countText(second_.ncols) +
                      " columns for " + fw::eng::countText(second_.nrows) +
                      " rows; CCA takes at most " + fw::eng::countText(second_.nrows - 1) +
                      ", one fewer than the rows.";
    return false;
  }
  second_.keepValues = true;  // the digits its singles cannot hold (see typedVariable)
  if (!second_.allocate(second_.nrows, second_.ncols)) return fail(fw::eng::kErrMemory, kCtxMain);
  if (fw::eng::READ24(in, second_, fw::eng::Orientation::Straight, &ctx_.progress(), e) != 0)
    return ctx_.fail(e, kCtxSecond), false;
  if (!in.close()) return fail(fw::eng::kErrClose, kCtxSecond);
  if (!fw::eng::refuseBelowSingle(ctx_, second_, fw::eng::Orientation::Straight,
                                  fw::eng::WhichMatrix::Second))
    return false;
  if (second_.nrows != main_.nrows) return fail(kErrCcaRows);

  writeFinishedReading(out_);
  log_.write("(/,5X,'Finished reading data.')", {});
  return ctx_.update("Doing preliminaries...");
}

// Drops the categorical variables, lists the correlation matrices, standardizes.
bool Analysis::prepareEnvironment() {
  const std::size_t q = static_cast<std::size_t>(second_.ncols);
  std::vector<std::string> excluded;
  std::vector<std::size_t> kept;
  for (std::size_t j = 0; j < q; ++j) {
    const char type = j < second_.vartype.size() ? second_.vartype[j] : 'Q';
    if (type == 'C' || type == 'c')
      excluded.push_back(second_.colname[j]);
    else
      kept.push_back(j);
  }
  if (kept.empty()) return fail(kErrAllCategorical);
  if (!excluded.empty()) writeExcluded(out_, excluded);
  q_ = kept.size();
  m_ = std::min(q_, kAxes);
  z_.assign(q_ * n_, 0.0f);
  typed_.assign(q_ * n_, 0.0L);
  std::vector<char> finite(q_);
  for (std::size_t l = 0; l < q_; ++l) {
    env_.push_back(second_.colname[kept[l]]);
    const std::span<long double> typed = std::span<long double>(typed_).subspan(l * n_, n_);
    finite[l] = typedVariable(second_, static_cast<int>(kept[l]), typed);
    // Less their mean, the singles hold the spread's digits for the unweighted correlations.
    long double sum = 0;
    for (const long double v : typed) sum += v;
    const long double mean = sum / static_cast<long double>(n_);
    for (std::size_t i = 0; i < n_; ++i)
      z_[l * n_ + i] = finite[l] ? static_cast<float>(typed[i] - mean)
                                 : second_.x(static_cast<int>(i), static_cast<int>(kept[l]));
  }
  const bool list = q_ > 1 && s_.corr == kListCorrelations;
  // Variable l of those kept, by its column number in the second matrix and its name.
  const auto zeroVariance = [&](std::size_t l) {
    return fail(kErrZeroVariance, 0, static_cast<int>(kept[l]) + 1, env_[l]);
  };
  auto correlations = [&](bool weighted) {
    std::vector<float> c(q_ * q_);
    cca::Notes notes;
    for (std::size_t a = 0; a < q_; ++a)
      for (std::size_t b = 0; b < q_; ++b) {
        float r = 0;
        const std::span<const float> za(z_.data() + a * n_, n_), zb(z_.data() + b * n_, n_);
        if (cca::wpearson(za, zb, totals_.w, weighted, r, notes) != 0) {
          // The one without variance: a, when it has none with itself, else b.
          float self = 0;
          cca::Notes none;
          return zeroVariance(cca::wpearson(za, za, totals_.w, weighted, self, none) != 0 ? a : b);
        }
        c[a * q_ + b] = r;
      }
    flushNotes(notes);
    writeCorrelations(out_, weighted, env_, c);
    return true;
  };
  if (list && !correlations(false)) return false;
  log_.write("(/,/,'Standardizing and centering environmental data....')", {});
  sd_.assign(q_, 0.0f);
  for (std::size_t l = 0; l < q_; ++l) {
    const std::span<float> z(z_.data() + l * n_, n_);
    if ((finite[l] ? cca::wstand(std::span<const long double>(typed_).subspan(l * n_, n_),
                                 totals_.w, z, sd_[l])
                   : cca::wstand(z, totals_.w, sd_[l])) != 0)
      return zeroVariance(l);
  }
  if (list && !correlations(true)) return false;
  // A variable that the others determine leaves the regression without a solution;
  // solving it anyway gave a plausible but wrong table.
  if (const int a = cca::aliasedColumn(z_, n_, q_, totals_.row); a >= 0) {
    writeAliased(out_, env_[static_cast<std::size_t>(a)]);
    return fail(kErrSingular);
  }
  return true;
}

bool Analysis::realRun() {
  std::string text;
  int row = 0;
  if (int code = checkTotals(main_.xmat, main_, totals_, inertia_, text, row)) {
    flushNotes(text);
    fail(code, code == kErrNegativeInFile ? kCtxMain : 0, row);
    // The first empty row or column is named in the error box as well as numbered.
    if (code == kErrEmptyRow || code == kErrEmptyColumn) {
      const std::string& name = (code == kErrEmptyRow ? main_.rowname : main_.colname)[row - 1];
      ctx_.err.detail = "Name: " + name.substr(0, name.find_last_not_of(' ') + 1);
    }
    return false;
  }
  cca::Notes notes;
  if (!prepareEnvironment()) return false;
  averages_.emplace(main_.xmat, n_, p_);
  if (runs_ > 1) {
    if (s_.hypothesis != kNoRelationship) {
      decimals_.resize(main_.xmat.size());
      fw::eng::decimalValues(main_.xmat, decimals_);
    }
    direct_.prepare(main_.xmat, n_, p_);
    // Shuffled variables leave the main matrix as it is: the axes beyond fewer than three
    // variables come from one spectrum of it.
    if (s_.hypothesis == kNoRelationship && q_ < kAxes) direct_.shareSpectrum();
    variables_ = cca::Variables(std::move(typed_), n_, q_);
    // The real data's statistics first, so that each run is computed again more
    // accurately only where its bounds cannot place it against them.
    observedCode_ = statistics(direct_, variables_, {}, observed_, compared_[0]);
    const MonteCarloStatistics& o = compared_[0];
    reference_ = {o.value[0], o.bound[0], o.value[kAxes], o.bound[kAxes]};
    const RandomizedRuns::Inputs in{s_.hypothesis == kNoRelationship,
                                    n_,
                                    p_,
                                    q_,
                                    &variables_,
                                    &main_,
                                    decimals_,
                                    &totals_,
                                    &direct_,
                                    observedCode_ == 0 ? &reference_ : nullptr};
    randomized_ = std::make_unique<RandomizedRuns>(in, random_, runs_);
  }
  writeIterationHeading(out_);

  cca::AxisHooks hooks;
  bool cancelled = false;
  hooks.axisStart = [&](int axis) {
    flushNotes(notes);
    writeAxisCaption(out_, axis);
    writeAxisCaption(log_, axis);
    cancelled = !ctx_.update(axisCaption(axis));
    return cancelled;
  };
  hooks.iteration = [&](int t) {
    cancelled = !ctx_.gauge(1, t <= 100 ? 100 : cca::kIterationLimit, t, lastPos_);
    return cancelled;
  };
  hooks.estimate = [&](float estimate) {
    log_.write("(/,A)", {"Standardizing site scores..."});
    log_.list({estimate, " = eigenvalue estimate"});
  };
  hooks.report = [&](float diff, int t, cca::IterLine line) {
    writeIterationLine(out_, diff, t, line);
    if (line == cca::IterLine::Reached)
      log_.write("('Solution reached tolerance of ',E12.6,' after',I4,' iterations.')",
                 {cca::kTolerance, t});
  };
  hooks.restart = [&](int snapshot) {
    log_.write("(/,'Using previous iteration',I4,1X,'as starting point')", {snapshot});
  };
  cca::Problem pb{main_.xmat, n_, p_, z_, q_, &totals_, &*averages_};
  cca::Solution s;
  s.keep = true;
  const int code = cca::solve(pb, hooks, s, notes);
  flushNotes(notes);
  if (cancelled) return false;
  if (code == kErrNoConvergence) return failNoConvergence();
  if (code != 0) return fail(code);
  // An axis that did not reach the tolerance keeps its last scores: its report says so
  // with the difference left. Axes that together explain more than all the variance
  // are no result to print.
  double explained = 0;
  for (std::size_t k = 0; k < kAxes; ++k) explained += s.eigen[k];
  if (explained > inertia_ * (1.0 + kInertiaTolerance)) return failNoConvergence();
  if (runs_ > 1) {
    if (observedCode_ != 0) return fail(observedCode_);
    const cca::Solution& exact = observed_;
    table_[0] = {exact.eigen[0],   exact.eigen[1],   exact.eigen[2],
                 exact.pearson[0], exact.pearson[1], exact.pearson[2]};
  }
  writeIterationEnd(out_);
  return report(s);
}

bool Analysis::failNoConvergence() {
  fail(kErrNoConvergence);
  // Environmental variables that nearly determine one another are the usual cause: the
  // one the others explain best is named.
  const cca::Collinear c = cca::mostCollinear(z_, n_, q_, totals_.row);
  if (c.variable >= 0 && c.rSquared >= kCollinearRSquared) {
    std::string r2;
    fw::eng::putF(r2, static_cast<float>(c.rSquared), 9, 7);
    ctx_.err.detail = "Environmental variable " +
                      std::string(fw::text::trimRight(env_[static_cast<std::size_t>(c.variable)])) +
                      " is nearly a linear combination of the others (R-squared" + r2 +
                      ").\nDelete it, or one of those it depends on, then rerun.";
  }
  return false;
}

bool Analysis::report(const cca::Solution& sol) {
  cca::Solution s = sol;
  const int m = static_cast<int>(m_);
  writeSummary(out_, m, inertia_, s);

  // Canonical coefficients.
  writeCoefficientHeading(out_, labels_);
  const float alpha = cca::scalingExponent(s_.scalingScores);
  const bool hill = s_.scaledBy == kHill;
  std::vector<float> coef(q_ * kAxes, 0.0f);
  for (std::size_t k = 0; k < kAxes; ++k) {
    if (hill && hillIncompatible(s.eigen[k])) return fail(kErrHill);
    const double g = cca::axisScaling(s.eigen[k], alpha, hill).coef;
    for (std::size_t j = 0; j < q_; ++j)
      coef[k * q_ + j] = static_cast<float>(g * s.coef[k * q_ + j] / s.eigen[k]);
  }
  writeCoefficients(out_, env_, coef, sd_, m);

  // Scores.
  std::array<double, kAxes> biplot{};
  for (std::size_t k = 0; k < kAxes; ++k) {
    if (s.eigen[k] <= cca::kMinEigenvalue) return fail(kErrEigenvalue);
    if (hill && hillIncompatible(s.eigen[k])) return fail(kErrHill);
    const cca::AxisScaling f = cca::axisScaling(s.eigen[k], alpha, hill);
    scaleAxis(s.lc, n_, k, f.lc);
    scaleAxis(s.wa, n_, k, f.wa);
    scaleAxis(s.species, p_, k, f.species);
    biplot[k] = f.biplot;
  }
  writeScoreTitle(out_, true, labels_);
  writeScores(out_, s.wa, totals_.row, main_.rowname, labels_.arows);
  writeScoreTitle(out_, false, labels_);
  writeScores(out_, s.lc, totals_.row, main_.rowname, labels_.arows);
  writeScores(out_, s.species, totals_.col, main_.colname, labels_.acols);

  const std::vector<float>& rows = s_.scoreGraph == kGraphLc ? s.lc : s.wa;
  if (fw::eng::EngineError e =
          fw::eng::writeGraphFile(fw::files::kGraphRow, s_.description, 3, main_.nrows, rows,
                                  main_.rowname, fw::eng::GraphKind::Points)) {
    ctx_.err = e;
    return false;
  }
  if (fw::eng::EngineError e =
          fw::eng::writeGraphFile(fw::files::kGraphCol, s_.description, 3, main_.ncols, s.species,
                                  main_.colname, fw::eng::GraphKind::Points)) {
    ctx_.err = e;
    return false;
  }

  // Intraset and interset correlations; the biplot lines follow the species.
  std::vector<float> intra(q_ * kAxes, 0.0f), inter(q_ * kAxes, 0.0f), bp(q_ * kAxes, 0.0f);
  cca::Notes notes;
  for (std::size_t k = 0; k < m_; ++k) {
    const std::vector<float> lc = columnOf(s.lc, n_, k), wa = columnOf(s.wa, n_, k);
    for (std::size_t j = 0; j < q_; ++j) {
      const std::span<const float> zj(z_.data() + j * n_, n_);
      if (cca::wpearson(lc, zj, totals_.w, true, intra[k * q_ + j], notes) != 0 ||
          cca::wpearson(wa, zj, totals_.w, true, inter[k * q_ + j], notes) != 0) {
        // Standardized, the variable has its variance: the axis's scores have none.
        const std::string axis = "Axis " + std::to_string(k + 1);
        return fail(kErrZeroVariance, 0, static_cast<int>(k) + 1, axis);
      }
      bp[k * q_ + j] = static_cast<float>(intra[k * q_ + j] * biplot[k]);
    }
  }
  // The file and why a write failed (a full disk), below the message.
  const auto graphFailure = [this](int error) {
    fail(fw::eng::kErrOpenOutput);
    std::error_code ec;
    ctx_.err.detail =
        fw::platform::WriteFailure{fw::platform::WriteFailure::Step::Write,
                                   {error, std::generic_category()},
                                   std::filesystem::absolute(fw::files::kGraphCol, ec)}
            .message();
    return false;
  };
  TextOut graph;
  if (!graph.open(fw::files::kGraphCol, true)) return graphFailure(errno);
  flushNotes(notes);
  writeBiplot(out_, graph, env_, intra, bp, m, labels_.acols2);
  if (!graph.close()) return graphFailure(errno);
  writeInterset(out_, env_, inter, m, labels_.acols2);
  return true;
}

bool Analysis::monteCarlo() {
  const bool rowsOfSecond = s_.hypothesis == kNoRelationship;
  for (int run = 2; run <= runs_; ++run) {
    // The gauge of the run's shuffle, as when it is drawn here.
    const std::size_t steps = rowsOfSecond ? n_ : p_;
    if (!ctx_.update(rowsOfSecond ? "Shuffling rows..." : "Shuffling within columns..."))
      return false;
    for (std::size_t i = 1; i <= steps; ++i)
      if (!ctx_.gauge(1, static_cast<std::int64_t>(steps), static_cast<std::int64_t>(i), lastPos_))
        return false;
    RunResult& r = randomized_->take(run);
    for (int axis = 1; axis <= static_cast<int>(kAxes); ++axis)
      if (!ctx_.update(runCaption(axis, run, runs_))) return false;
    flushNotes(r.text);
    flushNotes(r.notes);
    if (r.code != 0) return fail(r.code, 0, r.row);
    const cca::Solution& s = r.solution;
    table_[static_cast<std::size_t>(run - 1)] = {s.eigen[0],   s.eigen[1],   s.eigen[2],
                                                 s.pearson[0], s.pearson[1], s.pearson[2]};
    compared_[static_cast<std::size_t>(run - 1)] = r.compared;
  }
  randomized_.reset();
  writeMonteCarloLog(log_, table_);
  writeMonteCarlo(out_, table_, compared_);
  return true;
}

void Analysis::run() {
  ctx_.scratch(fw::files::kCcaLog);
  log_.open(fw::files::kCcaLog);
  if (!ctx_.openResult()) return;
  if (!readOptions()) return;
  if (!setUpTest()) return;
  if (!readData()) return;
  const bool test = s_.randomTest == kTest;
  if (!writeOptions(out_, s_.scaledBy, s_.scalingScores, s_.scoreGraph, test, s_.hypothesis,
                    s_.seed, labels_) ||
      s_.hypothesis < 0 || s_.hypothesis > 2) {
    fail(kErrUnknownOption);
    return;
  }
  table_.assign(static_cast<std::size_t>(runs_), std::array<float, 6>{});
  compared_.assign(static_cast<std::size_t>(runs_), MonteCarloStatistics{});
  if (!realRun()) return;
  if (runs_ > 1 && !monteCarlo()) return;
  writeCompleted(out_);
  log_.close();
}

bool Analysis::readOptions() {
  fw::eng::Options o;
  const bool read = ctx_.readOptions([&](RunContext& c) {
    fw::eng::readOptionsAndReport(o, c.err, fw::eng::readerProfileFor("DIRGRAD"), c.errorTable());
    c.title = o.OPTTITLE;
  });
  if (!read) return false;
  s_.description = o.Description;
  s_.scaledBy = o.CcaScaledBy;
  s_.scalingScores = o.CcaScalingScores;
  s_.scoreGraph = o.CcaScoreGraph;
  s_.corr = o.CcaCorr;
  s_.hypothesis = o.CcaHypothesis;
  s_.randomOption = o.CcaRandomOption;
  s_.seed = o.CcaRandomSeeds[0];
  s_.randomTest = o.CcaRandomizationTest;
  s_.runs = o.CcaRandomizationRuns;
  // The randomized runs, and the seed where the user gives it, as their dialog allows them.
  if (s_.randomTest == kTest) {
    fw::eng::OptionDecoder dec(ctx_.err, o);
    // An options file written elsewhere may ask for more runs than the dialog takes.
    s_.runs =
        dec.beyondTable(o.CcaRandomizationRuns, 1, std::numeric_limits<std::int32_t>::max() - 1);
    if (s_.randomOption != kClockSeed) s_.seed = dec.ranged(o.CcaRandomSeeds[0]);
    if (!dec.ok()) return false;
  }
  return true;
}

void dirgrad(RunContext& ctx) {
  Analysis a(ctx);
  a.run();
}

}  // namespace

}  // namespace fw::ord::dirgrad

FW_ENGINE_ENTRY(DIRGRAD, fw::ord::dirgrad::dirgrad)
