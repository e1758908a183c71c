// The principal components analysis from the working files to the results:
// read the main matrix (by columns, transposed on reading), build the chosen
// cross-products matrix, extract its eigenvectors, write the result sections
// and the graph score files, then the optional randomization test with its
// stopping rules and the worksheet of every run's eigenvalues.
#include "prinax_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/dataview.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/wascores.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/formats/format.h"
#include "fenwix/ordination/eigsym.h"
#include "fenwix/ordination/pca.h"
#include "fenwix/ordination/pca_random.h"
#include "fenwix/workfiles.h"
#include "prinax_report.h"

namespace fw::ord::prinax {

namespace {

using fw::eng::EngineError;
using fw::eng::TextOut;

constexpr const char* kCaptionReading = "Reading data...";
constexpr const char* kCaptionCrossProducts = "Calculating cross-products matrix...";
constexpr const char* kCaptionPrintMatrix = "Writing cross-products matrix...";
constexpr const char* kCaptionWriting = "Writing results...";
constexpr const char* kCaptionRandom = "Performing randomization test...";

// Contexts of this engine (messages in the error reporter).
constexpr int kCtxMain = fw::eng::CTX_RDMAIN;
constexpr int kCtxResult = fw::eng::CTX_WRRESULT;
constexpr int kCtxEigenSheet = fw::eng::CTX_WREIGSS;

constexpr int kPrintMatrix = 2;      // PCAPrint that writes the cross-products matrix
constexpr int kRandomRequested = 2;  // PCARandomizationTest from which the test runs
constexpr int kClockSeed = 1;        // PcaRandomOption that seeds from the clock
constexpr int kGraphColBiplot = 1;   // PCAGraphCol less one
constexpr int kGraphColAverages = 2;
constexpr double kMaxSingle = std::numeric_limits<float>::max();
constexpr double kMinSingle = std::numeric_limits<float>::min();  // smallest normal single
// An eigenvalue at or below this share of the total variance is rounding residue of the
// eigenanalysis in double precision (a zero of a matrix of lower rank), not a value.
constexpr double kResidueShare = 1e-12;
// Beyond this many randomized runs the eigenvalue worksheet is not written.
constexpr int kMaxSheetRuns = 16000;

EngineError failure(int code, int context = 0, int row = 0, std::string name = {}) {
  EngineError e;
  e.set(code, context, row, std::move(name));
  return e;
}

// The main matrix with its items (rows) contiguous in each column: read
// transposed, so that its storage is n rows by p columns by columns.
struct MainMatrix {
  fw::eng::Matrix m;
  std::size_t n = 0;
  std::size_t p = 0;
  std::span<float> x() { return m.xmat; }
  const std::vector<std::string>& rowNames() const { return m.colname; }
  const std::vector<std::string>& colNames() const { return m.rowname; }
};

class Analysis {
 public:
  explicit Analysis(const Seams& seams)
      : seams_(seams), progress_(*seams.progress), out_(*seams.result) {}
  std::optional<EngineError> run();

 private:
  bool cancelled(std::string_view caption) { return progress_.update(caption); }
  std::optional<EngineError> openAndSize(fw::eng::WkInput& in, MainMatrix& mm);
  std::optional<EngineError> readValues(fw::eng::WkInput& in, MainMatrix& mm);
  std::optional<EngineError> columnScores(std::span<const float> scores, std::span<float> unit);
  std::optional<EngineError> randomization();
  std::optional<EngineError> writeEigenSheet();
  int ni() const { return static_cast<int>(data_.n); }
  int pi() const { return static_cast<int>(data_.p); }
  int q6i() const { return static_cast<int>(q6_); }

