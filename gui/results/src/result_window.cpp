/*
 * Runs a window that reads a data file, shows it as a picture and saves, copies or prints that
 * picture. showEvent starts ReadAndShow, which sets loaded_; from then on Relayout lays the
 * picture out, and the paint box paints it through PaintScreen and sends its mouse events back for
 * moving and editing labels. The commands that save, copy or print the picture do nothing until
 * loaded_ is set, and each builds a PictureOutput for that one call. The last part codes the rows
 * by a variable of a second matrix; SetUpGrouping has to run before MakeDendrogramColorList can
 * give a coding.
 */
#include "fenwix/results_gui/result_window.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>

#include "fenwix/formats/charset.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/paths.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/window_help.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

using parts::kSaveDataHelp;

constexpr int kPrintSetupHelp = 4511;
constexpr int kContentsHelp = 1;  // the list of topics

}  // namespace

// The bar must already have a layout, which the button is added to. As the button takes no focus,
// a click on it does not by itself end a label edit.
QToolButton* AddToolButton(QWidget* bar, const char* name, const char* text, const char* hint,
                           bool checkable) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(hint));
  b->setCheckable(checkable);
  b->setFocusPolicy(Qt::NoFocus);
  bar->layout()->addWidget(b);
  return b;
}

// The main paint box: the window's picture in colour.
class PaintBoxWidget final : public QWidget {
 public:
  explicit PaintBoxWidget(TResultWindow& owner) : QWidget(&owner), owner_(owner) {
    setObjectName(QStringLiteral("PaintBox"));
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    owner_.PaintScreen(painter);
  }
  void mousePressEvent(QMouseEvent* e) override { owner_.PaintBoxMouse(*e); }
  void mouseMoveEvent(QMouseEvent* e) override { owner_.PaintBoxMouse(*e); }
  void mouseReleaseEvent(QMouseEvent* e) override { owner_.PaintBoxMouse(*e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { owner_.PaintBoxMouse(*e); }

 private:
  TResultWindow& owner_;
};

// The in-place editor of a label: Enter or leaving it keeps the text, Esc drops it.
class LabelEditorWidget final : public QLineEdit {
 public:
  LabelEditorWidget(TResultWindow& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    setObjectName(QStringLiteral("LabelEditor"));
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // These keys are not passed on: Esc could otherwise reach the window, where it sets the abort
    // flag.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      owner_.EndLabelEdit(e->key() != Qt::Key_Escape);
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // After Enter or Esc this call finds no editor any more, since EndLabelEdit forgets it before
    // hiding it; otherwise the text that Esc drops would be kept here.
    owner_.EndLabelEdit(true);
  }

 private:
  TResultWindow& owner_;
};

TResultWindow::TResultWindow(ResultWindowHost& host, const ResultWindowSpec& spec, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), services_(host.Services()), spec_(spec) {
  setObjectName(QString::fromLatin1(spec.className));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  paintBox_ = new PaintBoxWidget(*this);
  layout->addWidget(paintBox_);
  hints_ = new PaintBoxHint(paintBox_);

  auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot,
                    QKeySequence key = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    // Action looks the entries up by these names, so MenuUpdate depends on them.
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  add(file, "OpenGraph", "Open Data For &Graph...", [this] { OpenGraphClick(); });
  add(file, "SaveFileAs", "Save &Data For Graph As...", [this] { SaveFileAsClick(); });
  file->addSeparator();
  add(file, "SaveGraph", "&Save Graph", [this] { SaveGraphClick(); });
  add(file, "SaveGraphAs", "Save Graph &As...", [this] { SaveGraphAsClick(); });
  file->addSeparator();
  add(file, "Resolution", "&Resolution", [this] { ResolutionClick(); });
  file->addSeparator();
  add(file, "Print", "&Print...", [this] { PrintClick(); });
  add(file, "PrintSetup", "Pri&nt Setup...", [this] { PrintSetupClick(); });
  add(file, "PageSetup", "Pa&ge Setup...", [this] { PageSetupClick(); });
  file->addSeparator();
  add(file, "Exit1", "&Close", [this] { Exit1Click(); });
  QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("Edit1"));
  add(
      edit, "CopyAsMetafile", "&Copy As Metafile", [this] { CopyAsGraphicClick(0); },
      QKeySequence(Qt::CTRL | Qt::Key_C));
  add(
      edit, "CopyAsBitmap", "Copy As &Bitmap", [this] { CopyAsGraphicClick(1); },
      QKeySequence(Qt::CTRL | Qt::Key_B));
  QMenu* options = menuBar_->addMenu(QStringLiteral("&Options"));
  add(options, "Preferences1", "&Preferences...", [this] { PreferencesClick(); });
  QMenu* help = menuBar_->addMenu(QStringLiteral("&Help"));
  add(help, "Contents1", "&Contents", [this] { services_.ShowHelp(kContentsHelp); });
  add(help, "HowToUseHelp1", "&How To Use Help", [this] { services_.ShowHelp(11003); });
  // Refreshed each time a menu opens, since the services, not this window, hold the printer state
  // and the resolution.
  connect(file, &QMenu::aboutToShow, this, [this] { MenuUpdate(); });
  connect(edit, &QMenu::aboutToShow, this, [this] { MenuUpdate(); });
  // F1: the window's own page.
  gui::AddHelpKey(this, [this] { services_.ShowHelp(WindowHelpContext()); });
  MenuUpdate();
  resize(640, 480);
}

int TResultWindow::WindowHelpContext() const {
  const int context = ResultWindowHelpContext(spec_.className);
  return context != 0 ? context : kContentsHelp;
}

TResultWindow::~TResultWindow() = default;

QAction* TResultWindow::Action(const char* objectName) const {
  return findChild<QAction*>(QString::fromLatin1(objectName));
}

int TResultWindow::ScreenPixelsPerInch() const { return paintBox_->logicalDpiY(); }

// Save Graph needs a file name, so it stays grey until Save Graph As has chosen one. Two captions
// carry the present resolution, which is why ResolutionClick calls this too. The actions must
// exist, as Action gives null for an unknown name.
void TResultWindow::MenuUpdate() {
  const QString r = graph::ResolutionSuffix(services_.OutputSettings().ResolutionScale);
  Action("SaveGraph")->setEnabled(!graphFileName_.empty());
  Action("Resolution")->setText(QStringLiteral("&Resolution:") + r);
  Action("CopyAsBitmap")->setText(QStringLiteral("Copy as &Bitmap:") + r);
  // Offered while there is anything to print on (the PDF file printer where there is no queue).
  const bool printer = services_.PrinterPresent();
  Action("Print")->setEnabled(printer);
  Action("PrintSetup")->setEnabled(printer);
  Action("PageSetup")->setEnabled(printer);
}

graph::Rect TResultWindow::PictureRect() const {
  return {0, 0, paintBox_->width(), paintBox_->height()};
}

void TResultWindow::SetCaption() {
  if (spec_.historyKind < 0) {
    setWindowTitle(QString::fromLatin1(spec_.captionHead));
    return;
  }
  const std::string name =
      std::filesystem::path(host_.DataFile(spec_.historyKind)).filename().string();
  setWindowTitle(QString::fromStdString(std::string(spec_.captionHead) + " - " + name));
}

// Fits the picture to the present size. With a scroll area, the width follows the visible part
// while the paint box keeps its height, which SetPictureHeight changes; without one, the picture
// gets the whole paint box.
void TResultWindow::Relayout() {
  if (scroll_) {
    // Beside and below the picture the window shows the picture's background colour.
    const graph::Color bg = graph::BackgroundColor(Background());
    QPalette p = scroll_->viewport()->palette();
    p.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
    scroll_->viewport()->setPalette(p);
    const int w = std::max(1, scroll_->viewport()->width());
    paintBox_->resize(w, std::max(1, paintBox_->height()));
    LayoutPicture(w, scroll_->viewport()->height());
  } else {
    LayoutPicture(paintBox_->width(), paintBox_->height());
  }
  paintBox_->update();
}

// Moves the paint box into a scroll area; a second call does nothing. The area has to take the
// paint box's place in the layout before setWidget makes the paint box its child. The vertical bar
// is always on, so the visible width stays the same however tall the picture gets.
void TResultWindow::ScrollVertically() {
  if (scroll_) return;
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setWidgetResizable(false);
  layout()->replaceWidget(paintBox_, scroll_);
  scroll_->setWidget(paintBox_);
  scroll_->viewport()->installEventFilter(this);
}

void TResultWindow::SetPictureHeight(int height) {
  paintBox_->resize(paintBox_->width(), std::max(1, height));
}

// The scroll area's visible part changed its size: lay the picture out to its width.
bool TResultWindow::eventFilter(QObject* watched, QEvent* event) {
  if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize && loaded_)
    Relayout();
  return QWidget::eventFilter(watched, event);
}

