// PLACER: scores new sample units (the main matrix) into an existing NMS ordination
// of a calibration data set, given as a worksheet and the graph score file of its
// NMS scores. The run checks that test data, calibration data and scores belong
// together, computes the calibration distances once with a test slot, fits each
// test item (placer_fit.cpp) and writes the report and score files.
#include "placer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/moments.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/nms/decimal_scale.h"
#include "fenwix/workfiles.h"

namespace fw::nms::placer {

namespace {

using eng::RunContext;

constexpr int kScoreColumns = 3;  // score fields read from each line of the calibration scores
// Calibration scores lie below this in magnitude: the axis ranges, the cutoffs and the
// placements, which may reach a quarter of the range beyond either end, then stay within
// single precision (the search itself works on the scores in a unit of their own).
constexpr float kLargestScore = 1e37f;
// The root mean square of the calibration scores about their means, over the axes, lies
// at or above this: the cutoffs and placements a fraction of the range away from the
// scores then stay clear of the smallest numbers, which single precision holds with
// fewer digits.
constexpr double kSmallestSpread = 1e-35;
constexpr int kFirstScoreLine = 3;  // the title and the count come first
constexpr double kSecondsPerMinute = 60.0;

std::string trimmed(std::string_view s) { return std::string(fw::text::trimRight(s)); }

// The decimal a score's text gave, as closely as a double holds it: the shortest digits
// that read back to the same single-precision value, which are the file's own digits
// wherever it wrote no more than single precision keeps. Scores written times a factor
// then give values times that factor, not two different roundings of it.
double asWritten(float v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  double d = 0.0;
  std::from_chars(buf, end, d);
  return d;
}

class Placer {
 public:
  explicit Placer(RunContext& ctx) : ctx_(ctx), out_(ctx.result) {}

  void run() {
    try {
      readOptions();
      openFiles();
      readScoresHeader();
      readTestData();
      readCalibration();
      readScores();
      numberOfAxes();
      started_ = std::chrono::steady_clock::now();
      report::heading(out_, ctx_, r_);
      if ((r_.s.method != 1 && r_.s.method != 2) || (r_.s.flag != 1 && r_.s.flag != 2))
        fail(kErrUnknownOption);
      report::options(out_, r_);
      calibrationTotals();
      distances();
      indexPairs();
      alignColumns();
      report::calibration(out_, r_, calibRows_, calibCols_);
      caption("Seeking positions of best fit...");
      allocateResults();
      if (!fitAll(r_, ctx_, dist_)) return;
      finish();
    } catch (const Stop&) {
    }
  }

 private:
  [[noreturn]] void fail(int code, int context = 0, int row = 0, std::string name = {}) {
    ctx_.fail(code, context, row, std::move(name));
    throw Stop{};
  }
  // The scratch file could not be made or written: the message names it and why.
  [[noreturn]] void failScratch() {
    eng::failOpening(ctx_, scratch_, files::kScoreTemp, kErrWriteTemp, 0);
    throw Stop{};
  }
  // A column name that two columns of one matrix carry where the run looks it up: the
  // name and both positions in the result file, then error 110 for that matrix.
  [[noreturn]] void nameTwice(const std::string& name, int first, int second, int context) {
    out_.list({"Variable name used more than once: ", name});
    out_.list({"at positions", first + 1, second + 1,
               context == eng::CTX_RDCALIB ? "of the calibration data" : "of the main matrix"});
    fail(kErrNameTwice, context, 0, name);
  }
  void caption(std::string_view text) {
    if (!ctx_.update(text)) throw Stop{};
  }

