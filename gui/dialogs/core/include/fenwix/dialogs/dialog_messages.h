// The messages of the setup dialogs and the analysis commands, in one place and in the
// system's own wording ("\n" is a line break). The range messages come from the input
// checks themselves.
#pragma once

#include <string>

#include "fenwix/formats/sheet_text.h"

namespace fw::dialogs::msg {

inline constexpr const char* kEntryIsBlank = "Entry is blank";
inline constexpr const char* kSecondMatrixRequired = "Second matrix required for this analysis.";
inline constexpr const char* kRowNamesNeedToMatch =
    "Row names need to match in same order, unless labeling from second matrix.";
inline constexpr const char* kTooManyColumnsForExcel =
    "Can not export matrix with more than 230 columns";
inline std::string OldWorkbookNotWritten(const std::string& file) {
  return file + "\nWorkbooks are written in the Excel workbook format (.xlsx) only.\n" +
         "Do you wish to select another file?";
}
// A compact export named as the species file it reads: the export would write over it.
inline std::string ExportIsSpeciesFile(const std::string& file) {
  return file + "\nis the species file that the compact export reads.\n" +
         "Do you wish to select another file?";
}
// An NMS scores output named as a calibration file the run reads: it would be written over.
inline std::string ScoresFileIsCalibrationFile(const std::string& file) {
  return file + "\nis a calibration file that NMS Scores reads.\n" +
         "Do you wish to select another file?";
}
inline constexpr const char* kRowsReduced = "Rows will be reduced. Data may be lost";
inline constexpr const char* kColumnsReduced = "Columns will be reduced. Data may be lost";
inline constexpr const char* kThreeAxesRequired = "3 axes are required for 3D ordination graphing.";

// The entity label and the names as the worksheets hold them; the messages are UTF-8.
inline std::string StandsDoNotMatch(const text::SheetText& rowEntity) {
  return "Main and second matrix " + text::toUtf8(rowEntity) + " do not match.";
}
inline std::string RowNameMismatch(const text::SheetText& rowEntity, std::size_t worksheetRow,
                                   const text::SheetText& mainName,
                                   const text::SheetText& secondName) {
  return text::toUtf8(rowEntity) + " row " + std::to_string(worksheetRow) + " name " +
         text::toUtf8(mainName) + " of main matrix doesn't match " + text::toUtf8(secondName) +
         " of second matrix.\n\n" + kRowNamesNeedToMatch;
}
inline std::string FewerThanThreeAxes(const std::string& fileName) {
  return fileName + " does not have at least 3 axes.\n" + kThreeAxesRequired;
}
inline std::string FileAccessError(const std::string& file) { return "File access error " + file; }
// A worksheet chosen where NMS Scores reads its calibration scores: the file reads, but it is
// no graph score file.
inline std::string CalibrationScoresWorksheet(const std::string& file) {
  return FileAccessError(file) +
         "\nThe file is a worksheet: the calibration scores are read from a graph score file "
         "(.gph), as the dialog's file type says. Choose the graph file of the NMS ordination "
         "of the calibration data set.";
}

}  // namespace fw::dialogs::msg
