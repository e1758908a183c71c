/*
 * Builds the shared parts of a tabbed preferences dialog: helpers for check boxes, radio groups
 * and scale fields, buttons that show a weight, colour or symbol as an icon, and the pop-up grids
 * that change them. A PickerButton holds one value; a click makes the dialog note the button in
 * editing_, load its value into the popup for its kind and show that popup. On closing, the popup
 * reports through PopupClosed, which hands its selection to the noted button only if it is to be
 * stored. OK and Cancel both end in done, which checks and stores the options only on acceptance.
 */
#include "fenwix/results_gui/preferences_kit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fenwix/graph/number_format.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/inputchecks.h"

namespace fw::results_gui {

namespace {

QColor ToQ(graph::Color c) { return QColor(c.r, c.g, c.b); }

constexpr int kPreview = 16;

}  // namespace

// ---- Controls of the pages ------------------------------------------------------

QCheckBox* NewCheckBox(QWidget* box, const char* name, const char* caption) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), box);
  c->setObjectName(QString::fromLatin1(name));
  if (box->layout()) box->layout()->addWidget(c);
  return c;
}

// Button ids are the positions of the captions, counted from 0, so the order of items must match
// the numbers that callers such as ChosenBackgroundOf read from checkedId. Without a grid the box
// stays unplaced.
QButtonGroup* AddRadioGroup(QWidget* owner, QGridLayout* grid, int row, int column,
                            const char* title, std::initializer_list<const char*> items,
                            const char* name) {
  auto* box = new QGroupBox(QString::fromUtf8(title), owner);
  if (name) box->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  int id = 0;
  for (const char* item : items) {
    auto* b = new QRadioButton(QString::fromUtf8(item), box);
    group->addButton(b, id++);
    layout->addWidget(b);
  }
  if (grid) grid->addWidget(box, row, column);
  return group;
}

// No group, no checked button (checkedId is then -1) or an id outside 0 to 3 gives background 0.
graph::GraphBackground ChosenBackgroundOf(const QButtonGroup* group) {
  const int id = group ? group->checkedId() : 0;
  return static_cast<graph::GraphBackground>(id >= 0 && id <= 3 ? id : 0);
}

void ChooseRadio(QButtonGroup* group, int id, int fallback) {
  QAbstractButton* b = group->button(id);
  if (!b) b = group->button(fallback);
  if (b) b->setChecked(true);
}

std::string ScaleMaxText(float value) { return graph::FormatFixed(value, 7, 8); }

// Formats the value and reads the text back, so the result carries the same rounding as the text
// that ScaleMaxText gives.
float ScaleMaxShown(float value) { return model::RealOfEdit(ScaleMaxText(value), '.'); }

// ---- Picker buttons ---------------------------------------------------------------

PickerButton::PickerButton(TPreferencesDialog& dialog, PickerKind kind, int value, QWidget* parent)
    : QPushButton(parent), dialog_(dialog), kind_(kind), value_(value) {
  setIconSize({kPreview, kPreview});
  connect(this, &QPushButton::clicked, this, [this] { dialog_.OpenPicker(*this); });
  dialog_.AddPicker(this);
  UpdatePreview();
}

void PickerButton::SetValue(int value) {
  value_ = value;
  UpdatePreview();
}

// The weight as a black bar, the colour as a filled square, the symbol on the background.
void PickerButton::UpdatePreview() {
  QImage image(kPreview, kPreview, QImage::Format_RGB32);
  const graph::GraphBackground bg = dialog_.ChosenBackground();
  QPainter p(&image);
  switch (kind_) {
    case PickerKind::Weight: {
      image.fill(palette().color(QPalette::Button));
      // Weight 1 fills row 7 alone; weight 9 starts at 8 - 4 - 1 = 3 and fills rows 3 to 11. A
      // QRect made from two points includes both corners, hence the - 1 at the bottom.
      const int top = kPreview / 2 - value_ / 2 - 1;
      p.fillRect(QRect(QPoint(2, top), QPoint(kPreview - 3, top + value_ - 1)), Qt::black);
      break;
    }
    case PickerKind::Color:
      image.fill(ToQ(graph::PaletteColor(value_, false, bg)));
      break;
    case PickerKind::Symbol: {
      image.fill(ToQ(graph::BackgroundColor(bg)));
      graph::QtCanvas canvas(p, 96);
      // A symbol value packs its grid cell as column * 32 + row, so 225 is column 7, row 1. Rows
      // go up to 8 in the popup, but the icon stops at 4, so rows 4 to 8 look alike here.
      graph::DrawSymbol(canvas, {kPreview / 2 - 1, kPreview / 2 - 1}, value_ / 32,
                        graph::ForegroundColor(bg), std::min(value_ % 32, 4));
      break;
    }
  }
  p.end();
  setIcon(QIcon(QPixmap::fromImage(image)));
}

