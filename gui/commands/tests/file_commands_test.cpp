// The import and export commands with a scripted host: the file-type dialog, the file
// chooser's titles, filters and proposals, the guards that let the user choose again, the
// format dialogs, and the run handed to the runner with the options file it would write.
#include "fenwix/commands/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <deque>
#include <new>

#include "fenwix/dialogs/format_forms.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/sheets/matrix_sheet.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;
using namespace fw::dialogs;  // the dialogs the commands show

// The options file's value line after a key line (the first record of that key).
// The file-type dialog answers with a format.
std::function<int(QDialog&)> ChooseFormat(int code) {
  return [code](QDialog& d) {
    static_cast<TFileTypeForm&>(d).FileFormatRadioGroup->SetItemIndex(code);
    return fwgui::PressOk(d);
  };
}

class ImportExport : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    host.paths.StartInFolder = dir.path().string() + "/";
  }
  // An open matrix window of kind `index` showing `file`.
  void Open(gui::ChildKind kind, const std::string& file, int numCols = 5) {
    host.open[kind] = true;
    host.children[kind].FileName = file;
    host.children[kind].NumCols = numCols;
  }
  std::string OptionsFile() const { return fwtest::readFile(dir / "FENWIX5.TMP"); }

  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(ImportExport, CommaDelimitedImportIntoTheMainMatrixRunsPorter) {
  host.options.ImportName = "/data/old/plots.txt";
  host.dialogs.script.push_back(ChooseFormat(4));
  host.files.answers.push_back(QStringLiteral("/data/new/sites.csv"));
  ImportMatrixClick(host, gui::ChildKind::Main);

  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TFileTypeForm"}));
  EXPECT_EQ(host.dialogs.titles[0], "Import File Type");
  ASSERT_EQ(host.files.asked.size(), 1u);
  const gui::FileDialogSpec& spec = host.files.asked[0];
  EXPECT_FALSE(host.files.saved[0]);
  EXPECT_EQ(spec.title, "Main Matrix Import Comma-delimited File Format From");
  EXPECT_EQ(spec.filter,
            "Comma-delimited (*.csv)|*.csv|Text file (*.txt)|*.txt|All files (*.*)|*.*");
  EXPECT_EQ(spec.defaultExt, "csv");
  EXPECT_EQ(spec.fileName, "plots");
  EXPECT_EQ(spec.folder, "/data/old/");
  EXPECT_EQ(spec.helpContext, 10029);
  EXPECT_EQ(host.current, gui::ChildKind::Main);
  EXPECT_EQ(host.paths.DefaultPath, "/data/new/");
  // The import may list the names it shortened or gave again in a report: the result text
  // is guarded first.
  EXPECT_EQ(host.guarded, (std::vector<gui::ChildKind>{gui::ChildKind::Result}));
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PORTER");
  const std::string file = OptionsFile();
  EXPECT_EQ(ValueOf(file, "ImportExportOption"), "1");
  EXPECT_EQ(ValueOf(file, "FileType"), "5");  // the format code plus one
  EXPECT_EQ(ValueOf(file, "ModifyOption"), "1");
  EXPECT_EQ(ValueOf(file, "ImportName"), "/data/new/sites.csv");
  EXPECT_EQ(ValueOf(file, "SummaryType"), "1");
}

TEST_F(ImportExport, OldFormatImportIntoTheSecondMatrixAfterAReservedName) {
  host.dialogs.script.push_back(ChooseFormat(0));
  host.files.answers = {QStringLiteral("/data/TEMP.WK1"), QStringLiteral("/data/old.txt")};
  host.messages.answers = {gui::mrYes};
  ImportMatrixClick(host, gui::ChildKind::Second);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0],
            "TEMP.WK1 is a reserved name used by FENWIX.\nDo you wish to select another file?");
  ASSERT_EQ(host.files.asked.size(), 2u);
  EXPECT_EQ(host.files.asked[1].title, "Second Matrix Import Old FENWIX File Format From");
  EXPECT_EQ(host.files.asked[1].filter, "Text file (*.txt)|*.txt|All files (*.*)|*.*");
  EXPECT_EQ(host.files.asked[1].helpContext, 10023);
  ASSERT_EQ(host.runs.size(), 1u);
  const std::string file = OptionsFile();
  EXPECT_EQ(ValueOf(file, "FileType"), "1");
  EXPECT_EQ(ValueOf(file, "ModifyOption"), "2");
  EXPECT_EQ(ValueOf(file, "ImportName"), "/data/old.txt");
}

