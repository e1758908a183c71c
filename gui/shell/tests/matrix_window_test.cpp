// The matrix window itself: fixed header rows and row-name column that stay while the data
// scroll, default cell sizes from the popup menu and from sizing by hand, keys, the layout
// report of a sheet with errors, and the window closing when its file vanishes.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>
#include <filesystem>

#include "fenwix/model/cellref.h"
#include "fenwix/shell/frozen_panes.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/wk1/codec.h"
#include "fw_sheets.h"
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

// What the user sees at a point of the grid (grid coordinates): the label of the header
// there, or the text of the cell, from whichever view lies on top.
std::string SeenAt(QTableView* grid, QPoint at) {
  for (QWidget* w = grid->childAt(at); w && w != grid->parentWidget(); w = w->parentWidget()) {
    if (auto* h = qobject_cast<QHeaderView*>(w)) {
      const QPoint local = h->viewport()->mapFrom(grid, at);
      const int section =
          h->logicalIndexAt(h->orientation() == Qt::Horizontal ? local.x() : local.y());
      return h->model()
          ->headerData(section, h->orientation(), Qt::DisplayRole)
          .toString()
          .toStdString();
    }
    if (auto* v = qobject_cast<QTableView*>(w))
      return v->indexAt(v->viewport()->mapFrom(grid, at)).data().toString().toStdString();
  }
  return {};
}

void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           int times = 1) {
  for (int i = 0; i < times; ++i) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }
  QApplication::processEvents();
}

// A narrow column shows each number as the same value with fewer digits (or the fill
// mark), in view mode, in edit mode and after editing ends: never a number cut short.
TEST_F(MatrixWindowTest, NarrowCellsShowTheirOwnNumberInEveryMode) {
  const double values[] = {-2.483527e-10, 0.000123456, 98765432.0, 1.5};
  fwtest::Sheet sheet;
  sheet.head(1, 4);
  for (int c = 1; c <= 4; ++c) sheet.label(c, 2, "Q").label(c, 3, "S" + std::to_string(c));
  sheet.label(0, 4, "P1");
  for (int c = 1; c <= 4; ++c) sheet.num(c, 4, values[c - 1]);
  fwtest::writeFile(work / "narrow.wk1", sheet.eof().b);
  TMatrixForm* m = Open(work / "narrow.wk1");
  ASSERT_NE(m, nullptr);
  QTableView* grid = m->StringGrid1;
  const auto check = [&](const char* mode) {
    SCOPED_TRACE(mode);
    const auto* painter = dynamic_cast<const NumberCellDelegate*>(grid->itemDelegate());
    ASSERT_NE(painter, nullptr);
    for (int c = 1; c <= 4; ++c) {
      const QModelIndex at = grid->model()->index(4, c);
      QStyleOptionViewItem option;
      option.initFrom(grid);
      option.rect = QRect(0, 0, 60, 20);  // room for 52 pixels of text
      const QString shown = painter->ShownText(option, at);
      EXPECT_LE(option.fontMetrics.horizontalAdvance(shown), 52) << shown.toStdString();
      if (shown.startsWith(QLatin1Char('#'))) continue;
      bool ok = false;
      const double v = shown.toDouble(&ok);
      ASSERT_TRUE(ok) << shown.toStdString();
      // The value rounded to the significant digits shown, never cut to them.
      const QString mantissa = shown.section(QLatin1Char('E'), 0, 0);
      int digits = 0;
      bool leading = true;
      for (QChar ch : mantissa) {
        if (!ch.isDigit() || (leading && ch == QLatin1Char('0'))) continue;
        leading = false;
        ++digits;
      }
      char buf[40];
      const auto end = std::to_chars(buf, buf + sizeof buf, values[c - 1],
                                     std::chars_format::scientific, std::max(0, digits - 1))
                           .ptr;
      double rounded = 0;
      std::from_chars(buf, end, rounded);
      EXPECT_DOUBLE_EQ(v, rounded) << shown.toStdString();
    }
  };
  check("view");
  form->EditMatrixClick(ChildKind::Main);
  check("edit");
  fwgui::TMainFormTestAccess::EndEdit(*form, ChildKind::Main);
  check("after editing");
}

