// The distance matrix engine's settings, decoded from the options file, and the
// codes of its outputs. Shared by the run, the result-file report and the
// spreadsheet writers of the engine.
#pragma once

#include <string>

namespace fw::summary::pairwise {

// DistanceMatrixFormat as the options file holds it; any other value lists by names.
enum class PairFormat : int { Full = 1, ListByNumbers = 2, ListByNames = 3 };
// SpreadsheetFileType as the options file holds it; any other value writes no file.
enum class SheetType : int { None = 0, Worksheet = 1, CommaDelimited = 2 };

struct Settings {
  std::string description;   // 80 characters
  bool resultOutput = true;  // WriteTo is not 2
  bool sheetOutput = true;   // WriteTo is not 1
  bool headerRows = false;   // IncludeFENWIXHeader less one
  SheetType sheetType = SheetType::None;
  int sheetTypeCode = 0;  // as read, for the options summary
  std::string sheetPath;  // WriteSpreadsheetFile without surrounding blanks
  PairFormat format = PairFormat::ListByNames;
  bool correlation = false;  // DistanceCorrelation less one
  int measure = 1;           // Distance, 6 whenever correlations are asked for
};

}  // namespace fw::summary::pairwise