TEST_F(ImportExport, CancelsRunNothing) {
  struct Case {
    const char* what;
    std::function<void()> script;
  };
  const Case cases[] = {
      {"file type", [] {}},
      {"file chooser", [this] { host.dialogs.script.push_back(ChooseFormat(4)); }},
      {"reserved name",
       [this] {
         host.dialogs.script.push_back(ChooseFormat(4));
         host.files.answers = {QStringLiteral("/data/FENWIX5.TMP")};
         host.messages.answers = {gui::mrCancel};
       }},
      {"result window",
       [this] {
         host.dialogs.script.push_back(ChooseFormat(0));  // an import with a report
         host.files.answers = {QStringLiteral("/data/a.txt")};
         host.refuseGuard = true;
       }},
      {"list format",
       [this] {
         host.dialogs.script.push_back(ChooseFormat(3));
         host.files.answers = {QStringLiteral("/data/a.txt")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.refuseGuard = false;
    c.script();
    ImportMatrixClick(host, gui::ChildKind::Main);
    EXPECT_TRUE(host.runs.empty());
    host.dialogs.script.clear();
    host.files.answers.clear();
  }
}

// A workbook is converted in the program: the second matrix's import writes TEMP2.WK1 in
// the start-in folder and offers it; the export of that worksheet reads back the same cells.
TEST_F(ImportExport, WorkbookImportAndExportWithoutAnEngine) {
  host.options.FileType = 4;
  host.options.ImportName = "/data/book.xls";
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TFileTypeForm&>(d);
    EXPECT_EQ(f.FileFormatRadioGroup->ItemIndex(), 5);
    EXPECT_TRUE(f.FileFormatRadioGroup->Button(5)->isEnabled());
    return fwgui::PressOk(d);
  });
  const fs::path book = fwtest::sourceDir() / "sheets/tests/data/made_elsewhere.xlsx";
  host.files.answers = {QString::fromStdString(book.string())};
  ImportMatrixClick(host, gui::ChildKind::Second);
  ASSERT_EQ(host.files.asked.size(), 1u);
  EXPECT_EQ(
      host.files.asked[0].filter,
      "Excel workbook (*.xlsx)|*.xlsx|Excel 97-2003 workbook (*.xls)|*.xls|All files (*.*)|*.*");
  EXPECT_TRUE(host.runs.empty());
  EXPECT_TRUE(host.messages.shown.empty());
  EXPECT_EQ(host.offered, std::vector<gui::ChildKind>{gui::ChildKind::Second});
  const std::string imported = fwtest::readFile(dir / "TEMP2.WK1");
  EXPECT_NE(imported.find("ACRU"), std::string::npos);

  // The export offers the format it writes; a name of the older format is refused and
  // another asked for in the same dialog, so that no .xlsx file is written under an .xls name.
  Open(gui::ChildKind::Main, (dir / "TEMP2.WK1").string());
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "out.XLS").string()),
                        QString::fromStdString((dir / "out.xlsx").string())};
  host.messages.answers = {gui::mrYes};
  DoExportClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.files.asked.size(), 2u);
  EXPECT_EQ(host.files.asked[1].filter, "Excel workbook (*.xlsx)|*.xlsx");
  EXPECT_EQ(host.files.asked[1].defaultExt, "xlsx");
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_TRUE(host.messages.shown[0].contains("written in the Excel workbook format (.xlsx) only"));
  EXPECT_FALSE(fs::exists(dir / "out.XLS"));
  ASSERT_TRUE(fs::exists(dir / "out.xlsx"));
  host.messages.shown.clear();
  host.options.ImportName = (dir / "out.xlsx").string();
  host.options.ModifyOption = 0;
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "out.xlsx").string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  EXPECT_EQ(fwtest::readFile(dir / "TEMP.WK1"), imported);
}

