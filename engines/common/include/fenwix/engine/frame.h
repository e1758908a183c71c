// The run frame every engine library uses. FW_ENGINE_ENTRY(NAME, fn) exports
// `extern "C" void NAME(void)`, which makes a RunContext, binds the progress gauge
// (METER.so in the engine's own folder), calls fn(ctx), reports a failure once
// through the error file, frees the gauge, closes the files and returns. No
// exception ever leaves the entry point: std::bad_alloc is reported as code 9,
// anything else as -10. All run state lives in the RunContext, none in statics.
//
// An engine:
//   void run(fw::eng::RunContext& ctx) {
//     if (!ctx.readOptions(READOPT)) return;             // the options reader's hook
//     if (!ctx.openResult()) return;
//     ctx.banner(2, 20, " Test Analysis ");              // two empty lines, stars, title, stars
//     ctx.header();                                      // RESHEAD
//     if (!ctx.update("Reading main matrix...")) return; // false: cancelled, code 50 set
//     ...
//     if (bad) return ctx.fail(5, CTX_RDMAIN, row);      // or throw ctx.failure(...)
//   }
//   FW_ENGINE_ENTRY(TESTENG, run)
#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/reshead.h"
#include "fenwix/formats/format.h"
#include "fenwix/platform/files.h"

namespace fw::meter {
class GaugeLibrary;
}

namespace fw::eng {

class RunContext;

// Thrown to end a run from deep inside an engine; the frame reports `error`.
struct EngineFailure {
  EngineError error;
};

// The progress gauge bound to METER.so: UPDATE and GAUGE through the library's
// exports, with the cancel flag ICANCEL kept here. The caption buffer is 70
// characters: the text (at most 69), a NUL, blanks in the rest.
class MeterProgress final : public ProgressSink {
 public:
  using UpdateFn = void (*)(const char*, std::int32_t*);
  using GaugeFn = void (*)(const std::int32_t*, std::int32_t*);
  MeterProgress(UpdateFn updateFn, GaugeFn gaugeFn) : update_(updateFn), gauge_(gaugeFn) {}
  bool update(std::string_view caption) override;
  bool gauge(int permille) override;
  bool cancelled() const { return icancel_ == 1; }

  static constexpr std::size_t kCaptionBuffer = 70;

 private:
  UpdateFn update_;
  GaugeFn gauge_;
  std::int32_t icancel_ = 0;
};

class RunContext {
 public:
  // `engine` is the entry point's name; `self` any address inside the engine
  // library (the entry point), which tells where the library and its gauge are.
  RunContext(std::string engine, const void* self);
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  const std::string& engine() const { return engine_; }
  ErrorTable errorTable() const { return table_; }

  // ---- the error quadruple ----
  EngineError err;
  bool failed() const { return failed_ || err.code != 0; }
  // Sets the quadruple; the frame reports it once when the run ends. A failure
  // may carry code 0 with a context alone (the error file then holds the context line).
  void fail(int code, int context = 0, int row = 0, std::string name = {});
  // The same with a routine's whole failure, its detail lines included.
  void fail(const EngineError& e) { fail(e, e.context); }
  // The same in the caller's context (a reader's failure while reading one matrix).
  // `e` may be `err` itself (a decoder that set it): it is copied before `err` is set.
  void fail(const EngineError& e, int context) {
    const EngineError was = e;
    fail(was.code, context, was.row, was.name);
    err.detail = was.detail;
    err.contextOnly = was.contextOnly;
    err.ownWrite = was.ownWrite;
  }
  // The same as an exception, for leaving nested loops: `throw ctx.failure(...)`.
  static EngineFailure failure(int code, int context = 0, int row = 0, std::string name = {});

  // ---- options (filled by the options reader) ----
  std::any options;           // the engine options record, type owned by the options reader
  std::string title = "5.0";  // OPTTITLE: the first line of the options file
  // Calls the options reader; it fills `options` and `title`, or sets `err`
  // (11 with context 0 for a missing file, 15 with context 6 and the item in row).
  bool readOptions(const std::function<void(RunContext&)>& reader);

  // ---- progress ----
  ProgressSink& progress() { return *progress_; }
  // "UPDATE" with a stage caption; false (and code 50 set) when cancelled.
  bool update(std::string_view caption);
  // GAUGEPOS; false (and code 50 set) when cancelled.
  bool gauge(std::int64_t start, std::int64_t total, std::int64_t current, int& lastPos);

  // ---- the result file RESULT.TXT ----
  TextOut result;
  Clock clock = localTime;
  // Creates or rewrites RESULT.TXT; on failure sets code 10 with context 16.
  bool openResult();
  // `blankLines` empty lines, then `stars` asterisks, `heading` as given (with its
  // own blanks, " Cluster analysis completed "), `stars` asterisks.
  void banner(int blankLines, int stars, std::string_view heading);
  void header() { RESHEAD(result, title, clock); }  // RESHEAD

  // ---- size check ----
  // CHKSIZE; false when refused (already reported, the run just returns).
  bool chksize(std::int64_t n, std::int64_t p, int mode);

  // This run is the first of two (an export that a second-stage engine reads): its report
  // goes in place only when it fails. On success the previous report stays until the
  // second stage puts its own in place, so that a second stage cancelled, killed or
  // stopped by a full disk leaves the report of the run before.
  void firstOfTwoStages() { firstStage_ = true; }

  // Files deleted when the run ends (scratch files).
  void scratch(std::filesystem::path file) { scratch_.push_back(std::move(file)); }

  // ---- frame steps used by the entry point ----
  // Step 1: loads METER.so from the library's folder and binds UPDATE and GAUGE
  // (178 when it cannot be loaded, 179 when an export is missing).
  bool bindGauge();
  // Steps 10-12: reports a failure once, frees the gauge (180 on failure,
  // replacing any earlier report), closes the result file and deletes scratch files.
  void finish();

 private:
  // The report put in place or dropped as the run ended (see finish()).
  void settleReport();
  // A dropped report: the error file says so when the previous one is still there.
  void notePreviousKept();
  // The same note added to an error file that a routine wrote itself.
  void notePreviousKeptInErrorFile();
  void noteWriteFailure(const platform::WriteFailure& why);

  // Held from the start of the run to its end, so that a report still fits on a full disk.
  platform::SpaceReserve reserve_;
  // RESULT.TXT as the run found it, and the disk's refusals until then.
  platform::FileStamp reportBefore_;
  std::uint64_t spaceRefusalsBefore_ = 0;
  bool firstStage_ = false;
  bool reportKept_ = false;  // the run ended with the report before still in place
  std::string engine_;
  ErrorTable table_;
  std::filesystem::path folder_;
  bool failed_ = false;
  std::unique_ptr<meter::GaugeLibrary> gaugeLib_;
  std::unique_ptr<ProgressSink> progress_;
  std::vector<std::filesystem::path> scratch_;
};

// The body of every exported entry point (see FW_ENGINE_ENTRY).
void runEngine(const char* engine, const void* self, void (*body)(RunContext&)) noexcept;

}  // namespace fw::eng

// Exports `extern "C" void NAME(void)` running `function(RunContext&)` in the frame.
#define FW_ENGINE_ENTRY(NAME, function)                                             \
  extern "C" __attribute__((visibility("default"))) void NAME(void);                \
  extern "C" __attribute__((visibility("default"))) void NAME(void) {               \
    ::fw::eng::runEngine(#NAME, reinterpret_cast<const void*>(&NAME), &(function)); \
  }
