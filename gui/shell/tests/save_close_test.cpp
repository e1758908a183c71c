// Unsaved work is never lost: an edited matrix is settled before a run and before a
// close (Cancel leaves everything as it was, Save writes it through the worksheet
// writer, Discard drops the edits), and the run's result text is appended to the
// user's results file once per run.
#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QValidator>
#include <filesystem>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

struct EditFixture : fwgui::MainWindow {
  EditFixture()
      : MainWindow({.programDir = fwgui::TestEngineDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOrdGraphMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
  }
  ~EditFixture() {
    // Whatever a test left unsaved is dropped without a question.
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*form, k).Temporary = false;
    if (TMatrixForm* m = form->MatrixFormOf(ChildKind::Main)) m->Modified = false;
  }
  TMatrixForm& Matrix() { return *form->MatrixFormOf(ChildKind::Main); }
  // Edit mode with one data cell typed, as the grid's editor stores it.
  void TypeCell(int col, int row, const QString& text) {
    form->EditMatrixClick(ChildKind::Main);
    MatrixModel& m = *Matrix().Model;
    ASSERT_TRUE(m.setData(m.index(row, col), text, Qt::EditRole));
  }
  fw::model::RunRequest Run(const char* name) {
    fw::model::RunRequest r;
    r.name = name;
    return r;
  }
};

std::string CellOf(const fs::path& file, int col, int row) {
  fw::model::WkSheet sheet(file);
  sheet.SetupIndex(true);
  std::string text;
  sheet.GetCell(col, row, text);
  return text;
}

TEST(UnsavedWork, CancellingTheQuestionBeforeARunLeavesEverythingAsItWas) {
  EditFixture t;
  t.TypeCell(1, 4, QStringLiteral("99"));
  EXPECT_TRUE(t.Matrix().Modified);
  QString caption, label;
  bool appendShown = true;
  t.f.dialogs.script.push_back([&](QDialog& d) {
    auto& m = static_cast<fw::dialogs::TModifiedForm&>(d);
    caption = m.windowTitle();
    label = m.NotSavedLabel->text();
    appendShown = m.AppendButton->isVisibleTo(&m);
    return mrCancel;
  });
  t.form->DoFunction(t.Run("RUNOK"));
  EXPECT_EQ(caption, QStringLiteral("Main Matrix File Not Saved"));
  EXPECT_EQ(label, QStringLiteral("gradients.wk1 edited.  Changes will be lost."));
  EXPECT_FALSE(appendShown);
  // No run: nothing written, and the edit is still there, unsaved.
  EXPECT_FALSE(fs::exists(t.work / "SEEN.TXT"));
  EXPECT_FALSE(fs::exists(t.work / fw::files::kResult));
  EXPECT_TRUE(t.form->Child(ChildKind::Main).Editing);
  EXPECT_TRUE(t.Matrix().Modified);
  EXPECT_EQ(t.Matrix().CellText(1, 4), QStringLiteral("99"));
  EXPECT_FALSE(t.form->IsRunBusy());
}

