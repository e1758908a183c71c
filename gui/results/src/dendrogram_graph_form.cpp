/*
 * Shows a dendrogram from its file in a vertically scrolling window and prints it over one or more
 * pages. ReadData hands the tree to view_, LayoutPicture arranges it at the window's width with
 * the host's shared options, and PaintAndDraw draws that layout, so a change of options needs a
 * new layout before it shows. The preferences write to the same shared record, line spacing even
 * while their dialog is open. Printing paints the same layout once for each page, with band_ set
 * to that page's slice.
 */
#include "fenwix/results_gui/dendrogram_graph_form.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/model/paths.h"
#include "fenwix/results/dendfile.h"
#include "fenwix/results_gui/dendrogram_options_form.h"
#include "fenwix/results_gui/dendrogram_pages_form.h"

namespace fw::results_gui {

namespace {

constexpr int kPrintHelp = 4510;

const ResultWindowSpec kDendrogramGraphSpec{"TDendrogramGraphForm",
                                            "Cluster Analysis Dendrogram",
                                            kDendrogramKind,
                                            "Save Dendrogram As",
                                            "Dendrogram file (*.den)|*.den",
                                            "den",
                                            4570};

}  // namespace

TDendrogramGraphForm::TDendrogramGraphForm(ResultWindowHost& host, QWidget* parent)
    : TResultWindow(host, kDendrogramGraphSpec, parent) {
  setWindowTitle(QStringLiteral("Cluster Analysis Dendrogram"));
  ScrollVertically();
  AddGroupsMenu("Groups1", "SelectGroup1");
}

const model::TDendrogramOptions& TDendrogramGraphForm::Options() const {
  return host_.ResultOptions().DendrogramOptions;
}

// The window reads its file every time it is shown.
void TDendrogramGraphForm::showEvent(QShowEvent* event) {
  setProperty("FileRead", false);
  TResultWindow::showEvent(event);
}

// The file is read into a local dendrogram, which is moved into the view only on success. The view
// is cleared either way, so after a failed read it is empty and does not go on showing the
// previous tree.
bool TDendrogramGraphForm::ReadData(const std::string& file) {
  dendro::Dendrogram d;
  graph::GraphKit& kit = services_.Kit();
  // Escape leaves this flag at 1, so it is reset here; otherwise an earlier key press would still
  // stand when the new read begins.
  kit.AbortFlag = 0;
  services_.WorkingMsg(true);
  const dendro::ReadOutcome r = dendro::readDendrogram(file, d, kit.Poll());
  services_.WorkingMsg(false);
  view_.Clear();
  if (!r) {
    const std::string message = dendro::dendrogramMessage(file, r);
    if (!message.empty()) services_.ShowError(message);
    // A damaged file is forgotten, so the Graph menu no longer offers it.
    if (r.status == dendro::ReadStatus::Invalid) host_.SetDataFile(kDendrogramKind, std::string());
    return false;
  }
  view_.SetDendrogram(std::move(d));
  // d has been moved from, so the names must come from the view.
  SetUpGrouping(view_.Data().tree.names);
  return true;
}

// The legend's title and captions typed by the user belong to the grouping variable they
// were typed for; another variable's legend shows its own texts.
void TDendrogramGraphForm::SetGroupCoding(std::optional<resultcore::GroupCoding> coding) {
  // Without a coding legendVariable_ keeps its title, so turning the grouping off and choosing the
  // same variable again forgets nothing here. Going from one variable to another and back forgets
  // the texts at both changes.
  if (coding && coding->Title != legendVariable_) {
    ForgetLabelTexts(resultcore::kDendLabelLegendTitle);
    legendVariable_ = coding->Title;
  }
  view_.SetGroupCoding(std::move(coding));
}

// The height offered is ignored: the layout gets only the width, and the height it arrives at
// becomes the picture's height.
void TDendrogramGraphForm::LayoutPicture(int width, int) {
  model::AllGraphOptions& o = host_.ResultOptions();
  resultcore::DendrogramStyle style{
      &o.DendrogramOptions, &o.DendrogramFonts, &measurer_, ScreenPixelsPerInch(), {}, {}};
  const model::TGraphOptions& g = services_.GraphOptions().GraphOptions;
  style.SymbolOrder = g.LegendSymbolOrder;
  style.ColorOrder = g.LegendColorOrder;
  style.Edits = &LabelChanges();
  view_.Layout(width, style);
  SetPictureHeight(view_.GetLayout().Height);
}

void TDendrogramGraphForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  // band_ is empty except while PrintPages draws a page, so on the screen no slice is asked for.
  view_.PaintAndDraw(canvas, blackAndWhite, Printing(), band_);
}

