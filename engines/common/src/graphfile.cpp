// The engines' graph score file writer: the format's text (fenwix/results/gphfile.h)
// written to the file, its failures returned for the run frame to report.
#include "fenwix/engine/graphfile.h"

#include "fenwix/engine/errmsg.h"
#include "fenwix/formats/format.h"

namespace fw::eng {

EngineError writeGraphFile(const std::filesystem::path& file, std::string_view title, int axes,
                           int items, std::span<const float> scores,
                           std::span<const std::string> names, GraphKind kind) {
  EngineError err;
  const std::string text = graphFileText(title, axes, items, scores, names, kind);
  // Written beside the file and put in place whole: a failed write leaves no part of it.
  TextOut out;
  const auto why = [&out] {
    platform::WriteFailure f = out.failure();
    std::error_code ec;
    f.file = std::filesystem::absolute(f.file, ec);
    return f.message();
  };
  if (!out.openReplacing(file)) {
    // The context line says which kind of file could not be written, the last line which
    // file and why: no code's message fits (a graph file is no temporary file).
    err.set(kErrWriteTemp, CTX_WRGRAPH);
    err.contextOnly = true;
    err.detail = why();
    return err;
  }
  out.raw(text);
  if (!out.close()) {
    // The context line and the file with why: no code's message fits.
    err.set(kErrWriteTemp, CTX_WRGRAPH);
    err.contextOnly = true;
    err.detail = why();
  }
  return err;
}

}  // namespace fw::eng
