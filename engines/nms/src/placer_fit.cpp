// Fitting new sample units into an NMS ordination: for each test item its
// dissimilarities to the calibration units (over matched and unmatched columns),
// the pairs ranked by dissimilarity, then a grid search refined over three levels
// for the position at which the calibration scores plus the item have the lowest
// stress after monotone regression (one axis at a time, or all axes at once).
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/sorting.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/moments.h"
#include "fenwix/nms/kernel.h"
#include "fenwix/nms/rank.h"
#include "fenwix/nms/tie_groups.h"
#include "fenwix/workfiles.h"
#include "placer.h"

namespace fw::nms::placer {

namespace {

constexpr int kChiSquared = 7;
constexpr const char* kSeeking = "Seeking positions of best fit...";
constexpr int kTrialBlock = 512;  // trials evaluated together between gauge and cancel checks

class Fitter {
 public:
  Fitter(Run& run, eng::RunContext& ctx, const std::vector<float>& distances)
      : r_(run), ctx_(ctx), out_(ctx.result), n1_(run.n + 1), pairCount_(distances.size()) {
    savedDiss_ = distances;
    diss_.resize(pairCount_);
    values_.resize(static_cast<std::size_t>(r_.q));
    if (r_.s.measure != kChiSquared) {
      // The calibration units' keys, column by column as the tie data take them, on a
      // scale that holds the test data's decimals too.
      const int n = r_.n, p = r_.p;
      const auto measure = static_cast<eng::DistanceMeasure>(r_.s.measure);
      if (r_.typed()) {
        std::vector<double> columns(static_cast<std::size_t>(n) * p);
        for (int i = 0; i < n; ++i)
          for (int c = 0; c < p; ++c)
            columns[static_cast<std::size_t>(c) * n + i] = calibTyped(i)[c];
        tieData_ = std::make_unique<TieData>(measure, std::span<const double>(columns), n, p,
                                             r_.testPlace);
      } else {
        std::vector<float> columns(static_cast<std::size_t>(n) * p);
        for (int i = 0; i < n; ++i)
          for (int c = 0; c < p; ++c)
            columns[static_cast<std::size_t>(c) * n + i] = r_.calib.x(i, c);
        tieData_ = std::make_unique<TieData>(measure, columns, n, p, r_.testPlace);
      }
      // Room for the test item's keys too from the first: grown by them later, the keys
      // would be had twice over.
      keys_.reserve(pairCount_);
      tieData_->pairKeys(keys_);
      keys_.resize(pairCount_);
    }
    caption_ = kSeeking;
    const auto m = static_cast<std::int64_t>(r_.m);
    gaugeTotal_ = r_.oneAxis()
                      ? std::int64_t{kLevels} * r_.k * m
                      : m * (pow(kLevel1Intervals + 1, r_.k) + 2 * pow(kFineIntervals + 1, r_.k));
  }

  bool run() {
    for (int pass = 0; pass < r_.passes; ++pass) {
      eng::LineReader in(files::kScoreTemp);
      if (!in.isOpen()) fail(0, eng::CTX_RDTEMP);
      for (int item = 0; item < r_.m; ++item) {
        update();
        readItem(in, item);
        if (r_.s.intermediate) itemHeading(item);
        if (!prepare(item)) {
          skip(pass, item);
          continue;
        }
        // The report ends with the failure's message, which says why.
        if (r_.s.measure == kChiSquared) fail(kErrChiSquared);
        if (r_.oneAxis())
          searchOneAxis(pass, item);
        else
          searchSimultaneous(item);
      }
    }
    return true;
  }

 private:
  [[noreturn]] void fail(int code, int context = 0, int row = 0) {
    ctx_.fail(code, context, row);
    throw Stop{};
  }
  void update() {
    if (!ctx_.update(caption_)) throw Stop{};
  }
  void gauge() {
    if (!ctx_.gauge(0, gaugeTotal_, gaugeCount_, lastPos_)) throw Stop{};
  }
  static std::int64_t pow(int b, int e) {
    std::int64_t v = 1;
    for (int i = 0; i < e; ++i) v *= b;
    return v;
  }