// ---- Pop-ups ------------------------------------------------------------------------

PickerPopup::PickerPopup(TPreferencesDialog& dialog, PickerKind kind, QWidget* parent)
    : QWidget(parent), dialog_(dialog), kind_(kind) {
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(kind == PickerKind::Weight  ? QStringLiteral("WeightListBox")
                : kind == PickerKind::Color ? QStringLiteral("ColorsDrawGrid")
                                            : QStringLiteral("SymbolsDrawGrid"));
  int height = Rows() * CellHeight();
  // Only the symbol grid is wider than its view: 16 of 32 columns show, so the bar runs from 0 to
  // 16. It lies under the cells and makes the popup that much higher.
  if (VisibleColumns() < Columns()) {
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("SymbolsScrollBar"));
    scroll_->setFocusPolicy(Qt::NoFocus);  // the grid keeps the keys (and stays open)
    scroll_->setRange(0, Columns() - VisibleColumns());
    scroll_->setPageStep(VisibleColumns());
    scroll_->setGeometry(0, height, VisibleColumns() * CellWidth(), scroll_->sizeHint().height());
    height += scroll_->sizeHint().height();
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int first) {
      firstColumn_ = first;
      update();
    });
  }
  setFixedSize(VisibleColumns() * CellWidth(), height);
  hide();
}

int PickerPopup::VisibleColumns() const { return kind_ == PickerKind::Symbol ? 16 : Columns(); }

// Scrolls no further than needed to bring the column into view: with columns 0 to 15 showing,
// column 16 gives first = 16 - 16 + 1 = 1.
void PickerPopup::ShowColumn(int column) {
  int first = firstColumn_;
  if (column < first) first = column;
  if (column >= first + VisibleColumns()) first = column - VisibleColumns() + 1;
  if (first == firstColumn_) return;
  firstColumn_ = first;
  if (scroll_) scroll_->setValue(first);
}

int PickerPopup::Columns() const {
  return kind_ == PickerKind::Weight ? 1 : kind_ == PickerKind::Color ? 16 : 32;
}
int PickerPopup::Rows() const {
  return kind_ == PickerKind::Weight ? 9 : kind_ == PickerKind::Color ? 2 : 9;
}
int PickerPopup::CellWidth() const {
  return kind_ == PickerKind::Weight ? 48 : kind_ == PickerKind::Color ? 13 : 25;
}
int PickerPopup::CellHeight() const {
  return kind_ == PickerKind::Weight ? 16 : kind_ == PickerKind::Color ? 13 : 25;
}

// Numbers a cell the way the buttons store it: weights count from 1 down the single column,
// colours run along the rows (column 5 of row 1 is 21), symbols are column * 32 + row. CellOf is
// the inverse and must change along with it.
int PickerPopup::ValueAt(int column, int row) const {
  switch (kind_) {
    case PickerKind::Weight:
      return row + 1;
    case PickerKind::Color:
      return row * 16 + column;
    case PickerKind::Symbol:
      break;
  }
  return column * 32 + row;
}

// Values outside the grid are pulled to the nearest cell, so the result is always a cell that
// exists. A symbol value of 20 has row 20, which becomes row 8 of column 0.
void PickerPopup::CellOf(int value, int& column, int& row) const {
  switch (kind_) {
    case PickerKind::Weight:
      column = 0;
      row = std::clamp(value, 1, 9) - 1;
      return;
    case PickerKind::Color:
      value = std::clamp(value, 0, 31);
      column = value % 16;
      row = value / 16;
      return;
    case PickerKind::Symbol:
      break;
  }
  column = std::clamp(value / 32, 0, 31);
  row = std::clamp(value % 32, 0, 8);
}

