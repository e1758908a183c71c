/*
 * Gives table pictures their scrolling, hints, outlines, name editing and preferences. Events of
 * the picture, the scroll area and the edit field arrive in eventFilter, which passes them to the
 * mouse, key and edit methods. An outline starts with StartBoxClick, which arms drawing; the next
 * left press on a cell begins the drag, moves shift its far corner, and EndBox stores it. The
 * flags armed_ and dragging_ carry that state, and CancelBoxClick drops it from menus, Escape and
 * stray presses. Derived windows supply the grid, the layout, the picture size and the idle hint.
 */
#include "fenwix/results_gui/ordered_table_window.h"

#include <QColorDialog>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/seams.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/twoway_options_form.h"

namespace fw::results_gui {

namespace {

using resultcore::Cell;

constexpr int kOutlineHelp = 39;
constexpr const char* kArmedHint =
    "Left click element for outline starting corner\rand drag to outline opposite ending corner";

// The list dialog's messages and help through the window's services.
class ServiceMessages final : public gui::MessageService {
 public:
  // Icon, buttons and help number are ignored and the answer is OK whatever was offered, so this
  // suits plain messages and not questions. It keeps a reference and must not outlive the
  // services.
  explicit ServiceMessages(graph::GraphWindowHost& s) : s_(s) {}
  int Show(const QString& text, gui::MsgIcon, gui::MsgButtons, int) override {
    s_.ShowError(text.toStdString());
    return gui::mrOk;
  }

 private:
  graph::GraphWindowHost& s_;
};
class ServiceHelp final : public gui::HelpService {
 public:
  explicit ServiceHelp(graph::GraphWindowHost& s) : s_(s) {}
  void ShowContext(int context) override { s_.ShowHelp(context); }
  void HowToUse() override { s_.ShowHelp(11003); }