// A workbook whose names agree in their first 8 characters imports with a short name for
// each, and a name given again with a name of its own; the user is shown every shortened
// name beside its full name, and every name given again with its place.
TEST_F(ImportExport, AWorkbookImportListsTheNamesItShortened) {
  sheets::Sheet sheet;
  const auto cell = [&](int row, int col, const std::string& text) {
    sheets::SheetCell c;
    c.row = row;
    c.col = col;
    c.text = text;
    sheet.cells.push_back(c);
  };
  cell(0, 0, "2");
  cell(0, 1, "Plots");
  cell(1, 0, "2");
  cell(1, 1, "Species");
  cell(2, 1, "Q");
  cell(2, 2, "Q");
  cell(3, 1, "Agrostis_capillaris");
  cell(3, 2, "Agrostis_stolonifera");
  cell(4, 0, "P1");
  cell(4, 1, "5");
  cell(4, 2, "2");
  cell(5, 0, "P1 ");
  cell(5, 1, "0");
  cell(5, 2, "3");
  std::string error;
  ASSERT_TRUE(sheets::WriteXlsx(dir / "long.xlsx", "long", sheet, error)) << error;
  host.options.ModifyOption = 0;
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "long.xlsx").string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0].toStdString(),
            "The analyses keep 8 characters of a name: names that are longer got short names, "
            "and names given more than once got names of their own.\r\r"
            "Row names given more than once, and the names they get:\r"
            "     P1~1      P1  (row 2, the name of row 1)\r\r"
            "Column names longer than 8 characters, and the short names they get:\r"
            "     Agrost~1  Agrostis_capillaris\r"
            "     Agrost~2  Agrostis_stolonifera");
  EXPECT_EQ(host.offered, std::vector<gui::ChildKind>{gui::ChildKind::Main});
  const std::string imported = fwtest::readFile(dir / "TEMP.WK1");
  EXPECT_NE(imported.find("Agrost~2"), std::string::npos);
  EXPECT_EQ(imported.find("Agrostis_"), std::string::npos);
}

// A workbook import never takes its new matrix's file from under a matrix window that shows
// it (a matrix opened from the working folder): the import is refused and the file stays.
TEST_F(ImportExport, AWorkbookImportOverTheFileAMatrixWindowShowsIsRefused) {
  fwtest::writeFile(dir / "TEMP.WK1", "the user's matrix");
  Open(gui::ChildKind::Second, (dir / "TEMP.WK1").string());
  host.options.ModifyOption = 0;
  host.dialogs.script.push_back(ChooseFormat(5));
  const fs::path book = fwtest::sourceDir() / "sheets/tests/data/made_elsewhere.xlsx";
  host.files.answers = {QString::fromStdString(book.string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0].toStdString(),
            model::msg::OutputShown((dir / "TEMP.WK1").string(), "the import",
                                    "The workbook was not imported."));
  EXPECT_TRUE(host.offered.empty());
  EXPECT_EQ(fwtest::readFile(dir / "TEMP.WK1"), "the user's matrix");
}

TEST_F(ImportExport, WorkbookFailuresAreShownAndOfferNothing) {
  fwtest::writeFile(dir / "notes.xlsx", "just text");
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "notes.xlsx").string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0],
            "File access error notes.xlsx\rThe file is not an Excel workbook (.xlsx or .xls)");
  EXPECT_TRUE(host.offered.empty());
  EXPECT_FALSE(fs::exists(dir / "TEMP.WK1"));

  // A plain table was read: no access error, but the layout it needs and where it goes in.
  host.messages.shown.clear();
  fw::sheets::Sheet table;
  table.cells = {{0, 0, "Plot", false, 0},
                 {0, 1, "Carex", false, 0},
                 {1, 0, "P1", false, 0},
                 {1, 1, "3", true, 3}};
  std::string why;
  ASSERT_TRUE(fw::sheets::WriteXlsx(dir / "table.xlsx", "table", table, why)) << why;
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "table.xlsx").string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_TRUE(host.messages.shown[0].startsWith(
      "table.xlsx: cell A1: expected the number of rows, found \"Plot\".\r"))
      << host.messages.shown[0].toStdString();
  EXPECT_TRUE(host.messages.shown[0].contains("\"List (Database)\""));
  EXPECT_TRUE(host.offered.empty());
  EXPECT_FALSE(fs::exists(dir / "TEMP.WK1"));
  host.messages.shown.clear();

  // An export that cannot be read from its matrix file leaves the old workbook alone.
  fwtest::writeFile(dir / "old.xlsx", "previous");
  Open(gui::ChildKind::Main, (dir / "gone.wk1").string());
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "old.xlsx").string())};
  DoExportClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_TRUE(host.messages.shown[0].contains("gone.wk1"));
  EXPECT_EQ(fwtest::readFile(dir / "old.xlsx"), "previous");
}

