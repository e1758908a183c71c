// PERMTEST (see permanova_permtest.h). What each loop randomizes:
//   one-way    first loop: A permuted over all rows                      (tests A)
//   factorial  first loop: whole rows with their pair of labels          (tests A, B, A x B)
//   nested     first loop: B permuted within each level of A             (tests B)
//              second loop: whole cells moved among the levels of A     (tests A)
//   blocks     first loop: B (the groups) permuted within each block     (tests B)
//              second loop: A (the blocks) permuted within each group   (tests A)
#include "permanova_permtest.h"

#include <algorithm>
#include <cmath>

#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/parallel.h"

namespace fw::grp::permanova {

namespace {

using fw::eng::EngineError;

constexpr const char* kCaptionTotal = "Calculating total sum of squares...";
constexpr const char* kCaptionRuns = "Performing randomizations...";

// Evaluations per batch: enough pair visits per thread to outweigh starting the
// threads, few enough that the gauge moves and a cancel is seen within a fraction of
// a second; the batch's copies of the labels stay within kBatchBytes.
constexpr double kVisitsPerThread = 2.0e7;
constexpr std::size_t kBatchBytes = std::size_t{64} << 20;
constexpr int kMaxBatch = 1024;

EngineError failure(int code) {
  EngineError e;
  e.set(code);
  return e;
}

enum class Loop { First, Second };

class PermTest {
 public:
  PermTest(const PermInput& in, const PermServices& s, PermOutcome& out)
      : in_(in),
        s_(s),
        out_(out),
        rows_(static_cast<int>(in.labelsA.size())),
        runs_(std::max(in.runs, 0)),
        work_(rows_, std::max(in.a, 1) * std::max(in.b, 1)) {}
  EngineError run();

 private:
  bool twoFactors() const { return hasSecondFactor(in_.design); }
  std::span<std::int32_t> labelsB() const {
    return twoFactors() ? in_.labelsB : std::span<std::int32_t>();
  }
  int batchSize() const;
  void randomize(Loop loop);
  EngineError loop(Loop loop);
  EngineError checkResidual(const Evaluation& e, std::int64_t r, Loop loop);
  void record(const Evaluation& e, std::int64_t r, Loop loop);

