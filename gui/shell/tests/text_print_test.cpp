// File > Print of the text and matrix windows, checked on the PDF the print job writes
// (its text read back with pdftotext): the file name and a blank line first, then the
// lines as the window holds them, a page break when a page is full, the page number at
// the foot of every page; a matrix as its 20-character fields, the selected block only
// when the selection is chosen. Busy runs and a cancelled dialog print nothing. No printer
// queue is needed: the PDF file printer prints text and graphs alike.
#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <filesystem>

#include "fenwix/dialogs/font_form.h"
#include "fenwix/results/strfile.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// The pages of a PDF as lines of text, blank lines dropped.
std::vector<QStringList> PdfPages(const fs::path& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(fwtest::kHangLimitMs));
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  std::vector<QStringList> out;
  for (const QString& page : pages) {
    QStringList lines;
    for (const QString& l : page.split(QLatin1Char('\n')))
      if (!l.trimmed().isEmpty())
        lines << (l.trimmed().startsWith(QLatin1String("Page ")) ? l.trimmed() : l);
    out.push_back(lines);
  }
  return out;
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.Start()); }
  // The print dialog of the next print: printing to `pdf` on A4 with 15 mm margins, the
  // selection chosen or not; records whether the selection was offered.
  void PrintTo(const fs::path& pdf, bool selection) {
    f.dialogs.script.push_back([this, pdf, selection](QDialog& d) {
      auto* dialog = qobject_cast<QPrintDialog*>(&d);
      if (!dialog) return 0;
      offered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
      QPrinter* p = dialog->printer();
      p->setOutputFormat(QPrinter::PdfFormat);
      p->setOutputFileName(QString::fromStdString(pdf.string()));
      p->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
      p->setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
      return static_cast<int>(QDialog::Accepted);
    });
  }

  fwgui::MainWindow w{{.programDir = fwtest::programDir(), .size = {1000, 700}}};
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
  bool offered = false;
};

TEST_F(PrintTest, ResultTextPagesHaveHeaderNumbersAndFullPages) {
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "Line " + std::to_string(1000 + i) + "\r\n";
  fwtest::writeFile(work / "results.txt", text);
  w.Open(ChildKind::Result, "results.txt");
  form->UpdateMenus();
  ASSERT_TRUE(form->MenuItem(QStringLiteral("PrintResult"))->isEnabled());
  ASSERT_TRUE(form->MenuItem(QStringLiteral("Print1"))->isEnabled());

  const fs::path pdf = work / "result.pdf";
  PrintTo(pdf, false);
  form->MenuItem(QStringLiteral("PrintResult"))->trigger();
  EXPECT_FALSE(offered);  // nothing is selected
  EXPECT_FALSE(form->IsRunBusy());
  ASSERT_TRUE(fs::exists(pdf));

  // Lines per page: the printable height (297 - 30 mm) over the printer font's line
  // spacing, less the blank line and the page number.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  const QFont font =
      fw::dialogs::ToQFont(fwgui::TMainFormTestAccess::Settings(*form).ChildFonts[3]);
  const int spacing = QFontMetrics(font, &printer).lineSpacing();
  const int perPage = static_cast<int>(267.0 / 25.4 * printer.resolution()) / spacing - 2;
  ASSERT_GT(perPage, 40);  // 8-point lines on A4
  ASSERT_LT(perPage, 150);

  // 152 lines: the name, a blank line and the 150 lines of the text.
  const std::vector<QStringList> pages = PdfPages(pdf);
  ASSERT_EQ(static_cast<int>(pages.size()), (152 + perPage - 1) / perPage);
  QStringList all;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    QStringList lines = pages[p];
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back().trimmed(), QStringLiteral("Page %1").arg(p + 1));
    lines.removeLast();
    const int blankLines = p == 0 ? 1 : 0;
    if (p + 1 < pages.size()) {
      EXPECT_EQ(lines.size() + blankLines, perPage) << "page " << p + 1;
    }
    all += lines;
  }
  ASSERT_EQ(all.size(), 151);
  EXPECT_EQ(all[0], QStringLiteral("results.txt"));
  for (int i = 1; i <= 150; ++i) EXPECT_EQ(all[i], QStringLiteral("Line %1").arg(1000 + i));
}

TEST_F(PrintTest, SelectedTextOnly) {
  fwtest::writeFile(work / "results.txt", "first line\r\nsecond line\r\nthird line\r\n");
  w.Open(ChildKind::Result, "results.txt");
  QPlainTextEdit* pane = form->TextFormOf(ChildKind::Result)->RichEdit1;
  QTextCursor c(pane->document());
  c.setPosition(6);
  c.setPosition(17, QTextCursor::KeepAnchor);  // "line\nsecond"
  pane->setTextCursor(c);
  const fs::path pdf = work / "selection.pdf";
  PrintTo(pdf, true);
  form->PrintAFile(FileItem::ResultTxt);  // RESULT.TXT prints the same pane
  EXPECT_TRUE(offered);
  const std::vector<QStringList> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (QStringList{"results.txt", "line", "second", "Page 1"}));
}