// A pipe under a workbook's name is refused at once (it once held the program for good on
// its open), and work that fails beside the program's thread is shown as a message; in both
// cases no matrix is offered and nothing is written.
TEST_F(ImportExport, AWorkbookThatCannotBeReadEndsWithAMessage) {
  const fs::path pipe = dir / "f.xls";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString(pipe.string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0],
            "File access error f.xls\r" + QString::fromStdString(pipe.string()) +
                " is a pipe, not a file: only a workbook file can be imported");
  EXPECT_TRUE(host.offered.empty());
  EXPECT_FALSE(fs::exists(dir / "TEMP.WK1"));

  // A Cancel question that throws, as work beside the program's thread may.
  host.messages.shown.clear();
  host.besideCancel = []() -> bool { throw std::bad_alloc(); };
  fs::copy_file(fwtest::sourceDir() / "sheets/tests/data/made_elsewhere.xls", dir / "book.xls");
  host.dialogs.script.push_back(ChooseFormat(5));
  host.files.answers = {QString::fromStdString((dir / "book.xls").string())};
  ImportMatrixClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0],
            "File access error book.xls\rThere was not enough memory to finish.");
  EXPECT_TRUE(host.offered.empty());
  EXPECT_FALSE(fs::exists(dir / "TEMP.WK1"));
}

TEST_F(ImportExport, CompactImportAsksForTheSpeciesFileAndTreeDialogsOnlyForTrees) {
  for (int dataType : {0, 1}) {
    SCOPED_TRACE(dataType);
    host.dialogs.shown.clear();
    host.runs.clear();
    host.dialogs.script.push_back(ChooseFormat(1));
    host.files.answers = {QStringLiteral("/data/trees.txt"), QStringLiteral("/data/species.txt")};
    host.dialogs.script.push_back([dataType](QDialog& d) {
      auto& f = static_cast<TImportDataTypeForm&>(d);
      f.DataTypeGroup->SetItemIndex(dataType);
      f.RowNameEdit->setText("plots");
      f.ColNameEdit->setText("trees");
      return fwgui::PressOk(d);
    });
    host.dialogs.script.push_back([](QDialog& d) {
      static_cast<TTreeDataForm&>(d).QuadratSizeEdit->setText("1");
      return fwgui::PressOk(d);
    });
    host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    ImportMatrixClick(host, gui::ChildKind::Main);
    const std::vector<QString> expected =
        dataType == 0 ? std::vector<QString>{"TFileTypeForm", "TImportDataTypeForm",
                                             "TTreeDataForm", "TTreeMainForm"}
                      : std::vector<QString>{"TFileTypeForm", "TImportDataTypeForm"};
    EXPECT_EQ(host.dialogs.shown, expected);
    EXPECT_EQ(host.files.asked.back().title, "Compact Species File");
    EXPECT_EQ(host.options.SpeciesFile, "/data/species.txt");
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].name, "DIGEST");
    host.dialogs.script.clear();
  }
}

TEST_F(ImportExport, SecondMatrixExportReadsItsOwnFile) {
  Open(gui::ChildKind::Main, "/data/main.wk1");
  Open(gui::ChildKind::Second, "/data/env.wk1");
  host.options.ExportName = "/out/last.csv";
  host.dialogs.script.push_back(ChooseFormat(4));
  host.files.answers = {QStringLiteral("/out/env.csv")};
  DoExportClick(host, gui::ChildKind::Second);
  EXPECT_EQ(host.dialogs.titles[0], "Export Second File Type");
  ASSERT_EQ(host.files.asked.size(), 1u);
  EXPECT_TRUE(host.files.saved[0]);
  EXPECT_EQ(host.files.asked[0].title, "Second Matrix Export Comma-delimited File Format As");
  EXPECT_EQ(host.files.asked[0].fileName, "last");
  EXPECT_EQ(host.files.asked[0].folder, "/out/");
  EXPECT_EQ(host.files.asked[0].helpContext, 10029);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PORTER");
  const std::string file = OptionsFile();
  EXPECT_EQ(ValueOf(file, "ImportExportOption"), "2");
  EXPECT_EQ(ValueOf(file, "FileType"), "5");
  EXPECT_EQ(ValueOf(file, "ModifyOption"), "2");
  EXPECT_EQ(ValueOf(file, "ExportName"), "/out/env.csv");
  EXPECT_EQ(ValueOf(file, "ImportExportWorkFile"), "/data/env.wk1");
}

