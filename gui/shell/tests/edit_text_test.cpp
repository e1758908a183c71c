// The Edit menu on the child windows: Search Results finds forward from the selection and
// wraps once to the start, Replace replaces the next match, Replace All goes on after each
// inserted text and wraps up to its first match (so a replacement holding the text it
// replaces ends, and each match is replaced once); Copy and Select All take the
// active window's selection (a matrix's data block, a pane's text).
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/replace_dialog.h"
#include "fenwix/shell/text_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;

class EditTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SearchNotFoundBeep = false;
  }
  QPlainTextEdit* OpenResult(const char* text) {
    fwtest::writeFile(w.work / "results.txt", text);
    w.Open(ChildKind::Result, "results.txt");
    form->UpdateMenus();
    form->MenuItem(QStringLiteral("SearchResults"))->trigger();
    dialog = form->ReplaceDialog();
    EXPECT_TRUE(dialog->isVisible());
    return form->TextFormOf(ChildKind::Result)->RichEdit1;
  }
  void Search(const char* what, bool matchCase = false, bool wholeWord = false) {
    dialog->FindEdit->setText(QString::fromLatin1(what));
    dialog->MatchCaseCheckBox->setChecked(matchCase);
    dialog->WholeWordCheckBox->setChecked(wholeWord);
  }
  // Where Find Next leaves the selection: its start, or -1 after "not found".
  int FindNext(QPlainTextEdit* pane) {
    const std::size_t before = f.messages.shown.size();
    dialog->FindNextButton->click();
    if (f.messages.shown.size() > before) return -1;
    return pane->textCursor().selectionStart();
  }

  fwgui::MainWindow w{{.size = {1000, 700}}};
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
  TReplaceDialog* dialog = nullptr;
};

TEST_F(EditTextTest, FindWrapsOnceToTheStart) {
  // Offsets (a line break counts one): alpha 0, alpha 11, Alpha 17, alphabet 23, alpha 37.
  QPlainTextEdit* pane = OpenResult("alpha beta alpha\r\nAlpha alphabet\r\nbeta alpha\r\n");
  struct Case {
    const char* name;
    bool matchCase, wholeWord;
    std::vector<int> found;
  };
  for (const Case& c :
       {Case{"any case, any part", false, false, {0, 11, 17, 23, 37}},
        Case{"whole words", false, true, {0, 11, 17, 37}}, Case{"match case", true, false, {17}}}) {
    pane->moveCursor(QTextCursor::Start);
    Search(c.matchCase ? "Alpha" : "alpha", c.matchCase, c.wholeWord);
    std::vector<int> found;
    for (std::size_t i = 0; i <= c.found.size(); ++i) found.push_back(FindNext(pane));
    std::vector<int> expected = c.found;
    expected.push_back(c.found.front());  // past the last match, the first again
    EXPECT_EQ(found, expected) << c.name;
  }
  EXPECT_TRUE(f.messages.shown.empty());
  // Text before the caret is found; text that is nowhere is "not found".
  pane->moveCursor(QTextCursor::End);
  Search("beta");
  EXPECT_EQ(FindNext(pane), 6);
  Search("gamma");
  EXPECT_EQ(FindNext(pane), -1);
  EXPECT_EQ(f.messages.shown, std::vector<QString>{QStringLiteral("\"gamma\" not found")});
  EXPECT_FALSE(form->TextFormOf(ChildKind::Result)->ResultModified());
}

