// LINKAGE: hierarchical agglomerative cluster analysis of the sample units of the
// main matrix and, in a two-way run, of its columns after they are relativized.
// Each pass reads WORK.WK1, obtains the squared distances, fuses the closest
// clusters N - 1 times and writes its cycle reports, percent chaining, the
// dendrogram file (DENDPREP.DEN, or both sections of DendPrep.twd) and, one-way,
// the text dendrogram and the group membership worksheet TEMP2.WK1.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/linkage/agglomerate.h"
#include "fenwix/results/dendfile.h"
#include "fenwix/workfiles.h"
#include "linkage_groups.h"
#include "linkage_relativize.h"
#include "linkage_report.h"

namespace {

using namespace fw::eng;
using namespace fw::linkage;
namespace dendro = fw::dendro;
namespace files = fw::files;

constexpr const char* kCaptionReading = "Reading main matrix...";
constexpr const char* kCaptionDistances = "Calculating distance matrix...";
constexpr const char* kCaptionClustering = "Clustering...";
constexpr const char* kCaptionWriting = "Writing dendrogram...";

constexpr int kOn = 2;          // a check box as the options file holds it
constexpr int kWideCode = 2;    // DendrogramWidth
constexpr int kDoubleCode = 2;  // DendrogramSpacing
// A given distance matrix counts as symmetric when its first row and first column
// totals differ by at most this share of the row total.
constexpr double kSymmetryShare = 1.0 / 1000.0;

struct Settings {
  std::string description;
  int measure = 0;
  int method = 0;
  float beta = 0.0f;
  bool wide = false, doubleSpaced = false, logScale = false;
  bool cycleReports = false, printDistances = false;
  bool textDendrogram = true;
  bool addGroup = false;
  GroupRequest groups;
  bool twoWay = false;
  int columnRel = 0;
  std::string mainFileAge;
  bool mainDistance = false, mainSquared = false;
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.CrudeDen = 1;
  o.ClusterTwoWay = 0;
  o.MainDistanceMatrix = 1;
  o.MainDistancesSquared = 1;
  o.LevelCheck = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.measure = o.ClustrDistance;
  s.method = o.ClustrMethod;
  s.beta = o.ClustrBetaValue;
  s.wide = o.DendrogramWidth == kWideCode;
  s.doubleSpaced = o.DendrogramSpacing == kDoubleCode;
  s.logScale = o.DendrogramLog == kOn;
  s.cycleReports = o.ClustrInfo == kOn;
  s.printDistances = o.PrintDistanceMatrix == kOn;
  s.addGroup = o.AddGroup == kOn;
  s.groups.level = o.GroupLevel;
  s.groups.name = o.GroupName;
  s.columnRel = o.ColumnRel;
  s.mainFileAge = o.TwoWayMainFileAge;
  // An older options file may end before these items: ClusterTwoWay 0 and CrudeDen
  // 1 then stand for a one-way run without the text dendrogram.
  OptionDecoder dec(ctx.err, o);
  s.twoWay = o.ClusterTwoWay != 0 && dec.flag(o.ClusterTwoWay);
  s.textDendrogram = dec.flag(o.CrudeDen);
  s.groups.allLevels = dec.flag(o.LevelCheck);
  s.mainDistance = dec.flag(o.MainDistanceMatrix);
  s.mainSquared = dec.flag(o.MainDistancesSquared);
  // The beta of flexible beta linkage in the range its dialog allows.
  if (s.method == static_cast<int>(Method::FlexibleBeta)) s.beta = dec.ranged(o.ClustrBetaValue);
  if (s.twoWay) {
    s.textDendrogram = false;
    s.addGroup = false;
    s.groups.allLevels = false;
    s.mainDistance = false;
  }
}

class Linkage {
 public:
  Linkage(RunContext& ctx, const Settings& s, TextOut& den) : ctx_(ctx), s_(s), den_(den) {}
  // One pass: 1 the rows, 2 the columns of a two-way run. False when the run stops.
  bool pass(int number);

