// SCALER: nonmetric multidimensional scaling of the rows of the main matrix.
// One analysis: options and matrix in, then runs with real and with randomized
// data, each solving every dimensionality from the highest down; the stress table,
// the Monte Carlo test and the choice of dimensionality; a final run from the best
// start of the chosen dimensionality; the weighted-average column scores.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/distance.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/reshead.h"
#include "fenwix/engine/sorting.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wascores.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/nms/dimensionality.h"
#include "fenwix/nms/plots.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/varimax.h"
#include "fenwix/workfiles.h"
#include "scaler_report.h"
#include "scaler_settings.h"

namespace fw::nms {

namespace {

namespace fs = std::filesystem;
using eng::RunContext;

constexpr int kErrTempWrite = -6;      // "Error writing temporary file."
constexpr int kErrStartCount = 49;     // the start file has another number of points
constexpr int kErrGraphMissing = 42;   // "Graph file not found."
constexpr int kErrReshuffles = 186;    // too many reshuffles
constexpr int kErrSolveNms = 174;      // "Error solving NMS.  See result file."
constexpr int kMaxReshuffles = 10000;
constexpr int kShepardPlotLimit = 1000;  // pairs from which the Shepard plot is skipped
constexpr float kNoStress = 999.0f;    // best stress before any run
constexpr float kNoP = 0.999f;         // p before any test
constexpr float kStartScale = 100.0f;  // random starts are 100 * URAND()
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
    if (first_) out_.write("(/,/,' Iterations stopped, ','stress now less than cutoff = ',E17.11)", {0.0f});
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
    if (!e.reported) ctx_.fail(e.code, e.context, e.row, e.name);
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
    if (eng::readOptionsAndReport(opt, ctx_.err, eng::readerProfileFor(ctx_.engine()), ctx_.errorTable()) != 0)
      throw Stop{};
    title_ = opt.OPTTITLE;
    if (!decodeScalerOptions(opt, s_, ctx_.err)) failWith(ctx_.err);

    if (!log_.open(files::kNmsLog) || !migrate_.open(files::kMigrate)) fail(kErrTempWrite);

    caption("Reading main matrix...");
    eng::EngineError werr;
    if (eng::READ1(in, m_, werr) != 0) fail(werr.code, eng::CTX_RDMAIN, werr.row);
    if (!ctx_.chksize(m_.nrows, m_.ncols, eng::SIZE_DATA) || !ctx_.chksize(m_.nrows, m_.ncols, eng::SIZE_ROWHALF))
      throw Stop{};
    if (!m_.allocate(m_.nrows, m_.ncols)) fail(eng::ERR_MEMORY);
    if (eng::READ24(in, m_, eng::Orientation::Straight, &ctx_.progress(), werr) != 0)
      fail(werr.code, eng::CTX_RDMAIN, werr.row);
    if (!in.close()) fail(eng::ERR_CLOSE, eng::CTX_RDMAIN);
    n_ = m_.nrows;
    p_ = m_.ncols;
    saveData();
    x_.resize(static_cast<std::size_t>(n_) * p_);
    for (int i = 0; i < n_; ++i)
      for (int j = 0; j < p_; ++j) x_[static_cast<std::size_t>(j) * n_ + i] = m_.x(i, j);

    if (s_.randomOption == 1) {
      const eng::RunTime now = ctx_.clock();
      s_.seed = now.second * 100 + now.hundredths;
    }
    started_ = std::chrono::steady_clock::now();
    eng::RUNSTAMP(out_, 1, title_, ctx_.clock);
  }

  // MONTENMS.TMP: the data, row by row, one value per line with every float kept exactly.
  void saveData() {
    eng::TextOut f(files::kMonteNms);
    if (!f.isOpen()) fail(kErrTempWrite);
    ctx_.scratch(files::kMonteNms);
    for (float v : m_.xmat) f.list({v});
    if (!f.close()) fail(kErrTempWrite);
  }

  // RELOADX: the data back into x (column by column).
  void reloadData() {
    eng::LineReader in(files::kMonteNms);
    x_.assign(static_cast<std::size_t>(n_) * p_, 0.0f);
    std::string line;
    for (int i = 0; i < n_; ++i)
      for (int j = 0; j < p_; ++j) {
        float v = 0.0f;
        const auto items = in.next(line) ? eng::listItems(line) : std::vector<std::string_view>{};
        if (items.empty() || !eng::parseListReal(items[0], v)) fail(0, eng::CTX_RDTEMP);
        x_[static_cast<std::size_t>(j) * n_ + i] = v;
      }
  }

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
    ws_.reset(n_, kmax, pairCount());
    y_.assign(static_cast<std::size_t>(n_) * kmax, 0.0f);

    for (int r = 1; r <= runs; ++r) oneRun(r, kmax, runs);

    if (runs >= 2 && s_.logList && !final_) printRunLog();
    if (s_.stepDown && !final_) report::stressFileHeader(stress_, s_.randRuns >= 1, s_.description, kmax);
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

