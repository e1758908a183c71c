// Every way a worksheet's values leave for a file or a new worksheet without being computed
// on: each export of a file (by the engine that writes it, or by the program itself), and
// each run that writes back values it moved or left as they were (MODIFY's untouched
// columns, identity steps, transposition, deletions, sampling and appending; the shuffle;
// the cluster groups added to the second matrix; the nestedness's sorted matrix). Each writes
// a value as the worksheet holds it (its double, fw::eng::Matrix::held) where the format can
// hold it, so that 20240115 and 0.1 leave as they came; a form that writes fewer digits
// (the list's and compact's 12 columns) names in its report each whole number it cuts. PORTER's
// file types, MODIFY's operations and the test that walks every path read this one list; the
// compiler holds it to the kinds, and each file's reading back to the import of its format.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "fenwix/formats/import_paths.h"

namespace fw::exports {

enum class ExportKind : int {
  OldMatrix,
  Compact,
  Condensed,
  List,
  CommaDelimited,
  AddInExchange,    // the add-in's comma-delimited file, written without a report
  SecondStage,      // DECO.FIL, the condensed file DCA, RA and TWINSPAN read
  Workbook,         // File > Export to a workbook, by the program itself
  ModifyUntouched,  // the columns a transformation was not asked to change
  ModifyIdentity,   // a power of 1, a product with 1, a sum with 0
  ModifyTranspose,
  ModifyDeleteRows,  // named rows of both matrices
  ModifyDeleteColumns,
  ModifySample,
  ModifyAppend,
  Shuffle,        // JUMBLE's values within columns
  ClusterGroups,  // the second matrix written again with the groups beside it
  SortedMatrix,   // NESTEDNESS's matrix sorted by presences
  Count
};
inline constexpr std::size_t kExportKindCount = static_cast<std::size_t>(ExportKind::Count);

// What the values leave as: a file of a format that an import reads back, or a worksheet.
enum class LeavesAs : int { File, Worksheet };

struct ExportPath {
  ExportKind kind;
  std::string_view name;
  // The engine that writes it; empty where the program writes it itself.
  std::string_view engine;
  LeavesAs leaves;
  // The import that reads the file back (a worksheet is read as it is).
  imports::ImportKind readBack;
  // The FileType option as PORTER reads it; 0 where PORTER does not write the file.
  int porterFileType;
  // MODIFY's TransOption; 0 where the path is no MODIFY operation.
  int modifyOption;
};

inline constexpr std::array<ExportPath, kExportKindCount> kExportPaths{{
    {ExportKind::OldMatrix, "old format", "PORTER", LeavesAs::File, imports::ImportKind::OldMatrix,
     1, 0},
    {ExportKind::Compact, "compact data", "PORTER", LeavesAs::File, imports::ImportKind::Compact, 2,
     0},
    {ExportKind::Condensed, "condensed", "PORTER", LeavesAs::File, imports::ImportKind::Condensed,
     3, 0},
    {ExportKind::List, "list (database)", "PORTER", LeavesAs::File, imports::ImportKind::List, 4,
     0},
    {ExportKind::CommaDelimited, "comma-delimited", "PORTER", LeavesAs::File,
     imports::ImportKind::CommaDelimited, 5, 0},
    {ExportKind::AddInExchange, "add-in exchange", "PORTER", LeavesAs::File,
     imports::ImportKind::AddInExchange, 6, 0},
    // Written as PORTER's condensed file type for the second stage that follows.
    {ExportKind::SecondStage, "second stage's condensed file", "PORTER", LeavesAs::File,
     imports::ImportKind::Condensed, 0, 0},
    {ExportKind::Workbook, "workbook", "", LeavesAs::File, imports::ImportKind::Workbook, 0, 0},
    {ExportKind::ModifyUntouched, "columns a transformation leaves", "MODIFY", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 2},
    {ExportKind::ModifyIdentity, "identity steps", "MODIFY", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 22},
    {ExportKind::ModifyTranspose, "transposition", "MODIFY", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 18},
    {ExportKind::ModifyDeleteRows, "deletion of rows of both matrices", "MODIFY",
     LeavesAs::Worksheet, imports::ImportKind::MatrixCell, 0, 21},
    {ExportKind::ModifyDeleteColumns, "deletion of sparse columns", "MODIFY", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 20},
    {ExportKind::ModifySample, "sampling of rows", "MODIFY", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 19},
    {ExportKind::ModifyAppend, "appending a matrix", "MODIFY", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 24},
    {ExportKind::Shuffle, "shuffle within columns", "JUMBLE", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 0},
    {ExportKind::ClusterGroups, "cluster groups added to the second matrix", "LINKAGE",
     LeavesAs::Worksheet, imports::ImportKind::MatrixCell, 0, 0},
    {ExportKind::SortedMatrix, "nestedness's sorted matrix", "NESTEDNESS", LeavesAs::Worksheet,
     imports::ImportKind::MatrixCell, 0, 0},
}};

constexpr const ExportPath& exportPath(ExportKind kind) {
  return kExportPaths[static_cast<std::size_t>(kind)];
}

namespace detail {
// Each entry sits at its kind's place: a kind added without its entry leaves a place
// value-initialized (OldMatrix), which fails here; a file is read back by the import of its
// own format, which PORTER's types share.
constexpr bool entriesAtTheirKinds() {
  for (std::size_t k = 0; k < kExportPaths.size(); ++k) {
    const ExportPath& p = kExportPaths[k];
    if (p.kind != static_cast<ExportKind>(k) || p.name.empty()) return false;
    if (p.porterFileType != 0 && p.porterFileType != 2 &&
        imports::importPath(p.readBack).porterFileType != p.porterFileType)
      return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::entriesAtTheirKinds(), "kExportPaths must list every ExportKind in order");

// The path PORTER writes for its FileType option, or null.
constexpr const ExportPath* porterExport(int fileType) {
  for (const ExportPath& p : kExportPaths)
    if (p.porterFileType != 0 && p.porterFileType == fileType) return &p;
  return nullptr;
}

// Whether MODIFY's operation `option` is on the list: the operations that move values or
// leave some as they are.
constexpr bool modifyListed(int option) {
  for (const ExportPath& p : kExportPaths)
    if (p.modifyOption == option) return true;
  return false;
}

}  // namespace fw::exports
