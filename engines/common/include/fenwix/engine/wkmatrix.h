// Reading and writing an engine's matrices inside the run frame. readMatrix does
// the frame's steps for one input worksheet: the caption, the open (code 1), the
// first pass, the size check for each mode the engine needs, the allocation
// (code 9), the second pass with the gauge and the close (-7); every failure but
// the size check's (reported by it) is left in ctx.err with the matrix's context.
// writeMatrix opens an output worksheet (code 10 with the given context) and
// writes it with WRITEWK1, which reports its own failures; the worksheet is a
// replacement, so a failed or cancelled write leaves an existing file as it was.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"

namespace fw::eng {

// Opens a worksheet (failure `openCode` with the context) and reads its counts and
// labels (the first pass), leaving `in` open for the second. False when the run
// must end; the failure is left in ctx.err.
bool openSheet(RunContext& ctx, WkInput& in, const std::filesystem::path& file, int context,
               Matrix& m, int openCode = kErrOpenInput);

// The second pass on a sheet that openSheet has opened: the size check for each mode,
// the allocation (code 9 with `memoryContext`), the values with the gauge and the close.
// Oriented as readMatrix does. False when the run must end.
bool readSheetValues(RunContext& ctx, WkInput& in, int context, Orientation orientation,
                     std::initializer_list<int> sizeModes, Matrix& m, int memoryContext = 0);

// openSheet and readSheetValues in one. `caption` ("Reading main matrix...") is shown
// first when not empty. Transposed, the matrix is allocated with the sheet's counts
// exchanged, and the size check sees the counts as the engine holds them. False when
// the run must end.
bool readMatrix(RunContext& ctx, const std::filesystem::path& file, int context,
                std::string_view caption, Orientation orientation,
                std::initializer_list<int> sizeModes, Matrix& m);

// Refuses a matrix holding a value other than zero below the normal range of single
// precision (error 303, naming the worksheet's column by number and name; a second
// matrix is said to be the one): such a value keeps a few of its digits, or none, and
// what is computed or written from it would not be the data's. `orientation` is the one
// the matrix was read in. False when the run must end.
enum class WhichMatrix : int { Main, Second };
bool refuseBelowSingle(RunContext& ctx, const Matrix& m, Orientation orientation,
                       WhichMatrix which = WhichMatrix::Main);
// The same for column j (0-based) of a matrix read straight, where only that column is
// used (a grouping variable).
bool refuseColumnBelowSingle(RunContext& ctx, const Matrix& m, int j,
                             WhichMatrix which = WhichMatrix::Main);

// `lastPos` is the writer's gauge position, kept by the engine for the whole run.
bool writeMatrix(RunContext& ctx, const std::filesystem::path& file, Matrix& m,
                 Orientation orientation, bool headerRows, int& lastPos, int openContext = 0);

}  // namespace fw::eng