// selected_ is computed back from the cell, not copied, so a value without a cell becomes that of
// the cell CellOf gives; closing with store then writes this value to the button.
void PickerPopup::Select(int value) {
  int c = 0, r = 0;
  CellOf(value, c, r);
  selected_ = ValueAt(c, r);
  // The half of the grid that holds the selected column.
  firstColumn_ = c < VisibleColumns() ? 0 : Columns() - VisibleColumns();
  if (scroll_) scroll_->setValue(firstColumn_);
  update();
}

void PickerPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const graph::GraphBackground bg = dialog_.ChosenBackground();
  const QColor face = palette().color(QPalette::Button), window = palette().color(QPalette::Base);
  int sc = 0, sr = 0;
  CellOf(selected_, sc, sr);
  for (int r = 0; r < Rows(); ++r)
    for (int c = firstColumn_; c < firstColumn_ + VisibleColumns(); ++c) {
      const QRect cell((c - firstColumn_) * CellWidth(), r * CellHeight(), CellWidth(),
                       CellHeight());
      const bool selected = c == sc && r == sr;
      switch (kind_) {
        case PickerKind::Weight: {
          // Item i: a bar i + 1 pixels thick about the middle, 8 pixels in from each side.
          p.fillRect(cell, selected ? face : window);
          const int middle = cell.top() + CellHeight() / 2;
          p.fillRect(QRect(cell.left() + 8, middle - r / 2, CellWidth() - 16, r + 1), Qt::black);
          break;
        }
        case PickerKind::Color: {
          const graph::Color col = graph::PaletteColor(ValueAt(c, r), false, bg);
          p.fillRect(cell, ToQ(col));
          if (selected) {
            // A white frame would vanish on a white cell, so that colour gets a black one.
            p.setPen(col == graph::Color{255, 255, 255} ? Qt::black : Qt::white);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
          }
          break;
        }
        case PickerKind::Symbol: {
          p.fillRect(cell, selected ? face : window);
          graph::QtCanvas canvas(p, 96);
          graph::DrawSymbol(canvas, {cell.center().x(), cell.center().y()}, c,
                            graph::Color{0, 0, 255}, r);
          break;
        }
      }
    }
}

void PickerPopup::keyPressEvent(QKeyEvent* event) {
  int c = 0, r = 0;
  CellOf(selected_, c, r);
  switch (event->key()) {
    case Qt::Key_Escape:
      Close(false);  // the dialog stays open
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Close must come first: it puts the selection into the button before accept has the options
      // checked and stored.
      Close(true);
      dialog_.accept();
      return;
    case Qt::Key_Left:
      c = std::max(0, c - 1);
      break;
    case Qt::Key_Right:
      c = std::min(Columns() - 1, c + 1);
      break;
    case Qt::Key_Up:
      r = std::max(0, r - 1);
      break;
    case Qt::Key_Down:
      r = std::min(Rows() - 1, r + 1);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // The arrow keys change only the popup's own selection; the button gets it on closing.
  // ShowColumn does nothing while the column is in view, so the repaint is asked for here.
  selected_ = ValueAt(c, r);
  ShowColumn(c);
  update();
}

// A press left unaccepted would go on to the dialog, whose mousePressEvent drops the popup before
// the release could pick a cell.
void PickerPopup::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PickerPopup::mouseReleaseEvent(QMouseEvent* event) {
  // In the symbol grid x = 130 is visible column 5; scrolled to 16 it means column 21. A release
  // outside the cells keeps the earlier selection, and the popup still closes and stores it.
  const int c = static_cast<int>(event->position().x()) / CellWidth() + firstColumn_;
  const int r = static_cast<int>(event->position().y()) / CellHeight();
  if (c >= 0 && c < Columns() && r >= 0 && r < Rows()) selected_ = ValueAt(c, r);
  Close(true);
}

void PickerPopup::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (isVisible()) Close(true);
}

void PickerPopup::Close(bool store) {
  // hide takes the focus away and so can come back here through focusOutEvent with store set;
  // closing_ stops that second call, which would store a selection that Esc had dropped. A hidden
  // popup ignores the call, so HidePopups can go through them all.
  if (closing_ || !isVisible()) return;
  closing_ = true;
  hide();
  dialog_.PopupClosed(*this, store);
  closing_ = false;
}

