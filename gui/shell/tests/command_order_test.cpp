// The order in which a command settles what is unsaved, so that nothing is lost for a
// command that then does not happen: a cell still in edit is ended through the cell's checks
// before any command takes it; the checks that can refuse a run come before the questions
// that discard for it; a new matrix discarded before a run refuses the run; the in-use
// refusal of a save dialog comes before its question about replacing a file; Cancel at any
// question of Close All ends the whole command; after a Discard and a failed run the panels
// name what the windows still show.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <filesystem>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

struct Window : fwgui::MainWindow {
  Window()
      : MainWindow({.programDir = fwgui::TestEngineDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
  }
  ~Window() {
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*form, k).Temporary = false;
    for (ChildKind k : {ChildKind::Main, ChildKind::Second})
      if (TMatrixForm* m = form->MatrixFormOf(k)) m->Modified = false;
  }
  TMatrixForm& Matrix() { return *form->MatrixFormOf(ChildKind::Main); }
  QTableView* Grid() { return Matrix().StringGrid1; }
  void Choose(const char* item) {
    ASSERT_TRUE(ChooseMenuItem(item));
    QApplication::processEvents();
  }
  QString Panel(const char* name) {
    return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  // A run of the test engine that writes the report and both graph score files, its report
  // and graph files left in their windows as temporary; its new matrix is not taken.
  void RunWithGraphFiles() {
    f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
    fw::model::RunRequest r;
    r.name = "RUNOK";
    r.expectGraphFiles = true;
    form->DoFunction(r);
    ASSERT_NE(form->Window(ChildKind::Row), nullptr);
    ASSERT_TRUE(form->Child(ChildKind::Row).Temporary);
    fs::remove(work / "SEEN.TXT");
    f.dialogs.shown.clear();
    f.dialogs.titles.clear();
    f.messages.shown.clear();
  }
};

// A command chosen while a cell's editor is still open takes nothing the cell's checks
// refuse: the check's message, the editor open again on the text, the command not done.
TEST(CommandOrder, ACellStillInEditIsCheckedBeforeTheCommandTakesIt) {
  const struct {
    const char* what;
    int col, row;
    const char* text;
    const char* item;
    const char* says;
  } cases[] = {
      {"a value beyond single precision, then File > Save", 2, 6, "5e38", "SaveMainMatrix",
       "Value not in the range"},
      {"a name of 9 characters, then Ordination > PCA", 2, 3, "Agrostolx", "PCA",
       fw::model::msg::kNameTooLong},
      {"a type letter, then Window > Close All", 2, 2, "X", "CloseAll",
       fw::model::msg::kVariableTypeRequired},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Window t;
    const std::string before = fwtest::readFile(t.work / "gradients.wk1");
    t.form->EditMatrixClick(ChildKind::Main);
    ASSERT_NE(t.TypeInto(c.col, c.row, QString::fromLatin1(c.text)), nullptr);
    t.Choose(c.item);
    ASSERT_EQ(t.f.messages.shown.size(), 1u);
    EXPECT_TRUE(t.f.messages.shown[0].startsWith(QString::fromLatin1(c.says)))
        << t.f.messages.shown[0].toStdString();
    EXPECT_TRUE(t.f.dialogs.shown.empty());  // no setup dialog, no save question
    EXPECT_FALSE(fs::exists(t.work / "SEEN.TXT"));
    EXPECT_EQ(fwtest::readFile(t.work / "gradients.wk1"), before);
    ASSERT_NE(t.form->Window(ChildKind::Main), nullptr);
    const QModelIndex at = t.Matrix().Model->index(c.row, c.col);
    EXPECT_EQ(t.Grid()->currentIndex(), at);
    EXPECT_NE(t.Grid()->indexWidget(at), nullptr);  // the editor is open again on the text
  }

  // A text the checks take is ended and then saved by the command.
  Window t;
  t.form->EditMatrixClick(ChildKind::Main);
  ASSERT_NE(t.TypeInto(2, 6, QStringLiteral("3.25")), nullptr);
  t.Choose("SaveMainMatrix");
  EXPECT_TRUE(t.f.messages.shown.empty());
  fw::model::WkSheet saved(t.work / "gradients.wk1");
  saved.SetupIndex(true);
  std::string cell;
  ASSERT_TRUE(saved.GetCell(2, 6, cell));
  EXPECT_EQ(cell, "3.25");
}

// The name check that refuses a run comes before the save questions of the windows the run
// would replace, and before any question at all: a refused run has the user discard nothing.
TEST(CommandOrder, ANameCheckThatRefusesTheRunComesBeforeTheGraphFileQuestions) {
  Window t;
  t.RunWithGraphFiles();
  fwtest::writeFile(t.work / "m.wk1", fwtest::twoByTwoSheet("Agrostis1", "Agrostis2", "p1", "p2"));
  t.Open(ChildKind::Main, "m.wk1");
  t.f.messages.shown.clear();
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "Refused";
  // The setup and description dialogs answered OK; any save question Discard.
  for (int i = 0; i < 8; ++i)
    t.f.dialogs.script.push_back([](QDialog& d) {
      if (d.windowTitle().endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix)))
        return int(mrDiscard);
      const int r = fwgui::PressOk(d);
      return r == mrNone ? int(mrCancel) : r;
    });
  t.Choose("PCA");
  // The open matrix alone decides it: the refusal comes before the setup dialog.
  EXPECT_TRUE(t.f.dialogs.shown.empty());
  ASSERT_FALSE(t.f.messages.shown.empty());
  EXPECT_TRUE(t.f.messages.shown[0].startsWith(QStringLiteral("The Main matrix has two columns")))
      << t.f.messages.shown[0].toStdString();
  for (const QString& title : t.f.dialogs.titles)
    EXPECT_FALSE(title.endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix)))
        << title.toStdString();
  EXPECT_TRUE(t.form->Child(ChildKind::Row).Temporary);
  EXPECT_TRUE(t.form->Child(ChildKind::Result).Temporary);
  EXPECT_FALSE(fs::exists(t.work / "SEEN.TXT"));
}

