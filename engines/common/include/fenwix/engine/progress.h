// Where an engine reports its progress: a stage caption and the bar position in
// per mille. Both calls answer whether the user asked to stop (the cancel flag),
// which the engine checks after every call and then ends the run with code 50.
// The run frame binds this to the gauge library; kernels and tests may use
// NullProgress.
#pragma once

#include <string_view>

namespace fw::eng {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Shows a stage caption (at most 69 characters are shown). True: cancel requested.
  virtual bool update(std::string_view caption) = 0;
  // Moves the bar to `permille` (0..1000). True: cancel requested.
  virtual bool gauge(int permille) = 0;
};

class NullProgress final : public ProgressSink {
 public:
  bool update(std::string_view) override { return false; }
  bool gauge(int) override { return false; }
};

}  // namespace fw::eng