// Reads the data file; a window whose file could not be read closes again.
void TResultWindow::ReadAndShow() {
  if (reading_) return;  // a command that arrived while the window polled during a read
  // Label edits belong to the picture read before, so an open editor is dropped without keeping
  // its text and the list is emptied.
  EndLabelEdit(false);
  labelEdits_.Clear();
  abortFlag_ = false;
  reading_ = true;
  loaded_ = ReadData(spec_.historyKind < 0 ? std::string() : host_.DataFile(spec_.historyKind));
  reading_ = false;
  setProperty("FileRead", loaded_);
  if (loaded_) {
    SetCaption();
    Relayout();
  } else {
    // Closed from the event loop, not here, because this can run inside showEvent while the window
    // is still being shown.
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

// Handling the waiting events lets an Esc reach keyPressEvent, which sets the flag; the flag then
// stays set until the next ReadAndShow. Other commands can come in here too, which is what
// reading_ guards against.
bool TResultWindow::AbortRequested() {
  QCoreApplication::processEvents();
  return abortFlag_;
}

void TResultWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    abortFlag_ = true;
    return;
  }
  QWidget::keyPressEvent(event);
}

void TResultWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A new file (opened, or written by a run) clears the mark: read it afresh.
  graphFileName_.clear();
  MenuUpdate();
  // A window hidden and shown again keeps its picture as long as the mark is there and the last
  // read worked.
  if (!property("FileRead").toBool() || !loaded_) ReadAndShow();
}

void TResultWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (loaded_) Relayout();
}

void TResultWindow::PaintScreen(QPainter& painter) {
  const graph::Color bg = graph::BackgroundColor(Background());
  painter.fillRect(paintBox_->rect(), QColor(bg.r, bg.g, bg.b));
  if (!loaded_) return;
  graph::QtCanvas canvas(painter, ScreenPixelsPerInch());
  PaintAndDraw(canvas, false);
  PaintScreenOverlay(canvas);
}

bool TResultWindow::LabelUnder(graph::Point at) const {
  if (!loaded_) return false;
  const std::vector<resultcore::ScreenLabel> labels = ScreenLabels();
  return resultcore::LabelAt(labels, at).has_value();
}

// The left button moves the label under it; a double click edits its text. A click
// anywhere gives the paint box the keyboard focus, so that the window's keys work.
void TResultWindow::PaintBoxMouse(QMouseEvent& event) {
  const QPoint q = event.position().toPoint();
  const graph::Point at{q.x(), q.y()};
  switch (event.type()) {
    case QEvent::MouseButtonPress: {
      // The focus moves first: an open label editor then closes and may have the picture laid out
      // again, and ScreenLabels must be asked after that.
      paintBox_->setFocus();
      if (event.button() != Qt::LeftButton || !loaded_) return;
      const std::vector<resultcore::ScreenLabel> labels = ScreenLabels();
      const auto hit = resultcore::LabelAt(labels, at);
      dragId_.reset();
      if (!hit) return;
      // Moves go by DragId and text edits by Id, so a label can move under another number than the
      // one its text is kept under.
      dragId_ = labels[*hit].DragId;
      drag_.Begin(at);
      return;
    }
    case QEvent::MouseMove: {
      if (!dragId_ || !(event.buttons() & Qt::LeftButton)) return;
      // The drag starts once the mouse has left the system's drag distance, so that a
      // click or a double click leaves the label where it is.
      const graph::Point o = drag_.Origin();
      // With a drag distance of 10, a move of 6 across and 3 down gives 9 and is ignored. Once the
      // drag runs the test is skipped, so small steps count as well.
      if (!drag_.Dragging() &&
          std::abs(at.x - o.x) + std::abs(at.y - o.y) < QApplication::startDragDistance())
        return;
      const graph::Point d = drag_.Move(at, event.modifiers() & Qt::ControlModifier);
      if (d.x == 0 && d.y == 0) return;
      labelEdits_.Move(*dragId_, d);
      LabelMoved();
      return;
    }
    case QEvent::MouseButtonRelease:
      if (event.button() != Qt::LeftButton) return;
      drag_.End();
      dragId_.reset();
      return;
    case QEvent::MouseButtonDblClick: {
      if (event.button() != Qt::LeftButton || !loaded_) return;
      const std::vector<resultcore::ScreenLabel> labels = ScreenLabels();
      const auto hit = resultcore::LabelAt(labels, at);
      if (hit && labels[*hit].Editable) BeginLabelEdit(labels[*hit]);
      return;
    }
    default:
      return;
  }
}

