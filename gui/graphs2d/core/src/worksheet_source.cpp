// The graph kit's matrix source on the shell's paged worksheets.
#include "fenwix/graph/worksheet_source.h"

namespace fw::graph {

// Only the sheet's parameters are used, so no cells are read here. The result is empty when no
// lookup is set or it finds no sheet.
std::optional<MatrixHeader> WorksheetMatrixSource::OpenMatrix(MatrixWhich which) const {
  const model::WkSheet* sheet = lookup_ ? lookup_(which) : nullptr;
  if (!sheet) return std::nullopt;
  MatrixHeader h;
  h.NumRows = sheet->Params.NumRows;
  h.NumCols = sheet->Params.NumCols;
  h.ColNames = text::sheetTexts(sheet->Params.ColNames);
  h.ColTypes = sheet->Params.ColTypes;
  h.Stamp = {sheet->Scan, sheet->WkFileName.string()};
  return h;
}

bool WorksheetMatrixSource::ReadMatrix(MatrixWhich which, MatrixContents& contents,
                                       std::string& message) {
  // Cleared before anything can fail, so a caller never sees the previous matrix after an error. A
  // missing sheet returns false without touching the message; the read failures below set one.
  contents = {};
  const model::WkSheet* sheet = lookup_ ? lookup_(which) : nullptr;
  if (!sheet) return false;
  model::MatrixData data;
  model::BadCell bad;
  switch (sheet->ReadMatrix(data, &bad)) {
    case model::ReadMatrixStatus::Ok:
      break;
    case model::ReadMatrixStatus::NoFile:
      message = "Could not access " + sheet->WkFileName.string();
      return false;
    case model::ReadMatrixStatus::NotEnoughMemory:
      message = "Not enough memory";
      return false;
    case model::ReadMatrixStatus::OutsideTable:
      message = model::BadCellText(bad.kind);
      return false;
  }
  // The sheet keeps the name column's place as element 0 of every loaded row.
  std::vector<MatrixRow>& rows = contents.Rows;
  rows.resize(data.rows.size());
  // Dropping element 0 makes column indexes start at 0: a loaded row of {0, 3, 5} becomes {3, 5}.
  // A row with nothing after element 0 stays empty.
  for (std::size_t i = 0; i < data.rows.size(); ++i)
    if (data.rows[i].size() > 1) rows[i].assign(data.rows[i].begin() + 1, data.rows[i].end());
  if (!data.typed.empty()) {
    contents.Typed.resize(data.typed.size());
    for (std::size_t i = 0; i < data.typed.size(); ++i)
      if (data.typed[i].size() > 1)
        contents.Typed[i].assign(data.typed[i].begin() + 1, data.typed[i].end());
  }
  // This list is per column and has the same extra element 0, so column j is stored at j - 1. The
  // target is sized on the first pass, and a negative row marks a column with nothing to note,
  // whose entry keeps its defaults.
  for (std::size_t j = 1; j < data.beyondSingle.size(); ++j) {
    const model::MatrixData::BeyondSingle& b = data.beyondSingle[j];
    if (contents.BeyondSingle.empty()) contents.BeyondSingle.resize(data.beyondSingle.size() - 1);
    if (b.row < 0) continue;
    WholeBeyondSingle& note = contents.BeyondSingle[j - 1];
    note.Row = b.row;
    note.Value = b.value;
    if (static_cast<std::size_t>(b.row) < sheet->Params.RowNames.size())
      note.RowName = text::SheetText::fromBytes(sheet->Params.RowNames[std::size_t(b.row)]);
  }
  return true;
}

}  // namespace fw::graph