TEST(UnsavedWork, CancellingTheQuestionOnCloseKeepsTheWindowsOpen) {
  EditFixture t;
  t.TypeCell(1, 4, QStringLiteral("99"));
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.Matrix().close();
  ASSERT_NE(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(t.Matrix().CellText(1, 4), QStringLiteral("99"));
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.form->close();
  EXPECT_TRUE(t.form->isVisible());
  EXPECT_NE(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(t.f.dialogs.shown, (std::vector<QString>{QStringLiteral("TModifiedForm"),
                                                     QStringLiteral("TModifiedForm")}));
  EXPECT_EQ(fwtest::readFile(t.work / "gradients.wk1"),
            fwtest::readFile(fwtest::sourceDir() / "samples" / "gradients.wk1"));
}

TEST(UnsavedWork, SavingFromTheQuestionWritesTheEditThenTheRunUsesIt) {
  EditFixture t;
  t.TypeCell(1, 4, QStringLiteral("99"));
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });      // "&Save"
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });  // the new matrix: "&Discard"
  t.form->DoFunction(t.Run("RUNOK"));
  // Saved to the matrix's own file, without a file dialog.
  EXPECT_TRUE(t.f.files.asked.empty());
  EXPECT_EQ(CellOf(t.work / "gradients.wk1", 1, 4), "99");
  EXPECT_EQ(CellOf(t.work / fw::files::kWork, 1, 4), "99");  // the run had the saved matrix
  const TChildParams& main = t.form->Child(ChildKind::Main);
  EXPECT_EQ(fs::path(main.FileName), t.work / "gradients.wk1");
  EXPECT_TRUE(main.Editing);  // still in edit mode, nothing left unsaved
  EXPECT_FALSE(t.Matrix().Modified);
  EXPECT_TRUE(fs::exists(t.work / "SEEN.TXT"));
}

TEST(UnsavedWork, DiscardDropsTheEditsAndSaveWritesThemInPlace) {
  EditFixture t;
  t.TypeCell(1, 4, QStringLiteral("12.5"));
  t.f.dialogs.script.push_back([](QDialog&) { return mrDiscard; });
  EXPECT_TRUE(t.form->EditedOK(ChildKind::Main));
  EXPECT_FALSE(t.form->Child(ChildKind::Main).Editing);
  EXPECT_EQ(t.Matrix().CellText(1, 4), QStringLiteral("0"));

  t.TypeCell(2, 5, QStringLiteral("7"));
  t.form->SaveClick(ChildKind::Main);
  EXPECT_EQ(CellOf(t.work / "gradients.wk1", 2, 5), "7");
  EXPECT_FALSE(t.Matrix().Modified);
  // A text in a data cell is refused with the cell named; the file keeps its value.
  t.TypeCell(2, 6, QStringLiteral("abc"));
  t.form->SaveClick(ChildKind::Main);
  EXPECT_TRUE(t.f.messages.saw(QStringLiteral("Bad entry in cell C7.")));
  EXPECT_TRUE(t.Matrix().Modified);
  EXPECT_EQ(CellOf(t.work / "gradients.wk1", 2, 6), "0.7");
}

// Focus leaves the grid and comes back, as it does around a menu or a file dialog.
void Refocus(TMatrixForm& m) {
  QApplication::setActiveWindow(m.window());
  m.StringGrid1->clearFocus();
  QApplication::processEvents();
  m.StringGrid1->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  QApplication::processEvents();
}

TEST(UnsavedWork, SaveAndSaveAsEndTheEditedStateAndAskForNothingMore) {
  EditFixture t;
  t.TypeCell(1, 4, QStringLiteral("5"));
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });  // End Editing: "Cancel"
  t.form->MenuItem(QStringLiteral("EndEditingMain"))->trigger();
  ASSERT_TRUE(t.form->Child(ChildKind::Main).Editing);

  t.form->MenuItem(QStringLiteral("SaveMainMatrix"))->trigger();
  Refocus(t.Matrix());
  EXPECT_EQ(CellOf(t.work / "gradients.wk1", 1, 4), "5");
  EXPECT_FALSE(t.Matrix().Modified);

  const fs::path copy = t.work / "copy.wk1";
  t.f.files.answers.push_back(QString::fromStdString(copy.string()));
  t.form->MenuItem(QStringLiteral("SaveAsMain"))->trigger();
  Refocus(t.Matrix());
  EXPECT_EQ(CellOf(copy, 1, 4), "5");
  EXPECT_EQ(fs::path(t.form->Child(ChildKind::Main).FileName), copy);
  EXPECT_FALSE(t.Matrix().Modified);
  // The only dialog was the question answered Cancel; the grid keeps off the definition
  // cells, and moving through cells without typing changes nothing.
  EXPECT_EQ(t.f.dialogs.shown, (std::vector<QString>{QStringLiteral("TModifiedForm")}));
  QTableView* grid = t.Matrix().StringGrid1;
  EXPECT_FALSE(grid->currentIndex().row() <= 1 && grid->currentIndex().column() <= 1);
  for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
  }
  QApplication::processEvents();
  EXPECT_FALSE(t.Matrix().Modified);

  // Nothing is left unsaved: End Editing and closing ask nothing.
  t.form->MenuItem(QStringLiteral("EndEditingMain"))->trigger();
  EXPECT_FALSE(t.form->Child(ChildKind::Main).Editing);
  t.form->close();
  EXPECT_EQ(t.f.dialogs.shown.size(), 1u);
  EXPECT_EQ(t.f.files.asked.size(), 1u);
}