  // ---- options ---------------------------------------------------------------------------------
  void readOptions() {
    eng::Options opt;
    // The values an older options file that ends early leaves in place.
    opt.NmsDistance = 1;
    opt.CalibrationDataFile = files::kCalibWk1;
    opt.CalibrationScoresFile = files::kCalibGph;
    opt.Method = 2;
    opt.Flag = 1;
    opt.Limit = 0.05f;
    opt.UserFlag = 100.0f;
    opt.Intermediate = 1;
    if (eng::readOptionsAndReport(opt, ctx_.err, eng::readerProfileFor(ctx_.engine()),
                                  ctx_.errorTable()) != 0)
      throw Stop{};
    ctx_.title = opt.OPTTITLE;
    Settings& s = r_.s;
    eng::OptionDecoder d(ctx_.err, opt);
    s.measure = d.inRange(opt.NmsDistance, 1, 8);
    // The extrapolation limit, and the user's flag for a poor fit where it is chosen, in the
    // ranges their dialog allows.
    d.ranged(opt.Limit);
    if (opt.Flag == 2) d.ranged(opt.UserFlag);  // 2: the user defines the flag
    if (!d.ok()) throw Stop{};
    s.calibData = trimmed(opt.CalibrationDataFile);
    s.calibScores = trimmed(opt.CalibrationScoresFile);
    s.method = opt.Method;
    s.flag = opt.Flag;
    constexpr float kPercent = 100.0f;
    s.limit = opt.Limit / kPercent;
    s.userFlag = opt.UserFlag;
    s.intermediate = opt.Intermediate - 1 == 1;
    s.textFile = opt.ScoresTextFile - 1 == 1;
    s.graphFile = opt.ScoresGraphFile - 1 == 1;
    s.spreadsheet = opt.ScoresSpreadsheet - 1 == 1;
    s.headerRows = opt.SpreadsheetHeaderRows - 1 == 1;
    s.textName = trimmed(opt.ScoresTextFileName);
    s.graphName = trimmed(opt.ScoresGraphFileName);
    s.sheetName = trimmed(opt.ScoresSpreadsheetFileName);
    s.description = opt.Description;
  }

  void openFiles() {
    if (!out_.openReplacing(files::kResult)) {
      eng::failOpening(ctx_, out_, files::kResult, eng::kErrOpenOutput);
      throw Stop{};
    }
    if (!scratch_.open(files::kScoreTemp)) failScratch();
    ctx_.scratch(files::kScoreTemp);
    if (!work_.open(files::kWork)) fail(eng::kErrOpenInput, eng::CTX_RDMAIN);
  }

  // The title and the count of the calibration scores; the word after the count is not read.
  void readScoresHeader() {
    eng::GraphFileContent head;
    readScoreFile(0, head);
    r_.scoresTitle = head.title;
    scoreCount_ = head.count;
  }

  // The calibration scores file with at most `capacity` items of three axes.
  void readScoreFile(int capacity, eng::GraphFileContent& g) {
    switch (eng::readGraphFile(r_.s.calibScores, kScoreColumns, capacity, g).status) {
      case eng::GraphReadStatus::Ok:
        return;
      case eng::GraphReadStatus::Missing:
      case eng::GraphReadStatus::CannotOpen:
        fail(eng::kErrOpenInput, eng::CTX_RDCALSCORE);
      default:  // a line that cannot be read
        fail(0, eng::CTX_RDCALSCORE);
    }
  }

  // ---- the test data, moved to the scratch file ------------------------------------------------
  void readTestData() {
    caption("Reading main matrix...");
    eng::Matrix t;
    eng::EngineError werr;
    if (eng::READ1(work_, t, werr) != 0) {
      ctx_.fail(werr, eng::CTX_RDMAIN);
      throw Stop{};
    }
    if (!ctx_.chksize(t.nrows, t.ncols, eng::SIZE_DATA)) throw Stop{};
    if (!t.allocate(t.nrows, t.ncols)) fail(eng::kErrMemory);
    t.keepValues = true;  // the distances take the values as typed
    if (eng::READ24(work_, t, eng::Orientation::Straight, &ctx_.progress(), werr) != 0) {
      ctx_.fail(werr, eng::CTX_RDMAIN);
      throw Stop{};
    }
    if (!work_.close()) fail(eng::kErrClose, eng::CTX_RDMAIN);
    // Values below single precision's normal range keep a few digits or none: refused by
    // name, as the ordination's own data are.
    if (const int j = t.firstColumnBelowSingle(); j != 0)
      fail(eng::kErrDataUnderflow, 0, j, t.colname[static_cast<std::size_t>(j - 1)]);
    r_.m = t.nrows;
    r_.q = t.ncols;
    if (!eng::singlesAreTyped(t)) {
      r_.testTyped.resize(t.xmat.size());
      for (std::size_t k = 0; k < t.xmat.size(); ++k) r_.testTyped[k] = eng::typedValue(t, k);
    }
    r_.testPlace = r_.testTyped.empty() ? finestPlace(t.xmat) : finestPlace(r_.testTyped);
    r_.testRows = t.arows;
    r_.testCols = t.acols;
    r_.testNames = std::move(t.rowname);
    r_.testColNames = std::move(t.colname);
    for (float v : t.xmat) scratch_.list({v});
    if (!scratch_.close()) failScratch();
  }

