// The placing engine's result file outside the search trace (heading, options,
// calibration block, ranges, counts, summary statistics, score table, closing
// lines) and its three score files: a text file, a graph score file whose count
// line carries no kind word, and a worksheet of the best scores.
#include <span>
#include <string>
#include <vector>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/reshead.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/results/gphfile.h"
#include "placer.h"

namespace fw::nms::placer::report {

namespace {

constexpr int kPathWidth = 240;

const char* measureName(int code) {
  static constexpr const char* kNames[] = {"  SORENSEN ", "REL.SOREN. ", "   JACCARD ",
                                           " EUCLIDEAN ", " REL.EUCL. ", "   CORREL. ",
                                           "CHI-SQUARE ", "SQR.EUCLID "};
  return code >= 1 && code <= 8 ? kNames[code - 1] : "           ";
}

std::string padded(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

std::vector<int> axisNumbers(int k) {
  std::vector<int> v;
  for (int a = 1; a <= k; ++a) v.push_back(a);
  return v;
}

std::vector<float> perAxis(const std::array<float, kMaxAxes>& v, int k) {
  return {v.begin(), v.begin() + k};
}

// A text, then values in the scores' unit, each in a field of w columns (Fw.d in the
// layout) by the report's rule for values of the data's size: a blank before them and
// the field's width at any unit, with four significant digits where the field holds them.
void scoreLine(eng::TextOut& out, std::string line, std::span<const float> values, int w, int d) {
  for (float v : values) eng::putReportValue(line, v, w, d);
  out.line(line);
}

// One line per test item as a graph score file holds it (the name, then a score field
// per axis), skipped items with their zero scores.
std::string itemLines(const Run& run) {
  std::string out;
  std::vector<float> s(static_cast<std::size_t>(run.k));
  for (int i = 0; i < run.m; ++i) {
    for (int a = 0; a < run.k; ++a)
      s[static_cast<std::size_t>(a)] =
          run.bestScore[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
    out += gph::itemLine(run.testNames[static_cast<std::size_t>(i)], s);
  }
  return out;
}

// A text score file, put in place whole; a failure to open or write it ends the run
// and leaves an existing file as it was.
// The text file of scores is no graph file: its failures have no graph context, and the
// last line of the error file names the file and why.
void textFile(eng::RunContext& ctx, const std::string& path, const std::string& text, bool graph) {
  const int context = graph ? eng::CTX_WRGRAPH : eng::CTX_NONE;
  eng::TextOut f;
  if (!f.openReplacing(path)) {
    ctx.fail(kErrOpenFile, context);
    ctx.err.detail = f.failure().message();
    throw Stop{};
  }
  f.raw(text);
  if (!f.close()) {
    ctx.fail(graph ? 0 : kErrWriteOutput, context);
    ctx.err.detail = f.failure().message();
    throw Stop{};
  }
}

}  // namespace

void heading(eng::TextOut& out, eng::RunContext& ctx, const Run& run) {
  out.write("(/,/,13('*'),' Predictive Mode Nonmetric Multidimensional Scaling ',13('*'))", {});
  eng::RUNSTAMP(out, 1, ctx.title, ctx.clock);
  out.write("(A80)", {run.s.description});
  out.write("(/,'The following options were selected:')", {});
  out.write("(5X,'Distance measure   = ',A11)", {measureName(run.s.measure)});
}

void options(eng::TextOut& out, const Run& run) {
  const Settings& s = run.s;
  out.write("(5X,A)", {s.method == 1 ? "Method for fitting = simultaneous axes"
                                     : "Method for fitting = one axis at a time"});
  if (s.flag == 2)
    out.write("(5X,A,F10.3)", {"Flag for poor fit  = user defined:", s.userFlag});
  else if (run.m >= 2)
    out.write("(5X,A)", {"Flag for poor fit  = autoselect (2 st.dev. > mean stress)"});
  constexpr float kPercent = 100.0f;
  out.write("(5X,A,F10.3)", {"Extrapolation limit, % of axis length:", s.limit * kPercent});
  out.write("(5X,A)", {s.intermediate ? "Show intermediate results = Yes"
                                      : "Show intermediate results = No"});
  out.write("(5X,'Width of margin at ends of axes,',' % of axis length =',F6.1)",
            {kMargin * kPercent});
}

void calibration(eng::TextOut& out, const Run& run, const std::string& calibRows,
                 const std::string& calibCols) {
  out.write(
      "(/,'Calibration data set: ',A240,/,'Calibration scores:   ',A240,/,/,'Contents of data "
      "matrices:',/,"
      "I6,' ',A8,' and',I6,' ',A8,' in calibration data set',/,"
      "I6,' ',A8,' and',I6,' ',A8,' in test data set',/,"
      "I6,' scores from calibration data set',/,'Title from file with calibration scores: "
      "',A80,/,/,"
      "I6,' ',A8,' in test data set are not present ','in calibration data')",
      {run.s.calibData, run.s.calibScores, run.n, calibRows, run.p, calibCols, run.m, run.testRows,
       run.q, run.testCols, run.n, run.scoresTitle, static_cast<int>(run.unmatched.size()),
       run.testCols});
  out.write("(/,/,'Range of Scores in Calibration Data',/,'Axis   Minimum   Maximum     Range')",
            {});
  for (int a = 0; a < run.k; ++a) {  // (I4,3F10.4)
    std::string line;
    eng::putI(line, a + 1, 4);
    const float values[] = {run.min[a], run.max[a], run.range[a]};
    scoreLine(out, line, values, 10, 4);
  }
}

void counts(eng::TextOut& out, const Run& run) {
  out.write(
      "(/,I8,' item(s) were fitted with scores.',/,I8,' empty or non-matching item(s) were "
      "skipped.')",
      {run.fitted, run.skipped});
}

void summary(eng::TextOut& out, const Run& run) {
  const int k = run.k;
  const std::vector<float> lows = perAxis(run.low, k), highs = perAxis(run.high, k),
                           mins = perAxis(run.min, k), maxs = perAxis(run.max, k),
                           ranges = perAxis(run.range, k);
  const int stressValues = run.oneAxis() ? k : 1;
  const std::vector<float> means = perAxis(run.mean, stressValues),
                           sds = perAxis(run.sd, stressValues),
                           crits = perAxis(run.criterion, stressValues);
  auto stressLines = [&] {
    out.write("('Mean stress                                    ',3F10.3)", {means});
    out.write("('Standard deviation of stress                   ',3F10.3)", {sds});
    out.write("('Stress used to screen poor fit (flag = 1)      ',3F10.3)", {crits});
  };
  auto axisLines = [&] {  // (text, 3F10.3)
    scoreLine(out, "Cutoff score, low end-of-axis warning flag (2) ", lows, 10, 3);
    scoreLine(out, "Cutoff score, high end-of-axis warning flag (3)", highs, 10, 3);
    scoreLine(out, "Minimum score from calibration data            ", mins, 10, 3);
    scoreLine(out, "Maximum score from calibration data            ", maxs, 10, 3);
    scoreLine(out, "Range in scores from calibration data          ", ranges, 10, 3);
  };
  if (run.oneAxis()) {
    out.write("(/,/,'AXIS SUMMARY STATISTICS',/,80('-'))", {});
    out.write("('                                         Axis:',3(I10))", {axisNumbers(k)});
    stressLines();
    axisLines();
    out.write("(80('-'))", {});
  } else {
    out.write("(/,/,'SUMMARY STATISTICS',/,57('-'))", {});
    stressLines();
    out.write("(77('-'),/,42X,'Axis:',3I10)", {axisNumbers(k)});
    out.write("(77('-'))", {});
    axisLines();
    out.write("(77('-'))", {});
  }
}

void scoreTable(eng::TextOut& out, const Run& run) {
  const int k = run.k;
  if (run.oneAxis()) {
    out.write("(/,/,'BEST-FIT SCORES ON EACH AXIS',/,81('-'),/,5X,'Axis:',3(I12,9X))",
              {axisNumbers(k)});
    out.write("('Item    ',3('   Score    Fit  Flag'),/,81('-'))", {});
    // (A8,3(2F8.3,I5)), the scores by the report's rule.
    for (int i = 0; i < run.m; ++i) {
      if (run.bestStress[0][static_cast<std::size_t>(i)] < 0.0f) continue;
      std::string s;
      eng::putA(s, run.testNames[static_cast<std::size_t>(i)], 8);
      for (int a = 0; a < k; ++a) {
        const auto ua = static_cast<std::size_t>(a), ui = static_cast<std::size_t>(i);
        eng::putReportValue(s, run.bestScore[ua][ui], 8, 3);
        eng::putF(s, run.bestStress[ua][ui], 8, 3);
        eng::putI(s, static_cast<int>(run.flag[ua][ui]), 5);
      }
      out.line(s);
    }
    out.write("(81('-'))", {});
    out.write(
        "(/,'Flags:',/,'   0 = no problem detected',/,'   1 = stress exceeds criterion for poor "
        "fit',/,"
        "'   2 = score is far off low end of gradient',/,'   3 = score is far off high end of "
        "gradient',/)",
        {});
  } else {
    out.write(
        "(/,/,'BEST-FIT SCORES ON EACH AXIS',/,49('-'),/,23X,'Scores on axes',/,'   Item    Fit   "
        "Flag',3(I9))",
        {axisNumbers(k)});
    out.write("(49('-'))", {});
    // (A8,F8.4,I5,3F9.4), the scores by the report's rule.
    const eng::Format head("(A8,F8.4,I5)");
    for (int i = 0; i < run.m; ++i) {
      const float stress = run.bestStress[0][static_cast<std::size_t>(i)];
      if (stress < 0.0f) continue;
      std::string s = head({run.testNames[static_cast<std::size_t>(i)], stress,
                            static_cast<int>(run.flag[0][static_cast<std::size_t>(i)])});
      s.resize(s.size() - 2);  // the record's CR LF
      for (int a = 0; a < k; ++a)
        eng::putReportValue(
            s, run.bestScore[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)], 9, 4);
      out.line(s);
    }
    out.write("(49('-'))", {});
  }
}

void scoreFiles(eng::TextOut& out, eng::RunContext& ctx, const Run& run,
                const std::string& calibRows) {
  const Settings& s = run.s;
  const std::string lines = itemLines(run);
  if (s.textFile) {
    out.write("(/,A,A)", {"Writing scores to ", padded(s.textName, kPathWidth)});
    textFile(ctx, s.textName, lines, /*graph=*/false);
  }
  if (s.graphFile) {
    out.write("(/,A,A)", {"Writing scores to ", padded(s.graphName, kPathWidth)});
    textFile(ctx, s.graphName, eng::formatted("(A80,/,I6)", {s.description, run.m}) + lines,
             /*graph=*/true);
  }
  if (s.spreadsheet) {
    out.write("(/,A,A)", {"Writing scores to ", padded(s.sheetName, kPathWidth)});
    eng::WkOutput wk;
    if (!wk.openReplacing(s.sheetName)) {
      std::string why = eng::openingFailure(wk.failure(), s.sheetName);
      ctx.fail(eng::kErrOpenOutput);
      ctx.err.detail = std::move(why);
      throw Stop{};
    }
    eng::Matrix m;
    m.arows = calibRows;
    m.acols = "NMS axes";
    m.allocate(run.m, run.k);
    for (int i = 0; i < run.m; ++i) {
      m.rowname[static_cast<std::size_t>(i)] = run.testNames[static_cast<std::size_t>(i)];
      for (int a = 0; a < run.k; ++a)
        m.x(i, a) = run.bestScore[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
    }
    for (int a = 0; a < run.k; ++a)
      m.colname[static_cast<std::size_t>(a)] = padded("Axis" + std::to_string(a + 1), 8);
    m.vartype.assign(m.vartype.size(), 'Q');
    eng::EngineError werr;
    int lastPos = 0;
    // A failed worksheet is reported as one write error and the report still closes.
    if (eng::WRITEWK1(wk, m, eng::Orientation::Straight, s.headerRows, ctx.progress(), lastPos,
                      werr) != 0)
      ctx.fail(eng::kErrWriteSpreadsheet);
  }
}

void closing(eng::TextOut& out, eng::RunContext& ctx, double minutes) {
  eng::RUNSTAMP(out, 2, ctx.title, ctx.clock);
  out.write("(F12.2,A)", {minutes, " minutes elapsed time."});
  out.write("(/,28('*'),' Calculations finished ',28('*'))", {});
}

}  // namespace fw::nms::placer::report