TEST_F(MatrixWindowTest, FixedRowsAndColumnKeepTheirLabelsAndTheDataBesideThemWhole) {
  // 60 plots by 40 species; the cell of plot p and species s holds p * 100 + s.
  fwtest::Sheet sheet;
  sheet.head(60, 40);
  for (int s = 1; s <= 40; ++s) sheet.label(s, 2, "Q").label(s, 3, "Sp" + std::to_string(s));
  for (int p = 1; p <= 60; ++p) {
    sheet.label(0, p + 3, "Plot" + std::to_string(p));
    for (int s = 1; s <= 40; ++s) sheet.integer(s, p + 3, p * 100 + s);
  }
  fwtest::writeFile(work / "wide.wk1", sheet.eof().b);
  TMatrixForm* m = Open(work / "wide.wk1");
  ASSERT_NE(m, nullptr);
  m->resize(600, 400);
  QApplication::processEvents();
  QTableView* grid = m->StringGrid1;
  const QRect vp = grid->viewport()->geometry();
  const int rh = grid->rowHeight(0), cw = grid->columnWidth(0);
  // Points (grid coordinates) of the four header rows' numbers, column A's letter, the
  // first data cell's header labels, and the cells around the corner of the fixed cells.
  const QPoint row1(vp.left() - 3, vp.top() + rh / 2),
      row4(vp.left() - 3, vp.top() + 3 * rh + rh / 2);
  const QPoint colA(vp.left() + cw / 2, vp.top() - 3);
  const QPoint firstRowLabel(vp.left() - 3, vp.top() + 4 * rh + 2);
  const QPoint firstColLabel(vp.left() + cw + 2, vp.top() - 3);
  const QPoint firstCell(vp.left() + cw + 2, vp.top() + 4 * rh + 2);
  const QPoint nameOfFirstRow(vp.left() + 2, vp.top() + 4 * rh + 2);
  const QPoint speciesOfFirstCol(vp.left() + cw + 2, vp.top() + 3 * rh + 2);

  struct Seen {
    std::string row1, row4, colA, rowLabel, colLabel, cell, name, species;
  };
  auto seen = [&] {
    return Seen{SeenAt(grid, row1),           SeenAt(grid, row4),
                SeenAt(grid, colA),           SeenAt(grid, firstRowLabel),
                SeenAt(grid, firstColLabel),  SeenAt(grid, firstCell),
                SeenAt(grid, nameOfFirstRow), SeenAt(grid, speciesOfFirstCol)};
  };
  // With plot p and species s beside the fixed cells: their labels, names and value.
  auto expectBeside = [&](int p, int s, const char* when) {
    SCOPED_TRACE(when);
    const Seen now = seen();
    EXPECT_EQ(now.row1, "1");
    EXPECT_EQ(now.row4, "4");
    EXPECT_EQ(now.colA, "A");
    EXPECT_EQ(now.rowLabel, std::to_string(p + 4));
    EXPECT_EQ(now.colLabel, fw::model::ColumnLetters(s));
    EXPECT_EQ(now.cell, std::to_string(p * 100 + s));
    EXPECT_EQ(now.name, "Plot" + std::to_string(p));
    EXPECT_EQ(now.species, "Sp" + std::to_string(s));
    // No part row or column: the cell starts where the fixed cells end.
    EXPECT_EQ(grid->visualRect(m->Model->index(p + 3, s)).topLeft(), QPoint(cw, 4 * rh));
  };
  expectBeside(1, 1, "opened");

  Press(grid, Qt::Key_Right, Qt::NoModifier, 15);
  Press(grid, Qt::Key_PageDown, Qt::NoModifier, 2);
  const int h = grid->horizontalScrollBar()->value(), v = grid->verticalScrollBar()->value();
  ASSERT_GT(h, 0);
  ASSERT_GT(v, 0);
  expectBeside(v + 1, h + 1, "after Right and Page Down");
  // The current cell is in view beside the fixed cells, not beneath them.
  const QRect current = grid->visualRect(grid->currentIndex());
  EXPECT_EQ(grid->currentIndex().column(), 16);
  EXPECT_GE(current.left(), cw);
  EXPECT_GE(current.top(), 4 * rh);
  EXPECT_LE(current.bottom(), grid->viewport()->height());

  QWheelEvent wheel(QPointF(firstCell - vp.topLeft()),
                    grid->viewport()->mapToGlobal(QPointF(firstCell - vp.topLeft())), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &wheel);
  QApplication::processEvents();
  ASSERT_GT(grid->verticalScrollBar()->value(), v);
  expectBeside(grid->verticalScrollBar()->value() + 1, h + 1, "after the wheel");

  Press(grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid->currentIndex(), m->Model->index(4, 1));
  expectBeside(1, 1, "after Ctrl+Home");
  // The cursor keeps off the fixed cells.
  Press(grid, Qt::Key_Up);
  Press(grid, Qt::Key_Left);
  EXPECT_EQ(grid->currentIndex(), m->Model->index(4, 1));
  // The row cache read the sheet in pages, not per cell.
  EXPECT_LE(m->Model->Cache().PageReads(), 6);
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

// The worksheet's names are Windows-1252: the grid shows them with their letters, and a
// name typed in the grid is saved in the same set.
TEST_F(MatrixWindowTest, NamesBeyondAsciiShowWithTheirLetters) {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, 2);
  wk1::appendLabel(b, 1, 0,
                   "Fl\xE4"
                   "che");
  wk1::appendInteger(b, 0, 1, 2);
  wk1::appendLabel(b, 1, 1, "Arten");
  wk1::appendLabel(b, 1, 2, "Q");
  wk1::appendLabel(b, 2, 2, "Q");
  wk1::appendLabel(b, 1, 3, "B\xF6hm");
  wk1::appendLabel(b, 2, 3, "\x80/m\xB2");
  wk1::appendLabel(b, 0, 4, "Z\xFCrich");
  wk1::appendNumber(b, 1, 4, 1.5);
  wk1::appendNumber(b, 2, 4, 2.5);
  wk1::appendLabel(b, 0, 5, "\x8Cnanthe");
  wk1::appendNumber(b, 1, 5, 3.0);
  wk1::appendNumber(b, 2, 5, 4.0);
  wk1::appendEof(b);
  fwtest::writeFile(work / "names.wk1", b);
  TMatrixForm* m = Open(work / "names.wk1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->CellText(1, 0), QString::fromUtf8("Fl\xC3\xA4"
                                                 "che"));
  EXPECT_EQ(m->CellText(1, 3), QString::fromUtf8("B\xC3\xB6hm"));
  EXPECT_EQ(m->CellText(2, 3), QString::fromUtf8("\xE2\x82\xAC/m\xC2\xB2"));
  EXPECT_EQ(m->CellText(0, 4), QString::fromUtf8("Z\xC3\xBCrich"));
  EXPECT_EQ(m->CellText(0, 5), QString::fromUtf8("\xC5\x92nanthe"));
  EXPECT_EQ(form->Child(ChildKind::Main).ColNames, (fw::text::SheetTexts{"B\xF6hm", "\x80/m\xB2"}));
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
    wk1::appendLabel(
        b, 0, r + 4,
        r == 6 ? "Other" : "P" + std::to_string(r / 6 + 1) + "-" + std::to_string(r % 6 + 1));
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