void TResultWindow::BeginLabelEdit(const resultcore::ScreenLabel& label) {
  // An editor still open keeps its text under the old editedId_ before the new label takes over.
  EndLabelEdit(true);
  editedId_ = label.Id;
  labelEditor_ = new LabelEditorWidget(*this, paintBox_);
  if (const std::optional<graph::Font> font = LabelFont(label.Id))
    labelEditor_->setFont(graph::toQFont(*font, ScreenPixelsPerInch()));
  labelEditor_->setText(graph::fromDataText(label.Text));
  const int h = std::max(labelEditor_->sizeHint().height(), label.Box.height());
  // A box 15 wide and 120 high gives 120 + 8 = 128: the height counts as well, so a tall, narrow
  // label still gets room for its text. Small labels get 80 + 8.
  const int w = std::max({label.Box.width(), label.Box.height(), 80}) + 8;
  labelEditor_->setGeometry(label.Box.left, label.Box.top, w, h);
  labelEditor_->selectAll();
  labelEditor_->show();
  labelEditor_->setFocus();
}

void TResultWindow::EndLabelEdit(bool keep) {
  if (!labelEditor_) return;
  // Forgetting the editor first makes this run once: hide and setFocus take the focus from it,
  // which calls back here through focusOutEvent.
  QLineEdit* editor = std::exchange(labelEditor_, nullptr);
  if (keep) labelEdits_.SetText(editedId_, editor->text().toStdString());
  editor->hide();
  // The call may come from the editor's own event handler, so it cannot be deleted on the spot.
  editor->deleteLater();
  paintBox_->setFocus();
  if (keep && loaded_) Relayout();
}

graph::Color TResultWindow::OutputBackground(bool bw) const {
  return bw ? graph::BlackAndWhiteBackground(Background()) : graph::BackgroundColor(Background());
}

void TResultWindow::OpenGraphClick() {
  if (host_.AskDataFile(spec_.historyKind)) ReadAndShow();
}

void TResultWindow::SaveFileAsClick() {
  graph::OptionFileRequest r;
  r.Title = spec_.saveTitle;
  r.Filter = std::string(spec_.saveFilter) + "|All files (*.*)|*.*";
  r.DefaultExt = spec_.saveExt;
  r.HelpContext = kSaveDataHelp;
  const std::optional<std::string> file = graph::AskSaveFile(services_, r);
  if (!file) return;
  // The history receives the name even when the copy fails; the window keeps its file then.
  if (SaveDataFile(*file)) {
    host_.SetDataFile(spec_.historyKind, *file);
    // The window already shows the data just saved under this name, so the mark is set and the
    // next show does not read them again.
    setProperty("FileRead", true);
    SetCaption();
  } else {
    host_.AddToHistory(spec_.historyKind, *file);
  }
}

// Saving copies the file the window was read from; nothing is written out from the picture.
bool TResultWindow::SaveDataFile(const std::string& target) {
  return host_.CopyFile(host_.DataFile(spec_.historyKind), target);
}

// The picture at R percent of the paint box's picture rectangle.
graph::PictureFrame TResultWindow::OutputFrame(int R) const {
  // R must not be 0. A picture of 640 by 480 at 250 percent gives 1600 by 1200 pixels for the same
  // 640 by 480 units. The units are worked back from the rounded pixels: a width of 333 at 50
  // percent gives 166 pixels and 332 units, so the scale stays exact. At least one pixel is kept
  // each way.
  const graph::Rect p = PictureRect();
  const int W = std::max(1, p.width() * R / 100);
  const int H = std::max(1, p.height() * R / 100);
  return {{W, H}, {{p.left, p.top}, {W * 100 / R, H * 100 / R}, {0, 0}, {W, H}}};
}

// The picture rectangle fills PrintScale percent of the printable width and height (the
// smaller share on one axis for an isotropic picture); the free space is shared by the
// margin settings (0 at the left or top, 100 at the right or bottom).
graph::PrintedPicture TResultWindow::PrintedArea() const {
  const graph::Rect p = PictureRect();
  // The first rectangle is the picture itself, at least one unit each way so that it cannot be
  // empty; the second is the picture rectangle with 6 more units on every side.
  return {{p.left, p.top, p.left + std::max(1, p.width()), p.top + std::max(1, p.height())},
          {p.left - 6, p.top - 6, p.right + 6, p.bottom + 6},
          IsotropicPicture()};
}

