// POLAR: Bray-Curtis (polar) ordination of the rows of the main matrix. Reads
// WORK.WK1 (and CHOICES.TMP for endpoints the user chose), computes the distances
// among the rows, then extracts one axis after another from the distances left
// over by the axes before it. Writes RESULT.TXT, GRAPHROW.GPH and, on request,
// weighted-average column scores in GRAPHCOL.GPH. The run frame reports the one
// failure.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fenwix/engine/choices.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wascores.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/ordination/polar.h"
#include "fenwix/workfiles.h"
#include "polar_report.h"

namespace {

using namespace fw::eng;
using namespace fw::ord::polar;

constexpr const char* kCaptionReading = "Reading main matrix...";
constexpr const char* kCaptionDistances = "Calculating distance matrix...";
constexpr const char* kCaptionAxis = "Calculating axis ";

constexpr int kGraphColAveragesLess1 = kGraphColAverages - 1;

// The options reader over the engine's defaults for the items a short file lacks.
void readSettings(RunContext& ctx, PolarSettings& s) {
  Options o;
  o.BcordDistance = s.measure;
  o.BcordEndPoint = s.endpoint;
  o.BcordAxes = s.axes;
  o.BcordNSEPA = s.nsepa;
  o.AxisProjection = s.projection;
  o.BcordMinimizing = s.minimizing;
  o.ResidualDistances = s.residuals;
  o.ListDistance = s.listDistance;
  o.ListResidual = s.listResidual;
  o.BcordNonSubjective = s.nonSubjective;
  o.BcordGraphCol = s.graphCol;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.title = o.OPTTITLE;
  s.description = o.Description;
  s.measure = o.BcordDistance;
  s.endpoint = o.BcordEndPoint;
  // The axes and the residual matrix listed, in the ranges their dialog allows.
  OptionDecoder dec(ctx.err, o);
  s.axes = dec.ranged(o.BcordAxes);
  s.nsepa = o.BcordNSEPA;
  s.projection = o.AxisProjection;
  s.minimizing = o.BcordMinimizing;
  s.residuals = o.ResidualDistances;
  s.listDistance = o.ListDistance;
  s.listResidual = dec.ranged(o.ListResidual);
  s.nonSubjective = o.BcordNonSubjective;
  s.graphCol = o.BcordGraphCol;
}

bool isMethod(int code, int last) { return code >= 1 && code <= last; }

// Whether the options name a method for every axis: the endpoint method itself,
// and with subjective endpoints for fewer axes than requested a computed method
// for the rest. Refused before any work, so no run stops halfway for it.
bool methodsUsable(const PolarSettings& s) {
  const int subjective = static_cast<int>(EndpointMethod::Subjective);
  const int computed = static_cast<int>(EndpointMethod::MinimumDeviation);
  if (!isMethod(s.endpoint, subjective)) return false;
  if (s.endpoint == subjective && s.nsepa < s.axes) return isMethod(s.nonSubjective, computed);
  return true;
}

// The 2 x BcordNSEPA endpoint names, first 8 characters of each line.
bool readSubjectiveEnds(RunContext& ctx, int pairs, std::vector<std::string>& ends) {
  std::vector<std::string> items;
  if (!readChoices(fw::files::kChoices, items)) {
    ctx.fail(kErrChoicesOpen);
    return false;
  }
  const std::size_t wanted = pairs > 0 ? 2 * static_cast<std::size_t>(pairs) : 0;
  if (items.size() < wanted) {
    ctx.fail(kErrChoicesShort);
    return false;
  }
  for (std::size_t k = 0; k < wanted; ++k) ends.push_back(choiceName(items[k]));
  return true;
}

// FINDROW: the row whose name equals `name` in all 8 characters, or -1. A name that two
// rows carry chooses neither: -2, with the two rows in `twice`.
int findRow(std::span<const std::string> names, const std::string& name,
            std::pair<int, int>& twice) {
  int found = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != name) continue;
    if (found >= 0) {
      twice = {found, static_cast<int>(i)};
      return -2;
    }
    found = static_cast<int>(i);
  }
  return found;
}

// The main matrix of the open worksheet, rows as the items.
bool readData(RunContext& ctx, WkInput& in, Matrix& x) {
  if (!ctx.update(kCaptionReading)) return false;
  EngineError e;
  x.keepValues = true;  // the distances take the values as typed
  if (READ1(in, x, e) != 0) return ctx.fail(e, CTX_RDMAIN), false;
  const int n = x.nrows, p = x.ncols;
  if (!ctx.chksize(n, p, SIZE_DATA) || !ctx.chksize(n, p, SIZE_ROWHALF)) return false;
  if (!x.allocate(n, p)) return ctx.fail(kErrMemory), false;
  if (READ24(in, x, Orientation::Straight, &ctx.progress(), e) != 0)
    return ctx.fail(e, CTX_RDMAIN), false;
  if (!in.close()) return ctx.fail(kErrClose, CTX_RDMAIN), false;
  // Values below single precision's normal range keep a few digits or none: their
  // distances, and the ordination on them, would not be the data's.
  if (const int j = x.firstColumnBelowSingle(); j != 0)
    return ctx.fail(kErrDataUnderflow, 0, j, x.colname[static_cast<std::size_t>(j - 1)]), false;
  return true;
}

