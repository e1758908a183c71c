// The groups symbols and colours dialog.
#include "fenwix/graph/symbol_order_form.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/graph_options.h"

namespace fw::graph {

namespace {

// Edits which symbol and which colour each legend group gets, on a working copy that reaches the
// graph options only when the dialog is accepted. Each slot shows two small images; clicking one
// opens a hidden grid at it, and the grid reports the chosen cell back to the form. Leaving the
// grid stores that cell in the slot's tag, while escaping drops it. The images and grids keep no
// choice of their own: they read the form's tags, chosen cell and background whenever they paint,
// so a change needs a repaint to show.
constexpr int kImageSize = 15;
constexpr int kCell = 13;
constexpr int kColumns = 16;
constexpr int kRows = 2;
constexpr int kSymbolSize = 4;
constexpr int kSlotsPerColumn = 8;
constexpr int kColumnWidth = 70;
constexpr int kRowHeight = 20;
constexpr int kTop = 8;

// An index outside 0 to 3 becomes 0 before the cast, so 7 paints like 0 instead of making an enum
// value the palette functions might not expect.
GraphBackground backgroundOf(int index) {
  return static_cast<GraphBackground>(index >= 0 && index <= 3 ? index : 0);
}

// A symbol or colour image of one slot.
class SlotImage final : public QWidget {
 public:
  SlotImage(TLegendSymbolOrderForm& form, int slot, bool colour)
      : QWidget(&form), form_(form), slot_(slot), colour_(colour) {
    // Symbol and colour images of a slot need distinct names: slot 3 gives Image3 for the symbol
    // and Image43 for the colour.
    setObjectName(QStringLiteral("Image%1").arg(colour ? slot + 40 : slot));
    setToolTip(colour ? QStringLiteral("Click on color to change order")
                      : QStringLiteral("Click on symbol to change order"));
    resize(kImageSize, kImageSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QtCanvas c(painter, logicalDpiY());
    const GraphBackground bg = backgroundOf(form_.BackgroundIndex());
    // The symbol image is drawn in its slot's colour too, so a changed colour tag makes both
    // images of the slot stale.
    const Color colour = PaletteColor(form_.ColorTags[std::size_t(slot_)], false, bg);
    c.setPen({Color{0, 0, 0}, 1, PenStyle::Solid});
    c.setBrush({colour_ ? colour : BackgroundColor(bg), BrushStyle::Solid});
    c.rectangle({0, 0, width(), height()});
    if (!colour_)
      DrawSymbol(c, {width() / 2, height() / 2}, form_.SymbolTags[std::size_t(slot_)], colour,
                 kSymbolSize);
  }
  // The base handler is not called, so Qt keeps the press here as accepted. Passed on, it would
  // reach the form's own mousePressEvent, which hides the pickers.
  void mousePressEvent(QMouseEvent*) override {
    if (colour_)
      form_.ColorImageClick(slot_);
    else
      form_.SymbolImageClick(slot_);
  }

 private:
  TLegendSymbolOrderForm& form_;
  int slot_;
  bool colour_;
};

// A picker of 16 x 2 cells: shapes or palette entries.
class PickerGrid final : public QWidget {
 public:
  PickerGrid(TLegendSymbolOrderForm& form, bool colour)
      : QWidget(&form), form_(form), colour_(colour) {
    setObjectName(colour ? QStringLiteral("ColorsDrawGrid") : QStringLiteral("SymbolsDrawGrid"));
    // Strong focus lets the grid receive the arrow keys and a focus-out event, both of which the
    // choosing relies on.
    setFocusPolicy(Qt::StrongFocus);
    resize(kColumns * kCell, kRows * kCell);
    // A child that is not hidden explicitly would appear together with the form; OpenPicker shows
    // the grid when it is wanted.
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QtCanvas c(painter, logicalDpiY());
    const GraphBackground bg = backgroundOf(form_.BackgroundIndex());
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
      // Cells run row by row: cell 18 is column 2 of row 1, with its left top corner at (26, 13).
      // The cell number is itself the tag value that gets stored.
      const Rect r{(cell % kColumns) * kCell, (cell / kColumns) * kCell,
                   (cell % kColumns + 1) * kCell, (cell / kColumns + 1) * kCell};
      const Color fill = colour_ ? PaletteColor(cell, false, bg) : BackgroundColor(bg);
      c.fillRect(r, fill);
      if (!colour_)
        DrawSymbol(c, {r.left + kCell / 2, r.top + kCell / 2}, cell,
                   PaletteColor(form_.CurrentColor(), false, bg), kSymbolSize);
      if (cell == form_.PickerCell()) {
        // The chosen cell's outline: black on white, else white.
        const bool white = colour_ ? fill == Color{255, 255, 255} : form_.BackgroundIndex() == 0;
        painter.setPen(white ? Qt::black : Qt::white);
        painter.setBrush(Qt::NoBrush);
        // Qt's one-pixel outline extends a pixel beyond the given width and height, so 12 covers
        // the 13-pixel cell without entering the next one.
        painter.drawRect(r.left, r.top, kCell - 1, kCell - 1);
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override { choose(e); }
  // Without mouse tracking, Qt sends moves only while a button is held, so dragging shifts the
  // chosen cell and the release then stores it.
  void mouseMoveEvent(QMouseEvent* e) override { choose(e); }
  void mouseReleaseEvent(QMouseEvent*) override { form_.LeavePicker(); }
  // Keys handled here stop here. If Enter or Esc went on to the form, Enter would accept the whole
  // dialog instead of just the cell. Other keys go to the base class, which lets them pass to the
  // form.
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Escape:
        form_.EscapePicker();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        form_.LeavePicker();
        return;
      case Qt::Key_Left:
        form_.SetPickerCell(form_.PickerCell() - 1);
        return;
      case Qt::Key_Right:
        form_.SetPickerCell(form_.PickerCell() + 1);
        return;
      case Qt::Key_Up:
        form_.SetPickerCell(form_.PickerCell() - kColumns);
        return;
      case Qt::Key_Down:
        form_.SetPickerCell(form_.PickerCell() + kColumns);
        return;
      default:
        QWidget::keyPressEvent(e);
    }
  }
  void focusOutEvent(QFocusEvent*) override {
    // Losing the focus while still showing, as with Tab, counts as choosing. A grid that is
    // already hidden has nothing left to store.
    if (isVisible()) form_.LeavePicker();
  }

