// Moves the progress bar through the steps start..total of a loop, telling the
// sink only when the per-mille position changes (as the gauge helper of the
// run frame does), and passes the cancel reply back. A null sink is silent.
#pragma once

#include <cmath>

#include "fenwix/engine/progress.h"

namespace fw::ord {

class GaugeSteps {
 public:
  GaugeSteps(fw::eng::ProgressSink* sink, long start, long total)
      : sink_(sink), start_(start), total_(total) {}

  // True when the user asked to stop.
  bool at(long current) {
    if (sink_ == nullptr) return false;
    const double span = static_cast<double>(total_ - start_);
    const int permille =
        span > 0.0 ? static_cast<int>(std::round(static_cast<double>(current - start_) * 1000.0 / span))
                   : 1000;
    if (permille == last_) return false;
    last_ = permille;
    return sink_->gauge(permille);
  }

 private:
  fw::eng::ProgressSink* sink_;
  long start_;
  long total_;
  int last_ = -1;
};

}  // namespace fw::ord
