// Saving, copying and printing the 2-D ordination graph through the shared picture
// output: the graph is painted by the same routine as on the screen, onto a metafile, a
// bitmap or the printer, under a mapping that adds a 6-pixel margin and scales by the
// output resolution. While the window shows a statistics report instead, Print, Copy and
// Select All act on its text.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/kit/text_device.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {

constexpr int kMargin = 6;

}  // namespace

bool TGraphMainForm::PlotShown() const {
  return plotKind_ != kNoGraph && !layout_.NothingToPlot && layout_.ScaleX != 0;
}

int TGraphMainForm::GetGraphWidth() const {
  int width = layout_.GraphWidth;
  // The graph's left edge: the left side plot's with a quantitative overlay.
  const int left = layout_.Overlay.Active && Overlay.HasOverlayPlots
                       ? layout_.Overlay.Left.Bounds.left
                       : layout_.Bounds.left;
  if (layout_.LegendShown)
    width -= std::min(layout_.Legend.width() + kMargin,
                      layout_.GraphWidth - layout_.Legend.right + left);
  return width;
}

Color TGraphMainForm::OutputBackground(bool bw) const {
  const GraphBackground bg = Kit().Styles.GraphColor;
  return bw ? BlackAndWhiteBackground(bg) : BackgroundColor(bg);
}

// The screen's pixels at R percent with the margin in front.
PictureFrame TGraphMainForm::OutputFrame(int resolutionScale) const {
  const int R = resolutionScale;
  const int W = (GetGraphWidth() + 2 * kMargin) * R / 100;
  const int H = (layout_.GraphHeight + 2 * kMargin) * R / 100;
  return {{W, H},
          {{0, 0}, {W, H}, {kMargin * R / 100, kMargin * R / 100}, {W * R / 100, H * R / 100}}};
}

// The graph's pixels with the margin fill PrintScale percent of the page's width or
// height, whichever comes first: one scale for both axes, as on the screen, so that
// distances in the ordination keep their proportions on paper whatever the page's shape.
PrintedPicture TGraphMainForm::PrintedArea() const {
  const Rect area{-kMargin, -kMargin, GetGraphWidth() + kMargin, layout_.GraphHeight + kMargin};
  return {area, area, true};
}

int TGraphMainForm::PicturePixelsPerInch() const { return plot_ ? plot_->logicalDpiY() : 96; }

void TGraphMainForm::OutputBegins(bool printing) {
  Out.Exporting = true;
  Out.Printing = printing;
}

void TGraphMainForm::OutputEnds() {
  Out.Exporting = false;
  Out.Printing = false;
}

QImage TGraphMainForm::RenderGraphImage(int resolutionScale, bool bw) {
  return PictureOutput(*this, host_, *this).Image(resolutionScale, bw);
}

std::vector<std::uint8_t> TGraphMainForm::RenderGraphMetafile(bool enhanced, int resolutionScale,
                                                              bool bw) {
  return PictureOutput(*this, host_, *this).Metafile(enhanced, resolutionScale, bw);
}

void TGraphMainForm::SaveGraphClick() {
  if (Kit().RunBusy || !PlotShown()) return;
  // The remembered name is asked for again once the program holds that file.
  if (Out.SaveFileName.empty() || !SaveNameFree(host_, Out.SaveFileName)) {
    SaveGraphAsClick();
    return;
  }
  PictureOutput(*this, host_, *this)
      .Save(Out.SaveFileName, Out.SaveFormat, host_.GraphOptions().GraphOptions.SaveBW);
}

void TGraphMainForm::SaveGraphAsClick() {
  if (Kit().RunBusy || !PlotShown()) return;
  const int offered = Out.SaveFormat >= 1 && Out.SaveFormat <= 4 ? Out.SaveFormat : 1;
  const std::optional<PictureFile> chosen =
      ChooseGraphPictureFile(host_, offered, Out.SaveFileName, kSaveGraphHelpContext);
  if (!chosen) return;
  Out.SaveFormat = chosen->kind;
  Out.SaveFileName = chosen->file;
  host_.SetDefaultPath(chosen->file);
  UpdateButtons();
  SaveGraphClick();
}