  // The q values of the next item, one free-form record each: its singles, or its values
  // as typed where the test data keep those.
  void readItem(eng::LineReader& in, int item) {
    std::string line;
    const std::size_t q = values_.size();
    for (std::size_t j = 0; j < q; ++j) {
      float v = 0.0f;
      if (!in.next(line)) fail(0, eng::CTX_RDTEMP);
      const auto items = eng::listItems(line);
      if (items.empty() || !eng::parseListReal(items[0], v)) fail(0, eng::CTX_RDTEMP);
      values_[j] = r_.testTyped.empty() ? static_cast<double>(v)
                                        : r_.testTyped[static_cast<std::size_t>(item) * q + j];
    }
  }

  // Calibration unit i's values as typed (the test slot at n).
  double* calibTyped(int i) {
    return &r_.calibTyped[static_cast<std::size_t>(i) * static_cast<std::size_t>(r_.p)];
  }

  // ---- preparation of one item ------------------------------------------------------------
  // Puts the item into the test slot and computes its dissimilarities; false when it
  // has nothing in common with the calibration data. In double from the values as typed
  // where the data keep those, else on the singles.
  bool prepare(int item) {
    if (r_.typed()) return prepareWith<double>(item, calibTyped(0), othersTyped_);
    return prepareWith<float>(item, &r_.calib.x(0, 0), others_);
  }

  // `calib`: the calibration units' values, row by row, the test slot last.
  template <class T>
  bool prepareWith(int item, T* calib, std::vector<T>& others) {
    const int n = r_.n, p = r_.p;
    T* slot = calib + static_cast<std::size_t>(n) * static_cast<std::size_t>(p);
    std::fill(slot, slot + p, T{0});
    double t = 0.0, ssAll = 0.0, absU = 0.0, sqU = 0.0;
    // The total of the values the slot does not hold (unmatched, or matched to a column a
    // later value took): the slot's total is t less it, without a difference of two sums.
    double left = 0.0;
    taken_.assign(static_cast<std::size_t>(p), false);
    for (int j = 0; j < r_.q; ++j) {
      const double v = values_[static_cast<std::size_t>(j)];
      t += v;
      ssAll += v * v;
      const int c = r_.match[static_cast<std::size_t>(j)];
      if (c >= 0) {
        if (taken_[static_cast<std::size_t>(c)]) left += slot[c];
        taken_[static_cast<std::size_t>(c)] = true;
        slot[c] = static_cast<T>(v);
      } else {
        absU += std::fabs(v);
        sqU += v * v;
        left += v;
      }
    }
    double sc = 0.0;
    for (int c = 0; c < p; ++c) sc += static_cast<double>(slot[c]) * slot[c];
    const stats::Deviations slotSpread =
        stats::deviations(std::span<const T>(slot, static_cast<std::size_t>(p)));
    const Slot<T> held{slot, t, sc, absU, sqU, left, slotSpread.mean, slotSpread.m2};
    r_.total[static_cast<std::size_t>(n)] = t;
    r_.sumsq[static_cast<std::size_t>(n)] = ssAll;
    if (sc <= 0.0 || ssAll <= 0.0) return false;
    if (r_.s.measure == kChiSquared) return true;

    diss_ = savedDiss_;
    const std::size_t first = pairCount_ - static_cast<std::size_t>(n);
    for (int i = 0; i < n; ++i) {
      update();
      diss_[first + static_cast<std::size_t>(i)] = distance(
          item, calib + static_cast<std::size_t>(i) * static_cast<std::size_t>(p), i, held);
    }
    update();
    // The pairs tie, and rank, as the data's decimals order them: the calibration pairs'
    // keys were found once, the item's against each calibration unit are found here.
    others.clear();
    for (const int j : r_.unmatched)
      others.push_back(static_cast<T>(values_[static_cast<std::size_t>(j)]));
    tieData_->newItemKeys(std::span<const T>(slot, static_cast<std::size_t>(p)),
                          std::span<const T>(others), itemKeys_);
    std::copy(itemKeys_.begin(), itemKeys_.end(),
              keys_.begin() + static_cast<std::ptrdiff_t>(first));
    tieGroups(keys_, groups_);
    rankPairs(diss_, groups_, n1_, ranked_);
    findTies(ranked_.group, ties_);
    update();
    return true;
  }