  const Seams& seams_;
  fw::eng::ProgressSink& progress_;
  TextOut& out_;
  PcaSettings s_;
  MainMatrix data_;
  CrossProducts option_ = CrossProducts::Correlation;
  ColumnStats stats_;
  std::size_t q6_ = 0, q10_ = 0;
  int runs_ = 0;
  int lastPos_ = 0;
  fw::eng::RandomState random_;
  std::optional<WideColumns> wide_;
  std::optional<RandomizationTally> tally_;
  VarianceTable table_;
};

std::optional<EngineError> Analysis::openAndSize(fw::eng::WkInput& in, MainMatrix& mm) {
  if (!in.open(fw::files::kWork)) return failure(fw::eng::kErrOpenInput, kCtxMain);
  EngineError e;
  if (fw::eng::READ1(in, mm.m, e) != 0) {
    e.context = kCtxMain;
    return e;
  }
  mm.n = static_cast<std::size_t>(mm.m.nrows);
  mm.p = static_cast<std::size_t>(mm.m.ncols);
  return std::nullopt;
}

std::optional<EngineError> Analysis::readValues(fw::eng::WkInput& in, MainMatrix& mm) {
  EngineError e;
  if (fw::eng::CHKSIZE(mm.m.nrows, mm.m.ncols, fw::eng::SIZE_COLSQUARE, e) != 0) return e;
  // The values as typed beside their singles, which the cross products take (a matrix of
  // counts keeps none).
  mm.m.keepValues = true;
  if (!mm.m.allocate(mm.m.ncols, mm.m.nrows)) return failure(fw::eng::kErrMemory);
  if (fw::eng::READ24(in, mm.m, fw::eng::Orientation::Transposed, &progress_, e) != 0) {
    e.context = kCtxMain;
    return e;
  }
  if (!in.close()) return failure(fw::eng::kErrClose, kCtxMain);
  return std::nullopt;
}

std::optional<EngineError> Analysis::run() {
  // Open the result file and read the size of the main matrix.
  if (!out_.openReplacing(fw::files::kResult)) {
    EngineError e = failure(fw::eng::kErrOpenOutput);
    e.detail = fw::eng::openingFailure(out_.failure(), fw::files::kResult);
    return e;
  }
  fw::eng::WkInput in;
  if (auto e = openAndSize(in, data_)) return e;

  s_ = PcaSettings::defaults();
  if (EngineError e = seams_.readOptions(s_)) return e;
  s_.graphCol -= 1;

  writeBanner(out_, data_.m.arows, data_.m.acols);
  fw::eng::RESHEAD(out_, s_.title, seams_.clock);
  runs_ = s_.randomTest < kRandomRequested ? 0 : std::max(s_.runs, 0);
  writeRandomRequest(out_, runs_);
  if (runs_ >= 1) {
    std::int32_t seed = s_.seed;
    if (s_.randomOption == kClockSeed) {
      const fw::eng::RunTime t = seams_.clock();
      seed = 100 * t.second + t.hundredths;
    }
    writeSeed(out_, seed);
    std::int32_t restart = -seed;
    fw::eng::urand(restart, random_);
  }

  if (cancelled(kCaptionReading)) return failure(fw::eng::kErrCancelled);
  if (auto e = readValues(in, data_)) return e;
  const std::size_t n = data_.n, p = data_.p;
  // Values below single precision's normal range keep a few digits or none (the
  // worksheet's columns are the rows of the matrix read transposed).
  if (const int j = data_.m.firstRowBelowSingle(); j != 0)
    return failure(kErrDataUnderflow, 0, j, data_.colNames()[static_cast<std::size_t>(j - 1)]);
  q6_ = std::min(p, kScoreAxes);
  q10_ = std::min(p, kTableAxes);

  writeDescription(out_, s_.description);
  if (cancelled(kCaptionCrossProducts)) return failure(fw::eng::kErrCancelled);
  if (!isCrossProductsCode(s_.option)) return failure(kErrUnknownOption);
  option_ = static_cast<CrossProducts>(s_.option);
  writeOptionLine(out_, option_, data_.m.acols);

  // The randomization test works on the values as typed in double precision.
  if (runs_ >= 1) wide_.emplace(option_, data_.x(), n, p, &data_.m.values);
  stats_ = prepareColumns(option_, data_.x(), n, p, &data_.m.values);
  if (stats_.zeroVarianceColumn != 0) {
    const std::size_t j = stats_.zeroVarianceColumn;
    return failure(kErrZeroVariance, 0, static_cast<int>(j), data_.colNames()[j - 1]);
  }

  // Run 1: the real data.
  std::vector<double> c(p * p);
  const long gaugeTotal = runs_ == 0 ? static_cast<long>(p) : runs_ + 1L;
  const auto cp = crossProducts(option_, data_.x(), n, p, stats_, c, [&](std::size_t j) {
    return fw::eng::GAUGEPOS(1, gaugeTotal, static_cast<long>(j), lastPos_, progress_);
  });
  if (cp.cancelled) return failure(fw::eng::kErrCancelled);
  // No variance at all leaves nothing to share out among the axes; a total beyond
  // single precision leaves eigenvalues that cannot be stored.
  const double total = totalVariance(c, p);
  if (!(total > 0.0)) return failure(kErrZeroVariance);
  if (!(total <= kMaxSingle)) return failure(kErrEigenvalueOverflow);
  if (cp.emptyPairs) writeEmptyPairsWarning(out_);
  if (s_.print == kPrintMatrix) {
    if (cancelled(kCaptionPrintMatrix)) return failure(fw::eng::kErrCancelled);
    writeCrossProducts(out_, c, p, data_.colNames());
  }
  std::vector<float> values(p);
  std::vector<double> exact(p);
  const EigResult eig = eigsym(p, c, values, &progress_, exact);
  if (eig.status == EigStatus::Cancelled) return failure(fw::eng::kErrCancelled);
  if (!eig.ok()) return failure(kErrEigenFailed);
  // An eigenvalue of the table that single precision holds only without its digits
  // (or as 0) would make the shares of variance wrong or undefined.
  for (std::size_t k = 0; k < q10_; ++k)
    if (exact[k] > kResidueShare * total && exact[k] < kMinSingle)
      return failure(kErrEigenvalueUnderflow);
  if (cancelled(kCaptionWriting)) return failure(fw::eng::kErrCancelled);
  if (runs_ >= 1) {
    tally_.emplace(q10_, static_cast<std::size_t>(runs_));
    std::vector<double> wideValues(p);
    double bound = 0;
    bool emptyPairs = false;
    if (!wide_->eigenvalues({}, wideValues, bound, emptyPairs) ||
        (!tally_->decides(wideValues, bound) &&
         !wide_->eigenvalues({}, wideValues, bound, emptyPairs, true)))
      return failure(kErrEigenFailed);
    tally_->add(wideValues, bound, values);
  }

  // Outputs of the real data.
  table_ = varianceTable(values, q10_);
  std::vector<float> scores(n * q6_);
  rowScores(option_, data_.x(), n, p, stats_.sd, c, q6_, scores, stats_.offset);
  if (!writeVarianceTable(out_, table_)) return failure(0, kCtxResult);
  Loadings l = loadings(c, p, values, q6_);
  writeEigenvectors(out_, l.unit, p, q6_, false, data_.m.acols, data_.colNames());
  writeEigenvectors(out_, l.scaled, p, q6_, true, data_.m.acols, data_.colNames());
  if (EngineError e =
          fw::eng::writeGraphFile(fw::files::kGraphRow, s_.description, q6i(), ni(), scores,
                                  data_.rowNames(), fw::eng::GraphKind::Points)) {
    writeGraphFileError(out_);
    return e;
  }
  writeScores(out_, scores, n, q6_, data_.m.arows, data_.rowNames());
  if (auto e = columnScores(scores, l.unit)) return e;

  if (runs_ >= 1) {
    if (auto e = randomization()) return e;
  }
  writeEnd(out_);
  return std::nullopt;
}

std::optional<EngineError> Analysis::columnScores(std::span<const float> scores,
                                                  std::span<float> unit) {
  const std::size_t n = data_.n, p = data_.p;
  if (s_.graphCol == kGraphColBiplot) {
    const BiplotInflation b = biplotInflation(scores, n, unit, p, q6_);
    if (b.emptyAxis != 0) return failure(kErrEmptyAxis);
    writeInflation(out_, b.factor);
    for (float& v : unit) v *= b.factor;
    if (EngineError e = fw::eng::writeGraphFile(fw::files::kGraphCol, s_.description, q6i(), pi(),
                                                unit, data_.colNames(), fw::eng::GraphKind::Lines))
      return e;
  } else if (s_.graphCol == kGraphColAverages) {
    // The working matrix is centered; the weighted averages need the data as read.
    if (cancelled(kCaptionReading)) return failure(fw::eng::kErrCancelled);
    fw::eng::WkInput in;
    MainMatrix raw;
    if (auto e = openAndSize(in, raw)) return e;
    if (auto e = readValues(in, raw)) return e;
    writeWeightedAverageNote(out_, q6_, p, data_.m.acols);
    const auto x = fw::eng::DataView::columnMajor(raw.m.xmat, raw.m.ncols, raw.m.nrows);
    if (EngineError e = fw::eng::writeColumnScores(x, scores, q6i(), raw.colNames(), s_.description,
                                                   out_, fw::eng::EmptyColumns::Error63))
      return e;
  }
  return std::nullopt;
}

std::optional<EngineError> Analysis::randomization() {
  writeBeginRandomizations(out_);
  RandomizationHooks hooks;
  hooks.shuffle = [&](std::span<float> x, std::size_t n, std::size_t p) {
    return fw::eng::permuteColumns(x, static_cast<int>(n), static_cast<int>(p), random_).code;
  };
  hooks.beforeRun = [&](std::size_t r) {
    return cancelled(kCaptionRandom) ||
           fw::eng::GAUGEPOS(1, runs_ + 1L, static_cast<long>(r), lastPos_, progress_);
  };
  hooks.emptyPairs = [&] { writeEmptyPairsWarning(out_); };
  if (EngineError e = randomizedRuns(*wide_, *tally_, hooks)) return e;

  const auto summary = tally_->summary();
  writeRandomizationResults(out_, summary, static_cast<std::size_t>(runs_));
  writeStoppingRules(out_, applyStoppingRules(summary, table_.brokenStick));
  if (runs_ > kMaxSheetRuns) {
    writeSheetTooLarge(out_);
    return std::nullopt;
  }
  return writeEigenSheet();
}

std::optional<EngineError> Analysis::writeEigenSheet() {
  fw::eng::WkOutput sheet;
  if (!sheet.openReplacing(fw::files::kRandEigs)) {
    EngineError e = failure(fw::eng::kErrOpenOutput, kCtxEigenSheet);
    e.detail = fw::eng::openingFailure(sheet.failure(), fw::files::kRandEigs);
    return e;
  }
  // Observed and run rows by the first q6 axes, laid out as a matrix without
  // header rows: "Run" in A1, the axis names across, the run names down.
  const std::size_t rows = static_cast<std::size_t>(runs_) + 1;
  fw::eng::Matrix m;
  m.arows = "Run";
  if (!m.allocate(static_cast<int>(rows), static_cast<int>(q6_)))
    return failure(fw::eng::kErrMemory);
  for (std::size_t k = 0; k < q6_; ++k) {
    std::string name;
    fw::eng::putA(name, "Eigval");
    fw::eng::putI(name, static_cast<long long>(k + 1), 2);
    m.colname[k] = name;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    if (r == 0) {
      m.rowname[r] = "Observed";
    } else {
      std::string name;
      fw::eng::putA(name, "Run");
      fw::eng::putI(name, static_cast<long long>(r), 5);
      m.rowname[r] = name;
    }
    for (std::size_t k = 0; k < q6_; ++k)
      m.x(static_cast<int>(r), static_cast<int>(k)) = tally_->eigenvalue(r, k);
  }
  EngineError e;
  if (fw::eng::WRITEWK1(sheet, m, fw::eng::Orientation::Straight, false, progress_, lastPos_, e) !=
      0)
    return e;
  return std::nullopt;
}

}  // namespace

std::optional<EngineError> run(const Seams& seams) {
  fw::eng::NullProgress silent;
  TextOut ownResult;
  Seams s = seams;
  if (s.progress == nullptr) s.progress = &silent;
  if (s.result == nullptr) s.result = &ownResult;
  Analysis a(s);
  std::optional<EngineError> e = a.run();
  if (ownResult.isOpen()) ownResult.close();  // the report as far as it was written
  return e;
}

}  // namespace fw::ord::prinax
