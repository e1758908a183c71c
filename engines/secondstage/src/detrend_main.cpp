// DETREND: the second stage of the DCA and RA commands. Reads the options (DCARA 1
// DCA, 2 RA, and their settings) and DECO.FIL, computes the ordination, and writes
// RESULT.TXT (banner, header, the options, the axis summary, the scores) with the
// sample scores in GRAPHROW.GPH and the species scores in GRAPHCOL.GPH. Everything
// is computed before anything but the header is written, so a cancel leaves neither a
// half-written result nor a graph file.
#include <string>
#include <vector>

#include "deco_input.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/secondstage/detrend.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;
using fw::sst::CaMethod;
using fw::sst::CaResult;
using fw::sst::CaSettings;

constexpr const char* kCaptionComputing = "Computing axes...";
constexpr const char* kCaptionWriting = "Writing results...";
constexpr std::size_t kRule = 72;

// Travels from readSettings to detrend inside ctx.options, where detrend takes it out with
// std::any_cast. The stored type and the cast type must stay the same, or the cast throws.
struct Settings {
  CaSettings ca;
  std::string description;
};

// Builds the settings in a local and stores them in ctx.options as the last step, so a failed
// READOPT returns with both the title and the options untouched.
void readSettings(RunContext& ctx) {
  Options o;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  OptionDecoder dec(ctx.err, o);
  Settings s;
  s.description = o.Description;
  // Only a decoded value of 2 selects RA; whatever else inRange returns gives DCA.
  s.ca.method = dec.inRange(o.DCARA, 1, 2) == 2 ? CaMethod::Ra : CaMethod::Dca;
  if (s.ca.method == CaMethod::Ra) {
    s.ca.downweight = dec.flag(o.RaDownWeight);
    // RA has no rescaling, so this is forced off whatever DcaRescale holds. The threshold and
    // segment count keep the defaults of CaSettings, and writeOptions leaves them out for RA.
    s.ca.rescale = false;
  } else {
    s.ca.downweight = dec.flag(o.DcaDownWeight);
    s.ca.rescale = dec.flag(o.DcaRescale);
    s.ca.threshold = dec.ranged(o.DcaThreshold);
    s.ca.segments = dec.ranged(o.DcaSegments);
  }
  ctx.options = s;
}

void writeOptions(TextOut& out, const Settings& s, const Matrix& m, std::size_t cells) {
  out.line();
  out.write("(A80)", {s.description});
  out.line();
  const bool dca = s.ca.method == CaMethod::Dca;
  out.line(std::string("Downweighting of rare species:   ") + (s.ca.downweight ? "yes" : "no"));
  if (dca) {
    out.line(std::string("Rescaling of axes:               ") +
             (s.ca.rescale ? "yes, 4 cycles" : "no"));
    // The label is 28 characters and the number 8, so the value ends in column 36, level with a
    // "yes" after the 33-character labels above. A changed label needs its padding adjusted.
    out.write("(A,F8.3)", {"Rescaling threshold:        ", s.ca.threshold});
    out.write("(A,I8)", {"Number of segments:         ", s.ca.segments});
  }
  out.line();
  out.write("(I8,1X,A)", {m.nrows, "sample units"});
  out.write("(I8,1X,A)", {m.ncols, "species"});
  out.write("(I8,1X,A)", {cells, "non-zero values"});
}

// Prints one column per axis after a 26-character label. Four axes take 26 + 4 * 10 = 66
// characters, which fits under the 72-character rule.
void writeAxes(TextOut& out, const CaResult& r, CaMethod method) {
  out.line();
  out.write("(A,F10.4)", {"Total inertia (scaled Chi-square):", r.totalInertia});
  out.line();
  std::string head(26, ' ');
  for (int k = 1; k <= r.axes; ++k) {
    // 8 characters of text plus 2 of axis number match the 10-character fields that row prints,
    // which keeps headings above their values.
    putA(head, "    Axis", 8);
    putI(head, k, 2);
  }
  out.line(std::string(kRule, '-'));
  out.line(head);
  out.line(std::string(kRule, '-'));
  // The value parameter is a function that picks one field from an axis; it is auto because each
  // lambda passed in has its own type.
  const auto row = [&](const char* label, auto value) {
    std::string line;
    putA(line, label, 26);
    for (int k = 0; k < r.axes; ++k) putF(line, value(r.axis[static_cast<std::size_t>(k)]), 10, 4);
    out.line(line);
  };
  using fw::sst::CaAxis;
  row(method == CaMethod::Dca ? "Eigenvalue (iteration)" : "Eigenvalue",
      [](const CaAxis& a) { return a.eigenvalue; });
  if (method == CaMethod::Dca)
    row("Eigenvalue (score ratio)", [](const CaAxis& a) { return a.scoreRatio; });
  row("Axis length (SD units)", [](const CaAxis& a) { return a.length; });
  out.line(std::string(kRule, '-'));
  // An axis that did not converge is still printed in the table above; it only gains a note here,
  // numbered from 1 like the headings.
  for (int k = 0; k < r.axes; ++k)
    if (!r.axis[static_cast<std::size_t>(k)].converged)
      out.write("(A,I2,A,I6,A)", {"Axis", k + 1, " did not converge in",
                                  r.axis[static_cast<std::size_t>(k)].iterations, " iterations."});
  if (method == CaMethod::Dca) {
    out.line("Eigenvalue (iteration): the shrink of the species scores in one cycle of");
    out.line("  reciprocal averaging with detrending.");
    out.line("Eigenvalue (score ratio): weighted variance of the sample scores over that");
    out.line("  of the species scores, on the final axis.");
  }
}

