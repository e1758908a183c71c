// Saving, copying and printing the 2-D ordination graph: the graph is painted by the
// same routine as on the screen, onto a metafile, a bitmap or the printer, under a
// mapping that adds a 6-pixel margin and scales by the output resolution. While the
// window shows a statistics report instead, Print, Copy and Select All act on its text.
#include <QAction>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <stdexcept>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/isotropic.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graphout/image_files.h"
#include "fenwix/graphout/metafile.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/text_device.h"
#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {

constexpr int kSaveGraphHelp = 4506;
constexpr int kPrintHelp = 4510;
constexpr int kMargin = 6;

// " " + the resolution + "%", as the menus show it.
QString ResolutionText(int resolutionScale) { return QStringLiteral(" %1%").arg(resolutionScale); }

// The busy cursor and the output flag for the span of one output; both reset on every exit.
class OutputScope {
 public:
  OutputScope(ResultWindowHost& host, TGraphMainForm::OutputState& state, bool printing)
      : host_(host), state_(state) {
    host_.WorkingMsg(true);
    state_.Exporting = true;
    state_.Printing = printing;
  }
  ~OutputScope() {
    state_.Exporting = false;
    state_.Printing = false;
    host_.WorkingMsg(false);
  }
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  ResultWindowHost& host_;
  TGraphMainForm::OutputState& state_;
};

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

// Fills the whole output, then maps the screen's pixels onto it at R percent with the
// margin in front, and paints.
void TGraphMainForm::RenderForOutput(Canvas& canvas, int width, int height, int resolutionScale,
                                     bool bw) {
  canvas.fillRect({0, 0, width, height}, OutputBackground(bw));
  const int R = resolutionScale;
  canvas.setMapping({{0, 0},
                     {width, height},
                     {kMargin * R / 100, kMargin * R / 100},
                     {width * R / 100, height * R / 100}});
  PaintPlot(canvas, bw);
}

QImage TGraphMainForm::RenderGraphImage(int resolutionScale, bool bw) {
  const int W = (GetGraphWidth() + 2 * kMargin) * resolutionScale / 100;
  const int H = (layout_.GraphHeight + 2 * kMargin) * resolutionScale / 100;
  QImage image(std::max(1, W), std::max(1, H), QImage::Format_RGB32);
  QPainter painter(&image);
  QtCanvas canvas(painter, plot_ ? plot_->logicalDpiY() : 96);
  RenderForOutput(canvas, W, H, resolutionScale, bw);
  return image;
}

std::vector<std::uint8_t> TGraphMainForm::RenderGraphMetafile(bool enhanced, int resolutionScale,
                                                              bool bw) {
  const int W = (GetGraphWidth() + 2 * kMargin) * resolutionScale / 100;
  const int H = (layout_.GraphHeight + 2 * kMargin) * resolutionScale / 100;
  QtTextMeasurer measurer;
  MetafileCanvas canvas(enhanced ? MetafileKind::Emf : MetafileKind::Wmf, W, H, measurer,
                        plot_ ? plot_->logicalDpiY() : 96, "Fenwix", host_.RunDescription());
  RenderForOutput(canvas, W, H, resolutionScale, bw);
  return canvas.bytes();
}

void TGraphMainForm::SaveGraphClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy || !PlotShown()) return;
  if (Out.SaveFileName.empty()) {
    SaveGraphAsClick();
    return;
  }
  const int R = host_.OutputSettings().ResolutionScale;
  const bool bw = host_.GraphOptions().GraphOptions.SaveBW;
  const std::string file = Out.SaveFileName;
  OutputScope scope(host_, Out, false);
  setUpdatesEnabled(false);
  try {
    switch (Out.SaveFormat) {
      case 1:
      case 2:
        WriteBytes(file, RenderGraphMetafile(Out.SaveFormat == 1, R, bw));
        break;
      case 3:
      case 4: {
        const RgbImage image = fromQImage(RenderGraphImage(R, bw));
        const int ppi = plot_->logicalDpiY();
        if (Out.SaveFormat == 3)
          SaveBmp(image, file, R / 100 * ppi);
        else
          SaveGraphAsJpeg(image, file, R, ppi);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& e) {
    setUpdatesEnabled(true);
    host_.ShowError(e.what());
    return;
  }
  setUpdatesEnabled(true);
}

void TGraphMainForm::SaveGraphAsClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy || !PlotShown()) return;
  const int offered = Out.SaveFormat >= 1 && Out.SaveFormat <= 4 ? Out.SaveFormat : 1;
  const std::optional<PictureFile> chosen =
      ChooseGraphPictureFile(host_, offered, Out.SaveFileName, kSaveGraphHelp);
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
  const bool bw = host_.GraphOptions().GraphOptions.CopyBW;
  OutputScope scope(host_, Out, false);
  if (tag == 0) {
    // The metafile is always at 100 percent; an image of it goes along for programs
    // that take no metafiles.
    const std::vector<std::uint8_t> emf = RenderGraphMetafile(true, 100, bw);
    PutPictureOnClipboard(&emf, RenderGraphImage(100, bw));
  } else {
    setUpdatesEnabled(false);
    const QImage image = RenderGraphImage(host_.OutputSettings().ResolutionScale, bw);
    setUpdatesEnabled(true);
    PutPictureOnClipboard(nullptr, image);
  }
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
  if (host_.PrintDialog(printer, false, kPrintHelp) == PrintRange::Cancelled) return;
  PrintGraph(printer);
}