 private:
  bool fail(int code, int context = 0, int row = 0, std::string name = {}) {
    ctx_.fail(code, context, row, std::move(name));
    return false;
  }
  bool readMain(Matrix& m);
  bool secondRowsMatch(int rows);
  bool distances(const Matrix& m, UpperTriangle& d);
  bool cluster(UpperTriangle d, Matrix& m, const std::vector<double>& totals);
  bool written();

  RunContext& ctx_;
  const Settings& s_;
  TextOut& den_;
  int pass_ = 1;
  int n_ = 0;
  bool asTyped_ = false;  // the distances from the values as typed (singles do not hold them)
  std::string label_;     // the entity label of the items clustered
  Method method_ = Method::GroupAverage;
};

bool Linkage::secondRowsMatch(int rows) {
  if (!std::filesystem::exists(files::kWork2)) return true;
  WkInput in;
  if (!in.open(files::kWork2)) return fail(kErrOpenInput, CTX_RDSECOND);
  Matrix second;
  EngineError e;
  if (READ1(in, second, e) != 0) return ctx_.fail(e, CTX_RDSECOND), false;
  in.close();
  if (second.nrows != rows) return fail(kErrNotCompatible);
  return true;
}

bool Linkage::readMain(Matrix& m) {
  if (!ctx_.update(kCaptionReading)) return false;
  WkInput in;
  if (!in.open(files::kWork)) return fail(kErrOpenInput, CTX_RDMAIN);
  EngineError e;
  if (READ1(in, m, e) != 0) return ctx_.fail(e, CTX_RDMAIN), false;
  const bool rows = pass_ == 1;
  if (rows && s_.addGroup && !secondRowsMatch(m.nrows)) return false;

  TextOut& out = ctx_.result;
  if (rows) {
    if (s_.twoWay)
      ctx_.banner(3, 19, " Two-way Hierarchical Cluster Analysis ");
    else
      ctx_.banner(3, 23, " Hierarchical Cluster Analysis ");
    ctx_.header();
    writeSettings(out, s_.description, method_, s_.mainDistance, s_.mainSquared);
    if (s_.mainDistance && m.ncols != m.nrows) {
      writeNotSquare(out);
      return fail(kErrNotSquare);
    }
  } else {
    ctx_.banner(3, 19, " Part 2.  Cluster Analysis of Columns ");
  }

  n_ = rows ? m.nrows : m.ncols;
  const int vars = rows ? m.ncols : m.nrows;
  label_ = rows ? m.arows : m.acols;
  if (!ctx_.chksize(n_, vars, SIZE_ROWSQUARE)) return false;
  if (!m.allocate(n_, vars)) return fail(kErrMemory);
  m.keepValues = true;  // the distances and the deviates take the values as typed
  const Orientation o = rows ? Orientation::Straight : Orientation::Transposed;
  if (READ24(in, m, o, &ctx_.progress(), e) != 0) return ctx_.fail(e, CTX_RDMAIN), false;
  if (!in.close()) return fail(kErrClose, CTX_RDMAIN);
  if (!refuseBelowSingle(ctx_, m, o)) return false;

  if (s_.mainDistance) {
    double r = 0.0, c = 0.0;
    for (int j = 0; j < n_; ++j) {
      r += m.x(0, j);
      c += m.x(j, 0);
    }
    if (std::fabs(r - c) > r * kSymmetryShare) {
      writeNotSymmetric(out);
      return fail(kErrNotSymmetric);
    }
    if (s_.measure == static_cast<int>(DistanceMeasure::Jaccard) && method_ == Method::Centroid)
      writeCentroidWarning(out);
  }
  return true;
}

// The squared distances: the given matrix's upper triangle, squared unless it
// already holds squares, or the measure's distances squared.
bool Linkage::distances(const Matrix& m, UpperTriangle& d) {
  TextOut& out = ctx_.result;
  d = UpperTriangle(n_);
  if (s_.mainDistance) {
    out.line("Distance measure: User provided distance matrix.");
    for (int i = 0; i < n_; ++i)
      for (int j = i + 1; j < n_; ++j) {
        const float v = m.x(i, j);
        const float sq = s_.mainSquared ? v : v * v;
        if (!std::isfinite(sq)) {
          ctx_.fail(distanceBeyondSingle(BeyondSingle::GivenSquare));
          return false;
        }
        // A negative distance (or square) is no distance: named by its row and column.
        if (v < 0.0f) return fail(kErrNegativeDistance, 0, i + 1, m.colname[j]);
        if (belowSingle(s_.mainSquared ? v : static_cast<double>(v) * v))
          return fail(kErrUnderflow);
        d.at(i, j) = sq;
      }
    return true;
  }
  if (!ctx_.update(kCaptionDistances)) return false;
  DistanceOptions opt;
  opt.square = true;
  opt.itemsAreColumns = pass_ == 2;
  PackedDistances packed;
  std::string measureName;
  // As typed where the singles do not hold the values (10000002.7, held as 10000003); the
  // relativized values are computed in double from them, their singles kept.
  const auto measure = static_cast<DistanceMeasure>(s_.measure);
  const DataView view = DataView::rowMajor(m.xmat, n_, m.ncols);
  const EngineError e =
      asTyped_ ? computeTypedDistances(measure, view, opt, packed, measureName, m.colname,
                                       gaugeTick(ctx_.progress()), &m.values)
               : computeDistances(measure, view, opt, packed, measureName, m.colname,
                                  gaugeTick(ctx_.progress()));
  if (e) {
    ctx_.fail(e);  // with its detail lines
    return false;
  }
  for (int i = 0; i < n_; ++i)
    for (int j = i + 1; j < n_; ++j) d.at(i, j) = packed(j, i);
  out.line("Distance measure:  " + measureName);
  return true;
}

bool Linkage::cluster(UpperTriangle d, Matrix& m, const std::vector<double>& totals) {
  TextOut& out = ctx_.result;
  if (method_ == Method::FlexibleBeta) writeBeta(out, s_.beta);
  if (s_.printDistances) writeDistanceMatrix(out, d, m.rowname);
  if (!ctx_.update(kCaptionClustering)) return false;

  std::optional<CentroidData> centroid;
  if (method_ == Method::Centroid && s_.measure == static_cast<int>(DistanceMeasure::Jaccard)) {
    centroid.emplace();
    centroid->p = m.ncols;
    centroid->x = m.xmat;
    centroid->totals = totals;
  }
  Agglomeration a(std::move(d), method_, s_.beta, centroid ? &*centroid : nullptr);
  std::optional<GroupMembership> groups;
  if (s_.addGroup) groups.emplace(s_.groups, m.rowname, m.arows);

  std::vector<fw::linkage::Fusion> fusions;
  fusions.reserve(static_cast<std::size_t>(n_ > 0 ? n_ - 1 : 0));
  std::vector<std::string> members;
  int lastPos = 0;
  for (int c = 1; c <= n_ - 1; ++c) {
    if (!ctx_.gauge(1, n_ - 1, c, lastPos)) return false;
    fw::linkage::Fusion f;
    if (!a.step(f)) {
      if (!a.nonFinite()) return fail(kErrNoClusterGroups);
      ctx_.fail(distanceBeyondSingle(BeyondSingle::Fusion));
      return false;
    }
    den_.line(dendro::fusionRecord(f.p + 1, f.q + 1, f.level));
    fusions.push_back(f);
    if (s_.cycleReports) {
      members.clear();
      a.forEachMember(f.p, [&](int i) { members.push_back(m.rowname[i]); });
      writeCycle(out, c, f, a.sizes()[f.p], label_, members);
    }
    if (groups && c < n_ - 1 && !groups->afterCycle(ctx_, a, n_ - c)) return false;
  }

  bool bad = false;
  const auto chaining = percentChaining(a.depths(), bad);
  if (bad) return fail(kErrChaining);
  if (chaining) writeChaining(out, *chaining);

  if (!ctx_.update(kCaptionWriting)) return false;
  for (int i = 0; i < n_; ++i)
    den_.line(dendro::chainRecord(a.next()[i] >= 0 ? a.next()[i] + 1 : -(i + 1)));
  if (s_.textDendrogram) {
    std::vector<int> order;
    a.forEachMember(0, [&](int i) { order.push_back(i); });
    ctx_.scratch(files::kPictTmp);
    TextDendrogramStyle style;
    style.wide = s_.wide;
    style.doubleSpaced = s_.doubleSpaced;
    style.logScale = s_.logScale;
    fw::platform::WriteFailure why;
    if (!writeTextDendrogram(out, files::kPictTmp, fusions, order, m.rowname, style, &why)) {
      std::string detail = openingFailure(why, files::kPictTmp);
      fail(kErrOpenOutput);
      ctx_.err.detail = std::move(detail);
      return false;
    }
  }
  return written();
}

bool Linkage::written() {
  if (!ctx_.result.ok()) return fail(kErrWriteOutput, CTX_WRRESULT);
  if (!den_.ok()) return fail(kErrWriteOutput, CTX_WRTEMP);
  return true;
}

bool Linkage::pass(int number) {
  pass_ = number;
  method_ = static_cast<Method>(s_.method);
  Matrix m;
  if (!readMain(m)) return false;

  // The head of the dendrogram file, then the columns' relativization.
  if (pass_ == 1) {
    den_.line(s_.twoWay ? dendro::kTwoWayMagic : dendro::kDendrogramMagic);
    if (s_.twoWay) den_.line(dendro::textRecord(s_.mainFileAge, 80));
    den_.line(dendro::textRecord(s_.description, 80));
  } else {
    den_.line(dendro::kColumnsLine);
  }
  den_.line(dendro::countRecord(n_));
  asTyped_ = !singlesAreTyped(m);
  if (pass_ == 2) {
    const EngineError e = relativizeItems(ctx_.result, s_.columnRel, m);
    if (e) return fail(e.code, e.context, e.row, e.name);
    if (s_.columnRel != static_cast<int>(ColumnRel::None)) asTyped_ = false;
  }

  // Names, totals and the test for empty items.
  std::vector<double> totals(static_cast<std::size_t>(n_));
  for (int i = 0; i < n_; ++i) {
    den_.line(dendro::nameRecord(m.rowname[i]));
    double t = 0.0, ss = 0.0;
    for (int j = 0; j < m.ncols; ++j) {
      t += m.x(i, j);
      ss += static_cast<double>(m.x(i, j)) * m.x(i, j);
    }
    totals[i] = t;
    if (!(std::sqrt(ss) > 0.0))
      return pass_ == 1 ? fail(kErrEmptyRows) : fail(kErrEmptyColumn, 0, i + 1);
  }

  UpperTriangle d;
  if (!distances(m, d)) return false;
  return cluster(std::move(d), m, totals);
}

void linkage(RunContext& ctx) {
  if (!ctx.result.openReplacing(files::kResult))
    return failOpening(ctx, ctx.result, files::kResult, kErrOpenFile, CTX_WRRESULT);
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  if (!isKnownMethod(s.method)) return ctx.fail(kErrUnknownOption);
  // Written beside the file and put in place when the run completes: a cancelled, killed
  // or failed run leaves the previous dendrogram or two-way file whole (the window reopens
  // it from the settings).
  TextOut den;
  const char* denFile = s.twoWay ? files::kTwoWay : files::kDendrogram;
  if (!den.openReplacing(denFile)) return failOpening(ctx, den, denFile, kErrOpenFile, CTX_WRTEMP);

  Linkage run(ctx, s, den);
  if (!run.pass(1)) return;
  if (s.twoWay) {
    if (!run.pass(2)) return;
    ctx.banner(2, 19, " Two-way clustering analysis completed ");
  } else {
    ctx.banner(2, 25, " Cluster analysis completed ");
  }
  ctx.result.line();
  if (!den.close()) {
    ctx.fail(kErrWriteOutput, CTX_WRTEMP);
    ctx.err.detail = den.failure().message();
  }
}

}  // namespace

FW_ENGINE_ENTRY(LINKAGE, linkage)