// An edited matrix goes through TEMP.WK1 of the working folder on its way to its file; when
// a matrix window shows that file (opened from the working folder), Save and Save As write the
// edit straight to their file and the shown one stays byte for byte.
TEST(UnsavedWork, SavingAnEditNeverWritesOverTheFileTheOtherWindowShows) {
  EditFixture t;
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1", t.work / fw::files::kTemp);
  const std::string shown = fwtest::readFile(t.work / fw::files::kTemp);
  t.Open(ChildKind::Second, fw::files::kTemp);
  ASSERT_NE(t.form->MatrixFormOf(ChildKind::Second), nullptr);

  t.TypeCell(1, 4, QStringLiteral("5"));
  t.form->SaveClick(ChildKind::Main);
  EXPECT_EQ(CellOf(t.work / "gradients.wk1", 1, 4), "5");
  EXPECT_FALSE(t.Matrix().Modified);

  const fs::path copy = t.work / "copy.wk1";
  t.TypeCell(2, 5, QStringLiteral("7"));
  t.f.files.answers.push_back(QString::fromStdString(copy.string()));
  t.form->MenuItem(QStringLiteral("SaveAsMain"))->trigger();
  EXPECT_EQ(CellOf(copy, 2, 5), "7");
  EXPECT_EQ(CellOf(copy, 1, 4), "5");
  EXPECT_EQ(fs::path(t.form->Child(ChildKind::Main).FileName), copy);
  EXPECT_EQ(fwtest::readFile(t.work / fw::files::kTemp), shown);
}

// A run whose engine writes a file that a window shows (the sorted matrix of the last
// nestedness run, opened as the second matrix) is refused before it starts, naming the file.
TEST(UnsavedWork, ARunNeverReplacesAFileAWindowShows) {
  EditFixture t;
  const fs::path sorted = t.work / fw::files::kSortedMatrix;
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1", sorted);
  const std::string shown = fwtest::readFile(sorted);
  t.Open(ChildKind::Second, fw::files::kSortedMatrix);
  t.form->DoFunction(t.Run("NESTEDNESS"));
  EXPECT_TRUE(
      t.f.messages.saw(QString::fromStdString(fw::model::msg::OutputShown(sorted.string()))));
  EXPECT_EQ(fwtest::readFile(sorted), shown);
  EXPECT_FALSE(fs::exists(t.work / fw::files::kWork));
}

