// The compact-format export: for each sample unit its name, then the species
// number and value of each species present, ended by a slash; the species numbers
// come from a species file whose 8-character codes match the column names.
#pragma once

#include <filesystem>

#include "fenwix/datamod/listformat.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/format.h"

namespace fw::datamod {

struct CompactExport {
  std::filesystem::path speciesFile;
  bool singleLine =
      false;  // one line a unit, comma delimited; else a name line, value lines and "/"
  NumberForm numbers = NumberForm::Real;  // the value form of the several-line layout
};

inline constexpr std::size_t kCompactLineLimit = 5410;

// WRCOMPACT: matches every column name with the species file, writing each name not
// found to `result`, then writes the rows to `out`. Returns 0 or the code in `err`
// (context 4): 1 the species file cannot be opened; the species file reader's own
// code (already reported, `err.reported` set); 25 a column name matching no species
// (nothing is written to `out`); 189 a one-line record longer than 5410
// characters; 50 cancelled. Write failures are left in `out` (TextOut::ok). Each value
// leaves as the worksheet holds it (Matrix::held): the one-line layout in the shortest digits
// that give it back, the other in the form asked for, whose whole numbers written with fewer
// digits than they have `cut` counts. The integer form leaves out a value that truncates to
// 0; `truncated` counts them.
int writeCompact(const fw::eng::Matrix& m, const CompactExport& opt, fw::eng::TextOut& out,
                 fw::eng::TextOut& result, fw::eng::ProgressSink& progress, int& lastPos,
                 fw::eng::EngineError& err, Truncated& truncated, CutWhole& cut);

}  // namespace fw::datamod