// ---- The dialog ---------------------------------------------------------------------

TPreferencesDialog::TPreferencesDialog(graph::GraphWindowHost& services, int helpContext, int page,
                                       QWidget* parent)
    : QDialog(parent), services_(services), helpContext_(helpContext), page_(page) {
  setWindowTitle(QStringLiteral("Preferences"));
  setObjectName(QStringLiteral("Preferences"));
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  format_ = new QWidget;
  styles_ = new QWidget;
  fonts_ = new QWidget;
  pages_->addTab(format_, QStringLiteral("Format"));
  pages_->addTab(styles_, QStringLiteral("Styles"));
  pages_->addTab(fonts_, QStringLiteral("Fonts"));
  layout->addWidget(pages_);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption, const char* hint, auto slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default on, a focused button would take Enter as its own click; this way the key
    // reaches the dialog's keyPressEvent.
    b->setAutoDefault(false);
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  };
  button("OKButton", "OK", nullptr, [this] { accept(); });
  button("CancelButton", "Cancel", nullptr, [this] { reject(); });
  button("TabDefaultsButton", "&Page Defaults", "Set graph defaults on this tab", [this] {
    HidePopups();
    switch (pages_->currentIndex()) {
      case kFormat:
        FormatTabDefaults();
        break;
      case kStyles:
        StylesTabDefaults();
        break;
      default:
        FontsTabDefaults();
        UpdateFonts();
        break;
    }
  });
  button("AllDefaultsButton", "&All Defaults", "Set graph defaults on all tabs in this dialog box",
         [this] {
           HidePopups();
           FormatTabDefaults();
           StylesTabDefaults();
           FontsTabDefaults();
           UpdateFonts();
         });
  button("HelpButton", "&Help", nullptr, [this] { services_.ShowHelp(helpContext_); });
  gui::AddHelpKey(findChild<QPushButton*>(QStringLiteral("HelpButton")));  // F1 presses Help
  layout->addLayout(buttons);
  // Popup uses the PickerKind as an index, so the order here has to follow the numbers of the
  // enum.
  popups_ = {new PickerPopup(*this, PickerKind::Weight, this),
             new PickerPopup(*this, PickerKind::Color, this),
             new PickerPopup(*this, PickerKind::Symbol, this)};
  pages_->setCurrentIndex(page_ >= 0 && page_ <= 2 ? page_ : 0);
  // Connected last because adding the first tab also changes the current page, and HidePopups
  // needs the popups to exist.
  connect(pages_, &QTabWidget::currentChanged, this, [this] { HidePopups(); });
}

PickerPopup* TPreferencesDialog::Popup(PickerKind kind) const {
  return popups_[static_cast<std::size_t>(kind)];
}

PickerPopup* TPreferencesDialog::OpenPopup() const {
  for (PickerPopup* p : popups_)
    if (p->isVisible()) return p;
  return nullptr;
}

void TPreferencesDialog::HidePopups() {
  for (PickerPopup* p : popups_) p->Close(false);
  editing_ = nullptr;
}

void TPreferencesDialog::OpenPicker(PickerButton& button) {
  // editing_ is set after this call because HidePopups clears it.
  HidePopups();
  editing_ = &button;
  PickerPopup* popup = Popup(button.Kind());
  // The popup goes to the button's right edge and is shifted left or up to stay inside the dialog.
  // In a dialog 500 wide, a popup 400 wide gets an x of at most 100.
  const QPoint at = button.mapTo(this, QPoint(button.width(), 1));
  popup->move(std::min(at.x(), std::max(0, width() - popup->width())),
              std::min(at.y(), std::max(0, height() - popup->height())));
  popup->Select(button.Value());
  popup->show();
  popup->raise();
  popup->setFocus();
}

void TPreferencesDialog::PopupClosed(PickerPopup& popup, bool store) {
  PickerButton* button = editing_;
  editing_ = nullptr;
  if (store && button && button->Kind() == popup.Kind()) button->SetValue(popup.Selected());
  // The colour previews follow the codes 30 and 31 of the background chosen now.
  for (PickerButton* b : pickers_) b->UpdatePreview();
  if (button) button->setFocus();
}