// The graph's pixels (with the margin) fill PrintScale percent of the page's width or
// height, whichever comes first at the screen's proportions; the free space is shared by
// the margin settings.
void TGraphMainForm::PrintGraph(QPrinter& printer) {
  const GraphOutputSettings out = host_.OutputSettings();
  const bool bw = host_.GraphOptions().GraphOptions.PrintBW;
  const int w = GetGraphWidth() + 2 * kMargin, h = layout_.GraphHeight + 2 * kMargin;
  printer.setDocName(QStringLiteral("Fenwix"));
  OutputScope scope(host_, Out, true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    host_.ShowError("The printer could not be started");
    return;
  }
  // One scale for both axes, as on the screen: distances in the ordination keep their
  // proportions on paper whatever the page's shape.
  Mapping mapping =
      IsotropicPageMapping({w, h}, painter.device()->width(), painter.device()->height(),
                           out.PrintScale, out.LeftMarginScale, out.TopMarginScale);
  mapping.windowOrg = {-kMargin, -kMargin};
  QtCanvas canvas(painter, plot_ ? plot_->logicalDpiY() : 96);
  canvas.setMapping(mapping);
  canvas.fillRect({-kMargin, -kMargin, w - kMargin, h - kMargin}, OutputBackground(bw));
  PaintPlot(canvas, bw);
  painter.end();
  update();
}

// The report as plain text: the selection when that range was chosen, else all of it.
void TGraphMainForm::PrintStatistics() {
  QPrinter printer(QPrinter::HighResolution);
  const QTextCursor cursor = memo_->textCursor();
  const PrintRange range = host_.PrintDialog(printer, cursor.hasSelection(), kPrintHelp);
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
  GraphOutputSettings s = host_.OutputSettings();
  TResolutionForm form(s.ResolutionScale, plot_ ? plot_->logicalDpiY() : logicalDpiY(), this);
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  s.ResolutionScale = form.ResolutionScale();
  host_.SetOutputSettings(s);
}

void TGraphMainForm::PageSetupClick() {
  const GraphOutputSettings s = host_.OutputSettings();
  TPageSetupForm form(s, this);
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  host_.SetOutputSettings(form.Settings(s));
}

void TGraphMainForm::FileClick() {
  const int R = host_.OutputSettings().ResolutionScale;
  saveItem_->setEnabled(PlotShown() && !Out.SaveFileName.empty());
  resolutionItem_->setText(QStringLiteral("&Resolution:") + ResolutionText(R));
  // The score lists carry the entity names of the main matrix.
  if (QMenu* rows = findChild<QMenu*>(QStringLiteral("Rows1")))
    rows->setTitle(QStringLiteral("&Rows: ") + QString::fromStdString(RowEntity()));
  if (QMenu* cols = findChild<QMenu*>(QStringLiteral("Cols1")))
    cols->setTitle(QStringLiteral("&Cols: ") + QString::fromStdString(ColEntity()));
  if (QAction* add = findChild<QAction*>(QStringLiteral("AddToSecond1"))) {
    add->setText(QStringLiteral("&Add To Second: ") +
                 QString::fromStdString(model::FileNamePart(host_.Matrix(1).FileName)));
    add->setEnabled(SecondMatrixOpen());
  }
  printSetupItem_->setEnabled(host_.PrinterPresent());
  pageSetupItem_->setEnabled(host_.PrinterPresent());
}

void TGraphMainForm::EditClick() {
  const QString res = ResolutionText(host_.OutputSettings().ResolutionScale);
  copyBitmapItem_->setText(QStringLiteral("Copy as &Bitmap:  ") + res);
  const bool shown = PlotShown();
  copyItem_->setText(shown ? QStringLiteral("Copy As &Metafile:") + res : QStringLiteral("&Copy"));
  const bool text = StatisticsShown();
  copyItem_->setEnabled(shown || (text && memo_->textCursor().hasSelection()));
  copyBitmapItem_->setEnabled(shown);
  selectAllItem_->setEnabled(text);
}

}  // namespace fw::graph
