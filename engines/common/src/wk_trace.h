// Private helpers of the worksheet reader and writer: the reader's trace log
// READTMP.LOG (appended, kept only after a failure) and the gauge position that
// moves the bar only when its per-mille value changes.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "fenwix/engine/progress.h"
#include "fenwix/workfiles.h"

namespace fw::eng::detail {

class TraceLog {
 public:
  TraceLog() = default;
  ~TraceLog() { finish(false); }
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  bool open() {
    file_ = std::fopen(files::kReadLog, "ab");
    return file_ != nullptr;
  }
  // One list-directed line: a leading blank, then the items.
  void line(std::string_view text) {
    if (!file_) return;
    std::fputc(' ', file_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputs("\r\n", file_);
  }
  // Closes the log; deletes it when the pass succeeded.
  void finish(bool succeeded) {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    if (succeeded) std::remove(files::kReadLog);
  }

 private:
  std::FILE* file_ = nullptr;
};

inline std::string num(long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

inline std::string num(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Moves the gauge for step `current` of start..total, calling it only when the
// per-mille position changes; a loop of one step shows nothing. True: cancel.
class GaugePosition {
 public:
  explicit GaugePosition(int& last) : last_(last) {}
  bool move(ProgressSink& sink, int start, int total, int current) {
    if (total == start) return false;
    const double f = 1000.0 * (current - start) / static_cast<double>(total - start);
    const int pos = static_cast<int>(std::round(f));  // halves away from zero
    if (pos == last_) return false;
    const bool cancel = sink.gauge(pos);
    last_ = pos;
    return cancel;
  }

 private:
  int& last_;
};

}  // namespace fw::eng::detail
