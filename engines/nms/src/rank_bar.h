// The gauge of SCALER while it ranks distances: the bar follows the pieces of work the
// rankings poll between (rank_poll.h), counted over all threads and moved from the run's own
// thread. The count of pieces is an estimate: where the position stays, every so many of
// the run's own pieces still call the gauge at it, so that a cancel is seen all the same.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/progress.h"

namespace fw::nms {

class RankBar {
 public:
  RankBar(eng::ProgressSink& sink, std::int64_t units)
      : sink_(sink), units_(std::max<std::int64_t>(units, 1)) {}

  // A piece done on any thread.
  void counted() { done_.fetch_add(1, std::memory_order_relaxed); }
  // On the run's own thread, after one of its pieces (`always`: while it waits for other
  // threads, each call): true when the user asked to stop.
  bool answer(bool always = false) {
    const std::int64_t done = std::min(done_.load(std::memory_order_relaxed), units_);
    const int pos = eng::gaugePosition(0, units_, done, last_);
    if (pos != last_) {
      quiet_ = 0;
      return eng::GAUGEPOS(0, units_, done, last_, sink_);
    }
    if (!always && ++quiet_ < kQuietPieces) return false;
    quiet_ = 0;
    return sink_.gauge(last_);
  }

 private:
  static constexpr int kQuietPieces = 4;
  eng::ProgressSink& sink_;
  std::int64_t units_;
  std::atomic<std::int64_t> done_{0};
  int last_ = 0;
  int quiet_ = 0;
};

}  // namespace fw::nms
