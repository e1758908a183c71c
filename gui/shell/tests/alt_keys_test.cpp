// Alt with a letter types nothing into any editor of the program: the matrix grid's cell
// editor, the Result window's editable report, the find field, and the line edits, spin
// boxes and lists of a setup dialog; a letter alone still types, and Alt with a menu's letter
// still opens the menu.
#include "fenwix/kit/alt_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/replace_dialog.h"
#include "fenwix/shell/text_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;

// What an editor shows: its text, or the choice of a list.
QString Shown(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<const QAbstractSpinBox*>(w)) return e->text();
  if (auto* e = qobject_cast<const QComboBox*>(w)) return e->currentText();
  if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
  return {};
}

// Alt+Q, Alt+Z and Alt+1 into `editor` as the user types them: nothing changes.
void ExpectAltTypesNothing(QWidget* editor, const std::string& what) {
  SCOPED_TRACE(what + " " + editor->objectName().toStdString());
  editor->setFocus();
  const QString before = Shown(editor);
  for (Qt::Key key : {Qt::Key_Q, Qt::Key_Z, Qt::Key_1}) {
    QTest::keyClick(editor, key, Qt::AltModifier);
    EXPECT_EQ(Shown(editor), before);
  }
}

struct AltFixture : fwgui::MainWindow {
  AltFixture() : MainWindow({.size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), fwtest::kHangLimitMs));
  }
};

// The issue's keys: a row name cell, Y typed, then Alt+Q and Alt+Z: the cell holds "Y".
TEST(AltKeys, TheMatrixCellEditorTakesTheLetterAloneOnly) {
  AltFixture t;
  t.Open(ChildKind::Main, "gradients.wk1");
  t.form->EditMatrixClick(ChildKind::Main);
  TMatrixForm* m = t.form->MatrixFormOf(ChildKind::Main);
  ASSERT_NE(m, nullptr);
  QTableView* grid = m->StringGrid1;
  m->SelectCell(0, MatrixModel::kFixedRows, false);
  grid->setFocus();
  QTest::keyClick(grid, 'Y');
  auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("Y"));
  QTest::keyClick(editor, Qt::Key_Q, Qt::AltModifier);
  QTest::keyClick(editor, Qt::Key_Z, Qt::AltModifier);
  EXPECT_EQ(editor->text(), QStringLiteral("Y"));
  QTest::keyClick(editor, Qt::Key_Q);
  EXPECT_EQ(editor->text(), QStringLiteral("Yq"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(m->Model->Typed(0, MatrixModel::kFixedRows), QStringLiteral("Yq"));
}

TEST(AltKeys, TheFindFieldAndTheEditorsOfADialogTypeNothing) {
  AltFixture t;
  TReplaceDialog* find = t.form->ReplaceDialog();
  find->show();
  for (QLineEdit* e : find->findChildren<QLineEdit*>()) ExpectAltTypesNothing(e, "find");
  find->FindEdit->setFocus();
  QTest::keyClick(find->FindEdit, Qt::Key_Q);
  EXPECT_EQ(find->FindEdit->text(), QStringLiteral("q"));  // a letter alone types
  find->hide();

  fw::model::AnalysisOptions options;
  fw::model::HistoryList history;
  fw::dialogs::NmsSetupContext c;
  c.dialog = {&t.f.messages, &t.f.help, &options};
  c.coordinatesHistory = &history;
  c.colEntity = "Species";
  fw::dialogs::TNMSSetupForm form(c);
  form.show();
  int editors = 0;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (!w->isEnabled()) continue;
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
        !qobject_cast<QComboBox*>(w))
      continue;
    ++editors;
    ExpectAltTypesNothing(w, "NMS setup");
  }
  EXPECT_GE(editors, 3);  // the dialog's fields were found
}

// The report pane once it is editable, and the menu's letter still opening its menu.
TEST(AltKeys, TheReportTypesNothingAndTheMenusStillOpen) {
  AltFixture t;
  fwtest::writeFile(t.work / "results.txt", "Fenwix, an earlier run\r\n");
  t.Open(ChildKind::Result, "results.txt");
  QPlainTextEdit* pane = t.form->TextFormOf(ChildKind::Result)->RichEdit1;
  ASSERT_FALSE(pane->isReadOnly());
  ExpectAltTypesNothing(pane, "report");
  QTest::keyClick(pane, Qt::Key_F, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("&File"));
  menu->close();
}

// The rule itself: Alt with a character in an editor; not AltGr's Ctrl+Alt, not a key
// without a character, not a menu (whose access keys Alt may press).
TEST(AltKeys, OnlyAltWithACharacterInAnEditorIsTaken) {
  fwgui::App();
  QLineEdit edit;
  QMenu menu;
  const QKeyEvent altQ(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"));
  const QKeyEvent altGr(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier | Qt::ControlModifier,
                        QStringLiteral("@"));
  const QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
  const QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
  EXPECT_TRUE(AltKeys::Swallows(&edit, altQ));
  EXPECT_FALSE(AltKeys::Swallows(&edit, altGr));
  EXPECT_FALSE(AltKeys::Swallows(&edit, altDown));
  EXPECT_FALSE(AltKeys::Swallows(&edit, q));
  EXPECT_FALSE(AltKeys::Swallows(&menu, altQ));
}

}  // namespace
