// Private helpers of the worksheet reader: the trace log READTMP.LOG (appended,
// kept only after a failure) and number texts for its lines.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::eng::detail {

class TraceLog {
 public:
  TraceLog() = default;
  ~TraceLog() { finish(false); }
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  bool open() {
    file_ = platform::OpenWorkingFile(files::kReadLog, /*append=*/true);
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
    if (succeeded) platform::RemoveFile(files::kReadLog);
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

}  // namespace fw::eng::detail
