// ACCUM: species-area curves of the main matrix. For every number of sample
// units m = 1..N it takes the subsets of m rows (all of them while there are
// fewer than 2000, otherwise 500 drawn at random), counts the species present in
// each and measures the distance of the subset's average composition from that
// of the whole data set. Writes the curves as a table (and, for distances read
// on a scale from 0 to 1, a character plot) into RESULT.TXT and into
// SPPAREA.SPA for the curves window, then the jackknife estimates of the total
// number of species. The run frame reports the one failure.
#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/uninitialized.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/results/spafile.h"
#include "fenwix/structure/accum.h"
#include "fenwix/structure/accum_report.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;
using namespace fw::spa;
using namespace fw::structure::accum;

constexpr const char* kCaptionReading = "Reading main matrix...";
constexpr const char* kCaptionCurve = "Constructing species-area curve...";

// The distances compare two rows, the whole data set's composite and a subset's, so
// an empty row they report is one of those two; the user's row is the first of the
// subset's rows (or of all rows) that holds nothing. A composite is empty only when
// all its rows are. Composites count positive values only: a row of negative values is
// no empty row, and is named for what it lacks.
EngineError userRowOf(EngineError e, std::span<const int> subset, bool subsetEmpty,
                      const DataView& data) {
  // The correlation of an empty composite fails for its lack of variance: its cause is
  // the empty row, named as the other measures name it.
  if (e.code == kErrZeroVariance && subsetEmpty) e.set(kErrEmptyRow);
  if (e.code != kErrEmptyRow) return e;
  int first = data.items;
  if (subsetEmpty) {
    for (int i : subset) first = std::min(first, i);
  } else {
    first = 0;
  }
  e.row = first + 1;
  for (int k = 0; k < data.variables; ++k)
    if (data.at(first, k) != 0.0f) e.code = kErrNoPositiveValue;
  return e;
}

struct Settings {
  std::string description;
  int measure = 1;  // SpeciesAreaDistance, one-based
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.SpeciesAreaDistance = s.measure;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.measure = o.SpeciesAreaDistance;
}

// Distances of these measures lie between 0 and 1, so the character plot can
// show them on its fixed scale.
bool plotted(int measure) {
  using M = DistanceMeasure;
  const auto m = static_cast<M>(measure);
  return m == M::Sorensen || m == M::RelativeSorensen || m == M::Jaccard || m == M::Correlation;
}

// The distance between the two rows (whole data set, subset) of a 2 x p matrix
// stored with the two items of each column together.
EngineError twoRowDistance(int measure, const std::vector<float>& c, int p,
                           std::span<const std::string> colnames, float& d,
                           std::string* name = nullptr) {
  PackedDistances out;
  std::string measureName;
  const EngineError e =
      computeDistances(static_cast<DistanceMeasure>(measure), DataView::columnMajor(c, 2, p),
                       DistanceOptions{}, out, measureName, colnames);
  if (!e) {
    d = out(1, 0);
    if (name != nullptr) *name = measureName;
  }
  return e;
}

// A subset's species count and the distance of its composite from the whole's.
struct SubsetValue {
  int species = 0;
  float distance = 0;
  EngineError error;
};

// The subsets of a run of consecutive sizes, listed one after another in the order
// they were drawn, with the values computed for them. An enumerated subset keeps its
// rows; a random one keeps where its numbers start in the generator's stream, from
// which it is drawn again where it is evaluated.
struct SubsetBatch {
  // A batch is closed once its subsets hold this many rows in all, or one size.
  static constexpr std::size_t kRowsPerBatch = std::size_t{1} << 23;

  struct Subset {
    int size = 0;
    bool random = false;
    std::size_t at = 0;  // its rows in `rows`: all of them, or a random subset's drawn rows
    int count = 0;       // the rows there
  };

  int firstSize = 0;
  std::vector<int> sizeCounts;  // the number of subsets of each size
  std::vector<Subset> subsets;
  std::vector<int, Uninitialized<int>> rows;  // written as the subsets are listed
  std::size_t rowCount = 0;
  std::vector<SubsetValue> values;

  void clear(int first) {
    firstSize = first;
    sizeCounts.clear();
    subsets.clear();
    rows.clear();
    rowCount = 0;
  }
  bool full() const { return rowCount >= kRowsPerBatch; }
  void add(std::span<const int> subset) {
    subsets.push_back(
        {static_cast<int>(subset.size()), false, rows.size(), static_cast<int>(subset.size())});
    rows.insert(rows.end(), subset.begin(), subset.end());
    rowCount += subset.size();
  }
  // A random subset of `size` rows whose drawn rows `draws` has just appended to `rows`.
  void addRandom(int size, std::size_t at) {
    subsets.push_back({size, true, at, static_cast<int>(rows.size() - at)});
    rowCount += static_cast<std::size_t>(size);
  }
};

