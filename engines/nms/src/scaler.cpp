// SCALER: nonmetric multidimensional scaling of the rows of the main matrix.
// One analysis: options and matrix in, then runs with real and with randomized
// data, each solving every dimensionality from the highest down; the stress table,
// the Monte Carlo test and the choice of dimensionality; a final run from the best
// start of the chosen dimensionality; the weighted-average column scores. This file
// holds the analysis flow; the runs are scheduled in scaler_runs.cpp.
#include "scaler.h"

#include <algorithm>
#include <atomic>
#include <bit>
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
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wascores.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/nms/dimensionality.h"
#include "fenwix/nms/plots.h"
#include "fenwix/nms/rank.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/tie_groups.h"
#include "fenwix/nms/varimax.h"
#include "fenwix/platform/files.h"
#include "fenwix/results/numfield.h"
#include "fenwix/workfiles.h"
#include "rank_bar.h"
#include "scaler_report.h"

namespace fw::nms {

namespace {

namespace fs = std::filesystem;
using eng::RunContext;

constexpr int kMaxReshuffles = 10000;
constexpr int kShepardPlotLimit = 1000;  // pairs from which the Shepard plot is skipped
constexpr float kNoP = 0.999f;           // p before any test
constexpr double kSecondsPerMinute = 60.0;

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

}  // namespace

void Scaler::run() {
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
  platform::RemoveFile(files::kMonteNms);
}

// ---- failures ------------------------------------------------------------------
void Scaler::fail(int code, int context, int row, std::string name) {
  ctx_.fail(code, context, row, std::move(name));
  throw Stop{};
}

void Scaler::failWith(const eng::EngineError& e) {
  ctx_.err = e;
  if (!e.reported) ctx_.fail(e);
  throw Stop{};
}

// A file for the user or a window that could not be made, written or put in place; the
// message says which and why (a full disk among them).
void Scaler::failWrite(const eng::TextOut& file) { failWrite(file.failure()); }

void Scaler::failWrite(const platform::WriteFailure& why) {
  ctx_.fail(kErrWriteTemp);
  // A file that goes with the report (the log of the runs, a configuration, the stress file)
  // is no temporary file: the line naming it and why says all.
  const std::vector<std::string>& companions = allReportCompanions();
  ctx_.err.contextOnly = std::find(companions.begin(), companions.end(),
                                   why.file.filename().string()) != companions.end();
  platform::WriteFailure named = why;
  std::error_code ec;
  named.file = std::filesystem::absolute(named.file, ec);
  ctx_.err.detail = named.message();
  throw Stop{};
}

void Scaler::caption(std::string_view text) {
  if (!ctx_.update(text)) throw Stop{};
}

// ---- start of the run ------------------------------------------------------------
void Scaler::start() {
  if (!ctx_.openResult()) throw Stop{};
  // The stress file for the window goes in place when the run completes (finish()).
  if (!stress_.openReplacing(files::kTempStress)) failWrite(stress_);
  eng::WkInput in;
  if (!in.open(files::kWork)) fail(eng::kErrOpenInput, eng::CTX_RDMAIN);
  report::banner(out_);
  out_.markBanner();

  eng::Options opt;
  if (eng::readOptionsAndReport(opt, ctx_.err, eng::readerProfileFor(ctx_.engine()),
                                ctx_.errorTable()) != 0)
    throw Stop{};
  title_ = opt.OPTTITLE;
  if (!decodeScalerOptions(opt, s_, ctx_.err)) failWith(ctx_.err);

  // The run log is made with its first record: a run that logs nothing leaves no log, and
  // no earlier run's log that would pass for this one's.
  if (platform::RemoveFile(files::kNmsLog) != 0) fail(kErrWriteTemp);

  caption("Reading main matrix...");
  eng::EngineError werr;
  if (eng::READ1(in, m_, werr) != 0) {
    werr.context = eng::CTX_RDMAIN;
    failWith(werr);
  }
  if (!ctx_.chksize(m_.nrows, m_.ncols, eng::SIZE_DATA) ||
      !ctx_.chksize(m_.nrows, m_.ncols, eng::SIZE_ROWHALF))
    throw Stop{};
  if (!m_.allocate(m_.nrows, m_.ncols)) fail(eng::kErrMemory);
  m_.keepValues = true;  // the distances take the values as typed
  if (eng::READ24(in, m_, eng::Orientation::Straight, &ctx_.progress(), werr) != 0) {
    werr.context = eng::CTX_RDMAIN;
    failWith(werr);
  }
  if (!in.close()) fail(eng::kErrClose, eng::CTX_RDMAIN);
  // Values below single precision's normal range keep a few digits or none: their
  // distances, and the solution found on them, would not be the data's.
  if (const int j = m_.firstColumnBelowSingle(); j != 0)
    fail(eng::kErrDataUnderflow, 0, j, m_.colname[static_cast<std::size_t>(j - 1)]);
  n_ = m_.nrows;
  p_ = m_.ncols;
  saveData();
  data_.resize(static_cast<std::size_t>(n_) * p_);
  for (int i = 0; i < n_; ++i)
    for (int j = 0; j < p_; ++j) data_[static_cast<std::size_t>(j) * n_ + i] = m_.x(i, j);
  x_ = data_;
  if (!eng::singlesAreTyped(m_)) {
    typed_.resize(data_.size());
    rows_.resize(data_.size());
    for (int j = 0; j < p_; ++j)
      for (int i = 0; i < n_; ++i) {
        typed_[static_cast<std::size_t>(j) * n_ + i] = eng::typedValue(m_, i, j);
        rows_[static_cast<std::size_t>(j) * n_ + i] = static_cast<float>(i);
      }
    rowOf_ = rows_;
  }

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
void Scaler::saveData() {
  auto f = std::make_unique<eng::TextOut>(files::kMonteNms);
  if (!f->isOpen()) failWrite(*f);
  ctx_.scratch(files::kMonteNms);
  auto write = [f = std::move(f), data = m_.xmat] {
    for (float v : data) f->list({v});
    f->close();
    return f->failure();
  };
  if (eng::workerCount() > 1)
    saving_ = eng::besideOrLater(std::move(write));
  else if (const platform::WriteFailure why = write())
    failWrite(why);
}

void Scaler::savedData() {
  if (!saving_.valid()) return;
  if (const platform::WriteFailure why = saving_.get()) failWrite(why);
}

// ---- one analysis pass ---------------------------------------------------------------
int Scaler::analysisPass(bool finalRun) {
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
      const StressSummary sum =
          summarize(table_, k, s_.realRuns, s_.randRuns, best_[k - 1], kPerfectFitStress);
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

void Scaler::setupFinalRun(int k) {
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

void Scaler::finish() {
  if (!stress_.close()) failWrite(stress_);
  eng::RUNSTAMP(out_, 2, title_, ctx_.clock);
  const std::chrono::duration<double> secs = std::chrono::steady_clock::now() - started_;
  report::closing(out_, secs.count() / kSecondsPerMinute);
}

// Everything run r writes, from its solutions, in the one-thread order.
void Scaler::writeRun(Slot& slot, int kmax) {
  const int r = slot.r;
  const bool randomized = slot.randomized;
  // The starting configuration's file holds the last run's start: nothing reads the ones
  // before, and writing each of thousands of runs' durably would cost more than the runs.
  if (!final_ && r == s_.runs()) writeConfig(files::kStartConfig, kmax, slot.start.data());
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
    if (!lv.solved || res.code == kCancelled) fail(eng::kErrCancelled);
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

void Scaler::solutionOutputs(int r, int k, int kmax, bool randomized, const SolveResult& res,
                             const RankedPairs& ranked, Level& lv) {
  if (final_ || (!s_.autopilot && !randomized)) {
    report::finalStress(out_, res, k);
    if (s_.writeConfiguration) report::configuration(out_, m_.arows, m_.rowname, y_.data(), n_, k);
  }
  if (!final_) {
    if (!log_.isOpen() && !log_.open(files::kNmsLog)) failWrite(log_);
    report::logRecord(log_, {r, randomized ? 1 : 0, s_.fromFile ? 1 : 0, k, res.stress100,
                             res.iterations, res.instability});
  }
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
    stressPlot(out_, std::span<float>(lv.history.data(), static_cast<std::size_t>(res.iterations)));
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
void Scaler::rotate(int k) {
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
void Scaler::distances(bool randomized) {
  bool reshuffling = false;
  for (;;) {
    if (randomized) {
      if (!reshuffling) {
        caption("Preparing data...");
        reloadData();
      }
      // The rows shuffled in place of the values where those are kept as typed: the same
      // draws, the values then gathered from them.
      const eng::EngineError se =
          eng::permuteColumns(typed_.empty() ? x_ : rowOf_, n_, p_, rng_, &ctx_.progress());
      if (se) failWith(se);
      if (!typed_.empty())
        for (std::size_t k = 0; k < x_.size(); ++k)
          x_[k] = data_[columnStart(k) + static_cast<std::size_t>(rowOf_[k])];
    }
    caption("Calculating distance matrix...");
    std::string name;
    eng::DistanceOptions o;
    o.form = eng::DistanceForm::Pairs;
    const eng::EngineError de =
        typed_.empty() ? eng::computeDistances(static_cast<eng::DistanceMeasure>(s_.measure),
                                               eng::DataView::columnMajor(x_, n_, p_), o, dist_,
                                               name, m_.colname, eng::gaugeTick(ctx_.progress()))
                       : typedDistances(o, name);
    if (!de) {
      if (!randomized) refuseEqualDistances();
      break;
    }
    if (!randomized || de.code == eng::kErrCancelled) failWith(de);
    platform::RemoveFile(files::kError);
    if (reshuffleCount_ >= kMaxReshuffles) fail(kErrReshuffles);
    ++reshuffleCount_;
    reshuffling = true;
  }
}

// The distances of x_ from the values as typed, in double, each held as single precision
// holds it, with the checks, refusals and codes of the single-precision pass: one pass.
eng::EngineError Scaler::typedDistances(const eng::DistanceOptions& o, std::string& name) {
  const std::vector<double> typed = typedData();
  eng::CellValues kept;
  for (std::size_t k = 0; k < x_.size(); ++k) kept.keep(k, x_[k], typed[k], x_.size());
  return eng::computeTypedDistances(static_cast<eng::DistanceMeasure>(s_.measure),
                                    eng::DataView::columnMajor(x_, n_, p_), o, dist_, name,
                                    m_.colname, eng::gaugeTick(ctx_.progress()), &kept);
}

// Distances that are all the same (rows all zero or all identical) rank in no
// order, and any configuration would fit them: no solution is reported.
void Scaler::refuseEqualDistances() {
  const std::span<const float> d = dist_.values();
  if (d.size() < 2 || std::adjacent_find(d.begin(), d.end(), std::not_equal_to<>()) != d.end())
    return;
  report::equalDistances(out_, d.front());
  fail(kErrSolveNms);
}

// The real data's distances and their ranking, found once per job: the final run
// reuses them.
void Scaler::realDistances() {
  if (realRanked_) return;
  distances(false);
  caption("Ranking distances...");
  realDist_ = std::move(dist_);
  dist_ = eng::PackedDistances();
  // The bar follows the pieces of the ranking. They may run on other threads too: only this
  // one moves the bar; a cancel seen here stops the pieces on the others at their next poll.
  RankBar bar(ctx_.progress(), rankingUnits());
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> stop{false};
  const RankPoll poll = [&] {
    bar.counted();
    if (std::this_thread::get_id() == caller && bar.answer()) stop.store(true);
    return stop.load();
  };
  try {
    rankByTies(x_, typedData(), realDist_.values(), realRank_, poll);
  } catch (const RankStopped&) {
    fail(eng::kErrCancelled);
  }
  if (stop.load()) fail(eng::kErrCancelled);
  realRanked_ = true;
}

// Ranks the distances of the data `x` (n by p, column by column) by their tie groups,
// which the data's decimals decide.
// which the data's decimals decide: those of the values as typed where the singles do not
// hold them.
void Scaler::rankByTies(std::span<const float> x, std::span<const double> typed,
                        std::span<const float> dist, RankedPairs& out, const RankPoll& poll,
                        int threads) const {
  const auto measure = static_cast<eng::DistanceMeasure>(s_.measure);
  if (!typed.empty())
    nms::rankByTies(measure, typed, n_, p_, dist, out, poll, threads);
  else
    nms::rankByTies(measure, x, n_, p_, dist, out, poll, threads);
}

std::vector<double> Scaler::typedData() const {
  std::vector<double> t;
  if (typed_.empty()) return t;
  t.resize(x_.size());
  for (std::size_t k = 0; k < x_.size(); ++k)
    t[k] = typed_[columnStart(k) + static_cast<std::size_t>(rowOf_[k])];
  return t;
}

// A poll after each point's pair keys, after the pieces of the sort of the keys and its
// merges, and in each pass of the ranking's sort after each so many steps and each block of
// the threads.
std::int64_t Scaler::rankingUnits(int threads) const {
  const std::int64_t m = static_cast<std::int64_t>(pairCount());
  const std::int64_t passes = std::bit_width(static_cast<std::uint64_t>(m));
  threads = rankingThreads(threads);
  const std::int64_t perPass = (threads > 1 ? 8 * threads : 1) + m / (std::int64_t{1} << 16);
  const std::int64_t sortPieces = 2 * (m >> 16) + 4 * (m >> 18);
  return n_ + passes * (2 + perPass) + sortPieces + 10;
}

// One list-directed line per ranked distance. The lines of a round of distances are
// formatted in blocks on all cores and written in order.
// The file is opened here; with more than one thread its lines are made and written on
// another thread while the runs are solved, and a failed write is reported before the
// runs' results are written (writtenDissim).
void Scaler::writeDissim() {
  auto f = std::make_unique<eng::TextOut>(files::kDissim);
  if (!f->isOpen()) failWrite(*f);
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
    f->close();
    return f->failure();
  };
  if (threads > 1) {
    dissim_ = eng::besideOrLater(std::move(write));
  } else if (const platform::WriteFailure why = write()) {
    failWrite(why);
  }
}

void Scaler::writtenDissim() {
  if (!dissim_.valid()) return;
  if (const platform::WriteFailure why = dissim_.get()) failWrite(why);
}

// READGPH: the names and the first k axes of a graph score file, at most n points.
void Scaler::readGraph(std::string file, int k, eng::GraphFileContent& g) {
  file.resize(fw::text::trimRight(file).size());  // the option's field is padded with blanks
  const eng::GraphReadResult rr = eng::readGraphFile(file, std::min(k, kMaxAxes), n_, g);
  switch (rr.status) {
    case eng::GraphReadStatus::Ok:
      return;
    case eng::GraphReadStatus::Missing:
      fail(kErrGraphMissing, eng::CTX_RDGRAPH);
    case eng::GraphReadStatus::CannotOpen:
      fail(eng::kErrOpenInput, eng::CTX_RDGRAPH);
    default:  // a line that cannot be read
      fail(0, eng::CTX_RDGRAPH);
  }
}

void Scaler::readConfig(const std::string& file, int k, float* y) {
  eng::GraphFileContent g;
  readGraph(file, k, g);
  for (int a = 0; a < k; ++a)
    for (int i = 0; i < n_; ++i)
      y[static_cast<std::size_t>(a) * n_ + i] =
          i < static_cast<int>(g.names.size()) && a < g.axes ? g.score(i, a) : 0.0f;
}

void Scaler::writeConfig(const std::string& file, int k, const float* y) {
  eng::EngineError e =
      eng::writeGraphFile(file, s_.description, k, n_, {y, static_cast<std::size_t>(n_) * k},
                          m_.rowname, eng::GraphKind::Points);
  // The starting configuration is laid out as a graph file and kept with the report: the line
  // says what it holds.
  if (e && file == files::kStartConfig)
    e.detail = std::string(files::kStartConfig) +
               " holds the starting configuration of the last run.\n" + e.detail;
  if (e) failWith(e);
}

void Scaler::writeGraphRow(int k, const float* y) {
  const int axes = std::min(k, kMaxAxes);
  writeConfig(files::kGraphRow, axes, y);
  graphRowAxes_ = axes;
}

void Scaler::writeShepard(std::span<const float> diss, std::span<const float> dist) {
  eng::TextOut f;
  if (!f.openReplacing(files::kShepard)) failWrite(f);
  f.write("(12X,'Pair',8X,'Original',6X,'Ordination')", {});
  // F16.8 where that keeps the value; a dissimilarity of any unit in the exponent form of
  // the same width where it does not, so that no field reads as 0 or runs into its neighbour.
  std::string line;
  for (std::size_t q = 0; q < diss.size(); ++q) {
    line.clear();
    eng::putI(line, static_cast<long long>(q + 1), 16);
    fw::results::putNumberField(line, diss[q], 16, 8);
    fw::results::putNumberField(line, dist[q], 16, 8);
    f.line(line);
  }
  if (!f.close()) failWrite(f);
}

// ---- after the runs ----------------------------------------------------------------------
void Scaler::printRunLog() {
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

void Scaler::columnScores() {
  const int axes = graphRowAxes_;
  std::vector<float> rows(static_cast<std::size_t>(n_) * axes);
  readConfig(files::kGraphRow, axes, rows.data());
  reloadData();
  report::weightedAverageLine(out_, axes, p_, m_.acols);
  const eng::EngineError e = eng::writeColumnScores(eng::DataView::columnMajor(x_, n_, p_), rows,
                                                    axes, m_.colname, s_.description, out_);
  if (e) failWith(e);
}

namespace {

void scalerMain(RunContext& ctx) { Scaler(ctx).run(); }

}  // namespace

}  // namespace fw::nms

FW_ENGINE_ENTRY(SCALER, fw::nms::scalerMain)