namespace {

// A number too wide for its cell drops digits and keeps its exponent, or shows the fill
// mark; names and other labels are left as they are.
TEST(MatrixCells, ANarrowCellNeverShowsAnotherNumber) {
  fwgui::App();
  const QFontMetrics fm(QApplication::font());
  const QString value = QStringLiteral("-2.483527E-10");
  const int cut = fm.horizontalAdvance(QStringLiteral("-2.483527E-1"));
  const QString shown = TMatrixForm::ShownCellText(value, 1, 4, fm, cut);
  EXPECT_LE(fm.horizontalAdvance(shown), cut);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("E-10"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("-2.48"))) << shown.toStdString();
  EXPECT_EQ(TMatrixForm::ShownCellText(value, 1, 4, fm, fm.horizontalAdvance(value)), value);
  const QString mark = TMatrixForm::ShownCellText(value, 2, 9, fm, fm.horizontalAdvance("-2E-"));
  EXPECT_FALSE(mark.isEmpty());
  EXPECT_EQ(mark, QString(mark.size(), QLatin1Char('#')));
  // A row name that reads as a number is a name: as it stands.
  EXPECT_EQ(TMatrixForm::ShownCellText(QStringLiteral("12345678"), 0, 4, fm, 5),
            QStringLiteral("12345678"));
}

}  // namespace