  // ---- one run -----------------------------------------------------------------------------
  void oneRun(int r, int kmax, int runs) {
    const bool randomized = r > s_.realRuns;
    const bool single = runs < 2;
    if (r == 1 || randomized) distances(randomized);
    if (s_.writeDistance && r == 1) report::distanceMatrix(out_, s_.description, m_.rowname, dist_.values());
    startingConfiguration(r, kmax);
    if (!final_) {
      writeConfig(files::kStartConfig, kmax, y_.data());
      s_.startFile = files::kStartConfig;
    }
    if (s_.writeCoordinates && r == 1) report::startingCoordinates(out_, m_.arows, m_.rowname, y_.data(), n_, kmax);
    rankedDissimilarities(r, randomized);

    for (int k = kmax; k >= 1;) {
      if (single) {
        caption("Calculating " + std::to_string(k) + "-dimensional configuration...");
      } else {
        std::string c;
        c = "Finding " + std::to_string(k) + "-d configuration.";
        c += eng::formatted("(' Run ',I4,' of ',I4,A)",
                            {randomized ? r - s_.realRuns : r, randomized ? s_.randRuns : s_.realRuns,
                             randomized ? ", randomized" : ", real data"});
        c.resize(c.size() - 2);  // the record end
        caption(c);
      }
      if (!s_.autopilot && !randomized) report::solutionHeading(out_, k);
      if (r == 1 && s_.listStress) report::iterationListHeader(out_);
      SolveSettings st{s_.maxIterations, s_.stepLength, s_.stable, s_.lastN};
      Listing listing(out_, r == 1, s_.listStress);
      const Config cfg{y_.data(), n_, k, n_};
      const SolveResult res = solve(cfg, pairs_, diss_, st, ws_, ctx_.progress(), lastPos_, &listing);
      if (res.code == kCancelled) fail(eng::ERR_CANCELLED);
      if (res.code != 0) fail(res.code);
      caption("Writing results.");
      table_.at(k, r) = res.stress100;
      solutionOutputs(r, k, kmax, randomized, res);

      bool newBest = false;
      if (!final_ && !randomized && res.stress100 < best_[k - 1]) {
        caption("Saving configuration.");
        best_[k - 1] = res.stress100;
        bestRun_[k - 1] = r;
        std::vector<float> scratch(static_cast<std::size_t>(n_) * k);
        readConfig(files::kStartConfig, k, scratch.data());
        writeConfig(report::configFileName(k), k, scratch.data());
        newBest = true;
      }
      k -= s_.reduction;
      if (k < 1) break;
      if (!newBest) readConfig(files::kStartConfig, k, y_.data());
    }
  }