// The positive parts of the values as typed, row by row, where the singles do not hold
// the values (10000002.7, held as 10000003; 60.0027, whose single carries a 470th of the
// spread of 60.0027 to 60.0036): the composites are then taken from them in double, and
// their distances too (computeWideDistances). Empty for a matrix whose singles are its
// values as typed (counts), whose composites and distances are the singles' as always.
struct TypedPositive {
  explicit TypedPositive(const Matrix& m) : p(m.ncols) {
    if (singlesAreTyped(m)) return;
    x.resize(m.xmat.size());
    typedValues(m, 0, 1, x);
    for (double& v : x) v = v > 0.0 ? v : 0.0;
  }
  // The composite of the rows: each column's sum over them divided by their number.
  void composite(std::span<const int> rows, std::span<double> out) const {
    std::fill(out.begin(), out.end(), 0.0);
    for (const int i : rows)
      for (int k = 0; k < p; ++k) out[k] += x[static_cast<std::size_t>(i) * p + k];
    for (double& v : out) v /= static_cast<double>(rows.size());
  }
  bool empty() const { return x.empty(); }
  int p;
  std::vector<double> x;
};

// The distance between two composites as typed, `whole` and `subset`, in double; `two`
// is the work space (2 x p). The float distance's checks have passed.
float wideDistance(int measure, std::span<const double> whole, std::span<const double> subset,
                   Matrix& two) {
  const std::size_t p = whole.size();
  for (std::size_t k = 0; k < p; ++k) {
    two.put(k, whole[k]);
    two.put(p + k, subset[k]);
  }
  WideDistances d;
  if (computeWideDistances(static_cast<DistanceMeasure>(measure),
                           DataView::rowMajor(two.xmat, 2, static_cast<int>(p)), DistanceOptions{},
                           d, {}, &two.values))
    return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(d.value(1, 0));
}

// The values of every subset of the batch, in list order. The subsets are shared
// out in blocks over the cores, each block with its own work space; every value is
// computed exactly as on one thread.
void evaluateSubsets(const DataView& data, const PositiveRows& positive,
                     std::span<const float> whole, const TypedPositive& typed,
                     std::span<const double> typedWhole, int measure,
                     std::span<const std::string> colnames, SubsetBatch& batch) {
  const int p = data.variables;
  const int count = static_cast<int>(batch.subsets.size());
  batch.values.assign(static_cast<std::size_t>(count), SubsetValue{});
  // Enough blocks to keep every core busy when one finishes early, few enough
  // that the work space of a block is set up rarely.
  const int blocks = std::min(count, 4 * workerCount());
  parallelFor(0, blocks, [&](int b) {
    const int first = static_cast<int>(static_cast<long long>(count) * b / blocks);
    const int last = static_cast<int>(static_cast<long long>(count) * (b + 1) / blocks);
    // The whole and the subset as a 2 x p matrix, the two items of each column together.
    std::vector<float> c(2 * static_cast<std::size_t>(p));
    for (int k = 0; k < p; ++k) c[2 * static_cast<std::size_t>(k)] = whole[k];
    SubsetDraws draws(data.items);
    // The subsets go kAtOnce at a time through the composites, whose columns go over
    // all of them before the next columns.
    constexpr int kAtOnce = 16;
    std::array<std::vector<int>, kAtOnce> drawn;
    std::array<std::span<const int>, kAtOnce> subsets;
    std::array<int, kAtOnce> species{};
    std::vector<float> comps(static_cast<std::size_t>(kAtOnce) * static_cast<std::size_t>(p));
    std::vector<double> typedComp(typed.empty() ? 0 : static_cast<std::size_t>(p));
    Matrix two;
    if (!typed.empty()) two.allocate(2, p);
    for (int j0 = first; j0 < last; j0 += kAtOnce) {
      const int group = std::min(kAtOnce, last - j0);
      for (int g = 0; g < group; ++g) {
        const SubsetBatch::Subset& sub = batch.subsets[static_cast<std::size_t>(j0 + g)];
        const std::span<const int> listed =
            std::span<const int>(batch.rows).subspan(sub.at, static_cast<std::size_t>(sub.count));
        if (sub.random && sub.count != sub.size) {
          draws.rest(listed, drawn[static_cast<std::size_t>(g)]);  // the rows not drawn
          subsets[static_cast<std::size_t>(g)] = drawn[static_cast<std::size_t>(g)];
        } else {
          subsets[static_cast<std::size_t>(g)] = listed;
        }
      }
      positive.composites(std::span(subsets).first(static_cast<std::size_t>(group)), comps,
                          species);
      for (int g = 0; g < group; ++g) {
        SubsetValue& v = batch.values[static_cast<std::size_t>(j0 + g)];
        v.species = species[static_cast<std::size_t>(g)];
        const float* comp =
            comps.data() + static_cast<std::size_t>(g) * static_cast<std::size_t>(p);
        for (int k = 0; k < p; ++k) c[2 * static_cast<std::size_t>(k) + 1] = comp[k];
        const std::span<const int> subset = subsets[static_cast<std::size_t>(g)];
        v.error = userRowOf(twoRowDistance(measure, c, p, colnames, v.distance), subset,
                            v.species == 0, data);
        if (v.error) return;  // the run stops at the first failing subset in list order
        if (!typed.empty()) {
          typed.composite(subset, typedComp);
          v.distance = wideDistance(measure, typedWhole, typedComp, two);
        }
      }
    }
  });
}