// File > New > Main Matrix, a run, Discard at "UNTITLED.WK1 edited": the window the run
// would read is gone, so the run does not start (never on a working copy of another matrix).
TEST(CommandOrder, ANewMatrixDiscardedBeforeARunRefusesTheRun) {
  Window t;
  fwgui::TMainFormTestAccess::Record(*t.form, ChildKind::Main).Temporary = false;
  // The previous matrix's working copy, as an earlier run left it.
  fs::copy_file(t.work / "gradients.wk1", t.work / fw::files::kWork);
  t.f.dialogs.script.push_back([](QDialog& d) {
    auto& p = static_cast<fw::dialogs::TMatrixParamsForm&>(d);
    p.StandsRowsEdit->setText(QStringLiteral("3"));
    p.SpeciesColumnsEdit->setText(QStringLiteral("2"));
    return mrOk;
  });
  t.form->MatrixNewClick(ChildKind::Main);
  ASSERT_EQ(t.form->Child(ChildKind::Main).FileName, fw::files::kUntitled);
  t.f.dialogs.script.push_back([](QDialog&) { return mrDiscard; });
  fw::model::RunRequest r;
  r.name = "RUNOK";
  t.form->DoFunction(r);
  EXPECT_EQ(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_FALSE(fs::exists(t.work / "SEEN.TXT"));
  EXPECT_FALSE(fs::exists(t.work / fw::files::kResult));
  EXPECT_TRUE(
      t.f.messages.saw(QString::fromStdString(fw::model::msg::MatrixDiscardedBeforeRun("Main"))));
  EXPECT_FALSE(t.form->IsRunBusy());
}

// The in-use refusal of Save As comes inside the dialog, before the dialog's question about
// replacing an existing file, with Yes (choose another) and Cancel.
TEST(CommandOrder, SaveAsRefusesAFileInUseBeforeAskingToReplaceIt) {
  Window t;
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                t.work / "gradients_env.wk1");
  t.Open(ChildKind::Second, "gradients_env.wk1");
  const std::string second = (t.work / "gradients_env.wk1").string();
  const std::string before = fwtest::readFile(second);
  t.f.files.answers = {QString::fromStdString(second),
                       QString::fromStdString((t.work / "copy.wk1").string())};
  t.f.messages.answers = {mrYes};  // the refusal: choose another file
  t.Choose("SaveAsMain");
  ASSERT_EQ(t.f.messages.shown.size(), 1u);
  EXPECT_EQ(t.f.messages.shown[0], QString::fromStdString(fw::model::FileInUseMessage(second)));
  EXPECT_EQ(t.f.messages.buttonSets[0], MsgButtons::YesCancel);
  EXPECT_TRUE(t.f.files.replaceAsked.empty());  // never asked to replace the file in use
  EXPECT_EQ(fwtest::readFile(second), before);
  EXPECT_EQ(fwtest::readFile(t.work / "copy.wk1"), fwtest::readFile(t.work / "gradients.wk1"));
  EXPECT_EQ(t.form->Child(ChildKind::Main).ShortName, "copy.wk1");
}