QImage TResultWindow::RenderImage(int R, bool bw) {
  return graph::PictureOutput(*this, services_, *this).Image(R, bw);
}

std::vector<std::uint8_t> TResultWindow::RenderMetafile(bool enhanced, int R, bool bw) {
  return graph::PictureOutput(*this, services_, *this).Metafile(enhanced, R, bw);
}

void TResultWindow::SaveGraphTo(const std::string& file, int kind) {
  graph::PictureOutput(*this, services_, *this).Save(file, kind, SaveBW());
}

void TResultWindow::SaveGraphClick() {
  if (!loaded_) return;
  // The remembered name is asked for again once the program holds that file.
  if (graphFileName_.empty() || !graph::SaveNameFree(services_, graphFileName_)) {
    SaveGraphAsClick();
    return;
  }
  SaveGraphTo(graphFileName_, graphFileKind_);
}

void TResultWindow::SaveGraphAsClick() {
  if (!loaded_) return;
  const std::optional<graph::PictureFile> chosen = graph::ChooseGraphPictureFile(
      services_, graphFileKind_, graphFileName_,
      saveGraphHelp_ != 0 ? saveGraphHelp_ : graph::kSaveGraphHelpContext);
  if (!chosen) return;
  // Kind and name are kept before the file is written, so Save Graph is offered from now on and
  // uses both. showEvent clears the name again, but not the kind.
  graphFileKind_ = chosen->kind;
  graphFileName_ = chosen->file;
  MenuUpdate();
  SaveGraphTo(graphFileName_, graphFileKind_);
}

// Tag 0 copies a metafile, any other tag a bitmap.
void TResultWindow::CopyAsGraphicClick(int tag) {
  if (!loaded_) return;
  graph::PictureOutput(*this, services_, *this).Copy(tag == 0, CopyBW());
}