  // ---- the calibration data with its test slot
  // ----------------------------------------------------
  void readCalibration() {
    caption("Reading calibration data matrix...");
    eng::WkInput in;
    if (!in.open(r_.s.calibData)) fail(eng::kErrOpenInput, eng::CTX_RDCALIB);
    eng::Matrix& c = r_.calib;
    eng::EngineError werr;
    if (eng::READ1(in, c, werr) != 0) {
      ctx_.fail(werr, eng::CTX_RDCALIB);
      throw Stop{};
    }
    r_.n = c.nrows;
    r_.p = c.ncols;
    if (r_.n != scoreCount_) fail(kErrCountMismatch, eng::CTX_RDCALIB);
    if (!ctx_.chksize(r_.n + 1, r_.p, eng::SIZE_DATA) ||
        !ctx_.chksize(r_.n + 1, r_.p, eng::SIZE_ROWHALF))
      throw Stop{};
    if (!c.allocate(r_.n, r_.p)) fail(eng::kErrMemory, eng::CTX_RDCALIB);
    c.keepValues = true;
    if (eng::READ24(in, c, eng::Orientation::Straight, &ctx_.progress(), werr) != 0) {
      ctx_.fail(werr, eng::CTX_RDCALIB);
      throw Stop{};
    }
    if (!in.close()) fail(eng::kErrClose, eng::CTX_RDCALIB);
    if (const int j = c.firstColumnBelowSingle(); j != 0)
      fail(eng::kErrDataUnderflow, eng::CTX_RDCALIB, j, c.colname[static_cast<std::size_t>(j - 1)]);
    if (!r_.testTyped.empty() || !eng::singlesAreTyped(c)) {
      r_.calibTyped.assign(static_cast<std::size_t>(r_.n + 1) * r_.p, 0.0);
      for (std::size_t k = 0; k < c.xmat.size(); ++k) r_.calibTyped[k] = eng::typedValue(c, k);
    }
    calibRows_ = c.arows;
    calibCols_ = c.acols;
    c.xmat.resize(static_cast<std::size_t>(r_.n + 1) * r_.p, 0.0f);
    c.rowname.push_back("TestItem");
    c.nrows = r_.n + 1;
  }

  // The point lines (a name, then the score fields): each name must be the calibration
  // row's, exactly.
  void readScores() {
    const int n = r_.n;
    eng::GraphFileContent g;
    readScoreFile(n, g);
    r_.scores.assign(static_cast<std::size_t>(n) * kScoreColumns, 0.0f);
    for (int i = 0; i < n; ++i) {
      for (int a = 0; a < kScoreColumns; ++a) {
        const float v = g.score(i, a);
        r_.scores[static_cast<std::size_t>(a) * n + i] = v;
        absSum_[a] += std::fabs(v);
      }
      const std::string& name = g.names[static_cast<std::size_t>(i)];
      const std::string& calibName = r_.calib.rowname[static_cast<std::size_t>(i)];
      if (name != calibName) {
        out_.write("(A8,' in scores does not match ',A8,' in calibration data.')",
                   {name, calibName});
        fail(kErrNameMismatch);
      }
      for (int a = 0; a < kScoreColumns; ++a)
        if (!(std::fabs(g.score(i, a)) < kLargestScore)) refuseScore(i, a, name);
    }
  }

  // A score the fit cannot use ends the run naming its item, line, axis and field as
  // written (a field without a decimal point reads with five implied decimals, so that
  // "1e39" is read as 1e34: the text shows what the file holds).
  [[noreturn]] void refuseScore(int item, int axis, const std::string& name) {
    const int lineNo = kFirstScoreLine + item;
    std::string line, text;
    eng::LineReader in(r_.s.calibScores);
    for (int k = 1; k <= lineNo && in.next(line); ++k) {
      if (k == lineNo)
        text = fw::text::trim(eng::fieldAt(
            line, gph::kGraphNameWidth + static_cast<std::size_t>(gph::kGraphFieldWidth) * axis,
            gph::kGraphFieldWidth));
    }
    ctx_.fail(kErrUnusableScore, eng::CTX_RDCALSCORE);
    ctx_.err.detail = "Item " + trimmed(name) + " (line " + std::to_string(lineNo) + "), axis " +
                      std::to_string(axis + 1) + ": " + text;
    throw Stop{};
  }