// Takes the keys that the focused control leaves unhandled. Enter stores an open popup's selection
// before accepting; Esc closes the popup first and only on a further press the dialog.
void TPreferencesDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (PickerPopup* p = OpenPopup()) p->Close(true);
      accept();
      return;
    case Qt::Key_Escape:
      if (PickerPopup* p = OpenPopup()) {
        p->Close(false);
        return;
      }
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TPreferencesDialog::mousePressEvent(QMouseEvent* event) {
  HidePopups();
  QDialog::mousePressEvent(event);
}

// accept and reject both arrive here. If CheckOptions fails, returning without QDialog::done keeps
// the dialog open with nothing stored.
void TPreferencesDialog::done(int result) {
  page_ = pages_->currentIndex();
  if (result == QDialog::Accepted) {
    if (!CheckOptions()) return;
    StoreOptions();
  }
  QDialog::done(result);
}

// The box is returned without being placed in a layout of the page. out must have room for as many
// pointers as there are captions.
QWidget* TPreferencesDialog::AddPickers(QWidget* page, PickerKind kind, const char* title,
                                        std::span<const char* const> captions, const char* prefix,
                                        PickerButton** out) {
  auto* box = new QGroupBox(QString::fromUtf8(title), page);
  auto* grid = new QGridLayout(box);
  const int start = kind == PickerKind::Weight ? 1 : kind == PickerKind::Color ? 0 : 225;
  int row = 0;
  for (const char* caption : captions) {
    auto* b = new PickerButton(*this, kind, start, box);
    b->setObjectName(QString::fromLatin1(prefix) + QString::number(row));
    grid->addWidget(b, row, 0);
    grid->addWidget(new QLabel(QString::fromUtf8(caption), box), row, 1);
    out[row++] = b;
  }
  return box;
}

// A refused text brings the Format page forward first, so that the field is in view when the
// message comes. out is written only when the text passes.
bool TPreferencesDialog::CheckScaleEdit(QLineEdit* edit, float low, float high, float& out) {
  const std::string text = edit->text().toStdString();
  const model::CheckResult r = model::CheckRealEdit(text, false, low, high);
  if (!r) {
    pages_->setCurrentIndex(kFormat);
    services_.ShowError(r.message);
    edit->setFocus();
    return false;
  }
  out = model::RealOfEdit(text);
  return true;
}

void TPreferencesDialog::AddFontRows(const std::vector<std::string>& captions, int scalableRow) {
  auto* grid = new QGridLayout(fonts_);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    auto* b = new QPushButton(QString::fromStdString(captions[i]), fonts_);
    b->setObjectName(QStringLiteral("FontButton%1").arg(i));
    b->setAutoDefault(false);
    auto* sample = new QLabel(fonts_);
    sample->setObjectName(QStringLiteral("FontLabel%1").arg(i));
    grid->addWidget(b, int(i), 0);
    grid->addWidget(sample, int(i), 1);
    fontSamples_.push_back(sample);
    // fontsWorking_ must hold a font for this row by the time the button is pressed. No answer
    // from ChooseFont leaves the font as it was.
    connect(b, &QPushButton::clicked, this, [this, i, scalableRow] {
      if (const auto f = services_.ChooseFont(fontsWorking_[i], int(i) == scalableRow)) {
        fontsWorking_[i] = *f;
        UpdateFonts();
      }
    });
  }
  grid->setRowStretch(int(captions.size()), 1);
}

void TPreferencesDialog::UpdateFonts() {
  for (std::size_t i = 0; i < fontSamples_.size() && i < fontsWorking_.size(); ++i) {
    const model::TGraphFont& f = fontsWorking_[i];
    QFont font(QString::fromStdString(f.Name));
    // Qt refuses point sizes below 1; the sample's text still gives the stored size.
    font.setPointSize(std::max(1, f.Size));
    // Style is a set of bits: 5, for example, is 1 + 4, bold and underlined.
    font.setBold(f.Style & 1);
    font.setItalic(f.Style & 2);
    font.setUnderline(f.Style & 4);
    font.setStrikeOut(f.Style & 8);
    fontSamples_[i]->setFont(font);
    fontSamples_[i]->setText(QString::fromStdString(f.Name) + QStringLiteral(" Size: ") +
                             QString::number(f.Size));
  }
}

}  // namespace fw::results_gui
