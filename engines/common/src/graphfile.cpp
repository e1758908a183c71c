// The engines' graph score file writer: the format's text (fenwix/results/gphfile.h)
// written to the file, with its failures reported the engines' way.
#include "fenwix/engine/graphfile.h"

#include <cerrno>

#include "fenwix/engine/errmsg.h"
#include "fenwix/formats/format.h"

namespace fw::eng {

namespace {

constexpr int kErrOpenTemp = -6;  // "Error writing temporary file."
constexpr int kErrWriteGraph = 13;

}  // namespace

EngineError writeGraphFile(const std::filesystem::path& file, std::string_view title, int axes,
                           int items, std::span<const float> scores,
                           std::span<const std::string> names, GraphKind kind) {
  EngineError err;
  const std::string text = graphFileText(title, axes, items, scores, names, kind);
  TextOut out;
  if (!out.open(file)) {
    // The context line says which kind of file could not be written, the last line which
    // file and why.
    const int why = errno;
    err.set(kErrOpenTemp, CTX_WRGRAPH);
    err.detail = platform::WriteFailure{platform::WriteFailure::Step::Write,
                                        {why, std::generic_category()},
                                        std::filesystem::absolute(file)}
                     .message();
    ERRMSG(err);
    err.reported = true;
    return err;
  }
  out.raw(text);
  if (!out.close()) {
    ERRMSG(0, CTX_WRGRAPH, 0, "");
    err.set(kErrWriteGraph, CTX_WRGRAPH);
    err.reported = true;
  }
  return err;
}

}  // namespace fw::eng
