// File > Import Matrix and File > Export Matrix in the main window with the real runner
// and the real conversion engine: a 30 x 40 comma-delimited file becomes a worksheet of
// that size, and exporting that matrix writes the same file back byte for byte; the
// condensed and list formats take the matrix out and bring the same values back.
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "engine_run.h"
#include "fenwix/commands/advisor_commands.h"
#include "fenwix/commands/file_commands.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/import_export_fields.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// A 30 x 40 file in the layout the exporter writes (values in eighths, exact in binary).
std::string FieldCsv() {
  std::string csv =
      "30,Quadrats" + std::string(39, ',') + "\r\n40,Taxa" + std::string(39, ',') + "\r\n";
  std::string types, names;
  for (int j = 1; j <= 40; ++j) {
    types += j % 7 == 0 ? ",C" : ",Q";
    names += ",T" + std::to_string(j);
  }
  csv += types + "\r\n" + names + "\r\n";
  const char* frac[] = {"", "125", "25", "375", "5", "625", "75", "875"};
  for (int i = 1; i <= 30; ++i) {
    csv += "Q" + std::to_string(i) + ",";
    for (int j = 1; j <= 40; ++j) {
      const int k = (i * 37 + j * 11) % 97 - 20;
      const int a = k < 0 ? -k : k;
      csv += (k < 0 ? "-" : "") + std::to_string(a / 8) + "." + frac[a % 8] + ",";
    }
    csv += "\r\n";
  }
  return csv;
}

std::function<int(QDialog&)> ChooseFormat(int code) {
  return [code](QDialog& d) {
    static_cast<fw::dialogs::TFileTypeForm&>(d).FileFormatRadioGroup->SetItemIndex(code);
    static_cast<fw::dialogs::TFileTypeForm&>(d).Button1->click();
    return d.result();
  };
}

// Answers the save question about the previous run's report: not kept.
int DiscardResult(QDialog& d) {
  static_cast<fw::dialogs::TModifiedForm&>(d).DiscardButton->click();
  return d.result();
}

// Imports the 30 x 40 comma-delimited file and opens it as the main matrix, also
// kept as "field.wk1" to compare with.
void OpenFieldMatrix(fwgui::MainWindow& w) {
  fwtest::writeFile(w.work / "field.csv", FieldCsv());
  w.f.dialogs.script.push_back(ChooseFormat(4));
  w.f.files.answers.push_back(QString::fromStdString((w.work / "field.csv").string()));
  w.form->MenuItem(QStringLiteral("ImportMainMatrix"))->trigger();
  fs::copy_file(w.work / fw::files::kTemp, w.work / "field.wk1");
  if (!w.form->Window(ChildKind::Main)) {
    w.f.files.answers.push_back(QString::fromStdString((w.work / "field.wk1").string()));
    w.form->OpenAMatrixClick(ChildKind::Main);
  }
}

// TEMP2.WK1 (the second matrix imported) holds the values and names of field.wk1.
void ExpectFieldMatrixImported(const fwtest::TempDir& work) {
  ASSERT_TRUE(fs::exists(work / fw::files::kTemp2)) << fwtest::readFile(work / fw::files::kResult);
  const fw::eng::Matrix want = fwtest::readMatrix(work / "field.wk1");
  const fw::eng::Matrix got = fwtest::readMatrix(work / fw::files::kTemp2);
  EXPECT_EQ(got.xmat, want.xmat);
  EXPECT_EQ(got.rowname, want.rowname);
  EXPECT_EQ(got.colname, want.colname);
}

