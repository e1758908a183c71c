// File > Print: a matrix (all data or the selected block) or the text of a graph-file or
// result pane (all lines or the selection) printed as plain lines on the text device,
// with the gauge library's progress window offering to cancel; and File > Print Setup. Every
// print starts on what the system offers at that moment: its queues, read afresh, or the PDF
// file printer, which a machine without a queue prints on.
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <algorithm>
#include <string>
#include <vector>

#include "fenwix/dialogs/font_form.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_services.h"
#include "fenwix/kit/text_device.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/shell/gauge_session.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/text_form.h"
#include "shell_parts.h"
#include "shown_name.h"

namespace fw::gui {

namespace {

using parts::PaneOf;

constexpr int kPrintHelpContext = 1017;
constexpr int kMatrixPrinterFont = 2;
constexpr int kTextPrinterFont = 3;
constexpr int kPrintFieldChars = 20;  // the width of a cell in a printed matrix line

// The lines of a selection as the pane holds them (paragraph separators are line breaks).
QStringList SelectedLines(const QPlainTextEdit* pane) {
  QString text = pane->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text.split(QLatin1Char('\n'));
}

// The matrix's data columns that one printed line holds beside the name: each cell takes
// a field of 20 characters (measured in digits, the widest a number's text has).
int FieldsAcross(const TextDevice& device) {
  const int field = device.TextWidth(QString(kPrintFieldChars, QLatin1Char('0')));
  return field > 0 ? device.PageWidth() / field - 1 : 0;
}

// Points `printer` at the queue, or at the PDF file printer for an empty name, keeping its page.
void PrintOn(QPrinter& printer, const model::PrinterInUse& use) {
  const QPageLayout page = printer.pageLayout();
  const QString queue = QString::fromStdString(use.queue);
  if (queue.isEmpty())
    printer.setOutputFormat(QPrinter::PdfFormat);
  else if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName() != queue)
    printer.setPrinterName(queue);
  printer.setPageLayout(page);
}

}  // namespace

void TMainForm::CheckPrinters() {
  const model::PrinterList now =
      services.printers ? services.printers->Printers() : QtPrinterSource().Printers();
  HasPrinter = model::PrintingOffered(now);
  printerInUse_ = model::StartingPrinter(printerInUse_, now);
  PrintOn(*printer_, printerInUse_);
}

void TMainForm::PrinterChosen(const QPrinter& printer) {
  const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
  printerInUse_ = {pdf ? std::string() : printer.printerName().toStdString(), true};
  if (&printer == printer_.get()) return;
  PrintOn(*printer_, printerInUse_);
  if (pdf) printer_->setOutputFileName(printer.outputFileName());
}

void TMainForm::StartPrinter(QPrinter& printer) {
  CheckPrinters();
  PrintOn(printer, printerInUse_);
  printer.setPageLayout(printer_->pageLayout());
  if (printerInUse_.queue.empty()) printer.setOutputFileName(printer_->outputFileName());
}

std::vector<QRect> MatrixPrintBands(const QRect& block, int fieldsAcross) {
  const int across = std::max(1, fieldsAcross);
  std::vector<QRect> bands;
  for (int first = block.left(); first <= block.right(); first += across)
    bands.emplace_back(QPoint(first, block.top()),
                       QPoint(std::min(block.right(), first + across - 1), block.bottom()));
  if (bands.empty()) bands.push_back(block);
  return bands;
}

void TMainForm::PrintAFile(FileItem item) {
  if (RunBusy) return;
  RunBusy = true;
  const bool resultTxt = item == FileItem::ResultTxt;
  const ChildKind kind = resultTxt ? ChildKind::Result : ChildKindOf(static_cast<int>(item));
  TMatrixForm* matrix = MatrixFormOf(kind);
  TTextForm* text = TextFormOf(kind);
  if (!matrix && !text) {
    RunBusy = false;
    return;
  }
  QPlainTextEdit* pane = text ? PaneOf(text, kind) : nullptr;
  const QRect selected = matrix ? matrix->SelectedBlock() : QRect();
  const bool offer =
      matrix ? selected.width() * selected.height() > 1 : pane->textCursor().hasSelection();

  CheckPrinters();
  QPrintDialog dialog(printer_.get(), this);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, offer);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  AddHelpKey(&dialog, services.help, kPrintHelpContext);
  if (services.dialogs->Run(dialog) != QDialog::Accepted) {
    RunBusy = false;
    return;
  }
  PrinterChosen(*printer_);
  const bool selection = offer && printer_->printRange() == QPrinter::Selection;
  std::unique_ptr<GaugeSession> gauge = LoadGauge();
  if (!gauge) {
    RunBusy = false;
    return;
  }

  // What to print, and the number of lines the progress counts.
  QRect block;
  int lines = 0;
  QStringList chosen;
  if (matrix) {
    const int lastCol = matrix->Model->columnCount() - 1, lastRow = matrix->Model->rowCount() - 1;
    block = selection ? selected
                      : QRect(QPoint(MatrixModel::kFixedCols, MatrixModel::kFixedRows),
                              QPoint(lastCol, lastRow));
  } else if (selection) {
    chosen = SelectedLines(pane);
  } else {
    lines = pane->document()->blockCount();
  }

  const std::string shown = ShownName(ChildParams[kind], kind, windows_[kind] != nullptr);
  const std::string caption = "Printing " + shown;
  if (!gauge->Update(caption)) {
    const auto& font = Settings.ChildFonts[matrix ? kMatrixPrinterFont : kTextPrinterFont];
    TextDevice device;
    if (device.Begin(*printer_, dialogs::ToQFont(font), QStringLiteral("Fenwix"))) {
      // A matrix wider than the page is printed in bands of the columns that fit, each
      // band on pages of its own: every column is printed, none is cut at the page's edge.
      std::vector<QRect> bands;
      if (matrix) {
        bands = MatrixPrintBands(block, FieldsAcross(device));
        lines = static_cast<int>(bands.size()) * TMatrixForm::BlockLineCount(block);
      }
      int done = 0;
      auto step = [&] {
        ++done;
        if (!gauge->Gauge(lines > 0 ? done * 1000 / lines : 1000)) return true;
        device.Abort();
        return false;
      };
      const QString name = QString::fromStdString(shown);
      if (matrix) {
        for (const QRect& band : bands) {
          device.NewPage();
          device.Line(bands.size() == 1 ? name
                                        : QStringLiteral("%1, columns %2 to %3")
                                              .arg(name)
                                              .arg(band.left())
                                              .arg(band.right()));
          device.Line(QString());
          for (int i = 0; i < TMatrixForm::BlockLineCount(band) && device.Printing(); ++i) {
            if (!step()) break;
            device.Line(FromWorksheet(matrix->BlockLine(band, i)));
          }
          if (!device.Printing()) break;
        }
      } else {
        device.Line(name);
        device.Line(QString());
        if (selection) {
          for (const QString& line : chosen) device.Line(line);
        } else {
          for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
            if (!step()) break;
            device.Line(b.text());
          }
        }
      }
      device.End();
    }
  }
  gauge.reset();
  RunBusy = false;
}

void TMainForm::PrintSetupClick() {
  if (RunBusy) return;
  CheckPrinters();
  QPageSetupDialog dialog(printer_.get(), this);
  AddHelpKey(&dialog, services.help, kPrintHelpContext);
  services.dialogs->Run(dialog);
}

}  // namespace fw::gui