bool TDendrogramGraphForm::SaveBW() const { return Options().SaveBW; }
bool TDendrogramGraphForm::CopyBW() const { return Options().CopyBW; }
bool TDendrogramGraphForm::PrintBW() const { return Options().PrintBW; }
graph::GraphBackground TDendrogramGraphForm::Background() const {
  const int c = Options().GraphColor;
  // A stored number outside 0 to 3 becomes 0 before the cast: 3 stays 3, 7 gives 0.
  return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
}

void TDendrogramGraphForm::PreferencesClick() {
  if (!Loaded()) return;
  model::AllGraphOptions& o = host_.ResultOptions();
  // Kept because the dialog's first callback overwrites the shared record while the dialog is
  // open. If the spacing goes from 4 to 9 and the user cancels, the 4 is put back and the picture
  // laid out again.
  const int spacing = o.DendrogramOptions.LineSpacing;
  TDendrogramOptionsForm form(
      o.DendrogramOptions, o.DendrogramFonts, services_, page_,
      [this](int v) {
        std::int32_t& current = host_.ResultOptions().DendrogramOptions.LineSpacing;
        if (v == current) return;
        current = v;
        Relayout();
      },
      [this](int background, QWidget* over) {
        graph::TLegendSymbolOrderForm order(services_.GraphOptions().GraphOptions, over,
                                            [this](int c) { services_.ShowHelp(c); });
        order.SetBackgroundIndex(background);
        // Its bottom edge level with the preferences' bottom edge, centred across them.
        order.adjustSize();
        // With the preferences at x 200, y 100, 500 wide and 600 high, an order dialog of 300 by
        // 250 goes to x 300, y 450. Its size must be final by now, hence adjustSize first.
        const QRect d = over->frameGeometry();
        order.move(d.x() + (d.width() - order.width()) / 2, d.y() + d.height() - order.height());
        services_.RunDialog(order);
      },
      this);
  const int result = services_.RunDialog(form);
  // Taken before the result is looked at, so the tab last used is remembered after Cancel too.
  page_ = form.Page();
  if (result != QDialog::Accepted) {
    o.DendrogramOptions.LineSpacing = spacing;
    Relayout();
    return;
  }
  o.DendrogramOptions = form.Options();
  o.DendrogramFonts = form.Fonts();
  MakeDendrogramColorList();
  Relayout();
}

// The scroll bar holds each new value within its range, so the steps need no checks at the ends.
// The keys handled here do not reach the base class.
void TDendrogramGraphForm::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = Scroller()->verticalScrollBar();
  const int page = Scroller()->viewport()->height();
  switch (event->key()) {
    case Qt::Key_Escape:
      services_.Kit().AbortFlag = 1;
      return;
    case Qt::Key_PageUp:
      bar->setValue(bar->value() - page);
      return;
    case Qt::Key_PageDown:
      bar->setValue(bar->value() + page);
      return;
    case Qt::Key_End:
      bar->setValue(bar->maximum());
      return;
    case Qt::Key_Home:
      bar->setValue(0);
      return;
    case Qt::Key_Up:
      bar->setValue(bar->value() - view_.GetLayout().LabelHeight);
      return;
    case Qt::Key_Down:
      bar->setValue(bar->value() + view_.GetLayout().LabelHeight);
      return;
    default:
      TResultWindow::keyPressEvent(event);
  }
}

void TDendrogramGraphForm::closeEvent(QCloseEvent* event) {
  FreeGrouping();
  TResultWindow::closeEvent(event);
}

