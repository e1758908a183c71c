// The input of both second-stage engines: DECO.FIL, the condensed file that the
// conversion engine wrote from the main matrix just before (three-line head), read by
// the shared condensed reader and checked into a sparse community table.
#pragma once

#include "fenwix/engine/frame.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/secondstage/community.h"

namespace fw::sst {

// Reads DECO.FIL from the working folder into `m` and builds `table`; false with the
// failure set in `ctx` (70 no file, the reader's codes, 74 a negative value, 76 and
// 77 an empty column or row).
bool readDecoFile(fw::eng::RunContext& ctx, fw::eng::Matrix& m, Community& table);

}  // namespace fw::sst