void accumRun(RunContext& ctx) {
  if (!ctx.result.openReplacing(fw::files::kResult))
    return failOpening(ctx, ctx.result, fw::files::kResult, kErrOpenFile, CTX_WRRESULT);
  TextOut spa;
  if (!spa.openReplacing(fw::files::kSpeciesArea))
    return failOpening(ctx, spa, fw::files::kSpeciesArea, kErrOpenFile, CTX_WRTEMP);
  WkInput in;
  if (!in.open(fw::files::kWork)) return ctx.fail(kErrOpenInput, CTX_RDMAIN);
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  const bool plot = plotted(s.measure);

  if (!ctx.update(kCaptionReading)) return;
  Matrix x;
  EngineError e;
  if (READ1(in, x, e) != 0) return ctx.fail(e, CTX_RDMAIN);
  const int n = x.nrows, p = x.ncols;
  if (!ctx.chksize(n, p, SIZE_DATA)) return;
  x.keepValues = true;  // the values as typed beside their singles (a matrix of counts keeps none)
  if (!x.allocate(n, p)) return ctx.fail(kErrMemory);
  if (READ24(in, x, Orientation::Straight, &ctx.progress(), e) != 0) return ctx.fail(e, CTX_RDMAIN);
  if (!in.close()) return ctx.fail(kErrClose, CTX_RDMAIN);
  // A value read as 0 would be an absence.
  if (!refuseBelowSingle(ctx, x, Orientation::Straight)) return;
  const DataView data = DataView::rowMajor(x.xmat, n, p);
  // The composites hold positive values only, so the distance routine would never see
  // a negative value the measure refuses: the data themselves are checked by its rule.
  if (EngineError ne = negativeDataCheck(static_cast<DistanceMeasure>(s.measure), data))
    return ctx.fail(ne);

  if (!ctx.update(kCaptionCurve)) return;
  SubsetCount count;
  // The generator's numbers are made ahead on helper threads while they are read here.
  WhStream random(workerCount() > 1 ? std::max(1, workerCount() / 2) : 0);
  TextOut& out = ctx.result;
  ctx.banner(3, 29, " Species-area Analysis ");
  ctx.header();

  // The measure's name, from the distance of a small fixed matrix.
  std::string measureName;
  {
    const std::vector<float> placeholder = {1, 3, 2, 4};  // rows (1, 2) and (3, 4)
    const std::array<std::string, 2> names = {"        ", "        "};
    float unused = 0;
    if (EngineError pe = twoRowDistance(s.measure, placeholder, 2, names, unused, &measureName))
      return ctx.fail(pe.code, pe.context, pe.row, pe.name);
  }

  out.write("(A80)", {s.description});
  out.line();
  out.write("(13X,A,I5,1X,A8,A,I5,1X,A8)",
            {"Species-area curve for", p, x.acols, " in", n, x.arows});
  out.line();
  out.write("(13X,A,A30)", {"Distance measure: ", measureName});
  out.line();
  if (plot) {
    writePlotHead(out);
  } else {
    out.line();
    out.line("Please use Graph | Species area to view curves.");
    out.line();
  }

  // The whole data set's composite, which every subset is measured against.
  std::vector<float> whole(static_cast<std::size_t>(p));
  std::vector<int> rows(static_cast<std::size_t>(n));
  firstSubset(rows);
  composite(data, rows, whole);
  const TypedPositive typed(x);
  std::vector<double> typedWhole(typed.empty() ? 0 : static_cast<std::size_t>(p));
  if (!typed.empty()) typed.composite(rows, typedWhole);

  // The subsets of each size are listed in order on this thread, a batch of
  // consecutive sizes at a time: this thread takes every random number in turn and
  // keeps the rows each subset draws; the cores that evaluate the subsets list the
  // rows not drawn where a subset is those. Their values are independent and are
  // added up in list order, so the files are the same whatever the thread count.
  // While one batch is evaluated on the other cores, this thread lists the next.
  // The gauge moves before each size is listed; a cancel is reported once every
  // size listed before it is done, as when the sizes go one at a time.
  const PositiveRows positive(data);
  SubsetDraws draws(n);
  bool cancelled = false;
  int nextSize = 1;
  const auto draw = [&](SubsetBatch& into) {
    into.clear(nextSize);
    while (nextSize <= n && !into.full()) {
      int lastPos = 0;  // the gauge moves at every size
      if (GAUGEPOS(1, n, nextSize, lastPos, ctx.progress())) {
        cancelled = true;
        nextSize = n + 1;
        break;
      }
      const int m = nextSize++;
      const int before = static_cast<int>(into.subsets.size());
      if (count.enumerate(m, n)) {
        rows.resize(static_cast<std::size_t>(m));
        firstSubset(rows);
        do into.add(rows);
        while (nextSubset(rows, n));
      } else {
        for (int r = 0; r < kRandomSubsets; ++r) {
          const std::size_t at = into.rows.size();
          draws.pick(random, m, into.rows);
          into.addRandom(m, at);
        }
      }
      into.sizeCounts.push_back(static_cast<int>(into.subsets.size()) - before);
    }
  };

  const bool overlap = workerCount() > 1;
  std::vector<SizeSums::Stats> curve;
  std::array<SubsetBatch, 2> batches;
  int current = 0;
  draw(batches[current]);
  while (!batches[current].sizeCounts.empty()) {
    SubsetBatch& batch = batches[current];
    SubsetBatch& next = batches[1 - current];
    const auto evaluate = [&] {
      evaluateSubsets(data, positive, whole, typed, typedWhole, s.measure, x.colname, batch);
    };
    if (overlap) {
      std::future<void> pending = besideOrLater(evaluate);
      draw(next);
      pending.get();
    } else {
      evaluate();
      draw(next);
    }
    std::size_t j = 0;
    for (std::size_t size = 0; size < batch.sizeCounts.size(); ++size) {
      const int m = batch.firstSize + static_cast<int>(size);
      SizeSums sums;
      for (int r = 0; r < batch.sizeCounts[size]; ++r, ++j) {
        const SubsetValue& v = batch.values[j];
        if (v.error) return ctx.fail(v.error);
        sums.add(v.species, v.distance);
      }
      const SizeSums::Stats st = sums.stats();
      curve.push_back(st);
      if (plot) writePlotLine(out, m, st.avgSpecies, st.avgDistance);
    }
    current = 1 - current;
  }
  if (cancelled) return ctx.fail(kErrCancelled);
  if (plot) writePlotFoot(out);

  writeTableHead(out);
  spa.raw(spaHead(s.description, n));
  // Distances are of the data's size: they keep a blank and their fields' widths at any
  // size, with four digits where the field holds them (the curve file holds the values).
  std::string line;
  for (int m = 1; m < n; ++m) {
    const auto& st = curve[m - 1];
    spa.raw(spaCurveLine(st.avgSpecies, st.sdSpecies, st.avgDistance, st.sdDistance));
    line.clear();
    fw::eng::putI(line, m, 9);
    fw::eng::putFOrE(line, st.avgSpecies, 9, 2);
    fw::eng::putFOrE(line, st.sdSpecies, 9, 4);
    fw::eng::putReportValue(line, st.avgDistance, 9, 4);
    fw::eng::putReportValue(line, st.sdDistance, 9, 5);
    out.line(line);
  }
  spa.raw(spaLastLine(curve.back().avgSpecies, curve.back().avgDistance));
  line.clear();
  fw::eng::putI(line, n, 9);
  fw::eng::putFOrE(line, curve.back().avgSpecies, 9, 2);
  fw::eng::putX(line, 9);
  fw::eng::putReportValue(line, curve.back().avgDistance, 9, 4);
  out.line(line);
  writeTableFoot(out);
  if (!spa.close()) {
    ctx.fail(0, CTX_WRTEMP);
    ctx.err.detail = spa.failure().message();
    return;
  }

  writeEstimates(out, jackknife(data), p);
  ctx.banner(1, 23, " Completed species-area analysis ");
}

}  // namespace

FW_ENGINE_ENTRY(ACCUM, accumRun)