void TResultWindow::PrintClick() {
  if (!loaded_ || !services_.PrinterPresent()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (services_.PrintDialog(printer, false, graph::kPrintHelpContext) ==
      graph::PrintRange::Cancelled)
    return;
  PrintGraph(printer);
}

void TResultWindow::PrintGraph(QPrinter& printer) {
  graph::PictureOutput(*this, services_, *this).Print(printer, PrintBW());
}

void TResultWindow::PrintSetupClick() {
  if (!services_.PrinterPresent()) return;
  QPrinter printer(QPrinter::HighResolution);
  services_.PrintDialog(printer, false, kPrintSetupHelp);
}

void TResultWindow::PageSetupClick() {
  graph::PictureOutput(*this, services_, *this).AskPageSetup();
}

void TResultWindow::ResolutionClick() {
  if (graph::PictureOutput(*this, services_, *this).AskResolution(ScreenPixelsPerInch()))
    MenuUpdate();
}

// ---- Group coding of the row items.

namespace {
constexpr int kWorksheetRowOffset = 5;  // a matrix's first data row in its worksheet
}  // namespace

void TResultWindow::AddGroupsMenu(const char* menuName, const char* itemName,
                                  std::function<void()> opening) {
  groups_ = new QMenu(QStringLiteral("Grou&ps"), menuBar_);
  groups_->setObjectName(QString::fromLatin1(menuName));
  selectGroup_ = groups_->addAction(QStringLiteral("&Select Grouping Variable"));
  selectGroup_->setObjectName(QString::fromLatin1(itemName));
  connect(selectGroup_, &QAction::triggered, this, [this] { SelectGroupClick(); });
  // The callback runs first, so changes it makes to the options count for the state of the entry.
  // A variable can be chosen only while colour or symbol coding is on.
  connect(groups_, &QMenu::aboutToShow, this, [this, opening] {
    if (opening) opening();
    const model::TDendrogramOptions& o = host_.ResultOptions().DendrogramOptions;
    selectGroup_->setEnabled(o.ColorCode || o.SymbolCode);
  });
  const QList<QAction*> menus = menuBar_->actions();
  // After the constructor the menus are File, Edit, Options and Help, so the new one goes before
  // Options; a null position would append it. It starts grey until SetUpGrouping finds variables.
  menuBar_->insertMenu(menus.size() > 2 ? menus[2] : nullptr, groups_);
  groups_->menuAction()->setEnabled(false);
}

// Coding needs a second matrix with as many rows as there are names here. If that matrix has row
// names, each must equal its counterpart; the first that differs is reported and rules coding out.
// Without row names the count alone decides.
void TResultWindow::SetUpGrouping(const text::SheetTexts& rowNames) {
  const int n = static_cast<int>(rowNames.size());
  groupingAllowed_ = false;
  const graph::MatrixFacts second = services_.Matrix(1);
  if (second.Open && second.Rows == n) {
    groupingAllowed_ = true;
    if (second.RowNames)
      for (int k = 0; k < n && k < static_cast<int>(second.RowNames->size()); ++k) {
        const text::SheetText& mine = rowNames[std::size_t(k)];
        const text::SheetText& theirs = (*second.RowNames)[std::size_t(k)];
        if (mine == theirs) continue;
        // The row is given as the worksheet counts it: index 0 is row 5.
        services_.ShowError(
            "Row " + std::to_string(k + kWorksheetRowOffset) + ": " + services_.Matrix(0).Name +
            " matrix \"" + text::toUtf8(mine) + "\" does not match " + second.Name + " matrix \"" +
            text::toUtf8(theirs) + "\".\r\rCan not color code or symbol code dendrogram.");
        groupingAllowed_ = false;
        break;
      }
  }
  graph::GraphKit& kit = services_.Kit();
  groupItems_ = n;
  kit.PointCount[0] = n;
  // The old lists go before the new one is made, and the selection returns to 0 since its number
  // meant a place in the old list.
  kit.FreeGroupingLists();
  selectedVariable_ = 0;
  kit.MakeGroupingVariableList();
  if (groups_) groups_->menuAction()->setEnabled(kit.GroupingVariables.has_value());
  // Comes last, as it reads groupingAllowed_, groupItems_ and the variable list set above.
  MakeDendrogramColorList();
}

// The old coding is removed before any check, so each early return leaves the rows uncoded and not
// in the colours of an earlier variable. Row labels alone are enough to want a coding here, while
// the menu entry needs colour or symbol coding.
void TResultWindow::MakeDendrogramColorList() {
  SetGroupCoding(std::nullopt);
  graph::GraphKit& kit = services_.Kit();
  kit.FreeColorList();
  const model::TDendrogramOptions& o = host_.ResultOptions().DendrogramOptions;
  if (!(o.ColorCode || o.SymbolCode || o.RowLabels) || !groupingAllowed_ ||
      !kit.GroupingVariables || kit.GroupingVariables->empty())
    return;
  if (!kit.LoadMatrixData(graph::MatrixWhich::Second)) return;
  const int count = static_cast<int>(kit.GroupingVariables->size());
  const graph::GroupingVariable& gv =
      (*kit.GroupingVariables)[std::size_t(std::clamp(selectedVariable_, 0, count - 1))];
  // A code single precision cannot hold would be another group's: no coding.
  const std::optional<std::string> refusal = kit.GroupCodeRefusal(gv);
  std::optional<resultcore::GroupCoding> coding =
      refusal ? std::nullopt
              : resultcore::MakeGroupCoding(kit.MatrixData, gv.Column, groupItems_,
                                            text::toUtf8(gv.Name));
  if (!coding) {
    services_.WorkingMsg(false);
    services_.ShowError(refusal.value_or(model::CategoryLimitMsg(gv.Name)));
    return;
  }
  // Copied before the next line moves the coding away.
  kit.ColorList = coding->ColorList;
  SetGroupCoding(std::move(coding));
}

void TResultWindow::SelectGroupClick() {
  graph::GraphKit& kit = services_.Kit();
  if (!Loaded() || !kit.GroupingVariables) return;
  text::SheetTexts names;
  // The names go in list order, so the form's index is an index into GroupingVariables. A negative
  // index from the form becomes 0.
  for (const graph::GroupingVariable& v : *kit.GroupingVariables) names.push_back(v.Name);
  graph::TColorGroupForm form(names, selectedVariable_, this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  selectedVariable_ = std::max(0, form.ItemIndex());
  MakeDendrogramColorList();
  Relayout();
}

// Frees the lists and the matrix data that the kit holds for the coding and clears the window's
// own coding. groupItems_ and selectedVariable_ keep their values until the next SetUpGrouping.
void TResultWindow::FreeGrouping() {
  graph::GraphKit& kit = services_.Kit();
  kit.FreeGroupingLists();
  kit.FreeMatrixData();
  SetGroupCoding(std::nullopt);
}

}  // namespace fw::results_gui