 private:
  graph::GraphWindowHost& s_;
};

// A weight item's picture: a black bar of the weight across the middle.
QIcon WeightIcon(QSize size, const QColor& background, int weight) {
  QPixmap p(size);
  p.fill(background);
  QPainter g(&p);
  // For a height of 16 and a weight of 3 the bar starts at 8 - 1 + 1 = 8 and covers pixel rows 8
  // to 10.
  g.fillRect(0, size.height() / 2 - weight / 2 + 1, size.width(), weight, Qt::black);
  return QIcon(p);
}

}  // namespace

int TOrderedTableWindow::PreferencesPage() const { return services_.Kit().TwoWayPreferencesPage; }

// Runs the options dialog against a copy of the settings taken beforehand. While it is open the
// live callback writes spacing and lengths straight into the shared options; on acceptance the
// dialog's whole set replaces them, otherwise those three values are put back from the copy.
void TOrderedTableWindow::PreferencesClick() {
  if (!Loaded()) return;
  model::AllGraphOptions& all = host_.ResultOptions();
  model::TDendrogramOptions& o = all.DendrogramOptions;
  const model::TDendrogramOptions before = o;
  TDendrogramTwoWayOptionsForm::Setup setup;
  setup.helpContext = spec_.preferencesHelp;
  setup.orderedMatrix = IsOrderedMatrix();
  setup.codingFixed = CodingFixed();
  // New spacing and lengths show in the window at once; Cancel puts the old ones back.
  setup.live = [this](int spacing, int rows, int columns) {
    model::TDendrogramOptions& d = Options();
    // The same three values again would only cost a needless layout.
    if (d.LineSpacing == spacing && d.DendrogramLengthRows == rows &&
        d.DendrogramLengthCols == columns)
      return;
    d.LineSpacing = spacing;
    d.DendrogramLengthRows = rows;
    d.DendrogramLengthCols = columns;
    Relayout();
    FitPaintBox();
  };
  setup.symbolOrder = [this](int background) {
    graph::TLegendSymbolOrderForm order(services_.GraphOptions().GraphOptions, this,
                                        [this](int c) { services_.ShowHelp(c); });
    order.SetBackgroundIndex(background);
    services_.RunDialog(order);
  };
  TDendrogramTwoWayOptionsForm form(o, all.DendrogramFonts, services_,
                                    services_.Kit().TwoWayPreferencesPage, std::move(setup), this);
  const int result = services_.RunDialog(form);
  // The page is remembered after Cancel too, so the dialog reopens where the user left it.
  services_.Kit().TwoWayPreferencesPage = form.Page();
  if (result == QDialog::Accepted) {
    o = form.Options();
    all.DendrogramFonts = form.Fonts();
    // Another coding names the coding legend's ends afresh.
    if (!CodingFixed() && o.MatrixCoding != before.MatrixCoding) {
      ForgetLabelText(resultcore::kTableLabelCodingHigh);
      ForgetLabelText(resultcore::kTableLabelCodingLow);
    }
    // Runs once the new options are in place, and not at all after Cancel.
    MakeDendrogramColorList();
  } else {
    // These are the three fields the live callback may have changed; a field added there must be
    // restored here as well.
    o.LineSpacing = before.LineSpacing;
    o.DendrogramLengthRows = before.DendrogramLengthRows;
    o.DendrogramLengthCols = before.DendrogramLengthCols;
  }
  // The choice to show hints may have changed, so the hint is set again before the new layout.
  SetHint();
  Relayout();
  FitPaintBox();
}

TOrderedTableWindow::TOrderedTableWindow(ResultWindowHost& host, const ResultWindowSpec& spec,
                                         const char* startOutlineCaption, QWidget* parent)
    : TResultWindow(host, spec, parent) {
  // The picture keeps its laid-out size and scrolls both ways.
  area_ = new QScrollArea(this);
  area_->setObjectName(QStringLiteral("ScrollArea"));
  // The scroll area first takes the picture's place in the window's layout and then adopts the
  // picture as its content.
  layout()->replaceWidget(PaintBox(), area_);
  area_->setWidget(PaintBox());
  // The picture keeps the fixed size FitPaintBox gives it; a resizable content widget would follow
  // the viewport instead.
  area_->setWidgetResizable(false);
  PaintBox()->setMouseTracking(true);
  PaintBox()->installEventFilter(this);
  area_->viewport()->installEventFilter(this);
  AddGroupsMenu("Groups", "SelectGroup", [this] { CancelBoxClick(); });

  // As a child of the picture the field uses picture coordinates and scrolls along with the name
  // it covers.
  edit_ = new QLineEdit(PaintBox());
  edit_->setObjectName(QStringLiteral("RowColEdit"));
  edit_->hide();
  edit_->installEventFilter(this);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("DrawingPopupMenu"));
  // The object names matter: DrawingPopupMenuPopup looks the items up by them and uses the result
  // without a test, so a renamed item must be renamed there too.
  auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  // Builds a submenu of the weights 1 to 9. The item's text is the bare number, which
  // DrawingPopupMenuPopup turns back into the weight.
  auto weights = [this](const char* name, const char* caption, auto slot) {
    QMenu* m = popup_->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    for (int w = 1; w <= 9; ++w) {
      QAction* a = m->addAction(QString::number(w));
      a->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(w));
      a->setCheckable(true);
      connect(a, &QAction::triggered, this, [this, slot, w] { (this->*slot)(w); });
    }
    return m;
  };
  // A heading rather than a command: each time the menu opens, its text becomes the first line of
  // the current hint.
  add(popup_, "RowColValue", "RowColValue", [] {})->setEnabled(false);
  popup_->addSeparator();
  add(popup_, "BoxHelp", "Help", [this] { services_.ShowHelp(kOutlineHelp); });
  popup_->addSeparator();
  add(popup_, "StartBox", startOutlineCaption, [this] { StartBoxClick(); });
  add(popup_, "RowColumnBox", "Outline Entire Row Or Column", [this] { RowColumnBoxClick(); });
  popup_->addSeparator();
  add(popup_, "ChangeDrawingColor", "Change Outline Color Preference",
      [this] { ChangeDrawingColorClick(); });
  popup_->addSeparator();
  add(popup_, "ChangeBoxColor", "Change Selected Outline Color", [this] { ChangeBoxColorClick(); });
  add(popup_, "ChangeAllColors", "Change All Outline Colors", [this] { ChangeAllColorsClick(); });
  popup_->addSeparator();
  weights("ChangeDrawingLineWeight", "Change Outline Weight Preference",
          &TOrderedTableWindow::ChangeDrawingLineWeightClick);
  popup_->addSeparator();
  weights("ChangeBoxLineWeight", "Change Selected  Outline Weight",
          &TOrderedTableWindow::ChangeBoxLineWeightClick);
  weights("ChangeAllLineWeights", "Change All Outline Weights",
          &TOrderedTableWindow::ChangeAllLineWeightsClick);
  popup_->addSeparator();
  add(popup_, "DeleteBox", "Delete Selected Outline", [this] { DeleteBoxClick(); });
  add(popup_, "DeleteAllBoxes", "Delete All Outlines", [this] { DeleteAllBoxesClick(); });

  // Opening a menu of the frame ends outline drawing.
  for (QMenu* m : MenuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    connect(m, &QMenu::aboutToShow, this, [this] { CancelBoxClick(); });
}