// A run's RESULT.TXT in the Result window, whose record keeps the results file appended
// to last: the panel, the print's first line and its caption name RESULT.TXT.
TEST_F(PrintTest, RunResultPrintsUnderItsOwnName) {
  fwtest::writeFile(work / "appended.txt", "an earlier run\r\n");
  w.Open(ChildKind::Result, "appended.txt");
  fwtest::writeFile(work / fw::files::kResult, "this run\r\n");
  w.Open(ChildKind::Result, fw::files::kResult);
  // As a finished run leaves it: the window shows RESULT.TXT, the record keeps the
  // results file for Append and marks the window's text as the run's.
  TChildParams& r = fwgui::TMainFormTestAccess::Record(*form, ChildKind::Result);
  r.FileName = (work / "appended.txt").string();
  r.Temporary = true;
  form->UpdateMenus();
  EXPECT_EQ(form->Child(ChildKind::Result).ShortName, "appended.txt");  // Append's target
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("ResultPanel"))->text(),
            QStringLiteral(" Result:RESULT.TXT"));
  ASSERT_TRUE(form->MenuItem(QStringLiteral("PrintResultTxt"))->isEnabled());
  const fs::path pdf = work / "run.pdf";
  PrintTo(pdf, false);
  const fs::path log = work / "gauge.log";
  qputenv("FW_METER_LOG", QByteArray::fromStdString(log.string()));
  form->MenuItem(QStringLiteral("PrintResultTxt"))->trigger();
  qunsetenv("FW_METER_LOG");
  const std::vector<QStringList> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (QStringList{"RESULT.TXT", "this run", "Page 1"}));
  const std::string calls = fwtest::readFile(log);
  EXPECT_NE(calls.find("UPDATE Printing RESULT.TXT\r\n"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("appended.txt"), std::string::npos) << calls;
}

// A matrix wider than the page prints in bands of columns, each band on a page of its
// own with the definition lines, types, names and every row: all columns are printed.
TEST_F(PrintTest, MatrixAllDataAndSelectedBlock) {
  w.Open(ChildKind::Main, "gradients.wk1");
  TMatrixForm* m = form->MatrixFormOf(ChildKind::Main);
  ASSERT_NE(m, nullptr);
  const int cols = form->Child(ChildKind::Main).NumCols,
            rows = form->Child(ChildKind::Main).NumRows;
  ASSERT_EQ(cols, 12);
  ASSERT_EQ(rows, 30);

  const fs::path all = work / "all.pdf";
  PrintTo(all, false);
  form->PrintAFile(FileItem::Main);
  const std::vector<QStringList> pages = PdfPages(all);
  // Courier 8 on 180 mm: five fields of 20 characters, the name and four columns.
  ASSERT_EQ(pages.size(), 3u);
  std::vector<QStringList> rowValues(static_cast<std::size_t>(rows));
  QStringList names;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const QStringList& lines = pages[p];
    // The heading, the two definition rows, types, names and the 30 rows, the number.
    ASSERT_EQ(lines.size(), 1 + 4 + 30 + 1) << "page " << p + 1;
    const int first = 1 + 4 * static_cast<int>(p);
    EXPECT_EQ(lines[0],
              QStringLiteral("gradients.wk1, columns %1 to %2").arg(first).arg(first + 3));
    EXPECT_EQ(lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts).size(),
              2);                                                     // the row count and label
    EXPECT_TRUE(lines[3].trimmed().startsWith(QStringLiteral("Q")));  // the band's types
    names += lines[4].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int r = 0; r < rows; ++r) {
      QStringList fields = lines[5 + r].split(QLatin1Char(' '), Qt::SkipEmptyParts);
      ASSERT_EQ(fields.size(), 5) << "page " << p + 1 << " row " << r;
      EXPECT_EQ(fields[0], m->CellText(0, 4 + r).trimmed());
      rowValues[static_cast<std::size_t>(r)] += fields.mid(1);
    }
    EXPECT_EQ(lines.back(), QStringLiteral("Page %1").arg(p + 1));
  }
  QStringList expectedNames;
  for (const fw::text::SheetText& n : form->Child(ChildKind::Main).ColNames)
    expectedNames << QString::fromStdString(fw::text::toUtf8(n));
  EXPECT_EQ(names, expectedNames);
  for (int r = 0; r < rows; ++r)
    for (int c = 1; c <= cols; ++c)
      EXPECT_EQ(rowValues[static_cast<std::size_t>(r)].value(c - 1),
                m->CellText(c, 4 + r).trimmed())
          << "row " << r << " column " << c;

  // Columns 3 to 5 of rows 6 to 10 of the sheet: 4 + 5 lines after the name.
  m->StringGrid1->selectionModel()->select(
      QItemSelection(m->StringGrid1->model()->index(5, 3), m->StringGrid1->model()->index(9, 5)),
      QItemSelectionModel::ClearAndSelect);
  const fs::path block = work / "block.pdf";
  PrintTo(block, true);
  form->PrintAFile(FileItem::Main);
  EXPECT_TRUE(offered);
  const std::vector<QStringList> blockPages = PdfPages(block);
  ASSERT_EQ(blockPages.size(), 1u);
  const QStringList& lines = blockPages[0];
  ASSERT_EQ(lines.size(), 1 + 4 + 5 + 1);
  EXPECT_EQ(lines[3].split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 3);
  for (int r = 5; r < 10; ++r)
    EXPECT_EQ(lines[r].split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 4);
  EXPECT_EQ(lines[5].split(QLatin1Char(' '), Qt::SkipEmptyParts)[0],
            m->CellText(0, 5).trimmed());  // the block's first row
}