// The distances among the rows of x as a square matrix; x is released, its row names kept
// in `names`. Where the singles are the values as typed (counts, cover classes, halves), the
// single-precision kernel gives them, at its cost. Otherwise they are computed in double from
// the values as typed (the worksheet's value beside its single, else the single's decimal) and
// kept in single, with the checks and refusals of the single-precision kernel made on them:
// the distances among sample units of small spread beside their size (latitudes of 60.0027 to
// 60.0036, or 1000060.0027 held as 1000060) keep their digits, and the endpoints, spreads and
// scores built on them with them, at the cost of the single-precision pass: each pair's wide
// distance goes to single as it is computed. Either way the pairs are held in single before
// the square is made.
bool distances(RunContext& ctx, const PolarSettings& s, Matrix& x, SquareDistances& dm,
               std::vector<std::string>& names) {
  if (!ctx.update(kCaptionDistances)) return false;
  const int n = x.nrows, p = x.ncols;
  const auto measure = static_cast<DistanceMeasure>(s.measure);
  const DataView view = DataView::rowMajor(x.xmat, n, p);
  DistanceOptions dopt;
  dopt.form = DistanceForm::Pairs;
  dopt.squaresUsed = true;  // the axes' sums of squares and variances are kept in single
  PackedDistances packed;
  std::string name;
  EngineError e;
  if (singlesAreTyped(x)) {
    e = computeDistances(measure, view, dopt, packed, name, x.colname);
  } else {
    e = computeTypedDistances(measure, view, dopt, packed, name, x.colname, {}, &x.values);
  }
  if (e) {
    ctx.fail(e);
    ctx.err.context = CTX_NONE;
    return false;
  }
  names = std::move(x.rowname);
  x = Matrix{};
  if (!ctx.chksize(n, n, SIZE_DATA)) return false;
  dm = SquareDistances(n);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) dm.set(i, j, packed(i, j));
  return true;
}

// The endpoints of axis k by `method`; false (the failure reported) when they cannot
// be had, with `found` NoEndpoints when the distances have nothing left.
bool endpointsOf(RunContext& ctx, const PolarSettings& s, int method, int k,
                 const SquareDistances& dm, std::span<const std::string> names,
                 const std::vector<std::string>& ends, float nearZero, Endpoints& axisEnds,
                 EndpointStatus& found) {
  found = EndpointStatus::Found;
  switch (static_cast<EndpointMethod>(method)) {
    case EndpointMethod::Original:
      found = originalEndpoints(dm, axisEnds);
      return true;
    case EndpointMethod::VarianceRegression:
      found = varianceRegressionEndpoints(dm, axisEnds, gaugeTick(ctx.progress()), nearZero);
      if (found == EndpointStatus::Cancelled) return ctx.fail(kErrCancelled), false;
      return true;
    case EndpointMethod::MinimumDeviation:
      found = minimumDeviationEndpoints(dm, minimizingOf(s.minimizing), axisEnds);
      return true;
    case EndpointMethod::Subjective: {
      const std::size_t first = 2 * static_cast<std::size_t>(k - 1);
      std::pair<int, int> twice;
      const int a = findRow(names, ends[first], twice);
      const int b = a < 0 ? a : findRow(names, ends[first + 1], twice);
      if (a == -2 || b == -2) {
        // An endpoint named by a name that two sample units carry: either could be meant.
        const std::string& name = ends[a == -2 ? first : first + 1];
        ctx.result.list({"Row name used more than once: ", name});
        ctx.result.list({"at positions", twice.first + 1, twice.second + 1});
        return ctx.fail(kErrNameTwice, 0, 0, name), false;
      }
      if (a < 0 || b < 0) return ctx.fail(kErrChoicesName), false;
      axisEnds.a = a;
      axisEnds.b = b;
      return true;
    }
    default:
      return ctx.fail(kErrUnknownOption), false;
  }
}