model::TDendrogramOptions& TOrderedTableWindow::Options() const {
  return host_.ResultOptions().DendrogramOptions;
}

// The style holds addresses of the live options, the fonts, the measurer and the label changes. It
// is meant for use at once, as it must not outlive this window or those options.
resultcore::TableStyle TOrderedTableWindow::Style() const {
  resultcore::TableStyle style{&Options(), &host_.ResultOptions().DendrogramFonts, &measurer_,
                               ScreenPixelsPerInch()};
  const model::TGraphOptions& g = services_.GraphOptions().GraphOptions;
  style.SymbolOrder = g.LegendSymbolOrder;
  style.ColorOrder = g.LegendColorOrder;
  style.Edits = &LabelChanges();
  return style;
}

graph::GraphBackground TOrderedTableWindow::Background() const {
  const int c = Options().GraphColor;
  // A stored colour outside 0 to 3 falls back to background 0; 5 gives 0, for example.
  return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
}

// Opens the main matrix and collects its data and names, or returns nothing if the header or the
// data cannot be had. The row count comes from the loaded data, so loading has to precede it.
std::optional<resultcore::MainMatrix> TOrderedTableWindow::LoadMainMatrix() const {
  graph::GraphKit& kit = services_.Kit();
  const std::optional<graph::MatrixHeader> header = kit.OpenMatrix(graph::MatrixWhich::Main);
  if (!header || !kit.LoadMatrixData(graph::MatrixWhich::Main)) return std::nullopt;
  resultcore::MainMatrix m;
  m.Rows = kit.MatrixDataRows;
  m.Columns = header->NumCols;
  m.Data = kit.MatrixData;
  m.ColumnNames = header->ColNames;
  // The list is padded with empty names or cut, so that every column index has an entry. Empty
  // column names stay empty.
  m.ColumnNames.resize(static_cast<std::size_t>(m.Columns));
  const graph::MatrixFacts facts = services_.Matrix(0);
  if (facts.RowNames) m.RowNames = *facts.RowNames;
  m.RowNames.resize(static_cast<std::size_t>(m.Rows));
  // A row without a name is called by its number counted from 1: the row at index 4 becomes "5".
  for (int i = 0; i < m.Rows; ++i)
    if (m.RowNames[static_cast<std::size_t>(i)].empty())
      m.RowNames[static_cast<std::size_t>(i)] = text::SheetText::fromBytes(std::to_string(i + 1));
  return m;
}