  // The test slot as the dissimilarities take it: its values in the calibration columns, the
  // total t over all test columns, the sum of squares over the slot, the sums of the
  // magnitudes and squares of the unmatched values, the total of the values the slot does
  // not hold, and the slot's mean and sum of squared deviations from it.
  template <class T>
  struct Slot {
    const T* x;
    double t, sc, absU, sqU, left, mean, spread;
  };

  // The dissimilarity of the test slot to calibration unit i, whose values are `x`; the
  // unmatched test columns enter as columns in which every calibration unit has 0.
  template <class T>
  float distance(int item, const T* x, int i, const Slot<T>& held) {
    const T* slot = held.x;
    const double t = held.t, sc = held.sc, absU = held.absU, sqU = held.sqU;
    const int p = r_.p;
    const double xi = r_.total[static_cast<std::size_t>(i)];
    const double yi = r_.sumsq[static_cast<std::size_t>(i)];
    double d = 0.0;
    switch (r_.s.measure) {
      case 1: {  // Sorensen
        double s = absU;
        for (int c = 0; c < p; ++c) s += std::fabs(static_cast<double>(slot[c]) - x[c]);
        d = s / (t + xi);
        break;
      }
      case 2: {  // Relative Sorensen
        if (t == 0.0) {
          out_.list({"Error in row total, test data set."});
          fail(kErrEmptyRow, 0, item + 1);
        }
        if (xi == 0.0) {
          out_.list({"Error in row total, calib data"});
          out_.list({"while calculating for test data."});
          fail(kErrEmptyRow, 0, i + 1);
        }
        double s = absU / t;
        for (int c = 0; c < p; ++c) s += std::fabs(slot[c] / t - x[c] / xi);
        d = 0.5 * s;
        break;
      }
      case 3: {  // Jaccard
        double w = 0.0;
        for (int c = 0; c < p; ++c)
          w += std::fmin(static_cast<double>(slot[c]), static_cast<double>(x[c]));
        d = 1.0 - static_cast<double>(static_cast<float>(w / (t + xi - w)));
        break;
      }
      case 4:    // Euclidean
      case 8: {  // Squared Euclidean
        double s = sqU;
        for (int c = 0; c < p; ++c) {
          const double e = static_cast<double>(slot[c]) - x[c];
          s += e * e;
        }
        d = r_.s.measure == 4 ? std::sqrt(s) : s;
        break;
      }
      case 5: {  // Relative Euclidean: the unmatched columns are not divided by sqrt(S_c)
        const double rt = std::sqrt(sc), ri = std::sqrt(yi);
        double s = sqU;
        for (int c = 0; c < p; ++c) {
          const double e = slot[c] / rt - x[c] / ri;
          s += e * e;
        }
        d = std::sqrt(s);
        break;
      }
      case 6: {  // Correlation
        // The sums of products less the products of totals over p, taken from the
        // deviations of the slot and of the unit from their means, where the digits of
        // values that share a large part stay: with S the slot's total (t less the values it
        // does not hold, L), sum x t_c - t X / p = sum (t_c - S/p)(x - X/p) - L X / p and
        // sum t_c^2 - t^2 / p = sum (t_c - S/p)^2 - L (2 t - L) / p.
        const double pp = p, mx = xi / pp;
        double cross = 0.0;
        for (int c = 0; c < p; ++c)
          cross += (static_cast<double>(slot[c]) - held.mean) * (static_cast<double>(x[c]) - mx);
        const double cov = cross - held.left * xi / pp;
        const double vt = held.spread - held.left * (2.0 * t - held.left) / pp;
        const double vi = r_.spread[static_cast<std::size_t>(i)];
        const double vv = vt * vi;
        if (vv < 0.0 || std::sqrt(vv) == 0.0) fail(kErrZeroVariance);
        const auto rr = static_cast<float>(cov / std::sqrt(vv));
        d = std::sqrt((1.0 - rr) * 0.5);
        break;
      }
      default:
        break;
    }
    if (r_.s.measure <= 3 && d < 0.0) out_.list({" Warning: negative city-block distance."});
    return static_cast<float>(d);
  }