TEST_F(PrintTest, NothingPrintsWhileBusyOrWhenTheDialogIsCancelled) {
  fwtest::writeFile(work / "results.txt", "text\r\n");
  w.Open(ChildKind::Result, "results.txt");
  fwgui::TMainFormTestAccess::SetRunBusy(*form, true);
  form->PrintAFile(FileItem::Result);
  form->PrintSetupClick();
  EXPECT_TRUE(f.dialogs.shown.empty());
  fwgui::TMainFormTestAccess::SetRunBusy(*form, false);
  form->PrintAFile(FileItem::Result);  // no scripted answer: the dialog is cancelled
  ASSERT_EQ(f.dialogs.shown.size(), 1u);
  EXPECT_FALSE(form->IsRunBusy());
}

// A machine without a printer queue (the fake printers have none, as most Linux desktops) still
// prints, to a PDF file: File > Print and Print Setup are offered, and so are a graph window's
// Print, Print Setup and Page Setup, whose picture lands in the PDF. The system's printers are
// read afresh at each print, not once at start.
TEST_F(PrintTest, WithoutAPrinterQueueTextAndGraphsPrintToAPdfFile) {
  ASSERT_TRUE(f.printers.list.queues.empty());
  const GraphWindows graphs(*form);
  fwtest::writeFile(work / "results.txt", "first line\r\nsecond line\r\n");
  w.Open(ChildKind::Result, "results.txt");
  form->UpdateMenus();
  EXPECT_TRUE(form->MenuItem(QStringLiteral("Print1"))->isEnabled());
  EXPECT_TRUE(form->MenuItem(QStringLiteral("PrintSetup"))->isEnabled());
  const int readsBefore = f.printers.reads;
  const fs::path text = work / "text.pdf";
  PrintTo(text, false);
  form->MenuItem(QStringLiteral("PrintResult"))->trigger();
  EXPECT_GT(f.printers.reads, readsBefore);
  ASSERT_TRUE(fs::exists(text));
  EXPECT_GT(fs::file_size(text), 0u);
  EXPECT_EQ(PdfPages(text).at(0).at(1), QStringLiteral("first line"));

  fwtest::writeFile(work / "nms.str",
                    fw::stress::head(true, "Two axes", 2) +
                        fw::stress::bothLine(30.5f, 31.0f, 32.0f, 45.0f, 50.0f, 55.5f) +
                        fw::stress::bothLine(10.0f, 11.0f, 12.0f, 30.0f, 35.0f, 41.0f));
  form->OpenStress((work / "nms.str").string());
  form->UpdateMenus();
  form->MenuItem(QStringLiteral("NMSStress"))->trigger();
  QWidget* scree = graphs[kStressIndex];
  ASSERT_TRUE(scree->isVisible());
  for (const char* item : {"Print", "PrintSetup", "PageSetup"}) {
    QAction* a = scree->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    EXPECT_TRUE(a->isEnabled()) << item;
  }
  const fs::path graph = work / "graph.pdf";
  PrintTo(graph, false);
  scree->findChild<QAction*>(QStringLiteral("Print"))->trigger();
  ASSERT_TRUE(fs::exists(graph));
  // The page drawn: pdftoppm's picture of it holds the curves' ink.
  const fs::path png = work / "graph";
  ASSERT_EQ(
      QProcess::execute(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                         QStringLiteral("-singlefile"), QString::fromStdString(graph.string()),
                         QString::fromStdString(png.string())}),
      0);
  const QImage page(QString::fromStdString(png.string() + ".png"));
  ASSERT_FALSE(page.isNull());
  int ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(ink, 50);
  scree->close();
}

}  // namespace