// Drops the user's wording of the group legend's title once another variable does the grouping.
// With no grouping the last title is still remembered, so switching grouping off and back to the
// same variable keeps the wording.
void TOrderedTableWindow::KeepLegendTexts(const std::optional<resultcore::GroupCoding>& coding) {
  if (!coding || coding->Title == legendVariable_) return;
  ForgetLabelTexts(resultcore::kTableLabelGroupTitle);
  legendVariable_ = coding->Title;
}

// Gives the paint box the picture's size and, if fitWindow_ is set, fits the window around it
// once. The flag is cleared at that point, so later layouts leave the user's window size alone.
void TOrderedTableWindow::FitPaintBox() {
  const QSize s = PictureSize();
  if (PaintBox()->size() != s) PaintBox()->setFixedSize(s);
  if (fitWindow_) {
    fitWindow_ = false;
    // What the window needs around the viewport. With a window of 500x400 and a viewport of
    // 480x340 this is 20x60, so a picture of 800x600 asks for 820x660.
    const QSize extra = size() - area_->viewport()->size();
    QSize want = s + extra;
    // At most nine tenths of the free screen: on 1000x700 the limit is 900x630, and 820x660
    // becomes 820x630.
    if (const QScreen* screen = this->screen())
      want = want.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(want.expandedTo(QSize(320, 240)));
  }
  // The area beside a small picture gets the picture's background colour.
  QPalette p = area_->palette();
  const graph::Color bg = graph::BackgroundColor(Background());
  p.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
  area_->setPalette(p);
}

void TOrderedTableWindow::Repaint() { PaintBox()->update(); }

// Drops an outline in progress and an open name edit without storing either. The kit's flags are
// cleared before the window is shown or closed, since they are kept outside this window and would
// otherwise stay set.
void TOrderedTableWindow::ResetInteraction() {
  armed_ = dragging_ = false;
  editing_.reset();
  edit_->hide();
  services_.Kit().LabelEditing = false;
  services_.Kit().Dragging = false;
  unsetCursor();
  SetHint();
}

void TOrderedTableWindow::showEvent(QShowEvent* event) {
  // Every showing reads the data afresh: unsaved outlines, orders and names end with it.
  setProperty("FileRead", false);
  ResetInteraction();
  TResultWindow::showEvent(event);
}

void TOrderedTableWindow::closeEvent(QCloseEvent* event) {
  ResetInteraction();
  FreeGrouping();
  TResultWindow::closeEvent(event);
}

void TOrderedTableWindow::SetHint() {
  // The text is also kept in hint_, because the popup menu takes its heading from there.
  hint_ = text::SheetText::fromBytes(IdleHint());  // the program's own words, ASCII
  MutableHints().Set(text::toUtf8(hint_), Options().ShowHints);
}

// Shows the hint whether or not the ShowHints option is on, as it answers a click.
void TOrderedTableWindow::ShowHintNow(const text::SheetText& hint) {
  hint_ = shownHint_ = hint;
  MutableHints().ShowNow(text::toUtf8(hint), QCursor::pos());
}

// Only arms the drawing; the starting corner comes with the next left press on a cell, in
// MouseDown.
void TOrderedTableWindow::StartBoxClick() {
  armed_ = true;
  hint_ = text::SheetText::fromBytes(kArmedHint);
  MutableHints().Set(text::toUtf8(hint_), Options().ShowHints);
  setCursor(Qt::CrossCursor);
}

// Stores the dragged outline with the preferred colour and weight. A press and release on one cell
// gives an outline of that cell, since both corners start there. If drawing was merely armed,
// nothing is stored.
void TOrderedTableWindow::EndBox() {
  if (dragging_) {
    MutableOutlines().push_back(resultcore::MakeOutline(
        dragStart_, dragEnd_, Options().BoxDrawColor, Options().WeightBoxes));
    Repaint();
  }
  armed_ = dragging_ = false;
  SetHint();
  unsetCursor();
}