TEST(UnsavedWork, TheQuestionsSaveWritesAnEditedMatrixToItsOwnFile) {
  EditFixture t;
  t.TypeCell(2, 5, QStringLiteral("7"));
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // "&Save"
  t.form->MenuItem(QStringLiteral("EndEditingMain"))->trigger();
  EXPECT_TRUE(t.f.files.asked.empty());
  EXPECT_EQ(CellOf(t.work / "gradients.wk1", 2, 5), "7");
  EXPECT_FALSE(t.form->Child(ChildKind::Main).Editing);
  EXPECT_EQ(t.Matrix().CellText(2, 5), QStringLiteral("7"));

  // A new matrix has no file of its own yet: its Save asks for one.
  t.f.dialogs.script.push_back([](QDialog& d) {
    auto& p = static_cast<fw::dialogs::TMatrixParamsForm&>(d);
    p.StandsRowsEdit->setText(QStringLiteral("2"));
    p.SpeciesColumnsEdit->setText(QStringLiteral("1"));
    return mrOk;
  });
  t.form->MatrixNewClick(ChildKind::Second);
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // "&Save"
  t.f.files.answers.push_back(std::nullopt);                    // the file dialog cancelled
  EXPECT_FALSE(t.form->EditedOK(ChildKind::Second));
  ASSERT_EQ(t.f.files.asked.size(), 1u);
  EXPECT_TRUE(t.f.files.saved.back());
  EXPECT_TRUE(t.form->Child(ChildKind::Second).Editing);
  t.form->MatrixFormOf(ChildKind::Second)->Modified = false;
}

TEST(UnsavedWork, DataCellsTakeNumbersAndDefinitionCellsGoThroughTheParameters) {
  EditFixture t;
  t.form->EditMatrixClick(ChildKind::Main);
  QTableView* grid = t.Matrix().StringGrid1;
  MatrixModel& model = *t.Matrix().Model;
  const QModelIndex cell = model.index(6, 2);
  QAbstractItemDelegate* delegate = grid->itemDelegate();
  std::unique_ptr<QWidget> editor(
      delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
  auto* edit = qobject_cast<QLineEdit*>(editor.get());
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->validator(), nullptr);
  QString letters = QStringLiteral("1a");
  int pos = 0;
  EXPECT_EQ(edit->validator()->validate(letters, pos), QValidator::Invalid);
  // Typed with the locale's separator, stored with "." so that it saves as a number.
  edit->setText(QStringLiteral("1") + QLatin1Char(fw::model::LocaleDecimalSeparator()) +
                QStringLiteral("5"));
  delegate->setModelData(edit, &model, cell);
  EXPECT_EQ(model.Typed(2, 6), QStringLiteral("1.5"));
  EXPECT_TRUE(t.Matrix().Modified);

  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  grid->setCurrentIndex(model.index(0, 1));  // B1, the row label
  QApplication::processEvents();
  ASSERT_FALSE(t.f.dialogs.shown.empty());
  EXPECT_EQ(t.f.dialogs.shown.back(), QStringLiteral("TMatrixParamsForm"));
  EXPECT_FALSE(grid->currentIndex() == model.index(0, 1));
}