 private:
  void choose(QMouseEvent* e) {
    // A press at x 30, y 15 gives column 2 and row 1, so cell 18. Positions beyond the right or
    // bottom edge are skipped, leaving the last cell chosen during a drag.
    const int col = int(e->position().x()) / kCell, row = int(e->position().y()) / kCell;
    if (col >= 0 && col < kColumns && row >= 0 && row < kRows)
      form_.SetPickerCell(row * kColumns + col);
  }
  TLegendSymbolOrderForm& form_;
  bool colour_;
};

}  // namespace

// Copies the two orders into the tags and keeps a reference to the options for accept to write to,
// so the options must outlive the dialog.
TLegendSymbolOrderForm::TLegendSymbolOrderForm(model::TGraphOptions& options, QWidget* parent,
                                               std::function<void(int)> showHelp)
    : QDialog(parent), options_(options) {
  setObjectName(QStringLiteral("TLegendSymbolOrderForm"));
  setWindowTitle(QStringLiteral("Groups Symbols And Colors"));
  setProperty("HelpContext", 4546);
  for (int i = 0; i < kSlots; ++i) {
    SymbolTags[std::size_t(i)] = options.LegendSymbolOrder[std::size_t(i)];
    ColorTags[std::size_t(i)] = options.LegendColorOrder[std::size_t(i)];
    // Slots fill downwards, eight to a column: slot 9 is column 1, row 1, at x 78 and y 28, and is
    // labelled 10.
    const int x = 8 + (i / kSlotsPerColumn) * kColumnWidth,
              y = kTop + (i % kSlotsPerColumn) * kRowHeight;
    auto* number = new QLabel(QString::number(i + 1), this);
    number->setGeometry(x, y, 20, kImageSize);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SymbolImages[std::size_t(i)] = new SlotImage(*this, i, false);
    SymbolImages[std::size_t(i)]->move(x + 24, y);
    ColorImages[std::size_t(i)] = new SlotImage(*this, i, true);
    ColorImages[std::size_t(i)]->move(x + 24 + kImageSize + 4, y);
  }
  SymbolsDrawGrid = new PickerGrid(*this, false);
  ColorsDrawGrid = new PickerGrid(*this, true);
  // Eight rows of 20 below the top margin of 8, plus a gap of 10, put the buttons at y 178.
  const int buttonsTop = kTop + kSlotsPerColumn * kRowHeight + 10;
  DefaultSymbolsButton = new QPushButton(QStringLiteral("Default Symbols"), this);
  DefaultSymbolsButton->setObjectName(QStringLiteral("DefaultSymbolsButton"));
  DefaultSymbolsButton->setAutoDefault(false);
  DefaultSymbolsButton->setGeometry(8, buttonsTop, 120, 26);
  connect(DefaultSymbolsButton, &QPushButton::clicked, this,
          [this] { DefaultSymbolsButtonClick(); });
  DefaultColorsButton = new QPushButton(QStringLiteral("Default Colors"), this);
  DefaultColorsButton->setObjectName(QStringLiteral("DefaultColorsButton"));
  DefaultColorsButton->setAutoDefault(false);
  DefaultColorsButton->setGeometry(136, buttonsTop, 120, 26);
  connect(DefaultColorsButton, &QPushButton::clicked, this, [this] { DefaultColorsButtonClick(); });
  auto* box = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
  box->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
  gui::AddHelpKey(box->button(QDialogButtonBox::Help));  // F1 presses Help
  ConnectHelpButton(*this, showHelp);
  // With auto default off, Enter is not taken as a click on whichever button has the focus;
  // keyPressEvent treats it as OK.
  for (QAbstractButton* b : box->buttons())
    if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false);
  box->setGeometry(8, buttonsTop + 34, 4 * kColumnWidth + 8, 30);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setFixedSize(4 * kColumnWidth + 24, buttonsTop + 74);
}

// The index is kept as given; an out-of-range value is replaced at painting time by backgroundOf.
void TLegendSymbolOrderForm::SetBackgroundIndex(int index) {
  background_ = index;
  DrawSymbols();
}

// Schedules a repaint of both sets, because a symbol image also depends on its slot's colour.
void TLegendSymbolOrderForm::DrawSymbols() {
  for (QWidget* w : SymbolImages) w->update();
  for (QWidget* w : ColorImages) w->update();
}

// The picker opens at the image's top, left of it for the third and fourth columns.
void TLegendSymbolOrderForm::OpenPicker(QWidget* picker, QWidget* image, int slot, bool colour,
                                        int cell) {
  (colour ? SymbolsDrawGrid : ColorsDrawGrid)->hide();
  slot_ = slot;
  pickingColor_ = colour;
  // Clears the mark left by the previous picker; while it is set, LeavePicker stores nothing.
  escaped_ = false;
  // A tag that is no cell of the grid, such as 32 or -1, starts the choice at cell 0.
  cell_ = cell >= 0 && cell < kColumns * kRows ? cell : 0;
  const bool leftOf = slot / kSlotsPerColumn >= 2;
  picker->move(leftOf ? image->x() - picker->width() - 2 : image->x() + image->width() + 2,
               image->y());
  picker->show();
  // The grid shares its parent with the images and the buttons, so it must be raised to lie above
  // them.
  picker->raise();
  picker->update();
  picker->setFocus();
}

void TLegendSymbolOrderForm::SymbolImageClick(int slot) {
  // Set before the grid opens, so that it paints its shapes in the colour of the clicked slot.
  currentColor_ = ColorTags[std::size_t(slot)];
  OpenPicker(SymbolsDrawGrid, SymbolImages[std::size_t(slot)], slot, false,
             SymbolTags[std::size_t(slot)]);
}

void TLegendSymbolOrderForm::ColorImageClick(int slot) {
  OpenPicker(ColorsDrawGrid, ColorImages[std::size_t(slot)], slot, true,
             ColorTags[std::size_t(slot)]);
}

// Moves beyond the grid are ignored, not wrapped: Up from cell 3 gives -13 and changes nothing.
// Right from 15 gives 16, the first cell of the second row.
void TLegendSymbolOrderForm::SetPickerCell(int cell) {
  if (cell < 0 || cell >= kColumns * kRows) return;
  cell_ = cell;
  (pickingColor_ ? ColorsDrawGrid : SymbolsDrawGrid)->update();
}

// Stores the chosen cell and closes the picker. Mouse release, Enter, focus loss and accept all
// come here, so a call with no open picker must do nothing.
void TLegendSymbolOrderForm::LeavePicker() {
  QWidget* picker = pickingColor_ ? ColorsDrawGrid : SymbolsDrawGrid;
  if (!picker->isVisibleTo(this) || slot_ < 0) return;
  // With slot_ 4 and cell_ 9 in the symbol picker, SymbolTags[4] becomes 9.
  if (!escaped_) (pickingColor_ ? ColorTags : SymbolTags)[std::size_t(slot_)] = cell_;
  escaped_ = true;  // the hiding below loses the focus: nothing more to store
  picker->hide();
  DrawSymbols();
}

void TLegendSymbolOrderForm::EscapePicker() {
  // Set before hiding, so that a focus change caused by the hiding cannot store the dropped cell.
  // The slot keeps its old tag.
  escaped_ = true;
  SymbolsDrawGrid->hide();
  ColorsDrawGrid->hide();
}

void TLegendSymbolOrderForm::DefaultSymbolsButtonClick() {
  // The default order is the identity: slot 5 gets symbol 5. The options stay as they were until
  // accept.
  for (int i = 0; i < kSlots; ++i) SymbolTags[std::size_t(i)] = i;
  DrawSymbols();
}

void TLegendSymbolOrderForm::DefaultColorsButtonClick() {
  for (int i = 0; i < kSlots; ++i) ColorTags[std::size_t(i)] = i;
  DrawSymbols();
}

void TLegendSymbolOrderForm::accept() {
  // A picker may still be open when OK comes; its cell must enter the tags before they are copied
  // out.
  LeavePicker();
  for (int i = 0; i < kSlots; ++i) {
    options_.LegendSymbolOrder[std::size_t(i)] = SymbolTags[std::size_t(i)];
    options_.LegendColorOrder[std::size_t(i)] = ColorTags[std::size_t(i)];
  }
  QDialog::accept();
}

// Esc closes an open picker first; with none open it cancels the dialog. Enter is OK.
void TLegendSymbolOrderForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (SymbolsDrawGrid->isVisibleTo(this) || ColorsDrawGrid->isVisibleTo(this))
      EscapePicker();
    else
      reject();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// A press on the bare form closes an open picker without storing its cell, just as Esc does.
void TLegendSymbolOrderForm::mousePressEvent(QMouseEvent* event) {
  escaped_ = true;
  SymbolsDrawGrid->hide();
  ColorsDrawGrid->hide();
  QDialog::mousePressEvent(event);
}

}  // namespace fw::graph