  // ---- one trial -------------------------------------------------------------------------------
  // The trials of a grid level are independent: each is evaluated on the thread that
  // takes it, with work arrays of its own, and the results are then taken in trial order.
  struct TrialWork {
    std::vector<float> y, dist;
    std::vector<MonotBlock> blocks;
    bool busy = false;
  };
  struct TrialResult {
    float stress = 0.0f;
    int code = 0;  // a KernelCode value when the configuration could not be normalised
  };

  TrialWork& acquire() {
    std::lock_guard<std::mutex> hold(poolLock_);
    for (TrialWork& w : pool_)
      if (!w.busy) {
        w.busy = true;
        return w;
      }
    TrialWork& w = pool_.emplace_back();
    w.y.resize(static_cast<std::size_t>(n1_) * kMaxAxes);
    w.dist.resize(pairCount_);
    w.blocks.resize(pairCount_);
    w.busy = true;
    return w;
  }
  void release(TrialWork& w) {
    std::lock_guard<std::mutex> hold(poolLock_);
    w.busy = false;
  }

  // The stress of the calibration scores on `dims` axes (the axes `axis0`.. in order)
  // plus the trial point.
  TrialResult trial(int dims, int axis0, const float* point) {
    TrialWork& w = acquire();
    const int n = r_.n;
    for (int a = 0; a < dims; ++a) {
      float* col = &w.y[static_cast<std::size_t>(a) * n1_];
      const float* src = &r_.fitScores[static_cast<std::size_t>(axis0 + a) * n];
      std::copy(src, src + n, col);
      col[n] = point[a];
    }
    const Config cfg{w.y.data(), n1_, dims, n1_};
    TrialResult res;
    if (const KernelCode kc = normcfg(cfg); kc != KernelCode::Ok) {
      res.code = static_cast<int>(kc);
    } else {
      cfgdist(cfg, ranked_.pairs, w.dist);
      const std::size_t fitted = monotBlocks(w.blocks, w.dist, ties_);
      constexpr float kPercent = 100.0f;
      res.stress =
          kPercent * stress1(w.dist, std::span<const MonotBlock>(w.blocks.data(), fitted)).stress;
    }
    release(w);
    return res;
  }

  // Trials first..first+count-1 of a level, point(g, out) giving the point of trial g.
  template <class PointOf>
  void evaluateTrials(std::int64_t first, int count, int dims, int axis0, PointOf point) {
    results_.resize(static_cast<std::size_t>(count));
    eng::parallelFor(0, count, [&](int i) {
      float at[kMaxAxes] = {};
      point(first + i, at);
      results_[static_cast<std::size_t>(i)] = trial(dims, axis0, at);
    });
  }

  // A position on axis a of the fit as the trace shows it: in the scores' unit, with four
  // significant digits whatever that unit.
  void putScore(std::string& line, int a, float t, int w, int d) const {
    eng::putReportValue(line, r_.inScoreUnits(a, t), w, d);
  }