TEST(ImportExportWindow, CommaDelimitedFileInAndOutThroughPorter) {
  fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true});
  fwtest::TempDir& work = w.work;
  const std::string csv = FieldCsv();
  fwtest::writeFile(work / "field.csv", csv);
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
  ASSERT_TRUE(w.Start());

  f.dialogs.script.push_back(ChooseFormat(4));
  f.files.answers.push_back(QString::fromStdString((work / "field.csv").string()));
  form->MenuItem(QStringLiteral("ImportMainMatrix"))->trigger();
  ASSERT_TRUE(fs::exists(work / fw::files::kTemp))
      << (f.messages.shown.empty() ? "" : f.messages.shown.back().toStdString());
  EXPECT_FALSE(fs::exists(work / fw::files::kError));

  // The imported worksheet as the main matrix: offered by the runner, or else opened
  // under a name of its own.
  if (!form->Window(ChildKind::Main)) {
    fs::copy_file(work / fw::files::kTemp, work / "field.wk1");
    f.files.answers.push_back(QString::fromStdString((work / "field.wk1").string()));
    form->OpenAMatrixClick(ChildKind::Main);
  }
  ASSERT_NE(form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(form->Child(ChildKind::Main).NumRows, 30);
  EXPECT_EQ(form->Child(ChildKind::Main).NumCols, 40);

  f.dialogs.script.push_back(ChooseFormat(4));
  f.files.answers.push_back(QString::fromStdString((work / "again.csv").string()));
  form->MenuItem(QStringLiteral("ExportMainMatrix"))->trigger();
  EXPECT_FALSE(fs::exists(work / fw::files::kError));
  EXPECT_EQ(fwtest::readFile(work / "again.csv"), csv);
  EXPECT_EQ(form->Options().ImportExportWorkFile, form->Child(ChildKind::Main).FileName);

  // An import may write a report (the names it shortened or gave again), so the export's
  // report, not saved, is asked about first: kept when the user cancels, nothing imported.
  ASSERT_NE(form->TextFormOf(ChildKind::Result), nullptr);
  const QString report = form->TextFormOf(ChildKind::Result)->RichEdit1->toPlainText();
  ASSERT_TRUE(report.contains(QStringLiteral("again.csv")));
  const std::string resultBytes = fwtest::readFile(work / fw::files::kResult);
  f.dialogs.script.push_back(ChooseFormat(4));
  f.dialogs.script.push_back([](QDialog& d) {
    static_cast<fw::dialogs::TModifiedForm&>(d).CancelButton->click();
    return d.result();
  });
  f.files.answers.push_back(QString::fromStdString((work / "again.csv").string()));
  form->MenuItem(QStringLiteral("ImportSecondMatrix"))->trigger();
  EXPECT_EQ(f.dialogs.shown.back(), QStringLiteral("TModifiedForm"));
  EXPECT_FALSE(fs::exists(work / fw::files::kTemp2));
  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), resultBytes);
  EXPECT_EQ(form->TextFormOf(ChildKind::Result)->RichEdit1->toPlainText(), report);
  // Discarded, the import runs.
  f.dialogs.script.push_back(ChooseFormat(4));
  f.dialogs.script.push_back(DiscardResult);
  f.files.answers.push_back(QString::fromStdString((work / "again.csv").string()));
  const std::size_t asked = f.dialogs.shown.size();
  form->MenuItem(QStringLiteral("ImportSecondMatrix"))->trigger();
  ASSERT_GT(f.dialogs.shown.size(), asked + 1);
  EXPECT_EQ(f.dialogs.shown[asked + 1], QStringLiteral("TModifiedForm"));
  EXPECT_TRUE(fs::exists(work / fw::files::kTemp2));
}

// The main matrix exported in a format and imported back from that file: the same
// values under the same names (types and labels are not carried by these formats).
TEST(ImportExportWindow, CondensedAndListFilesTakeTheMatrixOutAndBack) {
  struct Case {
    const char* name;
    int format;
    std::function<int(QDialog&)> exportSetup, importSetup;
  };
  const Case cases[] = {
      {"condensed", 2,
       [](QDialog& d) {
         d.findChild<QLineEdit*>("DescribeEdit")->setText("Quadrats");
         return fwgui::PressOk(d);
       },
       nullptr},
      {"list", 3,
       [](QDialog& d) {
         auto& form = static_cast<fw::dialogs::TExportDatabaseForm&>(d);
         form.OmitZerosCheckBox->setChecked(false);  // every cell, so the columns keep their order
         return fwgui::PressOk(form);
       },
       [](QDialog& d) { return fwgui::PressOk(d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true});
    ASSERT_TRUE(w.Start());
    OpenFieldMatrix(w);
    ASSERT_NE(w.form->Window(ChildKind::Main), nullptr);

    const fs::path file = w.work / (std::string(c.name) + ".txt");
    w.f.dialogs.script.push_back(ChooseFormat(c.format));
    w.f.files.answers.push_back(QString::fromStdString(file.string()));
    w.f.dialogs.script.push_back(c.exportSetup);
    w.form->MenuItem(QStringLiteral("ExportMainMatrix"))->trigger();
    ASSERT_TRUE(fs::exists(file)) << (w.f.messages.shown.empty()
                                          ? ""
                                          : w.f.messages.shown.back().toStdString());
    EXPECT_FALSE(fs::exists(w.work / fw::files::kError));

    w.f.dialogs.script.push_back(ChooseFormat(c.format));
    w.f.files.answers.push_back(QString::fromStdString(file.string()));
    if (c.importSetup) w.f.dialogs.script.push_back(c.importSetup);
    w.f.dialogs.script.push_back(DiscardResult);
    w.form->MenuItem(QStringLiteral("ImportSecondMatrix"))->trigger();
    ExpectFieldMatrixImported(w.work);
  }
}

// The quoted words of a message after `from`, in order: "List (Database)", "Comma", ...
std::vector<QString> QuotedAfter(const QString& message, const QString& from) {
  std::vector<QString> words;
  for (qsizetype at = message.indexOf(from); at >= 0;) {
    const qsizetype open = message.indexOf(QLatin1Char('"'), at);
    const qsizetype close = open < 0 ? -1 : message.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) break;
    words.push_back(message.mid(open + 1, close - open - 1));
    at = close + 1;
  }
  return words;
}