int TDendrogramGraphForm::SuggestedPages(const QPrinter& printer) const {
  const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
  // Printer dots for one screen pixel: 600 dots per inch against 96 pixels per inch give 6.25, so
  // a picture 3000 pixels high needs 18750 dots before PrintScale is considered. The lower limit
  // of 1 prevents a division by zero.
  const double dots = double(landscape ? printer.logicalDpiX() : printer.logicalDpiY()) /
                      std::max(1, ScreenPixelsPerInch());
  return resultcore::SuggestedPages(PaintBox()->height(), dots, printable.height(),
                                    services_.OutputSettings().PrintScale);
}

void TDendrogramGraphForm::PrintClick() {
  if (!Loaded() || !services_.PrinterPresent()) return;
  QPrinter printer(QPrinter::HighResolution);
  // A reference into the shared options, so the number accepted in the pages dialog is kept even
  // if the print dialog is then cancelled.
  std::int32_t& pages = host_.ResultOptions().DendrogramPrintingPages;
  TDendrogramPages dialog(
      std::clamp(pages, 1, 100), SuggestedPages(printer),
      [this](int context) { services_.ShowHelp(context); }, this);
  if (services_.RunDialog(dialog) != QDialog::Accepted) return;
  pages = dialog.Pages();
  if (pages > 1) printer.setFromTo(1, pages);
  if (services_.PrintDialog(printer, false, kPrintHelp) == graph::PrintRange::Cancelled) return;
  int first = 1, last = pages;
  // The range asked for is cut to the pages that exist: with 4 pages, 3 to 9 prints 3 and 4, while
  // 6 to 9 leaves first at 6 and last at 4.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(1, printer.fromPage());
    last = std::min(pages, printer.toPage());
  }
  if (first > last) return;  // only pages the picture does not have were asked for
  PrintPages(printer, pages, first, last);
}

// Each page shows one band of the picture, PrintScale percent of the printable area
// with the margins' share of the rest; the bands follow each other in one job.
void TDendrogramGraphForm::PrintPages(QPrinter& printer, int pages, int first, int last) {
  const graph::GraphOutputSettings out = services_.OutputSettings();
  const bool bw = PrintBW();
  const int w = std::max(1, PaintBox()->width());
  const int bandHeight = resultcore::PageHeightOf(PaintBox()->height(), pages);
  // The mapped window is one label height taller than the band, which leaves room below it: a band
  // of 500 with labels of 14 maps 514 to the page.
  const int windowHeight = bandHeight + view_.GetLayout().LabelHeight;
  printer.setDocName(QStringLiteral("Fenwix"));
  services_.WorkingMsg(true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    services_.WorkingMsg(false);
    services_.ShowError("The printer could not be started");
    return;
  }
  bool started = false;
  for (int i = 1; i <= pages; ++i) {
    if (i < first || i > last) continue;
    // The painter's begin has already opened the first sheet, so a new page before the first
    // printed band would leave a blank one.
    if (started) printer.newPage();
    started = true;
    const graph::PagePlacement page =
        graph::PlaceOnPage(painter.device()->width(), painter.device()->height(), out);
    graph::QtCanvas canvas(painter, ScreenPixelsPerInch());
    canvas.setMapping({{0, 0}, {w, windowHeight}, page.origin, page.extent});
    canvas.setClipRect({0, 0, w, windowHeight});
    canvas.fillRect({0, 0, w, windowHeight}, OutputBackground(bw));
    // The band follows from the page's own number, not from how many were printed: page 2 with
    // bands of 500 covers 500 to 1000 even when printing starts there. It is reset after painting
    // so that the screen gets the whole picture again.
    band_ = resultcore::PageBand{(i - 1) * bandHeight, i * bandHeight};
    SetPrinting(true);
    PaintAndDraw(canvas, bw);
    SetPrinting(false);
    band_.reset();
    canvas.clearClip();
  }
  painter.end();
  services_.WorkingMsg(false);
  update();
}

}  // namespace fw::results_gui
