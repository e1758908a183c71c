// The file formats and the field tables of the format dialogs (see import_export_fields.h).
#include "fenwix/dialogs/import_export_fields.h"

#include "fenwix/formats/import_paths.h"
#include "field_makers.h"

namespace fw::dialogs {
namespace {

using K = FieldKind;
using F = KeyFilter;
using makers::choice;
using makers::flag;
using makers::kNameLength;
using makers::name;

// Describes the file formats by code and binds the format dialogs' controls to their options. A
// code indexes kFormats for its names and engines, and through FileFormat it also selects the file
// filter and the default extension. Compile-time checks hold the table to the choices of the
// FileType option and to the list of import paths, so a new format has to be added to all of them
// together.
constexpr int kImportSpeciesListRecord = 50;  // the "SpeciesList" record of the compact import

// A row's position is its format code: FormatInfo indexes by it and the FileType radio group
// stores it, so moving a row changes the meaning of stored options.
constexpr auto kFormats = std::to_array<FileFormatInfo>({
    {"Old FENWIX", "Old FENWIX", 10023, 10023, "PORTER", "PORTER"},
    {"Compact", "Compact Data", 10012, 1031, "DIGEST", "PORTER"},
    {"DECORANA/TWINSPAN Condensed", "Condensed", 10026, 10026, "PORTER", "PORTER"},
    {"List (Database)", "Database", 10028, 1032, "PORTER", "PORTER"},
    {"Comma-Separated-Values (Spreadsheet)", "Comma-delimited", 10029, 10029, "PORTER", "PORTER"},
    {"Excel Spreadsheet", "Excel Spreadsheet", 10025, 10025, nullptr, nullptr},
});
// FormatInfo checks a code against kFileFormatCount and not against the array, so a shorter table
// would be read past its end.
static_assert(kFormats.size() == kFileFormatCount &&
              kFileFormatCount == opt::choiceOf("FileType").count);

// Every format the import offers is a path of the import list, read by the engine the list
// names (none: the program reads it), and every path of the list that is a format is offered.
constexpr bool formatsAreImportPaths() {
  std::array<bool, kFileFormatCount> listed{};
  for (const imports::ImportPath& p : imports::kImportPaths) {
    // A negative item marks a path that is not a format; it must be skipped before the cast to
    // size_t, which would turn it into a huge index.
    if (p.formatItem < 0) continue;
    if (p.formatItem >= kFileFormatCount) return false;
    const char* engine = kFormats[static_cast<std::size_t>(p.formatItem)].importEngine;
    // A null engine is compared as an empty name, since making a string_view from a null pointer
    // is undefined.
    if (std::string_view(engine ? engine : "") != p.engine) return false;
    listed[static_cast<std::size_t>(p.formatItem)] = true;
  }
  // The loop above finds paths that disagree with the table; this one finds a format that no path
  // mentions.
  for (const bool l : listed)
    if (!l) return false;
  return true;
}
static_assert(formatsAreImportPaths(), "kFormats and fw::imports::kImportPaths disagree");

constexpr auto kFileTypeFields =
    std::to_array<FieldSpec>({choice("FileFormatRadioGroup", "FileType")});

constexpr auto kCompactSetupFields = std::to_array<FieldSpec>({
    name("RowNameEdit", "ImportRowName"),
    name("ColNameEdit", "ImportColName"),
    choice("DataTypeGroup", "ImportDataType"),
    flag("AggregateCheckBox", "ImportAggregate"),
    makers::flagOfRecord("SpeciesListCheckBox", kImportSpeciesListRecord),
});

// TreeCutoffEdit has no key filter, so a wrong character can be typed there and is caught only
// when the whole text is checked.
constexpr auto kTreeDataFields = std::to_array<FieldSpec>({
    RangedField("QuadratSizeEdit", "QuadratSize", F::Real, kNameLength),
    RangedField("TreeCutoffEdit", "TreeCutOff", F::None, kNameLength),
    choice("UnitsRadioGroup", "TreeDataUnits"),
    flag("ExcludeTreesCheckBox", "ExcludeTrees"),
});

constexpr auto kTreeMainFields =
    std::to_array<FieldSpec>({choice("TreeDataRadioGroup", "TreeDataMain")});

constexpr auto kImportListFields = std::to_array<FieldSpec>({
    name("RowsEdit", "ImpDbsRows"),
    name("ColsEdit", "ImpDbsCols"),
    choice("MethodRadioGroup", "ImpDbsMethod"),
    flag("FirstLineCheckBox", "ImpDbsFirstLine"),
    flag("TabCheckBox", "ImpDbsTab"),
    flag("CommaCheckBox", "ImpDbsComma"),
    flag("SemicolonCheckBox", "ImpDbsSemicolon"),
    flag("SpaceCheckBox", "ImpDbsSpace"),
    flag("DoubleQuotesCheckBox", "ImpDbsDoubleQuotes"),
    flag("SingleQuotesCheckBox", "ImpDbsSingleQuotes"),
});

constexpr auto kExportListFields = std::to_array<FieldSpec>({
    choice("NumbersRadioGroup", "ExpDbsNumbers"),
    choice("DelimiterRadioGroup", "ExpDbsDelimiter"),
    flag("QuotedStringsCheckBox", "ExpDbsQuotedStrings"),
    flag("OmitZerosCheckBox", "ExpDbsOmitZeros"),
    flag("SingleLineCheckBox", "ExpSingleLine"),
});

}  // namespace

const FileFormatInfo* FormatInfo(int code) {
  // Gives null for a code outside the table, so callers must test the result. A pointer that is
  // returned refers to static data and stays valid.
  return code >= 0 && code < kFileFormatCount ? &kFormats[static_cast<std::size_t>(code)] : nullptr;
}

std::string FormatFilter(int code, FileDirection direction) {
  // Descriptions and patterns alternate between the bars. A code with no case of its own, a
  // negative one included, gets the text filter.
  switch (static_cast<FileFormat>(code)) {
    case FileFormat::CommaDelimited:
      return "Comma-delimited (*.csv)|*.csv|Text file (*.txt)|*.txt|All files (*.*)|*.*";
    case FileFormat::Excel:
      // Older workbooks are read, but written only in the current format.
      if (direction == FileDirection::Export) return "Excel workbook (*.xlsx)|*.xlsx";
      return "Excel workbook (*.xlsx)|*.xlsx|Excel 97-2003 workbook (*.xls)|*.xls|All files "
             "(*.*)|*.*";
    default:
      return "Text file (*.txt)|*.txt|All files (*.*)|*.*";
  }
}

std::string FormatDefaultExt(int code) {
  // Each extension is that of the first pattern FormatFilter gives for the same code, so the two
  // functions must change together.
  switch (static_cast<FileFormat>(code)) {
    case FileFormat::CommaDelimited:
      return "csv";
    case FileFormat::Excel:
      return "xlsx";
    default:
      return "txt";
  }
}

bool IsOldWorkbookName(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  // Without this test the subtraction below would wrap around for a short name, and substr would
  // throw.
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  // Folds ASCII capitals in a copy, so "Old.XLS" matches; "new.xlsx" does not, because its last
  // four characters are "xlsx".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".xls";
}

int PreselectedFormat(int fileType, std::string_view lastFile) {
  const std::size_t slash = lastFile.find_last_of('/');
  const std::string_view name =
      slash == std::string_view::npos ? lastFile : lastFile.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A workbook extension outranks the stored type: with fileType 1, "plots.xlsx" gives the Excel
  // code, while "plots.txt" or a name without a dot gives 1. fileType is passed on without a range
  // check.
  if (dot != std::string_view::npos && (name.substr(dot) == ".xls" || name.substr(dot) == ".xlsx"))
    return static_cast<int>(FileFormat::Excel);
  return fileType;
}

std::span<const FieldSpec> FileTypeFields() { return kFileTypeFields; }
std::span<const FieldSpec> CompactSetupFields() { return kCompactSetupFields; }
std::span<const FieldSpec> TreeDataFields() { return kTreeDataFields; }
std::span<const FieldSpec> TreeMainFields() { return kTreeMainFields; }
std::span<const FieldSpec> ImportListFields() { return kImportListFields; }
std::span<const FieldSpec> ExportListFields() { return kExportListFields; }

}  // namespace fw::dialogs