TEST_F(EditTextTest, ReplaceAndReplaceAll) {
  QPlainTextEdit* pane = OpenResult("cat dog cat\r\ncat\r\n");
  Search("cat");
  dialog->ReplaceEdit->setText(QStringLiteral("cow"));
  pane->moveCursor(QTextCursor::Start);
  dialog->ReplaceButton->click();  // the next match is replaced
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("cow dog cat\ncat\n"));
  EXPECT_TRUE(form->TextFormOf(ChildKind::Result)->ResultModified());

  // Replace All from here on, with a replacement that holds the text it replaces.
  dialog->ReplaceEdit->setText(QStringLiteral("scatter cat"));
  dialog->ReplaceAllButton->click();
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("cow dog scatter cat\nscatter cat\n"));
  EXPECT_FALSE(pane->textCursor().hasSelection());
  EXPECT_EQ(pane->textCursor().position(), 31);  // after the last inserted text

  // From the second line: to the end, then from the start up to the first match replaced,
  // each match once.
  QTextCursor caret = pane->textCursor();
  caret.setPosition(20);
  pane->setTextCursor(caret);
  dialog->ReplaceEdit->setText(QStringLiteral("[cat]"));
  dialog->ReplaceAllButton->click();
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("cow dog s[cat]ter [cat]\ns[cat]ter [cat]\n"));

  // Nothing anywhere: "not found", and the text stays.
  Search("gamma");
  dialog->ReplaceAllButton->click();
  EXPECT_EQ(f.messages.shown.back(), QStringLiteral("\"gamma\" not found"));
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("cow dog s[cat]ter [cat]\ns[cat]ter [cat]\n"));
}

TEST_F(EditTextTest, CopyAndSelectAllOfAMatrix) {
  w.Open(ChildKind::Main, "gradients.wk1");
  TMatrixForm* m = form->MatrixFormOf(ChildKind::Main);
  form->findChild<QMdiArea*>()->setActiveSubWindow(m);
  form->MenuItem(QStringLiteral("SelectAll1"))->trigger();
  EXPECT_EQ(m->SelectedBlock(),
            QRect(QPoint(1, 4), QPoint(12, 33)));  // never the header rows or names

  m->StringGrid1->selectionModel()->select(
      QItemSelection(m->Model->index(4, 2), m->Model->index(5, 3)),
      QItemSelectionModel::ClearAndSelect);
  form->EditClick();
  ASSERT_TRUE(form->MenuItem(QStringLiteral("Copy1"))->isEnabled());
  form->MenuItem(QStringLiteral("Copy1"))->trigger();
  const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4 + 2 + 1);  // each line ends with a break
  EXPECT_EQ(lines[0].size(), 40);      // the definition rows: the name cell and column 1
  EXPECT_EQ(lines[4].size(), 60);      // the name cell and columns 2 and 3
  EXPECT_EQ(lines[4].left(20).trimmed(), m->CellText(0, 4).trimmed());
  EXPECT_EQ(lines[4].mid(20, 20).trimmed(), m->CellText(2, 4).trimmed());

  // One cell is no block to copy.
  m->StringGrid1->selectionModel()->select(m->Model->index(4, 2),
                                           QItemSelectionModel::ClearAndSelect);
  form->EditClick();
  EXPECT_FALSE(form->MenuItem(QStringLiteral("Copy1"))->isEnabled());
}

TEST_F(EditTextTest, CopyTheFocusedPanesSelection) {
  QPlainTextEdit* pane = OpenResult("some result text\r\n");
  dialog->hide();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), fwtest::kHangLimitMs));
  form->findChild<QMdiArea*>()->setActiveSubWindow(form->TextFormOf(ChildKind::Result));
  pane->setFocus();
  QTextCursor c(pane->document());
  c.setPosition(5);
  c.setPosition(11, QTextCursor::KeepAnchor);
  pane->setTextCursor(c);
  ASSERT_TRUE(pane->hasFocus());
  form->EditClick();
  ASSERT_TRUE(form->MenuItem(QStringLiteral("Copy1"))->isEnabled());
  form->MenuItem(QStringLiteral("Copy1"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("result"));
  form->MenuItem(QStringLiteral("SelectAll1"))->trigger();
  EXPECT_EQ(pane->textCursor().selectedText(), QStringLiteral("some result text\u2029"));
}

}  // namespace