// Does in the list format's dialog what the words say, each word the caption of a control:
// a method is chosen, a box ticked, the edit of a label filled with a label of the user's;
// every other box is left unticked. A word that names nothing in the dialog fails the test;
// OK refused (the dialog stays open) is recorded in `refusals` and the dialog cancelled.
std::function<int(QDialog&)> FollowWords(std::vector<QString> words,
                                         std::vector<QString>* refusals) {
  return [words, refusals](QDialog& d) {
    auto& form = static_cast<fw::dialogs::TImportDatabaseForm&>(d);
    for (QCheckBox* box : form.findChildren<QCheckBox*>()) box->setChecked(false);
    for (const QString& word : words) {
      bool found = false;
      for (int i = 0; i < form.MethodRadioGroup->Items().size(); ++i)
        if (form.MethodRadioGroup->Items()[i] == word) {
          form.MethodRadioGroup->SetItemIndex(i);
          found = true;
        }
      for (QCheckBox* box : form.findChildren<QCheckBox*>())
        if (box->text() == word) {
          box->setChecked(true);
          found = true;
        }
      for (QLabel* label : form.findChildren<QLabel*>())
        if (label->text() == word) {
          auto* edit = qobject_cast<QLineEdit*>(label->buddy());
          EXPECT_NE(edit, nullptr) << word.toStdString() << " labels no edit";
          if (edit)
            edit->setText(word == QLatin1String("Rows are") ? QStringLiteral("Sites")
                                                            : QStringLiteral("Species"));
          found = true;
        }
      EXPECT_TRUE(found) << "\"" << word.toStdString() << "\" names nothing in the dialog";
    }
    if (fwgui::PressOk(form) == mrOk) return int(mrOk);
    if (refusals) refusals->push_back(QStringLiteral("OK refused"));
    return int(mrCancel);
  };
}