  void solutionOutputs(int r, int k, int kmax, bool randomized, const SolveResult& res) {
    if (final_ || (!s_.autopilot && !randomized)) {
      report::finalStress(out_, res, k);
      if (s_.writeConfiguration) report::configuration(out_, m_.arows, m_.rowname, y_.data(), n_, k);
    }
    if (!final_)
      report::logRecord(log_, {r, randomized ? 1 : 0, s_.fromFile ? 1 : 0, k, res.stress100, res.iterations,
                               res.instability});
    if (r == 1 && !s_.varimax && k == kmax) writeGraphRow(k, y_.data());
    if (r == 1 && s_.plotDistance) {
      const auto m = static_cast<std::size_t>(pairCount());
      if (m >= kShepardPlotLimit) {
        report::shepardSkipped(out_);
      } else if (const int code = shepardPlot(out_, s_.description, diss_, {ws_.dist.data(), m}); code != 0) {
        fail(code);
      }
      writeShepard();
    }
    if (r == 1 && s_.nmsStress && res.iterations >= 2)
      stressPlot(out_, std::span<float>(ws_.stressHistory.data(), static_cast<std::size_t>(res.iterations)));
    if (s_.varimax && s_.realRuns == 1 && !rotated_) {
      rotated_ = true;
      if (k == 1) {
        out_.write("(/,'Varimax rotation requested but cannot ','rotate a 1-D solution.' / 'Skipping varimax rotation.')",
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
      out_.write("('WARNING: Eigenanalysis for varimax rotation failed to reach' / '         tolerance after',I5,"
                 "' iterations.')",
                 {vr.iterations});
    else
      out_.write("(/,'Eigenanalysis for varimax rotation reached' / 'tolerance after',I5,' iterations.')",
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
      } else if (final_) {
        caption("Preparing data...");
        reloadData();
      }
      caption("Calculating distance matrix...");
      std::string name;
      eng::DistanceOptions o;
      o.form = eng::DistanceForm::Pairs;
      const eng::EngineError de =
          eng::computeDistances(static_cast<eng::DistanceMeasure>(s_.measure), eng::DataView::columnMajor(x_, n_, p_),
                                o, dist_, name, m_.colname, eng::gaugeTick(ctx_.progress()));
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
    if (d.size() < 2 || std::adjacent_find(d.begin(), d.end(), std::not_equal_to<>()) != d.end()) return;
    report::equalDistances(out_, d.front());
    fail(kErrSolveNms);
  }

  void rankedDissimilarities(int r, bool randomized) {
    const std::size_t m = pairCount();
    if (!randomized && r >= 2) {
      readDissim(m);
      return;
    }
    caption("Ranking distances...");
    diss_.assign(dist_.values().begin(), dist_.values().end());
    std::vector<std::int32_t> idx(m);
    std::vector<float> sorted(m);
    eng::rankIndex(diss_, idx, sorted, eng::RankOrder::Ascending);
    // Position i(i-1)/2 + j in pair order is the pair (i, j): find i among the row starts.
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(n_));
    for (int hi = 0; hi < n_; ++hi) rowStart[hi] = static_cast<std::size_t>(hi) * (hi - (hi > 0 ? 1 : 0)) / 2;
    pairs_.resize(m);
    for (std::size_t q = 0; q < m; ++q) {
      const auto pos = static_cast<std::size_t>(idx[q]);
      const auto hi = static_cast<int>(std::upper_bound(rowStart.begin() + 1, rowStart.end(), pos) - rowStart.begin()) - 1;
      pairs_[q] = {hi, static_cast<std::int32_t>(pos - rowStart[hi])};
    }
    if (s_.realRuns >= 2 && r == 1) writeDissim();
  }

  void writeDissim() {
    eng::TextOut f(files::kDissim);
    if (!f.isOpen()) fail(kErrTempWrite);
    for (float v : diss_) f.list({v});
    if (!f.close()) fail(kErrTempWrite);
  }

  void readDissim(std::size_t m) {
    eng::LineReader in(files::kDissim);
    if (!in.isOpen()) fail(kErrTempWrite);
    std::string line;
    for (std::size_t q = 0; q < m; ++q) {
      const auto items = in.next(line) ? eng::listItems(line) : std::vector<std::string_view>{};
      if (items.empty() || !eng::parseListReal(items[0], diss_[q])) fail(0, eng::CTX_RDTEMP);
    }
  }

  // ---- configurations -----------------------------------------------------------------------------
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
          for (int i = 0; i < n_; ++i) y_[static_cast<std::size_t>(a) * n_ + i] = kStartScale * draw();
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
    file.erase(file.find_last_not_of(' ') + 1);  // the option's field is padded with blanks
    const eng::GraphReadResult rr = eng::readGraphFile(file, std::min(k, kMaxAxes), n_, g);
    switch (rr.status) {
      case eng::GraphReadStatus::Ok: return;
      case eng::GraphReadStatus::Missing: fail(kErrGraphMissing, eng::CTX_RDGRAPH);
      case eng::GraphReadStatus::CannotOpen: fail(eng::ERR_OPEN_INPUT, eng::CTX_RDGRAPH);
      case eng::GraphReadStatus::BadLine: fail(0, eng::CTX_RDGRAPH);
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
    const eng::EngineError e = eng::writeGraphFile(file, s_.description, k, n_,
                                                   {y, static_cast<std::size_t>(n_) * k}, m_.rowname,
                                                   eng::GraphKind::Points);
    if (e) failWith(e);
  }

  void writeGraphRow(int k, const float* y) {
    const int axes = std::min(k, kMaxAxes);
    writeConfig(files::kGraphRow, axes, y);
    graphRowAxes_ = axes;
  }

  void writeShepard() {
    eng::TextOut f(files::kShepard);
    f.write("(12X,'Pair',8X,'Original',6X,'Ordination')", {});
    const eng::Format line("(I16,2F16.8)");
    for (std::size_t q = 0; q < diss_.size(); ++q)
      f.write(line, {static_cast<long long>(q + 1), diss_[q], ws_.dist[q]});
    f.close();
  }

  // ---- after the runs ---------------------------------------------------------------------------------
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
    const eng::EngineError e = eng::writeColumnScores(eng::DataView::columnMajor(x_, n_, p_), rows, axes,
                                                      m_.colname, s_.description, out_);
    if (e) failWith(e);
  }

  RunContext& ctx_;
  eng::TextOut& out_;
  eng::TextOut stress_, log_, migrate_;
  std::string title_;
  ScalerSettings s_;
  eng::Matrix m_;
  int n_ = 0, p_ = 0;
  std::vector<float> x_;  // the data, column by column, while a run needs it
  eng::PackedDistances dist_;
  std::vector<float> diss_;
  std::vector<Pair> pairs_;  // ranked
  std::vector<float> y_;
  Workspace ws_;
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
  int lastPos_ = 0;
  std::chrono::steady_clock::time_point started_;
};

void scalerMain(RunContext& ctx) { Scaler(ctx).run(); }

}  // namespace

}  // namespace fw::nms

FW_ENGINE_ENTRY(SCALER, fw::nms::scalerMain)
