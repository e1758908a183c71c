// The text windows: the Row and Col files share one window with two panes laid out by the
// Window menu's display choice and split; the Result window has one editable pane; closing
// one graph file keeps the other; placements are kept in the records when windows close.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwtest::writeFile(work / "rows.gph",
                      "Rows\r\n     2 points\r\nP1-1         0.50000    -1.25000\r\n");
    fwtest::writeFile(work / "cols.gph",
                      "Cols\r\n     1 points\r\nCarexaqu     2.00000     0.75000\r\n");
    fwtest::writeFile(work / "results.txt", "Fenwix, an earlier run\r\n");
    ASSERT_TRUE(w.Start());
  }
  void Open(ChildKind kind, const char* name) { w.Open(kind, name); }

  fwgui::MainWindow w{{.size = {1000, 700}}};
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
};

TEST_F(TextWindowTest, RowAndColShareOneWindow) {
  Open(ChildKind::Col, "cols.gph");
  TTextForm* t = form->TextFormOf(ChildKind::Col);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->RichEdit1->isVisibleTo(t));
  EXPECT_TRUE(t->RichEdit2->isVisibleTo(t));
  EXPECT_EQ(t->windowTitle(), QStringLiteral("Graph - cols.gph"));

  Open(ChildKind::Row, "rows.gph");
  EXPECT_EQ(form->TextFormOf(ChildKind::Row), t);
  EXPECT_EQ(form->findChild<QMdiArea*>()->subWindowList().size(), 1);
  EXPECT_TRUE(t->RichEdit1->isVisibleTo(t));
  EXPECT_TRUE(t->RichEdit2->isVisibleTo(t));
  EXPECT_EQ(t->windowTitle(), QStringLiteral("Graph - rows.gph - cols.gph"));
  // Side by side, the two widths make up the client width.
  EXPECT_EQ(t->RichEdit1->width() + t->RichEdit2->width(), t->widget()->width());

  form->MenuItem(QStringLiteral("GraphColOnly"))->trigger();
  EXPECT_FALSE(t->RichEdit1->isVisibleTo(t));
  EXPECT_EQ(t->windowTitle(), QStringLiteral("Graph - cols.gph"));
  form->MenuItem(QStringLiteral("BothGraphFiles"))->trigger();
  form->MenuItem(QStringLiteral("Split"))->trigger();  // one above the other
  EXPECT_EQ(t->RichEdit1->x(), 0);
  EXPECT_EQ(t->RichEdit2->x(), 0);
  EXPECT_EQ(t->RichEdit1->height() + t->RichEdit2->height(), t->widget()->height());

  // Closing the Row file keeps the window for the Col file.
  form->CloseAClick(ChildKind::Row);
  EXPECT_EQ(form->Window(ChildKind::Row), nullptr);
  EXPECT_EQ(form->Window(ChildKind::Col), t);
  EXPECT_EQ(form->Child(ChildKind::Row).FileName, (work.path() / "").string());
  EXPECT_EQ(t->windowTitle(), QStringLiteral("Graph - cols.gph"));
}

TEST_F(TextWindowTest, ResultPaneIsEditableAndPlacementIsKept) {
  Open(ChildKind::Result, "results.txt");
  TTextForm* t = form->TextFormOf(ChildKind::Result);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->RichEdit1->isReadOnly());
  EXPECT_FALSE(t->ResultModified());
  EXPECT_EQ(form->Child(ChildKind::Result).ShortName, "results.txt");
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("ResultPanel"))->text(),
            QStringLiteral(" Result:results.txt"));
  t->SetFont();  // a font change never counts as an edit
  EXPECT_FALSE(t->ResultModified());
  t->setGeometry(10, 20, 300, 200);
  t->close();
  QApplication::processEvents();
  const TChildParams& r = form->Child(ChildKind::Result);
  EXPECT_EQ(form->Window(ChildKind::Result), nullptr);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(r.Width, 300);
  EXPECT_TRUE(r.ShortName.empty());
}

// Alt with a letter that opens no menu types nothing into the editable report (Alt+Q,
// Alt+Z); Alt with a menu's letter opens that menu, and a letter alone types as ever.
TEST_F(TextWindowTest, AltWithALetterOfNoMenuLeavesTheReportAsItWas) {
  Open(ChildKind::Result, "results.txt");
  TTextForm* t = form->TextFormOf(ChildKind::Result);
  ASSERT_NE(t, nullptr);
  QPlainTextEdit* pane = t->RichEdit1;
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), fwtest::kHangLimitMs));
  pane->setFocus();
  const QString before = pane->toPlainText();
  QTest::keyClick(pane, Qt::Key_Q, Qt::AltModifier);
  QTest::keyClick(pane, Qt::Key_Z, Qt::AltModifier);
  EXPECT_EQ(pane->toPlainText(), before);
  EXPECT_FALSE(t->ResultModified());

  QTest::keyClick(pane, Qt::Key_F, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("&File"));
  menu->close();
  EXPECT_EQ(pane->toPlainText(), before);

  QTest::keyClick(pane, Qt::Key_X);
  EXPECT_EQ(pane->toPlainText().size(), before.size() + 1);
  EXPECT_TRUE(t->ResultModified());
}

TEST_F(TextWindowTest, RunResultKeepsThePanelName) {
  fwtest::writeFile(work / fw::files::kResult, "Fenwix, a run\r\n");
  Open(ChildKind::Result, "results.txt");
  Open(ChildKind::Result, fw::files::kResult);
  EXPECT_EQ(form->Child(ChildKind::Result).ShortName, "results.txt");
  // The record keeps the results file for Append; the panel names the file shown.
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("ResultPanel"))->text(),
            QStringLiteral(" Result:RESULT.TXT"));
  EXPECT_TRUE(form->TextFormOf(ChildKind::Result)
                  ->RichEdit1->toPlainText()
                  .startsWith(QStringLiteral("Fenwix, a run")));
  EXPECT_EQ(form->TextFormOf(ChildKind::Result)->windowTitle(),
            QStringLiteral("Result - RESULT.TXT"));
}

}  // namespace
