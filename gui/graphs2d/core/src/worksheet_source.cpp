// The graph kit's matrix source on the shell's paged worksheets.
#include "fenwix/graph/worksheet_source.h"

namespace fw::graph {

std::optional<MatrixHeader> WorksheetMatrixSource::OpenMatrix(MatrixWhich which) const {
  const model::WkSheet* sheet = lookup_ ? lookup_(which) : nullptr;
  if (!sheet) return std::nullopt;
  MatrixHeader h;
  h.NumRows = sheet->Params.NumRows;
  h.NumCols = sheet->Params.NumCols;
  h.ColNames = text::sheetTexts(sheet->Params.ColNames);
  h.ColTypes = sheet->Params.ColTypes;
  return h;
}

bool WorksheetMatrixSource::ReadMatrix(MatrixWhich which, std::vector<MatrixRow>& rows,
                                       std::string& message) {
  rows.clear();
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
  rows.resize(data.rows.size());
  for (std::size_t i = 0; i < data.rows.size(); ++i)
    if (data.rows[i].size() > 1) rows[i].assign(data.rows[i].begin() + 1, data.rows[i].end());
  return true;
}

}  // namespace fw::graph
