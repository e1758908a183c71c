// The file formats of the import and export commands and the checks and enabling rules of
// their format dialogs, without windows.
#include "fenwix/dialogs/import_export_fields.h"

#include <gtest/gtest.h>

namespace fw::dialogs {
namespace {

// Checks the format lookup, the preselection by file name, and the field tables of the format
// dialogs, with no file opened. Format codes 0 to 5 are the shared key: FormatInfo, FormatFilter
// and FormatDefaultExt are asked with the same code and must agree on one row. For the dialogs,
// Values builds the texts for a table, ValidateFields names the first one refused, and StoreFields
// writes them into the settings record. The enabling rules at the end are plain functions of the
// dialog's state.
TEST(ImportExportFormats, EnginesNamesAndFiltersByFormatCode) {
  struct Row {
    int code;
    const char* title;
    // Null for the workbook format, which names no engine in either direction.
    const char* importEngine;
    // Import and export can have different help pages, as codes 1 and 3 do.
    int importHelp, exportHelp;
    const char* filter;
    const char* ext;
  };
  // Label and pattern alternate between the bars, and the four rows that share this text also have
  // txt as default extension.
  const char* text = "Text file (*.txt)|*.txt|All files (*.*)|*.*";
  const Row rows[] = {
      {0, "Old FENWIX", "PORTER", 10023, 10023, text, "txt"},
      {1, "Compact Data", "DIGEST", 10012, 1031, text, "txt"},
      {2, "Condensed", "PORTER", 10026, 10026, text, "txt"},
      {3, "Database", "PORTER", 10028, 1032, text, "txt"},
      {4, "Comma-delimited", "PORTER", 10029, 10029,
       "Comma-delimited (*.csv)|*.csv|Text file (*.txt)|*.txt|All files (*.*)|*.*", "csv"},
      {5, "Excel Spreadsheet", nullptr, 10025, 10025,
       "Excel workbook (*.xlsx)|*.xlsx|Excel 97-2003 workbook (*.xls)|*.xls|All files (*.*)|*.*",
       "xlsx"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const FileFormatInfo* f = FormatInfo(r.code);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->titleName, r.title);
    // Null is replaced by an empty text on both sides, because building a std::string from a null
    // pointer is undefined.
    EXPECT_EQ(std::string(f->importEngine ? f->importEngine : ""),
              std::string(r.importEngine ? r.importEngine : ""));
    EXPECT_EQ(f->importHelpContext, r.importHelp);
    EXPECT_EQ(f->exportHelpContext, r.exportHelp);
    EXPECT_EQ(FormatFilter(r.code), r.filter);
    EXPECT_EQ(FormatDefaultExt(r.code), r.ext);
    // Export uses PORTER for codes 0 to 4, also for code 1, whose import runs DIGEST.
    EXPECT_EQ(std::string(f->exportEngine ? f->exportEngine : ""), r.code < 5 ? "PORTER" : "");
  }
  // Codes just outside 0 to 5 give null, so a caller must test the pointer before reading a row.
  EXPECT_EQ(FormatInfo(-1), nullptr);
  EXPECT_EQ(FormatInfo(6), nullptr);
}

TEST(ImportExportFormats, WorkbookPreselectedOnlyForTheLowerCaseExtension) {
  // A workbook extension overrides the format passed in, here 4, with 5; otherwise that format
  // comes back unchanged.
  EXPECT_EQ(PreselectedFormat(4, "/data/plots.xls"), 5);
  EXPECT_EQ(PreselectedFormat(4, "/data/plots.xlsx"), 5);
  EXPECT_EQ(PreselectedFormat(4, "/data/plots.XLS"), 4);
  // Only the end of the name counts, so .xls.txt is no workbook, and neither is a file inside a
  // folder called old.xls.
  EXPECT_EQ(PreselectedFormat(0, "/data/plots.xls.txt"), 0);
  EXPECT_EQ(PreselectedFormat(2, "/data/old.xls/plots"), 2);
  EXPECT_EQ(PreselectedFormat(3, ""), 3);
}

// Builds one text per table entry, in table order as ValidateFields expects. Entries not named in
// the set hold "0", and a control name that is not in the table changes nothing, so names must be
// spelled exactly as there.
std::vector<std::string> Values(std::span<const FieldSpec> table,
                                std::initializer_list<std::pair<const char*, const char*>> set) {
  std::vector<std::string> out(table.size(), "0");
  for (const auto& [control, value] : set)
    for (std::size_t i = 0; i < table.size(); ++i)
      if (std::string_view(table[i].control) == control) out[i] = value;
  return out;
}

// Returns the table size, which is no valid position, when the control is missing, so a misspelt
// name cannot pass for field 0. The names are compared as string_view because == on two char
// pointers would compare addresses.
std::size_t IndexOf(std::span<const FieldSpec> table, const char* control) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (std::string_view(table[i].control) == control) return i;
  return table.size();
}

TEST(FormatDialogFields, FirstFailureInDialogOrder) {
  const model::NumberLocale dot{'.', 0};
  struct Case {
    // A view only; the table it points to must outlive the case.
    std::span<const FieldSpec> table;
    std::vector<std::string> values;
    const char* failing;  // nullptr: accepted
    const char* message;
  };
  const auto compact = CompactSetupFields();
  const auto trees = TreeDataFields();
  const auto list = ImportListFields();
  // With both names blank the row name is reported, being first in the dialog. A blank quadrat
  // size gets the range message, not "Entry is blank". Both ends of a range belong to it: 10000000
  // and 0 are accepted, 10001 is not.
  const Case cases[] = {
      {compact, Values(compact, {{"RowNameEdit", "  "}, {"ColNameEdit", ""}}), "RowNameEdit",
       "Entry is blank"},
      {compact, Values(compact, {{"RowNameEdit", "plots"}, {"ColNameEdit", " "}}), "ColNameEdit",
       "Entry is blank"},
      {compact, Values(compact, {{"RowNameEdit", "plots"}, {"ColNameEdit", "species"}}), nullptr,
       ""},
      {trees, Values(trees, {{"QuadratSizeEdit", "0"}, {"TreeCutoffEdit", "5"}}), "QuadratSizeEdit",
       "Value not in the range\n\n0.000001 to 10000000"},
      {trees, Values(trees, {{"QuadratSizeEdit", ""}, {"TreeCutoffEdit", "5"}}), "QuadratSizeEdit",
       "Value not in the range\n\n0.000001 to 10000000"},
      {trees, Values(trees, {{"QuadratSizeEdit", "0.04"}, {"TreeCutoffEdit", "10001"}}),
       "TreeCutoffEdit", "Value not in the range\n\n0 to 10000"},
      {trees, Values(trees, {{"QuadratSizeEdit", "10000000"}, {"TreeCutoffEdit", "0"}}), nullptr,
       ""},
      {list, Values(list, {{"RowsEdit", ""}, {"ColsEdit", "species"}}), "RowsEdit",
       "Entry is blank"},
      {list, Values(list, {{"RowsEdit", "plots"}, {"ColsEdit", ""}}), "ColsEdit", "Entry is blank"},
  };
  for (const Case& c : cases) {
    const auto err =
        ValidateFields(c.table, c.values, std::vector<bool>(c.table.size(), true), dot);
    if (!c.failing) {
      // The message is read only if the expectation fails, which is when an error exists; an empty
      // result is never dereferenced.
      EXPECT_FALSE(err) << err->message;
      continue;
    }
    // ASSERT leaves the test here, since the next lines read through err.
    ASSERT_TRUE(err) << c.failing;
    EXPECT_EQ(err->field, IndexOf(c.table, c.failing));
    EXPECT_EQ(err->message, c.message);
  }
}

TEST(FormatDialogFields, NamesCutToEightAndTheTwoSpeciesListRecordsKeptApart) {
  model::AnalysisOptions o;
  const auto table = CompactSetupFields();
  // Outer blanks go before the cut to eight characters: "stands of trees" becomes "stands o",
  // whereas cutting first would leave only "stands".
  auto values = Values(table, {{"RowNameEdit", "  stands of trees "},
                               {"ColNameEdit", "lichens"},
                               {"DataTypeGroup", "2"},
                               {"SpeciesListCheckBox", "1"}});
  StoreFields(table, values, std::vector<bool>(table.size(), true), o);
  EXPECT_EQ(o.ImportOptions.ImportRowName.str(), "stands o");
  EXPECT_EQ(o.ImportOptions.ImportColName.str(), "lichens");
  EXPECT_EQ(o.ImportOptions.ImportDataType, 2);
  EXPECT_EQ(o.ImportOptions.SpeciesList, 1);
  EXPECT_EQ(o.CompactOptions.SpeciesList, 0);  // the summary's own record
}

TEST(FormatDialogFields, EnablingRulesOfTheListDialogs) {
  EXPECT_TRUE(FirstLineEnabled(0));
  EXPECT_FALSE(FirstLineEnabled(1));
  // Contents are disabled in just one of the four combinations, 0 with true.
  EXPECT_FALSE(ContentsEnabled(0, true));
  EXPECT_TRUE(ContentsEnabled(0, false));
  EXPECT_TRUE(ContentsEnabled(1, true));
  EXPECT_TRUE(ContentsEnabled(1, false));
  // Numbers are disabled only when both arguments are true; either one being false is enough to
  // enable them.
  EXPECT_FALSE(NumbersEnabled(true, true));
  EXPECT_TRUE(NumbersEnabled(true, false));
  EXPECT_TRUE(NumbersEnabled(false, true));  // a list export after a compact one
}

}  // namespace
}  // namespace fw::dialogs
