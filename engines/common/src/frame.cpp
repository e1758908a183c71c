// The run frame: gauge binding from the engine's own folder, the one report of a
// failure, and the release of the gauge and the files whatever happened.
#include "fenwix/engine/frame.h"

#include <dlfcn.h>  // dladdr: where the engine library itself lies

#include <cstring>
#include <new>

#include "fenwix/engine/outfile.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/text.h"
#include "fenwix/meter_binding.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::eng {

bool MeterProgress::update(std::string_view caption) {
  char buf[kCaptionBuffer];
  std::memset(buf, ' ', sizeof buf);
  const std::size_t n = std::min(caption.size(), kCaptionBuffer - 1);
  std::memcpy(buf, caption.data(), n);
  buf[n] = '\0';
  update_(buf, &icancel_);
  return cancelled();
}

bool MeterProgress::gauge(int permille) {
  const std::int32_t pos = permille;
  gauge_(&pos, &icancel_);
  return cancelled();
}

namespace {

constexpr const char* kPreviousReportKept =
    "The report of this run was not kept: RESULT.TXT still holds the report of the run before.";

// The folder of the library that holds `self`, as the program loaded it (by
// absolute path); empty when it cannot be told.
std::filesystem::path folderOf(const void* self) {
  Dl_info info{};
  if (!self || dladdr(self, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(info.dli_fname, ec);
  if (ec) return {};
  return p.lexically_normal().parent_path();
}

}  // namespace

RunContext::RunContext(std::string engine, const void* self)
    : reserve_(files::kErrorReserve, files::kErrorReserveBytes),
      reportBefore_(platform::StampOf(files::kResult)),
      spaceRefusalsBefore_(platform::SpaceRefusals()),
      engine_(std::move(engine)),
      table_(errorTableFor(engine_)),
      folder_(folderOf(self)),
      progress_(std::make_unique<NullProgress>()) {}

RunContext::~RunContext() { progress_ = std::make_unique<NullProgress>(); }

void RunContext::fail(int code, int context, int row, std::string name) {
  err.set(code, context, row, std::move(name));
  err.reported = false;
  failed_ = true;
}

EngineFailure RunContext::failure(int code, int context, int row, std::string name) {
  EngineFailure f;
  f.error.set(code, context, row, std::move(name));
  return f;
}

bool RunContext::readOptions(const std::function<void(RunContext&)>& reader) {
  reader(*this);
  if (err.code != 0) failed_ = true;
  return !failed();
}

bool RunContext::update(std::string_view caption) {
  if (!progress_->update(caption)) return true;
  fail(kErrCancelled);
  return false;
}

bool RunContext::gauge(std::int64_t start, std::int64_t total, std::int64_t current, int& lastPos) {
  if (!GAUGEPOS(start, total, current, lastPos, *progress_)) return true;
  fail(kErrCancelled);
  return false;
}

bool RunContext::openResult() {
  if (result.openReplacing(files::kResult)) return true;
  failOpening(*this, result, files::kResult, kErrOpenOutput, CTX_WRRESULT);
  return false;
}

void RunContext::banner(int blankLines, int stars, std::string_view heading) {
  for (int i = 0; i < blankLines; ++i) result.line();
  std::string s(static_cast<std::size_t>(std::max(stars, 0)), '*');
  result.line(s + std::string(heading) + s);
  if (!result.headed()) result.markBanner();
}

bool RunContext::chksize(std::int64_t n, std::int64_t p, int mode) {
  if (CHKSIZE(n, p, mode, err, table_) == 0) return true;
  failed_ = true;
  return false;
}

bool RunContext::bindGauge() {
  if (folder_.empty()) {
    fail(kErrGaugeLoad);
    return false;
  }
  // Only the program folder: never the working folder or the library search path.
  const std::filesystem::path lib = folder_ / files::kGaugeLibrary;
  gaugeLib_ = std::make_unique<meter::GaugeLibrary>(lib);
  if (!gaugeLib_->loaded()) {
    fail(kErrGaugeLoad);
    return false;
  }
  if (!gaugeLib_->bound()) {
    fail(kErrGaugeAddress);
    return false;
  }
  progress_ =
      std::make_unique<MeterProgress>(gaugeLib_->updateFunction(), gaugeLib_->gaugeFunction());
  return true;
}

void RunContext::notePreviousKept() {
  // Only while RESULT.TXT is the very file that was there when this run began.
  if (!reportBefore_.present || platform::StampOf(files::kResult) != reportBefore_) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(files::kResult, ec)) return;  // a folder is no report
  reportKept_ = true;
  if (err.reported) return;  // the note goes under what the routine wrote (finish())
  err.detail += (err.detail.empty() ? "" : "\n");
  err.detail += kPreviousReportKept;
}

void RunContext::notePreviousKeptInErrorFile() {
  // A routine that wrote the error file itself could not know that the report would be
  // kept: the note goes below its lines, as the frame writes it under its own.
  const std::string text = platform::ReadWholeFile(files::kError).value_or("");
  if (text.empty() || text.find(kPreviousReportKept) != std::string::npos) return;
  EngineError note;
  for (const std::string_view line : text::splitLines(text)) {
    note.detail += line;
    note.detail += '\n';
  }
  note.detail += kPreviousReportKept;
  writeErrorFile(files::kError, note, table_);
}

void RunContext::noteWriteFailure(const platform::WriteFailure& why) {
  // The file and why, a full disk whatever failure it caused first.
  if (!why || (!err.detail.empty() && !why.noSpace())) return;
  platform::WriteFailure named = why;
  std::error_code ec;
  named.file = std::filesystem::absolute(named.file, ec);
  if (err.detail.find(named.reason()) != std::string::npos) return;
  err.detail += (err.detail.empty() ? "" : "\n") + named.message();
}

void RunContext::settleReport() {
  // The report is written beside RESULT.TXT and put in place here, so that the previous
  // report stays whole until the new one is. It is dropped when the run was cancelled, when
  // the disk refused any of its writes (whichever file met the full disk), when it failed
  // before writing anything of its own beyond the banner and header, and when it is the
  // first of two stages and succeeded. A failed run's report that goes in place ends with
  // what went wrong. A report that could not be written completely must not pass for a
  // success: it is reported, with its file and why, unless an earlier failure explains the
  // run.
  const bool diskFilled = platform::SpaceRefusals() != spaceRefusalsBefore_;
  const bool ownReport = result.ownContent();
  const bool drop = failed() ? err.code == kErrCancelled || diskFilled || !ownReport : firstStage_;
  if (drop) {
    if (failed()) noteWriteFailure(result.failure());
    result.discard();
    if (failed()) notePreviousKept();
    return;
  }
  if (failed()) {
    result.line();
    result.raw(errorReportText(err, table_));
  }
  if (!result.close()) {
    if (!failed()) fail(-4, CTX_WRRESULT);  // "Error writing to output file."
    noteWriteFailure(result.failure());
    notePreviousKept();
  }
}

void RunContext::finish() {
  if (result.isOpen())
    settleReport();
  else if (failed() && err.context != CTX_WRRESULT &&
           err.detail.find(files::kResult) == std::string::npos)
    notePreviousKept();  // failed before its report was begun: the one before stands
  // A failure while the disk refused writes for want of space names the full disk, whichever
  // file met it, where the report does not say so already.
  if (failed() && err.code != kErrCancelled && !err.reported &&
      platform::SpaceRefusals() != spaceRefusalsBefore_ &&
      err.detail.find(platform::WriteFailure{
          platform::WriteFailure::Step::Write,
          std::make_error_code(std::errc::no_space_on_device),
          {}}.reason()) == std::string::npos)
    err.detail += std::string(err.detail.empty() ? "" : "\n") +
                  "The disk is full: not enough space on the disk for the files of this run.";
  if (failed() && !err.reported) {
    ERRMSG(err, table_);
    err.reported = true;
  } else if (failed() && reportKept_) {
    notePreviousKeptInErrorFile();
  }
  progress_ = std::make_unique<NullProgress>();
  if (gaugeLib_) {
    const bool freed = gaugeLib_->close();
    gaugeLib_.reset();
    if (!freed) ERRMSG(kErrGaugeFree, CTX_NONE, 0, "", table_);
  }
  for (const auto& f : scratch_) platform::RemoveFile(f);
  scratch_.clear();
  // Every scratch file the table of the engines' files gives this engine, whichever way the
  // run ended: nothing reads one after it.
  if (const EngineFiles* own = engineFiles(engine_))
    for (const std::string& name : own->scratch)
      if (platform::StampOf(name).present) platform::RemoveFile(name);
}

void runEngine(const char* engine, const void* self, void (*body)(RunContext&)) noexcept {
  try {
    RunContext ctx(engine, self);
    try {
      if (ctx.bindGauge()) body(ctx);
    } catch (const EngineFailure& f) {
      ctx.fail(f.error.code, f.error.context, f.error.row, f.error.name);
    } catch (const std::bad_alloc&) {
      ctx.fail(kErrMemory);
    } catch (...) {
      ctx.fail(kErrUnexpected);
    }
    ctx.finish();
  } catch (...) {
    // Not even the frame could run (no memory for it): one last plain report.
    try {
      ERRMSG(kErrUnexpected, CTX_NONE, 0, "", errorTableFor(engine));
    } catch (...) {
      // nothing left to tell the program with
    }
  }
}

}  // namespace fw::eng
