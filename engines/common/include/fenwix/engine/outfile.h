// An output file that an engine could not open, reported with its name and why, so that
// the user learns which file stands in the way ("DENDPREP.DEN is read-only") and not only
// that some file could not be opened.
#pragma once

#include <filesystem>
#include <string>

#include "fenwix/engine/frame.h"
#include "fenwix/formats/format.h"

namespace fw::eng {

// Fails the run with `code` in `context`, the detail line naming `file` (absolute) and the
// cause: the file is read-only, or the system's reason. Called straight after the failed
// open of `out`, while errno still holds its cause.
void failOpening(RunContext& ctx, const TextOut& out, const std::filesystem::path& file, int code,
                 int context = 0);
// The detail line of such a failure: `file` (absolute) and why it could not be opened, from
// the writer's `failure` or else from errno.
std::string openingFailure(platform::WriteFailure failure, const std::filesystem::path& file);

}  // namespace fw::eng
