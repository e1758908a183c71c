// The Summary menu's commands: each shows its setup dialogs, asks the run description,
// guards the Result window (every run replaces RESULT.TXT) and hands its engine to the
// host's runner. A cancel anywhere runs nothing and keeps what earlier dialogs stored.
#pragma once

#include <string>

#include "fenwix/commands/command_host.h"

namespace fw::commands {

// Summary > Compact-Format Data Summary: the compact data file, the species file, the
// setup (and the tree-data dialog for a list of individual trees), then DIGEST.
void CompactFormat1Click(FileCommandHost& host);
// Summary > Row And Column Summary: MARGINS with the row and column summary.
void RowColumnSummaryClick(CommandHost& host);
// Summary > Outlier Analysis: MARGINS with the outlier analysis.
void OutlierAnalysisClick(CommandHost& host);
// Summary > Species-area Curves: ACCUM.
void Species1Click(CommandHost& host);
// Summary > Species Lists: the species file first, then the setup and ROSTER.
void SpeciesLists1Click(FileCommandHost& host);
// Summary > Write Distance Matrix: PAIRWISE, with the spreadsheet file asked for unless
// the matrix goes to the result file alone.
void WriteDistanceMatrixClick(FileCommandHost& host);

// The save dialog "Save Distance Matrix Spreadsheet As"; stores the file in
// "WriteSpreadsheetFile". A reserved working-file name or a file open in a window is
// refused with the choice to pick again; false when cancelled.
bool WriteSpreadsheetFileName(FileCommandHost& host);

// The rows of the main and the second matrix differ in number: the error text naming both.
std::string RowCountMismatchMessage(const gui::TChildParams& main, const gui::TChildParams& second);

}  // namespace fw::commands
