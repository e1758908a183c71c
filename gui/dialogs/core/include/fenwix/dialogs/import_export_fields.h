// What the import and export commands and their format dialogs know without windows:
// the file formats (radio item, the name in dialog titles, help contexts, file filters),
// the engine each format runs, the field tables of the format dialogs and the rules
// that enable their controls. The format code is the settings variable "FileType".
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/dialogs/field_tables.h"
#include "fenwix/formats/held_rows.h"

namespace fw::dialogs {

enum class FileFormat : int {
  OldMatrix = 0,
  Compact = 1,
  Condensed = 2,
  List = 3,
  CommaDelimited = 4,
  Excel = 5,
};
// Whether `f` is one of the formats above: a format without its case does not build.
constexpr bool IsFileFormat(FileFormat f) {
  switch (f) {
    case FileFormat::OldMatrix:
    case FileFormat::Compact:
    case FileFormat::Condensed:
    case FileFormat::List:
    case FileFormat::CommaDelimited:
    case FileFormat::Excel:
      return true;
  }
  return false;
}
inline constexpr int kFileFormatCount = held::memberCount(IsFileFormat);

struct FileFormatInfo {
  const char* radioItem;  // the item of the "File Format" group
  const char* titleName;  // the name in the file dialogs' titles
  int importHelpContext;
  int exportHelpContext;
  const char* importEngine;  // nullptr: done inside the program
  const char* exportEngine;
};

// nullptr for a code outside 0..5.
const FileFormatInfo* FormatInfo(int code);

// The file dialogs' filter ("description|pattern" pairs joined with "|") and default
// extension of a format. An Excel export offers only the workbook format it writes
// (.xlsx); an import reads the older format (.xls) as well.
enum class FileDirection { Import, Export };
std::string FormatFilter(int code, FileDirection direction = FileDirection::Import);
std::string FormatDefaultExt(int code);
// A name that ends in ".xls", in any case: a workbook of the older format.
bool IsOldWorkbookName(std::string_view file);

// The file-type dialog preselects the workbook format when the last file's extension is
// ".xls" as written (".XLS" does not count); otherwise the format last used.
int PreselectedFormat(int fileType, std::string_view lastFile);

// Help contexts and captions of the dialogs.
inline constexpr int kImportFileTypeHelpContext = 1010;
inline constexpr int kExportFileTypeHelpContext = 1011;
inline constexpr int kCompactSetupHelpContext = 1012;
inline constexpr int kSpeciesFileHelpContext = 10013;
inline constexpr int kTreeDataHelpContext = 10018;
inline constexpr int kTreeMainHelpContext = 10022;
inline constexpr int kListFormatHelpContext = 10028;
inline constexpr int kCompactExportHelpContext = 1031;

// Field tables: declared by their list (field_tables.def).

// The list import: the first-line box is enabled only for "Create species spreadsheet"
// (method 0); the contents box for "Create list format spreadsheet", and for the species
// spreadsheet only while the field names are not read from the first line.
inline bool FirstLineEnabled(int method) { return method == 0; }
inline bool ContentsEnabled(int method, bool firstLine) {
  return method == 1 || (method == 0 && !firstLine);
}

// The list and compact export: the numbers group is disabled exactly while the
// single-line box is shown and checked.
inline bool NumbersEnabled(bool singleLineShown, bool singleLineChecked) {
  return !(singleLineShown && singleLineChecked);
}

}  // namespace fw::dialogs