  // ---- one axis at a time ----------------------------------------------------------------------
  // The search runs in the fit's unit (Run): axis a from 0 to fitRange[a].
  void searchOneAxis(int pass, int item) {
    const int a = pass;
    float& best = r_.bestStress[static_cast<std::size_t>(pass)][static_cast<std::size_t>(item)];
    float& bestScore = r_.bestScore[static_cast<std::size_t>(a)][static_cast<std::size_t>(item)];
    best = kNoStress;
    float step = 0.0f;
    for (int level = 1; level <= kLevels; ++level) {
      ++gaugeCount_;
      gauge();
      float start = 0.0f;
      int count = 0;
      if (level == 1) {
        step = (1.0f + 2.0f * kMargin) * r_.fitRange[a] / static_cast<float>(kLevel1Intervals);
        start = 0.0f - kMargin * r_.fitRange[a];
        count = kLevel1Intervals + 1;
        setCutoffs(a);
      } else {
        step = step / static_cast<float>(kStepDivisor);
        start = bestScore - static_cast<float>(kStepDivisor + 1) * step;
        count = kFineIntervals + 1;
      }
      std::vector<float> ts(static_cast<std::size_t>(count));
      float t = start;
      for (float& v : ts) v = t = t + step;
      evaluateTrials(0, count, 1, a,
                     [&](std::int64_t g, float* at) { at[0] = ts[static_cast<std::size_t>(g)]; });
      for (int s = 0; s < count; ++s) {
        gauge();
        t = ts[static_cast<std::size_t>(s)];
        const TrialResult& tr = results_[static_cast<std::size_t>(s)];
        if (tr.code != 0) fail(tr.code);
        const float stress = tr.stress;
        if (stress < best) {
          best = stress;
          bestScore = t;
        }
        if (r_.s.intermediate) {  // (I5,I6,F10.3,F12.5), the score by the report's rule
          std::string line;
          eng::putI(line, level, 5);
          eng::putI(line, s, 6);
          putScore(line, a, t, 10, 3);
          eng::putF(line, stress, 12, 5);
          out_.line(line);
        }
      }
      if (r_.s.intermediate) {
        // (/,'Best score at level =',I2,':',F10.3,/,'Minimum stress =',F10.5,/,/)
        std::string line = "Best score at level =";
        eng::putI(line, level, 2);
        line += ':';
        putScore(line, a, bestScore, 10, 3);
        out_.line();
        out_.line(line);
        out_.write("('Minimum stress =',F10.5,/,/)", {best});
      }
    }
  }