  void numberOfAxes() {
    if (absSum_[0] == 0.0) fail(kErrFirstAxisEmpty, eng::CTX_RDCALIB);
    r_.k = absSum_[1] == 0.0 ? 1 : absSum_[2] == 0.0 ? 2 : 3;
    r_.passes = r_.s.method == 1 ? 1 : r_.k;
    // Scores whose spread is too close to 0 would give cutoffs and placements that single
    // precision holds with fewer digits, or not at all. Refused, naming the cause (far
    // below any ordination's scores).
    const int n = r_.n;
    double ss = 0.0;
    for (int a = 0; a < r_.k; ++a) {
      const float* col = &r_.scores[static_cast<std::size_t>(a) * n];
      ss += fw::stats::deviations(std::span<const float>(col, static_cast<std::size_t>(n))).m2;
    }
    if (!(std::sqrt(ss / n) >= kSmallestSpread)) {
      ctx_.fail(kErrEmptyAxis, eng::CTX_RDCALSCORE);
      ctx_.err.detail =
          "The calibration scores spread less than 1e-35 about their means: too close to 0\n"
          "to hold in single precision. Consider multiplying the scores by a constant.";
      throw Stop{};
    }
  }

  // ---- totals, distances, pairs and columns
  // ---------------------------------------------------------
  void calibrationTotals() {
    const int n = r_.n, p = r_.p;
    r_.total.assign(static_cast<std::size_t>(n + 1), 0.0);
    r_.sumsq.assign(static_cast<std::size_t>(n + 1), 0.0);
    r_.spread.assign(static_cast<std::size_t>(n), 0.0);
    bool empty = false;
    const auto row = static_cast<std::size_t>(p);
    for (int i = 0; i < n; ++i) {
      double t = 0.0, ss = 0.0;
      for (int j = 0; j < p; ++j) {
        const double v =
            r_.typed() ? r_.calibTyped[static_cast<std::size_t>(i) * row + j] : r_.calib.x(i, j);
        t += v;
        ss += v * v;
      }
      r_.total[static_cast<std::size_t>(i)] = t;
      r_.sumsq[static_cast<std::size_t>(i)] = ss;
      r_.spread[static_cast<std::size_t>(i)] =
          r_.typed()
              ? stats::deviations(
                    std::span<const double>(&r_.calibTyped[static_cast<std::size_t>(i) * row], row))
                    .m2
              : stats::deviations(std::span<const float>(&r_.calib.x(i, 0), row)).m2;
      const std::string& name = r_.calib.rowname[static_cast<std::size_t>(i)];
      if (ss == 0.0) {
        out_.line("Empty row in calibration data: ");
        out_.line(name);
        empty = true;
      } else if (t < 0.0) {
        out_.line("Warning: negative row total in calib. data: ");
        out_.line(name);
      }
    }
    if (empty) fail(kErrEmptyRows);
  }

  void distances() {
    caption("Calculating distance matrix...");
    // A test slot that is not empty, so that the measures can be computed for it.
    r_.calib.x(r_.n, 0) = 1.0f;
    eng::DistanceOptions o;
    o.form = eng::DistanceForm::Pairs;
    eng::PackedDistances d;
    std::string name;
    const auto measure = static_cast<eng::DistanceMeasure>(r_.s.measure);
    const eng::DataView data = eng::DataView::rowMajor(r_.calib.xmat, r_.n + 1, r_.p);
    // The calibration units' distances from their values as typed, in double, where their
    // singles are not those (a matrix of counts keeps the pass in single).
    const eng::EngineError e =
        eng::singlesAreTyped(r_.calib)
            ? eng::computeDistances(measure, data, o, d, name, r_.calib.colname,
                                    eng::gaugeTick(ctx_.progress()))
            : eng::computeTypedDistances(measure, data, o, d, name, r_.calib.colname,
                                         eng::gaugeTick(ctx_.progress()), &r_.calib.values);
    if (e) {
      ctx_.err = e;
      if (!e.reported) ctx_.fail(e);
      throw Stop{};
    }
    dist_.assign(d.values().begin(), d.values().end());
  }

  void indexPairs() {
    caption("Indexing distance matrix...");
    const std::size_t total = dist_.size();
    int lastPos = 0;
    // The pair codes themselves are rebuilt by the fitting in this same order.
    for (std::size_t q = 0; q < total; ++q)
      if (!ctx_.gauge(0, static_cast<std::int64_t>(total), static_cast<std::int64_t>(q + 1),
                      lastPos))
        throw Stop{};
    for (std::size_t q = total - static_cast<std::size_t>(r_.n); q < total; ++q) dist_[q] = 0.0f;
  }