void TGraphMainForm::Copy2ClipboardClick(int tag) {
  if (Kit().RunBusy) return;
  if (StatisticsShown()) {
    const QString selected = memo_->textCursor().selection().toPlainText();
    if (!selected.isEmpty()) QGuiApplication::clipboard()->setText(selected);
    return;
  }
  if (!PlotShown()) return;
  PictureOutput(*this, host_, *this).Copy(tag == 0, host_.GraphOptions().GraphOptions.CopyBW);
}

bool TGraphMainForm::StatisticsShown() const { return memo_ && memo_->isVisible(); }

void TGraphMainForm::PrintClick() {
  if (!host_.PrinterPresent() || Kit().RunBusy) return;
  if (StatisticsShown()) {
    PrintStatistics();
    return;
  }
  if (!PlotShown()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (host_.PrintDialog(printer, false, kPrintHelpContext) == PrintRange::Cancelled) return;
  PrintGraph(printer);
}

void TGraphMainForm::PrintGraph(QPrinter& printer) {
  PictureOutput(*this, host_, *this).Print(printer, host_.GraphOptions().GraphOptions.PrintBW);
}

// The report as plain text: the selection when that range was chosen, else all of it.
void TGraphMainForm::PrintStatistics() {
  QPrinter printer(QPrinter::HighResolution);
  const QTextCursor cursor = memo_->textCursor();
  const PrintRange range = host_.PrintDialog(printer, cursor.hasSelection(), kPrintHelpContext);
  if (range == PrintRange::Cancelled) return;
  QStringList lines;
  if (range == PrintRange::Selection && cursor.hasSelection()) {
    lines = cursor.selection().toPlainText().split(QLatin1Char('\n'));
  } else {
    for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  }
  host_.WorkingMsg(true);
  gui::TextDevice device;
  if (device.Begin(printer, host_.TextFont(), QStringLiteral("Fenwix"))) {
    for (const QString& line : lines) device.Line(line);
    device.End();
  } else {
    host_.WorkingMsg(false);
    host_.ShowError("The printer could not be started");
    return;
  }
  host_.WorkingMsg(false);
}

void TGraphMainForm::PrintSetupClick() {
  if (!host_.PrinterPresent() || Kit().RunBusy || Out.Exporting) return;
  host_.PrintSetup();
}

void TGraphMainForm::SelectAll1Click() {
  if (!StatisticsShown()) return;
  memo_->selectAll();
  memo_->setFocus();
}

void TGraphMainForm::ResolutionClick() {
  PictureOutput(*this, host_, *this).AskResolution(plot_ ? plot_->logicalDpiY() : logicalDpiY());
}

void TGraphMainForm::PageSetupClick() { PictureOutput(*this, host_, *this).AskPageSetup(); }

void TGraphMainForm::FileClick() {
  const int R = host_.OutputSettings().ResolutionScale;
  saveItem_->setEnabled(PlotShown() && !Out.SaveFileName.empty());
  resolutionItem_->setText(QStringLiteral("&Resolution:") + ResolutionSuffix(R));
  // The score lists carry the entity names of the main matrix.
  if (QMenu* rows = findChild<QMenu*>(QStringLiteral("Rows1")))
    rows->setTitle(QStringLiteral("&Rows: ") + gui::FromWorksheet(RowEntity()));
  if (QMenu* cols = findChild<QMenu*>(QStringLiteral("Cols1")))
    cols->setTitle(QStringLiteral("&Cols: ") + gui::FromWorksheet(ColEntity()));
  if (QAction* add = findChild<QAction*>(QStringLiteral("AddToSecond1"))) {
    add->setText(QStringLiteral("&Add To Second: ") +
                 QString::fromStdString(model::FileNamePart(host_.Matrix(1).FileName)));
    add->setEnabled(SecondMatrixOpen());
  }
  printSetupItem_->setEnabled(host_.PrinterPresent());
  pageSetupItem_->setEnabled(host_.PrinterPresent());
}

void TGraphMainForm::EditClick() {
  const QString res = ResolutionSuffix(host_.OutputSettings().ResolutionScale);
  copyBitmapItem_->setText(QStringLiteral("Copy as &Bitmap:  ") + res);
  const bool shown = PlotShown();
  copyItem_->setText(shown ? QStringLiteral("Copy As &Metafile:") + res : QStringLiteral("&Copy"));
  const bool text = StatisticsShown();
  copyItem_->setEnabled(shown || (text && memo_->textCursor().hasSelection()));
  copyBitmapItem_->setEnabled(shown);
  selectAllItem_->setEnabled(text);
}

}  // namespace fw::graph