// One axis after another from the residual distances of the axes before, each
// reported; the scores of the axes extracted, axis after axis, go to `scores`.
bool ordinate(RunContext& ctx, const PolarSettings& s, SquareDistances& dm,
              const std::vector<std::string>& names, const std::vector<std::string>& ends,
              std::vector<float>& scores, int& extracted) {
  TextOut& out = ctx.result;
  const int n = static_cast<int>(names.size());
  const int subjective = static_cast<int>(EndpointMethod::Subjective);
  const float ssq0 = sumOfSquares(dm);
  // The sum of squares of distances that each fit can still exceed single precision.
  if (!std::isfinite(ssq0)) return ctx.fail(kErrStatisticRange), false;
  const float largest = largestDistance(dm);
  const float zeroResidual = kResidualRounding * largest;
  const float nearZero = kSpreadThreshold * largest;
  if (s.listDistance == kListDistance) writeDistanceMatrix(out, s.description, dm, names);
  Endpoints axisEnds;
  std::vector<float> position(static_cast<std::size_t>(n));
  int method = s.endpoint;
  float cumulative = 0.0f;
  extracted = 0;
  for (int k = 1; k <= s.axes; ++k) {
    std::string caption = kCaptionAxis;
    putI(caption, k, 1);
    if (!ctx.update(caption)) return false;
    if (method == subjective && k > s.nsepa) method = s.nonSubjective;
    EndpointStatus found = EndpointStatus::Found;
    if (!endpointsOf(ctx, s, method, k, dm, names, ends, nearZero, axisEnds, found)) return false;
    if (found == EndpointStatus::NoEndpoints || !(dm(axisEnds.a, axisEnds.b) > 0.0f)) {
      writeInformationExhausted(out);
      break;
    }
    project(dm, axisEnds.a, axisEnds.b, projectionOf(s.projection), position);
    const float ssr = residualize(dm, position, residualsOf(s.residuals), zeroResidual);
    const float cum = ssq0 > 0.0f ? 100.0f * (1.0f - ssr / ssq0) : 0.0f;
    AxisReport r;
    r.axis = k;
    r.method = static_cast<EndpointMethod>(method);
    r.ends = &axisEnds;
    r.ssq0 = ssq0;
    r.percent = cum - cumulative;
    r.cumulative = cum;
    r.residualSsq = ssr;
    r.x = position;
    r.listResiduals = s.listResidual == k;
    writeAxisReport(out, s.description, r, dm, names);
    cumulative = cum;
    scores.insert(scores.end(), position.begin(), position.end());
    extracted = k;
  }
  return true;
}

// Weighted averages of the columns on the axes: the data, released for the
// distances, are read again.
bool columnScores(RunContext& ctx, const PolarSettings& s, int n, const std::string& acols,
                  const std::vector<float>& scores, int extracted) {
  Matrix raw;
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, kCaptionReading, Orientation::Straight,
                  {SIZE_DATA, SIZE_ROWHALF}, raw))
    return false;
  if (raw.nrows != n) return ctx.fail(kErrUnexpected, CTX_RDMAIN), false;
  TextOut& out = ctx.result;
  writeWeightedAverageNote(out, extracted, raw.ncols, acols);
  if (const EngineError e =
          writeColumnScores(DataView::rowMajor(raw.xmat, n, raw.ncols), scores, extracted,
                            raw.colname, s.description, out, EmptyColumns::Error63)) {
    ctx.err = e;
    return false;
  }
  return true;
}

void polar(RunContext& ctx) {
  if (!ctx.result.openReplacing(fw::files::kResult))
    return failOpening(ctx, ctx.result, fw::files::kResult, kErrOpenOutput);
  WkInput in;
  if (!in.open(fw::files::kWork)) return ctx.fail(kErrOpenInput, CTX_RDMAIN);

  PolarSettings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  s.graphCol -= 1;
  const int subjective = static_cast<int>(EndpointMethod::Subjective);
  if (!(s.endpoint == subjective && s.nsepa < s.axes)) s.nonSubjective = 0;
  if (!methodsUsable(s)) return ctx.fail(kErrUnknownOption);

  Matrix x;
  if (!readData(ctx, in, x)) return;
  const int n = x.nrows;
  std::vector<std::string> ends;
  if (s.endpoint == subjective && !readSubjectiveEnds(ctx, s.nsepa, ends)) return;

  TextOut& out = ctx.result;
  ctx.banner(3, 27, " Bray-Curtis Ordination ");
  ctx.header();
  out.line();
  out.write("(A80)", {s.description});
  writeOrdinationLine(out, x.arows, x.acols, n, x.ncols);
  writeOptionsListing(out, s);
  writeOutputOptions(out, s);

  // From the distances on only they and the row names are needed.
  const std::string acols = x.acols;
  SquareDistances dm;
  std::vector<std::string> names;
  if (!distances(ctx, s, x, dm, names)) return;
  std::vector<float> scores;
  int extracted = 0;
  if (!ordinate(ctx, s, dm, names, ends, scores, extracted)) return;
  if (extracted == 0) return ctx.fail(kErrNoAxes);
  if (const EngineError e = writeGraphFile(fw::files::kGraphRow, s.description, extracted, n,
                                           scores, names, GraphKind::Points)) {
    ctx.err = e;
    return;
  }
  if (s.graphCol == kGraphColAveragesLess1) {
    dm = SquareDistances{};
    names.clear();
    if (!columnScores(ctx, s, n, acols, scores, extracted)) return;
  }
  writeCompleted(out, extracted);
}

}  // namespace

FW_ENGINE_ENTRY(POLAR, polar)