  void alignColumns() {
    caption("Aligning columns of matrices...");
    const std::int64_t total = static_cast<std::int64_t>(r_.p) * r_.q;
    std::int64_t done = 0;
    int lastPos = 0;
    r_.match.assign(static_cast<std::size_t>(r_.q), -1);
    // The test column that took each calibration column.
    std::vector<int> takenBy(static_cast<std::size_t>(r_.p), -1);
    for (int j = 0; j < r_.q; ++j) {
      const std::string& name = r_.testColNames[static_cast<std::size_t>(j)];
      int& match = r_.match[static_cast<std::size_t>(j)];
      for (int c = 0; c < r_.p; ++c) {
        if (!ctx_.gauge(0, total, ++done, lastPos)) throw Stop{};
        if (!fw::text::sameShortName(r_.calib.colname[static_cast<std::size_t>(c)], name)) continue;
        // Two calibration columns of the name: taking the first would choose for the user.
        if (match >= 0) nameTwice(name, match, c, eng::CTX_RDCALIB);
        match = c;
      }
      if (match < 0) {
        r_.unmatched.push_back(j);
        continue;
      }
      // Two test columns of one name would both go to its calibration column, the later
      // value in place of the earlier.
      int& other = takenBy[static_cast<std::size_t>(match)];
      if (other >= 0) nameTwice(name, other, j, eng::CTX_RDMAIN);
      other = j;
    }
    // The score ranges of the calibration units, taken in order from the first.
    for (int a = 0; a < r_.k; ++a) {
      r_.min[a] = r_.max[a] = r_.score(0, a);
      for (int i = 1; i < r_.n; ++i) {
        r_.min[a] = std::min(r_.min[a], r_.score(i, a));
        r_.max[a] = std::max(r_.max[a], r_.score(i, a));
      }
      r_.range[a] = std::fabs(r_.max[a] - r_.min[a]);
    }
    fitUnit();
  }

  // The scores in the search's own unit (see Run): from each axis minimum, in units of
  // the largest axis range, worked out in double from the scores as written.
  void fitUnit() {
    const int n = r_.n, k = r_.k;
    double largest = 0.0;
    for (int a = 0; a < k; ++a) {
      r_.origin[a] = asWritten(r_.min[a]);
      largest = std::max(largest, asWritten(r_.max[a]) - r_.origin[a]);
    }
    r_.unit = largest;  // above 0: the spread of the scores was checked
    r_.fitScores.assign(static_cast<std::size_t>(n) * k, 0.0f);
    for (int a = 0; a < k; ++a) {
      for (int i = 0; i < n; ++i)
        r_.fitScores[static_cast<std::size_t>(a) * n + i] =
            static_cast<float>((asWritten(r_.score(i, a)) - r_.origin[a]) / r_.unit);
      r_.fitRange[a] = static_cast<float>((asWritten(r_.max[a]) - r_.origin[a]) / r_.unit);
    }
  }

  void allocateResults() {
    const auto m = static_cast<std::size_t>(r_.m);
    r_.bestStress.assign(static_cast<std::size_t>(r_.passes), std::vector<float>(m, kNoStress));
    r_.flag.assign(static_cast<std::size_t>(r_.passes), std::vector<short>(m, 0));
    r_.bestScore.assign(static_cast<std::size_t>(r_.k), std::vector<float>(m, 0.0f));
  }

  void finish() {
    r_.skipped = r_.skippedCases / r_.passes;
    r_.fitted = r_.m - r_.skipped;
    flagsAndStatistics(r_);
    toScoreUnits(r_);
    report::counts(out_, r_);
    if (r_.fitted == 0) return;
    report::summary(out_, r_);
    report::scoreTable(out_, r_);
    report::scoreFiles(out_, ctx_, r_, calibRows_);
    const std::chrono::duration<double> secs = std::chrono::steady_clock::now() - started_;
    report::closing(out_, ctx_, secs.count() / kSecondsPerMinute);
  }

  RunContext& ctx_;
  eng::TextOut& out_;
  eng::TextOut scratch_;
  eng::WkInput work_;
  Run r_;
  int scoreCount_ = 0;
  double absSum_[kScoreColumns] = {0.0, 0.0, 0.0};
  std::string calibRows_, calibCols_;
  std::vector<float> dist_;
  std::chrono::steady_clock::time_point started_;
};

void placerMain(RunContext& ctx) { Placer(ctx).run(); }

}  // namespace

}  // namespace fw::nms::placer

FW_ENGINE_ENTRY(PLACER, fw::nms::placer::placerMain)