void TOrderedTableWindow::CancelBoxClick() {
  // Tested before the flag is cleared. The repaint itself comes later, when dragging_ is already
  // false, and so wipes the dashed outline.
  if (dragging_) Repaint();
  armed_ = dragging_ = false;
  SetHint();
  unsetCursor();
}

// The selection is an index into the outlines, with -1 for none, so it is checked against the
// current count before use.
bool TOrderedTableWindow::SelectedValid() const {
  return selectedBox_ >= 0 && selectedBox_ < static_cast<int>(Outlines().size());
}

// Prepares the popup for the cell just pressed: MouseDown must have set hint_ and clicked_ before
// this runs.
void TOrderedTableWindow::DrawingPopupMenuPopup() {
  // Must come before CancelBoxClick, which replaces hint_ with the idle text.
  findChild<QAction*>(QStringLiteral("RowColValue"))->setText(gui::FromWorksheet(hint_.upTo('\r')));
  // Saved because CancelBoxClick clears the flag, which the choice of the selected outline below
  // still needs.
  const bool wasDragging = dragging_;
  CancelBoxClick();
  const bool any = !Outlines().empty();
  for (const char* name : {"ChangeAllColors", "DeleteAllBoxes"})
    findChild<QAction*>(QString::fromLatin1(name))->setEnabled(any);
  findChild<QMenu*>(QStringLiteral("ChangeAllLineWeights"))->setEnabled(any);
  // The weight items show their bars, the current weight's on the highlight colour.
  const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
  const QSize size(side, side);
  // Ticks the item whose number equals the weight and redraws all the bars of that submenu; a
  // weight outside 1 to 9 leaves none ticked.
  auto check = [&](const char* menu, int weight) {
    for (QAction* a : findChild<QMenu*>(QString::fromLatin1(menu))->actions()) {
      const int w = a->text().toInt();
      a->setChecked(w == weight);
      a->setIcon(WeightIcon(
          size, palette().color(w == weight ? QPalette::Highlight : QPalette::Window), w));
    }
  };
  findChild<QAction*>(QStringLiteral("ChangeDrawingColor"))
      ->setIcon(OutlineColourPicture(size, Options().BoxDrawColor, Options().MatrixCodingColor));
  findChild<QMenu*>(QStringLiteral("ChangeDrawingLineWeight"))
      ->menuAction()
      ->setIcon(WeightIcon(size, palette().color(QPalette::Window), Options().WeightBoxes));
  check("ChangeDrawingLineWeight", Options().WeightBoxes);
  check("ChangeAllLineWeights", Options().WeightBoxes);
  // A right press during a drag only abandons the drag and selects no outline, so the commands for
  // a selected one stay disabled.
  selectedBox_ = wasDragging ? -1 : resultcore::OutlineAt(Outlines(), clicked_);
  const bool selected = SelectedValid();
  findChild<QAction*>(QStringLiteral("ChangeBoxColor"))->setEnabled(selected);
  findChild<QAction*>(QStringLiteral("DeleteBox"))->setEnabled(selected);
  findChild<QMenu*>(QStringLiteral("ChangeBoxLineWeight"))->setEnabled(selected);
  if (selected)
    check("ChangeBoxLineWeight", Outlines()[static_cast<std::size_t>(selectedBox_)].weight);
}