  // ---- all axes at once ------------------------------------------------------------------------
  void searchSimultaneous(int item) {
    const int k = r_.k;
    float& best = r_.bestStress[0][static_cast<std::size_t>(item)];
    best = kNoStress;
    float step[kMaxAxes] = {}, start[kMaxAxes] = {}, point[kMaxAxes] = {}, bestPoint[kMaxAxes] = {};
    long long trials = 0;
    const std::string& name = r_.testNames[static_cast<std::size_t>(item)];
    for (int level = 1; level <= kLevels; ++level) {
      int positions = 0;
      if (level == 1) {
        for (int a = 0; a < k; ++a) {
          step[a] = (1.0f + 2.0f * kMargin) * r_.fitRange[a] / static_cast<float>(kLevel1Intervals);
          start[a] = 0.0f - kMargin * r_.fitRange[a];
          setCutoffs(a);
        }
        positions = kLevel1Intervals + 1;
      } else {
        for (int a = 0; a < k; ++a) {
          step[a] = step[a] / static_cast<float>(kStepDivisor);
          start[a] = bestPoint[a] - static_cast<float>(kStepDivisor + 1) * step[a];
        }
        positions = kFineIntervals + 1;
      }
      int c[kMaxAxes] = {0, 0, 0};  // 0-based position on each axis, axis 1 outermost
      const std::int64_t points = pow(positions, k);
      // Trial g (1-based) sits at position (g - 1) written in base `positions`, axis 1 the
      // highest digit: the order in which the positions below are counted up.
      const auto pointOf = [&](std::int64_t g, float* at) {
        std::int64_t rest = g - 1;
        for (int a = k - 1; a >= 0; --a) {
          at[a] = start[a] + static_cast<float>(rest % positions) * step[a];
          rest /= positions;
        }
      };
      for (std::int64_t g = 1; g <= points; ++g) {
        const std::int64_t inBlock = (g - 1) % kTrialBlock;
        if (inBlock == 0)
          evaluateTrials(g, static_cast<int>(std::min<std::int64_t>(kTrialBlock, points - g + 1)),
                         k, 0, pointOf);
        const TrialResult& tr = results_[static_cast<std::size_t>(inBlock)];
        ++trials;
        caption_ = eng::formatted("('Fitting:',2X,A8,'= SU,',I11,'=trial number')", {name, trials});
        caption_.resize(caption_.size() - 2);
        update();
        ++gaugeCount_;
        gauge();
        for (int a = 0; a < k; ++a) point[a] = start[a] + static_cast<float>(c[a]) * step[a];
        if (tr.code != 0) fail(tr.code);
        const float stress = tr.stress;
        gauge();
        if (stress < best) {
          best = stress;
          for (int a = 0; a < k; ++a) bestPoint[a] = point[a];
        }
        if (r_.s.intermediate) {  // (I5,I6,F12.5,3F10.3), the scores by the report's rule
          std::string line;
          eng::putI(line, level, 5);
          eng::putI(line, g, 6);
          eng::putF(line, stress, 12, 5);
          for (int a = 0; a < k; ++a) putScore(line, a, point[a], 10, 3);
          out_.line(line);
        }
        for (int a = k - 1; a >= 0; --a) {
          if (++c[a] < positions) break;
          c[a] = 0;
        }
      }
      if (r_.s.intermediate) {
        // (/,'Best scores at level',I2,':',3F10.3), then the minimum stress, the steps
        // and ('Step lengths for each axis:',3F10.4), the step lengths in the scores' unit.
        std::string line = "Best scores at level";
        eng::putI(line, level, 2);
        line += ':';
        for (int a = 0; a < k; ++a) putScore(line, a, bestPoint[a], 10, 3);
        out_.line();
        out_.line(line);
        out_.write("('Minimum stress =',F10.5)", {best});
        out_.write(
            "('Step lengths divided by',I2,' at each level',/,"
            "'Number of steps on each axis at this level =',I3)",
            {kStepDivisor, positions - 1});
        line = "Step lengths for each axis:";
        for (int a = 0; a < k; ++a) eng::putReportValue(line, r_.unit * step[a], 10, 4);
        out_.line(line);
        out_.line();
      }
    }
    for (int a = 0; a < k; ++a)
      r_.bestScore[static_cast<std::size_t>(a)][static_cast<std::size_t>(item)] = bestPoint[a];
    caption_ = kSeeking;
  }

  void setCutoffs(int a) { placer::setCutoffs(r_, a); }

  // ---- trace
  // ---------------------------------------------------------------------------------------
  void itemHeading(int item) {
    const std::string& name = r_.testNames[static_cast<std::size_t>(item)];
    if (r_.oneAxis())
      out_.write("(/,/,A8,' = sample unit',/,'Focus',/,'Level Step     Score      Stress')",
                 {name});
    else
      out_.write("(/,/,A8,' = sample unit',/,'Focus',/,'Level Step       Stress   Trial scores:')",
                 {name});
  }

  void skip(int pass, int item) {
    out_.write("(/,/,A8,' has nothing in common with',' calibration data set.')",
               {r_.testNames[static_cast<std::size_t>(item)]});
    if (item + 1 < r_.m) out_.write("('      Proceeding with next ',A8)", {r_.testRows});
    r_.bestStress[static_cast<std::size_t>(pass)][static_cast<std::size_t>(item)] = kSkipped;
    if (r_.oneAxis()) {
      r_.bestScore[static_cast<std::size_t>(pass)][static_cast<std::size_t>(item)] = 0.0f;
    } else {
      for (int a = 0; a < r_.k; ++a)
        r_.bestScore[static_cast<std::size_t>(a)][static_cast<std::size_t>(item)] = 0.0f;
    }
    ++r_.skippedCases;
  }