// Cancel at a window's question ends Close All: the windows after it stay open too.
TEST(CommandOrder, CancelAtAnyQuestionOfCloseAllKeepsEveryWindowNotYetClosed) {
  Window t;
  t.RunWithGraphFiles();
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                t.work / "gradients_env.wk1");
  t.Open(ChildKind::Second, "gradients_env.wk1");
  // The Row window's question (the third kind) is cancelled: Main and Second have closed,
  // Row, Col and Result stay.
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.Choose("CloseAll");
  ASSERT_EQ(t.f.dialogs.titles.size(), 1u);
  EXPECT_EQ(t.f.dialogs.titles[0], QStringLiteral("Graph Row File Not Saved"));
  EXPECT_EQ(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(t.form->Window(ChildKind::Second), nullptr);
  EXPECT_NE(t.form->Window(ChildKind::Row), nullptr);
  EXPECT_NE(t.form->Window(ChildKind::Col), nullptr);
  EXPECT_NE(t.form->Window(ChildKind::Result), nullptr);
  EXPECT_TRUE(t.form->Child(ChildKind::Col).Temporary);
  EXPECT_TRUE(t.form->Child(ChildKind::Result).Temporary);
}

// A Discard of the run's files, then a run that fails before its engine writes anything (its
// library is missing): the run keeps the last files, which the windows go on showing, and
// the panels name them.
TEST(CommandOrder, AfterADiscardAndAFailedRunThePanelsNameWhatTheWindowsShow) {
  Window t;
  t.RunWithGraphFiles();
  for (int i = 0; i < 3; ++i) t.f.dialogs.script.push_back([](QDialog&) { return mrDiscard; });
  for (ChildKind k : {ChildKind::Result, ChildKind::Row, ChildKind::Col})
    ASSERT_TRUE(t.form->ModifiedOK(k));
  fw::model::RunRequest r;
  r.name = "NOSUCH";
  r.expectGraphFiles = true;
  t.form->DoFunction(r);
  EXPECT_TRUE(t.f.messages.saw(QStringLiteral("Could not find")));
  ASSERT_NE(t.form->Window(ChildKind::Row), nullptr);
  ASSERT_NE(t.form->Window(ChildKind::Col), nullptr);
  EXPECT_EQ(t.Panel("GraphPanel"), QStringLiteral(" Row:GRAPHROW.GPH"));
  EXPECT_EQ(t.Panel("GraphColPanel"), QStringLiteral(" Col:GRAPHCOL.GPH"));
  EXPECT_EQ(t.Panel("ResultPanel"), QStringLiteral(" Result:RESULT.TXT"));
}

}  // namespace