// Takes and returns the colour as the integer the options and the outlines store. No value means
// the user cancelled, and callers then change nothing.
std::optional<int> TOrderedTableWindow::ChooseColour(int start) {
  const graph::Color c = graph::Color::fromColorRef(static_cast<std::uint32_t>(start));
  QColorDialog dialog(QColor(c.r, c.g, c.b), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (services_.RunDialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QColor q = dialog.currentColor();
  return static_cast<int>(
      graph::Color{std::uint8_t(q.red()), std::uint8_t(q.green()), std::uint8_t(q.blue())}
          .toColorRef());
}

void TOrderedTableWindow::ChangeDrawingColorClick() {
  // No repaint is needed: outlines already drawn carry their own colour.
  if (const auto c = ChooseColour(Options().BoxDrawColor)) Options().BoxDrawColor = *c;
}

void TOrderedTableWindow::ChangeBoxColorClick() {
  if (!SelectedValid()) return;
  auto& box = MutableOutlines()[static_cast<std::size_t>(selectedBox_)];
  if (const auto c = ChooseColour(box.colour)) {
    box.colour = *c;
    Repaint();
  }
}

void TOrderedTableWindow::ChangeAllColorsClick() {
  if (Outlines().empty()) return;
  const auto c = ChooseColour(Options().BoxDrawColor);
  if (!c) return;
  for (auto& b : MutableOutlines()) b.colour = *c;
  // The choice also becomes the preference, so outlines drawn later match the recoloured ones.
  Options().BoxDrawColor = *c;
  Repaint();
}

void TOrderedTableWindow::ChangeDrawingLineWeightClick(int weight) {
  // Applies to outlines drawn from now on; stored ones keep the weight they were made with.
  Options().WeightBoxes = static_cast<std::uint16_t>(weight);
}

void TOrderedTableWindow::ChangeBoxLineWeightClick(int weight) {
  if (!SelectedValid()) return;
  MutableOutlines()[static_cast<std::size_t>(selectedBox_)].weight = weight;
  Repaint();
}

void TOrderedTableWindow::ChangeAllLineWeightsClick(int weight) {
  if (Outlines().empty()) return;
  for (auto& b : MutableOutlines()) b.weight = weight;
  Options().WeightBoxes = static_cast<std::uint16_t>(weight);
  Repaint();
}

void TOrderedTableWindow::DeleteBoxClick() {
  if (!SelectedValid()) return;
  MutableOutlines().erase(MutableOutlines().begin() + selectedBox_);
  // After the erase the index would name the following outline: with three outlines, deleting
  // index 1 moves the last one into its place.
  selectedBox_ = -1;
  Repaint();
}

void TOrderedTableWindow::DeleteAllBoxesClick() {
  MutableOutlines().clear();
  selectedBox_ = -1;
  Repaint();
}

// Lets the user pick rows and columns by name and outlines each in full. The dialog lists them in
// matrix order while the picture shows them in its own, so the chosen indices are turned into
// names and the names into places in the picture.
void TOrderedTableWindow::RowColumnBoxClick() {
  const std::optional<resultcore::MainMatrix> m = LoadMainMatrix();
  if (!m) return;
  // Declared before the form, which is given their addresses, so they are destroyed after it.
  ServiceMessages messages(services_);
  ServiceHelp help(services_);
  dialogs::TSelectBoxForm form({&messages, &help, nullptr}, m->RowNames, m->ColumnNames, this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  text::SheetTexts rows, columns;
  for (int i : form.SelectedRows()) rows.push_back(m->RowNames[static_cast<std::size_t>(i)]);
  for (int i : form.SelectedCols()) columns.push_back(m->ColumnNames[static_cast<std::size_t>(i)]);
  // Fetched after the dialog has closed, so the pointer into the layout is not held while the
  // dialog runs.
  const resultcore::TableGrid* grid = Grid();
  if (!grid) return;
  const std::vector<resultcore::OutlineBox> added = resultcore::RowColumnOutlines(
      rows, columns, grid->Rows, grid->Columns,
      [this](const text::SheetText& n) { return RowPlaceOf(n); },
      [this](const text::SheetText& n) { return ColumnPlaceOf(n); }, Options().BoxDrawColor,
      Options().WeightBoxes);
  MutableOutlines().insert(MutableOutlines().end(), added.begin(), added.end());
  Repaint();
}

bool TOrderedTableWindow::OnLabel(const QMouseEvent* e) const {
  const QPoint q = e->position().toPoint();
  return LabelUnder({q.x(), q.y()});
}

// Nodes get the press first, then the table's cells. A press on neither cancels outline drawing,
// whichever button it was.
void TOrderedTableWindow::MouseDown(QMouseEvent* e) {
  if (NodeMouseDown(e)) return;
  const resultcore::TableGrid* grid = Grid();
  const graph::Point p{e->position().toPoint().x(), e->position().toPoint().y()};
  const std::optional<Cell> cell = grid ? grid->CellAt(p) : std::nullopt;
  if (!cell) {
    CancelBoxClick();
    return;
  }
  // Both are set before the buttons are told apart, because the popup menu reads them.
  hint_ = HintAt(*cell);
  clicked_ = *cell;
  if (e->button() == Qt::LeftButton) {
    if (armed_) {
      dragStart_ = dragEnd_ = *cell;
      dragging_ = true;
      // A pending hint would otherwise pop up over the cells during the drag.
      MutableHints().Stop();
      Repaint();
    } else {
      ShowHintNow(hint_);
    }
  } else if (e->button() == Qt::RightButton) {
    MutableHints().Stop();
    DrawingPopupMenuPopup();
    popup_->popup(e->globalPosition().toPoint());
  }
}

// During a drag the pointer moves the outline's far corner and nodes are not consulted; otherwise
// the move goes to the node code.
void TOrderedTableWindow::MouseMove(QMouseEvent* e) {
  const graph::Point p{e->position().toPoint().x(), e->position().toPoint().y()};
  if (dragging_) {
    if (const resultcore::TableGrid* grid = Grid()) {
      dragEnd_ = grid->DragCell(p);
      Repaint();
    }
    return;
  }
  NodeMouseMove(p);
}

// Opens the edit field over the name under the pointer. It does nothing while row labels are off
// or an outline is armed or dragged.
void TOrderedTableWindow::DoubleClick(QMouseEvent* e) {
  if (!Options().RowLabels || armed_ || dragging_) return;
  const QPoint q = e->position().toPoint();
  const std::optional<resultcore::LabelEditTarget> t = LabelAt({q.x(), q.y()});
  if (!t) return;
  // Kept until the edit ends, since AcceptEdit needs to know which name the typed text belongs to.
  editing_ = t;
  const resultcore::TableStyle style = Style();
  // The names' own font, its style included.
  edit_->setFont(
      graph::toQFont(style.FontOf(resultcore::kDendFontRowLabels, {}), ScreenPixelsPerInch()));
  edit_->setText(gui::FromWorksheet(t->Text));
  edit_->move(t->At.x, t->At.y);
  edit_->resize(t->Width, edit_->sizeHint().height());
  edit_->deselect();
  edit_->show();
  edit_->setFocus();
  services_.Kit().LabelEditing = true;
}

void TOrderedTableWindow::AcceptEdit() {
  if (!services_.Kit().LabelEditing || !editing_) return;
  // A copy, because editing_ is emptied before the name is set.
  const resultcore::LabelEditTarget t = *editing_;
  // The flag and the target are cleared before the field is hidden. Hiding a focused field sends
  // FocusOut, which leads back here through eventFilter, and the test at the top then ends that
  // second call.
  services_.Kit().LabelEditing = false;
  editing_.reset();
  edit_->hide();
  // A name in the worksheets' set, as the matrix holds it: one it cannot hold is refused
  // by name and the name stays as it was.
  const text::Converted typed = gui::ToWorksheet(edit_->text());
  if (!typed.ok) {
    services_.ShowError("The name cannot be used: " +
                        text::unencodableName(edit_->text().toStdString(), typed.badChar) + ".");
    return;
  }
  SetName(t, text::SheetText::fromBytes(typed.text));
  Relayout();
  FitPaintBox();
}

// As in AcceptEdit the state goes first; otherwise the FocusOut from hiding the field would accept
// the text being cancelled.
void TOrderedTableWindow::CancelEdit() {
  services_.Kit().LabelEditing = false;
  editing_.reset();
  edit_->hide();
}

// Returns true for the keys it uses up and false where the watched widget should still handle the
// event. Events not dealt with here go on to the base window's filter.
bool TOrderedTableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        AcceptEdit();
        return true;
      }
      // Used up here, so Escape closes the edit without also reaching HandleKey, which would set
      // the abort flag.
      if (key == Qt::Key_Escape) {
        CancelEdit();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Leaving the field counts as accepting. After Return or Escape the edit is already over and
      // this call does nothing.
      AcceptEdit();
    }
    return false;
  }
  // A press beside the picture ends an outline being dragged, or cancels one armed.
  if (watched == area_->viewport() && event->type() == QEvent::MouseButtonPress) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && dragging_)
      EndBox();
    else
      CancelBoxClick();
    return false;
  }
  if (watched == PaintBox() && Loaded()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // A label lies over the table: the press moves the label, as the frame does.
        if (!OnLabel(static_cast<QMouseEvent*>(event))) MouseDown(static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::MouseButtonRelease:
        // A release without a drag puts the idle hint back in place of the one for the clicked
        // cell.
        if (dragging_)
          EndBox();
        else
          SetHint();
        return false;
      case QEvent::MouseButtonDblClick:
        if (!OnLabel(static_cast<QMouseEvent*>(event)))
          DoubleClick(static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::KeyPress:
        return HandleKey(static_cast<QKeyEvent*>(event)->key());
      default:
        break;
    }
  }
  return TResultWindow::eventFilter(watched, event);
}

