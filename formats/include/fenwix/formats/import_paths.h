// Every way a number typed as text enters a worksheet the program keeps: each import of a
// file (by the engine that reads it, or by the program itself) and the matrix window's
// cells, typed or pasted. Each keeps the number as typed in the worksheet's double, so that
// a group code single precision cannot hold (20240115) stays that code and the engines and
// windows that read it can refuse it by name. The import commands, PORTER's file types and
// the test that walks every path read this one list; the compiler holds it to the kinds.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace fw::imports {

enum class ImportKind : int {
  OldMatrix,
  Compact,
  Condensed,
  List,
  CommaDelimited,
  AddInExchange,  // the add-in's comma-delimited file, read back without a report
  Workbook,
  MatrixCell,  // typed or pasted into the matrix window, then saved
  Count
};
inline constexpr std::size_t kImportKindCount = static_cast<std::size_t>(ImportKind::Count);

struct ImportPath {
  ImportKind kind;
  std::string_view name;
  // The engine that reads the file; empty where the program reads it itself.
  std::string_view engine;
  // The item of File > Import Matrix's "File Format" group (fw::dialogs::FileFormat); -1
  // where the path is none of them.
  int formatItem;
  // The FileType option as PORTER reads it; 0 where PORTER does not read the file.
  int porterFileType;
};

inline constexpr std::array<ImportPath, kImportKindCount> kImportPaths{{
    {ImportKind::OldMatrix, "old format", "PORTER", 0, 1},
    {ImportKind::Compact, "compact data", "DIGEST", 1, 0},
    {ImportKind::Condensed, "condensed", "PORTER", 2, 3},
    {ImportKind::List, "list (database)", "PORTER", 3, 4},
    {ImportKind::CommaDelimited, "comma-delimited", "PORTER", 4, 5},
    {ImportKind::AddInExchange, "add-in exchange", "PORTER", -1, 6},
    {ImportKind::Workbook, "workbook", "", 5, 0},
    {ImportKind::MatrixCell, "matrix window cell", "", -1, 0},
}};

constexpr const ImportPath& importPath(ImportKind kind) {
  return kImportPaths[static_cast<std::size_t>(kind)];
}

namespace detail {
// Each entry sits at its kind's place: a kind added without its entry leaves a place
// value-initialized (OldMatrix), which fails here.
constexpr bool entriesAtTheirKinds() {
  for (std::size_t k = 0; k < kImportPaths.size(); ++k)
    if (kImportPaths[k].kind != static_cast<ImportKind>(k) || kImportPaths[k].name.empty())
      return false;
  return true;
}
}  // namespace detail
static_assert(detail::entriesAtTheirKinds(), "kImportPaths must list every ImportKind in order");

// The path PORTER reads for its FileType option, or null.
constexpr const ImportPath* porterImport(int fileType) {
  for (const ImportPath& p : kImportPaths)
    if (p.porterFileType != 0 && p.porterFileType == fileType) return &p;
  return nullptr;
}

}  // namespace fw::imports
