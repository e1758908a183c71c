// File > Import Matrix and File > Export Matrix: the file-type dialog, the file chooser,
// the format's own dialogs, then the conversion engine through the host's runner, which
// offers the imported worksheet as the new matrix. Every choice is kept in the settings
// record, so the next import or export proposes the same format, folder and file; a
// cancel anywhere runs nothing and keeps what earlier dialogs stored.
#pragma once

#include <string>

#include "fenwix/commands/command_host.h"
#include "fenwix/dialogs/import_export_fields.h"

namespace fw::commands {

inline constexpr int kExcelColumnLimit = 230;

// File > Import Matrix > Main Matrix / Second Matrix.
void ImportMatrixClick(FileCommandHost& host, gui::ChildKind kind);
// The format's dialogs and the engine run, for the format in "FileType" and the file in
// "ImportName"; also the matrix open command's way to convert a file that is no worksheet.
void DoImport(FileCommandHost& host);
// The matrix open command's "Do you wish to convert?": the file-type dialog for `file`,
// then DoImport into matrix `kind`.
void ConvertToMatrix(FileCommandHost& host, gui::ChildKind kind, const std::string& file);
// File > Export Matrix > Main Matrix / Second Matrix; nothing while it is closed.
void DoExportClick(FileCommandHost& host, gui::ChildKind kind);

// The open and save dialogs of the commands; false when cancelled. A reserved working-file
// name (and, for an export, a file open in a window) is refused with the choice to pick again.
bool ImportFile(FileCommandHost& host, gui::ChildKind kind, const dialogs::FileFormatInfo& format,
                int code);
bool ExportFile(FileCommandHost& host, gui::ChildKind kind, const dialogs::FileFormatInfo& format,
                int code);
// The open dialog "Compact Species File"; stores the file in "SpeciesFile".
bool SpeciesFileName(FileCommandHost& host);

}  // namespace fw::commands