// Scrolls by key and returns whether the key was used. The scroll bars clamp their values, so no
// limits are checked: Page Up from 300 with a viewport 400 high asks for -100 and stops at the
// minimum.
bool TOrderedTableWindow::HandleKey(int key) {
  QScrollBar* v = area_->verticalScrollBar();
  QScrollBar* h = area_->horizontalScrollBar();
  // One row: the tallest name of the picture.
  const int row = std::max(1, PictureRowHeight());
  switch (key) {
    case Qt::Key_Escape:
      CancelBoxClick();
      // Set even when no outline is in progress; the flag is the kit's, where running work can
      // look at it.
      services_.Kit().AbortFlag = 1;
      return true;
    case Qt::Key_PageUp:
      v->setValue(v->value() - area_->viewport()->height());
      return true;
    case Qt::Key_PageDown:
      v->setValue(v->value() + area_->viewport()->height());
      return true;
    case Qt::Key_End:
      v->setValue(v->maximum());
      h->setValue(h->maximum());
      return true;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      return true;
    case Qt::Key_Up:
      v->setValue(v->value() - row);
      return true;
    case Qt::Key_Down:
      v->setValue(v->value() + row);
      return true;
    default:
      return false;
  }
}

void TOrderedTableWindow::keyPressEvent(QKeyEvent* event) {
  // Keys pressed while the window itself has the focus scroll the same way; the rest go to the
  // base window.
  if (!HandleKey(event->key())) TResultWindow::keyPressEvent(event);
}

void TOrderedTableWindow::PaintScreenOverlay(graph::Canvas& canvas) {
  if (!dragging_ || !Grid()) return;
  // The outline being dragged: a one-pixel line dashed in the foreground colour over the
  // background colour, so that it shows on the cells' borders and fills of either colour.
  const graph::Rect r = Grid()->OutlineRect(resultcore::MakeOutline(dragStart_, dragEnd_, 0, 1), 1);
  // The clear brush leaves the cells inside the outline visible.
  canvas.setBrush({{}, graph::BrushStyle::Clear});
  // The solid line goes first, so that the gaps of the dashed one drawn over it show the
  // background colour.
  canvas.setPen({graph::BackgroundColor(Background()), 0, graph::PenStyle::Solid});
  canvas.rectangle(r);
  canvas.setPen({graph::ForegroundColor(Background()), 0, graph::PenStyle::Dash});
  canvas.rectangle(r);
}

}  // namespace fw::results_gui