  const PermInput& in_;
  const PermServices& s_;
  PermOutcome& out_;
  int rows_;
  int runs_;
  int threads_ = 1;
  int lastPos_ = 0;
  ShuffleWork work_;
  std::vector<PairSums> sums_;
  std::vector<BatchSums> batchSums_;
  std::vector<std::int32_t> savedA_, savedB_;
  std::vector<std::int32_t> slotA_, slotB_;
  std::vector<Evaluation> slotEval_;
  bool warned_[2] = {false, false};
};

EngineError PermTest::run() {
  const int code = static_cast<int>(in_.design);
  if (!isDesign(code)) return failure(kErrUnknownOption);
  Layout& l = out_.layout;
  l = layoutOf(in_.design, rows_, in_.a, in_.b);
  if (!l.usable()) return failure(kErrUnexpected);
  fw::eng::ProgressSink& progress = *s_.progress;
  if (progress.update(kCaptionTotal)) return failure(kErrCancelled);

  savedA_.assign(in_.labelsA.begin(), in_.labelsA.end());
  if (twoFactors()) savedB_.assign(in_.labelsB.begin(), in_.labelsB.end());
  out_.sst = pairTotal(*in_.d) / rows_;

  if (progress.update(kCaptionRuns)) return failure(kErrCancelled);
  out_.nge.fill(0);
  out_.frun.assign((static_cast<std::size_t>(runs_) + 1) * static_cast<std::size_t>(l.terms), 0.0);
  out_.fbound.assign(out_.frun.size(), 0.0);

  threads_ = s_.threads > 0 ? s_.threads : fw::eng::workerCount();
  const int batch = batchSize();
  threads_ = std::min(threads_, batch);
  const int groups = std::max({l.a, l.b, l.a * l.b});
  sums_.assign(1, PairSums(rows_, groups));
  batchSums_.assign(static_cast<std::size_t>(threads_), BatchSums(rows_, groups));
  const std::size_t slots = static_cast<std::size_t>(batch) * static_cast<std::size_t>(rows_);
  slotA_.resize(slots);
  if (twoFactors()) slotB_.resize(slots);
  slotEval_.resize(static_cast<std::size_t>(batch));

  if (EngineError e = loop(Loop::First)) return e;
  if (l.design == Design::OneWay || l.design == Design::Factorial) return {};
  return loop(Loop::Second);
}

int PermTest::batchSize() const {
  const Layout& l = out_.layout;
  const double visits = std::max(1.0, 0.5 * rows_ * static_cast<double>(l.nA + l.nB + l.n));
  // At least a whole set of groupings for each thread's blocks of squares (BatchSums).
  const double perThread =
      std::max<double>(BatchSums::kSetSize, std::ceil(kVisitsPerThread / visits));
  const double wanted = std::min<double>(kMaxBatch, perThread * threads_);
  const std::size_t slotBytes =
      2 * sizeof(std::int32_t) * static_cast<std::size_t>(std::max(rows_, 1));
  const double byBytes = static_cast<double>(std::max<std::size_t>(1, kBatchBytes / slotBytes));
  return static_cast<int>(std::max(1.0, std::min({wanted, byBytes, static_cast<double>(runs_)})));
}

void PermTest::randomize(Loop loop) {
  fw::eng::RandomState& random = *s_.random;
  const std::span<std::int32_t> a = in_.labelsA, b = labelsB();
  switch (in_.design) {
    case Design::OneWay:
      fw::eng::permute(a, work_.work, random);
      break;
    case Design::Factorial:
      shufflePairs(a, b, work_, random);
      break;
    case Design::MixedNested:
    case Design::RandomNested:
      if (loop == Loop::First)
        shuffleWithin(b, a, in_.a, work_, random);
      else
        shuffleCells(a, b, in_.a, in_.b, work_, random);
      break;
    case Design::Blocks:
      if (loop == Loop::First)
        shuffleWithin(b, a, in_.a, work_, random);
      else
        shuffleWithin(a, b, in_.b, work_, random);
      break;
  }
}

EngineError PermTest::checkResidual(const Evaluation& e, std::int64_t r, Loop loop) {
  if (in_.design != Design::Blocks) {
    if (!(e.msr > 0.0)) return failure(kErrNoVariance);
    return {};
  }
  fw::eng::TextOut& out = *s_.result;
  if (e.msr == 0.0) {
    out.list({"Error: MSR = 0 for run", static_cast<long long>(r)});
    return failure(kErrNoVariance);
  }
  bool& warned = warned_[loop == Loop::First ? 0 : 1];
  if (e.msr < 0.0 && !warned) {
    warned = true;
    const char* what =
        loop == Loop::First ? "= MSR, is less than zero" : "= MSR, is less than or equal to zero";
    out.list({"Warning: ", e.msr, what});
    out.list({"         ", e.ss[0], " = SS FACTOR 1"});
    out.list({"         ", e.ss[1], " = SS FACTOR 2"});
    out.list({"         ", e.ssr, " = SSR   Note: SST = SS1 + SS2 + SSR"});
  }
  return {};
}

// Stores run r's ratios and counts those that reach the observed ones; the observed
// row counts itself.
void PermTest::record(const Evaluation& e, std::int64_t r, Loop loop) {
  const Layout& l = out_.layout;
  double* row = out_.frun.data() + out_.at(r, 0);
  double* bounds = out_.fbound.data() + out_.at(r, 0);
  if (loop == Loop::Second) {
    row[0] = e.f[0];
    bounds[0] = e.fBound[0];
    if (r == 0 || reachesObserved(e, out_.observed, 0)) ++out_.nge[0];
    return;
  }
  if (r == 0) {
    out_.observed = e;
    for (int k = 0; k < l.terms; ++k) out_.ms[k] = static_cast<float>(e.ms[k]);
    out_.msr = static_cast<float>(e.msr);
  }
  // Terms of the nested and blocks designs other than B are tested in the second loop.
  const int firstTested = l.design == Design::OneWay || l.design == Design::Factorial ? 0 : 1;
  for (int k = 0; k < l.terms; ++k) {
    row[k] = e.f[k];
    bounds[k] = e.fBound[k];
    if (k >= firstTested && (r == 0 || reachesObserved(e, out_.observed, k))) ++out_.nge[k];
  }
}

EngineError PermTest::loop(Loop loop) {
  fw::eng::ProgressSink& progress = *s_.progress;
  const fw::eng::PackedSquares& d = *in_.d;
  const Layout& l = out_.layout;
  // The bar runs over the randomized runs 1 to runs_; the observed grouping (r = 0) stands at
  // their start, not before it: the gauge takes no position below 0.
  const auto gaugeAt = [&](std::int64_t r) {
    return fw::eng::GAUGEPOS(1, runs_, std::max<std::int64_t>(r, 1), lastPos_, progress);
  };

  // The observed grouping.
  if (gaugeAt(0)) return failure(kErrCancelled);
  if (loop == Loop::Second) {
    std::copy(savedA_.begin(), savedA_.end(), in_.labelsA.begin());
    std::copy(savedB_.begin(), savedB_.end(), in_.labelsB.begin());
  }
  const Evaluation observed = evaluate(l, out_.sst, d, in_.labelsA, labelsB(), sums_[0]);
  if (EngineError e = checkResidual(observed, 0, loop)) return e;
  record(observed, 0, loop);

  const std::size_t n = static_cast<std::size_t>(rows_);
  const int batch = static_cast<int>(slotEval_.size());
  for (std::int64_t first = 1; first <= runs_; first += batch) {
    const int count = static_cast<int>(std::min<std::int64_t>(batch, runs_ - first + 1));
    // Draw the batch's groupings in run order, each from the one before.
    for (int s = 0; s < count; ++s) {
      randomize(loop);
      std::copy(in_.labelsA.begin(), in_.labelsA.end(), slotA_.begin() + s * n);
      if (twoFactors()) std::copy(in_.labelsB.begin(), in_.labelsB.end(), slotB_.begin() + s * n);
    }
    const int chunks = std::min(threads_, count);
    fw::eng::parallelFor(
        0, chunks,
        [&](int c) {
          const int from = count * c / chunks, to = count * (c + 1) / chunks;
          const std::size_t at = static_cast<std::size_t>(from) * n;
          batchSums_[static_cast<std::size_t>(c)].evaluate(
              l, out_.sst, d, slotA_.data() + at, twoFactors() ? slotB_.data() + at : nullptr,
              to - from, slotEval_.data() + from);
        },
        chunks);
    for (int s = 0; s < count; ++s) {
      const std::int64_t r = first + s;
      if (gaugeAt(r)) return failure(kErrCancelled);
      const Evaluation& e = slotEval_[static_cast<std::size_t>(s)];
      if (EngineError err = checkResidual(e, r, loop)) return err;
      record(e, r, loop);
    }
  }
  return {};
}

}  // namespace

EngineError permtest(const PermInput& in, const PermServices& services, PermOutcome& out) {
  PermTest t(in, services, out);
  return t.run();
}

}  // namespace fw::grp::permanova
