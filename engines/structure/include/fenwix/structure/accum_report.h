// The result-file sections of the species-area engine: the character plot of
// the two curves (for distances on a scale from 0 to 1), the table of the
// curves, and the jackknife estimates.
#pragma once

#include "fenwix/formats/format.h"
#include "fenwix/structure/accum.h"

namespace fw::structure::accum {

using fw::eng::TextOut;

void writePlotHead(TextOut& out);
// Size m: "X" at round(0.6 A) + 1, "O" at round(60 D) + 1 on a line of 68.
void writePlotLine(TextOut& out, int m, float avgSpecies, float avgDistance);
void writePlotFoot(TextOut& out);
void writeTableHead(TextOut& out);
void writeTableFoot(TextOut& out);
// `p`: the columns of the matrix.
void writeEstimates(TextOut& out, const Jackknife& j, int p);

}  // namespace fw::structure::accum
