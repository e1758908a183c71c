// The engines' side of the graph score files (.gph, fenwix/results/gphfile.h): the
// writer every engine uses, which returns its failure for the run frame to report, and
// the format's reader under the engines' field rule.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/engine/error.h"
#include "fenwix/results/gphfile.h"

namespace fw::eng {

using gph::GraphFileContent;
using gph::graphFileText;
using gph::GraphKind;
using gph::GraphReadResult;
using gph::GraphReadStatus;
using gph::kGraphMaxAxes;

// Writes (replaces) `file` with graphFileText. Returns its failure for the run frame to
// report (the frame alone writes the error file, so that it can say whether the report
// before was kept): -6 with the graph-file context when the file cannot be opened ("Error
// writing graph file." / "Error writing temporary file."), the context line alone
// (contextOnly) when it cannot be written; each with a last line naming the file and why
// (a full disk). The file is written beside and put in place whole, so a
// failure leaves the old one as it was.
EngineError writeGraphFile(const std::filesystem::path& file, std::string_view title, int axes,
                           int items, std::span<const float> scores,
                           std::span<const std::string> names, GraphKind kind);

// Reads the title, the count and from each item line the name and the first `axes`
// scores (at most 6) as fixed-point fields (gph::FieldRule::Fixed). At most
// `capacity` items are read and stored; `count` still says what the file states.
inline GraphReadResult readGraphFile(const std::filesystem::path& file, int axes, int capacity,
                                     GraphFileContent& out) {
  return gph::readGraphFile(file, {gph::FieldRule::Fixed, axes, capacity, {}}, out);
}

}  // namespace fw::eng