// A plain table as R's write.csv saves it (the corner cell "", every name quoted), refused as
// Comma-Separated-Values: the box says, as flowing text, where the file fails and where such a
// table goes in, naming every choice and field of that door; doing what it says, and only that
// (every other delimiter unticked), gives the matrix R wrote: names without their quotes.
TEST(ImportExportWindow, APlainTableIsToldWhereItGoesInAndGoesInThere) {
  fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true});
  ASSERT_TRUE(w.Start());
  const fs::path table = w.work / "dune.csv";
  fwtest::writeFile(table,
                    "\"\",\"Achillea millefolium\",\"Agrostis stolonifera\",\"Bromus, sect.\"\n"
                    "\"1\",1,0,2\n\"2\",3,4.5,0\n\"3\",0,6,1\n");
  // An earlier report not saved: the refusal comes before the question about it.
  fwtest::writeFile(w.work / fw::files::kResult, "an earlier report\r\n");
  fwgui::TMainFormTestAccess::ShowRunResult(*w.form);
  w.f.dialogs.script.push_back(ChooseFormat(4));
  w.f.files.answers.push_back(QString::fromStdString(table.string()));
  w.form->MenuItem(QStringLiteral("ImportMainMatrix"))->trigger();
  EXPECT_FALSE(fs::exists(w.work / fw::files::kTemp));
  EXPECT_EQ(w.f.dialogs.shown, std::vector<QString>{QStringLiteral("TFileTypeForm")});
  EXPECT_EQ(fwtest::readFile(w.work / fw::files::kResult), "an earlier report\r\n");
  ASSERT_EQ(w.f.messages.shown.size(), 1u);
  const QString pointer = w.f.messages.shown[0];
  EXPECT_EQ(pointer.toStdString(),
            table.string() +
                ", line 1: expected the number of rows and the rows' label, as in \"30,Plots\". "
                "A plain table (the column names in its first line, then one line per sample "
                "unit with its name first) goes in through File > Import Matrix with the format "
                "\"List (Database)\": choose the method \"Create list format spreadsheet\", type "
                "the labels of the rows and the columns in \"Rows are\" and \"Columns are\", and "
                "tick the delimiters \"Comma\" and \"Double quotes\".");

  // The method alone: OK names the field still blank.
  fwgui::TMainFormTestAccess::Record(*w.form, ChildKind::Result).Temporary = false;
  w.f.messages.shown.clear();
  w.f.dialogs.script.push_back(ChooseFormat(3));
  w.f.files.answers.push_back(QString::fromStdString(table.string()));
  w.f.dialogs.script.push_back(FollowWords(
      {QStringLiteral("Create list format spreadsheet"), QStringLiteral("Comma")}, nullptr));
  w.form->MenuItem(QStringLiteral("ImportMainMatrix"))->trigger();
  ASSERT_FALSE(w.f.messages.shown.empty());
  EXPECT_EQ(w.f.messages.shown[0], QStringLiteral("Entry is blank: Rows are"));
  EXPECT_FALSE(fs::exists(w.work / fw::files::kTemp));

  // The pointer followed as written.
  const std::vector<QString> words = QuotedAfter(pointer, QStringLiteral("File > Import Matrix"));
  ASSERT_FALSE(words.empty());
  ASSERT_EQ(words.front(), QStringLiteral("List (Database)"));
  const int format = fw::dialogs::kFileFormatCount;
  int list = -1;
  for (int code = 0; code < format; ++code)
    if (words.front() == QLatin1String(fw::dialogs::FormatInfo(code)->radioItem)) list = code;
  ASSERT_GE(list, 0);
  std::vector<QString> refusals;
  w.f.messages.shown.clear();
  w.f.dialogs.script.push_back(ChooseFormat(list));
  w.f.files.answers.push_back(QString::fromStdString(table.string()));
  w.f.dialogs.script.push_back(FollowWords({words.begin() + 1, words.end()}, &refusals));
  w.form->MenuItem(QStringLiteral("ImportMainMatrix"))->trigger();
  EXPECT_TRUE(refusals.empty());
  for (const QString& m : w.f.messages.shown) ADD_FAILURE() << m.toStdString();
  ASSERT_TRUE(fs::exists(w.work / fw::files::kTemp));
  const fw::eng::Matrix m = fwtest::readMatrix(w.work / fw::files::kTemp);
  EXPECT_EQ(m.nrows, 3);
  EXPECT_EQ(m.ncols, 3);
  EXPECT_EQ(m.xmat, (std::vector<float>{1, 0, 2, 3, 4.5f, 0, 0, 6, 1}));
  EXPECT_EQ(m.rowname, (std::vector<std::string>{"1       ", "2       ", "3       "}));
  EXPECT_EQ(m.colname, (std::vector<std::string>{"Achillea", "Agrostis", "Bromus, "}));
  EXPECT_EQ(m.arows.substr(0, 5), "Sites");
  EXPECT_EQ(m.acols.substr(0, 7), "Species");
}