// Scores are stored axis after axis, with ld entries between the starts of neighbouring axes. With
// ld 30, the fifth item on the second axis is at 1 * 30 + 4 = 34. A null weight drops the last
// column, and names must hold at least items entries because the index is unchecked.
void writeScores(TextOut& out, const char* title, const std::vector<std::string>& names, int items,
                 int axes, const std::vector<double>& scores, std::size_t ld,
                 const std::vector<double>* weight) {
  out.line();
  out.line();
  out.line(title);
  out.line(std::string(kRule, '-'));
  // These 17 characters cover the 8-character number, the blank and the 8-character name of each
  // row below.
  std::string head = "     Num Name    ";
  for (int k = 1; k <= axes; ++k) {
    putA(head, "    Axis", 8);
    putI(head, k, 2);
  }
  if (weight) head += "    Weight";
  out.line(head);
  out.line(std::string(kRule, '-'));
  for (int i = 0; i < items; ++i) {
    std::string line;
    putI(line, i + 1, 8);
    putX(line, 1);
    putA(line, names[static_cast<std::size_t>(i)], 8);
    for (int k = 0; k < axes; ++k) putF(line, scores[static_cast<std::size_t>(k) * ld + i], 10, 4);
    if (weight) putF(line, (*weight)[static_cast<std::size_t>(i)], 10, 4);
    out.line(line);
  }
  out.line(std::string(kRule, '-'));
}

// Narrows the scores to the floats handed to writeGraphFile, keeping their order. The braces
// select the iterator-range constructor, since iterators cannot become float elements.
std::vector<float> asFloats(const std::vector<double>& v) { return {v.begin(), v.end()}; }

void detrend(RunContext& ctx) {
  if (!ctx.openResult()) return;
  if (!ctx.readOptions(readSettings)) return;
  // A reference into ctx.options, not a copy, so the options must not be replaced while s is in
  // use.
  const auto& s = std::any_cast<const Settings&>(ctx.options);
  const bool dca = s.ca.method == CaMethod::Dca;
  ctx.banner(2, 10,
             dca ? " DETRENDED CORRESPONDENCE ANALYSIS "
                 : " RECIPROCAL AVERAGING (CORRESPONDENCE ANALYSIS) ");
  ctx.header();

  Matrix m;
  fw::sst::Community table;
  if (!fw::sst::readDecoFile(ctx, m, table)) return;

  if (!ctx.update(kCaptionComputing)) return;
  CaResult r;
  int lastPos = 0;
  // The callback receives done before total, but gauge takes total first. Its answer is negated,
  // so a false from gauge reaches ordinate as true. lastPos lives outside the lambda to carry over
  // between calls.
  const bool finished = fw::sst::ordinate(
      table, s.ca, r, [&](long done, long total) { return !ctx.gauge(1, total, done, lastPos); });
  if (!finished) return;
  if (r.axes < 1) return ctx.fail(kErrTooSmall);
  // A nonzero value rejects the whole ordination, even if axes were found, so no scores are
  // printed.
  if (r.disconnectedAxis != 0) return ctx.fail(kErrDisconnected);
  // The last point at which a cancel can end the run; from here on only a failed graph file stops
  // it early.
  if (!ctx.update(kCaptionWriting)) return;

  writeOptions(ctx.result, s, m, table.cells.size());
  writeAxes(ctx.result, r, s.ca.method);
  writeScores(ctx.result, "SAMPLE SCORES", m.rowname, m.nrows, r.axes, r.rowScores, r.rowsPerAxis,
              nullptr);
  // Species weights are shown only when downweighting was on; the sample table above never has
  // that column.
  writeScores(ctx.result, "SPECIES SCORES", m.colname, m.ncols, r.axes, r.colScores, r.colsPerAxis,
              s.ca.downweight ? &r.weight : nullptr);

  // The body runs only when the returned error tests true. It is then kept in ctx.err, and the
  // return skips the completion banner.
  if (EngineError e = writeGraphFile(fw::files::kGraphRow, s.description, r.axes, m.nrows,
                                     asFloats(r.rowScores), m.rowname, GraphKind::Points)) {
    ctx.err = e;
    return;
  }
  if (EngineError e = writeGraphFile(fw::files::kGraphCol, s.description, r.axes, m.ncols,
                                     asFloats(r.colScores), m.colname, GraphKind::Points)) {
    ctx.err = e;
    return;
  }
  ctx.banner(1, 10, dca ? " DCA completed " : " RA completed ");
}

}  // namespace

FW_ENGINE_ENTRY(DETREND, detrend)