TEST(UnsavedWork, AnAcceptedNewMatrixIsOfferedForSavingWhenItIsClosed) {
  EditFixture t;
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // use TEMP.WK1
  t.form->DoFunction(t.Run("RUNOK"));
  ASSERT_TRUE(t.form->Child(ChildKind::Main).Temporary);
  QString label;
  t.f.dialogs.script.push_back([&label](QDialog& d) {
    label = static_cast<fw::dialogs::TModifiedForm&>(d).NotSavedLabel->text();
    return mrCancel;
  });
  t.form->CloseAClick(ChildKind::Main);
  EXPECT_EQ(label, QStringLiteral("Current temporary WORK.WK1 file will be lost."));
  ASSERT_NE(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_TRUE(t.form->Child(ChildKind::Main).Temporary);

  const fs::path kept = t.work / "kept.wk1";
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // "&Save"
  t.f.files.answers.push_back(QString::fromStdString(kept.string()));
  t.form->CloseAClick(ChildKind::Main);
  QApplication::processEvents();
  EXPECT_EQ(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(fwtest::readFile(kept), fwtest::readFile(t.work / "gradients.wk1"));
  EXPECT_EQ(t.form->Child(ChildKind::Main).History.front(), kept.string());
}

TEST(UnsavedWork, DiscardingANewMatrixNeverSavedClosesItsWindow) {
  EditFixture t;
  t.f.dialogs.script.push_back([](QDialog& d) {
    auto& p = static_cast<fw::dialogs::TMatrixParamsForm&>(d);
    p.StandsRowsEdit->setText(QStringLiteral("3"));
    p.SpeciesColumnsEdit->setText(QStringLiteral("2"));
    return mrOk;
  });
  t.form->MatrixNewClick(ChildKind::Second);
  ASSERT_NE(t.form->Window(ChildKind::Second), nullptr);
  t.f.dialogs.script.push_back([](QDialog&) { return mrDiscard; });
  EXPECT_TRUE(t.form->EditedOK(ChildKind::Second));
  QApplication::processEvents();
  EXPECT_EQ(t.form->Window(ChildKind::Second), nullptr);
  EXPECT_FALSE(t.form->Child(ChildKind::Second).Editing);
}

TEST(UnsavedWork, AppendResultsCollectsEachRunOnce) {
  EditFixture t;
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.form->DoFunction(t.Run("RUNOK"));
  ASSERT_TRUE(t.form->Child(ChildKind::Result).Temporary);
  const fs::path results = t.work / "myresults.txt";
  t.f.files.answers.push_back(QString::fromStdString(results.string()));
  ASSERT_TRUE(t.form->AppendResult());
  EXPECT_EQ(fwtest::readFile(results), "result\r\n");
  const TChildParams& r = t.form->Child(ChildKind::Result);
  EXPECT_FALSE(r.Temporary);
  EXPECT_EQ(r.ShortName, "myresults.txt");
  // The dialog for appending never asks to replace; F4 names the file appended to.
  ASSERT_FALSE(t.f.files.asked.empty());
  EXPECT_FALSE(t.f.files.asked.back().confirmOverwrite);
  EXPECT_EQ(t.form->findChild<QPushButton*>(QStringLiteral("AppendResultsBtn"))->toolTip(),
            QString::fromStdString("Append RESULT.TXT to " + results.string()));
  EXPECT_FALSE(t.form->MenuItem(QStringLiteral("AppendResults"))->isEnabled());
  EXPECT_TRUE(t.form->MenuItem(QStringLiteral("SaveAsResult"))->isEnabled());

  // The next run's result is offered again and goes to the same file after a Yes.
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.form->DoFunction(t.Run("RUNOK"));
  EXPECT_TRUE(t.form->MenuItem(QStringLiteral("AppendResults"))->isEnabled());
  t.f.messages.answers.push_back(mrYes);
  ASSERT_TRUE(t.form->AppendResult());
  EXPECT_EQ(fwtest::readFile(results), "result\r\nresult\r\n");
  EXPECT_EQ(t.form->TextFormOf(ChildKind::Result)->RichEdit1->toPlainText(),
            QStringLiteral("result\nresult\n"));

  // A results file deleted since: "Could not append", and the run stays unappended.
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.form->DoFunction(t.Run("RUNOK"));
  fs::remove(results);
  t.f.messages.answers.push_back(mrYes);
  EXPECT_FALSE(t.form->AppendResult());
  EXPECT_TRUE(t.f.messages.saw(QStringLiteral("Could not append")));
  EXPECT_TRUE(t.form->Child(ChildKind::Result).Temporary);
}

// After each append the Result window shows the results file with the start of the run just
// appended at its top: line 1 after the first, the first line after the earlier runs after the
// next, however long or short each report.
TEST(UnsavedWork, AppendResultsScrollsTheAppendedRunToTheTop) {
  EditFixture t;
  const auto report = [&t](const std::string& name, int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += name + " line " + std::to_string(i) + "\r\n";
    fwtest::writeFile(t.work / fw::files::kResult, text);
    fwgui::TMainFormTestAccess::ShowRunResult(*t.form);
  };
  const auto top = [&t] {
    const QPlainTextEdit* pane = t.form->TextFormOf(ChildKind::Result)->RichEdit1;
    return pane->cursorForPosition(QPoint(2, 2)).block().text().toStdString();
  };
  report("PCA", 146);
  ASSERT_TRUE(t.form->Child(ChildKind::Result).Temporary);
  EXPECT_EQ(top(), "PCA line 1");
  t.f.files.answers.push_back(QString::fromStdString((t.work / "day.txt").string()));
  ASSERT_TRUE(t.form->AppendResult());
  EXPECT_EQ(top(), "PCA line 1");

  report("Summary", 60);
  t.f.messages.answers.push_back(mrYes);
  ASSERT_TRUE(t.form->AppendResult());
  EXPECT_EQ(t.form->TextFormOf(ChildKind::Result)->RichEdit1->blockCount(), 146 + 60 + 1);
  EXPECT_EQ(top(), "Summary line 1");
  EXPECT_EQ(t.form->TextFormOf(ChildKind::Result)->RichEdit1->verticalScrollBar()->value(), 146);

  // An edited report whose last line has no end is appended with one: still its start on top.
  report("NMS", 40);
  QPlainTextEdit* pane = t.form->TextFormOf(ChildKind::Result)->RichEdit1;
  QStringList edited;
  for (int i = 1; i <= 50; ++i) edited << QStringLiteral("Edited line %1").arg(i);
  pane->setPlainText(edited.join(QLatin1Char('\n')));
  pane->document()->setModified(true);
  t.f.messages.answers.push_back(mrYes);
  ASSERT_TRUE(t.form->AppendResult());
  EXPECT_EQ(fwtest::readFile(t.work / "day.txt").substr(0, 3), "PCA");
  EXPECT_EQ(top(), "Edited line 1");

  // A report shorter than the pane: its start at the top all the same, the pane showing
  // nothing below its end.
  report("Short", 3);
  t.f.messages.answers.push_back(mrYes);
  ASSERT_TRUE(t.form->AppendResult());
  EXPECT_EQ(top(), "Short line 1");
}

TEST(UnsavedWork, ATemporaryResultIsOfferedForAppendingBeforeItIsReplaced) {
  EditFixture t;
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.form->DoFunction(t.Run("RUNOK"));
  bool appendShown = false;
  QString label;
  t.f.dialogs.script.push_back([&](QDialog& d) {
    auto& m = static_cast<fw::dialogs::TModifiedForm&>(d);
    appendShown = m.AppendButton->isVisibleTo(&m);
    label = m.NotSavedLabel->text();
    return mrAppend;
  });
  const fs::path results = t.work / "collected.txt";
  t.f.files.answers.push_back(QString::fromStdString(results.string()));
  EXPECT_TRUE(t.form->ModifiedOK(ChildKind::Result));
  EXPECT_TRUE(appendShown);
  EXPECT_EQ(label, QStringLiteral("Current temporary RESULT.TXT file will be lost."));
  EXPECT_EQ(fwtest::readFile(results), "result\r\n");
  EXPECT_FALSE(t.form->Child(ChildKind::Result).Temporary);
}

}  // namespace

namespace {

// The guard for an edited result that has no results file of its own (a failed run's)
// names RESULT.TXT.
TEST(UnsavedWork, TheGuardForAnEditedResultNamesTheFile) {
  EditFixture t;
  t.form->DoFunction(t.Run("RUNERR"));
  TTextForm* text = t.form->TextFormOf(ChildKind::Result);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(t.form->Child(ChildKind::Result).Temporary);  // the failed run's report, unsaved
  text->RichEdit1->appendPlainText(QStringLiteral("my note"));
  text->RichEdit1->document()->setModified(true);
  QString label;
  t.f.dialogs.script.push_back([&label](QDialog& d) {
    label = static_cast<fw::dialogs::TModifiedForm&>(d).NotSavedLabel->text();
    return static_cast<int>(mrDiscard);
  });
  EXPECT_TRUE(t.form->ModifiedOK(ChildKind::Result));
  EXPECT_EQ(label, QStringLiteral("RESULT.TXT edited.  Changes will be lost."));
}

}  // namespace