// Compact data: the export writes the main matrix with a species file's numbers, and
// the import (the compact data engine) builds the same matrix from that file.
TEST(ImportExportWindow, CompactDataTakeTheMatrixOutAndBack) {
  fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true});
  std::string species;
  for (int j = 1; j <= 40; ++j)
    species += std::to_string(100 + j) + " T" + std::to_string(j) + "  Taxon\r\n";
  fwtest::writeFile(w.work / "species.txt", species);
  ASSERT_TRUE(w.Start());
  OpenFieldMatrix(w);
  ASSERT_NE(w.form->Window(ChildKind::Main), nullptr);

  const QString speciesFile = QString::fromStdString((w.work / "species.txt").string());
  const QString file = QString::fromStdString((w.work / "field.cmp").string());
  // The species file the export reads first, then the file it writes.
  w.f.dialogs.script.push_back(ChooseFormat(1));
  w.f.files.answers.push_back(speciesFile);
  w.f.files.answers.push_back(file);
  w.f.dialogs.script.push_back(
      [](QDialog& d) { return fwgui::PressOk(d); });  // real numbers, several lines
  w.form->MenuItem(QStringLiteral("ExportMainMatrix"))->trigger();
  ASSERT_TRUE(fs::exists(w.work / "field.cmp"));
  EXPECT_FALSE(fs::exists(w.work / fw::files::kError));

  w.f.dialogs.script.push_back(ChooseFormat(1));
  w.f.files.answers.push_back(file);
  w.f.files.answers.push_back(speciesFile);
  w.f.dialogs.script.push_back([](QDialog& d) {  // quantitative data
    auto& form = static_cast<fw::dialogs::TImportDataTypeForm&>(d);
    form.DataTypeGroup->SetItemIndex(1);
    form.RowNameEdit->setText(QStringLiteral("Quadrats"));
    form.ColNameEdit->setText(QStringLiteral("Taxa"));
    return fwgui::PressOk(d);
  });
  w.f.dialogs.script.push_back(DiscardResult);
  w.form->MenuItem(QStringLiteral("ImportSecondMatrix"))->trigger();
  ExpectFieldMatrixImported(w.work);
}

TEST(ImportExportWindow, ImportAlwaysOfferedExportOnlyForAnOpenMatrix) {
  fwgui::MainWindow w;
  fwgui::Fakes& f = w.f;
  TMainForm& form = *w.form;
  ASSERT_TRUE(w.Start());
  form.UpdateMenus();
  EXPECT_EQ(form.MenuItem(QStringLiteral("ImportMatrix"))->text(), "&Import Matrix");
  for (const char* name : {"ImportMainMatrix", "ImportSecondMatrix"})
    EXPECT_TRUE(form.MenuItem(QString::fromLatin1(name))->isEnabled()) << name;
  for (const char* name : {"ExportMainMatrix", "ExportSecondMatrix"})
    EXPECT_FALSE(form.MenuItem(QString::fromLatin1(name))->isEnabled()) << name;
  form.RunCommand([](fw::commands::AdvisorCommandHost& h) {
    fw::commands::DoExportClick(
        h, ChildKind::Main);  // a closed matrix exports nothing, even when asked directly
  });
  EXPECT_TRUE(f.dialogs.shown.empty() || f.dialogs.shown.back() != QStringLiteral("TFileTypeForm"));
}

// A pipe under a workbook's name is refused with a message while the window reads it
// beside its own thread, instead of holding the program on the pipe's open for good.
TEST(ImportExportWindow, APipeNamedAsAWorkbookEndsWithAMessage) {
  fwgui::MainWindow w;
  fwgui::Fakes& f = w.f;
  ASSERT_TRUE(w.Start());
  const fs::path pipe = w.work / "f.xls";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  f.dialogs.script.push_back(ChooseFormat(5));
  f.files.answers.push_back(QString::fromStdString(pipe.string()));
  w.form->RunCommand([](fw::commands::AdvisorCommandHost& h) {
    fw::commands::ImportMatrixClick(h, ChildKind::Main);
  });
  EXPECT_TRUE(f.messages.saw(QStringLiteral("f.xls is a pipe, not a file")));
  EXPECT_FALSE(fs::exists(w.work / fw::files::kTemp));
}

// Opening a file that is no worksheet offers to convert it: Yes imports it into the
// matrix being opened.
TEST(ImportExportWindow, OpeningACommaDelimitedFileConvertsItIntoTheSecondMatrix) {
  fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true});
  fwtest::TempDir& work = w.work;
  fwtest::writeFile(work / "field.csv", FieldCsv());
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
  ASSERT_TRUE(w.Start());
  f.files.answers.push_back(QString::fromStdString((work / "field.csv").string()));
  f.messages.answers.push_back(mrYes);
  f.dialogs.script.push_back(ChooseFormat(4));
  form->OpenAMatrixClick(ChildKind::Second);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Do you wish to convert?")));
  ASSERT_FALSE(f.dialogs.shown.empty());
  EXPECT_EQ(f.dialogs.shown.front(), "TFileTypeForm");
  EXPECT_TRUE(fs::exists(work / fw::files::kTemp2));
  EXPECT_FALSE(fs::exists(work / fw::files::kTemp));
  EXPECT_EQ(form->Options().ImportName, (work / "field.csv").string());
}

}  // namespace
