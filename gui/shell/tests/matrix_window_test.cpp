// The matrix window itself: fixed header rows and row-name column that stay while the data
// scroll, default cell sizes from the popup menu and from sizing by hand, keys, the layout
// report of a sheet with errors, and the window closing when its file vanishes.
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <filesystem>

#include "fenwix/shell/frozen_panes.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/wk1/codec.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;
namespace wk1 = fw::wk1;

class MatrixWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.Start()); }
  TMatrixForm* Open(const fs::path& file, ChildKind kind = ChildKind::Main) {
    w.Open(kind, file);
    return form->MatrixFormOf(kind);
  }

  fwgui::MainWindow w{{.size = {1000, 700}}};
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
};

TEST_F(MatrixWindowTest, HeaderRowsAndNamesStayWhileDataScroll) {
  TMatrixForm* m = Open(work / "gradients.wk1");
  ASSERT_NE(m, nullptr);
  m->resize(500, 300);
  QApplication::processEvents();
  QTableView* grid = m->StringGrid1;
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  QTableView* rows = m->Fixed->Rows();
  QTableView* col = m->Fixed->Column();
  ASSERT_TRUE(rows->isVisible());
  ASSERT_TRUE(col->isVisible());
  EXPECT_EQ(rows->height(), 4 * grid->rowHeight(0));
  EXPECT_EQ(col->width(), grid->columnWidth(0));
  // The column of names scrolls with the data rows; the header rows with the data columns.
  EXPECT_EQ(col->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
  EXPECT_EQ(rows->horizontalScrollBar()->value(), grid->horizontalScrollBar()->value());
  EXPECT_EQ(rows->indexAt(QPoint(2, 2)).row(), 0);
  const QModelIndex lastName = col->indexAt(QPoint(2, col->height() - 3));
  EXPECT_EQ(m->Model->data(lastName, Qt::DisplayRole).toString(), QStringLiteral("P5-6"));
  // The row cache read the sheet in pages, not per cell.
  EXPECT_LE(m->Model->Cache().PageReads(), 4);
}

TEST_F(MatrixWindowTest, CellSizesAndKeys) {
  TMatrixForm* m = Open(work / "gradients.wk1");
  TChildParams& p = fwgui::TMainFormTestAccess::Record(*form, ChildKind::Main);
  m->SetDefaultColWidth(120);
  EXPECT_EQ(p.ColWidth, 120);
  EXPECT_EQ(m->StringGrid1->columnWidth(7), 120);
  m->SetDefaultColWidth(1);  // at least the width of "X" + 5
  EXPECT_GT(p.ColWidth, 5);
  m->CellSizePopupMenu->actions().at(1)->trigger();  // Default Cell Width
  EXPECT_EQ(p.ColWidth, kDefaultColWidth);
  p.RowHeight = 40;
  m->CellSizePopupMenu->actions().at(2)->trigger();  // Default Cell Size
  EXPECT_EQ(p.RowHeight, kDefaultRowHeight);

  m->SelectCell(3, 10, false);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(m->StringGrid1, &enter);
  EXPECT_EQ(m->StringGrid1->currentIndex().row(), 11);
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
  QApplication::sendEvent(m->StringGrid1, &home);
  EXPECT_EQ(m->StringGrid1->currentIndex(), m->Model->index(4, 1));
}

TEST_F(MatrixWindowTest, LayoutErrorsAreReportedAndTheMatrixStillOpens) {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, 3);  // says 3 rows, holds 2
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, 2);
  wk1::appendLabel(b, 1, 1, "Species");
  wk1::appendLabel(b, 1, 2, "quant");
  wk1::appendLabel(b, 2, 2, "MIXED");  // not a type
  wk1::appendLabel(b, 1, 3, "sp1");
  wk1::appendLabel(b, 2, 3, "sp2");
  wk1::appendLabel(b, 0, 4, "a");
  wk1::appendNumber(b, 1, 4, 1.5);
  wk1::appendNumber(b, 2, 4, 2.5);
  wk1::appendLabel(b, 0, 5, "b");
  wk1::appendNumber(b, 1, 5, 3.0);
  wk1::appendEof(b);
  fwtest::writeFile(work / "bad.wk1", b);
  TMatrixForm* m = Open(work / "bad.wk1");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Bad entry in cell C3.")));
  EXPECT_TRUE(f.messages.saw(QStringLiteral("actual number of rows = 2.")));
  EXPECT_TRUE(f.messages.saw(QStringLiteral("There isn't a variable type in row 3")));
  EXPECT_EQ(form->Child(ChildKind::Main).NumRows, 2);
  EXPECT_EQ(form->Child(ChildKind::Main).ColTypes, (std::vector<std::string>{"Q"}));
  EXPECT_EQ(m->CellText(1, 4), QStringLiteral("1.5"));
}

TEST_F(MatrixWindowTest, VanishedFileClosesTheWindow) {
  fs::copy_file(work / "gradients.wk1", work / "copy.wk1");
  TMatrixForm* m = Open(work / "copy.wk1", ChildKind::Second);
  ASSERT_NE(m, nullptr);
  fs::remove(work / "copy.wk1");
  m->Model->Reset(m->Model->rowCount(), m->Model->columnCount());  // drops the cached pages
  m->CellText(2, 30);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Could not access ")));
  EXPECT_EQ(form->Window(ChildKind::Second), nullptr);
}

TEST_F(MatrixWindowTest, RowNamesThatDifferAreReported) {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, 30);
  wk1::appendLabel(b, 1, 0, "Plots");
  wk1::appendInteger(b, 0, 1, 1);
  wk1::appendLabel(b, 1, 1, "Vars");
  wk1::appendLabel(b, 1, 2, "Q");
  wk1::appendLabel(b, 1, 3, "x");
  for (int r = 0; r < 30; ++r) {
    wk1::appendLabel(b, 0, r + 4, r == 6 ? "Other" : "P" + std::to_string(r / 6 + 1) + "-" + std::to_string(r % 6 + 1));
    wk1::appendInteger(b, 1, r + 4, static_cast<std::int16_t>(r));
  }
  wk1::appendEof(b);
  fwtest::writeFile(work / "env.wk1", b);
  Open(work / "gradients.wk1", ChildKind::Main);
  f.dialogs.shown.clear();
  Open(work / "env.wk1", ChildKind::Second);
  ASSERT_FALSE(f.dialogs.shown.empty());
  EXPECT_EQ(f.dialogs.shown.back(), QStringLiteral("TMatchingNamesMsgForm"));
  form->UpdateMenus();
  EXPECT_TRUE(form->MenuItem(QStringLiteral("SwapMainAndSecond"))->isEnabled());
}

}  // namespace