  Run& r_;
  eng::RunContext& ctx_;
  eng::TextOut& out_;
  int n1_;
  std::size_t pairCount_;
  std::vector<float> savedDiss_, diss_, others_;
  std::vector<double> values_, othersTyped_;  // the item's values; its unmatched values as typed
  std::vector<bool> taken_;              // the calibration columns the test slot holds a value for
  std::unique_ptr<TieData> tieData_;     // the calibration units as their keys need them
  std::vector<TieKey> keys_, itemKeys_;  // every pair's key in pair order; the item's
  std::vector<std::uint32_t> groups_;    // the tie group of each pair, in pair order
  RankedPairs ranked_;                   // the pairs ranked by their tie groups
  std::vector<TieRun> ties_;             // runs of tied pairs in ranked_
  std::deque<TrialWork> pool_;           // one per concurrent trial, kept for the whole run
  std::mutex poolLock_;
  std::vector<TrialResult> results_;  // the trials of the current block, in trial order
  std::string caption_;
  std::int64_t gaugeTotal_ = 0, gaugeCount_ = 0;
  int lastPos_ = 0;
};

}  // namespace

bool fitAll(Run& run, eng::RunContext& ctx, const std::vector<float>& distances) {
  return Fitter(run, ctx, distances).run();
}

void setCutoffs(Run& run, int a) {
  const float beyond = kMargin - run.s.limit;
  run.high[a] = run.max[a] + beyond * run.range[a];
  run.low[a] = run.min[a] - beyond * run.range[a];
  run.fitHigh[a] = run.fitRange[a] + beyond * run.fitRange[a];
  run.fitLow[a] = 0.0f - beyond * run.fitRange[a];
}

void flagsAndStatistics(Run& run) {
  const int f = run.fitted;
  for (int pass = 0; pass < run.passes; ++pass) {
    auto& stress = run.bestStress[static_cast<std::size_t>(pass)];
    auto& flag = run.flag[static_cast<std::size_t>(pass)];
    // In the fit's unit; axis 1 in the simultaneous method.
    const auto& score = run.bestScore[static_cast<std::size_t>(pass)];
    std::vector<float> fitted;
    fitted.reserve(static_cast<std::size_t>(f));
    for (int i = 0; i < run.m; ++i) {
      if (stress[static_cast<std::size_t>(i)] < 0.0f) continue;
      const float s = score[static_cast<std::size_t>(i)];
      flag[static_cast<std::size_t>(i)] = s > run.fitHigh[pass] ? 3 : s < run.fitLow[pass] ? 2 : 0;
      fitted.push_back(stress[static_cast<std::size_t>(i)]);
    }
    if (f == 0) return;
    constexpr float kSingleItemCriterion = 100.0f;  // the largest stress there is: no flag 1
    if (f >= 2) {
      // The spread from the deviations of the stresses (divisor f): stresses that differ in
      // their last digits keep them.
      const stats::Deviations d = stats::deviations(std::span<const float>(fitted));
      run.mean[pass] = static_cast<float>(d.mean);
      run.sd[pass] = static_cast<float>(std::sqrt(d.m2 / f));
      run.criterion[pass] = run.s.flag == 1 ? run.mean[pass] + 2.0f * run.sd[pass] : run.s.userFlag;
    } else {
      run.criterion[pass] = run.s.flag == 1 ? kSingleItemCriterion : run.s.userFlag;
    }
  }
  for (int pass = 0; pass < run.passes; ++pass)
    for (int i = 0; i < run.m; ++i) {
      const float s = run.bestStress[static_cast<std::size_t>(pass)][static_cast<std::size_t>(i)];
      short& fl = run.flag[static_cast<std::size_t>(pass)][static_cast<std::size_t>(i)];
      if (s >= 0.0f && fl == 0 && s > run.criterion[pass]) fl = 1;
    }
}

void toScoreUnits(Run& run) {
  for (int a = 0; a < run.k; ++a) {
    const auto& stress = run.bestStress[static_cast<std::size_t>(run.oneAxis() ? a : 0)];
    auto& score = run.bestScore[static_cast<std::size_t>(a)];
    for (int i = 0; i < run.m; ++i)
      if (stress[static_cast<std::size_t>(i)] >= 0.0f)
        score[static_cast<std::size_t>(i)] =
            static_cast<float>(run.inScoreUnits(a, score[static_cast<std::size_t>(i)]));
  }
}

}  // namespace fw::nms::placer