// After a run that exported the matrix for an add-in (ExportName "WORK2.CSV"), Export's
// dialog starts in the default folder and proposes no name of the program's own files.
TEST_F(ImportExport, ExportAfterAnAddInStartsInTheDefaultFolder) {
  Open(gui::ChildKind::Main, "/data/main.wk1");
  host.paths.StartInFolder = "/work/";
  for (const char* last : {"WORK2.CSV", "DECO.FIL"}) {
    SCOPED_TRACE(last);
    host.options.ExportName = last;
    host.dialogs.script.push_back(ChooseFormat(4));
    host.files.answers = {std::nullopt};
    DoExportClick(host, gui::ChildKind::Main);
    ASSERT_FALSE(host.files.asked.empty());
    EXPECT_EQ(host.files.asked.back().folder, "/work/");
    EXPECT_EQ(host.files.asked.back().fileName, "");
  }
}

TEST_F(ImportExport, ExportRefusesAnOpenFileAndAClosedMatrix) {
  DoExportClick(host, gui::ChildKind::Main);  // no main matrix: nothing at all
  EXPECT_TRUE(host.dialogs.shown.empty());
  Open(gui::ChildKind::Main, "/data/main.wk1");
  Open(gui::ChildKind::Second, "/data/env.wk1");
  host.dialogs.script.push_back(ChooseFormat(0));
  host.files.answers = {QStringLiteral("/data/env.wk1"), QStringLiteral("/out/main.txt")};
  host.messages.answers = {gui::mrYes};
  DoExportClick(host, gui::ChildKind::Main);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_TRUE(host.messages.shown[0].contains("is currently in use by FENWIX."));
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.options.ExportName, "/out/main.txt");
  EXPECT_EQ(ValueOf(OptionsFile(), "FileType"), "1");
}

TEST_F(ImportExport, ExportFormatDialogsByFormat) {
  Open(gui::ChildKind::Main, "/data/main.wk1", 231);
  struct Case {
    int code;
    std::vector<QString> dialogs;
    bool okAll;
    std::size_t runs;
  };
  const Case cases[] = {
      {2, {"TFileTypeForm", "TDescribeForm"}, false, 0},  // description cancelled
      {2, {"TFileTypeForm", "TDescribeForm"}, true, 1},
      {3, {"TFileTypeForm", "TExportDatabaseForm"}, true, 1},
      {1, {"TFileTypeForm", "TExportDatabaseForm"}, true, 1},
      {5, {"TFileTypeForm"}, true, 0},  // 231 columns refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    host.dialogs.shown.clear();
    host.dialogs.titles.clear();
    host.runs.clear();
    host.messages.shown.clear();
    host.dialogs.script.push_back(ChooseFormat(c.code));
    if (c.okAll) host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    host.files.answers = {QStringLiteral("/out/x.txt"), QStringLiteral("/data/species.txt")};
    DoExportClick(host, gui::ChildKind::Main);
    EXPECT_EQ(host.dialogs.shown, c.dialogs);
    EXPECT_EQ(host.runs.size(), c.runs);
    const char* titles[] = {"", "Compact Data Format", "Decorana Format", "List (Database) Format"};
    if (c.code >= 1 && c.code <= 3) {
      EXPECT_EQ(host.dialogs.titles[1], titles[c.code]);
    }
    if (c.code == 5) {
      ASSERT_EQ(host.messages.shown.size(), 1u);
      EXPECT_EQ(host.messages.shown[0], "Can not export matrix with more than 230 columns");
    }
    host.dialogs.script.clear();
  }
}

}  // namespace
}  // namespace fw::commands
